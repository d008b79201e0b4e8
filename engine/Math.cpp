/*
 * Vector, angle and rotation helpers that keep no state and take their sines, cosines and arc
 * functions from portable:: instead of the platform. Directions go through normalizeSafe, and the
 * zero vector it gives for a degenerate input is what the rotation builders test for before
 * falling back to the identity or the caller's rotation. The public slerp settles the range and
 * sign of its input, then hands over to one of two private helpers.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

#include "engine/PortableMath.h"

namespace math {

namespace {

// GLM's own forms of these call the platform's sine and arc cosine; ours give the same bits
// everywhere.
glm::quat axisTurn(float radians, glm::vec3 unitAxis) {
  // A quaternion holds half the turn: 90 degrees gives w = cos 45 = 0.707 and the axis scaled by
  // the same 0.707. The axis must already have length 1, or the result is not a unit quaternion.
  const float half = radians * 0.5f;
  const float s = portable::sin(half);
  return glm::quat(portable::cos(half), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

// glm::slerp, step for step.
glm::quat slerpShortest(glm::quat x, glm::quat y, float a) {
  glm::quat z = y;
  float cosTheta = glm::dot(x, y);
  if (cosTheta < 0.0f) {
    z = -y;
    cosTheta = -cosTheta;
  }
  // Nearly equal rotations have an angle whose sine is close to 0, which the division below cannot
  // bear, so the components are mixed linearly instead.
  if (cosTheta > 1.0f - glm::epsilon<float>())
    return glm::quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a),
                     glm::mix(x.z, z.z, a));
  const float angle = portable::acos(cosTheta);
  return (portable::sin((1.0f - a) * angle) * x + portable::sin(a * angle) * z) / portable::sin(angle);
}

}  // namespace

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
  // The zero test matters for a negative maxDelta, where equal points would otherwise divide by
  // zero.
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
  if (cosTheta < 0.0f) {
    z = -y;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 1.0f - glm::epsilon<float>())
    return glm::quat(glm::mix(x.w, z.w, 1.0f), glm::mix(x.x, z.x, 1.0f), glm::mix(x.y, z.y, 1.0f),
                     glm::mix(x.z, z.z, 1.0f));
  float angle = portable::acos(cosTheta);
  float sine = portable::sin(angle);
  // Multiplying and dividing by the same sine can round differently from plain z, so shortening
  // this could change the bits.
  return (0.0f * x + sine * z) / sine;
}
}  // namespace

glm::quat slerp(glm::quat a, glm::quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (glm::dot(a, b) < 0.0f) b = -b;
  if (t == 1.0f) return glm::normalize(slerpWhole(a, b));
  return glm::normalize(slerpShortest(a, b, t));
}

glm::quat fromToRotation(glm::vec3 from, glm::vec3 to) {
  glm::vec3 a = normalizeSafe(from);
  glm::vec3 b = normalizeSafe(to);
  if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return kIdentity;
  float cosine = glm::dot(a, b);
  if (cosine >= 1.0f - 1e-7f) return kIdentity;
  // For opposite directions the cross product and 1 + cosine both go to 0, leaving nothing to
  // normalize below.
  if (cosine <= -1.0f + 1e-7f) {
    // Half turn about any axis perpendicular to `a`.
    glm::vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(kUp, a);
    return axisTurn(glm::pi<float>(), glm::normalize(axis));
  }
  glm::vec3 axis = glm::cross(a, b);
  // The pair (1 + cosine, cross product) is a scaled half-angle quaternion: at 90 degrees it is
  // (1, unit axis), and normalizing gives w = 0.707.
  glm::quat q(1.0f + cosine, axis.x, axis.y, axis.z);
  return glm::normalize(q);
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 upHint, glm::quat previous) {
  glm::vec3 f = normalizeSafe(forward);
  if (f == glm::vec3(0.0f)) return previous;
  glm::vec3 right = glm::cross(upHint, f);
  if (glm::length(right) < 1e-6f) return previous;
  right = glm::normalize(right);
  glm::vec3 up = glm::cross(f, right);
  glm::mat3 basis(right, up, f);
  return glm::normalize(glm::quat_cast(basis));
}

glm::quat euler(glm::vec3 degrees) {
  glm::quat qx = axisTurn(glm::radians(degrees.x), kRight);
  glm::quat qy = axisTurn(glm::radians(degrees.y), kUp);
  glm::quat qz = axisTurn(glm::radians(degrees.z), kForward);
  return glm::normalize(qy * qx * qz);
}

glm::quat euler(float x, float y, float z) { return euler(glm::vec3(x, y, z)); }

float wrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // Adding 360 turns -90 into 270, but a tiny negative such as -0.000001 rounds to exactly 360;
  // this brings it to 0.
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

glm::vec3 eulerAngles(glm::quat q) {
  // glm::extractEulerAngleYXZ, step for step.
  const glm::mat4 m = glm::mat4_cast(glm::normalize(q));
  const float y = portable::atan2(m[2][0], m[2][2]);
  const float c2 = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
  // c2 is never negative, so x lies between -90 and 90 before wrapping: a pitch of -30 reads back
  // as 330.
  const float x = portable::atan2(-m[2][1], c2);
  const float s1 = portable::sin(y), c1 = portable::cos(y);
  const float z = portable::atan2(s1 * m[1][2] - c1 * m[1][0], c1 * m[0][0] - s1 * m[0][2]);
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

glm::quat angleAxis(float degrees, glm::vec3 axis) {
  // A unit axis (the object's own x, y or z) comes out of normalizeSafe as it went in.
  glm::vec3 n = glm::dot(axis, axis) == 1.0f ? axis : normalizeSafe(axis);
  if (n == glm::vec3(0.0f)) return kIdentity;
  return axisTurn(glm::radians(degrees), n);
}

float angle(glm::vec3 a, glm::vec3 b) {
  glm::vec3 na = normalizeSafe(a), nb = normalizeSafe(b);
  if (na == glm::vec3(0.0f) || nb == glm::vec3(0.0f)) return 0.0f;
  // Rounding can push the dot product of two unit vectors just past 1, where the arc cosine has no
  // value.
  return glm::degrees(portable::acos(std::clamp(glm::dot(na, nb), -1.0f, 1.0f)));
}

}  // namespace math
