// Autoplay: the computer plays the player's side too, through the very controls a person
// touches. It is an input source: each frame it looks at the game and answers with one
// touch (a tap, a held touch or nothing) on the "Weapons" button and the selector's rows,
// the power gauge, the angle keys and the fire button; between battles it presses the
// buttons of the results screen, the store and the menus. Against a second person it plays
// both people, each in their turn, as the side whose input the frame is (Game::input_side).
// A battle or a whole match thus runs unattended, in the window or headless, and the same
// seed plays the same match.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/game.h"
#include "runtime/input.h"
#include "runtime/random.h"

namespace korv::app {

// The match autoplay sets up (rounds, computer level, wind), and its store rule.
struct AutoplayMatch {
  int rounds = 3;
  int difficulty = 1;
  int wind = 0;
  bool buy_spread = false;  // one round of each weapon it owns none of, in registry order
  bool person_opponent = false;  // a second person plays the right tank: autoplay plays them too
  // An online duel's match, whose every change must come through the input the devices
  // share: autoplay sets nothing up itself, buys with the store's buttons, and leaves the
  // match's end to the match.
  bool online = false;
};

// The next shot of the person at the controls: a weapon id, a whole angle and a whole power
// (0..100).
struct ShotPlan {
  std::string weapon = "ss";
  int angle = 45;
  int power = 50;
};
// Aims at the other tank by flying trial shells over the terrain with the wind, as a
// careful player would; `rng` adds a small human error.
ShotPlan plan_shot(Game& game, Random& rng);

class AutoplayInput final : public InputSource {
 public:
  // `inner` still delivers the window's events (closing, full screen); its touches are
  // replaced by autoplay's own.
  AutoplayInput(InputSource& inner, std::uint64_t seed, AutoplayMatch match);
  // The game to watch; made after its input source, so it is attached afterwards. A match
  // against a second person is preset there, so that a battle opened straight away is one.
  void attach(Game& game);

  void poll(InputState& state, long frame) override;
  bool quit_requested() const override { return inner_.quit_requested(); }

 private:
  enum class Phase { Wait, Weapon, Power, PowerSet, Angle, Fire, Fired };
  struct Touch {
    enum class Kind { None, Tap, Hold, Release } kind = Kind::None;
    double x = 0, y = 0;
  };

  void start_match();
  Touch battle_step();
  Touch between_step();
  Touch setup_step();
  Touch store_step();
  Touch shop_by_touch(int buyer);
  // A tap on the middle of the first instance of K, if there is one.
  template <class K>
  Touch tap_on() const;

  InputSource& inner_;
  Game* game_ = nullptr;
  Random rng_;
  AutoplayMatch match_;
  Phase phase_ = Phase::Wait;
  ShotPlan plan_;
  int wait_ = 0;
  int aim_frames_ = 0;  // frames spent setting up this shot
  bool held_ = false;
  std::string screen_;
  int screen_frames_ = 0;
  bool match_started_ = false;  // a battle of autoplay's match has opened
  bool bought_ = false;         // shopped on this store visit for `bought_for_`
  int bought_for_ = 0;
  // Shopping by touch: what is left to buy, and the money before the last tap on a buy key.
  std::vector<std::string> to_buy_;
  double money_before_ = 0;
  int tries_ = 0;
  int side_ = 0;                // the side it played last frame
};

}  // namespace korv::app
