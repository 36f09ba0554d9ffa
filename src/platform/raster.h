// The game's own software rasterizer: the Canvas's triangles drawn straight into a 32-bit
// picture, sampling the game's images where they lie (no copies of them are made).
//
// Triangles cover the pixels whose centres lie inside them; two triangles sharing an edge
// never both cover a pixel on it, so the two halves of a see-through quad meet without a
// seam. Colours are interpolated across a triangle and multiply the texture, which is
// sampled at the nearest texel, or between texels where it is magnified on both axes.
// Upright quads of one colour or of a gradient along one side, the bulk of every frame
// (sprites, layers, glyphs, panels), take quicker paths with the same result.
//
// Blends work on straight alpha, as the GPU renderers' do:
//   Normal    dst = src * a + dst * (1 - a)     (the picture's alpha: a + dstA * (1 - a))
//   Add       dst = src * a + dst
//   Brighten  dst = src * a + dst * (1 - src)
//   Multiply  dst = src * dst
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/canvas.h"

namespace korv::platform {

class Raster {
 public:
  // The picture: w x h pixels of 4 bytes, `pitch` pixels from one row to the next.
  // `bgra`: the bytes run B, G, R, A (the usual 32-bit screen); otherwise R, G, B, A as in
  // an Image.
  Raster(std::uint32_t* pixels, int w, int h, int pitch, bool bgra);

  // Only pixels inside the clip rectangle are written (the whole picture by default).
  void clip(int x, int y, int w, int h);
  void unclip() { clip(0, 0, w_, h_); }
  // Fills the clip rectangle, opaque.
  void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend);
  // The same as triangles(v, count, texture, Normal) for a run of upright quads on whole
  // pixels, each showing its texels one to a pixel (a line of text), drawn from a kept
  // picture of the run as one quad when the same run was drawn on an earlier frame,
  // anywhere a whole number of pixels away (the credits' lines rising). The few pixels
  // where two of its quads both show something (neighbouring glyphs' edges) are kept apart
  // and blended one quad after the other, as the quads would. For any other run it draws
  // nothing and answers Later (it may keep the run once it sees it again) or Never (it
  // never will: another kind of run, or one whose quads meet in many pixels, as outlined
  // text's do).
  enum class Kept { Drawn, Later, Never };
  Kept kept_glyphs(const Vertex* v, int count, const Image* texture);
  // A frame is done: what was kept for drawing and not drawn for a while is let go.
  void end_frame();

  // A frame drawn in one pass a pixel. While a plan is open, triangles() draws nothing but
  // notes what each of its quads would do to the picture, as long as that is light added
  // (a big image's kept light, or a flat colour) or a flat see-through fill; anything else
  // spoils the plan. compose() then makes the picture inside the clip from `kept` (laid
  // out w x h) with every noted step done over it in order: the very pixels drawing the
  // quads over it one by one gives.
  void begin_plan();
  bool end_plan();  // true when every quad drawn since begin_plan was noted
  void compose(const std::uint32_t* kept);

  // What a big image drawn with Add brings to each pixel it lights, kept when it is drawn
  // the same way frame after frame (the menu's grain): adding it again then costs a
  // saturating add a pixel. The same image at the same fraction of a pixel, anywhere a whole
  // number of pixels away, lights alike, so its light is kept once.
  struct LightKey {
    std::uint64_t uid = 0;
    std::uint32_t version = 0;
    std::uint32_t colour = 0;
    float corners[12] = {};  // x, y (from the box's corner), u, v of the top-left, top-right, bottom-left
    int x = 0, y = 0, w = 0, h = 0;  // the box lit on the picture, x and y from the quad's own corner
    bool operator==(const LightKey& o) const;
  };
  struct Light {
    LightKey key;
    std::uint64_t id = 0;            // this light's own, never another's
    bool grey = false;               // red, green and blue alike: a byte a pixel
    std::vector<std::uint8_t> bytes;  // grey: w x h; otherwise w x h pixels of 4 bytes, alpha 0
    long last_used = 0;
    bool held = false;  // named ahead: stays until the next hand-off
  };
  // A noted step of the plan, on the pixels [x0, x1) x [y0, y1).
  struct Step {
    enum Kind : std::uint8_t { KeptLight, Flat, Fill } kind = Flat;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const Light* light = nullptr;  // KeptLight: the light, lit in the box whose corner is (lx, ly)
    int lx = 0, ly = 0;
    std::uint32_t colour = 0;  // Flat: what it adds to each channel (alpha 0); Fill: the colour
  };
  // The plan noted since begin_plan, for making the frame elsewhere (the X server); each
  // step's light stays as it is until end_frame.
  const std::vector<Step>& plan() const { return plan_; }

  // Lights made ahead, between frames, for a screen that comes soon (the menu's grain in
  // every way it lies, handed while the screen before it shows): ahead() takes triangles
  // as triangles() would (nothing is drawn) and notes the light of each quad it would keep;
  // work_ahead() makes them, a few rows at a time, exactly as drawing them would. Lights
  // named so stay, used or not, until begin_ahead() starts the next hand-off, and from
  // then on as long as any light unused.
  void begin_ahead();
  void ahead(const Vertex* v, int count, const Image* texture, Blend blend);
  // Makes lights for about `ms` milliseconds; false when none is left to make.
  bool work_ahead(double ms);
  // Lights kept so far, ahead or not.
  std::uint64_t lights_made() const { return lights_made_; }

 private:
  struct Tex {
    const std::uint32_t* px = nullptr;
    int w = 0, h = 0;
    std::uint64_t uid = 0;
    std::uint32_t version = 0;
  };
  // The kept light of `key`, made by drawing `quad` (six vertices) onto nothing, when the
  // same key was drawn on an earlier frame too; null when not kept (yet).
  const Light* light(const LightKey& key, const Vertex* quad, const Tex& t, int ox, int oy);
  bool lit_quad(const Vertex& tl, const Vertex& tr, const Vertex& bl, const Vertex* quad, const Tex& t);
  // The light of `key` lit onto nothing from `quad`, its rows [y0, y1) (of key.h) into
  // `lit` (key.w x key.h), by `scratch`, a raster over `lit`.
  static bool light_rows(Raster& scratch, const LightKey& key, const Vertex* quad, const Tex& t, int ox, int oy,
                         int y0, int y1);
  // Keeps a light made into `lit` (key.w x key.h pixels); null when there is no room for it.
  Light* keep_light(const LightKey& key, const std::vector<std::uint32_t>& lit);
  bool keeps_light_ = true;
  // A light named ahead, made a few rows at a time: the quad as lit_quad saw it, its image
  // (looked at again before each part: art let go meanwhile ends it), the rows made so far.
  struct Ahead {
    LightKey key;
    Vertex quad[6];
    int ox = 0, oy = 0;
    const Image* image = nullptr;
    std::uint64_t uid = 0;
    std::uint32_t version = 0;
    std::vector<std::uint32_t> lit;
    std::unique_ptr<Raster> scratch;  // over lit; keeps its turned sheet from part to part
    int rows = 0;
  };
  std::list<Ahead> ahead_;
  const Image* ahead_image_ = nullptr;  // while ahead() notes: the image of its triangles
  bool noting_ahead_ = false;
  bool planning_ = false, plan_ok_ = false;
  std::vector<Step> plan_;
  std::vector<std::uint32_t> light_row_;
  // While planning: notes `s` (when ok), or spoils the plan. True either way, for the caller
  // to return (it has "drawn" the quad).
  bool note(bool ok, const Step& s);
  bool spoil() { plan_ok_ = false; return true; }
  bool upright_quad(const Vertex* q, const Tex* t, Blend blend);
  void triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Tex* t, Blend blend);
  // Picture pixel for an R, G, B, A colour, and back.
  std::uint32_t pack(std::uint32_t rgba) const;

  std::uint32_t* px_;
  int w_, h_, pitch_;
  bool bgra_;
  int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;  // clip, [x0, x1) x [y0, y1)
  std::vector<int> cols_;                      // texel column of each pixel of a scaled row
  std::vector<std::uint32_t> row_colours_;     // a gradient across, pixel by pixel
  std::vector<std::uint32_t> row_texels_;      // the texels of a turned image's row, pixel by pixel
  // Sheets drawn a quarter turned, turned once and kept while they are drawn so.
  struct Turned {
    std::uint64_t uid = 0;
    std::uint32_t version = 0;
    int w = 0, h = 0;  // of the sheet as it is
    std::vector<std::uint32_t> px;
    Tex tex;
    long last_used = 0;
  };
  const Tex* transposed(const Tex& t);

  // A run of glyphs as kept_glyphs keeps it: its vertices from its first one, and the
  // picture each pixel of its box takes from it (already times its colour, in the order
  // of the sheet's bytes), see-through where it shows nothing or where quads meet.
  struct Glyphs {
    std::uint64_t uid = 0;
    std::uint32_t version = 0;
    std::vector<Vertex> shape;  // x and y from the first vertex's
    int bx = 0, by = 0, w = 0, h = 0;  // the box, from the first vertex
    std::vector<std::uint32_t> px;     // w x h; empty: seen once, not made yet
    std::vector<std::pair<int, int>> rows;  // of each row, the pixels [first, last) that show something
    // Where quads meet: a pixel of the box (x, y), and what each quad brings to it in
    // turn (as the picture lays it out), `n` of them from `first` in `brought`.
    struct Met {
      int x, y, first, n;
    };
    std::vector<Met> met;
    std::vector<std::uint32_t> brought;
    long seen = 0, last_used = 0;
    bool unfit = false;  // tried, and not the kind of run it keeps: drawn as triangles
  };
  // Makes g's picture from the run v (count vertices) of texture t; false when it cannot.
  bool make_glyphs(Glyphs& g, const Vertex* v, int count, const Tex& t);
  // Blends g's kept picture, its run's first vertex at (ox, oy), inside the clip.
  Kept blend_kept(const Glyphs& g, float ox, float oy);
  std::vector<Glyphs> glyphs_;
  std::vector<Vertex> shape_;  // scratch: this run's shape
  // The run last drawn from its kept picture this frame, where it lay: drawn again into
  // another region of the same frame (the credits' lines, a region each), it is not checked
  // and looked up again. Forgotten whenever glyphs_ may change.
  struct LastKept {
    const Vertex* v = nullptr;
    int count = 0;
    std::uint64_t uid = 0;
    std::uint32_t version = 0;
    long frame = -1;
    Vertex first{}, last{};
    std::size_t index = 0;  // in glyphs_
  } last_kept_;
  std::vector<std::uint32_t> places_;  // a sheet whose texels hold their own place
  int places_w_ = 0, places_h_ = 0;
  long places_used_ = 0;
  // make_glyphs' scratch: the texel each pixel took, where quads met, what they brought
  // there; let go with the sheet of places.
  std::vector<std::uint32_t> glyph_taken_;
  std::vector<std::uint8_t> glyph_meets_;
  std::vector<std::pair<std::size_t, std::uint32_t>> glyph_met_;
  std::list<Turned> turned_;
  std::list<Light> lights_;  // a list: the plan points at them while more are made
  std::uint64_t lights_made_ = 0;
  std::vector<std::pair<LightKey, long>> seen_;  // drawn, not kept yet: when
  long frame_ = 0;
};

}  // namespace korv::platform
