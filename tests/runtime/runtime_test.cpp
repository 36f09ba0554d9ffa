// The object runtime's semantics that the game's rules rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/assets.h"
#include "runtime/math.h"
#include "support/test_game.h"

namespace korv {
namespace {

using testing::TestGame;

// Writes its events to a log the test owns, in the order they come. Until a test sets the pointer,
// events pass unrecorded.
struct Probe : Instance {
  std::vector<std::string>* log = nullptr;
  void on_alarm(int i) override { if (log) log->push_back("alarm" + std::to_string(i)); }
  void on_step() override { if (log) log->push_back("step"); }
};
struct Base : Instance {};
struct Derived : Base {};
struct Other : Instance {};

TEST(Motion, SpeedAndDirectionStayInStepWithHspeedAndVspeed) {
  TestGame t;
  auto* p = t->create<Instance>(0, 0);
  p->motion_set(90, 4);
  EXPECT_NEAR(p->hspeed(), 0, 1e-9);
  EXPECT_NEAR(p->vspeed(), -4, 1e-9);  // up the screen
  // The vertical speed of -4 stays, so the speed becomes sqrt(3*3 + 4*4) = 5 and the direction
  // about 53.13 degrees.
  p->set_hspeed(3);
  EXPECT_NEAR(p->speed(), 5, 1e-9);
  EXPECT_NEAR(p->direction(), radtodeg(std::atan2(4, 3)), 1e-9);
  p->set_speed(0);
  p->set_speed(2);  // the direction survives a stop
  EXPECT_NEAR(p->direction(), radtodeg(std::atan2(4, 3)), 1e-9);
  // -4.05 * cos(-39.3) is about -3.13 across. Down the screen counts as positive, so the vertical
  // part is 4.05 * sin(-39.3), about -2.57: left and up.
  p->motion_set(-39.3, -4.05);  // a backwards lob: negative speed runs against the direction
  EXPECT_LT(p->hspeed(), 0);
  EXPECT_LT(p->vspeed(), 0);
}

TEST(Motion, GravityAndFrictionApplyOncePerFrame) {
  TestGame t;
  auto* p = t->create<Instance>(100, 100);
  // Gravity is added before the move: the speeds are 0.04 and then 0.08, so y goes to 100.04 and
  // then 100.12.
  p->gravity = 0.04;
  t.step();
  EXPECT_NEAR(p->vspeed(), 0.04, 1e-12);
  EXPECT_NEAR(p->y, 100.04, 1e-12);
  t.step();
  EXPECT_NEAR(p->y, 100.12, 1e-12);

  auto* q = t->create<Instance>(0, 0);
  q->motion_set(0, 1);
  // Friction also comes off before the move: 1 drops to 0.7 and then 0.4, and those are the two
  // distances travelled. Of the five frames after that, the first leaves 0.1 and the second would
  // go below zero.
  q->friction = 0.3;
  t.step(2);
  EXPECT_NEAR(q->speed(), 0.4, 1e-12);
  EXPECT_NEAR(q->x, 0.7 + 0.4, 1e-12);
  t.step(5);
  EXPECT_EQ(q->speed(), 0);  // friction stops at zero, never reverses
}

TEST(FrameOrder, TimerFiresBeforeStepInTheSameFrame) {
  TestGame t;
  std::vector<std::string> log;
  auto* p = t->create<Probe>(0, 0);
  p->log = &log;
  // The alarm counts down once a frame and fires on reaching zero: 2 becomes 1 in the first frame
  // and fires in the second. Afterwards it rests at -1, which is off.
  p->alarm[3] = 2;
  t.step();
  EXPECT_EQ(log, (std::vector<std::string>{"step"}));
  t.step();
  EXPECT_EQ(log, (std::vector<std::string>{"step", "alarm3", "step"}));
  EXPECT_EQ(p->alarm[3], -1);
}

TEST(Animation, EndFiresWhenPassingTheLastFrame) {
  struct Anim : Instance {
    int ends = 0;
    long at = -1;
    void on_animation_end() override {
      if (!ends++) at = game().frame_count();
    }
  };
  TestGame t;
  Sprite six;
  six.frames = 6;
  six.w = six.h = 4;
  auto* a = t->create<Anim>(0, 0);
  a->sprite = &six;
  a->image_speed = 0.4;
  // 14 * 0.4 = 5.6 is still within the last of the six frames, index 5, so nothing has ended yet.
  t.step(14);
  EXPECT_EQ(a->ends, 0);
  t.step();  // 15 * 0.4 = 6.0: the 15th update passes the last frame
  EXPECT_EQ(a->ends, 1);
  EXPECT_NEAR(a->image_index, 0, 1e-9);
}

TEST(Queries, DerivedKindsCountWithTheirParents) {
  TestGame t;
  t->create<Base>(0, 0);
  t->create<Derived>(0, 0);
  t->create<Other>(0, 0);
  EXPECT_EQ(t->count<Base>(), 2);
  EXPECT_EQ(t->count<Derived>(), 1);
  EXPECT_EQ(t->count<Instance>(), 3);
  EXPECT_TRUE(t->exists<Other>());
  // Both stand at the same distance, and the tie goes to the one created first.
  EXPECT_EQ(t->nearest<Base>(0, 0)->id(), t->first<Base>()->id());
}

TEST(Queries, FollowInstancesAsTheyComeAndGoInCreationOrder) {
  TestGame t;
  // This empty answer must not stick: the same query has to find the instances created below.
  EXPECT_EQ(t->first<Base>(), nullptr);  // asked before any exists
  auto* a = t->create<Derived>(0, 0);
  t->create<Other>(0, 0);
  auto* b = t->create<Base>(0, 0);
  Derived* late = nullptr;
  std::vector<Instance*> seen;
  t->each<Base>([&](Base& k) {
    seen.push_back(&k);
    // A Derived counts as a Base, so it would turn up in `seen` if the walk took in newcomers. The
    // check on `late` keeps it to one.
    if (!late) late = t->create<Derived>(0, 0);  // made meanwhile: not visited
  });
  EXPECT_EQ(seen, (std::vector<Instance*>{a, b}));
  a->destroy();
  EXPECT_EQ(t->first<Base>(), b);  // the dead are skipped at once
  EXPECT_EQ(t->first<Derived>(), late);
  t.step();
  EXPECT_EQ(t->all<Base>(), (std::vector<Base*>{b, late}));
  // A handle is found only as a kind its instance really is: b is a plain Base, while `late`
  // passes for its parent kind.
  EXPECT_EQ(t->find_as<Derived>(b->id()), nullptr);
  EXPECT_EQ(t->find_as<Base>(late->id()), late);
  EXPECT_EQ(t->count<Other>(), 1);
}

TEST(Lifetime, DestroyedMidFrameIsSkippedAndFreedAtFrameEnd) {
  struct Killer : Instance {
    Handle victim = noone;
    void on_step() override {
      if (auto* v = game().find(victim)) v->destroy();
    }
  };
  struct Counter : Instance {
    int steps = 0;
    int* destroyed = nullptr;
    void on_step() override { ++steps; }
    // The count lives in the test, not in the instance, because the instance is gone by the time
    // it is read.
    void on_destroy() override { ++*destroyed; }
  };
  TestGame t;
  int destroyed = 0;
  // Created before its victim, so it steps first and the victim dies before its own turn in that
  // frame.
  auto* k = t->create<Killer>(0, 0);
  auto* c = t->create<Counter>(0, 0);
  c->destroyed = &destroyed;
  k->victim = c->id();
  Handle h = c->id();
  t.step();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(t->find(h), nullptr);
  EXPECT_EQ(t->count<Counter>(), 0);
}

TEST(Lifetime, CreatedDuringAFrameFirstUpdatesOnTheNext) {
  struct Spawner : Instance {
    Handle child = noone;
    void on_step() override {
      if (child == noone) child = game().create<Probe>(0, 0)->id();
    }
  };
  TestGame t;
  std::vector<std::string> log;
  auto* s = t->create<Spawner>(0, 0);
  t.step();
  auto* child = t->find_as<Probe>(s->child);
  ASSERT_NE(child, nullptr);
  // The log is attached after the child's first frame has ended, so the single entry expected
  // below comes from the next one.
  child->log = &log;
  EXPECT_TRUE(log.empty());
  t.step();
  EXPECT_EQ(log.size(), 1u);
}

TEST(Screens, PersistentInstancesSurviveAndHearTheScreenStart) {
  struct Keeper : Instance {
    int starts = 0;
    void on_create() override { persistent = true; }
    void on_screen_start() override { ++starts; }
  };
  TestGame t;
  t->add_screen("a", [](Game& g) { g.create<Other>(0, 0); });
  t->add_screen("b", [](Game& g) { g.create<Base>(0, 0); });
  t->start("a");
  // Made after screen a has started, so the first start it hears is that of b.
  auto* k = t->create<Keeper>(0, 0);
  Handle kh = k->id();
  t->goto_screen("b");
  EXPECT_EQ(t->screen(), "a");  // the change waits for the end of the frame
  t.step();
  EXPECT_EQ(t->screen(), "b");
  EXPECT_EQ(t->count<Other>(), 0);
  EXPECT_EQ(t->count<Base>(), 1);
  // The handle is checked before k is used again: had the keeper been freed with its screen, k
  // would dangle.
  ASSERT_NE(t->find(kh), nullptr);
  EXPECT_EQ(k->starts, 1);
  t->previous_screen();
  t.step();
  EXPECT_EQ(t->screen(), "a");
  t->next_screen();
  t.step();
  EXPECT_EQ(t->screen(), "b");
  // The restart clears the screen before building it again, so there is still one Base rather than
  // two.
  t->restart_screen();
  t.step();
  EXPECT_EQ(t->count<Base>(), 1);
  EXPECT_EQ(k->starts, 4);  // b, a, b, b again
}

TEST(Pause, SuspendedInstancesStandStillUntilResumed) {
  TestGame t;
  std::vector<std::string> log;
  auto* menu = t->create<Other>(0, 0);
  auto* p = t->create<Probe>(0, 0);
  p->log = &log;
  p->alarm[0] = 3;
  p->motion_set(0, 1);
  t.step();
  // One frame has taken the alarm from 3 to 2 and x to 1. Both must hold through the 10 suspended
  // frames, then the two frames after resuming fire the alarm once and bring x to 3.
  t->deactivate_all_except(menu);
  EXPECT_FALSE(t->exists<Probe>());
  t.step(10);
  EXPECT_EQ(p->alarm[0], 2);
  EXPECT_NEAR(p->x, 1, 1e-12);
  t->activate_all();
  t.step(2);
  EXPECT_EQ(log.back(), "step");
  EXPECT_EQ(std::count(log.begin(), log.end(), "alarm0"), 1);
  EXPECT_NEAR(p->x, 3, 1e-12);
}

TEST(Collision, BoxesScaleAndRotateWithTheImage) {
  TestGame t;
  Sprite s;
  s.w = 20;
  s.h = 10;
  s.xorig = 10;
  s.yorig = 5;
  // With the origin at (10, 5) and inclusive box edges of 19 and 9, the box at (100, 100) reaches
  // 9 to the right and 4 down, so (109, 104) is its last corner.
  s.bbox_right = 19;
  s.bbox_bottom = 9;
  auto* a = t->create<Base>(100, 100);
  a->sprite = &s;
  EXPECT_TRUE(a->point_in(109, 104));
  EXPECT_FALSE(a->point_in(111, 100));
  // A quarter turn swaps the extents: now about 10 up and down but only 5 to the sides.
  a->image_angle = 90;
  EXPECT_TRUE(a->point_in(100, 109));
  EXPECT_FALSE(a->point_in(108, 100));
  auto* b = t->create<Other>(100, 118);
  b->sprite = &s;
  EXPECT_TRUE(a->touching(*b) == false);
  // At 118 b's box began at y 113, below a's end near 110; at 112 it begins at 107 and overlaps.
  b->y = 112;
  EXPECT_TRUE(a->touching(*b));
  EXPECT_EQ(t->place_meeting<Other>(*a, 100, 100), b);
}

TEST(Random, SameSeedSameGame) {
  auto run = [](std::uint64_t seed) {
    TestGame t(seed);
    std::vector<double> v;
    for (int i = 0; i < 50; ++i) v.push_back(t->rng().u(10) + t->rng().irandom_range(40, 79));
    return v;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
  TestGame t(3);
  for (int i = 0; i < 1000; ++i) {
    // Both ends of this range can be drawn, whereas u(2) below stays short of its upper bound.
    int r = t->rng().irandom_range(40, 79);
    ASSERT_GE(r, 40);
    ASSERT_LE(r, 79);
    double u = t->rng().u(2);
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 2);
  }
}

TEST(Input, TypedTextAndBackspaceShareTheBuffer) {
  TestGame t;
  t.input.type(0, "héllo").key(1, Key::Backspace).key(2, Key::Backspace);
  t.step();
  EXPECT_EQ(t->keyboard_string, "héllo");
  t.step(2);
  EXPECT_EQ(t->keyboard_string, "hél");
  t.input.tap(3, 10, 20);
  t.step();
  EXPECT_TRUE(t->input().pressed);
  EXPECT_TRUE(t->input().released);
  EXPECT_FALSE(t->input().held);
}

TEST(Text, ALineIsSqueezedThenCutShortToFitItsRoom) {
  TestGame t;
  Canvas& c = t->canvas();
  c.set_font(t->assets().font("create"));
  const std::string name = "WWWWWWWWWWW";
  const double w = c.text_width(name);
  struct Case {
    double room;
    // Squeezing stops at 0.75 of the width: room for 0.8 keeps the whole name, room for 0.5 forces
    // a cut. The rooms come from the measured width, so they hold for any font size.
    bool whole;  // the text kept whole (only squeezed, if at all)
  } cases[] = {{w + 5, true}, {w * 0.8, true}, {w * 0.5, false}, {12, false}};
  for (const Case& k : cases) {
    const Canvas::Fit f = c.fit(name, k.room);
    EXPECT_LE(c.text_width(f.text) * f.xscale, k.room + 1e-9) << k.room;
    EXPECT_GE(f.xscale, 0.75) << k.room;
    EXPECT_EQ(f.text == name, k.whole) << k.room;
    if (!k.whole) {
      // The ellipsis takes three bytes in UTF-8, hence the last three of the string.
      EXPECT_EQ(f.text.substr(f.text.size() - 3), "\u2026") << k.room;
    }
  }
}

TEST(Input, ATouchBelongsToTheTopmostTargetItWentDownOnUntilItEnds) {
  TestGame t;
  Sprite s;
  s.w = s.h = 20;
  s.bbox_right = s.bbox_bottom = 19;
  auto target = [&](double x, double depth) {
    auto* i = t->create<Other>(x, 0);
    i->sprite = &s;
    i->depth = depth;
    i->touch_target = true;
    return i;
  };
  Instance* low = target(0, 0);
  Instance* high = target(10, -5);  // drawn over `low` where they overlap
  Instance* same = target(12, -5);  // as deep as `high` and made later: drawn over it
  Instance* hidden = target(0, -9);
  hidden->visible = false;
  struct Case {
    double x;
    Instance* owner;
  } cases[] = {{5, low}, {11, high}, {15, same}, {40, nullptr}};
  for (const Case& c : cases) {
    // Scripted input goes by frame number, so each tap is set for the frame about to run.
    const long f = t->frame_count();
    t.input.tap(f, c.x, 5, 2);
    t.step();
    const Handle want = c.owner ? c.owner->id() : noone;
    EXPECT_EQ(t->touch_owner(), want) << c.x;
    t.step(2);  // held, then the frame of its release: still its owner
    EXPECT_EQ(t->touch_owner(), want) << c.x;
    EXPECT_TRUE(t->input().released);
    t.step();
    EXPECT_EQ(t->touch_owner(), noone);
  }
}

TEST(Input, ATouchHeldAcrossAScreenChangeIsHiddenUntilReleased) {
  TestGame t;
  t->add_screen("a", [](Game&) {});
  t->add_screen("b", [](Game&) {});
  t->start("a");
  t.input.touch_down(0, 10, 10);
  t.step();
  t->goto_screen("b");
  t.step();  // the change comes at the end of this frame, the touch still down
  // Frames 0 and 1 have run. The release at frame 4 belongs to the old touch and must stay unheard
  // too; the tap at 6 is a new one.
  t.input.touch_move(2, 30, 40).touch_up(4).tap(6, 50, 60);
  for (int f = 2; f <= 4; ++f) {
    t.step();
    EXPECT_FALSE(t->input().pressed || t->input().held || t->input().released) << f;
  }
  EXPECT_EQ(t->input().x, 30);  // where the pointer is still shows
  t.step(2);
  EXPECT_TRUE(t->input().pressed);  // the next touch is heard
  EXPECT_EQ(t->input().x, 50);
}

}  // namespace
}  // namespace korv
