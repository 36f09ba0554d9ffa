// The Canvas backend of the window and the software target. It draws either into a
// picture of the game's own, with the game's software rasterizer (platform/raster.h: the
// window's usual way, and every screenshot), or through one of SDL's GPU renderers, where
// triangles go to SDL_RenderGeometryRaw and images become textures cached by their uid and
// uploaded again when their version changes.
//
// A frame is recorded and handed to SDL at end_frame. In the window a frame equal to the
// one on the screen is not drawn or presented again, so a still screen costs next to
// nothing; invalidate() forces the next frame out (the window was exposed or resized).
//
// Drawn in part (set_partial), the target keeps the last frame and only the regions where
// this frame's triangles differ from the last one's are drawn again, each clipped to its
// region: a battle where only a flag waves and a cloud drifts redraws a few hundred pixels.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/kept_spots.h"
#include "platform/raster.h"
#include "runtime/canvas.h"

namespace korv::platform {

class SdlRenderBackend final : public RenderBackend {
 public:
  // `present`: show each frame in the renderer's window at end_frame.
  SdlRenderBackend(SDL_Renderer* renderer, bool present);
  // Draws into `picture` (32 bits a pixel, bytes R G B A or B G R A/X), which must outlive
  // the backend.
  explicit SdlRenderBackend(SDL_Surface* picture);
  // True for a 32-bit pixel format the software rasterizer draws into.
  static bool drawable(Uint32 format);
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  void begin_frame() override;
  void clear(Color c) override;  // the 800 x 480 logical screen; the letterbox bars stay black
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override;
  bool same_triangles(const std::uint64_t* ids, int n, int count, const Image* texture, Blend blend) override;
  void end_frame() override;
  // Made ahead by the rasterizer: the big images' lights (Raster::ahead).
  void begin_ahead() override {
    if (raster_) raster_->begin_ahead();
  }
  void ahead(const Vertex* v, int count, const Image* texture, Blend blend) override {
    if (raster_) raster_->ahead(v, count, texture, blend);
  }
  bool work_ahead(double ms) override { return raster_ && raster_->work_ahead(ms); }
  std::uint64_t lights_made() const { return raster_ ? raster_->lights_made() : 0; }
  void invalidate() { stale_ = true; }
  // The target keeps its pixels between frames; only what changed is drawn again.
  void set_partial(bool on) { partial_ = on; }
  // Asked before each frame is drawn for the picture to draw into (drawing into a picture);
  // a picture other than the last one is drawn in full.
  void on_picture(std::function<SDL_Surface*()> fn) { picture_ = std::move(fn); }
  // Called after a frame was drawn, with the regions of the target that changed (the
  // whole target when it was drawn in full; none when every region drawn again came out
  // with the pixels it had). Not called for a frame equal to the last.
  void on_drawn(std::function<void(const std::vector<SDL_Rect>&)> fn) { on_drawn_ = std::move(fn); }

  // Where a frame that is light and a fill over the kept picture can be made elsewhere (the
  // X server): handed the kept picture (a new version when its pixels changed) and the
  // plan; true when it made and showed the frame, which the target then does not hold.
  using Composer = std::function<bool(const std::uint32_t* kept, std::uint64_t version, const std::vector<Raster::Step>&)>;
  void on_compose(Composer fn) { composer_ = std::move(fn); }

  // False where the renderer cannot brighten; Add stands in then.
  bool brighten_supported() const { return brighten_ok_; }
  long frames_presented() const { return presented_; }

 private:
  struct Cached {
    SDL_Texture* tex = nullptr;
    std::uint32_t version = 0;
    int w = 0, h = 0;
    long last_used = 0;
    bool opaque = false;  // every pixel has full alpha
  };
  // One recorded call: a clear (no vertices) or a run of triangles.
  struct Command {
    bool is_clear = false;
    Color color;
    const Image* image = nullptr;
    std::uint64_t uid = 0;
    std::uint32_t version = 0;
    Blend blend = Blend::Normal;
    std::size_t first = 0, count = 0;
    // Known as it is recorded: the shown frame's command in the same place is this one,
    // vertex for vertex. The frame compare and the kept pictures go by it instead of
    // comparing the vertices again.
    bool unchanged = false;
    // Where its vertices reach, worked out the first time a region asks (an unchanged
    // command takes the shown one's): a command that misses a region is passed over at once.
    bool bounded = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Not a run of glyphs the rasterizer keeps (Raster::kept_glyphs), found out once.
    bool no_kept_glyphs = false;
    // The ids the canvas knows the run by (same_triangles), in ids_: none when ids_count is 0.
    std::size_t ids_first = 0, ids_count = 0;
    // The same kind of call with as many vertices (where they lie apart).
    bool same_kind(const Command& o) const;
  };
  bool same_as_shown() const;
  // The regions where this frame differs from the shown one; false: draw it all. Tells the
  // spots what changed where.
  bool changed_regions(std::vector<SDL_Rect>& out);
  void replay();
  // How many of this frame's first commands are those of the shown frame.
  std::size_t shown_prefix() const;
  // True when this frame begins with the commands the underlay holds the picture of.
  bool starts_with_underlay() const;
  // Keeps the first `commands` of this frame as the underlay's; its pixels come a band at a
  // time (copy_rows).
  void save_underlay(std::size_t commands);
  void copy_rows(int y0, int y1, bool to_underlay);
  // How many of this frame's first commands the underlay holds, for drawing regions: the
  // underlay is made first, once a run of first commands has stayed the same for a while
  // (the credits' night sky under the lines that rise over it). 0: draw them all.
  std::size_t kept_for_regions();
  // The target's pixels of r before it is drawn again, and whether they came out the same.
  void keep_pixels(const SDL_Rect& r);
  bool same_pixels(const SDL_Rect& r) const;
  // Draws only inside r from now on (nullptr: anywhere), after painting r black.
  void start_region(const SDL_Rect* r);
  void draw(const Command& c);
  void draw(const Command& c, const Vertex* v, int count);
  // Draws what of c reaches into the region r.
  void draw_in(Command& c, const SDL_Rect& r);
  // Marks a command just recorded as unchanged when the shown frame's in its place is the same.
  void compare_with_shown(Command& c, const Vertex* v);
  // c is the shown frame's `was`: it takes its vertices where they lie, and what is known of them.
  void take_shown(Command& c, const Command& was);
  // A run of triangles as recorded, before its vertices are placed.
  Command run_of(int count, const Image* texture, Blend blend);
  void note_ids(Command& c, const std::uint64_t* ids, std::size_t n);
  Cached* texture_for(const Image& img);
  SDL_BlendMode mode_for(Blend b) const;
  void drop_unused();

  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Raster> raster_;  // set when drawing into a picture of our own
  struct Target {
    void* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    Uint32 format = 0;
  } target_;  // the picture raster_ draws into
  std::function<SDL_Surface*()> picture_;
  void retarget(SDL_Surface* picture);
  bool present_ = false;
  SDL_BlendMode brighten_{};
  bool brighten_ok_ = true;
  bool stale_ = true;
  bool partial_ = false;
  std::function<void(const std::vector<SDL_Rect>&)> on_drawn_;
  Composer composer_;
  bool composed_elsewhere_ = false;  // this frame was made by the composer
  std::vector<SDL_Rect> dirty_;
  long frame_ = 0, presented_ = 0;
  std::vector<Command> commands_, shown_commands_;
  // The ids of this frame's commands and of the shown one's; those same_triangles was
  // handed for the triangles() call that follows it.
  std::vector<std::uint64_t> ids_, shown_ids_, pending_ids_;
  // The vertices of the shown frame's commands and of this frame's: an unchanged command
  // takes the shown one's where they lie; the rest of this frame's go after fresh_from_.
  std::vector<Vertex> vertices_, settled_;
  std::size_t fresh_from_ = 0;
  bool recording_ = false;  // between begin_frame and end_frame
  // After a frame is shown: its changed commands' vertices moved into the places of those
  // they replaced, and the list made again when what is held in it is outgrown.
  void settle_vertices();
  std::vector<Vertex> culled_;
  std::unordered_map<std::uint64_t, Cached> textures_;
  // The picture after the first commands of a frame, kept when those stay while the rest
  // changes (the menu's grain over its still buttons, the credits' lines over their sky): a
  // frame or a region drawn again starts from it instead of drawing them again.
  struct Underlay {
    std::vector<std::uint32_t> px;  // target_.w x target_.h
    std::vector<Command> commands;
    std::vector<Vertex> vertices;
    long last_used = 0;
    std::uint64_t version = 0;  // new with every picture kept
  } underlay_;
  std::uint64_t underlays_kept_ = 0;
  // The shown frame began with the underlay's commands; this frame does (so far as told).
  bool underlay_shown_ = false, underlay_now_ = false;
  std::size_t last_prefix_ = 0;
  int prefix_frames_ = 0;  // frames the first last_prefix_ commands have stayed
  std::vector<std::uint32_t> before_;  // keep_pixels' copy
  // Frames in a row whose compared regions all came out changed (text rising, letters
  // flying): past a second of them regions are compared only now and then.
  int compares_missed_ = 0;
  bool compare_now() const;
  // Small regions as they stand under what changes in them every frame.
  KeptSpots spots_;
};

}  // namespace korv::platform
