/*
 * Owns the objects of a scene and runs them frame by frame. frame() takes input, advances the
 * clock, runs physics in fixed steps, the frame hooks, the sequences and the late hooks, then
 * cleans up and changes the scene if asked. A new behaviour goes from pendingCreate_ to
 * pendingStart_ and takes part in the phases once started. destroy() only marks an object; its
 * storage goes at the end of the frame or with the scene, so the raw pointers in the lists stay
 * valid until then. A MissingReference thrown by a hook is counted and logged, and the world goes
 * on.
 */
#include "engine/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <typeinfo>

namespace {

// One bit per phase in a behaviour's reportedPhases_, so a phase that keeps missing a reference is
// logged once for it while the count goes on.
enum PhaseBit : unsigned {
  kCreate = 1u << 0,
  kStart = 1u << 1,
  kFrame = 1u << 2,
  kLateFrame = 1u << 3,
  kPhysics = 1u << 4,
  kTriggerEnter = 1u << 5,
  kTriggerExit = 1u << 6,
  kSequence = 1u << 7,
  kCallback = 1u << 8,
};

unsigned bitOf(const char* phase) {
  std::string p = phase;
  if (p == "onCreate") return kCreate;
  if (p == "onStart") return kStart;
  if (p == "onFrame") return kFrame;
  if (p == "onLateFrame") return kLateFrame;
  if (p == "onPhysicsStep") return kPhysics;
  if (p == "onTriggerEnter") return kTriggerEnter;
  if (p == "onTriggerExit") return kTriggerExit;
  if (p == "sequence") return kSequence;
  return kCallback;
}

// Small allowance so a wait of whole seconds ends on the frame that reaches it.
constexpr double kWaitTolerance = 1e-6;

using SteadyClock = std::chrono::steady_clock;

// Adds the time spent in its enclosing block to `total` on leaving it, even by an exception. `on`
// is declared before `begin` because members are initialised in that order and `begin` reads it;
// when off, the clock is never read.
struct PhaseTimer {
  bool on;
  double& total;
  SteadyClock::time_point begin = on ? SteadyClock::now() : SteadyClock::time_point{};
  ~PhaseTimer() {
    if (on) total += std::chrono::duration<double>(SteadyClock::now() - begin).count();
  }
};

}  // namespace

World::World(SettingsStore& settings, std::uint64_t seed)
    : settings_(settings), registry_(&ObjectRegistry::open()), ui_(*this), random_(seed) {}

const std::shared_ptr<const Tuning>& World::tuningFiles() const {
  if (!tuning_) tuning_ = Tuning::sourceTree();
  return tuning_;
}

const Tuning& World::tuning() const { return *tuningFiles(); }

World::~World() {
  unloadScene();
  registry_->close();
}

// ---------------------------------------------------------------- scenes

bool World::loadScene(int buildIndex) {
  // The scene is only noted here; the change waits for the end of the frame, so a behaviour may
  // ask for it from its own hook without being destroyed under itself. A later request replaces an
  // earlier one, and an unknown scene leaves it standing.
  for (const SceneEntry& entry : scenes_)
    if (entry.buildIndex == buildIndex) {
      pendingLoad_ = &entry;
      return true;
    }
  return false;
}

bool World::loadScene(const std::string& name) {
  for (const SceneEntry& entry : scenes_)
    if (entry.name == name) {
      pendingLoad_ = &entry;
      return true;
    }
  return false;
}

// Destroys the running scene's objects before it returns, so it must not be called from a hook or
// callback of that scene; loadScene() is for those.
bool World::loadSceneNow(int buildIndex) {
  if (!loadScene(buildIndex)) return false;
  // Taken back out, or endOfFrame() would load the scene a second time.
  const SceneEntry* entry = std::exchange(pendingLoad_, nullptr);
  if (onSceneLoading) onSceneLoading(*entry);
  unloadScene();
  buildScene(*entry);
  return true;
}

bool World::loadSceneNow(const std::string& name) {
  if (!loadScene(name)) return false;
  const SceneEntry* entry = std::exchange(pendingLoad_, nullptr);
  if (onSceneLoading) onSceneLoading(*entry);
  unloadScene();
  buildScene(*entry);
  return true;
}

void World::loadSceneNow(const std::string& name, int buildIndex, const std::function<void(World&)>& build) {
  unloadScene();
  buildScene(SceneEntry{buildIndex, name, build});
}

bool World::canLoadScene(const std::string& name) const {
  return std::any_of(scenes_.begin(), scenes_.end(), [&](const SceneEntry& e) { return e.name == name; });
}

void World::buildScene(const SceneEntry& entry) {
  sceneName_ = entry.name;
  sceneIndex_ = entry.buildIndex;
  clock_.sceneStart_ = clock_.time_;
  // While this is set, instantiate() and objectActivated() hold back the creation steps, so the
  // first onCreate finds the whole scene built. A build that stops at a missing reference keeps
  // what it had made, and those objects are created all the same.
  buildingScene_ = true;
  try {
    if (entry.build) entry.build(*this);
  } catch (const MissingReference& error) {
    ++missingReferences_;
    log_.write("missing reference while building scene '" + entry.name + "': " + error.what());
  }
  buildingScene_ = false;
  flushCreates();
}

void World::unloadScene() {
  // The sequences go first, while the objects their frames may refer to still exist, and the lists
  // of raw pointers are emptied before objects_ frees what they point to.
  for (RunningSequence& running : sequences_)
    if (running.handle) running.handle.destroy();
  sequences_.clear();
  for (RunningSequence& running : startedThisPass_)
    if (running.handle) running.handle.destroy();
  startedThisPass_.clear();
  behaviours_.clear();
  for (auto* pass : {&framePass_, &lateFramePass_, &physicsPass_}) pass->clear();
  pendingCreate_.clear();
  pendingStart_.clear();
  pendingAudio_.clear();
  physics_.clear();
  ui_.clear();
  byName_.clear();
  byTag_.clear();
  // Children first, so no object outlives its parent's storage while being removed.
  while (!objects_.empty()) objects_.pop_back();
  anyDestroyed_ = false;
  physicsAccumulator_ = 0.0;
}

// ---------------------------------------------------------------- objects

SceneObject& World::createObject(const std::string& name, Transform* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, name));
  SceneObject& object = *objects_.back();
  byName_.emplace(name, &object);
  if (parent) object.transform().setParent(parent, false);
  return object;
}

SceneObject& World::instantiate(const Template& source, glm::vec3 position, glm::quat rotation,
                                Transform* parent) {
  if (!source.build) throw MissingReference("empty template");
  SceneObject& root = createObject(source.name);
  source.build(root);
  if (parent) root.transform().setParent(parent, false);
  root.transform().setPosition(position);
  root.transform().setRotation(rotation);
  // Last, so onCreate finds the object complete, under its parent and in its place.
  if (!buildingScene_) flushCreates();
  return root;
}

void World::destroy(SceneObject& object) {
  if (object.destroyed_) return;
  object.destroyed_ = true;
  anyDestroyed_ = true;
  // Marks the whole branch at once, so a child tests as destroyed as soon as its parent does; the
  // early return above ends the walk at branches already marked.
  for (Transform* child : object.transform().children()) destroy(child->object());
}

void World::destroy(const Ref<SceneObject>& object) { destroy(*object); }

Ref<SceneObject> World::find(const std::string& name) const {
  SceneObject* best = nullptr;
  auto [from, to] = byName_.equal_range(name);
  for (auto it = from; it != to; ++it) {
    SceneObject* object = it->second;
    if (object->destroyed() || !object->activeInHierarchy()) continue;
    // Names may repeat; the lowest id wins, so the answer does not depend on the order of the map.
    if (!best || object->id() < best->id()) best = object;
  }
  return Ref<SceneObject>(best);
}

Ref<SceneObject> World::findWithTag(const std::string& tag) const {
  auto found = byTag_.find(tag);
  if (found == byTag_.end()) return {};
  for (SceneObject* object : found->second)
    if (!object->destroyed() && object->activeInHierarchy()) return Ref<SceneObject>(object);
  return {};
}

std::vector<Ref<SceneObject>> World::findAllWithTag(const std::string& tag) const {
  std::vector<Ref<SceneObject>> all;
  auto found = byTag_.find(tag);
  if (found == byTag_.end()) return all;
  for (SceneObject* object : found->second)
    if (!object->destroyed() && object->activeInHierarchy()) all.emplace_back(object);
  return all;
}

std::vector<SceneObject*> World::objects() const {
  std::vector<SceneObject*> all;
  all.reserve(objects_.size());
  for (auto& object : objects_) all.push_back(object.get());
  return all;
}

Ref<Camera> World::mainCamera() const {
  for (const Ref<SceneObject>& object : findAllWithTag("MainCamera"))
    for (const Ref<Camera>& camera : object->getComponents<Camera>())
      if (camera->enabled) return camera;
  return {};
}

void World::registerComponent(Component& component) {
  if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
    behaviours_.push_back(behaviour);
    // Entered in all three passes, whether it has the hooks or not; runPhase() drops it from a
    // pass once its idle bit for that phase is set.
    for (auto* pass : {&framePass_, &lateFramePass_, &physicsPass_}) pass->push_back(behaviour);
    pendingCreate_.push_back(behaviour);
  } else if (auto* body = dynamic_cast<RigidBody*>(&component)) {
    physics_.addBody(*body);
  } else if (auto* collider = dynamic_cast<Collider*>(&component)) {
    physics_.addCollider(*collider);
  } else if (auto* audio = dynamic_cast<AudioSource*>(&component)) {
    pendingAudio_.push_back(audio);
    audioHolders_.add(component.object());
  } else if (dynamic_cast<Canvas*>(&component)) {
    ui_.canvasAdded(component.object());
  }
}

void World::objectActivated(SceneObject&) {
  // Behaviours on an inactive object wait in pendingCreate_; switching the object on lets them be
  // created at once instead of at the next runStarts().
  if (!buildingScene_) flushCreates();
}

void World::objectRenamed(SceneObject& object, const std::string& oldName) {
  auto [from, to] = byName_.equal_range(oldName);
  for (auto it = from; it != to; ++it)
    if (it->second == &object) {
      byName_.erase(it);
      break;
    }
  byName_.emplace(object.name(), &object);
}

void World::objectRetagged(SceneObject& object, const std::string& oldTag) {
  if (auto old = byTag_.find(oldTag); old != byTag_.end()) {
    auto& list = old->second;
    list.erase(std::remove(list.begin(), list.end(), &object), list.end());
  }
  if (object.tag().empty()) return;
  auto& list = byTag_[object.tag()];
  // Inserted by id rather than at the end: findWithTag() takes the first usable object and so
  // relies on this order.
  auto at = std::lower_bound(list.begin(), list.end(), &object,
                             [](SceneObject* a, SceneObject* b) { return a->id() < b->id(); });
  list.insert(at, &object);
}

// ---------------------------------------------------------------- phases

bool World::runnable(const Behaviour& behaviour) const {
  const SceneObject& object = behaviour.object();
  return behaviour.enabled && !object.destroyed() && object.activeInHierarchy();
}

void World::reportMissing(Behaviour* behaviour, const char* phase, const std::string& objectName) {
  ++missingReferences_;
  unsigned bit = bitOf(phase);
  if (behaviour) {
    if (behaviour->reportedPhases_ & bit) return;
    behaviour->reportedPhases_ |= bit;
    log_.write("missing reference in " + className(*behaviour) + "." + phase + " on '" + objectName + "'");
  } else {
    log_.write(std::string("missing reference in ") + phase + " on '" + objectName + "'");
  }
}

void World::guarded(Behaviour* behaviour, const char* phase, const std::function<void()>& call) {
  try {
    call();
  } catch (const MissingReference&) {
    reportMissing(behaviour, phase, behaviour ? behaviour->object().name() : std::string("?"));
  }
}

void World::guardedCall(SceneObject& object, const char* what, const std::function<void()>& call) {
  try {
    call();
  } catch (const MissingReference&) {
    ++missingReferences_;
    if (reportedCallbacks_.insert({object.id(), what}).second)
      log_.write(std::string("missing reference in ") + what + " on '" + object.name() + "'");
  }
}

void World::flushCreates() {
  bool progress = true;
  // An onCreate may add behaviours or switch on objects that were waiting, so passes repeat until
  // one creates nothing; what is left then belongs to inactive objects.
  while (progress && !pendingCreate_.empty()) {
    progress = false;
    // Moved out before the loop because an onCreate that instantiates comes back into this method:
    // the inner call must see only the new behaviours, which are then created before the outer
    // onCreate returns.
    std::vector<Behaviour*> waiting = std::move(pendingCreate_);
    pendingCreate_.clear();
    std::vector<Behaviour*> still;
    for (Behaviour* behaviour : waiting) {
      SceneObject& object = behaviour->object();
      if (object.destroyed()) continue;
      if (!object.activeInHierarchy()) {
        still.push_back(behaviour);
        continue;
      }
      progress = true;
      behaviour->created_ = true;
      // Queued before its onCreate runs, so it starts ahead of the behaviours that onCreate makes.
      pendingStart_.push_back(behaviour);
      guarded(behaviour, "onCreate", [behaviour] { behaviour->onCreate(); });
    }
    // Behaviours added by creation steps were appended meanwhile; keep the waiting ones first.
    still.insert(still.end(), pendingCreate_.begin(), pendingCreate_.end());
    pendingCreate_ = std::move(still);
  }
  if (!pendingAudio_.empty()) {
    std::vector<AudioSource*> waiting;
    for (AudioSource* audio : pendingAudio_) {
      SceneObject& object = audio->object();
      if (object.destroyed()) continue;
      if (!object.activeInHierarchy()) {
        waiting.push_back(audio);
        continue;
      }
      // Asked once: a source that is disabled at this moment leaves the list and is not played
      // from here later.
      if (audio->playOnCreate && audio->enabled) audio->play();
    }
    pendingAudio_ = std::move(waiting);
  }
}

void World::runStarts() {
  flushCreates();
  if (pendingStart_.empty()) return;
  // One pass only: a behaviour made by an onStart waits for the next runStarts(), behind those
  // still held back by being disabled or inactive.
  std::vector<Behaviour*> waiting = std::move(pendingStart_);
  pendingStart_.clear();
  std::vector<Behaviour*> still;
  for (Behaviour* behaviour : waiting) {
    if (behaviour->object().destroyed()) continue;
    if (!runnable(*behaviour)) {
      still.push_back(behaviour);
      continue;
    }
    behaviour->started_ = true;
    guarded(behaviour, "onStart", [behaviour] { behaviour->onStart(); });
  }
  still.insert(still.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_ = std::move(still);
}

template <class Hook>
void World::runPhase(const char* name, std::vector<Behaviour*>& pass, unsigned idle, Hook hook) {
  std::size_t count = pass.size();  // behaviours made during the pass wait for the next
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Read by index, since a hook that makes a behaviour appends to this same list and may move
    // its storage.
    Behaviour* behaviour = pass[i];
    // One that gave up the phase (in its start, say) is not asked again.
    if (behaviour->started_ && !(behaviour->idleHooks_ & idle) && runnable(*behaviour)) {
      try {
        hook(*behaviour);
      } catch (const MissingReference&) {
        reportMissing(behaviour, name, behaviour->object().name());
      }
    }
    // Those that stay close up over those that gave up the phase: of A, B and C with B idle, C
    // moves to slot 1, `kept` is 2 and slot 2 is erased. Behaviours added meanwhile lie from
    // `count` on and slide down behind them. A disabled one stays in the list, since it may be
    // enabled again.
    if (!(behaviour->idleHooks_ & idle)) pass[kept++] = behaviour;
  }
  pass.erase(pass.begin() + static_cast<std::ptrdiff_t>(kept),
             pass.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::frame(float realDelta) {
  if (!std::isfinite(realDelta) || realDelta < 0.0f) realDelta = 0.0f;
  float unscaled = std::min(realDelta, Clock::kMaxDelta);
  float scale = std::isfinite(clock_.timeScale) && clock_.timeScale > 0.0f ? clock_.timeScale : 0.0f;

  {
    PhaseTimer timer{measurePhases, phaseTimes_.input};
    // Input and widget callbacks run before the clock moves, so they still read the time and
    // deltaTime of the frame before.
    input_.update(unscaled);
    // A press in the first frame of a scene reaches widgets whose behaviours have started.
    if (ui_.hasPendingEvents()) runStarts();
    ui_.process();
  }

  clock_.unscaledDelta_ = unscaled;
  clock_.deltaTime_ = unscaled * scale;
  clock_.time_ += clock_.deltaTime_;
  clock_.unscaledTime_ += unscaled;
  clock_.frames_ += 1;

  {
    PhaseTimer timer{measurePhases, phaseTimes_.physics};
    // With a fixed step of 0.02, a frame of 0.05 runs two steps and leaves 0.01 for the next
    // frame. The small allowance lets a step run when rounding leaves the sum just short, which
    // can take the remainder slightly below zero; hence the reset after the loop. A step of zero
    // or less runs no physics.
    physicsAccumulator_ += clock_.deltaTime_;
    const double step = clock_.fixedDeltaTime;
    while (step > 0.0 && physicsAccumulator_ + 1e-7 >= step) {
      physicsAccumulator_ -= step;
      // Inside the loop, so what the contacts of one step made can start before the next.
      runStarts();
      clock_.inPhysics_ = true;
      runPhase("onPhysicsStep", physicsPass_, Behaviour::kIdlePhysics,
               [](Behaviour& b) { b.onPhysicsStep(); });
      deliverContacts(physics_.simulate(clock_.fixedDeltaTime));
      clock_.inPhysics_ = false;
    }
    if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;
  }
  {
    PhaseTimer timer{measurePhases, phaseTimes_.frame};
    // Behaviours made after this call have not started when the late hooks run, so their first
    // hooks come in the next frame.
    runStarts();
    runPhase("onFrame", framePass_, Behaviour::kIdleFrame, [](Behaviour& b) { b.onFrame(); });
  }
  {
    PhaseTimer timer{measurePhases, phaseTimes_.sequences};
    resumeSequences();
  }
  {
    PhaseTimer timer{measurePhases, phaseTimes_.lateFrame};
    runPhase("onLateFrame", lateFramePass_, Behaviour::kIdleLateFrame, [](Behaviour& b) { b.onLateFrame(); });
  }
  {
    PhaseTimer timer{measurePhases, phaseTimes_.endOfFrame};
    endOfFrame();
  }
}

void World::deliverContacts(const std::vector<Physics::Contact>& contacts) {
  for (const Physics::Contact& contact : contacts) {
    // Colliders that left physics take their pairs with them, without events.
    if (!Physics::inPlay(*contact.a) || !Physics::inPlay(*contact.b)) continue;
    deliver(*contact.a, *contact.b, contact.enter);
    // Both sides hear of one entry, even when the first side's handler destroys the other: two
    // missiles that meet each leave their own explosion. An exit is not heard by a side the
    // first one destroyed.
    if (contact.enter || !contact.b->object().destroyed()) deliver(*contact.b, *contact.a, contact.enter);
  }
}

void World::deliver(Collider& self, Collider& other, bool enter) {
  // Collected first, because a handler may add components to the object while they are being
  // walked. A behaviour hears contacts from its creation on, even when it has not started or is
  // disabled.
  std::vector<Behaviour*> receivers;
  for (auto& component : self.object().components())
    if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()); behaviour && behaviour->created())
      receivers.push_back(behaviour);
  for (Behaviour* behaviour : receivers) {
    if (enter)
      guarded(behaviour, "onTriggerEnter", [&] { behaviour->onTriggerEnter(other); });
    else
      guarded(behaviour, "onTriggerExit", [&] { behaviour->onTriggerExit(other); });
  }
}

// ---------------------------------------------------------------- sequences

void World::startSequence(Behaviour& owner, Sequence sequence) {
  // From here the world holds the coroutine frame and has to destroy it: at its end, after a
  // missing reference or when the owner goes.
  Sequence::Handle handle = sequence.release();
  if (!handle) return;
  RunningSequence running{&owner, owner.object().handle(), handle, 0.0, 0};
  // Runs at once up to its first wait, inside the caller's own hook. False means it is over.
  if (!step(running)) {
    handle.destroy();
    return;
  }
  (resuming_ ? startedThisPass_ : sequences_).push_back(running);
}

bool World::step(RunningSequence& running) {
  // The handle is asked first: `owner` may point to freed storage when the handle is no longer
  // alive.
  if (!running.ownerHandle.alive() || running.owner->object().destroyed()) return false;
  auto& promise = running.handle.promise();
  promise.wait = Sequence::Wait::None;
  running.handle.resume();
  if (promise.error) {
    // The error kept in the promise is thrown again here, outside the coroutine; a missing
    // reference is reported and ends just this sequence.
    std::exception_ptr error = std::exchange(promise.error, nullptr);
    try {
      std::rethrow_exception(error);
    } catch (const MissingReference&) {
      reportMissing(running.owner, "sequence", running.owner->object().name());
    }
    return false;
  }
  if (running.handle.done()) return false;
  // A sequence begun in an onFrame of frame 10 is due from frame 11, so resumeSequences() in the
  // same frame passes it over. Seconds count in game time: a wait of 2 begun at 10.0 is due at
  // 12.0, and does not end while timeScale is 0.
  running.resumeFrame = clock_.frames_ + 1;
  running.resumeAt = promise.wait == Sequence::Wait::Seconds ? clock_.time_ + promise.seconds : 0.0;
  return true;
}

void World::resumeSequences() {
  // Sequences started while this is set go to startedThisPass_, as adding to sequences_ would
  // upset the loop over it.
  resuming_ = true;
  for (RunningSequence& running : sequences_) {
    if (!running.handle) continue;
    bool ownerGone = !running.ownerHandle.alive() || running.owner->object().destroyed();
    if (ownerGone) {
      running.handle.destroy();
      running.handle = {};
      continue;
    }
    if (clock_.frames_ < running.resumeFrame) continue;
    auto wait = running.handle.promise().wait;
    if (wait == Sequence::Wait::Seconds && clock_.time_ + kWaitTolerance < running.resumeAt) continue;
    if (!step(running)) {
      running.handle.destroy();
      running.handle = {};
    }
  }
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const RunningSequence& r) { return !r.handle; }),
                   sequences_.end());
  sequences_.insert(sequences_.end(), startedThisPass_.begin(), startedThisPass_.end());
  startedThisPass_.clear();
  resuming_ = false;
}

// ---------------------------------------------------------------- end of frame

void World::endOfFrame() {
  if (anyDestroyed_) {
    anyDestroyed_ = false;
    auto gone = [](const auto* component) { return component->object().destroyed(); };
    for (auto* list : {&behaviours_, &framePass_, &lateFramePass_, &physicsPass_})
      list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    pendingCreate_.erase(std::remove_if(pendingCreate_.begin(), pendingCreate_.end(), gone),
                         pendingCreate_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone),
                        pendingStart_.end());
    pendingAudio_.erase(std::remove_if(pendingAudio_.begin(), pendingAudio_.end(), gone),
                        pendingAudio_.end());
    for (RunningSequence& running : sequences_)
      if (running.owner->object().destroyed()) {
        running.handle.destroy();
        running.handle = {};
      }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const RunningSequence& r) { return !r.handle; }),
                     sequences_.end());

    // The kept objects close up in place, in their order.
    std::vector<std::unique_ptr<SceneObject>> removed;
    std::size_t kept = 0;
    // The marked objects move to `removed`, which keeps them alive through the sweeps below, as
    // those still read their names, tags and parents. Until the first removal an object is moved
    // onto itself, which leaves a unique_ptr as it was.
    for (auto& object : objects_)
      if (object->destroyed())
        removed.push_back(std::move(object));
      else
        objects_[kept++] = std::move(object);
    objects_.resize(kept);
    physics_.purgeDestroyed();
    // Each name and tag of the removed objects is swept once: many removed at once often share
    // one (a stream of bullets, the parts of planes).
    std::vector<const std::string*> names, tags;
    for (auto& object : removed) {
      names.push_back(&object->name());
      if (!object->tag().empty()) tags.push_back(&object->tag());
      Transform* parent = object->transform().parent();
      if (parent && !parent->object().destroyed()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object->transform()), siblings.end());
      }
    }
    auto distinct = [](std::vector<const std::string*>& list) {
      auto byText = [](const std::string* a, const std::string* b) { return *a < *b; };
      auto same = [](const std::string* a, const std::string* b) { return *a == *b; };
      std::sort(list.begin(), list.end(), byText);
      list.erase(std::unique(list.begin(), list.end(), same), list.end());
    };
    distinct(names);
    distinct(tags);
    for (const std::string* name : names) {
      auto [from, to] = byName_.equal_range(*name);
      for (auto it = from; it != to;) it = it->second->destroyed() ? byName_.erase(it) : std::next(it);
    }
    for (const std::string* tag : tags)
      if (auto list = byTag_.find(*tag); list != byTag_.end())
        std::erase_if(list->second, [](const SceneObject* o) { return o->destroyed(); });
    // Freed last: `names` and `tags` point to strings inside these objects, and the sweeps of the
    // maps read their marks.
    removed.clear();
  }
  // Done after the sweep, when no hook is running. onSceneLoading still finds the old scene; the
  // new one gets its onCreate calls here and its onStart calls in the next frame.
  if (pendingLoad_) {
    const SceneEntry* entry = std::exchange(pendingLoad_, nullptr);
    settings_.save();
    if (onSceneLoading) onSceneLoading(*entry);
    unloadScene();
    buildScene(*entry);
  }
  // A save put off while another copy of the game held the lock goes through once it is free.
  settings_.retryPendingSave();
}
