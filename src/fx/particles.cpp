/*
 * Keeps particles in one flat array, each with its own rolled state and the index of its type. An
 * emitter picks the start point, spawning rolls the starting values, the step ages and moves them,
 * and drawing reads the result without changing it. Types are looked up live, so editing one also
 * alters the growth, wiggle, gravity and look of particles already in flight, while their rolled
 * values stay. Random numbers are drawn only while emitting, in a fixed order that repeatable runs
 * rest on.
 */
#include "fx/particles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fx/shapes.h"
#include "runtime/canvas.h"
#include "runtime/math.h"
#include "runtime/random.h"

namespace korv::fx {

namespace {

// How fast a wiggle sways: about one swing every six frames.
constexpr double kWiggleRate = 1.0;

// A fixed value uses up no random number, so giving a field a range shifts the draws that follow
// it.
double pick(Random& rng, const Varying& v) { return v.min == v.max ? v.min : rng.range(v.min, v.max); }

// A bell-shaped value in [0, 1]: the mean of three even ones gathers about 0.5. One draw a
// statement, as the order of an operator's operands is the compiler's choice.
double bell(Random& rng) {
  double sum = rng.u(1);
  sum += rng.u(1);
  sum += rng.u(1);
  return sum / 3;
}

bool sways(const ParticleType& t) {
  return t.size.wiggle != 0 || t.speed.wiggle != 0 || t.direction.wiggle != 0 || t.orientation.wiggle != 0;
}

// Adding 127 rounds the division to nearest: 100 times 200 gives 20127 / 255 = 78. A channel of
// 255 leaves the other unchanged.
Color times(Color a, Color b) {
  auto m = [](int x, int y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
  return Color{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

}  // namespace

// Each half of the life is stretched to its own 0 to 1: t = 0.75 gives 0.5, midway between the
// second and third colours.
Color color_at(const ParticleType& type, double t) {
  t = clamp(t, 0, 1);
  return t < 0.5 ? merge_color(type.color[0], type.color[1], t * 2) : merge_color(type.color[1], type.color[2], t * 2 - 1);
}

double alpha_at(const ParticleType& type, double t) {
  t = clamp(t, 0, 1);
  return t < 0.5 ? lerp(type.alpha[0], type.alpha[1], t * 2) : lerp(type.alpha[1], type.alpha[2], t * 2 - 1);
}

void Emitter::pick(Random& rng, double& x, double& y) const {
  auto spread01 = [&] { return spread == Spread::Bell ? bell(rng) : rng.u(1); };
  switch (region) {
    case Region::Rectangle:
      x = lerp(x1, x2, x1 == x2 ? 0 : spread01());
      y = lerp(y1, y2, y1 == y2 ? 0 : spread01());
      return;
    case Region::Line: {
      // One draw serves both coordinates, which keeps the point on the line.
      double s = spread01();
      x = lerp(x1, x2, s);
      y = lerp(y1, y2, s);
      return;
    }
    case Region::Ellipse: {
      // Even: the square root keeps equal areas equally likely. Bell: the distance from
      // the centre is itself bell-shaped about 0, so points crowd the middle.
      double a = rng.u(2 * kPi);
      // A bell value of 0.5 lands on the centre, and 0.25 or 0.75 halfway out.
      double r = spread == Spread::Bell ? std::fabs(bell(rng) * 2 - 1) : std::sqrt(rng.u(1));
      x = (x1 + x2) / 2 + (x2 - x1) / 2 * r * korv::cos(a);
      y = (y1 + y2) / 2 + (y2 - y1) / 2 * r * korv::sin(a);
      return;
    }
  }
}

// The id is the index, and types are never removed, so ids stay good. Adding one may move the
// array, so don't hold a reference from type() across this call.
int ParticleSystem::add_type(const ParticleType& t) {
  types_.push_back(t);
  return static_cast<int>(types_.size()) - 1;
}

void ParticleSystem::spawn(const ParticleType& t, int type, double px, double py, Color tint) {
  Random& r = rng();
  Particle p{};
  p.x = static_cast<float>(px);
  p.y = static_cast<float>(py);
  // The order of these draws is part of the result: swapping two lines changes what a given seed
  // produces.
  p.speed = static_cast<float>(std::max(0.0, pick(r, t.speed)));
  p.direction = static_cast<float>(pick(r, t.direction));
  p.size = static_cast<float>(std::max(0.0, pick(r, t.size)));
  p.orientation = static_cast<float>(pick(r, t.orientation));
  p.phase = sways(t) ? static_cast<float>(r.u(2 * kPi)) : 0.f;
  // At least one frame, as drawing divides the age by the life.
  p.life = std::max(1, r.irandom_range(t.life.min, t.life.max));
  p.type = static_cast<std::uint16_t>(type);
  p.tint = tint;
  parts_.push_back(p);
}

void ParticleSystem::emit(const Emitter& e, int type, int n, Color tint) {
  if (type < 0 || type >= type_count()) return;
  const ParticleType& t = types_[static_cast<std::size_t>(type)];
  Random& r = rng();
  // With n = -4 the draw lies in [0, 4) and falls below 1 a quarter of the time.
  if (n < 0) n = r.u(-n) < 1 ? 1 : 0;
  // At the cap the loop ends before drawing random numbers for the particles it drops.
  for (int i = 0; i < n && count() < cap; ++i) {
    double px, py;
    e.pick(r, px, py);
    spawn(t, type, px, py, tint);
  }
}

int ParticleSystem::stream(const Emitter& e, int type, int n, Color tint) {
  streams_.push_back(Stream{e, type, n, tint});
  return static_cast<int>(streams_.size()) - 1;
}

void ParticleSystem::release() {
  released_ = true;
  // Stopped streams keep their slots, so ids already handed out still index the right one.
  for (Stream& s : streams_) s.n = 0;
  if (parts_.empty()) destroy();
}

void ParticleSystem::on_step() {
  // Each type's pull, worked out once a step rather than once a particle.
  pulls_.resize(types_.size());
  for (std::size_t k = 0; k < types_.size(); ++k)
    if (types_[k].gravity != 0)
      pulls_[k] = {lengthdir_x(types_[k].gravity, types_[k].gravity_direction),
                   lengthdir_y(types_[k].gravity, types_[k].gravity_direction)};
  for (std::size_t i = 0; i < parts_.size();) {
    Particle& p = parts_[i];
    // A particle with life 1 dies here on its first step, without moving.
    if (++p.age >= p.life) {
      p = parts_.back();
      parts_.pop_back();
      continue;  // the particle swapped in from the end has not moved yet
    }
    const ParticleType& t = types_[p.type];
    // Increments come before the move: speed 2 with incr -0.1 first travels 1.9.
    p.speed = static_cast<float>(std::max(0.0, p.speed + t.speed.incr));
    p.direction = static_cast<float>(p.direction + t.direction.incr);
    p.size = static_cast<float>(std::max(0.0, p.size + t.size.incr));
    p.orientation = static_cast<float>(p.orientation + t.orientation.incr);
    // Sway is worked out afresh from age and phase and never stored back, so wiggle does not build
    // up in the base values.
    double sway = sways(t) ? korv::sin(p.phase + p.age * kWiggleRate) : 0;
    double spd = std::max(0.0, p.speed + t.speed.wiggle * sway);
    if (spd > 0) {
      const double way = p.direction + t.direction.wiggle * sway;
      // The stored way starts as NaN, so the first move fills in the sine and cosine.
      if (std::memcmp(&way, &p.way, sizeof way) != 0) {  // the same bits, -0 and NaN too
        korv::sincos(degtorad(way), p.way_sin, p.way_cos);
        p.way = way;
      }
      p.x = static_cast<float>(p.x + spd * p.way_cos);
      // Minus, because y grows downwards while directions turn counter-clockwise.
      p.y = static_cast<float>(p.y - spd * p.way_sin);
    }
    // Gravity gathers apart from speed, so the clamp at 0 and direction changes leave it alone. A
    // pull of 0.5 moves a particle 0.5, 1, then 1.5 px.
    if (t.gravity != 0) {
      const Pull& pull = pulls_[p.type];
      p.gvx = static_cast<float>(p.gvx + pull.x);
      p.gvy = static_cast<float>(p.gvy + pull.y);
    }
    p.x += p.gvx;
    p.y += p.gvy;
    ++i;
  }
  // Streams run after the loop, so new particles are first drawn unmoved, at age 0.
  for (const Stream& s : streams_)
    if (s.n != 0) emit(s.emitter, s.type, s.n, s.tint);
  if (released_ && parts_.empty()) destroy();
}

void ParticleSystem::on_draw() {
  if (parts_.empty() || canvas().discarding()) return;
  bool normal = false, added = false;
  for (const ParticleType& t : types_) (t.additive ? added : normal) = true;
  // Additive particles go last, so they brighten the normal ones instead of being covered by them.
  if (normal) draw_pass(false);
  if (added) draw_pass(true);
}

void ParticleSystem::draw_pass(bool additive) {
  Canvas& c = canvas();
  Blend before = c.blend();
  c.set_blend(additive ? Blend::Add : Blend::Normal);
  const Sprite* shapes = &shape_sheet();
  // 64 / 128 = 0.5: size 1 draws a built-in frame at half scale.
  const double shape_scale = kShapeSize / kShapeFrame;
  for (const Particle& p : parts_) {
    const ParticleType& t = types_[p.type];
    if (t.additive != additive) continue;
    double life = static_cast<double>(p.age) / p.life;
    double alpha = alpha_at(t, life);
    double sway = sways(t) ? korv::sin(p.phase + p.age * kWiggleRate) : 0;
    double size = p.size + t.size.wiggle * sway;
    if (alpha < 0.5 / 255 || size <= 0) continue;  // too faint to change a pixel
    const Sprite* spr = t.shape == Shape::Sprite ? t.sprite : shapes;
    if (!spr) continue;
    double frame = t.shape == Shape::Sprite ? 0 : static_cast<double>(t.shape);
    double scale = t.shape == Shape::Sprite ? size : size * shape_scale;
    double angle = p.orientation + t.orientation.wiggle * sway;
    if (t.relative) {
      // The way it actually travels, gravity included.
      double vx = lengthdir_x(p.speed, p.direction) + p.gvx, vy = lengthdir_y(p.speed, p.direction) + p.gvy;
      angle += vx == 0 && vy == 0 ? p.direction : point_direction(0, 0, vx, vy);
    }
    Color col = color_at(t, life);
    if (!(p.tint == c_white)) col = times(col, p.tint);
    c.sprite(spr, frame, p.x, p.y, scale * t.xscale, scale * t.yscale, angle, col, alpha);
  }
  c.set_blend(before);
}

// Position and depth are taken from the owner once; nothing here follows it afterwards.
ParticleSystem* attach(Instance& owner, const ParticleType& type) {
  auto* s = owner.game().create<ParticleSystem>(owner.x, owner.y);
  s->depth = owner.depth + 1;
  s->add_type(type);
  return s;
}

void release(Game& game, Handle system) {
  if (auto* s = game.find_as<ParticleSystem>(system)) s->release();
}

}  // namespace korv::fx
