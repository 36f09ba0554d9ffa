// The painter: antialiased vector shapes, gradients, outlines, glows and grain drawn into
// an Image, plus the helpers that turn painting code into named sprites. Every sprite of
// the game is painted with it at start-up.
//
// Coordinates are pixels of the target, x right, y down; pixel (i, j) covers the square
// [i, i+1) x [j, j+1), so a circle centred on (16, 16) is symmetric about that corner.
// Angles are degrees counter-clockwise (the game's convention, y up on screen).
// Edges are antialiased by 5 sub-scanlines per row with exact horizontal coverage.
//
// Typical use, a 2-frame sprite with its origin at the centre:
//
//   make_sprite(assets, "spr_lamp", 24, 24, 2, 12, 12, [](Painter& p, int frame) {
//     p.push_layer();
//     p.circle(12, 12, 9, Fill::radial(10, 9, 10, kInkWhite, frame ? kLampOn : kLampOff));
//     p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
//   });
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/assets.h"
#include "runtime/color.h"
#include "runtime/image.h"

namespace korv::art {

// ---------------------------------------------------------------------------------------
// Inks and fills
// ---------------------------------------------------------------------------------------

// A colour with opacity, bytes 0..255.
struct Ink {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
constexpr Ink ink(int r, int g, int b, int a = 255) {
  auto c8 = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return Ink{c8(r), c8(g), c8(b), c8(a)};
}
Ink ink(Color c, double alpha = 1);        // a game colour at an opacity in 0..1
Ink with_alpha(Ink c, double alpha);        // the same colour at opacity alpha (0..1)
Ink lighten(Ink c, double t);               // towards white by t in 0..1
Ink darken(Ink c, double t);                // towards black by t in 0..1
Ink mix(Ink a, Ink b, double t);            // a towards b by t in 0..1 (alpha too)
Ink tinted(Ink c, Ink tint);                // c multiplied by tint, as a sprite's blend colour does

inline constexpr Ink kInkOutline = ink(28, 24, 30);  // the dark outline of the house style
inline constexpr Ink kInkWhite = ink(255, 255, 255);
inline constexpr Ink kInkBlack = ink(0, 0, 0);
inline constexpr Ink kInkClear = ink(0, 0, 0, 0);

// A colour stop of a gradient: position t in 0..1.
struct Stop {
  double t;
  Ink c;
};

// What fills a shape: one ink, a linear gradient or a radial gradient. Gradient
// coordinates are in the painter's current (transformed) space.
struct Fill {
  enum class Kind { Solid, Linear, Radial };
  Kind kind = Kind::Solid;
  std::vector<Stop> stops;      // sorted by t; Solid uses stops[0]
  double x0 = 0, y0 = 0;        // Linear: start; Radial: centre
  double x1 = 0, y1 = 0;        // Linear: end
  double r = 1;                 // Radial: radius

  Fill() : stops{{0, kInkWhite}} {}
  Fill(Ink c) : stops{{0, c}} {}  // NOLINT: an ink is a fill
  static Fill solid(Ink c);
  static Fill linear(double x0, double y0, double x1, double y1, Ink a, Ink b);
  static Fill linear(double x0, double y0, double x1, double y1, std::vector<Stop> stops);
  // Top to bottom between rows y0 and y1.
  static Fill vertical(double y0, double y1, Ink top, Ink bottom);
  // The house style's soft body shading: base lightened at y0 shading to base darkened at y1.
  static Fill shaded(double y0, double y1, Ink base, double amount = 0.25);
  static Fill radial(double cx, double cy, double r, Ink centre, Ink edge);
  static Fill radial(double cx, double cy, double r, std::vector<Stop> stops);

  Ink at(double x, double y) const;  // the fill's colour at a point
};

// ---------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------

struct Vec {
  double x = 0, y = 0;
};

// Closed or open polylines; curves are flattened as they are added, finely enough for
// the painter's antialiasing at scales up to about 4.
struct Path {
  struct Contour {
    std::vector<Vec> pts;
    bool closed = false;
  };
  std::vector<Contour> contours;

  Path& move_to(double x, double y);
  Path& line_to(double x, double y);
  Path& quad_to(double cx, double cy, double x, double y);
  Path& cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // An arc around (cx, cy) from angle a0 to a1 (degrees, counter-clockwise on screen),
  // joined to the current point by a line.
  Path& arc(double cx, double cy, double rx, double ry, double a0, double a1);
  Path& close();
  Path& add(const Path& other);  // appends other's contours

  static Path polygon(const std::vector<Vec>& pts);  // closed
  static Path polyline(const std::vector<Vec>& pts);  // open
  static Path rect(double x, double y, double w, double h);
  static Path round_rect(double x, double y, double w, double h, double radius);
  static Path circle(double cx, double cy, double r);
  static Path ellipse(double cx, double cy, double rx, double ry);
  // A star of n points, outer and inner radius, first point at angle `rot` degrees.
  static Path star(double cx, double cy, double r_out, double r_in, int n, double rot = 90);
  // A pie slice / sector from a0 to a1 degrees.
  static Path pie(double cx, double cy, double r, double a0, double a1);
};

enum class FillRule { NonZero, EvenOdd };

// How new paint combines with what is already in the layer.
enum class Mode {
  Over,   // normal painting
  Atop,   // only where the layer is already painted, keeping its opacity (shading, decals)
  Behind, // only shows through where the layer is still transparent
  Erase,  // cuts holes: lowers the layer's opacity by the shape's coverage
  Add,    // adds light (glints, glows)
};

// Effects applied to a layer when it is composited onto the one below (pop_layer).
struct Fx {
  double opacity = 1;
  Ink outline = kInkClear;   double outline_width = 0;
  Ink glow = kInkClear;      double glow_radius = 0;
  Ink shadow = kInkClear;    double shadow_dx = 0, shadow_dy = 0, shadow_blur = 0;

  Fx& outlined(Ink c = kInkOutline, double width = 1.5) { outline = c; outline_width = width; return *this; }
  Fx& glowing(Ink c, double radius) { glow = c; glow_radius = radius; return *this; }
  Fx& shadowed(double dx, double dy, double blur, Ink c = ink(0, 0, 0, 110)) {
    shadow = c; shadow_dx = dx; shadow_dy = dy; shadow_blur = blur; return *this;
  }
  Fx& faded(double a) { opacity = a; return *this; }
};

// ---------------------------------------------------------------------------------------
// Noise, for grain and texture (deterministic; the same seed gives the same art)
// ---------------------------------------------------------------------------------------

double hash01(int x, int y, std::uint32_t seed);               // white noise in [0, 1)
double value_noise(double x, double y, std::uint32_t seed);    // smooth noise in [0, 1], cell 1
double fbm(double x, double y, int octaves, std::uint32_t seed);  // fractal sum in [0, 1]

// ---------------------------------------------------------------------------------------
// The painter
// ---------------------------------------------------------------------------------------

class Painter {
 public:
  // Paints onto the rectangle (x, y, w, h) of `target` (a sprite frame); coordinates are
  // local to it and nothing is painted outside it. The result is written back into the
  // target by finish() or when the painter goes out of scope.
  // `Blank`: the rectangle is known to be all zeros (a sprite's frame not yet painted), so it
  // is not read.
  enum class Start { AsIs, Blank };
  Painter(Image& target, int x, int y, int w, int h, Start start = Start::AsIs);
  explicit Painter(Image& target);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  void finish();  // composites open layers and writes the pixels back; later calls do nothing

  // --- state: transform, opacity, mode (save/restore keep a stack of them) ---
  void save();
  void restore();
  void translate(double dx, double dy);
  void rotate(double degrees, double cx = 0, double cy = 0);  // counter-clockwise about (cx, cy)
  void scale(double sx, double sy);
  void set_alpha(double a);   // opacity of everything painted from now on, 0..1
  void set_mode(Mode m);
  void set_fill_rule(FillRule r);

  // --- filled shapes ---
  void fill(const Path& path, const Fill& f);
  void rect(double x, double y, double w, double h, const Fill& f);
  void round_rect(double x, double y, double w, double h, double radius, const Fill& f);
  void circle(double cx, double cy, double r, const Fill& f);
  void ellipse(double cx, double cy, double rx, double ry, const Fill& f);
  void polygon(const std::vector<Vec>& pts, const Fill& f);  // any polygon, concave included

  // --- strokes: round caps and joins ---
  void stroke(const Path& path, double width, const Fill& f);
  void line(double x0, double y0, double x1, double y1, double width, const Fill& f);
  void polyline(const std::vector<Vec>& pts, double width, const Fill& f, bool closed = false);
  void circle_outline(double cx, double cy, double r, double width, const Fill& f);
  void ellipse_outline(double cx, double cy, double rx, double ry, double width, const Fill& f);
  void round_rect_outline(double x, double y, double w, double h, double radius, double width, const Fill& f);

  // --- soft things ---
  // A disc fading from `c` at the centre to transparent at r; hardness 0..1 keeps that
  // fraction of the radius fully opaque.
  void soft_disc(double cx, double cy, double r, Ink c, double hardness = 0);
  // Another image's rectangle (sx, sy, sw, sh) pasted with its top-left at (dx, dy),
  // untransformed, with the current opacity and mode.
  void image(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy);

  // --- layers: paint a part separately, then composite it with effects ---
  void push_layer();
  void pop_layer(const Fx& fx = {});

  // --- effects on the current layer (the top one, or the painter's own pixels) ---
  void outline(Ink c = kInkOutline, double width = 1.5);  // dark rim around everything painted
  void glow(Ink c, double radius);                        // soft halo behind everything painted
  void shadow(double dx, double dy, double blur, Ink c = ink(0, 0, 0, 110));  // drop shadow behind
  void blur(double radius);                               // softens the whole layer
  // Brightness grain: each pixel's colour scaled by 1 +- amount following noise of
  // feature size `cell` pixels (fbm of 3 octaves); opacity unchanged.
  void grain(double amount, double cell, std::uint32_t seed);
  // Fine per-pixel speckle: each pixel brightened or darkened by up to `amount`.
  void speckle(double amount, std::uint32_t seed);
  // Blends `c` over painted pixels where fbm noise of size `cell` exceeds `threshold`,
  // fading in over `soft` (patches of moss, rust, snow).
  void mottle(Ink c, double cell, double threshold, double soft, std::uint32_t seed);
  void clear();

  // Colour and opacity of a pixel of the current layer, straight alpha (for tests, tools).
  Ink pixel(int x, int y) const;

  // Painters of a thread hand their cleared pixel buffers on to the next one (a sprite's
  // frames, a run of small sprites), which saves allocating and clearing them each time;
  // buffers bigger than a strip of the screen are freed at once instead. This frees those
  // kept (call it when a batch of painting is done).
  static void release_scratch();

 private:
  struct Px {
    float r, g, b, a;  // premultiplied
  };
  // A box of pixels [x0, x1) x [y0, y1); empty when x0 >= x1 or y0 >= y1.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
  };
  // Every pixel of a layer outside its `box` is clear, so effects and compositing need
  // only look inside it (and as far around it as they reach). A layer keeps only a band of
  // whole rows [y0, y1) that holds its box, so a shape painted low on a big backdrop does
  // not cost a plane of the whole backdrop; the band widens as painting needs.
  struct Layer {
    std::vector<Px> px;  // rows y0 .. y1 - 1, each the painter's width
    int y0 = 0, y1 = 0;
    Box box;
    Px* row(int y, int w) { return &px[static_cast<std::size_t>(y - y0) * w]; }
    const Px* row(int y, int w) const { return &px[static_cast<std::size_t>(y - y0) * w]; }
  };
  struct State {
    double m[6] = {1, 0, 0, 1, 0, 0};  // x' = m0 x + m2 y + m4, y' = m1 x + m3 y + m5
    double alpha = 1;
    Mode mode = Mode::Over;
    FillRule rule = FillRule::NonZero;
  };
  struct Mask;

  static std::vector<std::vector<Px>>& scratch();
  static std::vector<Px> take_scratch(std::size_t n);  // n clear pixels
  static void give_scratch(Layer& l, int stride);  // l's plane, its box cleared
  Layer& top() { return layers_.back(); }
  const Layer& top() const { return layers_.back(); }
  double scale_factor() const;
  Vec apply(Vec v) const;
  void fill_mask(const Mask& m, const Fill& f);
  void stroke_contour(const std::vector<Vec>& pts, bool closed, double width, Path& out) const;
  void fill_device(const std::vector<std::vector<Vec>>& contours, FillRule rule, const Fill& f);
  void grow(int x0, int y0, int x1, int y1);      // widens the top layer's box (clipped) and band
  void widen_band(Layer& l, int y0, int y1);      // makes l's band hold rows [y0, y1)
  Px* row(int y) { return top().row(y, w_); }      // a row of the top layer, inside its band
  const Px* row(int y) const { return top().row(y, w_); }
  Box reach(const Box& b, int margin) const;      // b widened by margin, clipped to the painter
  std::vector<float> alpha_plane(const Box& b) const;  // the top layer's opacity over b
  void put_behind(const std::vector<float>& cover, const Box& b, Ink c);  // cover is b's size

  Image* target_;
  int x0_, y0_, w_, h_;
  bool finished_ = false;
  std::vector<Layer> layers_;
  std::vector<State> states_;
};

// ---------------------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------------------

using FramePainter = std::function<void(Painter& p, int frame)>;

// Builds a sprite frame by frame. The collision box is, unless set, the smallest box
// holding every pixel at least half opaque in any frame (the whole frame when none is).
class SpriteBuilder {
 public:
  SpriteBuilder(std::string name, int w, int h, int frames = 1);
  SpriteBuilder& origin(double x, double y);
  SpriteBuilder& origin_centre();
  SpriteBuilder& bbox(int left, int top, int right, int bottom);  // explicit, inclusive
  SpriteBuilder& bbox_full();
  SpriteBuilder& bbox_alpha(int threshold);  // automatic, alpha >= threshold (1..255)
  SpriteBuilder& paint(const FramePainter& fn);  // calls fn once per frame
  // The last call of a builder: the sheet moves out.
  Sprite build();
  Sprite& add_to(Assets& assets);

 private:
  Sprite spr_;
  bool painted_ = false;  // paint() has run: the frames are no longer blank
  enum class Box { Alpha, Explicit } box_ = Box::Alpha;
  int threshold_ = 128;
};

// The common case in one call: automatic collision box.
Sprite& make_sprite(Assets& assets, const std::string& name, int w, int h, int frames, double xorig,
                    double yorig, const FramePainter& fn);

// Smallest box of pixels with alpha >= threshold over all frames (whole frame if none).
void auto_bbox(Sprite& s, int threshold = 128);

}  // namespace korv::art
