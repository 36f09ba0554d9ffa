// --simulate: whole autoplay matches headless, alone or side by side on threads.
#include <gtest/gtest.h>

#include <thread>

#include "app/simulate.h"

namespace korv::app {
namespace {

// Only a's names are looked up: equal sizes plus every name of a found in b already mean the same
// set of weapons. The ASSERTs leave just this function, so a caller's loop still goes on to its
// next pair.
void expect_same(const MatchResult& a, const MatchResult& b) {
  EXPECT_EQ(a.frames, b.frames) << "seed " << a.seed;
  EXPECT_EQ(a.rounds, b.rounds);
  EXPECT_EQ(a.money, b.money);
  for (int side = 0; side < 2; ++side) {
    const auto& wa = a.sides[side].weapons;
    const auto& wb = b.sides[side].weapons;
    ASSERT_EQ(wa.size(), wb.size());
    for (const auto& [name, w] : wa) {
      ASSERT_TRUE(wb.count(name)) << name;
      EXPECT_EQ(w.shots, wb.at(name).shots) << name;
      EXPECT_EQ(w.damage, wb.at(name).damage) << name;
      EXPECT_EQ(w.self_damage, wb.at(name).self_damage) << name;
    }
  }
}

TEST(Simulate, AMatchPlaysToItsEndAndIsSummedUp) {
  Options o;
  MatchResult m = simulate_match(o, 11, 2, 3'000'000);
  EXPECT_TRUE(m.ended);
  EXPECT_EQ(m.rounds, 3);
  // Slot 0 counts along with the two sides' slots 1 and 2: together they must account for all 3
  // rounds, whoever took them.
  EXPECT_EQ(m.rounds_won[0] + m.rounds_won[1] + m.rounds_won[2], 3);
  for (int side = 0; side < 2; ++side) {
    long shots = 0;
    for (const auto& [name, w] : m.sides[side].weapons) shots += w.shots;
    EXPECT_GE(shots, 3) << "each side shoots at least once a round";
    EXPECT_EQ(m.sides[side].launch_self_hits, 0) << "no shell bursts on its own tank as it leaves the gun";
  }

  std::string s = summary({m}, 2.0, 1);
  for (const char* part : {"matches 1, rounds 3\n", "hard ", "launch self-hits", "player's weapons",
                           "computer's weapons", "frames ", "frames/s on 1 thread\n"})
    EXPECT_NE(s.find(part), std::string::npos) << part << " in\n" << s;
  EXPECT_EQ(s.find("did not end"), std::string::npos);
  // The same finished result with only this flag turned: the line about unended matches follows
  // the flag, not the round count.
  m.ended = false;
  EXPECT_NE(summary({m}, 1.0, 1).find("1 did not end"), std::string::npos);
}

TEST(Simulate, MatchesOfTwoPeopleAreSummedAsTheirsWhateverTheLevel) {
  MatchResult m;
  m.person_opponent = true;
  m.difficulty = 2;
  m.ended = true;
  m.rounds = 3;
  m.rounds_won[1] = 1;
  m.rounds_won[2] = 2;
  // Sides count from 0 and winners from 1, so the second person is sides[1] here but rounds_won[2]
  // above.
  m.sides[1].weapons["ts"].shots = 4;
  const std::string s = summary({m}, 1.0, 1);
  for (const char* part : {"player 2 won", "people         1           0             1", "player 2's weapons\n",
                           "player 2        4"})
    EXPECT_NE(s.find(part), std::string::npos) << part << " in\n" << s;
  EXPECT_EQ(s.find("hard"), std::string::npos);
  EXPECT_EQ(s.find("computer"), std::string::npos);
}

TEST(Simulate, MatchesOnThreadsPlayAsTheyDoAlone) {
  // Games share nothing but the read-only art: side by side they must play exactly as
  // one after the other.
  Options o;
  o.wind = 1;
  constexpr long kFrames = 20000;
  // `together` has its full size before the threads start: each writes its own element, and the
  // vector never moves under them.
  std::vector<MatchResult> alone, together(3);
  for (std::uint64_t s = 0; s < 3; ++s) alone.push_back(simulate_match(o, 40 + s, static_cast<int>(s), kFrames));
  std::vector<std::thread> threads;
  // s is captured by value because the loop goes on changing it while the thread runs.
  for (std::uint64_t s = 0; s < 3; ++s)
    threads.emplace_back([&, s] { together[s] = simulate_match(o, 40 + s, static_cast<int>(s), kFrames); });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < 3; ++i) expect_same(alone[i], together[i]);
}

TEST(Simulate, ARunSumsUpTheSameOnAnyNumberOfThreads) {
  // Matches end in any order on threads; they are summed in the order of their seeds, so
  // the summary comes out the same to the last digit, the time apart.
  Options o;
  o.rounds = 1;
  o.simulate = 4;
  o.seed = 20;
  auto run = [&](long jobs) {
    o.jobs = jobs;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(simulate(o), 0);
    std::string s = ::testing::internal::GetCapturedStdout();
    // Keeps what stands before the last line that begins with "frames ", since the speed reported
    // from there on varies between runs.
    return s.substr(0, s.rfind("\nframes "));
  };
  const std::string alone = run(1);
  // 4 seeds of one round each make 4 rounds. Checked first, so that two equally empty texts can't
  // pass as agreement.
  EXPECT_NE(alone.find("matches 4, rounds 4\n"), std::string::npos) << alone;
  EXPECT_EQ(run(3), alone);
}

}  // namespace
}  // namespace korv::app
