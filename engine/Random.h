#pragma once
// The game's seedable random source.

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t seed) { engine_.seed(seed); }

  // [a, b); a when a >= b.
  int rangeInt(int a, int b);
  // [a, b], both ends included.
  float rangeFloat(float a, float b);
  float value() { return rangeFloat(0.0f, 1.0f); }
  // Uniform over the unit sphere's surface.
  glm::vec3 onUnitSphere();
  glm::vec3 insideUnitSphere();

 private:
  std::mt19937_64 engine_;
};
