// The sky leaves out the cells of its grid that the ground covers. A cell left out must be
// ground all over, or the sky would be missing there: every ray through it must meet the planet
// between the near and far planes.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/Sky.h"

namespace {

constexpr float kSea = 45.0f, kReach = 49.05f, kNear = 0.3f, kFar = 1000.0f;

struct SkyCase {
  const char* name;
  glm::vec3 eye, target;
  bool someLeftOut;
};

// Where the ray through this point of the viewport first meets the sea-level sphere, or -1.
float seaHit(const glm::mat4& inverse, glm::vec3 eye, glm::vec2 ndc) {
  glm::vec4 far = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  glm::vec3 d = glm::normalize(glm::vec3(far) / far.w - eye);
  float along = -glm::dot(eye, d);
  float miss2 = glm::dot(eye, eye) - along * along;
  if (along <= 0.0f || miss2 > kSea * kSea) return -1.0f;
  return along - std::sqrt(kSea * kSea - miss2);
}

}  // namespace

TEST(Sky, CellsLeftOutAreGroundAllOver) {
  const SkyCase cases[] = {
      {"chase camera over the shell", {0.0f, 52.0f, -4.0f}, {0.0f, 47.0f, 20.0f}, true},
      {"high above, looking down", {0.0f, 140.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true},
      {"looking out into space", {0.0f, 52.0f, 0.0f}, {0.0f, 120.0f, 0.0f}, false},
      {"among the hills", {0.0f, 46.0f, 0.0f}, {0.0f, 40.0f, 30.0f}, false},
      {"the planet past the far plane", {0.0f, 1100.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
  };
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, kNear, kFar);
  for (const SkyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SkyView view;
    view.eye = c.eye;
    view.viewProjection = projection * glm::lookAtLH(c.eye, c.target, glm::vec3(0.0f, 0.0f, 1.0f));
    view.planetRadius = kSea;
    view.coveredRadius = skyCoveredRadius(projection, {kNear, kFar}, c.eye, view.planetCentre, kSea, kReach);
    const std::vector<bool> shown = skyCellsShown(view);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kSkyColumns * kSkyRows));
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    const glm::vec3 forward = glm::normalize(c.target - c.eye);
    std::size_t leftOut = 0;
    for (int row = 0; row < kSkyRows; ++row)
      for (int column = 0; column < kSkyColumns; ++column) {
        if (shown[static_cast<std::size_t>(row * kSkyColumns + column)]) continue;
        ++leftOut;
        // Rays across the cell, its edges included.
        for (int i = 0; i <= 4; ++i)
          for (int j = 0; j <= 4; ++j) {
            glm::vec2 ndc(
                -1.0f + 2.0f * (static_cast<float>(column) + static_cast<float>(i) / 4.0f) / kSkyColumns,
                -1.0f + 2.0f * (static_cast<float>(row) + static_cast<float>(j) / 4.0f) / kSkyRows);
            float hit = seaHit(inverse, c.eye, ndc);
            ASSERT_GT(hit, 0.0f) << "cell " << column << "," << row << " misses the planet";
            glm::vec4 far = inverse * glm::vec4(ndc, 1.0f, 1.0f);
            float depth = hit * glm::dot(glm::normalize(glm::vec3(far) / far.w - c.eye), forward);
            EXPECT_LT(depth, kFar) << "cell " << column << "," << row;
          }
      }
    EXPECT_EQ(leftOut > 0, c.someLeftOut) << leftOut << " cells left out";
  }
}
