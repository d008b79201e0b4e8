/*
 * Turns a per-frame list of tracked objects into short-lived smoke puffs and muzzle flashes, and
 * draws them as camera-facing sprites. Update compares the object ids with those of the previous
 * call to spot new explosions and shots, gives each fire a repeating timer, and drops effects that
 * have expired. Append changes nothing: it works out position, size and colour from an effect's
 * age, so it should get a time on the same clock as update, after update has run for that frame.
 */
#include "app/render/Particles.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes the longest of the three axis columns, so a model stretched 1, 1, 3 counts as 3.
float scaleOf(const glm::mat4& model) {
  return std::max(
      {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
}

// Up means away from the world origin. A point almost at the origin has no such direction, so +Y
// stands in and avoids a division by zero.
glm::vec3 outward(glm::vec3 p) {
  float length = glm::length(p);
  return length > 0.0001f ? p / length : glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

// Deepest night among the volumes, from 0 to 1, eased across a band on both sides of each surface.
// With radius 100 the edge is 4: a point 2 inside gives t = 6 / 8 = 0.75 and a share of about
// 0.84, while one on the surface gives 0.5.
float nightShare(glm::vec3 point, const std::vector<NightVolume>* night) {
  float share = 0.0f;
  if (!night) return share;
  for (const NightVolume& volume : *night) {
    float edge = std::max(volume.radius * 0.04f, 0.5f);
    float inside = volume.radius - glm::distance(point, volume.centre);
    float t = std::clamp((inside + edge) / (2.0f * edge), 0.0f, 1.0f);
    share = std::max(share, t * t * (3.0f - 2.0f * t));
  }
  return share;
}

// Appends two triangles sharing the diagonal a-c. The size is a half-width, so the quad spans
// twice that, and the corner coordinates run from -1 to 1.
void appendSprite(std::vector<EffectVertex>& out, const EffectView& view, glm::vec3 centre, float size,
                  glm::vec4 colour) {
  glm::vec3 r = view.right * size, u = view.up * size;
  EffectVertex a{centre - r - u, {-1, -1}, colour}, b{centre + r - u, {1, -1}, colour};
  EffectVertex c{centre + r + u, {1, 1}, colour}, d{centre - r + u, {-1, 1}, colour};
  out.insert(out.end(), {a, b, c, a, c, d});
}

void Particles::update(const std::vector<TrackedObject>& tracked, double now) {
  std::unordered_set<std::uint64_t> present;
  std::unordered_map<std::uint64_t, double> fires;
  for (const TrackedObject& object : tracked) {
    present.insert(object.id);
    if (object.kind == TrackedObject::Kind::Fire) {
      auto next = nextFirePuff_.find(object.id);
      double due = next == nextFirePuff_.end() ? now : next->second;
      if (now >= due) {
        addFirePuff(object, now);
        // Counted from now rather than from the missed due time, so a long frame yields one puff,
        // not a burst.
        due = now + kFireInterval;
      }
      fires[object.id] = due;
    }
    // Explosions and shots act only on first sight; fires are handled above because they must keep
    // puffing while known.
    if (known_.count(object.id)) continue;
    if (object.kind == TrackedObject::Kind::Explosion) addSmoke(object, now);
    if (object.kind == TrackedObject::Kind::Missile || object.kind == TrackedObject::Kind::Bullet)
      addFlash(object, tracked, now);
  }
  // Both records are replaced, not merged, so ids that have gone are forgotten. An id that comes
  // back counts as new.
  known_ = std::move(present);
  nextFirePuff_ = std::move(fires);

  for (Flash& flash : flashes_) {
    // Zero means no shooter was found. Such a flash stays where it was born, as does one whose
    // shooter has since left the list, at its last position.
    if (!flash.shooter) continue;
    auto shooter = std::find_if(tracked.begin(), tracked.end(),
                                [&](const TrackedObject& object) { return object.id == flash.shooter; });
    if (shooter != tracked.end()) flash.position = glm::vec3(shooter->model * glm::vec4(flash.offset, 1.0f));
  }
  std::erase_if(flashes_, [&](const Flash& flash) { return now - flash.born > kFlashLife; });
  std::erase_if(smoke_, [&](const Puff& puff) { return now - puff.born > puff.life; });
}

void Particles::addSmoke(const TrackedObject& explosion, double now) {
  glm::vec3 centre(explosion.model[3]);
  float scale = scaleOf(explosion.model);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), spread(-1.0f, 1.0f);
  // Bigger blasts get more puffs: scale 1 gives 6, and scale 4 or more gives the limit of 12.
  int count = std::clamp(static_cast<int>(4.0f + 2.0f * scale), 4, 12);
  for (int i = 0; i < count; ++i) {
    glm::vec3 direction(spread(random_), spread(random_), spread(random_));
    // A near-zero random vector can't be normalised reliably, so it is replaced first.
    if (glm::length(direction) < 0.01f) direction = outward(centre);
    direction = glm::normalize(direction);
    Puff puff;
    puff.origin = centre + direction * scale * 0.25f * unit(random_);
    puff.velocity = direction * scale * (0.7f + 1.1f * unit(random_));
    puff.rise = outward(centre) * scale * (0.25f + 0.25f * unit(random_));
    // The smoke shows as the fireball dies down.
    puff.born = now + 0.12 + 0.25 * unit(random_);
    puff.life = kSmokeLife * (0.6f + 0.4f * unit(random_));
    puff.size = scale * (0.4f + 0.25f * unit(random_));
    puff.growth = scale * (0.45f + 0.3f * unit(random_));
    puff.shade = 0.38f + 0.2f * unit(random_);
    smoke_.push_back(puff);
  }
  // In the thick of a fight the oldest smoke makes way.
  if (smoke_.size() > kMostPuffs) smoke_.erase(smoke_.begin(), smoke_.end() - kMostPuffs);
}

void Particles::addFirePuff(const TrackedObject& fire, double now) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), spread(-1.0f, 1.0f);
  float scale = scaleOf(fire.model);
  // From the top of the flames (a disaster rises along its -Z), drifting up and out.
  glm::vec3 top(fire.model * glm::vec4(0.0f, 0.0f, -1.0f, 1.0f));
  Puff puff;
  puff.origin = top;
  puff.velocity = glm::vec3(spread(random_), spread(random_), spread(random_)) * scale * 0.25f;
  puff.rise = outward(top) * scale * (0.9f + 0.4f * unit(random_));
  puff.born = now;
  puff.life = 2.2f + 0.6f * unit(random_);
  puff.size = scale * 0.35f;
  puff.growth = scale * (0.5f + 0.3f * unit(random_));
  puff.shade = 0.16f + 0.12f * unit(random_);
  puff.fromFire = true;
  smoke_.push_back(puff);
  std::size_t fromFires = static_cast<std::size_t>(
      std::count_if(smoke_.begin(), smoke_.end(), [](const Puff& p) { return p.fromFire; }));
  // Fires have their own cap within the shared one. One puff is added per call, so removing one is
  // enough, and new puffs go at the back, so the first match is the earliest added.
  if (fromFires > kMostFirePuffs) {
    auto oldest = std::find_if(smoke_.begin(), smoke_.end(), [](const Puff& p) { return p.fromFire; });
    smoke_.erase(oldest);
  }
  if (smoke_.size() > kMostPuffs) smoke_.erase(smoke_.begin());
}

void Particles::addFlash(const TrackedObject& shot, const std::vector<TrackedObject>& tracked, double now) {
  Flash flash;
  flash.position = glm::vec3(shot.model * glm::vec4(0.0f, 0.0f, -0.4f, 1.0f));
  flash.born = now;
  flash.size = shot.kind == TrackedObject::Kind::Missile ? 0.75f : 0.4f;
  // The plane that fired is the nearest one: the flash keeps to its muzzle as it flies on.
  float nearest = 6.0f;
  for (const TrackedObject& object : tracked) {
    if (object.kind != TrackedObject::Kind::Craft && object.kind != TrackedObject::Kind::Enemy) continue;
    float distance = glm::distance(glm::vec3(object.model[3]), flash.position);
    if (distance < nearest) {
      nearest = distance;
      flash.shooter = object.id;
      // Stored in the shooter's local space, so update can multiply by its current model to follow
      // both movement and turning.
      flash.offset = glm::vec3(glm::inverse(object.model) * glm::vec4(flash.position, 1.0f));
    }
  }
  flashes_.push_back(flash);
}

void Particles::append(const EffectView& view, double now, std::vector<EffectVertex>& out) const {
  for (const Puff& puff : smoke_) {
    float age = static_cast<float>(now - puff.born);
    if (age < 0.0f) continue;
    float t = age / puff.life;
    // The outward speed decays exponentially, so that part of the drift levels off at velocity /
    // 1.8, while the rise stays steady.
    glm::vec3 at = puff.origin + puff.velocity * (1.0f - std::exp(-age * 1.8f)) / 1.8f + puff.rise * age;
    float size = puff.size + puff.growth * std::sqrt(age);
    // Thick at first, thinning out; thin too right at the lens so a puff never fills the view.
    float opacity = std::min(age * 5.0f, 1.0f) * (1.0f - t) * (1.0f - t) * 0.55f;
    float distance = glm::distance(at, view.eye);
    opacity *= std::clamp((distance - size * 0.5f) / 4.0f, 0.0f, 1.0f);
    // A puff that would cover much of the view thins away: it hides the play and costs the most.
    opacity *= std::clamp((0.45f - size / std::max(distance, 0.1f)) / 0.2f, 0.0f, 1.0f);
    if (opacity <= 0.004f) continue;
    // Warm while the fire is in it, grey after; darker on the night side. A fire's puff starts
    // as a flame (glowing: it adds light more than it hides) and darkens into sooty smoke.
    glm::vec3 colour =
        glm::mix(glm::vec3(0.85f, 0.5f, 0.25f), glm::vec3(puff.shade), std::min(t * 4.0f, 1.0f));
    float cover = 1.0f;
    if (puff.fromFire) {
      // Falls from 1 to 0 over the first 2 / 7 of the puff's life, driving colour, cover and the
      // opacity floor together.
      const float flame = 1.0f - std::min(t * 3.5f, 1.0f);
      colour =
          glm::mix(glm::vec3(puff.shade) * glm::vec3(1.0f, 0.95f, 0.9f), glm::vec3(1.6f, 0.75f, 0.2f), flame);
      cover = 1.0f - 0.75f * flame;
      opacity = std::max(opacity, flame * 0.6f);
    }
    colour *= 1.0f - 0.45f * nightShare(at, view.night) * (puff.fromFire ? 0.5f : 1.0f);
    // Colour is already multiplied by opacity, and alpha carries only the covering part. A fresh
    // flame has cover 0.25, so its alpha is a quarter of its opacity.
    appendSprite(out, view, at, size, glm::vec4(colour * opacity, opacity * cover));
  }
  for (const Flash& flash : flashes_) {
    // Runs from 0 to 1 over the flash's life: it grows from 0.7 to 1.2 times its size while its
    // light fades to nothing.
    float t = static_cast<float>(now - flash.born) / kFlashLife;
    float strength = 1.0f - t;
    // Light only: it adds to what is behind it and hides nothing.
    appendSprite(out, view, flash.position, flash.size * (0.7f + 0.5f * t),
                 glm::vec4(glm::vec3(1.0f, 0.8f, 0.45f) * strength * 1.4f, 0.0f));
  }
}
