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

  // A body held on the shell, with the placements it made.
  struct Held {
    RigidBody* body;
    Placements* known;
  };

 protected:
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
  // PlaceOnSurface without the push for each of `held` in turn, four side by side, for as many
  // from the first as can be; returns how many.
  std::size_t placeOnSurfaceTogether(const std::vector<Held>& held);

  Ref<SphereCollider> col;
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
  // PlaceOnSurface for each of `held` in turn, for as many from the first as can be taken side
  // by side; returns how many (none while pushing).
  std::size_t PlaceOnSurfaceTogether(const std::vector<Held>& held);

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
  std::size_t PlaceOnSurfaceTogether(const std::vector<Held>& held);
};

// A body held by the planet of type `Attractor`, bound once at its start step.
template <class Attractor>
class HeldBody : public Behaviour {
 public:
  // True: set onto the planet's shell every physics step; false: pulled by force.
  bool placeOnSurface = false;

  void onStart() override {
    rb = getComponent<RigidBody>();
    attractor = Attractor::instance;
  }
  // A body that found no planet at its start step is left alone (the empty reference stops here).
  void onPhysicsStep() final {
    if (placeOnSurface)
      attractor->PlaceOnSurface(*rb, &placements);
    else
      attractor->Attract(*rb);
  }
  // Bodies set on the shell of one planet, one after another in the pass, are placed together.
  const void* stepGroup() const final { return placeOnSurface ? attractor.get() : nullptr; }
  std::size_t stepTogether(Behaviour* const* group, std::size_t count) final {
    thread_local std::vector<PlanetAttractor::Held> held;  // kept for the next step
    held.clear();
    for (std::size_t i = 0; i < count; ++i) {
      auto& next = static_cast<HeldBody&>(*group[i]);
      RigidBody* body = next.rb.get();
      if (!body) break;
      held.push_back({body, &next.placements});
    }
    return attractor->PlaceOnSurfaceTogether(held);
  }

 private:
  Ref<Attractor> attractor;
  Ref<RigidBody> rb;
  PlanetAttractor::Placements placements;
};

class FauxGravityBody : public HeldBody<FauxGravityAttractor> {};
class FauxGravityBodyTest : public HeldBody<FauxGravityAttractorTest> {};
