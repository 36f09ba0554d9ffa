// One touch, one action in battle: a touch that went down on a control (a key of the bar,
// the power gauge, the open list, the pause panel) is that control's alone, so it never
// also aims the gun or drags the gauge's handle beneath it.
#include <gtest/gtest.h>

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "player/controls.h"
#include "player/duel_fixture.h"
#include "player/pause.h"
#include "player/selector.h"
#include "terrain/ground.h"

namespace korv::testing {
namespace {

// The player's tank low on a flat field at x 330: its aiming window (x < 530, 200 < y <
// 410) takes in the gauge's track, the lower list rows and the bottom of "Continue".
struct LowTank : Duel {
  LowTank() {
    t->first<ground>()->h.fill(400);
    me().x = 330;
    t.step(30);
    g().angle = 45;
  }
  // Down at `at`, dragged to `to` over 10 frames, held there a while, then up.
  void drag(Spot at, Spot to) {
    t.input.drag(t->frame_count(), at.x, at.y, to.x, to.y, 10);
    t.step(15);
  }
};

TEST(OneTouch, APressOnAControlNeverAims) {
  struct Case {
    const char* name;
    void (*open)(LowTank&);  // what stands on the field before the press
    Spot at, to;
    bool aims;
  } cases[] = {
      {"a touch on open ground aims", [](LowTank&) {}, {420, 300}, {440, 320}, true},
      {"the gauge's track", [](LowTank& d) { d.tap(kPowerReadout); }, {420, 380}, {470, 380}, false},
      {"the fire key's top edge",
       [](LowTank& d) {
         d.me().x = 600;  // the window now reaches the fire key
         d.t.step(5);
       },
       {740, 415.5}, {700, 330}, false},
      {"the pause panel's Continue", [](LowTank& d) { open_pause(*d.t); d.t.step(); }, {400, 205}, {420, 300}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LowTank d;
    c.open(d);
    d.g().angle = 45;
    d.drag(c.at, c.to);
    if (c.aims)
      EXPECT_NE(d.g().angle, 45);
    else
      EXPECT_EQ(d.g().angle, 45);
  }
}

TEST(OneTouch, TheGaugeFollowsOnlyItsOwnTouch) {
  LowTank d;
  d.tap(kPowerReadout);
  power_hand* hand = d.t->first<power_hand>();
  ASSERT_NE(hand, nullptr);
  // A touch that went down on a key of the bar and slides onto the track leaves it be.
  const double before = hand->x;
  d.drag(kUpAngle, {430, 380});
  EXPECT_EQ(hand->x, before);
  // One that went down on the track moves it.
  d.drag({430, 380}, {500, 380});
  EXPECT_EQ(hand->x, 500);

  // With the list open over it, the list's scroll zone is the list's: the handle beneath
  // stays, and the release scrolls the list.
  d.me().ammo()->at("ts") = Ammo::of(5);  // plenty to scroll through
  d.tap(kWeapons);
  weapon_selector* sel = d.t->first<weapon_selector>();
  ASSERT_NE(sel, nullptr);
  d.drag({510, 380}, {520, 380});
  EXPECT_EQ(hand->x, 500);
  EXPECT_EQ(sel->scroll, 1);
}

TEST(OneTouch, TheListPicksOnlyATouchThatWentDownOnIt) {
  LowTank d;
  d.tap(kWeapons);
  ASSERT_TRUE(d.t->exists<weapon_selector>());
  // Down on the "Weapons" key again, let go over the second row: not the list's touch,
  // so nothing is picked and the list stays.
  d.drag(kWeapons, {310, 188 + 36 + 18});
  EXPECT_EQ(d.me().weapon, "ss");
  EXPECT_TRUE(d.t->exists<weapon_selector>());
  d.drag({310, 188 + 36 + 18}, {310, 188 + 36 + 18});
  EXPECT_EQ(d.me().weapon, "ts");
}

}  // namespace
}  // namespace korv::testing
