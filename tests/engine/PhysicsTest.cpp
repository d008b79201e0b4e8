/*
 * Checks how bodies move, which trigger events colliders hear and in what order, and which pairs
 * the collision search finds. Motion tests run whole physics steps and compare with worked sums.
 * Trigger tests place spheres, usually let them stand still for some frames, then change something
 * and compare counters or the lines that Journal components wrote. The last test skips events and
 * compares the fast pair search directly with a search over all pairs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestWorld.h"

namespace {

class Pusher : public Behaviour {
 public:
  glm::vec3 force{0.0f, -10.0f, 0.0f};
  // Adds the force anew in each physics step. It acts for that one step: if it piled up from step
  // to step, the speed after 50 steps would be far above 10.
  void onPhysicsStep() override { getComponent<RigidBody>()->addForce(force); }
};

class Counter : public Behaviour {
 public:
  int enters = 0, exits = 0;
  void onTriggerEnter(Collider&) override { ++enters; }
  void onTriggerExit(Collider&) override { ++exits; }
};

TEST(Physics, AForceOfMinusTenOnMassOneAcceleratesAtTen) {
  TestWorld t;
  RigidBody* body = nullptr;
  t.build([&](World& w) {
    auto& o = w.createObject("Body");
    body = &o.addComponent<RigidBody>();
    o.addComponent<Pusher>();
  });
  t.frames(60);  // 50 steps of 0.02 s
  // Each step adds -10 * 0.02 = -0.2, so 50 steps give -10. Velocity changes before position, so
  // step n moves the body by -0.004 * n, and the sum is -0.004 * 1275 = -5.1. Moving first would
  // give -4.9, well outside the tolerance.
  EXPECT_NEAR(body->velocity.y, -10.0f, 1e-4);
  // Semi-implicit Euler: sum of v over the steps.
  EXPECT_NEAR(body->position().y, -10.0f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3);
}

TEST(Physics, DragSlowsAsOneOverOnePlusDragTimesStep) {
  TestWorld t;
  RigidBody* body = nullptr;
  t.build([&](World& w) {
    body = &w.createObject("Body").addComponent<RigidBody>();
    body->drag = 1.0f;
    body->velocity = {1, 0, 0};
  });
  t.frame(0.02f);
  // Dividing by 1.02 gives 0.98039. Multiplying by 1 - 0.02 would give 0.98, a difference the
  // tolerance of 1e-6 rejects.
  EXPECT_NEAR(body->velocity.x, 1.0f / 1.02f, 1e-6);
}

// Plain pointers into the TestWorld that was filled; they hold while that world and the objects in
// it live.
struct Scene {
  Counter* zone;
  SceneObject* mover;
};

// Puts a trigger without a body at the origin and a mover 5 units away, clear of it. The mover's
// body is kinematic, so its position is whatever the test sets. Without that body the pair has
// none at all.
Scene triggerScene(TestWorld& t, bool moverHasBody) {
  Scene s{};
  t.build([&](World& w) {
    auto& zone = w.createObject("Zone");
    zone.addComponent<SphereCollider>().isTrigger = true;
    s.zone = &zone.addComponent<Counter>();
    s.mover = &w.createObject("Mover");
    s.mover->transform().localPosition = {5, 0, 0};
    if (moverHasBody) s.mover->addComponent<RigidBody>().isKinematic = true;
    s.mover->addComponent<SphereCollider>();
  });
  return s;
}

TEST(Physics, EntryAndExitArriveExactlyOncePerOverlap) {
  TestWorld t;
  Scene s = triggerScene(t, true);
  t.frames(3);
  EXPECT_EQ(s.zone->enters, 0);
  // 0.9 is less than the radius sum of 1, so they overlap. The ten frames that follow show that
  // standing inside does not repeat the entry.
  s.mover->transform().localPosition = {0.9f, 0, 0};  // radii 0.5 + 0.5
  t.frames(10);
  EXPECT_EQ(s.zone->enters, 1);
  EXPECT_EQ(s.zone->exits, 0);
  // The distance equals the radius sum exactly, which counts as apart and brings the exit.
  s.mover->transform().localPosition = {1.0f, 0, 0};  // touching is not overlapping
  t.frames(10);
  EXPECT_EQ(s.zone->exits, 1);
  s.mover->transform().localPosition = {0, 0, 0};
  t.frames(5);
  EXPECT_EQ(s.zone->enters, 2);
}

TEST(Physics, TriggerPairsNeedARigidBody) {
  TestWorld t;
  Scene s = triggerScene(t, false);
  // Both centres coincide, so the missing body is the one reason for hearing nothing.
  s.mover->transform().localPosition = {0, 0, 0};
  t.frames(10);
  EXPECT_EQ(s.zone->enters, 0);
}

TEST(Physics, ADestroyedColliderLeavesWithoutAnExit) {
  TestWorld t;
  Scene s = triggerScene(t, true);
  s.mover->transform().localPosition = {0, 0, 0};
  t.frames(3);
  // Without an entry first, the zero exits below would prove nothing.
  ASSERT_EQ(s.zone->enters, 1);
  t.world().destroy(*s.mover);
  t.frames(3);
  EXPECT_EQ(s.zone->exits, 0);
}

TEST(Physics, WorldRadiusUsesTheLargestScaleComponent) {
  TestWorld t;
  SphereCollider* c = nullptr;
  t.build([&](World& w) {
    auto& o = w.createObject("S");
    // The sign is ignored: the largest size among 1, -3 and 2 is 3, so a radius of 2 becomes 6.
    o.transform().localScale = {1, -3, 2};
    c = &o.addComponent<SphereCollider>();
    c->radius = 2;
  });
  EXPECT_FLOAT_EQ(c->worldRadius(), 6.0f);
}

// Every trigger event in the order heard: "Hearer<-Other +" for an entry, "-" for an exit.
class Journal : public Behaviour {
 public:
  // One list shared by all hearers in a world, which is what makes the order between different
  // hearers visible. Not owned, and it must be set before the first event.
  std::vector<std::string>* lines = nullptr;
  void onTriggerEnter(Collider& other) override { note(other, " +"); }
  void onTriggerExit(Collider& other) override { note(other, " -"); }

 private:
  void note(Collider& other, const char* what) {
    lines->push_back(object().name() + "<-" + other.object().name() + what);
  }
};

// One physics step a frame, so each frame sees exactly one search.
constexpr float kStepFrame = Physics::kFixedStep;

// Makes a sphere that writes what it hears into lines under its own name. A body, where asked for,
// is kinematic, so the object stays where the test puts it. The world owns the object and the
// caller gets a reference. The order of calls matters to tests that compare whole lists, since
// events follow the order in which colliders were made.
SceneObject& journalled(World& w, std::vector<std::string>& lines, const std::string& name, glm::vec3 at,
                        float radius, bool trigger, bool body) {
  auto& o = w.createObject(name);
  o.transform().localPosition = at;
  if (body) o.addComponent<RigidBody>().isKinematic = true;
  auto& c = o.addComponent<SphereCollider>();
  c.radius = radius;
  c.isTrigger = trigger;
  o.addComponent<Journal>().lines = &lines;
  return o;
}

TEST(Physics, EachContactIsHeardInPairOrderAndTheSameOrderAfterStandingStill) {
  TestWorld t;
  std::vector<std::string> lines;
  SceneObject* pickUp = nullptr;
  t.build([&](World& w) {
    journalled(w, lines, "Zone", {0, 0, 0}, 2.0f, true, false);
    pickUp = &journalled(w, lines, "PickUp", {1, 0, 0}, 0.5f, true, true);
    journalled(w, lines, "Plane", {0, 0, 0}, 10.0f, false, true);  // a large body
    journalled(w, lines, "Missile", {0.5f, 0, 0}, 0.3f, false, true);
  });
  // A collider without a body hears before a body, a large body before anything, else the
  // collider made first; pairs go in the order their colliders were made.
  const std::vector<std::string> entries = {
      "Zone<-PickUp +",  "PickUp<-Zone +",  "Plane<-Zone +",   "Zone<-Plane +",     "Zone<-Missile +",
      "Missile<-Zone +", "Plane<-PickUp +", "PickUp<-Plane +", "PickUp<-Missile +", "Missile<-PickUp +"};
  // Four colliders make six pairs, and all of them overlap. Plane and Missile are both no triggers
  // and hear nothing, so five pairs with two hearers each leave ten lines.
  t.frame(kStepFrame);
  EXPECT_EQ(lines, entries);
  lines.clear();
  // Contacts that continue are silent.
  t.frames(10, kStepFrame);
  EXPECT_TRUE(lines.empty());
  // At 30 the pick-up is clear even of the plane, which reaches to 10. Its three pairs end in the
  // order in which they began, and the pairs among the others stay silent.
  pickUp->transform().localPosition = {30, 0, 0};
  t.frame(kStepFrame);
  const std::vector<std::string> exits = {"Zone<-PickUp -",  "PickUp<-Zone -",    "Plane<-PickUp -",
                                          "PickUp<-Plane -", "PickUp<-Missile -", "Missile<-PickUp -"};
  EXPECT_EQ(lines, exits);
  lines.clear();
  t.frames(10, kStepFrame);
  // The same three pairs must return in the same order, although the search has kept the other
  // contacts all along.
  pickUp->transform().localPosition = {1, 0, 0};
  t.frame(kStepFrame);
  const std::vector<std::string> again = {"Zone<-PickUp +",  "PickUp<-Zone +",    "Plane<-PickUp +",
                                          "PickUp<-Plane +", "PickUp<-Missile +", "Missile<-PickUp +"};
  EXPECT_EQ(lines, again);
}

// A body and a zone that stand still for a while, then something changes.
TEST(Physics, PairsOfCollidersThatStoodStillFollowWhatHappensNext) {
  struct Case {
    const char* what;
    glm::vec3 start;
    // Called before each of the frames that follow the still ones.
    std::function<void(SceneObject& zone, SceneObject& body, int frame)> act;
    int enters, exits;  // heard by the body, over the whole run
  };
  // roundingAway is the next float above 0.5, the smallest move a position there can make. It must
  // count as neither an exit nor an entry.
  const float inside = 0.5f, roundingAway = std::nextafter(inside, 1.0f);
  auto at = [](SceneObject& o, float x) { o.transform().localPosition = {x, 0, 0}; };
  SceneObject* other = nullptr;  // another zone, where a case makes one
  // Zone radius 1 plus body radius 0.5 reaches 1.5, so 1.2 starts inside and 1.6 outside.
  // Shrinking the zone to 0.5 cuts the reach to 1.0, and growing it to 1.2 stretches it to 1.7.
  // Stepping in and out gives five exits on even frames and five entries on odd ones, plus the
  // first entry, hence 6 and 5. Destroying or switching off an object brings no exit, but
  // disabling its body does.
  const std::vector<Case> cases = {
      {"a still body moves in", {5, 0, 0}, [&](SceneObject&, SceneObject& b, int) { at(b, inside); }, 1, 0},
      {"it moves away", {inside, 0, 0}, [&](SceneObject&, SceneObject& b, int) { at(b, 5); }, 1, 1},
      {"the zone moves away", {inside, 0, 0}, [&](SceneObject& z, SceneObject&, int) { at(z, -5); }, 1, 1},
      {"the zone shrinks away from it",
       {1.2f, 0, 0},
       [&](SceneObject& z, SceneObject&, int) { z.getComponent<SphereCollider>()->radius = 0.5f; },
       1,
       1},
      {"it is destroyed",
       {inside, 0, 0},
       [&](SceneObject&, SceneObject& b, int f) {
         // Acts in frame 0 alone, because the body is gone in the frames after it and the
         // reference must not be used again.
         if (f == 0) b.world().destroy(b);
       },
       1,
       0},
      {"the zone is destroyed",
       {inside, 0, 0},
       [&](SceneObject& z, SceneObject&, int f) {
         if (f == 0) z.world().destroy(z);
       },
       1,
       0},
      {"it is switched off",
       {inside, 0, 0},
       [&](SceneObject&, SceneObject& b, int) { b.setActive(false); },
       1,
       0},
      {"it steps between two points a rounding apart",
       {inside, 0, 0},
       [&](SceneObject&, SceneObject& b, int f) { at(b, f % 2 ? inside : roundingAway); },
       1,
       0},
      {"it steps in and out",
       {inside, 0, 0},
       [&](SceneObject&, SceneObject& b, int f) { at(b, f % 2 ? inside : 5.0f); },
       6,
       5},
      {"the zone grows onto it",
       {1.6f, 0, 0},
       [&](SceneObject& z, SceneObject&, int) { z.getComponent<SphereCollider>()->radius = 1.2f; },
       1,
       0},
      {"its body is switched off",
       {inside, 0, 0},
       [&](SceneObject&, SceneObject& b, int) { b.getComponent<RigidBody>()->enabled = false; },
       1,
       1},
      {"it is put under an object far off",
       {inside, 0, 0},
       [&](SceneObject&, SceneObject& b, int f) {
         if (f != 0) return;
         auto& far = b.world().createObject("Far");
         far.transform().localPosition = {20, 0, 0};
         // With false the local position of 0.5 is kept, so the body jumps to 20.5 in the world
         // and leaves the zone.
         b.transform().setParent(&far.transform(), false);
       },
       1,
       1},
      {"the zone is put under an object, keeping its place",
       {inside, 0, 0},
       [&](SceneObject& z, SceneObject&, int f) {
         if (f != 0) return;
         auto& holder = z.world().createObject("Holder");
         holder.transform().localPosition = {3, 0, 0};
         // Without the second argument the world position is kept. The local position changes, but
         // nothing may be heard.
         z.transform().setParent(&holder.transform());
       },
       1,
       0},
      {"another zone comes and goes",
       {inside, 0, 0},
       [&](SceneObject& z, SceneObject&, int f) {
         if (f == 0) {
           // Stored outside the lambda because frame 3 needs the object made in frame 0. It
           // touches neither sphere, so its coming and going must not disturb the pair.
           other = &z.world().createObject("Other");
           other->transform().localPosition = {-20, 0, 0};
           other->addComponent<SphereCollider>().isTrigger = true;
         }
         if (f == 3) z.world().destroy(*other);
       },
       1,
       0},
  };
  for (const Case& c : cases) {
    TestWorld t;
    std::vector<std::string> lines;
    SceneObject *zone = nullptr, *body = nullptr;
    t.build([&](World& w) {
      zone = &journalled(w, lines, "Zone", {0, 0, 0}, 1.0f, true, false);
      body = &journalled(w, lines, "Body", c.start, 0.5f, false, true);
    });
    // Ten frames without change let the pair settle, so the search has to notice the change that
    // follows. Where the start is inside, the first entry falls in here.
    t.frames(10, kStepFrame);
    for (int f = 0; f < 10; ++f) {
      c.act(*zone, *body, f);
      t.frame(kStepFrame);
    }
    auto heard = [&](const char* what) {
      // rfind with position 0 tests for a prefix, and the last character tells an entry from an
      // exit. Lines heard by the zone are left out.
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("Body<-Zone", 0) == 0 && l.back() == *what;
      });
    };
    EXPECT_EQ(heard("+"), c.enters) << c.what;
    EXPECT_EQ(heard("-"), c.exits) << c.what;
  }
}

// Three zones, each with a body standing in it, still for a while; then the middle zone changes.
// The other two pairs stay as they were, and the middle one follows the zone as it is now.
TEST(Physics, AStillZoneThatChangesIsFoundAsItIsNowAndTheOthersAsTheyWere) {
  struct Case {
    const char* what;
    // Called on the middle zone before each of the frames that follow the still ones.
    std::function<void(SceneObject& zone, int frame)> act;
    int enters, exits;  // heard by the middle body from its zone, over the whole run
  };
  auto at = [](SceneObject& o, float x) { o.transform().localPosition = {x, 0, 0}; };
  auto sphere = [](SceneObject& o) { return o.getComponent<SphereCollider>(); };
  std::vector<std::string> lines;
  // The zones stand at 0, 10 and 20, each with a body 1.2 from its centre and a reach of 1.5. At
  // 15 the middle zone touches none of the bodies, and at radius 0.5 its reach of 1.0 falls short
  // of 1.2. A NaN position overlaps nothing, so it ends the contact. Ceasing to be a trigger
  // brings an exit, while switching off the collider or its object brings none, yet both bring a
  // new entry on return.
  const std::vector<Case> cases = {
      {"it moves away", [&](SceneObject& z, int) { at(z, 15); }, 1, 1},
      {"it moves away and back", [&](SceneObject& z, int f) { at(z, f < 3 ? 15 : 10); }, 2, 1},
      {"it shrinks away", [&](SceneObject& z, int) { sphere(z)->radius = 0.5f; }, 1, 1},
      {"it is sent nowhere", [&](SceneObject& z, int) { at(z, NAN); }, 1, 1},
      {"it stops being a trigger", [&](SceneObject& z, int) { sphere(z)->isTrigger = false; }, 1, 1},
      {"it stops being a trigger for a while", [&](SceneObject& z, int f) { sphere(z)->isTrigger = f >= 3; },
       2, 1},
      {"it is switched off", [&](SceneObject& z, int) { sphere(z)->enabled = false; }, 1, 0},
      {"it is switched off for a while", [&](SceneObject& z, int f) { sphere(z)->enabled = f >= 3; }, 2, 0},
      {"its object is switched off for a while", [&](SceneObject& z, int f) { z.setActive(f >= 3); }, 2, 0},
      {"it is given a body",
       [&](SceneObject& z, int f) {
         // Once is enough: the act is called in all ten frames and would add a further body each
         // time. The contact goes on, so nothing new is heard.
         if (f == 0) z.addComponent<RigidBody>().isKinematic = true;
       },
       1, 0},
      {"it is destroyed and another made in its place",
       [&](SceneObject& z, int f) {
         if (f != 0) return;
         z.world().destroy(z);
         // Takes the old name, place and radius, so the counts below include its lines. The second
         // entry shows that the new collider is not mistaken for the old one, whose contact ended
         // without an exit.
         journalled(z.world(), lines, "Zone1", {10, 0, 0}, 1.0f, true, false);
       },
       2, 0},
  };
  for (const Case& c : cases) {
    TestWorld t;
    // The list lives outside the loop because one of the cases captures it, so lines from the case
    // before have to be dropped.
    lines.clear();
    SceneObject* middle = nullptr;
    t.build([&](World& w) {
      for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        SceneObject& zone = journalled(w, lines, "Zone" + n, {10.0f * i, 0, 0}, 1.0f, true, false);
        journalled(w, lines, "Body" + n, {10.0f * i + 1.2f, 0, 0}, 0.5f, false, true);
        if (i == 1) middle = &zone;
      }
    });
    t.frames(10, kStepFrame);
    for (int f = 0; f < 10; ++f) {
      c.act(*middle, f);
      t.frame(kStepFrame);
    }
    auto heard = [&](const char* pair, char what) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(pair, 0) == 0 && l.back() == what; });
    };
    EXPECT_EQ(heard("Body1<-Zone1", '+'), c.enters) << c.what;
    EXPECT_EQ(heard("Body1<-Zone1", '-'), c.exits) << c.what;
    // The prefix leaves the zone open, so this would also catch the middle zone wrongly reaching a
    // neighbour's body.
    for (const char* pair : {"Body0<-", "Body2<-"}) {
      EXPECT_EQ(heard(pair, '+'), 1) << c.what << ": " << pair;
      EXPECT_EQ(heard(pair, '-'), 0) << c.what << ": " << pair;
    }
  }
}

// Colliders removed in frames without a physics step, one after another, before the next search.
TEST(Physics, RemovalsBetweenSearchesLeaveTheOtherPairsAsTheyWere) {
  TestWorld t;
  std::vector<std::string> lines;
  SceneObject *body = nullptr, *plane = nullptr;
  std::vector<SceneObject*> zones;
  t.build([&](World& w) {
    // These stand at heights 20, 40 and 60 and the plane at -20, all out of reach of one another.
    // Zone and Body are the one overlapping pair.
    for (int i = 0; i < 3; ++i)
      zones.push_back(
          &journalled(w, lines, "Far" + std::to_string(i), {0, 20.0f * (i + 1), 0}, 1, true, false));
    journalled(w, lines, "Zone", {0, 0, 0}, 1.0f, true, false);
    plane = &journalled(w, lines, "Plane", {0, -20, 0}, 0.5f, false, true);
    body = &journalled(w, lines, "Body", {0.5f, 0, 0}, 0.5f, false, true);
  });
  t.frames(10, kStepFrame);
  const std::vector<std::string> entered = {"Zone<-Body +", "Body<-Zone +"};
  EXPECT_EQ(lines, entered);
  // Mixes the order of making: the first collider, one from the middle of the list, then the last
  // far zone before the one made ahead of it.
  for (SceneObject* gone : {zones[0], plane, zones[2], zones[1]}) {
    t->destroy(*gone);
    // Four frames of 0.001 s stay below one step of 0.02 s, so all four removals pile up before
    // the next search.
    t.frame(0.001f);
  }
  t.frames(10, kStepFrame);
  EXPECT_EQ(lines, entered);
  // The exit can be heard only if the contact survived the removals, so this also shows that the
  // silence above was not a lost pair.
  body->transform().localPosition = {5, 0, 0};
  t.frame(kStepFrame);
  const std::vector<std::string> left = {"Zone<-Body +", "Body<-Zone +", "Zone<-Body -", "Body<-Zone -"};
  EXPECT_EQ(lines, left);
}

// A stream of bullets through a zone, each removed the frame after it was made (a mini-gun held
// down), while a body stands in the zone and another zone stands apart; some removals fall in
// frames without a physics step.
TEST(Physics, AStreamOfRemovalsLeavesTheOtherPairsAsTheyWere) {
  for (int bullets : {3, 30, 300}) {
    TestWorld t;
    std::vector<std::string> lines, expected = {"Zone<-Body +", "Body<-Zone +"};
    SceneObject* body = nullptr;
    t.build([&](World& w) {
      journalled(w, lines, "Zone", {0, 0, 0}, 1.0f, true, false);
      body = &journalled(w, lines, "Body", {0.5f, 0, 0}, 0.5f, false, true);
      journalled(w, lines, "Apart", {0, 10, 0}, 1.0f, true, false);
    });
    t.frames(5, kStepFrame);
    for (int i = 0; i < bullets; ++i) {
      const std::string name = "Bullet" + std::to_string(i);
      // Inside the zone, whose reach to it is 1.2 at a distance of 0.5. The body is 1.0 away with
      // a reach of 0.7, and neither of those two is a trigger, so the zone is the bullet's one
      // partner.
      SceneObject& bullet = journalled(t.world(), lines, name, {-0.5f, 0, 0}, 0.2f, false, true);
      t.frame(kStepFrame);
      expected.push_back("Zone<-" + name + " +");
      expected.push_back(name + "<-Zone +");
      t->destroy(bullet);
      // Every third removal, starting with the first, is followed by a frame too short for a step,
      // so the next bullet is made before any search has run without the old one. No exit is
      // expected for a removed bullet.
      t.frame(i % 3 == 0 ? 0.001f : kStepFrame);
    }
    t.frames(3, kStepFrame);
    // Zone, Body and Apart remain, so no removed bullet is still held.
    EXPECT_EQ(t.world().physics().colliderCount(), 3u) << bullets;
    // Leaves the first zone and lands 0.5 from the centre of Apart. Both contacts must still be
    // followed correctly after up to 300 removals.
    body->transform().localPosition = {0, 9.5f, 0};
    t.frame(kStepFrame);
    for (const char* line : {"Zone<-Body -", "Body<-Zone -", "Apart<-Body +", "Body<-Apart +"})
      expected.push_back(line);
    EXPECT_EQ(lines, expected) << bullets;
  }
}

// On a shell round the planet, on a wide plate and in clusters far apart, so the grids take each
// of their layouts (a box of cells, columns, hashed cells).
TEST(Physics, TheBroadphaseFindsTheSamePairsAsAllPairs) {
  struct Spread {
    const char* what;
    int count;
    std::function<glm::vec3(Random&, int)> at;
  };
  const std::vector<Spread> spreads = {
      {"shell", 600, [](Random& r, int) { return r.onUnitSphere() * r.rangeFloat(45.0f, 55.0f); }},
      {"plate", 1500,
       [](Random& r, int) {
         return glm::vec3(r.rangeFloat(-300, 300), r.rangeFloat(-300, 300), r.rangeFloat(-0.5f, 0.5f));
       }},
      {"clusters", 600,
       [](Random& r, int i) {
         // Seeding from i / 20 gives twenty colliders in a row the same centre without storing it.
         // The offset comes from the outer generator, so they still spread out around that centre.
         Random cluster(static_cast<std::uint64_t>(i / 20 + 100));
         glm::vec3 centre(cluster.rangeFloat(-1e4f, 1e4f), cluster.rangeFloat(-1e4f, 1e4f),
                          cluster.rangeFloat(-1e4f, 1e4f));
         return centre + r.onUnitSphere() * r.rangeFloat(0.0f, 6.0f);
       }},
  };
  for (const Spread& spread : spreads)
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      TestWorld t;
      t.build([&](World& w) {
        Random random(seed);
        for (int i = 0; i < spread.count; ++i) {
          std::string name = "Collider";
          name += std::to_string(i);
          auto& o = w.createObject(name);
          o.transform().localPosition = spread.at(random, i);
          auto& c = o.addComponent<SphereCollider>();
          c.radius = random.rangeFloat(0.2f, 3.0f);
          // The upper end is excluded, so this draws 0 or 1 and makes about half of them triggers.
          // One in ten gets a body below, which leaves many overlaps that must not count as
          // trigger pairs.
          c.isTrigger = random.rangeInt(0, 2) == 0;
          if (i % 10 == 0) o.addComponent<RigidBody>();
        }
        auto& planet = w.createObject("Planet");  // one large static trigger
        auto& big = planet.addComponent<SphereCollider>();
        big.radius = 50;
        big.isTrigger = true;
        auto& ship = w.createObject("BigMover");  // and one large moving one
        // With radius 12 on the planet's surface it overlaps the planet, so two colliders far
        // larger than the rest meet each other as well as the small ones.
        ship.addComponent<RigidBody>();
        ship.transform().localPosition = {0, 50, 0};
        ship.addComponent<SphereCollider>().radius = 12;
      });
      // Called straight after build with no frame in between, so both searches see exactly the
      // same positions.
      auto fast = t.world().physics().findPairs();
      auto slow = t.world().physics().findPairsBruteForce();
      // Ends the test on a difference, because the loop below uses one index for both lists.
      ASSERT_EQ(fast.size(), slow.size()) << spread.what << " " << seed;
      // The pairs must come in the same order in both lists; minmax merely ignores which of the
      // two colliders is named first.
      for (std::size_t i = 0; i < fast.size(); ++i)
        EXPECT_EQ(std::minmax(fast[i].a, fast[i].b), std::minmax(slow[i].a, slow[i].b)) << spread.what;
      // Guards against two empty or nearly empty lists agreeing and proving nothing.
      EXPECT_GT(fast.size(), 10u) << spread.what;
    }
}

}  // namespace
