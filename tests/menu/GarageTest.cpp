/*
 * Checks how the garage collects wing variants by tag and name, shows the one its dropdown points
 * to and turns the turntable with the slider. GarageScene builds the widgets, the turntable and
 * the variants but runs no frame, so each test runs the first one itself before it looks at the
 * result. Later choices are applied through selectMainWing, called directly or from the dropdown's
 * change callback, and shown() reads back which variants are active.
 */
#include <gtest/gtest.h>

#include <map>

#include "menu/Garage.h"
#include "support/TestWorld.h"

namespace {

// The turntable with its widgets and wing variants, made in the order given.
struct GarageScene {
  TestWorld t{"Garage", 5};
  Garage* garage = nullptr;
  Slider* slider = nullptr;
  Dropdown* mainDropdown = nullptr;
  Dropdown* tailDropdown = nullptr;
  std::map<std::string, SceneObject*> wings;

  GarageScene(const std::vector<std::string>& mainNames, const std::vector<std::string>& tailNames,
              int mainChoice, int tailChoice) {
    t.build([&](World& w) {
      auto& ui = t.canvas();
      slider = &w.createObject("Rotation", &ui.transform()).addComponent<Slider>();
      // The slider's value is used as degrees, so its range is a full turn.
      slider->maxValue = 360.0f;
      mainDropdown = &w.createObject("MainWingChoice", &ui.transform()).addComponent<Dropdown>();
      // Set without notifying, so the choice is simply there when the garage first reads it.
      mainDropdown->setValueWithoutNotify(mainChoice);
      tailDropdown = &w.createObject("TailWingChoice", &ui.transform()).addComponent<Dropdown>();
      tailDropdown->setValueWithoutNotify(tailChoice);
      auto& turntable = w.createObject("Turntable");
      // No wing exists yet when the garage is added, so the variants have to be collected later
      // than this.
      garage = &turntable.addComponent<Garage>();
      garage->slider = *slider;
      garage->mainWing = *mainDropdown;
      garage->TailWing = *tailDropdown;
      for (const std::string& name : mainNames) wing(w, turntable, name, "MainWing");
      for (const std::string& name : tailNames) wing(w, turntable, name, "TailWing");
    });
  }

  void wing(World& w, SceneObject& turntable, const std::string& name, const std::string& tag) {
    auto& variant = w.createObject(name, &turntable.transform());
    variant.setTag(tag);
    wings[name] = &variant;
  }

  std::vector<std::string> shown() const {
    std::vector<std::string> names;
    // The map is walked in name order, so the result lists main wings before tail wings whatever
    // order they were made in.
    for (auto& [name, variant] : wings)
      if (variant->activeSelf()) names.push_back(name);
    return names;
  }
};

TEST(Garage, WingArraysFollowTheNumberInTheName) {
  // Main wings are made as 2, 0, 1, so arrays filled in creation order would fail below.
  GarageScene s({"MainWing2", "MainWing0", "MainWing1"}, {"TailWing1", "TailWing0"}, 1, 0);
  s.t.frame();
  ASSERT_EQ(s.garage->MainWings.size(), 3u);
  ASSERT_EQ(s.garage->TailWings.size(), 2u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(s.garage->MainWings[i]->name(), "MainWing" + std::to_string(i));
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(s.garage->TailWings[i]->name(), "TailWing" + std::to_string(i));
  EXPECT_EQ(s.shown(), (std::vector<std::string>{"MainWing1", "TailWing0"}));
}

TEST(Garage, DropdownValueShowsOnlyThatVariant) {
  struct Case {
    int choice;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {0, {"MainWing0", "TailWing0"}},
      {2, {"MainWing2", "TailWing0"}},
      {3, {"TailWing0"}},  // out of range: no main wing at all
      {-1, {"TailWing0"}},
  };
  // From a start of 1, the choices 0, 2, 3 and -1 each change the value.
  GarageScene s({"MainWing0", "MainWing1", "MainWing2"}, {"TailWing0"}, 1, 0);
  // The scene leaves the callback unwired; without this line setValue would not reach the garage.
  s.mainDropdown->onValueChanged.push_back([&](int) { s.garage->selectMainWing(); });
  s.t.frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // The callback runs within setValue, so the result can be read with no frame in between.
    s.mainDropdown->setValue(c.choice);
    EXPECT_EQ(s.shown(), c.shown);
  }
}

TEST(Garage, MissingNameLeavesAGapThatIsSkipped) {
  // Three tagged, but no "MainWing1": entry 1 stays empty and "MainWing3" is never collected.
  GarageScene s({"MainWing0", "MainWing2", "MainWing3"}, {"TailWing0"}, 2, 0);
  s.t.frame();
  ASSERT_EQ(s.garage->MainWings.size(), 3u);
  EXPECT_FALSE(s.garage->MainWings[1]);
  EXPECT_FALSE(s.wings["MainWing0"]->activeSelf());
  // Value 2 finds "MainWing2" in entry 2, although it was the second one made. Closing up the gap
  // would have put it in entry 1.
  EXPECT_TRUE(s.wings["MainWing2"]->activeSelf());
  EXPECT_EQ(s.t->missingReferences(), 0u);
  s.mainDropdown->setValueWithoutNotify(0);
  // No callback is wired in this test, so the selection is called by hand; it passes over the
  // empty entry again.
  s.garage->selectMainWing();
  EXPECT_TRUE(s.wings["MainWing0"]->activeSelf());
  EXPECT_FALSE(s.wings["MainWing2"]->activeSelf());
}

TEST(Garage, SliderSetsTheTurntableAngleInWorldSpace) {
  GarageScene s({"MainWing0"}, {"TailWing0"}, 0, 0);
  Transform& turntable = s.garage->transform();
  auto& base = s.t->createObject("Base");
  base.transform().setRotation(math::euler(0.0f, 45.0f, 20.0f));
  turntable.setParent(&base.transform(), true);
  // Parent and turntable both start tilted. As a local angle, the slider's 90 degrees would be
  // mixed with the base's yaw and roll. In world space they turn +z to +x and leave up at +y, so
  // the old pitch and roll are gone as well.
  turntable.setRotation(math::euler(30.0f, 200.0f, 45.0f));
  s.slider->setValue(90.0f);
  s.t.frame();
  glm::vec3 forward = turntable.forward();
  EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
  EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
  EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
  EXPECT_NEAR(turntable.up().y, 1.0f, 1e-5f);
}

}  // namespace
