#include "app/render/DrawListGl.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/glm.hpp>

#include "app/render/DrawList.h"
#include "app/render/Gl.h"

namespace {

// In the native window plain shapes skip the atlas read in a program of their own: without a
// GPU, llvmpipe spends more on filtering a texel than on the rest of the pixel. A phone's GPU
// reads the texel for nothing and the browser pays for every extra draw, so with OpenGL ES the
// shapes and text of a run go in one draw.
constexpr bool kShapesApart = !kGles;

// Maps points with y down to GL's range with y up: on a screen 1280 wide, x 320 becomes -0.5, and
// y 0 becomes 1, the top. The clip box is flat because all corners of a triangle carry the same
// one.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
flat out vec4 vClip;
void main() {
  vUv = aUv;
  vColour = aColour;
  vClip = aClip;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
uniform sampler2D uTexture;
uniform int uCoverage;  // 1: the font atlas, its one channel is coverage
in vec2 vUv;
in vec4 vColour;
flat in vec4 vClip;  // the pixels kept: x0, y0, x1, y1 (pixel centres fall between)
out vec4 fragColour;
void main() {
  if (gl_FragCoord.x < vClip.x || gl_FragCoord.y < vClip.y || gl_FragCoord.x > vClip.z || gl_FragCoord.y > vClip.w)
    discard;
#ifdef SOLID
  fragColour = vColour;
#else
  vec4 texel = texture(uTexture, vUv);
  fragColour = uCoverage == 1 ? vec4(vColour.rgb, vColour.a * texel.r) : vColour * texel;
#endif
}
)";

// Works on the texture bound at the time. GL's default minifying filter expects mipmaps, and only
// level 0 is uploaded here, so without this the textures would be incomplete.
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
  if (clipBuffer_) glDeleteBuffers(1, &clipBuffer_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  if (solidProgram_) glDeleteProgram(solidProgram_);
}

bool DrawListGl::init(int atlasWidth, int atlasHeight, const std::vector<std::uint8_t>& coverage,
                      std::string& error) {
  program_ = linkProgram(kVertex, kFragment, error);
  if (!program_) return false;
  // Shapes read only the atlas's fully covered texels, so they can skip the read.
  if (kShapesApart) {
    solidProgram_ = linkProgram(kVertex, std::string("#define SOLID\n") + kFragment, error);
    if (!solidProgram_) return false;
    solidScreenUniform_ = glGetUniformLocation(solidProgram_, "uScreen");
  }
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
  glGenBuffers(1, &clipBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, clipBuffer_);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
  glBindVertexArray(0);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  setLinearClamped();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
               coverage.empty() ? nullptr : coverage.data());
  return true;
}

// `rgba` must hold width * height * 4 bytes, top row first, since DrawList::image puts v 0 at the
// top.
unsigned DrawListGl::makeTexture(int width, int height, const std::vector<std::uint8_t>& rgba) {
  unsigned texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  setLinearClamped();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return texture;
}

namespace {

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

bool DrawListGl::sameGeometry(const DrawList& list) const {
  return sameBytes(list.vertices(), uploadedVertices_) && sameBytes(list.indices(), uploadedIndices_);
}

bool DrawListGl::sameAsUploaded(const DrawList& list) const {
  return sameGeometry(list) && sameBytes(clips_, uploadedClips_);
}

void DrawListGl::deleteTexture(unsigned texture) {
  if (texture) glDeleteTextures(1, &texture);
}

void DrawListGl::draw(const DrawList& list, int framebufferWidth, int framebufferHeight) {
  if (list.indices().empty() || list.screen().x <= 0.0f) return;
  const float pixelScale = static_cast<float>(framebufferWidth) / list.screen().x;
  // Each vertex carries its command's clip as the pixel box a scissor would keep, so commands in a
  // row with one texture go in one draw: a software rasteriser pays dearly for each draw.
  const std::vector<DrawList::Command>& commands = list.commands();
  clips_.assign(list.vertices().size(), glm::vec4(0.0f));
  for (const DrawList::Command& command : commands) {
    const float x0 = command.clip.x * pixelScale, y0 = command.clip.y * pixelScale;
    const float x1 = command.clip.z * pixelScale, y1 = command.clip.w * pixelScale;
    glm::vec4 box(0.0f);  // keeps nothing
    if (x1 > x0 && y1 > y0) {
      // Whole pixels, rounded outward: a pixel the clip only partly covers keeps its soft edge,
      // so a disc that fills its box is not cut flat along the top or the right.
      const auto height = static_cast<float>(framebufferHeight);
      box = {std::floor(x0), std::floor(height - y1), std::ceil(x1), std::ceil(height - y0)};
    }
    for (std::uint32_t i = command.firstIndex; i < command.firstIndex + command.indexCount; ++i)
      clips_[list.indices()[i]] = box;
  }
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  if (solidProgram_) {
    glUseProgram(solidProgram_);
    glUniform2f(solidScreenUniform_, list.screen().x, list.screen().y);
  }
  glUseProgram(program_);
  glUniform2f(screenUniform_, list.screen().x, list.screen().y);
  glUniform1i(textureUniform_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // A canvas that looks as it did last frame keeps its buffers: nothing is sent again.
  if (!sameAsUploaded(list)) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(DrawList::Vertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, clipBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(clips_.size() * sizeof(glm::vec4)), clips_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices().size() * sizeof(std::uint32_t)),
                 list.indices().data(), GL_STREAM_DRAW);
    uploadedVertices_ = list.vertices();
    uploadedIndices_ = list.indices();
    uploadedClips_ = clips_;
    uploadedBytes_ += list.vertices().size() * sizeof(DrawList::Vertex) + clips_.size() * sizeof(glm::vec4) +
                      list.indices().size() * sizeof(std::uint32_t);
  }
  int coverage = -1;
  unsigned program = program_;
  auto drawRun = [&](std::uint32_t firstIndex, std::uint32_t indexCount, unsigned texture, bool solid) {
    const unsigned wanted = solid ? solidProgram_ : program_;
    if (wanted != program) glUseProgram(program = wanted);
    if (!solid) {
      const int isAtlas = texture == 0 ? 1 : 0;
      if (isAtlas != coverage) glUniform1i(coverageUniform_, coverage = isAtlas);
      glBindTexture(GL_TEXTURE_2D, texture == 0 ? atlas_ : texture);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(firstIndex) * sizeof(std::uint32_t)));
  };
  const std::vector<std::uint32_t>& indices = list.indices();
  const std::vector<DrawList::Vertex>& vertices = list.vertices();
  auto isSolid = [&](std::uint32_t triangle) {
    for (std::uint32_t k = 0; k < 3; ++k)
      if (vertices[indices[triangle + k]].uv != list.solidUv()) return false;
    return true;
  };
  for (std::size_t first = 0; first < commands.size();) {
    // The run of commands drawn with this one's texture; their indices follow on.
    std::size_t end = first + 1;
    while (end < commands.size() && commands[end].texture == commands[first].texture) ++end;
    const std::uint32_t firstIndex = commands[first].firstIndex;
    const std::uint32_t indexCount = commands[end - 1].firstIndex + commands[end - 1].indexCount - firstIndex;
    const unsigned texture = commands[first].texture;
    first = end;
    if (indexCount == 0) continue;
    if (texture != 0 || !solidProgram_) {
      drawRun(firstIndex, indexCount, texture, false);
      continue;
    }
    // On the atlas, shapes and text take turns: each stretch of one or the other in one draw.
    std::uint32_t from = firstIndex;
    bool solid = isSolid(from);
    for (std::uint32_t triangle = firstIndex + 3; triangle < firstIndex + indexCount; triangle += 3) {
      if (isSolid(triangle) == solid) continue;
      drawRun(from, triangle - from, 0, solid);
      from = triangle;
      solid = !solid;
    }
    drawRun(from, firstIndex + indexCount - from, 0, solid);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}
