#include "app/render/DrawListGl.h"

#include <cstddef>

#include "app/render/DrawList.h"
#include "app/render/Gl.h"

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
uniform sampler2D uTexture;
uniform int uCoverage;  // 1: the font atlas, its one channel is coverage
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
  vec4 texel = texture(uTexture, vUv);
  fragColour = uCoverage == 1 ? vec4(vColour.rgb, vColour.a * texel.r) : vColour * texel;
}
)";

void setLinearClamped() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

DrawListGl::~DrawListGl() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool DrawListGl::init(int atlasWidth, int atlasHeight, const std::vector<std::uint8_t>& coverage,
                      std::string& error) {
  program_ = linkProgram(kVertex, kFragment, error);
  if (!program_) return false;
  screenUniform_ = glGetUniformLocation(program_, "uScreen");
  textureUniform_ = glGetUniformLocation(program_, "uTexture");
  coverageUniform_ = glGetUniformLocation(program_, "uCoverage");

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  const GLsizei stride = sizeof(DrawList::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(DrawList::Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(DrawList::Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(DrawList::Vertex, colour)));
  glBindVertexArray(0);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  setLinearClamped();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
               coverage.empty() ? nullptr : coverage.data());
  return true;
}

unsigned DrawListGl::makeTexture(int width, int height, const std::vector<std::uint8_t>& rgba) {
  unsigned texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  setLinearClamped();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return texture;
}

void DrawListGl::deleteTexture(unsigned texture) {
  if (texture) glDeleteTextures(1, &texture);
}

void DrawListGl::draw(const DrawList& list, int framebufferWidth, int framebufferHeight) {
  if (list.indices().empty() || list.screen().x <= 0.0f) return;
  const float pixelScale = static_cast<float>(framebufferWidth) / list.screen().x;
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program_);
  glUniform2f(screenUniform_, list.screen().x, list.screen().y);
  glUniform1i(textureUniform_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(DrawList::Vertex)),
               list.vertices().data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(list.indices().size() * sizeof(std::uint32_t)), list.indices().data(),
               GL_STREAM_DRAW);
  int coverage = -1;
  for (const DrawList::Command& command : list.commands()) {
    if (command.indexCount == 0) continue;
    const float x0 = command.clip.x * pixelScale, y0 = command.clip.y * pixelScale;
    const float x1 = command.clip.z * pixelScale, y1 = command.clip.w * pixelScale;
    if (x1 <= x0 || y1 <= y0) continue;
    glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(framebufferHeight) - y1),
              static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    const int isAtlas = command.texture == 0 ? 1 : 0;
    if (isAtlas != coverage) glUniform1i(coverageUniform_, coverage = isAtlas);
    glBindTexture(GL_TEXTURE_2D, command.texture == 0 ? atlas_ : command.texture);
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::size_t>(command.firstIndex) * sizeof(std::uint32_t)));
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}
