#pragma once
// Draws every active widget of every active canvas, in canvas coordinates (origin bottom left,
// y up, 1080 units high, as wide as the window's aspect), and the developer overlay: shapes and
// text into a draw list, then onto the screen. Also maps window points to canvas points for the
// pointer events.

#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/render/DrawList.h"
#include "app/render/Font.h"

class World;
class SceneObject;
class DrawListGl;
struct Rect;

// Window points (origin top left, y down, logical units) to and from canvas units.
struct CanvasMapping {
  float screenWidth = 1280.0f, screenHeight = 720.0f;
  static CanvasMapping forScreen(float width, float height) { return {width, height}; }
  float scale() const;  // screen points per canvas unit
  float canvasWidth() const;
  float aspect() const { return screenHeight > 0.0f ? screenWidth / screenHeight : 1.0f; }
  glm::vec2 toScreen(glm::vec2 canvas) const;
  glm::vec2 toCanvas(glm::vec2 screen) const;
  // Top-left and bottom-right screen corners of a canvas rectangle.
  void rectToScreen(const Rect& rect, glm::vec2& topLeft, glm::vec2& bottomRight) const;
};

// Lines of a label after breaking at "\n" and wrapping words to a width; `measure` gives the
// width of a piece of text.
template <class Measure>
std::vector<std::string> wrapText(const std::string& text, float width, Measure measure);

// The corner radius of a rounded panel, button or card of this size on the screen: a share of its
// shorter side, up to a fixed size on the canvas, so a tall panel keeps the corners of the
// buttons in it.
inline constexpr float kLargestCorner = 44.0f;  // canvas units
inline float cornerRadius(float width, float height, float scale) {
  const float shorter = width < height ? width : height;
  return shorter * 0.28f < kLargestCorner * scale ? shorter * 0.28f : kLargestCorner * scale;
}

// The UI font baked for a screen of this many framebuffer pixels per point: the atlas at the
// canvas's text sizes, or why there is none. No GL is needed, so it can be baked while the window
// opens.
struct UiFont {
  std::string file, displayFile, iconFile;
  float fontScale = 1.0f;
  FontAtlas atlas;
  std::string warning;  // empty when the font loaded
};
// `displayFontFile` for titles and `iconFontFile` for the controls' icons may be empty: titles
// then take the text font and the controls show their words alone.
UiFont bakeUiFont(const std::string& fontFile, float pixelScale, const std::string& displayFontFile = {},
                  const std::string& iconFontFile = {});

class Image;

class CanvasPainter {
 public:
  CanvasPainter();
  ~CanvasPainter();
  CanvasPainter(const CanvasPainter&) = delete;
  CanvasPainter& operator=(const CanvasPainter&) = delete;

  // Needs a current GL context. Bakes the UI font from this file at a few sizes; `pixelScale`
  // is framebuffer pixels per point. False with a message only when GL is not usable: a font
  // that cannot be read leaves the texts out and says why in fontWarning() (as does a titles' or
  // icons' font that cannot be read, with the texts still drawn: hasText()).
  bool init(const std::string& fontFile, float pixelScale, std::string& error);
  // The same with the font baked already (baked again if it was for another pixel scale).
  bool init(UiFont font, float pixelScale, std::string& error);
  const std::string& fontWarning() const { return fontWarning_; }
  bool hasText() const { return font_.loaded(); }
  // The font alone, with no GL: enough to build the draw list (begin, paint, drawList) of widgets
  // without named textures, as the painter's tests do.
  void useFont(UiFont font, float pixelScale);

  // A frame of the canvas: begin with the window's size in points, paint the widgets (and the
  // overlay), then draw it over the scene.
  void begin(glm::vec2 screenPoints);
  void paint(World& world, const CanvasMapping& mapping);

  struct Overlay {
    double frameMilliseconds = 0.0;
    double worstMilliseconds = 0.0;
    std::array<double, 6> parts{};  // events, world, gather, scene, ui, present
    std::size_t objects = 0;
    std::size_t instances = 0;
    std::size_t drawCalls = 0;
    std::size_t voices = 0;
    std::string scene;
    bool silent = false;
  };
  void paintOverlay(const Overlay& overlay);
  // One line for the player on a dark panel at the foot of the screen (in points).
  void paintNotice(const std::string& line, glm::vec2 screenPoints);
  // The replay viewer's strip along the bottom: what plays and how fast, the time, a bar of the
  // whole replay (and of a jump being re-simulated), and the keys.
  struct ReplayBar {
    std::string title;  // "Replay: race  2x"
    std::string time;   // "1:05 / 4:12"
    std::string keys;
    float played = 0.0f;  // 0..1
    float jump = -1.0f;   // 0..1 while a jump re-simulates, else below 0
  };
  // The bar's own rectangle in screen points (where a click jumps to).
  static void replayBarPlace(const CanvasMapping& mapping, glm::vec2& topLeft, glm::vec2& bottomRight);
  void paintReplayBar(const ReplayBar& bar, const CanvasMapping& mapping);
  // Where the bar's panel begins, in screen points from the top (the HUD is laid out above it).
  float replayPanelTop(const CanvasMapping& mapping) const;
  // The ring round the widget that keys or a gamepad work, over everything else.
  void paintFocusRing(const Rect& canvasRect, const CanvasMapping& mapping);
  // A sound's caption near the screen's edge toward `side` (x right, y up, unit length), with a
  // pointer to that side, at the nearest place there clear of what the play screen drew this frame
  // (its controls, read-outs and other captions). Returns where its box went (screen points).
  void paintCaption(const std::string& text, glm::vec2 side, const CanvasMapping& mapping,
                    glm::vec2* topLeft = nullptr, glm::vec2* bottomRight = nullptr);
  void draw(int framebufferWidth, int framebufferHeight);
  // What was painted since begin has the shapes of what was drawn last.
  bool looksAsLastDrawn() const;
  std::size_t uploadedBytes() const;

  // Labels' text drawn this much larger than each was made (1 to 1.5), where its box has room:
  // a label takes the largest size up to that at which its text still fits.
  void setTextScale(float scale) { textScale_ = scale; }
  float textScale() const { return textScale_; }
  // The size a label of this text, made at `size`, is drawn at in a box of this size (points).
  float fittedTextSize(const std::string& text, glm::vec2 box, float size, bool display = false) const;

  // Pictures for texture names the painter cannot make itself (the modes' pictures); an empty
  // picture: none.
  void setPictureMaker(std::function<TextureImage(const std::string&)> maker) {
    pictureMaker_ = std::move(maker);
  }

  // GL textures made from texture names (0: none, draw the colour).
  unsigned textureFor(const std::string& name);
  std::size_t widgetsDrawn() const { return widgetsDrawn_; }
  const DrawList& drawList() const { return list_; }

 private:
  struct Deferred {
    const SceneObject* dropdown;
  };
  void paintObject(const SceneObject& object, const CanvasMapping& mapping, DrawList& list,
                   std::vector<Deferred>& deferred);
  void paintImage(const SceneObject& object, const CanvasMapping& mapping, DrawList& list);
  void paintOutline(DrawList& list, const Image& image, glm::vec2 tl, glm::vec2 br, std::uint32_t colour);
  // The game's mark, drawn as shapes in its box: the planet with a craft on its orbit.
  void paintLogoMark(glm::vec2 topLeft, glm::vec2 bottomRight, DrawList& list);
  void paintLabel(const SceneObject& object, const CanvasMapping& mapping, DrawList& list);
  void paintSlider(const SceneObject& object, const CanvasMapping& mapping, DrawList& list);
  void paintDropdown(const SceneObject& object, const CanvasMapping& mapping, DrawList& list, bool openList);
  void text(DrawList& list, const std::string& text, glm::vec2 topLeft, glm::vec2 bottomRight, float size,
            std::uint32_t colour, int align, bool display = false);
  // One line of text from its top left corner, in a face of the atlas drawn at `size` points.
  void drawText(DrawList& list, std::size_t face, float size, glm::vec2 topLeft, std::uint32_t colour,
                const std::string& line);

  FontAtlas font_;
  std::string fontWarning_;
  DrawList list_;
  std::unique_ptr<DrawListGl> gl_;
  float pixelScale_ = 1.0f, fontScale_ = 1.0f, textScale_ = 1.0f;
  std::map<std::string, unsigned> textures_;
  std::function<TextureImage(const std::string&)> pictureMaker_;
  std::size_t widgetsDrawn_ = 0;
  // What the canvases over the world drew since paint began (screen points), for the captions to
  // keep clear of.
  struct Box {
    glm::vec2 topLeft, bottomRight;
  };
  std::vector<Box> taken_;
  bool keepingTaken_ = false;
  void take(glm::vec2 topLeft, glm::vec2 bottomRight, const CanvasMapping& mapping);
};

template <class Measure>
std::vector<std::string> wrapText(const std::string& text, float width, Measure measure) {
  std::vector<std::string> lines;
  std::string expanded;
  for (char c : text) {
    if (c == '\t')
      expanded += "    ";
    else
      expanded += c;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t end = expanded.find('\n', start);
    std::string paragraph =
        expanded.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Break between words where the line would run past the width.
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
      std::size_t space = paragraph.find(' ', at);
      std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && width > 0.0f && measure(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      if (space == std::string::npos) break;
      at = space + 1;
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}
