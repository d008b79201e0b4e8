// The key hint bars of the keyboard scenes: the game's keys as they start, and the player's keys
// once chosen, in the combat scene and on both halves of split screen.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "names/Actions.h"

namespace {

// A missing object and an object without a TextLabel both give "(no label)", so a renamed widget
// fails the comparison with readable text instead of dereferencing null.
std::string hintOf(World& world, const char* name) {
  Ref<SceneObject> found = world.find(name);
  return found && found->getComponent<TextLabel>() ? found->getComponent<TextLabel>()->text : "(no label)";
}

}  // namespace

TEST(KeyHints, TheBarsSayTheKeysThePlayerChose) {
  struct Case {
    const char* scene;
    const char* label;
    Control action;
    Key chosen;
    const char* before;
    const char* after;
  };
  // Each row rebinds one action, and the rest of the bar must stay as it was. In the last row the
  // second player's right key becomes L, so the single word "Arrows" no longer holds and the hint
  // must name both keys: "Left/L steer".
  const Case cases[] = {
      {"Main", "keysHint", Control::Fire, Key::J,
       "W speed   A/D steer   Shift boost   F flip   Space fire   Esc pause",
       "W speed   A/D steer   Shift boost   F flip   J fire   Esc pause"},
      {"Race_Game", "keysHint", Control::SteerLeft, Key::Q,
       "W speed   A/D steer   Shift boost   F flip   Esc pause",
       "W speed   Q/D steer   Shift boost   F flip   Esc pause"},
      {"SplitScreen", "playerOneKeys", Control::Boost, Key::E,
       "A/D steer   W speed   Shift boost   F flip   Space fire",
       "A/D steer   W speed   E boost   F flip   Space fire"},
      {"SplitScreen", "playerTwoKeys", Control::TwoSteerRight, Key::L,
       "Arrows steer   Up speed   / boost   . flip   , fire",
       "Left/L steer   Up speed   / boost   . flip   , fire"},
  };
  for (const Case& c : cases) {
    // SplitScreen appears twice, so the label is needed to tell which row failed.
    SCOPED_TRACE(std::string(c.scene) + " " + c.label);
    // A new directory for each row keeps settings saved by one from reaching the next.
    TempDir dir;
    Options options;
    options.headless = true;
    options.build = BuildKind::Desktop;
    options.scene = c.scene;
    options.settingsPath = dir.path("settings.toml");
    Session session(options);
    session.frame(1.0f / 60.0f);
    EXPECT_EQ(hintOf(session.world(), c.label), c.before);
    // A refused binding ends the whole test here, skipping the remaining rows.
    ASSERT_TRUE(session.world().input().controls().bindKey(c.action, c.chosen));
    // The same session runs on, so the bar must change without the scene being loaded again.
    session.frame(1.0f / 60.0f);
    EXPECT_EQ(hintOf(session.world(), c.label), c.after);
  }
}
