// Lays the game's drawing out in triangles for a backend; nothing drawn returns to the game.
#include "runtime/canvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/math.h"

namespace korv {

namespace {

// round(a * 255) for a held to [0, 1], halves away from zero (as lround, without its call:
// this runs for every vertex); NaN gives 0. Below one half, adding 0.5 may round up to 1.
std::uint8_t alpha8(double a) {
  // The test in the return is negated so that NaN fails the comparison and yields 0 before the int
  // conversion, which is undefined for NaN. For a = 0.5, v is 127.5 and the result 128; for a = 1
  // the sum 255.5 truncates to 255.
  const double v = clamp(a, 0, 1) * 255;
  return !(v >= 0.5) ? 0 : static_cast<std::uint8_t>(static_cast<int>(v + 0.5));
}

// Segments of a circle of radius r: short enough chords that the rim looks round.
int circle_segments(double r) { return std::clamp(static_cast<int>(std::ceil(r * 0.75)) + 8, 12, 64); }

// Bilinear mix of the four corner colours (top-left, top-right, bottom-right, bottom-left).
Color corner_mix(const Color* c, double tx, double ty) {
  // tx and ty are held to [0, 1] because a glyph may stick out of its text box, where the mix
  // would otherwise run past the corner colours.
  Color top = merge_color(c[0], c[1], clamp(tx, 0, 1));
  Color bottom = merge_color(c[3], c[2], clamp(tx, 0, 1));
  return merge_color(top, bottom, clamp(ty, 0, 1));
}

}  // namespace

// --- frame and state ---

void Canvas::begin_frame() {
  // The counter moves first, so the text lookups of this frame all carry the new number.
  text_runs_.end_frame(++frame_);
  color_ = c_white;
  alpha_ = 1;
  blend_ = Blend::Normal;
  halign_ = HAlign::Left;
  valign_ = VAlign::Top;
  // Triangles still batched here are dropped, not drawn: what is drawn after end_frame reaches the
  // backend only if something flushes it before this call.
  batch_.clear();
  pieces_.clear();
  backend_->begin_frame();
}

void Canvas::end_frame() {
  flush();
  backend_->end_frame();
}

void Canvas::set_backend(RenderBackend& backend) {
  // Must come before the pointer changes, or triangles batched for the old backend would go to the
  // new one.
  flush();
  backend_ = &backend;
  // Asked only here and in the constructor; the drawing calls test the copy, so a backend must not
  // change its answer while in use.
  discarding_ = backend.discards();
}

void Canvas::set_view(double ox, double oy, double roll_deg) {
  // No flush is needed: vertices already batched went through the old view when they were made,
  // and kept texts carry the view in their key.
  view_x_ = ox;
  view_y_ = oy;
  view_roll_ = roll_deg;
  // Worked out once here because view() runs for each vertex.
  roll_cos_ = dcos(roll_deg);
  roll_sin_ = dsin(roll_deg);
}

Canvas::Pt Canvas::view(double x, double y) const {
  // The shift comes before the roll, so the roll is always about the middle of the screen, however
  // far the view is shifted.
  x -= view_x_;
  y -= view_y_;
  if (view_roll_ == 0) return {x, y};
  // Counter-clockwise on a screen whose y grows downward.
  double cx = kScreenWidth / 2.0, cy = kScreenHeight / 2.0;
  double dx = x - cx, dy = y - cy;
  // With a roll of 90 the cosine is 0 and the sine 1: the point (500, 240) has dx = 100, dy = 0
  // and lands on (400, 140), so what lay to the right now lies above.
  return {cx + dx * roll_cos_ + dy * roll_sin_, cy - dx * roll_sin_ + dy * roll_cos_};
}

Vertex Canvas::vert(double x, double y, Color c, double a, float u, float v) const {
  // The view is applied here, so callers pass logical coordinates; applying it beforehand would
  // shift and roll twice.
  Pt p = view(x, y);
  return Vertex{static_cast<float>(p.x), static_cast<float>(p.y), c.r, c.g, c.b, alpha8(a), u, v};
}

void Canvas::push(const Vertex& a, const Vertex& b, const Vertex& c, const Image* tex) {
  if (discarding_) return;
  // Has to precede the push_backs: it may flush the batch, and it sets the texture and blend the
  // new vertices are drawn with.
  copying_into_batch(tex);
  batch_.push_back(a);
  batch_.push_back(b);
  batch_.push_back(c);
}

void Canvas::quad(const Vertex& p0, const Vertex& p1, const Vertex& p2, const Vertex& p3, const Image* tex) {
  // Both triangles share the diagonal p0 p2. lay_out writes its six vertices in this same order.
  push(p0, p1, p2, tex);
  push(p0, p2, p3, tex);
}

void Canvas::push_many(const Vertex* v, std::size_t count, const Image* tex) {
  // An empty run leaves before copying_into_batch, so it can neither flush the batch nor change
  // its texture.
  if (count == 0 || discarding_) return;
  copying_into_batch(tex);
  batch_.insert(batch_.end(), v, v + count);
}

bool Canvas::joins_batch(const Image* tex) const {
  // An empty batch takes any texture, since batch_tex_ and batch_blend_ are then only left over
  // from the last one. A null texture matches null, so plain shapes batch together.
  return (batch_.empty() && pieces_.empty()) || (tex == batch_tex_ && blend_ == batch_blend_);
}

void Canvas::copying_into_batch(const Image* tex) {
  // The blend is compared when something is drawn, which is why set_blend itself need not flush.
  if (!joins_batch(tex)) flush();
  else if (!pieces_.empty()) take_pieces();  // the kept texts before these go with them
  batch_tex_ = tex;
  batch_blend_ = blend_;
}

void Canvas::push_kept(const TextRuns::Run& run, std::size_t first, std::size_t count, const Image* tex) {
  if (count == 0 || discarding_) return;
  // After this flush both batch_ and pieces_ are empty, so the run starts a new list of pieces
  // below.
  if (!joins_batch(tex)) flush();
  // batch_ and pieces_ are never both filled: flush could not tell which came first. Once plain
  // vertices are in the batch, a kept text is copied behind them.
  if (!batch_.empty()) {
    push_many(&run.vertices[first], count, tex);
    return;
  }
  batch_tex_ = tex;
  batch_blend_ = blend_;
  // Only a pointer is stored, so the run must stay unchanged until the pieces are flushed or
  // copied; text_impl sees to that before it refills a run.
  pieces_.push_back(Piece{&run, first, count});
}

void Canvas::take_pieces() {
  // Copied in the order they were drawn, so later texts still cover earlier ones. The batch's
  // texture and blend already fit, as push_kept set them.
  for (const Piece& p : pieces_)
    batch_.insert(batch_.end(), p.run->vertices.begin() + static_cast<long>(p.first),
                  p.run->vertices.begin() + static_cast<long>(p.first + p.count));
  pieces_.clear();
}

void Canvas::flush() {
  if (!pieces_.empty()) {
    // Kept texts alone: the backend may know them from the frame it shows, and then
    // their vertices are not read at all.
    piece_ids_.clear();
    std::size_t count = 0;
    for (const Piece& p : pieces_) {
      // Three ids a piece: first and count tell apart two stretches of the same run. Two pieces of
      // 30 and 12 vertices give six ids and a count of 42.
      piece_ids_.insert(piece_ids_.end(), {p.run->stamp, p.first, p.count});
      count += p.count;
    }
    // The ids stand in for the vertices, so a run's vertices must not change under the same stamp.
    // On false the code falls through to triangles() with nothing in between, as the backend ties
    // that call to these ids.
    if (backend_->same_triangles(piece_ids_.data(), static_cast<int>(piece_ids_.size()), static_cast<int>(count),
                                 batch_tex_, batch_blend_)) {
      pieces_.clear();
      return;
    }
    take_pieces();
  }
  if (batch_.empty()) return;
  backend_->triangles(batch_.data(), static_cast<int>(batch_.size()), batch_tex_, batch_blend_);
  // The vector keeps its capacity, so later batches seldom allocate.
  batch_.clear();
}

// --- shapes ---

void Canvas::clear(Color c) {
  // What was batched before the clear must reach the backend before it; flushed later, it would
  // show on top of the cleared picture.
  flush();
  backend_->clear(c);
}

void Canvas::rect(double x1, double y1, double x2, double y2, bool outline) {
  rect_corners(x1, y1, x2, y2, color_, color_, color_, color_, outline);
}

void Canvas::rect_gradient(double x1, double y1, double x2, double y2, Color top, Color bottom, double alpha_top,
                           double alpha_bottom) {
  if (discarding_) return;
  if (x1 > x2) std::swap(x1, x2);
  // Turning the box over swaps colours and opacities too, so `top` stays with the y it was given
  // for. Swapping x needs no such care, as each edge has one colour.
  if (y1 > y2) { std::swap(y1, y2); std::swap(top, bottom); std::swap(alpha_top, alpha_bottom); }
  // The state's alpha scales the given ones: 0.5 with an alpha_top of 0.8 draws the top edge at
  // 0.4.
  double at = alpha_top * alpha_, ab = alpha_bottom * alpha_;
  quad(vert(x1, y1, top, at), vert(x2, y1, top, at), vert(x2, y2, bottom, ab), vert(x1, y2, bottom, ab), nullptr);
}

void Canvas::rect_corners(double x1, double y1, double x2, double y2, Color c1, Color c2, Color c3, Color c4,
                          bool outline) {
  if (discarding_) return;
  // The colours run clockwise from the top left, so mirroring in x exchanges c1 with c2 and c3
  // with c4, and mirroring in y exchanges c1 with c4 and c2 with c3.
  if (x1 > x2) { std::swap(x1, x2); std::swap(c1, c2); std::swap(c3, c4); }
  if (y1 > y2) { std::swap(y1, y2); std::swap(c1, c4); std::swap(c2, c3); }
  double a = alpha_;
  if (!outline) {
    quad(vert(x1, y1, c1, a), vert(x2, y1, c2, a), vert(x2, y2, c3, a), vert(x1, y2, c4, a), nullptr);
    return;
  }
  // One-pixel edges inside the box, each running between its two corners' colours.
  double w = std::min(1.0, x2 - x1), h = std::min(1.0, y2 - y1);
  // The top and bottom edges take the full width and the sides only the rows between, so in a box
  // two pixels high or more no corner is blended twice. For y from 10 to 20 the sides run from 11
  // to 19.
  quad(vert(x1, y1, c1, a), vert(x2, y1, c2, a), vert(x2, y1 + h, c2, a), vert(x1, y1 + h, c1, a), nullptr);
  quad(vert(x1, y2 - h, c4, a), vert(x2, y2 - h, c3, a), vert(x2, y2, c3, a), vert(x1, y2, c4, a), nullptr);
  quad(vert(x1, y1 + h, c1, a), vert(x1 + w, y1 + h, c1, a), vert(x1 + w, y2 - h, c4, a), vert(x1, y2 - h, c4, a),
       nullptr);
  quad(vert(x2 - w, y1 + h, c2, a), vert(x2, y1 + h, c2, a), vert(x2, y2 - h, c3, a), vert(x2 - w, y2 - h, c3, a),
       nullptr);
}

void Canvas::triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline) {
  triangle_colored(x1, y1, x2, y2, x3, y3, color_, color_, color_, outline);
}

void Canvas::triangle_colored(double x1, double y1, double x2, double y2, double x3, double y3, Color c1, Color c2,
                              Color c3, bool outline) {
  if (discarding_) return;
  if (outline) {
    // The sides go through line_colored and so are centred on pixels, half a pixel right and down
    // of the filled triangle's edges.
    line_colored(x1, y1, x2, y2, 1, c1, c2);
    line_colored(x2, y2, x3, y3, 1, c2, c3);
    line_colored(x3, y3, x1, y1, 1, c3, c1);
    return;
  }
  push(vert(x1, y1, c1, alpha_), vert(x2, y2, c2, alpha_), vert(x3, y3, c3, alpha_), nullptr);
}

void Canvas::line(double x1, double y1, double x2, double y2, double width) {
  line_colored(x1, y1, x2, y2, width, color_, color_);
}

void Canvas::line_colored(double x1, double y1, double x2, double y2, double width, Color c1, Color c2) {
  if (discarding_) return;
  // Centred on pixels, with half-pixel caps so a one-pixel line covers both end pixels.
  x1 += 0.5; y1 += 0.5; x2 += 0.5; y2 += 0.5;
  // The C library's hypot: these vertices go only to the backend, which hands nothing back.
  double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  // A line of no length keeps this direction instead of dividing by zero, and its caps still give
  // it one pixel: from (5, 5) to (5, 5) at width 1 it covers 5..6 both ways.
  double ux = 1, uy = 0;
  if (len > 1e-9) { ux = dx / len; uy = dy / len; }
  // A negative width counts as 0, which leaves a quad without area.
  double hw = std::max(width, 0.0) / 2;
  // (nx, ny) is half the width across the line, (cx, cy) the half-pixel cap along it. line(0, 5,
  // 9, 5) at width 1 becomes x from 0 to 10 and y from 5 to 6.
  double nx = -uy * hw, ny = ux * hw, cx = ux * 0.5, cy = uy * 0.5;
  double a = alpha_;
  quad(vert(x1 - cx + nx, y1 - cy + ny, c1, a), vert(x2 + cx + nx, y2 + cy + ny, c2, a),
       vert(x2 + cx - nx, y2 + cy - ny, c2, a), vert(x1 - cx - nx, y1 - cy - ny, c1, a), nullptr);
}

void Canvas::circle(double x, double y, double r, bool outline) { circle_colored(x, y, r, color_, color_, outline); }

void Canvas::circle_colored(double x, double y, double r, Color inner, Color outer, bool outline) {
  ellipse_impl(x, y, r, r, inner, outer, outline);
}

void Canvas::ellipse(double x1, double y1, double x2, double y2, bool outline) {
  // The absolute values let the box's corners come in any order.
  ellipse_impl((x1 + x2) / 2, (y1 + y2) / 2, std::abs(x2 - x1) / 2, std::abs(y2 - y1) / 2, color_, color_, outline);
}

void Canvas::ellipse_impl(double cx, double cy, double rx, double ry, Color inner, Color outer, bool outline) {
  // Written as !(r > 0) so that a NaN radius is turned away as well as zero and negative ones.
  if (!(rx > 0) || !(ry > 0) || discarding_) return;
  // The longer radius decides: 10 gives ceil(7.5) + 8 = 16 segments, and past about 73 the count
  // stays at 64.
  int n = circle_segments(std::max(rx, ry));
  double a = alpha_, step = 2 * kPi / n;
  // The rim starts at angle 0, whose cosine and sine are 1 and 0; the step with i = n comes round
  // to it and closes the shape.
  double px = 1, py = 0;
  for (int i = 1; i <= n; ++i) {
    // The C library's cos and sin: the rim's points go only to the backend, never to a rule.
    double qx = std::cos(i * step), qy = std::sin(i * step);
    if (outline) {
      // A one-pixel ring on the rim.
      double ox = rx + 0.5, oy = ry + 0.5, ix = std::max(rx - 0.5, 0.0), iy = std::max(ry - 0.5, 0.0);
      // With a radius under one half the inner rim shrinks to the centre, so the ring becomes a
      // filled disc. `inner` plays no part in an outline.
      quad(vert(cx + px * ix, cy + py * iy, outer, a), vert(cx + px * ox, cy + py * oy, outer, a),
           vert(cx + qx * ox, cy + qy * oy, outer, a), vert(cx + qx * ix, cy + qy * iy, outer, a), nullptr);
    } else {
      // One slice of a fan about the centre; the backend blends from `inner` there to `outer` on
      // the rim.
      push(vert(cx, cy, inner, a), vert(cx + px * rx, cy + py * ry, outer, a),
           vert(cx + qx * rx, cy + qy * ry, outer, a), nullptr);
    }
    // The next segment starts from exactly this point, so neighbours share an edge without a gap
    // and each rim point is worked out once.
    px = qx;
    py = qy;
  }
}

void Canvas::point(double x, double y) {
  // The pixel is the square from (x, y) to (x + 1, y + 1). push does the discarding test for this
  // one.
  quad(vert(x, y, color_, alpha_), vert(x + 1, y, color_, alpha_), vert(x + 1, y + 1, color_, alpha_),
       vert(x, y + 1, color_, alpha_), nullptr);
}

void Canvas::triangles(const Vertex* v, int count, const Image* texture) {
  if (discarding_) return;
  // Vertices left over after the last whole triangle are ignored: a count of 7 draws two
  // triangles.
  for (int i = 0; i + 2 < count; i += 3) {
    // A copy, since the caller's vertices are const. They do not pass through vert, so the view is
    // applied here by hand.
    Vertex t[3] = {v[i], v[i + 1], v[i + 2]};
    for (Vertex& q : t) {
      Pt p = view(q.x, q.y);
      q.x = static_cast<float>(p.x);
      q.y = static_cast<float>(p.y);
    }
    push(t[0], t[1], t[2], texture);
  }
}

// --- sprites ---

namespace {

// The frame index wrapped into [0, frames), whatever real the caller holds.
int frame_of(const Sprite& spr, double frame) {
  if (spr.frames <= 1 || !std::isfinite(frame)) return 0;
  // floor comes before the remainder so that fractions below zero count downward: with 4 frames,
  // -0.5 becomes -1 and then 3, while 5.7 becomes 5 and then 1.
  double f = std::fmod(std::floor(frame), spr.frames);
  if (f < 0) f += spr.frames;
  return std::clamp(static_cast<int>(f), 0, spr.frames - 1);
}

// The cosine and sine of `angle` degrees; exactly 0 and 1 for a quarter turn, so a sprite
// turned by one lies square on the screen (the rasterizer draws square quads quicker).
void quarter_exact(double angle, double& cs, double& sn) {
  const double q = angle / 90;
  // The bound on q keeps the conversion to long long in range; larger angles take the general way
  // below.
  if (q == std::floor(q) && std::fabs(q) < 1e9) {
    static constexpr double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    // The remainder of a negative number is negative in C++, hence the + 4: -90 degrees gives q =
    // -1, k = 3, so cosine 0 and sine -1.
    const int k = static_cast<int>(((static_cast<long long>(q) % 4) + 4) % 4);
    cs = kCos[k];
    sn = kSin[k];
    return;
  }
  cs = dcos(angle);
  sn = dsin(angle);
}

// The sheet's size is tested too because textured_quad divides by it.
bool drawable(const Sprite* spr) { return spr && spr->w > 0 && spr->h > 0 && spr->sheet.w > 0 && spr->sheet.h > 0; }

}  // namespace

void Canvas::textured_quad(const Image& img, double sx, double sy, double sw, double sh, double ax, double ay,
                           double lx1, double ly1, double lx2, double ly2, double angle, Color c, double alpha) {
  if (discarding_) return;
  float u1 = static_cast<float>(sx / img.w), v1 = static_cast<float>(sy / img.h);
  float u2 = static_cast<float>((sx + sw) / img.w), v2 = static_cast<float>((sy + sh) / img.h);
  double cs = 1, sn = 0;
  if (angle != 0) quarter_exact(angle, cs, sn);
  auto at = [&](double lx, double ly, float u, float v) {
    // Counter-clockwise with y growing downward: at 90 degrees the corner (10, 0) goes to (0,
    // -10), straight above the anchor.
    return vert(ax + lx * cs + ly * sn, ay - lx * sn + ly * cs, c, alpha, u, v);
  };
  // The texture coordinates stay with their corners, so a box whose lx1 lies right of lx2 comes
  // out mirrored.
  quad(at(lx1, ly1, u1, v1), at(lx2, ly1, u2, v1), at(lx2, ly2, u2, v2), at(lx1, ly2, u1, v2), &img);
}

void Canvas::sprite(const Sprite* spr, double frame, double x, double y, double xscale, double yscale, double angle,
                    Color blend, double alpha) {
  if (discarding_ || !drawable(spr)) return;
  int f = frame_of(*spr, frame);
  // The frame's edges measured from its origin: 32 pixels wide with xorig 8 at xscale 2 runs from
  // -16 to 48. A negative scale puts l to the right of r and mirrors the sprite.
  double l = -spr->xorig * xscale, t = -spr->yorig * yscale;
  double r = (spr->w - spr->xorig) * xscale, b = (spr->h - spr->yorig) * yscale;
  // Frames lie side by side in the sheet, so frame f starts f * w pixels in.
  textured_quad(spr->sheet, f * spr->w, 0, spr->w, spr->h, x, y, l, t, r, b, angle, blend, alpha);
}

void Canvas::sprite_stretched(const Sprite* spr, double frame, double x, double y, double w, double h, Color blend,
                              double alpha) {
  if (discarding_) return;
  if (!drawable(spr)) return;
  int f = frame_of(*spr, frame);
  // The sprite's origin is left out here: (x, y) is the top-left corner of the box.
  textured_quad(spr->sheet, f * spr->w, 0, spr->w, spr->h, x, y, 0, 0, w, h, 0, blend, alpha);
}

void Canvas::sprite_tiled(const Sprite* spr, double frame, double x, double y, Color blend, double alpha) {
  if (discarding_) return;
  if (!drawable(spr)) return;
  int f = frame_of(*spr, frame);
  double w = spr->w, h = spr->h;
  // The visible area, widened by a tile so a shaken or rolled view shows no gaps.
  double left = view_x_ - w, top = view_y_ - h;
  double right = view_x_ + kScreenWidth + w, bottom = view_y_ + kScreenHeight + h;
  double x0 = x - spr->xorig, y0 = y - spr->yorig;
  // Steps back, or forward when x0 is left of the area, by whole tiles until x0 lies in (left - w,
  // left]; the pattern keeps its phase. With w = 64, left = -64 and x0 = 100, ceil(164 / 64) = 3
  // tiles give -92.
  x0 -= std::ceil((x0 - left) / w) * w;
  y0 -= std::ceil((y0 - top) / h) * h;
  for (double ty = y0; ty < bottom; ty += h)
    for (double tx = x0; tx < right; tx += w)
      textured_quad(spr->sheet, f * spr->w, 0, w, h, tx, ty, 0, 0, w, h, 0, blend, alpha);
}

void Canvas::sprite_part(const Sprite* spr, double frame, int left, int top, int w, int h, double x, double y,
                         double xscale, double yscale, Color blend, double alpha) {
  if (discarding_) return;
  if (!drawable(spr)) return;
  // Clipped to the frame, keeping the clipped-off part's place on the screen.
  int l = std::clamp(left, 0, spr->w), t = std::clamp(top, 0, spr->h);
  int r = std::clamp(left + w, 0, spr->w), b = std::clamp(top + h, 0, spr->h);
  // Nothing of the part lies inside the frame, which also covers a w or h of zero or less.
  if (r <= l || b <= t) return;
  int f = frame_of(*spr, frame);
  // A part starting at left = -4 is cut to l = 0 and, at xscale 2, drawn 8 pixels further right.
  double dx = (l - left) * xscale, dy = (t - top) * yscale;
  textured_quad(spr->sheet, f * spr->w + l, t, r - l, b - t, x, y, dx, dy, dx + (r - l) * xscale,
                dy + (b - t) * yscale, 0, blend, alpha);
}

void Canvas::image(const Image* img, double x, double y, double w, double h, Color blend, double alpha) {
  if (discarding_) return;
  if (!img || img->w <= 0 || img->h <= 0) return;
  textured_quad(*img, 0, 0, img->w, img->h, x, y, 0, 0, w, h, 0, blend, alpha);
}

// --- text ---

double Canvas::advance(char32_t c) const {
  // A character the font lacks has no width, which agrees with lay_out leaving it out; the two
  // must match or the alignment would drift.
  const Glyph* g = font_->find(c);
  return g ? g->advance : 0;
}

// Any negative sep means the font's own spacing, while 0 is taken as given and puts the lines on
// top of each other.
double Canvas::line_sep(double sep) const { return sep >= 0 ? sep : font_->line_height; }

void Canvas::layout(const std::string& s, double wrap) const {
  // lines_ is shared scratch, so a caller must finish with it before anything measures another
  // text.
  lines_.clear();
  std::size_t i = 0, n = s.size();
  double space = advance(U' ');
  while (true) {
    std::size_t end = s.find('\n', i);
    if (end == std::string::npos) end = n;
    std::size_t line_begin = i, line_end = i;
    double line_w = 0;
    bool empty = true;
    // Words are the runs between single spaces; a line takes words while they fit.
    std::size_t w = i;
    while (true) {
      std::size_t word_end = w;
      double word_w = 0;
      while (word_end < end && s[word_end] != ' ') {
        char32_t c = next_utf8(s, word_end);
        if (c != U'\r') word_w += advance(c);
      }
      // Should decoding a broken character step past the line's end, the word is cut back there
      // and cannot take the newline with it.
      if (word_end > end) word_end = end;
      // The first word is taken whatever its width; a word wider than `wrap` so keeps its own line
      // instead of leaving an empty one before it.
      if (empty) {
        line_w = word_w;
        line_end = word_end;
        empty = false;
      } else if (wrap >= 0 && line_w + space + word_w > wrap) {
        // The space at the break belongs to neither line. With letters 10 wide, a space of 5 and
        // wrap 40, "aa bb" needs 45 and splits into bytes [0, 2) and [3, 5), each 20 wide.
        lines_.push_back({line_begin, line_end, line_w});
        line_begin = w;
        line_end = word_end;
        line_w = word_w;
      } else {
        // Two spaces in a row hold an empty word between them, so both spaces count in the width.
        line_w += space + word_w;
        line_end = word_end;
      }
      if (word_end >= end) break;
      w = word_end + 1;
    }
    lines_.push_back({line_begin, line_end, line_w});
    // Tested after the push, so an empty string gives one line of width 0 and a trailing newline
    // gives an empty last line.
    if (end >= n) break;
    i = end + 1;
  }
}

double Canvas::text_width(const std::string& s, double, double wrap) const {
  if (!font_) return 0;
  layout(s, wrap);
  double w = 0;
  for (const Line& l : lines_) w = std::max(w, l.width);
  return w;
}

double Canvas::text_height(const std::string& s, double sep, double wrap) const {
  if (!font_) return 0;
  layout(s, wrap);
  // Empty lines count like others: three lines at a sep of 20 are 60 high.
  return static_cast<double>(lines_.size()) * line_sep(sep);
}

Canvas::Fit Canvas::fit(const std::string& s, double max_w, double min_xscale) const {
  // Without a font there are no page uids to look up, so the cache is passed by.
  if (!font_) return fit_anew(s, max_w, min_xscale);
  // The HUD fits the same names frame after frame: each glyph's width looked up again
  // would give the same answer.
  const std::uint64_t atlas = font_->atlas.uid, letters = font_->letters.uid;
  // All five must match exactly, the font's pages among them, since the same text has other widths
  // in another font.
  for (const KeptFit& k : fits_)
    if (k.atlas == atlas && k.letters == letters && k.max_w == max_w && k.min_xscale == min_xscale && k.text == s)
      return k.fit;
  // The slots are refilled in turn, so the entry made longest ago gives way, even if it was just
  // used.
  KeptFit& k = fits_[next_fit_];
  next_fit_ = (next_fit_ + 1) % fits_.size();
  k.fit = fit_anew(s, max_w, min_xscale);
  k.atlas = atlas;
  k.letters = letters;
  k.max_w = max_w;
  k.min_xscale = min_xscale;
  k.text = s;
  return k.fit;
}

Canvas::Fit Canvas::fit_anew(const std::string& s, double max_w, double min_xscale) const {
  const double w = text_width(s);
  if (w <= max_w) return {s, 1};
  // For 80 pixels, a text 100 wide at a min_xscale of 0.75 could shrink to 75, so it is kept whole
  // at 0.8.
  if (w * min_xscale <= max_w) return {s, max_w / w};
  std::string cut = s;
  double cw = w;
  while (!cut.empty()) {
    // Takes off a whole character, so the cut never leaves part of a UTF-8 sequence before the
    // ellipsis.
    pop_utf8(cut);
    cw = text_width(cut + "\u2026");
    if (cw * min_xscale <= max_w) break;
  }
  cut += "\u2026";
  // With max_w 90 and min_xscale 0.75 the cutting stops once the width is 120 or less; at 118 the
  // scale is about 0.76. If even the lone ellipsis is too wide, the scale falls below min_xscale.
  return {cut, cw <= max_w ? 1 : max_w / cw};
}

void Canvas::text(double x, double y, const std::string& s, double sep, double wrap) {
  Color c[4] = {color_, color_, color_, color_};
  text_impl(x, y, s, c, alpha_, 1, 1, 0, sep, wrap);
}

void Canvas::text_transformed(double x, double y, const std::string& s, double xscale, double yscale, double angle,
                              double sep, double wrap) {
  Color c[4] = {color_, color_, color_, color_};
  text_impl(x, y, s, c, alpha_, xscale, yscale, angle, sep, wrap);
}

void Canvas::text_colored(double x, double y, const std::string& s, Color c1, Color c2, Color c3, Color c4,
                          double alpha, double xscale, double yscale, double angle, double sep, double wrap) {
  Color c[4] = {c1, c2, c3, c4};
  text_impl(x, y, s, c, alpha, xscale, yscale, angle, sep, wrap);
}

void Canvas::text_impl(double x, double y, const std::string& s, const Color* corners, double alpha, double xscale,
                       double yscale, double angle, double sep, double wrap) {
  if (!font_ || font_->atlas.w <= 0 || font_->atlas.h <= 0 || discarding_) return;
  TextRuns::Key& k = text_key_;
  // The key must hold whatever the finished vertices depend on, the view and the alignment
  // included. An input added to lay_out or vert but not here would bring back a text laid out for
  // its old value.
  k.atlas = font_->atlas.uid;
  k.letters = font_->letters.uid;
  k.x = x;
  k.y = y;
  k.alpha = alpha;
  k.xscale = xscale;
  k.yscale = yscale;
  k.angle = angle;
  k.sep = sep;
  k.wrap = wrap;
  k.view_x = view_x_;
  k.view_y = view_y_;
  k.view_roll = view_roll_;
  for (int i = 0; i < 4; ++i) k.corners[i] = corners[i];
  k.halign = static_cast<std::uint8_t>(halign_);
  k.valign = static_cast<std::uint8_t>(valign_);
  k.text = s;
  bool kept = false;
  TextRuns::Run& run = text_runs_.lookup(k, frame_, kept);
  if (!kept) {
    // The run given to this text may be one the batch still refers to: copied first.
    for (const Piece& p : pieces_)
      if (p.run == &run) {
        // Refilling the run while a piece points at it would change a text already drawn this
        // frame.
        take_pieces();
        break;
      }
    run.vertices.clear();
    run.pages.clear();
    if (const TextRuns::Shape* shape = text_runs_.shape(k, frame_)) {
      // Only moved: the same glyphs, coloured alike, placed anew.
      run.vertices = shape->run.vertices;
      run.pages = shape->run.pages;
      place(run.vertices, shape->offsets, x, y, xscale, yscale, angle);
    } else {
      lay_out(run, x, y, s, corners, alpha, xscale, yscale, angle, sep, wrap);
      // Must follow lay_out directly, as offsets_ holds the corners of the text laid out last.
      text_runs_.keep_shape(run, offsets_, frame_);
    }
    // 0 stands for the atlas page and 1 for the letters page; -1 marks a run that is empty or
    // mixes both and goes through the loop below.
    run.one_page = run.pages.empty() ? -1 : run.pages[0];
    for (std::uint8_t p : run.pages)
      if (p != run.pages[0]) run.one_page = -1;
  }
  // Each quad as quad() draws it: (p0, p1, p2) and (p0, p2, p3), six vertices; a run of
  // quads on one page goes at once.
  if (run.one_page >= 0) {
    push_kept(run, 0, run.vertices.size(), run.one_page ? &font_->letters : &font_->atlas);
    return;
  }
  const std::size_t quads = run.pages.size();
  for (std::size_t q = 0; q < quads;) {
    std::size_t end = q + 1;
    while (end < quads && run.pages[end] == run.pages[q]) ++end;
    // Each stretch of quads on one page goes separately, in order: pages 0 0 1 0 make three calls
    // of 12, 6 and 6 vertices.
    push_kept(run, 6 * q, 6 * (end - q), run.pages[q] ? &font_->letters : &font_->atlas);
    q = end;
  }
}

void Canvas::place(std::vector<Vertex>& vertices, const std::vector<double>& offsets, double x, double y,
                   double xscale, double yscale, double angle) const {
  // As lay_out places each corner, to the bit.
  if (xscale == 1 && yscale == 1 && angle == 0) { x = std::round(x); y = std::round(y); }
  double cs = 1, sn = 0;
  // Not quarter_exact: lay_out uses dcos and dsin, and a moved text must match one laid out
  // afresh.
  if (angle != 0) { cs = dcos(angle); sn = dsin(angle); }
  for (std::size_t i = 0; i < vertices.size() && 2 * i + 1 < offsets.size(); ++i) {
    const double sx = offsets[2 * i], sy = offsets[2 * i + 1];
    // The same formula as in lay_out's `at`; a change to one needs the same change in the other.
    const Pt p = view(x + sx * cs + sy * sn, y - sx * sn + sy * cs);
    vertices[i].x = static_cast<float>(p.x);
    vertices[i].y = static_cast<float>(p.y);
  }
}

void Canvas::lay_out(TextRuns::Run& run, double x, double y, const std::string& s, const Color* corners,
                     double alpha, double xscale, double yscale, double angle, double sep, double wrap) {
  layout(s, wrap);
  double lh = line_sep(sep);
  double block_w = 0;
  for (const Line& l : lines_) block_w = std::max(block_w, l.width);
  double block_h = static_cast<double>(lines_.size()) * lh;
  // The block's top edge relative to y: three lines of 20 set in the middle start at -30.
  double top = valign_ == VAlign::Top ? 0 : valign_ == VAlign::Middle ? -block_h / 2 : -block_h;
  double box_left = halign_ == HAlign::Left ? 0 : halign_ == HAlign::Center ? -block_w / 2 : -block_w;
  bool plain = xscale == 1 && yscale == 1 && angle == 0;
  // Unscaled, unrotated text sits on whole pixels so the glyphs stay crisp.
  if (plain) { x = std::round(x); y = std::round(y); }
  bool one_colour = corners[0] == corners[1] && corners[1] == corners[2] && corners[2] == corners[3];
  double cs = 1, sn = 0;
  if (angle != 0) { cs = dcos(angle); sn = dsin(angle); }
  offsets_.clear();
  double corner_offsets[8];
  int corner = 0;
  auto at = [&](double lx, double ly, float u, float v) {
    // The gradient is measured on the unscaled box, so scaling or turning the text does not change
    // its colours. A block without width or height uses 0 rather than dividing by it.
    Color c = one_colour ? corners[0]
                         : corner_mix(corners, block_w > 0 ? (lx - box_left) / block_w : 0,
                                      block_h > 0 ? (ly - top) / block_h : 0);
    double sx = lx * xscale, sy = ly * yscale;
    // Records the scaled corner before rotation and position, which is what place needs to set the
    // text down elsewhere. `corner` cycles 0 to 3, so `at` has to be called exactly four times a
    // glyph.
    corner_offsets[2 * corner] = sx;
    corner_offsets[2 * corner + 1] = sy;
    corner = (corner + 1) % 4;
    return vert(x + sx * cs + sy * sn, y - sx * sn + sy * cs, c, alpha, u, v);
  };
  double pen_y = top;
  for (const Line& l : lines_) {
    double pen_x = halign_ == HAlign::Left ? 0 : halign_ == HAlign::Center ? -l.width / 2 : -l.width;
    if (plain) pen_x = std::round(pen_x);
    for (std::size_t i = l.begin; i < l.end;) {
      char32_t c = next_utf8(s, i);
      if (c == U'\r') continue;
      const Glyph* g = font_->find(c);
      if (!g) continue;
      const Image& atlas = font_->atlas_of(*g);
      // A glyph without pixels, such as a space may be, makes no quad but still moves the pen
      // below.
      if (g->w > 0 && g->h > 0 && atlas.w > 0 && atlas.h > 0) {
        double gx = pen_x + g->xoff, gy = pen_y + g->yoff;
        float u1 = static_cast<float>(g->x) / atlas.w, v1 = static_cast<float>(g->y) / atlas.h;
        float u2 = static_cast<float>(g->x + g->w) / atlas.w, v2 = static_cast<float>(g->y + g->h) / atlas.h;
        // Separate declarators are evaluated from left to right, which `corner` relies on; as
        // arguments of one call their order would not be fixed.
        const Vertex p0 = at(gx, gy, u1, v1), p1 = at(gx + g->w, gy, u2, v1), p2 = at(gx + g->w, gy + g->h, u2, v2),
                     p3 = at(gx, gy + g->h, u1, v2);
        run.vertices.insert(run.vertices.end(), {p0, p1, p2, p0, p2, p3});
        // One page entry for six vertices: text_impl finds quad q at vertex 6 * q.
        run.pages.push_back(&atlas == &font_->letters ? 1 : 0);
        // Repeats the corners in the order of the vertices above, so vertex i has its offsets at 2
        // * i and 2 * i + 1, as place reads them.
        for (int k : {0, 1, 2, 0, 2, 3}) offsets_.insert(offsets_.end(), {corner_offsets[2 * k], corner_offsets[2 * k + 1]});
      }
      pen_x += g->advance;
    }
    pen_y += lh;
  }
}

}  // namespace korv
