// The device's way to the online server, as the online screens see it: make a room and wait
// for a player, or join one by its code. The platform gives the game one (app/online.h);
// a game without one (tests, tools) offers the screens but cannot connect. When a room's
// match starts, the platform ends the game of the menus and plays the match in a game of its
// own, then opens a fresh game of the menus on the match's outcome.
#pragma once
#include <string>

#include "runtime/game.h"

namespace korv {

// The person this device puts into a room.
struct OnlineSeat {
  std::string name;  // as the match shows it
  int colour = 0;    // index into kTankColors
};

class OnlineLink {
 public:
  enum class State {
    Idle,        // nothing asked yet, or given up
    Connecting,  // on the way to the server
    Waiting,     // a room is made: code() for the other player to type
    Joining,     // a code was sent
    Starting,    // both players are in: the match is about to open
    Refused,     // the server said no to a join (problem(): why); another code may be tried
    Failed,      // the connection failed or closed (problem(): why)
  };
  virtual ~OnlineLink() = default;
  virtual State state() const = 0;
  virtual const std::string& code() const = 0;
  virtual const std::string& problem() const = 0;
  // Where the server is, as the screens show it.
  virtual std::string server() const = 0;
  virtual void create_room(const OnlineSeat& me, int rounds, int wind) = 0;
  virtual void join_room(const OnlineSeat& me, const std::string& code) = 0;
  // Leaves the room, or stops connecting.
  virtual void cancel() = 0;
};

// How the last match ended, for the screen the menus open on after it.
struct OnlineOutcome {
  bool played = false;       // a match was played and has ended
  bool result = false;       // the server's result is in (else `reason` says why not)
  int you = 0;               // the side this device played: 0 left, 1 right
  std::string names[2];
  int rounds[2] = {0, 0};    // rounds won
  long money[2] = {0, 0};
  int winner = 0;            // 0 neither, 1 left, 2 right
  std::string reason;        // why it ended early ("Bob left the match", "... out of step at frame 1200")
};

struct OnlinePlay {
  OnlineLink* link = nullptr;  // not owned
  OnlineOutcome outcome;
};
inline OnlinePlay& online_play(Game& game) { return game.state<OnlinePlay>(); }

}  // namespace korv
