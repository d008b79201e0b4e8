#pragma once
// Small vector and rotation helpers on top of GLM, with the game's conventions:
// world up +Y, forward local +Z, Euler angles in degrees applied Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace math {

inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Unit vector, or zero when the length is 0.00001 or less.
glm::vec3 normalizeSafe(glm::vec3 v);

float moveTowards(float current, float target, float maxDelta);
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta);

// Linear interpolation with t clamped to [0, 1].
float lerp(float a, float b, float t);
glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t);

// Spherical interpolation along the shortest path, t clamped to [0, 1].
glm::quat slerp(glm::quat a, glm::quat b, float t);

// Shortest-arc rotation taking direction `from` onto `to`: identity when either is zero,
// a half turn when they are opposite.
glm::quat fromToRotation(glm::vec3 from, glm::vec3 to);

// Rotation whose +Z is `forward` and whose +Y leans to `upHint`. Where `forward` is zero or
// parallel to the hint, `previous` is returned unchanged.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 upHint = kUp, glm::quat previous = kIdentity);

// Euler angles in degrees to a rotation (Z first, then X, then Y), and back in [0, 360).
glm::quat euler(glm::vec3 degrees);
glm::quat euler(float x, float y, float z);
glm::vec3 eulerAngles(glm::quat q);

glm::quat angleAxis(float degrees, glm::vec3 axis);

// Angle in degrees between two directions.
float angle(glm::vec3 a, glm::vec3 b);

// Angle in [0, 360).
float wrapDegrees(float degrees);

}  // namespace math
