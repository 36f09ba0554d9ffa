// Letting go of the art of screens left behind, and holding it while a match is caught up.
#include <gtest/gtest.h>

#include "platform/art_release.h"
#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace korv {
namespace {

// Two screens, each looking up art of its own every frame.
struct Looker : Instance {
  std::string name;
  void on_draw() override { assets().sprite(name); }
};

struct TwoScreens {
  TwoScreens() {
    for (const char* n : {"spr_one", "spr_two"})
      assets.add_on_first_use({n}, {}, [n](Assets& a) {
        Sprite s;
        s.name = n;
        s.w = s.h = 8;
        s.sheet = Image::make(8, 8, rgba(1, 2, 3));
        a.add_sprite(std::move(s));
      });
    game = std::make_unique<Game>(Backends{&assets, &canvas, &audio, &input}, 1);
    for (const char* n : {"one", "two"})
      game->add_screen(n, [n](Game& g) { g.create<Looker>(0, 0)->name = std::string("spr_") + n; });
    game->start("one");
    release = platform::ArtRelease(*game);
  }
  // One frame as the main loop plays it; `to` is the screen to go to at its end.
  void frame(const char* to = nullptr) {
    release.before_frame();
    if (to) game->goto_screen(to);
    game->frame();
    game->draw();
    release.after_draw();
  }
  Assets assets;
  NullBackend backend;
  Canvas canvas{backend};
  RecordingAudio audio;
  ScriptedInput input;
  std::unique_ptr<Game> game;
  platform::ArtRelease release;
};

TEST(ArtRelease, LetsGoOfTheScreenLeftUnlessHeld) {
  TwoScreens t;
  t.frame();
  t.frame("two");
  t.frame();
  EXPECT_EQ(t.assets.art_groups_painted(), 1);  // only the second screen's

  // Caught up, the screens come round again and again: each is painted once.
  t.release.hold(true);
  t.frame("one");
  t.frame("two");
  t.frame("one");
  t.frame();
  EXPECT_EQ(t.assets.art_groups_painted(), 2);
  // Let go of once the catch-up is over and the screen changes.
  t.release.hold(false);
  t.frame("two");
  t.frame();
  EXPECT_EQ(t.assets.art_groups_painted(), 1);
}

}  // namespace
}  // namespace korv
