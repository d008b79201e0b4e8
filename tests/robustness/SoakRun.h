#pragma once
// A soak run of the busy game (bench/BusyGame.h): minutes of game time headless, checked for
// missing references, growing memory and objects that outlive the rules. Shared by the short run
// in CI (tests/robustness) and the hour-long one (tests/soak, label "soak").

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "TestWorld.h"
#include "bench/BusyGame.h"

namespace soak {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the allocator's quarantine makes memory figures meaningless
#else
constexpr bool kSanitized = false;
#endif

// Objects the rules let grow without end, with everything they carry: enemy planes that the
// sessions release faster than the pilot shoots them down, the pick-ups they drop (each waits for
// the craft, and a health item waits for good while health is full), and the disasters.
inline bool growsByDesign(const SceneObject& object) {
  for (const Transform* at = &object.transform(); at; at = at->parent()) {
    const SceneObject& o = at->object();
    const std::string& name = o.name();
    if (o.compareTag("Enemy") || name == "boostItem" || name == "healthItem") return true;
    if (name.size() >= 8 && name.compare(name.size() - 8, 8, "Disaster") == 0) return true;
  }
  return false;
}

// Scene objects by name (numbered copies together: "Enemy(3)" counts as "Enemy"), leaving out
// those that grow by design.
inline std::map<std::string, int> census(World& world) {
  std::map<std::string, int> counts;
  for (SceneObject* object : world.objects()) {
    if (growsByDesign(*object)) continue;
    std::string name = object->name();
    if (auto bracket = name.find('('); bracket != std::string::npos) name = name.substr(0, bracket);
    ++counts[name];
  }
  return counts;
}

struct Figures {
  std::size_t memory = 0;
  std::size_t objects = 0;
  int disasters = 0;
  int enemies = 0;
  std::size_t byDesign = 0;  // objects of enemies, pick-ups and disasters
  std::map<std::string, int> census;
};

inline Figures figures(BusyGame& game) {
  Figures f;
  f.memory = BusyGame::memory();
  f.objects = game.world().objectCount();
  f.disasters = game.disasters();
  f.enemies = static_cast<int>(game.world().findAllWithTag("Enemy").size());
  f.census = census(game.world());
  for (SceneObject* object : game.world().objects()) f.byDesign += growsByDesign(*object) ? 1 : 0;
  return f;
}

// Memory one more disaster of each tier takes in this world: copies of the wave's own
// templates, measured and then removed again.
inline double bytesPerDisaster(BusyGame& game) {
  SpawnObjectivesOnSphere* waves = game.disasterWaves();
  if (!waves || kSanitized) return 0.0;
  World& world = game.world();
  std::size_t before = BusyGame::memory();
  std::vector<SceneObject*> made;
  for (int i = 0; i < 30; ++i)
    for (const Template* tier : {&waves->objectiveLow, &waves->objectiveMid, &waves->objectiveHigh})
      made.push_back(&world.instantiate(*tier, glm::vec3(0.0f, 50.0f, 0.0f), glm::quat(1, 0, 0, 0),
                                        waves->parentObject ? &*waves->parentObject : nullptr));
  double each = (static_cast<double>(BusyGame::memory()) - static_cast<double>(before)) / made.size();
  for (SceneObject* object : made) world.destroy(*object);
  game.frame();
  return each;
}

// Plays `minutes` of game time; the reference figures are taken at `referenceMinute`.
inline void run(BuildKind build, const char* scene, double minutes, double referenceMinute) {
  TempDir dir;
  BusyGame game(build, scene, dir.path("settings.toml"), 7);
  std::map<std::string, int> mostBefore;
  for (double t = 0; t < referenceMinute * 60.0; t += 10.0) {
    game.play(10.0);
    for (const auto& [name, count] : census(game.world()))
      mostBefore[name] = std::max(mostBefore[name], count);
  }
  Figures reference = figures(game);
  std::size_t mostObjects = reference.objects;
  for (double t = referenceMinute * 60.0; t < minutes * 60.0; t += 10.0) {
    game.play(10.0);
    mostObjects = std::max(mostObjects, game.world().objectCount());
    ASSERT_EQ(game.firstMissingReference(), "") << "at " << t << " s";
  }
  Figures end = figures(game);

  EXPECT_EQ(game.world().missingReferences(), 0u) << game.firstMissingReference();
  EXPECT_EQ(game.world().activeSceneName(), scene);

  // Objects: nothing but enemies and disasters grows past what the first minutes held.
  for (const auto& [name, count] : end.census) {
    int bound = std::max(mostBefore[name] * 3 / 2, mostBefore[name] + 25);
    EXPECT_LE(count, bound) << "'" << name << "' objects at the end";
  }
  std::size_t others = end.objects - end.byDesign, othersBefore = reference.objects - reference.byDesign;
  EXPECT_LE(others, othersBefore * 3 / 2 + 25) << "objects besides enemies, pick-ups and disasters";

  // Memory: within 10% of the reference, apart from what the new disasters hold (measured) and
  // the new enemies and pick-ups (at twice the mean bytes of an object at the reference).
  double perDisaster = bytesPerDisaster(game);
  int newDisasters = end.disasters - reference.disasters;
  double perObject = 2.0 * static_cast<double>(reference.memory) / static_cast<double>(reference.objects);
  double newOthers = static_cast<double>(end.byDesign) - static_cast<double>(reference.byDesign);
  double disasterObjects = 0;
  for (SceneObject* object : game.world().objects()) {
    const std::string& name = object->name();
    if (name.size() >= 8 && name.compare(name.size() - 8, 8, "Disaster") == 0)
      disasterObjects += 1.0 + static_cast<double>(object->transform().childCount());
  }
  double disasterShare = end.disasters > 0 ? disasterObjects * newDisasters / end.disasters : 0.0;
  double allowed = static_cast<double>(reference.memory) * 1.10 + perDisaster * newDisasters +
                   perObject * std::max(0.0, newOthers - disasterShare);
  std::printf(
      "[ soak     ] %s %.0f min: memory %.2f MB at minute %.0f, %.2f MB at the end; %d disasters added "
      "(%.0f bytes each), %d enemies alive, %zu objects (most %zu; %zu of enemies, pick-ups and disasters), "
      "%d restarts\n",
      scene, minutes, reference.memory / 1e6, referenceMinute, end.memory / 1e6, newDisasters, perDisaster,
      end.enemies, end.objects, mostObjects, end.byDesign, game.restarts());
  if (!kSanitized) {
    EXPECT_LE(static_cast<double>(end.memory), allowed) << "memory grew past the disasters' share";
  }
}

}  // namespace soak
