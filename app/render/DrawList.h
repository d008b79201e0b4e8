#pragma once
// Flat 2D shapes for the canvas, built on the CPU in window points (origin top left, y down):
// filled and outlined paths with a soft one-pixel rim so edges look smooth at any size, text
// quads, textured pictures, and clip rectangles. DrawListGl puts a list on the screen.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

// Colours as four bytes, red lowest (0xAABBGGRR).
constexpr std::uint32_t rgba(int r, int g, int b, int a) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16 | static_cast<std::uint32_t>(a) << 24;
}
inline int alphaOf(std::uint32_t colour) { return static_cast<int>(colour >> 24); }

class DrawList {
 public:
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    std::uint32_t colour;
  };
  // A run of triangles drawn with one texture inside one clip rectangle. Texture 0 is the
  // font atlas (coverage); others are colour pictures.
  struct Command {
    unsigned texture = 0;
    glm::vec4 clip;  // min x, min y, max x, max y in points
    std::uint32_t firstIndex = 0, indexCount = 0;
  };
  enum Corners : unsigned { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8, Top = 3, All = 15 };

  // Starts an empty list for a screen of this size; `fringe` is the soft rim's width in points
  // (one pixel), `solidUv` a fully covered point of the font atlas.
  void reset(glm::vec2 screen, float fringe, glm::vec2 solidUv);

  void pushClip(glm::vec2 min, glm::vec2 max);  // inside the current one
  void popClip();

  // Paths: points added one by one, then filled (convex) or stroked, which empties the path.
  void pathLineTo(glm::vec2 point) { path_.push_back(point); }
  // Points on a circle from angle a0 to a1 (radians, clockwise on screen), `segments` steps.
  void pathArcTo(glm::vec2 centre, float radius, float a0, float a1, int segments);
  void pathRect(glm::vec2 min, glm::vec2 max, float rounding, unsigned corners = All);
  void pathFillConvex(std::uint32_t colour);
  void pathStroke(std::uint32_t colour, bool closed, float thickness);

  void rectFilled(glm::vec2 min, glm::vec2 max, std::uint32_t colour, float rounding = 0.0f,
                  unsigned corners = All);
  void rect(glm::vec2 min, glm::vec2 max, std::uint32_t colour, float rounding, float thickness);
  // A rounded rectangle shading evenly from one colour at its top to another at its bottom.
  void rectFilledGradient(glm::vec2 min, glm::vec2 max, std::uint32_t top, std::uint32_t bottom,
                          float rounding);
  void circleFilled(glm::vec2 centre, float radius, std::uint32_t colour, int segments);
  void circle(glm::vec2 centre, float radius, std::uint32_t colour, int segments, float thickness);
  void triangleFilled(glm::vec2 a, glm::vec2 b, glm::vec2 c, std::uint32_t colour);
  void line(glm::vec2 a, glm::vec2 b, std::uint32_t colour, float thickness = 1.0f);
  // A picture stretched over the rectangle, its corners rounded.
  void image(unsigned texture, glm::vec2 min, glm::vec2 max, std::uint32_t colour, float rounding);
  // One textured quad from the font atlas (a glyph).
  void glyphQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, std::uint32_t colour);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<Command>& commands() const { return commands_; }
  glm::vec2 screen() const { return screen_; }
  // The atlas point every plain shape's vertices carry.
  glm::vec2 solidUv() const { return solid_; }
  glm::vec4 clip() const { return clips_.back(); }

 private:
  void use(unsigned texture);
  // With `bottom` given, the colour runs from `colour` at `span.x` down to `bottom` at `span.y`.
  void fillConvex(const std::vector<glm::vec2>& points, std::uint32_t colour, unsigned texture,
                  const std::uint32_t* bottom = nullptr, glm::vec2 span = {});
  void stroke(const std::vector<glm::vec2>& points, std::uint32_t colour, bool closed, float thickness);
  std::uint32_t vertex(glm::vec2 position, glm::vec2 uv, std::uint32_t colour);
  int segmentsFor(float radius) const;

  glm::vec2 screen_{0.0f};
  float fringe_ = 1.0f;
  glm::vec2 solid_{0.0f};
  std::vector<glm::vec2> path_;
  std::vector<glm::vec4> clips_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Command> commands_;
};
