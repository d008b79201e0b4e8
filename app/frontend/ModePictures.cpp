/*
 * Makes small pictures of the game's scenes by playing them. A widget name is turned into a scene
 * index, a headless session of that scene is run for a set time, and its last state is drawn off
 * screen and read back as RGBA. A GL context must be current, since the drawing uses framebuffer
 * objects of its own. A failure at any checked step gives back an empty picture.
 */
#include "app/frontend/ModePictures.h"

#include <algorithm>

#include "app/core/Session.h"
#include "app/render/Gl.h"
#include "app/render/Renderer.h"

// 0 stands for a name that has no picture; take does not test for it and would use it as a scene
// index.
int ModePictures::sceneOf(const std::string& name) {
  if (name == "picture_1") return 1;
  if (name == "picture_2") return 2;
  return 0;
}

TextureImage ModePictures::take(int sceneIndex) const {
  TextureImage picture;
  Options options;
  options.build = build_;
  options.buildNamed = true;
  options.scene = std::to_string(sceneIndex);
  options.headless = true;
  options.autopilot = true;  // its settings stay in memory
  options.seed = 7;
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options);
  } catch (const std::exception&) {
    return picture;
  }
  const float dt = 1.0f / 30.0f;
  const float seconds = sceneIndex == 1 ? kCombatSeconds : kRaceSeconds;
  // Steps of fixed length, run without waiting, so the moment pictured does not depend on the
  // machine's speed. The cast drops a part step: 1.05 seconds would be 31 frames, not 31.5.
  for (int i = 0; i < static_cast<int>(seconds / dt); ++i) session->frame(dt);

  Renderer renderer;
  std::string error;
  if (!renderer.init(error)) return picture;
  // The caller's framebuffer is remembered here and bound again at the end, also when the new one
  // turns out incomplete.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint framebuffer = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    World& world = session->world();
    renderer.draw(world, kWidth, kHeight, world.clock().unscaledTime(), 1.0f);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Rows from the top, as pictures are kept; opaque.
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rgba.resize(rows.size());
    const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
    // GL reads the bottom row first, so row 0 of the picture comes from row kHeight - 1 of the
    // buffer.
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(rows.data() + static_cast<std::size_t>(kHeight - 1 - y) * row, row,
                  picture.rgba.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &framebuffer);
  return picture;
}
