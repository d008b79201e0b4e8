#include "gravity/FauxGravity.h"

#include <algorithm>
#include <cstring>

#include "gravity/Righting.h"

namespace {

constexpr float kPushForce = 10.0f;
// Fraction of the way upright per second of physics step; 0.02 s steps right a body at once.
constexpr float kUprightRate = 50.0f;

}  // namespace

Ref<FauxGravityAttractor> FauxGravityAttractor::instance;
Ref<FauxGravityAttractorTest> FauxGravityAttractorTest::instance;

// ---- PlanetAttractor

void PlanetAttractor::onCreate() { col = getComponent<SphereCollider>(); }

glm::vec3 PlanetAttractor::outwardOf(const RigidBody& body) const {
  return math::normalizeSafe(body.position() - transform().position());
}

glm::vec3 PlanetAttractor::surfacePointOf(const RigidBody& body) const {
  // Only the x scale counts, and the planet's centre is the world origin.
  float radius = transform().localScale.x * col->radius;
  return outwardOf(body) * radius;
}

namespace {
bool sameBits(glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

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
  const glm::vec3 outward = outwardOf(body);
  if (known) known->remember({from, body.position(), outward, planet, radius});
  return outward;
}

void PlanetAttractor::RotateBody(RigidBody& body) { RotateBody(body, outwardOf(body)); }

void PlanetAttractor::RotateBody(RigidBody& body, glm::vec3 outward) {
  body.moveRotation(
      righting::toward(body.rotation(), outward, world().clock().fixedDeltaTime * kUprightRate));
}

bool PlanetAttractor::hold(Behaviour& holder, RigidBody& body, Placements& known) {
  if (!col) return false;
  held_.push_back({&holder, holder.object().handle(), &body, &known});
  return true;
}

void PlanetAttractor::onPhysicsStep() {
  // Bodies gone since the last step leave the list; those switched off or out of play wait.
  inPlay_.clear();
  std::size_t kept = 0;
  for (const Held& next : held_) {
    if (!next.object.alive() || next.holder->object().destroyed()) continue;
    held_[kept++] = next;
    if (next.holder->enabled && next.holder->object().activeInHierarchy()) inPlay_.push_back(next);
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
  RotateBody(body, placeOnShell(body, known));
}
