/*
 * Turns shapes, pictures and glyphs into one vertex array, one index array and a list of commands,
 * each a run of indices drawn with one texture and one clip. A frame starts with reset. Rounded
 * and stroked shapes gather points in path_, which is filled or stroked with a rim fading to clear
 * and then emptied for the next shape. Anything that adds indices first calls use to settle the
 * command, then appends, then sets that command's indexCount from the array's new end.
 */
#include "app/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kArcError = 0.3f;  // how far a circle's chords may stray from it, in points

// A zero vector comes back unchanged, so two coincident points give a zero normal instead of a
// division by zero.
glm::vec2 normalised(glm::vec2 d) {
  float length2 = d.x * d.x + d.y * d.y;
  return length2 > 0.0f ? d / std::sqrt(length2) : d;
}

// The mean of two edge normals, lengthened so the rim keeps its width round a corner.
glm::vec2 cornerNormal(glm::vec2 n0, glm::vec2 n1) {
  // For unit normals (1,0) and (0,1) the mean is (0.5,0.5) with squared length 0.5, so the result
  // is (1,1): one unit out from both edges. The cap of 100 stops a very sharp corner from throwing
  // a long spike.
  glm::vec2 dm = (n0 + n1) * 0.5f;
  float length2 = dm.x * dm.x + dm.y * dm.y;
  if (length2 > 0.000001f) dm *= std::min(1.0f / length2, 100.0f);
  return dm;
}

// Clears only the alpha byte; keeping the colour lets the rim fade out without drifting towards
// black.
std::uint32_t transparent(std::uint32_t colour) { return colour & 0x00ffffffu; }

}  // namespace

void DrawList::reset(glm::vec2 screen, float fringe, glm::vec2 solidUv) {
  screen_ = screen;
  fringe_ = fringe;
  solid_ = solidUv;
  path_.clear();
  vertices_.clear();
  indices_.clear();
  // One clip and one command exist from the start, because pushClip, use and the shapes read
  // back() of these lists.
  clips_.assign(1, glm::vec4(0.0f, 0.0f, screen.x, screen.y));
  commands_.assign(1, Command{0, clips_.back(), 0, 0});
}

// The new clip is cut to the one around it, so a nested clip can only shrink: 50..150 inside
// 0..100 becomes 50..100.
void DrawList::pushClip(glm::vec2 min, glm::vec2 max) {
  glm::vec4 outer = clips_.back();
  clips_.emplace_back(std::max(min.x, outer.x), std::max(min.y, outer.y), std::min(max.x, outer.z),
                      std::min(max.y, outer.w));
}

void DrawList::popClip() {
  // The screen's own clip stays, so one pop too many does nothing.
  if (clips_.size() > 1) clips_.pop_back();
}

// Pushing or popping a clip does not touch the commands; the change takes effect here, at the next
// shape. Shapes in a row with the same texture and clip share one command.
void DrawList::use(unsigned texture) {
  Command& current = commands_.back();
  if (current.texture == texture && current.clip == clips_.back()) return;
  // A command that has no indices yet is re-aimed, which avoids leaving an empty one in the list.
  if (current.indexCount == 0) {
    current.texture = texture;
    current.clip = clips_.back();
    return;
  }
  // The new run begins at the present end of the indices, so use must come before a shape appends
  // its own.
  commands_.push_back({texture, clips_.back(), static_cast<std::uint32_t>(indices_.size()), 0});
}

std::uint32_t DrawList::vertex(glm::vec2 position, glm::vec2 uv, std::uint32_t colour) {
  vertices_.push_back({position, uv, colour});
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

int DrawList::segmentsFor(float radius) const {
  // For a radius this small the acos below would get zero or less, and below -1 it has no result.
  if (radius <= kArcError) return 4;
  // A chord over an angle of 2t strays radius * (1 - cos t) from the circle; solving for t gives
  // the count. Radius 10: acos(0.97) is about 0.246, so 12.8 rounds up to 13, then to the even 14.
  int segments = static_cast<int>(std::ceil(kPi / std::acos(1.0f - kArcError / radius)));
  segments += segments % 2;
  return std::clamp(segments, 4, 512);
}

// Adds segments + 1 points, both ends included. The count must be at least 1 since it is divided
// by; y runs down, so growing angles go clockwise on the screen.
void DrawList::pathArcTo(glm::vec2 centre, float radius, float a0, float a1, int segments) {
  if (radius <= 0.0f) {
    path_.push_back(centre);
    return;
  }
  for (int i = 0; i <= segments; ++i) {
    float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
    path_.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * radius);
  }
}

void DrawList::pathRect(glm::vec2 a, glm::vec2 b, float rounding, unsigned corners) {
  // Two rounded corners on one side must share its length, so each gets half; a lone one may use
  // nearly all of it.
  const bool halfWide =
      (corners & Top) == Top || (corners & (BottomLeft | BottomRight)) == (BottomLeft | BottomRight);
  const bool halfHigh = (corners & (TopLeft | BottomLeft)) == (TopLeft | BottomLeft) ||
                        (corners & (TopRight | BottomRight)) == (TopRight | BottomRight);
  // A 40 by 20 box with all corners rounded by 15 ends with 9, from 20 * 0.5 - 1. Boxes too small
  // for any rounding fall to zero or below and get square corners.
  rounding = std::min(rounding, std::abs(b.x - a.x) * (halfWide ? 0.5f : 1.0f) - 1.0f);
  rounding = std::min(rounding, std::abs(b.y - a.y) * (halfHigh ? 0.5f : 1.0f) - 1.0f);
  if (rounding <= 0.0f || corners == 0) {
    path_.insert(path_.end(), {a, {b.x, a.y}, b, {a.x, b.y}});
    return;
  }
  const int quarter = std::clamp(segmentsFor(rounding) / 4, 1, 12);
  auto corner = [&](unsigned which, glm::vec2 centreAtFull, glm::vec2 pointAtNone, float from) {
    if (corners & which)
      pathArcTo(centreAtFull, rounding, from, from + kPi * 0.5f, quarter);
    else
      path_.push_back(pointAtNone);
  };
  // Clockwise from the top left, each arc starting on the side where the previous corner ended.
  // fillConvex relies on this direction to find the outside.
  corner(TopLeft, {a.x + rounding, a.y + rounding}, a, kPi);
  corner(TopRight, {b.x - rounding, a.y + rounding}, {b.x, a.y}, kPi * 1.5f);
  corner(BottomRight, {b.x - rounding, b.y - rounding}, b, 0.0f);
  corner(BottomLeft, {a.x + rounding, b.y - rounding}, {a.x, b.y}, kPi * 0.5f);
}

void DrawList::pathFillConvex(std::uint32_t colour) {
  if (alphaOf(colour) > 0) fillConvex(path_, colour, 0);
  // Emptied even when nothing was drawn, or a clear shape's points would join the next path.
  path_.clear();
}

void DrawList::pathStroke(std::uint32_t colour, bool closed, float thickness) {
  if (alphaOf(colour) > 0) stroke(path_, colour, closed, thickness);
  path_.clear();
}

// Needs a convex outline in clockwise order on the screen; the other order puts the clear rim
// inside the shape. With `bottom`, the colour blends down from y = span.x to y = span.y.
void DrawList::fillConvex(const std::vector<glm::vec2>& points, std::uint32_t colour, unsigned texture,
                          const std::uint32_t* bottom, glm::vec2 span) {
  const std::size_t n = points.size();
  if (n < 3) return;
  auto colourAt = [&](glm::vec2 p) {
    if (!bottom || span.y <= span.x) return colour;
    const float t = std::clamp((p.y - span.x) / (span.y - span.x), 0.0f, 1.0f);
    auto channel = [&](int shift) {
      const float a = static_cast<float>((colour >> shift) & 0xffu),
                  b = static_cast<float>((*bottom >> shift) & 0xffu);
      // Each byte is blended on its own, and the 0.5 rounds to nearest: halfway from 0 to 255
      // gives 128.
      return static_cast<std::uint32_t>(a + (b - a) * t + 0.5f) << shift;
    };
    return channel(0) | channel(8) | channel(16) | channel(24);
  };
  use(texture);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  std::vector<glm::vec2> normals(n);
  // i0 trails i1 by one, starting with the closing edge from the last point to the first;
  // normals[i0] belongs to the edge leaving i0.
  for (std::size_t i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    glm::vec2 d = normalised(points[i1] - points[i0]);
    normals[i0] = {d.y, -d.x};
  }
  // Inner points a half rim inside the path, outer ones a half rim outside and clear.
  for (std::size_t i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    glm::vec2 dm = cornerNormal(normals[i0], normals[i1]) * (fringe_ * 0.5f);
    const std::uint32_t here = colourAt(points[i1]);
    vertex(points[i1] - dm, solid_, here);
    vertex(points[i1] + dm, solid_, transparent(here));
  }
  // Inner points have even offsets from base and outer ones odd. A fan covers the inner ones, then
  // two triangles per edge make the rim: four points give 6 + 24 indices.
  for (std::uint32_t i = 2; i < n; ++i)
    indices_.insert(indices_.end(), {base, base + (i - 1) * 2, base + i * 2});
  for (std::uint32_t i0 = static_cast<std::uint32_t>(n) - 1, i1 = 0; i1 < n; i0 = i1++)
    indices_.insert(indices_.end(), {base + i1 * 2, base + i0 * 2, base + i0 * 2 + 1, base + i0 * 2 + 1,
                                     base + i1 * 2 + 1, base + i1 * 2});
  commands_.back().indexCount = static_cast<std::uint32_t>(indices_.size()) - commands_.back().firstIndex;
}

void DrawList::stroke(const std::vector<glm::vec2>& points, std::uint32_t colour, bool closed,
                      float thickness) {
  const std::size_t n = points.size();
  if (n < 2) return;
  use(0);
  const std::size_t segments = closed ? n : n - 1;
  std::vector<glm::vec2> normals(n);
  for (std::size_t i1 = 0; i1 < segments; ++i1) {
    glm::vec2 d = normalised(points[(i1 + 1) % n] - points[i1]);
    normals[i1] = {d.y, -d.x};
  }
  // No segment leaves the last point of an open line, so it borrows the normal of the one
  // arriving.
  if (!closed) normals[n - 1] = normals[n - 2];
  // Each point's offset: along its corner normal, or its segment's normal at an open end.
  std::vector<glm::vec2> offsets(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!closed && (i == 0 || i == n - 1))
      offsets[i] = normals[i];
    else
      offsets[i] = cornerNormal(normals[(i + n - 1) % n], normals[i]);
  }
  // Thickness 3 with a fringe of 1 gives a solid core 1 to each side, clear at 2. At or below the
  // fringe there is just a solid centre line fading over one fringe each way, whatever the
  // thickness.
  const bool thick = thickness > fringe_;
  const float core = thick ? (thickness - fringe_) * 0.5f : 0.0f;
  const float outer = thick ? core + fringe_ : fringe_;
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  const std::uint32_t across = thick ? 4 : 3;
  for (std::size_t i = 0; i < n; ++i) {
    if (thick) {
      vertex(points[i] + offsets[i] * outer, solid_, transparent(colour));
      vertex(points[i] + offsets[i] * core, solid_, colour);
      vertex(points[i] - offsets[i] * core, solid_, colour);
      vertex(points[i] - offsets[i] * outer, solid_, transparent(colour));
    } else {
      vertex(points[i], solid_, colour);
      vertex(points[i] + offsets[i] * outer, solid_, transparent(colour));
      vertex(points[i] - offsets[i] * outer, solid_, transparent(colour));
    }
  }
  for (std::size_t i1 = 0; i1 < segments; ++i1) {
    const std::uint32_t a = base + static_cast<std::uint32_t>(i1) * across;
    // The wrap joins a closed line's last point to its first; an open line stops before reaching
    // it.
    const std::uint32_t b = base + static_cast<std::uint32_t>((i1 + 1) % n) * across;
    if (thick) {
      for (std::uint32_t k = 0; k < 3; ++k)
        indices_.insert(indices_.end(), {a + k, b + k, b + k + 1, b + k + 1, a + k + 1, a + k});
    } else {
      indices_.insert(indices_.end(), {b, a, a + 2, a + 2, b + 2, b, b + 1, a + 1, a, a, b, b + 1});
    }
  }
  commands_.back().indexCount = static_cast<std::uint32_t>(indices_.size()) - commands_.back().firstIndex;
}

void DrawList::rectFilled(glm::vec2 min, glm::vec2 max, std::uint32_t colour, float rounding,
                          unsigned corners) {
  if (alphaOf(colour) == 0) return;
  // Sharp rectangles skip the path and get four vertices with no soft rim.
  if (rounding < 0.5f || corners == 0) {
    use(0);
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertex(min, solid_, colour);
    vertex({max.x, min.y}, solid_, colour);
    vertex(max, solid_, colour);
    vertex({min.x, max.y}, solid_, colour);
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    commands_.back().indexCount = static_cast<std::uint32_t>(indices_.size()) - commands_.back().firstIndex;
    return;
  }
  pathRect(min, max, rounding, corners);
  pathFillConvex(colour);
}

void DrawList::rectFilledGradient(glm::vec2 min, glm::vec2 max, std::uint32_t top, std::uint32_t bottom,
                                  float rounding) {
  // Skipped only when both ends are clear, so a fade from or to nothing still draws.
  if (alphaOf(top) == 0 && alphaOf(bottom) == 0) return;
  pathRect(min, max, rounding);
  fillConvex(path_, top, 0, &bottom, {min.y, max.y});
  path_.clear();
}

void DrawList::rect(glm::vec2 min, glm::vec2 max, std::uint32_t colour, float rounding, float thickness) {
  if (alphaOf(colour) == 0) return;
  // Moved in by half a point, so a line one point thick lies just inside the rectangle's edge.
  pathRect(min + glm::vec2(0.5f), max - glm::vec2(0.5f), rounding);
  pathStroke(colour, true, thickness);
}

void DrawList::circleFilled(glm::vec2 centre, float radius, std::uint32_t colour, int segments) {
  if (alphaOf(colour) == 0 || radius < 0.5f || segments < 3) return;
  // Stops one step short of a full turn, as the path closes itself: 12 segments make 12 points,
  // the last at 330 degrees. A full turn would repeat the first point.
  const float end = 2.0f * kPi * static_cast<float>(segments - 1) / static_cast<float>(segments);
  pathArcTo(centre, radius, 0.0f, end, segments - 1);
  pathFillConvex(colour);
}

void DrawList::circle(glm::vec2 centre, float radius, std::uint32_t colour, int segments, float thickness) {
  if (alphaOf(colour) == 0 || radius < 0.5f || segments < 3) return;
  const float end = 2.0f * kPi * static_cast<float>(segments - 1) / static_cast<float>(segments);
  pathArcTo(centre, radius - 0.5f, 0.0f, end, segments - 1);
  pathStroke(colour, true, thickness);
}

// Give the corners clockwise on the screen, as the fill's rim depends on it.
void DrawList::triangleFilled(glm::vec2 a, glm::vec2 b, glm::vec2 c, std::uint32_t colour) {
  if (alphaOf(colour) == 0) return;
  path_.insert(path_.end(), {a, b, c});
  pathFillConvex(colour);
}

void DrawList::line(glm::vec2 a, glm::vec2 b, std::uint32_t colour, float thickness) {
  if (alphaOf(colour) == 0) return;
  path_.insert(path_.end(), {a + glm::vec2(0.5f), b + glm::vec2(0.5f)});
  pathStroke(colour, false, thickness);
}

void DrawList::image(unsigned texture, glm::vec2 min, glm::vec2 max, std::uint32_t colour, float rounding) {
  if (alphaOf(colour) == 0) return;
  // Taken before anything is added, so the rounded case below can find its own vertices again.
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  if (rounding < 0.5f) {
    use(texture);
    vertex(min, {0.0f, 0.0f}, colour);
    vertex({max.x, min.y}, {1.0f, 0.0f}, colour);
    vertex(max, {1.0f, 1.0f}, colour);
    vertex({min.x, max.y}, {0.0f, 1.0f}, colour);
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    commands_.back().indexCount = static_cast<std::uint32_t>(indices_.size()) - commands_.back().firstIndex;
    return;
  }
  pathRect(min, max, rounding);
  fillConvex(path_, colour, texture);
  path_.clear();
  // The picture spans the rectangle; the soft rim takes its edge colour.
  const glm::vec2 size = glm::max(max - min, glm::vec2(0.0001f));
  // fillConvex gave these vertices the solid texel, so their place in the rectangle replaces it:
  // in a picture 100 wide from x = 50, a vertex at 75 gets u = 0.25.
  for (std::size_t i = base; i < vertices_.size(); ++i)
    vertices_[i].uv = glm::clamp((vertices_[i].position - min) / size, glm::vec2(0.0f), glm::vec2(1.0f));
}

void DrawList::glyphQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                         std::uint32_t colour) {
  // Glyphs use texture 0 like the plain shapes, so text and panels under one clip can share a
  // command.
  use(0);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertex(min, uvMin, colour);
  vertex({max.x, min.y}, {uvMax.x, uvMin.y}, colour);
  vertex(max, uvMax, colour);
  vertex({min.x, max.y}, {uvMin.x, uvMax.y}, colour);
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  commands_.back().indexCount = static_cast<std::uint32_t>(indices_.size()) - commands_.back().firstIndex;
}
