#pragma once
// Draws the trails, smoke and flashes the renderer keeps (Trails, Particles) in one call: soft
// shapes with premultiplied colour, so smoke hides what is behind it and a flash only adds
// light. Depth-tested against the world, writing no depth.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "app/render/Particles.h"

class SoftEffects {
 public:
  SoftEffects() = default;
  ~SoftEffects();
  SoftEffects(const SoftEffects&) = delete;
  SoftEffects& operator=(const SoftEffects&) = delete;

  bool init(std::string& error);
  // Sets its own blending; leaves blending on. False when there was nothing to draw.
  bool draw(const glm::mat4& viewProjection, const std::vector<EffectVertex>& vertices);

 private:
  unsigned program_ = 0, vao_ = 0, buffer_ = 0;
  int viewProjection_ = -1;
  std::size_t capacity_ = 0;
};
