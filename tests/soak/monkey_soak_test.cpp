// A restless player on every screen: random taps (often on the buttons it sees), holds,
// drags, touches off the screen's edge, keys, typing and a gamepad's buttons and stick, for
// well over 100,000 frames in all. Nothing may crash and the live objects must stay bounded; when the player leaves
// the game (the exit dialog), a new game starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/turn.h"
#include "runtime/random.h"
#include "soak/soak.h"
#include "support/random_pad.h"

namespace korv::soak {
namespace {

class Monkey final : public InputSource {
 public:
  explicit Monkey(std::uint64_t seed) : rng_(seed), pad_rng_(seed ^ 0x9adu) {}
  void attach(Game& g) { game_ = &g; }

  void poll(InputState& s, long) override {
    s.new_frame();
    touch(s);
    keys(s);
    pad(s);
    if (rng_.u(1) < 0.015) s.typed = kTexts[static_cast<std::size_t>(rng_.irandom(static_cast<int>(kTexts.size()) - 1))];
  }

 private:
  // Typing as devices deliver it: letters, digits, accents, signs, a whole word at once,
  // a long paste, characters of three and four bytes, a combining mark, control bytes.
  inline static const std::vector<std::string> kTexts = {
      "a", "Z", "7", " ", "é", "€", "ß", "?!", "ok", "Player Two", "\xF0\x9F\x98\x80", "e\xCC\x81", "\t", "\n",
      "ääääääääääääääääääääääääääääääääääääääää", "\"\\"};

  void touch(InputState& s) {
    if (s.held) {
      if (--hold_ <= 0) {
        s.released = true;
        s.held = false;
      } else if (drag_) {
        s.x += dx_;
        s.y += dy_;
      }
      return;
    }
    if (rng_.u(1) > 0.1) return;
    // Most touches go to something on the screen, the rest anywhere, a few past its edge.
    double x = rng_.u(800), y = rng_.u(480);
    if (rng_.u(1) < 0.05) {
      x = rng_.range(-60, 860);
      y = rng_.range(-60, 540);
    } else if (game_ && rng_.u(1) < 0.7) {
      std::vector<Instance*> seen;
      for (Instance* i : game_->all<Instance>())
        if (i->visible && !i->bbox().empty()) seen.push_back(i);
      if (!seen.empty()) {
        const Box b = seen[static_cast<std::size_t>(rng_.irandom(static_cast<int>(seen.size()) - 1))]->bbox();
        x = b.left + rng_.u(1) * (b.right - b.left);
        y = b.top + rng_.u(1) * (b.bottom - b.top);
      }
    }
    s.x = x;
    s.y = y;
    s.pressed = s.held = true;
    hold_ = rng_.choose({0, 0, 0, 1, 3, 12, 40, 90});
    drag_ = rng_.u(1) < 0.3;
    dx_ = rng_.range(-8, 8);
    dy_ = rng_.range(-6, 6);
    if (hold_ == 0) {
      s.released = true;
      s.held = false;
    }
  }

  void keys(InputState& s) {
    for (int k = 0; k < kKeyCount; ++k) {
      auto i = static_cast<std::size_t>(k);
      if (s.down[i] && rng_.u(1) < 0.15) {
        s.down[i] = false;
        s.key_released[i] = true;
      } else if (!s.down[i] && rng_.u(1) < 0.004) {
        s.down[i] = s.key_pressed[i] = true;
        if (static_cast<Key>(k) == Key::Backspace) s.backspaces += 1 + rng_.irandom(3);
      }
    }
    s.any_key = false;
    for (bool d : s.down) s.any_key = s.any_key || d;
    if (rng_.u(1) < 0.002) s.any_key = true;  // a key the game has no name for
  }

  // The pad from a source of its own, so the touches and keys go as they always went.
  void pad(InputState& s) { testing::random_pad(pad_rng_, s, 0.003, 0.1, 0.01); }

  Random rng_, pad_rng_;
  Game* game_ = nullptr;
  int hold_ = 0;
  bool drag_ = false;
  double dx_ = 0, dy_ = 0;
};

// Longer than any shot takes to land, burn out and settle.
constexpr long kResolveFrames = 3600;

struct MonkeyRun {
  std::string fault;
  long frames = 0;
  int games = 0, max_live = 0;
  std::map<std::string, long> frames_on;  // frames spent on each screen
};

// Plays `frames` frames from `screen`; a game the monkey leaves, or that wanders off a
// named screen for long, is followed by a new one on the same screen.
void monkey_run(std::uint64_t seed, const std::string& screen, long frames, MonkeyRun& run) {
  long left = frames;
  while (left > 0 && run.fault.empty()) {
    Monkey monkey(seed * 7919 + static_cast<std::uint64_t>(run.games));
    SoakGame sg(monkey, seed + static_cast<std::uint64_t>(run.games), screen);
    monkey.attach(*sg);
    ++run.games;
    int away = 0;
    long busy = 0;  // frames in a row in which a shot has been resolving
    while (left > 0 && !sg->finished() && away < 600) {
      sg.frame();
      --left;
      ++run.frames;
      ++run.frames_on[sg->screen()];
      away = screen.empty() || sg->screen() == screen ? 0 : away + 1;
      run.max_live = std::max(run.max_live, sg->instance_count());
      busy = sg->screen() == "room_game" && !ready(*sg) ? busy + 1 : 0;
      std::string fault = sg.check_bounds();
      // Whatever the player does, a shot resolves and the turn passes on.
      if (fault.empty() && busy > kResolveFrames) fault = "the turn stuck: a shot still resolving";
      if (!fault.empty()) {
        run.fault = fault + " at frame " + std::to_string(sg->frame_count()) + " on screen " + sg->screen() +
                    " (started on '" + screen + "', seed " + std::to_string(seed) + ")";
        break;
      }
    }
  }
}

std::vector<std::string> screens() {
  NoInput none;
  SoakGame sg(none, 1, "");
  return sg->screen_names();
}

void report(const char* what, const MonkeyRun& run) {
  std::string on;
  for (const auto& [name, n] : run.frames_on) on += " " + name + ":" + std::to_string(n);
  std::printf("soak: %s: %ld frames in %d games, at most %d live instances; frames on%s\n", what, run.frames,
              run.games, run.max_live, on.c_str());
}

// Each screen opened alone for a while, then long runs from start-up that wander wherever
// the taps lead.
TEST(MonkeySoak, EveryScreenTakesRandomInput) {
  struct Job {
    std::uint64_t seed;
    std::string screen;
    long frames;
    MonkeyRun run;
  };
  std::vector<Job> jobs;
  std::uint64_t seed = 1;
  for (const std::string& name : screens()) jobs.push_back({seed++, name, std::lround(5000 * scale()), {}});
  // The battle, where the weapons are, gets more.
  for (int i = 0; i < 3; ++i) jobs.push_back({seed++, "room_game", std::lround(8000 * scale()), {}});
  const std::size_t alone = jobs.size();
  for (int i = 0; i < 4; ++i) jobs.push_back({100 + seed++, "", std::lround(15000 * scale()), {}});
  run_jobs(static_cast<int>(jobs.size()), [&](int i) {
    Job& j = jobs[static_cast<std::size_t>(i)];
    monkey_run(j.seed + seed_offset(), j.screen, j.frames, j.run);
  });
  MonkeyRun totals[2];
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const MonkeyRun& r = jobs[i].run;
    EXPECT_EQ(r.fault, "");
    MonkeyRun& t = totals[i < alone ? 0 : 1];
    t.frames += r.frames;
    t.games += r.games;
    t.max_live = std::max(t.max_live, r.max_live);
    for (const auto& [name, n] : r.frames_on) t.frames_on[name] += n;
  }
  report("each screen alone", totals[0]);
  report("from start-up", totals[1]);
}

}  // namespace
}  // namespace korv::soak
