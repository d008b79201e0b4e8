#include "app/render/Trails.h"

#include <algorithm>
#include <cmath>

const Trails::Style Trails::kMissile{0.7f,  0.09f, 0.55f, {1.0f, 0.78f, 0.5f}, {0.78f, 0.78f, 0.8f},
                                     0.55f, 3.0f};
const Trails::Style Trails::kCraft{0.3f, 0.025f, 0.05f, {1.0f, 1.0f, 1.0f}, {0.85f, 0.9f, 1.0f}, 0.35f, 8.0f};
const Trails::Style Trails::kEnemy{0.4f,  0.035f, 0.08f, {1.0f, 0.65f, 0.55f}, {0.9f, 0.8f, 0.8f},
                                   0.35f, 3.0f};

namespace {

// Where each kind's ribbons leave it, in its mesh's own units.
struct Source {
  glm::vec3 at;
  const Trails::Style* style;
};

std::vector<Source> sourcesOf(TrackedObject::Kind kind) {
  switch (kind) {
    case TrackedObject::Kind::Missile:
      return {{{0.0f, 0.0f, -0.5f}, &Trails::kMissile}};
    case TrackedObject::Kind::Craft:
      return {{{-1.18f, 0.0f, 0.05f}, &Trails::kCraft}, {{1.18f, 0.0f, 0.05f}, &Trails::kCraft}};
    case TrackedObject::Kind::Enemy:
      return {{{-1.0f, 0.0f, -0.55f}, &Trails::kEnemy}, {{1.0f, 0.0f, -0.55f}, &Trails::kEnemy}};
    default:
      return {};
  }
}

}  // namespace

std::size_t Trails::points() const {
  std::size_t total = 0;
  for (auto& [key, trail] : trails_) total += trail.points.size();
  return total;
}

void Trails::follow(std::uint64_t key, const Style& style, glm::vec3 at, double now) {
  Trail& trail = trails_[key];
  trail.style = &style;
  trail.alive = true;
  // A jump (a restart, a wrap of the camera rig) starts a new ribbon rather than a streak.
  if (!trail.points.empty() && glm::distance(trail.points.back().position, at) > 12.0f) trail.points.clear();
  // The newest point rides with the object until the next one is due.
  if (trail.points.size() >= 2 && now - trail.points[trail.points.size() - 2].time < kSpacing)
    trail.points.back() = {at, now};
  else
    trail.points.push_back({at, now});
}

void Trails::update(const std::vector<TrackedObject>& tracked, double now) {
  for (auto& [key, trail] : trails_) trail.alive = false;
  for (const TrackedObject& object : tracked) {
    std::vector<Source> sources = sourcesOf(object.kind);
    for (std::size_t i = 0; i < sources.size(); ++i)
      follow(object.id * 4 + i, *sources[i].style, glm::vec3(object.model * glm::vec4(sources[i].at, 1.0f)),
             now);
  }
  for (auto it = trails_.begin(); it != trails_.end();) {
    Trail& trail = it->second;
    while (!trail.points.empty() && now - trail.points.front().time > trail.style->life)
      trail.points.pop_front();
    it = trail.points.empty() && !trail.alive ? trails_.erase(it) : std::next(it);
  }
}

void Trails::append(const EffectView& view, double now, std::vector<EffectVertex>& out) const {
  for (auto& [key, trail] : trails_) {
    const Style& style = *trail.style;
    const std::size_t n = trail.points.size();
    if (n < 2) continue;
    float night = 1.0f - 0.55f * nightShare(trail.points.back().position, view.night);
    // Each point's edge pair, across the ribbon as the eye sees it.
    std::vector<EffectVertex> edges;
    edges.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
      const Point& p = trail.points[i];
      glm::vec3 along =
          trail.points[std::min(i + 1, n - 1)].position - trail.points[i > 0 ? i - 1 : 0].position;
      glm::vec3 across = glm::cross(along, view.eye - p.position);
      float length = glm::length(across);
      if (length < 1e-6f) across = view.right, length = 1.0f;
      float age = static_cast<float>(now - p.time);
      float fade = std::clamp(1.0f - age / style.life, 0.0f, 1.0f);
      float width = style.width + style.widening * age;
      // Thin where it leaves the object, and thin at the lens.
      float opacity =
          style.opacity * fade * fade * std::min(static_cast<float>(n - 1 - i) * 0.35f + 0.3f, 1.0f);
      // (The chase camera looks down the craft's own ribbons: they thin out well before the lens.)
      opacity *= std::clamp((glm::distance(p.position, view.eye) - 0.5f) / style.clearOfEye, 0.0f, 1.0f);
      glm::vec3 colour = glm::mix(style.head, style.tail, std::min(age * 6.0f, 1.0f)) * night;
      glm::vec4 premultiplied(colour * opacity, opacity);
      glm::vec3 side = across / length * width;
      edges.push_back({p.position - side, {-1.0f, 0.0f}, premultiplied});
      edges.push_back({p.position + side, {1.0f, 0.0f}, premultiplied});
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const EffectVertex &a = edges[i * 2], &b = edges[i * 2 + 1], &c = edges[i * 2 + 2],
                         &d = edges[i * 2 + 3];
      out.insert(out.end(), {a, b, d, a, d, c});
    }
  }
}
