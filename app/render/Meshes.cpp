/*
 * Builds the renderer's models in code: the named shapes are put together from boxes, prisms,
 * spheres, tori and slabs, and the planet from a sphere displaced by noise. A shape function fills
 * a MeshBuilder and ends with take(), which hands over the vertices with their bounds, pass and
 * animation and leaves the builder empty. Callers reach the shapes by name through one table:
 * buildMesh() runs the entry, and readyMesh() also merges equal vertices into an indexed list.
 * Shapes vary by fixed seeds or by a hash of integer positions, so a mesh comes out the same each
 * time it is built. The star field at the end draws on the same random source, with the caller's
 * seed.
 */
#include "app/render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <random>

namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }
// Fills a vertex's aux for a glowing part: x is the share of tint, z the glow. The other two slots
// are set elsewhere: y holds the light of windows and towns, w the phase of explosion and firework
// pieces.
glm::vec4 glowing(float amount, float tint = 1.0f) { return {tint, 0.0f, amount, 0.0f}; }

// Negative coordinates wrap to large unsigned values, which is well defined, so the hash works on
// both sides of zero. The shifts fold high bits into the low ones, which lattice() reads.
std::uint32_t hash3(int x, int y, int z) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(z) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Keeps the low 16 bits, so the result runs from 0 to 1 with both ends possible.
float lattice(int x, int y, int z) { return static_cast<float>(hash3(x, y, z) & 0xffffu) / 65535.0f; }

// Eases 0 to 1 with no slope at either end. It holds only for t within 0 to 1, so callers clamp
// first where t could leave that range.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Blends the hashed values at the eight corners of the unit cell round p, so the result stays
// within 0 to 1. The eased weights make the slope run on smoothly from one cell into the next.
float valueNoise(glm::vec3 p) {
  // Rounds down rather than towards zero, so t stays from 0 up to 1 for negative coordinates too:
  // -0.25 lies in cell -1 with t = 0.75.
  glm::vec3 f = glm::floor(p);
  glm::vec3 t = p - f;
  int x = static_cast<int>(f.x), y = static_cast<int>(f.y), z = static_cast<int>(f.z);
  float u = smooth(t.x), v = smooth(t.y), w = smooth(t.z);
  auto at = [&](int dx, int dy, int dz) { return lattice(x + dx, y + dy, z + dz); };
  float x00 = glm::mix(at(0, 0, 0), at(1, 0, 0), u), x10 = glm::mix(at(0, 1, 0), at(1, 1, 0), u);
  float x01 = glm::mix(at(0, 0, 1), at(1, 0, 1), u), x11 = glm::mix(at(0, 1, 1), at(1, 1, 1), u);
  return glm::mix(glm::mix(x00, x10, v), glm::mix(x01, x11, v), w);
}

// Deterministic small random source for shapes (window rows, shards, sparks).
class ShapeRandom {
 public:
  // The numbers form one sequence, so adding, removing or reordering a draw in a shape changes
  // everything that shape draws after it.
  explicit ShapeRandom(std::uint32_t seed) : engine_(seed) {}
  float next(float a = 0.0f, float b = 1.0f) { return std::uniform_real_distribution<float>(a, b)(engine_); }
  // An even spread over the unit sphere: equal steps of height z cover equal areas of its surface,
  // so z and the angle can each be drawn evenly.
  glm::vec3 direction() {
    float z = next(-1.0f, 1.0f), a = next(0.0f, 2.0f * kPi), r = std::sqrt(1.0f - z * z);
    return {r * std::cos(a), r * std::sin(a), z};
  }

 private:
  std::mt19937 engine_;
};

// Gives two unit vectors at right angles to the axis and to each other. The axis must have unit
// length, since v is not normalised.
void basis(glm::vec3 axis, glm::vec3& u, glm::vec3& v) {
  // An axis close to Y would make the cross product with Y nearly zero, so within about 26 degrees
  // of it (a cosine of 0.9) X is used instead.
  glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  u = glm::normalize(glm::cross(helper, axis));
  v = glm::cross(axis, u);
}

// ---- the shapes

// The ground's colour at a height of the terrain (0 to 1, sea level at `sea`): bands that blend
// into each other, so the finer mesh reads as land rather than as facets.
glm::vec3 groundColour(float h, float sea, float grain) {
  struct Band {
    float top;
    glm::vec3 colour;
  };
  static const Band bands[] = {{-0.10f, {0.05f, 0.18f, 0.50f}}, {-0.03f, {0.08f, 0.30f, 0.62f}},
                               {0.0f, {0.16f, 0.50f, 0.74f}},   {0.012f, {0.80f, 0.74f, 0.52f}},
                               {0.05f, {0.29f, 0.52f, 0.21f}},  {0.12f, {0.19f, 0.42f, 0.17f}},
                               {0.18f, {0.12f, 0.32f, 0.15f}},  {0.23f, {0.40f, 0.35f, 0.30f}},
                               {0.27f, {0.50f, 0.46f, 0.43f}},  {0.31f, {0.95f, 0.96f, 0.98f}}};
  // From here heights are measured from the sea's surface, as the tops of the bands are. The tops
  // must increase, because the first one not below x picks the band and the difference of two
  // neighbours is divided by.
  float x = h - sea;
  if (x <= bands[0].top) return bands[0].colour;
  for (std::size_t i = 1; i < std::size(bands); ++i) {
    if (x <= bands[i].top) {
      // How far x lies between the two tops. With h = 0.53 and sea = 0.5, x is 0.03, between 0.012
      // and 0.05, so t is about 0.47 and eases to 0.46: a little under half way from sand to
      // green. Band 3, from the water's edge to sand, squeezes its blend into t from 0.3 to 0.7,
      // which is only x from 0.0036 to 0.0084.
      float t = (x - bands[i - 1].top) / (bands[i].top - bands[i - 1].top);
      // Sharp shores, soft slopes inland.
      t = i == 3 ? smooth(std::clamp((t - 0.3f) * 2.5f, 0.0f, 1.0f)) : smooth(t);
      return glm::mix(bands[i - 1].colour, bands[i].colour, t) * grain;
    }
  }
  return bands[std::size(bands) - 1].colour;
}

// Works in three passes: it lifts and colours each point, then averages normals from the lifted
// faces, then writes the faces patch by patch. The normals need all the points lifted first, and
// the faces need the normals.
MeshData planet() {
  // Five subdivisions give 20 * 4^5 = 20480 faces over 10242 shared points. The patch size further
  // down and the towns' places, which are hashed from the index of a face, both depend on this
  // number.
  IndexedSphere s = icosphere(5);
  const float sea = 0.5f;
  const glm::vec3 ice{0.84f, 0.88f, 0.95f};
  std::vector<float> height(s.points.size());
  std::vector<float> capShare(s.points.size());
  std::vector<float> capSide(s.points.size());  // above 0 on the ice
  std::vector<glm::vec3> lifted(s.points.size());
  std::vector<glm::vec3> colours(s.points.size());  // the ground's, without the ice
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    glm::vec3 p = s.points[i];
    // The shift moves the sampled region away from the origin of the noise; another shift gives
    // other continents.
    height[i] = terrainNoise(p * 1.7f + glm::vec3(3.1f, 7.7f, 1.3f), 6);
    float land = std::max(height[i] - sea, 0.0f) / (1.0f - sea);
    // The ice caps: a clean edge at about 65 degrees of latitude that wanders a little, a sheet
    // just above the sea that smooths the land under it.
    float edge = 0.9f + 0.035f * (terrainNoise(p * 3.0f + glm::vec3(9.0f), 2) - 0.5f) * 2.0f;
    // The sine of the latitude less the wandering edge, which stays between 0.865 and 0.935. The
    // sign decides where faces are cut, so it must be kept unclamped.
    capSide[i] = std::abs(p.y) - edge;
    // A blend 0.012 wide, centred on the edge: exactly 0 from 0.006 outside it and 1 from 0.006
    // inside it.
    capShare[i] = smooth(std::clamp(capSide[i] / 0.012f + 0.5f, 0.0f, 1.0f));
    // Sea points have land = 0, so away from the ice they stay at radius 1. The highest land would
    // reach 1.09, while under full ice the range is only 1.012 to 1.022.
    float lift = glm::mix(land * 0.09f, 0.012f + land * 0.01f, capShare[i]);
    lifted[i] = p * (1.0f + lift);
    float grain = 0.95f + 0.1f * terrainNoise(p * 23.0f, 2);
    colours[i] = groundColour(height[i], sea, grain);
  }
  // Smooth normals: each point's faces averaged, weighted by their area.
  std::vector<glm::vec3> normals(s.points.size(), glm::vec3(0.0f));
  // The cross product is left unnormalised here: its length is twice the face's area, and that is
  // what weights the sum.
  for (std::size_t f = 0; f + 2 < s.indices.size(); f += 3) {
    std::uint32_t i0 = s.indices[f], i1 = s.indices[f + 1], i2 = s.indices[f + 2];
    glm::vec3 n = glm::cross(lifted[i1] - lifted[i0], lifted[i2] - lifted[i0]);
    // Turned to point away from the planet's centre, so that faces listed in the opposite order do
    // not cancel their neighbours in the sum.
    if (glm::dot(n, lifted[i0]) < 0.0f) n = -n;
    for (std::uint32_t i : {i0, i1, i2}) normals[i] += n;
  }
  for (glm::vec3& n : normals) n = glm::normalize(n);

  // Writes one face, f being the position of its first index. Vertices go straight into the
  // builder because triangle() would replace the smooth normals with flat ones; the winding must
  // therefore be set right here.
  auto addGround = [&](MeshBuilder& b, std::size_t f) {
    std::uint32_t i0 = s.indices[f], i1 = s.indices[f + 1], i2 = s.indices[f + 2];
    float h = (height[i0] + height[i1] + height[i2]) / 3.0f - sea;
    // The largest share of the three corners, so a town needs a face with no corner in the ice's
    // blend. The test for exactly 0 works because the share was clamped.
    float cap = std::max({capShare[i0], capShare[i1], capShare[i2]});
    // Towns on the coastal plains and the low green land, never on the ice.
    bool city = cap == 0.0f && h > 0.004f && h < 0.09f &&
                lattice(static_cast<int>(f), 5, 9) < (h < 0.02f ? 0.1f : 0.05f);
    // A town's ground only warms a little at night; its lights are specks on it.
    glm::vec4 aux{1.0f, city ? 0.12f : 0.0f, 0.0f, 0.0f};
    glm::vec3 a = lifted[i0], c1 = lifted[i1], c2 = lifted[i2];
    // Orders the corners so that the face winds outwards. The flat normal of the land below is
    // computed from this order and would point inwards without the swap.
    std::uint32_t second = i1, third = i2;
    if (glm::dot(glm::cross(c1 - a, c2 - a), a) < 0.0f) std::swap(second, third);
    const std::uint32_t corners[] = {i0, second, third};
    // A face counts as sea only when all its corners are at or below sea level, so a face that
    // straddles the shore is drawn as land.
    bool underSea = std::max({height[i0], height[i1], height[i2]}) <= sea;
    const float sides[] = {capSide[i0], capSide[second], capSide[third]};
    const int onIce = (sides[0] > 0.0f) + (sides[1] > 0.0f) + (sides[2] > 0.0f);
    if (onIce == 3) {
      // The ice sheet is smooth and one clean white.
      for (std::uint32_t i : corners)
        b.vertices().push_back({lifted[i], normals[i], glm::vec4(ice, 1.0f), aux});
    } else if (onIce > 0) {
      // A face the ice's edge crosses is cut along it, white on one side and the ground's own
      // colour on the other, so the edge is one clean line over the faces.
      int lone = 0;
      // Finds the corner that stands alone on its side of the edge: the icy one when there is one,
      // the bare one when two are icy.
      for (int k = 0; k < 3; ++k)
        if ((sides[k] > 0.0f) == (onIce == 1)) lone = k;
      // Taking the other two in cyclic order keeps the outward winding for the pieces.
      const std::uint32_t A = corners[lone], B = corners[(lone + 1) % 3], C = corners[(lone + 2) % 3];
      const float vA = sides[lone], vB = sides[(lone + 1) % 3], vC = sides[(lone + 2) % 3];
      // P and Q are where the edge crosses the two sides that leave the lone corner, found where
      // capSide reaches 0 along them. With vA = 0.01 and vB = -0.03, P lies a quarter of the way
      // from A to B. One value is above 0 and the other is not, so the divisor cannot be 0.
      const glm::vec3 P = glm::mix(lifted[A], lifted[B], vA / (vA - vB));
      const glm::vec3 Q = glm::mix(lifted[A], lifted[C], vA / (vA - vC));
      // Only bare corners give the ground its colour: the mean of B and C when A is icy, and A's
      // own when B and C are.
      const glm::vec3 ground = onIce == 1 ? (colours[B] + colours[C]) * 0.5f : colours[A];
      const glm::vec4 loneColour(onIce == 1 ? ice : ground, 1.0f),
          restColour(onIce == 1 ? ground : ice, 1.0f);
      const glm::vec3 n = glm::normalize(normals[A] + normals[B] + normals[C]);
      // The lone corner's piece is one triangle, and the rest is a four-sided piece split from P
      // to C.
      for (glm::vec3 at : {lifted[A], P, Q}) b.vertices().push_back({at, n, loneColour, aux});
      for (glm::vec3 at : {P, lifted[B], lifted[C], P, lifted[C], Q})
        b.vertices().push_back({at, n, restColour, aux});
    } else if (underSea) {
      // The sea is smooth, so the sun glints on it; its depth shows in soft shades.
      for (std::uint32_t i : corners)
        b.vertices().push_back({lifted[i], normals[i], glm::vec4(colours[i], 1.0f), aux});
    } else {
      // Land keeps small flat faces, each one shade: crisp hills.
      glm::vec3 colour = (colours[i0] + colours[i1] + colours[i2]) / 3.0f;
      // Up to 5 percent darker or lighter, hashed from the face so that it stays the same on each
      // build.
      float jitter = 0.95f + 0.1f * lattice(static_cast<int>(f), 17, 3);
      glm::vec3 n = glm::normalize(glm::cross(lifted[second] - a, lifted[third] - a));
      for (std::uint32_t i : corners)
        b.vertices().push_back({lifted[i], n, glm::vec4(colour * jitter, 1.0f), aux});
    }
    // A town's face has a corner above the sea and none near the ice, so it has taken the land
    // branch above, and the specks lie on a flat face.
    if (!city) return;
    glm::vec3 up = glm::normalize(a + c1 + c2);
    // The size of a speck follows the face's edge, so a finer sphere would get smaller specks.
    float size = glm::length(c1 - a) * 0.1f;
    for (int k = 0; k < 3; ++k) {
      float u = lattice(static_cast<int>(f), k, 41), v = lattice(static_cast<int>(f), k, 43);
      // A point beyond the diagonal is folded back into the triangle: u = 0.8 and v = 0.6 become
      // 0.2 and 0.4.
      if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
      // Raised a little off the ground so that the speck does not lie in the same plane as its
      // face.
      glm::vec3 at = a + (c1 - a) * u + (c2 - a) * v + up * 0.002f;
      glm::vec3 side = glm::normalize(glm::cross(up, c1 - a)) * size;
      glm::vec3 along = glm::normalize(c1 - a) * size;
      // The point below the ground passed as the inside makes the speck face the sky.
      b.triangle(at + along, at - along * 0.5f + side, at - along * 0.5f - side, rgb(0.5f, 0.47f, 0.42f),
                 {0.0f, 1.0f, 0.0f, 0.0f}, at - up);
    }
  };

  // Patches of the faces of one second-level triangle (subdividing keeps a face's children
  // together), each face followed by its town's specks.
  const std::size_t facesPerPatch = 64;
  MeshBuilder b;
  std::vector<MeshPatch> patches;
  for (std::size_t first = 0; first < s.indices.size(); first += facesPerPatch * 3) {
    MeshPatch patch;
    // A patch is a run of vertices in the list, so faces must be added strictly in patch order.
    // Its length varies, as cut faces and town specks add vertices.
    patch.firstVertex = static_cast<int>(b.vertices().size());
    for (std::size_t f = first; f < std::min(first + facesPerPatch * 3, s.indices.size()); f += 3)
      addGround(b, f);
    patch.vertexCount = static_cast<int>(b.vertices().size()) - patch.firstVertex;
    // Safe to read because a patch holds at least one face, and a face adds at least three
    // vertices.
    glm::vec3 lo = b.vertices()[static_cast<std::size_t>(patch.firstVertex)].position, hi = lo;
    for (std::size_t k = static_cast<std::size_t>(patch.firstVertex); k < b.vertices().size(); ++k) {
      lo = glm::min(lo, b.vertices()[k].position);
      hi = glm::max(hi, b.vertices()[k].position);
    }
    patch.centre = (lo + hi) * 0.5f;
    // Half the diagonal of the patch's box: a sphere of this radius about the centre holds every
    // vertex of the patch, though it is not the tightest one.
    patch.radius = glm::length(hi - lo) * 0.5f;
    patches.push_back(patch);
  }
  MeshData mesh = b.take("planet");
  // Set after take(), which makes a fresh MeshData. The vertices keep their order in it, so the
  // runs still fit.
  mesh.patches = std::move(patches);
  return mesh;
}

const glm::vec4 kCraftBody{0.95f, 0.95f, 0.95f, 1.0f};
const glm::vec4 kCraftAccent{0.95f, 0.35f, 0.15f, 1.0f};

// The propeller plane's body with its cockpit, nose on +Z: what the garage fits its wings to.
void addFuselage(MeshBuilder& b) {
  glm::vec4 glass = rgb(0.15f, 0.3f, 0.55f);
  b.prism({0, 0, -0.95f}, {0, 0, 0.7f}, 0.1f, 0.2f, 8, kCraftBody);
  b.prism({0, 0, 0.7f}, {0, 0, 0.95f}, 0.2f, 0.08f, 8, kCraftBody);
  b.prism({0, 0, 0.95f}, {0, 0, 1.05f}, 0.08f, 0.0f, 8, kCraftAccent, MeshBuilder::kOwnColour);
  b.sphere({0, 0.17f, 0.28f}, 0.13f, 1, glass, MeshBuilder::kOwnColour, {1.0f, 0.8f, 2.0f});
}

MeshData fuselage() {
  MeshBuilder b;
  addFuselage(b);
  return b.take("fuselage");
}

// Fuselage, wings and tail of a propeller plane, nose on +Z.
MeshData craft() {
  MeshBuilder b;
  addFuselage(b);
  b.slab({{-1.15f, -0.05f}, {-1.15f, 0.22f}, {1.15f, 0.22f}, {1.15f, -0.05f}}, 0.0f, 0.05f, kCraftBody);
  // The wing tips are slightly larger and thicker than the wing (0.06 against 0.05), so their
  // colour covers it instead of sharing its surfaces.
  b.slab({{-1.2f, -0.06f}, {-1.2f, 0.23f}, {-0.95f, 0.23f}, {-0.95f, -0.06f}}, 0.0f, 0.06f, kCraftAccent,
         MeshBuilder::kOwnColour);
  b.slab({{0.95f, -0.06f}, {0.95f, 0.23f}, {1.2f, 0.23f}, {1.2f, -0.06f}}, 0.0f, 0.06f, kCraftAccent,
         MeshBuilder::kOwnColour);
  b.slab({{-0.45f, -0.95f}, {-0.4f, -0.75f}, {0.4f, -0.75f}, {0.45f, -0.95f}}, 0.02f, 0.04f, kCraftBody);
  // Fin: a slab in the YZ plane.
  b.setTransform(glm::rotate(glm::mat4(1.0f), kPi * 0.5f, glm::vec3(0, 0, 1)));
  b.slab({{0.05f, -0.95f}, {0.42f, -0.9f}, {0.42f, -0.8f}, {0.05f, -0.65f}}, 0.0f, 0.04f, kCraftAccent,
         MeshBuilder::kOwnColour);
  return b.take("craft");
}

// A swept-wing jet, darker and sharper than the player's plane.
MeshData enemy() {
  MeshBuilder b;
  glm::vec4 body = rgb(0.85f, 0.85f, 0.85f), dark = rgb(0.18f, 0.18f, 0.2f), glass = rgb(0.9f, 0.6f, 0.1f);
  b.prism({0, 0, -0.9f}, {0, 0, 0.6f}, 0.14f, 0.17f, 6, body);
  b.prism({0, 0, 0.6f}, {0, 0, 1.1f}, 0.17f, 0.0f, 6, body);
  b.sphere({0, 0.13f, 0.35f}, 0.1f, 1, glass, MeshBuilder::kOwnColour, {1.0f, 0.8f, 2.2f});
  // The fifth point is a notch in the trailing edge. slab() still fills the outline correctly, as
  // each edge can be seen from the mean of the corners.
  b.slab({{-1.0f, -0.55f}, {-0.15f, 0.45f}, {0.15f, 0.45f}, {1.0f, -0.55f}, {0.0f, -0.45f}}, 0.0f, 0.05f,
         body);
  b.slab({{-1.05f, -0.6f}, {-0.9f, -0.42f}, {-0.85f, -0.6f}}, 0.0f, 0.07f, dark, MeshBuilder::kOwnColour);
  b.slab({{0.85f, -0.6f}, {0.9f, -0.42f}, {1.05f, -0.6f}}, 0.0f, 0.07f, dark, MeshBuilder::kOwnColour);
  b.prism({0, 0, -1.0f}, {0, 0, -0.9f}, 0.08f, 0.12f, 6, rgb(1.0f, 0.5f, 0.1f), glowing(1.0f, 0.0f));
  for (float side : {-1.0f, 1.0f}) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {side * 0.2f, 0.05f, 0.0f});
    // The shape is rotated first and then moved, because the matrix on the right acts first.
    // Taking 0.35 radians (20 degrees) off the quarter turn on the right, and adding it on the
    // left, leans both fins outwards.
    m = glm::rotate(m, kPi * 0.5f - side * 0.35f, glm::vec3(0, 0, 1));
    b.setTransform(m);
    b.slab({{0.0f, -0.9f}, {0.4f, -0.85f}, {0.4f, -0.7f}, {0.0f, -0.45f}}, 0.0f, 0.04f, dark,
           MeshBuilder::kOwnColour);
  }
  return b.take("enemy");
}

MeshData missile() {
  MeshBuilder b;
  glm::vec4 body = rgb(0.85f, 0.85f, 0.88f), tip = rgb(0.9f, 0.2f, 0.1f);
  b.prism({0, 0, -0.45f}, {0, 0, 0.3f}, 0.06f, 0.06f, 6, body);
  b.prism({0, 0, 0.3f}, {0, 0, 0.5f}, 0.06f, 0.0f, 6, tip, MeshBuilder::kOwnColour);
  b.prism({0, 0, -0.5f}, {0, 0, -0.45f}, 0.04f, 0.05f, 6, rgb(1.0f, 0.7f, 0.3f), glowing(1.0f, 0.0f));
  for (int i = 0; i < 4; ++i) {
    // Fins at 45, 135, 225 and 315 degrees, so seen from behind they form an X.
    b.setTransform(glm::rotate(glm::mat4(1.0f), kPi * 0.5f * static_cast<float>(i) + kPi * 0.25f, {0, 0, 1}));
    b.slab({{0.04f, -0.45f}, {0.16f, -0.45f}, {0.04f, -0.25f}}, 0.0f, 0.015f, tip, MeshBuilder::kOwnColour);
  }
  return b.take("missile");
}

MeshData bullet() {
  MeshBuilder b;
  b.sphere({0, 0, 0}, 0.08f, 0, rgb(1.0f, 0.85f, 0.4f), glowing(1.0f), {1.0f, 1.0f, 3.5f});
  return b.take("bullet");
}

// The pieces carry their own movement: for a shard the normal holds direction times speed, not the
// way its surface faces, and aux.w holds its phase. The animation tag passed to take() marks the
// mesh for this reading.
MeshData explosion() {
  MeshBuilder b;
  // Core (phase 0) swells; shards (phase > 0) fly out along their "normal".
  b.sphere({0, 0, 0}, 0.5f, 1, rgb(1.0f, 0.8f, 0.4f), glowing(1.0f));
  // Marks the end of the core's vertices, so the last loop can clear their normals without
  // touching the shards.
  std::size_t coreEnd = b.vertices().size();
  ShapeRandom random(7);
  for (int i = 0; i < 48; ++i) {
    glm::vec3 dir = random.direction();
    float speed = random.next(1.6f, 4.2f), size = random.next(0.06f, 0.16f);
    glm::vec3 u, v;
    basis(dir, u, v);
    glm::vec3 c = dir * 0.3f;
    glm::vec4 colour = random.next() < 0.5f ? rgb(1.0f, 0.75f, 0.25f) : rgb(1.0f, 0.45f, 0.1f);
    std::size_t first = b.vertices().size();
    b.triangle(c + u * size, c - u * size * 0.5f + v * size, c - u * size * 0.5f - v * size, colour,
               glowing(1.0f), c - dir * size);
    b.triangle(c + u * size, c - u * size * 0.5f + v * size, c + dir * size * 2.0f, colour, glowing(1.0f), c);
    float phase = random.next(0.05f, 1.0f);
    // Done after both triangles are added, since triangle() writes the face's own normal. Every
    // vertex of a shard gets the same values, so the shard keeps its shape in flight.
    for (std::size_t k = first; k < b.vertices().size(); ++k) {
      b.vertices()[k].normal = dir * speed;
      b.vertices()[k].aux.w = phase;
    }
  }
  // With no direction in its normal the core has nowhere to fly; its phase is already 0 from
  // glowing(), below the 0.05 where shards start.
  for (std::size_t k = 0; k < coreEnd; ++k) b.vertices()[k].normal = glm::vec3(0.0f);
  return b.take("explosion", MeshPass::Additive, MeshAnimation::Explosion);
}

MeshData firework() {
  MeshBuilder b;
  ShapeRandom random(11);
  const glm::vec3 palette[] = {{1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 0.4f}, {0.4f, 0.6f, 1.0f},
                               {1.0f, 0.9f, 0.3f}, {1.0f, 0.4f, 1.0f}, {0.4f, 1.0f, 1.0f}};
  for (int burst = 0; burst < 3; ++burst) {
    // Picks palette entries 1, 3 and 5 for the three bursts: green, yellow and cyan.
    glm::vec3 hue = palette[(burst * 2 + 1) % 6];
    // The first burst sits at the origin and the others 0.6 and 1.2 away. The first still draws a
    // direction, which is then multiplied by 0.
    glm::vec3 centre = random.direction() * 0.6f * static_cast<float>(burst);
    for (int i = 0; i < 70; ++i) {
      glm::vec3 dir = random.direction();
      float speed = random.next(3.0f, 5.5f) * (burst == 0 ? 1.0f : 0.7f), size = 0.025f;
      glm::vec3 u, v;
      basis(dir, u, v);
      glm::vec4 colour(random.next() < 0.2f ? glm::vec3(1.0f) : hue, 1.0f);
      std::size_t first = b.vertices().size();
      glm::vec3 c = centre;
      b.triangle(c + u * size, c - u * size * 0.5f + v * size, c - u * size * 0.5f - v * size, colour,
                 glowing(1.0f, 0.0f), c + dir);
      // A tail from the same base edge to a point 0.1 behind the spark, opposite to its flight.
      b.triangle(c + u * size, c - u * size * 0.5f + v * size, c - dir * size * 4.0f, colour,
                 glowing(1.0f, 0.0f), c);
      // Gives each burst its own third of the range from 0.05 to 1: burst 0 runs up to about 0.37,
      // burst 1 to about 0.68 and burst 2 to 1.
      float phase = 0.05f + 0.95f * (static_cast<float>(burst) + random.next()) / 3.0f;
      for (std::size_t k = first; k < b.vertices().size(); ++k) {
        b.vertices()[k].normal = dir * speed;
        b.vertices()[k].aux.w = phase;
      }
    }
  }
  return b.take("firework", MeshPass::Additive, MeshAnimation::Firework);
}

MeshData boostItem() {
  MeshBuilder b;
  glm::vec4 gem = rgb(0.2f, 0.8f, 1.0f);
  b.sphere({0, 0, 0}, 0.35f, 0, gem, glowing(0.45f), {0.8f, 1.4f, 0.8f});
  b.torus({0, 0, 0}, {0, 1, 0}, 0.55f, 0.05f, 20, 5, rgb(1.0f, 0.85f, 0.2f), glowing(0.6f, 0.0f));
  return b.take("boostItem", MeshPass::Opaque, MeshAnimation::Spin);
}

MeshData healthItem() {
  MeshBuilder b;
  glm::vec4 red = rgb(0.95f, 0.15f, 0.15f);
  b.box({-0.12f, -0.4f, -0.12f}, {0.12f, 0.4f, 0.12f}, red, glowing(0.4f, 0.0f));
  b.box({-0.4f, -0.12f, -0.12f}, {0.4f, 0.12f, 0.12f}, red, glowing(0.4f, 0.0f));
  // The disc is thinner than the cross (0.1 against 0.12 on each side), so the cross stands out
  // from both of its faces.
  b.prism({0, 0, -0.1f}, {0, 0, 0.1f}, 0.55f, 0.55f, 16, rgb(1.0f, 1.0f, 1.0f), glowing(0.25f));
  return b.take("healthItem", MeshPass::Opaque, MeshAnimation::Spin);
}

// A gate of two rings standing on the line to the planet, with a beam down to the ground.
MeshData target() {
  MeshBuilder b;
  glm::vec4 gold = rgb(1.0f, 0.75f, 0.15f);
  b.torus({0, 0, 0}, {1, 0, 0}, 1.0f, 0.08f, 28, 6, gold, glowing(0.5f));
  b.torus({0, 0, 0}, {0, 1, 0}, 1.0f, 0.08f, 28, 6, gold, glowing(0.5f));
  b.sphere({0, 0, 0}, 0.18f, 1, rgb(1.0f, 1.0f, 0.8f), glowing(1.0f));
  b.prism({0, 0, 1.0f}, {0, 0, 7.0f}, 0.06f, 0.15f, 6, gold, glowing(0.8f));
  return b.take("target");
}

MeshData zone() {
  MeshBuilder b;
  glm::vec4 green = {0.3f, 1.0f, 0.5f, 0.22f};
  // Left without caps, so it is an open tube. It is 1 in radius and reaches from -1 to 1 along Z.
  b.prism({0, 0, 1.0f}, {0, 0, -1.0f}, 1.0f, 1.0f, 32, green, glowing(0.8f), false);
  b.torus({0, 0, 1.0f}, {0, 0, 1}, 1.0f, 0.04f, 32, 4, {0.5f, 1.0f, 0.6f, 0.9f}, glowing(1.0f));
  b.torus({0, 0, -1.0f}, {0, 0, 1}, 1.0f, 0.03f, 32, 4, {0.5f, 1.0f, 0.6f, 0.9f}, glowing(1.0f));
  return b.take("zone", MeshPass::Translucent);
}

// An arrow pointing along +Z.
MeshData indicator() {
  MeshBuilder b;
  glm::vec4 colour = rgb(1.0f, 0.85f, 0.2f);
  b.prism({0, 0, -0.6f}, {0, 0, 0.1f}, 0.12f, 0.12f, 6, colour, glowing(0.6f));
  b.prism({0, 0, 0.1f}, {0, 0, 0.6f}, 0.35f, 0.0f, 6, colour, glowing(0.6f));
  return b.take("indicator");
}

// Stands on z = 0 and rises along -Z, so the roof is at -height. The seed decides only which
// windows are lit.
MeshData building(const char* name, float height, std::uint32_t seed) {
  MeshBuilder b;
  ShapeRandom random(seed);
  const float half = 0.4f;
  b.box({-half, -half, -height}, {half, half, 0.0f}, rgb(0.78f, 0.76f, 0.72f));
  b.box({-half * 1.05f, -half * 1.05f, -height - 0.06f}, {half * 1.05f, half * 1.05f, -height},
        rgb(0.35f, 0.35f, 0.38f), MeshBuilder::kOwnColour);
  // Windows on the four sides; most of them light up at night.
  const float w = 0.09f, gap = 0.2f;
  for (int side = 0; side < 4; ++side) {
    glm::mat4 m = glm::rotate(glm::mat4(1.0f), kPi * 0.5f * static_cast<float>(side), glm::vec3(0, 0, 1));
    b.setTransform(m);
    // Rows are 0.2 apart, and a row's centre stays about 0.15 or more below the roof, which leaves
    // room for half a window (0.054).
    for (float z = -0.25f; z > -height + 0.15f; z -= gap) {
      for (float x : {-0.2f, 0.0f, 0.2f}) {
        float lit = random.next() < 0.7f ? 1.0f : 0.0f;
        // The window is laid out on the +Y wall and the transform carries it to the other sides.
        // It stands 0.005 off the wall so that the two surfaces do not coincide.
        glm::vec3 a{x - w * 0.5f, half + 0.005f, z - w * 0.6f}, c{x + w * 0.5f, half + 0.005f, z + w * 0.6f};
        b.quad(a, {c.x, a.y, a.z}, c, {a.x, a.y, c.z}, rgb(0.2f, 0.25f, 0.35f), {0.0f, lit, 0.0f, 0.0f},
               {x, 0.0f, z});
      }
    }
  }
  b.setTransform(glm::mat4(1.0f));
  // Of the three buildings in the table only the tall one, at 3.6, gets a mast and its red light.
  if (height > 3.0f) {
    b.prism({0, 0, -height}, {0, 0, -height - 0.6f}, 0.02f, 0.02f, 4, rgb(0.4f, 0.4f, 0.4f),
            MeshBuilder::kOwnColour);
    b.sphere({0, 0, -height - 0.62f}, 0.05f, 0, rgb(1.0f, 0.1f, 0.1f), glowing(1.0f, 0.0f));
  }
  return b.take(name);
}

// Disasters rise along -Z, away from the planet: a fire, a storm, an erupting volcano.
MeshData disaster(int tier) {
  MeshBuilder b;
  glm::vec4 scorch = rgb(0.2f, 0.15f, 0.12f);
  if (tier == 1) {
    b.prism({0, 0, 0.02f}, {0, 0, -0.04f}, 0.7f, 0.7f, 10, scorch, MeshBuilder::kOwnColour);
    // Each entry is a place on the ground, x and y, and then the height of the flame, which is
    // negated below because up is -Z.
    const glm::vec3 flames[] = {
        {0, 0, 1.0f}, {0.22f, 0.1f, 0.7f}, {-0.2f, -0.12f, 0.6f}, {0.05f, -0.25f, 0.5f}};
    int i = 0;
    for (glm::vec3 f : flames) {
      glm::vec4 colour = i++ % 2 ? rgb(1.0f, 0.45f, 0.05f) : rgb(1.0f, 0.8f, 0.2f);
      b.prism({f.x, f.y, 0.0f}, {f.x, f.y, -f.z}, 0.2f, 0.0f, 5, colour, glowing(0.9f, 0.0f));
    }
  } else if (tier == 2) {
    // A burning town block: charred walls round a ring of tall flames; the smoke rises off it.
    b.prism({0, 0, 0.02f}, {0, 0, -0.04f}, 0.8f, 0.8f, 10, scorch, MeshBuilder::kOwnColour);
    for (int i = 0; i < 6; ++i) {
      // 1.047 radians is about 60 degrees, so six walls close the ring. Their heights repeat as
      // 0.25, 0.35 and 0.45.
      const float a = static_cast<float>(i) * 1.047f;
      const glm::vec3 at{0.5f * std::cos(a), 0.5f * std::sin(a), 0.0f};
      b.prism(at, at + glm::vec3(0, 0, -0.25f - 0.1f * static_cast<float>(i % 3)), 0.14f, 0.12f, 4,
              rgb(0.12f, 0.1f, 0.09f), MeshBuilder::kOwnColour);
    }
    const glm::vec3 flames[] = {
        {0, 0, 1.3f}, {0.3f, 0.15f, 0.9f}, {-0.28f, -0.1f, 0.8f}, {0.1f, -0.32f, 0.7f}, {-0.2f, 0.3f, 0.75f}};
    int i = 0;
    for (glm::vec3 f : flames) {
      glm::vec4 colour = i++ % 2 ? rgb(1.0f, 0.4f, 0.05f) : rgb(1.0f, 0.75f, 0.2f);
      b.prism({f.x, f.y, 0.0f}, {f.x, f.y, -f.z}, 0.24f, 0.0f, 5, colour, glowing(0.9f, 0.0f));
    }
  } else {
    b.prism({0, 0, 0.02f}, {0, 0, -1.4f}, 1.5f, 0.45f, 9, rgb(0.38f, 0.26f, 0.2f));
    b.prism({0, 0, -1.38f}, {0, 0, -1.45f}, 0.42f, 0.38f, 9, rgb(1.0f, 0.35f, 0.05f), glowing(1.0f, 0.0f));
    for (int i = 0; i < 5; ++i) {
      float a = static_cast<float>(i) * 1.3f;
      glm::vec3 top{0.4f * std::cos(a), 0.4f * std::sin(a), -1.38f},
          low{1.3f * std::cos(a), 1.3f * std::sin(a), -0.15f};
      glm::vec3 side = glm::normalize(glm::cross(low - top, glm::vec3(0, 0, 1))) * 0.07f;
      b.quad(top - side, top + side, low + side * 2.0f, low - side * 2.0f, rgb(1.0f, 0.4f, 0.05f),
             glowing(1.0f, 0.0f), glm::vec3(0.0f, 0.0f, -0.4f));
    }
    // A fountain of lava over the crater; the ash rises off it as smoke.
    for (int k = 0; k < 4; ++k) {
      // 1.57 radians is about a quarter turn. Doubling the offset at the tip makes the jets lean
      // outwards, and each tip is 0.15 higher than the one before.
      const float a = static_cast<float>(k) * 1.57f + 0.4f;
      const glm::vec3 off{0.12f * std::cos(a), 0.12f * std::sin(a), 0.0f};
      b.prism(glm::vec3(0, 0, -1.4f) + off,
              glm::vec3(0, 0, -2.0f - 0.15f * static_cast<float>(k)) + off * 2.0f, 0.12f, 0.0f, 5,
              k % 2 ? rgb(1.0f, 0.5f, 0.08f) : rgb(1.0f, 0.8f, 0.3f), glowing(1.0f, 0.0f));
    }
  }
  return b.take(tier == 1 ? "disaster1" : tier == 2 ? "disaster2" : "disaster3");
}

MeshData propeller() {
  MeshBuilder b;
  glm::vec4 wood = rgb(0.35f, 0.25f, 0.18f);
  b.sphere({0, 0, 0.02f}, 0.08f, 1, rgb(0.9f, 0.3f, 0.15f), MeshBuilder::kOwnColour, {1.0f, 1.0f, 1.5f});
  for (int i = 0; i < 2; ++i) {
    // The turn about X, which acts first, stands the flat blade up in the XY plane; the turn about
    // Z then gives the second blade the opposite direction.
    b.setTransform(glm::rotate(glm::mat4(1.0f), kPi * static_cast<float>(i), glm::vec3(0, 0, 1)) *
                   glm::rotate(glm::mat4(1.0f), kPi * 0.5f, glm::vec3(1, 0, 0)));
    b.slab({{-0.04f, -0.02f}, {-0.06f, 0.5f}, {0.06f, 0.5f}, {0.05f, -0.02f}}, 0.0f, 0.02f, wood);
  }
  return b.take("propeller");
}

MeshData wing() {
  MeshBuilder b;
  b.slab({{-1.2f, -0.12f}, {-1.1f, 0.15f}, {1.1f, 0.15f}, {1.2f, -0.12f}}, 0.0f, 0.06f,
         rgb(0.9f, 0.9f, 0.9f));
  b.slab({{-1.25f, -0.13f}, {-1.15f, 0.16f}, {-1.05f, 0.16f}, {-1.05f, -0.13f}}, 0.0f, 0.07f,
         rgb(0.95f, 0.35f, 0.15f), MeshBuilder::kOwnColour);
  b.slab({{1.05f, -0.13f}, {1.05f, 0.16f}, {1.15f, 0.16f}, {1.25f, -0.13f}}, 0.0f, 0.07f,
         rgb(0.95f, 0.35f, 0.15f), MeshBuilder::kOwnColour);
  return b.take("wing");
}

MeshData tail() {
  MeshBuilder b;
  b.slab({{-0.5f, -0.15f}, {-0.45f, 0.1f}, {0.45f, 0.1f}, {0.5f, -0.15f}}, 0.0f, 0.04f,
         rgb(0.9f, 0.9f, 0.9f));
  b.setTransform(glm::rotate(glm::mat4(1.0f), kPi * 0.5f, glm::vec3(0, 0, 1)));
  b.slab({{0.0f, -0.15f}, {0.45f, -0.1f}, {0.45f, 0.0f}, {0.0f, 0.15f}}, 0.0f, 0.04f,
         rgb(0.95f, 0.35f, 0.15f), MeshBuilder::kOwnColour);
  return b.take("tail");
}

MeshData turntable() {
  MeshBuilder b;
  b.prism({0, -0.1f, 0}, {0, 0, 0}, 1.0f, 0.95f, 32, rgb(0.3f, 0.32f, 0.36f));
  // The ring is centred on the top surface at y = 0, so only the upper half of its tube shows.
  b.torus({0, 0, 0}, {0, 1, 0}, 0.8f, 0.02f, 32, 4, rgb(0.3f, 0.8f, 1.0f), glowing(0.9f, 0.0f));
  return b.take("turntable");
}

MeshData cube(const char* name, float side) {
  MeshBuilder b;
  float h = side * 0.5f;
  b.box({-h, -h, -h}, {h, h, h}, rgb(1.0f, 1.0f, 1.0f));
  return b.take(name);
}

MeshData sphereMesh() {
  MeshBuilder b;
  b.sphere({0, 0, 0}, 0.5f, 2, rgb(1.0f, 1.0f, 1.0f));
  return b.take("sphere");
}

// A flat diamond sign in the XY plane, seen from both sides.
MeshData marker() {
  MeshBuilder b;
  glm::vec4 colour = rgb(1.0f, 0.9f, 0.3f);
  glm::vec3 top{0, 0.5f, 0}, right{0.35f, 0, 0}, bottom{0, -0.5f, 0}, left{-0.35f, 0, 0};
  b.triangleRaw(top, right, bottom, {0, 0, -1}, colour, glowing(0.7f));
  b.triangleRaw(bottom, left, top, {0, 0, -1}, colour, glowing(0.7f));
  return b.take("marker");
}

// A camera-facing square the renderer turns into a soft glow (trails, lights, flashes).
MeshData halo() {
  MeshBuilder b;
  glm::vec4 white = rgb(1.0f, 1.0f, 1.0f);
  b.triangleRaw({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 0, -1}, white, glowing(1.0f));
  b.triangleRaw({1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {0, 0, -1}, white, glowing(1.0f));
  return b.take("halo", MeshPass::Additive, MeshAnimation::Halo);
}

// The single list of shapes: a new one needs an entry here to be found. The key should match the
// name the shape passes to take(), which the lambdas repeat by hand. std::less<> allows lookup by
// string_view without building a string.
const std::map<std::string, std::function<MeshData()>, std::less<>>& builders() {
  static const std::map<std::string, std::function<MeshData()>, std::less<>> table = {
      {"planet", planet},
      {"craft", craft},
      {"fuselage", fuselage},
      {"enemy", enemy},
      {"missile", missile},
      {"bullet", bullet},
      {"explosion", explosion},
      {"firework", firework},
      {"boostItem", boostItem},
      {"healthItem", healthItem},
      {"target", target},
      {"zone", zone},
      {"indicator", indicator},
      {"buildingShort", [] { return building("buildingShort", 1.2f, 1); }},
      {"buildingMid", [] { return building("buildingMid", 2.2f, 2); }},
      {"buildingTall", [] { return building("buildingTall", 3.6f, 3); }},
      {"disaster1", [] { return disaster(1); }},
      {"disaster2", [] { return disaster(2); }},
      {"disaster3", [] { return disaster(3); }},
      {"propeller", propeller},
      {"wing", wing},
      {"tail", tail},
      {"turntable", turntable},
      {"cube", [] { return cube("cube", 1.0f); }},
      {"sphere", sphereMesh},
      {"marker", marker},
      {"halo", halo},
  };
  return table;
}

}  // namespace

// ---- MeshBuilder

glm::vec3 MeshBuilder::apply(glm::vec3 p) const { return glm::vec3(transform_ * glm::vec4(p, 1.0f)); }

// The point called inside only decides which way the face looks, so callers may give the corners
// in either order. It passes through the same transform as the corners, and the normal is computed
// afterwards, so both stay right under rotation.
void MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 colour, glm::vec4 aux,
                           glm::vec3 inside) {
  a = apply(a), b = apply(b), c = apply(c), inside = apply(inside);
  glm::vec3 n = glm::cross(b - a, c - a);
  float length = glm::length(n);
  // Drops faces without area, whose normal would be a division by zero. Cones rely on this: with
  // an end radius of 0, half of the side triangles and that end's cap shrink to nothing.
  if (length < 1e-12f) return;
  n /= length;
  // The normal must point from the inside point towards the face. If it does not, the winding and
  // the normal are flipped together so that they keep agreeing.
  if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  for (glm::vec3 p : {a, b, c}) vertices_.push_back({p, n, colour, aux});
}

// For flat signs that have no inside. The given normal only chooses the side the face looks to;
// the one stored is computed from the corners.
void MeshBuilder::triangleRaw(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal, glm::vec4 colour,
                              glm::vec4 aux) {
  glm::vec3 centre = (a + b + c) / 3.0f;
  triangle(a, b, c, colour, aux, centre - normal);
}

// The corners must follow each other round the edge, since the split runs from a to c; a crossed
// order would overlap the two halves.
void MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 colour, glm::vec4 aux,
                       glm::vec3 inside) {
  triangle(a, b, c, colour, aux, inside);
  triangle(a, c, d, colour, aux, inside);
}

void MeshBuilder::box(glm::vec3 lo, glm::vec3 hi, glm::vec4 colour, glm::vec4 aux) {
  glm::vec3 c = (lo + hi) * 0.5f;
  glm::vec3 p[8];
  // The bits of i choose the corner: 1 for high x, 2 for high y, 4 for high z, so p[5] is high x,
  // low y, high z. The faces below list their corners round the edge, as quad() needs.
  for (int i = 0; i < 8; ++i) p[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (auto& f : faces) quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]], colour, aux, c);
}

// A tube, cone or tapered bar between two points. Either radius may be 0, as triangle() drops the
// faces that collapse.
void MeshBuilder::prism(glm::vec3 from, glm::vec3 to, float radiusFrom, float radiusTo, int sides,
                        glm::vec4 colour, glm::vec4 aux, bool capped) {
  glm::vec3 axis = to - from;
  // With no length there is no direction to normalise, so nothing is added.
  if (glm::length(axis) < 1e-9f) return;
  glm::vec3 u, v;
  basis(glm::normalize(axis), u, v);
  glm::vec3 middle = (from + to) * 0.5f;
  auto ring = [&](glm::vec3 centre, float r, int i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return centre + (u * std::cos(a) + v * std::sin(a)) * r;
  };
  for (int i = 0; i < sides; ++i) {
    glm::vec3 a0 = ring(from, radiusFrom, i), a1 = ring(from, radiusFrom, i + 1);
    glm::vec3 b0 = ring(to, radiusTo, i), b1 = ring(to, radiusTo, i + 1);
    // The inside point sits on the axis, level with this side's centre.
    glm::vec3 sideCentre = (a0 + a1 + b0 + b1) * 0.25f;
    glm::vec3 onAxis = from + glm::normalize(axis) * glm::dot(sideCentre - from, glm::normalize(axis));
    triangle(a0, a1, b1, colour, aux, onAxis);
    triangle(a0, b1, b0, colour, aux, onAxis);
    if (capped) {
      triangle(from, a0, a1, colour, aux, middle);
      triangle(to, b0, b1, colour, aux, middle);
    }
  }
}

void MeshBuilder::sphere(glm::vec3 centre, float radius, int subdivisions, glm::vec4 colour, glm::vec4 aux,
                         glm::vec3 stretch) {
  // Zero subdivisions give a 20-sided gem, one gives 80 faces and two give 320. Faces are
  // flat-shaded, as triangle() sets one normal for each.
  IndexedSphere s = icosphere(subdivisions);
  for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
    auto at = [&](std::uint32_t k) { return centre + s.points[k] * radius * stretch; };
    triangle(at(s.indices[i]), at(s.indices[i + 1]), at(s.indices[i + 2]), colour, aux, centre);
  }
}

void MeshBuilder::torus(glm::vec3 centre, glm::vec3 axis, float radius, float tube, int segments, int sides,
                        glm::vec4 colour, glm::vec4 aux) {
  glm::vec3 u, v;
  axis = glm::normalize(axis);
  basis(axis, u, v);
  auto point = [&](int i, int j) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float b = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
    glm::vec3 out = u * std::cos(a) + v * std::sin(a);
    return centre + out * (radius + tube * std::cos(b)) + axis * (tube * std::sin(b));
  };
  for (int i = 0; i < segments; ++i) {
    float mid = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
    // The inside point lies in the middle of the tube, not of the ring. Tested against the ring's
    // centre, the faces round the hole would be turned the wrong way.
    glm::vec3 tubeCentre = centre + (u * std::cos(mid) + v * std::sin(mid)) * radius;
    for (int j = 0; j < sides; ++j)
      quad(point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1), colour, aux, tubeCentre);
  }
}

// The outline's points are x and z, and the thickness is split evenly above and below y. Top and
// bottom are fans from the mean of the corners, so every edge must be visible from that mean; the
// outline may run in either direction.
void MeshBuilder::slab(const std::vector<glm::vec2>& outline, float y, float thickness, glm::vec4 colour,
                       glm::vec4 aux) {
  if (outline.size() < 3) return;
  glm::vec2 c2(0.0f);
  for (glm::vec2 p : outline) c2 += p;
  c2 /= static_cast<float>(outline.size());
  glm::vec3 inside{c2.x, y, c2.y};
  float top = y + thickness * 0.5f, bottom = y - thickness * 0.5f;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    glm::vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
    triangle({c2.x, top, c2.y}, {p.x, top, p.y}, {q.x, top, q.y}, colour, aux, inside);
    triangle({c2.x, bottom, c2.y}, {p.x, bottom, p.y}, {q.x, bottom, q.y}, colour, aux, inside);
    glm::vec3 edgeMid{(p.x + q.x) * 0.5f, y, (p.y + q.y) * 0.5f};
    // Half way from the middle to this edge: a point within the slab near the side face, so that
    // triangle() turns the side outwards.
    glm::vec3 inward = inside + (edgeMid - inside) * 0.5f;
    quad({p.x, bottom, p.y}, {q.x, bottom, q.y}, {q.x, top, q.y}, {p.x, top, p.y}, colour, aux, inward);
  }
}

// Ends a shape. The bounds are measured on the transformed vertices and keep their defaults when
// there are none. Vertices and transform are reset, so the builder can start another shape.
MeshData MeshBuilder::take(std::string name, MeshPass pass, MeshAnimation animation) {
  MeshData mesh;
  mesh.name = std::move(name);
  mesh.pass = pass;
  mesh.animation = animation;
  if (!vertices_.empty()) {
    mesh.boundsMin = mesh.boundsMax = vertices_.front().position;
    for (const MeshVertex& v : vertices_) {
      mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
      mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
    }
  }
  mesh.vertices = std::move(vertices_);
  vertices_.clear();
  transform_ = glm::mat4(1.0f);
  return mesh;
}

// ---- shapes by name

const std::vector<std::string>& knownMeshNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (auto& [name, build] : builders()) all.push_back(name);
    return all;
  }();
  return names;
}

bool isKnownMesh(std::string_view name) { return builders().find(name) != builders().end(); }

// Builds the mesh anew on each call. An unknown name gives a half-unit cube that is itself named
// "unknown", so a caller gets something to draw rather than an error.
MeshData buildMesh(std::string_view name) {
  auto found = builders().find(name);
  if (found == builders().end()) return cube("unknown", 0.5f);
  return found->second();
}

IndexedVertices indexVertices(const std::vector<MeshVertex>& triangles) {
  // Vertices are hashed and compared as raw bytes, where padding could hold stray values and make
  // equal vertices look different. A new field in the vertex must change this count and the array
  // of words below.
  static_assert(sizeof(MeshVertex) == 14 * sizeof(float), "a vertex is its floats, with no padding");
  // Vertices equal to the bit are one: the shaded result of a shared vertex is exactly that of
  // each copy. Found through a table of slots (a vertex's number, or none) probed in turn.
  auto hash = [](const MeshVertex& v) {
    std::uint32_t words[14];
    std::memcpy(words, &v, sizeof v);
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint32_t w : words) h = (h ^ w) * 1099511628211ull;
    // Folds high bits into the low ones, because the slot is taken from the low bits only.
    return h ^ (h >> 31);
  };
  constexpr std::uint32_t kEmpty = ~0u;
  // A power of two, so that a mask can stand in for a remainder, and at least twice the number of
  // vertices: 60 need 120 and so get 128. The table is then never more than half full, and probing
  // is sure to reach an empty slot.
  std::size_t slots = 16;
  while (slots < triangles.size() * 2) slots *= 2;
  std::vector<std::uint32_t> table(slots, kEmpty);
  IndexedVertices out;
  out.indices.reserve(triangles.size());
  for (const MeshVertex& v : triangles) {
    std::size_t at = hash(v) & (slots - 1);
    while (table[at] != kEmpty && std::memcmp(&out.vertices[table[at]], &v, sizeof v) != 0)
      at = (at + 1) & (slots - 1);
    // The probe stopped either at an empty slot, which means a vertex not seen before, or at its
    // equal, whose number is reused.
    if (table[at] == kEmpty) {
      table[at] = static_cast<std::uint32_t>(out.vertices.size());
      out.vertices.push_back(v);
    }
    // One index for each input vertex in the input order, so a patch's run of vertices is also its
    // run of indices.
    out.indices.push_back(table[at]);
  }
  return out;
}

ReadyMesh readyMesh(std::string_view name) {
  ReadyMesh ready;
  ready.data = buildMesh(name);
  ready.indexed = indexVertices(ready.data.vertices);
  return ready;
}

// The result follows the order of knownMeshNames(), and every shape is built, the large planet
// included.
std::vector<ReadyMesh> readyKnownMeshes() {
  std::vector<ReadyMesh> all;
  for (const std::string& name : knownMeshNames()) all.push_back(readyMesh(name));
  return all;
}

// Starts from the 20 faces of an icosahedron and splits each into four per level, giving 20 * 4^n
// faces and 10 * 4^n + 2 points, all at distance 1 from the origin.
IndexedSphere icosphere(int subdivisions) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  IndexedSphere s;
  for (glm::vec3 p : {glm::vec3(-1, t, 0), glm::vec3(1, t, 0), glm::vec3(-1, -t, 0), glm::vec3(1, -t, 0),
                      glm::vec3(0, -1, t), glm::vec3(0, 1, t), glm::vec3(0, -1, -t), glm::vec3(0, 1, -t),
                      glm::vec3(t, 0, -1), glm::vec3(t, 0, 1), glm::vec3(-t, 0, -1), glm::vec3(-t, 0, 1)})
    s.points.push_back(glm::normalize(p));
  s.indices = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
               6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  for (int level = 0; level < subdivisions; ++level) {
    // Two faces share each edge, so its middle is looked up before it is made. The sorted pair
    // makes the edge from a to b the same as the one from b to a; without it the faces would not
    // share their points.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
      auto key = std::minmax(a, b);
      auto found = middles.find(key);
      if (found != middles.end()) return found->second;
      // Normalising pushes the middle of the edge out onto the sphere.
      s.points.push_back(glm::normalize(s.points[a] + s.points[b]));
      auto index = static_cast<std::uint32_t>(s.points.size() - 1);
      middles[key] = index;
      return index;
    };
    std::vector<std::uint32_t> finer;
    finer.reserve(s.indices.size() * 4);
    for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
      std::uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
      std::uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      // The four children are written next to each other: one at each corner, then the one in the
      // middle. The planet's patches depend on this order.
      finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    s.indices = std::move(finer);
  }
  return s;
}

// Each octave has half the strength of the one before and about twice its detail. Dividing by the
// sum of the strengths keeps the result within 0 to 1 for any number of octaves; none gives 0.
float terrainNoise(glm::vec3 p, int octaves) {
  float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += valueNoise(p) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    // Slightly more than 2, so that the lattices of the octaves do not line up with each other.
    p *= 2.03f;
  }
  return total > 0.0f ? sum / total : 0.0f;
}

std::vector<Star> buildStarField(int count, std::uint32_t seed) {
  ShapeRandom random(seed);
  std::vector<Star> stars;
  // A negative count would turn into a huge size here, so it is raised to 0; the loop then does
  // not run and the list is empty.
  stars.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    // One draw settles the colour: about 20 percent bluish, 15 percent orange and the rest white.
    float warmth = random.next();
    glm::vec3 colour = warmth < 0.2f    ? glm::vec3(0.7f, 0.8f, 1.0f)
                       : warmth > 0.85f ? glm::vec3(1.0f, 0.85f, 0.6f)
                                        : glm::vec3(1.0f);
    // Scales the colour itself, so even the faintest star keeps about a third of its light. About
    // 8 percent get the size 3, and the others fall between 1 and 2.
    float brightness = random.next(0.35f, 1.0f);
    stars.push_back(
        {random.direction(), colour * brightness, random.next() < 0.08f ? 3.0f : random.next(1.0f, 2.0f)});
  }
  return stars;
}
