// Particle systems: many small decorative images that move, grow, turn and fade by the
// rules of their type, emitted from points or regions.
//
// A ParticleSystem is an instance: it lives and dies with its screen, draws at its depth,
// stands still while the game is paused, and draws every random value from the game's
// Random, so the same seed gives the same smoke. Particles never touch the game's rules:
// nothing counts them, collides with them or waits for them.
//
// A body's smoke trail, start to end:
//   on_create:  smoke_ = fx::attach(*this, kSmoke)->id();
//   on_step:    if (auto* s = game().find_as<fx::ParticleSystem>(smoke_))
//                 s->emit(fx::Emitter::line(x - 5, y, x + 5, y, fx::Spread::Bell), 0, 6);
//   on_destroy: fx::release(game(), smoke_);   // what was emitted lives out its life
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/color.h"
#include "runtime/game.h"
#include "runtime/image.h"
#include "runtime/instance.h"

namespace korv::fx {

// The built-in particle images (64 px across at size 1); Sprite draws the type's own sprite.
enum class Shape : std::uint8_t { Disc, Soft, Spark, Star, Flare, Smoke, Square, Ring, Sprite };

// A value that starts anywhere in [min, max], changes by `incr` every frame, and sways
// by up to +-wiggle about that (a quick wobble, a few frames to a swing).
struct Varying {
  double min = 0, max = 0, incr = 0, wiggle = 0;
};

// Life in frames, chosen evenly from [min, max] (both included).
struct Life {
  int min = 100, max = 100;
};

// What one kind of particle looks like and how it moves. Write it with designated
// initialisers, in this order; whatever is left out keeps its default:
//   fx::ParticleType{.shape = fx::Shape::Soft, .size = {0.01, 0.3, 0.01},
//                    .color = {c_lime, c_green, c_teal}, .alpha = {0.8, 0.6, 0},
//                    .speed = {1, 2, -0.1}, .direction = {0, 360}, .additive = true,
//                    .life = {45, 60}};
struct ParticleType {
  Shape shape = Shape::Disc;
  const Sprite* sprite = nullptr;  // Shape::Sprite: drawn at its origin, frame 0
  Varying size{1, 1};              // 1 = natural size; never below 0
  double xscale = 1, yscale = 1;
  std::array<Color, 3> color{c_white, c_white, c_white};  // at birth, half-way and at death
  std::array<double, 3> alpha{1, 1, 1};                   // likewise
  Varying speed{};                 // px per frame; never below 0
  Varying direction{};             // degrees, counter-clockwise, 0 pointing right
  double gravity = 0;              // px per frame, added to the velocity every frame
  double gravity_direction = 270;  // degrees; 270 pulls down
  Varying orientation{};           // degrees the image is turned
  bool relative = false;           // orientation counts from the direction of motion
  bool additive = false;           // added to the scene instead of blended over it
  Life life{};
};

// Three colour steps from one colour, or from a start and an end colour.
inline std::array<Color, 3> colors(Color c) { return {c, c, c}; }
inline std::array<Color, 3> colors(Color from, Color to) { return {from, merge_color(from, to, 0.5), to}; }

// A particle's colour and opacity at `t` of its life (0 birth, 1 death): the three steps
// at 0, 0.5 and 1, mixed linearly between.
Color color_at(const ParticleType& type, double t);
double alpha_at(const ParticleType& type, double t);

// Where particles start: a point, or a region with the points spread evenly or bell-shaped
// (gathered about the centre, thinning towards the edge).
enum class Region : std::uint8_t { Rectangle, Ellipse, Line };
enum class Spread : std::uint8_t { Even, Bell };
struct Emitter {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the box of a rectangle or ellipse, the ends of a line
  Region region = Region::Rectangle;
  Spread spread = Spread::Even;

  static Emitter point(double x, double y) { return {x, y, x, y}; }
  static Emitter box(double x1, double y1, double x2, double y2, Spread s = Spread::Even) {
    return {x1, y1, x2, y2, Region::Rectangle, s};
  }
  // The ellipse inside the box (x1, y1)-(x2, y2).
  static Emitter ellipse(double x1, double y1, double x2, double y2, Spread s = Spread::Even) {
    return {x1, y1, x2, y2, Region::Ellipse, s};
  }
  static Emitter line(double x1, double y1, double x2, double y2, Spread s = Spread::Even) {
    return {x1, y1, x2, y2, Region::Line, s};
  }
  // A point of the region.
  void pick(Random& rng, double& x, double& y) const;
};

// One live particle: plain data, kept in one array and removed by swapping with the last.
struct Particle {
  float x, y;
  float speed, direction;    // its own motion
  float gvx, gvy;            // the velocity gathered from gravity
  float size, orientation;
  float phase;               // where its wiggle starts, radians
  std::int32_t age, life;    // frames lived; it dies when age reaches life
  std::uint16_t type;
  Color tint;                // multiplies the type's colour (white leaves it as it is)
  // The sine and cosine of the way it last went, kept while that way stays the same.
  double way = std::numeric_limits<double>::quiet_NaN(), way_sin = 0, way_cos = 0;
};

class ParticleSystem : public Instance {
 public:
  static constexpr int kDefaultCap = 2000;

  // --- types: a system owns its types, so particles outlive the body that set them up ---
  int add_type(const ParticleType& t);  // its id, counting from 0
  // The type, to change it between emissions (a smoke trail turns with its bomb).
  ParticleType& type(int id) { return types_.at(static_cast<std::size_t>(id)); }
  int type_count() const { return static_cast<int>(types_.size()); }

  // --- emission: n particles now; n < 0 makes one with a chance of 1 in -n ---
  void emit(const Emitter& e, int type, int n, Color tint = c_white);
  void emit(double px, double py, int type, int n = 1, Color tint = c_white) { emit(Emitter::point(px, py), type, n, tint); }
  // n particles every frame (with the same meaning of n < 0) from the system's update on,
  // until stopped; the emitter can be moved through stream_emitter(). Returns the stream's id.
  int stream(const Emitter& e, int type, int n, Color tint = c_white);
  Emitter& stream_emitter(int id) { return streams_.at(static_cast<std::size_t>(id)).emitter; }
  void stop(int id) { streams_.at(static_cast<std::size_t>(id)).n = 0; }

  // --- lifetime ---
  // No more streaming; the system removes itself once its last particle has died.
  void release();
  bool released() const { return released_; }
  void clear() { parts_.clear(); }  // every particle gone at once

  int count() const { return static_cast<int>(parts_.size()); }
  const std::vector<Particle>& particles() const { return parts_; }
  // Emission beyond this many live particles is dropped.
  int cap = kDefaultCap;

  // Ages and moves every particle, removes the dead, then runs the streams.
  void on_step() override;
  void on_draw() override;

 private:
  struct Stream {
    Emitter emitter;
    int type, n;
    Color tint;
  };
  void spawn(const ParticleType& t, int type, double px, double py, Color tint);
  void draw_pass(bool additive);

  std::vector<ParticleType> types_;
  std::vector<Particle> parts_;
  struct Pull {
    double x = 0, y = 0;
  };
  std::vector<Pull> pulls_;  // each type's gravity, this step
  std::vector<Stream> streams_;
  bool released_ = false;
};

// A system drawn just beneath `owner` (its depth + 1), with `type` as type 0.
ParticleSystem* attach(Instance& owner, const ParticleType& type);
// Releases the system behind the handle, if it still exists (what the owner's on_destroy calls).
void release(Game& game, Handle system);

}  // namespace korv::fx
