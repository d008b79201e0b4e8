// The wiring check: every scene of both builds fills every reference its behaviours require, and
// the check names a reference a scene has lost.

#include <gtest/gtest.h>

#include <functional>

#include "combat/EnemySpawner.h"
#include "engine/Fields.h"
#include "flight/ShipTilt.h"
#include "menu/ControlsPage.h"
#include "menu/DisplayOptions.h"
#include "menu/Garage.h"
#include "menu/MenuManager.h"
#include "modes/GameManager.h"
#include "modes/RaceGameManager.h"
#include "prototypes/KeyQuiz.h"
#include "scenes/Hud.h"
#include "scenes/PauseShade.h"
#include "scenes/Scenes.h"
#include "scenes/TurnDevice.h"
#include "scenes/WiringCheck.h"
#include "support/TestWorld.h"

namespace {

// Puts each entry on its own indented line for failure messages; an empty list gives an empty
// string.
std::string listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// The first behaviour of this type in the world.
template <class T>
T& first(World& world) {
  // Takes the earliest match in the order of world.objects(), so with several behaviours of type T
  // only that one is altered. The returned reference points at the live component, which lets a
  // case clear a field in place.
  for (SceneObject* object : world.objects())
    if (Ref<T> found = object->getComponent<T>()) return *found;
  // A case that names a behaviour its scene does not hold fails here, instead of passing on to the
  // check with nothing removed.
  throw std::runtime_error("no such behaviour in the scene");
}

}  // namespace

TEST(Wiring, EveryRequiredReferenceOfEverySceneIsFilled) {
  // Both builds are checked before the one expectation, so a single failure lists the empty
  // references of touch and desktop together.
  std::vector<std::string> unwired = unwiredReferences(BuildKind::Touch);
  std::vector<std::string> desktop = unwiredReferences(BuildKind::Desktop);
  unwired.insert(unwired.end(), desktop.begin(), desktop.end());
  EXPECT_TRUE(unwired.empty()) << "empty references:" << listed(unwired);
}

// Each scene built as the game builds it, less one reference: the check names that one.
TEST(Wiring, TheCheckNamesAReferenceRemovedFromAnyScene) {
  // `scene` is a position in sceneList(build), not a build index. `expected` is only the start of
  // the reported line, so entries ending in "on '" leave the object's name open.
  struct Case {
    BuildKind build;
    int scene;
    std::function<void(World&)> remove;
    std::string expected;
  };
  const Case cases[] = {
      {BuildKind::Touch, 0, [](World& w) { first<MenuManager>(w).quitButton = nullptr; },
       "MenuManager.quitButton on 'MenuManager'"},
      {BuildKind::Touch, 1, [](World& w) { first<EnemySpawnerAndroid>(w).enemy = {}; },
       "EnemySpawnerAndroid.enemy on '"},
      {BuildKind::Desktop, 1, [](World& w) { first<GameManagerAndroid>(w).pauseManager = nullptr; },
       "GameManagerAndroid.pauseManager on 'GameManager'"},
      {BuildKind::Touch, 2, [](World& w) { first<RaceGameManagerAndroid>(w).spawnTargets = nullptr; },
       "RaceGameManagerAndroid.spawnTargets on '"},
      {BuildKind::Desktop, 3, [](World& w) { first<SplitShipTilt>(w).splitPlayerController = nullptr; },
       "SplitShipTilt.splitPlayerController on '"},
      {BuildKind::Desktop, 4, [](World& w) { first<Garage>(w).slider = nullptr; }, "Garage.slider on '"},
      {BuildKind::Desktop, 5, [](World& w) { first<KeySequenceQuiz>(w).doneSign = nullptr; },
       "PlayerControllerDepricated.doneSign on '"},
      // The scenes' own helpers and the settings pages.
      {BuildKind::Touch, 1, [](World& w) { first<scenes::PauseShade>(w).shade = nullptr; },
       "PauseShade.shade on 'PauseManager'"},
      {BuildKind::Touch, 2, [](World& w) { first<scenes::HitFeedback>(w).flash = nullptr; },
       "HitFeedback.flash on 'HitFeedback'"},
      {BuildKind::Desktop, 0, [](World& w) { first<scenes::TurnDeviceScreen>(w).cover = nullptr; },
       "TurnDeviceScreen.cover on '"},
      {BuildKind::Touch, 0, [](World& w) { first<DisplayOptions>(w).vsyncText = nullptr; },
       "DisplayOptions.vsyncText on 'displayOptions'"},
      {BuildKind::Desktop, 0, [](World& w) { first<ControlsPage>(w).rows[2].keyText = nullptr; },
       "ControlsPage.rows["},
  };
  for (const Case& c : cases) {
    // The entry is copied, so its name and builder stay usable whatever becomes of the list it was
    // taken from.
    const SceneEntry entry = sceneList(c.build)[static_cast<std::size_t>(c.scene)];
    TestWorld t(entry.name, entry.buildIndex);
    t.world().setScenes(sceneList(c.build));
    // The removal runs inside the builder, straight after the scene is built, so the reference is
    // already empty when loadSceneNow returns and the check reads the world.
    t.world().loadSceneNow(entry.name, entry.buildIndex, [&](World& w) {
      entry.build(w);
      c.remove(w);
    });
    std::vector<std::string> unwired = unfilledFields(t.world());
    // Exactly one line shows that the removal was noticed and that nothing else is empty. It also
    // guards unwired[0] below: a failed ASSERT leaves the test, so the remaining cases do not run.
    ASSERT_EQ(unwired.size(), 1u) << entry.name << ":" << listed(unwired);
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with `expected`.
    EXPECT_EQ(unwired[0].rfind(c.expected, 0), 0u) << entry.name << ": " << unwired[0];
  }
}
