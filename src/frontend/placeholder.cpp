/*
 * Draws a test picture of a gradient sky, hills, sprites and text in several fonts, and answers a
 * touch with a beep and a fading ring. build_placeholder creates the one scene instance; its step
 * counts time and, on a press, creates a ring at that point. Rings share nothing with the scene
 * and remove themselves, so several can be on screen at once. The scene's counter drives only the
 * turning sprite and the swaying text.
 */
#include "frontend/placeholder.h"

#include <cmath>

#include "runtime/assets.h"
#include "runtime/math.h"

namespace korv {

namespace {

// A ring that widens and fades where the screen was touched.
class placeholder_ring final : public Instance {
 public:
  void on_step() override {
    if (++age_ >= kLife) destroy();
  }
  void on_draw() override {
    // The age as a fraction of the life sets both size and fade: at age 15 of 30, t is 0.5, so the
    // radius is 26 and the alpha 0.5.
    double t = static_cast<double>(age_) / kLife;
    Canvas& c = canvas();
    c.set_blend(Blend::Add);
    c.set_alpha(1 - t);
    c.circle_colored(x, y, 6 + 40 * t, make_color_rgb(40, 30, 10), make_color_rgb(255, 200, 90));
    c.set_alpha(1);
    c.set_blend(Blend::Normal);
  }

 private:
  static constexpr int kLife = 30;
  int age_ = 0;
};

class placeholder_scene final : public Instance {
 public:
  void on_step() override {
    ++t_;
    if (input().pressed) {
      audio().play("ui_beep");
      game().create<placeholder_ring>(input().x, input().y);
    }
  }

  void on_draw() override {
    Canvas& c = canvas();
    const Assets& a = assets();
    c.rect_gradient(0, 0, kScreenWidth, kScreenHeight, make_color_rgb(46, 84, 160), make_color_rgb(250, 196, 140));
    c.circle_colored(640, 120, 60, make_color_rgb(255, 250, 220), make_color_rgb(255, 170, 80));
    c.triangle_colored(-100, 480, 260, 300, 620, 480, make_color_rgb(80, 120, 60), make_color_rgb(120, 170, 80),
                       make_color_rgb(60, 90, 50));
    c.triangle_colored(300, 480, 640, 330, 900, 480, make_color_rgb(70, 105, 55), make_color_rgb(105, 150, 70),
                       make_color_rgb(55, 80, 45));

    const char* sprites[] = {"spr_fire", "spr_move", "spr_weapons", "spr_power"};
    double sx = 120;
    for (const char* name : sprites) {
      c.sprite(a.sprite(name), 0, sx, 400, 1, 1, 0);
      sx += 150;
    }
    c.sprite(a.sprite("spr_select"), 0, 400, 250, 1, 1, t_ * 2.0);

    c.set_halign(HAlign::Center);
    c.set_font(a.font("fnt_menu"));
    c.text_colored(400, 40, "Korvinelda", c_white, c_white, make_color_rgb(255, 200, 60), make_color_rgb(255, 200, 60),
                   1, 1.5, 1.5);
    const char* fonts[] = {"fntBold", "fntNormal", "fntSmall", "fnt_font1"};
    double ty = 110;
    for (const char* name : fonts) {
      c.set_font(a.font(name));
      // The black copy, two pixels right and down, goes first so that the white text covers it and
      // leaves a shadow.
      c.set_color(c_black);
      c.text(402, ty + 2, std::string(name) + ": Aim, power, fire! \xE2\x82\xAC\xC2\xA3\xC2\xA5 \xE2\x80\xA2 \xC2\xB1");
      c.set_color(c_white);
      c.text(400, ty, std::string(name) + ": Aim, power, fire! \xE2\x82\xAC\xC2\xA3\xC2\xA5 \xE2\x80\xA2 \xC2\xB1");
      ty += 34;
    }
    c.set_font(a.font("fntSmall"));
    // The angle swings between -8 and 8, one full swing taking about 126 steps.
    c.text_transformed(90, 250, "Touch anywhere", 1, 1, 8 * std::sin(t_ / 20.0));
    c.set_halign(HAlign::Left);
  }

 private:
  long t_ = 0;
};

}  // namespace

void build_placeholder(Game& game) { game.create<placeholder_scene>(0, 0); }

}  // namespace korv
