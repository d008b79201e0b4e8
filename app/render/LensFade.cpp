/*
 * Edits a snapshot's instances for one camera so that its view of the followed craft stays open,
 * and puts them back afterwards. apply() works mesh by mesh: fadeOut splits buildings and planes
 * into solid instances, which stay, and faint copies, which go to faded_, while dim lowers the
 * alpha of explosions and flashes in place. Batches that change are copied to saved_, from which
 * restore() refills the snapshot. An apply() needs its restore() before the next one, because
 * apply() begins by clearing saved_.
 */
#include "app/render/LensFade.h"

#include <algorithm>
#include <cmath>

#include "app/render/Meshes.h"
#include "engine/World.h"

namespace {

// The longest of the three axes, so a stretched model counts as large as its largest side.
float scaleOf(const glm::mat4& model) {
  return std::max(
      {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
}

float smoothstep(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The closest distance between segments pq and rs.
float segmentDistance(glm::vec3 p, glm::vec3 q, glm::vec3 r, glm::vec3 s) {
  glm::vec3 d1 = q - p, d2 = s - r, w = p - r;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, w);
  float t1 = 0.0f, t2 = 0.0f;
  if (a <= 1e-9f && e <= 1e-9f) return glm::length(w);
  if (a <= 1e-9f) {
    t2 = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = glm::dot(d1, w);
    if (e <= 1e-9f) {
      t1 = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = glm::dot(d1, d2), denominator = a * e - b * b;
      // Parallel segments have no single closest pair, so t1 starts at 0 and t2 is solved from it.
      t1 = denominator > 1e-9f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
      t2 = (b * t1 + f) / e;
      // t2 fell off the end of rs: pin it there and solve t1 again for that end point.
      if (t2 < 0.0f) {
        t2 = 0.0f;
        t1 = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t2 > 1.0f) {
        t2 = 1.0f;
        t1 = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return glm::distance(p + d1 * t1, r + d2 * t2);
}

}  // namespace

// Starts at the parent, so a rigid body on the camera's own object does not count.
std::optional<glm::vec3> cameraFocus(const Camera& camera) {
  for (const Transform* at = camera.object().transform().parent(); at; at = at->parent())
    if (at->object().getComponent<RigidBody>()) return at->position();
  return std::nullopt;
}

LensFade::LensFade() {
  // Buildings rise along -Z from 0, so the lowest z, negated, is the height; buildingShort gives
  // 1.26 with its roof.
  for (const char* name : {"buildingShort", "buildingMid", "buildingTall"})
    buildingHeights_[name] = -buildMesh(name).boundsMin.z;
}

float LensFade::buildingOpacity(glm::vec3 eye, glm::vec3 focus, glm::vec3 base, glm::vec3 top, float radius) {
  // The sight line stops short of the craft: what stands just behind it hides nothing.
  glm::vec3 toFocus = focus - eye;
  float length = glm::length(toFocus);
  // Also keeps the division below away from a zero length.
  if (length < 1.5f) return 1.0f;
  glm::vec3 end = focus - toFocus / length * 1.2f;
  // Clear by more than the craft's size: solid.
  float gap = segmentDistance(eye, end, base, top) - radius;
  // A gap of 1.4 is halfway between 0.6 and 2.2, giving 0.2 + 0.8 * 0.5 = 0.6.
  return kSeeThrough + (1.0f - kSeeThrough) * smoothstep(0.6f, 2.2f, gap);
}

float LensFade::planeOpacity(glm::vec3 eye, glm::vec3 plane) {
  return smoothstep(kPlaneGone, kPlaneSolid, glm::distance(eye, plane));
}

float LensFade::flashStrength(glm::vec3 eye, glm::vec3 focus, glm::vec3 centre, float radius, float age) {
  if (age <= kFlashHold) return 1.0f;
  glm::vec3 toCentre = centre - eye, toFocus = focus - eye;
  float centreDistance = glm::length(toCentre), focusDistance = glm::length(toFocus);
  if (centreDistance < 1e-4f || focusDistance < 1e-4f) return 1.0f;
  // Over the craft: its disc on the screen reaches the craft's, and it is not far behind it.
  if (centreDistance - radius > focusDistance + 1.0f) return 1.0f;
  float apart =
      std::acos(std::clamp(glm::dot(toCentre, toFocus) / (centreDistance * focusDistance), -1.0f, 1.0f));
  // Angular radii of the two discs; capping the ratio at 1 covers an eye inside a sphere.
  float reach =
      std::asin(std::min(radius / centreDistance, 1.0f)) + std::asin(std::min(1.2f / focusDistance, 1.0f));
  if (apart > reach) return 1.0f;
  // At age 0.045 the fade is half done: 1 - 0.8 * 0.5 = 0.6.
  float settle = smoothstep(kFlashHold, kFlashHold + 0.03f, age);
  return 1.0f + (kFlashOverCraft - 1.0f) * settle;
}

void LensFade::apply(SceneSnapshot& snapshot, glm::vec3 eye, std::optional<glm::vec3> focus) {
  saved_.clear();
  faded_.clear();
  auto fadeOut = [&](const std::string& mesh, auto opacity) {
    auto found = snapshot.batches.find(mesh);
    if (found == snapshot.batches.end() || found->second.empty()) return;
    std::vector<DrawInstance>& instances = found->second;
    std::vector<DrawInstance> solid, faded;
    for (const DrawInstance& instance : instances) {
      // Instances with an opacity of 0.01 or less go into neither list, so they are not drawn.
      float alpha = opacity(instance);
      if (alpha >= 0.999f) {
        solid.push_back(instance);
      } else if (alpha > 0.01f) {
        faded.push_back(instance);
        faded.back().colour.a *= alpha;
      }
    }
    // Nothing faded: the batch stays untouched and unsaved.
    if (solid.size() == instances.size()) return;
    saved_[mesh] = instances;
    instances = std::move(solid);
    if (!faded.empty()) faded_[mesh] = std::move(faded);
  };
  if (focus) {
    for (auto& [mesh, height] : buildingHeights_) {
      float h = height;
      fadeOut(mesh, [&](const DrawInstance& instance) {
        glm::vec3 base(instance.model[3]), top(instance.model * glm::vec4(0.0f, 0.0f, -h, 1.0f));
        return buildingOpacity(eye, *focus, base, top, 0.6f * scaleOf(instance.model));
      });
    }
  }
  // Planes fade by their distance to the eye alone, so this runs without a focus too.
  fadeOut("enemy",
          [&](const DrawInstance& instance) { return planeOpacity(eye, glm::vec3(instance.model[3])); });

  if (!focus) return;
  // Explosions and their flashes: the fireball reaches about its scale, a flash its size.
  auto dim = [&](const std::string& mesh, float reach, bool flashesOnly) {
    auto found = snapshot.batches.find(mesh);
    if (found == snapshot.batches.end()) return;
    bool changed = false;
    std::vector<DrawInstance> original = found->second;
    for (DrawInstance& instance : found->second) {
      if (flashesOnly && instance.params.z <= 0.0f) continue;  // lights' glows last; flashes do not
      float strength = flashStrength(eye, *focus, glm::vec3(instance.model[3]),
                                     reach * scaleOf(instance.model), instance.params.y);
      if (strength < 1.0f) {
        instance.colour.a *= strength;
        changed = true;
      }
    }
    if (changed) saved_.emplace(mesh, std::move(original));
  };
  dim("explosion", 1.0f, false);
  dim("halo", 0.7f, true);
}

void LensFade::restore(SceneSnapshot& snapshot) {
  for (auto& [mesh, instances] : saved_) snapshot.batches[mesh] = std::move(instances);
  saved_.clear();
}
