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
  const RectTransform& areaPlace = *getComponent<RectTransform>();
  const Rect area = areaPlace.canvasRect();
  // The stick's centre under the thumb, so a landing steers nowhere (any deflection at all turns
  // by half). Only the screen's edge holds the whole stick back: held to its area, a thumb on the
  // area's upper or inner band would land off the centre and turn at once. Worked out in the
  // area's own units (the controls size may have grown both).
  Rect screen = area;
  if (Transform* parent = transform().parent())
    if (Ref<RectTransform> parentRect = parent->object().getComponent<RectTransform>())
      screen = parentRect->canvasRect();
  const float scale = areaPlace.contentScale();
  const glm::vec2 size = place.sizeDelta;
  const glm::vec2 origin{area.x, area.y};
  const glm::vec2 lowest = (glm::vec2(screen.x, screen.y) - origin) / scale;
  const glm::vec2 highest =
      (glm::vec2(screen.x + screen.width, screen.y + screen.height) - origin) / scale - size;
  const glm::vec2 corner = (event.position - origin) / scale - size * 0.5f;
  place.anchoredPosition = glm::clamp(corner, lowest, glm::max(highest, lowest));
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
