#pragma once
// A busy game for the benchmark and the soak runs: a play scene run headless the way the program
// runs it, with the autopilot flying and fighting, the enemy sessions of the scene, and (touch)
// the mini-gun streaming one bullet a frame as if its button were held for good. The craft is
// kept at full health so the run goes on; a ram still ends the game, and the run then restarts
// the scene as the pause screen's restart would.

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/core/Session.h"
#include "combat/PlayerManager.h"
#include "combat/ShootingController.h"
#include "menu/PauseManager.h"
#include "modes/SpawnObjectivesOnSphere.h"
#include "names/GameNames.h"

class BusyGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  BusyGame(BuildKind build, const std::string& scene, const std::string& settingsPath,
           std::uint64_t seed = 1) {
    Options options;
    options.headless = true;
    options.build = build;
    options.scene = scene;
    options.autopilot = true;
    options.seed = seed;
    options.settingsPath = settingsPath;
    session_ = std::make_unique<Session>(options);
    world().log().sink = [this](const std::string& line) {
      if (line.rfind("missing reference", 0) == 0 && firstMissing_.empty()) firstMissing_ = line;
    };
  }

  World& world() { return session_->world(); }

  void frame(float dt = kFrame) {
    refreshRefs();
    if (player_) player_->playerHealth = PlayerManager::kFullHealth;
    if (gun_) gun_->shootingMini = true;
    session_->frame(dt);
    if (pause_ && pause_->gameOver && !restartAsked_) {
      world().loadScene(world().activeSceneIndex());
      restartAsked_ = true;
      ++restarts_;
    }
  }
  void play(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) frame();
  }

  int restarts() const { return restarts_; }
  // Waves and disasters of the desktop scene so far (0 in the touch scene, which has none).
  int waves() {
    refreshRefs();
    return waves_ ? waves_->waveCount : 0;
  }
  int disasters() {
    refreshRefs();
    return waves_ ? waves_->currentTotal : 0;
  }
  SpawnObjectivesOnSphere* disasterWaves() {
    refreshRefs();
    return waves_.get();
  }
  const std::string& firstMissingReference() const { return firstMissing_; }

  // Bytes the allocator has handed out and not had back (0 where the allocator keeps no count,
  // as under AddressSanitizer), and the resident set from /proc/self/statm.
  static std::size_t heapInUse() { return mallinfo2().uordblks; }
  static std::size_t residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(statm);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  }
  // The figure the soak watches: heap in use where counted, else the resident set.
  static std::size_t memory() {
    std::size_t heap = heapInUse();
    return heap > 0 ? heap : residentBytes();
  }

 private:
  // Refs empty out when their scene is removed: find the new scene's objects again.
  void refreshRefs() {
    if (pause_ && player_) return;
    restartAsked_ = false;
    player_ = {};
    gun_ = {};
    pause_ = {};
    waves_ = {};
    if (Ref<SceneObject> craft = world().findWithTag(tags::Player)) {
      player_ = craft->getComponent<PlayerManager>();
      gun_ = craft->getComponent<ShootingControllerAndroid>();
    }
    for (SceneObject* object : world().objects()) {
      if (!pause_)
        if (auto pause = object->getComponent<PauseManager>()) pause_ = pause;
      if (!waves_)
        if (auto waves = object->getComponent<SpawnObjectivesOnSphere>()) waves_ = waves;
    }
  }

  std::unique_ptr<Session> session_;
  Ref<PlayerManager> player_;
  Ref<ShootingControllerAndroid> gun_;
  Ref<PauseManager> pause_;
  Ref<SpawnObjectivesOnSphere> waves_;
  bool restartAsked_ = false;
  int restarts_ = 0;
  std::string firstMissing_;
};
