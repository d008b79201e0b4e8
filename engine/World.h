#pragma once
// The world: the loaded scene's objects, the clock, input, physics, user interface, log, random
// source, device, and a reference to the settings store (which outlives scenes).

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Media.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Sequence.h"
#include "engine/Settings.h"
#include "engine/Tuning.h"
#include "engine/Ui.h"

class World;

// A named builder for an object hierarchy: scene data that behaviours copy into the scene.
// The builder fills the root it is given (components, children, tuning values).
struct Template {
  std::string name;
  std::function<void(SceneObject& root)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

struct SceneEntry {
  int buildIndex;
  std::string name;
  std::function<void(World&)> build;
};

class Clock {
 public:
  // Where a replay that starts in the middle of a run finds the clock.
  struct State {
    double time = 0.0, unscaledTime = 0.0;
    std::uint64_t frames = 0;
    float timeScale = 1.0f;
  };
  State state() const { return {time_, unscaledTime_, frames_, timeScale}; }
  void setState(const State& state) {
    time_ = state.time;
    unscaledTime_ = state.unscaledTime;
    frames_ = state.frames;
    timeScale = state.timeScale;
  }
  static constexpr float kMaxDelta = 1.0f / 3.0f;
  float timeScale = 1.0f;
  // Scaled frame delta (the fixed step inside physics steps).
  float deltaTime() const { return inPhysics_ ? fixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float fixedDeltaTime = Physics::kFixedStep;
  // Scaled seconds since the program started, and since the scene loaded.
  double time() const { return time_; }
  double timeSinceSceneLoad() const { return time_ - sceneStart_; }
  double unscaledTime() const { return unscaledTime_; }
  std::uint64_t frameCount() const { return frames_; }

 private:
  friend class World;
  float deltaTime_ = 0.0f;
  float unscaledDelta_ = 0.0f;
  double time_ = 0.0;
  double sceneStart_ = 0.0;
  double unscaledTime_ = 0.0;
  std::uint64_t frames_ = 0;
  bool inPhysics_ = false;
};

class World {
 public:
  explicit World(SettingsStore& settings, std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- scenes
  void setScenes(std::vector<SceneEntry> scenes) { scenes_ = std::move(scenes); }
  const std::vector<SceneEntry>& scenes() const { return scenes_; }
  // Take effect at the end of the current frame. False when the build has no such scene.
  bool loadScene(int buildIndex);
  bool loadScene(const std::string& name);
  // At once, outside a frame (program start, tests).
  bool loadSceneNow(int buildIndex);
  bool loadSceneNow(const std::string& name);
  // Builds an unregistered scene at once (tests).
  void loadSceneNow(const std::string& name, int buildIndex, const std::function<void(World&)>& build);
  const std::string& activeSceneName() const { return sceneName_; }
  int activeSceneIndex() const { return sceneIndex_; }
  bool canLoadScene(const std::string& name) const;
  // Called as a scene is about to replace the one loaded (or none), before anything of the old one
  // is removed: the clock, random source, input and settings are what the new scene starts from.
  std::function<void(const SceneEntry&)> onSceneLoading;
  void quit() { quitRequested_ = true; }
  // The high-scores station asks the front end to play back the best game kept of a mode
  // ("combat", "race"); the front end takes the request after the frame.
  void askToWatchBest(std::string mode) {
    watchBestAsked_ = std::move(mode);
    watchBestNote_.clear();
  }
  std::string takeWatchBestRequest() { return std::exchange(watchBestAsked_, std::string()); }
  // The front end's answer when it has nothing to play back, shown on the board.
  void answerWatchBest(std::string note) { watchBestNote_ = std::move(note); }
  const std::string& watchBestNote() const { return watchBestNote_; }
  bool quitRequested() const { return quitRequested_; }

  // ---- objects
  SceneObject& createObject(const std::string& name, Transform* parent = nullptr);
  SceneObject& instantiate(const Template& source, glm::vec3 position, glm::quat rotation,
                           Transform* parent = nullptr);
  void destroy(SceneObject& object);
  void destroy(const Ref<SceneObject>& object);
  // Active objects only.
  Ref<SceneObject> find(const std::string& name) const;
  Ref<SceneObject> findWithTag(const std::string& tag) const;
  std::vector<Ref<SceneObject>> findAllWithTag(const std::string& tag) const;
  // Every object of the scene (active or not) in creation order.
  std::vector<SceneObject*> objects() const;
  std::size_t objectCount() const { return objects_.size(); }
  // The objects given an audio source (active or not), in creation order.
  const std::vector<Ref<SceneObject>>& objectsWithAudio() const { return audioHolders_.live(); }
  // The first enabled camera on an active object tagged "MainCamera".
  Ref<Camera> mainCamera() const;

  // ---- the frame
  void frame(float realDelta);
  void startSequence(Behaviour& owner, Sequence sequence);
  std::size_t runningSequences() const { return sequences_.size(); }

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Input& input() { return input_; }
  Physics& physics() { return physics_; }
  EventSystem& ui() { return ui_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  const Random& random() const { return random_; }
  Device& device() { return device_; }
  SettingsStore& settings() { return settings_; }
  // The tuning files the scenes read (the source tree's data/ unless given others).
  const Tuning& tuning() const;
  const std::shared_ptr<const Tuning>& tuningFiles() const;
  void setTuning(std::shared_ptr<const Tuning> tuning) { tuning_ = std::move(tuning); }

  // Phase-time figures for benchmarks: seconds spent in each part of the last frames.
  struct PhaseTimes {
    double input = 0, physics = 0, frame = 0, sequences = 0, lateFrame = 0, endOfFrame = 0;
  };
  PhaseTimes& phaseTimes() { return phaseTimes_; }
  bool measurePhases = false;

  // ---- used by the host's own classes
  void registerComponent(Component& component);
  void objectActivated(SceneObject& object);
  void objectRenamed(SceneObject& object, const std::string& oldName);
  void objectRetagged(SceneObject& object, const std::string& oldTag);
  // Runs a callback from outside the phases (UI, triggers) with missing references caught.
  void guarded(Behaviour* behaviour, const char* phase, const std::function<void()>& call);
  void guardedCall(SceneObject& object, const char* what, const std::function<void()>& call);
  // Every missing reference met, each counted where it is caught (one log line per behaviour and
  // phase, or per object and callback, the rest only counted).
  std::size_t missingReferences() const { return missingReferences_; }
  // The table of live objects that this world's handles are checked against.
  ObjectRegistry& registry() { return *registry_; }

 private:
  struct RunningSequence {
    Behaviour* owner;
    Handle ownerHandle;
    Sequence::Handle handle;
    double resumeAt;
    std::uint64_t resumeFrame;
  };
  void flushCreates();
  void runStarts();
  // Calls the hook of every started, runnable behaviour of the pass in creation order, and drops
  // those whose class turned out to have nothing for it.
  template <class Hook>
  void runPhase(const char* name, std::vector<Behaviour*>& pass, unsigned idle, Hook hook);
  void resumeSequences();
  // Resumes once; false when the sequence has finished (or failed).
  bool step(RunningSequence& running);
  void endOfFrame();
  void unloadScene();
  void buildScene(const SceneEntry& entry);
  void reportMissing(Behaviour* behaviour, const char* phase, const std::string& objectName);
  // Trigger entries and exits of a physics step to the behaviours of both sides, guarded.
  void deliverContacts(const std::vector<Physics::Contact>& contacts);
  void deliver(Collider& self, Collider& other, bool enter);
  bool runnable(const Behaviour& behaviour) const;

  SettingsStore& settings_;
  mutable std::shared_ptr<const Tuning> tuning_;
  ObjectRegistry* registry_;
  Clock clock_;
  Input input_;
  Physics physics_;
  EventSystem ui_;
  Log log_;
  Random random_;
  Device device_;

  std::vector<SceneEntry> scenes_;
  std::string sceneName_;
  int sceneIndex_ = -1;
  const SceneEntry* pendingLoad_ = nullptr;
  bool quitRequested_ = false;
  std::string watchBestAsked_;
  std::string watchBestNote_;
  bool buildingScene_ = false;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order
  // The behaviours still asked for each repeating phase, in creation order.
  std::vector<Behaviour*> framePass_, lateFramePass_, physicsPass_;
  std::vector<Behaviour*> pendingCreate_;  // waiting for their object to be active
  std::vector<Behaviour*> pendingStart_;
  std::vector<AudioSource*> pendingAudio_;
  ObjectsInOrder audioHolders_;
  std::vector<RunningSequence> sequences_;
  std::vector<RunningSequence> startedThisPass_;
  bool resuming_ = false;
  bool anyDestroyed_ = false;
  std::unordered_multimap<std::string, SceneObject*> byName_;
  std::unordered_map<std::string, std::vector<SceneObject*>> byTag_;
  double physicsAccumulator_ = 0.0;
  std::size_t missingReferences_ = 0;
  std::set<std::pair<std::uint64_t, std::string>> reportedCallbacks_;  // object id, callback
  PhaseTimes phaseTimes_;
};
