#pragma once
// Pieces every scene is made of: the planet with its sun and night side, the craft with its body,
// launch point, night light and chase camera, the canvas widgets, and the pause screen.
//
// The builders only make objects and components; each scene wires the references between them
// (controllers, joystick, directors), since those differ from scene to scene.

#include <functional>
#include <string>

#include "engine/World.h"

class PauseManager;

namespace scenes {

// The visible ground, and the flight shell: the radius of the planet's gravity sphere, so a body
// set on the surface flies at this height.
inline constexpr float kSurfaceRadius = 45.0f;
inline constexpr float kShellRadius = 50.0f;

// Toward the middle of the night side, from the planet's centre. The sun shines along it, so the
// half of the planet facing away from it is the day side.
glm::vec3 nightDirection();

// A unit direction on the planet and a heading: the pose of a body at that radius, up away from
// the centre and nose along the heading (projected onto the tangent plane).
glm::quat surfaceRotation(glm::vec3 direction, glm::vec3 heading);

struct Planet {
  SceneObject* root = nullptr;      // "Planet": FauxGravityAttractor, gravity sphere at the shell
  SceneObject* surface = nullptr;   // "PlanetGeometry": the ground mesh and its collider
  SceneObject* darkSide = nullptr;  // "darkSide": trigger over the night side
  SceneObject* sun = nullptr;       // "Sun": directional light shining toward the night side
  // Parent of scattered buildings and disasters (turns with the planet).
  SceneObject* structures = nullptr;
};

// The planet at the origin. With `spin` it turns slowly (Planetspin), carrying its objectives and
// buildings; the night side and the sun stay where they are.
Planet buildPlanet(World& world, bool spin = true);

struct CraftLook {
  std::string name = "Player";
  std::string tag = "Player";
  std::string bodyName = "planeBody";
  Colour colour{0.95f, 0.95f, 1.0f, 1.0f};
  // A chase camera on a rig behind and above the craft.
  bool camera = true;
  std::string cameraName = "MainCamera";
  std::string cameraTag = "MainCamera";
  // Set on the shell every physics step (flight height) rather than pulled by force.
  bool placeOnSurface = true;
};

struct Craft {
  SceneObject* root = nullptr;         // rigid body, collider, FauxGravityBody; controllers go here
  SceneObject* body = nullptr;         // the visible model, banked by ShipTilt*
  SceneObject* propeller = nullptr;    // PropRotation
  SceneObject* launchPoint = nullptr;  // "launchLoc": ahead of the nose, clear of the collider
  SceneObject* nightLight = nullptr;   // "nightLight": inactive until the night side
  SceneObject* cameraRig = nullptr;    // null without a camera
  SceneObject* camera = nullptr;       // Camera + CameraShake, at local (0, 0, z) on the rig
};

inline constexpr float kCraftColliderRadius = 1.0f;
inline constexpr float kCraftLaunchDistance = 2.4f;

// The craft on the shell over `direction`, nose toward `heading`.
Craft buildCraft(World& world, glm::vec3 direction, glm::vec3 heading, const CraftLook& look = {});

// ---- canvas widgets (canvas coordinates: 1920 x 1080, origin bottom left)

// A screen-overlay canvas stretched over the screen.
SceneObject& canvas(World& world, const std::string& name = "Canvas", int sortOrder = 0);
// An empty rectangle anchored at one point of its parent.
SceneObject& widget(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
TextLabel& label(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                 glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize = 40.0f,
                 TextAlign align = TextAlign::Centre, Colour colour = {});
// A picture that lets pointers through.
Image& image(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
             glm::vec2 size, Colour colour, const std::string& texture = "", bool rounded = false);
// A rounded button with its caption on a child named name + "Text".
Button& button(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, const std::string& caption, std::function<void()> onClick,
               Colour colour = {0.15f, 0.3f, 0.6f, 0.9f});

struct Gauge {
  SceneObject* track = nullptr;  // the dark background, shown and hidden as a whole
  Image* fill = nullptr;         // the fill, on a child of the track
};
Gauge gauge(World& world, SceneObject& parent, const std::string& trackName, const std::string& fillName,
            glm::vec2 anchor, glm::vec2 position, glm::vec2 size, Colour colour,
            Image::Fill fill = Image::Fill::Horizontal);

// ---- the pause screen

// PauseManager on its own object "PauseManager", with every button it shows on `canvas`, each named
// after its field ("pauseButton", "resumeButton", "restartButton", "exitToMenuButton",
// "exitYesButton", "exitNoButton", "restartYesButton", "restartNoButton"). `centerText` is the
// play screen's middle label (shared with the director, whose game-over text it shows);
// `CanvasObject` is the whole play overlay.
PauseManager& buildPauseScreen(World& world, SceneObject& canvas, TextLabel& centerText, Camera& mainCamera,
                               float transitionDuration = 1.0f);

}  // namespace scenes
