// Art left to first use: painted once, whole, when first looked up, on any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/assets.h"

namespace korv {
namespace {

Sprite solid(const std::string& name, std::uint32_t colour, int size = 64) {
  Sprite s;
  s.name = name;
  s.w = s.h = size;
  s.sheet = Image::make(size, size, colour);
  return s;
}

TEST(AssetsFirstUse, PaintsAGroupWholeOnceOnItsFirstLookup) {
  Assets a;
  a.add_sprite(solid("spr_eager", rgba(1, 2, 3)));
  int painted = 0;
  a.add_on_first_use({"spr_a", "spr_b"}, {"fnt_late"}, [&painted](Assets& x) {
    ++painted;
    // A painter may read what start-up made and what its own group made so far.
    std::uint32_t base = x.sprite("spr_eager")->sheet.px[0];
    Sprite& first = x.add_sprite(solid("spr_a", base));
    x.add_sprite(solid("spr_b", x.sprite("spr_a") == &first ? rgba(9, 9, 9) : rgba(0, 0, 0)));
    Font f;
    f.name = "fnt_late";
    f.line_height = 17;
    x.add_font(std::move(f));
    x.add_sprite(solid("spr_undeclared", rgba(5, 5, 5)));
  });
  // Known before it is painted, and not painted for being asked after.
  EXPECT_TRUE(a.has_sprite("spr_a"));
  EXPECT_TRUE(a.has_font("fnt_late"));
  EXPECT_EQ(a.sprite_names(), (std::vector<std::string>{"spr_a", "spr_b", "spr_eager"}));
  EXPECT_EQ(painted, 0);

  const Sprite* b = a.sprite("spr_b");
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(b->sheet.px[0], rgba(9, 9, 9));
  EXPECT_EQ(a.sprite("spr_a")->sheet.px[0], rgba(1, 2, 3));
  EXPECT_EQ(a.font("fnt_late")->line_height, 17);
  EXPECT_EQ(a.sprite("spr_b"), b);  // the same place every time
  EXPECT_EQ(painted, 1);
  // A name the group did not declare is never found.
  EXPECT_FALSE(a.has_sprite("spr_undeclared"));
  EXPECT_EQ(a.sprite("spr_undeclared")->name, "missing");
}

// A screen left behind lets go of the groups only it looked up; the rest stay, and a group
// let go is painted again, in the same places, when next looked up.
TEST(AssetsFirstUse, LetsGoOfGroupsNotLookedUpSinceAPeriodBegan) {
  Assets a;
  int old_paints = 0, new_paints = 0;
  a.add_on_first_use({"spr_old"}, {"fnt_old"}, [&old_paints](Assets& x) {
    ++old_paints;
    x.add_sprite(solid("spr_old", rgba(4, 5, 6), 32));
    Font f;
    f.name = "fnt_old";
    f.line_height = 11;
    f.atlas = Image::make(8, 8, rgba(255, 255, 255));
    x.add_font(std::move(f));
  });
  a.add_on_first_use({"spr_new"}, {}, [&new_paints](Assets& x) {
    ++new_paints;
    x.add_sprite(solid("spr_new", rgba(1, 1, 1), 16));
  });
  const Sprite* old_one = a.sprite("spr_old");
  a.sprite("spr_new");
  EXPECT_EQ(a.art_groups_painted(), 2);

  const std::uint64_t period = a.art_clock();  // the next screen begins: it looks up only spr_new
  a.sprite("spr_new");
  a.let_go_of_art_unused_since(period);
  EXPECT_EQ(a.art_groups_painted(), 1);
  // What still points at it keeps its size but has no pixels to draw.
  EXPECT_TRUE(old_one->sheet.px.empty());
  EXPECT_EQ(old_one->w, 32);
  EXPECT_EQ(a.sprite("spr_new")->sheet.px.size(), 16u * 16u);

  EXPECT_EQ(a.sprite("spr_old"), old_one);
  EXPECT_EQ(old_paints, 2);
  EXPECT_EQ(old_one->sheet.px[0], rgba(4, 5, 6));
  EXPECT_EQ(a.font("fnt_old")->atlas.px.size(), 64u);
  EXPECT_EQ(new_paints, 1);
}

TEST(AssetsFirstUse, APainterMayUseAnotherGroup) {
  Assets a;
  a.add_on_first_use({"spr_inner"}, {}, [](Assets& x) { x.add_sprite(solid("spr_inner", rgba(7, 7, 7))); });
  a.add_on_first_use({"spr_outer"}, {}, [](Assets& x) {
    x.add_sprite(solid("spr_outer", x.sprite("spr_inner")->sheet.px[0]));
  });
  EXPECT_EQ(a.sprite("spr_outer")->sheet.px[0], rgba(7, 7, 7));
  EXPECT_EQ(a.sprite("spr_inner")->sheet.px[0], rgba(7, 7, 7));
}

// Sounds wait for their first lookup, one at a time; unlisted art for the first lookup that
// finds a name nowhere else, when every unlisted painter runs in order. make_ahead makes
// them (and kept groups) in the order they were left, one a call; kept things stay.
TEST(AssetsFirstUse, SoundsAndUnlistedArtAreMadeOnFirstLookupOrAhead) {
  Assets a;
  std::vector<std::string> made;
  auto sound = [&made](const char* name, std::size_t samples) {
    return [&made, name, samples] {
      made.push_back(name);
      Sound s;
      s.name = name;
      s.pcm.assign(samples, 7);
      return s;
    };
  };
  a.add_sound_on_first_use("snd_one", sound("snd_one", 44100));
  a.add_sound_on_first_use("snd_two", sound("snd_two", 100));
  a.add_unlisted_on_first_use([&made](Assets& x) {
    made.push_back("first");
    x.add_sprite(solid("spr_first", rgba(3, 3, 3)));
  });
  a.add_unlisted_on_first_use([&made](Assets& x) {
    made.push_back("second");
    // A later painter reads what the one before it made.
    x.add_sprite(solid("spr_second", x.sprite("spr_first")->sheet.px[0]));
  });
  a.add_on_first_use({}, {"fnt_kept"}, [&made](Assets& x) {
    made.push_back("fnt_kept");
    Font f;
    f.name = "fnt_kept";
    f.atlas = Image::make(4, 4, rgba(255, 255, 255));
    x.add_font(std::move(f));
  }, true);

  // Known, and their lengths not asked for, without making anything.
  EXPECT_TRUE(a.has_sound("snd_two"));
  EXPECT_FALSE(a.has_sound("snd_none"));
  EXPECT_EQ(a.sound_names(), (std::vector<std::string>{"snd_one", "snd_two"}));
  EXPECT_TRUE(made.empty());

  const Sound* two = a.sound("snd_two");
  EXPECT_EQ(two->pcm.size(), 100u);
  EXPECT_EQ(a.sound("snd_two"), two);
  EXPECT_EQ(a.sound("snd_none")->name, "missing");
  EXPECT_EQ(made, (std::vector<std::string>{"snd_two"}));

  // Ahead, in the order left: what is made already is passed over.
  EXPECT_TRUE(a.make_ahead());
  EXPECT_EQ(made.back(), "snd_one");
  EXPECT_TRUE(a.make_ahead());
  EXPECT_EQ(made.back(), "first");
  // A lookup of a name found nowhere else runs the unlisted painters left.
  EXPECT_EQ(a.sprite("spr_second")->sheet.px[0], rgba(3, 3, 3));
  EXPECT_EQ(made.back(), "second");
  EXPECT_TRUE(a.make_ahead());
  EXPECT_EQ(made.back(), "fnt_kept");
  EXPECT_FALSE(a.make_ahead());
  EXPECT_EQ(made.size(), 5u);
  EXPECT_EQ(a.sprite("spr_nowhere")->name, "missing");
  EXPECT_EQ(made.size(), 5u);

  // A screen left behind keeps them all.
  const std::uint64_t period = a.art_clock();
  a.let_go_of_art_unused_since(period + 1);
  EXPECT_EQ(a.font("fnt_kept")->atlas.px.size(), 16u);
  EXPECT_EQ(a.sound("snd_one")->pcm.size(), 44100u);
  EXPECT_EQ(made.size(), 5u);
}

// Unlisted art answers what is there as soon as it is asked.
TEST(AssetsFirstUse, AskingForUnlistedNamesPaintsThem) {
  Assets a;
  int paints = 0;
  a.add_sprite(solid("spr_eager", rgba(1, 1, 1)));
  a.add_unlisted_on_first_use([&paints](Assets& x) {
    ++paints;
    x.add_sprite(solid("spr_late", rgba(2, 2, 2)));
  });
  EXPECT_TRUE(a.has_sprite("spr_eager"));
  EXPECT_EQ(paints, 0);
  EXPECT_TRUE(a.has_sprite("spr_late"));
  EXPECT_EQ(a.sprite_names(), (std::vector<std::string>{"spr_eager", "spr_late"}));
  EXPECT_EQ(paints, 1);
}

// Games on several threads share one Assets: a group is painted once, and every thread
// gets the same, complete sprite.
TEST(AssetsFirstUse, ThreadsLookingUpAtOnceSeeEachGroupPaintedOnce) {
  Assets a;
  constexpr int kGroups = 4;
  std::atomic<int> paints[kGroups] = {};
  for (int g = 0; g < kGroups; ++g) {
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k) names.push_back("spr_" + std::to_string(g) + "_" + std::to_string(k));
    a.add_on_first_use(names, {}, [g, names, &paints](Assets& x) {
      ++paints[g];
      for (const std::string& n : names) {
        // Slow enough that the other threads arrive while it paints.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        x.add_sprite(solid(n, rgba(static_cast<std::uint8_t>(g), 200, 100), 128));
      }
    });
  }
  const std::vector<std::string> names = a.sprite_names();
  constexpr int kThreads = 8;
  std::vector<std::vector<const Sprite*>> seen(kThreads);
  std::vector<int> wrong(kThreads, 0);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (std::size_t i = 0; i < names.size(); ++i) {
        // Each thread walks the names from a different place.
        const std::string& n = names[(i + static_cast<std::size_t>(t) * 5) % names.size()];
        const Sprite* s = a.sprite(n);
        seen[static_cast<std::size_t>(t)].push_back(s);
        int g = n[4] - '0';
        bool whole = s->name == n && s->sheet.px.size() == 128u * 128u;
        for (std::uint32_t p : s->sheet.px) whole = whole && p == rgba(static_cast<std::uint8_t>(g), 200, 100);
        if (!whole) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  go = true;
  for (auto& th : threads) th.join();
  for (int g = 0; g < kGroups; ++g) EXPECT_EQ(paints[g], 1) << "group " << g;
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
  for (const std::string& n : names) {
    const Sprite* s = a.sprite(n);
    for (const auto& v : seen)
      EXPECT_NE(std::find(v.begin(), v.end(), s), v.end()) << n;
  }
}

// Names are found again quickly, yet always in the assets asked: several with the same
// names, one moved into another, one made where another was let go, and a name asked for
// before its art was added.
TEST(AssetsFirstUse, EachAssetsAnswersWithItsOwnArt) {
  auto make = [](std::uint32_t colour) {
    Assets a;
    a.add_sprite(solid("spr_same", colour));
    a.add_on_first_use({"spr_late"}, {}, [colour](Assets& x) { x.add_sprite(solid("spr_late", colour)); });
    return a;
  };
  Assets one = make(rgba(1, 0, 0)), two = make(rgba(2, 0, 0));
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(one.sprite("spr_same")->sheet.px[0], rgba(1, 0, 0));
    EXPECT_EQ(two.sprite("spr_same")->sheet.px[0], rgba(2, 0, 0));
    EXPECT_EQ(one.sprite("spr_late")->sheet.px[0], rgba(1, 0, 0));
    EXPECT_EQ(two.sprite("spr_late")->sheet.px[0], rgba(2, 0, 0));
  }
  Assets moved = std::move(one);
  EXPECT_EQ(moved.sprite("spr_same")->sheet.px[0], rgba(1, 0, 0));
  one = make(rgba(3, 0, 0));
  EXPECT_EQ(one.sprite("spr_same")->sheet.px[0], rgba(3, 0, 0));
  EXPECT_EQ(one.sprite("spr_late")->sheet.px[0], rgba(3, 0, 0));
  {
    auto gone = std::make_unique<Assets>(make(rgba(4, 0, 0)));
    EXPECT_EQ(gone->sprite("spr_same")->sheet.px[0], rgba(4, 0, 0));
  }
  auto next = std::make_unique<Assets>(make(rgba(5, 0, 0)));
  EXPECT_EQ(next->sprite("spr_same")->sheet.px[0], rgba(5, 0, 0));

  EXPECT_EQ(two.sprite("spr_added")->name, "missing");
  two.add_sprite(solid("spr_added", rgba(6, 0, 0)));
  EXPECT_EQ(two.sprite("spr_added")->sheet.px[0], rgba(6, 0, 0));
  // A thread of its own finds the same art.
  const Sprite* there = nullptr;
  std::thread([&] { there = two.sprite("spr_late"); }).join();
  EXPECT_EQ(there, two.sprite("spr_late"));
}

}  // namespace
}  // namespace korv
