#include "frontend/menu.h"

#include <cmath>

#include "frontend/backdrop.h"
#include "frontend/banner.h"
#include "frontend/continue_match.h"
#include "frontend/front_text.h"
#include "frontend/online.h"
#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/input.h"

namespace korv {

void menu_button::setup(const char* sprite_name, const char* text, double home_x, double offset, int delay) {
  set_sprite(sprite_name);
  image_speed = 0;
  label = text;
  xn = home_x;
  x = home_x - offset;
  timer = delay;
}

void menu_button::on_step() {
  if (timer > 0) --timer;
  if (timer == 0) move = 1;
  const InputState& in = input();
  const double w = sprite ? sprite->w : 0, h = sprite ? sprite->h : 0;
  mo = x < in.x && in.x < x + w && y < in.y && in.y < y + h ? 1 : 0;
  mc = 0;
  if (mo == 1 && in.released) {
    // Fires while it is still sliding in: a quick player need not wait for the menu.
    mc = 1;
    action();
    audio().play("ui_beep");
  }
  if (move == 1) x += (xn - x) / 10;
  if (std::abs(xn - x) < 2) {
    x = xn;
    move = 0;
  }
}

void menu_button::on_draw() {
  if (timer == 0) alpha += 0.05;
  const double a = alpha > 1 ? 1 : alpha;
  const int frame = move == 0 && mo == 1 ? 1 : 0;
  Canvas& c = canvas();
  c.sprite(sprite, frame, x, y, 1, 1, 0, c_white, a);
  c.set_alpha(a);
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Middle);
  // The label sits right of the icon painted at the button's left end.
  draw_front_text(*this, x + sprite->w / 2.0 + 24, y + sprite->h / 2.0 + (frame ? 1 : 0), label);
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_alpha(1);
}

void but_singleplayer::on_create() { setup("spr_but_singleplayer", "Single Player", kMenuButtonX, 640, 0); }
void but_singleplayer::action() { game().goto_screen("room_setup"); }

void but_settings::on_create() { setup("spr_but_settings", "Settings", kMenuButtonX, 1280, 5); }
void but_settings::action() { game().goto_screen("room_settings"); }

void but_credit::on_create() { setup("spr_but_credit", "Credits", kMenuButtonX, 1280, 10); }
void but_credit::action() { game().goto_screen("credit"); }

void but_exit::on_create() { setup("spr_but_exit", "Exit", kMenuButtonX, 1280, 15); }
void but_exit::action() { game().end_application(); }

void control::on_create() {
  depth = -10000;  // over everything
  set_sprite("spr_noise");
  image_speed = 0;
  // The buttons' entrance: one whoosh as they start sliding in.
  audio().play("snd_menu_giris");
}

namespace {

// The grain's tiles: one at each place of a 5 x 4 grid, and one five times as big over the
// whole screen.
constexpr int kGrainColumns = 5, kGrainRows = 4;
void grain_tile(Canvas& c, const Sprite* noise, double frame, int i, int j, double rotation) {
  c.sprite(noise, frame, 128 + 256 * i, 128 + 256 * j, 1, 1, rotation, c_white, 0.03);
}
void grain_whole(Canvas& c, const Sprite* noise, double frame, double rotation) {
  c.sprite(noise, frame, kScreenWidth / 2.0, kScreenHeight / 2.0, 5, 5, rotation, c_white, 0.02);
}

}  // namespace

void draw_grain_ways(Canvas& c, const Assets& assets) {
  const Sprite* noise = assets.sprite("spr_noise");
  c.set_blend(Blend::Add);
  for (double frame : {0.0, 1.0})
    for (double rotation : {0.0, 90.0, 180.0, 270.0}) {
      for (int i = 0; i < kGrainColumns; ++i)
        for (int j = 0; j < kGrainRows; ++j) grain_tile(c, noise, frame, i, j, rotation);
      grain_whole(c, noise, frame, rotation);
    }
  c.set_blend(Blend::Normal);
}

void control::on_draw() {
  Canvas& c = canvas();
  Random& r = rng();
  auto rotation = [&r] { return r.choose({0.0, 90.0, 180.0, 270.0}); };
  c.set_blend(Blend::Add);
  for (int i = 0; i < kGrainColumns; ++i)
    for (int j = 0; j < kGrainRows; ++j) {
      double frame = r.choose({0.0, 1.0});
      grain_tile(c, sprite, frame, i, j, rotation());
    }
  {
    double frame = r.choose({0.0, 1.0});
    grain_whole(c, sprite, frame, rotation());
  }
  c.set_color(c_white);
  c.set_alpha(0.05);
  for (int k = 0; k < 4; ++k) {
    double ly = r.u(kScreenHeight);
    c.line(0, ly, kScreenWidth, ly);
  }
  c.set_blend(Blend::Normal);
  c.set_color(c_black);
  c.set_alpha(r.u(0.05));
  c.rect(0, 0, kScreenWidth, kScreenHeight);
  c.set_alpha(1);
  c.set_color(c_white);
}

void menu_title::on_create() { depth = -1; }

void menu_title::on_draw() {
  // The title animation's letters, at rest: silver over a soft shadow.
  Canvas& c = canvas();
  c.set_font(assets().font("fnt_title"));
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Middle);
  c.set_color(c_black);
  c.set_alpha(0.5);
  c.text(x - 6, y + 8, "KORVINELDA");
  c.set_color(c_silver);
  c.set_alpha(1);
  c.text(x, y, "KORVINELDA");
  c.set_color(c_white);
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_font(assets().font("create"));
}

void build_menu(Game& game) {
  game.create<background>(0, 0);
  game.create<menu_title>(kScreenWidth / 2.0, 86);
  // A match left unfinished comes first, where a returning player looks.
  if (match_to_continue(game).offered) {
    game.create<but_continue>(0, kMenuButtonY5[0]);
    game.create<but_singleplayer>(0, kMenuButtonY5[1]);
    game.create<but_online>(0, kMenuButtonY5[1]);
    game.create<but_settings>(0, kMenuButtonY5[2]);
    game.create<but_credit>(0, kMenuButtonY5[3]);
    game.create<but_exit>(0, kMenuButtonY5[4]);
  } else {
    game.create<but_singleplayer>(0, kMenuButtonY[0]);
    game.create<but_online>(0, kMenuButtonY[0]);
    game.create<but_settings>(0, kMenuButtonY[1]);
    game.create<but_credit>(0, kMenuButtonY[2]);
    game.create<but_exit>(0, kMenuButtonY[3]);
  }
  game.create<control>(0, 0);
  // The menu is the hub every visit passes through and has no control under the banner's
  // place, so it is where an online device gets its banner.
  game.create<banner>(0, 0);
}

}  // namespace korv
