#include "gravity/Righting.h"

#include <cmath>
#include <cstring>

#include "engine/PortableMath.h"

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace righting {

glm::quat toward(glm::quat current, glm::vec3 outward, float t) {
  // Corrected about world axes, after the current rotation.
  const glm::quat target = math::fromToRotation(current * math::kUp, outward) * current;
  return math::slerp(current, target, t);
}

glm::quat wholeWay(glm::quat current, glm::vec3 outward) { return toward(current, outward, 1.0f); }

namespace {

// Four floats side by side: each operation is the same IEEE operation on each, so a lane holds
// the bits the one-at-a-time sum gives (nothing is fused: the build has no multiply-add).
using Lanes = float __attribute__((vector_size(16)));
using Mask = int __attribute__((vector_size(16)));
constexpr int kLanes = 4;

Lanes all(float value) { return Lanes{value, value, value, value}; }

Lanes sqrtOf(Lanes v) {
#if defined(__SSE__)
  return _mm_sqrt_ps(v);
#else
  return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

Lanes select(Mask take, Lanes a, Lanes b) { return take ? a : b; }

struct Vec {
  Lanes x, y, z;
};
struct Quat {
  Lanes w, x, y, z;
};

Lanes dot(const Vec& a, const Vec& b) {
  const Lanes x = a.x * b.x, y = a.y * b.y, z = a.z * b.z;
  return x + y + z;
}
Lanes dot(const Quat& a, const Quat& b) {
  const Lanes w = a.w * b.w, x = a.x * b.x, y = a.y * b.y, z = a.z * b.z;
  return (w + x) + (y + z);
}
Vec cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}
// GLM's order: p's terms first.
Quat operator*(const Quat& p, const Quat& q) {
  return {p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
          p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z, p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x};
}
Vec rotate(const Quat& q, const Vec& v) {
  const Vec axis{q.x, q.y, q.z};
  const Vec uv = cross(axis, v);
  const Vec uuv = cross(axis, uv);
  const Lanes two = all(2.0f);
  return {v.x + (uv.x * q.w + uuv.x) * two, v.y + (uv.y * q.w + uuv.y) * two,
          v.z + (uv.z * q.w + uuv.z) * two};
}
Quat normalized(const Quat& q) {
  const Lanes over = all(1.0f) / sqrtOf(dot(q, q));
  return {q.w * over, q.x * over, q.y * over, q.z * over};
}

// Lanes whose sums take none of the rare turns (a zero direction, directions opposite, rotations
// too close to slerp) are righted side by side, and so are upright ones, which keep their
// rotation; `plain` marks the others.
void wholeWayFour(const glm::quat* current, const glm::vec3* outward, glm::quat* righted, int count) {
  Quat q;
  Vec out;
  for (int i = 0; i < kLanes; ++i) {
    const int from = i < count ? i : 0;
    q.w[i] = current[from].w, q.x[i] = current[from].x, q.y[i] = current[from].y, q.z[i] = current[from].z;
    out.x[i] = outward[from].x, out.y[i] = outward[from].y, out.z[i] = outward[from].z;
  }
  const Lanes zero = all(0.0f), one = all(1.0f);
  // math::fromToRotation(up, outward)
  const Vec up = rotate(q, {zero, one, zero});
  const Lanes upLength = sqrtOf(dot(up, up)), outLength = sqrtOf(dot(out, out));
  Mask plain = ~(upLength > all(0.00001f)) | ~(outLength > all(0.00001f));
  const Vec a{up.x / upLength, up.y / upLength, up.z / upLength};
  const Vec b{out.x / outLength, out.y / outLength, out.z / outLength};
  const Lanes cosine = dot(a, b);
  // Already upright: no turn, so the body keeps its rotation (times the plain turn and made unit
  // length, as one at a time gives).
  const Mask upright = ~plain & (cosine >= all(1.0f - 1e-7f));
  const Quat kept = Quat{one, zero, zero, zero} * q;
  const Mask keptClose = dot(q, kept) > all(1.0f - glm::epsilon<float>());
  const Quat still = normalized(kept);
  plain |= (cosine >= all(1.0f - 1e-7f)) | (cosine <= all(-1.0f + 1e-7f));
  const Vec axis = cross(a, b);
  const Quat turn = normalized({one + cosine, axis.x, axis.y, axis.z});
  Quat target = turn * q;
  // math::slerp(q, target, 1): the shorter way round, then all the way.
  const Mask behind = dot(q, target) < zero;
  target = {select(behind, -target.w, target.w), select(behind, -target.x, target.x),
            select(behind, -target.y, target.y), select(behind, -target.z, target.z)};
  const Lanes cosTheta = dot(q, target);
  plain |= (cosTheta < zero) | (cosTheta > all(1.0f - glm::epsilon<float>()));
  Lanes sine;
  for (int i = 0; i < kLanes; ++i) sine[i] = plain[i] ? 1.0f : portable::sin(portable::acos(cosTheta[i]));
  const Lanes none = all(0.0f);
  const Quat whole{(none * q.w + sine * target.w) / sine, (none * q.x + sine * target.x) / sine,
                   (none * q.y + sine * target.y) / sine, (none * q.z + sine * target.z) / sine};
  const Lanes length = sqrtOf(dot(whole, whole));
  plain |= ~(length > zero);
  const Quat done = normalized(whole);
  const Mask fast = upright & keptClose & (sqrtOf(dot(kept, kept)) > zero);
  for (int i = 0; i < count; ++i) {
    if (fast[i])
      righted[i] = glm::quat(still.w[i], still.x[i], still.y[i], still.z[i]);
    else
      righted[i] =
          plain[i] ? wholeWay(current[i], outward[i]) : glm::quat(done.w[i], done.x[i], done.y[i], done.z[i]);
  }
}

}  // namespace

void wholeWay(const glm::quat* current, const glm::vec3* outward, glm::quat* righted, std::size_t count) {
  for (std::size_t i = 0; i < count; i += kLanes) {
    const std::size_t left = count - i;
    wholeWayFour(current + i, outward + i, righted + i, static_cast<int>(left < kLanes ? left : kLanes));
  }
}

}  // namespace righting
