// The pause menu: it freezes everything, persistent objects included, and its three rows.
#include <gtest/gtest.h>

#include "battle/cannoncontroller.h"
#include "frontend/sound.h"
#include "front_fixture.h"
#include "battle/tank_body.h"
#include "player/pause.h"
#include "support/test_game.h"
#include "runtime/services.h"

namespace korv::testing {
namespace {

// A shell in flight with a fuse: it moves under gravity and counts its alarm down.
class test_shell : public Instance {
 public:
  int fired = 0;
  void on_create() override {
    motion_set(45, 4);
    gravity = 0.1;
    alarm[0] = 30;
  }
  void on_alarm(int) override { ++fired; }
};

// Rows of the panel at (275, 150): strictly inside, 60 high.
constexpr double kRowX = 400, kContinueY = 180, kNewGameY = 240, kExitY = 300;

struct Battle : Front {
  Battle() : Front("room_game") { step(); }
};

TEST(Pause, FreezesAShellMidFlightAndItsFuse) {
  Battle b;
  auto* shell = b->create<test_shell>(100, 300);
  b.step(10);
  const double x = shell->x, y = shell->y, vs = shell->vspeed();
  const int fuse = shell->alarm[0];
  open_pause(*b);
  b.step(100);
  EXPECT_DOUBLE_EQ(shell->x, x);
  EXPECT_DOUBLE_EQ(shell->y, y);
  EXPECT_EQ(shell->alarm[0], fuse);
  EXPECT_EQ(shell->fired, 0);
  EXPECT_FALSE(b->exists<cannoncontroller>());  // persistent ones are suspended too
  EXPECT_FALSE(b->exists<sound>());
  b.tap(kRowX, kContinueY);
  EXPECT_FALSE(b->exists<pause>());
  // Resumed in the frame's step, it moves on in the same frame from the same point and
  // speed; its fuse counts again from the next frame.
  EXPECT_DOUBLE_EQ(shell->vspeed(), vs + 0.1);
  EXPECT_EQ(shell->alarm[0], fuse);
  b.step();
  EXPECT_EQ(shell->alarm[0], fuse - 1);
  EXPECT_TRUE(b->exists<sound>());
}

TEST(Pause, MenuButtonAndBackKeyOpenOnePanel) {
  Battle b;
  ASSERT_TRUE(b->exists<pause_button>());
  b.tap(680, 440);
  EXPECT_EQ(b->count<pause>(), 1);
  b.input.key(b.now(), Key::Backspace);  // its listener is suspended: nothing
  b.step();
  b.tap(680, 440);
  EXPECT_EQ(b->count<pause>(), 1);
  b.tap(kRowX, kContinueY);
  b.input.key(b.now(), Key::Backspace);
  b.step();
  EXPECT_EQ(b->count<pause>(), 1);
}

TEST(Pause, RowsEdgesAndOutsideDoNothing) {
  Battle b;
  open_pause(*b);
  b.step();
  for (auto [px, py] : {std::pair{400.0, 210.0}, {400.0, 270.0}, {275.0, 180.0}, {525.0, 240.0}, {400.0, 150.0},
                        {400.0, 330.0}, {100.0, 100.0}})
    b.tap(px, py);
  EXPECT_TRUE(b->exists<pause>());
  EXPECT_EQ(b.screen(), "room_game");
  EXPECT_FALSE(b->finished());
}

TEST(Pause, NewGameGoesToTheMenuKeepingTheMatchController) {
  Battle b;
  b.step(2);
  ASSERT_TRUE(b.audio.is_playing("snd_backgame"));
  open_pause(*b);
  b.step();
  b.tap(kRowX, kNewGameY);
  EXPECT_EQ(b.screen(), "menu");
  EXPECT_FALSE(b->exists<pause>());
  EXPECT_EQ(b->count<cannoncontroller>(), 1);
  b.step(2);
  EXPECT_TRUE(b.audio.is_playing("snd_backmenu"));
  EXPECT_FALSE(b.audio.is_playing("snd_backgame"));
}

TEST(Pause, TheBackKeyAsTheRoundIsDecidedLeavesNothingSuspended) {
  // The round is decided in the frame the back key comes: the battle is on its way out,
  // and the results must find the music and the match awake.
  Battle b;
  b.step(2);
  b->goto_screen("scores");
  b.input.key(b.now(), Key::Backspace);
  b.step(3);
  EXPECT_EQ(b.screen(), "scores");
  EXPECT_FALSE(b->exists<pause>());
  EXPECT_TRUE(b->exists<cannoncontroller>());
  EXPECT_TRUE(b->exists<sound>());
  EXPECT_TRUE(b.audio.is_playing("snd_backmenu"));
}

// The save button shows only where the device keeps a recording; it hands it over and
// leaves the panel up. Without a keeper the same touch does nothing.
TEST(Pause, SaveRecordingOnlyWhereTheDeviceKeepsOne) {
  struct Keeper : RecordingKeeper {
    int kept = 0;
    void keep() override { ++kept; }
  } keeper;
  constexpr double kSaveY = 375;
  Battle plain;
  open_pause(*plain);
  plain.step();
  plain.tap(kRowX, kSaveY);
  EXPECT_TRUE(plain->exists<pause>());

  Battle b;
  services(*b).recording = &keeper;
  open_pause(*b);
  b.step();
  b.tap(kRowX, kSaveY);
  b.tap(kRowX, kSaveY - 30);  // between the panel and the button
  EXPECT_EQ(keeper.kept, 1);
  EXPECT_TRUE(b->exists<pause>());
  EXPECT_EQ(b.screen(), "room_game");
  b.tap(kRowX, kContinueY);
  EXPECT_FALSE(b->exists<pause>());
}

TEST(Pause, ExitEndsTheGame) {
  Battle b;
  open_pause(*b);
  b.step();
  b.tap(kRowX, kExitY);
  EXPECT_TRUE(b->finished());
}

}  // namespace
}  // namespace korv::testing

namespace korv::testing {
namespace {

// A battle of an online duel: nothing one device does for itself stops or bends the match.
// The match's own pause stays shut (the device draws its own panel over the match), and the
// desktop's debug keys do not nudge the tank (nor give the turn away: the same guard).
TEST(Pause, AnOnlineMatchHasNoneOfItsOwnAndNoDebugKeys) {
  TestGame t(1, true);
  MatchPreset& preset = match_preset(*t.game);
  preset.online = true;
  preset.rounds = 3;
  t.game->start("room_game");
  t.step(30);
  ASSERT_TRUE(online_match(*t.game));
  tank_body* body = nullptr;
  for (tank_body* b : t.game->all<tank_body>())
    if (b->side == kLeft) body = b;
  ASSERT_NE(body, nullptr);
  const double x = body->x;
  const long f = t.game->frame_count();
  t.input.tap(f, 680, 440).key(f + 2, Key::Escape).key(f + 6, Key::Right, 10);
  t.step(20);
  EXPECT_FALSE(t.game->exists<pause>());
  EXPECT_DOUBLE_EQ(body->x, x);
}

}  // namespace
}  // namespace korv::testing
