// The trail is drawing only: the band laid out below is read by no rule.
#include "fx/trail.h"

#include <algorithm>
#include <cmath>

#include "runtime/game.h"
#include "runtime/math.h"

namespace korv::fx {

Trail::Trail(int length, double w, Color c, double t, double o, const Sprite* tex)
    : width(w), color(c), taper(t), opacity(o), texture(tex), points_(static_cast<std::size_t>(std::max(2, length))) {}

const Trail::Pt& Trail::point(int i) const {
  int n = length();
  return points_[static_cast<std::size_t>(((head_ - i) % n + n) % n)];
}

void Trail::add(double px, double py) {
  head_ = (head_ + 1) % length();
  points_[static_cast<std::size_t>(head_)] = Pt{px, py};
  count_ = std::min(count_ + 1, length());
}

void Trail::pop() {
  if (count_ > 0) --count_;
}

double Trail::width_at(int i) const { return width * clamp(1 - taper * i / (length() - 1.0), 0, 1); }
double Trail::alpha_at(int i) const { return clamp(1 - opacity * i / (length() - 1.0), 0, 1); }

void Trail::draw(Canvas& c) {
  if (count_ < 2 || c.discarding()) return;
  const Image* tex = texture && texture->sheet.w > 0 ? &texture->sheet : nullptr;
  float u_span = tex ? static_cast<float>(texture->w) / static_cast<float>(tex->w) : 1.f;
  // Each position gets a pair of edge points across the band, square to the way the band
  // runs there; where the body stood still the last good direction carries on. They go to
  // the canvas alone, so the C library's hypot serves here.
  verts_.clear();
  double nx = 0, ny = 0;
  bool have = false;
  struct Edge { Vertex a, b; };
  Edge prev{};
  for (int i = 0; i < count_; ++i) {
    int lo = std::max(0, i - 1), hi = std::min(count_ - 1, i + 1);
    double dx = x(lo) - x(hi), dy = y(lo) - y(hi);
    double len = std::hypot(dx, dy);
    if (len > 1e-9) {
      nx = -dy / len;
      ny = dx / len;
      have = true;
    }
    if (!have) {
      // No direction yet: look ahead for the first step the body made.
      for (int j = i + 1; j < count_ && !have; ++j) {
        double ex = x(j - 1) - x(j), ey = y(j - 1) - y(j), el = std::hypot(ex, ey);
        if (el > 1e-9) { nx = -ey / el; ny = ex / el; have = true; }
      }
      if (!have) return;  // it never moved: nothing to draw
    }
    double half = width_at(i) / 2;
    auto a8 = static_cast<std::uint8_t>(std::lround(alpha_at(i) * 255));
    float u = u_span * static_cast<float>(i) / static_cast<float>(length() - 1);
    Edge e{Vertex{static_cast<float>(x(i) + nx * half), static_cast<float>(y(i) + ny * half), color.r, color.g,
                  color.b, a8, u, 0.f},
           Vertex{static_cast<float>(x(i) - nx * half), static_cast<float>(y(i) - ny * half), color.r, color.g,
                  color.b, a8, u, 1.f}};
    if (i > 0) {
      verts_.insert(verts_.end(), {prev.a, prev.b, e.a, prev.b, e.b, e.a});
    }
    prev = e;
  }
  c.triangles(verts_.data(), static_cast<int>(verts_.size()), tex);
}

void TrailFollower::on_step() {
  if (auto* o = game().find(owner_)) {
    trail_.add(o->x, o->y);
    depth = o->depth + 1;
    return;
  }
  trail_.pop();
  if (trail_.size() == 0) destroy();
}

TrailFollower* follow(Instance& owner, Trail trail) {
  auto* f = owner.game().create<TrailFollower>(owner.x, owner.y, owner.id(), std::move(trail));
  f->depth = owner.depth + 1;
  return f;
}

}  // namespace korv::fx
