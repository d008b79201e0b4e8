#pragma once
// The planet's whole-way righting of many bodies at once: each rotation's up axis swung onto its
// outward direction (math::fromToRotation after the rotation, then math::slerp all the way), to
// the same bits as one body at a time, four bodies side by side.

#include <cstddef>

#include "engine/Math.h"

namespace righting {

// `current` with its up axis swung the fraction `t` of the way onto `outward`.
glm::quat toward(glm::quat current, glm::vec3 outward, float t);
// The same all the way (t of 1).
glm::quat wholeWay(glm::quat current, glm::vec3 outward);

// wholeWay for each of `count` bodies, into `righted`.
void wholeWay(const glm::quat* current, const glm::vec3* outward, glm::quat* righted, std::size_t count);

}  // namespace righting
