#pragma once
// The play screen's helpers beyond the rules' own read-outs: markers on the planes in view and
// pointers at the edge toward those out of it, the count of planes alive, hit feedback (a flash
// and a "+N" where score is made, a red edge when the craft is hit), and the result screen that
// clears everything but the result and marks a new best.
//
// They are widgets positioned by these behaviours from the world and the main camera, so every
// front end draws them as it draws any widget.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/World.h"
#include "scenes/Common.h"

class PauseManager;

namespace scenes {

// Where a world point shows on the canvas through a camera, for a canvas of `canvasSize`.
struct Projection {
  glm::vec3 view;         // camera space: +x right, +y up, +z ahead
  glm::vec2 canvas;       // the canvas point (meaningful when onScreen)
  bool onScreen = false;  // ahead of the camera and inside the view
};
Projection project(const Transform& camera, float fieldOfView, glm::vec3 point, glm::vec2 canvasSize);
// A camera's pose and lens read once, for the many points of one frame.
struct CameraView {
  CameraView(const Transform& camera, float fieldOfView);
  glm::quat toView;  // the inverse of the camera's rotation
  glm::vec3 position;
  float tanHalf;
};
Projection project(const CameraView& camera, glm::vec3 point, glm::vec2 canvasSize);
// A point as a camera sees it, with its distance.
struct Seen {
  Projection where;
  float distance;
  glm::vec3 at;
};

// The point on the border of `ring` (a canvas rectangle) toward a camera-space direction that is
// out of view, from the ring's middle.
glm::vec2 edgePoint(glm::vec3 view, const Rect& ring);

// The way on the canvas (a unit vector, y up) a pointer shows toward a camera-space direction:
// the target's side on screen, or for one behind the camera the side it is nearer.
glm::vec2 pointerWay(glm::vec3 view);

// The way to turn to `point` along a planet with this centre, seen from `camera` (x right, y
// ahead as up on the canvas), a unit vector.
glm::vec2 turnWay(const Transform& camera, glm::vec3 point, glm::vec3 planetCentre);
// The point on the border of `ring` the way `way` (a canvas direction) goes from its middle.
glm::vec2 edgePointToward(glm::vec2 way, const Rect& ring);

// The canvas rectangle the pointers run round: the screen's safe area, `inset` in from its edges.
Rect pointerRing(const Rect& safeArea, float inset);
// The ring with its foot `inset` above `bar` where the bar reaches that high.
Rect ringAbove(const Rect& ring, const Rect& bar, float inset);

// Where on `ring` a pointer of `size` goes for the border point `ideal`: there if it is clear of
// every rectangle of `keepClear`, else the nearest clear point along the ring either way; none
// when the whole ring is taken.
std::optional<glm::vec2> clearPlace(const Rect& ring, glm::vec2 ideal, glm::vec2 size,
                                    const std::vector<Rect>& keepClear);

// Marks what a finder returns: a ring on each one in view (nearest first, as many as there are
// markers) and a pointer with its distance at the edge toward each of the nearest out of view.
class EdgeIndicators : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  // A finder adds its points to the list it is given (cleared first), which is kept from frame to
  // frame, so a planet of disasters costs no new list each frame.
  using Finder = std::function<void(std::vector<glm::vec3>&)>;
  Finder targets;
  std::vector<Ref<SceneObject>> markers;   // rings on targets in view
  std::vector<Ref<SceneObject>> pointers;  // each with a TextLabel child for the distance
  // Widget trees whose shown parts the pointers keep off (the play screen's controls and
  // read-outs), and the pointers of other indicators, which place first.
  std::vector<Ref<SceneObject>> keepClearOf;
  // The pointers run round the screen this far in from the safe area's edges.
  float ringInset = 95.0f;
  // A bar along the bottom (the key hints): while it is shown the ring's foot is as far above it,
  // so a pointer low on the screen is not squeezed in beside its words.
  Ref<SceneObject> below;
  // On a planet with this centre, a pointer shows the way to turn to its target along the
  // planet (ahead up, behind down, to the sides left and right) rather than the side of the
  // screen the target lies past, which for a target round the planet is straight down.
  std::optional<glm::vec3> planetCentre;
  // Targets that need the player now (a plane on a collision course): their ring or pointer
  // pulses in `urgentColour`, bigger and smaller four times a second.
  Finder urgent;
  Colour urgentColour{1.0f, 0.95f, 0.2f, 1.0f};

  void onLateFrame() override;
  // The edge ("left", "right", "top" or "bottom") of the last frame's pointers, nearest first.
  const std::vector<std::string>& edges() const { return edges_; }

 private:
  // Shows a ring or pointer as urgent (pulsing in colour, a ring in size too) or plain.
  void mark(SceneObject& widget, bool urgent, bool grow);
  struct Look {
    Colour colour;
    glm::vec2 size;
  };
  std::vector<std::pair<Ref<SceneObject>, Look>> looks_;  // each widget's plain look
  std::vector<glm::vec3> points_, urgentNow_;
  std::vector<Seen> inView_, outOfView_, unsorted_;
  std::vector<Rect> taken_;
  std::vector<std::string> edges_;
  std::vector<ShownRects> keptClear_;   // one for each tree of keepClearOf
  std::vector<float> squares_, bound_;  // kept for the next frame's search of the nearest
  float reach_ = 0.0f;                  // where that search looks first (a squared distance)
};

// "Enemy planes: N": the planes alive, by their tag.
class PlanesAliveCount : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<TextLabel> label;
  void onLateFrame() override;
};

// A flash and a rising "+N" where the score grows, and a red edge when the craft loses health.
// The score point is the plane that went down this frame nearest the craft, else the craft.
class HitFeedback : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  std::function<int()> score;
  std::function<float()> health;  // empty in the race
  std::vector<Ref<TextLabel>> popUps;
  Ref<SceneObject> flash;
  Ref<Image> hurt;  // over the whole screen
  static constexpr float kPopUpSeconds = 1.0f;
  static constexpr float kFlashSeconds = 0.25f;
  static constexpr float kHurtSeconds = 0.6f;

  void onStart() override;
  void onLateFrame() override;

 private:
  struct Shown {
    glm::vec3 at{0.0f};
    float age = 1e9f;
  };
  struct Plane {
    Ref<SceneObject> object;
    glm::vec3 at;
  };
  std::optional<glm::vec3> downedPlane(glm::vec3 craft) const;
  void place(SceneObject& widget, glm::vec3 at, float rise);

  int lastScore_ = 0;
  float lastHealth_ = 0.0f;
  std::vector<Plane> planes_;
  std::vector<Shown> shownPopUps_;
  std::size_t nextPopUp_ = 0;
  Shown shownFlash_;
  float hurtAge_ = 1e9f;
};

// Keeps a world marker from crowding the view as the camera comes near: it shrinks so it never
// looks taller than `mostOfView` of the view's height (never past its own scale), and its meshes
// fade toward `nearAlpha` of their own alpha within `fadeFrom` units of the camera.
class ViewLimit : public Behaviour {
 public:
  float mostOfView = 0.0f;  // 0: no shrinking
  float height = 1.0f;      // world units tall at its own scale
  float fadeFrom = 0.0f;    // 0: no fading
  float fadeTo = 0.0f;      // fully faded this near
  float nearAlpha = 1.0f;

  void onStart() override;
  void onLateFrame() override;

 private:
  glm::vec3 scale_{1.0f};
  std::vector<std::pair<Ref<MeshRenderer>, float>> meshes_;  // with their own alpha
};

// The disaster warnings' panel: the full board for a few seconds whenever the list changes, then
// a compact card in the corner with the same text, smaller.
class DisasterBoard : public Behaviour {
 public:
  Ref<RectTransform> panel;
  Ref<TextLabel> warnings;
  Ref<RectTransform> icon;
  Ref<TextLabel> sign;  // the icon's "!"
  struct Look {
    glm::vec2 anchor, place, size;
    glm::vec2 iconPlace, iconSize;
    glm::vec2 textPlace, textSize;
    float fontSize, signSize;
  };
  Look board{}, card{};
  float boardSeconds = 4.0f;

  void onLateFrame() override;
  bool showingBoard() const { return shownFor_ < boardSeconds; }

 private:
  void wear(const Look& look);
  std::string lastText_;
  float shownFor_ = 1e9f;
  int worn_ = -1;  // 0 the card, 1 the board
};

// The figures of one combat game for its result card: the player's missiles fired and the
// planes they hit, and the planes the player brought down (missiles and mini-gun).
class CombatRecord : public Behaviour {
 public:
  int missilesFired = 0;
  int missileHits = 0;
  int planesDowned = 0;
};

// On each of the player's missiles: counts it as fired in the scene's record.
class RecordedMissile : public Behaviour {
 public:
  void onStart() override;
};

// On each enemy plane, ahead of the plane's own behaviours so it sees the shot before the plane
// goes: counts the plane as downed when a shot of the player's touched it.
class RecordedPlane : public Behaviour {
 public:
  void onTriggerEnter(Collider& other) override;
};

// "1:05": minutes and whole seconds.
std::string clockText(double seconds);

// At game over, hides what is not the result or its buttons, names what ended the game on a
// banner, fills the result card with the game's figures and the best stored when the scene
// started, and shows "New best!" only when the game's score beat that best.
class ResultScreen : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<PauseManager> pause;
  std::string bestKey;  // "combatHighScore" or "raceHighScore"
  std::function<int()> score;
  std::vector<Ref<SceneObject>> hideAtGameOver;
  Ref<SceneObject> newBest;
  // What ended the game ("Rammed!", "Shot down"), on the banner; empty: no banner.
  std::function<std::string()> cause;
  Ref<SceneObject> banner;
  Ref<TextLabel> bannerText;
  // The card's lines before the previous best, from the seconds played.
  std::function<std::string(double seconds)> figures;
  Ref<SceneObject> card;
  Ref<TextLabel> cardText;

  void onStart() override;
  void onLateFrame() override;

  int bestAtStart() const { return bestAtStart_; }

 private:
  int bestAtStart_ = 0;
  bool shown_ = false;
};

}  // namespace scenes
