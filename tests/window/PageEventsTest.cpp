// The browser page's events as the web platform hands them over, and when the page saves its
// settings: the same code the browser runs, here natively.

#include <gtest/gtest.h>

#include "app/frontend/PageEvents.h"
#include "engine/Settings.h"
#include "support/TestWorld.h"

// Each PageEvents test feeds DOM-shaped calls to a fresh PageEvents, counts the callbacks they
// fire, then drains the queue with take() and checks the events in call order. The returned bool
// says whether the page keeps the browser from acting on the event, which is separate from whether
// anything is queued. The SettingsKeeper test passes its clock in as plain milliseconds, so it
// checks the spacing of saves without waiting.
TEST(PageEvents, TouchesSendOnlyTheFingersThatChangedAtTheirPlaceOnTheCanvas) {
  PageEvents page;
  int gestures = 0;
  page.onGesture = [&] { ++gestures; };
  // The corner is subtracted from every touch position, so a touch at (110, 220) is expected at
  // (100, 200).
  page.setCanvasCorner({10.0f, 20.0f});
  // A touch event lists every finger on the screen: the one held still is no news.
  const PageTouch start[] = {{7, true, 110, 220}};
  EXPECT_TRUE(page.touch(PageEvents::TouchKind::Start, start)) << "the page must not scroll or zoom";
  // Finger 7 is listed with its changed flag false, so only finger 8 is queued, at (300 - 10, 400
  // - 20) = (290, 380).
  const PageTouch move[] = {{7, false, 110, 220}, {8, true, 300, 400}};
  page.touch(PageEvents::TouchKind::Move, move);
  // A cancelled finger is expected as a plain Up, so it does not stay held, yet unlike a real end
  // it must not fire onGesture.
  const PageTouch cancel[] = {{7, false, 110, 220}, {8, true, 310, 410}};
  page.touch(PageEvents::TouchKind::Cancel, cancel);
  EXPECT_EQ(gestures, 0) << "sound opens on a touch's end";
  const PageTouch end[] = {{7, true, 120, 230}};
  page.touch(PageEvents::TouchKind::End, end);
  EXPECT_EQ(gestures, 1);

  struct Expected {
    std::int64_t finger;
    InputEvent::Phase phase;
    glm::vec2 point;
  };
  const Expected expected[] = {{7, InputEvent::Phase::Down, {100.0f, 200.0f}},
                               {8, InputEvent::Phase::Move, {290.0f, 380.0f}},
                               {8, InputEvent::Phase::Up, {300.0f, 390.0f}},
                               {7, InputEvent::Phase::Up, {110.0f, 210.0f}}};
  const std::vector<InputEvent> events = page.take();
  // This has to be fatal, because the loop below indexes expected by the number of events
  // received.
  ASSERT_EQ(events.size(), std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].type, InputEvent::Type::Touch);
    EXPECT_EQ(events[i].finger, expected[i].finger);
    EXPECT_EQ(events[i].phase, expected[i].phase);
    EXPECT_EQ(events[i].point, expected[i].point);
  }
  EXPECT_TRUE(page.take().empty()) << "taken once";
}

TEST(PageEvents, KeysByWhereTheySitAndTheLetterTheyShow) {
  PageEvents page;
  int fullscreens = 0, gestures = 0;
  page.onFullscreen = [&] { ++fullscreens; };
  page.onGesture = [&] { ++gestures; };
  // AZERTY: the key where Q sits shows "a"; Shift on its release shows "A".
  EXPECT_TRUE(page.key("KeyQ", "a", true, false));
  EXPECT_TRUE(page.key("KeyQ", "a", true, true)) << "a repeat is taken and sends nothing";
  EXPECT_TRUE(page.key("KeyQ", "A", false, false));
  EXPECT_FALSE(page.key("F5", "F5", true, false)) << "reload is the browser's";
  EXPECT_FALSE(page.key("F12", "F12", true, false));
  EXPECT_FALSE(page.key("MediaPlayPause", "", true, false));
  EXPECT_TRUE(page.key("F11", "F11", true, false));
  // A held F11 is still kept from the browser but must not toggle again, hence one fullscreen call
  // for two key calls.
  EXPECT_TRUE(page.key("F11", "F11", true, true));
  EXPECT_EQ(fullscreens, 1);
  EXPECT_GE(gestures, 1);
  const std::vector<InputEvent> events = page.take();
  // Of the eight key calls only the first press of KeyQ and its release are queued; F11 goes to
  // its callback instead.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, Key::Q);
  EXPECT_TRUE(events[0].down);
  EXPECT_EQ(events[0].typed, Key::A);
  EXPECT_EQ(events[1].key, Key::Q);
  EXPECT_FALSE(events[1].down);
  EXPECT_EQ(events[1].typed, Key::A);

  EXPECT_EQ(keyFromDomCode("ShiftLeft"), Key::LeftShift);
  EXPECT_EQ(keyFromDomCode("Digit7"), Key::Num7);
  EXPECT_EQ(keyFromDomCode("F13"), std::nullopt);
}

TEST(PageEvents, MouseButtonsAndLeavingThePage) {
  PageEvents page;
  int hidden = 0;
  page.onHidden = [&] { ++hidden; };
  EXPECT_TRUE(page.mouse(PageEvents::MouseKind::Down, 2, 50, 60));
  EXPECT_FALSE(page.mouse(PageEvents::MouseKind::Move, 0, 55, 65)) << "the page keeps its moves";
  // The argument means hidden: false neither calls onHidden nor queues an event, so the four
  // events below include just one Background.
  page.visibility(false);
  EXPECT_EQ(hidden, 0);
  page.visibility(true);
  EXPECT_EQ(hidden, 1) << "a page out of sight saves its settings";
  page.blur();
  const std::vector<InputEvent> events = page.take();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, InputEvent::Type::MouseButton);
  EXPECT_EQ(events[0].button, 1) << "the DOM's right button";
  EXPECT_EQ(events[1].type, InputEvent::Type::MouseMove);
  EXPECT_EQ(events[2].type, InputEvent::Type::Background);
  EXPECT_EQ(events[3].type, InputEvent::Type::FocusLost);
}

TEST(SettingsKeeper, AChangeIsSavedSoonAndAtOnceWhenThePageLeaves) {
  TempDir dir;
  SettingsStore store(dir.path("settings.toml"));
  SettingsKeeper keeper;
  EXPECT_FALSE(keeper.keep(store, 1000.0, false)) << "nothing changed";
  store.setInt("combatHighScore", 3);
  // With no earlier save to wait for, the first change is written at once, and the wait for the
  // next one counts from this time.
  EXPECT_TRUE(keeper.keep(store, 1000.0, false));
  EXPECT_FALSE(store.dirty());
  store.setInt("combatHighScore", 4);
  EXPECT_FALSE(keeper.keep(store, 1100.0, false)) << "not on every frame";
  // The wait runs from the save at 1000, not from the refused call at 1100, and its exact end
  // already counts as due.
  EXPECT_TRUE(keeper.keep(store, 1000.0 + SettingsKeeper::kSoonMilliseconds, false));
  EXPECT_LE(SettingsKeeper::kSoonMilliseconds, 1000.0) << "a phone may drop the page any moment";
  store.setInt("combatHighScore", 5);
  EXPECT_TRUE(keeper.keep(store, 1251.0, true)) << "leaving the page saves at once";
  // A second store reads the file afresh, so 5 shows that the value reached the disk and not just
  // the first store's memory.
  EXPECT_EQ(SettingsStore(dir.path("settings.toml")).getInt("combatHighScore", 0), 5);
}
