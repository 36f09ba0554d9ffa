// The remembered settings' store: its text both ways, texts it will not take, values that
// fall back one key at a time, and writing out once a change has settled.
#include <gtest/gtest.h>

#include "runtime/settings.h"

namespace korv {
namespace {

SettingsStore store() {
  SettingsStore s;
  s.define({number_key("volume", 0, 100, 100), choice_key("rounds", {3, 5, 10}, 10), text_key("name", 5, "Ann"),
            word_key("colour", {"navy", "red"}, "navy")});
  return s;
}

TEST(SettingsStore, TextRoundTripKeepsEveryValueAndKeysItDoesNotKnow) {
  SettingsStore a = store();
  EXPECT_TRUE(a.set("volume", 7L));
  EXPECT_TRUE(a.set("rounds", 3L));
  EXPECT_TRUE(a.set("name", std::string(" é Z ")));  // spaces at both ends, and UTF-8
  EXPECT_TRUE(a.set("colour", std::string("red")));
  std::string text = a.write();
  // A newer build's key in the text: kept, and written back as it came.
  text.insert(text.find("end\n"), "opponent person\n");

  SettingsStore b = store();
  std::string problem;
  std::vector<std::string> fallbacks;
  ASSERT_TRUE(b.read(text, problem, fallbacks)) << problem;
  EXPECT_TRUE(fallbacks.empty());
  EXPECT_EQ(b.number("volume"), 7);
  EXPECT_EQ(b.number("rounds"), 3);
  EXPECT_EQ(b.text("name"), " é Z ");
  EXPECT_EQ(b.text("colour"), "red");
  EXPECT_NE(b.write().find("\nopponent person\nend\n"), std::string::npos) << b.write();
}

TEST(SettingsStore, RefusesValuesTheKeyDoesNotAllow) {
  SettingsStore s = store();
  EXPECT_FALSE(s.set("volume", 101L));
  EXPECT_FALSE(s.set("volume", -1L));
  EXPECT_FALSE(s.set("rounds", 4L));
  EXPECT_TRUE(s.set("name", std::string("Sixty")));  // five characters: the most
  EXPECT_FALSE(s.set("name", std::string("Sixty1")));
  EXPECT_FALSE(s.set("name", std::string("a\tb")));
  EXPECT_FALSE(s.set("name", std::string("\xff")));
  EXPECT_FALSE(s.set("colour", std::string("pink")));
  EXPECT_FALSE(s.set("volume", std::string("7")));  // a number is not set as a text
  EXPECT_FALSE(s.set("nosuch", 1L));
  EXPECT_EQ(s.number("volume"), 100);
  EXPECT_EQ(s.number("rounds"), 10);
  EXPECT_EQ(s.text("colour"), "navy");
}

TEST(SettingsStore, AGarbledOrCutTextChangesNothing) {
  const std::string good = "korvinelda-settings 1\nvolume 7\nend\n";
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "not a settings file"},
      {"volume 7\nend\n", "not a settings file"},
      {"korvinelda-settings 2\nvolume 7\nend\n", "not a settings file"},
      {"korvinelda-settings 1\nvolume 7\n", "cut short"},
      {"korvinelda-settings 1\nvolume 7\nen", "cut short"},
      {"korvinelda-settings 1\nvolume 7\nend", "cut short"},
      {"korvinelda-settings 1\nvolume\nend\n", "line 2"},
      {"korvinelda-settings 1\nVolume 7\nend\n", "line 2"},
      {"korvinelda-settings 1\nvolume 7\nname a\x01z\nend\n", "line 3"},
      {"korvinelda-settings 1\nvolume 7\r\nend\n", "line 2"},
      {"korvinelda-settings 1\nvolume 7\nvolume 8\nend\n", "twice"},
      {std::string("korvinelda-settings 1\nname \xc3\x28\nend\n"), "line 2"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a settings file"},
      {"korvinelda-settings 1\n" + std::string(20000, 'x') + " 1\nend\n", "too long"},
  };
  for (const Case& c : cases) {
    SettingsStore s = store();
    s.set("rounds", 5L);
    std::string problem;
    std::vector<std::string> fallbacks;
    EXPECT_FALSE(s.read(c.text, problem, fallbacks)) << c.text;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_EQ(s.number("rounds"), 5) << "a refused text changes nothing";
  }
  SettingsStore s = store();
  std::string problem;
  std::vector<std::string> fallbacks;
  EXPECT_TRUE(s.read(good, problem, fallbacks)) << problem;
}

TEST(SettingsStore, ValuesOutOfRangeFallBackOneKeyAtATime) {
  SettingsStore s = store();
  std::string problem;
  std::vector<std::string> fallbacks;
  ASSERT_TRUE(s.read("korvinelda-settings 1\nvolume 300\nrounds 4\nname Zed\ncolour pink\nend\n", problem, fallbacks));
  EXPECT_EQ(fallbacks, (std::vector<std::string>{"volume", "rounds", "colour"}));
  EXPECT_EQ(s.number("volume"), 100);
  EXPECT_EQ(s.number("rounds"), 10);
  EXPECT_EQ(s.text("colour"), "navy");
  EXPECT_EQ(s.text("name"), "Zed");
  // Keys the text leaves out keep their defaults (a text from an older build).
  ASSERT_TRUE(s.read("korvinelda-settings 1\nend\n", problem, fallbacks));
  EXPECT_EQ(s.text("name"), "Ann");
}

// Storage in memory that counts its writes.
struct Counted final : SettingsStorage {
  std::optional<std::string> text;
  int writes = 0;
  bool fail = false;
  std::optional<std::string> read(std::string&) override { return text; }
  bool write(const std::string& t, std::string& problem) override {
    ++writes;
    if (fail) {
      problem = "full";
      return false;
    }
    text = t;
    return true;
  }
  std::string where() const override { return "memory"; }
};

TEST(SettingsStore, WritesOnceAChangeHasSettledAndReadsWhatItWrote) {
  Counted kept;
  kept.text = "korvinelda-settings 1\nvolume 30\nend\n";
  SettingsStore s = store();
  s.keep_in(&kept);
  EXPECT_EQ(s.number("volume"), 30);
  long frame = 0;
  // A slider dragged for a second: a change every frame, one write when it rests.
  for (; frame < 60; ++frame) {
    s.set("volume", 30 + frame % 50);
    s.settle(frame);
  }
  EXPECT_EQ(kept.writes, 0);
  for (int i = 0; i < 30; ++i) s.settle(frame++);
  EXPECT_EQ(kept.writes, 1);
  for (int i = 0; i < 100; ++i) s.settle(frame++);
  EXPECT_EQ(kept.writes, 1) << "nothing changed since";
  s.set("volume", 30 + 59 % 50);  // the value it already has
  s.save();
  EXPECT_EQ(kept.writes, 1);

  SettingsStore again = store();
  again.keep_in(&kept);
  EXPECT_EQ(again.number("volume"), 30 + 59 % 50);

  // A write that fails leaves the game going; the next change tries again.
  kept.fail = true;
  again.set("rounds", 3L);
  again.save();
  EXPECT_EQ(kept.writes, 2);
  kept.fail = false;
  again.set("rounds", 5L);
  again.save();
  EXPECT_EQ(kept.writes, 3);
  EXPECT_NE(kept.text->find("rounds 5"), std::string::npos);
}

}  // namespace
}  // namespace korv
