#pragma once
// Procedural meshes for everything a MeshRenderer can name. No model files: every shape is
// built here from boxes, prisms, spheres and rings, flat shaded for a low-poly look.
//
// Sizes are in the object's local units, so the scene's scale sets the world size:
// "planet" and "sphere" have radius 1 and 0.5, "craft" and "enemy" are about 2 long with the
// nose on +Z, "missile" is 1 long, "target" and "zone" have radius 1. Buildings and disaster
// markers stand on their origin and rise along -Z (their forward axis points into the planet).

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

struct MeshVertex {
  glm::vec3 position;
  // Surface normal; for effect meshes the direction and speed a shard flies out at.
  glm::vec3 normal;
  glm::vec4 colour;
  // x: how much the renderer's colour tints this vertex (0: keeps its own colour),
  // y: glow on the night side (windows, city lights), z: glow at all times,
  // w: spark phase for effects.
  glm::vec4 aux;
};

enum class MeshPass { Opaque, Translucent, Additive };

// How an effect mesh moves with its age (seconds since it appeared).
enum class MeshAnimation { None, Spin, Explosion, Firework, Halo };

// A run of a mesh's vertices that lies in one small region, culled on its own (the planet's
// ground, most of which is out of view or behind the horizon at any moment).
struct MeshPatch {
  int firstVertex = 0, vertexCount = 0;
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
};

struct MeshData {
  std::string name;
  std::vector<MeshVertex> vertices;  // triangle list, three vertices a face
  MeshPass pass = MeshPass::Opaque;
  MeshAnimation animation = MeshAnimation::None;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
  std::vector<MeshPatch> patches;  // empty: the mesh is drawn whole
  std::size_t triangleCount() const { return vertices.size() / 3; }
};

// A triangle list drawn by index: each distinct vertex once, and three indices a face in the
// list's order. Faces that share a corner with the same normal and colour (the two halves of a
// quad, a fan round a cap) share its vertex, so the GPU shades it once.
struct IndexedVertices {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};
IndexedVertices indexVertices(const std::vector<MeshVertex>& triangles);

// A mesh made ready for the GPU: built, and its triangles indexed. No GL is needed, so every
// known mesh can be made on a thread of its own while the window opens.
struct ReadyMesh {
  MeshData data;
  IndexedVertices indexed;
};
ReadyMesh readyMesh(std::string_view name);
std::vector<ReadyMesh> readyKnownMeshes();

// Every name that has a shape of its own. Anything else draws as a small cube.
const std::vector<std::string>& knownMeshNames();
bool isKnownMesh(std::string_view name);

// Builds the mesh for a name (a 0.5 cube for unknown names). Deterministic.
MeshData buildMesh(std::string_view name);

// Unit icosphere: 20 * 4^subdivisions triangles, vertices on the unit sphere.
struct IndexedSphere {
  std::vector<glm::vec3> points;
  std::vector<std::uint32_t> indices;
};
IndexedSphere icosphere(int subdivisions);

// Smooth value noise in [0, 1] over 3D space, summed over octaves (terrain, clouds).
float terrainNoise(glm::vec3 p, int octaves = 4);

struct Star {
  glm::vec3 direction;  // unit
  glm::vec3 colour;
  float size;
};
std::vector<Star> buildStarField(int count, std::uint32_t seed);

// Builds shapes face by face, each face with its own normal. Used by buildMesh; exposed for tests.
class MeshBuilder {
 public:
  // Faces are wound so that their normal points away from `inside` (for closed parts).
  void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 colour, glm::vec4 aux, glm::vec3 inside);
  // Flat two-sided pieces keep the given winding.
  void triangleRaw(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal, glm::vec4 colour, glm::vec4 aux);
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 colour, glm::vec4 aux,
            glm::vec3 inside);
  void box(glm::vec3 min, glm::vec3 max, glm::vec4 colour, glm::vec4 aux = kTinted);
  // Prism or frustum along an axis from `from` to `to`, with the given radii and side count.
  void prism(glm::vec3 from, glm::vec3 to, float radiusFrom, float radiusTo, int sides, glm::vec4 colour,
             glm::vec4 aux = kTinted, bool capped = true);
  void sphere(glm::vec3 centre, float radius, int subdivisions, glm::vec4 colour, glm::vec4 aux = kTinted,
              glm::vec3 stretch = glm::vec3(1.0f));
  // Ring around the axis through `centre`.
  void torus(glm::vec3 centre, glm::vec3 axis, float radius, float tube, int segments, int sides,
             glm::vec4 colour, glm::vec4 aux = kTinted);
  // A thin slab given by an outline in the XZ plane (wings), at height y with some thickness.
  void slab(const std::vector<glm::vec2>& outlineXZ, float y, float thickness, glm::vec4 colour,
            glm::vec4 aux = kTinted);

  // Applies to every vertex added from now on (mirrors, tilts).
  void setTransform(const glm::mat4& m) { transform_ = m; }

  MeshData take(std::string name, MeshPass pass = MeshPass::Opaque,
                MeshAnimation animation = MeshAnimation::None);
  std::vector<MeshVertex>& vertices() { return vertices_; }

  static constexpr glm::vec4 kTinted{1.0f, 0.0f, 0.0f, 0.0f};
  static constexpr glm::vec4 kOwnColour{0.0f, 0.0f, 0.0f, 0.0f};

 private:
  glm::vec3 apply(glm::vec3 p) const;
  glm::mat4 transform_{1.0f};
  std::vector<MeshVertex> vertices_;
};
