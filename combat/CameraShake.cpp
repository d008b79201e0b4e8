#include "combat/CameraShake.h"

#include "names/OptionKeys.h"

namespace {
bool clockStopped(const World& world) { return world.clock().timeScale == 0.0f; }
}  // namespace

void CameraShake::onFrame() {
  // With the clock stopped (paused, game over) a request is dropped: the camera stays at rest.
  if (shake && clockStopped(world())) shake = false;
  // The shake clears the request in its first step, so one request starts one shake.
  if (!shake) return;
  const bool reduced = option_keys::isOn(world().settings(), option_keys::reducedShake);
  startSequence(Shake(kDuration, reduced ? kMagnitude * kReducedShare : kMagnitude));
}

Sequence CameraShake::Shake(float duration, float magnitude) {
  shake = false;
  if (running_++ == 0) restPos_ = transform().localPosition;
  float elapsed = 0.0f;
  while (elapsed < duration && !clockStopped(world())) {
    Random& random = world().random();
    float x = random.rangeFloat(-1.0f, 1.0f) * magnitude;
    float y = random.rangeFloat(-1.0f, 1.0f) * magnitude;
    transform().localPosition = {x, y, restPos_.z};
    elapsed += world().clock().deltaTime();
    co_await nextFrame();
  }
  if (--running_ == 0) transform().localPosition = restPos_;
}
