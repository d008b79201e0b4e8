// The player's own keys and pad buttons: chosen by pressing them, standing for the game's keys
// (the replaced ones going quiet), kept in the settings file and back after a restart.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/core/Session.h"
#include "app/frontend/InputEvents.h"
#include "app/render/CanvasPainter.h"
#include "menu/ControlsPage.h"
#include "names/GameNames.h"
#include "support/TestWorld.h"
#include "window/HeadlessMenuRun.h"

namespace {

// A keyboard-build flight: the keys fly (no menus), and no on-screen controls take them.
struct Flight {
  TestWorld t{"Main"};
  InputFeed feed;
  CanvasMapping mapping;
  Flight() {
    t.build([](World& w) { w.createObject("Craft").setTag(tags::Player); });
    t.frame();
  }
  ControlBindings& controls() { return t->input().controls(); }
  void key(Key key, bool down, Key placed = Key::None) {
    feed.handle(InputEvent::keyEvent(key, down, placed), t.world(), mapping);
  }
  void tap(Key key, Key placed = Key::None) {
    this->key(key, true, placed);
    t.frame();
    this->key(key, false, placed);
  }
  void pad(PadButton button) {
    feed.handle(InputEvent::padButton(button, true), t.world(), mapping);
    t.frame();
    feed.handle(InputEvent::padButton(button, false), t.world(), mapping);
  }
  // The game keys that went down in the last frame.
  std::vector<Key> down() {
    std::vector<Key> keys;
    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
      if (t->input().getKeyDown(static_cast<Key>(k))) keys.push_back(static_cast<Key>(k));
    return keys;
  }
};

using Keys = std::vector<Key>;

}  // namespace

TEST(Remapping, AChosenKeyDoesTheActionAndTheOneItReplacedNoLonger) {
  Flight f;
  f.controls().startChoosing(Control::Fire, false);
  f.tap(Key::J);
  EXPECT_FALSE(f.down().size()) << "the key chosen does nothing while it is taken";
  EXPECT_FALSE(f.controls().choosing());
  EXPECT_EQ(f.controls().key(Control::Fire), Key::J);

  // A key another action has moves to that action in exchange: every action keeps one key.
  f.controls().startChoosing(Control::Flip, false);
  f.tap(Key::M);
  EXPECT_EQ(f.controls().key(Control::MiniGun), Key::F);

  struct Case {
    Key pressed;
    Keys game;
  };
  const Case cases[] = {
      {Key::J, {Key::Space}}, {Key::Space, {}},    // fire moved
      {Key::M, {Key::F}},     {Key::F, {Key::M}},  // flip and mini-gun swapped
      {Key::W, {Key::W}},     {Key::K, {Key::K}},  // untouched, and a key of no action
  };
  for (const Case& c : cases) {
    f.tap(c.pressed);
    EXPECT_EQ(f.down(), c.game) << keyName(c.pressed);
    f.t.frame();
  }

  // Escape gives a choice up and does nothing else; the game's function keys cannot be chosen.
  f.controls().startChoosing(Control::Boost, false);
  f.tap(Key::Escape);
  EXPECT_FALSE(f.controls().choosing());
  EXPECT_EQ(f.down(), Keys{});
  EXPECT_FALSE(f.controls().bindKey(Control::Boost, Key::F12));
  EXPECT_EQ(f.controls().key(Control::Boost), Key::LeftShift);

  // Pads: a chosen button, swapped with the action that had it; Back gives a choice up.
  f.controls().startChoosing(Control::Fire, true);
  f.pad(PadButton::Back);
  EXPECT_EQ(f.controls().pad(Control::Fire), PadButton::A);
  f.controls().startChoosing(Control::Fire, true);
  f.pad(PadButton::Y);
  EXPECT_EQ(f.controls().pad(Control::MiniGun), PadButton::A);
  f.pad(PadButton::Y);
  EXPECT_EQ(f.down(), Keys{Key::Space}) << "Y fires as A did";
  f.t.frame();
  f.pad(PadButton::A);
  EXPECT_EQ(f.down(), Keys{Key::M}) << "A works the mini-gun";

  f.controls().resetToDefaults();
  f.tap(Key::Space);
  EXPECT_EQ(f.down(), Keys{Key::Space});
}

// Movement keys are chosen and matched by where they sit: a key chosen on one layout steers the
// same on another, and the keys of the others keep their labels.
TEST(Remapping, MovementKeysAreChosenByWhereTheySit) {
  Flight f;
  // On AZERTY the key labelled A sits where Q does on a US layout.
  f.controls().startChoosing(Control::Speed, false);
  f.tap(Key::A, Key::Q);
  EXPECT_EQ(f.controls().key(Control::Speed), Key::Q);
  f.tap(Key::Q, Key::Q);  // the same place on a US layout
  EXPECT_EQ(f.down(), Keys{Key::W});
  f.t.frame();
  f.tap(Key::W, Key::W);
  EXPECT_EQ(f.down(), Keys{}) << "the old place no longer speeds up";
  f.t.frame();
  // Fire by label: the key labelled L wherever it sits.
  f.controls().startChoosing(Control::Fire, false);
  f.tap(Key::L, Key::O);
  EXPECT_EQ(f.controls().key(Control::Fire), Key::L);
}

TEST(Remapping, ChoicesLastIntoTheNextRunBesideTheGameKeys) {
  TempDir dir;
  const std::string file = dir.path("settings.toml");
  {
    SettingsStore store(file);
    store.setInt("combatHighScore", 42);
    ControlBindings controls = gameControls();
    controls.bindKey(Control::Fire, Key::J);
    controls.bindKey(Control::TwoBoost, Key::K);
    controls.bindPad(Control::Pause, PadButton::Y);
    controls.write(store);
    ASSERT_TRUE(store.save());
  }
  SettingsStore store(file);
  ControlBindings restored = gameControls();
  restored.load(store);
  EXPECT_EQ(restored.key(Control::Fire), Key::J);
  EXPECT_EQ(restored.key(Control::TwoBoost), Key::K);
  EXPECT_EQ(restored.pad(Control::Pause), PadButton::Y);
  EXPECT_EQ(restored.pad(Control::MiniGun), PadButton::Start);
  EXPECT_EQ(restored.gameKey(Key::J, Key::J), Key::Space);
  EXPECT_EQ(restored.gameKey(Key::Space, Key::Space), Key::None);
  EXPECT_EQ(store.getInt("combatHighScore"), 42);
  EXPECT_TRUE(store.hasKey("bindFireKey"));

  // A file edited into nonsense keeps the defaults for that device, not half a mapping.
  struct Case {
    const char* what;
    const char* key;
    int value;
  };
  const Case damaged[] = {{"two actions on one key", "bindFlipKey", static_cast<int>(Key::J)},
                          {"no such key", "bindFlipKey", 9999},
                          {"Escape, which gives up a choice", "bindFlipKey", static_cast<int>(Key::Escape)}};
  for (const Case& c : damaged) {
    SettingsStore edited;
    restored.write(edited);
    edited.setInt(c.key, c.value);
    ControlBindings loaded = gameControls();
    loaded.bindKey(Control::Boost, Key::B);
    loaded.load(edited);
    EXPECT_EQ(loaded.key(Control::Fire), Key::Space) << c.what;
    EXPECT_EQ(loaded.key(Control::Boost), Key::LeftShift) << c.what;
    EXPECT_EQ(loaded.pad(Control::Pause), PadButton::Y) << c.what << ": the pad's choices stand";
  }
}

// The file names the keys and buttons; a file of an earlier version holds numbers and still reads;
// a name that is no key keeps that action's default, said once.
TEST(Remapping, TheFileNamesTheKeysAndStillReadsOldNumbers) {
  TempDir dir;
  const std::string file = dir.path("settings.toml");
  {
    SettingsStore store(file);
    ControlBindings controls = gameControls();
    controls.bindKey(Control::Fire, Key::J);
    controls.bindPad(Control::Pause, PadButton::Up);
    controls.write(store);
    ASSERT_TRUE(store.save());
  }
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_NE(text.str().find("\"bindFireKey\" = \"J\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"bindPausePad\" = \"D-pad up\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"bindBoostKey\" = \"LeftShift\""), std::string::npos) << text.str();
  ControlBindings named = gameControls();
  named.load(SettingsStore(file));
  EXPECT_EQ(named.key(Control::Fire), Key::J);
  EXPECT_EQ(named.pad(Control::Pause), PadButton::Up);

  // As an earlier version wrote it.
  std::ofstream(file) << "# Skyshell settings\nbindFireKey = " << static_cast<int>(Key::J)
                      << "\nbindPausePad = " << static_cast<int>(PadButton::Up) << "\n";
  ControlBindings old = gameControls();
  old.load(SettingsStore(file));
  EXPECT_EQ(old.key(Control::Fire), Key::J);
  EXPECT_EQ(old.pad(Control::Pause), PadButton::Up);

  struct Case {
    const char* setting;
    const char* name;
  };
  const Case bad[] = {{"bindFireKey", "Jay"},
                      {"bindFireKey", "None"},
                      {"bindFireKey", ""},
                      {"bindFirePad", "Z"},
                      {"bindFirePad", "a"}};
  for (const Case& c : bad) {
    SCOPED_TRACE(std::string(c.setting) + " = " + c.name);
    SettingsStore edited;
    edited.setString("bindBoostKey", "B");
    edited.setString("bindBoostPad", "Y");
    edited.setString("bindMiniGunPad", "B");
    edited.setString(c.setting, c.name);
    std::vector<std::string> warnings;
    ControlBindings loaded = gameControls();
    loaded.load(edited, [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.setting), std::string::npos) << warnings[0];
    EXPECT_EQ(loaded.key(Control::Fire), Key::Space);
    EXPECT_EQ(loaded.pad(Control::Fire), PadButton::A);
    EXPECT_EQ(loaded.key(Control::Boost), Key::B) << "the other choices stand";
    EXPECT_EQ(loaded.pad(Control::Boost), PadButton::Y);
  }
}

// The page in the menu scene: from the settings page, a key chosen by pressing it, stored at once,
// and the way back to the settings page.
TEST(Remapping, TheControlsPageChoosesAndStores) {
  HeadlessMenuRun run;
  World& world = run.world;
  InputFeed feed;
  const CanvasMapping mapping;
  auto settle = [&] { run.settle(); };
  // Active or not.
  auto object = [&](const std::string& name) -> SceneObject& {
    for (SceneObject* candidate : world.objects())
      if (candidate->name() == name) return *candidate;
    throw std::runtime_error("no " + name);
  };
  auto click = [&](const char* name) {
    Ref<SceneObject> widget = world.find(name);
    ASSERT_TRUE(widget && widget->activeInHierarchy()) << name;
    world.ui().click(*widget);
    settle();
  };
  auto text = [&](const char* name) { return object(name).getComponentInChildren<TextLabel>()->text; };
  settle();
  click("settingsButton");
  click("controlsButton");
  EXPECT_FALSE(object("musicStatusButton").activeSelf());
  EXPECT_EQ(text("bindFireKey"), "Space");
  EXPECT_EQ(text("bindBoostKey"), "Left Shift");
  EXPECT_EQ(text("bindFirePad"), "A");
  EXPECT_EQ(text("bindSteerLeftPad"), "Stick");

  click("bindFireKey");
  EXPECT_EQ(text("bindFireKey"), "Press a key");
  feed.handle(InputEvent::keyEvent(Key::J, true), world, mapping);
  feed.handle(InputEvent::keyEvent(Key::J, false), world, mapping);
  settle();
  EXPECT_EQ(text("bindFireKey"), "J");
  EXPECT_EQ(SettingsStore(run.settingsPath()).getString("bindFireKey"), "J") << "stored at once";

  click("bindFlipPad");
  feed.handle(InputEvent::padButton(PadButton::Back, true), world, mapping);
  settle();
  EXPECT_EQ(text("bindFlipPad"), "X") << "Back gave the choice up";

  click("resetControlsButton");
  EXPECT_EQ(text("bindFireKey"), "Space");
  EXPECT_EQ(SettingsStore(run.settingsPath()).getString("bindFireKey"), "Space");

  // Escape (not choosing) is the way back, to the settings page without a flight.
  feed.handle(InputEvent::keyEvent(Key::Escape, true), world, mapping);
  feed.handle(InputEvent::keyEvent(Key::Escape, false), world, mapping);
  settle();
  EXPECT_FALSE(object("controlsPage").activeSelf());
  EXPECT_TRUE(object("musicStatusButton").activeSelf());
  EXPECT_TRUE(object("controlsButton").activeSelf());
}

// A row added to the table of actions must not start on a key, button or settings key another
// row has: the bindings would read such a file as damaged and keep the defaults.
TEST(Remapping, NoTwoActionsStartOnOneKeyButtonOrSettingsKey) {
  std::set<Key> keys;
  std::set<PadButton> pads;
  std::set<std::string> settings;
  for (const ControlInfo& row : controlTable()) {
    SCOPED_TRACE(std::string(row.name) + " of player " + std::to_string(row.player));
    EXPECT_TRUE(keys.insert(row.key).second) << keyName(row.key);
    if (row.pad) EXPECT_TRUE(pads.insert(*row.pad).second) << padButtonName(*row.pad);
    EXPECT_TRUE(settings.insert(row.keySetting).second) << row.keySetting;
    EXPECT_TRUE(settings.insert(row.padSetting).second) << row.padSetting;
    EXPECT_TRUE(ControlBindings::bindableKey(row.key) || row.key == Key::Escape)
        << "a key the player can choose";
    // The second player's rows stand beside a row of player one's of the same action.
    if (row.player == 1) EXPECT_TRUE(rowOf(row.name, 0)) << "no player one row";
  }
  // Every row reaches the settings file under its own keys, and back.
  SettingsStore store;
  ControlBindings chosen = gameControls();
  ASSERT_TRUE(chosen.bindKey(Control::TwoFlip, Key::J));
  chosen.write(store);
  ControlBindings read = gameControls();
  read.load(store);
  for (int i = 0; i < kControlCount; ++i)
    EXPECT_EQ(read.key(i), chosen.key(i)) << controlTable()[i].keySetting;
}
