// Righting many held bodies side by side gives each the bits of righting it on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "gravity/Righting.h"

namespace {

bool sameBits(const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Righting, SideBySideGivesTheBitsOfOneAtATimeRareTurnsAndAll) {
  std::vector<glm::quat> current;
  std::vector<glm::vec3> outward;
  auto add = [&](glm::quat q, glm::vec3 out) {
    current.push_back(q);
    outward.push_back(out);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  add(math::kIdentity, math::kUp);                                       // upright already
  add(math::kIdentity, -math::kUp);                                      // upside down
  add(math::euler(30.0f, 0.0f, 0.0f), glm::vec3(0.0f));                  // at the planet's centre
  add(math::angleAxis(0.01f, math::kRight), math::kUp);                  // too close to slerp
  add(glm::quat(0.0f, 0.0f, 0.0f, 0.0f), math::kUp);                     // no rotation at all
  add(glm::quat(nan, 0.0f, 0.0f, 0.0f), math::kRight);                   // broken
  add(-math::euler(10.0f, 200.0f, 5.0f), glm::vec3(0.0f, 3e-6f, 0.0f));  // negative, tiny outward
  // Upright already as a parked pick-up spins: about its own up, and after a tilt, some a little
  // off unit length, some with zeros and signs that a careless shortcut would flip.
  for (float turn : {0.0f, 0.3f, 1.7f, 3.1f, -2.4f})
    for (glm::quat tilt :
         {math::kIdentity, math::euler(40.0f, 10.0f, -70.0f), -math::euler(5.0f, 80.0f, 0.0f)}) {
      const glm::quat q = tilt * math::angleAxis(turn, math::kUp);
      add(q, q * math::kUp * 250.0f);
      add(q * 1.0000001f, q * math::kUp);
      add(q * 0.9999f, q * math::kUp);
    }
  add(glm::quat(-0.0f, 0.0f, 1.0f, -0.0f), math::kUp);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 4000; ++i) {
    glm::quat q(unit(random), unit(random), unit(random), unit(random));
    // Mostly unit rotations a spin's tilt from upright, some of any length and any way round.
    if (i % 3 != 0) q = glm::normalize(q);
    if (i % 5 == 0)
      q = math::angleAxis(1.5f * unit(random), glm::vec3(unit(random), unit(random), unit(random)));
    const glm::vec3 out = glm::vec3(unit(random), unit(random), unit(random)) * (i % 7 == 0 ? 60.0f : 1.0f);
    add(q, i % 5 == 0 ? q * math::kUp + 0.01f * out : out);
  }
  std::vector<glm::quat> alone;
  for (std::size_t i = 0; i < current.size(); ++i)
    alone.push_back(righting::wholeWay(current[i], outward[i]));
  for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, current.size()}) {
    std::vector<glm::quat> together(count);
    righting::wholeWay(current.data(), outward.data(), together.data(), count);
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_TRUE(sameBits(together[i], alone[i])) << "body " << i << " of " << count;
  }
  // Righting all the way is the slerp's whole way.
  EXPECT_NEAR(glm::dot(righting::wholeWay(math::kIdentity, -math::kRight) * math::kUp, -math::kRight), 1.0f,
              1e-5f);
}
