/*
 * Checks when behaviours get their creation, start, frame, late frame, physics and trigger calls,
 * and how handles, destruction, parent activity and the clock affect them. Recorder components
 * write each call into a Journal, the tests drive a TestWorld frame by frame, and the entries are
 * then compared by order or by count. Each test that uses a journal declares it ahead of its
 * world, so it outlives the components that point to it.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

// Records every phase call into a shared journal.
struct Journal {
  std::vector<std::string> entries;
  void add(const std::string& what) { entries.push_back(what); }
  std::size_t count(const std::string& what) const {
    return static_cast<std::size_t>(std::count(entries.begin(), entries.end(), what));
  }
};

class Recorder : public Behaviour {
 public:
  // Not owned, and used by the overrides without a null check, so it has to be set before the
  // first phase call arrives.
  Journal* journal = nullptr;
  std::string id = "r";
  // Takes a copy of value when the start step runs; -1 means that step has not happened yet.
  int valueAtStart = -1;
  int value = 0;
  void onCreate() override { journal->add(id + ".create"); }
  void onStart() override {
    valueAtStart = value;
    journal->add(id + ".start");
  }
  void onFrame() override { journal->add(id + ".frame"); }
  void onLateFrame() override { journal->add(id + ".late"); }
  void onPhysicsStep() override { journal->add(id + ".physics"); }
  void onTriggerEnter(Collider& other) override { journal->add(id + ".enter:" + other.object().name()); }
  void onTriggerExit(Collider& other) override { journal->add(id + ".exit:" + other.object().name()); }
};

// Copies a template in its frame step and sets a field the copy's start step reads.
class Copier : public Behaviour {
 public:
  Template source;
  Journal* journal = nullptr;
  Ref<Recorder> made;
  void onFrame() override {
    // The handle is empty until the first copy is made, so later frames do nothing while that copy
    // lives.
    if (made) return;
    SceneObject& copy = world().instantiate(source, {1, 2, 3}, math::kIdentity);
    journal->add("copied");
    made = copy.getComponent<Recorder>();
    // Creation has already run inside instantiate, but the start step has not. A field set here is
    // therefore in place when onStart reads it.
    made->value = 42;
  }
};

TEST(Phases, CreationStepsOfTheWholeSceneRunBeforeStartsAndStartsBeforeFrames) {
  Journal journal;
  TestWorld t;
  t.build([&](World& w) {
    for (const char* id : {"a", "b"}) {
      auto& r = w.createObject(id).addComponent<Recorder>();
      // The journal and id are set after addComponent returns. That works because build holds the
      // creation steps back until its function is done; otherwise onCreate would use a null
      // journal.
      r.journal = &journal;
      r.id = id;
    }
  });
  // Both creation steps are recorded before any frame has run.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"a.create", "b.create"}));
  t.frame();
  // Compares just the first six entries, since the late frames follow them. The order shows whole
  // passes over the objects: both starts come before the first frame step, not one object after
  // the other.
  std::vector<std::string> firstFrame(journal.entries.begin(), journal.entries.begin() + 6);
  EXPECT_EQ(firstFrame,
            (std::vector<std::string>{"a.create", "b.create", "a.start", "b.start", "a.frame", "b.frame"}));
  EXPECT_EQ(journal.count("a.late"), 1u);
}

TEST(Phases, ACopyIsCreatedDuringTheCopyAndStartsAfterTheCopyingCode) {
  Journal journal;
  TestWorld t;
  Copier* copier = nullptr;
  t.build([&](World& w) {
    copier = &w.createObject("Copier").addComponent<Copier>();
    copier->journal = &journal;
    // The function fills in the new object when a copy is made, not here. It holds the journal by
    // reference, so the journal must still exist at that time.
    copier->source = Template{"Copy", [&](SceneObject& root) {
                                auto& r = root.addComponent<Recorder>();
                                r.journal = &journal;
                                r.id = "copy";
                              }};
  });
  t.frame();
  ASSERT_TRUE(copier->made);
  // The creation entry precedes "copied" because instantiate runs onCreate before it returns.
  EXPECT_EQ(journal.entries[0], "copy.create");
  EXPECT_EQ(journal.entries[1], "copied");
  EXPECT_EQ(journal.count("copy.frame"), 0u) << "made during the frame pass, so not called in it";
  t.frame();
  // 42 rather than 0 proves that the start step ran after the copying code had set the field.
  EXPECT_EQ(copier->made->valueAtStart, 42);
  EXPECT_EQ(copier->made->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(journal.count("copy.frame"), 1u);
}

TEST(Phases, ADisabledBehaviourGetsNoStepsButStillGetsTriggerEvents) {
  Journal journal;
  TestWorld t;
  Recorder* zone = nullptr;
  SceneObject* mover = nullptr;
  t.build([&](World& w) {
    auto& z = w.createObject("Zone");
    z.addComponent<SphereCollider>().isTrigger = true;
    zone = &z.addComponent<Recorder>();
    zone->journal = &journal;
    zone->id = "zone";
    // Disabled before the first frame, so even the start step is held back.
    zone->enabled = false;
    mover = &w.createObject("Mover");
    mover->transform().localPosition = {10, 0, 0};
    mover->addComponent<RigidBody>();
    mover->addComponent<SphereCollider>();
  });
  // Ten frames last about 0.17 s, enough for several physics steps of 0.02 s, so a physics count
  // of zero means the steps were withheld and not merely that none was due.
  t.frames(10);
  EXPECT_EQ(journal.count("zone.start"), 0u);
  EXPECT_EQ(journal.count("zone.frame"), 0u);
  EXPECT_EQ(journal.count("zone.physics"), 0u);
  // The centres are now 0.5 apart and the default radii add up to 1, so the spheres overlap. Three
  // frames last 0.05 s and contain a physics step to notice it.
  mover->transform().localPosition = {0.5f, 0, 0};
  t.frames(3);
  EXPECT_EQ(journal.count("zone.enter:Mover"), 1u);
  // The start step missed while disabled is made up in the next frame, and the frame step follows
  // in that same frame.
  zone->enabled = true;
  t.frame();
  EXPECT_EQ(journal.count("zone.start"), 1u);
  EXPECT_EQ(journal.count("zone.frame"), 1u);
}

TEST(Phases, DestroyTakesEffectAtTheEndOfTheFrame) {
  Journal journal;
  TestWorld t;
  SceneObject* victim = nullptr;
  t.build([&](World& w) {
    victim = &w.createObject("Victim");
    auto& r = victim->addComponent<Recorder>();
    r.journal = &journal;
    // Parented to the victim, so destroying the victim must take this object along; the object
    // count of 0 at the end depends on it.
    w.createObject("Child", &victim->transform()).addComponent<Recorder>().journal = &journal;
  });
  t.frame();
  Ref<SceneObject> ref(victim);
  Ref<Recorder> recorder = victim->getComponent<Recorder>();
  t.world().destroy(*victim);
  t.world().destroy(*victim);  // twice is harmless
  EXPECT_TRUE(ref) << "still readable until the end of the frame";
  // Lookup by name stops finding the object at once, although a handle to it still works.
  EXPECT_FALSE(t.world().find("Victim"));
  // Drops the entries of the first frame, so whatever is found below was recorded after destroy
  // was called.
  journal.entries.clear();
  t.frame();
  EXPECT_TRUE(journal.entries.empty()) << "no phases after the call";
  EXPECT_FALSE(ref);
  EXPECT_FALSE(recorder);
  // Access through an empty handle throws instead of reaching the removed component.
  EXPECT_THROW(recorder->value = 1, MissingReference);
  EXPECT_EQ(t.world().objectCount(), 0u);
}

// Worlds share nothing: one made beside another, or after it, numbers its objects as a world made
// alone does, so what a world finds first by name or tag never hangs on other worlds.
TEST(Phases, EachWorldNumbersItsObjectsFromTheStart) {
  auto ids = [](World& w) {
    std::vector<std::uint64_t> made;
    for (int i = 0; i < 3; ++i) made.push_back(w.createObject("Thing").id());
    return made;
  };
  std::vector<std::uint64_t> alone, beside, after;
  {
    // This world is still alive while the second is filled, and both are gone before the third is
    // made. That covers worlds side by side and worlds one after another.
    TestWorld first;
    first.build([&](World& w) { alone = ids(w); });
    TestWorld second;
    second.build([&](World& w) { beside = ids(w); });
  }
  TestWorld third;
  third.build([&](World& w) { after = ids(w); });
  EXPECT_EQ(beside, alone);
  EXPECT_EQ(after, alone);
}

// Each world checks handles against its own table; a handle kept past its world (a static, say)
// reads as empty in the next one, even where the next world's objects take the same slots.
TEST(Phases, AHandleKeptPastItsWorldReadsAsEmpty) {
  Ref<SceneObject> kept;
  {
    TestWorld first;
    first.build([&](World& w) { kept = Ref<SceneObject>(w.createObject("Planet")); });
    ASSERT_TRUE(kept);
    TestWorld beside;
    beside.build([&](World& w) { w.createObject("Other"); });
    EXPECT_TRUE(kept) << "a second world leaves the first one's handles alone";
  }
  EXPECT_FALSE(kept);
  TestWorld next;
  next.build([&](World& w) {
    // More objects than the first world made, under the same name, so that a handle checked by
    // slot or name alone would wrongly come back to life.
    for (int i = 0; i < 8; ++i) w.createObject("Planet");
  });
  EXPECT_FALSE(kept);
  EXPECT_THROW(kept->name(), MissingReference);
}

TEST(Phases, InactiveObjectsAreCreatedWhenFirstActivated) {
  Journal journal;
  TestWorld t;
  SceneObject* sleeper = nullptr;
  t.build([&](World& w) {
    sleeper = &w.createObject("Sleeper");
    // Switched off before the component is added, so the creation step is put off past the end of
    // build.
    sleeper->setActive(false);
    sleeper->addComponent<Recorder>().journal = &journal;
  });
  t.frames(2);
  EXPECT_TRUE(journal.entries.empty());
  sleeper->setActive(true);
  // Creation runs inside setActive, with no frame needed. The start step still waits for the next
  // frame.
  EXPECT_EQ(journal.entries, std::vector<std::string>{"r.create"});
  t.frame();
  EXPECT_EQ(journal.count("r.start"), 1u);
  EXPECT_EQ(journal.count("r.frame"), 1u);
}

// A behaviour two levels down runs only while every object above it is active, whichever
// change switched it: its own parent, the root, or a move to another parent.
TEST(Phases, ABehaviourRunsExactlyWhileItsWholeParentChainIsActive) {
  // One change, matched by its text in the loop below, and whether the leaf should run after it.
  struct Step {
    const char* change;
    bool runs;
  };
  // The steps build on one another, so their order matters. "move back" expects the leaf to run
  // because the middle was switched on again earlier, and the last "middle off" leaves it running
  // because it has moved to the top by then.
  const std::vector<Step> steps = {
      {"root off", false},          {"root on", true},    {"middle off", false}, {"middle on", true},
      {"move under asleep", false}, {"asleep on", true},  {"asleep off", false}, {"move back", true},
      {"move to top", true},        {"middle off", true},
  };
  Journal journal;
  TestWorld t;
  SceneObject *root = nullptr, *middle = nullptr, *leaf = nullptr, *asleep = nullptr;
  t.build([&](World& w) {
    root = &w.createObject("Root");
    middle = &w.createObject("Middle", &root->transform());
    leaf = &w.createObject("Leaf", &middle->transform());
    asleep = &w.createObject("Asleep");
    asleep->setActive(false);
    leaf->addComponent<Recorder>().journal = &journal;
  });
  t.frame();
  for (const Step& step : steps) {
    const std::string change = step.change;
    if (change == "root off") root->setActive(false);
    if (change == "root on") root->setActive(true);
    if (change == "middle off") middle->setActive(false);
    if (change == "middle on") middle->setActive(true);
    if (change == "move under asleep") leaf->transform().setParent(&asleep->transform());
    if (change == "asleep on") asleep->setActive(true);
    if (change == "asleep off") asleep->setActive(false);
    if (change == "move back") leaf->transform().setParent(&middle->transform());
    if (change == "move to top") leaf->transform().setParent(nullptr);
    // Cleared after the change and before the frame, so the count covers this one frame and is
    // either 1 or 0.
    journal.entries.clear();
    t.frame();
    EXPECT_EQ(journal.count("r.frame"), step.runs ? 1u : 0u) << "after " << change;
    EXPECT_EQ(leaf->activeInHierarchy(), step.runs) << "after " << change;
  }
}

// Stops its frames after its third; its late frames and physics steps go on.
class Settles : public Recorder {
 public:
  int frames = 0;
  void onFrame() override {
    // Recorded before the stop, so the third frame still counts and the journal ends up with
    // exactly three.
    Recorder::onFrame();
    if (++frames == 3) stopFrames();
  }
};

TEST(Phases, ABehaviourThatStopsItsFramesKeepsItsOtherStepsAndOthersKeepTheirOrder) {
  Journal journal;
  TestWorld t;
  t.build([&](World& w) {
    for (const char* id : {"a", "settles", "b"}) {
      Recorder& r = std::string(id) == "settles" ? w.createObject(id).addComponent<Settles>()
                                                 : w.createObject(id).addComponent<Recorder>();
      r.journal = &journal;
      r.id = id;
    }
  });
  for (int i = 0; i < 6; ++i) t.frame();
  EXPECT_EQ(journal.count("settles.frame"), 3u);
  EXPECT_EQ(journal.count("settles.late"), 6u);
  // Compared with another behaviour's count rather than a fixed number, because how many physics
  // steps fall into the frames depends on the frame length.
  EXPECT_EQ(journal.count("settles.physics"), journal.count("a.physics"));
  EXPECT_EQ(journal.count("b.frame"), 6u);
  journal.entries.clear();
  t.frame();
  std::vector<std::string> frames;
  // Physics entries are left out, since whether a step falls into this particular frame depends on
  // the time carried over from the earlier ones.
  for (const std::string& entry : journal.entries)
    if (entry.ends_with(".frame") || entry.ends_with(".late")) frames.push_back(entry);
  EXPECT_EQ(frames, (std::vector<std::string>{"a.frame", "b.frame", "a.late", "settles.late", "b.late"}));
}

class Faulty : public Behaviour {
 public:
  // Left empty by the test, so the first line of onFrame throws and reached stays 0.
  Ref<Transform> target;
  int reached = 0;
  void onFrame() override {
    target->localPosition.x += 1;
    ++reached;
  }
};

class AfterFaulty : public Behaviour {
 public:
  int frames = 0;
  void onFrame() override { ++frames; }
};

TEST(Phases, AMissingReferenceEndsOnlyThatStepAndIsLoggedOnce) {
  TestWorld t;
  Faulty* faulty = nullptr;
  AfterFaulty* after = nullptr;
  t.build([&](World& w) {
    faulty = &w.createObject("Enemy(3)").addComponent<Faulty>();
    // Made after the faulty one, so its turn in the frame pass comes after the throw. Its five
    // frames show that the pass goes on.
    after = &w.createObject("Next").addComponent<AfterFaulty>();
  });
  t.frames(5);
  EXPECT_EQ(faulty->reached, 0);
  EXPECT_EQ(after->frames, 5);
  // Five throws are counted, but the log holds a single line for them.
  EXPECT_EQ(t.log().count("missing reference in Faulty.onFrame on 'Enemy(3)'"), 1u);
  EXPECT_EQ(t.world().missingReferences(), 5u);
}

TEST(Clock, BadAndHugeFrameDeltasAreTamed) {
  struct Case {
    float delta;
    float expected;
  };
  // Negative, NaN and infinite deltas become 0, and 10 s is cut to a third of a second. At 0.02 s
  // a step that is 16.7 steps, hence the limit of 17. Each case gets its own world, so no time is
  // carried over.
  for (Case c : {Case{-1.0f, 0.0f}, Case{std::nanf(""), 0.0f}, Case{INFINITY, 0.0f}, Case{10.0f, 1.0f / 3.0f},
                 Case{0.0f, 0.0f}}) {
    Journal journal;
    TestWorld t;
    t.build([&](World& w) { w.createObject("R").addComponent<Recorder>().journal = &journal; });
    t.frame(c.delta);
    EXPECT_FLOAT_EQ(t.world().clock().deltaTime(), c.expected) << c.delta;
    EXPECT_LE(journal.count("r.physics"), 17u) << "a stall never runs hundreds of physics steps";
  }
}

TEST(Clock, PhysicsStepsFollowScaledTime) {
  Journal journal;
  TestWorld t;
  t.build([&](World& w) { w.createObject("R").addComponent<Recorder>().journal = &journal; });
  // 60 frames make one second, which is 50 steps of 0.02 s. After the time scale drops to 0 the
  // physics count stays there while the frame count goes on to 120.
  t.frames(60);  // one second
  EXPECT_EQ(journal.count("r.physics"), 50u);
  t.world().clock().timeScale = 0.0f;
  t.frames(60);
  EXPECT_EQ(journal.count("r.physics"), 50u);
  EXPECT_EQ(journal.count("r.frame"), 120u) << "frames still run at time scale 0";
  EXPECT_FLOAT_EQ(t.world().clock().deltaTime(), 0.0f);
}

}  // namespace

namespace {

class BindsAtStart : public Behaviour {
 public:
  int presses = 0;
  void onStart() override {
    // Needs a PointerHandlers on the same object, as the result is used without a check. The
    // handler keeps a plain pointer to this behaviour.
    getComponent<PointerHandlers>()->onPress = [this](const PointerEvent&) { ++presses; };
  }
};

TEST(Phases, APressInTheFirstFrameReachesHandlersBoundAtStart) {
  TestWorld t;
  BindsAtStart* pad = nullptr;
  t.build([&](World& w) {
    auto& canvas = t.canvas();
    auto& o = w.createObject("Pad", &canvas.transform());
    o.addComponent<RectTransform>().place({0, 0}, {100, 100}, {100, 100});
    o.addComponent<PointerHandlers>();
    pad = &o.addComponent<BindsAtStart>();
  });
  // Sent before the first frame, when onPress is still unbound. The press is counted only if the
  // frame runs the start steps before it delivers pointer events.
  t.pointerDown(0, {100, 100});
  t.frame();
  EXPECT_EQ(pad->presses, 1);
}

}  // namespace
