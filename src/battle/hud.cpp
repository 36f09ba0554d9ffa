/*
 * Draws the battle's health bars, names, money, weapon line and round panel, reading the shared
 * Globals and the match controller afresh at each draw. Small text goes through one outlining
 * helper and the bars through draw_progressbar. Between them they change the canvas's font, colour
 * and alignment, which stay changed for whatever draws next, so the display code sets left
 * alignment again when it is done. The round panel's step also writes match state: the wind speed
 * that flying bodies add to their position.
 */
#include "battle/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"

namespace korv {

namespace {

// `alpha` covers only the background and the fill; the frame is drawn at full opacity and the
// label at the caller's.
struct BarStyle {
  Color bg_top, bg_bottom, frame_top, frame_bottom, fill_top, fill_bottom, outline, font;
  double alpha;
};
constexpr BarStyle kGrass{{0, 165, 10},   {68, 181, 85},  {68, 181, 85},   {0, 135, 6},   {60, 255, 6},
                          {68, 181, 85},  {175, 255, 175}, {38, 102, 48}, 0.8};
constexpr BarStyle kDefault{{0, 0, 0},       {128, 128, 128}, {128, 128, 128}, {0, 0, 0}, {0, 0, 0},
                            {128, 128, 128}, {255, 255, 255}, {0, 0, 0},       0.5};

std::string whole(double v) { return std::to_string(static_cast<long long>(std::round(v))); }

constexpr double kNameRoom = 76;  // from x 10 to just short of the health bar at 90

}  // namespace

namespace {
// The text in `fg` over a one-pixel rim of `outline` on its four sides, in `font`; fitted
// into `max_w` px when that is above 0.
void outlined(Canvas& c, const Font* font, double x, double y, const std::string& text, Color fg, Color outline,
              double max_w) {
  c.set_font(font);
  if (c.discarding()) {  // unseen: only what the canvas is left holding matters
    c.set_color(fg);
    return;
  }
  // Fitted once, so the rim and the face share the same text and scale.
  const Canvas::Fit f = max_w > 0 ? c.fit(text, max_w) : Canvas::Fit{text, 1};
  auto put = [&](double px, double py) {
    if (f.xscale == 1) c.text(px, py, f.text);
    else c.text_transformed(px, py, f.text, f.xscale, 1, 0);
  };
  c.set_color(outline);
  put(x - 1, y);
  put(x, y - 1);
  put(x + 1, y);
  put(x, y + 1);
  // The face goes last to cover the middle of the four rim copies, and `fg` is the colour the
  // canvas keeps.
  c.set_color(fg);
  put(x, y);
}
}  // namespace

void draw_text_outlined(Canvas& c, const Assets& a, double x, double y, const std::string& text, Color fg,
                        Color outline, double max_w) {
  outlined(c, a.font("create"), x, y, text, fg, outline, max_w);
}

void draw_text_outlined_big(Canvas& c, const Assets& a, double x, double y, const std::string& text, Color fg,
                            Color outline, double max_w) {
  outlined(c, a.font("fntSmall"), x, y, text, fg, outline, max_w);
  c.set_font(a.font("create"));
}

void draw_progressbar(Canvas& c, const Assets& a, double left, double top, double right, double bottom,
                      double percent, const std::string& label, const std::string& style) {
  // Fill and label both use the clamped value, so a health of -5 shows as an empty bar and 0%.
  const double p = std::clamp(percent, 0.0, 100.0);
  const BarStyle& s = style == "grass" ? kGrass : kDefault;
  c.set_font(a.font("create"));
  const double old_alpha = c.alpha();
  c.set_alpha(s.alpha);
  c.rect_gradient(left, top, right, bottom, s.bg_top, s.bg_bottom);
  c.set_alpha(1);
  // The one-pixel frame, its colour running from the top edge to the bottom one.
  c.line_colored(left, top, right, top, 1, s.frame_top, s.frame_top);
  c.line_colored(left, bottom, right, bottom, 1, s.frame_bottom, s.frame_bottom);
  c.line_colored(left, top, left, bottom, 1, s.frame_top, s.frame_bottom);
  c.line_colored(right, top, right, bottom, 1, s.frame_top, s.frame_bottom);
  c.set_alpha(s.alpha);
  // For a bar from 90 to 230 at 50 percent the fill runs from 91 to 90 + 0.5 * 140 = 160. At 0 its
  // right edge would be 90, left of its start, so it is skipped.
  if (p > 0) c.rect_gradient(left + 1, top + 1, left + p / 100 * (right - left), bottom - 1, s.fill_top, s.fill_bottom);
  c.set_alpha(old_alpha);
  // Leaves before the alignment is touched; only a labelled bar changes it.
  if (label == "-1") return;
  const std::string text = label + whole(p) + "%";
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Middle);
  c.set_color(s.outline);
  for (int dx = -1; dx <= 1; dx += 2)
    for (int dy = -1; dy <= 1; dy += 2) c.text(cx + dx, cy + dy, text);
  c.set_color(s.font);
  c.text(cx, cy, text);
  // Only the vertical alignment is put back; the horizontal one stays centred, so callers reset it
  // themselves.
  c.set_valign(VAlign::Top);
}

void drawscores(Instance& self) {
  Game& g = self.game();
  Canvas& c = self.canvas();
  const Assets& a = self.assets();
  // The lookup can give null; the left name is then empty, the right one the computer's, and both
  // sums 0.
  auto* ctl = g.find_as<cannoncontroller>(globals(g).creator);
  const std::string name = ctl ? ctl->name : "";
  const std::string name2 = ctl ? ctl->right_name() : kComputerName;
  const double money = ctl ? ctl->money : 0, money2 = ctl ? ctl->money2 : 0;
  c.set_halign(HAlign::Left);
  // A long name is fitted into the room beside its health bar.
  draw_text_outlined(c, a, 10, 6, name, c_white, c_black, kNameRoom);
  draw_text_outlined(c, a, 10, 20, whole(money), c_white, c_black);
  c.set_halign(HAlign::Right);
  draw_text_outlined(c, a, kScreenWidth - 10, 6, name2, c_white, c_black, kNameRoom);
  draw_text_outlined(c, a, kScreenWidth - 10, 20, whole(money2), c_white, c_black);
  c.set_halign(HAlign::Left);
  c.set_color(c_white);
}

void draw_weapon_line(Instance& self) {
  Game& g = self.game();
  const tank_body* t = controlled_body(g);
  if (!t) return;
  Canvas& c = self.canvas();
  auto row = lookupweapon(g, t->weapon);
  c.set_font(self.assets().font("create"));
  c.set_color(c_black);
  c.set_halign(HAlign::Left);
  // A weapon id without a registry row is shown as the id itself.
  c.text(160, kScreenHeight - 20, row ? row->text : t->weapon);
  c.set_halign(HAlign::Right);
  c.text(280, kScreenHeight - 20, getammo(g, t->weapon).text());
  c.set_halign(HAlign::Left);
  c.set_color(c_white);
}

void round::on_step() {
  Game& g = game();
  Globals& gl = globals(g);
  if (gl.wind == 0) {
    // Zeroed on every step while wind is off, so wind_drift then adds nothing.
    gl.windspeed = 0;
  } else if (gl.turn == 1 && sabit == 0 && ready(g)) {
    // Shifts the draw down by 10 and rounds it: 13.4 becomes 3, 4.2 becomes -6. Setting `sabit`
    // then holds this wind; without it each further step of the quiet turn would draw another.
    // This class never clears the latch, so a new wind needs it set to 0 from outside.
    gl.windspeed = static_cast<int>(std::round(rng().u(20) - 10));
    sabit = 1;
  }
}

void round::on_draw() {
  Game& g = game();
  Globals& gl = globals(g);
  Canvas& c = canvas();
  const Assets& a = assets();
  auto* ctl = g.find_as<cannoncontroller>(gl.creator);
  const std::string text =
      "Round #" + std::to_string(ctl ? ctl->turn_round : 1) + "/" + std::to_string(ctl ? ctl->turn_maxround : 1);
  const Sprite* panel = a.sprite("spr_turn");
  c.set_halign(HAlign::Center);
  if (gl.wind == 1) {
    c.sprite(panel, 0, 300, 1);
    draw_text_outlined(c, a, 300, 1, text, c_white, c_black);
    c.sprite(a.sprite("spr_wind_panel"), 0, 420, 1);
    // The text drops the sign and the arrow carries it: -7 reads "Wind#7 m/s" with frame 1 on the
    // left, 7 reads the same with frame 0 on the right, and 0 has no arrow.
    draw_text_outlined(c, a, 420, 7, "Wind#" + std::to_string(std::abs(gl.windspeed)) + " m/s", c_white, c_black);
    if (gl.windspeed > 0) c.sprite(a.sprite("spr_wind"), 0, 460, 21);
    if (gl.windspeed < 0) c.sprite(a.sprite("spr_wind"), 1, 365, 21);
  } else {
    c.sprite(panel, 0, 400, 1);
    draw_text_outlined(c, a, 400, 1, text, c_white, c_black);
  }
  c.set_halign(HAlign::Left);
  c.set_color(c_white);
}

void thealt::on_draw() {
  // Health serves directly as the percentage because a battle starts it at 100.
  draw_progressbar(canvas(), assets(), 90, 4, 230, 24, globals(*this).thealth, "Health: ", "grass");
  canvas().set_halign(HAlign::Left);
}

void ehealth_bar::on_draw() {
  draw_progressbar(canvas(), assets(), kScreenWidth - 230, 4, kScreenWidth - 90, 24, globals(*this).ehealth,
                   person_opponent(game()) ? "Health: " : "Ai Health: ", "grass");
  canvas().set_halign(HAlign::Left);
}

}  // namespace korv
