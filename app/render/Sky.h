#pragma once
// The sky behind the world, drawn through each camera from the view rays: space
// darkening overhead, the air glowing blue round the planet's rim on its day side (warm where
// day turns to night), and the sun's disc in its glare.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

struct SkyView {
  glm::mat4 viewProjection{1.0f};
  glm::vec3 eye{0.0f};
  // The planet's centre and sea-level radius; radius 0: no planet, space and the sun only.
  glm::vec3 planetCentre{0.0f};
  float planetRadius = 0.0f;
  glm::vec3 toSun{0.0f, 0.4f, -0.9f};  // unit, from the world toward the sun
  glm::vec3 sunColour{1.0f};
  glm::vec3 space{0.02f, 0.03f, 0.08f};  // the camera's background: open space
  // The projection's x and y scale: the sun's disc is sized on the screen by them, so it stays
  // round in a view of any shape.
  glm::vec2 screenScale{1.0f, 1.0f};
  // A sphere round the planet's centre that the drawn ground surely covers wherever it is in
  // view, between the near and far planes; radius 0: nothing is known to cover the sky.
  float coveredRadius = 0.0f;
};

// The sphere round the planet's centre that its drawn ground surely covers, for a camera at
// `eye` with this projection and near and far clip distances: the ground lies between the
// sea-level radius and `reach`, its highest hill. 0 when the camera is too close to the hills.
float skyCoveredRadius(const glm::mat4& projection, glm::vec2 clipRange, glm::vec3 eye,
                       glm::vec3 planetCentre, float seaRadius, float reach);

// Which cells of the sky's grid to draw (kSkyColumns by kSkyRows over the viewport, row by row
// from the bottom): those not wholly behind the covered sphere.
inline constexpr int kSkyColumns = 32, kSkyRows = 20;
std::vector<bool> skyCellsShown(const SkyView& view);

// The air's height as a share of the planet's radius: its glow falls by e over this height.
inline constexpr float kAirThickness = 0.15f;

class SkyPass {
 public:
  SkyPass() = default;
  ~SkyPass();
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  bool init(std::string& error);
  // The air over the bound viewport, at the far plane; one draw call. Writes no depth.
  void drawAir(const SkyView& view);
  // The sun added on top of the air where the depth test lets it; one draw call, no depth.
  void drawSun(const SkyView& view);
  // Both draws in the bound state and scissor box, over the whole grid (see Renderer::prepareDraws).
  void drawBoth();

 private:
  unsigned air_ = 0, sun_ = 0;
  unsigned airVao_ = 0, airBuffer_ = 0, airIndexBuffer_ = 0, sunVao_ = 0, sunBuffer_ = 0;
  std::vector<std::uint16_t> cells_;
};
