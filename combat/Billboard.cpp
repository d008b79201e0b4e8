#include "combat/Billboard.h"

namespace {
// The markers lean their up axis toward world down.
constexpr glm::vec3 kDown{0.0f, -1.0f, 0.0f};
}  // namespace

void Billboard::onLateFrame() { transform().lookAt(world().mainCamera()->transform().position(), kDown); }

void SplitBillboard::onLateFrame() { transform().lookAt(targetCamera->transform().position(), kDown); }

void targetBillboard::onStart() { target = world().findWithTag("Player"); }

void targetBillboard::onFrame() {
  glm::vec3 point = transform().position();
  point.z = target->transform().position().z;
  transform().lookAt(point, math::kUp);
}
