/*
 * Draws the UI canvases of a world into ImGui's background draw list, so they lie under any ImGui
 * window. For each canvas, paint() walks the object tree with paintObject(), parents before
 * children, and each enabled widget goes to its own paint method. Canvas rectangles have y growing
 * upwards; CanvasMapping turns them into screen rectangles with y growing downwards. loadFonts()
 * has to run before the first paint, because text() picks from its fonts and textureFor() cuts key
 * cap letters out of its atlas. Textures are made on first use and kept by name until the painter
 * is destroyed.
 */
#include "app/window/CanvasPainter.h"

#include <GL/glcorearb.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/window/FontLookup.h"
#include "app/window/Textures.h"
#include "engine/World.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Shade scales red, green and blue, alpha only the opacity. Clamping comes after the product, so
// factors above 1, such as the 1.3 and 1.6 of a disc's rim, stop at full strength.
ImU32 toColour(const Colour& c, float shade = 1.0f, float alpha = 1.0f) {
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(std::clamp(c.r * shade, 0.0f, 1.0f), std::clamp(c.g * shade, 0.0f, 1.0f),
             std::clamp(c.b * shade, 0.0f, 1.0f), std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

ImVec2 im(glm::vec2 v) { return {v.x, v.y}; }

// Allows a difference of 2% of the longer side, so rounding to the screen does not turn a circle
// into a rounded box: 100 by 99 is a disc, 100 by 97 is not.
bool isDisc(glm::vec2 topLeft, glm::vec2 bottomRight) {
  float w = bottomRight.x - topLeft.x, h = bottomRight.y - topLeft.y;
  return std::abs(w - h) <= 0.02f * std::max(w, h);
}

// A pie of the given share, clockwise from the top.
void pie(ImDrawList& list, glm::vec2 centre, float radius, float share, ImU32 colour) {
  // PathFillConvex() takes convex outlines only, and a wedge of more than half a turn is not
  // convex. So no slice spans more than a quarter turn: a share of 0.6 gives ceil(2.4) = 3 slices
  // of 72 degrees each.
  const int slices = std::max(1, static_cast<int>(std::ceil(share * 4.0f)));
  // Screen y points down, so minus a quarter turn is the top and growing angles run clockwise.
  float from = -kPi * 0.5f, total = share * 2.0f * kPi;
  for (int i = 0; i < slices; ++i) {
    float a0 = from + total * static_cast<float>(i) / static_cast<float>(slices);
    float a1 = from + total * static_cast<float>(i + 1) / static_cast<float>(slices);
    list.PathLineTo(im(centre));
    list.PathArcTo(im(centre), radius, a0, a1, 16);
    list.PathFillConvex(colour);
  }
}

// ImGui's form of the UI's glyph ranges: pairs, then a zero.
const ImWchar* imguiGlyphRanges() {
  // Static because ImGui keeps the pointer and reads the ranges later, when the atlas is built; a
  // local list would be gone by then.
  static const std::vector<ImWchar> ranges = [] {
    std::vector<ImWchar> list;
    for (auto [first, last] : uiGlyphRanges()) {
      list.push_back(static_cast<ImWchar>(first));
      list.push_back(static_cast<ImWchar>(last));
    }
    list.push_back(0);
    return list;
  }();
  return ranges.data();
}

}  // namespace

// ---- mapping

float CanvasMapping::scale() const { return screenHeight / Canvas::kReferenceHeight; }

// The canvas has the same height in its own units on any screen; only its width follows the
// screen's shape.
float CanvasMapping::canvasWidth() const { return Canvas::kReferenceHeight * aspect(); }

// Flips y: canvas y 0 is the bottom edge of the screen, kReferenceHeight the top edge.
glm::vec2 CanvasMapping::toScreen(glm::vec2 canvas) const {
  return {canvas.x * scale(), screenHeight - canvas.y * scale()};
}

// The inverse of toScreen(). A screen without height has scale 0, and the origin is returned
// rather than dividing by it.
glm::vec2 CanvasMapping::toCanvas(glm::vec2 screen) const {
  float s = scale();
  if (s <= 0.0f) return {0.0f, 0.0f};
  return {screen.x / s, (screenHeight - screen.y) / s};
}

// The flip makes the canvas rectangle's upper edge the smaller screen y, so y + height goes into
// topLeft. At scale 1 on a screen of height H, a rectangle with y 100 and height 50 runs from H -
// 150 down to H - 100.
void CanvasMapping::rectToScreen(const Rect& rect, glm::vec2& topLeft, glm::vec2& bottomRight) const {
  topLeft = toScreen({rect.x, rect.y + rect.height});
  bottomRight = toScreen({rect.x + rect.width, rect.y});
}

// ---- painter

CanvasPainter::CanvasPainter() = default;

// Needs the GL context still current. Entries of 0 are names that have no texture.
CanvasPainter::~CanvasPainter() {
  for (auto& [name, texture] : textures_)
    if (texture) glDeleteTextures(1, &texture);
}

// Rasterises each font at pixelScale times its nominal size, so glyphs stay sharp where a window
// unit covers several pixels. Scales below 1 count as 1.
void CanvasPainter::loadFonts(float pixelScale) {
  pixelScale_ = std::max(pixelScale, 1.0f);
  ImGuiIO& io = ImGui::GetIO();
  // Clear() destroys the ImFont objects that fonts_ points to, so both are emptied together.
  io.Fonts->Clear();
  fonts_.clear();
  std::optional<UiFont> found = findUiFont();
  const char* file = found ? found->file.c_str() : nullptr;
  fallbackFont_ = file == nullptr;
  // The sizes must rise: fontFor() takes the first that is large enough, and fonts_.back() is
  // taken to be the largest.
  for (float size : {16.0f, 32.0f, 64.0f, 112.0f}) {
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    // AddFontFromFileTTF() gets its size as an argument; AddFontDefault() reads it from here, and
    // would use its own small size if this were left at 0.
    config.SizePixels = size * pixelScale_;
    config.GlyphRanges = imguiGlyphRanges();
    ImFont* font = file ? io.Fonts->AddFontFromFileTTF(file, size * pixelScale_, &config) : nullptr;
    if (!font) {
      fallbackFont_ = true;
      font = io.Fonts->AddFontDefault(&config);
    }
    fonts_.push_back(font);
  }
  // Undoes the enlargement for text in ImGui windows, such as the overlay. text() passes an
  // explicit size to the draw list and is not affected.
  io.FontGlobalScale = 1.0f / pixelScale_;
  io.FontDefault = fonts_.front();
}

// Picks the smallest font that has at least 95% of the wanted pixels, so glyphs are mostly shrunk,
// which looks better than stretching. At pixel scale 1, size 33 needs 31.35 and takes the 32 font;
// size 34 needs 32.3 and takes the 64. Beyond the largest font, that one is stretched.
ImFont* CanvasPainter::fontFor(float points) const {
  float pixels = points * pixelScale_;
  for (ImFont* font : fonts_)
    if (font->FontSize >= pixels * 0.95f) return font;
  return fonts_.empty() ? ImGui::GetFont() : fonts_.back();
}

// Returns 0 for "draw a plain shape". Only names that keyCapLetter() recognises get a texture; the
// 0 of any other name is stored too, so each name is worked out once. A key cap asked for while
// fonts_ is empty is stored as 0 as well, hence loadFonts() first.
unsigned CanvasPainter::textureFor(const std::string& name) {
  if (name.empty()) return 0;
  auto found = textures_.find(name);
  if (found != textures_.end()) return found->second;
  unsigned texture = 0;
  if (auto letter = keyCapLetter(name); letter && !fonts_.empty()) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    // Builds the atlas if that has not happened yet. The pixels, one byte of coverage each, stay
    // the atlas's property and are only copied from here.
    atlas.GetTexDataAsAlpha8(&pixels, &atlasWidth, &atlasHeight);
    GlyphBitmap bitmap;
    // The largest font gives the letter the most texels. Without a glyph the bitmap stays empty
    // and the key cap image is still made from it.
    if (const ImFontGlyph* glyph = fonts_.back()->FindGlyph(static_cast<ImWchar>(*letter)); glyph && pixels) {
      // U and V are fractions of the atlas, so multiplying by its size gives texels: U0 0.25 in an
      // atlas 512 wide is column 128.
      int x0 = static_cast<int>(glyph->U0 * atlasWidth), x1 = static_cast<int>(glyph->U1 * atlasWidth);
      int y0 = static_cast<int>(glyph->V0 * atlasHeight), y1 = static_cast<int>(glyph->V1 * atlasHeight);
      // At least one texel each way, so a glyph with no area still gives a bitmap with valid
      // dimensions.
      bitmap.width = std::max(x1 - x0, 1);
      bitmap.height = std::max(y1 - y0, 1);
      // The atlas may hold glyphs oversampled sideways; the font's own box gives the shape.
      bitmap.aspect =
          (glyph->Y1 - glyph->Y0) > 0.0f ? (glyph->X1 - glyph->X0) / (glyph->Y1 - glyph->Y0) : 1.0f;
      bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
      for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
          bitmap.coverage[static_cast<std::size_t>(y) * bitmap.width + x] =
              pixels[static_cast<std::size_t>(y0 + y) * atlasWidth + x0 + x];
    }
    TextureImage image = keyCapImage(bitmap, 128);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
  }
  textures_[name] = texture;
  return texture;
}

// Must run between ImGui::NewFrame() and ImGui::Render(), as the background list belongs to the
// current frame. The widget count starts again at each call.
void CanvasPainter::paint(World& world, const CanvasMapping& mapping) {
  widgetsDrawn_ = 0;
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  for (SceneObject* canvas : world.ui().canvases()) {
    // One list per canvas, so a later canvas still covers the open dropdowns of an earlier one.
    std::vector<Deferred> deferred;
    paintObject(*canvas, mapping, list, deferred);
    // Open dropdown lists go over everything else on their canvas.
    for (const Deferred& open : deferred) paintDropdown(*open.dropdown, mapping, list, true);
  }
}

// A destroyed or inactive object hides its whole subtree, while one without a RectTransform draws
// nothing itself but still passes on to its children. The order of the calls is the stacking
// order: a label lies over the image of its own object, children over their parent, later siblings
// over earlier ones.
void CanvasPainter::paintObject(const SceneObject& object, const CanvasMapping& mapping, ImDrawList& list,
                                std::vector<Deferred>& deferred) {
  if (object.destroyed() || !object.activeSelf()) return;
  if (object.getComponent<RectTransform>()) {
    if (auto image = object.getComponent<Image>(); image && image->enabled) paintImage(object, mapping, list);
    if (auto slider = object.getComponent<Slider>(); slider && slider->enabled)
      paintSlider(object, mapping, list);
    if (auto dropdown = object.getComponent<Dropdown>(); dropdown && dropdown->enabled) {
      paintDropdown(object, mapping, list, false);
      // Only noted here; paint() draws the list once the whole canvas is done, or widgets visited
      // later would cover it.
      if (dropdown->expanded) deferred.push_back({&object});
    }
    if (auto label = object.getComponent<TextLabel>(); label && label->enabled)
      paintLabel(object, mapping, list);
  }
  for (Transform* child : object.transform().children())
    paintObject(child->object(), mapping, list, deferred);
}

// Builds the widget from the back forwards: the faint track of a partly filled image, the filled
// part, a highlight, and the rim of translucent discs. Images under half a pixel in either
// direction, or fully transparent, are skipped and not counted.
void CanvasPainter::paintImage(const SceneObject& object, const CanvasMapping& mapping, ImDrawList& list) {
  const Image& image = *object.getComponent<Image>();
  const RectTransform& rect = *object.getComponent<RectTransform>();
  glm::vec2 tl, br;
  mapping.rectToScreen(rect.canvasRect(), tl, br);
  if (br.x - tl.x < 0.5f || br.y - tl.y < 0.5f || image.colour.a <= 0.0f) return;
  ++widgetsDrawn_;

  float shade = 1.0f;
  glm::vec2 press(0.0f);
  // The pressed shade is set last and so wins over the disabled one. A press also moves the image
  // down by 2 canvas units; paintLabel() uses the same shift so that the caption stays on its
  // button.
  if (auto button = object.getComponent<Button>(); button && button->enabled) {
    if (!button->interactable) shade = 0.55f;
    if (button->pressed()) shade = 0.72f, press = {0.0f, 2.0f * mapping.scale()};
  }
  tl += press;
  br += press;
  const float w = br.x - tl.x, h = br.y - tl.y;
  const bool disc = image.rounded && isDisc(tl, br);
  // A disc is rounded by its radius, other shapes by 28% of the shorter side: 14 for a box of 200
  // by 50.
  const float rounding = image.rounded ? (disc ? w * 0.5f : std::min(w, h) * 0.28f) : 0.0f;
  const unsigned texture = textureFor(image.texture);
  const ImU32 colour = toColour(image.colour, shade);

  // The part the fill amount leaves visible; the rest shows as a faint track.
  float fill = image.fill == Image::Fill::None ? 1.0f : image.fillAmount();
  // Horizontal fills grow from the left, vertical ones from the bottom, which means raising the
  // clip's upper edge. With h 100, br.y 300 and fill 0.25, clipMin.y is 275 and the lowest quarter
  // shows.
  glm::vec2 clipMin = tl, clipMax = br;
  if (image.fill == Image::Fill::Horizontal) clipMax.x = tl.x + w * fill;
  if (image.fill == Image::Fill::Vertical) clipMin.y = br.y - h * fill;

  // Draws the full outline in the given colour. Track and fill share it, and the fill is cut by a
  // clip rectangle rather than drawn narrower, so its corners match the track's. The GL texture
  // name travels inside ImTextureID, as ImGui's OpenGL backend expects.
  auto shape = [&](ImU32 c) {
    if (texture) {
      list.AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)), im(tl), im(br),
                           ImVec2(0, 0), ImVec2(1, 1), c, rounding);
    } else if (disc) {
      list.AddCircleFilled(im((tl + br) * 0.5f), w * 0.5f, c, 48);
    } else {
      list.AddRectFilled(im(tl), im(br), c, rounding);
    }
  };

  if (image.fill != Image::Fill::None) {
    shape(toColour(image.colour, shade * 0.35f, 0.45f));
  }
  // A radial fill is a plain pie across the shorter side: it needs no clipping and gets neither
  // texture nor highlight, though the track behind it keeps the image's shape.
  if (image.fill == Image::Fill::Radial) {
    glm::vec2 centre = (tl + br) * 0.5f;
    pie(list, centre, std::min(w, h) * 0.5f, fill, colour);
  } else if (fill > 0.0f) {
    // True intersects with the clip already in force. The matching pop ends this branch; a missing
    // one would clip whatever is drawn afterwards.
    list.PushClipRect(im(clipMin), im(clipMax), true);
    shape(colour);
    // A soft highlight across the top half gives flat panels some depth.
    if (!texture && h > 12.0f && image.colour.a > 0.5f) {
      if (disc)
        list.AddCircleFilled(im((tl + br) * 0.5f - glm::vec2(0.0f, h * 0.08f)), w * 0.38f,
                             IM_COL32(255, 255, 255, 18), 40);
      else
        list.AddRectFilled(im(tl), ImVec2(br.x, tl.y + h * 0.45f), IM_COL32(255, 255, 255, 22), rounding,
                           ImDrawFlags_RoundCornersTop);
    }
    list.PopClipRect();
  }
  // Translucent discs (the joystick's base) get a rim so they read over the scene.
  if (disc && image.colour.a < 0.9f)
    list.AddCircle(im((tl + br) * 0.5f), w * 0.5f - 1.0f, toColour(image.colour, 1.3f, 1.6f), 48,
                   std::max(1.5f, 3.0f * mapping.scale()));
}

// Wraps the value to the box's width and centres the block of lines vertically; a block taller
// than the box spills out equally above and below. Align 0 is left, 2 is right, anything else
// centred.
void CanvasPainter::text(ImDrawList& list, const std::string& value, glm::vec2 tl, glm::vec2 br, float size,
                         unsigned colour, int align) {
  ImFont* font = fontFor(size);
  // Measures with the same font and size that AddText() uses, so wrapping and alignment agree with
  // what is drawn. The huge width and the 0 switch off ImGui's own limit and wrapping.
  auto measure = [&](const std::string& piece) {
    return font->CalcTextSizeA(size, 1e9f, 0.0f, piece.c_str(), piece.c_str() + piece.size()).x;
  };
  std::vector<std::string> lines = wrapText(value, br.x - tl.x, measure);
  float lineHeight = size * 1.15f;
  // For a box from y 100 to 200, size 20 and two lines, the line height is 23 and top is 150 - 23
  // = 127. Each line then sits 1.5 lower, halving its spare 3.
  float top = (tl.y + br.y) * 0.5f - lineHeight * static_cast<float>(lines.size()) * 0.5f;
  float shadowOffset = std::max(1.0f, size * 0.06f);
  // Shadow and rim take their opacity from the text, so a fading label fades as a whole: 255 gives
  // 140 and 178.
  const int alpha = static_cast<int>((colour >> IM_COL32_A_SHIFT) & 0xff);
  ImU32 shadow = IM_COL32(0, 0, 0, static_cast<int>(alpha * 0.55f));
  // Light text gets a dark rim, so it reads over snow and bright explosions as well as sky.
  const float luminance = 0.3f * static_cast<float>((colour >> IM_COL32_R_SHIFT) & 0xff) +
                          0.59f * static_cast<float>((colour >> IM_COL32_G_SHIFT) & 0xff) +
                          0.11f * static_cast<float>((colour >> IM_COL32_B_SHIFT) & 0xff);
  // White, at 255, gets the rim; the dropdown's dark text, at about 30, does not.
  const bool rimmed = luminance > 128.0f;
  const float rim = std::max(1.0f, size * 0.045f);
  ImU32 rimColour = IM_COL32(10, 14, 28, static_cast<int>(alpha * 0.7f));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    float width = measure(line);
    float x = align == 0 ? tl.x : align == 2 ? br.x - width : (tl.x + br.x - width) * 0.5f;
    float y = top + lineHeight * static_cast<float>(i) + (lineHeight - size) * 0.5f;
    // Shadow, rim, then the text itself: later calls cover earlier ones.
    list.AddText(font, size, ImVec2(x + shadowOffset, y + shadowOffset), shadow, line.c_str(),
                 line.c_str() + line.size());
    if (rimmed) {
      for (ImVec2 offset : {ImVec2(-rim, 0.0f), ImVec2(rim, 0.0f), ImVec2(0.0f, -rim), ImVec2(0.0f, rim)})
        list.AddText(font, size, ImVec2(x + offset.x, y + offset.y), rimColour, line.c_str(),
                     line.c_str() + line.size());
    }
    list.AddText(font, size, ImVec2(x, y), colour, line.c_str(), line.c_str() + line.size());
  }
}

void CanvasPainter::paintLabel(const SceneObject& object, const CanvasMapping& mapping, ImDrawList& list) {
  const TextLabel& label = *object.getComponent<TextLabel>();
  if (label.text.empty() || label.colour.a <= 0.0f) return;
  glm::vec2 tl, br;
  mapping.rectToScreen(object.getComponent<RectTransform>()->canvasRect(), tl, br);
  // Covers a label on the same object as the button.
  if (auto button = object.getComponent<Button>(); button && button->pressed()) {
    tl.y += 2.0f * mapping.scale();
    br.y += 2.0f * mapping.scale();
  }
  // A label on a pressed button's child moves with the button.
  if (Transform* parent = object.transform().parent()) {
    if (auto button = parent->object().getComponent<Button>(); button && button->pressed()) {
      tl.y += 2.0f * mapping.scale();
      br.y += 2.0f * mapping.scale();
    }
  }
  ++widgetsDrawn_;
  // The numbers text() expects; an alignment that is neither Left nor Right is centred.
  int align = label.align == TextAlign::Left ? 0 : label.align == TextAlign::Right ? 2 : 1;
  text(list, label.text, tl, br, label.fontSize * mapping.scale(), toColour(label.colour), align);
}

// The knob's centre travels between points half the height in from each end, so the knob stays
// inside the rectangle. For a slider 200 by 40 starting at x 0, that is 20 to 180, and a quarter
// of the range puts it at 60.
void CanvasPainter::paintSlider(const SceneObject& object, const CanvasMapping& mapping, ImDrawList& list) {
  const Slider& slider = *object.getComponent<Slider>();
  glm::vec2 tl, br;
  mapping.rectToScreen(object.getComponent<RectTransform>()->canvasRect(), tl, br);
  float h = br.y - tl.y, w = br.x - tl.x;
  if (w <= 1.0f || h <= 1.0f) return;
  ++widgetsDrawn_;
  float range = slider.maxValue - slider.minValue;
  // An empty range would divide by zero and shows the knob at the start. A reversed range works,
  // since both differences change sign.
  float t = range != 0.0f ? std::clamp((slider.value() - slider.minValue) / range, 0.0f, 1.0f) : 0.0f;
  float knob = h * 0.5f;
  float left = tl.x + knob, right = br.x - knob, mid = (tl.y + br.y) * 0.5f;
  // Half the bar's thickness, at least 3, and also its corner radius, which makes the ends round.
  float track = std::max(h * 0.22f, 3.0f);
  float x = left + (right - left) * t;
  list.AddRectFilled(ImVec2(left - track, mid - track), ImVec2(right + track, mid + track),
                     IM_COL32(20, 24, 40, 170), track);
  list.AddRectFilled(ImVec2(left - track, mid - track), ImVec2(x, mid + track), IM_COL32(70, 190, 255, 255),
                     track);
  list.AddCircleFilled(ImVec2(x, mid + h * 0.05f), knob * 0.9f, IM_COL32(0, 0, 0, 80), 32);
  list.AddCircleFilled(ImVec2(x, mid), knob * 0.85f, IM_COL32(250, 250, 255, 255), 32);
  list.AddCircle(ImVec2(x, mid), knob * 0.85f, IM_COL32(70, 190, 255, 255), 32, std::max(1.5f, h * 0.06f));
}

// Has two roles: with openList false it draws the closed field, with true only the list of
// options, which paint() asks for later.
void CanvasPainter::paintDropdown(const SceneObject& object, const CanvasMapping& mapping, ImDrawList& list,
                                  bool openList) {
  const Dropdown& dropdown = *object.getComponent<Dropdown>();
  const RectTransform& rect = *object.getComponent<RectTransform>();
  float size = rect.canvasRect().height * 0.5f * mapping.scale();
  // An index outside the options, as with an empty list, gives empty text instead of reading past
  // the end.
  auto optionText = [&](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < dropdown.options.size()
               ? dropdown.options[static_cast<std::size_t>(index)]
               : std::string();
  };
  if (!openList) {
    glm::vec2 tl, br;
    mapping.rectToScreen(rect.canvasRect(), tl, br);
    float h = br.y - tl.y;
    if (h <= 1.0f) return;
    ++widgetsDrawn_;
    list.AddRectFilled(im(tl), im(br), IM_COL32(245, 247, 252, 240), h * 0.2f);
    list.AddRect(im(tl), im(br), IM_COL32(70, 190, 255, 255), h * 0.2f, 0, std::max(1.5f, h * 0.05f));
    // The text's box stops one field height short of the right edge, which leaves a square for the
    // arrow.
    text(list, optionText(dropdown.value()), tl + glm::vec2(h * 0.35f, 0.0f), br - glm::vec2(h, 0.0f), size,
         IM_COL32(25, 30, 45, 255), 0);
    glm::vec2 arrow{br.x - h * 0.5f, (tl.y + br.y) * 0.5f};
    float a = h * 0.16f;
    // The tip points up while the list is open and down while it is closed.
    if (dropdown.expanded)
      list.AddTriangleFilled(ImVec2(arrow.x - a, arrow.y + a * 0.6f), ImVec2(arrow.x + a, arrow.y + a * 0.6f),
                             ImVec2(arrow.x, arrow.y - a * 0.6f), IM_COL32(25, 30, 45, 255));
    else
      list.AddTriangleFilled(ImVec2(arrow.x - a, arrow.y - a * 0.6f), ImVec2(arrow.x + a, arrow.y - a * 0.6f),
                             ImVec2(arrow.x, arrow.y + a * 0.6f), IM_COL32(25, 30, 45, 255));
    return;
  }
  for (std::size_t i = 0; i < dropdown.options.size(); ++i) {
    glm::vec2 tl, br;
    mapping.rectToScreen(dropdown.optionRect(i), tl, br);
    bool current = static_cast<int>(i) == dropdown.value();
    list.AddRectFilled(im(tl), im(br), current ? IM_COL32(70, 190, 255, 250) : IM_COL32(235, 238, 246, 250));
    list.AddLine(ImVec2(tl.x, br.y), im(br), IM_COL32(180, 186, 200, 255));
    text(list, dropdown.options[i], tl + glm::vec2((br.y - tl.y) * 0.35f, 0.0f), br, size,
         current ? IM_COL32(255, 255, 255, 255) : IM_COL32(25, 30, 45, 255), 0);
  }
}

// A real ImGui window, so it appears above the canvases. NoInputs lets clicks through to whatever
// is below.
void CanvasPainter::paintOverlay(const Overlay& overlay) {
  ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f));
  ImGui::SetNextWindowBgAlpha(0.65f);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                           ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##developer", nullptr, flags)) {
    double fps = overlay.frameMilliseconds > 0.0 ? 1000.0 / overlay.frameMilliseconds : 0.0;
    ImGui::Text("%.2f ms  (%.0f fps)  worst %.1f ms", overlay.frameMilliseconds, fps,
                overlay.worstMilliseconds);
    // The labels follow the index order of parts, which GameWindow::render() fills by casting the
    // index to FramePart. Reordering that enum would put times under the wrong labels.
    ImGui::Text("events %.2f  world %.2f  gather %.2f  scene %.2f  ui %.2f  present %.2f", overlay.parts[0],
                overlay.parts[1], overlay.parts[2], overlay.parts[3], overlay.parts[4], overlay.parts[5]);
    ImGui::Text("scene   %s", overlay.scene.c_str());
    ImGui::Text("objects %zu   drawn %zu   draw calls %zu", overlay.objects, overlay.instances,
                overlay.drawCalls);
    ImGui::Text("voices  %zu%s", overlay.voices, overlay.silent ? "  (no audio device)" : "");
  }
  // End() is due even when Begin() returns false.
  ImGui::End();
}
