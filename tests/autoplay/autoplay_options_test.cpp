// The command line of autoplay: the match it sets up and its store rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace korv::app {
namespace {

bool parse(std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "korvinelda");
  return parse_options(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(AutoplayOptions, SetTheMatchAndRefuseWhatIsNoChoice) {
  Options d;
  std::string error;
  ASSERT_TRUE(parse({}, d, error));
  EXPECT_FALSE(d.autoplay);
  EXPECT_EQ(d.rounds, 3);
  EXPECT_EQ(d.difficulty, 1);
  EXPECT_EQ(d.wind, 0);
  EXPECT_EQ(d.autoplay_buy, "varied");

  Options o;
  ASSERT_TRUE(
      parse({"--autoplay", "--rounds", "5", "--difficulty=2", "--wind", "1", "--autoplay-buy", "spread"}, o, error))
      << error;
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.rounds, 5);
  EXPECT_EQ(o.difficulty, 2);
  EXPECT_EQ(o.wind, 1);
  EXPECT_EQ(o.autoplay_buy, "spread");

  const std::vector<std::vector<const char*>> bad = {
      {"--rounds", "0"}, {"--rounds", "x"}, {"--difficulty", "3"},     {"--difficulty", "-1"},
      {"--wind", "2"},   {"--wind", "on"},  {"--autoplay-buy", "all"}, {"--autoplay=1"}};
  for (const auto& args : bad) {
    Options b;
    EXPECT_FALSE(parse(args, b, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace korv::app
