#pragma once
// Planet gravity: the planet pulls its bodies toward its centre (or sets them on its shell) and
// turns each body's up axis away from the centre, so down is always toward the planet.

#include <vector>

#include "engine/World.h"

// What both planets share: the pull, the shell radius and the law that rights a body.
class PlanetAttractor : public Behaviour {
 public:
  // Signed pull along the outward direction; negative pulls toward the centre.
  float gravity = -10.0f;

  void onCreate() override;

  // A body's last two placements on the shell. Placing a body is the same sum every time for the
  // same position and planet, and a parked one is set where it already is (or steps for good
  // between two points a rounding apart), so a placement made before is taken again.
  class Placements {
   public:
    struct Placement {
      glm::vec3 from, to, outward, planet;
      float radius;
    };
    const Placement* find(glm::vec3 from, glm::vec3 planet, float radius) const;
    void remember(const Placement& placement);

   private:
    Placement made_[2];
    int count_ = 0, next_ = 0;
  };

  // A turn a body makes about its own axes in a frame of `degrees`, made on its rotation.
  using Spin = void (*)(glm::quat& rotation, float degrees);

  // How a held body spins on the shell, and whether it is parked: still on the shell, so the
  // planet neither places it nor spins it on its own, and its rotation is worked out from the
  // spin shared by every parked body of its spin and speed.
  struct Spinning {
    Spin spin = nullptr;
    float degreesPerSecond = 0.0f;
    const Behaviour* spinner = nullptr;  // on the body's object, whose spin it is: spins while on
    std::size_t shared = 0;              // its shared spin
    bool parked = false;
    glm::quat offset{1.0f, 0.0f, 0.0f, 0.0f};  // from the shared spin's rotation to the body's
    glm::vec3 at{0.0f};                        // where it was parked
    glm::quat shown{1.0f, 0.0f, 0.0f, 0.0f};   // the rotation last worked out for it
  };

  // Takes over a body's steps on the shell: from the next physics step the planet sets it there
  // in its own step, after the bodies it took before. False (and nothing taken) for a planet
  // without a collider, whose bodies step on their own and are told of what is missing.
  // `spinning` says how the body spins, once its spin is given.
  bool hold(Behaviour& holder, RigidBody& body, Placements& known, Spinning& spinning);
  // From the next frame the planet spins a body it holds each frame as its `spinning` now says,
  // parking it while it is still.
  void spin(Spinning& spinning);

  // Sets every body it holds on its shell (those whose holder is on and in play), in turn, and
  // parks those spinning that stay where they were.
  void onPhysicsStep() override;
  // Spins the bodies it spins: the parked ones take their shared spin's rotation.
  void onFrame() override;

 protected:
  // A body held on the shell, with the placements it made.
  struct Held {
    Behaviour* holder;
    Handle object;  // the holder's object, which may be gone by a later step
    RigidBody* body;
    Placements* known;
    Spinning* spinning;  // no spin until one is given
  };

  // From the planet to the body, recomputed at every use; zero at the planet's centre.
  glm::vec3 outwardOf(const RigidBody& body) const;
  // The shell point along the body's outward direction, measured from the world origin.
  glm::vec3 surfacePointOf(const RigidBody& body) const;
  // Swings the body's up axis toward the outward direction, keeping its heading.
  void RotateBody(RigidBody& body);
  void RotateBody(RigidBody& body, glm::vec3 outward);
  // Sets the body on the shell and returns its outward direction there; with `known`, a
  // top-level body takes a placement made before from the same position.
  glm::vec3 placeOnShell(RigidBody& body, Placements* known);
  // PlaceOnSurface without the push for each of `count` held bodies in turn, four side by side,
  // for as many from the first as can be; returns how many.
  std::size_t placeOnSurfaceTogether(const Held* held, std::size_t count);
  // Whether held bodies may be placed side by side, and the placing of one on its own.
  virtual bool placesSideBySide() const { return true; }
  virtual void placeOne(RigidBody& body, Placements* known) = 0;

  Ref<SphereCollider> col;

 private:
  // The rotation a body of one spin and speed would have, parked since the scene began with the
  // planet's up as its outward direction: each frame's turn, righted each physics step.
  struct SharedSpin {
    Spin spin;
    float degreesPerSecond;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  bool inPlay(const Held& held) const;
  // Leaves parking, spinning on its own from the rotation it has.
  static void wake(Spinning& spinning) { spinning.parked = false; }
  static bool movedSinceParked(const Held& held);
  void parkIfStill(const Held& held, bool still);

  std::vector<Held> held_;
  std::vector<Held> inPlay_;  // kept from step to step
  std::vector<char> still_;   // beside each in play: setting it on the shell leaves it where it is
  std::vector<SharedSpin> shared_;
  // The planet as its parked bodies were placed on it.
  glm::vec3 parkedOn_{0.0f};
  float parkedRadius_ = 0.0f;
};

class FauxGravityAttractor : public PlanetAttractor {
 public:
  // The planet bodies bind to: the attractor created last.
  static Ref<FauxGravityAttractor> instance;

  // Adds an outward force of 10 to both operations (cancels the default pull).
  bool push = false;

  void onCreate() override;

  void Attract(RigidBody& body);
  void PlaceOnSurface(RigidBody& body, Placements* known = nullptr);

 protected:
  bool placesSideBySide() const override;
  void placeOne(RigidBody& body, Placements* known) override;

 private:
  void pushOutward(RigidBody& body, glm::vec3 outward);
};

// The same rule without the push option and without log lines.
class FauxGravityAttractorTest : public PlanetAttractor {
 public:
  static Ref<FauxGravityAttractorTest> instance;

  void onCreate() override;

  void Attract(RigidBody& body);
  void PlaceOnSurface(RigidBody& body, Placements* known = nullptr);

 protected:
  void placeOne(RigidBody& body, Placements* known) override;
};

// A body held by the planet of type `Attractor`, bound once at its start step. One set on the
// shell is stepped by the planet from then on, with the others it holds.
template <class Attractor>
class HeldBody : public Behaviour {
 public:
  // True: set onto the planet's shell every physics step; false: pulled by force. Read at the
  // start step.
  bool placeOnSurface = false;

  void onStart() override {
    rb = getComponent<RigidBody>();
    attractor = Attractor::instance;
    held = placeOnSurface && rb && attractor && attractor->hold(*this, *rb, placements, spinning);
    if (held) stopPhysicsSteps();
  }
  // Hands the body's spin on the shell to its planet, which spins it each frame from then on and
  // parks it while it is still; false when no planet holds the body (it spins on its own).
  bool spinOnShell(PlanetAttractor::Spin spin, float degreesPerSecond, const Behaviour& spinner) {
    if (!held) return false;
    spinning = {spin, degreesPerSecond, &spinner};
    attractor->spin(spinning);
    return true;
  }
  // Touched: it leaves parking, and parks again once still.
  void wake() { spinning.parked = false; }
  bool parked() const { return spinning.parked; }

  // A body that found no planet (or no rigid body of its own) at its start step is left alone
  // (the empty reference stops here).
  void onPhysicsStep() final {
    if (placeOnSurface)
      attractor->PlaceOnSurface(*rb, &placements);
    else
      attractor->Attract(*rb);
  }

 private:
  Ref<Attractor> attractor;
  Ref<RigidBody> rb;
  PlanetAttractor::Placements placements;
  PlanetAttractor::Spinning spinning;
  bool held = false;
};

class FauxGravityBody : public HeldBody<FauxGravityAttractor> {};
class FauxGravityBodyTest : public HeldBody<FauxGravityAttractorTest> {};
