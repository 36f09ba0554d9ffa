/*
 * Runs the settings screen: a panel, a draggable volume knob with its filled track, two switches
 * and two buttons, where each control tests the touch against its own area. Volume and music live
 * in the globals, from which their controls take their looks when created; vibration goes straight
 * to the remembered store. The knob's x is the source of the volume, since its step rewrites the
 * global from it, and the filled track follows the knob. The defaults button therefore changes
 * both the values and the controls that show them.
 */
#include "frontend/settings.h"

#include <cmath>

#include "battle/globals.h"
#include "frontend/backdrop.h"
#include "frontend/front_text.h"
#include "frontend/remembered.h"
#include "fx/effects.h"
#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/input.h"
#include "runtime/math.h"

namespace korv {

namespace {

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Marks an accepted press with a small white ring at the touch point.
void ring_at(Instance& self, double px, double py) {
  fx::effect(self.game(), fx::Effect::Ring, fx::Size::Small, px, py, c_white);
}

constexpr double kKnobY = 134;

}  // namespace

// Three pixels make one step, rounded to the nearest: x 420 gives 50, and 421 gives 50.33, still
// 50.
int volume_steps(double knob_x) { return static_cast<int>(std::lround((knob_x - 270) / 3)); }

// --- panel ---

void setting_arka::on_create() {
  depth = 10;
  set_sprite("spr_setting_arka");
}

void setting_arka::on_draw() {
  canvas().sprite(sprite, 0, 108, 32);
  canvas().sprite(assets().sprite("spr_header"), 0, 399, 14);
  draw_front_text(*this, 356, 28, "Settings");
  draw_front_text(*this, 140, 124, "Volume");
  draw_front_text(*this, 140, 186, "Music");
  draw_front_text(*this, 140, 252, "Vibration");
}

// --- volume slider ---

void setting_handler::on_create() {
  depth = 6;
  set_sprite("spr_setting_handler");
  image_speed = 0;
  // The inverse of volume_steps: a volume of 0.5 opens the knob at 420.
  x = 270 + globals(*this).globalses * 300;
  y = kKnobY;
}

void setting_handler::on_step() {
  const InputState& in = input();
  // The band reaches 14 pixels past each end of the track; a touch there is clamped below to
  // volume 0 or 100.
  const bool in_band = 120 < in.y && in.y < 148 && 256 <= in.x && in.x <= 584;
  if (in.pressed && in_band) {
    press = 1;
    ring_at(*this, in.x, in.y);
    audio().play("ui_beep");
  }
  // Following before a release ends the drag lets a tap inside one frame still move the knob.
  if (press == 1) x = in.x;
  // The drag ends with its touch, wherever that is let go.
  const bool dragged = press == 1;
  // This clears press before the release is tested, so dragged has to be taken first; without it a
  // drag let go outside the band would not restart the tune.
  if (!in.held) press = 0;
  if (in.released && (in_band || dragged)) {
    // Start the menu tune again at once so the new volume is heard. With music off
    // there is no tune to hear.
    Globals& g = globals(*this);
    if (g.globalmenuses == 1) {
      if (audio().is_playing("snd_backmenu")) audio().stop("snd_backmenu");
      audio().play("snd_backmenu");
    }
  }
  x = clamp(x, baslangic, bitis);
  deger = x;
  music = deger - 270;
  // The knob may rest on any pixel while the volume moves in whole hundredths: x 500 gives 76.67
  // steps, stored as 0.77.
  globals(*this).globalses = volume_steps(x) / 100.0;
}

void setting_handler::on_draw() {
  draw_self();
  Canvas& c = canvas();
  c.set_font(assets().font("fntSmall"));
  c.set_color(kFrontTextColor);
  c.text(610, 126, std::to_string(volume_steps(x)));
  c.set_color(c_white);
  c.set_font(assets().font("create"));
}

void setting_scale::on_create() {
  depth = 7;
  set_sprite("spr_setting_scale");
  image_speed = 0;
  x = 270;
  y = kKnobY;
  image_xscale = 0;
}

void setting_scale::on_step() {
  if (auto* knob = game().first<setting_handler>()) image_xscale = knob->x - 270;
}

// --- music switch ---

void setting_sound_button::on_create() {
  depth = 8;
  set_sprite("spr_setting_sound_button");
  image_speed = 0;
  image_index = globals(*this).sound_image_index;
}

void setting_sound_button::on_step() {
  const InputState& in = input();
  if (!in.pressed || !within(in.y, 174, 220)) return;
  Globals& g = globals(*this);
  if (within(in.x, 483, 515)) {
    // The frame is kept in the globals as well, so the switch shows the same side when the screen
    // is next created.
    g.sound_image_index = 1;
    image_index = 1;
    ring_at(*this, in.x, in.y);
    audio().stop_all();  // silence at once, effects included
    g.globalmenuses = 0;
  } else if (within(in.x, 301, 331)) {
    g.sound_image_index = 0;
    image_index = 0;
    ring_at(*this, in.x, in.y);
    audio().play("ui_beep");
    g.globalmenuses = 1;
  }
}

// --- vibration switch ---

void setting_vib_button::on_create() {
  depth = 8;
  set_sprite("spr_setting_vib_button");
  image_speed = 0;
  image_index = vibration_on(game()) ? 0 : 1;
}

void setting_vib_button::on_step() {
  const InputState& in = input();
  if (!in.pressed || !within(in.y, 240, 286)) return;
  const bool off = within(in.x, 483, 515);
  if (off || within(in.x, 301, 331)) {
    // Only the store is written here; remember_choices passes the value on to the services.
    remembered(game()).set("vibration", off ? 0L : 1L);
    image_index = off ? 1 : 0;
    ring_at(*this, in.x, in.y);
    audio().play("ui_beep");
  }
}

// --- defaults and accept ---

void setting_button::on_step() {
  const InputState& in = input();
  const bool inside = within(in.x, x, x + 174) && within(in.y, y, y + 50);
  if (in.pressed && inside) {
    pressed = 1;
    audio().play("ui_beep");
  }
  if (in.released) {
    pressed = 0;
    // The action waits for the release and needs it inside the button, so sliding off before
    // letting go cancels.
    if (inside) on_release();
  }
}

void setting_button::on_draw() {
  canvas().sprite(assets().sprite("spr_setting_accept"), pressed ? pressed_frame : normal_frame, x, y);
}

void setting_default::on_create() {
  depth = 8;
  normal_frame = 0;
  pressed_frame = 2;
}

void setting_default::on_release() {
  Globals& g = globals(*this);
  if (auto* knob = game().first<setting_handler>()) {
    // Moving the knob is what makes full volume last, as its next step would otherwise rewrite
    // globalses from the old x. Ending the drag keeps a held touch from pulling it back.
    knob->x = 570;
    knob->press = 0;
  }
  g.globalses = 1;
  // The switches change frame only when created or pressed, so their pictures are set here along
  // with the values.
  if (auto* music = game().first<setting_sound_button>()) music->image_index = 0;
  g.sound_image_index = 0;
  g.globalmenuses = 1;
  // Vibration has a setting of its own on this screen, so its default comes back too.
  remembered(game()).set("vibration", 1L);
  if (auto* vib = game().first<setting_vib_button>()) vib->image_index = 0;
}

void setting_accept::on_create() {
  depth = 8;
  normal_frame = 1;
  pressed_frame = 3;
}

// Relies on the order in install_screens, where the menu is registered directly before this
// screen.
void setting_accept::on_release() { game().previous_screen(); }

void build_settings(Game& game) {
  game.create<background>(0, 0);
  game.create<setting_arka>(108, 32);
  game.create<setting_handler>(270, kKnobY);
  game.create<setting_scale>(270, kKnobY);
  game.create<setting_sound_button>(285, 174);
  game.create<setting_vib_button>(285, 240);
  game.create<setting_default>(202, 380);
  game.create<setting_accept>(410, 380);
}

}  // namespace korv
