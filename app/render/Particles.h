#pragma once
// Effects that live on the renderer's side, keyed by the objects they come from: soft smoke that
// rolls out of every explosion and outlasts it, smoke rising from fires and volcanoes while they
// burn, and the flash at a gun's muzzle when a shot appears. Worked out on the CPU each frame as
// camera-facing squares for SoftEffects.

#include <cstdint>
#include <glm/glm.hpp>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/render/SceneSnapshot.h"

// One corner of a soft square or ribbon. `corner` runs from -1 to 1 across it (the shape is
// soft toward the edges); `colour` is premultiplied: rgb is what it adds, a how much it hides.
struct EffectVertex {
  glm::vec3 position;
  glm::vec2 corner;
  glm::vec4 colour;
};

struct EffectView {
  glm::vec3 eye{0.0f}, right{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  const std::vector<NightVolume>* night = nullptr;
};

// How deep in the night side a point lies, 0 (day) to 1, as the lit meshes shade it.
float nightShare(glm::vec3 point, const std::vector<NightVolume>* night);

// A camera-facing soft square: two triangles.
void appendSprite(std::vector<EffectVertex>& out, const EffectView& view, glm::vec3 centre, float size,
                  glm::vec4 colour);

class Particles {
 public:
  static constexpr float kFlashLife = 0.07f;
  static constexpr float kSmokeLife = 2.6f;  // the longest a puff lasts
  static constexpr std::size_t kMostPuffs = 150;
  static constexpr std::size_t kMostFirePuffs = 60;  // of those, from fires
  static constexpr double kFireInterval = 0.2;       // seconds between a fire's puffs

  // New explosions make smoke, new shots a flash; flashes ride with the plane that fired.
  void update(const std::vector<TrackedObject>& tracked, double now);
  void append(const EffectView& view, double now, std::vector<EffectVertex>& out) const;

  std::size_t smokePuffs() const { return smoke_.size(); }
  std::size_t flashes() const { return flashes_.size(); }

 private:
  struct Puff {
    glm::vec3 origin, velocity, rise;
    double born;
    float life, size, growth, shade;
    bool fromFire = false;
  };
  struct Flash {
    glm::vec3 position;
    std::uint64_t shooter = 0;  // 0: stays where it was fired
    glm::vec3 offset{0.0f};     // in the shooter's own frame
    double born;
    float size;
  };
  void addSmoke(const TrackedObject& explosion, double now);
  void addFlash(const TrackedObject& shot, const std::vector<TrackedObject>& tracked, double now);
  void addFirePuff(const TrackedObject& fire, double now);

  std::vector<Puff> smoke_;
  std::vector<Flash> flashes_;
  std::unordered_set<std::uint64_t> known_;
  std::unordered_map<std::uint64_t, double> nextFirePuff_;
  std::mt19937 random_{20261223u};
};
