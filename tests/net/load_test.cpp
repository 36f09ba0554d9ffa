// A short load: a hundred matches at once through one server on its SQLite store, their
// devices on two threads of asynchronous connections; every match ends, and ends as the
// server's own replay of it says (its digest and the devices' agree), each device having
// played exactly the other's frames.
#include <gtest/gtest.h>

#include "support/load.h"

namespace korv::online {
namespace {

TEST(Load, AHundredMatchesAtOnceAllEndAsTheirReplays) {
  LoadOptions o;
  o.matches = 100;
  o.speed = 20;
  o.threads = 2;
  o.frames = 1500;  // the left player gives up then: the server replays what was played
  o.batch_frames = 6;
  o.give_up_seconds = 120;
  o.server_args = {"--replay-threads", "2"};
  const LoadFigures f = run_load(recorded_match(kMatchSeed), o);
  EXPECT_EQ(f.started, 100) << f.failure << "\n" << f.server_log.substr(0, 4000);
  EXPECT_EQ(f.ended, 100) << f.failure;
  EXPECT_EQ(f.matched, 100) << f.failure;
}

}  // namespace
}  // namespace korv::online
