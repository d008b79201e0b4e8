#include "combat/CameraShake.h"

void CameraShake::onFrame() {
  // The shake clears the request in its first step, so one request starts one shake.
  if (shake) startSequence(Shake(kDuration, kMagnitude));
}

Sequence CameraShake::Shake(float duration, float magnitude) {
  shake = false;
  // A shake started during another one takes the displaced position as its rest point.
  glm::vec3 originalPos = transform().localPosition;
  float elapsed = 0.0f;
  while (elapsed < duration) {
    Random& random = world().random();
    float x = random.rangeFloat(-1.0f, 1.0f) * magnitude;
    float y = random.rangeFloat(-1.0f, 1.0f) * magnitude;
    transform().localPosition = {x, y, originalPos.z};
    // At time scale 0 this stays put, so the camera keeps jumping until the clock runs again.
    elapsed += world().clock().deltaTime();
    co_await nextFrame();
  }
  transform().localPosition = originalPos;
}
