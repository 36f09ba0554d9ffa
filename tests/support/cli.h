// The game's command line run inside a test, and the files such runs leave.
#pragma once
#include <string>
#include <vector>

namespace korv::testing {

// Parses `words` as the game's command line and runs it; answers the exit code (-1, with a
// test failure, for a command line the game refuses).
int run_cli(const std::vector<std::string>& words);
// A file name of this test process's own: other builds may run these tests at the same time.
std::string temp_path(const std::string& name);
std::string slurp(const std::string& path);
// temp_path(name), emptied: nothing is there.
std::string fresh_path(const std::string& name);

}  // namespace korv::testing
