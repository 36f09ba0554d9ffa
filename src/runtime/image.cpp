#include "runtime/image.h"

#include <atomic>

namespace korv {

Image Image::make(int w, int h, std::uint32_t fill) {
  static std::atomic<std::uint64_t> next_uid{1};
  Image img;
  img.w = w;
  img.h = h;
  // A clear image is value-initialised: zeroed as memory, not pixel by pixel.
  if (fill == 0)
    img.px.resize(static_cast<std::size_t>(w) * h);
  else
    img.px.assign(static_cast<std::size_t>(w) * h, fill);
  img.uid = next_uid++;
  return img;
}

const Glyph* Font::find(char32_t c) const {
  auto it = glyphs.find(c);
  if (it != glyphs.end()) return &it->second;
  // A character the font lacks shows as the replacement mark (or a question mark): seen,
  // so a name typed in another script is plainly not lost, and as wide as a letter.
  it = glyphs.find(U'\uFFFD');
  if (it == glyphs.end()) it = glyphs.find(U'?');
  return it != glyphs.end() ? &it->second : nullptr;
}

char32_t next_utf8(const std::string& s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra == 0) { ++i; return c; }
  if (extra < 0 || i + extra >= s.size()) { ++i; return 0xFFFD; }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}

void pop_utf8(std::string& s) {
  if (s.empty()) return;
  std::size_t n = s.size() - 1;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.erase(n);
}

}  // namespace korv
