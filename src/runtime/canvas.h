// The Canvas: every drawing primitive the game uses, turned into batches of coloured or
// textured triangles for a RenderBackend. One Canvas per game; draw handlers reach it
// through Instance::canvas(). Coordinates are the 800 x 480 logical screen.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/color.h"
#include "runtime/image.h"
#include "runtime/text_runs.h"

namespace korv {

enum class Blend {
  Normal,    // src * srcAlpha + dst * (1 - srcAlpha)
  Add,       // src * srcAlpha + dst
  Brighten,  // src * srcAlpha + dst * (1 - srcColour); backends without it fall back to Add
  Multiply,  // src * dst
};
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct Vertex {
  float x, y;
  std::uint8_t r, g, b, a;
  float u, v;  // texture coordinates in [0, 1]; ignored without a texture
};

// What a backend must do: clear the target, draw triangles (three vertices each) with an
// optional texture and a blend mode, and finish the frame.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void begin_frame() {}
  virtual void clear(Color c) = 0;
  virtual void triangles(const Vertex* v, int count, const Image* texture, Blend blend) = 0;
  // A run of triangles the canvas knows by `ids` (`n` of them) as well as by its vertices:
  // runs with the same ids have the same vertices. True when the backend took it so (the
  // run in the same place of the frame it shows had these ids); false, and triangles()
  // follows with the vertices, the run to be known by these ids from then on.
  virtual bool same_triangles(const std::uint64_t* ids, int n, int count, const Image* texture, Blend blend) {
    (void)ids, (void)n, (void)count, (void)texture, (void)blend;
    return false;
  }
  virtual void end_frame() {}
  // Between frames, what a screen that may come next draws the same way frame after frame
  // (the menu's grain, every way it may lie), drawn nowhere: a backend may make ahead what
  // it keeps of it, in the time left between frames (work_ahead, false when nothing is
  // left), and keep it until begin_ahead starts the next hand-off.
  virtual void begin_ahead() {}
  virtual void ahead(const Vertex* v, int count, const Image* texture, Blend blend) {
    (void)v, (void)count, (void)texture, (void)blend;
  }
  virtual bool work_ahead(double ms) {
    (void)ms;
    return false;
  }
  // True for a backend that throws every triangle away: the Canvas then makes none.
  virtual bool discards() const { return false; }
};

// Draws nothing; for tests and simulation. Text metrics still work (they need only fonts).
class NullBackend final : public RenderBackend {
 public:
  void clear(Color) override {}
  void triangles(const Vertex*, int, const Image*, Blend) override {}
  bool discards() const override { return true; }
};

// The logical screen every coordinate refers to.
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 480;

class Canvas {
 public:
  explicit Canvas(RenderBackend& backend) : backend_(&backend), discarding_(backend.discards()) {}

  // Colour, alpha, blend and alignment go back to their defaults; the font and the view
  // stay as they were (the camera and the screens set them when they change).
  void begin_frame();
  void end_frame();  // flushes the last batch
  // Draws through another backend from now on (the main loop renders a screenshot frame
  // on the software renderer this way). Flushes what was batched for the old one.
  void set_backend(RenderBackend& backend);
  RenderBackend& backend() const { return *backend_; }
  // Nothing drawn now reaches a picture (frames caught up unseen): a draw handler whose
  // only work is the picture may skip it.
  bool discarding() const { return discarding_; }

  // --- state ---
  void set_color(Color c) { color_ = c; }
  Color color() const { return color_; }
  void set_alpha(double a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  double alpha() const { return alpha_; }
  void set_blend(Blend b) { blend_ = b; }
  Blend blend() const { return blend_; }
  void set_font(const Font* f) { font_ = f; }
  const Font* font() const { return font_; }
  void set_halign(HAlign a) { halign_ = a; }
  void set_valign(VAlign a) { valign_ = a; }
  // The view: everything drawn is shifted by (-ox, -oy) and rolled by `roll_deg` degrees
  // (counter-clockwise as seen on the screen) about the screen centre: the battle camera's
  // shake and its 1 degree tilt.
  void set_view(double ox, double oy, double roll_deg = 0);
  double view_x() const { return view_x_; }
  double view_y() const { return view_y_; }
  double view_roll() const { return view_roll_; }

  // --- shapes (colour and alpha from the state unless given; the state's alpha scales the
  // given colours' opacity too). A filled rect covers x1..x2 by y1..y2; lines and points
  // are centred on pixels, so line(0, 5, 9, 5) lights the pixels 0..9 of row 5. ---
  void clear(Color c);
  void rect(double x1, double y1, double x2, double y2, bool outline = false);
  // A rectangle whose colour and opacity run from the top edge to the bottom edge.
  void rect_gradient(double x1, double y1, double x2, double y2, Color top, Color bottom,
                     double alpha_top = 1, double alpha_bottom = 1);
  // A rectangle with one colour per corner: top-left, top-right, bottom-right, bottom-left.
  void rect_corners(double x1, double y1, double x2, double y2, Color c1, Color c2, Color c3, Color c4,
                    bool outline = false);
  void triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline = false);
  void triangle_colored(double x1, double y1, double x2, double y2, double x3, double y3, Color c1, Color c2,
                        Color c3, bool outline = false);
  void line(double x1, double y1, double x2, double y2, double width = 1);
  void line_colored(double x1, double y1, double x2, double y2, double width, Color c1, Color c2);
  // A disc (or ring when outline) whose colour runs from `inner` at the centre to `outer` at the rim.
  void circle(double x, double y, double r, bool outline = false);
  void circle_colored(double x, double y, double r, Color inner, Color outer, bool outline = false);
  void ellipse(double x1, double y1, double x2, double y2, bool outline = false);
  void point(double x, double y);
  // Raw triangles in logical coordinates (the view still applies, the vertex colours are
  // used as given); count is a multiple of 3.
  void triangles(const Vertex* v, int count, const Image* texture = nullptr);

  // --- sprites (their own blend colour and alpha; the state's alpha does not apply) ---
  // Frame `frame` (wrapped into range) of `spr` with its origin at (x, y), scaled, then
  // rotated by `angle` degrees counter-clockwise about the origin.
  void sprite(const Sprite* spr, double frame, double x, double y, double xscale = 1, double yscale = 1,
              double angle = 0, Color blend = c_white, double alpha = 1);
  // The frame stretched to the w x h box whose top-left is (x, y).
  void sprite_stretched(const Sprite* spr, double frame, double x, double y, double w, double h,
                        Color blend = c_white, double alpha = 1);
  // The frame repeated to fill the whole screen, one copy's origin at (x, y).
  void sprite_tiled(const Sprite* spr, double frame, double x, double y, Color blend = c_white, double alpha = 1);
  // Part (left, top, w, h in frame pixels) of a frame, top-left at (x, y).
  void sprite_part(const Sprite* spr, double frame, int left, int top, int w, int h, double x, double y,
                   double xscale = 1, double yscale = 1, Color blend = c_white, double alpha = 1);
  // A whole image (a cached layer) stretched to the box (x, y, w, h).
  void image(const Image* img, double x, double y, double w, double h, Color blend = c_white, double alpha = 1);

  // --- text (font, alignment, colour and alpha from the state) ---
  // Lines break at '\n'. `sep` is the line spacing (-1: the font's), `wrap` the width at
  // which words wrap (-1: never; a word longer than the width keeps its own line).
  // Each line is aligned on x by itself, the block of lines on y. Scale and rotation
  // (degrees counter-clockwise) act about (x, y). Without a font nothing is drawn and the
  // metrics are 0.
  void text(double x, double y, const std::string& s, double sep = -1, double wrap = -1);
  void text_transformed(double x, double y, const std::string& s, double xscale, double yscale, double angle,
                        double sep = -1, double wrap = -1);
  // Text with a colour per corner of its whole box: top-left, top-right, bottom-right,
  // bottom-left (the game's gradient text), at the given opacity (the state's alpha does not apply).
  void text_colored(double x, double y, const std::string& s, Color c1, Color c2, Color c3, Color c4,
                    double alpha, double xscale = 1, double yscale = 1, double angle = 0, double sep = -1,
                    double wrap = -1);
  double text_width(const std::string& s, double sep = -1, double wrap = -1) const;
  double text_height(const std::string& s, double sep = -1, double wrap = -1) const;
  // A line made to fit `max_w` px in the current font, so a long name never runs over
  // what stands beside it: squeezed sideways down to `min_xscale`, and past that cut short
  // with an ellipsis. Draw `text` with `xscale` (text_transformed).
  struct Fit {
    std::string text;
    double xscale = 1;
  };
  Fit fit(const std::string& s, double max_w, double min_xscale = 0.75) const;

 private:
  Fit fit_anew(const std::string& s, double max_w, double min_xscale) const;
  struct Pt { double x, y; };
  // One laid-out line of text: bytes [begin, end) of the string and its width in pixels.
  struct Line { std::size_t begin, end; double width; };

  Pt view(double x, double y) const;
  Vertex vert(double x, double y, Color c, double a, float u = 0, float v = 0) const;
  void push(const Vertex& a, const Vertex& b, const Vertex& c, const Image* tex);
  // Two triangles p0 p1 p2, p0 p2 p3 (corners in drawing order).
  void quad(const Vertex& p0, const Vertex& p1, const Vertex& p2, const Vertex& p3, const Image* tex);
  void flush();
  void ellipse_impl(double cx, double cy, double rx, double ry, Color inner, Color outer, bool outline);
  // A textured rectangle of `img` pixels (sx, sy, sw, sh) whose corners, relative to the
  // anchor (ax, ay), are (lx1, ly1)..(lx2, ly2), rotated by `angle` about the anchor.
  void textured_quad(const Image& img, double sx, double sy, double sw, double sh, double ax, double ay,
                     double lx1, double ly1, double lx2, double ly2, double angle, Color c, double alpha);
  // Fills lines_ with the lines of s: breaks at '\n' and, past `wrap`, between words.
  void layout(const std::string& s, double wrap) const;
  double advance(char32_t c) const;
  double line_sep(double sep) const;
  void text_impl(double x, double y, const std::string& s, const Color* corners, double alpha, double xscale,
                 double yscale, double angle, double sep, double wrap);
  // Lays the text out glyph by glyph into `run` (text_impl's arguments).
  void lay_out(TextRuns::Run& run, double x, double y, const std::string& s, const Color* corners, double alpha,
               double xscale, double yscale, double angle, double sep, double wrap);
  // Places a text's vertices, laid out somewhere with these `offsets` (two a vertex, see
  // TextRuns::Shape), at (x, y) as lay_out would.
  void place(std::vector<Vertex>& vertices, const std::vector<double>& offsets, double x, double y, double xscale,
             double yscale, double angle) const;
  // Triangles drawn with one texture, as push would draw them one by one.
  void push_many(const Vertex* v, std::size_t count, const Image* tex);
  // Vertices [first, first + count) of a kept text's run, as push_many: while the batch
  // holds nothing else, handed on as they lie, by the run's stamp (see same_triangles).
  void push_kept(const TextRuns::Run& run, std::size_t first, std::size_t count, const Image* tex);
  // The kept runs' vertices the batch refers to, copied into it.
  void take_pieces();
  // Whether triangles of `tex` (in the blend now) may go in the batch as it is.
  bool joins_batch(const Image* tex) const;
  // Before vertices of `tex` are copied into the batch: a batch of another texture or
  // blend is flushed, kept texts of the same are copied in first.
  void copying_into_batch(const Image* tex);

  RenderBackend* backend_;
  // The backend draws nothing: every drawing call returns before making a vertex.
  bool discarding_ = false;
  Color color_ = c_white;
  double alpha_ = 1;
  Blend blend_ = Blend::Normal;
  const Font* font_ = nullptr;
  HAlign halign_ = HAlign::Left;
  VAlign valign_ = VAlign::Top;
  double view_x_ = 0, view_y_ = 0, view_roll_ = 0, roll_cos_ = 1, roll_sin_ = 0;

  mutable std::vector<Line> lines_;  // scratch for layout(), kept to stay allocation-free
  // The last texts fitted, by font (its pages' uids), text and room.
  struct KeptFit {
    std::uint64_t atlas = 0, letters = 0;
    double max_w = 0, min_xscale = 0;
    std::string text;
    Fit fit;
  };
  mutable std::array<KeptFit, 8> fits_;
  mutable std::size_t next_fit_ = 0;
  TextRuns text_runs_;
  TextRuns::Key text_key_;  // scratch for text_impl, kept to stay allocation-free
  std::vector<double> offsets_;  // lay_out's, for the shape it keeps
  long frame_ = 0;
  std::vector<Vertex> batch_;
  // A batch of kept texts only: where their vertices lie, not yet copied into batch_.
  struct Piece {
    const TextRuns::Run* run;
    std::size_t first, count;
  };
  std::vector<Piece> pieces_;
  std::vector<std::uint64_t> piece_ids_;  // flush's: stamp, first and count of each piece
  const Image* batch_tex_ = nullptr;
  Blend batch_blend_ = Blend::Normal;
};

}  // namespace korv
