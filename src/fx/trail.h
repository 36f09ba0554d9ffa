// The ribbon trail: a band through the most recent positions of a moving body, widest and
// most opaque at the body, narrowing (taper) and fading (opacity) towards the tail.
//
// A projectile keeps one as a member and, each time it is drawn:
//   trail_.add(x, y);
//   trail_.draw(canvas());
// or leaves the following to an instance of its own: fx::follow(*this, fx::Trail{16, 6, c_blue}).
#pragma once
#include <vector>

#include "runtime/canvas.h"
#include "runtime/color.h"
#include "runtime/image.h"
#include "runtime/instance.h"

namespace korv::fx {

class Trail {
 public:
  // `length` positions (at least 2), `width` px across at the newest one. taper 1 narrows
  // the band to nothing at the tail, 0 keeps it even; opacity 1 fades it out at the tail,
  // 0 keeps it opaque. A texture's frame 0 is stretched along the band, its left edge at
  // the body.
  Trail(int length, double width, Color color, double taper = 1, double opacity = 1,
        const Sprite* texture = nullptr);

  void add(double x, double y);  // the newest position; beyond `length` the oldest goes
  void pop();                    // drops the oldest position (a tail catching up)
  void clear() { count_ = 0; }
  int size() const { return count_; }
  int length() const { return static_cast<int>(points_.size()); }
  // Position i, 0 the newest.
  double x(int i) const { return point(i).x; }
  double y(int i) const { return point(i).y; }
  // The band's width and opacity at position i; they depend only on i, so a trail that is
  // still growing has the same head as a full one.
  double width_at(int i) const;
  double alpha_at(int i) const;

  // The band as triangles through Canvas::triangles, in the canvas's blend mode.
  void draw(Canvas& c);

  double width;
  Color color;
  double taper, opacity;
  const Sprite* texture;

 private:
  struct Pt { double x, y; };
  const Pt& point(int i) const;

  std::vector<Pt> points_;  // a ring of `length` slots
  int head_ = 0;            // slot of the newest position
  int count_ = 0;
  std::vector<Vertex> verts_;  // scratch, kept so drawing allocates nothing once warm
};

// An instance that draws a trail behind another one, just beneath it. It adds the owner's
// position every frame; once the owner is gone the tail catches up, a position a frame,
// and then it removes itself.
class TrailFollower : public Instance {
 public:
  TrailFollower(Handle owner, Trail trail) : owner_(owner), trail_(std::move(trail)) {}
  Trail& trail() { return trail_; }
  void on_step() override;
  void on_draw() override { trail_.draw(canvas()); }

 private:
  Handle owner_;
  Trail trail_;
};

TrailFollower* follow(Instance& owner, Trail trail);

}  // namespace korv::fx
