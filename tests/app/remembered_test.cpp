// The settings a player's window remembers between runs, end to end: the window reads
// them, a recording carries them, tools leave them alone, and a damaged file is only a
// line on standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "app/replay.h"
#include "support/cli.h"
#include "support/env.h"

namespace korv::testing {
namespace {

// The settings file of a player whose config directory is `home`/config.
struct Player {
  std::string home;
  ScopedEnv env;
  explicit Player(const std::string& name) : home(fresh_path(name)) {
    env.set("XDG_CONFIG_HOME", home + "/config");
    env.set("XDG_STATE_HOME", home + "/state");
  }
  std::string settings() const { return home + "/config/korvinelda/settings"; }
  void write_settings(const std::string& text) const {
    EXPECT_EQ(std::system(("mkdir -p '" + home + "/config/korvinelda'").c_str()), 0);
    std::ofstream(settings()) << text;
  }
  // The settings a run started its game with, as its recording keeps them.
  std::map<std::string, std::string> run(std::vector<std::string> words, int want_code = 0) const {
    const std::string rec = home + "/run.krec";
    words.insert(words.end(), {"--frames", "3", "--record", rec});
    EXPECT_EQ(run_cli(words), want_code);
    app::Recording r;
    std::string error;
    EXPECT_TRUE(app::load_recording(rec, r, error)) << error;
    return {r.settings.begin(), r.settings.end()};
  }
};

const char* kPlayersFile =
    "korvinelda-settings 1\nvolume 30\nmusic 0\nname Ann Lee\ncolour red\nrounds 5\nlevel 2\nwind 1\n"
    "window_width 640\nwindow_height 400\nopponent person\nend\n";

TEST(Remembered, TheWindowPlaysWithThemAndTheRecordingKeepsThem) {
  Player p("remembered");
  p.write_settings(kPlayersFile);
  auto s = p.run({});
  EXPECT_EQ(s["volume"], "30");
  EXPECT_EQ(s["music"], "0");
  EXPECT_EQ(s["name"], "Ann Lee");
  EXPECT_EQ(s["colour"], "red");
  EXPECT_EQ(s["rounds"], "5");
  EXPECT_EQ(s["level"], "2");
  EXPECT_EQ(s["wind"], "1");
  EXPECT_EQ(s.count("window_width"), 0u) << "the window's own keys are no part of the match";
  EXPECT_EQ(slurp(p.settings()), kPlayersFile) << "nothing changed: the file stays as it was";
  EXPECT_EQ(run_cli({"--headless", "--replay", p.home + "/run.krec", "--frames", "3"}), 0);

  // Tools and --no-save start from the defaults and leave the file alone.
  for (std::vector<std::string> tool : {std::vector<std::string>{"--headless"}, {"--no-save"}, {"--autoplay"}}) {
    auto d = p.run(tool);
    EXPECT_EQ(d["volume"], "100") << tool[0];
    EXPECT_EQ(d["name"], "Player") << tool[0];
    EXPECT_EQ(d["rounds"], "10") << tool[0];
  }
  EXPECT_EQ(slurp(p.settings()), kPlayersFile);
}

TEST(Remembered, ADamagedFileIsOneLineOnStandardErrorAndTheDefaults) {
  struct Case {
    std::string text;
    const char* says;  // in the one line
    const char* rounds;
    const char* name;
  } cases[] = {
      {"korvinelda-settings 1\nrounds 5\nname Ann\n", "cut short", "10", "Player"},
      {"korvinelda-settings 1\nrounds 5\nname Ann\nend", "cut short", "10", "Player"},
      {"\x7f" "ELF\x02\x01\x01 rounds 5\n\n", "not a settings file", "10", "Player"},
      {"korvinelda-settings 1\nrounds 5\nrounds 3\nend\n", "twice", "10", "Player"},
      {"korvinelda-settings 1\nrounds 7\nvolume -3\nname Ann\nend\n", "out of range for rounds, volume", "10", "Ann"},
  };
  for (const Case& c : cases) {
    Player p("damaged");
    p.write_settings(c.text);
    ::testing::internal::CaptureStderr();
    auto s = p.run({});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(p.settings()), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(s["rounds"], c.rounds) << c.text;
    EXPECT_EQ(s["name"], c.name) << c.text;
  }
  // Values out of range are mended in the file when the window closes; a garbled file is
  // left for the player to look at until a setting changes.
  Player p("mended");
  p.write_settings("korvinelda-settings 1\nrounds 7\nname Ann\nend\n");
  p.run({});
  const std::string mended = slurp(p.settings());
  EXPECT_NE(mended.find("\nrounds 10\n"), std::string::npos) << mended;
  EXPECT_NE(mended.find("\nname Ann\n"), std::string::npos) << mended;
}

TEST(Remembered, NowhereToKeepThemNeverStopsTheGame) {
  Player p("nowhere");
  // A file where the config directory should be.
  ASSERT_EQ(std::system(("mkdir -p '" + p.home + "' && touch '" + p.home + "/config'").c_str()), 0);
  ::testing::internal::CaptureStderr();
  auto s = p.run({});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot read the settings"), std::string::npos) << err;
  EXPECT_EQ(s["rounds"], "10");

  ScopedEnv no_home;
  no_home.set("XDG_CONFIG_HOME", nullptr);
  no_home.set("HOME", nullptr);
  ::testing::internal::CaptureStderr();
  p.run({});
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("nowhere to keep the settings"), std::string::npos);
}

}  // namespace
}  // namespace korv::testing
