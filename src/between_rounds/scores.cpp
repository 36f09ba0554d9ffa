#include "between_rounds/scores.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ai/enemy_per.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "between_rounds/front_text.h"
#include "between_rounds/layout.h"
#include "between_rounds/message_exit.h"
#include "fx/particles.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/input.h"

namespace korv {

namespace {

constexpr double kTankLand = 198, kEnemyLand = 264;
constexpr double kFall = 0.5;  // px per frame per frame
constexpr double kBadgeX = 550, kBadgeTankY = 200, kBadgeEnemyY = 270;
// Each row's name stands over its score line, clear of the badge.
constexpr double kNameX = 281, kNameDy = -13, kNameRoom = 230;
constexpr double kOutcomeY = 322, kOutcomeRoom = 520;

// The dust the badge throws up as it lands: billows bursting out from behind it,
// sideways and up, swelling and fading as they go.
constexpr fx::ParticleType kBadgePuff{.shape = fx::Shape::Sprite,
                                      .size = {0.6, 0.85, 0.02},
                                      .alpha = {1, 0.85, 0},
                                      .speed = {1.8, 2.6, -0.08},
                                      .direction = {-15, 195},
                                      .orientation = {-20, 20},
                                      .life = {22, 30}};
constexpr int kBadgePuffs = 9;

// Falls under gravity until y reaches `floor`, then stops dead there. True once landed.
bool fall_to(Instance& self, double floor) {
  if (self.y < floor) {
    self.gravity = kFall;
    return false;
  }
  self.y = floor;
  self.set_speed(0);
  self.gravity = 0;
  return true;
}

void draw_score_line(Instance& self, double y, const std::string& name, double money) {
  front_label(self, kNameX, y + kNameDy, name, kNameRoom);
  front_text(self, 280, y, "Score");
  front_text(self, 360, y, ":");
  front_text(self, 380, y, std::to_string(std::lround(money)));
}

bool pressed_on(const Instance& self) {
  const InputState& in = self.input();
  return in.pressed && self.point_in(in.x, in.y);
}

}  // namespace

std::string round_line(Game& game) {
  std::string line = "Round   ";
  if (auto* cc = game.first<cannoncontroller>())
    line += std::to_string(cc->turn_round - 1) + " / " + std::to_string(cc->turn_maxround);
  return line;
}

std::string match_outcome(Game& game) {
  auto* cc = game.first<cannoncontroller>();
  if (!cc) return "";
  const int a = cc->rounds_won, b = cc->rounds_won2;
  const std::string score = std::to_string(std::max(a, b)) + " to " + std::to_string(std::min(a, b));
  if (a == b) return "The match ends even, " + score;
  const int by = std::abs(a - b);
  return (a > b ? cc->name : cc->right_name()) + " wins the match by " + std::to_string(by) +
         (by == 1 ? " round, " : " rounds, ") + score;
}

bool rounds_remain(Game& game) {
  auto* cc = game.first<cannoncontroller>();
  return cc && cc->turn_maxround >= cc->turn_round;
}

void discard_match(Game& game, const char* reason) {
  if (auto* cc = game.first<cannoncontroller>(); cc && game.trace().on())
    game.trace().event(game.frame_count(), "match_end",
                       {{"reason", reason}, {"rounds", cc->turn_round - 1}, {"maxround", cc->turn_maxround},
                        {"money", cc->money}, {"money2", cc->money2}});
  game.destroy_all<cannoncontroller>();
  discard_enemy_record(game);
}

void build_scores(Game& game) {
  // Opened on its own (the command line's --screen), the screen shows a match as it
  // stands after a first round won by the player.
  if (!game.exists<cannoncontroller>()) {
    auto* cc = open_match_here(game, 11, 11);
    cc->turn_maxround = 3;
    cc->turn_round = 2;
    cc->money = 1200 + 600 + 25 * 40;
    cc->money2 = 1200 + 25 * 18;
    cc->rounds_won = 1;
    globals(game).win = 1;
  }
  match_controller(game)->announce();
  // The computer's stock goes on into the store, or ends here.
  if (!person_opponent(game)) enemy_record(game);
  game.create<score_heading>(layout::kScorePanelX, layout::kScorePanelY);
  game.create<score_tank>(208, 0);
  game.create<score_enemy>(208, -50);
  game.create<score_main>(layout::kScoreMainX, layout::kScoreMainY);
  game.create<score_shop>(layout::kScoreShopX, layout::kScoreShopY);
}

// --- heading ---

void score_heading::on_create() {
  set_sprite("spr_score_panel");
  depth = 100;
}

void score_heading::on_draw() {
  Canvas& c = canvas();
  c.sprite(assets().sprite("spr_score_backdrop"), 0, 0, 0);
  draw_self();
  c.sprite(assets().sprite("spr_header"), 0, 399, 22);
  front_text(*this, 356, 36, "Round");
  front_text(*this, 280, 120, round_line(game()));
  // After the last round: who has won the match.
  if (!rounds_remain(game())) {
    c.set_halign(HAlign::Center);
    front_text(*this, kScreenWidth / 2.0, kOutcomeY, match_outcome(game()), kOutcomeRoom);
    c.set_halign(HAlign::Left);
  }
}

// --- the player's picture ---

void score_tank::on_create() {
  set_sprite("spr_score_tank");
  image_speed = 0;
  if (auto* cc = game().first<cannoncontroller>()) image_blend = cc->tank_color;
}

void score_tank::on_step() {
  if (fall_to(*this, kTankLand)) drawe = 1;
}

void score_tank::on_draw() {
  draw_self();
  if (!drawe) return;
  if (auto* cc = game().first<cannoncontroller>()) draw_score_line(*this, 186, cc->name, cc->money);
}

// --- the computer's picture and the badge ---

void score_enemy::on_create() {
  set_sprite("spr_score_tank");
  image_speed = 0;
  // The colour the right-hand tank wore in the round.
  if (auto* cc = game().first<cannoncontroller>()) image_blend = cc->enemy_color;
}

void score_enemy::on_step() {
  if (fall_to(*this, kEnemyLand)) drawe = readye = 1;
  if (readye && scale_tenths_ >= 10) {
    --scale_tenths_;
    xscale = yscale = scale_tenths_ / 10.0;
    if (scale_tenths_ == 10) {
      int win = globals(*this).win;
      if (win == 1 || win == 2) {
        // Beneath the badge, so the dust comes out from under it and leaves it clean.
        const double by = win == 1 ? kBadgeTankY : kBadgeEnemyY;
        fx::ParticleType billow = kBadgePuff;
        billow.sprite = assets().sprite("spr_winner_puff");
        fx::ParticleSystem* dust = fx::attach(*this, billow);
        dust->emit(fx::Emitter::ellipse(kBadgeX - 18, by - 12, kBadgeX + 18, by + 16), 0, kBadgePuffs);
        dust->release();
        audio().play("snd_expkisa");
      }
    }
  }
}

void score_enemy::on_draw() {
  draw_self();
  if (drawe)
    if (auto* cc = game().first<cannoncontroller>()) draw_score_line(*this, 250, cc->right_name(), cc->money2);
  if (!readye) return;
  int win = globals(*this).win;
  if (win != 1 && win != 2) return;
  canvas().sprite(assets().sprite("spr_winner"), 0, kBadgeX, win == 1 ? kBadgeTankY : kBadgeEnemyY, xscale, yscale);
}

// --- buttons ---

void score_main::on_create() {
  set_sprite("spr_score_accept");
  image_speed = 0;
  image_index = 0;
}

void score_main::on_step() {
  // Online, leaving is each device's own business (its pause panel), never the match's.
  if (!pressed_on(*this) || online_match(game())) return;
  if (!game().exists<message_exit>()) game().create<message_exit>(400, 240);
  audio().play("ui_beep");
}

void score_shop::on_create() {
  set_sprite("spr_score_accept");
  image_speed = 0;
  image_index = rounds_remain(game()) ? 1 : 2;
}

void score_shop::on_step() {
  if (game().exists<cannoncontroller>()) image_index = rounds_remain(game()) ? 1 : 2;
  if (!pressed_on(*this) || game().exists<message_exit>()) return;
  audio().play("ui_beep");
  if (rounds_remain(game())) {
    game().goto_screen("store");
    return;
  }
  discard_match(game(), "completed");
  game().goto_screen("menu");
}

}  // namespace korv
