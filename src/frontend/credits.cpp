#include "frontend/credits.h"

#include "frontend/config.h"
#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/input.h"

namespace korv {

namespace {

constexpr int kBold = 0, kNormal = 1, kSmall = 2;
constexpr double kUnderlineDrop = 22;  // from the top of the text to its underline
constexpr double kFadeBand = 32;       // height of each fade band

const char* font_name(int mode) {
  switch (mode) {
    case kBold: return "fntBold";
    case kNormal: return "fntNormal";
    default: return "fntSmall";
  }
}

// The night sky behind the programme; the fade bands darken it at both edges too.
class credit_backdrop : public Instance {
 public:
  void on_create() override {
    depth = 1000;
    set_sprite("spr_credits_back");
  }
};

}  // namespace

std::vector<CreditLine> credit_schedule(const std::string& contact) {
  std::vector<CreditLine> lines = {
      {1, kBold, c_white, c_white, false, "Korvinelda"},
      {30, kSmall, c_white, c_white, false, "      By      "},
      {60, kNormal, c_white, c_white, true, "Ostrenvald"},
      {140, kSmall, c_white, c_white, true, "A game of artillery duels between two tanks on a crumbling hillside."},
      {220, kSmall, c_white, c_white, false, "How to play"},
      {240, kSmall, c_white, c_white, false, "Two tanks take turns in a duel on a 2D battlefield."},
      {260, kSmall, c_white, c_white, false, "Turn your turret to aim, then set the force of the shot"},
      {280, kSmall, c_white, c_white, false, "and pick the weapon to fire. Mind the wind and the hills."},
      {300, kSmall, c_white, c_white, false, "Every hit costs the enemy health and digs into the ground."},
      {320, kSmall, c_white, c_white, false, "Bring the enemy's health down to nothing to win the round."},
      {340, kSmall, c_white, c_white, true, "Thirty-two weapons open up many tactics:"},
      {360, kSmall, c_white, c_white, false, "roll, split, burn or bounce your way to the enemy."},
      {380, kSmall, c_white, c_white, false, "Planning and skill decide the battle, not luck."},
      {400, kSmall, c_red, c_white, false, "Between rounds, visit the store and buy weapons"},
      {420, kSmall, c_red, c_red, false, "with the money your shots have earned you."},
      {450, kSmall, c_red, c_red, false, "Contact: " + contact},
      {500, kBold, c_white, c_white, true, "Thank you for playing!"},
  };
  // Without an address there is nobody to write to: no contact line.
  if (contact.empty()) lines.erase(lines.end() - 2);
  return lines;
}

objCredit* AddCredit(Game& game, int mode, Color top, Color bottom, int underline, const std::string& text) {
  auto* c = game.create<objCredit>(kScreenWidth / 2.0, kScreenHeight);
  c->mode = mode;
  c->color1 = top;
  c->color2 = bottom;
  c->line = underline;
  c->text = text;
  return c;
}

void DrawFade(Instance& self) {
  Canvas& cv = self.canvas();
  const Sprite* band = self.assets().sprite("spr_credits_fade");
  cv.set_blend(Blend::Multiply);
  cv.sprite_stretched(band, 0, cv.view_x(), cv.view_y(), kScreenWidth, kFadeBand);
  cv.sprite_stretched(band, 1, cv.view_x(), cv.view_y() + kScreenHeight - kFadeBand, kScreenWidth, kFadeBand);
  cv.set_blend(Blend::Normal);
}

void objCredit::on_create() {
  linex = x;
  set_vspeed(-1);
}

void objCredit::on_draw() {
  Canvas& cv = canvas();
  linex -= 1;
  cv.set_font(assets().font(font_name(mode)));
  cv.set_halign(HAlign::Center);
  cv.set_valign(VAlign::Top);
  cv.text_colored(x, y, text, color1, color1, color2, color2, 1);
  if (line == 1) {
    // Past zero the width turns negative: the ends swap and the line widens again.
    cv.line_colored(x - linex / 2, y + kUnderlineDrop, x + linex / 2, y + kUnderlineDrop, 1, color1, color2);
  }
  cv.set_halign(HAlign::Left);
  // Removal is decided while drawing, after this frame's rise, as the line's schedule expects.
  if (y < -50) destroy();
}

void objControl::on_step() {
  const InputState& in = input();
  // A tap that goes down and up within one frame counts as held too.
  if (in.held || in.pressed) {
    game().goto_screen("menu");
    audio().play("ui_beep");
  }
  // The frame's last act: count it and release the line due now.
  ++time;
  for (const CreditLine& l : programme_)
    if (l.frame == time) AddCredit(game(), l.mode, l.top, l.bottom, l.underlined ? 1 : 0, l.text);
}

void objControl::on_create() { programme_ = credit_schedule(config::addresses(game()).contact); }

void objControl::on_draw() { DrawFade(*this); }

void build_credit(Game& game) {
  game.create<credit_backdrop>(0, 0);
  auto* control = game.create<objControl>(0, 0);
  control->depth = -100;  // the fade bands go over every line
}

}  // namespace korv
