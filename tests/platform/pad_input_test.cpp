// Game controllers as the game's pad, through SDL's own virtual joystick: plugged in and
// out while the game runs, buttons, the stick and the triggers, two pads as one.
#include <gtest/gtest.h>

#include "platform/sdl_input.h"

namespace korv::platform {
namespace {

// A virtual controller with every button and axis of SDL's game controller.
struct VirtualPad {
  int index = -1;
  SDL_Joystick* joystick = nullptr;
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Korvinelda test pad";
    index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick = SDL_JoystickOpen(index);
    // A trigger at rest, in the joystick's own range, is the bottom of it.
    if (joystick) {
      axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
      axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
  }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  void axis(SDL_GameControllerAxis a, int v) { SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(v)); }
  void unplug() {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
};

struct Sdl {
  Sdl() { ok = SDL_Init(SDL_INIT_GAMECONTROLLER) == 0; }
  ~Sdl() { SDL_Quit(); }
  bool ok;
};

TEST(SdlPad, AVirtualPadPlugsInPlaysAndPlugsOut) {
  Sdl sdl;
  ASSERT_TRUE(sdl.ok) << SDL_GetError();
  SdlInput input;
  InputState s;
  long frame = 0;
  auto poll = [&] { input.poll(s, frame++); };

  VirtualPad one;
  ASSERT_GE(one.index, 0) << SDL_GetError();
  poll();
  ASSERT_EQ(input.pads(), 1) << "plugged in while the game runs";

  one.button(SDL_CONTROLLER_BUTTON_A, true);
  poll();
  EXPECT_TRUE(s.pad_hit(Pad::A) && s.pad_down(Pad::A));
  poll();
  EXPECT_TRUE(s.pad_down(Pad::A) && !s.pad_hit(Pad::A)) << "held, not pressed again";
  one.button(SDL_CONTROLLER_BUTTON_A, false);
  one.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  one.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  one.axis(SDL_CONTROLLER_AXIS_LEFTY, 12000);
  one.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000);  // raw: three quarters of its travel
  poll();
  EXPECT_TRUE(s.pad_up(Pad::A) && !s.pad_down(Pad::A));
  EXPECT_TRUE(s.pad_hit(Pad::Left));
  EXPECT_EQ(s.stick_x, -30000);
  EXPECT_EQ(s.stick_y, 12000);
  EXPECT_TRUE(s.pad_hit(Pad::RightTrigger)) << "a trigger past half is a button";
  one.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -10000);  // a third
  poll();
  EXPECT_TRUE(s.pad_down(Pad::RightTrigger)) << "and stays one until well let go";
  one.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  poll();
  EXPECT_TRUE(s.pad_up(Pad::RightTrigger));

  // A second pad: the buttons of both count, the stick pushed furthest leads.
  VirtualPad two;
  ASSERT_GE(two.index, 0) << SDL_GetError();
  poll();
  ASSERT_EQ(input.pads(), 2);
  two.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  two.button(SDL_CONTROLLER_BUTTON_START, true);
  two.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  two.axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
  poll();
  EXPECT_TRUE(s.pad_hit(Pad::Start));
  EXPECT_FALSE(s.pad_hit(Pad::Left)) << "already held by the first pad";
  EXPECT_EQ(s.stick_x, 32767);
  EXPECT_EQ(s.stick_y, -20000);
  one.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  poll();
  EXPECT_TRUE(s.pad_down(Pad::Left)) << "still held by the second";

  // Pulled out while its buttons are down: they come up, the other pad plays on.
  two.unplug();
  poll();
  EXPECT_EQ(input.pads(), 1);
  EXPECT_TRUE(s.pad_up(Pad::Left) && s.pad_up(Pad::Start));
  EXPECT_EQ(s.stick_x, -30000);
  one.unplug();
  poll();
  EXPECT_EQ(input.pads(), 0);
  EXPECT_EQ(s.stick_x, 0);
}

}  // namespace
}  // namespace korv::platform
