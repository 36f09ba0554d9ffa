#include "platform/font_raster.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <vector>

namespace korv::platform {

namespace {

// The characters every font carries beyond ASCII and Latin-1: the keyboard's symbol
// pages, typographic punctuation, currency signs, Turkish letters, arrows and a few marks.
constexpr char32_t kExtraChars[] = {
    U'•', U'√', U'π', U'™', U'€', U'₺', U'–', U'—', U'‘', U'’', U'‚', U'“', U'”', U'„', U'†', U'‡', U'…', U'‰',
    U'‹', U'›', U'Œ', U'œ', U'Š', U'š', U'Ž', U'ž', U'Ÿ', U'ƒ', U'ˆ', U'˜', U'Ğ', U'ğ', U'İ', U'ı', U'Ş', U'ş',
    U'∞', U'≠', U'≈', U'≤', U'≥', U'←', U'↑', U'→', U'↓', U'★', U'☆', U'♥', U'♦', U'♣', U'♠', U'✓', U'✗', U'♪',
    U'\uFFFD'};

std::vector<char32_t> wanted_chars() {
  std::vector<char32_t> v;
  for (char32_t c = 0x20; c < 0x7F; ++c) v.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) v.push_back(c);
  v.insert(v.end(), std::begin(kExtraChars), std::end(kExtraChars));
  return v;
}

// The letters a name may be typed in beyond those: Latin Extended-A, Greek and Cyrillic
// (the embedded faces keep these).
std::vector<char32_t> name_letters() {
  std::vector<char32_t> v;
  for (char32_t c = 0x100; c <= 0x17F; ++c) v.push_back(c);
  for (char32_t c = 0x386; c <= 0x3CE; ++c) v.push_back(c);
  for (char32_t c = 0x400; c <= 0x45F; ++c) v.push_back(c);
  return v;
}

struct Rendered {
  char32_t c;
  Glyph g;
  std::vector<std::uint8_t> alpha;  // g.w * g.h coverage values
};

// One glyph, trimmed to its ink. SDL_ttf draws a glyph with the line's top at row 0 and the
// pen at column -min(minx, 0).
bool render_glyph(TTF_Font* font, char32_t c, Rendered& out) {
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (!TTF_GlyphIsProvided32(font, c) || TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv) != 0)
    return false;
  out.c = c;
  out.g = Glyph{};
  out.g.advance = adv;
  out.alpha.clear();
  SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
  if (!raw) return true;  // a blank glyph such as the space
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return true;
  auto a_at = [s](int x, int y) { return static_cast<const std::uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
  int l = s->w, t = s->h, r = -1, b = -1;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (a_at(x, y)) { l = std::min(l, x); r = std::max(r, x); t = std::min(t, y); b = std::max(b, y); }
  if (r >= l) {
    out.g.w = r - l + 1;
    out.g.h = b - t + 1;
    out.g.xoff = l + std::min(minx, 0);
    out.g.yoff = t;
    out.alpha.resize(static_cast<std::size_t>(out.g.w) * out.g.h);
    for (int y = 0; y < out.g.h; ++y)
      for (int x = 0; x < out.g.w; ++x) out.alpha[static_cast<std::size_t>(y) * out.g.w + x] = a_at(l + x, t + y);
  }
  SDL_FreeSurface(s);
  return true;
}

// Shelf packing, tallest first, one pixel apart so filtering never bleeds; the glyphs'
// places are set, and the atlas made.
Image pack(std::vector<Rendered>& glyphs, int page) {
  constexpr int kAtlasWidth = 512;
  std::vector<std::size_t> order(glyphs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return glyphs[a].g.h > glyphs[b].g.h; });
  int x = 1, y = 1, shelf = 0;
  for (std::size_t i : order) {
    Glyph& g = glyphs[i].g;
    g.page = page;
    if (g.w == 0) continue;
    if (x + g.w + 1 > kAtlasWidth) { x = 1; y += shelf + 1; shelf = 0; }
    g.x = x;
    g.y = y;
    x += g.w + 1;
    shelf = std::max(shelf, g.h);
  }
  Image atlas = Image::make(kAtlasWidth, y + shelf + 1, rgba(255, 255, 255, 0));
  for (const Rendered& gr : glyphs)
    for (int gy = 0; gy < gr.g.h; ++gy)
      for (int gx = 0; gx < gr.g.w; ++gx)
        atlas.at(gr.g.x + gx, gr.g.y + gy) = rgba(255, 255, 255, gr.alpha[static_cast<std::size_t>(gy) * gr.g.w + gx]);
  return atlas;
}

}  // namespace

Font rasterize_font(const std::uint8_t* data, std::size_t size, int pt, const std::string& name, bool with_names) {
  Font font;
  font.name = name;
  bool own_init = !TTF_WasInit();
  if (own_init && TTF_Init() != 0) return font;
  TTF_Font* face = TTF_OpenFontRW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, pt);
  if (face) {
    font.line_height = TTF_FontLineSkip(face);
    font.ascent = TTF_FontAscent(face);
    std::vector<Rendered> glyphs, letters;
    Rendered r;
    const std::vector<char32_t> wanted = wanted_chars();
    for (char32_t c : wanted)
      if (render_glyph(face, c, r)) glyphs.push_back(r);
    if (with_names)
      for (char32_t c : name_letters())
        if (std::find(wanted.begin(), wanted.end(), c) == wanted.end() && render_glyph(face, c, r))
          letters.push_back(r);
    TTF_CloseFont(face);
    // The names' letters have an atlas of their own, so the game's own glyphs lie where
    // they would without them.
    font.atlas = pack(glyphs, 0);
    if (!letters.empty()) font.letters = pack(letters, 1);
    for (const Rendered& gr : glyphs) font.glyphs[gr.c] = gr.g;
    for (const Rendered& gr : letters) font.glyphs[gr.c] = gr.g;
  }
  if (own_init) TTF_Quit();
  return font;
}

}  // namespace korv::platform
