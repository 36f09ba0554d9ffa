/*
 * Plays whole matches without a window and turns their log lines into statistics. A pool of
 * workers takes match indices from a shared counter; for each one a private Game runs, and a
 * listener on its trace fills a MatchResult line by line. Finished results wait in a map until
 * every lower index has been added, then go into one Totals, which is formatted as text after the
 * threads are joined. The counter, the map and the totals share one mutex, while the matches
 * themselves run outside it.
 */
#include "app/simulate.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/autoplay.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/game.h"

namespace korv::app {

namespace {

// The value of "key" in one line of the match log: a string without its quotes, or a number.
std::string field(const std::string& line, const char* key) {
  // The quotes and the colon are part of the search, so "money" does not find "money2" and "f"
  // does not match inside a longer key. The log must have no space before the colon.
  std::string k = std::string("\"") + key + "\":";
  auto at = line.find(k);
  if (at == std::string::npos) return "";
  at += k.size();
  if (at < line.size() && line[at] == '"') {
    auto end = line.find('"', at + 1);
    return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
  }
  // A number runs to the next comma or closing brace: {"f":12,"side":"tank"} gives 12 for "f". A
  // missing key has already given "", which the callers' atol and atof read as 0.
  auto end = line.find_first_of(",}", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string thousands(long long n) {
  std::string s = std::to_string(n < 0 ? -n : n);
  // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
  // 1234,567 at i = 4, then 1,234,567 at i = 1. With three digits or fewer, i starts at 0 or below
  // and nothing is inserted.
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), ",");
  return n < 0 ? "-" + s : s;
}

const char* kLevels[3] = {"easy", "medium", "hard"};

}  // namespace

// Several workers call this at once. Apart from the shared assets, each call builds its own
// canvas, audio, input and Game, and the result depends on the seed and level passed in, not on
// which thread plays it.
MatchResult simulate_match(const Options& o, std::uint64_t seed, int difficulty, long max_frames) {
  MatchResult r;
  r.seed = seed;
  r.difficulty = difficulty;
  r.person_opponent = o.opponent == "person";
  const Assets& assets = platform::shared_assets();
  NullBackend null;
  Canvas canvas(null);
  RecordingAudio audio(&assets);
  NoInput device;
  AutoplayInput autoplay(device, seed,
                         AutoplayMatch{o.rounds, difficulty, o.wind, o.autoplay_buy == "spread", o.opponent == "person"});
  // The Game takes a pointer to the autoplay input, and the input is then attached to the Game, so
  // the two are tied together in two steps before the match starts.
  Game game(Backends{&assets, &canvas, &audio, &autoplay}, seed);
  autoplay.attach(game);
  install_screens(game);
  // Damage comes from the shot in flight: the last one its side fired. A shot that hurts its
  // own tank in its first frame of flight burst on leaving the gun.
  std::string last_weapon[2];
  // Far enough below frame 0 that damage before a side's first shot cannot count as a launch hit:
  // 0 - (-10) is 10, above the limit of 1.
  long last_shot[2] = {-10, -10};
  bool launch_hit[2] = {false, false};
  // Registered before start() so that events logged while starting are counted too. It writes
  // straight into r and the arrays above through references.
  game.trace().listen([&](const std::string& line) {
    const std::string ev = field(line, "ev");
    const long f = std::atol(field(line, "f").c_str());
    if (ev == "shot") {
      const int s = field(line, "side") == "tank" ? 0 : 1;
      last_weapon[s] = field(line, "weapon");
      last_shot[s] = f;
      launch_hit[s] = false;
      ++r.sides[s].weapons[last_weapon[s]].shots;
    } else if (ev == "damage") {
      // turn 0: the player's shot is resolving; 1: the computer's.
      const int s = field(line, "turn") == "0" ? 0 : 1;
      // The left side is "tank" and the right is "enemy", so turn 1 with target "enemy" is
      // self-damage, and turn 1 with target "tank" is damage to the opponent.
      const bool own = field(line, "target") == (s == 0 ? "tank" : "enemy");
      // Damage logged before its side has fired is kept under "?", so it still reaches the side's
      // totals, with no shots to its name.
      MatchResult::Weapon& w = r.sides[s].weapons[last_weapon[s].empty() ? "?" : last_weapon[s]];
      (own ? w.self_damage : w.damage) += std::atof(field(line, "amount").c_str());
      // For a shot fired in frame 200, own damage in frame 200 or 201 counts and in 202 does not.
      // The flag makes several damage lines from one shot count once; the next shot clears it.
      if (own && f - last_shot[s] <= 1 && !launch_hit[s]) {
        launch_hit[s] = true;
        ++r.sides[s].launch_self_hits;
      }
    } else if (ev == "round_end") {
      int w = std::atoi(field(line, "win").c_str());
      // Any winner other than 1 or 2, including a missing field read as 0, lands in slot 0, which
      // keeps the index inside the array.
      ++r.rounds_won[w == 1 || w == 2 ? w : 0];
      ++r.rounds;
    } else if (ev == "match_end") {
      r.ended = true;
      r.money = std::atol(field(line, "money").c_str());
      r.money2 = std::atol(field(line, "money2").c_str());
    }
  });
  game.start();
  // Leaving through finished() or the frame limit, with no "match_end" seen, keeps r.ended false,
  // and Totals::add then lists the match as stuck.
  while (!r.ended && !game.finished() && game.frame_count() < max_frames) {
    game.frame();
    game.draw();
  }
  r.frames = game.frame_count();
  return r;
}

void Totals::add(const MatchResult& m) {
  ++matches;
  frames += m.frames;
  rounds += m.rounds;
  if (!m.ended) stuck.emplace_back(m.seed, m.frames);
  // A match against a person is counted under people whatever its level; otherwise the clamp keeps
  // the index within the three levels.
  Level& l = m.person_opponent ? people : levels[std::clamp(m.difficulty, 0, 2)];
  person_opponent = person_opponent || m.person_opponent;
  ++l.matches;
  for (int i = 0; i < 3; ++i) l.rounds[i] += m.rounds_won[i];
  // The match goes to whoever won more of its rounds.
  if (m.rounds_won[1] > m.rounds_won[2]) ++l.player;
  else if (m.rounds_won[2] > m.rounds_won[1]) ++l.computer;
  else ++l.drawn;
  for (int side = 0; side < 2; ++side) sides[side].add(m.sides[side]);
}

void MatchResult::Side::add(const Side& other) {
  launch_self_hits += other.launch_self_hits;
  for (const auto& [name, w] : other.weapons) {
    // A weapon not seen before starts from a zeroed entry, so sides with different weapons merge
    // without a check.
    Weapon& sum = weapons[name];
    sum.shots += w.shots;
    sum.damage += w.damage;
    sum.self_damage += w.self_damage;
  }
}

std::string summary(const std::vector<MatchResult>& results, double seconds, int jobs) {
  Totals t;
  for (const MatchResult& m : results) t.add(m);
  return summary(t, seconds, jobs);
}

std::string summary(const Totals& t, double seconds, int jobs) {
  // These names bind by position, so they must follow the order of the members of Totals. Swapping
  // two members of the same type there would still compile and print the wrong figures.
  const auto& [matches, frames, rounds, levels, people, person_opponent, sides, stuck] = t;
  std::string s;
  char buf[256];
  std::snprintf(buf, sizeof buf, "matches %ld, rounds %ld%s\n", matches, rounds,
                stuck.empty() ? "" : (", " + std::to_string(stuck.size()) + " did not end").c_str());
  s += buf;
  // Against a second person the right side is "player 2", and the level plays no part.
  const char* right = person_opponent ? "player 2" : "computer";
  std::snprintf(buf, sizeof buf, "\nlevel    matches  player won  %12s  even   rounds won by player / %s / neither\n",
                (std::string(right) + " won").c_str(), right);
  s += buf;
  auto row = [&](const char* name, const Totals::Level& l) {
    // Levels without matches get no row, so a run at one fixed difficulty shows that level alone.
    if (!l.matches) return;
    std::snprintf(buf, sizeof buf, "%-8s %7d  %10d  %12d  %4d   %d / %d / %d\n", name, l.matches, l.player,
                  l.computer, l.drawn, l.rounds[1], l.rounds[2], l.rounds[0]);
    s += buf;
  };
  for (int i = 0; i < 3; ++i) row(kLevels[i], levels[i]);
  row("people", people);
  const char* kSides[2] = {"player", right};
  s += "\nside        shots     damage  self-damage  launch self-hits\n";
  for (int side = 0; side < 2; ++side) {
    MatchResult::Weapon all;
    for (const auto& [name, w] : sides[side].weapons) {
      all.shots += w.shots;
      all.damage += w.damage;
      all.self_damage += w.self_damage;
    }
    std::snprintf(buf, sizeof buf, "%-8s %8ld %10.0f  %11.0f  %16ld\n", kSides[side], all.shots, all.damage,
                  all.self_damage, sides[side].launch_self_hits);
    s += buf;
  }
  for (int side = 0; side < 2; ++side) {
    std::vector<std::pair<std::string, MatchResult::Weapon>> by_shots(sides[side].weapons.begin(),
                                                                      sides[side].weapons.end());
    // The map hands the weapons over by name, and the stable sort keeps that order among weapons
    // with equal shots.
    std::stable_sort(by_shots.begin(), by_shots.end(),
                     [](const auto& a, const auto& b) { return a.second.shots > b.second.shots; });
    s += std::string("\n") + kSides[side] + "'s weapons\nweapon      shots     damage  damage/shot  self-damage\n";
    for (const auto& [name, w] : by_shots) {
      std::snprintf(buf, sizeof buf, "%-8s %8ld %10.0f  %11.2f  %11.0f\n", name.c_str(), w.shots, w.damage,
                    w.shots ? w.damage / static_cast<double>(w.shots) : 0.0, w.self_damage);
      s += buf;
    }
  }
  std::snprintf(buf, sizeof buf, "\nframes %s in %.2f s: %s frames/s on %d thread%s\n", thousands(frames).c_str(), seconds,
                thousands(static_cast<long long>(seconds > 0 ? static_cast<double>(frames) / seconds : 0)).c_str(),
                jobs, jobs == 1 ? "" : "s");
  s += buf;
  return s;
}

int simulate(const Options& o) {
  const long n = o.simulate;
  // No more threads than matches: 16 jobs for 5 matches become 5. n must be at least 1, since the
  // clamp needs its bounds in order and progress() divides by n.
  const int jobs = static_cast<int>(std::clamp<long>(o.jobs, 1, n));
  const std::uint64_t first = o.seed ? *o.seed : 1;
  // Without --difficulty the matches take the three levels in turn.
  bool fixed_level = std::any_of(o.recorded_args.begin(), o.recorded_args.end(),
                                 [](const std::string& a) { return a.rfind("--difficulty", 0) == 0; });
  constexpr long kStuckFrames = 3'000'000;  // far past any real match: a match this long is stuck
  // Everything that stays once made is made once, before the threads share it.
  const Assets& assets = platform::shared_assets();
  while (assets.make_ahead()) {
  }

  // Matches are added to the totals in the order of their seeds, so that every run of the
  // same matches sums the same to the last bit; a thread starts no match further than
  // `ahead` past the first one still playing, which bounds the matches kept waiting.
  Totals totals;
  // With 4 jobs this is 16: while match 0 is still playing, matches up to 15 may start and 16 has
  // to wait.
  const long ahead = 4L * jobs;
  long next = 0, added = 0;
  std::map<long, MatchResult> waiting;
  std::mutex lock;
  std::condition_variable turn;
  const bool bar = isatty(STDERR_FILENO);
  auto progress = [&] {  // under the lock
    if (!bar) return;
    // Multiplied before dividing, so the integer result keeps its steps: 25 of 100 matches fill 10
    // of the 40 places.
    int filled = static_cast<int>(40 * added / n);
    std::fprintf(stderr, "\r[%s%s] %ld/%ld", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(40 - filled), ' ').c_str(), added, n);
    std::fflush(stderr);
  };
  auto start = std::chrono::steady_clock::now();
  auto worker = [&] {
    for (;;) {
      long i = 0;
      {
        std::unique_lock<std::mutex> hold(lock);
        // The worker playing match number `added` is never held here, so the window always moves
        // on. The first condition lets waiting workers leave once every index is taken.
        turn.wait(hold, [&] { return next >= n || next < added + ahead; });
        if (next >= n) return;
        i = next++;
      }
      // The level follows the index and not the thread, so a seed meets the same level whatever
      // the number of jobs, given the same first seed.
      int level = fixed_level ? o.difficulty : static_cast<int>(i % 3);
      MatchResult r = simulate_match(o, first + static_cast<std::uint64_t>(i), level, kStuckFrames);
      std::lock_guard<std::mutex> hold(lock);
      waiting.emplace(i, std::move(r));
      // If matches 1 and 2 end before 0, both wait here; when 0 arrives all three are added in one
      // pass and `added` becomes 3.
      for (auto it = waiting.begin(); it != waiting.end() && it->first == added; it = waiting.erase(it), ++added)
        totals.add(it->second);
      progress();
      // One finished match can move `added` by several places and so free several waiting workers,
      // hence all are woken.
      turn.notify_all();
    }
  };
  {
    std::lock_guard<std::mutex> hold(lock);
    progress();
  }
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread is a worker too. Each thread gets a copy of the
  // lambda, but its captures refer to the same locals, so the threads must be joined before this
  // function returns.
  for (int t = 1; t < jobs; ++t) {
    try {
      threads.emplace_back(worker);
    } catch (const std::system_error& e) {
      // The system gives no more threads: the matches are played on those there are.
      std::fprintf(stderr, "korvinelda: playing on %zu threads, not %d: %s\n", threads.size() + 1, jobs, e.what());
      break;
    }
  }
  // Even if no extra thread could be created, this call plays the whole run.
  worker();
  for (std::thread& t : threads) t.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bar) std::fputs("\n", stderr);
  // After the joins the totals are read without the lock, and the thread count printed is the
  // number that really ran, not the number asked for.
  std::fputs(summary(totals, seconds, static_cast<int>(threads.size()) + 1).c_str(), stdout);
  for (const auto& [seed, frames] : totals.stuck)
    std::fprintf(stderr, "korvinelda: the match of seed %llu did not end in %ld frames\n",
                 static_cast<unsigned long long>(seed), frames);
  return totals.stuck.empty() ? 0 : 1;
}

}  // namespace korv::app
