#include "app/render/Sky.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "app/render/Gl.h"

namespace {

// The air's light changes slowly across the view, so it is worked out at the corners of a grid
// over the viewport and blended between them: a software rasteriser then fills the sky about
// as fast as it clears it. Only the sun, small and sharp, is drawn per pixel.
constexpr int kColumns = kSkyColumns, kRows = kSkyRows;

// Each corner is already a clip-space position; unprojecting it at the far plane gives the view
// ray. When the ray climbs away from the planet, along is clamped to 0 and the eye itself is the
// lowest point. Air thins as exp(-height), so one thickness above sea level it is down to about
// 0.37, and a ray that dips below the surface counts as height 0. A planet radius of 0 leaves just
// the tinted background.
const char* kAirVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec4 uPlanet;  // centre, sea-level radius (0: no planet)
uniform vec3 uToSun;
uniform vec3 uSpace;
out vec3 vColour;

const float kThickness = AIR_THICKNESS;

void main() {
  vec4 far = uInverseViewProjection * vec4(aCorner, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uEye);
  vec3 colour = uSpace * mix(vec3(0.6, 0.55, 0.6), vec3(1.4, 0.8, 0.9), d.y * 0.5 + 0.5);
  if (uPlanet.w > 0.0) {
    // The ray's lowest point: its height over the ground sets how much air it crosses, and
    // the sun's side of the planet there whether that air is lit.
    vec3 fromCentre = uEye - uPlanet.xyz;
    float along = max(-dot(fromCentre, d), 0.0);
    vec3 lowest = fromCentre + d * along;
    float radius = length(lowest);
    float height = max(radius - uPlanet.w, 0.0) / (uPlanet.w * kThickness);
    float air = exp(-height);
    float day = dot(lowest / max(radius, 0.0001), uToSun);
    float lit = smoothstep(-0.3, 0.25, day);
    float dusk = smoothstep(-0.35, 0.0, day) * (1.0 - smoothstep(0.0, 0.35, day));
    vec3 high = vec3(0.10, 0.24, 0.62), low = vec3(0.50, 0.76, 1.0);
    vec3 glow = mix(high, low, air * air) * air * lit;
    glow += vec3(1.0, 0.45, 0.2) * dusk * air * air * 0.8;
    // Looking through the air toward the sun brightens it.
    float toSun = max(dot(d, uToSun), 0.0);
    float toSun2 = toSun * toSun;
    glow *= 1.0 + 0.6 * toSun2 * toSun2 * toSun2;
    colour += glow;
  }
  vColour = colour;
  gl_Position = vec4(aCorner, 1.0, 1.0);
}
)";

const char* kAirFragment = R"(
in vec3 vColour;
out vec4 fragColour;
void main() { fragColour = vec4(vColour, 1.0); }
)";

// The sun: a square round its direction, far out, laid on the screen (not in the world), so
// its disc stays round at the edges of a wide view.
const char* kSunVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uToSun;
uniform vec2 uScreenScale;
out vec2 vCorner;
void main() {
  vec4 centre = uViewProjection * vec4(uEye + uToSun * 100.0, 1.0);
  vCorner = aCorner;
  gl_Position = vec4(centre.xy + aCorner * 0.22 * uScreenScale * centre.w, centre.w, centre.w);
}
)";

const char* kSunFragment = R"(
uniform vec3 uSunColour;
in vec2 vCorner;
out vec4 fragColour;
void main() {
  float r = length(vCorner);
  float disc = 1.0 - smoothstep(0.085, 0.11, r);
  // Products, not pow: llvmpipe works pow out per pixel through a logarithm and an exponential.
  float t = max(1.0 - r, 0.0);
  float t2 = t * t;
  float glare = t2 * t2 * t2 * 0.5 + t2 * 0.12;
  fragColour = vec4(uSunColour * (disc * 1.5 + glare), 1.0);
}
)";

// Returns the buffer and writes the vertex array through vao; the caller owns both. The vertex
// array records the buffer and its layout of two floats per corner, so drawing needs to bind
// nothing else for them.
unsigned cornerBuffer(unsigned& vao, const std::vector<float>& corners) {
  unsigned buffer = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return buffer;
}

// The two triangles of a cell, by its corners in the grid of shared corners.
void appendCell(std::vector<std::uint16_t>& cells, int column, int row) {
  auto corner = [](int c, int r) { return static_cast<std::uint16_t>(r * (kColumns + 1) + c); };
  cells.insert(cells.end(), {corner(column, row), corner(column + 1, row), corner(column + 1, row + 1),
                             corner(column, row), corner(column + 1, row + 1), corner(column, row + 1)});
}

}  // namespace

float skyCoveredRadius(const glm::mat4& projection, glm::vec2 clipRange, glm::vec3 eye,
                       glm::vec3 planetCentre, float seaRadius, float reach) {
  // Seen from above the hills, with every hill beyond the near plane and the whole planet inside
  // the far one, each view ray that meets the sea-level sphere crosses drawn ground first. A
  // little inside the sea-level sphere, so the flat faces of the sea cover it too.
  const float tanX = 1.0f / projection[0][0], tanY = 1.0f / projection[1][1];
  const float leastCosine = 1.0f / std::sqrt(1.0f + tanX * tanX + tanY * tanY);
  const float distance = glm::length(eye - planetCentre);
  if ((distance - reach) * leastCosine <= clipRange.x * 1.01f || distance + reach >= clipRange.y * 0.999f)
    return 0.0f;
  return seaRadius * 0.99f;
}

std::vector<bool> skyCellsShown(const SkyView& view) {
  std::vector<bool> shown(static_cast<std::size_t>(kColumns * kRows), true);
  if (view.coveredRadius <= 0.0f) return shown;
  // A corner is covered when its view ray meets the sphere. The rays that do form a convex
  // cone, so a cell whose four corners are covered is covered all over: the ground hides it.
  const glm::mat4 inverse = glm::inverse(view.viewProjection);
  const glm::vec3 toCentre = view.planetCentre - view.eye;
  const float distance2 = glm::dot(toCentre, toCentre);
  const float radius2 = view.coveredRadius * view.coveredRadius;
  std::vector<bool> covered(static_cast<std::size_t>((kColumns + 1) * (kRows + 1)));
  for (int row = 0; row <= kRows; ++row)
    for (int column = 0; column <= kColumns; ++column) {
      glm::vec4 far = inverse * glm::vec4(-1.0f + 2.0f * static_cast<float>(column) / kColumns,
                                          -1.0f + 2.0f * static_cast<float>(row) / kRows, 1.0f, 1.0f);
      glm::vec3 d = glm::normalize(glm::vec3(far) / far.w - view.eye);
      float along = glm::dot(d, toCentre);
      covered[static_cast<std::size_t>(row * (kColumns + 1) + column)] =
          along > 0.0f && distance2 - along * along < radius2;
    }
  auto at = [&](int column, int row) {
    return covered[static_cast<std::size_t>(row * (kColumns + 1) + column)];
  };
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      shown[static_cast<std::size_t>(row * kColumns + column)] =
          !(at(column, row) && at(column + 1, row) && at(column, row + 1) && at(column + 1, row + 1));
  return shown;
}

// Needs the GL context still current. Zero handles are skipped, so a setup that stopped halfway is
// cleaned up too.
SkyPass::~SkyPass() {
  for (unsigned* vao : {&airVao_, &sunVao_})
    if (*vao) glDeleteVertexArrays(1, vao);
  for (unsigned* buffer : {&airBuffer_, &airIndexBuffer_, &sunBuffer_})
    if (*buffer) glDeleteBuffers(1, buffer);
  for (unsigned program : {air_, sun_})
    if (program) glDeleteProgram(program);
}

bool SkyPass::init(std::string& error) {
  std::string vertex =
      std::string("#define AIR_THICKNESS ") + std::to_string(kAirThickness) + "\n" + kAirVertex;
  air_ = linkProgram(vertex, kAirFragment, error);
  if (!air_) return false;
  sun_ = linkProgram(kSunVertex, kSunFragment, error);
  if (!sun_) return false;

  // Corners shared by their cells, so each is worked out once.
  std::vector<float> grid;
  for (int row = 0; row <= kRows; ++row)
    for (int column = 0; column <= kColumns; ++column)
      grid.insert(grid.end(), {-1.0f + 2.0f * static_cast<float>(column) / kColumns,
                               -1.0f + 2.0f * static_cast<float>(row) / kRows});
  airBuffer_ = cornerBuffer(airVao_, grid);
  glBindVertexArray(airVao_);
  glGenBuffers(1, &airIndexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, airIndexBuffer_);
  glBindVertexArray(0);
  sunBuffer_ = cornerBuffer(sunVao_, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
  return true;
}

void SkyPass::drawAir(const SkyView& view) {
  glUseProgram(air_);
  glUniformMatrix4fv(glGetUniformLocation(air_, "uInverseViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(glm::inverse(view.viewProjection)));
  glUniform3fv(glGetUniformLocation(air_, "uEye"), 1, glm::value_ptr(view.eye));
  glUniform4f(glGetUniformLocation(air_, "uPlanet"), view.planetCentre.x, view.planetCentre.y,
              view.planetCentre.z, view.planetRadius);
  glUniform3fv(glGetUniformLocation(air_, "uToSun"), 1, glm::value_ptr(view.toSun));
  glUniform3fv(glGetUniformLocation(air_, "uSpace"), 1, glm::value_ptr(view.space));
  // Only the cells the ground leaves open: a software rasteriser pays for every pixel it fills,
  // even those the ground then covers.
  const std::vector<bool> shown = skyCellsShown(view);
  cells_.clear();
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (shown[static_cast<std::size_t>(row * kColumns + column)]) appendCell(cells_, column, row);
  glBindVertexArray(airVao_);
  if (!cells_.empty()) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, airIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells_.size() * sizeof(std::uint16_t)),
                 cells_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cells_.size()), GL_UNSIGNED_SHORT, nullptr);
  }
  glBindVertexArray(0);
}

void SkyPass::drawSun(const SkyView& view) {
  // Added on top, so the sun brightens the air it shines through.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glUseProgram(sun_);
  glUniformMatrix4fv(glGetUniformLocation(sun_, "uViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(view.viewProjection));
  glUniform3fv(glGetUniformLocation(sun_, "uEye"), 1, glm::value_ptr(view.eye));
  glUniform3fv(glGetUniformLocation(sun_, "uToSun"), 1, glm::value_ptr(view.toSun));
  glUniform3fv(glGetUniformLocation(sun_, "uSunColour"), 1, glm::value_ptr(view.sunColour));
  glUniform2fv(glGetUniformLocation(sun_, "uScreenScale"), 1, glm::value_ptr(view.screenScale));
  glBindVertexArray(sunVao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void SkyPass::drawBoth() {
  SkyView view;
  view.viewProjection = glm::mat4(1.0f);
  glDisable(GL_DEPTH_TEST);
  drawAir(view);
  glEnable(GL_DEPTH_TEST);
  drawSun(view);
}
