#include "runtime/text_runs.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/canvas.h"

namespace korv {

namespace {

constexpr std::size_t kSets = 512;
// A run not drawn for this many frames lets go of its vertices.
constexpr long kUnusedFrames = 300;
// At most this many of a frame's lookups are remembered in order (a canvas drawing texts
// without ever starting a frame stops remembering there).
constexpr std::size_t kOrderKept = 4096;

// Folds v into h so that every bit of either moves the low bits the sets are picked by
// (a double's differences often lie in its high bits only).
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h = (h ^ v) * 0xff51afd7ed558ccdull;
  return h ^ (h >> 29);
}

std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

}  // namespace

bool TextRuns::Key::operator==(const Key& o) const {
  return bits(x) == bits(o.x) && bits(y) == bits(o.y) && same_shape(o);
}

bool TextRuns::Key::same_shape(const Key& o) const {
  auto same = [](double a, double b) { return bits(a) == bits(b); };
  return atlas == o.atlas && letters == o.letters && same(alpha, o.alpha) && same(xscale, o.xscale) &&
         same(yscale, o.yscale) && same(angle, o.angle) && same(sep, o.sep) && same(wrap, o.wrap) &&
         same(view_x, o.view_x) && same(view_y, o.view_y) && same(view_roll, o.view_roll) &&
         corners[0] == o.corners[0] && corners[1] == o.corners[1] && corners[2] == o.corners[2] &&
         corners[3] == o.corners[3] && halign == o.halign && valign == o.valign && text == o.text;
}

std::uint64_t TextRuns::Key::hash() const { return mix(mix(shape_hash(), bits(x)), bits(y)); }

std::uint64_t TextRuns::Key::shape_hash() const {
  std::uint64_t h = mix(atlas, letters);
  for (double d : {alpha, xscale, yscale, angle, sep, wrap, view_x, view_y, view_roll}) h = mix(h, bits(d));
  for (const Color& c : corners) h = mix(h, c.r | (c.g << 8) | (c.b << 16));
  h = mix(h, halign | (valign << 8));
  for (std::size_t i = 0; i < text.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, std::min<std::size_t>(8, text.size() - i));
    h = mix(h, w);
  }
  return mix(h, text.size());
}

TextRuns::TextRuns() = default;
TextRuns::~TextRuns() = default;

TextRuns::Run& TextRuns::lookup(const Key& key, long frame, bool& kept) {
  if (slots_.empty()) slots_.resize(2 * kSets);  // a Canvas that draws no text holds none
  // A key is held by at most one slot, so the run found here is the one the hash finds.
  const std::size_t n = next_order_.size();
  if (n < order_.size()) {
    Run& r = slots_[order_[n]];
    if (r.used >= 0 && r.key == key) {
      r.used = frame;
      kept = true;
      if (n < kOrderKept) next_order_.push_back(order_[n]);
      return r;
    }
  }
  const std::size_t set = 2 * (key.hash() % kSets);
  for (std::size_t k = set; k < set + 2; ++k) {
    Run& r = slots_[k];
    if (r.used >= 0 && r.key == key) {
      r.used = frame;
      kept = true;
      if (n < kOrderKept) next_order_.push_back(static_cast<std::uint32_t>(k));
      return r;
    }
  }
  kept = false;
  const std::size_t k = slots_[set].used <= slots_[set + 1].used ? set : set + 1;
  if (n < kOrderKept) next_order_.push_back(static_cast<std::uint32_t>(k));
  Run& r = slots_[k];
  r.key = key;
  r.used = frame;
  // Unique among every canvas's runs, whatever thread draws them.
  static std::atomic<std::uint64_t> stamps{0};
  r.stamp = ++stamps;
  return r;
}

const TextRuns::Shape* TextRuns::shape(const Key& key, long frame) {
  if (shapes_.empty()) return nullptr;
  Shape& s = shapes_[key.shape_hash() % kSets];
  if (s.run.used < 0 || !s.run.key.same_shape(key)) return nullptr;
  s.run.used = frame;
  return &s;
}

void TextRuns::keep_shape(const Run& run, const std::vector<double>& offsets, long frame) {
  if (shapes_.empty()) shapes_.resize(kSets);
  Shape& s = shapes_[run.key.shape_hash() % kSets];
  s.run.key = run.key;
  s.run.vertices = run.vertices;
  s.run.pages = run.pages;
  s.run.used = frame;
  s.offsets = offsets;
}

void TextRuns::end_frame(long frame) {
  order_.swap(next_order_);
  next_order_.clear();
  if (frame % kUnusedFrames != 0) return;
  for (Run& r : slots_)
    if (r.used >= 0 && frame - r.used > kUnusedFrames) r = Run{};
  for (Shape& s : shapes_)
    if (s.run.used >= 0 && frame - s.run.used > kUnusedFrames) s = Shape{};
}

}  // namespace korv
