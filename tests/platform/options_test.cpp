// The command line: good and bad options, and the exit code of a bad one.
#include <gtest/gtest.h>

#include <vector>

#include "app/options.h"

namespace korv::app {
namespace {

// Puts a program name in front, as a real command line has, so the first argument under test is at
// index 1. The array has no null at its end, unlike a real argv, so the count alone bounds it.
bool parse(std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "korvinelda");
  return parse_options(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(Options, GoodCommandLines) {
  Options o;
  std::string error;
  // Mixes both ways of giving a value, "--frames=120" and "--seed 42".
  ASSERT_TRUE(parse({"--seed", "42", "--headless", "--frames=120", "--screenshot", "out.png", "--screen", "menu",
                     "--trace", "t.log"},
                    o, error))
      << error;
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.screen, "menu");
  EXPECT_EQ(o.trace, "t.log");

  // With nothing given, the seed stays unset instead of 0, and frames is -1, which keeps it apart
  // from an explicit --frames 0.
  Options none;
  ASSERT_TRUE(parse({}, none, error));
  EXPECT_FALSE(none.seed.has_value());
  EXPECT_FALSE(none.headless);
  EXPECT_EQ(none.frames, -1);

  Options flags;
  ASSERT_TRUE(parse({"--help", "--version", "--frames", "0", "--seed", "18446744073709551615"}, flags, error));
  Options last;
  // The seed is the largest 64-bit value. One simulated match uses just that seed and fits; two
  // would need the next one, which the table of bad lines below expects to be refused. 256 is the
  // highest number of jobs.
  ASSERT_TRUE(parse({"--simulate", "1", "--seed", "18446744073709551615", "--jobs", "256", "--headless"}, last, error))
      << error;
  EXPECT_TRUE(flags.help && flags.version);
  EXPECT_EQ(flags.frames, 0);
  EXPECT_EQ(flags.seed, 18446744073709551615u);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    // A part of the message is enough to match, so the rest of the wording may change without
    // breaking the row.
    const char* says;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--seed"}, "needs a value N"},
      {{"--seed", "abc"}, "'abc'"},
      {{"--seed", "-1"}, "'-1'"},
      {{"--frames", "12x"}, "'12x'"},
      {{"--frames", "-5"}, "'-5'"},
      {{"--frames="}, "''"},
      {{"--screenshot", ""}, "needs a value"},
      {{"--headless=yes"}, "takes no value"},
      {{"--seed", "99999999999999999999999"}, "not '"},
      // Every number has its range.
      {{"--simulate", "9223372036854775807"}, "from 1 to 1000000, not '9223372036854775807'"},
      {{"--simulate", "999999999999"}, "from 1 to 1000000"},
      {{"--simulate", "0"}, "from 1 to 1000000"},
      {{"--simulate", "2", "--jobs", "1000"}, "from 1 to 256"},
      {{"--rounds", "2147483647"}, "from 3 to 30"},
      {{"--rounds", "2"}, "from 3 to 30"},
      {{"--frames", "100000001"}, "from 0 to 100000000"},
      {{"--simulate", "2", "--seed", "18446744073709551615"}, "runs past the last seed"},
      // What --simulate would not use is refused; --jobs is only for it.
      {{"--simulate", "2", "--trace", "t.log"}, "leave out --trace"},
      {{"--simulate", "2", "--frames", "10"}, "leave out --frames"},
      {{"--simulate", "2", "--screen", "menu"}, "leave out --screen"},
      {{"--simulate", "2", "--record", "r.krec"}, "leave out --record"},
      {{"--jobs", "2"}, "--jobs goes with --simulate"},
      {{"--opponent", "robot"}, "needs computer or person, not 'robot'"},
  };
  for (const Case& c : cases) {
    // New for each row, so options set before one row's error cannot affect the next.
    Options o;
    std::string error;
    // The failure label reads the first argument, so a row needs at least one.
    EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(Options, HelpListsEveryOption) {
  std::string u = usage();
  // Goes through the parser's own table, so an option added there but left out of the help text
  // fails here without a change to this test.
  for (const OptionSpec& s : option_table()) EXPECT_NE(u.find(s.name), std::string::npos) << s.name;
}

}  // namespace
}  // namespace korv::app
