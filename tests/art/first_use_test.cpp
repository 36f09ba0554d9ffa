// The art left to first use is the art start-up would have painted, and games on several
// threads may ask for it at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "art/art.h"
#include "platform/font_raster.h"

namespace korv::art {
namespace {

// Everything painted at once, the way start-up did before groups waited for first use.
const Assets& painted_at_once() {
  static const Assets a = [] {
    Assets x;
    build_fonts(x, platform::rasterize_font);
    paint_start_sprites(x);
    for (const ArtGroup& g : groups_on_first_use()) g.paint(x);
    return x;
  }();
  return a;
}

void expect_same_sprite(const Sprite& got, const Sprite& want) {
  SCOPED_TRACE(want.name);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.w, want.w);
  EXPECT_EQ(got.h, want.h);
  EXPECT_EQ(got.frames, want.frames);
  EXPECT_EQ(got.xorig, want.xorig);
  EXPECT_EQ(got.yorig, want.yorig);
  EXPECT_EQ(got.bbox_left, want.bbox_left);
  EXPECT_EQ(got.bbox_top, want.bbox_top);
  EXPECT_EQ(got.bbox_right, want.bbox_right);
  EXPECT_EQ(got.bbox_bottom, want.bbox_bottom);
  EXPECT_TRUE(got.sheet.px == want.sheet.px);
}

TEST(ArtFirstUse, GroupsDeclareWhatTheyPaintAndPaintWhatStartUpWould) {
  const Assets& want = painted_at_once();
  Assets got;
  build_all(got, platform::rasterize_font);
  // The names known before any group is painted are the names painting makes.
  EXPECT_EQ(got.sprite_names(), want.sprite_names());
  std::set<std::string> declared;
  for (const ArtGroup& g : groups_on_first_use()) {
    for (const std::string& n : g.sprites) EXPECT_TRUE(declared.insert(n).second) << n << " in two groups";
    for (const std::string& f : g.fonts) {
      EXPECT_TRUE(got.has_font(f)) << f;
      const Font* a = got.font(f);
      const Font* b = want.font(f);
      EXPECT_EQ(a->name, f);
      EXPECT_EQ(a->glyphs.size(), b->glyphs.size());
      EXPECT_EQ(a->line_height, b->line_height);
      EXPECT_TRUE(a->atlas.px == b->atlas.px) << f;
    }
  }
  // Several threads ask for everything at once, each from a different place in the list.
  // The fonts some groups read are made here first: SDL keeps a little for each thread
  // that has it draw a glyph, which a thread of the test's own never hands back.
  for (const char* f : {"create", "fntSmall", "fnt_2", "fnt_store", "fnt_font1", "fnt_menu", "fntBold", "fntNormal",
                        "font1", "fnt_damage", "fnt_code"})
    got.font(f);
  const std::vector<std::string> names = want.sprite_names();
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (std::size_t i = 0; i < names.size(); ++i) got.sprite(names[(i * 7 + static_cast<std::size_t>(t) * 29) % names.size()]);
    });
  go = true;
  for (auto& th : threads) th.join();
  for (const std::string& n : names) expect_same_sprite(*got.sprite(n), *want.sprite(n));
}

// Start-up makes nothing; each font and sound made when first asked for is the one made
// all at once, bit for bit, whatever the order of asking.
TEST(ArtFirstUse, FontsAndSoundsMadeOnFirstUseAreTheOnesMadeAtOnce) {
  Assets want;
  build_fonts(want, platform::rasterize_font);
  synth_sounds(want);
  Assets got;
  build_all(got, platform::rasterize_font);
  EXPECT_EQ(got.sound_names(), want.sound_names());
  std::vector<std::string> sounds = want.sound_names();
  std::reverse(sounds.begin(), sounds.end());
  for (const std::string& n : sounds) {
    const Sound* a = got.sound(n);
    const Sound* b = want.sound(n);
    EXPECT_EQ(a->name, n);
    EXPECT_EQ(a->music, b->music) << n;
    EXPECT_TRUE(a->pcm == b->pcm) << n;
  }
  for (const char* f : {"fnt_code", "create", "fntSmall", "fnt_menu", "fntNormal"}) {
    const Font* a = got.font(f);
    const Font* b = want.font(f);
    EXPECT_EQ(a->name, f);
    EXPECT_EQ(a->glyphs.size(), b->glyphs.size()) << f;
    EXPECT_EQ(a->line_height, b->line_height) << f;
    EXPECT_EQ(a->ascent, b->ascent) << f;
    EXPECT_TRUE(a->atlas.px == b->atlas.px) << f;
  }
  // What is left is made ahead, every bit of it, and then nothing is.
  int ahead = 0;
  while (got.make_ahead()) ++ahead;
  EXPECT_GT(ahead, 0);
  EXPECT_TRUE(got.font("fnt_store")->atlas.px == want.font("fnt_store")->atlas.px);
}

}  // namespace
}  // namespace korv::art
