#pragma once
// A framebuffer the 3D scene is drawn into at fewer pixels than the screen's, then stretched over
// the screen (linear filtering) before the canvas is drawn on top at full sharpness. Needs a
// current GL context.

#include <glm/glm.hpp>

class ScaledTarget {
 public:
  ScaledTarget() = default;
  ~ScaledTarget();
  ScaledTarget(const ScaledTarget&) = delete;
  ScaledTarget& operator=(const ScaledTarget&) = delete;

  // Binds a framebuffer of this size (made or resized as needed) for the scene's drawing.
  void begin(glm::ivec2 size);
  // Stretches what was drawn over the screen's framebuffer of `screen` pixels, and binds it again.
  void end(glm::ivec2 screen);

 private:
  void release();
  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
  glm::ivec2 size_{0};
};
