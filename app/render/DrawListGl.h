#pragma once
// Puts a DrawList on the screen: one upload of its vertices, one draw per run of commands with
// the same texture (each clipped to its own rectangle), blended over what is there; on the font
// atlas, shapes and text in turns in the native window. Needs a current GL context.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "app/render/DrawList.h"

class DrawListGl {
 public:
  DrawListGl() = default;
  ~DrawListGl();
  DrawListGl(const DrawListGl&) = delete;
  DrawListGl& operator=(const DrawListGl&) = delete;

  // Compiles the shader and uploads the font atlas (one coverage byte a pixel).
  bool init(int atlasWidth, int atlasHeight, const std::vector<std::uint8_t>& coverage, std::string& error);
  // The list's screen spans the framebuffer.
  void draw(const DrawList& list, int framebufferWidth, int framebufferHeight);
  // A colour picture (rows from the top, straight alpha) as a texture for DrawList::image.
  static unsigned makeTexture(int width, int height, const std::vector<std::uint8_t>& rgba);
  static void deleteTexture(unsigned texture);
  // Bytes sent to the GPU so far: a list the same as the last one sends none.
  std::size_t uploadedBytes() const { return uploadedBytes_; }
  // The list has the shapes of the one drawn last.
  bool sameGeometry(const DrawList& list) const;

 private:
  unsigned program_ = 0, vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, clipBuffer_ = 0, atlas_ = 0;
  std::vector<glm::vec4> clips_;  // each vertex's clip box in framebuffer pixels
  unsigned solidProgram_ = 0;     // shapes of one colour: no texel read (none in a browser)
  bool sameAsUploaded(const DrawList& list) const;
  std::vector<DrawList::Vertex> uploadedVertices_;
  std::vector<std::uint32_t> uploadedIndices_;
  std::vector<glm::vec4> uploadedClips_;
  std::size_t uploadedBytes_ = 0;
  int screenUniform_ = -1, textureUniform_ = -1, coverageUniform_ = -1, solidScreenUniform_ = -1;
};
