// Procedural meshes: every named shape exists, faces point outward, and shapes sit the way
// the scenes place them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "app/render/Meshes.h"
#include "app/render/SceneSnapshot.h"
#include "app/render/Textures.h"

// Builds meshes by name and checks the vertex lists that come back, with no window or scene. The
// lists are unindexed, three vertices to a triangle, so the loops that look at whole faces step by
// three. Each test builds its own meshes and shares no state with the others, so their order does
// not matter. Most checks read positions, normals and colours directly; others pass the list
// through indexVertices, or through the planet's patches and a ViewCull, and compare the result
// with the list itself.
TEST(Meshes, EveryKnownNameBuildsAWholeTriangleList) {
  for (const std::string& name : knownMeshNames()) {
    MeshData mesh = buildMesh(name);
    EXPECT_EQ(mesh.name, name);
    EXPECT_GT(mesh.triangleCount(), 0u) << name;
    EXPECT_EQ(mesh.vertices.size() % 3, 0u) << name;
    for (const MeshVertex& v : mesh.vertices) {
      ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z))
          << name;
      // Unit normals are required for these two kinds only; a mesh with another animation passes
      // whatever its normals hold.
      if (mesh.animation == MeshAnimation::None || mesh.animation == MeshAnimation::Spin) {
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
      }
    }
  }
  // Spelled out by hand because the loop above sees only what knownMeshNames returns: a shape
  // dropped from there would go unnoticed.
  for (const char* name :
       {"planet",       "craft",      "enemy",     "missile",   "bullet",    "explosion",     "firework",
        "boostItem",    "healthItem", "target",    "zone",      "indicator", "buildingShort", "buildingMid",
        "buildingTall", "disaster1",  "disaster2", "disaster3", "propeller", "wing",          "tail",
        "turntable",    "cube",       "sphere",    "marker",    "fuselage"})
    EXPECT_TRUE(isKnownMesh(name)) << name;
}

// The index list keeps one entry per original vertex, so following it in order must give back the
// original list.
TEST(Meshes, IndexedDrawingNamesTheSameFacesWithSharedCornersOnce) {
  for (const std::string& name : knownMeshNames()) {
    MeshData mesh = buildMesh(name);
    IndexedVertices indexed = indexVertices(mesh.vertices);
    ASSERT_EQ(indexed.indices.size(), mesh.vertices.size()) << name;
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
      ASSERT_LT(indexed.indices[i], indexed.vertices.size()) << name;
      const MeshVertex& v = indexed.vertices[indexed.indices[i]];
      // Compared byte for byte: vertices merged because they are merely close would fail here.
      ASSERT_EQ(std::memcmp(&v, &mesh.vertices[i], sizeof v), 0) << name << " vertex " << i;
    }
  }
  // A box's faces are two triangles each: four corners a face, not six.
  MeshBuilder b;
  // 6 faces x 2 triangles x 3 corners is 36 vertices in; 6 x 4 = 24 remain. The box has only 8
  // corner positions, so faces that meet at an edge do not share vertices.
  b.box({-1, -1, -1}, {1, 1, 1}, {1, 1, 1, 1});
  EXPECT_EQ(indexVertices(b.vertices()).vertices.size(), 24u);
  // The same corner with another colour is a vertex of its own.
  b.box({-1, -1, -1}, {1, 1, 1}, {1, 0, 0, 1});
  // The builder still holds the first box, so the second one's 24 come on top.
  EXPECT_EQ(indexVertices(b.vertices()).vertices.size(), 48u);
}

TEST(Meshes, UnknownNamesDrawAsASmallCube) {
  MeshData mesh = buildMesh("teapot");
  // A cube's 6 faces x 2 triangles. It is 0.5 wide in all, while the real "cube" reaches 0.5 from
  // the origin on one side alone.
  EXPECT_EQ(mesh.triangleCount(), 12u);
  EXPECT_NEAR(mesh.boundsMax.x - mesh.boundsMin.x, 0.5f, 1e-5f);
  EXPECT_NEAR(buildMesh("cube").boundsMax.x, 0.5f, 1e-5f);
}

TEST(Meshes, ClosedShapesFaceOutward) {
  for (const char* name : {"planet", "sphere", "cube"}) {
    MeshData mesh = buildMesh(name);
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
      const MeshVertex& a = mesh.vertices[i];
      // The face's middle serves as the outward direction, which works only for shapes built round
      // the origin.
      glm::vec3 centre = (a.position + mesh.vertices[i + 1].position + mesh.vertices[i + 2].position) / 3.0f;
      ASSERT_GT(glm::dot(a.normal, centre), 0.0f) << name << " face " << i / 3;
      // The stored winding agrees with the normal.
      glm::vec3 winding =
          glm::cross(mesh.vertices[i + 1].position - a.position, mesh.vertices[i + 2].position - a.position);
      // Swapping two corners flips this cross product, so a reversed triangle is caught even when
      // its stored normal is right.
      ASSERT_GT(glm::dot(winding, a.normal), 0.0f) << name << " face " << i / 3;
    }
  }
}

TEST(Meshes, PlanetHasLandSeaAndNightLights) {
  MeshData planet = buildMesh("planet");
  // The ground's faces (those the ice's edge crosses cut in three), each town's with the specks
  // of its lights after it.
  const std::size_t faces = 20u * 1024u;
  std::size_t sea = 0, lights = 0, ground = 0, largeLights = 0;
  for (std::size_t i = 0; i < planet.vertices.size(); i += 3) {
    const MeshVertex& v = planet.vertices[i];
    // A face is judged by its first corner's colour; the cap on red keeps pale, icy blues out of
    // the sea.
    if (v.colour.b > v.colour.g && v.colour.b > 0.45f && v.colour.r < 0.2f) ++sea;
    if (v.aux.y >= 1.0f) {
      ++lights;
      // This length is twice the triangle's area. An average ground face gives about 2 x 4π /
      // 20480 = 0.0012, some twelve times the limit below.
      const float area = glm::length(glm::cross(planet.vertices[i + 1].position - v.position,
                                                planet.vertices[i + 2].position - v.position));
      if (area > 1e-4f) ++largeLights;
    } else {
      ++ground;
    }
  }
  EXPECT_GE(ground, faces);
  // 20480 + 2048 = 22528. A face cut in three adds two, so at most 1023 faces may be cut.
  EXPECT_LT(ground, faces + faces / 10) << "only the ice's edge is cut";
  EXPECT_EQ(largeLights, 0u) << "every speck glows at night, no ground face does";
  double seaShare = static_cast<double>(sea) / static_cast<double>(ground);
  EXPECT_GT(seaShare, 0.25);
  EXPECT_LT(seaShare, 0.75);
  EXPECT_GT(lights, 20u);
  // Radius 1 at sea level, land a little higher.
  EXPECT_NEAR(glm::length(planet.vertices[0].position), 1.0f, 0.1f);
  EXPECT_LT(planet.boundsMax.y, 1.1f);
}

TEST(Meshes, PlanesPointTheirNoseAlongPlusZAndGroundShapesRiseAlongMinusZ) {
  for (const char* name : {"craft", "enemy", "missile"}) {
    MeshData mesh = buildMesh(name);
    // Five percent of leeway: with the tail at -1.0 the nose must pass 0.95.
    EXPECT_GT(mesh.boundsMax.z, -mesh.boundsMin.z * 0.95f) << name << " nose forward";
  }
  for (const char* name :
       {"buildingShort", "buildingMid", "buildingTall", "disaster1", "disaster2", "disaster3"}) {
    MeshData mesh = buildMesh(name);
    EXPECT_LT(mesh.boundsMin.z, -0.9f) << name;
    EXPECT_LT(mesh.boundsMax.z, 0.1f) << name << " must not sink into the ground";
  }
  // These shapes rise along -Z, so the height is the lowest z negated.
  float shortTop = -buildMesh("buildingShort").boundsMin.z, midTop = -buildMesh("buildingMid").boundsMin.z,
        tallTop = -buildMesh("buildingTall").boundsMin.z;
  EXPECT_LT(shortTop, midTop);
  EXPECT_LT(midTop, tallTop);
}

TEST(Meshes, IcosphereAndStarsAreDeterministic) {
  IndexedSphere s = icosphere(2);
  // 20 faces, each split in four twice, with three indices a face: 960.
  EXPECT_EQ(s.indices.size(), 20u * 16u * 3u);
  EXPECT_EQ(s.points.size(), 162u);  // 10 * 4^n + 2
  for (glm::vec3 p : s.points) EXPECT_NEAR(glm::length(p), 1.0f, 1e-5f);
  auto a = buildStarField(50, 3), b = buildStarField(50, 3);
  ASSERT_EQ(a.size(), 50u);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].direction, b[i].direction);
  EXPECT_EQ(buildMesh("planet").vertices[77].position, buildMesh("planet").vertices[77].position);
}

TEST(KeyCaps, NamesGiveLettersAndThePictureShowsTheGlyph) {
  EXPECT_EQ(keyCapLetter("key_A"), 'A');
  EXPECT_EQ(keyCapLetter("key_w"), 'W');
  EXPECT_EQ(keyCapLetter("key_7"), '7');
  EXPECT_EQ(keyCapLetter("key_"), std::nullopt);
  EXPECT_EQ(keyCapLetter("keyA"), std::nullopt);
  EXPECT_EQ(keyCapLetter("hints"), std::nullopt);

  GlyphBitmap solid;
  solid.width = solid.height = 8;
  // Full coverage in all 8 x 8 pixels makes the glyph a solid block, so the middle of the cap is
  // sure to be ink.
  solid.coverage.assign(64, 255);
  TextureImage image = keyCapImage(solid, 64);
  ASSERT_EQ(image.rgba.size(), 64u * 64u * 4u);
  EXPECT_LT(image.redAt(32, 30), 60) << "ink in the middle of the face";
  EXPECT_GT(image.redAt(32, 8), 180) << "bare face above the letter";
  EXPECT_EQ(image.alphaAt(0, 0), 0) << "rounded corner";
  EXPECT_EQ(image.alphaAt(32, 32), 255);
  // A glyph of no size must still give a cap, bare at the very pixel that was inked above.
  TextureImage blank = keyCapImage(GlyphBitmap{}, 64);
  EXPECT_GT(blank.redAt(32, 30), 180) << "no glyph, no ink";
}

TEST(Meshes, GroundPatchesLeaveOutOnlyWhatTheCameraCannotSee) {
  MeshData planet = buildMesh("planet");
  ASSERT_FALSE(planet.patches.empty());
  const glm::mat4 model = glm::scale(glm::mat4(1.0f), glm::vec3(45.0f));
  struct View {
    glm::vec3 eye, at;
    double drawnAtMost;  // share of the ground's vertices
  };
  // Low over the ground looking ahead and at the horizon, then from afar at the whole planet.
  const View views[] = {
      {{0, 54, -6}, {0, 50, 10}, 0.2}, {{0, 52, 0}, {60, 20, 0}, 0.2}, {{0, 0, -160}, {0, 0, 0}, 0.75}};
  for (const View& view : views) {
    glm::mat4 viewProjection = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f) *
                               glm::lookAtLH(view.eye, view.at, glm::vec3(0, 1, 0));
    ViewCull cull(viewProjection, view.eye);
    // The occluder's radius, 44.55, stays just inside the ground's 45, so the ground does not
    // count as hidden behind itself.
    cull.setOccluder(glm::vec3(0.0f), 45.0f * 0.99f);
    std::vector<bool> drawn(planet.vertices.size(), false);
    std::size_t drawnCount = 0;
    for (auto [first, count] : visibleRuns(planet.patches, model, cull))
      for (int k = first; k < first + count; ++k) drawn[static_cast<std::size_t>(k)] = true, ++drawnCount;
    for (std::size_t k = 0; k < planet.vertices.size(); ++k) {
      glm::vec3 world(model * glm::vec4(planet.vertices[k].position, 1.0f));
      glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
      bool onScreen = clip.w > 0.0f && std::abs(clip.x) < clip.w && std::abs(clip.y) < clip.w;
      // In view and on the eye's side of the ground.
      bool facing = glm::dot(world, view.eye - world) > 0.0f;
      // Facing takes the direction from the origin as the ground's normal, so the planet must stay
      // centred there. Seen from z = -160, the point at z = -45 gives -45 x -115, above zero, and
      // the one at z = 45 gives 45 x -205, below. Only missing ground fails; ground drawn
      // needlessly is left to the limit below.
      ASSERT_FALSE(onScreen && facing && !drawn[k]) << "a hole in the ground at vertex " << k;
    }
    // From 160 away a ball of radius 45 shows (1 - 45/160) / 2, about 36% of its surface; 0.75
    // leaves room for patches drawn whole.
    EXPECT_LT(static_cast<double>(drawnCount), static_cast<double>(planet.vertices.size()) * view.drawnAtMost)
        << "ground out of view is drawn, looking from " << view.eye.z;
  }
}
