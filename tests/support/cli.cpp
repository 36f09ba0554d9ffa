/*
 * Runs the game's option parser and entry point inside the test process, and names, clears and
 * reads the files such a run leaves under a prefix of the process's own.
 */
#include "support/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "app/run.h"

namespace korv::testing {

int run_cli(const std::vector<std::string>& words) {
  std::vector<const char*> argv{"korvinelda"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  app::Options o;
  std::string error;
  if (!app::parse_options(static_cast<int>(argv.size()), argv.data(), o, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  return app::run(o);
}

std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "korv" + std::to_string(getpid()) + "_" + name;
}

std::string fresh_path(const std::string& name) {
  std::string path = temp_path(name);
  // With -f a path that does not exist still succeeds; the quotes hold only for names without a
  // single quote.
  EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
  return path;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace korv::testing
