/*
 * Gives the 3D scene an off-screen colour texture and depth buffer, then spreads the colour over
 * the default framebuffer. Each frame calls begin, draws, then calls end, which reads the size and
 * texture that begin left behind. The stretching program is linked at the first end and outlives
 * size changes; if linking fails, a blit does the job.
 */
#include "app/render/ScaledTarget.h"

#include <iostream>
#include <string>

#include "app/render/Gl.h"

namespace {

// Needs no vertex buffer: ids 0, 1 and 2 give corners (0,0), (2,0) and (0,2), so clip positions
// (-1,-1), (3,-1) and (-1,3). The part inside the screen has vUv running from 0 to 1.
const char* kVertex = R"(
out vec2 vUv;
void main() {
  // One triangle over the whole screen, the scene's picture from corner to corner of it.
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColour;
void main() { fragColour = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

}  // namespace

ScaledTarget::~ScaledTarget() {
  release();
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Zeroing the size makes the next begin build everything again. The program and vertex array stay,
// as neither depends on the size.
void ScaledTarget::release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
  size_ = glm::ivec2(0);
}

// A failed link is remembered, so it is tried and reported once rather than each frame.
bool ScaledTarget::makeStretch() {
  if (program_ || noProgram_) return program_ != 0;
  std::string error;
  program_ = linkProgram(kVertex, kFragment, error);
  if (!program_) {
    // The blit still stretches the scene, only slower on a software rasteriser.
    std::cerr << "skyshell: the scaled scene is blitted: " << error << std::endl;
    noProgram_ = true;
    return false;
  }
  sceneUniform_ = glGetUniformLocation(program_, "uScene");
  // A core context refuses to draw without a bound vertex array, even one with no attributes.
  glGenVertexArrays(1, &vao_);
  return true;
}

void ScaledTarget::begin(glm::ivec2 size) {
  if (size != size_) {
    release();
    size_ = size;
    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void ScaledTarget::end(glm::ivec2 screen) {
  // A scissor box left on by the scene would clip the blit and the triangle alike.
  glDisable(GL_SCISSOR_TEST);
  if (!makeStretch()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screen.x, screen.y);
  // These three stay off afterwards, so later drawing must enable what it needs. The depth mask is
  // turned back on below, since a depth clear does nothing while it is off.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  glUniform1i(sceneUniform_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
}
