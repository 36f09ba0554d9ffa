// Pixel images, sprites and fonts: the art the Canvas draws. All of it is made in code at
// start-up (art/) and shared read-only between games, so several games may run at once.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace korv {

// An RGBA image (bytes R, G, B, A in memory; straight, not premultiplied, alpha).
// `version` grows whenever the pixels change, so a backend knows to upload it again.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // w * h pixels, row-major
  std::uint64_t uid = 0;          // unique per image, set by make()
  std::uint32_t version = 0;

  static Image make(int w, int h, std::uint32_t fill = 0);
  std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
  std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
  void touch() { touch(0, 0, w, h); }
  // Only the pixels in [x0, x1) x [y0, y1) changed: a backend may upload and redraw just them.
  void touch(int x0, int y0, int x1, int y1) {
    ++version;
    changed_x0 = x0;
    changed_y0 = y0;
    changed_x1 = x1;
    changed_y1 = y1;
  }
  int changed_x0 = 0, changed_y0 = 0, changed_x1 = 0, changed_y1 = 0;  // the last touch's region
};

// Packs and unpacks a pixel of an Image.
constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(a) << 24);
}
constexpr std::uint8_t px_r(std::uint32_t p) { return p & 0xff; }
constexpr std::uint8_t px_g(std::uint32_t p) { return (p >> 8) & 0xff; }
constexpr std::uint8_t px_b(std::uint32_t p) { return (p >> 16) & 0xff; }
constexpr std::uint8_t px_a(std::uint32_t p) { return (p >> 24) & 0xff; }

// A sprite: frames of equal size side by side in one sheet, an origin (the point drawn at
// an instance's x, y) and a collision box in frame pixels (left, top, right, bottom; inclusive).
struct Sprite {
  std::string name;
  int w = 0, h = 0;       // size of one frame
  int frames = 1;
  double xorig = 0, yorig = 0;
  int bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
  Image sheet;            // frames * w by h
};

// A font: glyphs cut out of one atlas image. Built from a TrueType face or from a strip
// sprite whose frames are the glyphs of `chars`.
struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // rectangle in the atlas
  int xoff = 0, yoff = 0;          // from the pen position (top of the line) to the rectangle
  int advance = 0;
  int page = 0;                    // 0: in `atlas`, 1: in `letters`
};
struct Font {
  std::string name;
  Image atlas;
  Image letters;  // the letters only names need (other scripts), kept apart from the game's own
  const Image& atlas_of(const Glyph& g) const { return g.page ? letters : atlas; }
  std::unordered_map<char32_t, Glyph> glyphs;
  int line_height = 0;
  int ascent = 0;
  // The glyph of c; for a character the font lacks, its placeholder (null if none).
  const Glyph* find(char32_t c) const;
};

// Decodes the next UTF-8 code point of s at i and advances i; malformed bytes give U+FFFD.
char32_t next_utf8(const std::string& s, std::size_t& i);
// Removes the last UTF-8 character of s (the typed-text buffer's backspace).
void pop_utf8(std::string& s);

}  // namespace korv
