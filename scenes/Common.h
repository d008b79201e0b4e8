#pragma once
// Pieces every scene is made of: the planet with its sun, night side and buildings, the craft
// with its body, launch point, night light and chase camera, the music, the canvas widgets, and
// the pause screen.
//
// The builders only make objects and components; each scene wires the references between them
// (controllers, joystick, directors), since those differ from scene to scene.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/World.h"
#include "names/Actions.h"
#include "names/GameNames.h"

class MissileWeapon;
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

// ---- small parts of objects

MeshRenderer& mesh(SceneObject& object, const std::string& name, Colour colour = {}, float emissive = 0.0f);
SphereCollider& trigger(SceneObject& object, float radius);
// An empty child at a local position and scale.
SceneObject& child(SceneObject& parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f),
                   glm::vec3 localScale = glm::vec3(1.0f));

// A button operation of a behaviour, bound through a checked handle.
template <class B, class Owner>
std::function<void()> call(B& behaviour, void (Owner::*operation)()) {
  Ref<B> target(behaviour);
  return [target, operation] { ((*target).*operation)(); };
}

// ---- the planet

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

// Short, tall and mid-height buildings scattered over the ground when the scene starts.
void scatterBuildings(World& world, const Planet& planet);

// The looping tune on the object tagged "Music", at the volume its readers give it.
SceneObject& musicPlayer(World& world);

// ---- the craft

struct CraftLook {
  std::string name = object_names::Player;
  std::string tag = tags::Player;
  std::string bodyName = "planeBody";
  Colour colour{0.95f, 0.95f, 1.0f, 1.0f};
  // A chase camera on a rig behind and above the craft.
  bool camera = true;
  std::string cameraName = "mainCamera";  // after the pause screen's field
  std::string cameraTag = tags::MainCamera;
};

struct Craft {
  SceneObject* root = nullptr;         // rigid body, collider, FauxGravityBody; controllers go here
  SceneObject* body = nullptr;         // carries the visible model; banked by ShipTilt*
  SceneObject* propeller = nullptr;    // PropRotation
  SceneObject* launchPoint = nullptr;  // "launchLoc": ahead of the nose, clear of the collider
  SceneObject* nightLight = nullptr;   // "nightLight": inactive until the night side
  SceneObject* cameraRig = nullptr;    // null without a camera
  SceneObject* camera = nullptr;       // Camera + CameraShake, at local (0, 0, z) on the rig

  Ref<Light> light() const;
  Camera& mainCamera() const;
};

inline constexpr float kCraftColliderRadius = 1.0f;
// Farther ahead than the craft's collider and a missile's together, so no missile starts inside
// the craft that fires it.
inline constexpr float kCraftLaunchDistance = 2.8f;

// The craft set on the shell over `direction` (flight height), nose toward `heading`.
Craft buildCraft(World& world, glm::vec3 direction, glm::vec3 heading, const CraftLook& look = {});

// A spinning propeller at a point of a model whose nose is its +z.
SceneObject& propeller(SceneObject& parent, glm::vec3 at);

// The craft's missiles: the launcher's fire rate, missile, sound and launch speed.
void loadMissiles(MissileWeapon& weapon, const Craft& craft);

// ---- canvas widgets (canvas coordinates: 1920 x 1080, origin bottom left)

namespace anchor {
inline constexpr glm::vec2 middle{0.5f, 0.5f};
inline constexpr glm::vec2 top{0.5f, 1.0f};
inline constexpr glm::vec2 bottom{0.5f, 0.0f};
inline constexpr glm::vec2 left{0.0f, 0.5f};
inline constexpr glm::vec2 right{1.0f, 0.5f};
inline constexpr glm::vec2 topLeft{0.0f, 1.0f};
inline constexpr glm::vec2 topRight{1.0f, 1.0f};
inline constexpr glm::vec2 bottomLeft{0.0f, 0.0f};
inline constexpr glm::vec2 bottomRight{1.0f, 0.0f};
}  // namespace anchor

namespace palette {
inline constexpr Colour panel{0.04f, 0.06f, 0.14f, 0.82f};
inline constexpr Colour menuBlue{0.12f, 0.25f, 0.55f, 0.92f};
inline constexpr Colour backGrey{0.22f, 0.24f, 0.3f, 0.92f};
inline constexpr Colour warningRed{0.7f, 0.18f, 0.15f, 0.92f};
inline constexpr Colour gold{1.0f, 0.85f, 0.35f, 1.0f};
inline constexpr Colour white{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace palette

// A screen-overlay canvas stretched over the screen.
SceneObject& canvas(World& world, const std::string& name = "Canvas", int sortOrder = 0);
// An empty rectangle anchored at one point of its parent.
SceneObject& widget(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot = anchor::middle);
TextLabel& label(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                 glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize = 40.0f,
                 TextAlign align = TextAlign::Centre, Colour colour = {});
// A picture that lets pointers through.
Image& image(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
             glm::vec2 size, Colour colour, const std::string& texture = "", bool rounded = false);
// A control or read-out of the play screen: it grows with the player's controls size out of its
// anchor (a corner's controls out of their corner), with all it holds. Messages over the middle
// and the pause and result screens keep their size (their words grow with the text size).
SceneObject& growing(SceneObject& widget);
template <class Widget>
Widget& growing(Widget& widget) {
  growing(widget.object());
  return widget;
}

// A dark rounded backing for a group of widgets, centred on its parent.
SceneObject& panel(World& world, SceneObject& parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size);
// A rounded button with its caption on a child named name + "Text".
Button& button(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, const std::string& caption, std::function<void()> onClick,
               Colour colour = palette::menuBlue);
// The face of a round touch control `diameter` across: its icon (a character of names/Icons.h)
// on a child named name + "Icon", and under it its word, if any, on name + "Text".
void controlFace(World& world, SceneObject& control, const std::string& name, float diameter, char32_t icon,
                 const std::string& word);
// A round button wearing an icon and a word (empty: the icon alone, centred).
Button& iconButton(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, float diameter, char32_t icon, const std::string& word,
                   std::function<void()> onClick, Colour colour);
// A slider from 0 to 1 (the volumes); `onChange` runs on every move.
Slider& slider(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, std::function<void()> onChange);
Dropdown& dropdown(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, std::vector<std::string> options,
                   std::function<void()> onChange);

// A small "Menu" button in the top left corner that goes back to the title menu, for the scenes
// that have no pause screen.
Button& menuButton(World& world, SceneObject& canvas);

// ---- reading a layout back

// The block a label's text takes, as the painter lays it out: wrapped to the rectangle's width,
// lines 1.15 sizes apart, centred on the rectangle's height. Letters are taken as 0.62 of the
// size wide, a little wider than the UI font's average, so a block is never smaller than drawn.
Rect textBlock(const TextLabel& label, const Rect& rect);
// Takes presses: a button, slider, dropdown or pointer area.
bool pressable(const SceneObject& object);
// What the shown widgets of a tree take on the canvas: controls and pictures whole, labels by
// their text's block. Backdrops over the whole screen take nothing.
std::vector<Rect> shownRects(const SceneObject& root);
// The same, kept between frames for one tree: each widget's rectangle is read again only when its
// place or size or one of its parents' changed, and what it takes only when that or its looks or
// text did. A widget shown, hidden, added or removed reads the whole tree again.
class ShownRects {
 public:
  const std::vector<Rect>& of(const SceneObject& root);

 private:
  struct Widget {
    const SceneObject* object = nullptr;
    Handle handle;  // an object removed and another made in its place is not the same widget
    std::size_t components = 0;
    std::size_t children = 0;
    bool shown = false;
    const RectTransform* place = nullptr;  // none on a canvas: it takes nothing itself
    const Image* picture = nullptr;
    const TextLabel* words = nullptr;
    bool pressable = false;
    // What the rectangle and the block taken were read from.
    glm::vec2 anchorMin{0.0f}, anchorMax{0.0f}, pivot{0.0f}, anchoredPosition{0.0f}, sizeDelta{0.0f};
    bool pictureShown = false, wordsEnabled = false;
    std::string text;
    float fontSize = 0.0f;
    TextAlign align = TextAlign::Centre;
    Rect rect;
    std::optional<Rect> taken;
  };
  void readAll(const SceneObject& object);
  // False when the tree's shape changed from what was kept.
  bool refresh(const SceneObject& object, std::size_t& next, bool parentMoved);
  void readPlace(Widget& widget);
  void readTaken(Widget& widget);

  Handle root_;
  glm::vec2 screen_{0.0f};
  Rect rootRect_;
  float interfaceScale_ = 1.0f;
  std::vector<Widget> widgets_;  // depth first, as the tree is walked
  std::vector<Rect> rects_;
};
bool overlaps(const Rect& a, const Rect& b);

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
PauseManager& buildPauseScreen(World& world, SceneObject& canvas, TextLabel& centerText, Camera& mainCamera);

}  // namespace scenes
