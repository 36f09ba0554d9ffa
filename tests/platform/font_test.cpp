// The game's fonts: rasterized from the faces embedded in the binary, which are cut down to
// the characters the game can show.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font_raster.h"
#include "platform/software_target.h"
#include "runtime/canvas.h"

namespace korv::art {
struct EmbeddedFont {
  const char* name;
  const std::uint8_t* data;
  std::size_t size;
};
extern const EmbeddedFont kEmbeddedFonts[];
extern const int kEmbeddedFontCount;
}  // namespace korv::art

namespace korv::platform {
namespace {

std::vector<std::uint8_t> whole_face(const std::string& name) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name + ".ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A face cut down draws every character the game asks of it exactly as the whole face
// does: the same glyphs, metrics and pixels, names' letters included.
TEST(Fonts, TheEmbeddedFacesDrawAsTheWholeOnes) {
  ASSERT_EQ(art::kEmbeddedFontCount, 3);
  for (int i = 0; i < art::kEmbeddedFontCount; ++i) {
    const art::EmbeddedFont& cut = art::kEmbeddedFonts[i];
    const std::vector<std::uint8_t> whole = whole_face(cut.name);
    ASSERT_FALSE(whole.empty()) << cut.name;
    EXPECT_LT(cut.size * 4, whole.size()) << cut.name << " is hardly cut down";
    for (int pt : {11, 19}) {
      const Font a = rasterize_font(cut.data, cut.size, pt, "cut", true);
      const Font b = rasterize_font(whole.data(), whole.size(), pt, "whole", true);
      ASSERT_GT(a.glyphs.size(), 500u) << cut.name;  // Latin, Greek, Cyrillic and the symbols
      ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << cut.name;
      EXPECT_EQ(a.line_height, b.line_height);
      for (const auto& [c, g] : b.glyphs) {
        ASSERT_TRUE(a.glyphs.count(c)) << cut.name << " lacks U+" << std::hex << static_cast<unsigned>(c);
        const Glyph& h = a.glyphs.at(c);
        ASSERT_TRUE(h.w == g.w && h.h == g.h && h.xoff == g.xoff && h.yoff == g.yoff && h.advance == g.advance)
            << cut.name << " U+" << std::hex << static_cast<unsigned>(c);
        for (int y = 0; y < g.h; ++y)
          for (int x = 0; x < g.w; ++x)
            ASSERT_EQ(a.atlas_of(h).at(h.x + x, h.y + y), b.atlas_of(g).at(g.x + x, g.y + y)) << cut.name;
      }
    }
  }
}

// A character no font carries (Chinese, an emoji) shows as a placeholder as wide as a
// letter, beside the letters it does carry; nothing is lost or crashes.
TEST(Fonts, ACharacterOutsideThemShowsAPlaceholder) {
  const art::EmbeddedFont& face = art::kEmbeddedFonts[0];
  const Font font = rasterize_font(face.data, face.size, 14, "test", true);
  SoftwareTarget target;
  Canvas c(target.backend());
  c.begin_frame();
  c.clear(c_black);
  c.set_font(&font);
  const std::string cyrillic = "\xD0\x96", chinese = "\xE4\xB8\xAD", emoji = "\xF0\x9F\x98\x80";
  const double one = c.text_width(cyrillic), mark = c.text_width(chinese);
  EXPECT_GT(one, 0);
  EXPECT_GT(mark, 0);
  EXPECT_EQ(c.text_width(emoji), mark);
  EXPECT_EQ(c.text_width(cyrillic + chinese + emoji), one + 2 * mark);
  c.set_color(c_white);
  c.text(100, 100, chinese);
  c.end_frame();
  int lit = 0;
  for (int y = 95; y < 130; ++y)
    for (int x = 95; x < 100 + static_cast<int>(mark) + 2; ++x) lit += px_r(target.pixel(x, y)) > 100;
  EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace korv::platform
