// Physics steps on a shell of colliders round the planet: most of them still triggers (zones,
// targets, disasters), a tenth moving bodies (missiles, bullets, planes), one big trigger for the
// planet. The engine's broadphase runs against two peers on the same scene: the all-pairs loop
// and Bullet's dynamic AABB tree (btDbvtBroadphase, as it comes and deferred) finding the same
// overlapping pairs.
//
// Before any timing, the four (Bullet in both its set-ups) are checked to find the same pairs on seeded
// scenes; a mismatch ends the program with exit code 1.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"

namespace {

constexpr float kShell = 50.0f;

std::uint64_t keyOf(const Collider& a, const Collider& b) {
  std::uint64_t x = a.colliderId(), y = b.colliderId();
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

std::vector<std::uint64_t> keysOf(const std::vector<Physics::Pair>& pairs) {
  std::vector<std::uint64_t> keys;
  keys.reserve(pairs.size());
  for (const Physics::Pair& p : pairs) keys.push_back(keyOf(*p.a, *p.b));
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The scene: colliders spread through the flight shell (radius 45 to 55); the moving ones are
// kinematic bodies that circle the planet on great circles at 10 to 40 units a second.
class ShellScene {
 public:
  struct Mover {
    Transform* transform;
    glm::quat turn;  // one fixed step of its orbit
  };

  // The shell's radius; by default the planet's whatever the count (denser with more colliders).
  ShellScene(int count, std::uint64_t seed, float shell = kShell) : world_(settings_, seed) {
    world_.loadSceneNow("Shell", 1, [&](World& w) {
      Random random(seed);
      for (int i = 0; i < count; ++i) {
        SceneObject& object = w.createObject("Collider");
        object.transform().localPosition =
            random.onUnitSphere() * random.rangeFloat(shell - 5.0f, shell + 5.0f);
        auto& collider = object.addComponent<SphereCollider>();
        colliders_.push_back(&collider);
        if (i % 10 == 0) {
          object.addComponent<RigidBody>().isKinematic = true;
          collider.radius = random.rangeFloat(0.2f, 1.0f);
          collider.isTrigger = random.rangeInt(0, 2) == 0;
          float speed = random.rangeFloat(10.0f, 40.0f);
          glm::vec3 axis =
              glm::normalize(glm::cross(object.transform().localPosition, random.onUnitSphere()));
          movers_.push_back({&object.transform(), glm::angleAxis(speed * Physics::kFixedStep / shell, axis)});
        } else {
          collider.radius = random.rangeFloat(0.5f, 1.5f);
          collider.isTrigger = random.rangeInt(0, 5) != 0;  // a fifth are solid (buildings)
        }
      }
      SceneObject& planet = w.createObject("Planet");
      auto& gravity = planet.addComponent<SphereCollider>();
      gravity.radius = shell;
      gravity.isTrigger = true;
      colliders_.push_back(&gravity);
    });
  }

  // Every mover goes one fixed step further round its orbit.
  void move() {
    for (Mover& m : movers_) m.transform->localPosition = m.turn * m.transform->localPosition;
  }

  World& world() { return world_; }
  Physics& physics() { return world_.physics(); }
  const std::vector<SphereCollider*>& colliders() const { return colliders_; }

 private:
  SettingsStore settings_;
  World world_;
  std::vector<Mover> movers_;
  std::vector<SphereCollider*> colliders_;
};

// Bullet's broadphase on the same colliders: static proxies for the colliders without a body
// (Bullet never pairs two of them), moving proxies updated every step, then the same sphere test
// and rules (a trigger and a body in every pair) on the pairs whose boxes overlap.
class BulletPeer {
 public:
  // Deferred: the tree's own faster set-up (m_deferedcollide), which pairs the moved proxies in
  // one pass over the tree instead of as each moves.
  BulletPeer(const ShellScene& scene, bool deferred) : dispatcher_(&configuration_) {
    broadphase_.m_deferedcollide = deferred;
    const auto& colliders = scene.colliders();
    items_.reserve(colliders.size());
    for (SphereCollider* collider : colliders) {
      Item item{collider,
                collider->object().getComponent<RigidBody>().get() != nullptr,
                collider->isTrigger,
                collider->worldCentre(),
                collider->worldRadius(),
                nullptr};
      short group = item.moving ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
      short mask = item.moving ? btBroadphaseProxy::AllFilter : btBroadphaseProxy::DefaultFilter;
      auto [low, high] = box(item);
      item.proxy = broadphase_.createProxy(low, high, SPHERE_SHAPE_PROXYTYPE,
                                           reinterpret_cast<void*>(static_cast<std::intptr_t>(items_.size())),
                                           group, mask, &dispatcher_);
      items_.push_back(item);
      if (item.moving) moving_.push_back(items_.size() - 1);
    }
  }

  // One step: move the moving proxies, let the tree find the box pairs, keep the real ones.
  const std::vector<std::uint64_t>& step() {
    for (std::size_t i : moving_) {
      Item& item = items_[i];
      item.centre = item.collider->worldCentre();
      auto [low, high] = box(item);
      broadphase_.setAabb(item.proxy, low, high, &dispatcher_);
    }
    broadphase_.calculateOverlappingPairs(&dispatcher_);
    found_.clear();
    btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
    for (int p = 0; p < pairs.size(); ++p) {
      const Item& a = items_[index(pairs[p].m_pProxy0)];
      const Item& b = items_[index(pairs[p].m_pProxy1)];
      if (!a.trigger && !b.trigger) continue;
      glm::vec3 d = a.centre - b.centre;
      float reach = a.radius + b.radius;
      if (glm::dot(d, d) < reach * reach) found_.push_back(keyOf(*a.collider, *b.collider));
    }
    std::sort(found_.begin(), found_.end());
    return found_;
  }

 private:
  struct Item {
    SphereCollider* collider;
    bool moving;
    bool trigger;
    glm::vec3 centre;
    float radius;
    btBroadphaseProxy* proxy;
  };
  static std::pair<btVector3, btVector3> box(const Item& item) {
    glm::vec3 low = item.centre - glm::vec3(item.radius), high = item.centre + glm::vec3(item.radius);
    return {btVector3(low.x, low.y, low.z), btVector3(high.x, high.y, high.z)};
  }
  static std::size_t index(const btBroadphaseProxy* proxy) {
    return static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(proxy->m_clientObject));
  }

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  std::vector<Item> items_;
  std::vector<std::size_t> moving_;
  std::vector<std::uint64_t> found_;
};

// A shell whose area grows with the count, so colliders meet as many others at every count.
float steadyShell(int count) { return kShell * std::sqrt(static_cast<float>(count) / 1000.0f); }

// One scene (and its Bullet twins) per collider count, shared by the benchmarks.
struct Fixture {
  std::unique_ptr<ShellScene> scene;
  std::unique_ptr<BulletPeer> bullet, deferred;
};

// Dropped before the program ends: a world outlives the object registry it was given otherwise.
std::map<std::pair<int, bool>, Fixture>& fixtures() {
  static std::map<std::pair<int, bool>, Fixture> all;
  return all;
}

Fixture& fixture(int count, bool steady = false) {
  Fixture& f = fixtures()[{count, steady}];
  if (!f.scene) {
    f.scene = std::make_unique<ShellScene>(count, 7, steady ? steadyShell(count) : kShell);
    f.bullet = std::make_unique<BulletPeer>(*f.scene, false);
    f.deferred = std::make_unique<BulletPeer>(*f.scene, true);
  }
  return f;
}

void EngineStep(benchmark::State& state) {
  ShellScene& scene = *fixture(static_cast<int>(state.range(0))).scene;
  for (auto _ : state) {
    scene.move();
    scene.physics().simulate(Physics::kFixedStep);
  }
  state.counters["colliders"] = static_cast<double>(scene.physics().colliderCount());
  state.counters["pairs"] = static_cast<double>(scene.physics().findPairs().size());
}

// The same, on a shell that grows with the count (pairs per collider steady).
void EngineStepSteadyDensity(benchmark::State& state) {
  ShellScene& scene = *fixture(static_cast<int>(state.range(0)), true).scene;
  for (auto _ : state) {
    scene.move();
    scene.physics().simulate(Physics::kFixedStep);
  }
  state.counters["pairs"] = static_cast<double>(scene.physics().findPairs().size());
}

void EngineFindPairs(benchmark::State& state) {
  ShellScene& scene = *fixture(static_cast<int>(state.range(0))).scene;
  for (auto _ : state) {
    scene.move();
    benchmark::DoNotOptimize(scene.physics().findPairs());
  }
}

void AllPairs(benchmark::State& state) {
  ShellScene& scene = *fixture(static_cast<int>(state.range(0))).scene;
  for (auto _ : state) {
    scene.move();
    benchmark::DoNotOptimize(scene.physics().findPairsBruteForce());
  }
}

void BulletBroadphase(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.scene->move();
    benchmark::DoNotOptimize(f.bullet->step().size());
  }
}

void BulletBroadphaseDeferred(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.scene->move();
    benchmark::DoNotOptimize(f.deferred->step().size());
  }
}

// The floor under a step's pass over the colliders: each collider's sphere and flags and its
// object's flags and pose read, as a step must, and nothing else.
void ReadColliders(benchmark::State& state) {
  ShellScene& scene = *fixture(static_cast<int>(state.range(0)), true).scene;
  const std::vector<SphereCollider*>& colliders = scene.colliders();
  constexpr std::size_t kAhead = 32;
  for (auto _ : state) {
    scene.move();
    float sum = 0.0f;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
      if (i + kAhead < colliders.size()) {
        __builtin_prefetch(colliders[i + kAhead], 0, 0);
        __builtin_prefetch(&colliders[i + kAhead]->object(), 0, 0);
      }
      const SphereCollider& c = *colliders[i];
      const SceneObject& o = c.object();
      if (!c.enabled || o.destroyed() || !o.activeSelf() || o.transform().parent()) continue;
      const Transform& t = o.transform();
      glm::vec3 centre = t.localPosition + t.localRotation * (t.localScale * c.center);
      sum += centre.x + centre.y + centre.z + c.radius + (c.isTrigger ? 1.0f : 0.0f);
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(EngineStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineStepSteadyDensity)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineFindPairs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletBroadphase)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletBroadphaseDeferred)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllPairs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadColliders)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The three agree on seeded scenes, over several steps of motion.
bool samePairsEverywhere() {
  bool same = true;
  for (int count : {1000, 10000, 100000}) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      if (count == 100000 && seed > 1) continue;
      ShellScene scene(count, seed);
      BulletPeer bullet(scene, false), deferred(scene, true);
      std::size_t total = 0;
      for (int step = 0; step < 25; ++step) {
        scene.move();
        std::vector<std::uint64_t> engine = keysOf(scene.physics().findPairs());
        const std::vector<std::uint64_t>& tree = bullet.step();
        const std::vector<std::uint64_t>& lazyTree = deferred.step();
        bool agree = engine == tree && engine == lazyTree;
        if (count <= 10000 && step % 8 == 0)
          agree = agree && engine == keysOf(scene.physics().findPairsBruteForce());
        if (!agree) {
          std::fprintf(stderr, "pair mismatch: %d colliders, seed %llu, step %d (engine %zu, bullet %zu)\n",
                       count, static_cast<unsigned long long>(seed), step, engine.size(), tree.size());
          same = false;
          break;
        }
        total += engine.size();
      }
      std::fprintf(stderr, "same pairs: %d colliders, seed %llu, %zu pairs over 25 steps\n", count,
                   static_cast<unsigned long long>(seed), total);
    }
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  // --no-check skips the agreement check (for profiling one benchmark).
  bool check = true;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--no-check") {
      check = false;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (check && !samePairsEverywhere()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  fixtures().clear();
  benchmark::Shutdown();
  return 0;
}
