#include "platform/sdl_render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace korv::platform {

namespace {

// Textures of images not drawn for this many frames are freed: screens make their cached
// layers anew each time they start, and the old ones must not pile up.
constexpr long kUnusedFrames = 600;

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, bool present)
    : renderer_(renderer),
      present_(present),
      brighten_(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                           SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                           SDL_BLENDOPERATION_ADD)) {
  // A renderer that cannot brighten answers -1 and silently keeps the previous mode.
  SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  brighten_ok_ = probe && SDL_SetTextureBlendMode(probe, brighten_) == 0 &&
                 SDL_SetRenderDrawBlendMode(renderer_, brighten_) == 0;
  if (probe) SDL_DestroyTexture(probe);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderBackend::SdlRenderBackend(SDL_Surface* picture) { retarget(picture); }

void SdlRenderBackend::retarget(SDL_Surface* picture) {
  if (!picture) return;
  const Target now{picture->pixels, picture->w, picture->h, picture->pitch, picture->format->format};
  if (raster_ && now.pixels == target_.pixels && now.w == target_.w && now.h == target_.h &&
      now.pitch == target_.pitch && now.format == target_.format)
    return;
  target_ = now;
  underlay_ = Underlay{};
  underlay_shown_ = false;
  spots_.forget();
  const bool bgra = now.format == SDL_PIXELFORMAT_ARGB8888 || now.format == SDL_PIXELFORMAT_RGB888;
  raster_ = std::make_unique<Raster>(static_cast<std::uint32_t*>(now.pixels), now.w, now.h, now.pitch / 4, bgra);
  stale_ = true;  // a new picture holds nothing of the last frame
}

bool SdlRenderBackend::drawable(Uint32 f) {
  return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ABGR8888 ||
         f == SDL_PIXELFORMAT_BGR888;
}

SdlRenderBackend::~SdlRenderBackend() {
  for (auto& [uid, c] : textures_) SDL_DestroyTexture(c.tex);
}

// --- recording ---

void SdlRenderBackend::begin_frame() {
  ++frame_;
  if (frame_ % kUnusedFrames == 0) drop_unused();
  commands_.clear();
  ids_.clear();
  pending_ids_.clear();
  // A frame begun and never ended (drawn unseen half way) leaves nothing behind.
  if (recording_)
    vertices_.resize(fresh_from_);
  else
    fresh_from_ = vertices_.size();
  recording_ = true;
}

void SdlRenderBackend::clear(Color c) {
  pending_ids_.clear();
  Command cmd;
  cmd.is_clear = true;
  cmd.color = c;
  const std::size_t at = commands_.size();
  cmd.unchanged = at < shown_commands_.size() && cmd.same_kind(shown_commands_[at]);
  commands_.push_back(cmd);
}

void SdlRenderBackend::take_shown(Command& c, const Command& was) {
  // The shown frame's vertices serve as they lie: nothing is copied.
  c.first = was.first;
  c.unchanged = true;
  c.no_kept_glyphs = was.no_kept_glyphs;
  if (was.bounded) {
    c.bounded = true;
    c.x0 = was.x0;
    c.y0 = was.y0;
    c.x1 = was.x1;
    c.y1 = was.y1;
  }
}

void SdlRenderBackend::compare_with_shown(Command& c, const Vertex* v) {
  const std::size_t at = commands_.size();
  if (at >= shown_commands_.size()) return;
  const Command& was = shown_commands_[at];
  // Compared now, while the vertices just made are in the processor's cache.
  if (!c.same_kind(was) || std::memcmp(v, &vertices_[was.first], c.count * sizeof(Vertex)) != 0) return;
  take_shown(c, was);
}

SdlRenderBackend::Command SdlRenderBackend::run_of(int count, const Image* texture, Blend blend) {
  Command cmd;
  if (texture && texture->w > 0 && texture->h > 0 &&
      texture->px.size() == static_cast<std::size_t>(texture->w) * texture->h) {
    cmd.image = texture;
    cmd.uid = texture->uid;
    cmd.version = texture->version;
  }
  cmd.blend = blend;
  cmd.count = static_cast<std::size_t>(count);
  return cmd;
}

void SdlRenderBackend::note_ids(Command& c, const std::uint64_t* ids, std::size_t n) {
  c.ids_first = ids_.size();
  c.ids_count = n;
  ids_.insert(ids_.end(), ids, ids + n);
}

bool SdlRenderBackend::same_triangles(const std::uint64_t* ids, int n, int count, const Image* texture, Blend blend) {
  pending_ids_.clear();
  count -= count % 3;
  if (count <= 0 || n <= 0) return false;
  Command cmd = run_of(count, texture, blend);
  const std::size_t at = commands_.size();
  const std::size_t ids_n = static_cast<std::size_t>(n);
  if (at < shown_commands_.size()) {
    const Command& was = shown_commands_[at];
    if (cmd.same_kind(was) && was.ids_count == ids_n &&
        std::memcmp(&shown_ids_[was.ids_first], ids, ids_n * sizeof(std::uint64_t)) == 0) {
      take_shown(cmd, was);
      note_ids(cmd, ids, ids_n);
      commands_.push_back(cmd);
      return true;
    }
  }
  pending_ids_.assign(ids, ids + n);
  return false;
}

void SdlRenderBackend::triangles(const Vertex* v, int count, const Image* texture, Blend blend) {
  count -= count % 3;
  if (count <= 0) {
    pending_ids_.clear();
    return;
  }
  Command cmd = run_of(count, texture, blend);
  compare_with_shown(cmd, v);
  if (!cmd.unchanged) {
    cmd.first = vertices_.size();
    vertices_.insert(vertices_.end(), v, v + count);
  }
  if (!pending_ids_.empty()) {
    note_ids(cmd, pending_ids_.data(), pending_ids_.size());
    pending_ids_.clear();
  }
  commands_.push_back(cmd);
}

bool SdlRenderBackend::Command::same_kind(const Command& o) const {
  return is_clear == o.is_clear && color == o.color && uid == o.uid && version == o.version && blend == o.blend &&
         count == o.count;
}

bool SdlRenderBackend::same_as_shown() const {
  if (commands_.size() != shown_commands_.size()) return false;
  for (const Command& c : commands_)
    if (!c.unchanged) return false;
  return true;
}

namespace {

// Bounds of a run of vertices, grown by a pixel or two for the rasterizer's edges.
struct Bounds {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  void add(const Vertex& v) {
    x0 = std::min(x0, v.x);
    y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x);
    y1 = std::max(y1, v.y);
  }
  bool empty() const { return x0 > x1; }
};

constexpr int kPad = 2;
constexpr std::size_t kMaxRegions = 8;
// Regions of at most this many pixels are compared with what they held before.
constexpr long kComparedPixels = 160 * 120;

SDL_Rect to_rect(const Bounds& b) {
  int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - kPad);
  int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - kPad);
  int x1 = std::min(kScreenWidth, static_cast<int>(std::ceil(b.x1)) + kPad);
  int y1 = std::min(kScreenHeight, static_cast<int>(std::ceil(b.y1)) + kPad);
  return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool near_or_overlapping(const SDL_Rect& a, const SDL_Rect& b) {
  constexpr int gap = 8;
  return a.x - gap < b.x + b.w && b.x - gap < a.x + a.w && a.y - gap < b.y + b.h && b.y - gap < a.y + a.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  SDL_UnionRect(&a, &b, &r);
  return r;
}

long area_of(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

// Two regions that touch are drawn as one when that draws hardly more pixels than drawing
// each: regions may overlap (each is drawn whole from what lies beneath it, so a pixel in
// two comes out the same from either), and a short line of text just above a long one
// stays a region of its own instead of taking the long one's width.
constexpr long kJoinSlack = 1024;  // what a region of its own costs besides its pixels
bool worth_joining(const SDL_Rect& a, const SDL_Rect& b) {
  return near_or_overlapping(a, b) && area_of(unite(a, b)) <= area_of(a) + area_of(b) + kJoinSlack;
}

// Joins regions that touch where that draws no more, and all of them when there are too many.
void merge(std::vector<SDL_Rect>& rs) {
  // Each region takes in every later one worth joining, again while it grows; passes over
  // them all until none is (a union may reach one that was passed).
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < rs.size(); ++i)
      for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t j = i + 1; j < rs.size();)
          if (worth_joining(rs[i], rs[j])) {
            rs[i] = unite(rs[i], rs[j]);
            rs.erase(rs.begin() + static_cast<long>(j));
            grew = again = true;
          } else {
            ++j;
          }
      }
  }
  // Too many: join the two whose union wastes least, until few enough are left.
  while (rs.size() > kMaxRegions) {
    std::size_t bi = 0, bj = 1;
    long best = -1;
    for (std::size_t i = 0; i < rs.size(); ++i)
      for (std::size_t j = i + 1; j < rs.size(); ++j) {
        SDL_Rect u = unite(rs[i], rs[j]);
        long waste = static_cast<long>(u.w) * u.h - static_cast<long>(rs[i].w) * rs[i].h -
                     static_cast<long>(rs[j].w) * rs[j].h;
        if (best < 0 || waste < best) {
          best = waste;
          bi = i;
          bj = j;
        }
      }
    rs[bi] = unite(rs[bi], rs[bj]);
    rs.erase(rs.begin() + static_cast<long>(bj));
  }
}

}  // namespace

bool SdlRenderBackend::changed_regions(std::vector<SDL_Rect>& out) {
  out.clear();
  std::vector<SDL_Rect> rs;
  // Each change goes to the regions, and to the spots with the command it belongs to (its
  // place in this frame).
  auto changed = [&](std::size_t command, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;  // off the screen (a letter still flying in)
    rs.push_back(r);
    spots_.note_change(command, r);
  };
  auto add_run = [&](std::size_t command, const std::vector<Vertex>& vs, std::size_t first, std::size_t count) {
    Bounds b;
    for (std::size_t i = first; i < first + count; ++i) b.add(vs[i]);
    if (!b.empty()) changed(command, to_rect(b));
  };
  spots_.begin_compare();
  auto structural = [](const Command& a, const Command& b) { return a.same_kind(b); };
  const std::vector<Command>& now = commands_;
  const std::vector<Command>& was = shown_commands_;
  std::size_t i = 0, j = 0;
  while (i < now.size() || j < was.size()) {
    if (i < now.size() && j < was.size() && structural(now[i], was[j])) {
      const Command& a = now[i];
      const Command& b = was[j];
      // In the same place, recording has told; elsewhere (a run came or went before it)
      // the vertices are compared here.
      if (a.is_clear || a.unchanged ||
          (i != j && std::memcmp(&vertices_[a.first], &vertices_[b.first], a.count * sizeof(Vertex)) == 0)) {
        // the same clear, or the same run: nothing to do
      } else {
        // Triangle by triangle: a moving sprite in a long run dirties only its own place.
        // Changed triangles that follow one another close by (the glyphs of a line of text
        // that moved) make one region.
        // The run is gathered in the vertices' own coordinates and made a region once, when
        // it ends: "close by" is the regions' gap grown by what making them adds on each side.
        constexpr float kNear = 8 + 2 * kPad + 2;
        Bounds run;
        auto close_run = [&] {
          if (run.empty()) return;
          changed(i, to_rect(run));
          run = Bounds{};
          if (rs.size() > 64) merge(rs);
        };
        for (std::size_t t = 0; t < a.count; t += 3) {
          const Vertex* va = &vertices_[a.first + t];
          const Vertex* vb = &vertices_[b.first + t];
          if (std::memcmp(va, vb, 3 * sizeof(Vertex)) == 0) {
            close_run();
            continue;
          }
          Bounds bd;
          for (int k = 0; k < 3; ++k) {
            bd.add(va[k]);
            bd.add(vb[k]);
          }
          // A triangle on no row of the run (the next line of text, below it) starts one of
          // its own: the two are joined later only where that draws no more.
          if (!run.empty() && !(bd.x0 - kNear < run.x1 && run.x0 - kNear < bd.x1 && bd.y0 < run.y1 && run.y0 < bd.y1))
            close_run();
          run.x0 = std::min(run.x0, bd.x0);
          run.y0 = std::min(run.y0, bd.y0);
          run.x1 = std::max(run.x1, bd.x1);
          run.y1 = std::max(run.y1, bd.y1);
        }
        close_run();
      }
      ++i;
      ++j;
      continue;
    }
    if (i < now.size() && j < was.size() && now[i].image && now[i].uid == was[j].uid &&
        now[i].version == was[j].version + 1 && now[i].blend == was[j].blend && now[i].count == was[j].count &&
        std::memcmp(&vertices_[now[i].first], &vertices_[was[j].first], now[i].count * sizeof(Vertex)) == 0) {
      // A layer drawn where it was, whose pixels changed in one region since (a crater
      // dug into the hillside): only that region, carried onto the screen, is drawn again.
      const Command& a = now[i];
      const Image& img = *a.image;
      const Vertex* t = &vertices_[a.first];
      // The affine map from texture to screen, from the first triangle; every triangle of
      // the run must follow it, or the whole run counts.
      double du1 = t[1].u - t[0].u, dv1 = t[1].v - t[0].v, du2 = t[2].u - t[0].u, dv2 = t[2].v - t[0].v;
      double det = du1 * dv2 - du2 * dv1;
      bool mapped = std::fabs(det) > 1e-12;
      double ax = 0, bx = 0, ay = 0, by = 0;
      if (mapped) {
        ax = ((t[1].x - t[0].x) * dv2 - (t[2].x - t[0].x) * dv1) / det;
        bx = ((t[2].x - t[0].x) * du1 - (t[1].x - t[0].x) * du2) / det;
        ay = ((t[1].y - t[0].y) * dv2 - (t[2].y - t[0].y) * dv1) / det;
        by = ((t[2].y - t[0].y) * du1 - (t[1].y - t[0].y) * du2) / det;
      }
      auto map_x = [&](double u, double v) { return t[0].x + ax * (u - t[0].u) + bx * (v - t[0].v); };
      auto map_y = [&](double u, double v) { return t[0].y + ay * (u - t[0].u) + by * (v - t[0].v); };
      for (std::size_t k = 0; mapped && k < a.count; ++k) {
        const Vertex& q = vertices_[a.first + k];
        mapped = std::fabs(map_x(q.u, q.v) - q.x) < 0.01 && std::fabs(map_y(q.u, q.v) - q.y) < 0.01;
      }
      if (mapped && img.w > 0 && img.h > 0) {
        Bounds bd;
        const double us[2] = {static_cast<double>(img.changed_x0) / img.w, static_cast<double>(img.changed_x1) / img.w};
        const double vs[2] = {static_cast<double>(img.changed_y0) / img.h, static_cast<double>(img.changed_y1) / img.h};
        for (double u : us)
          for (double v : vs) {
            Vertex corner{};
            corner.x = static_cast<float>(map_x(u, v));
            corner.y = static_cast<float>(map_y(u, v));
            bd.add(corner);
          }
        if (img.changed_x1 > img.changed_x0 && img.changed_y1 > img.changed_y0) changed(i, to_rect(bd));
      } else {
        add_run(i, vertices_, a.first, a.count);
      }
      ++i;
      ++j;
      if (rs.size() > 64) merge(rs);
      continue;
    }
    if (i < now.size() && j < was.size() && !now[i].is_clear && !was[j].is_clear && now[i].uid == was[j].uid &&
        now[i].version == was[j].version && now[i].blend == was[j].blend) {
      // The same run with triangles more or fewer (a number got a digit longer): what it
      // begins and ends with stayed; only the middle changed.
      const Command& a = now[i];
      const Command& b = was[j];
      const Vertex* va = &vertices_[a.first];
      const Vertex* vb = &vertices_[b.first];
      std::size_t na = a.count / 3, nb = b.count / 3, head = 0, tail = 0;
      auto same_tri = [](const Vertex* p, const Vertex* q) { return std::memcmp(p, q, 3 * sizeof(Vertex)) == 0; };
      while (head < na && head < nb && same_tri(va + head * 3, vb + head * 3)) ++head;
      while (tail < na - head && tail < nb - head && same_tri(va + (na - 1 - tail) * 3, vb + (nb - 1 - tail) * 3)) ++tail;
      if (na - head - tail > 0) add_run(i, vertices_, a.first + head * 3, (na - head - tail) * 3);
      if (nb - head - tail > 0) add_run(i, vertices_, b.first + head * 3, (nb - head - tail) * 3);
      ++i;
      ++j;
      if (rs.size() > 64) merge(rs);
      continue;
    }
    if ((i < now.size() && now[i].is_clear) || (j < was.size() && was[j].is_clear)) return false;
    // Out of step: a run appeared or went. Look a little ahead for where the two meet again.
    constexpr std::size_t kLook = 4;
    std::size_t skip_now = kLook + 1, skip_was = kLook + 1;
    for (std::size_t d = 1; d <= kLook && skip_now > kLook; ++d)
      if (i + d < now.size() && j < was.size() && structural(now[i + d], was[j])) skip_now = d;
    for (std::size_t d = 1; d <= kLook && skip_was > kLook; ++d)
      if (j + d < was.size() && i < now.size() && structural(now[i], was[j + d])) skip_was = d;
    if (skip_now <= kLook && skip_now <= skip_was) {
      spots_.note_shift(i);
      for (std::size_t d = 0; d < skip_now; ++d) add_run(i + d, vertices_, now[i + d].first, now[i + d].count);
      i += skip_now;
    } else if (skip_was <= kLook) {
      spots_.note_shift(i);
      for (std::size_t d = 0; d < skip_was; ++d) add_run(i, vertices_, was[j + d].first, was[j + d].count);
      j += skip_was;
    } else {
      // One for one: a run in the place of another.
      const std::size_t at = i;
      if (i >= now.size() || j >= was.size()) spots_.note_shift(at);
      if (i < now.size()) add_run(at, vertices_, now[i].first, now[i].count), ++i;
      if (j < was.size()) add_run(at, vertices_, was[j].first, was[j].count), ++j;
    }
    if (rs.size() > 64) merge(rs);
  }
  merge(rs);
  long area = 0;
  for (const SDL_Rect& r : rs) area += static_cast<long>(r.w) * r.h;
  if (area * 10 > static_cast<long>(kScreenWidth) * kScreenHeight * 6) return false;  // most of it: all of it
  out = std::move(rs);
  return true;
}

void SdlRenderBackend::end_frame() {
  recording_ = false;
  if (picture_) retarget(picture_());
  if ((present_ || partial_) && !stale_ && same_as_shown()) return;
  underlay_now_ = false;
  const bool in_part = partial_ && !stale_ && changed_regions(dirty_);
  if (in_part && raster_)
    spots_.end_compare();
  else
    spots_.forget();
  if (in_part) {
    std::size_t kept = 0;
    const std::size_t from = kept_for_regions();
    auto* pixels = static_cast<std::uint8_t*>(target_.pixels);
    const bool comparing = compare_now();
    // Pixels compared, and of them those in regions that came out the same.
    long compared = 0, came_out_same = 0;
    for (const SDL_Rect& r : dirty_) {
      // A shape that moved by less than a pixel may come out as it was (a drifting cloud):
      // a region drawn again with its pixels all the same is not sent to the window. A big
      // region (the credits' lines rising) is sent as it is: copying and comparing its
      // pixels costs more than sending them.
      const bool compare = raster_ != nullptr && comparing && static_cast<long>(r.w) * r.h <= kComparedPixels;
      if (compare) keep_pixels(r);
      std::size_t start = 0, keep_at = 0;
      if (!raster_) {
        start_region(&r);
      } else if (const KeptSpots::Spot* spot = spots_.covering(r, from, frame_)) {
        // What lies under the change, kept from an earlier frame.
        raster_->clip(r.x, r.y, r.w, r.h);
        for (int y = r.y; y < r.y + r.h; ++y)
          std::memcpy(pixels + static_cast<long>(y) * target_.pitch + r.x * 4,
                      &spot->px[static_cast<std::size_t>(y - spot->r.y) * spot->r.w + (r.x - spot->r.x)],
                      static_cast<std::size_t>(r.w) * 4);
        start = spot->commands;
      } else {
        if (from > 0) {
          raster_->clip(r.x, r.y, r.w, r.h);
          for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(pixels + static_cast<long>(y) * target_.pitch + r.x * 4,
                        &underlay_.px[static_cast<std::size_t>(y) * target_.w + r.x], static_cast<std::size_t>(r.w) * 4);
          start = from;
        } else {
          start_region(&r);
        }
      }
      // Kept on the way: the region as it stands under the first command that changed in it.
      if (raster_) {
        const std::size_t first = spots_.first_change_in(r);
        if (spots_.worth_keeping(r, start, first)) keep_at = first;
      }
      for (std::size_t i = start; i < commands_.size(); ++i) {
        if (i == keep_at && keep_at > 0) spots_.keep(r, keep_at, pixels, target_.pitch, frame_);
        draw_in(commands_[i], r);
      }
      spots_.drawn(r);
      const bool same = compare && same_pixels(r);
      if (compare) compared += static_cast<long>(r.w) * r.h;
      if (same) came_out_same += static_cast<long>(r.w) * r.h;
      if (!same) dirty_[kept++] = r;
    }
    dirty_.resize(kept);
    // A frame where a sliver came out the same (an underline's end) does not pay for comparing
    // the rest: at least a quarter of what was compared must be spared.
    if (compared > 0) compares_missed_ = came_out_same * 4 >= compared ? 0 : std::min(compares_missed_ + 1, 1 << 20);
    if (raster_)
      raster_->unclip();
    else
      SDL_RenderSetClipRect(renderer_, nullptr);
  } else {
    replay();
    dirty_.assign(1, SDL_Rect{0, 0, kScreenWidth, kScreenHeight});
  }
  if (on_drawn_ && !composed_elsewhere_) {
    if (renderer_) SDL_RenderFlush(renderer_);
    on_drawn_(dirty_);
  }
  if (present_) {
    SDL_RenderPresent(renderer_);
    ++presented_;
  }
  if (raster_) raster_->end_frame();
  spots_.end_frame(frame_);
  // A frame made elsewhere is not in the target: the next one is drawn whole.
  stale_ = composed_elsewhere_;
  composed_elsewhere_ = false;
  underlay_shown_ = underlay_now_;
  std::swap(commands_, shown_commands_);
  std::swap(ids_, shown_ids_);
  settle_vertices();
}

void SdlRenderBackend::settle_vertices() {
  // The frame just shown holds the vertices of its unchanged commands where the frame
  // before had them, and those of the others after them. A changed command as long as
  // the one it took the place of goes where that one lay (no other command holds it), so
  // a frame where a few runs changed leaves the list as long as it was.
  bool moved_all = true;
  for (std::size_t i = 0; i < shown_commands_.size(); ++i) {
    Command& c = shown_commands_[i];
    if (c.is_clear || c.first < fresh_from_) continue;
    const Command* was = i < commands_.size() ? &commands_[i] : nullptr;
    if (was && !was->is_clear && was->count == c.count && was->first + was->count <= fresh_from_) {
      std::memcpy(&vertices_[was->first], &vertices_[c.first], c.count * sizeof(Vertex));
      c.first = was->first;
    } else {
      moved_all = false;
    }
  }
  if (moved_all) {
    vertices_.resize(fresh_from_);
    return;
  }
  // Runs came, went or changed length: once what no command holds outgrows what they
  // hold, the list is made again with only theirs, in their order.
  std::size_t held = 0;
  for (const Command& c : shown_commands_) held += c.count;
  if (vertices_.size() <= 2 * held + 4096) return;
  settled_.clear();
  for (Command& c : shown_commands_) {
    const std::size_t first = settled_.size();
    settled_.insert(settled_.end(), vertices_.begin() + static_cast<long>(c.first),
                    vertices_.begin() + static_cast<long>(c.first + c.count));
    c.first = first;
  }
  std::swap(vertices_, settled_);
}

// --- drawing ---

void SdlRenderBackend::start_region(const SDL_Rect* r) {
  if (raster_) {
    if (r)
      raster_->clip(r->x, r->y, r->w, r->h);
    else
      raster_->unclip();
    raster_->fill(0, 0, 0);
    return;
  }
  SDL_RenderSetClipRect(renderer_, r);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (!r) {
    SDL_RenderClear(renderer_);  // the letterbox bars too
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRect(renderer_, r);
}

std::size_t SdlRenderBackend::shown_prefix() const {
  std::size_t n = 0;
  while (n < commands_.size() && commands_[n].unchanged) ++n;
  return n;
}

bool SdlRenderBackend::starts_with_underlay() const {
  const Underlay& u = underlay_;
  if (u.px.empty() || u.commands.size() > commands_.size()) return false;
  // The shown frame began with them, and this one begins as the shown one did.
  if (underlay_shown_ && shown_prefix() >= u.commands.size()) return true;
  for (std::size_t i = 0; i < u.commands.size(); ++i) {
    const Command& a = commands_[i];
    const Command& b = u.commands[i];
    if (!a.same_kind(b)) return false;
    if (a.count && std::memcmp(&vertices_[a.first], &u.vertices[b.first], a.count * sizeof(Vertex)) != 0) return false;
  }
  return true;
}

void SdlRenderBackend::save_underlay(std::size_t n) {
  Underlay& u = underlay_;
  u.commands.assign(commands_.begin(), commands_.begin() + static_cast<long>(n));
  u.vertices.clear();
  for (Command& c : u.commands) {
    const std::size_t first = u.vertices.size();
    u.vertices.insert(u.vertices.end(), vertices_.begin() + static_cast<long>(c.first),
                      vertices_.begin() + static_cast<long>(c.first + c.count));
    c.first = first;
  }
  u.px.resize(static_cast<std::size_t>(target_.w) * static_cast<std::size_t>(target_.h));
  u.last_used = frame_;
  u.version = ++underlays_kept_;
}

void SdlRenderBackend::keep_pixels(const SDL_Rect& r) {
  // Grown, never shrunk: a vector grown again clears what it grows by, a cost every frame.
  const std::size_t n = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
  if (before_.size() < n) before_.resize(n);
  for (int y = 0; y < r.h; ++y)
    std::memcpy(&before_[static_cast<std::size_t>(y) * r.w],
                static_cast<const std::uint8_t*>(target_.pixels) + static_cast<long>(r.y + y) * target_.pitch + r.x * 4,
                static_cast<std::size_t>(r.w) * 4);
}

bool SdlRenderBackend::compare_now() const {
  // Regions that never come out the same are still compared now and then, in case that changes.
  constexpr int kMissedFrames = 60, kProbeEvery = 30;
  return compares_missed_ < kMissedFrames || frame_ % kProbeEvery == 0;
}

bool SdlRenderBackend::same_pixels(const SDL_Rect& r) const {
  for (int y = 0; y < r.h; ++y)
    if (std::memcmp(&before_[static_cast<std::size_t>(y) * r.w],
                    static_cast<const std::uint8_t*>(target_.pixels) + static_cast<long>(r.y + y) * target_.pitch + r.x * 4,
                    static_cast<std::size_t>(r.w) * 4) != 0)
      return false;
  return true;
}

std::size_t SdlRenderBackend::kept_for_regions() {
  if (!raster_) return 0;
  if (starts_with_underlay()) {
    underlay_.last_used = frame_;
    underlay_now_ = true;
    return underlay_.commands.size();
  }
  if (!underlay_.px.empty() && frame_ - underlay_.last_used > kUnusedFrames) underlay_ = Underlay{};
  // Worth it for a run that has stayed a while, with more than a clear in it and something
  // after it that changes.
  constexpr int kStayedFrames = 30;
  const std::size_t prefix = shown_prefix();
  prefix_frames_ = prefix == last_prefix_ ? prefix_frames_ + 1 : 0;
  last_prefix_ = prefix;
  if (prefix_frames_ < kStayedFrames || prefix >= commands_.size()) return 0;
  std::size_t vertices = 0;
  for (std::size_t i = 0; i < prefix; ++i) vertices += commands_[i].count;
  if (vertices == 0) return 0;
  save_underlay(prefix);
  underlay_now_ = true;
  const bool bgra = target_.format == SDL_PIXELFORMAT_ARGB8888 || target_.format == SDL_PIXELFORMAT_RGB888;
  Raster whole(underlay_.px.data(), target_.w, target_.h, target_.w, bgra);
  whole.fill(0, 0, 0);
  for (std::size_t i = 0; i < prefix; ++i) {
    const Command& c = commands_[i];
    if (c.is_clear)
      whole.fill(c.color.r, c.color.g, c.color.b);
    else
      whole.triangles(vertices_.data() + c.first, static_cast<int>(c.count), c.image, c.blend);
  }
  return prefix;
}

void SdlRenderBackend::copy_rows(int y0, int y1, bool to_underlay) {
  for (int y = y0; y < y1; ++y) {
    auto* row = static_cast<std::uint8_t*>(target_.pixels) + static_cast<long>(y) * target_.pitch;
    std::uint32_t* kept = &underlay_.px[static_cast<std::size_t>(y) * target_.w];
    if (to_underlay)
      std::memcpy(kept, row, static_cast<std::size_t>(target_.w) * 4);
    else
      std::memcpy(row, kept, static_cast<std::size_t>(target_.w) * 4);
  }
}

void SdlRenderBackend::replay() {
  if (!raster_) {
    // Black over the whole target first: the letterbox bars.
    start_region(nullptr);
    for (const Command& c : commands_) draw(c);
    return;
  }
  std::size_t from = 0, save_at = 0;
  // Drawn in part, the picture's first commands are worth keeping once they have stayed
  // for a few frames while the rest did not.
  const std::size_t prefix = stale_ ? 0 : shown_prefix();
  if (partial_ && starts_with_underlay()) {
    from = underlay_.commands.size();
    underlay_.last_used = frame_;
    underlay_now_ = true;
  }
  // A longer run of commands that stayed, and something after it that did not: kept
  // instead, once drawn.
  if (partial_ && prefix > from && prefix <= last_prefix_ && prefix < commands_.size()) save_at = prefix;
  last_prefix_ = prefix;
  if (!underlay_.px.empty() && frame_ - underlay_.last_used > kUnusedFrames) underlay_ = Underlay{}, underlay_now_ = false;
  const std::size_t kept_from = from;
  if (save_at > 0) save_underlay(save_at), underlay_now_ = true;
  if (kept_from > 0 && save_at == 0) {
    // Over the kept picture only light and a see-through fill (the menu's grain): one pass
    // a pixel makes the frame.
    raster_->unclip();
    raster_->begin_plan();
    for (std::size_t i = kept_from; i < commands_.size(); ++i) draw(commands_[i]);
    if (raster_->end_plan()) {
      if (composer_ && composer_(underlay_.px.data(), underlay_.version, raster_->plan())) {
        composed_elsewhere_ = true;
        return;
      }
      raster_->compose(underlay_.px.data());
      return;
    }
  }
  // A band of rows at a time, every command in it, so the band stays in the processor's
  // cache while layer after layer is drawn on it.
  constexpr int kBand = 32;
  for (int y = 0; y < target_.h; y += kBand) {
    const SDL_Rect band{0, y, target_.w, std::min(kBand, target_.h - y)};
    raster_->clip(band.x, band.y, band.w, band.h);
    if (kept_from > 0)
      copy_rows(band.y, band.y + band.h, false);
    else
      raster_->fill(0, 0, 0);
    for (std::size_t i = kept_from; i < commands_.size(); ++i) {
      if (i == save_at && save_at > 0) copy_rows(band.y, band.y + band.h, true);
      draw_in(commands_[i], band);
    }
  }
  raster_->unclip();
}

SDL_BlendMode SdlRenderBackend::mode_for(Blend b) const {
  switch (b) {
    case Blend::Normal: return SDL_BLENDMODE_BLEND;
    case Blend::Add: return SDL_BLENDMODE_ADD;
    case Blend::Brighten: return brighten_ok_ ? brighten_ : SDL_BLENDMODE_ADD;
    case Blend::Multiply: return SDL_BLENDMODE_MOD;
  }
  return SDL_BLENDMODE_BLEND;
}

void SdlRenderBackend::draw(const Command& c) { draw(c, vertices_.data() + c.first, static_cast<int>(c.count)); }

void SdlRenderBackend::draw_in(Command& c, const SDL_Rect& r) {
  if (c.is_clear) {
    draw(c);
    return;
  }
  // Only the triangles that reach into the region: the rest would be clipped away anyway,
  // after costing the rasterizer their setting-up.
  const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
  const float x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
  const Vertex* v = vertices_.data() + c.first;
  if (!c.bounded) {
    Bounds b;
    bool odd = false;  // a vertex off every number line: its triangles go the long way
    for (std::size_t k = 0; k < c.count; ++k) {
      b.add(v[k]);
      odd |= !(v[k].x == v[k].x && v[k].y == v[k].y);
    }
    if (odd) b = Bounds{-1e30f, -1e30f, 1e30f, 1e30f};
    c.x0 = b.x0;
    c.y0 = b.y0;
    c.x1 = b.x1;
    c.y1 = b.y1;
    c.bounded = true;
  }
  if (c.x1 + kPad < x0 || c.x0 - kPad > x1 || c.y1 + kPad < y0 || c.y0 - kPad > y1) return;
  // A line of text drawn before, moved or not: from its kept picture.
  if (raster_ && c.image && c.blend == Blend::Normal && !c.no_kept_glyphs) {
    const Raster::Kept kept = raster_->kept_glyphs(v, static_cast<int>(c.count), c.image);
    if (kept == Raster::Kept::Drawn) return;
    c.no_kept_glyphs = kept == Raster::Kept::Never;
  }
  culled_.clear();
  for (std::size_t t = 0; t + 3 <= c.count; t += 3) {
    const Vertex* q = v + t;
    float minx = std::min({q[0].x, q[1].x, q[2].x}), maxx = std::max({q[0].x, q[1].x, q[2].x});
    float miny = std::min({q[0].y, q[1].y, q[2].y}), maxy = std::max({q[0].y, q[1].y, q[2].y});
    if (maxx + kPad < x0 || minx - kPad > x1 || maxy + kPad < y0 || miny - kPad > y1) continue;
    culled_.insert(culled_.end(), q, q + 3);
  }
  if (!culled_.empty()) draw(c, culled_.data(), static_cast<int>(culled_.size()));
}

void SdlRenderBackend::draw(const Command& c, const Vertex* v, int count) {
  if (raster_) {
    if (c.is_clear)
      raster_->fill(c.color.r, c.color.g, c.color.b);
    else
      raster_->triangles(v, count, c.image, c.blend);
    return;
  }
  if (c.is_clear) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, 255);
    SDL_Rect all{0, 0, kScreenWidth, kScreenHeight};
    SDL_RenderFillRect(renderer_, &all);
    return;
  }
  SDL_Texture* tex = nullptr;
  bool opaque = true;
  if (c.image) {
    Cached* cached = texture_for(*c.image);
    if (!cached) return;
    tex = cached->tex;
    opaque = cached->opaque;
  }
  SDL_BlendMode mode = mode_for(c.blend);
  // Opaque shapes and layers need no blending.
  if (opaque && mode == SDL_BLENDMODE_BLEND &&
      std::all_of(v, v + count, [](const Vertex& q) { return q.a == 255; }))
    mode = SDL_BLENDMODE_NONE;
  if (tex)
    SDL_SetTextureBlendMode(tex, mode);
  else
    SDL_SetRenderDrawBlendMode(renderer_, mode);
  constexpr int stride = sizeof(Vertex);
  // Vertex keeps SDL's layout for colour: four bytes r, g, b, a.
  static_assert(offsetof(Vertex, a) == offsetof(Vertex, r) + 3);
  if (count > 0)
    SDL_RenderGeometryRaw(renderer_, tex, &v[0].x, stride, reinterpret_cast<const SDL_Color*>(&v[0].r), stride,
                          tex ? &v[0].u : nullptr, stride, count, nullptr, 0, 0);
}

SdlRenderBackend::Cached* SdlRenderBackend::texture_for(const Image& img) {
  Cached& c = textures_[img.uid];
  if (c.tex && (c.w != img.w || c.h != img.h)) {
    SDL_DestroyTexture(c.tex);
    c.tex = nullptr;
  }
  if (!c.tex) {
    c.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.w, img.h);
    if (!c.tex) {
      textures_.erase(img.uid);
      return nullptr;
    }
    SDL_SetTextureScaleMode(c.tex, SDL_ScaleModeLinear);
    c.w = img.w;
    c.h = img.h;
    c.version = img.version + 1;  // forces the first upload
  }
  if (c.version != img.version) {
    SDL_Rect part{0, 0, img.w, img.h};
    if (c.version + 1 == img.version && img.changed_x1 > img.changed_x0 && img.changed_y1 > img.changed_y0) {
      part.x = std::clamp(img.changed_x0, 0, img.w);
      part.y = std::clamp(img.changed_y0, 0, img.h);
      part.w = std::clamp(img.changed_x1, 0, img.w) - part.x;
      part.h = std::clamp(img.changed_y1, 0, img.h) - part.y;
    }
    const std::uint32_t* from = img.px.data() + static_cast<std::size_t>(part.y) * img.w + part.x;
    if (part.w <= 0 || part.h <= 0) {
      // nothing to send
    } else {
      SDL_UpdateTexture(c.tex, &part, from, img.w * 4);
    }
    c.version = img.version;
    c.opaque = std::all_of(img.px.begin(), img.px.end(), [](std::uint32_t p) { return px_a(p) == 255; });
  }
  c.last_used = frame_;
  return &c;
}

void SdlRenderBackend::drop_unused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.last_used > kUnusedFrames) {
      SDL_DestroyTexture(it->second.tex);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace korv::platform
