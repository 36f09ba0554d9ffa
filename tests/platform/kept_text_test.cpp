// Texts kept for the player between runs: which directory, whole writes that never leave
// half a file, and what reading a missing, odd or oversized file answers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/kept_text.h"
#include "support/cli.h"
#include "support/env.h"

namespace korv::platform {
namespace {

// The shared "kept_" prefix marks this suite's scratch paths. The path itself does not exist yet,
// as the mkdir of one below relies on.
std::string scratch(const std::string& name) { return testing::fresh_path("kept_" + name); }

using Env = testing::ScopedEnv;

// Hidden names are listed too, so a leftover temporary file would show whatever it is called. A
// directory that cannot be opened gives an empty list. The names come in no set order, so sort
// them before comparing more than one.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// An absolute XDG value wins even with no home; a null, empty or relative one falls back to $HOME.
// So "relative/dir" with /home/ann gives /home/ann/.config/korvinelda. $HOME must be absolute as
// well: "nohome" gives no directory.
TEST(KeptText, TheUsersDirectoriesFollowTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    UserDir kind;
    const char* want;  // nullptr: no directory
  } cases[] = {
      {"/x/conf", "/home/ann", UserDir::Config, "/x/conf/korvinelda"},
      {nullptr, "/home/ann", UserDir::Config, "/home/ann/.config/korvinelda"},
      {"", "/home/ann", UserDir::Config, "/home/ann/.config/korvinelda"},
      {"relative/dir", "/home/ann", UserDir::Config, "/home/ann/.config/korvinelda"},  // not a directory by the rules
      {nullptr, "/home/ann", UserDir::State, "/home/ann/.local/state/korvinelda"},
      {"/x/state", nullptr, UserDir::State, "/x/state/korvinelda"},
      {nullptr, nullptr, UserDir::Config, nullptr},
      {nullptr, "nohome", UserDir::State, nullptr},
  };
  for (const Case& c : cases) {
    Env env;
    env.set(c.kind == UserDir::Config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME", c.xdg);
    env.set("HOME", c.home);
    std::string problem;
    std::optional<std::string> dir = user_dir(c.kind, problem);
    if (c.want) {
      EXPECT_EQ(dir.value_or("(none)"), c.want);
    } else {
      // The message is evaluated only when the check fails, that is when there is a directory, so
      // an empty optional is not dereferenced.
      EXPECT_FALSE(dir) << *dir;
      EXPECT_NE(problem.find("$HOME"), std::string::npos) << problem;
    }
  }
}

TEST(KeptText, AWholeWriteMakesItsDirectoriesAndLeavesNothingElse) {
  const std::string top = scratch("write");
  Env env;
  // None of these levels exists yet, so the first write has to make the whole chain, down to
  // korvinelda.
  env.set("XDG_CONFIG_HOME", (top + "/deep/config").c_str());
  std::string problem;
  std::unique_ptr<KeptText> kept = KeptText::open(UserDir::Config, "settings", 1024, problem);
  ASSERT_TRUE(kept) << problem;
  EXPECT_EQ(kept->where(), top + "/deep/config/korvinelda/settings");

  // No text with an empty problem means nothing was kept; no text with a problem set means the
  // read failed. Callers need both to tell the cases apart.
  EXPECT_FALSE(kept->read(problem));
  EXPECT_EQ(problem, "") << "nothing kept yet is no problem";
  ASSERT_TRUE(kept->write("first\n", problem)) << problem;
  // A second write replaces the first text instead of adding to it, and has to work over an
  // existing file.
  ASSERT_TRUE(kept->write("second\n", problem)) << problem;
  EXPECT_EQ(kept->read(problem).value_or("?"), "second\n");
  EXPECT_EQ(entries(top + "/deep/config/korvinelda"), std::vector<std::string>{"settings"});
  struct stat st {};
  ASSERT_EQ(stat((top + "/deep/config/korvinelda").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the player's directory is the player's alone";

  ASSERT_TRUE(kept->append("more\n", problem)) << problem;
  EXPECT_EQ(kept->read(problem).value_or("?"), "second\nmore\n");
  // The new name is a bare one and stays in the same directory. The object keeps its old path, so
  // the read after it finds nothing and the remove has nothing to do.
  ASSERT_TRUE(kept->rename_to("settings.bad", problem)) << problem;
  EXPECT_FALSE(kept->read(problem));
  EXPECT_EQ(KeptText(top + "/deep/config/korvinelda/settings.bad", 1024).read(problem).value_or("?"), "second\nmore\n");
  EXPECT_TRUE(kept->remove(problem)) << "nothing there counts as removed";
}

TEST(KeptText, ReadingAndWritingWhereItCannotSaysWhy) {
  const std::string top = scratch("odd");
  ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
  // A plain file where a directory should be (root may write anywhere, so no permission test).
  std::ofstream(top + "/file") << "x";
  // The parent here is a plain file, so the failure differs from a file that is merely missing and
  // has to be reported.
  KeptText under_file(top + "/file/korvinelda/settings", 1024);
  std::string problem;
  EXPECT_FALSE(under_file.read(problem));
  EXPECT_FALSE(problem.empty());
  // Cleared before the next call, so that a message left by the last one cannot satisfy the check.
  problem.clear();
  EXPECT_FALSE(under_file.write("text\n", problem));
  EXPECT_FALSE(problem.empty());
  problem.clear();
  EXPECT_FALSE(under_file.append("text\n", problem)) << "an append never makes a file of its own";

  // A directory in the file's place, and a file too long to be what it should.
  ASSERT_EQ(mkdir((top + "/dir").c_str(), 0700), 0);
  problem.clear();
  EXPECT_FALSE(KeptText(top + "/dir", 1024).read(problem));
  EXPECT_NE(problem.find("not a plain file"), std::string::npos) << problem;
  // The temporary stream closes at the end of the statement, so all 2000 bytes are in the file
  // before it is read.
  std::ofstream(top + "/big") << std::string(2000, 'x');
  problem.clear();
  EXPECT_FALSE(KeptText(top + "/big", 1024).read(problem));
  EXPECT_NE(problem.find("too long"), std::string::npos) << problem;
  // The limit belongs to the object, not the file: the same 2000 bytes are refused at 1024 and
  // read whole at 4096.
  EXPECT_EQ(KeptText(top + "/big", 4096).read(problem).value_or("").size(), 2000u);
}

}  // namespace
}  // namespace korv::platform
