#include "app/render/Sky.h"

#include <glm/gtc/type_ptr.hpp>

#include "app/render/Gl.h"

namespace {

// One triangle over the whole viewport; each corner carries its view ray, which stays linear
// across the screen.
const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vRay;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
  vRay = far.xyz / far.w - uEye;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
uniform vec3 uEye;
uniform vec4 uPlanet;  // centre, sea-level radius (0: no planet)
uniform vec3 uToSun;
uniform vec3 uSunColour;
uniform vec3 uSpace;
in vec3 vRay;
out vec4 fragColour;

const float kThickness = AIR_THICKNESS;

void main() {
  vec3 d = normalize(vRay);
  vec3 colour = uSpace * mix(vec3(0.6, 0.55, 0.6), vec3(1.4, 0.8, 0.9), d.y * 0.5 + 0.5);
  float toSun = dot(d, uToSun);
  float glare = 1.0;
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
    glow *= 1.0 + 0.6 * pow(max(toSun, 0.0), 6.0);
    colour += glow;
    glare = 0.35 + 0.65 * (1.0 - air * lit);
  }
  float disc = smoothstep(0.9988, 0.9993, toSun);
  float halo = pow(max(toSun, 0.0), 400.0) * 0.8 + pow(max(toSun, 0.0), 24.0) * 0.22 * glare;
  colour += uSunColour * (disc * 1.6 + halo);
  fragColour = vec4(colour, 1.0);
}
)";

}  // namespace

SkyPass::~SkyPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool SkyPass::init(std::string& error) {
  std::string fragment =
      std::string("#define AIR_THICKNESS ") + std::to_string(kAirThickness) + "\n" + kSkyFragment;
  program_ = linkProgram(kSkyVertex, fragment, error);
  if (!program_) return false;
  inverseViewProjection_ = glGetUniformLocation(program_, "uInverseViewProjection");
  eye_ = glGetUniformLocation(program_, "uEye");
  planet_ = glGetUniformLocation(program_, "uPlanet");
  toSun_ = glGetUniformLocation(program_, "uToSun");
  sunColour_ = glGetUniformLocation(program_, "uSunColour");
  space_ = glGetUniformLocation(program_, "uSpace");
  // Core profiles draw nothing without a vertex array bound, even one with no attributes.
  glGenVertexArrays(1, &vao_);
  return true;
}

void SkyPass::draw(const SkyView& view) {
  glUseProgram(program_);
  glUniformMatrix4fv(inverseViewProjection_, 1, GL_FALSE, glm::value_ptr(view.inverseViewProjection));
  glUniform3fv(eye_, 1, glm::value_ptr(view.eye));
  glUniform4f(planet_, view.planetCentre.x, view.planetCentre.y, view.planetCentre.z, view.planetRadius);
  glUniform3fv(toSun_, 1, glm::value_ptr(view.toSun));
  glUniform3fv(sunColour_, 1, glm::value_ptr(view.sunColour));
  glUniform3fv(space_, 1, glm::value_ptr(view.space));
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}
