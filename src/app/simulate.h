// --simulate N: N whole autoplay matches headless, as fast as the machine goes, on the
// seeds --seed, --seed + 1, ...; --jobs K plays them on K threads, each match its own Game
// (the art is shared, read-only). Each match is added to the totals as it ends, so a run
// of any length holds only the matches in play. Prints what happened: matches, rounds, who
// won per difficulty (or, with --opponent person, between the two people autoplay plays),
// each side's shots and damage per weapon (to the opponent and to itself), the shots that
// hurt their own tank as they left the gun, frames and frames per second.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/options.h"

namespace korv::app {

// What one match did, read off its match log.
struct MatchResult {
  std::uint64_t seed = 0;
  int difficulty = 0;
  bool person_opponent = false;  // a second person played the right tank
  bool ended = false;  // the match reached its end
  long frames = 0;
  int rounds = 0;
  int rounds_won[3] = {0, 0, 0};  // drawn, by the player, by the computer
  long money = 0, money2 = 0;     // the player's and the computer's at the end
  struct Weapon {
    long shots = 0;
    double damage = 0;       // to the opponent's tank
    double self_damage = 0;  // to the shooter's own tank
  };
  // One side's shots: sides[0] the player's, sides[1] the right side's.
  struct Side {
    std::map<std::string, Weapon> weapons;
    long launch_self_hits = 0;  // shots that hurt their own tank in their first frame of flight
    void add(const Side& other);
  };
  Side sides[2];
};

// Plays one match as --simulate does, at most `max_frames` frames.
MatchResult simulate_match(const Options& o, std::uint64_t seed, int difficulty, long max_frames);

// The whole run; answers the exit code (1 when a match did not end).
int simulate(const Options& o);

// What the summary sums up, match after match.
struct Totals {
  struct Level {
    int matches = 0, player = 0, computer = 0, drawn = 0;
    int rounds[3] = {0, 0, 0};
  };
  long matches = 0;
  long long frames = 0;
  long rounds = 0;
  Level levels[3];
  Level people;  // the matches against a second person, whatever the level
  bool person_opponent = false;  // the right side is a second person (the run's --opponent)
  MatchResult::Side sides[2];
  std::vector<std::pair<std::uint64_t, long>> stuck;  // the seed and frames of each match that did not end

  void add(const MatchResult& m);
};

// The summary of a run, as printed.
std::string summary(const Totals& totals, double seconds, int jobs);
std::string summary(const std::vector<MatchResult>& results, double seconds, int jobs);

}  // namespace korv::app
