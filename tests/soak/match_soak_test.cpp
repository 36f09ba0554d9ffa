// Whole autoplay matches over many seeds, every level and both wind settings, each from
// start-up through the menus, the battles, the results and the store back to the menu, and
// matches of two people (autoplay plays both). Every battle must end, no turn may stick,
// the live objects stay bounded, the match log must account for every coin and every point
// of health, and in a match of two the store serves both people at every visit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "battle/cannoncontroller.h"
#include "battle/globalcontroller.h"
#include "battle/globals.h"
#include "soak/soak.h"

namespace korv::soak {
namespace {

// A battle the autoplay cannot finish in this many frames (about seventeen minutes of
// play; its longest at full health take half that) has stuck; so has a battle in which
// nobody fires for a minute.
constexpr long kBattleFrames = 60000;
constexpr long kShotGapFrames = 3600;
// A whole match of the rounds asked for: its battles plus the screens between them.
constexpr long kMatchFramesPerRound = kBattleFrames + 3000;

bool near(double a, double b) { return std::fabs(a - b) <= 0.01 + 1e-5 * std::fabs(b); }

// Follows a match through its log and its state, frame by frame.
class MatchWatch {
 public:
  // Empty when the frame kept every rule, else the first broken one.
  std::string frame(Game& g, const std::vector<std::string>& log) {
    for (std::size_t i = 0; i < log.size(); ++i) {
      std::string fault = line(log, i);
      if (!fault.empty()) return fault + "\n  in " + log[i];
    }
    return state(g);
  }

  int battles = 0, shots = 0, damages = 0, buys = 0, rounds = 0, store_visits = 0;
  long frames_in_battle_max = 0, shot_gap_max = 0;
  std::set<std::string> weapons, stand_ins;  // weapons fired; those still without their own body

  // True on the first frame of each battle.
  bool battle_began() const { return began_; }
  // Both tanks of this battle start with `health`.
  void start_health(double health) { thealth_ = ehealth_ = health; }

 private:
  static const std::string* at(const std::vector<std::string>& log, std::size_t i) {
    return i < log.size() ? &log[i] : nullptr;
  }

  std::string line(const std::vector<std::string>& log, std::size_t i) {
    const std::string& l = log[i];
    const std::string* before = i > 0 ? at(log, i - 1) : nullptr;
    const std::string* after = at(log, i + 1);
    if (is_event(l, "money")) return money(l, before, after);
    if (is_event(l, "damage")) return damage(l, after);
    if (is_event(l, "round_end")) {
      ++rounds;
      const int win = static_cast<int>(number(l, "win"));
      const bool paid = before && is_event(*before, "money") && field(*before, "reason") == "round_win";
      if ((win != 0) != paid) return "a round's win bonus does not match its winner";
      if (in_battle_) {
        in_battle_ = false;
        frames_in_battle_max = std::max(frames_in_battle_max, battle_frames_);
      }
      return "";
    }
    if (is_event(l, "buy")) {
      ++buys;
      ++visit_buys_[field(l, "account") == "money2" ? 1 : 0];
      if (!(before && is_event(*before, "money") && field(*before, "reason") == "buy" &&
            field(*before, "account") == field(l, "account")))
        return "a purchase took no money";
      return "";
    }
    if (is_event(l, "match_start")) {
      right_person_ = field(l, "driver2") == "person";
      return "";
    }
    if (is_event(l, "screen")) {
      // Leaving the store: a second person has shopped after the player.
      if (in_store_ && right_person_ && (visit_buys_[0] == 0 || visit_buys_[1] == 0))
        return "a store visit of two people where one did not shop";
      in_store_ = field(l, "name") == "store";
      if (in_store_) ++store_visits;
      visit_buys_[0] = visit_buys_[1] = 0;
      return "";
    }
    if (is_event(l, "match_end")) {
      money_ = money2_ = 0;
      return "";
    }
    if (is_event(l, "shot")) {
      ++shots;
      weapons.insert(field(l, "weapon"));
      if (field(l, "stand_in") == "true") stand_ins.insert(field(l, "weapon"));
      shot_gap_max = std::max(shot_gap_max, since_shot_);
      since_shot_ = 0;
    }
    return "";
  }

  std::string money(const std::string& l, const std::string* before, const std::string* after) {
    const bool computer = field(l, "account") == "money2";
    double& tracked = computer ? money2_ : money_;
    const double delta = number(l, "delta");
    const std::string reason = field(l, "reason");
    if (reason == "damage") {
      // 25 for each point dealt to the opponent, paid to the side that fired.
      if (!before || !is_event(*before, "damage")) return "damage money without damage";
      const bool hit_computer = field(*before, "target") == "enemy";
      if (hit_computer == computer) return "damage money paid to the tank that was hit";
      if (number(*before, "turn") != (computer ? 1 : 0)) return "damage money for a side's own shot";
      if (!near(delta, 25 * number(*before, "amount"))) return "damage money is not 25 a point";
    } else if (reason == "round_win") {
      if (!after || !is_event(*after, "round_end") || number(*after, "win") != (computer ? 2 : 1))
        return "a win bonus to the side that did not win";
      if (delta != 600) return "a win bonus that is not 600";
    } else if (reason == "buy") {
      if (!after || !is_event(*after, "buy") || field(*after, "account") != field(l, "account"))
        return "money taken without a purchase";
      const double price = number(*after, "price");
      if (!near(-delta, price)) return "a purchase took other than its price";
      // The store sells at a price a person can pay; the computer buys only with more.
      if (computer && !right_person_ ? !(tracked > price) : !(tracked >= price)) return "a purchase beyond the money";
    } else if (reason == "battle_start") {
      if (delta != 1200) return "a battle's stake is not 1200";
      if (started_[computer ? 1 : 0]++) return "a side was paid its stake twice in one battle";
    } else {
      return "money for an unknown reason";
    }
    tracked = std::max(0.0, tracked + delta);
    if (!near(number(l, "total"), tracked)) return "the money total does not follow its changes";
    return "";
  }

  std::string damage(const std::string& l, const std::string* after) {
    ++damages;
    const bool computer_hit = field(l, "target") == "enemy";
    const double amount = number(l, "amount");
    if (!(amount > 0)) return "damage of no points";
    const bool by_opponent = number(l, "turn") == (computer_hit ? 0 : 1);
    const bool paid = after && is_event(*after, "money") && field(*after, "reason") == "damage";
    if (by_opponent != paid) return by_opponent ? "damage by the opponent paid nothing" : "a side paid for its own shot";
    double& health = computer_hit ? ehealth_ : thealth_;
    // Below 1 the tank is destroyed and its health is 0, as the log gives it.
    const double fell = health - (computer_hit ? amount : std::round(amount));
    const double expect = fell < 1 ? 0.0 : fell;
    if (!near(number(l, "health"), expect)) return "health fell by other than the damage";
    health = expect;
    return "";
  }

  std::string state(Game& g) {
    Globals& gl = globals(g);
    auto* cc = g.find_as<cannoncontroller>(gl.creator);
    if (cc && cc->id() != account_) {
      // A new match starts from no money: what it holds came through its log lines.
      account_ = cc->id();
    }
    if (cc && (!near(cc->money, money_) || !near(cc->money2, money2_)))
      return "money changed without its log line: " + std::to_string(cc->money) + " / " +
             std::to_string(cc->money2) + ", log says " + std::to_string(money_) + " / " + std::to_string(money2_);
    globalcontroller* battle = g.first<globalcontroller>();
    began_ = false;
    if (!battle) return "";
    if (battle->id() != battle_) {
      battle_ = battle->id();
      began_ = true;
      ++battles;
      in_battle_ = true;
      battle_frames_ = since_shot_ = 0;
      started_[0] = started_[1] = 0;
      thealth_ = ehealth_ = 100;
      // Every battle opens with the same objects: more at a later one were left behind.
      const int live = g.instance_count();
      if (first_live_ < 0) first_live_ = live;
      if (live > first_live_ + 8)
        return "a battle opened with " + std::to_string(live) + " objects, the first with " +
               std::to_string(first_live_);
    }
    if (!in_battle_) return "";
    if (++battle_frames_ > kBattleFrames) return "the battle did not end";
    if (++since_shot_ > kShotGapFrames) return "the turn stuck: nobody fired";
    for (auto [now, was] : {std::pair{gl.thealth, thealth_}, std::pair{gl.ehealth, ehealth_}}) {
      if (!(now >= 0 && now <= 100)) return "health outside 0..100";
      if (!near(now, was)) return "health changed without its log line";
    }
    return "";
  }

  Handle account_ = noone, battle_ = noone;
  double money_ = 0, money2_ = 0, thealth_ = 100, ehealth_ = 100;
  bool in_battle_ = false, began_ = false;
  bool right_person_ = false, in_store_ = false;
  int visit_buys_[2] = {0, 0};
  long battle_frames_ = 0, since_shot_ = 0;
  int started_[2] = {0, 0};
  int first_live_ = -1;
};

struct MatchRun {
  std::string fault;
  MatchWatch watch;
  long frames = 0;
  int max_live = 0;
};

// One match from start-up (or a lone battle, when `screen` names it) to the main menu.
// `health` below 100 starts both tanks of every battle with that much, for short battles.
MatchRun play_match(std::uint64_t seed, app::AutoplayMatch match, double health = 100,
                    const std::string& screen = "") {
  MatchRun run;
  NoInput device;
  app::AutoplayInput input(device, seed, match);
  SoakGame sg(input, seed, screen);
  input.attach(*sg);
  const long cap = kMatchFramesPerRound * match.rounds + 2000;
  while (!sg->finished()) {
    const std::vector<std::string>& log = sg.frame();
    run.frames = sg->frame_count();
    std::string fault = run.watch.frame(*sg, log);
    if (fault.empty() && run.watch.battle_began() && health < 100) {
      globals(*sg).thealth = globals(*sg).ehealth = health;
      run.watch.start_health(health);
    }
    if (fault.empty()) fault = sg.check_bounds();
    if (fault.empty() && run.frames > cap) fault = "the match did not end";
    run.max_live = std::max(run.max_live, sg->instance_count());
    if (!fault.empty()) {
      run.fault = fault + "\n  at frame " + std::to_string(run.frames) + " on screen " + sg->screen();
      break;
    }
  }
  if (run.fault.empty() && run.watch.rounds != match.rounds)
    run.fault = std::to_string(run.watch.rounds) + " rounds played of " + std::to_string(match.rounds);
  if (run.fault.empty() && screen.empty() && run.watch.store_visits != match.rounds - 1)
    run.fault = std::to_string(run.watch.store_visits) + " store visits in " + std::to_string(match.rounds) + " rounds";
  return run;
}

struct Totals {
  std::set<std::string> weapons, stand_ins;
  long frames = 0, longest_battle = 0, longest_gap = 0;
  int matches = 0, battles = 0, max_live = 0;

  void add(const MatchRun& run) {
    weapons.insert(run.watch.weapons.begin(), run.watch.weapons.end());
    stand_ins.insert(run.watch.stand_ins.begin(), run.watch.stand_ins.end());
    frames += run.frames;
    max_live = std::max(max_live, run.max_live);
    longest_battle = std::max(longest_battle, run.watch.frames_in_battle_max);
    longest_gap = std::max(longest_gap, run.watch.shot_gap_max);
    ++matches;
    battles += run.watch.battles;
  }
  void print(const char* which) const {
    std::printf("soak: %s: %d matches, %d battles, %ld frames, at most %d live instances, longest battle %ld "
                "frames, longest wait for a shot %ld frames, %zu weapons fired (%zu by stand-in bodies)\n",
                which, matches, battles, frames, max_live, longest_battle, longest_gap, weapons.size(),
                stand_ins.size());
  }
};

// For each level: a battle at full health as the game plays it, then whole matches of
// short battles (both tanks start low) over the seeds, with wind and without; half of them
// shop for one round of each weapon, so that the whole arsenal gets fired.
TEST(MatchSoak, EveryMatchEndsAndItsLogAccountsForMoneyAndHealth) {
  struct Job {
    int level;
    std::uint64_t seed;
    app::AutoplayMatch match;
    double health;
    std::string screen, what;
    MatchRun run;
  };
  std::vector<Job> jobs;
  const int seeds = std::max(1, static_cast<int>(std::lround(3 * scale())));
  for (int level = 0; level < 3; ++level) {
    jobs.push_back({level, 500 + static_cast<std::uint64_t>(level), {1, level, level % 2, true}, 100, "room_game",
                    "a lone battle at full health", {}});
    for (int wind = 0; wind < 2; ++wind)
      for (int s = 0; s < seeds; ++s)
        jobs.push_back({level, 1000 + static_cast<std::uint64_t>(100 * level + 10 * wind + s),
                        {3, level, wind, s % 2 == 0}, 12, "", s % 2 == 0 ? "buying one of each" : "", {}});
  }
  // Two people, whom no level concerns: a battle opened on its own, and whole matches of
  // short battles with wind and without, one of them buying one of each.
  constexpr int kPeople = 3;
  jobs.push_back({kPeople, 700, {1, 1, 1, true, true}, 12, "room_game", "two people, a lone battle", {}});
  for (int wind = 0; wind < 2; ++wind)
    jobs.push_back({kPeople, 1500 + static_cast<std::uint64_t>(wind), {3, 1, wind, wind == 1, true}, 12, "",
                    "two people", {}});
  run_jobs(static_cast<int>(jobs.size()), [&](int i) {
    Job& j = jobs[static_cast<std::size_t>(i)];
    j.seed += seed_offset();
    j.run = play_match(j.seed, j.match, j.health, j.screen);
  });
  Totals totals[4];
  for (const Job& j : jobs) {
    EXPECT_EQ(j.run.fault, "") << "seed " << j.seed << ", level " << j.level << ", wind " << j.match.wind << ", "
                               << j.match.rounds << " rounds " << j.what;
    totals[j.level].add(j.run);
  }
  for (int level = 0; level < 3; ++level) totals[level].print(("level " + std::to_string(level)).c_str());
  totals[kPeople].print("two people");
}

}  // namespace
}  // namespace korv::soak
