// Letting go of the art of screens left behind, and holding it while a match is caught up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

// Draws nothing; counts what it is handed ahead of the screens to come.
struct AheadHeard final : RenderBackend {
  void clear(Color) override {}
  void triangles(const Vertex*, int, const Image*, Blend) override {}
  void begin_ahead() override { ++begun; }
  void ahead(const Vertex*, int count, const Image*, Blend) override { triangles_ahead += count / 3; }
  bool work_ahead(double) override { return ++worked, false; }
  int begun = 0, triangles_ahead = 0, worked = 0;
};

struct TwoScreens {
  TwoScreens() {
    for (const char* n : {"spr_one", "spr_two"})
      assets.add_on_first_use({n}, {}, [this, n](Assets& a) {
        if (std::this_thread::get_id() != main) ++painted_elsewhere;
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
  // The time between frames, as the main loop spends it, until `done` holds (5 s at most).
  template <class Done>
  bool between_frames_until(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      release.make_ahead(16);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  std::thread::id main = std::this_thread::get_id();
  std::atomic<int> painted_elsewhere{0};
  Assets assets;
  AheadHeard backend;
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

TEST(ArtRelease, PaintsTheNextScreensArtAheadOnAThreadOfItsOwn) {
  TwoScreens t;
  t.game->set_art_next("one", {"spr_two"});
  t.game->set_art_next("two", {"spr_one"});
  // Nothing is made ahead before a frame has been shown.
  EXPECT_FALSE(t.release.make_ahead(16));
  t.frame();
  EXPECT_FALSE(t.release.make_ahead(16));  // the painter makes it: the loop may sleep
  ASSERT_TRUE(t.between_frames_until([&t] { return t.assets.art_groups_painted() == 2; }));
  EXPECT_EQ(t.painted_elsewhere, 1);

  // The second screen opens on its art made ahead, and the first screen's stays, as the
  // second leads back to it: neither screen paints its own art.
  t.frame("two");
  t.frame("one");
  t.frame();
  EXPECT_EQ(t.assets.art_groups_painted(), 2);
  EXPECT_EQ(t.painted_elsewhere, 1);

  // A screen that leads nowhere lets go of the rest as before.
  t.game->set_art_next("two", {});
  t.frame("two");
  t.frame();
  EXPECT_EQ(t.assets.art_groups_painted(), 1);
}

TEST(ArtRelease, HandsTheWindowWhatTheNextScreensDrawOnceTheirArtIsMade) {
  TwoScreens t;
  t.game->set_art_next("one", {"spr_two"});
  t.game->set_drawn_next("one", [&t](Canvas& c) { c.sprite(t.assets.sprite("spr_two"), 0, 0, 0); });
  t.frame();
  // Looked at once the painter has made its art, so the lookup paints nothing here.
  ASSERT_TRUE(t.between_frames_until([&t] { return t.backend.begun > 0; }));
  ASSERT_EQ(t.backend.begun, 1);
  EXPECT_EQ(t.backend.triangles_ahead, 2);  // the sprite's quad
  EXPECT_EQ(t.painted_elsewhere, 1);
  // The window's work ahead goes in the time left before a frame, none when little is.
  const int worked = t.backend.worked;
  t.release.make_ahead(1);
  EXPECT_EQ(t.backend.worked, worked);
  t.release.make_ahead(16);
  EXPECT_EQ(t.backend.worked, worked + 1);

  // What was handed stops as the screen changes, before the painter paints the next
  // screen's art; a screen that draws nothing ahead then hands nothing: what was made for
  // the last may go.
  t.frame("two");
  EXPECT_EQ(t.backend.begun, 2);
  EXPECT_TRUE(t.between_frames_until([&t] { return t.backend.begun == 3; }));
  EXPECT_EQ(t.backend.triangles_ahead, 2);
}

}  // namespace
}  // namespace korv
