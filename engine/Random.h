#pragma once
// The game's seedable random source. The engine (xoshiro256**, seeded through splitmix64) and
// every draw are our own, so one seed gives the same game on every platform; the standard
// library's distributions differ from one library to the next.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

class Random {
 public:
  using State = std::array<std::uint64_t, 4>;

  explicit Random(std::uint64_t seed = 1) { this->seed(seed); }
  void seed(std::uint64_t seed);

  // [a, b); a when a >= b.
  int rangeInt(int a, int b);
  // [a, b], both ends included.
  float rangeFloat(float a, float b);
  float value() { return rangeFloat(0.0f, 1.0f); }
  // Uniform over the unit sphere's surface.
  glm::vec3 onUnitSphere();
  glm::vec3 insideUnitSphere();

  // The next raw 64 bits.
  std::uint64_t next();
  // Uniform in [0, bound); 0 when bound is 0.
  std::uint64_t below(std::uint64_t bound);

  // The whole state, for replays that start in the middle of a run.
  const State& state() const { return state_; }
  void setState(const State& state) { state_ = state; }

 private:
  State state_{};
};
