/*
 * Fills a world with a fixed scene around a planet centred on the origin, for drawing and for
 * tests that count what is in it. build() makes the planet, night volume and sun first, then the
 * craft with the camera placed from it, then the other flying and standing objects, and the HUD
 * last. flyer() and standing() turn objects to suit the sphere, while widget() makes the rectangle
 * that image() and label() add to. CanvasTest.cpp relies on names, mesh names, sizes and counts
 * here, so changing them changes its expectations.
 */
#pragma once
// A small combat-like world to look at: the planet with its night side, the craft seen from
// behind, enemies, missiles, an explosion, buildings, objectives and a phone-style HUD.

#include <cmath>
#include <string>

#include "engine/World.h"

namespace demo {

// The direction may have any length except zero, which cannot be normalised.
inline glm::vec3 onShell(glm::vec3 direction, float radius) { return glm::normalize(direction) * radius; }

// Object at a point of the sphere, up away from the centre, nose toward `heading`.
inline SceneObject& flyer(World& w, const std::string& name, const std::string& mesh, glm::vec3 position,
                          glm::vec3 heading, Colour colour, float scale = 1.0f) {
  SceneObject& object = w.createObject(name);
  glm::vec3 up = glm::normalize(position);
  // Takes the upward part out of the heading so that the nose lies level with the ground below. At
  // (0, 50, 0) a heading of (0, 1, 1) becomes (0, 0, 1). A heading straight up or down would leave
  // a zero vector, so callers must not pass one, nor a position at the centre.
  glm::vec3 forward = glm::normalize(heading - up * glm::dot(heading, up));
  object.transform().setPosition(position);
  object.transform().setRotation(math::lookRotation(forward, up));
  object.transform().localScale = glm::vec3(scale);
  auto& renderer = object.addComponent<MeshRenderer>();
  renderer.mesh = mesh;
  renderer.colour = colour;
  return object;
}

// Stands on the planet with its forward axis into the centre, as the scatterers place them.
inline SceneObject& standing(World& w, const std::string& name, const std::string& mesh, glm::vec3 direction,
                             float radius, Colour colour, float scale = 1.0f) {
  SceneObject& object = w.createObject(name);
  object.transform().setPosition(onShell(direction, radius));
  // Position comes first, because lookAt works out the direction from where the object stands now.
  object.transform().lookAt(glm::vec3(0.0f));
  object.transform().localScale = glm::vec3(scale);
  auto& renderer = object.addComponent<MeshRenderer>();
  renderer.mesh = mesh;
  renderer.colour = colour;
  return object;
}

inline SceneObject& widget(World& w, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                           glm::vec2 position, glm::vec2 size) {
  SceneObject& object = w.createObject(name, &parent.transform());
  // The position is an offset from the anchor in canvas units, so widgets anchored to the right or
  // top use negative offsets to stay on screen.
  object.addComponent<RectTransform>().place(anchor, position, size);
  return object;
}

inline Image& image(SceneObject& object, Colour colour, bool rounded = true) {
  auto& img = object.addComponent<Image>();
  img.colour = colour;
  img.rounded = rounded;
  return img;
}

inline TextLabel& label(SceneObject& object, const std::string& text, float size,
                        TextAlign align = TextAlign::Centre, Colour colour = {}) {
  auto& l = object.addComponent<TextLabel>();
  l.text = text;
  l.fontSize = size;
  l.align = align;
  l.colour = colour;
  return l;
}

struct Options {
  int extraEnemies = 0;  // more planes and bullets, for measuring
  bool hud = true;
};

inline void build(World& w, const Options& options = {}) {
  // Planet, its night side and the sun.
  SceneObject& planet = w.createObject("Planet");
  // The collider has radius 50 while the visible ground has 45. The mesh sits on a child object,
  // so its scale of 45 does not touch the collider.
  planet.addComponent<SphereCollider>().radius = 50.0f;
  SceneObject& ground = w.createObject("PlanetGeometry", &planet.transform());
  ground.transform().localScale = glm::vec3(45.0f);
  ground.addComponent<MeshRenderer>().mesh = "planet";
  SceneObject& dark = w.createObject("DarkSide");
  dark.setTag("darkSide");
  // The sphere reaches from z = -153 to z = 3. At distance 50 from the planet's centre a point is
  // inside it once z is below about -13.6, so the craft, at z of about 2.5, starts in daylight,
  // while the first enemy, at z of about -16.9, is already in the dark.
  dark.transform().setPosition({0.0f, 0.0f, -75.0f});
  auto& darkVolume = dark.addComponent<SphereCollider>();
  darkVolume.radius = 78.0f;
  darkVolume.isTrigger = true;
  SceneObject& sun = w.createObject("Sun");
  sun.transform().setRotation(math::lookRotation({0.2f, -0.3f, -1.0f}));
  auto& sunLight = sun.addComponent<Light>();
  sunLight.type = Light::Type::Directional;
  sunLight.colour = {1.0f, 0.95f, 0.85f, 1.0f};

  // The craft, high over the day side near dusk, heading toward the night.
  glm::vec3 craftAt = onShell({0.15f, 1.0f, 0.05f}, 50.0f);
  glm::vec3 heading{0.0f, 0.0f, -1.0f};
  SceneObject& craft = flyer(w, "Player", "craft", craftAt, heading, {0.95f, 0.95f, 1.0f, 1.0f});
  craft.setTag("Player");
  // A child of the craft, so it moves and turns with it. The offset of 1.05 along local z puts it
  // at the nose.
  SceneObject& prop = w.createObject("Propeller", &craft.transform());
  prop.transform().localPosition = {0.0f, 0.0f, 1.05f};
  prop.addComponent<MeshRenderer>().mesh = "propeller";
  SceneObject& nightLight = w.createObject("NightLight", &craft.transform());
  nightLight.transform().localPosition = {0.0f, 0.3f, 1.5f};
  // The type is left at its default, unlike the sun's. Being on a child object, the lamp can be
  // switched off without hiding the craft.
  auto& lamp = nightLight.addComponent<Light>();
  lamp.colour = {1.0f, 0.9f, 0.6f, 1.0f};
  lamp.range = 12.0f;
  lamp.intensity = 1.5f;

  SceneObject& camera = w.createObject("Main Camera");
  camera.setTag("MainCamera");
  glm::vec3 up = glm::normalize(craftAt), forward = craft.transform().forward();
  // The camera sits 8 behind the craft and 2.6 above it, using the craft's own axes. It looks at a
  // point 6 ahead of the craft, so it tilts down 2.6 over 14 units, about 10.5 degrees. The
  // position must be set first because the rotation reads it back.
  camera.transform().setPosition(craftAt + up * 2.6f - forward * 8.0f);
  camera.transform().setRotation(
      math::lookRotation(glm::normalize(craftAt + forward * 6.0f - camera.transform().position()), up));
  camera.addComponent<Camera>().fieldOfView = 60.0f;

  // Enemies ahead, one of them already exploding, a missile on its way with a trail.
  const glm::vec3 enemyDirections[] = {
      {0.2f, 1.0f, -0.35f}, {-0.25f, 1.0f, -0.5f}, {0.45f, 1.0f, -0.6f}, {0.0f, 1.0f, -0.8f}};
  int index = 0;
  for (glm::vec3 d : enemyDirections) {
    // Names run from Enemy(0) to Enemy(3), and tests look one up by name. The heading has positive
    // z, against the craft's, so the planes come toward it.
    SceneObject& enemy = flyer(w, "Enemy(" + std::to_string(index++) + ")", "enemy", onShell(d, 52.0f),
                               glm::vec3(0.3f, 0.0f, 1.0f), {0.9f, 0.2f, 0.15f, 1.0f}, 1.1f);
    enemy.setTag("Enemy");
  }
  for (int i = 0; i < options.extraEnemies; ++i) {
    // Angle and distance depend only on i, so each run places the extras alike. fmod keeps its
    // result below 1, so r stays between 0.15 and 0.95: i = 2 gives 1.236, then 0.236, then r of
    // about 0.34.
    float a = static_cast<float>(i) * 2.399f,
          r = 0.15f + 0.8f * std::fmod(static_cast<float>(i) * 0.618f, 1.0f);
    // Every third one, from i = 0, is a plane and the others are bullets at three times the scale.
    // Heights cycle from 51 to 55. They carry no tag, unlike the four enemies above.
    flyer(w, "Extra", i % 3 ? "bullet" : "enemy",
          onShell({r * std::cos(a), 1.0f, -0.2f - r * std::sin(a)}, 51.0f + (i % 5)),
          glm::vec3(0.0f, 0.0f, 1.0f), {0.9f, 0.3f, 0.2f, 1.0f}, i % 3 ? 3.0f : 1.0f);
  }
  SceneObject& missile = flyer(w, "Shot", "missile", onShell({0.12f, 1.0f, -0.12f}, 50.5f), heading,
                               {1.0f, 1.0f, 1.0f, 1.0f}, 1.2f);
  missile.setTag("Shot");
  flyer(w, "Explosion", "explosion", onShell({-0.1f, 1.0f, -0.42f}, 52.0f), heading, {1.0f, 1.0f, 1.0f, 1.0f},
        2.0f);
  flyer(w, "boostItem", "boostItem", onShell({0.05f, 1.0f, -0.22f}, 50.5f), heading, {1.0f, 1.0f, 1.0f, 1.0f},
        1.2f);
  flyer(w, "healthItem", "healthItem", onShell({-0.18f, 1.0f, -0.25f}, 50.5f), heading,
        {1.0f, 1.0f, 1.0f, 1.0f});

  // Town, objective and disasters on the ground.
  const char* kinds[] = {"buildingShort", "buildingMid", "buildingTall"};
  // 24 buildings over three meshes make 8 of each. The factor on x grows from 0.5 to 0.96, so the
  // ring widens sideways as it goes round: i = 0 gives x = 0.1 + 0.25 * 0.5 = 0.225 and z = -0.45.
  // Radius 45.6 puts their origins just above the visible ground at 45.
  for (int i = 0; i < 24; ++i) {
    float a = static_cast<float>(i) * 0.9f;
    glm::vec3 d{0.1f + 0.25f * std::cos(a) * (0.5f + 0.02f * i), 1.0f, -0.45f + 0.3f * std::sin(a)};
    standing(w, "Building", kinds[i % 3], d, 45.6f, {0.9f, 0.88f, 0.85f, 1.0f}, 1.2f);
  }
  standing(w, "Zone", "zone", {0.35f, 1.0f, -0.3f}, 46.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 3.0f);
  // At radius 50 the target hangs 5 units above the visible ground, unlike the disasters at 45.5.
  standing(w, "Target", "target", {-0.3f, 1.0f, -0.15f}, 50.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 2.0f);
  standing(w, "Fire", "disaster1", {0.5f, 1.0f, -0.1f}, 45.5f, {1.0f, 1.0f, 1.0f, 1.0f}, 1.5f);
  standing(w, "Storm", "disaster2", {-0.55f, 1.0f, -0.45f}, 45.5f, {1.0f, 1.0f, 1.0f, 1.0f}, 1.5f);
  standing(w, "Volcano", "disaster3", {0.05f, 1.0f, -1.0f}, 45.5f, {1.0f, 1.0f, 1.0f, 1.0f}, 2.0f);
  SceneObject& beacon =
      standing(w, "Beacon", "marker", {0.0f, 1.0f, -1.2f}, 52.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 1.5f);
  // Besides NightLight this is the only other light that is not the sun.
  auto& glow = beacon.addComponent<Light>();
  glow.colour = {1.0f, 0.5f, 0.2f, 1.0f};
  glow.range = 10.0f;

  // The HUD comes last, so leaving it out changes nothing in the scene built so far.
  if (!options.hud) return;
  SceneObject& hud = w.createObject("Canvas");
  hud.addComponent<Canvas>();
  // Stretched over the whole screen, so that the anchors of its children refer to the screen's
  // corners and edges.
  hud.addComponent<RectTransform>().stretch();

  SceneObject& stick = widget(w, hud, "Joystick", {0.0f, 0.0f}, {240.0f, 240.0f}, {300.0f, 300.0f});
  image(stick, {1.0f, 1.0f, 1.0f, 0.22f});
  // A child of the stick, anchored to its middle. The offset (40, 30) is 50 units long, well
  // within the stick's half width of 150, and shows the stick pushed up and to the right.
  SceneObject& knob = widget(w, stick, "Knob", {0.5f, 0.5f}, {40.0f, 30.0f}, {130.0f, 130.0f});
  image(knob, {1.0f, 1.0f, 1.0f, 0.85f});

  SceneObject& fire = widget(w, hud, "FireButton", {1.0f, 0.0f}, {-220.0f, 220.0f}, {200.0f, 200.0f});
  image(fire, {0.95f, 0.25f, 0.2f, 0.9f});
  fire.addComponent<Button>();
  label(widget(w, fire, "FireText", {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 80.0f}), "FIRE", 44.0f);
  SceneObject& boost = widget(w, hud, "BoostButton", {1.0f, 0.0f}, {-430.0f, 150.0f}, {140.0f, 140.0f});
  image(boost, {0.2f, 0.6f, 1.0f, 0.9f});
  boost.addComponent<Button>();
  label(widget(w, boost, "BoostText", {0.5f, 0.5f}, {0.0f, 0.0f}, {140.0f, 60.0f}), "BOOST", 30.0f);
  SceneObject& flip = widget(w, hud, "FlipButton", {1.0f, 0.0f}, {-220.0f, 430.0f}, {140.0f, 140.0f});
  image(flip, {0.3f, 0.85f, 0.4f, 0.9f});
  // Not interactable, so that the disabled state of a button can be seen next to the two enabled
  // ones.
  flip.addComponent<Button>().interactable = false;
  label(widget(w, flip, "FlipText", {0.5f, 0.5f}, {0.0f, 0.0f}, {140.0f, 60.0f}), "FLIP", 30.0f);

  label(widget(w, hud, "Score", {0.0f, 1.0f}, {260.0f, -60.0f}, {480.0f, 80.0f}), "Score: 12", 56.0f,
        TextAlign::Left);
  // The newline forces two lines, whatever the width of the label.
  label(widget(w, hud, "Centre", {0.5f, 0.5f}, {0.0f, 200.0f}, {900.0f, 160.0f}), "Wave 2\nCapture the zone!",
        64.0f, TextAlign::Centre, {1.0f, 0.92f, 0.4f, 1.0f});

  SceneObject& boostTrack = widget(w, hud, "BoostTrack", {0.0f, 1.0f}, {260.0f, -130.0f}, {440.0f, 34.0f});
  Image& gauge = image(boostTrack, {0.3f, 0.8f, 1.0f, 1.0f});
  // The fill mode is chosen along with the amount: horizontal for the two bars, radial for the
  // capture ring.
  gauge.fill = Image::Fill::Horizontal;
  gauge.setFillAmount(0.62f);
  SceneObject& health = widget(w, hud, "Health", {0.0f, 1.0f}, {260.0f, -180.0f}, {440.0f, 34.0f});
  Image& bar = image(health, {0.35f, 0.95f, 0.4f, 1.0f});
  bar.fill = Image::Fill::Horizontal;
  bar.setFillAmount(0.8f);
  SceneObject& capture = widget(w, hud, "CaptureProgress", {0.5f, 1.0f}, {0.0f, -120.0f}, {120.0f, 120.0f});
  Image& ring = image(capture, {1.0f, 0.8f, 0.2f, 0.95f});
  ring.fill = Image::Fill::Radial;
  ring.setFillAmount(0.4f);

  const char* keys[] = {"key_A", "key_D", "key_E", "key_W", "key_K"};
  for (int i = 0; i < 5; ++i) {
    // The slots stand 130 apart at -260, -130, 0, 130 and 260, so the row is centred on the
    // screen. At 110 wide they leave gaps of 20.
    SceneObject& slot = widget(w, hud, "Slot", {0.5f, 0.0f}, {-260.0f + 130.0f * i, 90.0f}, {110.0f, 110.0f});
    image(slot, {1.0f, 1.0f, 1.0f, 1.0f}, false).texture = keys[i];
  }

  SceneObject& panel = widget(w, hud, "Settings", {1.0f, 1.0f}, {-260.0f, -190.0f}, {440.0f, 300.0f});
  image(panel, {0.08f, 0.1f, 0.2f, 0.75f});
  label(widget(w, panel, "MusicLabel", {0.5f, 1.0f}, {0.0f, -40.0f}, {400.0f, 50.0f}), "Music volume", 32.0f,
        TextAlign::Left);
  SceneObject& slider = widget(w, panel, "MusicSlider", {0.5f, 1.0f}, {0.0f, -95.0f}, {380.0f, 44.0f});
  // Sets the shown value without calling change listeners.
  slider.addComponent<Slider>().setValueWithoutNotify(0.7f);
  SceneObject& menu = widget(w, panel, "Quality", {0.5f, 1.0f}, {0.0f, -160.0f}, {380.0f, 56.0f});
  auto& dropdown = menu.addComponent<Dropdown>();
  dropdown.options = {"Vibrate on", "Vibrate off"};
  // Starts open, so the option list is on view without a click.
  dropdown.expanded = true;
}

}  // namespace demo
