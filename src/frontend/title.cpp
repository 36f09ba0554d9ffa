#include "frontend/title.h"

#include <cmath>

#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/input.h"
#include "runtime/math.h"
#include "runtime/random.h"

namespace korv {

namespace {

constexpr double W = kScreenWidth, H = kScreenHeight;
constexpr const char* kRow = "KORVINELD";
// The title font with the word's letters alone (art/sprites_title.cpp): all the title
// shows, and painted in a third of the time before its first picture.
constexpr const char* kFont = "fnt_title_word";
constexpr int kFlyTimer = 0, kLandTimer = 1;
constexpr int kFlySettle = 15;  // frames after the last letter is home before the clash
constexpr int kLandSettle = 60; // frames after the row has landed before the fall
constexpr double kSide[2] = {-1, 1};  // left glyph, right glyph
constexpr Color kShadow = c_black;
constexpr double kShadowAlpha = 0.5;

// The dusk behind the title.
class title_backdrop : public Instance {
 public:
  void on_create() override {
    depth = 1000;
    set_sprite("spr_title_back");
  }
};

}  // namespace

void logoAnimation::on_create() {
  const Font* font = assets().font(kFont);
  Canvas& cv = canvas();
  cv.set_font(font);
  std::string row = kRow;
  wid = cv.text_width(row);
  for (int i = 0; i < n; ++i) {
    char_str[i] = row.substr(i, 1);
    midx[i] = W / 2 - wid / 1.7 + wid * i / (n - 1);
    midy[i] = H / 2;
    double len = 640 + 140 * i, dir = 360.0 * i / n;
    char_x[i] = midx[i] + lengthdir_x(len, dir);
    char_y[i] = midy[i] + lengthdir_y(len, dir);
  }
}

void logoAnimation::on_step() {
  const InputState& in = input();
  if (in.pressed || in.key_hit(Key::Enter) || in.key_hit(Key::Space) || in.key_hit(Key::Escape)) {
    game().goto_screen("menu");
    audio().play("ui_beep");
    return;
  }
  switch (charx_created) {
    case 0: fly_in(); break;
    case 1: clash(); break;
    default: fall(); break;
  }
}

void logoAnimation::fly_in() {
  for (int i = 0; i < n; ++i) {
    double dist = point_distance(char_x[i], char_y[i], midx[i], midy[i]);
    if (dist < 1) {
      char_x[i] = midx[i];
      char_y[i] = midy[i];
      char_ang[i] = 0;
      continue;
    }
    // Far letters circle their home, near ones head straight in, slowing as they close.
    char_dir[i] = point_direction(char_x[i], char_y[i], midx[i], midy[i]) + dist / 20;
    char_ang[i] = std::fmod(korv::pow(dist, 0.7) * 20, 360);
    char_spe[i] = 1 + dist / 100 + char_ang[i] / 180;
    char_x[i] += lengthdir_x(char_spe[i], char_dir[i]);
    char_y[i] += lengthdir_y(char_spe[i], char_dir[i]);
    alarm[kFlyTimer] = kFlySettle;
  }
}

void logoAnimation::start_clash() {
  charx_created = 1;
  charx_clashed = 0;
  charx_x = {-100, W + 100};
  charx_y = {H / 2, H / 2};
  charx_dx = {15, -15};
  Canvas& cv = canvas();
  cv.set_font(assets().font(kFont));
  xwid = 2.3 * cv.text_width("x");
}

void logoAnimation::clash() {
  for (int i = 0; i < n; ++i) {
    char_dy[i] += (midy[i] - char_y[i]) / 100;
    char_y[i] += char_dy[i];
    if (char_y[i] >= midy[i]) {
      char_dy[i] = 0;
      char_y[i] = midy[i];
    } else {
      alarm[kLandTimer] = kLandSettle;
    }
  }
  const double D = clash_distance();
  for (int j = 0; j < 2; ++j) {
    charx_x[j] += charx_dx[j];
    bool inside = std::abs(W / 2 - charx_x[j]) < D;
    if (charx_clashed == 1) {
      if (inside) {
        charx_x[j] = charx_xtar[j];
        charx_dx[j] = 0;
      } else {
        charx_dx[j] += -kSide[j] * std::abs(charx_x[j] - charx_xtar[j]) / 100;
      }
    } else if (inside) {
      // The left glyph gets here first: it knocks both back and kicks the row into the air.
      charx_clashed = 1;
      for (int k = 0; k < 2; ++k) {
        charx_dx[k] *= -2.0 / 3.0;
        charx_xtar[k] = W / 2 + kSide[k] * D;
      }
      for (int i = 0; i < n; ++i) char_dy[i] = -rng().u(8);
      // Should no letter leave the ground, the row still counts as landed from now on.
      alarm[kLandTimer] = kLandSettle;
    }
  }
}

void logoAnimation::fall() {
  bool all_gone = true;
  for (int i = 0; i < n; ++i) {
    char_dy[i] += rng().u(0.2);
    char_y[i] += char_dy[i];
    all_gone = all_gone && char_y[i] >= H;
  }
  for (int j = 0; j < 2; ++j) {
    charx_dy[j] += rng().u(0.2);
    charx_y[j] += charx_dy[j];
    all_gone = all_gone && charx_y[j] >= H;
  }
  if (all_gone) game().goto_screen("menu");
}

void logoAnimation::on_alarm(int index) {
  if (index == kFlyTimer && charx_created == 0) {
    start_clash();
  } else if (index == kLandTimer && charx_created == 1) {
    charx_created = 2;
    char_dy.fill(0);
    charx_dy.fill(0);
  }
}

void logoAnimation::on_draw() {
  Canvas& cv = canvas();
  cv.set_font(assets().font(kFont));
  cv.set_halign(HAlign::Center);
  cv.set_valign(VAlign::Top);
  cv.set_color(kShadow);
  cv.set_alpha(kShadowAlpha);
  for (int i = 0; i < n; ++i) cv.text_transformed(char_x[i] - 26, char_y[i] + 20, char_str[i], 1, 1, char_ang[i]);
  cv.set_color(c_silver);
  cv.set_alpha(1);
  for (int i = 0; i < n; ++i) cv.text_transformed(char_x[i], char_y[i], char_str[i], 1, 1, char_ang[i]);
  if (charx_created >= 1) {
    cv.text(charx_x[0], charx_y[0], charx_str[0]);
    cv.text(charx_x[1] + 10, charx_y[1], charx_str[1]);
    cv.set_color(kShadow);
    cv.set_alpha(kShadowAlpha);
    cv.text(charx_x[1] - 10, charx_y[1] + 18, charx_str[1]);
  }
  cv.set_color(c_white);
  cv.set_alpha(1);
  cv.set_halign(HAlign::Left);
}

void build_title(Game& game) {
  game.create<title_backdrop>(0, 0);
  game.create<logoAnimation>(0, 0);
}

}  // namespace korv
