#include "gravity/FauxGravity.h"

#include <algorithm>
#include <cstring>

#include "gravity/Righting.h"

namespace {

constexpr float kPushForce = 10.0f;
// Fraction of the way upright per second of physics step; 0.02 s steps right a body at once.
constexpr float kUprightRate = 50.0f;

bool sameBits(glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

Ref<FauxGravityAttractor> FauxGravityAttractor::instance;
Ref<FauxGravityAttractorTest> FauxGravityAttractorTest::instance;

// ---- PlanetAttractor

void PlanetAttractor::onCreate() { col = getComponent<SphereCollider>(); }

glm::vec3 PlanetAttractor::outwardOf(const RigidBody& body) const {
  return math::normalizeSafe(body.position() - transform().position());
}

// With a local x scale of 2 and a collider radius of 50, the point lies 100 from the origin.
glm::vec3 PlanetAttractor::surfacePointOf(const RigidBody& body) const {
  // Only the x scale counts, and the planet's centre is the world origin.
  float radius = transform().localScale.x * col->radius;
  return outwardOf(body) * radius;
}

const PlanetAttractor::Placements::Placement* PlanetAttractor::Placements::find(glm::vec3 from,
                                                                                glm::vec3 planet,
                                                                                float radius) const {
  for (int i = 0; i < count_; ++i) {
    const Placement& made = made_[i];
    if (sameBits(made.from, from) && sameBits(made.planet, planet) &&
        std::memcmp(&made.radius, &radius, sizeof radius) == 0)
      return &made;
  }
  return nullptr;
}

// Overwrites the older slot: next_ goes 0, 1, 0, so a third placement replaces the first. count_
// stops at 2 and keeps find() off unfilled slots.
void PlanetAttractor::Placements::remember(const Placement& placement) {
  made_[next_] = placement;
  next_ = 1 - next_;
  count_ = std::min(count_ + 1, 2);
}

glm::vec3 PlanetAttractor::placeOnShell(RigidBody& body, Placements* known) {
  // A child's world position does not read back as set, so only top-level bodies are remembered.
  if (body.object().transform().parent()) known = nullptr;
  const glm::vec3 from = body.position();
  const glm::vec3 planet = transform().position();
  const float radius = transform().localScale.x * col->radius;
  if (const Placements::Placement* made = known ? known->find(from, planet, radius) : nullptr) {
    body.movePosition(made->to);
    return made->outward;
  }
  body.movePosition(surfacePointOf(body));
  // Taken after the move, and the position is read back from the body, so a later hit repeats what
  // this step produced.
  const glm::vec3 outward = outwardOf(body);
  if (known) known->remember({from, body.position(), outward, planet, radius});
  return outward;
}

void PlanetAttractor::RotateBody(RigidBody& body) { RotateBody(body, outwardOf(body)); }

void PlanetAttractor::RotateBody(RigidBody& body, glm::vec3 outward) {
  body.moveRotation(
      righting::toward(body.rotation(), outward, world().clock().fixedDeltaTime * kUprightRate));
}

bool PlanetAttractor::hold(Behaviour& holder, RigidBody& body, Placements& known, Spinning& spinning) {
  if (!col) return false;
  held_.push_back({&holder, holder.object().handle(), &body, &known, &spinning});
  return true;
}

void PlanetAttractor::spin(Spinning& spinning) {
  spinning.parked = false;
  auto same = [&](const SharedSpin& shared) {
    return shared.spin == spinning.spin &&
           std::memcmp(&shared.degreesPerSecond, &spinning.degreesPerSecond, sizeof(float)) == 0;
  };
  auto found = std::find_if(shared_.begin(), shared_.end(), same);
  if (found == shared_.end())
    found = shared_.insert(shared_.end(), {spinning.spin, spinning.degreesPerSecond});
  spinning.shared = static_cast<std::size_t>(found - shared_.begin());
}

bool PlanetAttractor::inPlay(const Held& held) const {
  return held.holder->enabled && held.holder->object().activeInHierarchy();
}

namespace {
bool spinnerInPlay(const PlanetAttractor::Spinning& spinning) {
  return spinning.spinner->enabled && spinning.spinner->started();
}
}  // namespace

bool PlanetAttractor::movedSinceParked(const Held& held) {
  // Moved or turned since it was parked (knocked, carried): it is placed and spins on its own again.
  const Spinning& spinning = *held.spinning;
  const Transform& at = held.body->object().transform();
  return spinning.parked && (!sameBits(at.localPosition, spinning.at) ||
                             std::memcmp(&at.localRotation, &spinning.shown, sizeof spinning.shown) != 0);
}

void PlanetAttractor::parkIfStill(const Held& held, bool still) {
  Spinning& spinning = *held.spinning;
  if (!still || !spinning.spin || !held.body->isKinematic || !spinnerInPlay(spinning)) return;
  const Transform& at = held.body->object().transform();
  spinning.parked = true;
  spinning.offset = at.localRotation * glm::inverse(shared_[spinning.shared].rotation);
  spinning.at = at.localPosition;
  spinning.shown = at.localRotation;
}

void PlanetAttractor::onPhysicsStep() {
  // A planet moved or grown, or pushing, places every body afresh: none stays parked.
  const glm::vec3 planet = transform().position();
  const float radius = col ? transform().localScale.x * col->radius : 0.0f;
  const bool parking = col && !transform().parent() && placesSideBySide();
  const bool planetChanged =
      !parking || !sameBits(planet, parkedOn_) || std::memcmp(&radius, &parkedRadius_, sizeof radius) != 0;
  parkedOn_ = planet;
  parkedRadius_ = radius;
  const float upright = world().clock().fixedDeltaTime * kUprightRate;
  for (SharedSpin& shared : shared_) shared.rotation = righting::toward(shared.rotation, math::kUp, upright);

  // Bodies gone since the last step leave the list; those switched off or out of play wait, and
  // parked ones stay as they are.
  inPlay_.clear();
  still_.clear();
  std::size_t kept = 0;
  for (const Held& next : held_) {
    if (!next.object.alive() || next.holder->object().destroyed()) continue;
    held_[kept++] = next;
    Spinning& spinning = *next.spinning;
    if (planetChanged || !inPlay(next) || movedSinceParked(next)) wake(spinning);
    if (spinning.parked || !inPlay(next)) continue;
    inPlay_.push_back(next);
    // Still: at the top of the scene, where setting it on the shell leaves it (one that steps
    // between two points a rounding apart is not still: parked, it would stay on one).
    const glm::vec3 from = next.body->position();
    const Placements::Placement* made = parking && spinning.spin && !next.body->object().transform().parent()
                                            ? next.known->find(from, planet, radius)
                                            : nullptr;
    still_.push_back(made && sameBits(made->to, from));
  }
  held_.resize(kept);
  const std::size_t count = inPlay_.size();
  for (std::size_t i = 0; i < count;) {
    if (std::size_t together = placesSideBySide() ? placeOnSurfaceTogether(&inPlay_[i], count - i) : 0) {
      i += together;
      continue;
    }
    placeOne(*inPlay_[i].body, inPlay_[i].known);
    ++i;
  }
  for (std::size_t i = 0; i < count; ++i) parkIfStill(inPlay_[i], still_[i]);
}

void PlanetAttractor::onFrame() {
  const float dt = world().clock().deltaTime();
  for (SharedSpin& shared : shared_) shared.spin(shared.rotation, shared.degreesPerSecond * dt);
  for (const Held& next : held_) {
    if (!next.object.alive() || next.holder->object().destroyed()) continue;
    Spinning& spinning = *next.spinning;
    if (!spinning.spin || !next.holder->object().activeInHierarchy() || !spinnerInPlay(spinning)) {
      wake(spinning);
      continue;
    }
    if (movedSinceParked(next)) wake(spinning);
    Transform& at = next.body->object().transform();
    if (spinning.parked) {
      at.localRotation = glm::normalize(spinning.offset * shared_[spinning.shared].rotation);
      spinning.shown = at.localRotation;
    } else {
      spinning.spin(at.localRotation, spinning.degreesPerSecond * dt);
    }
  }
}

std::size_t PlanetAttractor::placeOnSurfaceTogether(const Held* held, std::size_t count) {
  // Side by side only where no body's placing can touch another's or the planet: the planet and
  // the bodies at the top level, no body twice among the four, each righted all the way.
  if (!col || transform().parent() || world().clock().fixedDeltaTime * kUprightRate != 1.0f) return 0;
  constexpr std::size_t kSideBySide = 4;
  std::size_t done = 0;
  while (done < count) {
    RigidBody* bodies[kSideBySide];
    std::size_t lanes = 0;
    for (; lanes < kSideBySide && done + lanes < count; ++lanes) {
      RigidBody* body = held[done + lanes].body;
      const SceneObject& object = body->object();
      if (object.transform().parent() || &object == &this->object()) break;
      if (std::any_of(bodies, bodies + lanes, [&](RigidBody* b) { return &b->object() == &object; })) break;
      bodies[lanes] = body;
    }
    if (lanes == 0) break;
    glm::quat current[kSideBySide], righted[kSideBySide];
    glm::vec3 outward[kSideBySide];
    for (std::size_t i = 0; i < lanes; ++i) {
      outward[i] = placeOnShell(*bodies[i], held[done + i].known);
      current[i] = bodies[i]->rotation();
    }
    righting::wholeWay(current, outward, righted, lanes);
    for (std::size_t i = 0; i < lanes; ++i) bodies[i]->moveRotation(righted[i]);
    done += lanes;
  }
  return done;
}

// ---- FauxGravityAttractor

void FauxGravityAttractor::onCreate() {
  instance = *this;
  // The base step must still run: it fetches the collider that placement reads the radius from.
  PlanetAttractor::onCreate();
}

void FauxGravityAttractor::pushOutward(RigidBody& body, glm::vec3 outward) {
  body.addForce(outward * kPushForce);
  world().log().write("Gravity if");
}

void FauxGravityAttractor::Attract(RigidBody& body) {
  glm::vec3 outward = outwardOf(body);
  body.addForce(outward * gravity);
  if (push) pushOutward(body, outward);
  world().log().write(push ? "True" : "False");
  RotateBody(body);
}

bool FauxGravityAttractor::placesSideBySide() const {
  // A push writes a log line for each body: those go one at a time.
  return !push;
}

void FauxGravityAttractor::placeOne(RigidBody& body, Placements* known) { PlaceOnSurface(body, known); }

void FauxGravityAttractor::PlaceOnSurface(RigidBody& body, Placements* known) {
  // Outward from where the body now is.
  const glm::vec3 outward = placeOnShell(body, known);
  if (push) pushOutward(body, outward);
  RotateBody(body, outward);
}

// ---- FauxGravityAttractorTest

void FauxGravityAttractorTest::onCreate() {
  instance = *this;
  PlanetAttractor::onCreate();
}

void FauxGravityAttractorTest::Attract(RigidBody& body) {
  body.addForce(outwardOf(body) * gravity);
  RotateBody(body);
}

void FauxGravityAttractorTest::placeOne(RigidBody& body, Placements* known) { PlaceOnSurface(body, known); }

void FauxGravityAttractorTest::PlaceOnSurface(RigidBody& body, Placements* known) {
  // The argument is evaluated first, so the body is on the shell before its rotation is worked
  // out.
  RotateBody(body, placeOnShell(body, known));
}
