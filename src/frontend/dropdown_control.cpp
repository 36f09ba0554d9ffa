/*
 * Builds a panel of two menus and shows what is chosen in them. The control creates both menus and
 * keeps their handles; on_step copies the number of rounds out, while on_draw reads the colour
 * choice and tints the preview with it in the same pass. The menus handle their own touches, so
 * the control only polls them.
 */
#include "frontend/dropdown_control.h"

#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

namespace {

constexpr const char* kMenuFont = "fntNormal";
constexpr Color kLabel{80, 72, 62};

// A warm paper wash behind the panel.
class dropdown_backdrop : public Instance {
 public:
  void on_create() override { depth = 1000; }
  void on_draw() override {
    canvas().rect_gradient(0, 0, kScreenWidth, kScreenHeight, make_color_rgb(236, 226, 204),
                           make_color_rgb(196, 180, 150));
  }
};

}  // namespace

// Names match exactly, capitals included; "Red" has no test of its own and takes the last return.
Color dropdown_tank_color(const std::string& name) {
  if (name == "Blue") return c_blue;
  if (name == "Green") return c_green;
  if (name == "Yellow") return c_yellow;
  if (name == "White") return c_white;
  return c_red;
}

void dropdown_control::on_create() {
  aaa = 0.0;
  color = c_red;
  const Font* font = assets().font(kMenuFont);
  dropdown_menu* r = ddm_create_menu(game(), 220, 96, 10.0, 5, 0, 0, font);
  for (double v : {3.0, 5.0, 10.0, 30.0, 50.0}) ddm_add_option(*r, v);
  // This head starts at y = 144, inside the rounds list, which spans 96 + 34 = 130 to 300 when
  // open.
  dropdown_menu* c = ddm_create_menu(game(), 220, 144, std::string("Red"), 5, 0, 0, font);
  for (const char* v : {"Red", "Blue", "Green", "Yellow", "White"}) ddm_add_option(*c, std::string(v));
  // The upper menu's list opens over the lower menu's head: draw it on top.
  r->depth = -1;
  round_menu = r->id();
  color_menu = c->id();
}

void dropdown_control::on_step() {
  if (auto* r = game().find_as<dropdown_menu>(round_menu)) aaa = ddm_get_selection(*r);
}

void dropdown_control::on_draw() {
  Canvas& cv = canvas();
  cv.set_font(assets().font("fnt_menu"));
  cv.set_alpha(1);
  cv.set_color(kLabel);
  if (auto* r = game().find_as<dropdown_menu>(round_menu)) cv.text(554, 92, ddm_text(ddm_get_selection(*r)));
  cv.text(4, 92, "Round");
  cv.text(4, 140, "Tank Color");
  if (auto* c = game().find_as<dropdown_menu>(color_menu)) {
    // get_if returns a pointer into choice, so this copy must live as long as name is used.
    DdmValue choice = ddm_get_selection(*c);
    if (const std::string* name = std::get_if<std::string>(&choice)) color = dropdown_tank_color(*name);
  }
  cv.sprite(assets().sprite("spr_gun"), 0, 554, 154, 1.5, 1.5, 0, color);
  cv.sprite(assets().sprite("spr_tank"), 0, 554, 176, 1.5, 1.5, 0, color);
  cv.set_color(c_white);
}

void build_dropdown_screen(Game& game) {
  game.create<dropdown_backdrop>(0, 0);
  game.create<dropdown_control>(0, 0);
}

void build_dropdown_open_screen(Game& game) {
  build_dropdown_screen(game);
  // round_menu is filled by the control's on_create, so the plain screen has to be built first.
  if (auto* r = game.find_as<dropdown_menu>(game.first<dropdown_control>()->round_menu)) r->menuOpened = 1;
}

}  // namespace korv
