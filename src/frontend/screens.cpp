#include "frontend/screens.h"

#include "battle/room_game.h"
#include "between_rounds/scores.h"
#include "between_rounds/store.h"
#include "frontend/continue_match.h"
#include "frontend/credits.h"
#include "frontend/dropdown_control.h"
#include "frontend/keyboard.h"
#include "frontend/menu.h"
#include "frontend/online.h"
#include "frontend/pad_focus.h"
#include "frontend/settings.h"
#include "frontend/setup.h"
#include "frontend/setup_opponent.h"
#include "frontend/sound.h"
#include "frontend/startup.h"
#include "frontend/title.h"
#include "player/pause.h"

namespace korv {

namespace {

void add(Game& game, const char* name, void (*build)(Game&)) {
  game.add_screen(name, [build](Game& g) {
    // The audio controller comes first, whichever screen the run starts on.
    ensure_sound(g);
    build(g);
  });
}

// Opens the pause menu once the battle has settled, for looking at it.
class pause_after_drop : public Instance {
 public:
  void on_create() override { alarm[0] = 60; }
  void on_alarm(int) override {
    destroy();
    open_pause(game());
  }
};

// The art of the screens a player may go to from each screen, one sprite or font of each group
// (the battle's art stays once made, so it needs no naming): made ahead while the screen
// is on, the next one opens without painting it.
void art_next(Game& game) {
  const std::vector<std::string> menu = {"spr_backdrop", "spr_but_singleplayer"};
  auto with_menu = [&menu](std::vector<std::string> more) {
    more.insert(more.end(), menu.begin(), menu.end());
    return more;
  };
  // A screen that may give way to the menu has its art, and its grain's every way, made ahead.
  auto before_menu = [&game](const char* screen, std::vector<std::string> names) {
    game.set_art_next(screen, std::move(names));
    game.set_drawn_next(screen, [&game](Canvas& c) { draw_grain_ways(c, game.assets()); });
  };
  game.set_art_next("startup", {"spr_title_back", "fnt_title_word"});
  before_menu("title", with_menu({"fnt_title"}));
  game.set_art_next("menu", {"spr_options_arka", "spr_header", "spr_setting_arka", "spr_credits_back"});
  before_menu("room_settings", menu);
  before_menu("room_setup", with_menu({"spr_keyboard"}));
  before_menu("credit", menu);
  before_menu("online", with_menu({"spr_internet"}));
  // The round's results, and the main menu of the pause's "New Game".
  before_menu("room_game", with_menu({"spr_score_backdrop", "spr_header"}));
  before_menu("scores", with_menu({"spr_store_board"}));
}

}  // namespace

void install_screens(Game& game) {
  install_pad_focus(game);
  install_continue_match(game);
  add(game, "startup", build_startup);
  add(game, "title", build_title);
  add(game, "menu", build_menu);
  add(game, "room_settings", build_settings);
  add(game, "room_setup", build_setup);
  add(game, "credit", build_credit);
  add(game, "online", build_online);
  add(game, "room_game", build_room_game);
  add(game, "scores", build_scores);
  add(game, "store", build_store);
  // Outside the game's flow, for looking at a widget on its own: the drop-down (shut and open), the pause
  // menu over a battle, the on-screen keyboard over the setup, the second player's card.
  add(game, "room_dropdown", build_dropdown_screen);
  add(game, "room_dropdown_open", build_dropdown_open_screen);
  add(game, "room_paused", [](Game& g) {
    build_room_game(g);
    g.create<pause_after_drop>(0, 0);
  });
  add(game, "room_keyboard", [](Game& g) {
    build_setup(g);
    g.create<keyboard>(0, kScreenHeight);
  });
  add(game, "room_player2", [](Game& g) {
    build_setup(g);
    if (auto* against = g.first<opponent_select>()) {
      against->opponent = Opponent::person;
      against->x = kOpponentTiles[1].left;
    }
    g.create<player2_card>(0, 0);
  });
  art_next(game);
}

}  // namespace korv
