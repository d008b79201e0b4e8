/*
 * Checks that a text script of timed input is parsed into ordered events and played into a test
 * world as a player's input would be. Parsing is checked on its own, by the event list for good
 * text and by the thrown error for bad text. The playback tests build a scene and then loop: feed
 * the script the current time, run one frame, advance the clock. Feeding comes before the frame,
 * so an event acts in the same frame it falls due.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "app/core/InputScript.h"

namespace {

using Kind = ScriptEvent::Kind;

// A canvas with a button "Play" (left half) and a drag pad "Pad" (right half) that records events.
struct Widgets {
  int clicks = 0;
  std::vector<std::string> pad;  // "press x y", "drag x y", "release x y"
};

// The handlers keep a reference to seen, so it has to stay alive while frames run. On the 1920 by
// 1080 canvas the anchor 0.75, 0.5 puts the pad's centre at 1440, 540, which the drag tests count
// from.
void buildWidgets(TestWorld& t, Widgets& seen) {
  t.build([&](World&) {
    SceneObject& canvas = t.canvas();
    SceneObject& play = t->createObject("Play", &canvas.transform());
    play.addComponent<RectTransform>().place({0.25f, 0.5f}, {0, 0}, {200, 100});
    play.addComponent<Button>().addOnClick([&] { ++seen.clicks; });
    SceneObject& pad = t->createObject("Pad", &canvas.transform());
    pad.addComponent<RectTransform>().place({0.75f, 0.5f}, {0, 0}, {300, 300});
    auto& handlers = pad.addComponent<PointerHandlers>();
    auto record = [&seen](const char* what) {
      // what is copied because it belongs to the call of record, while seen refers to the caller's
      // object and so stays valid after record is gone.
      return [&seen, what](const PointerEvent& e) {
        seen.pad.push_back(std::string(what) + " " + std::to_string(e.pointerId) + " " +
                           std::to_string(int(e.position.x)) + " " + std::to_string(int(e.position.y)));
      };
    };
    handlers.onPress = record("press");
    handlers.onDrag = record("drag");
    handlers.onRelease = record("release");
  });
}

// Runs frames of dt from time 0, feeding the script before each, as the session does.
void run(TestWorld& t, InputScript& script, int frames, std::vector<std::string>& warnings, float dt = 0.1f) {
  // dt is a float and 0.1f is slightly above 0.1, so the summed time lands just past 0.1, 0.2 and
  // so on, and an event written for such a time is not put off by a frame.
  double now = 0.0;
  for (int i = 0; i < frames; ++i) {
    script.feedDue(t.world(), now, [&](const std::string& w) { warnings.push_back(w); });
    t.frame(dt);
    now += dt;
  }
}

}  // namespace

TEST(InputScript, ParsesEveryActionInTimeOrder) {
  InputScript script = InputScript::parse(
      "# warm-up\n"
      "\n"
      "1.5 key down Space   # hold\n"
      "0.25 axis Horizontal -0.5\n"
      "2 key up a\n"
      "3 pointer down 2 100.5 -20\n"
      "3 pointer move 2 110 -20\n"
      "3 pointer up 2 110 -20\n"
      "4 click Play Button\n"
      "5 drag Joystick Pad 30 -40\n",
      "demo.txt");
  const auto& e = script.events();
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[0].kind, Kind::Axis);
  EXPECT_EQ(e[0].name, "Horizontal");
  EXPECT_FLOAT_EQ(e[0].value, -0.5f);
  EXPECT_EQ(e[0].line, 4);
  EXPECT_EQ(e[1].kind, Kind::KeyDown);
  EXPECT_EQ(e[1].key, Key::Space);
  EXPECT_DOUBLE_EQ(e[1].time, 1.5);
  EXPECT_EQ(e[2].kind, Kind::KeyUp);
  EXPECT_EQ(e[2].key, Key::A);
  // Same time: file order.
  EXPECT_EQ(e[3].kind, Kind::PointerDown);
  EXPECT_EQ(e[4].kind, Kind::PointerMove);
  EXPECT_EQ(e[5].kind, Kind::PointerUp);
  EXPECT_EQ(e[3].pointerId, 2);
  EXPECT_EQ(e[3].point, glm::vec2(100.5f, -20.0f));
  EXPECT_EQ(e[6].kind, Kind::Click);
  // A name may hold spaces: click takes the rest of the line, and drag takes what stands before
  // its last two numbers.
  EXPECT_EQ(e[6].name, "Play Button");
  EXPECT_EQ(e[7].kind, Kind::Drag);
  EXPECT_EQ(e[7].name, "Joystick Pad");
  EXPECT_EQ(e[7].point, glm::vec2(30.0f, -40.0f));
  EXPECT_FALSE(script.finished());
  EXPECT_TRUE(InputScript::parse("# only comments\n\n").finished());
}

TEST(InputScript, MalformedLinesNameTheirLine) {
  struct Case {
    std::string line;
    std::string mentions;
  };
  // Times must be finite, not negative and not huge, and a wrong number of words is answered with
  // the form the action takes. The escape byte has to come back as readable text, not raw.
  const std::vector<Case> cases = {
      {"soon key down A", "soon"},
      {"-1 key down A", "-1"},
      {"nan key down A", "nan"},
      {"1e308 key down A", "1e308"},  // a run that would never end
      {"1 key down \x1b[2J", "unknown key '\\x1b[2J'"},
      {"1", "missing action"},
      {"1 jump", "unknown action 'jump'"},
      {"1 key A", "key down|up KEY"},
      {"1 key press A", "press"},
      {"1 key down Hyper", "Hyper"},
      {"1 key down A B", "key down|up KEY"},
      {"1 axis Horizontal", "axis NAME VALUE"},
      {"1 axis Sideways 1", "Sideways"},
      {"1 axis Vertical lots", "lots"},
      {"1 axis Vertical 1.5", "[-1, 1]"},
      {"1 pointer down 0 10", "pointer down|move|up ID X Y"},
      {"1 pointer tap 0 10 10", "tap"},
      {"1 pointer down -1 10 10", "-1"},
      {"1 pointer down 0 x 10", "'x'"},
      {"1 pointer down 0 10 inf", "inf"},
      {"1 click", "click OBJECTNAME"},
      {"1 drag Pad 10", "drag OBJECTNAME DX DY"},
      {"1 drag Pad ten 10", "ten"},
  };
  for (const Case& c : cases) {
    std::string text = "# header\n0 key down A\n" + c.line + "\n0 key up A\n";
    try {
      InputScript::parse(text, "moves.txt");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const InputScriptError& error) {
      std::string message = error.what();
      EXPECT_EQ(error.line(), 3) << c.line;
      EXPECT_EQ(message.rfind("moves.txt:3: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(InputScript, UnreadableFileIsAnError) {
  EXPECT_THROW(InputScript::load("/nonexistent/skyshell/script.txt"), InputScriptError);
}

TEST(InputScript, EventsWaitForTheFirstFrameAtOrAfterTheirTime) {
  TestWorld t;
  t.build([](World&) {});
  // Frames start at 0, 0.1, 0.2, ...: 0.1 is due at the second frame, 0.15 at the third.
  InputScript script = InputScript::parse("0.1 key down W\n0.15 key up W\n0.3 axis Vertical -1\n");
  std::vector<bool> held;
  double now = 0.0;
  for (int i = 0; i < 5; ++i) {
    script.feedDue(t.world(), now, {});
    t.frame(0.1f);
    now += 0.1;
    held.push_back(t->input().getKey(Key::W));
  }
  // W goes down at 0.1 and shows in frame 1; the release at 0.15 waits for frame 2, which starts
  // at 0.2.
  EXPECT_EQ(held, (std::vector<bool>{false, true, false, false, false}));
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Vertical"), -1.0f);
  EXPECT_TRUE(script.finished());
}

TEST(InputScript, ClickPressesAndReleasesTheNamedWidget) {
  TestWorld t;
  Widgets seen;
  buildWidgets(t, seen);
  const std::string longName(1 << 20, 'N');
  InputScript script = InputScript::parse(
      "0 click Play\n0.1 click Nowhere\n0.2 click Play\n0.2 click " + longName + "\n", "clicks.txt");
  std::vector<std::string> warnings;
  run(t, script, 3, warnings);
  // The second click on Play is fed before the third and last frame, so its press and release both
  // have to be done by the end of that frame.
  EXPECT_EQ(seen.clicks, 2);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("clicks.txt:2"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("'Nowhere'"), std::string::npos) << warnings[0];
  // A name of any length is cut short in the message.
  EXPECT_LT(warnings[1].size(), 200u);
  EXPECT_NE(warnings[1].find("1048576 bytes"), std::string::npos) << warnings[1];
}

TEST(InputScript, ClickOrDragOfAnInactiveObjectOrPlainObjectIsSkipped) {
  TestWorld t;
  Widgets seen;
  buildWidgets(t, seen);
  t->createObject("Plain");
  t->find("Play")->setActive(false);
  InputScript script = InputScript::parse("0 click Play\n0 drag Plain 1 1\n");
  std::vector<std::string> warnings;
  run(t, script, 1, warnings);
  EXPECT_EQ(seen.clicks, 0);
  EXPECT_EQ(warnings.size(), 2u);
}

TEST(InputScript, DragPressesAtTheCentreMovesAndHolds) {
  TestWorld t;
  Widgets seen;
  buildWidgets(t, seen);
  // The pad's centre is at (1440, 540).
  InputScript script = InputScript::parse(
      "0 drag Pad 50 -20\n"
      "0.2 drag Pad 0 100\n"  // still held: the same pointer moves
      "0.4 pointer up 100 1440 640\n"
      "0.6 drag Pad -10 0\n");  // pressed again with the same pointer id
  std::vector<std::string> warnings;
  run(t, script, 8, warnings);
  EXPECT_TRUE(warnings.empty());
  // Each offset is taken from the pad's centre, not from where the pointer stands: the second drag
  // ends at 1440 + 0, 540 + 100, not at 1490, 620. A drag leaves pointer 100 down, which is why
  // the second one brings no press and the one after the release does.
  EXPECT_EQ(seen.pad,
            (std::vector<std::string>{"press 100 1440 540", "drag 100 1490 520", "drag 100 1440 640",
                                      "release 100 1440 640", "press 100 1440 540", "drag 100 1430 540"}));
}

TEST(InputScript, DragOfAReloadedWidgetLetsGoOfTheOldOneAndPressesTheNew) {
  TestWorld t;
  Widgets seen;
  buildWidgets(t, seen);
  InputScript script = InputScript::parse("0 drag Pad 10 0\n0.2 drag Pad 20 0\n");
  double now = 0.0;
  for (int i = 0; i < 3; ++i) {
    if (i == 1) {
      seen.pad.clear();
      buildWidgets(t, seen);  // the scene reloads: a new pad under the same name
    }
    script.feedDue(t.world(), now, {});
    t.frame(0.1f);
    now += 0.1;
  }
  // Both pads record into one list, so the exact match also shows that the old pad heard nothing
  // after the reload. The script never lifted pointer 100, yet the new pad gets its own press, and
  // the drag ends at 1440 + 20.
  EXPECT_EQ(seen.pad, (std::vector<std::string>{"press 100 1440 540", "drag 100 1460 540"}));
}
