#pragma once
// Draws the world through every enabled camera: the sky with its stars, the lit meshes in one instanced
// draw per mesh, translucent zones, then glowing effects added on top. Needs a current
// OpenGL 3.3 core context.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/render/LensFade.h"
#include "app/render/Meshes.h"
#include "app/render/Particles.h"
#include "app/render/SceneSnapshot.h"
#include "app/render/Sky.h"
#include "app/render/SoftEffects.h"
#include "app/render/Trails.h"

class World;
struct GpuMesh;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and uploads the meshes. False (with a message) when GL is not usable.
  // Meshes made ready beforehand are uploaded as they are; the others are built here.
  bool init(std::string& error, std::vector<ReadyMesh> ready = {});
  // Draws nothing with each program in each state a frame draws it in (an empty scissor box), so
  // a driver that builds a program's code at its first draw in a state (llvmpipe) builds it now,
  // while the start waits on other work, not in the first frames. First what the title's first
  // frame draws, then, while `more` says the wait goes on, what only some frames draw.
  void prepareDraws(const std::function<bool()>& more);
  // Gathers the world and draws it into the framebuffer of this size (pixels).
  void draw(const World& world, int framebufferWidth, int framebufferHeight, double now, float pixelScale);
  // The two halves of draw: what the world holds this frame, then the GL work.
  void gather(const World& world, double now);
  void drawGathered(const World& world, int framebufferWidth, int framebufferHeight, double now,
                    float pixelScale);

  const SceneSnapshot& snapshot() const { return snapshot_; }
  // Draws the gathered scene through these cameras in place of its own.
  void useCameras(std::vector<const Camera*> cameras) { snapshot_.cameras = std::move(cameras); }
  // Adds a see-through copy of a mesh to the gathered scene (the race's ghost craft), blended
  // with the colour's alpha; the next gather clears them.
  void addSeeThrough(const std::string& mesh, const DrawInstance& instance) {
    seeThrough_[mesh].push_back(instance);
  }
  const Particles& particles() const { return particles_; }
  const Trails& trails() const { return trails_; }
  std::size_t drawCalls() const { return drawCalls_; }
  // With timing on, each pass waits for the GPU so its time is its own (slows the frame).
  enum Pass { StarsPass, OpaquePass, TranslucentPass, EffectsPass, SpritesPass, PassCount };
  static const char* passName(int pass);
  void setTiming(bool on) { timing_ = on; }
  // Mean milliseconds of each pass over the frames timed so far, and the last frame's.
  double meanPassMilliseconds(int pass) const {
    return timedFrames_ ? passTotals_[pass] / timedFrames_ : 0.0;
  }
  double lastPassMilliseconds(int pass) const { return passLast_[pass]; }
  // Copies left out of the last frame: outside the view or behind the planet.
  std::size_t culledInstances() const { return culled_; }

 private:
  struct Program {
    unsigned id = 0;
    std::map<std::string, int> uniforms;
    int uniform(const char* name);
  };
  struct CameraFrame {
    glm::mat4 viewProjection;
    glm::mat4 projection;
    glm::vec3 eye, right, up;
    double now;
    ViewCull cull;
  };
  GpuMesh& mesh(const std::string& name);
  GpuMesh& upload(const std::string& name, const ReadyMesh& ready);
  void drawStars(const glm::mat4& view, const glm::mat4& projection, double now, float pixelScale);
  void setCameraUniforms(Program& program, const CameraFrame& frame, int pass);
  void drawPass(Program& program, MeshPass pass, const CameraFrame& frame);
  void drawBatch(Program& program, GpuMesh& gpu, const std::vector<DrawInstance>& instances,
                 const CameraFrame& frame);
  void drawPatches(Program& program, GpuMesh& gpu, const DrawInstance& instance, const CameraFrame& frame);
  void uploadLights(Program& program, glm::vec3 eye, const ViewCull& cull);
  void drawTrailsAndSmoke(const CameraFrame& frame);
  void drawSeeThrough(const CameraFrame& frame);
  void drawNothing(Program& program, GpuMesh& gpu);
  SkyView skyView(const CameraFrame& frame, const Camera& camera) const;

  SceneSnapshot snapshot_;
  std::map<std::string, std::vector<DrawInstance>> seeThrough_;
  SceneGatherer gatherer_;
  std::map<std::string, std::unique_ptr<GpuMesh>> meshes_;
  Program lit_, glow_, halo_, stars_;
  unsigned starVao_ = 0, starVbo_ = 0;
  int starCount_ = 0;
  std::size_t drawCalls_ = 0, culled_ = 0;
  glm::vec3 occluderCentre_{0.0f};
  float occluderRadius_ = 0.0f;
  float planetRadius_ = 0.0f;
  float planetReach_ = 0.0f;  // the highest hill's distance from the centre
  SkyPass sky_;
  LensFade lens_;
  Particles particles_;
  Trails trails_;
  SoftEffects effects_;
  std::vector<EffectVertex> effectVertices_;
  std::vector<DrawInstance> visible_;
  bool timing_ = false;
  double passTotals_[PassCount] = {}, passLast_[PassCount] = {};
  double passStart_ = 0.0;
  std::size_t timedFrames_ = 0;
  void passDone(int pass);
};
