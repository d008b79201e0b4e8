#pragma once
// Draws the world through every enabled camera: a star field, the lit meshes in one instanced
// draw per mesh, translucent zones, then glowing effects added on top. Needs a current
// OpenGL 3.3 core context.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/window/SceneSnapshot.h"

class World;
struct GpuMesh;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and uploads the meshes. False (with a message) when GL is not usable.
  bool init(std::string& error);
  // Gathers the world and draws it into the framebuffer of this size (pixels).
  void draw(const World& world, int framebufferWidth, int framebufferHeight, double now, float pixelScale);
  // The two halves of draw: what the world holds this frame, then the GL work.
  void gather(const World& world, double now);
  void drawGathered(const World& world, int framebufferWidth, int framebufferHeight, double now,
                    float pixelScale);

  const SceneSnapshot& snapshot() const { return snapshot_; }
  std::size_t drawCalls() const { return drawCalls_; }

 private:
  GpuMesh& mesh(const std::string& name);
  void drawStars(const glm::mat4& view, const glm::mat4& projection, double now, float pixelScale);
  void drawBatches(const glm::mat4& viewProjection, glm::vec3 eye, glm::vec3 camRight, glm::vec3 camUp,
                   double now, int pass);
  void uploadLights(glm::vec3 eye);

  SceneSnapshot snapshot_;
  SceneGatherer gatherer_;
  std::map<std::string, std::unique_ptr<GpuMesh>> meshes_;
  unsigned program_ = 0;
  unsigned starProgram_ = 0;
  unsigned starVao_ = 0, starVbo_ = 0;
  int starCount_ = 0;
  std::size_t drawCalls_ = 0;
  std::map<std::string, int> uniforms_;
  int uniform(const char* name);
};
