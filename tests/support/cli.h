// The game's command line run inside a test, and the files such a run leaves.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"

namespace korv::testing {

// Other builds of the game may run these tests at the same time: each process has its own files.
inline std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "korv" + std::to_string(getpid()) + "_" + name;
}

inline int run_cli(std::vector<std::string> words) {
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

// run_cli, with what it said on stderr.
inline int run_cli(std::vector<std::string> words, std::string& said) {
  ::testing::internal::CaptureStderr();
  int code = run_cli(std::move(words));
  said = ::testing::internal::GetCapturedStderr();
  return code;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// temp_path(name), emptied: nothing is there.
inline std::string fresh_path(const std::string& name) {
  std::string path = temp_path(name);
  EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
  return path;
}

}  // namespace korv::testing
