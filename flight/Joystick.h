#pragma once
// The on-screen stick. Sits on the stick's background image, whose first child is the knob;
// pointer presses, drags and releases on the background move the knob and set the stick's
// deflection. At rest the stick falls back to the "Horizontal" and "Vertical" axes, and the knob
// shows them, so steering by keys or a pad moves it as a finger would.

#include "engine/World.h"

class Joystick : public Behaviour {
 public:
  // Binds the pointer handlers of the background and finds the two images.
  void onStart() override;
  // While no finger holds it, the knob stands where the axes point.
  void onFrame() override;

  // Pointer handlers; a press does what a drag does.
  void OnPointerDown(const PointerEvent& event);
  void OnDrag(const PointerEvent& event);
  void OnPointerUp(const PointerEvent& event);

  // Steering: 0.5 to 1.5 in magnitude while deflected sideways, else the "Horizontal" axis.
  float Horizontal() const;
  // Throttle: (0.5, 1.5] upward, [-1, 0) downward, else the "Vertical" axis.
  float Vertical() const;

 private:
  Ref<Image> backgroundImg;
  Ref<Image> joystickImg;
  // x right, z up; at most length 1.
  glm::vec3 inputVector{0.0f};
  bool held_ = false;
  void placeKnob(glm::vec2 deflection);
};
