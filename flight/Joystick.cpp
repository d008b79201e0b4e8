/*
 * Turns pointer events on a background image into a deflection that other code polls through
 * Horizontal() and Vertical(). onStart binds the handlers; a press or drag stores the deflection
 * and moves the knob, and a release zeroes both. While nothing is held, onFrame moves only the
 * knob, so the stored deflection stays zero and the getters fall back to the input axes.
 */
#include "flight/Joystick.h"

namespace {

// Sideways and upward deflections never start from zero.
constexpr float kOffset = 0.5f;
// The knob travels at most a third of the background's size from its anchor.
constexpr float kKnobTravel = 3.0f;

}  // namespace

void Joystick::onStart() {
  backgroundImg = getComponent<Image>();
  if (transform().childCount() > 0) joystickImg = transform().child(0).object().getComponent<Image>();

  Ref<PointerHandlers> existing = getComponent<PointerHandlers>();
  // An existing handler component is reused, but its three callbacks are replaced.
  PointerHandlers& handlers = existing ? *existing : object().addComponent<PointerHandlers>();
  Ref<Joystick> self(*this);
  handlers.onPress = [self](const PointerEvent& event) { self->OnPointerDown(event); };
  handlers.onDrag = [self](const PointerEvent& event) { self->OnDrag(event); };
  handlers.onRelease = [self](const PointerEvent& event) { self->OnPointerUp(event); };
}

void Joystick::OnPointerDown(const PointerEvent& event) {
  held_ = true;
  OnDrag(event);
}

void Joystick::onFrame() {
  if (held_ || !backgroundImg || !joystickImg) return;
  glm::vec2 axes{world().input().getAxis("Horizontal"), world().input().getAxis("Vertical")};
  // Keeps diagonals on the circle: (1, 1) becomes about (0.71, 0.71).
  if (glm::length(axes) > 1.0f) axes = glm::normalize(axes);
  placeKnob(axes);
}

void Joystick::placeKnob(glm::vec2 deflection) {
  glm::vec2 size = backgroundImg->object().getComponent<RectTransform>()->sizeDelta;
  // A full deflection on a background 300 wide moves the knob 100.
  joystickImg->object().getComponent<RectTransform>()->anchoredPosition = deflection * size / kKnobTravel;
}

void Joystick::OnDrag(const PointerEvent& event) {
  RectTransform& background = *backgroundImg->object().getComponent<RectTransform>();
  glm::vec2 size = background.sizeDelta;
  // A rectangle without area maps no point.
  if (size.x == 0.0f || size.y == 0.0f) return;

  glm::vec2 local = background.screenPointToLocal(event.position);
  float u = local.x / size.x;
  float v = local.y / size.y;
  // Maps 0 to 1 across the rectangle onto -1 to 1, so u = 0.75 gives 0.5.
  inputVector = glm::vec3(2.0f * u - 1.0f, 0.0f, 2.0f * v - 1.0f);
  if (glm::length(inputVector) > 1.0f) inputVector = glm::normalize(inputVector);

  placeKnob({inputVector.x, inputVector.z});
}

void Joystick::OnPointerUp(const PointerEvent& /*event*/) {
  held_ = false;
  inputVector = glm::vec3(0.0f);
  placeKnob(glm::vec2(0.0f));
}

// A deflection of 0.2 reads 0.7 and -0.2 reads -0.7; exactly 0 reads the axis, even while held.
float Joystick::Horizontal() const {
  float x = inputVector.x;
  if (x < 0.0f) return x - kOffset;
  if (x > 0.0f) return x + kOffset;
  return world().input().getAxis("Horizontal");
}

float Joystick::Vertical() const {
  float z = inputVector.z;
  // Only the upward side is offset: 0.2 reads 0.7, but -0.2 stays -0.2.
  if (z > 0.0f) return z + kOffset;
  if (z < 0.0f) return z;
  return world().input().getAxis("Vertical");
}
