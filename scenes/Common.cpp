#include "scenes/Common.h"

#include "combat/CameraShake.h"
#include "flight/AmbientMotion.h"
#include "gravity/FauxGravity.h"
#include "menu/PauseManager.h"

namespace scenes {

namespace {

// The night side's volume: a sphere off-centre toward the night, large enough to cover the night
// half of the flight shell and the enemies' heights above it.
constexpr float kDarkSideOffset = 75.0f;
constexpr float kDarkSideRadius = 78.0f;

constexpr glm::vec3 kCameraRigOffset{0.0f, 2.2f, 0.0f};
constexpr float kCameraRigPitch = 12.0f;  // degrees, nose down
constexpr float kCameraDistance = 9.0f;

MeshRenderer& mesh(SceneObject& object, const std::string& name, Colour colour = {}, float emissive = 0.0f) {
  auto& renderer = object.addComponent<MeshRenderer>();
  renderer.mesh = name;
  renderer.colour = colour;
  renderer.emissive = emissive;
  return renderer;
}

}  // namespace

glm::vec3 nightDirection() { return glm::normalize(glm::vec3(-0.3f, -0.2f, -1.0f)); }

glm::quat surfaceRotation(glm::vec3 direction, glm::vec3 heading) {
  glm::vec3 up = math::normalizeSafe(direction);
  glm::vec3 forward = math::normalizeSafe(heading - up * glm::dot(heading, up));
  if (glm::length(forward) == 0.0f) forward = math::normalizeSafe(glm::cross(up, math::kRight));
  return math::lookRotation(forward, up);
}

Planet buildPlanet(World& world, bool spin) {
  Planet planet;
  SceneObject& root = world.createObject("Planet");
  root.addComponent<SphereCollider>().radius = kShellRadius;
  root.addComponent<FauxGravityAttractor>();
  if (spin) root.addComponent<Planetspin>();
  planet.root = &root;

  SceneObject& surface = world.createObject("PlanetGeometry", &root.transform());
  surface.setTag("PlanetGeometry");
  surface.transform().localScale = glm::vec3(kSurfaceRadius);
  mesh(surface, "planet");
  // Radius 1 at the surface's scale: the ground itself.
  surface.addComponent<SphereCollider>().radius = 1.0f;
  planet.surface = &surface;

  SceneObject& structures = world.createObject("Structures", &root.transform());
  planet.structures = &structures;

  SceneObject& dark = world.createObject("darkSide");
  dark.setTag("darkSide");
  dark.transform().setPosition(nightDirection() * kDarkSideOffset);
  auto& volume = dark.addComponent<SphereCollider>();
  volume.radius = kDarkSideRadius;
  volume.isTrigger = true;
  planet.darkSide = &dark;

  SceneObject& sun = world.createObject("Sun");
  sun.transform().setRotation(math::lookRotation(nightDirection(), math::kUp));
  auto& light = sun.addComponent<Light>();
  light.type = Light::Type::Directional;
  light.colour = {1.0f, 0.95f, 0.85f, 1.0f};
  planet.sun = &sun;
  return planet;
}

Craft buildCraft(World& world, glm::vec3 direction, glm::vec3 heading, const CraftLook& look) {
  Craft craft;
  SceneObject& root = world.createObject(look.name);
  root.setTag(look.tag);
  root.transform().setPosition(math::normalizeSafe(direction) * kShellRadius);
  root.transform().setRotation(surfaceRotation(direction, heading));
  auto& rb = root.addComponent<RigidBody>();
  // Set on the shell by code every step: nothing for the integrator to do.
  rb.isKinematic = look.placeOnSurface;
  root.addComponent<SphereCollider>().radius = kCraftColliderRadius;
  root.addComponent<FauxGravityBody>().placeOnSurface = look.placeOnSurface;
  craft.root = &root;

  SceneObject& body = world.createObject(look.bodyName, &root.transform());
  mesh(body, "craft", look.colour);
  craft.body = &body;

  SceneObject& propeller = world.createObject("Propeller", &body.transform());
  propeller.transform().localPosition = {0.0f, 0.0f, 1.05f};
  mesh(propeller, "propeller");
  propeller.addComponent<PropRotation>();
  craft.propeller = &propeller;

  SceneObject& launch = world.createObject("launchLoc", &root.transform());
  launch.transform().localPosition = {0.0f, 0.0f, kCraftLaunchDistance};
  craft.launchPoint = &launch;

  SceneObject& lamp = world.createObject("nightLight", &root.transform());
  lamp.transform().localPosition = {0.0f, 0.4f, 1.6f};
  auto& light = lamp.addComponent<Light>();
  light.colour = {1.0f, 0.9f, 0.6f, 1.0f};
  light.intensity = 1.5f;
  light.range = 14.0f;
  lamp.setActive(false);
  craft.nightLight = &lamp;

  if (look.camera) {
    SceneObject& rig = world.createObject("cameraRig", &root.transform());
    rig.transform().localPosition = kCameraRigOffset;
    rig.transform().localRotation = math::euler(kCameraRigPitch, 0.0f, 0.0f);
    craft.cameraRig = &rig;
    // The shake replaces local x and y, so the camera sits on the rig's axis.
    SceneObject& camera = world.createObject(look.cameraName, &rig.transform());
    camera.setTag(look.cameraTag);
    camera.transform().localPosition = {0.0f, 0.0f, -kCameraDistance};
    camera.addComponent<Camera>().fieldOfView = 60.0f;
    camera.addComponent<CameraShake>();
    craft.camera = &camera;
  }
  return craft;
}

// ---- widgets

SceneObject& canvas(World& world, const std::string& name, int sortOrder) {
  SceneObject& object = world.createObject(name);
  object.addComponent<Canvas>().sortOrder = sortOrder;
  object.addComponent<RectTransform>().stretch();
  return object;
}

SceneObject& widget(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot) {
  SceneObject& object = world.createObject(name, &parent.transform());
  object.addComponent<RectTransform>().place(anchor, position, size, pivot);
  return object;
}

TextLabel& label(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                 glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize, TextAlign align,
                 Colour colour) {
  SceneObject& object = widget(world, parent, name, anchor, position, size);
  auto& label = object.addComponent<TextLabel>();
  label.text = text;
  label.fontSize = fontSize;
  label.align = align;
  label.colour = colour;
  return label;
}

Image& image(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
             glm::vec2 size, Colour colour, const std::string& texture, bool rounded) {
  SceneObject& object = widget(world, parent, name, anchor, position, size);
  auto& picture = object.addComponent<Image>();
  picture.colour = colour;
  picture.texture = texture;
  picture.rounded = rounded;
  picture.raycastTarget = false;
  return picture;
}

Button& button(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, const std::string& caption, std::function<void()> onClick,
               Colour colour) {
  SceneObject& object = widget(world, parent, name, anchor, position, size);
  auto& face = object.addComponent<Image>();
  face.colour = colour;
  face.rounded = true;
  auto& pressable = object.addComponent<Button>();
  if (onClick) pressable.addOnClick(std::move(onClick));
  SceneObject& text = widget(world, object, name + "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
  auto& words = text.addComponent<TextLabel>();
  words.text = caption;
  words.fontSize = std::min(44.0f, size.y * 0.45f);
  return pressable;
}

Gauge gauge(World& world, SceneObject& parent, const std::string& trackName, const std::string& fillName,
            glm::vec2 anchor, glm::vec2 position, glm::vec2 size, Colour colour, Image::Fill fill) {
  Gauge gauge;
  SceneObject& track = widget(world, parent, trackName, anchor, position, size);
  auto& back = track.addComponent<Image>();
  back.colour = {0.05f, 0.07f, 0.12f, 0.7f};
  back.rounded = fill == Image::Fill::Radial;
  back.raycastTarget = false;
  gauge.track = &track;

  SceneObject& bar = world.createObject(fillName, &track.transform());
  bar.addComponent<RectTransform>().stretch();
  auto& front = bar.addComponent<Image>();
  front.colour = colour;
  front.fill = fill;
  front.rounded = back.rounded;
  front.raycastTarget = false;
  gauge.fill = &front;
  return gauge;
}

// ---- pause screen

PauseManager& buildPauseScreen(World& world, SceneObject& canvasObject, TextLabel& centerText,
                               Camera& mainCamera, float transitionDuration) {
  SceneObject& holder = world.createObject("PauseManager");
  auto& pause = holder.addComponent<PauseManager>();
  Ref<PauseManager> screen(pause);
  auto bind = [screen](void (PauseManager::*operation)()) {
    return [screen, operation] { ((*screen).*operation)(); };
  };

  const Colour menuBlue{0.12f, 0.25f, 0.55f, 0.92f};
  const Colour yesRed{0.7f, 0.18f, 0.15f, 0.92f};
  const glm::vec2 middle{0.5f, 0.5f};
  const glm::vec2 wide{420.0f, 110.0f};

  pause.pauseButton = Ref<SceneObject>(
      button(world, canvasObject, "pauseButton", {1.0f, 1.0f}, {-90.0f, -90.0f}, {110.0f, 110.0f}, "II",
             bind(&PauseManager::pauseButtonFunction), {0.1f, 0.1f, 0.15f, 0.75f})
          .object());
  pause.resumeButton =
      Ref<SceneObject>(button(world, canvasObject, "resumeButton", middle, {0.0f, -60.0f}, wide, "Resume",
                              bind(&PauseManager::resumeButtonFunction), menuBlue)
                           .object());
  pause.restartButton =
      Ref<SceneObject>(button(world, canvasObject, "restartButton", middle, {0.0f, -190.0f}, wide, "Restart",
                              bind(&PauseManager::restartButtonFunction), menuBlue)
                           .object());
  pause.exitToMenuButton =
      Ref<SceneObject>(button(world, canvasObject, "exitToMenuButton", middle, {0.0f, -320.0f}, wide,
                              "Exit to Menu", bind(&PauseManager::exitButtonFunction), menuBlue)
                           .object());
  pause.exitYesButton =
      Ref<SceneObject>(button(world, canvasObject, "exitYesButton", middle, {-230.0f, -190.0f},
                              {400.0f, 110.0f}, "Yes", bind(&PauseManager::exitYesButtonFunction), yesRed)
                           .object());
  pause.exitNoButton =
      Ref<SceneObject>(button(world, canvasObject, "exitNoButton", middle, {230.0f, -190.0f},
                              {400.0f, 110.0f}, "No", bind(&PauseManager::exitNoButtonFunction), menuBlue)
                           .object());
  pause.restartYesButton = Ref<SceneObject>(button(world, canvasObject, "restartYesButton", middle,
                                                   {-230.0f, -320.0f}, {400.0f, 110.0f}, "Restart: Yes",
                                                   bind(&PauseManager::restartYesButtonFunction), yesRed)
                                                .object());
  pause.restartNoButton = Ref<SceneObject>(button(world, canvasObject, "restartNoButton", middle,
                                                  {230.0f, -320.0f}, {400.0f, 110.0f}, "Restart: No",
                                                  bind(&PauseManager::restartNoButtonFunction), menuBlue)
                                               .object());

  pause.centerText = Ref<TextLabel>(centerText);
  pause.CenterText = Ref<SceneObject>(centerText.object());
  pause.CanvasObject = Ref<SceneObject>(canvasObject);
  pause.mainCamera = Ref<Camera>(mainCamera);
  pause.transitionDuration = transitionDuration;
  return pause;
}

}  // namespace scenes
