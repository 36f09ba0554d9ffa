// Rain Bomb ("rb") and Snow Bomb ("snw"): twenty drops or snowballs fall from above the
// screen onto the impact area.
//
// - rain_bomb: standard flight with a blue ribbon; on contact `snd_gluebomb` and 20
//   rain_emitter at (x - 20 + u(40), -u(650)).
// - rain_emitter: a raindrop falling straight down at 2 to 4 px a frame, drifting with the
//   wind; on contact `snd_bounce` and a size10 explosion. One that leaves the field makes none.
// - snow_bomb: standard flight shedding snow; on contact `snd_bounce` and 20 snow_emitter at
//   (x - 20 + u(40), -u(520)). Its removal, for any cause, throws a last burst of snow.
// - snow_emitter: a snowball falling at 2, 3 or 3.5 px a frame; on contact it stops with
//   `snd_bounce`. Its removal, for any cause, leaving the field too, makes a size10 explosion.
#pragma once
#include "arsenal/contact_bomb.h"

namespace korv {

class KindTable;

class rain_bomb : public contact_bomb {
 public:
  rain_bomb();
  void on_create() override;
  void on_draw() override;

 private:
  void on_contact() override;
};

class rain_emitter : public contact_bomb {
 public:
  void on_create() override;
  void on_draw() override;

 private:
  void on_contact() override;
};

class snow_bomb : public contact_bomb {
 public:
  void on_create() override;
  void on_destroy() override;

 private:
  void on_contact() override;
  void in_flight() override;
  Handle snow_ = noone;
};

class snow_emitter : public contact_bomb {
 public:
  void on_create() override;
  void on_draw() override;
  void on_destroy() override;

 private:
  void on_contact() override;
};

void register_weather_kinds(KindTable& table);

}  // namespace korv
