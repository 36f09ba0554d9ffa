/*
 * Shows a passing notice over the main menu and ends the game when the kept match is chosen. Both
 * work on one record held in the game's state: the overlay times and clears the notice, the button
 * marks the choice.
 */
#include "frontend/continue_match.h"

#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

namespace {

// 360 frames, the last 60 of them fading: at frame 330 the fade is (360 - 330) / 60 = 0.5.
constexpr long kNoticeFrames = 6 * 60;

void draw_notice(Game& game) {
  MatchToContinue& m = match_to_continue(game);
  if (m.notice.empty() || game.screen() != "menu") return;
  // Counting starts when the menu first draws the notice, not when it was set.
  if (m.notice_from < 0) m.notice_from = game.frame_count();
  const long shown = game.frame_count() - m.notice_from;
  if (shown > kNoticeFrames) {
    m.notice.clear();
    return;
  }
  // A dark band at the bottom with the words in the front-end's lettering, fading out at the end.
  const double fade = shown > kNoticeFrames - 60 ? static_cast<double>(kNoticeFrames - shown) / 60.0 : 1.0;
  Canvas& c = game.canvas();
  c.set_color(c_black);
  c.set_alpha(0.6 * fade);
  c.rect(0, 444, kScreenWidth, 474);
  c.set_alpha(fade);
  c.set_font(game.assets().font("fntSmall"));
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Middle);
  c.set_color(Color{255, 214, 150});
  c.text(kScreenWidth / 2.0, 459, m.notice);
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_color(c_white);
  c.set_alpha(1);
}

}  // namespace

MatchToContinue& match_to_continue(Game& game) { return game.state<MatchToContinue>(); }

void but_continue::on_create() { setup("spr_but_continue", "Continue match", kMenuButtonX, 640, 0); }

void but_continue::action() {
  MatchToContinue& m = match_to_continue(game());
  // Set before the callback, which can then already read it.
  m.chosen = true;
  if (m.on_choose) m.on_choose();
  game().end_application();
}

void install_continue_match(Game& game) { game.add_overlay(draw_notice); }

}  // namespace korv
