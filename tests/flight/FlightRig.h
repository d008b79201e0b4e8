#pragma once
// A small flight scene for the controller tests: a main camera, the touch joystick on a
// canvas, and a craft with rigid body, collider, night light and the controller under test.

#include <cmath>

#include "TestWorld.h"
#include "flight/Joystick.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "names/GameNames.h"

namespace flightrig {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;

// The stick's background: 400 x 400 with its lower-left corner (and pivot) at (100, 100).
constexpr glm::vec2 kStickCorner{100.0f, 100.0f};
constexpr glm::vec2 kStickSize{400.0f, 400.0f};

// The canvas point for a stick deflection (x, z) in [-1, 1].
inline glm::vec2 stickPoint(float x, float z) {
  return kStickCorner + glm::vec2((x + 1.0f) * 0.5f * kStickSize.x, (z + 1.0f) * 0.5f * kStickSize.y);
}

class StepCounter : public Behaviour {
 public:
  int steps = 0;
  void onPhysicsStep() override { ++steps; }
};

struct Stick {
  SceneObject* background = nullptr;
  SceneObject* knob = nullptr;
  Joystick* joystick = nullptr;
  RectTransform& knobRect() const { return *knob->getComponent<RectTransform>(); }
};

inline Camera& makeMainCamera(World& w) {
  SceneObject& camera = w.createObject("Main Camera");
  camera.setTag(tags::MainCamera);
  return camera.addComponent<Camera>();
}

inline Stick makeStick(TestWorld& t) {
  SceneObject& canvas = t.canvas();
  Stick stick;
  stick.background = &t->createObject("JoystickBackground", &canvas.transform());
  stick.background->addComponent<RectTransform>().place({0.0f, 0.0f}, kStickCorner, kStickSize, {0.0f, 0.0f});
  stick.background->addComponent<Image>();
  stick.joystick = &stick.background->addComponent<Joystick>();
  stick.knob = &t->createObject("JoystickKnob", &stick.background->transform());
  stick.knob->addComponent<RectTransform>().place({0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f});
  stick.knob->addComponent<Image>();
  return stick;
}

template <class Controller>
struct Craft {
  SceneObject* object = nullptr;
  RigidBody* rb = nullptr;
  Controller* controller = nullptr;
  SceneObject* light = nullptr;
  glm::vec3 forward() const { return object->transform().forward(); }
  // Heading about world up, in degrees in (-180, 180], right positive.
  float heading() const {
    glm::vec3 f = forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
};

template <class Controller>
Craft<Controller> makeCraft(World& w, glm::vec3 position = glm::vec3(0.0f)) {
  SceneObject& object = w.createObject("Craft");
  object.setTag(tags::Player);
  object.transform().setPosition(position);
  RigidBody& rb = object.addComponent<RigidBody>();
  object.addComponent<SphereCollider>().radius = 1.0f;
  Controller& controller = object.addComponent<Controller>();
  SceneObject& light = w.createObject("NightLight", &object.transform());
  controller.nightLight = light.addComponent<Light>();
  light.setActive(false);
  return {&object, &rb, &controller, &light};
}

// Heading change of a forward vector relative to +z, wrapped to (-180, 180].
inline float wrapped(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w > 180.0f) w -= 360.0f;
  if (w <= -180.0f) w += 360.0f;
  return w;
}

}  // namespace flightrig
