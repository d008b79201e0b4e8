/*
 * Keeps markers turned toward a viewer: two kinds face a camera late in the frame, the third
 * follows the player found once at start.
 */
#include "combat/Billboard.h"

#include "engine/Fields.h"
#include "names/GameNames.h"

namespace {
// Both camera-facing markers: nose on the viewer, up axis leaning toward world down.
void faceViewer(Transform& marker, const SceneObject& viewer) {
  marker.lookAt(viewer.transform().position(), {0.0f, -1.0f, 0.0f});
}
}  // namespace

void Billboard::onLateFrame() { faceViewer(transform(), world().mainCamera()->object()); }

void SplitBillboard::onLateFrame() { faceViewer(transform(), *targetCamera); }

void targetBillboard::onStart() { target = world().findWithTag(tags::Player); }

void targetBillboard::onFrame() {
  // Only z comes from the target, so the view runs straight along the z axis: from (3, 4, 5) with
  // the target at z 9, it looks at (3, 4, 9).
  glm::vec3 point = transform().position();
  point.z = target->transform().position().z;
  transform().lookAt(point, math::kUp);
}

// Required because onLateFrame dereferences it without a null check.
void SplitBillboard::sceneFields(FieldTable& fields) { fields.required("targetCamera", targetCamera); }
