// What a run leaves in its files when things go wrong: a full disk, a bad path, a refused
// command line, a signal, a process killed outright.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/recording.h"
#include "support/cli.h"
#include "support/process.h"

namespace korv {
namespace {

using testing::run_cli;
using testing::slurp;
using testing::spill;
using testing::temp_path;
using testing::Process;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(Outputs, AFailedWriteIsNeverSuccess) {
  const std::string ro = temp_path("readonly");
  mkdir(ro.c_str(), 0555);
  struct Case {
    const char* option;
    std::string path;
    int code;
    const char* says;
  };
  std::vector<Case> cases;
  for (const char* option : {"--trace", "--record", "--screenshot"}) {
    cases.push_back({option, "/dev/full", 1, "No space left on device"});
    cases.push_back({option, temp_path("missing/out"), 2, "No such file or directory"});
    // Root writes anywhere, read-only or not.
    if (geteuid() != 0) cases.push_back({option, ro + "/out", 2, "Permission denied"});
  }
  for (const Case& c : cases) {
    std::string said;
    EXPECT_EQ(run_cli({"--headless", "--screen", "room_game", "--frames", "30", c.option, c.path}, said), c.code)
        << c.option << " " << c.path;
    EXPECT_NE(said.find(std::string("cannot write the ") + (c.option + 2)), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  rmdir(ro.c_str());
}

TEST(Outputs, ARefusedRunLeavesNoFileBehindAndHarmsNone) {
  const std::string rec = temp_path("refused.krec"), log = temp_path("refused.log"), shot = temp_path("refused.png");
  EXPECT_EQ(run_cli({"--headless", "--screen", "nosuch", "--record", rec, "--trace", log, "--screenshot", shot}), 2);
  EXPECT_FALSE(exists(rec) || exists(log) || exists(shot));
  // A file that was there keeps what it held when a later one cannot be opened.
  spill(rec, "kept");
  EXPECT_EQ(run_cli({"--headless", "--frames", "5", "--record", rec, "--trace", log, "--screenshot", temp_path("no/x.png")}), 2);
  EXPECT_EQ(slurp(rec), "kept");
  EXPECT_FALSE(exists(log));
  // A run that stops before its screenshot's frame takes none and leaves none.
  EXPECT_EQ(run_cli({"--headless", "--frames", "5", "--record", "/dev/full", "--screenshot", shot}), 1);
  EXPECT_FALSE(exists(shot));
  unlink(rec.c_str());
}


// Waits until the match log holds `shots` shots: the battle is under way.
bool battle_under_way(const std::string& log, int shots) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    std::string text = slurp(log);
    int n = 0;
    for (auto at = text.find("\"ev\":\"shot\""); at != std::string::npos; at = text.find("\"ev\":\"shot\"", at + 1)) ++n;
    if (n >= shots) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A long autoplay match straight into battle: it plays for seconds, and shots come at once.
std::vector<std::string> long_match(const std::string& rec, const std::string& log) {
  return {"--headless", "--seed", "9", "--autoplay", "--rounds", "30", "--screen", "room_game", "--record", rec,
          "--trace", log};
}

TEST(Outputs, ARecordingKilledMidBattleReplaysAsFarAsItGot) {
  const std::string rec = temp_path("killed.krec"), log = temp_path("killed.log"), again = temp_path("again.log");
  {
    Process game(KORV_GAME, long_match(rec, log));
    ASSERT_GT(game.pid, 0);
    ASSERT_TRUE(battle_under_way(log, 4));
    kill(game.pid, SIGKILL);
    int status = game.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the match ended before it could be killed";
  }
  app::Recording r;
  std::string error, said;
  ASSERT_TRUE(app::load_recording(rec, r, error)) << error;
  EXPECT_FALSE(r.complete);
  EXPECT_GT(r.frames, 0);
  EXPECT_EQ(run_cli({"--headless", "--replay", rec, "--trace", again}, said), 3);
  EXPECT_NE(said.find("frames it holds replay the same"), std::string::npos) << said;
  // Its log is the killed game's, as far as the recording went.
  const std::string replayed = slurp(again), killed = slurp(log);
  EXPECT_GT(replayed.size(), 0u);
  EXPECT_EQ(killed.substr(0, replayed.size()), replayed);
}

TEST(Outputs, AHeadlessRunStoppedByASignalEndsItsFilesAndSaysSo) {
  const std::string rec = temp_path("stopped.krec"), log = temp_path("stopped.log"), again = temp_path("stopped2.log");
  for (auto [sig, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(sig);
    unlink(log.c_str());  // the last run's shots are not this one's
    Process game(KORV_GAME, long_match(rec, log));
    ASSERT_GT(game.pid, 0);
    ASSERT_TRUE(battle_under_way(log, 2));
    kill(game.pid, sig);
    int status = game.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), code);
    // The recording is whole up to where the run stopped, and plays the same log again.
    EXPECT_EQ(run_cli({"--headless", "--replay", rec, "--trace", again}), 0);
    const std::string stopped = slurp(log);
    EXPECT_EQ(stopped.back(), '\n');
    EXPECT_EQ(slurp(again), stopped);
  }
}

}  // namespace
}  // namespace korv
