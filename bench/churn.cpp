// Copy-and-destroy churn: copying a missile-like template into the scene and removing it again,
// per object, with a number of other objects (colliders without behaviours) already in the scene
// (the argument). Each iteration
// copies a batch of 64, destroys them, and runs the frame whose end removes them.

#include <benchmark/benchmark.h>

#include "engine/World.h"
#include "names/GameNames.h"

namespace {

class Fuse : public Behaviour {
 public:
  float timeToDeath = 3.0f;
  Template explosion;
  void onFrame() override { timeToDeath -= world().clock().deltaTime(); }
  void onTriggerEnter(Collider&) override {}
};

Template missile() {
  return {"Missile", [](SceneObject& root) {
            root.setTag(tags::Shot);
            root.addComponent<RigidBody>();
            auto& trigger = root.addComponent<SphereCollider>();
            trigger.radius = 0.5f;
            trigger.isTrigger = true;
            auto& fuse = root.addComponent<Fuse>();
            fuse.explosion = {"SmallExplosion", [](SceneObject& boom) { boom.addComponent<Fuse>(); }};
            SceneObject& body = root.world().createObject("MissileBody", &root.transform());
            body.transform().localScale = glm::vec3(0.4f);
          }};
}

void CopyAndDestroy(benchmark::State& state) {
  SettingsStore settings;
  World world(settings, 1);
  const int others = static_cast<int>(state.range(0));
  world.loadSceneNow("Churn", 1, [&](World& w) {
    for (int i = 0; i < others; ++i) {
      SceneObject& o = w.createObject("Building");
      o.transform().localPosition =
          glm::vec3(static_cast<float>(i % 100), 50.0f, static_cast<float>(i / 100));
      o.addComponent<SphereCollider>().radius = 1.0f;
    }
  });
  Template source = missile();
  constexpr int kBatch = 64;
  std::vector<SceneObject*> batch(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      batch[i] =
          &world.instantiate(source, glm::vec3(0.0f, 50.0f, static_cast<float>(i)), glm::quat(1, 0, 0, 0));
    for (SceneObject* object : batch) world.destroy(*object);
    world.frame(0.0f);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(CopyAndDestroy)->Arg(0)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
