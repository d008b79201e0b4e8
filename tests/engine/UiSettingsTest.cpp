/*
 * Checks pointer handling, widget layout, canvas order, saved settings and scene changes. The
 * world tests create their objects in a build callback, feed input or requests to the TestWorld,
 * run a frame and then compare what the handlers logged or what the world reports. The settings
 * tests work on a SettingsStore directly and open a second store on the same path to see what
 * really reached the disk. Callbacks write to locals of the test through references or pointers,
 * so those locals have to outlive the frames that run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestWorld.h"

namespace {

// The handlers keep a pointer to their Pad and append to events, so a Pad must not move or go away
// while frames run.
struct Pad {
  SceneObject* object;
  std::vector<std::string> events;
};

// The anchor {0, 0} is the parent's lower-left corner, so centre reads as plain canvas coordinates
// when the parent is the canvas.
SceneObject& widget(World& w, Transform& parent, const std::string& name, glm::vec2 centre, glm::vec2 size) {
  auto& o = w.createObject(name, &parent);
  o.addComponent<RectTransform>().place({0, 0}, centre, size);
  o.addComponent<Image>();
  return o;
}

TEST(Ui, DragsAndTheReleaseReachThePressedWidgetEvenOutsideIt) {
  TestWorld t;
  Pad left, right;
  t.build([&](World& w) {
    auto& canvas = t.canvas();
    for (Pad* pad : {&left, &right}) {
      pad->object = &widget(w, canvas.transform(), pad == &left ? "Left" : "Right",
                            pad == &left ? glm::vec2(200, 200) : glm::vec2(1700, 200), {200, 200});
      auto& handlers = pad->object->addComponent<PointerHandlers>();
      handlers.onPress = [pad](const PointerEvent& e) {
        pad->events.push_back("press " + std::to_string(e.pointerId));
      };
      handlers.onDrag = [pad](const PointerEvent& e) {
        pad->events.push_back("drag " + std::to_string(int(e.position.x)));
      };
      handlers.onRelease = [pad](const PointerEvent&) { pad->events.push_back("release"); };
    }
  });
  t.pointerDown(0, {200, 200});
  t.pointerDown(1, {1700, 220});
  t.frame();
  t.pointerMove(0, {900, 900});  // far outside the left pad
  t.pointerMove(1, {1650, 200});
  t.frame();
  t.pointerUp(0, {900, 900});
  t.frame();
  EXPECT_EQ(left.events, (std::vector<std::string>{"press 0", "drag 900", "release"}));
  // Pointer 1 is never lifted, so the right pad sees no release. The other pointer's release must
  // not end its press.
  EXPECT_EQ(right.events, (std::vector<std::string>{"press 1", "drag 1650"}));
}

TEST(Ui, AClickFiresOnlyWhenReleasedOverTheButtonAndTopmostWins) {
  TestWorld t;
  int below = 0, above = 0;
  SceneObject* top = nullptr;
  t.build([&](World& w) {
    auto& canvas = t.canvas();
    // Both buttons share the centre (500, 500): this one covers 350 to 650 on each axis and the
    // later one only 450 to 550. A click in the middle therefore hits both rectangles, and the one
    // created last wins.
    widget(w, canvas.transform(), "Below", {500, 500}, {300, 300}).addComponent<Button>().addOnClick([&] {
      ++below;
    });
    top = &widget(w, canvas.transform(), "Above", {500, 500}, {100, 100});
    top->addComponent<Button>().addOnClick([&] { ++above; });
  });
  t.pointerDown(0, {500, 500});
  t.pointerUp(0, {500, 500});
  t.frame();
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  // (600, 600) is inside the large button but outside the small one, so the press lands on Below
  // before the pointer leaves it.
  t.pointerDown(0, {600, 600});
  t.pointerMove(0, {1500, 100});
  t.pointerUp(0, {1500, 100});
  t.frame();
  EXPECT_EQ(below, 0) << "released elsewhere";
  // An inactive widget no longer blocks the pointer, so the same click now reaches the button
  // underneath.
  top->setActive(false);
  t.pointerDown(0, {500, 500});
  t.pointerUp(0, {500, 500});
  t.frame();
  EXPECT_EQ(below, 1);
}

// A key or pad button holds a widget itself, whatever lies over it, and lets go where the press
// was; letting go of a pointer that holds nothing does nothing.
TEST(Ui, APressOnAWidgetReachesItUnderAnotherAndIsLetGoWhereItWas) {
  TestWorld t;
  std::vector<std::string> events;
  int covered = 0;
  SceneObject* held = nullptr;
  t.build([&](World& w) {
    auto& canvas = t.canvas();
    held = &widget(w, canvas.transform(), "Fire", {500, 500}, {300, 300});
    auto& handlers = held->addComponent<PointerHandlers>();
    handlers.onPress = [&](const PointerEvent& e) {
      events.push_back("press " + std::to_string(e.pointerId));
    };
    handlers.onRelease = [&](const PointerEvent& e) {
      events.push_back("release at " + std::to_string(int(e.position.x)));
    };
    widget(w, canvas.transform(), "Cover", {500, 500}, {100, 100}).addComponent<Button>().addOnClick([&] {
      ++covered;
    });
  });
  // The cover lies over the middle of the held widget, where a pointer press at (500, 500) would
  // go to the cover. pressOn names its target, so the cover is bypassed and its click count stays
  // 0.
  t->ui().pressOn(45, *held);
  t.frame();
  t->ui().release(46);  // holds nothing
  t.frame();
  EXPECT_EQ(events, (std::vector<std::string>{"press 45"}));
  t->ui().release(45);
  t.frame();
  EXPECT_EQ(events, (std::vector<std::string>{"press 45", "release at 500"}));
  EXPECT_EQ(covered, 0);
  held->setActive(false);
  t->ui().pressOn(45, *held);
  t.frame();
  EXPECT_EQ(events.size(), 2u) << "an inactive widget takes no press";
}

TEST(Ui, SlidersFollowTheFingerAndDropdownsOpenAndPick) {
  TestWorld t;
  Slider* slider = nullptr;
  Dropdown* dropdown = nullptr;
  std::vector<float> values;
  std::vector<int> picks;
  t.build([&](World& w) {
    auto& canvas = t.canvas();
    auto& s = widget(w, canvas.transform(), "Slider", {500, 800}, {400, 40});
    slider = &s.addComponent<Slider>();
    slider->onValueChanged.push_back([&](float v) { values.push_back(v); });
    auto& d = widget(w, canvas.transform(), "Dropdown", {1200, 800}, {300, 60});
    dropdown = &d.addComponent<Dropdown>();
    dropdown->options = {"one", "two", "three"};
    dropdown->onValueChanged.push_back([&](int v) { picks.push_back(v); });
  });
  // The slider is 400 wide around x = 500, so it spans 300 to 700 and x = 400 gives (400 - 300) /
  // 400 = 0.25.
  t.pointerDown(0, {400, 800});   // a quarter of the way along
  t.pointerMove(0, {2000, 800});  // dragged past the end
  t.pointerUp(0, {2000, 800});
  t.frame();
  // The drag to x = 2000 is clamped to 1. The release at that same point changes nothing, so no
  // third value is reported.
  EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));
  t.click(dropdown->object());
  EXPECT_TRUE(dropdown->expanded);
  // Option indices start at 0, so 2 is "three". The rectangle is read while the list is open, and
  // picking from it closes the list.
  glm::vec2 third = dropdown->optionRect(2).centre();
  t.pointerDown(0, third);
  t.pointerUp(0, third);
  t.frame();
  EXPECT_FALSE(dropdown->expanded);
  EXPECT_EQ(picks, std::vector<int>{2});
}

TEST(Ui, RectanglesFollowAnchorsAndPivotsAndFillIsClamped) {
  TestWorld t;
  RectTransform* r = nullptr;
  Image* image = nullptr;
  t.build([&](World& w) {
    auto& canvas = t.canvas();
    auto& o = w.createObject("Stick", &canvas.transform());
    r = &o.addComponent<RectTransform>();
    // The anchor {1, 0} is the lower-right corner of the 1920 wide canvas, which puts the pivot at
    // (1920 - 300, 300) = (1620, 300). With the pivot in the middle, half the size comes off each
    // axis: x = 1520, y = 250.
    r->place({1, 0}, {-300, 300}, {200, 100}, {0.5f, 0.5f});
    image = &o.addComponent<Image>();
  });
  Rect rect = r->canvasRect();
  EXPECT_FLOAT_EQ(rect.x, 1920 - 300 - 100);
  EXPECT_FLOAT_EQ(rect.y, 300 - 50);
  // Local points are measured from the pivot, not from the rectangle's corner: (1620, 310) -
  // (1620, 300) = (0, 10).
  EXPECT_EQ(r->screenPointToLocal({1620, 310}), glm::vec2(0, 10));
  image->setFillAmount(1.7f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  image->setFillAmount(-2.0f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
}

// Canvases draw in the order of their objects' creation, then by sortOrder, whatever order they
// were given their canvas in; only while active, enabled and not destroyed.
TEST(Ui, CanvasesComeInCreationAndSortOrderWhileInPlay) {
  TestWorld t;
  SceneObject *first = nullptr, *second = nullptr, *third = nullptr, *late = nullptr;
  t.build([&](World& w) {
    first = &w.createObject("First");
    second = &w.createObject("Second");
    third = &w.createObject("Third");
    third->addComponent<Canvas>();
    second->addComponent<Canvas>().sortOrder = 1;
    first->addComponent<Canvas>();
    first->addComponent<Canvas>();  // a second canvas on one object counts once
  });
  auto names = [&] {
    std::vector<std::string> drawn;
    for (SceneObject* canvas : t.world().ui().canvases()) drawn.push_back(canvas->name());
    return drawn;
  };
  using Names = std::vector<std::string>;
  // sortOrder decides first and creation order only breaks ties. First and Third share the
  // default, which is below Second's 1, although Third was given its canvas before First.
  EXPECT_EQ(names(), (Names{"First", "Third", "Second"}));
  third->setActive(false);
  // Deactivating the object and disabling the component are separate switches, and either one
  // takes a canvas out of the list.
  second->getComponent<Canvas>()->enabled = false;
  EXPECT_EQ(names(), (Names{"First"}));
  third->setActive(true);
  second->getComponent<Canvas>()->enabled = true;
  t.world().destroy(*first);
  EXPECT_EQ(names(), (Names{"Third", "Second"}));  // destroyed: gone before the end of the frame
  t.frame();
  late = &t.world().createObject("Late");
  // Created last but drawn first, since -1 sorts below the default.
  late->addComponent<Canvas>().sortOrder = -1;
  EXPECT_EQ(names(), (Names{"Late", "Third", "Second"}));
}

TEST(Settings, ReadsGiveDefaultsAndWritesAreSeenAtOnce) {
  SettingsStore store;
  EXPECT_EQ(store.getInt("combatHighScore", 0), 0);
  EXPECT_FLOAT_EQ(store.getFloat("musicVolume", 1.0f), 1.0f);
  store.setInt("combatHighScore", 12);
  store.setFloat("musicVolume", 0.25f);
  EXPECT_EQ(store.getInt("combatHighScore", 0), 12);
  EXPECT_FLOAT_EQ(store.getFloat("musicVolume", 1.0f), 0.25f);
  EXPECT_EQ(store.getInt("musicVolume", 5), 5) << "a float is not an integer";
  EXPECT_FALSE(store.hasKey("setup"));
}

TEST(Settings, SavedValuesPersistAcrossStores) {
  TempDir dir;
  std::string path = dir.path("nested/settings.toml");
  {
    SettingsStore store(path);
    store.setInt("raceHighScore", 7);
    store.setFloat("sfxVolume", 0.5f);
    // A whole float could be written like an integer, which would lose its type on reading. It
    // must still come back through getFloat as 2.0 and not as the fallback.
    store.setFloat("whole", 2.0f);
    store.setInt("key with \"quotes\"", -3);
    EXPECT_TRUE(store.save());
  }
  SettingsStore again(path);
  EXPECT_EQ(again.getInt("raceHighScore", 0), 7);
  EXPECT_FLOAT_EQ(again.getFloat("sfxVolume", 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(again.getFloat("whole", 0.0f), 2.0f);
  EXPECT_EQ(again.getInt("key with \"quotes\"", 0), -3);
}

TEST(Settings, ACorruptFileIsMovedAsideWithOneWarning) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  // This is well-formed TOML, yet the store does not accept it as settings, so it is handled as
  // corrupt. The temporary stream closes at the end of the statement, so the text is on disk
  // before the store opens it.
  std::ofstream(path) << "[scores]\ncombat = 3\n";
  std::ofstream(dir.path("other.txt")) << "keep me";
  std::vector<std::string> warnings;
  SettingsStore store(path, [&](const std::string& w) { warnings.push_back(w); });
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(store.getInt("combatHighScore", 0), 0);
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-1"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(dir.path("other.txt")));
}

TEST(Settings, AnInterruptedSaveLeavesTheOldFile) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  SettingsStore store(path);
  store.setInt("combatHighScore", 1);
  ASSERT_TRUE(store.save());
  // Each round arms one failure and then reads the file through a new store, which must still find
  // the 1 saved before the loop.
  for (std::size_t cut : {0u, 5u, 20u, 30u}) {
    store.setInt("combatHighScore", 100 + static_cast<int>(cut));
    store.failNextSaveAfter(cut);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(SettingsStore(path).getInt("combatHighScore", -1), 1) << cut;
  }
  EXPECT_TRUE(store.save());
  // The failed saves left the new values in memory, so the last one, 100 + 30, is what this save
  // writes.
  EXPECT_EQ(SettingsStore(path).getInt("combatHighScore", -1), 130);
}

TEST(Settings, AnUnwritableFolderKeepsValuesInMemoryWithOneWarning) {
  TempDir dir;
  // A plain file stands where the settings folder would have to be, so saving fails whatever
  // rights the test runs with.
  std::string blocker = dir.path("file");
  std::ofstream(blocker) << "x";
  std::vector<std::string> warnings;
  SettingsStore store(blocker + "/settings.toml", [&](const std::string& w) { warnings.push_back(w); });
  store.setInt("combatHighScore", 3);
  EXPECT_FALSE(store.save());
  EXPECT_FALSE(store.save());
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(store.getInt("combatHighScore", 0), 3);
}

TEST(Scenes, LoadsTakeEffectAtTheEndOfTheFrameAndKeepTheTimeScale) {
  TestWorld t("Home", 0);
  int built = 0;
  t.addScene(0, "Home", [](World& w) { w.createObject("Menu"); });
  t.addScene(1, "MainAndroid", [&](World& w) {
    ++built;
    w.createObject("Craft").setTag("Player");
  });
  t.build([](World& w) { w.createObject("Menu"); });
  EXPECT_TRUE(t->canLoadScene("MainAndroid"));
  EXPECT_FALSE(t->canLoadScene("Nowhere"));
  EXPECT_TRUE(t->loadScene(1));
  // The refused index must not cancel the load of scene 1 that is already waiting.
  EXPECT_FALSE(t->loadScene(9));
  // Set between the request and the switch: a stopped clock must not hold up the load, and the
  // load must not reset the scale.
  t->clock().timeScale = 0.0f;
  EXPECT_EQ(t->activeSceneName(), "Home");
  t.frame();
  EXPECT_EQ(t->activeSceneName(), "MainAndroid");
  EXPECT_EQ(t->activeSceneIndex(), 1);
  EXPECT_EQ(built, 1);
  EXPECT_FALSE(t->find("Menu"));
  EXPECT_TRUE(t->findWithTag("Player"));
  EXPECT_FLOAT_EQ(t->clock().timeScale, 0.0f);
}

// A high score written in one scene is on disk once the next scene has loaded, before any save
// of its own: a crash in the new scene loses nothing.
TEST(Scenes, ASceneLoadSavesTheSettingsFirst) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  TestWorld t("Home", 0, path);
  t.addScene(1, "MainAndroid", [](World& w) { w.createObject("Craft"); });
  t.build([](World& w) { w.createObject("Menu"); });
  t.settings().setInt("combatHighScore", 12);
  t->loadScene(1);
  // A new store reads only the file, so the fallback 0 shows that the 12 is still just in memory.
  EXPECT_EQ(SettingsStore(path).getInt("combatHighScore", 0), 0) << "nothing is saved before the load";
  t.frame();
  // Stops the test if the switch did not happen, as the check below would then say nothing about
  // saving on a load.
  ASSERT_EQ(t->activeSceneName(), "MainAndroid");
  EXPECT_EQ(SettingsStore(path).getInt("combatHighScore", 0), 12);
}

}  // namespace
