/*
 * Streams triangles of soft-edged, coloured shapes to the GPU and blends them over what is already
 * drawn. init must succeed, with a GL context current, before draw is called; it records the
 * vertex layout in a vertex array that draw binds again. The shaders carry each vertex's corner
 * coordinate to the pixels and turn its distance from the middle into a falloff that scales the
 * premultiplied colour.
 */
#include "app/render/SoftEffects.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/Gl.h"

namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColour;
void main() {
  vCorner = aCorner;
  vColour = aColour;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The falloff is 1 in the middle and 0 from corner distance 1 outward, eased at both ends: at
// distance 0.5 shape is 0.75 and the factor about 0.84. Alpha is scaled along with the colour,
// which keeps the result premultiplied as the blending expects.
const char* kFragment = R"(
in vec2 vCorner;
in vec4 vColour;
out vec4 fragColour;
void main() {
  float shape = max(1.0 - dot(vCorner, vCorner), 0.0);
  fragColour = vColour * (shape * shape * (3.0 - 2.0 * shape));
}
)";

}  // namespace

SoftEffects::~SoftEffects() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool SoftEffects::init(std::string& error) {
  program_ = linkProgram(kVertex, kFragment, error);
  if (!program_) return false;
  viewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &buffer_);
  // glVertexAttribPointer ties an attribute to the buffer bound at that moment, so this comes
  // before the layout calls.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const GLsizei stride = sizeof(EffectVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(EffectVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(EffectVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(EffectVertex, colour)));
  glBindVertexArray(0);
  return true;
}

bool SoftEffects::draw(const glm::mat4& viewProjection, const std::vector<EffectVertex>& vertices) {
  if (vertices.empty()) return false;
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // A fresh store each frame, so the driver never waits for the last frame's draw.
  capacity_ = std::max(capacity_, vertices.size());
  // The store keeps the largest vertex count seen so far, and only the part in use is filled
  // below.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(EffectVertex)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(EffectVertex)),
                  vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
  return true;
}
