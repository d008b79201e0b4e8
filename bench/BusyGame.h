#pragma once
// A busy game for the benchmark and the soak runs: a play scene run headless the way the program
// runs it, with the autopilot flying and fighting and the enemy sessions of the scene.
//
// Kept (the default): (touch) the mini-gun streams one bullet a frame as if its button were held
// for good, the craft is kept at full health and enemy planes about to ram it are set aside, so
// one game goes on for as long as it is played and builds the piles a long game leaves.
// AsPlayed: the pilot alone, as a player plays: missiles cost it health, it heals from the
// pick-ups it flies through, it switches the mini-gun on when it likes, and a plane it fails to
// dodge ends the game.
// Should a game end, the run restarts the scene as the pause screen's restart would.

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Session.h"
#include "combat/PlayerManager.h"
#include "combat/ShootingController.h"
#include "menu/PauseManager.h"
#include "modes/SpawnObjectivesOnSphere.h"
#include "names/GameNames.h"

class BusyGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  enum class Help { Kept, AsPlayed };

  BusyGame(BuildKind build, const std::string& scene, const std::string& settingsPath, std::uint64_t seed = 1,
           Help help = Help::Kept)
      : help_(help) {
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
      if (line.rfind("Player health: ", 0) == 0) ++hits_;
    };
  }

  World& world() { return session_->world(); }
  Session& session() { return *session_; }

  void frame(float dt = kFrame) {
    refreshRefs();
    if (help_ == Help::Kept) {
      if (player_) player_->playerHealth = PlayerManager::kFullHealth;
      if (gun_) gun_->shootingMini = true;
      setAsideRams();
    }
    const float healthBefore = player_ ? player_->playerHealth : 0.0f;
    session_->frame(dt);
    ++frames_;
    ++gameFrames_;
    if (player_ && player_->playerHealth > healthBefore) ++heals_;
    if (player_ && player_->playerHealth < lowestHealth_) lowestHealth_ = player_->playerHealth;
    if (pause_ && pause_->gameOver && !restartAsked_) {
      world().loadScene(world().activeSceneIndex());
      restartAsked_ = true;
      ++restarts_;
      longestGameFrames_ = std::max(longestGameFrames_, gameFrames_);
      gameFrames_ = 0;
    }
  }
  void play(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) frame();
  }
  // Frames of kFrame played so far, and the minutes of play they make.
  std::uint64_t framesPlayed() const { return frames_; }
  double minutesPlayed() const { return static_cast<double>(frames_) * kFrame / 60.0; }
  // Plays on until `minute` minutes of play (3,600 frames each) are done; the state after an
  // unbroken game of that length. Nothing is played when they already are.
  void playToMinute(int minute) {
    const std::uint64_t target = static_cast<std::uint64_t>(minute < 0 ? 0 : minute) * kFramesPerMinute;
    while (frames_ < target) frame();
  }
  static constexpr std::uint64_t kFramesPerMinute = 3600;

  // Games ended and restarted; 0 in an unbroken run.
  int restarts() const { return restarts_; }
  // Minutes of play of the game going on now, and of the longest game so far (this one included).
  double gameMinutes() const { return static_cast<double>(gameFrames_) * kFrame / 60.0; }
  double longestGameMinutes() const {
    return static_cast<double>(std::max(longestGameFrames_, gameFrames_)) * kFrame / 60.0;
  }
  // Shots that hit the craft ("Player health: " lines), frames in which its health rose (a health
  // pick-up taken), and the lowest health it had at the end of a frame.
  int hits() const { return hits_; }
  int heals() const { return heals_; }
  float lowestHealth() const { return lowestHealth_; }
  // Enemy planes set aside before they could ram the craft.
  int ramsAvoided() const { return ramsAvoided_; }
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
  // An enemy plane whose sphere comes within this of the craft's is moved off before the frame:
  // more than either can close in one frame.
  static constexpr float kRamMargin = 1.5f;
  // Planes farther than this from the craft are not looked at closer.
  static constexpr float kNearby = 20.0f;

  // A ram ends the game whatever the health. Each enemy plane near enough to meet the craft in
  // this frame is moved off along the shell, away from the craft, at its own height.
  void setAsideRams() {
    if (!craft_ || craftColliders_.empty()) return;
    const glm::vec3 craftAt = craft_->transform().position();
    for (const Ref<SceneObject>& enemy : world().findAllWithTag(tags::Enemy)) {
      Transform& plane = enemy->transform();
      // A plane's and the craft's spheres sit on their objects, a few units across.
      if (glm::distance(plane.position(), craftAt) > kNearby) continue;
      for (const Ref<Collider>& own : enemy->getComponents<Collider>())
        for (const Ref<Collider>& craftSide : craftColliders_) {
          glm::vec3 from = craftSide->worldCentre();
          glm::vec3 apart = own->worldCentre() - from;
          float clear = own->worldRadius() + craftSide->worldRadius() + kRamMargin;
          if (glm::length(apart) >= clear) continue;
          // Along the shell: a plane straight above or below the craft is moved sideways.
          glm::vec3 outward = math::normalizeSafe(plane.position());
          glm::vec3 away = apart - outward * glm::dot(apart, outward);
          if (glm::length(away) < 1e-3f) away = glm::cross(outward, math::kRight);
          if (glm::length(away) < 1e-3f) away = glm::cross(outward, math::kUp);
          float height = glm::length(plane.position());
          glm::vec3 moved = plane.position() + glm::normalize(away) * (2.0f * clear);
          if (float length = glm::length(moved); length > 1e-4f) moved *= height / length;
          plane.setPosition(moved);
          ++ramsAvoided_;
        }
    }
  }

  // Refs empty out when their scene is removed: find the new scene's objects again.
  void refreshRefs() {
    if (pause_ && player_) return;
    restartAsked_ = false;
    player_ = {};
    gun_ = {};
    pause_ = {};
    waves_ = {};
    craft_ = {};
    craftColliders_.clear();
    if (Ref<SceneObject> craft = world().findWithTag(tags::Player)) {
      player_ = craft->getComponent<PlayerManager>();
      gun_ = craft->getComponent<ShootingControllerAndroid>();
      craft_ = craft;
      craftColliders_ = craft->getComponents<Collider>();
    }
    for (SceneObject* object : world().objects()) {
      if (!pause_)
        if (auto pause = object->getComponent<PauseManager>()) pause_ = pause;
      if (!waves_)
        if (auto waves = object->getComponent<SpawnObjectivesOnSphere>()) waves_ = waves;
    }
  }

  Help help_;
  std::unique_ptr<Session> session_;
  Ref<PlayerManager> player_;
  Ref<ShootingControllerAndroid> gun_;
  Ref<PauseManager> pause_;
  Ref<SpawnObjectivesOnSphere> waves_;
  Ref<SceneObject> craft_;
  std::vector<Ref<Collider>> craftColliders_;
  bool restartAsked_ = false;
  int restarts_ = 0;
  int ramsAvoided_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t gameFrames_ = 0;
  std::uint64_t longestGameFrames_ = 0;
  int hits_ = 0;
  int heals_ = 0;
  float lowestHealth_ = PlayerManager::kFullHealth;
  std::string firstMissing_;
};
