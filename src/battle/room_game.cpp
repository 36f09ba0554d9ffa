#include "battle/room_game.h"

#include "ai/enemy_per.h"
#include "battle/backdrop.h"
#include "battle/cannoncontroller.h"
#include "battle/globalcontroller.h"
#include "battle/hud.h"
#include "battle/tank_body.h"
#include "battle/turn_banner.h"
#include "player/controls.h"
#include "player/pause.h"
#include "runtime/canvas.h"
#include "terrain/ground.h"

namespace korv {

void build_room_game(Game& game) {
  // A match normally begins at the setup screen, which creates the match controller.
  // Opening the battle directly (`--screen room_game`, tools, tests) plays a fresh match
  // with the controller's defaults instead.
  if (!game.exists<cannoncontroller>()) open_match_here(game, 0, 0);
  match_controller(game)->announce();
  // The computer's stock lives with the match: made for its first battle, kept after.
  if (!person_opponent(game)) enemy_record(game);

  game.canvas().set_view(0, 0, 0);
  game.create<battle_sky>(0, 0);
  // Settings comes first: the terrain reads its land type, and it makes the crater board.
  game.create<Settings>(0, 0);
  game.create<ground>(0, 0);
  game.create<haritasinir>(0, kStripTop);
  game.create<tanksol>(0, 0);
  game.create<tanksag>(0, 0);
  game.create<enemysol>(1, 1);
  game.create<enemysag>(1, 1);
  game.create<tank_varible>(0, 0);
  game.create<globalcontroller>(0, 0);
  game.create<round>(300, 1);
  game.create<thealt>(90, 4);
  game.create<ehealth_bar>(570, 4);
  create_control_bar(game);
  game.create<pause_button>(656, 416);
  // Two people share the device: the plate names whose turn it is as it passes.
  if (person_opponent(game)) game.create<turn_banner>(0, 0);
  // The right-hand tank drops from above onto its hill; the player's tank is made by the
  // match controller at this marker once the screen's objects exist.
  game.create<enemy>(700, 60);
  game.create<spawnpoint>(130, 60);
}

}  // namespace korv
