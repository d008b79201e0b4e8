#pragma once
// What one frame of the world looks like to the renderer: instances of each mesh, the sun, the
// point lights and the night-side volumes, gathered from the components (no GL here). Effects
// that animate with their age (explosions, fireworks) are timed from the moment an object first
// appears; the objects that leave trails, smoke or flashes are listed by id.

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "names/GameNames.h"

class World;
class Camera;
class Component;
class Transform;
struct Rect;

struct DrawInstance {
  glm::mat4 model{1.0f};
  glm::vec4 colour{1.0f};
  // x: emissive, y: age in seconds, z: lifetime (0: lasts), w: per-object seed.
  glm::vec4 params{0.0f};
};

struct PointLightInfo {
  glm::vec3 position;
  glm::vec3 colour;  // colour times intensity
  float range;
};

struct NightVolume {
  glm::vec3 centre;
  float radius;
};

// An object whose look outlives a frame: trails, smoke and flashes follow it by its id.
struct TrackedObject {
  enum class Kind { Craft, Enemy, Missile, Bullet, Explosion, Fire };  // Fire: a burning disaster
  std::uint64_t id = 0;
  Kind kind = Kind::Craft;
  glm::mat4 model{1.0f};
};

struct SceneSnapshot {
  std::map<std::string, std::vector<DrawInstance>> batches;  // mesh name -> instances
  glm::vec3 sunDirection{0.0f, -0.4f, 0.9f};                 // the way the sunlight travels
  glm::vec3 sunColour{1.0f, 0.96f, 0.88f};
  bool hasSun = false;
  std::vector<PointLightInfo> lights;
  std::vector<NightVolume> night;
  std::vector<TrackedObject> tracked;
  // The cameras to draw through, in increasing depth: enabled ones on active objects.
  std::vector<const Camera*> cameras;
  std::size_t drawnObjects = 0;

  void clear();
  std::size_t instanceCount() const;
};

// The tag of the night-side trigger volume the planet's dark half is drawn from.
inline constexpr const char* kNightSideTag = tags::darkSide;

class SceneGatherer {
 public:
  // `now` is real seconds since the window opened (effects keep moving in a pause).
  void gather(const World& world, double now, SceneSnapshot& out);

  // Seconds since this object was first drawn; exposed for tests.
  double ageOf(std::uint64_t objectId) const;

 private:
  // What the gatherer reads of a component's class and of a mesh name, worked out once for each:
  // the busy game holds thousands of components, of a few dozen classes, and a few dozen meshes.
  enum class ComponentKind : std::uint8_t { Other, Renderer, Light, Camera };
  struct MeshFacts {
    std::string drawn;  // the mesh drawn: the name, or the cube for unknown names
    bool known = false;
    bool animated = false;
    bool tracked = false;
    TrackedObject::Kind kind = TrackedObject::Kind::Craft;
  };
  ComponentKind kindOf(const Component& component);
  const MeshFacts& factsOf(const std::string& mesh);

  const World* agedWorld_ = nullptr;
  std::unordered_map<std::uint64_t, double> firstSeen_;
  std::unordered_map<const std::type_info*, ComponentKind> kinds_;
  std::unordered_map<std::string, MeshFacts> meshes_;
};

// ---- camera maths (left-handed: +Z forward, +X right, +Y up)

glm::mat4 worldMatrix(const Transform& transform);
glm::mat4 viewMatrix(const Transform& cameraTransform);
glm::mat4 projectionMatrix(const Camera& camera, float aspect);
// The near and far clip distances projectionMatrix uses.
glm::vec2 clipRange(const Camera& camera);

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;  // GL convention: origin bottom left
};
// A camera's normalised viewport (origin bottom left) on a framebuffer of this size.
PixelRect viewportPixels(const Rect& normalised, int framebufferWidth, int framebufferHeight);

struct MeshPatch;

// Which bounding spheres a camera can see: inside its view frustum and not wholly hidden behind
// the planet (an opaque ball the eye is outside of).
class ViewCull {
 public:
  ViewCull(const glm::mat4& viewProjection, glm::vec3 eye);
  // The planet's ground: nothing behind it shows. Without one only the frustum counts.
  void setOccluder(glm::vec3 centre, float radius);
  bool inFrustum(glm::vec3 centre, float radius) const;
  bool behindOccluder(glm::vec3 centre, float radius) const;
  bool visible(glm::vec3 centre, float radius) const {
    return inFrustum(centre, radius) && !behindOccluder(centre, radius);
  }

 private:
  glm::vec4 planes_[6];
  glm::vec3 eye_;
  bool hasOccluder_ = false;
  glm::vec3 occluderCentre_{0.0f};
  float occluderRadius_ = 0.0f;
};

// The runs of vertices of a patched mesh (at this model matrix) that a camera can see, with
// neighbouring runs joined: (first vertex, vertex count) pairs.
std::vector<std::pair<int, int>> visibleRuns(const std::vector<MeshPatch>& patches, const glm::mat4& model,
                                             const ViewCull& cull);
