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
  bool makeStretch();
  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
  glm::ivec2 size_{0};
  // The stretch is a drawn triangle over the screen: a software rasteriser shares a draw's pixels
  // among its threads, where a framebuffer blit is copied on one.
  unsigned program_ = 0, vao_ = 0;
  int sceneUniform_ = -1;
  bool noProgram_ = false;
};
