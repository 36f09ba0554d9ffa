// The settings `room_settings`: master volume on a slider, music on or off, vibration on or
// off, defaults and accept. Every change is made at once in the front-end globals, which
// live for the whole run and are remembered between runs, so the screen always opens on
// the current values.
#pragma once
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// The panel: image, header ribbon, heading and captions.
class setting_arka : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

// The slider's knob. The 300-pixel track holds 100 steps of 3 pixels.
class setting_handler : public Instance {
 public:
  int press = 0;  // 1 while a drag is under way
  double baslangic = 270, bitis = 570;  // the track's ends
  double deger = 270;  // the knob's x as drawn
  double music = 0;    // deger - 270, 0..300
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// The filled part of the track, stretched from its left end to the knob.
class setting_scale : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

class setting_sound_button : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

// Vibration on (frame 0) or off (frame 1): a gamepad's rumble and a phone's buzz when the
// player's tank is hit. Kept with the remembered settings, since no match rule reads it.
class setting_vib_button : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

class setting_button : public Instance {
 public:
  int pressed = 0;
  void on_step() override;
  void on_draw() override;

 protected:
  int normal_frame = 0, pressed_frame = 2;
  virtual void on_release() = 0;
};
class setting_default : public setting_button {
 public:
  void on_create() override;
  void on_release() override;  // full volume, music on, vibration on
};
class setting_accept : public setting_button {
 public:
  void on_create() override;
  void on_release() override;  // back to the main menu
};

// The volume the knob's x stands for, 0..100.
int volume_steps(double knob_x);

void build_settings(Game& game);

}  // namespace korv
