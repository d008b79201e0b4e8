// Several gamepads, each playing one player: the second plays split screen's player two by its
// keys, pads plugged in and out take and free their players' places.

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop/SdlInput.h"
#include "app/render/CanvasPainter.h"
#include "names/GameNames.h"
#include "support/TestWorld.h"

TEST(Gamepads, TheSecondPadPlaysPlayerTwoByItsKeys) {
  TestWorld t("SplitScreen");
  // The tagged player puts the scene in flight, where pad buttons act as flying keys and not as
  // menu input.
  t.build([](World& w) { w.createObject("PlayerOne").setTag(tags::Player); });
  t.frame();
  InputFeed feed;
  const CanvasMapping mapping;
  struct Case {
    PadButton button;
    Key playerOne, playerTwo;
  };
  // One button means a different key for each player: A on the first pad is Space, on the second
  // Comma.
  const Case buttons[] = {{PadButton::A, Key::Space, Key::Comma},
                          {PadButton::B, Key::LeftShift, Key::Slash},
                          {PadButton::X, Key::F, Key::Period}};
  for (const Case& c : buttons) {
    // Both pads press before the same frame, so a feed that kept one state for all pads would lose
    // one of the two keys.
    for (int player : {0, 1}) feed.handle(InputEvent::padButton(c.button, true, player), t.world(), mapping);
    t.frame();
    EXPECT_TRUE(t->input().getKey(c.playerOne)) << keyName(c.playerOne);
    EXPECT_TRUE(t->input().getKey(c.playerTwo)) << keyName(c.playerTwo);
    for (int player : {0, 1}) feed.handle(InputEvent::padButton(c.button, false, player), t.world(), mapping);
    t.frame();
    EXPECT_FALSE(t->input().getKey(c.playerTwo)) << keyName(c.playerTwo);
  }
  // Sticks: each player's steering, and pushed well up, that player's speed key.
  feed.handle(InputEvent::padStick({-0.8f, 0.9f}, 0), t.world(), mapping);
  feed.handle(InputEvent::padStick({0.6f, 0.9f}, 1), t.world(), mapping);
  t.frame();
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Horizontal1"), -0.8f);
  // The axis without a number follows player one, even while the second stick points the other
  // way.
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Horizontal"), -0.8f);
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Horizontal2"), 0.6f);
  EXPECT_TRUE(t->input().getKey(Key::W));
  EXPECT_TRUE(t->input().getKey(Key::Up));
  // Unplugged: that player's stick rests and lets go of the speed key.
  feed.handle(InputEvent::ofType(InputEvent::Type::PadGone), t.world(), mapping);
  // The event above leaves its player unset and stands for the first pad, player 0. The second has
  // to be named.
  InputEvent gone = InputEvent::ofType(InputEvent::Type::PadGone);
  gone.player = 1;
  feed.handle(gone, t.world(), mapping);
  t.frame();
  EXPECT_FALSE(t->input().getKey(Key::W));
  EXPECT_FALSE(t->input().getKey(Key::Up));
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Horizontal2"), 0.0f);
}

TEST(Gamepads, PadsPluggedInAndOutTakeAndFreeThePlayersPlaces) {
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  {
    // The inner block ends this object's life while SDL's controller subsystem is still running;
    // it is shut down only after the block.
    SdlInput input;
    std::vector<InputEvent> events;
    auto pump = [&] {
      // Cleared on each call, so the counts below cover only what happened since the last pump.
      events.clear();
      SDL_Event event;
      while (SDL_PollEvent(&event))
        for (const InputEvent& e : input.translate(event, {1280.0f, 720.0f})) events.push_back(e);
    };
    auto attach = [] {
      return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    };
    const int first = attach(), second = attach();
    ASSERT_GE(second, 0) << SDL_GetError();
    pump();
    if (!input.hasGamepad()) GTEST_SKIP() << "SDL made no game controller of a virtual joystick";
    EXPECT_EQ(input.sticks().size(), 2u);

    // The test needs a handle of its own to move the virtual button. SDL counts the opens of a
    // joystick, so closing this one later does not close the pad for the input object.
    SDL_Joystick* two = SDL_JoystickOpen(second);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_A, 1);
    // A virtual button's new state only takes effect, and raises its event, at the next joystick
    // update.
    SDL_JoystickUpdate();
    pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, InputEvent::Type::PadButton);
    EXPECT_EQ(events[0].pad, PadButton::A);
    EXPECT_EQ(events[0].player, 1);
    SDL_JoystickClose(two);

    // Taking out the first device moves the later device indices down by one, so a pad's player
    // must not be worked out from its current index.
    SDL_JoystickDetachVirtual(first);
    pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, InputEvent::Type::PadGone);
    EXPECT_EQ(events[0].player, 0);
    ASSERT_EQ(input.sticks().size(), 1u);
    EXPECT_EQ(input.sticks()[0].player, 1) << "the second pad keeps its player";

    attach();
    pump();
    ASSERT_EQ(input.sticks().size(), 2u);
    // The newest pad comes first in the list: the order goes by player, not by when a pad was
    // plugged in.
    EXPECT_EQ(input.sticks()[0].player, 0) << "a new pad takes the freed place";
    input.rumble();  // on every pad; virtual ones take it silently
  }
  while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
