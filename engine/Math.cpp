/*
 * Provides the vector, interpolation and rotation helpers declared in the header, with defined
 * results for inputs that have no direction. Most direction arguments pass through normalizeSafe,
 * whose zero result the callers test before building a rotation or an angle.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace math {

glm::vec3 normalizeSafe(glm::vec3 v) {
  float length = glm::length(v);
  // Written as a negated test so that a NaN length also gives zero.
  if (!(length > 0.00001f)) return glm::vec3(0.0f);
  return v / length;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta) {
  glm::vec3 delta = target - current;
  float distance = glm::length(delta);
  // The zero test matters when maxDelta is negative, where the division below would otherwise be
  // by zero.
  if (distance <= maxDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDelta;
}

float lerp(float a, float b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}

glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}

namespace {
// glm::slerp(x, y, 1), step for step, with one sine where it takes three: the sine of 0 times the
// angle is 0 and the sine of 1 times the angle is the divisor. The planet rights its bodies this
// way every physics step.
glm::quat slerpWhole(glm::quat x, glm::quat y) {
  glm::quat z = y;
  float cosTheta = glm::dot(x, y);
  // A quaternion and its negative are the same rotation; flipping the sign picks the shorter way
  // round.
  if (cosTheta < 0.0f) {
    z = -y;
    cosTheta = -cosTheta;
  }
  // Nearly equal rotations have a sine close to zero, which could not serve as the divisor below.
  if (cosTheta > 1.0f - glm::epsilon<float>())
    return glm::quat(glm::mix(x.w, z.w, 1.0f), glm::mix(x.x, z.x, 1.0f), glm::mix(x.y, z.y, 1.0f),
                     glm::mix(x.z, z.z, 1.0f));
  float angle = glm::acos(cosTheta);
  float sine = glm::sin(angle);
  return (glm::sin(0.0f) * x + sine * z) / sine;
}
}  // namespace

glm::quat slerp(glm::quat a, glm::quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (glm::dot(a, b) < 0.0f) b = -b;
  if (t == 1.0f) return glm::normalize(slerpWhole(a, b));
  return glm::normalize(glm::slerp(a, b, t));
}

glm::quat fromToRotation(glm::vec3 from, glm::vec3 to) {
  glm::vec3 a = normalizeSafe(from);
  glm::vec3 b = normalizeSafe(to);
  if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return kIdentity;
  float cosine = glm::dot(a, b);
  if (cosine >= 1.0f - 1e-7f) return kIdentity;
  // Opposite directions have a cross product near zero, so it gives no axis to turn about.
  if (cosine <= -1.0f + 1e-7f) {
    // Half turn about any axis perpendicular to `a`.
    glm::vec3 axis = glm::cross(kRight, a);
    // When `a` lies along x, its cross product with kRight vanishes, so kUp is used instead.
    if (glm::length(axis) < 1e-4f) axis = glm::cross(kUp, a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  glm::vec3 axis = glm::cross(a, b);
  // One plus the cosine, with the cross product, is the half-angle quaternion before scaling. From
  // +Z to +X this is (1, 0, 1, 0), which normalises to a quarter turn about Y.
  glm::quat q(1.0f + cosine, axis.x, axis.y, axis.z);
  return glm::normalize(q);
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 upHint, glm::quat previous) {
  glm::vec3 f = normalizeSafe(forward);
  if (f == glm::vec3(0.0f)) return previous;
  glm::vec3 right = glm::cross(upHint, f);
  if (glm::length(right) < 1e-6f) return previous;
  right = glm::normalize(right);
  // Recomputed from the other two axes, so the hint need not be perpendicular to forward.
  glm::vec3 up = glm::cross(f, right);
  glm::mat3 basis(right, up, f);
  return glm::normalize(glm::quat_cast(basis));
}

glm::quat euler(glm::vec3 degrees) {
  glm::quat qx = glm::angleAxis(glm::radians(degrees.x), kRight);
  glm::quat qy = glm::angleAxis(glm::radians(degrees.y), kUp);
  glm::quat qz = glm::angleAxis(glm::radians(degrees.z), kForward);
  return glm::normalize(qy * qx * qz);
}

glm::quat euler(float x, float y, float z) { return euler(glm::vec3(x, y, z)); }

float wrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  // fmod keeps the sign: -90 stays -90 and becomes 270 here.
  if (wrapped < 0.0f) wrapped += 360.0f;
  // A tiny negative such as -0.000001 rounds to exactly 360 after the addition, and has to become
  // 0.
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

glm::vec3 eulerAngles(glm::quat q) {
  float y = 0.0f, x = 0.0f, z = 0.0f;
  // The Y, X, Z extraction matches the product order in euler, so the angles rebuild the same
  // rotation.
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

glm::quat angleAxis(float degrees, glm::vec3 axis) {
  // A unit axis (the object's own x, y or z) comes out of normalizeSafe as it went in.
  glm::vec3 n = glm::dot(axis, axis) == 1.0f ? axis : normalizeSafe(axis);
  if (n == glm::vec3(0.0f)) return kIdentity;
  return glm::angleAxis(glm::radians(degrees), n);
}

float angle(glm::vec3 a, glm::vec3 b) {
  glm::vec3 na = normalizeSafe(a), nb = normalizeSafe(b);
  if (na == glm::vec3(0.0f) || nb == glm::vec3(0.0f)) return 0.0f;
  // Rounding can push the dot product of two unit vectors just past 1, where acos would return
  // NaN.
  return glm::degrees(std::acos(std::clamp(glm::dot(na, nb), -1.0f, 1.0f)));
}

}  // namespace math
