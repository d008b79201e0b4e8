#pragma once
// Ribbons behind moving things, kept by the renderer per object: a smoke trail behind every
// missile, vapour from the craft's wing tips and a fainter pair behind each enemy plane (which
// also shows where the planes are flying). A ribbon outlives its object by its fade.

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "app/render/Particles.h"

class Trails {
 public:
  struct Style {
    float life;            // seconds a point of the ribbon lasts
    float width;           // half-width where it leaves the object
    float widening;        // half-width gained per second
    glm::vec3 head, tail;  // colour where it leaves the object, and as it fades
    float opacity;
    float clearOfEye;  // units from the eye within which it thins away
  };
  static const Style kMissile, kCraft, kEnemy;
  static constexpr double kSpacing = 1.0 / 60.0;  // seconds between kept points

  void update(const std::vector<TrackedObject>& tracked, double now);
  void append(const EffectView& view, double now, std::vector<EffectVertex>& out) const;

  // Ribbons alive or still fading, and the points they hold (for tests).
  std::size_t count() const { return trails_.size(); }
  std::size_t points() const;

 private:
  struct Point {
    glm::vec3 position;
    double time;
  };
  struct Trail {
    std::deque<Point> points;
    const Style* style = nullptr;
    bool alive = false;
  };
  void follow(std::uint64_t key, const Style& style, glm::vec3 at, double now);

  std::unordered_map<std::uint64_t, Trail> trails_;
};
