/*
 * Draws the world in two steps: gather collects what a frame needs into snapshot_ and advances
 * smoke and trails, then drawGathered renders that snapshot once per camera, from the air and the
 * solid meshes to the glows and sprites. init must succeed first, since it links the programs and
 * uploads the meshes; prepareDraws can then run each program once ahead of the first real frame.
 * Passes lean on GL state, uniforms and depth left by the ones before them, so their order
 * matters.
 */
#include "app/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "app/render/Gl.h"
#include "app/render/Meshes.h"
#include "engine/World.h"

// One uploaded mesh: its GL names plus what the draw code needs to sort and cull it. It has no
// destructor of its own, so the GL objects live until ~Renderer deletes them.
struct GpuMesh {
  // The vertex and index buffers are filled once by upload; the instance buffer gets new contents
  // with each batch.
  unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
  // Radius of a sphere round the origin holding the mesh (effects: where their shards reach).
  float boundingRadius = 1.0f;
  int indexCount = 0;
  // Counted in instances, not bytes. It only grows: a batch of 40 after one of 16 raises it to 40,
  // and a later batch of 5 leaves it there.
  std::size_t instanceCapacity = 0;
  // drawPass skips the mesh unless this equals the pass being drawn.
  MeshPass pass = MeshPass::Opaque;
  MeshAnimation animation = MeshAnimation::None;
  // Makes drawPass hold the mesh back to the end and turns on the atmosphere rim in the lit
  // shader.
  bool isPlanet = false;
  std::vector<MeshPatch> patches;  // drawn patch by patch where the mesh has them
};

namespace {

// Must equal the array sizes of uLightPosition and uLightColour in the shader, since uploadLights
// sends up to this many.
constexpr int kMaxLights = 8;
// Must equal the array size of uNight in the shader.
constexpr int kMaxNight = 4;

// One source, three programs: lit meshes, unlit glowing meshes (zones, explosions, fireworks) and
// camera-facing soft sprites. Lighting is worked out per vertex: every face is flat shaded, so the
// picture is all but the same as per pixel, and a software rasteriser shades far fewer vertices
// than pixels. (It also runs every branch of a shader for each pixel, so the cheap passes must
// not carry the lighting code, and each program carries only the animations of its own meshes:
// lit ones spin, glowing ones burst.)
const char* kShaderBody = R"(
#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aAux;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColour;
layout(location = 9) in vec4 iParams;

uniform mat4 uViewProjection;
uniform int uAnimation;  // 0 none, 1 spin, 2 explosion, 3 firework
uniform float uTime;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uEye;

#ifdef LIT
out float vAlpha;
uniform int uPlanet;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform int uNightCount;
uniform vec4 uNight[4];
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColour[8];
out vec3 vColour;

float nightAt(vec3 p) {
  float night = 0.0;
  for (int i = 0; i < uNightCount; ++i) {
    float edge = max(uNight[i].w * 0.04, 0.5);
    night = max(night, smoothstep(-edge, edge, uNight[i].w - length(p - uNight[i].xyz)));
  }
  return night;
}
#endif
#ifdef GLOW
out vec4 vColour;
out vec3 vWorld;
out float vLocalZ;
#endif
#ifdef HALO
out vec3 vColour;
out vec2 vCorner;
#endif

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 base = aColour.rgb * mix(vec3(1.0), iColour.rgb, aAux.x);
  float alpha = aColour.a * iColour.a;
  float age = iParams.y;
#ifdef HALO
  vec3 centre = model[3].xyz;
  float size = length(model[0].xyz);
  vec3 world = centre + (uCameraRight * aPosition.x + uCameraUp * aPosition.y) * size;
  float fade = iParams.z > 0.0 ? clamp(1.0 - age / iParams.z, 0.0, 1.0) : 1.0;
  vColour = base * fade * alpha;
  vCorner = aPosition.xy;
  gl_Position = uViewProjection * vec4(world, 1.0);
#else
  vec3 p = aPosition;
  vec3 n = aNormal;
  float fade = 1.0;
#ifdef LIT
  if (uAnimation == 1) {
    float a = uTime * 2.0 + iParams.w;
    mat3 spin = mat3(cos(a), 0.0, -sin(a), 0.0, 1.0, 0.0, sin(a), 0.0, cos(a));
    p = spin * p;
    n = spin * n;
  }
#else
  if (uAnimation == 2) {
    float t = age;
    if (aAux.w == 0.0) {
      p *= 0.35 + 1.6 * (1.0 - exp(-t * 5.0));
    } else {
      float flight = min(t, 1.4);
      p = p * (1.0 - min(t, 1.0) * 0.6) + n * flight * (1.0 - 0.3 * flight);
    }
    float heat = clamp(1.0 - t * 1.6, 0.0, 1.0);
    base *= mix(vec3(0.9, 0.22, 0.04), vec3(1.3, 1.15, 0.8), heat);
    // The fireball burns out fast (the smoke takes over from it); the shards fly on.
    fade = clamp(1.0 - t / (aAux.w == 0.0 ? 0.5 : 1.2), 0.0, 1.0);
    fade *= fade;
  } else if (uAnimation == 3) {
    float t = max(age - aAux.w * 0.7, 0.0);
    p = p + n * (1.0 - exp(-t * 1.8)) / 1.8 + vec3(0.0, 0.0, 0.7) * t * t;
    float twinkle = 0.65 + 0.35 * sin(uTime * 23.0 + aAux.w * 97.0);
    fade = age > aAux.w * 0.7 ? clamp(1.0 - t / 1.9, 0.0, 1.0) * twinkle : 0.0;
  }
#endif
  vec4 world = model * vec4(p, 1.0);
  gl_Position = uViewProjection * world;
#ifdef GLOW
  if (uAnimation == 2 || uAnimation == 3) {
    vec3 toEye = uEye - world.xyz;
    float eyeDistance = length(toEye);
    // A burst right at the camera would fill the screen: it thins out within a few units.
    fade *= clamp((eyeDistance - 1.5) / 8.0, 0.0, 1.0);
    // The fireball is brightest where it faces the eye and soft at its rim.
    if (uAnimation == 2 && aAux.w == 0.0) {
      vec3 outward = normalize(mat3(model) * aPosition);
      fade *= 0.25 + 0.75 * abs(dot(outward, toEye / max(eyeDistance, 0.0001)));
    }
  }
  vColour = vec4(base * fade, alpha);
  vWorld = world.xyz;
  vLocalZ = aPosition.z;
#endif
#ifdef LIT
  // Scenes scale uniformly; the model matrix turns normals well enough and costs far less.
  vec3 normal = normalize(mat3(model) * n);
  vec3 toEye = normalize(uEye - world.xyz);
  if (dot(normal, toEye) < 0.0) normal = -normal;
  float night = nightAt(world.xyz);
  vec3 toSun = -uSunDirection;
  float sun = max(dot(normal, toSun), 0.0) * (1.0 - night);
  // Night is moonlit: a cool ambient and a faint light from the far side keep the ground's shape.
  vec3 ambient = mix(vec3(0.34, 0.36, 0.42), vec3(0.19, 0.21, 0.34), night);
  vec3 light = ambient + uSunColour * sun;
  light += vec3(0.10, 0.13, 0.24) * max(dot(normal, uSunDirection), 0.0) * night;
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l = uLightPosition[i].xyz - world.xyz;
    float d = length(l);
    float fall = clamp(1.0 - d / max(uLightPosition[i].w, 0.01), 0.0, 1.0);
    light += uLightColour[i].rgb * fall * fall * (0.35 + 0.65 * max(dot(normal, l / max(d, 0.0001)), 0.0));
  }
  vec3 lit = base * light;
  // Powers as products: llvmpipe builds pow from a logarithm and an exponential, costly to
  // build at the first draw and to run for every vertex.
  float facing = max(dot(reflect(-toSun, normal), toEye), 0.0);
  float facing8 = facing * facing;
  facing8 *= facing8;
  facing8 *= facing8;
  float specular = facing8 * facing8 * facing8 * 0.25 * (1.0 - night);
  lit += uSunColour * specular;
  float glow = clamp(aAux.z + iParams.x, 0.0, 1.0);
  vec3 colour = mix(lit, base * 1.1, glow);
  // Windows and city lights come on at night.
  colour += vec3(1.0, 0.8, 0.42) * aAux.y * night * 1.3;
  if (uPlanet == 0) {
    // A rim of moonlight round planes and buildings, so they read against the dark ground.
    float away = 1.0 - max(dot(normal, toEye), 0.0);
    float edge = away * away * away;
    colour += vec3(0.30, 0.42, 0.70) * edge * night * (1.0 - glow);
  }
  if (uPlanet == 1) {
    // Atmosphere at the planet's edge, seen from afar: faces that turn away from the eye
    // relative to the outward direction glow blue.
    vec3 outward = normalize(world.xyz);
    float away = 1.0 - max(dot(outward, toEye), 0.0);
    float rim = (away * away) * (away * away);
    float far = clamp((length(uEye) - 1.2 * length(world.xyz)) / length(world.xyz), 0.0, 1.0);
    colour += vec3(0.3, 0.55, 1.0) * rim * far * (0.6 - 0.25 * night);
  }
  vColour = colour;
  vAlpha = alpha;
#endif
#endif
}
#endif

#ifdef FRAGMENT
uniform int uPass;  // 1 translucent, 2 additive
uniform vec3 uEye;
out vec4 fragColour;
#ifdef LIT
in vec3 vColour;
in float vAlpha;  // below 1 only for see-through copies, drawn blended
void main() { fragColour = vec4(vColour, vAlpha); }
#endif
#ifdef GLOW
in vec4 vColour;
in vec3 vWorld;
in float vLocalZ;
void main() {
  if (uPass == 2) {
    fragColour = vec4(vColour.rgb * vColour.a, 1.0);
  } else {
    // Translucent walls (capture zones): strongest at the ground, fading upward, and faded out
    // close to the eye so a craft inside one still sees the world.
    float nearFade = clamp((length(uEye - vWorld) - 3.0) / 14.0, 0.08, 1.0);
    float rise = clamp(0.5 + 0.5 * vLocalZ, 0.0, 1.0);
    fragColour = vec4(vColour.rgb * 1.1, vColour.a * nearFade * mix(0.25, 1.6, rise));
  }
}
#endif
#ifdef HALO
in vec3 vColour;
in vec2 vCorner;
void main() {
  float shape = max(1.0 - dot(vCorner, vCorner), 0.0);
  shape *= shape;
  // A white-hot heart in a soft coloured glow.
  fragColour = vec4(mix(vColour, vec3(max(vColour.r, max(vColour.g, vColour.b))), shape * shape * 0.6) * shape, 1.0);
}
#endif
#endif
)";

// The two defines have to stand before the body, because its #ifdef blocks choose by them.
// "VERTEX" with "HALO", for example, keeps only the vertex main and, inside it, the branch that
// turns a square toward the camera.
std::string shaderSource(const char* stage, const char* variant) {
  return std::string("#define ") + stage + "\n#define " + variant + "\n" + kShaderBody;
}

// Writing w into z makes the depth after division exactly 1, the far plane, so anything solid
// already drawn hides the star. The twinkle swings between 0.6 and 1.0 of the star's colour, with
// a phase taken from its direction so neighbours do not pulse together.
const char* kStarVertex = R"(
layout(location = 0) in vec3 aDirection;
layout(location = 1) in vec4 aColourSize;
uniform mat4 uRotationProjection;
uniform float uTime;
uniform float uPixelScale;
out vec3 vColour;
void main() {
  vec4 clip = uRotationProjection * vec4(aDirection, 1.0);
  gl_Position = clip.xyww;
  float twinkle = 0.8 + 0.2 * sin(uTime * 3.0 + aDirection.x * 91.0 + aDirection.y * 57.0);
  vColour = aColourSize.rgb * twinkle;
  gl_PointSize = aColourSize.a * uPixelScale;
}
)";

// Turns the square point into a round dot: brightness is 1 at the centre, 0.75 halfway to the edge
// and 0 from the inscribed circle outward. The corners, where the dot product reaches 2, are
// clamped to black, which adds nothing under the blending used for stars.
const char* kStarFragment = R"(
in vec3 vColour;
out vec4 fragColour;
void main() {
  vec2 c = gl_PointCoord * 2.0 - 1.0;
  float fade = clamp(1.0 - dot(c, c), 0.0, 1.0);
  fragColour = vec4(vColour * fade, 1.0);
}
)";

// These numbers are the ones the shader compares uAnimation with, so both must change together:
// Explosion gives 2, which the GLOW variant tests for. The HALO variant does not read uAnimation
// at all.
int animationCode(MeshAnimation animation) {
  switch (animation) {
    case MeshAnimation::None:
      return 0;
    case MeshAnimation::Spin:
      return 1;
    case MeshAnimation::Explosion:
      return 2;
    case MeshAnimation::Firework:
      return 3;
    case MeshAnimation::Halo:
      return 4;
  }
  return 0;
}

}  // namespace

// Defined here rather than in the header because meshes_ owns GpuMesh objects, and that type is
// complete only in this source file.
Renderer::Renderer() = default;

// The names follow the order of the pass constants, so a new pass needs its name at the same
// position. A number out of range gives "?" instead of reading past the array.
const char* Renderer::passName(int pass) {
  static const char* const names[] = {"stars", "opaque", "translucent", "effects", "sprites"};
  return pass >= 0 && pass < PassCount ? names[pass] : "?";
}

// Charges the time since the previous mark to the given pass. glFinish waits until the GPU has
// done the queued work; without it only the time to issue commands would be measured. That wait is
// costly, so nothing happens unless timing is on.
void Renderer::passDone(int pass) {
  if (!timing_) return;
  glFinish();
  double now =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // Added rather than assigned: several cameras pass through here in one frame, and StarsPass is
  // marked twice for each.
  passLast_[pass] += now - passStart_;
  passStart_ = now;
}

// The GL context must still be current here. Deleting the name 0 is harmless in GL, so members
// that init never reached need no special care.
Renderer::~Renderer() {
  for (auto& [name, gpu] : meshes_) {
    glDeleteBuffers(1, &gpu->vertexBuffer);
    glDeleteBuffers(1, &gpu->indexBuffer);
    glDeleteBuffers(1, &gpu->instanceBuffer);
    glDeleteVertexArrays(1, &gpu->vao);
  }
  if (starVbo_) glDeleteBuffers(1, &starVbo_);
  if (starVao_) glDeleteVertexArrays(1, &starVao_);
  for (Program* program : {&lit_, &glow_, &halo_, &stars_})
    if (program->id) glDeleteProgram(program->id);
}

// Looks a location up once and keeps it, including the -1 GL gives for a name the program does not
// use. GL ignores writes to -1, which is why shared code can set uPlanet on the glow program
// though only the lit variant declares it.
int Renderer::Program::uniform(const char* name) {
  auto found = uniforms.find(name);
  if (found != uniforms.end()) return found->second;
  int location = glGetUniformLocation(id, name);
  uniforms.emplace(name, location);
  return location;
}

// Returns false at the first program or helper that fails, leaving the reason to the callee's
// error text; the destructor frees what was made up to then. Needs a current GL context.
bool Renderer::init(std::string& error, std::vector<ReadyMesh> ready) {
  lit_.id = linkProgram(shaderSource("VERTEX", "LIT"), shaderSource("FRAGMENT", "LIT"), error);
  if (!lit_.id) return false;
  glow_.id = linkProgram(shaderSource("VERTEX", "GLOW"), shaderSource("FRAGMENT", "GLOW"), error);
  if (!glow_.id) return false;
  halo_.id = linkProgram(shaderSource("VERTEX", "HALO"), shaderSource("FRAGMENT", "HALO"), error);
  if (!halo_.id) return false;
  stars_.id = linkProgram(kStarVertex, kStarFragment, error);
  if (!stars_.id) return false;
  if (!sky_.init(error)) return false;
  if (!effects_.init(error)) return false;

  // The fixed count and seed are passed on each start. Every star becomes seven floats: three of
  // direction, three of colour, one of size.
  std::vector<Star> stars = buildStarField(1600, 42);
  std::vector<float> data;
  for (const Star& star : stars)
    data.insert(data.end(), {star.direction.x, star.direction.y, star.direction.z, star.colour.r,
                             star.colour.g, star.colour.b, star.size});
  starCount_ = static_cast<int>(stars.size());
  glGenVertexArrays(1, &starVao_);
  glBindVertexArray(starVao_);
  glGenBuffers(1, &starVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, starVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The stride is 28 bytes. Attribute 0 reads the direction at byte 0, and attribute 1 reads
  // colour and size together as one vec4 from byte 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);

  // Meshes handed in ready-made go first, and the first of two with the same name wins. The loop
  // after it builds only the known names still missing, so a partial or empty list still ends with
  // all of them uploaded.
  for (const ReadyMesh& made : ready)
    if (!meshes_.count(made.data.name)) upload(made.data.name, made);
  for (const std::string& name : knownMeshNames()) mesh(name);
  return true;
}

// Uploads a mesh the first time its name is asked for. The reference stays good while further
// meshes are added, because the map holds pointers and the GpuMesh itself does not move; drawPass
// depends on that for the planet.
GpuMesh& Renderer::mesh(const std::string& name) {
  auto found = meshes_.find(name);
  if (found != meshes_.end()) return *found->second;
  return upload(name, readyMesh(name));
}

// Call it only for a name not yet in meshes_: storing over an entry would destroy the old GpuMesh
// without deleting its GL objects. It ends with no vertex array bound.
GpuMesh& Renderer::upload(const std::string& name, const ReadyMesh& ready) {
  const MeshData& data = ready.data;
  auto gpu = std::make_unique<GpuMesh>();
  gpu->pass = data.pass;
  gpu->animation = data.animation;
  // gather looks the planet up by this same name, so the two must agree.
  gpu->isPlanet = name == "planet";
  gpu->patches = data.patches;
  // For bursts the radius must cover the flight as well as the mesh at rest, or they would be
  // culled while shards are still in view. A vertex 1 out with a normal of length 2 counts as 1 +
  // 3.2 + 1 = 5.2.
  float reach = 0.0f;
  for (const MeshVertex& v : data.vertices) {
    float r = glm::length(v.position);
    // Shards and sparks fly out along their normal for about a second and a half.
    if (data.animation == MeshAnimation::Explosion || data.animation == MeshAnimation::Firework)
      r += glm::length(v.normal) * 1.6f + 1.0f;
    reach = std::max(reach, r);
  }
  // A halo's square is turned toward the camera in the shader, so it gets a fixed radius; 1.5
  // covers a corner at (1, 1), about 1.41 away. Other meshes get at least 0.01, so one without
  // vertices does not end up with radius 0.
  gpu->boundingRadius = data.animation == MeshAnimation::Halo ? 1.5f : std::max(reach, 0.01f);
  // Software rasterisers shade every vertex a draw names: by index, a shared corner is shaded once.
  const IndexedVertices& indexed = ready.indexed;
  gpu->indexCount = static_cast<int>(indexed.indices.size());
  glGenVertexArrays(1, &gpu->vao);
  glBindVertexArray(gpu->vao);
  glGenBuffers(1, &gpu->vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexed.vertices.size() * sizeof(MeshVertex)),
               indexed.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &gpu->indexBuffer);
  // The index buffer binding is stored in the bound vertex array, so it must happen after
  // glBindVertexArray and needs no repeating at draw time.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indexed.indices.size() * sizeof(std::uint32_t)),
               indexed.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, aux)));

  glGenBuffers(1, &gpu->instanceBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->instanceBuffer);
  const GLsizei instanceStride = sizeof(DrawInstance);
  // DrawInstance is read as six vec4s in a row: four model columns, the colour, then the
  // parameters, at locations 4 to 9. Index 4, for example, feeds location 8 (iColour) from byte
  // 64. Changing the order of the struct means changing the shader's inputs too.
  for (int i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(4 + i);
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, instanceStride,
                          reinterpret_cast<void*>(static_cast<std::size_t>(i) * sizeof(glm::vec4)));
    // Divisor 1 moves these attributes on once per copy instead of once per vertex.
    glVertexAttribDivisor(4 + i, 1);
  }
  glBindVertexArray(0);
  // The reference is taken before the pointer moves into the map, since gpu is null afterwards.
  GpuMesh& ref = *gpu;
  meshes_[name] = std::move(gpu);
  return ref;
}

// Draws one triangle of one default instance with the program and whatever state the caller has
// set, so that the driver does its first-use work for that combination. The caller must have set
// an empty scissor box, as prepareDraws does.
void Renderer::drawNothing(Program& program, GpuMesh& gpu) {
  glUseProgram(program.id);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer);
  // At least 16 slots, as in drawBatch, and never fewer than before, so the recorded capacity
  // always matches the store allocated next.
  gpu.instanceCapacity = std::max<std::size_t>(gpu.instanceCapacity, 16);
  const std::vector<DrawInstance> one(1);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.instanceCapacity * sizeof(DrawInstance)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(DrawInstance), one.data());
  glBindVertexArray(gpu.vao);
  glDrawElementsInstanced(GL_TRIANGLES, std::min(gpu.indexCount, 3), GL_UNSIGNED_INT, nullptr, 1);
}

// Runs the frame's programs under the states they will meet later, without showing anything. It
// does nothing before init has uploaded a mesh. `more` is asked before each optional step, and the
// first false ends the work early.
void Renderer::prepareDraws(const std::function<bool()>& more) {
  if (meshes_.empty()) return;
  // Every mesh has the same vertex layout, so any one serves each program.
  GpuMesh& gpu = *meshes_.begin()->second;
  // The states below are those drawGathered and the passes set, in its order.
  glEnable(GL_SCISSOR_TEST);
  // An empty scissor box rejects every fragment, so neither colour nor depth changes whatever the
  // draws below cover.
  glScissor(0, 0, 0, 0);
#if !SKYSHELL_GLES
  glEnable(GL_PROGRAM_POINT_SIZE);
#endif
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  // Blending is switched off again after the draw, so each step starts from the same state
  // whichever steps ran before it.
  auto blended = [](GLenum source, GLenum destination, const std::function<void()>& draw) {
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
    draw();
    glDisable(GL_BLEND);
  };
  const std::vector<std::function<void()>> draws = {
      // The title's first frame: the air and the sun, the solid world, the stars.
      [&] {
        glDepthMask(GL_FALSE);
        sky_.drawBoth();
      },
      [&] {
        // The depth test switched on here stays on for all the later steps, so this one has to run
        // before them.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        drawNothing(lit_, gpu);
      },
      [&] {
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
        drawStars(glm::mat4(1.0f), glm::mat4(1.0f), 0.0, 1.0f);
        glDisable(GL_BLEND);
      },
      // Then, one program or state at a time so the wait is not overrun by much: trails and
      // smoke, glows, zones, see-through copies (depth first, then blended). Each sets its own
      // state over the depth test the solid world left on and no depth writes.
      [&] { blended(GL_ONE, GL_ONE, [&] { effects_.draw(glm::mat4(1.0f), std::vector<EffectVertex>(3)); }); },
      [&] { blended(GL_ONE, GL_ONE, [&] { drawNothing(glow_, gpu); }); },
      [&] { blended(GL_ONE, GL_ONE, [&] { drawNothing(halo_, gpu); }); },
      [&] { blended(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, [&] { drawNothing(glow_, gpu); }); },
      [&] {
        // The same depth-only state drawSeeThrough uses. The colour mask must be opened again, or
        // later draws would write no colour.
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawNothing(lit_, gpu);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_FALSE);
      },
      [&] { blended(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, [&] { drawNothing(lit_, gpu); }); },
  };
  // The first three steps run without asking `more`. With nine steps in the list it is asked six
  // times at most.
  constexpr std::size_t kFirstFrame = 3;
  for (std::size_t i = 0; i < draws.size() && (i < kFirstFrame || more()); ++i) draws[i]();
  // Leaves the state as drawGathered does at its end: depth writes on, depth test and scissor off.
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
}

// The program must already be in use, because glUniform calls act on the current one. The values
// then stay in it for the later draws of this camera.
void Renderer::uploadLights(Program& program, glm::vec3 eye, const ViewCull& cull) {
  // Lights whose reach the camera sees, nearest first: they matter most.
  std::vector<PointLightInfo> lights;
  for (const PointLightInfo& light : snapshot_.lights)
    if (cull.inFrustum(light.position, light.range)) lights.push_back(light);
  std::sort(lights.begin(), lights.end(), [&](const PointLightInfo& a, const PointLightInfo& b) {
    return glm::distance(a.position, eye) < glm::distance(b.position, eye);
  });
  // With more than eight lights in view the farthest are dropped, which the sort by distance to
  // the eye makes the least noticeable.
  int count = std::min(static_cast<int>(lights.size()), kMaxLights);
  std::vector<glm::vec4> positions, colours;
  for (int i = 0; i < count; ++i) {
    // The range travels in w, where the shader fades by it: at half the range the fall-off is 0.5
    // squared, a quarter of the full light.
    positions.emplace_back(lights[static_cast<std::size_t>(i)].position,
                           lights[static_cast<std::size_t>(i)].range);
    colours.emplace_back(lights[static_cast<std::size_t>(i)].colour, 1.0f);
  }
  glUniform1i(program.uniform("uLightCount"), count);
  // With no lights the vectors are empty and positions[0] must not be touched; the count of 0
  // already keeps the shader's loop from running.
  if (count > 0) {
    glUniform4fv(program.uniform("uLightPosition"), count, glm::value_ptr(positions[0]));
    glUniform4fv(program.uniform("uLightColour"), count, glm::value_ptr(colours[0]));
  }
  // Night volumes are not sorted: the first four in the snapshot are used, each with its radius in
  // w.
  int nightCount = std::min(static_cast<int>(snapshot_.night.size()), kMaxNight);
  std::vector<glm::vec4> night;
  for (int i = 0; i < nightCount; ++i)
    night.emplace_back(snapshot_.night[static_cast<std::size_t>(i)].centre,
                       snapshot_.night[static_cast<std::size_t>(i)].radius);
  glUniform1i(program.uniform("uNightCount"), nightCount);
  if (nightCount > 0) glUniform4fv(program.uniform("uNight"), nightCount, glm::value_ptr(night[0]));
  glUniform3fv(program.uniform("uSunDirection"), 1, glm::value_ptr(snapshot_.sunDirection));
  glUniform3fv(program.uniform("uSunColour"), 1, glm::value_ptr(snapshot_.sunColour));
}

// The caller sets blending and depth state; this only picks the program, its uniforms and the
// points.
void Renderer::drawStars(const glm::mat4& view, const glm::mat4& projection, double now, float pixelScale) {
  glUseProgram(stars_.id);
  // Cutting the view down to its 3x3 part drops the camera's position, so stars turn with the view
  // but never come nearer as it moves.
  glm::mat4 rotationOnly = projection * glm::mat4(glm::mat3(view));
  glUniformMatrix4fv(stars_.uniform("uRotationProjection"), 1, GL_FALSE, glm::value_ptr(rotationOnly));
  // Time is wrapped before it becomes a float. Below 10000 a float still resolves about a
  // thousandth of a second; an ever-growing clock would make the animation jerky.
  glUniform1f(stars_.uniform("uTime"), static_cast<float>(std::fmod(now, 10000.0)));
  glUniform1f(stars_.uniform("uPixelScale"), pixelScale);
  glBindVertexArray(starVao_);
  glDrawArrays(GL_POINTS, 0, starCount_);
  ++drawCalls_;
}

// Makes the program current and sets what all mesh variants share. A variant that does not use one
// of these names simply ignores it.
void Renderer::setCameraUniforms(Program& program, const CameraFrame& frame, int pass) {
  glUseProgram(program.id);
  glUniformMatrix4fv(program.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  glUniform3fv(program.uniform("uEye"), 1, glm::value_ptr(frame.eye));
  glUniform3fv(program.uniform("uCameraRight"), 1, glm::value_ptr(frame.right));
  glUniform3fv(program.uniform("uCameraUp"), 1, glm::value_ptr(frame.up));
  glUniform1f(program.uniform("uTime"), static_cast<float>(std::fmod(frame.now, 10000.0)));
  // The glow fragment shader compares this with 2 to choose additive output, so the MeshPass value
  // cast in drawPass must keep Additive at 2.
  glUniform1i(program.uniform("uPass"), pass);
}

// Expects the program to be current with its camera uniforms already set. visible_ is scratch
// space shared by all calls and holds only the latest batch.
void Renderer::drawBatch(Program& program, GpuMesh& gpu, const std::vector<DrawInstance>& instances,
                         const CameraFrame& frame) {
  // Only the copies this camera can see go to the GPU.
  visible_.clear();
  for (const DrawInstance& instance : instances) {
    // The longest column of the matrix gives the scale, so an unevenly stretched copy is never
    // judged too small: columns of 2, 2 and 3 with a radius of 1.5 give a sphere of 4.5.
    glm::vec3 centre(instance.model[3]);
    float scale =
        std::max({glm::length(glm::vec3(instance.model[0])), glm::length(glm::vec3(instance.model[1])),
                  glm::length(glm::vec3(instance.model[2]))});
    if (frame.cull.visible(centre, gpu.boundingRadius * scale)) visible_.push_back(instance);
  }
  culled_ += instances.size() - visible_.size();
  if (visible_.empty()) return;
  // Alpha blending depends on order, so copies are sorted far to near, though only within this one
  // batch. Additive sums come out the same in any order and skip the sort.
  if (gpu.pass == MeshPass::Translucent) {
    std::sort(visible_.begin(), visible_.end(), [&](const DrawInstance& a, const DrawInstance& b) {
      return glm::distance(glm::vec3(a.model[3]), frame.eye) >
             glm::distance(glm::vec3(b.model[3]), frame.eye);
    });
  }
  glBindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer);
  // A fresh store each time, so the driver never waits for the last frame's draws to finish.
  gpu.instanceCapacity =
      std::max<std::size_t>(gpu.instanceCapacity, std::max<std::size_t>(visible_.size(), 16));
  // A null pointer allocates a store without filling it. The vertex array refers to the buffer by
  // name, so its attribute pointers remain valid for the new store.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.instanceCapacity * sizeof(DrawInstance)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(visible_.size() * sizeof(DrawInstance)),
                  visible_.data());
  glUniform1i(program.uniform("uAnimation"), animationCode(gpu.animation));
  glUniform1i(program.uniform("uPlanet"), gpu.isPlanet ? 1 : 0);
  glBindVertexArray(gpu.vao);
  glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(visible_.size()));
  ++drawCalls_;
}

// Draws the batches that belong to both this pass and this program.
void Renderer::drawPass(Program& program, MeshPass pass, const CameraFrame& frame) {
  setCameraUniforms(program, frame, static_cast<int>(pass));
  GpuMesh* planet = nullptr;
  const std::vector<DrawInstance>* planetInstances = nullptr;
  for (auto& [name, instances] : snapshot_.batches) {
    if (instances.empty()) continue;
    GpuMesh& gpu = mesh(name);
    // Halos and the other glowing meshes may share the additive pass but need different programs.
    // The second test lets a halo through only for halo_ and everything else only for the others,
    // so nothing is drawn twice.
    if (gpu.pass != pass || (program.id == halo_.id) != (gpu.animation == MeshAnimation::Halo)) continue;
    // The planet goes last: what stands in front of it hides its pixels before they are shaded.
    if (gpu.isPlanet) {
      planet = &gpu;
      planetInstances = &instances;
      continue;
    }
    drawBatch(program, gpu, instances, frame);
  }
  if (planet) {
    // Patches are culled against a single model matrix, so they serve only when there is exactly
    // one planet; otherwise whole copies go through drawBatch.
    if (planet->patches.empty() || planetInstances->size() != 1)
      drawBatch(program, *planet, *planetInstances, frame);
    else
      drawPatches(program, *planet, planetInstances->front(), frame);
  }
}

// Draws one copy of the mesh as several index ranges that share a single uploaded instance.
void Renderer::drawPatches(Program& program, GpuMesh& gpu, const DrawInstance& instance,
                           const CameraFrame& frame) {
  // Only the ground in view and on this side of the horizon.
  std::vector<std::pair<int, int>> runs = visibleRuns(gpu.patches, instance.model, frame.cull);
  if (runs.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer);
  gpu.instanceCapacity = std::max<std::size_t>(gpu.instanceCapacity, 16);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.instanceCapacity * sizeof(DrawInstance)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(DrawInstance), &instance);
  glUniform1i(program.uniform("uAnimation"), animationCode(gpu.animation));
  glUniform1i(program.uniform("uPlanet"), gpu.isPlanet ? 1 : 0);
  glBindVertexArray(gpu.vao);
  // The index list keeps the mesh's vertex order, so a run of vertices is the same run of indices.
  for (auto [first, count] : runs) {
    // The offset is in bytes: a run that starts at index 300 begins 1200 bytes into the buffer.
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(first) * sizeof(std::uint32_t)),
                            1);
    ++drawCalls_;
  }
}

// Must follow the opaque pass of the same camera: it sets no camera or light uniforms and relies
// on those still held by lit_. The depth test must be on with GL_LEQUAL, so the second round
// passes where its depth equals what the first round wrote.
void Renderer::drawSeeThrough(const CameraFrame& frame) {
  if (lens_.faded().empty() && seeThrough_.empty()) return;
  // Depth first, so only each copy's nearest face is blended over what lies behind it.
  glUseProgram(lit_.id);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (auto& [name, instances] : lens_.faded()) drawBatch(lit_, mesh(name), instances, frame);
  for (auto& [name, instances] : seeThrough_) drawBatch(lit_, mesh(name), instances, frame);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
  // The same lists again, now with colour. Only faces at the stored depth survive, so a copy's far
  // side does not show through its near side.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (auto& [name, instances] : lens_.faded()) drawBatch(lit_, mesh(name), instances, frame);
  for (auto& [name, instances] : seeThrough_) drawBatch(lit_, mesh(name), instances, frame);
  glDisable(GL_BLEND);
}

// Trails and particles go into one vertex list and so cost a single draw call. Clearing the vector
// keeps its memory for the next camera.
void Renderer::drawTrailsAndSmoke(const CameraFrame& frame) {
  effectVertices_.clear();
  EffectView view{frame.eye, frame.right, frame.up, &snapshot_.night};
  trails_.append(view, frame.now, effectVertices_);
  particles_.append(view, frame.now, effectVertices_);
  if (effects_.draw(frame.viewProjection, effectVertices_)) ++drawCalls_;
}

// Packs what both sky draws need, so the air and the sun work from the same values.
SkyView Renderer::skyView(const CameraFrame& frame, const Camera& camera) const {
  SkyView view;
  view.viewProjection = frame.viewProjection;
  view.eye = frame.eye;
  view.planetCentre = occluderCentre_;
  view.planetRadius = planetRadius_;
  // sunDirection points the way the light travels, so it is negated to point at the sun, as the
  // lit shader does.
  view.toSun = -snapshot_.sunDirection;
  view.sunColour = snapshot_.sunColour;
  view.space = {camera.background.r, camera.background.g, camera.background.b};
  view.screenScale = {frame.projection[0][0], frame.projection[1][1]};
  // Without exactly one planet occluderRadius_ is 0 and coveredRadius keeps its default.
  // planetReach_ alone would not tell, since gather leaves its last value standing when the planet
  // is gone.
  if (occluderRadius_ > 0.0f && planetReach_ > 0.0f)
    view.coveredRadius = skyCoveredRadius(frame.projection, clipRange(camera), frame.eye, occluderCentre_,
                                          planetRadius_, planetReach_);
  return view;
}

void Renderer::draw(const World& world, int width, int height, double now, float pixelScale) {
  gather(world, now);
  drawGathered(world, width, height, now, pixelScale);
}

// Run it once per frame, not per camera, because it also moves the particles and trails on to
// `now`. The snapshot has to be filled first: both updates read its tracked objects.
void Renderer::gather(const World& world, double now) {
  gatherer_.gather(world, now, snapshot_);
  // Emptied with each call, so see-through copies meant for a frame have to be added after this.
  seeThrough_.clear();
  particles_.update(snapshot_.tracked, now);
  trails_.update(snapshot_.tracked, now);
  // The ground hides what lies behind it: the planet's sea level, the lowest its surface goes.
  occluderRadius_ = 0.0f;
  planetRadius_ = 0.0f;
  auto planet = snapshot_.batches.find("planet");
  if (planet != snapshot_.batches.end() && planet->second.size() == 1) {
    const glm::mat4& m = planet->second.front().model;
    occluderCentre_ = glm::vec3(m[3]);
    // The shortest axis is used, so the sphere never sticks out of a stretched planet. The
    // occluder is then shrunk by a hundredth, 99 for a radius of 100, so that things right at the
    // surface are kept rather than culled.
    planetRadius_ =
        std::min({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    occluderRadius_ = planetRadius_ * 0.99f;
    auto uploaded = meshes_.find("planet");
    // How far the highest ground reaches: a bounding radius of 1.08 at scale 100 gives 108. It is
    // 0 while the mesh is not uploaded, and skyView then leaves no part of the air out.
    planetReach_ = uploaded == meshes_.end()
                       ? 0.0f
                       : uploaded->second->boundingRadius *
                             std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                       glm::length(glm::vec3(m[2]))});
  }
}

// Everything it draws, the cameras too, comes from what gather took from the world.
void Renderer::drawGathered(const World& /*world*/, int width, int height, double now, float pixelScale) {
  drawCalls_ = 0;
  culled_ = 0;
  // Waiting here keeps work queued before this frame from being charged to its first pass.
  if (timing_) {
    glFinish();
    for (double& t : passLast_) t = 0.0;
    passStart_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
  }
  glEnable(GL_SCISSOR_TEST);
  // glClear obeys the scissor box, so it is opened to the full window first. Parts no camera
  // covers keep this dark blue.
  glScissor(0, 0, width, height);
  glViewport(0, 0, width, height);
  glClearColor(0.02f, 0.03f, 0.08f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#if !SKYSHELL_GLES
  glEnable(GL_PROGRAM_POINT_SIZE);  // always on in OpenGL ES
#endif
  glDisable(GL_CULL_FACE);

  // The snapshot holds pointers to the cameras, and their transforms are read here, so they must
  // still exist when this runs.
  for (const Camera* camera : snapshot_.cameras) {
    PixelRect r = viewportPixels(camera->viewport, width, height);
    // Also keeps the aspect ratio below from dividing by a height of 0.
    if (r.width <= 0 || r.height <= 0) continue;
    glViewport(r.x, r.y, r.width, r.height);
    // Limits the clear to this camera's rectangle, so it cannot wipe what an earlier camera drew
    // beside it.
    glScissor(r.x, r.y, r.width, r.height);
    glClearColor(camera->background.r, camera->background.g, camera->background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Transform& eyeTransform = camera->object().transform();
    glm::mat4 view = viewMatrix(eyeTransform);
    glm::mat4 projection =
        projectionMatrix(*camera, static_cast<float>(r.width) / static_cast<float>(r.height));
    // The matrices apply from right to left: world to view, then view to clip space. The culling
    // object is built from the same product, so it judges exactly what will be drawn.
    CameraFrame frame{projection * view,
                      projection,
                      eyeTransform.position(),
                      eyeTransform.right(),
                      eyeTransform.up(),
                      now,
                      ViewCull(projection * view, eyeTransform.position())};
    if (occluderRadius_ > 0.0f) frame.cull.setOccluder(occluderCentre_, occluderRadius_);

    // Paired with restore at the end of the loop body. It works on the shared snapshot for this
    // eye, so it has to come before the passes and be undone before the next camera.
    lens_.apply(snapshot_, frame.eye, cameraFocus(*camera));
    // The air first, with no depth test: the solid world then covers it, and the cells the
    // ground surely covers are left out of it. Testing depth would cost more than the few
    // covered pixels it fills.
    const SkyView sky = skyView(frame, *camera);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    sky_.drawAir(sky);
    passDone(StarsPass);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal matters for the stars: they lie at depth 1, the same value the buffer is
    // cleared to, and a strict test would reject them all.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // uploadLights sets uniforms before drawPass selects the program, so it has to be made current
    // here.
    glUseProgram(lit_.id);
    uploadLights(lit_, frame.eye, frame.cull);
    drawPass(lit_, MeshPass::Opaque, frame);
    passDone(OpaquePass);

    // The sun after the solid world, at the far plane: only the pixels nothing covers are shaded.
    glDepthMask(GL_FALSE);
    sky_.drawSun(sky);
    // One for the air above and one for the sun.
    drawCalls_ += 2;
    // Screen blending: a star shows on black space and fades into the bright air.
    glEnable(GL_BLEND);
    // The result is star * (1 - sky) + sky: a star of 0.8 stays 0.8 on black, but over a sky of
    // 0.5 it gives 0.9, a far weaker contrast.
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
    drawStars(view, projection, now, pixelScale);
    glDisable(GL_BLEND);
    // Comes after the sky so that stars and air show through the copies, and before the glows so
    // that the depth it writes can hide what lies behind them.
    drawSeeThrough(frame);
    passDone(StarsPass);

    // The star and see-through steps both leave blending off.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Zones go before the glows: blended afterwards, a wall would also dim a glow standing in
    // front of it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawPass(glow_, MeshPass::Translucent, frame);
    passDone(TranslucentPass);
    // Plain addition, as the glow shader has already multiplied its colour by alpha.
    glBlendFunc(GL_ONE, GL_ONE);
    drawPass(glow_, MeshPass::Additive, frame);
    passDone(EffectsPass);
    drawPass(halo_, MeshPass::Additive, frame);
    drawTrailsAndSmoke(frame);
    passDone(SpritesPass);
    // glClear skips the depth buffer while depth writes are off, so without this the next camera
    // would keep the old depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    lens_.restore(snapshot_);
  }
  // Hands the whole window back to whatever draws next, with the scissor and depth test off.
  glViewport(0, 0, width, height);
  glScissor(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  // passLast_ covers this frame over all its cameras. Dividing passTotals_ by timedFrames_ gives
  // the mean time per frame, in milliseconds.
  if (timing_) {
    for (int pass = 0; pass < PassCount; ++pass) passTotals_[pass] += passLast_[pass];
    ++timedFrames_;
  }
}
