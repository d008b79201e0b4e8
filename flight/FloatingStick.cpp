#include "flight/FloatingStick.h"

#include <algorithm>

#include "engine/Fields.h"

void FloatingStick::sceneFields(FieldTable& fields) { fields.required("stick", stick); }

void FloatingStick::onStart() {
  home_ = stick->object().getComponent<RectTransform>()->anchoredPosition;
  Ref<PointerHandlers> existing = getComponent<PointerHandlers>();
  PointerHandlers& handlers = existing ? *existing : object().addComponent<PointerHandlers>();
  Ref<FloatingStick> self(*this);
  handlers.onPress = [self](const PointerEvent& event) { self->OnPointerDown(event); };
  handlers.onDrag = [self](const PointerEvent& event) { self->OnDrag(event); };
  handlers.onRelease = [self](const PointerEvent& event) { self->OnPointerUp(event); };
}

void FloatingStick::OnPointerDown(const PointerEvent& event) {
  if (!floating) return;
  RectTransform& place = *stick->object().getComponent<RectTransform>();
  const Rect area = getComponent<RectTransform>()->canvasRect();
  // The stick's centre under the thumb, the whole stick kept on its area.
  const glm::vec2 size = place.sizeDelta;
  const glm::vec2 corner = event.position - glm::vec2(area.x, area.y) - size * 0.5f;
  place.anchoredPosition = glm::clamp(corner, glm::vec2(0.0f),
                                      glm::max(glm::vec2(area.width, area.height) - size, glm::vec2(0.0f)));
  carrying_ = true;
  stick->OnPointerDown(event);
}

void FloatingStick::OnDrag(const PointerEvent& event) {
  if (carrying_) stick->OnDrag(event);
}

void FloatingStick::OnPointerUp(const PointerEvent& event) {
  if (!carrying_) return;
  carrying_ = false;
  stick->OnPointerUp(event);
  stick->object().getComponent<RectTransform>()->anchoredPosition = home_;
}
