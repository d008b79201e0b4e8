#pragma once
// The stick that comes to the thumb: a touch anywhere on its area (the left part of the play
// screen) brings the stick there, centred under the thumb, and the stick steers from that point
// on as if the press had been on it; let go, it goes back to its place. Turned off (the fixed
// stick), the area takes no touches and the stick stays where it is.

#include "engine/World.h"
#include "flight/Joystick.h"

class FloatingStick : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  // The stick it carries: a child of this object, anchored at its lower-left corner.
  Ref<Joystick> stick;
  bool floating = true;

  // Binds the area's pointer handlers (this object's) and keeps the stick's place.
  void onStart() override;

  void OnPointerDown(const PointerEvent& event);
  void OnDrag(const PointerEvent& event);
  void OnPointerUp(const PointerEvent& event);

 private:
  glm::vec2 home_{0.0f};
  bool carrying_ = false;
};
