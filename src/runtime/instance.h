// Instance: one object of the game, of a kind. A kind is a class derived from Instance and
// named as the game names it; a kind's parent is its base class, and every query by a kind
// includes the kinds derived from it.
//
// What a kind may rely on:
// - on_create runs at once inside Game::create, after x, y (and xstart, ystart) are set;
//   the new instance is first updated on the next frame.
// - Each frame, in creation order: timers count down (one reaching 0 fires on_alarm), then
//   on_step, then motion (friction, gravity, x += hspeed, y += vspeed), then animation
//   (image_index += image_speed; passing the last frame wraps and fires on_animation_end).
//   Each phase runs for every active instance before the next phase starts.
// - on_draw runs every frame for every visible active instance, highest depth first, also
//   headless; without an override it draws the sprite with the image fields.
// - destroy() runs on_destroy at once, marks the instance dead (it finishes its current
//   handler, is skipped from then on) and frees it at the end of the frame. Leaving a
//   screen removes non-persistent instances without on_destroy.
// - Keep a Handle, never a pointer, across frames: Game::find(handle) answers null once the
//   instance is gone.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/color.h"
#include "runtime/image.h"

namespace korv {

class Game;
class Canvas;
class Audio;
class Random;
struct InputState;
class Assets;

using Handle = std::uint64_t;
inline constexpr Handle noone = 0;

// An axis-aligned box in screen pixels, edges inclusive like the collision boxes of sprites.
struct Box {
  double left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left || bottom < top; }
  bool contains(double px, double py) const { return px >= left && px <= right && py >= top && py <= bottom; }
  bool overlaps(const Box& o) const {
    return !empty() && !o.empty() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};

class Instance {
 public:
  Instance() = default;
  virtual ~Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // --- handlers ---
  virtual void on_create() {}
  virtual void on_step() {}
  virtual void on_draw() { draw_self(); }
  virtual void on_alarm(int /*index*/) {}
  virtual void on_animation_end() {}
  virtual void on_destroy() {}
  virtual void on_screen_start() {}  // persistent instances, after a new screen's objects exist

  // --- identity and lifetime ---
  Handle id() const { return id_; }
  bool alive() const { return alive_; }
  bool active() const { return alive_ && active_; }
  void destroy();
  Game& game() const { return *game_; }

  // --- the services of this instance's game ---
  Canvas& canvas() const;
  Audio& audio() const;
  Random& rng() const;
  const InputState& input() const;
  const Assets& assets() const;

  // --- position ---
  double x = 0, y = 0, xstart = 0, ystart = 0, xprevious = 0, yprevious = 0;

  // --- motion: speed/direction and hspeed/vspeed are one velocity ---
  double speed() const { return speed_; }
  double direction() const { return direction_; }
  double hspeed() const { return hspeed_; }
  double vspeed() const { return vspeed_; }
  void set_speed(double s);
  void set_direction(double d);
  void set_hspeed(double h);
  void set_vspeed(double v);
  void motion_set(double dir, double spd);  // direction and speed at once
  void motion_add(double dir, double spd);  // adds a vector to the velocity
  double gravity = 0;
  double gravity_direction = 270;
  double friction = 0;

  // --- image ---
  const Sprite* sprite = nullptr;
  double image_index = 0;
  double image_speed = 1;
  double image_angle = 0;
  double image_xscale = 1, image_yscale = 1;
  Color image_blend = c_white;
  double image_alpha = 1;
  bool visible = true;
  double depth = 0;
  bool persistent = false;
  // A touch target: a touch that goes down inside its collision box while it is the
  // topmost visible one there belongs to it until released (Game::touch_owner).
  bool touch_target = false;
  // The current touch is this instance's or nobody's: a control acts on those, never on a
  // touch that went down on another target.
  bool touch_is_mine() const;
  int image_number() const { return sprite ? sprite->frames : 0; }
  void set_sprite(const char* name);  // looks the sprite up by name in the game's assets
  void draw_self();                   // the sprite with the image fields

  // --- frame timers: -1 is off; set to n > 0 to fire on_alarm(i) n frames later ---
  std::array<int, 12> alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  // --- collision: the sprite's box, scaled and rotated with the image, made axis-aligned ---
  Box bbox() const;
  Box bbox_at(double px, double py) const;  // as if the instance stood at (px, py)
  bool point_in(double px, double py) const { return bbox().contains(px, py); }
  bool touching(const Instance& other) const { return bbox().overlaps(other.bbox()); }

 private:
  friend class Game;
  void recompute_polar();
  void recompute_cartesian();

  Game* game_ = nullptr;
  Handle id_ = noone;
  int kind_ = 0;  // the game's number for the instance's own kind
  bool alive_ = true;
  bool active_ = true;
  bool destroy_called_ = false;
  double speed_ = 0, direction_ = 0, hspeed_ = 0, vspeed_ = 0;
};

}  // namespace korv
