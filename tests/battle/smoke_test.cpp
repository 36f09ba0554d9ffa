/*
 * Opens a battle with seed 3 and checks that both tanks still exist after 200 frames of play.
 */
#include <gtest/gtest.h>

#include "ai/enemy.h"
#include "battle/room_game.h"
#include "player/tank.h"
#include "support/test_game.h"

using namespace korv;

TEST(Battle, OpensWithBothTanksOnTheGround) {
  korv::testing::TestGame t(3);
  t->add_screen("room_game", build_room_game);
  t->start("room_game");
  t.step(200);
  ASSERT_TRUE(t->exists<tank>());
  ASSERT_TRUE(t->exists<enemy>());
}
