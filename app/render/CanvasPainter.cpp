/*
 * Lays a world's UI canvases out as triangles in one draw list, list_, and hands that list to
 * OpenGL. A frame goes begin, which empties the list, then paint, then extras such as the focus
 * ring, captions, notice, replay bar and overlay, then draw. What is added later lies over what
 * came before. paint also notes the boxes its widgets cover in taken_, which paintCaption reads to
 * find a free place, so captions belong after paint. Canvas units have y up from the bottom, while
 * the screen has y down in points, and CanvasMapping converts between them. The font atlas and the
 * cached textures outlive the frame.
 */
#include "app/render/CanvasPainter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/render/DrawListGl.h"
#include "app/render/Textures.h"
#include "engine/World.h"
#include "names/Icons.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A float colour as bytes, each rounded to the nearest step.
std::uint32_t toColour(const Colour& c, float shade = 1.0f, float alpha = 1.0f) {
  // Clamping comes before the cast, so a shade above 1 saturates a channel instead of spilling
  // into its neighbour: 0.9 at shade 1.3 gives 255. Shade touches the three colours and leaves the
  // opacity to alpha.
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return rgba(byte(c.r * shade), byte(c.g * shade), byte(c.b * shade), byte(c.a * alpha));
}

// The sides may differ by 2% of the longer one, so layout rounding does not turn a disc into a
// rounded box: 100 by 99 passes, 100 by 97 does not.
bool isDisc(glm::vec2 topLeft, glm::vec2 bottomRight) {
  float w = bottomRight.x - topLeft.x, h = bottomRight.y - topLeft.y;
  return std::abs(w - h) <= 0.02f * std::max(w, h);
}

// A pie of the given share, clockwise from the top.
void pie(DrawList& list, glm::vec2 centre, float radius, float share, std::uint32_t colour) {
  // One wedge of more than half a turn would not be convex, which pathFillConvex needs, so the pie
  // is cut into wedges of at most a quarter turn. A share of 0.6 gives ceil(2.4) = 3 wedges of 72
  // degrees.
  const int slices = std::max(1, static_cast<int>(std::ceil(share * 4.0f)));
  float from = -kPi * 0.5f, total = share * 2.0f * kPi;
  for (int i = 0; i < slices; ++i) {
    float a0 = from + total * static_cast<float>(i) / static_cast<float>(slices);
    float a1 = from + total * static_cast<float>(i + 1) / static_cast<float>(slices);
    list.pathLineTo(centre);
    list.pathArcTo(centre, radius, a0, a1, 16);
    list.pathFillConvex(colour);
  }
}

// Text sizes baked into the atlas, in points; a label takes the smallest at least its size.
constexpr float kFontSizes[] = {16.0f, 32.0f, 64.0f, 112.0f};
// The display font's, for titles.
constexpr float kDisplaySizes[] = {56.0f, 112.0f};

// A card-like button's parts go down with it: the pressed button this widget is, or is on, or a
// held control (the fire button, the stick) while a finger stays on it.
bool underPress(const SceneObject& object) {
  // Walks from the widget itself up to the root, so a caption or icon nested in a button finds the
  // button's press. A disabled Button is passed over and the walk goes on above it.
  for (const Transform* at = &object.transform(); at; at = at->parent()) {
    auto button = at->object().getComponent<Button>();
    if (button && button->enabled && button->pressed()) return true;
    auto held = at->object().getComponent<PointerHandlers>();
    if (held && held->held() > 0) return true;
  }
  return false;
}

}  // namespace

// ---- mapping

float CanvasMapping::scale() const { return screenHeight / Canvas::sizeFor(aspect()).y; }

// The width follows from the aspect alone; with scale() it gives the screen's width back in
// points.
float CanvasMapping::canvasWidth() const { return Canvas::sizeFor(aspect()).x; }

// Flips y as well as scaling. On a screen 540 points high at scale 0.5, canvas (100, 200) becomes
// (50, 440).
glm::vec2 CanvasMapping::toScreen(glm::vec2 canvas) const {
  return {canvas.x * scale(), screenHeight - canvas.y * scale()};
}

// The inverse of toScreen: (50, 440) on that same screen gives (100, 200) again. A screen with no
// height has scale 0, and the origin is returned rather than a division by zero.
glm::vec2 CanvasMapping::toCanvas(glm::vec2 screen) const {
  float s = scale();
  if (s <= 0.0f) return {0.0f, 0.0f};
  return {screen.x / s, (screenHeight - screen.y) / s};
}

// A canvas rect starts at its bottom left corner, so the screen's top left comes from y + height
// and the bottom right from plain y.
void CanvasMapping::rectToScreen(const Rect& rect, glm::vec2& topLeft, glm::vec2& bottomRight) const {
  topLeft = toScreen({rect.x, rect.y + rect.height});
  bottomRight = toScreen({rect.x + rect.width, rect.y});
}

// ---- painter

CanvasPainter::CanvasPainter() = default;

// Deleting GL textures needs their context still current, so the painter has to go before the
// context does.
CanvasPainter::~CanvasPainter() {
  for (auto& [name, texture] : textures_) DrawListGl::deleteTexture(texture);
}

namespace {

// Past twice the points, finer text would only grow the atlas.
float fontScaleFor(float pixelScale) { return std::min(std::max(pixelScale, 1.0f), 2.0f); }

}  // namespace

// A failure does not stop the bake: the font comes back with a warning, and its atlas may be
// unloaded. There is one warning, so a failed icon font replaces the message of a failed display
// font. The file names are kept in the result so that useFont can bake again at another scale.
UiFont bakeUiFont(const std::string& fontFile, float pixelScale, const std::string& displayFontFile,
                  const std::string& iconFontFile) {
  UiFont font;
  font.file = fontFile;
  font.displayFile = displayFontFile;
  font.iconFile = iconFontFile;
  font.fontScale = fontScaleFor(pixelScale);
  std::vector<float> sizes;
  // Sizes are baked in pixels: at a font scale of 1.5 the 16 point face is baked at 24. Callers of
  // faceFor therefore multiply their point size by the same scale.
  for (float size : kFontSizes) sizes.push_back(size * font.fontScale);
  std::vector<unsigned char> bytes =
      fontFile.empty() ? std::vector<unsigned char>() : readFileBytes(fontFile);
  if (fontFile.empty()) {
    font.warning = "fontconfig found no scalable font";
  } else if (bytes.empty()) {
    font.warning = "no font file at '" + fontFile + "'";
  } else if (std::string error; !font.atlas.load(std::move(bytes), sizes, error)) {
    font.warning = "'" + fontFile + "': " + error;
  }
  // The display face is added to an atlas that already holds the UI font, so without a loaded UI
  // font there is nothing to add it to.
  if (font.atlas.loaded() && !displayFontFile.empty()) {
    std::vector<float> displaySizes;
    for (float size : kDisplaySizes) displaySizes.push_back(size * font.fontScale);
    // Without it the titles are drawn in the UI font.
    if (std::string error; !font.atlas.addDisplay(readFileBytes(displayFontFile), displaySizes, error))
      font.warning = "'" + displayFontFile + "': " + error;
  }
  // The icons go into the same atlas under their own code points, so a label can mix icons and
  // letters in one string.
  if (font.atlas.loaded() && !iconFontFile.empty()) {
    const std::vector<char32_t> wanted(icons::all.begin(), icons::all.end());
    if (std::string error; !font.atlas.addIcons(readFileBytes(iconFontFile), wanted, error))
      font.warning = "'" + iconFontFile + "': " + error;
  }
  return font;
}

bool CanvasPainter::init(const std::string& fontFile, float pixelScale, std::string& error) {
  return init(bakeUiFont(fontFile, pixelScale), pixelScale, error);
}

// The font may have been baked before the real pixel scale was known. It is kept if its scale
// matches and baked again from its file names if not.
void CanvasPainter::useFont(UiFont font, float pixelScale) {
  pixelScale_ = std::max(pixelScale, 1.0f);
  fontScale_ = fontScaleFor(pixelScale_);
  // Exact comparison works because both values come from fontScaleFor. Pixel scales 2 and 3 both
  // clamp to 2, so moving between them costs no new bake.
  if (font.fontScale != fontScale_)
    font = bakeUiFont(font.file, pixelScale_, font.displayFile, font.iconFile);
  font_ = std::move(font.atlas);
  // Without a font the canvas still draws its shapes; only the texts are missing.
  fontWarning_ = std::move(font.warning);
}

// The font comes first because the GL side is built from the atlas's size and coverage. draw,
// looksAsLastDrawn and uploadedBytes use gl_, so they need this to have run.
bool CanvasPainter::init(UiFont font, float pixelScale, std::string& error) {
  useFont(std::move(font), pixelScale);
  gl_ = std::make_unique<DrawListGl>();
  return gl_->init(font_.width(), font_.height(), font_.coverage(), error);
}

// Looks a name up once and caches the answer, 0 included, so a name that yields no picture is not
// tried again on later frames. Callers read 0 as plain colour.
unsigned CanvasPainter::textureFor(const std::string& name) {
  if (name.empty()) return 0;
  auto found = textures_.find(name);
  if (found != textures_.end()) return found->second;
  unsigned texture = 0;
  // Key caps are drawn from the largest UI face, so they need a loaded font; without one the name
  // falls through to the other sources.
  if (auto letter = keyCapLetter(name); letter && font_.loaded()) {
    TextureImage image = keyCapImage(font_.bitmap(*letter, kFontSizes[3] * fontScale_), 128);
    texture = DrawListGl::makeTexture(image.width, image.height, image.rgba);
  }
  if (std::optional<TextureImage> icon = iconImage(name, 64))
    texture = DrawListGl::makeTexture(icon->width, icon->height, icon->rgba);
  // The outside maker is asked last and for names that begin with "picture_", which is what rfind
  // from position 0 tests. A picture of width 0 means it had none to give.
  if (!texture && pictureMaker_ && name.rfind("picture_", 0) == 0) {
    const TextureImage picture = pictureMaker_(name);
    if (picture.width > 0) texture = DrawListGl::makeTexture(picture.width, picture.height, picture.rgba);
  }
  if (name == "vignette") {
    TextureImage image = vignetteImage(128);
    texture = DrawListGl::makeTexture(image.width, image.height, image.rgba);
  }
  textures_[name] = texture;
  return texture;
}

// Empties the list for a new frame. The solid coordinates are taken from font_, so a changed font
// has to be in place before this call.
void CanvasPainter::begin(glm::vec2 screenPoints) {
  list_.reset(screenPoints, 1.0f, {font_.solidU(), font_.solidV()});
}

void CanvasPainter::draw(int framebufferWidth, int framebufferHeight) {
  gl_->draw(list_, framebufferWidth, framebufferHeight);
}

// Compares the list as it stands now, so the question makes sense once the frame's painting is
// finished.
bool CanvasPainter::looksAsLastDrawn() const { return gl_->sameGeometry(list_); }
std::size_t CanvasPainter::uploadedBytes() const { return gl_->uploadedBytes(); }

void CanvasPainter::take(glm::vec2 topLeft, glm::vec2 bottomRight, const CanvasMapping& mapping) {
  // Backdrops over (nearly) the whole screen take nothing.
  const glm::vec2 size = bottomRight - topLeft;
  // Both sides must reach 90% for a box to count as a backdrop. A bar across the full width but a
  // tenth of the height is still recorded, and captions keep off it.
  if (!keepingTaken_ || (size.x >= mapping.screenWidth * 0.9f && size.y >= mapping.screenHeight * 0.9f))
    return;
  taken_.push_back({topLeft, bottomRight});
}

void CanvasPainter::paint(World& world, const CanvasMapping& mapping) {
  widgetsDrawn_ = 0;
  taken_.clear();
  DrawList& list = list_;
  for (SceneObject* canvas : world.ui().canvases()) {
    // The world's own marks (under the HUD) move with it; the HUD and pages over it stay put.
    keepingTaken_ = canvas->getComponent<Canvas>()->sortOrder >= 0;
    // Kept per canvas, so an open list covers its own canvas but still lies under the canvases
    // painted after it.
    std::vector<Deferred> deferred;
    paintObject(*canvas, mapping, list, deferred);
    // Open dropdown lists go over everything else on their canvas.
    for (const Deferred& open : deferred) paintDropdown(*open.dropdown, mapping, list, true);
  }
}

// Goes depth first with the parent before its children, so children lie over their parent and
// later siblings over earlier ones.
void CanvasPainter::paintObject(const SceneObject& object, const CanvasMapping& mapping, DrawList& list,
                                std::vector<Deferred>& deferred) {
  // Returning here drops the whole subtree: children of an inactive object are not visited,
  // whatever their own state.
  if (object.destroyed() || !object.activeSelf()) return;
  // An object without a RectTransform draws nothing itself, yet its children are still visited.
  // Within one object the label comes last, so its words lie over its image.
  if (object.getComponent<RectTransform>()) {
    if (auto image = object.getComponent<Image>(); image && image->enabled) paintImage(object, mapping, list);
    if (auto slider = object.getComponent<Slider>(); slider && slider->enabled)
      paintSlider(object, mapping, list);
    if (auto dropdown = object.getComponent<Dropdown>(); dropdown && dropdown->enabled) {
      paintDropdown(object, mapping, list, false);
      // The closed box is painted in its normal place; the object is remembered so that paint can
      // lay the open list on top afterwards.
      if (dropdown->expanded) deferred.push_back({&object});
    }
    if (auto label = object.getComponent<TextLabel>(); label && label->enabled)
      paintLabel(object, mapping, list);
  }
  for (Transform* child : object.transform().children())
    paintObject(child->object(), mapping, list, deferred);
}

// Outline shapes: pointers and brackets that read over the world and look nothing like a button.
void CanvasPainter::paintOutline(DrawList& list, const Image& image, glm::vec2 tl, glm::vec2 br,
                                 std::uint32_t colour) {
  const glm::vec2 centre = (tl + br) * 0.5f;
  const float size = std::min(br.x - tl.x, br.y - tl.y);
  const float thick = std::max(2.0f, size * 0.1f);
  // The screen's y runs down; the turn is anticlockwise on the canvas.
  const float angle = glm::radians(image.turn);
  // way points along the turn: 0 degrees gives (1, 0), to the right, and 90 gives (0, -1), up the
  // screen.
  const glm::vec2 way{std::cos(angle), -std::sin(angle)};
  const glm::vec2 across{-way.y, way.x};
  // Places a point in shares of the shorter side, so the shapes below are written unturned and
  // scale with the box. At turn 0 and size 100, at(0.45, 0) is 45 points right of the centre.
  auto at = [&](float along, float side) { return centre + way * (along * size) + across * (side * size); };
  switch (image.shape) {
    case Image::Shape::Chevron:
      // Two nested chevrons at the outer side, the nearer one fainter.
      for (float step : {0.0f, 0.17f}) {
        list.pathLineTo(at(0.12f - step, -0.32f));
        list.pathLineTo(at(0.45f - step, 0.0f));
        list.pathLineTo(at(0.12f - step, 0.32f));
        // Shifting right by 25 and back by 24 halves the alpha byte and drops its lowest bit, so
        // 200 becomes 100; the mask keeps the three colour bytes.
        list.pathStroke(step == 0.0f ? colour : (colour & 0x00ffffffu) | ((colour >> 25) << 24), false,
                        thick);
      }
      break;
    case Image::Shape::Diamond:
      list.pathLineTo(at(0.0f, -0.36f));
      list.pathLineTo(at(0.36f, 0.0f));
      list.pathLineTo(at(0.0f, 0.36f));
      list.pathLineTo(at(-0.36f, 0.0f));
      list.pathStroke(colour, true, thick);
      // A small filled tip outside the diamond's corner shows which way it is turned, since the
      // diamond itself looks alike at each quarter turn.
      list.triangleFilled(at(0.42f, -0.12f), at(0.56f, 0.0f), at(0.42f, 0.12f), colour);
      break;
    case Image::Shape::Brackets: {
      const float arm = size * 0.28f;
      // The brackets sit on the box's real corners, not on at(), so they follow a box that is not
      // square and ignore the turn.
      const glm::vec2 corners[] = {tl, {br.x, tl.y}, br, {tl.x, br.y}};
      for (glm::vec2 corner : corners) {
        // A sign per axis that leads from this corner toward the centre, so one set of three
        // points serves the four corners.
        const glm::vec2 inward{corner.x < centre.x ? 1.0f : -1.0f, corner.y < centre.y ? 1.0f : -1.0f};
        list.pathLineTo(corner + glm::vec2(inward.x * arm, 0.0f));
        list.pathLineTo(corner);
        list.pathLineTo(corner + glm::vec2(0.0f, inward.y * arm));
        list.pathStroke(colour, false, std::max(2.0f, thick * 0.6f));
      }
      break;
    }
    case Image::Shape::Ring: {
      // For a box of 100 the ring has radius 34 and a stroke of 10, and the half-transparent fill
      // is a pie of radius 24, which stays within it.
      const float radius = size * 0.34f;
      if (image.fill == Image::Fill::Radial && image.fillAmount() > 0.0f)
        pie(list, centre, radius - thick, image.fillAmount(),
            (colour & 0x00ffffffu) | ((colour >> 25) << 24));
      list.circle(centre, radius, colour, 40, thick);
      list.triangleFilled(at(0.40f, -0.13f), at(0.55f, 0.0f), at(0.40f, 0.13f), colour);
      break;
    }
    // paintImage handles plain boxes itself and does not call this for them; the case completes
    // the switch.
    case Image::Shape::Box:
      break;
  }
}

void CanvasPainter::paintImage(const SceneObject& object, const CanvasMapping& mapping, DrawList& list) {
  const Image& image = *object.getComponent<Image>();
  const RectTransform& rect = *object.getComponent<RectTransform>();
  glm::vec2 tl, br;
  mapping.rectToScreen(rect.canvasRect(), tl, br);
  // Collapsed or fully transparent images are left out before they are counted or taken, so an
  // invisible widget does not push captions away.
  if (br.x - tl.x < 0.5f || br.y - tl.y < 0.5f || image.colour.a <= 0.0f) return;
  ++widgetsDrawn_;
  // Recorded before the press offset, so a pressed widget holds the same box as at rest.
  take(tl, br, mapping);
  if (image.texture == "logo_mark") {
    paintLogoMark(tl, br, list);
    return;
  }

  float shade = 1.0f;
  glm::vec2 press(0.0f);
  if (auto button = object.getComponent<Button>(); button && button->enabled && !button->interactable)
    shade = 0.55f;
  // A press replaces the disabled shade rather than multiplying with it. The shift is two canvas
  // units down, the same as paintLabel uses, so a button and its caption move together.
  if (underPress(object)) shade = 0.72f, press = {0.0f, 2.0f * mapping.scale()};
  tl += press;
  br += press;
  const float w = br.x - tl.x, h = br.y - tl.y;
  if (image.shape != Image::Shape::Box) {
    paintOutline(list, image, tl, br, toColour(image.colour, shade));
    return;
  }
  const bool disc = image.rounded && isDisc(tl, br);
  // A disc fits the shorter side: a box a pixel off square must not clip it flat.
  const float radius = std::min(w, h) * 0.5f;
  // Three cases: square corners, half the shorter side for a disc, and otherwise a corner radius
  // worked out from the size and scale.
  const float rounding = image.rounded ? (disc ? radius : cornerRadius(w, h, mapping.scale())) : 0.0f;
  const unsigned texture = textureFor(image.texture);
  const std::uint32_t colour = toColour(image.colour, shade);

  // The part the fill amount leaves visible; the rest shows as a faint track.
  float fill = image.fill == Image::Fill::None ? 1.0f : image.fillAmount();
  // The full shape is drawn and clipped instead of being made narrower, so its rounded corners
  // keep their form. A horizontal fill of 0.25 on a width of 200 shows the left 50; a vertical one
  // keeps the bottom.
  glm::vec2 clipMin = tl, clipMax = br;
  if (image.fill == Image::Fill::Horizontal) clipMax.x = tl.x + w * fill;
  if (image.fill == Image::Fill::Vertical) clipMin.y = br.y - h * fill;

  // Panels, buttons and cards shade evenly from a lighter top to a deeper bottom (plain pictures,
  // shades and backdrops stay flat).
  const bool shaded = !texture && image.rounded && h > 12.0f && image.colour.a > 0.5f;
  const glm::vec2 centre = (tl + br) * 0.5f;
  // The soft branch works out its own two colours from image.colour and ignores c, so the faint
  // track must pass false to keep its dimmed colour.
  auto shape = [&](std::uint32_t c, bool soft) {
    if (texture) {
      list.image(texture, tl, br, c, rounding);
    } else if (soft) {
      // The shade factor is carried into both ends, so a pressed or disabled panel darkens as a
      // whole while its gradient remains.
      const std::uint32_t top = toColour(image.colour, shade * 1.16f),
                          bottom = toColour(image.colour, shade * 0.86f);
      if (disc)
        list.rectFilledGradient(centre - glm::vec2(radius), centre + glm::vec2(radius), top, bottom, radius);
      else
        list.rectFilledGradient(tl, br, top, bottom, rounding);
    } else if (disc) {
      list.circleFilled(centre, radius, c, 48);
    } else {
      list.rectFilled(tl, br, c, rounding);
    }
  };

  if (image.fill != Image::Fill::None) {
    // The track goes first at full size, and the filled part then covers its share of it.
    shape(toColour(image.colour, shade * 0.35f, 0.45f), false);
  }
  if (image.fill == Image::Fill::Radial) {
    // A radial fill is a plain pie in the image's colour; the texture and the gradient play no
    // part in it.
    pie(list, centre, std::min(w, h) * 0.5f, fill, colour);
  } else if (fill > 0.0f) {
    list.pushClip(clipMin, clipMax);
    shape(colour, shaded);
    list.popClip();
  }
  // Translucent discs (the joystick's base) get a rim so they read over the scene.
  if (disc && image.colour.a < 0.9f)
    list.circle((tl + br) * 0.5f, radius - 1.0f, toColour(image.colour, 1.3f, 1.6f), 48,
                std::max(1.5f, 3.0f * mapping.scale()));
}

void CanvasPainter::paintLogoMark(glm::vec2 tl, glm::vec2 br, DrawList& list) {
  const glm::vec2 centre = (tl + br) * 0.5f;
  const float size = std::min(br.x - tl.x, br.y - tl.y);
  const float planet = size * 0.3f;
  // The orbit: a tilted ellipse round the planet, its far half behind it and its near half over it.
  const float tilt = -0.35f, wide = size * 0.48f, high = size * 0.16f;
  // A point of the ellipse, turned by the tilt about the centre. With y running down, the negative
  // tilt lifts the right end: at size 100, angle 0 lands about 45 right of the centre and 16 above
  // it.
  auto orbit = [&](float a) {
    const glm::vec2 p{std::cos(a) * wide, std::sin(a) * high};
    return centre + glm::vec2(p.x * std::cos(tilt) - p.y * std::sin(tilt),
                              p.x * std::sin(tilt) + p.y * std::cos(tilt));
  };
  const float ring = std::max(2.0f, size * 0.035f);
  const std::uint32_t gold = rgba(255, 214, 90, 255), farGold = rgba(200, 150, 60, 200);
  auto arc = [&](float from, float to, std::uint32_t colour) {
    for (int i = 0; i <= 32; ++i) list.pathLineTo(orbit(from + (to - from) * static_cast<float>(i) / 32.0f));
    list.pathStroke(colour, false, ring);
  };
  // Painted before the planet, which then hides its middle; the other half follows after the
  // planet. Changing this order would lose the impression of depth.
  arc(kPi, 2.0f * kPi, farGold);  // screen y runs down: this half lies behind
  // The planet: a sea shading from day to dusk, a continent and an ice cap, a rim of air.
  list.rectFilledGradient(centre - glm::vec2(planet), centre + glm::vec2(planet), rgba(70, 170, 240, 255),
                          rgba(16, 48, 130, 255), planet);
  list.circleFilled(centre + glm::vec2(-planet * 0.25f, planet * 0.1f), planet * 0.42f,
                    rgba(70, 160, 80, 255), 32);
  list.circleFilled(centre + glm::vec2(planet * 0.25f, planet * 0.35f), planet * 0.3f, rgba(60, 140, 70, 255),
                    24);
  list.circleFilled(centre + glm::vec2(planet * 0.05f, -planet * 0.72f), planet * 0.22f,
                    rgba(235, 242, 252, 255), 24);
  list.circle(centre, planet, rgba(150, 210, 255, 200), 48, std::max(1.5f, size * 0.02f));
  arc(0.0f, kPi, gold);
  // The craft on the near half, nose along the orbit, a short trail behind it.
  const float at = 0.55f;
  // The heading is taken from two nearby points of the orbit, so it follows the tilt. normalize
  // needs them apart, which holds because paintImage drops boxes under half a point.
  const glm::vec2 nose = orbit(at + 0.12f), body = orbit(at);
  const glm::vec2 along = glm::normalize(nose - body), side{-along.y, along.x};
  const float craft = size * 0.09f;
  // Dots fall back along the orbit at angles 0.45, 0.35, 0.25 and 0.15, shrinking as their alpha
  // goes 130, 100, 70, 40.
  for (int i = 1; i <= 4; ++i)
    list.circleFilled(orbit(at - 0.1f * static_cast<float>(i)),
                      craft * (0.32f - 0.05f * static_cast<float>(i)), rgba(255, 255, 255, 160 - 30 * i), 12);
  list.triangleFilled(body + along * craft, body - along * craft * 0.6f + side * craft * 0.75f,
                      body - along * craft * 0.6f - side * craft * 0.75f, rgba(255, 255, 255, 255));
  list.triangleFilled(body - along * craft * 0.2f, body - along * craft * 0.75f + side * craft * 0.3f,
                      body - along * craft * 0.75f - side * craft * 0.3f, rgba(240, 90, 40, 255));
}

// Draws one line with its top left at the given point, without wrapping, shadow or rim; text()
// adds those.
void CanvasPainter::drawText(DrawList& list, std::size_t face, float size, glm::vec2 at, std::uint32_t colour,
                             const std::string& line) {
  if (alphaOf(colour) == 0 || !font_.loaded()) return;
  const glm::vec4 clip = list.clip();
  // Starting on whole points keeps the letters steady and crisp; the advances after that may be
  // fractional.
  float x = std::floor(at.x);
  const float y = std::floor(at.y);
  if (y > clip.w) return;
  // Glyph measures are in the face's baked size. A 64 pixel face drawn at size 32 has its offsets
  // and advances halved.
  const float scale = size / font_.faceSize(face);
  // The loop has no step of its own: nextCharacter moves this index past the character it reads,
  // which may take several bytes. The index hides the position parameter of the same name, already
  // copied into x and y.
  for (std::size_t at = 0; at < line.size();) {
    const FontAtlas::Glyph& glyph = font_.glyph(face, nextCharacter(line, at));
    if (glyph.visible) {
      const float x0 = x + glyph.x0 * scale, x1 = x + glyph.x1 * scale;
      if (x0 <= clip.z && x1 >= clip.x)
        list.glyphQuad({x0, y + glyph.y0 * scale}, {x1, y + glyph.y1 * scale}, {glyph.u0, glyph.v0},
                       {glyph.u1, glyph.v1}, colour);
    }
    // The pen moves on for spaces and for glyphs outside the clip too, or the letters after them
    // would slide left.
    x += glyph.advance * scale;
  }
}

void CanvasPainter::text(DrawList& list, const std::string& value, glm::vec2 tl, glm::vec2 br, float size,
                         std::uint32_t colour, int align, bool display) {
  // The face is chosen by its baked pixel size, while measuring and drawing stay in points at the
  // requested size.
  const std::size_t face = font_.faceFor(size * fontScale_, display);
  auto measure = [&](const std::string& piece) { return font_.measure(face, size, piece); };
  std::vector<std::string> lines = wrapText(value, br.x - tl.x, measure);
  float lineHeight = size * 1.15f;
  // Centres the block of lines in the box's height. Two lines of size 40 are 92 high, so in a box
  // from 0 to 100 they start at 4. A block too tall for the box spills equally at both ends.
  float top = (tl.y + br.y) * 0.5f - lineHeight * static_cast<float>(lines.size()) * 0.5f;
  float shadowOffset = std::max(1.0f, size * 0.06f);
  const int alpha = alphaOf(colour);
  std::uint32_t shadow = rgba(0, 0, 0, static_cast<int>(alpha * 0.55f));
  // Light text gets a drop shadow and a dark rim, so it reads over snow and bright explosions as well
  // as sky; dark text sits on light fields, where a shadow only smudges it.
  const float luminance = 0.3f * static_cast<float>(colour & 0xff) +
                          0.59f * static_cast<float>((colour >> 8) & 0xff) +
                          0.11f * static_cast<float>((colour >> 16) & 0xff);
  // White gives 255 and is rimmed; the dropdown's dark ink (25, 30, 45) gives about 30 and is not.
  const bool rimmed = luminance > 128.0f;
  const float rim = std::max(1.0f, size * 0.045f);
  std::uint32_t rimColour = rgba(10, 14, 28, static_cast<int>(alpha * 0.7f));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    float width = measure(line);
    float x = align == 0 ? tl.x : align == 2 ? br.x - width : (tl.x + br.x - width) * 0.5f;
    // The line height is 15% more than the text size, and half of that slack goes above the
    // letters.
    float y = top + lineHeight * static_cast<float>(i) + (lineHeight - size) * 0.5f;
    if (rimmed) {
      drawText(list, face, size, {x + shadowOffset, y + shadowOffset}, shadow, line);
      // The rim is the same line drawn four times, shifted to each side, so a rimmed line costs
      // six passes with its shadow and its face.
      for (glm::vec2 offset :
           {glm::vec2(-rim, 0.0f), glm::vec2(rim, 0.0f), glm::vec2(0.0f, -rim), glm::vec2(0.0f, rim)})
        drawText(list, face, size, glm::vec2(x, y) + offset, rimColour, line);
    }
    drawText(list, face, size, {x, y}, colour, line);
  }
}

// Grows text by the player's scale as far as its box allows and does not shrink it. With size 40
// and scale 1.5 it tries 60, then 58, then 56, and so on, taking the first that fits. Without a
// font or a scale above 1 the size comes back as it is.
float CanvasPainter::fittedTextSize(const std::string& value, glm::vec2 box, float size, bool display) const {
  if (textScale_ <= 1.0f || !font_.loaded()) return size;
  auto fits = [&](float tried) {
    const std::size_t face = font_.faceFor(tried * fontScale_, display);
    auto measure = [&](const std::string& piece) { return font_.measure(face, tried, piece); };
    // Wrapping is redone for each size tried, since larger letters can need more lines.
    const std::vector<std::string> lines = wrapText(value, box.x, measure);
    float widest = 0.0f;
    for (const std::string& line : lines) widest = std::max(widest, measure(line));
    // The width test catches a line that stayed wider than the box after wrapping. The small
    // allowances keep text that just fills its box from being refused over rounding.
    return widest <= box.x + 0.5f && tried * 1.15f * static_cast<float>(lines.size()) <= box.y * 1.05f + 0.5f;
  };
  // The largest of a few steps between the size it was made at and the chosen scale that fits.
  for (float step = textScale_; step > 1.0f; step -= 0.05f)
    if (fits(size * step)) return size * step;
  // No larger step fits, so the label keeps its designed size without a test.
  return size;
}

void CanvasPainter::paintLabel(const SceneObject& object, const CanvasMapping& mapping, DrawList& list) {
  const TextLabel& label = *object.getComponent<TextLabel>();
  if (label.text.empty() || label.colour.a <= 0.0f) return;
  glm::vec2 tl, br;
  mapping.rectToScreen(object.getComponent<RectTransform>()->canvasRect(), tl, br);
  // The same two units down as the image beneath, applied to both edges so the box keeps its
  // height and the fitted size does not change.
  if (underPress(object)) {
    tl.y += 2.0f * mapping.scale();
    br.y += 2.0f * mapping.scale();
  }
  ++widgetsDrawn_;
  take(tl, br, mapping);
  int align = label.align == TextAlign::Left ? 0 : label.align == TextAlign::Right ? 2 : 1;
  const float grown = object.getComponent<RectTransform>()->contentScale();
  const float size =
      fittedTextSize(label.text, br - tl, label.fontSize * grown * mapping.scale(), label.display);
  if (label.backing.a > 0.0f) {
    // The chip round the words as they are laid out, inside the label's box.
    const std::size_t face = font_.faceFor(size * fontScale_, label.display);
    // Size, face and width are those text() will use, so both wrap alike and the chip matches the
    // drawn words.
    auto measure = [&](const std::string& piece) { return font_.measure(face, size, piece); };
    float widest = 0.0f;
    const std::vector<std::string> lines = wrapText(label.text, br.x - tl.x, measure);
    for (const std::string& line : lines) widest = std::max(widest, measure(line));
    const glm::vec2 pad{size * 0.8f, size * 0.35f};
    const float high = size * 1.15f * static_cast<float>(lines.size());
    const float left = align == 0 ? tl.x : align == 2 ? br.x - widest : (tl.x + br.x - widest) * 0.5f;
    // The padding gives way at the label's box, so the chip stays inside it even when the words
    // fill it.
    const glm::vec2 low = glm::max(tl, glm::vec2(left, (tl.y + br.y - high) * 0.5f) - pad);
    const glm::vec2 highCorner = glm::min(br, glm::vec2(left + widest, (tl.y + br.y + high) * 0.5f) + pad);
    const glm::vec2 chip = highCorner - low;
    list.rectFilled(low, highCorner, toColour(label.backing), cornerRadius(chip.x, chip.y, mapping.scale()));
  }
  text(list, label.text, tl, br, size, toColour(label.colour), align, label.display);
}

void CanvasPainter::paintSlider(const SceneObject& object, const CanvasMapping& mapping, DrawList& list) {
  const Slider& slider = *object.getComponent<Slider>();
  glm::vec2 tl, br;
  mapping.rectToScreen(object.getComponent<RectTransform>()->canvasRect(), tl, br);
  float h = br.y - tl.y, w = br.x - tl.x;
  if (w <= 1.0f || h <= 1.0f) return;
  ++widgetsDrawn_;
  float range = slider.maxValue - slider.minValue;
  // A slider whose limits are equal rests at the left end instead of dividing by zero. From 0 to
  // 10, a value of 2.5 gives 0.25.
  float t = range != 0.0f ? std::clamp((slider.value() - slider.minValue) / range, 0.0f, 1.0f) : 0.0f;
  float knob = h * 0.5f;
  // The travel is inset by half the height so the knob stays inside the box at both ends. At 200
  // by 40 it runs from 20 to 180, and 0.25 puts it at 60.
  float left = tl.x + knob, right = br.x - knob, mid = (tl.y + br.y) * 0.5f;
  float track = std::max(h * 0.22f, 3.0f);
  float x = left + (right - left) * t;
  // track is half the bar's thickness and also its corner radius, so extending by it rounds the
  // ends about the limits of the knob's travel.
  list.rectFilled({left - track, mid - track}, {right + track, mid + track}, rgba(20, 24, 40, 170), track);
  list.rectFilled({left - track, mid - track}, {x, mid + track}, rgba(70, 190, 255, 255), track);
  list.circleFilled({x, mid + h * 0.05f}, knob * 0.9f, rgba(0, 0, 0, 80), 32);
  list.circleFilled({x, mid}, knob * 0.85f, rgba(250, 250, 255, 255), 32);
  list.circle({x, mid}, knob * 0.85f, rgba(70, 190, 255, 255), 32, std::max(1.5f, h * 0.06f));
}

void CanvasPainter::paintDropdown(const SceneObject& object, const CanvasMapping& mapping, DrawList& list,
                                  bool openList) {
  const Dropdown& dropdown = *object.getComponent<Dropdown>();
  const RectTransform& rect = *object.getComponent<RectTransform>();
  // Half the box high, up to the size of a button caption (a thumb-sized box has room to spare).
  float size = std::min(rect.canvasRect().height * 0.5f, 44.0f * rect.contentScale()) * mapping.scale();
  // An index outside the options, such as -1, shows as an empty string instead of reading past the
  // list.
  auto optionText = [&](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < dropdown.options.size()
               ? dropdown.options[static_cast<std::size_t>(index)]
               : std::string();
  };
  // Called in two ways: false paints the closed box in the widget's turn, true paints just the
  // rows, after the rest of the canvas.
  if (!openList) {
    glm::vec2 tl, br;
    mapping.rectToScreen(rect.canvasRect(), tl, br);
    float h = br.y - tl.y;
    if (h <= 1.0f) return;
    ++widgetsDrawn_;
    // The outline inside the box: a stroke centred on the edge would spill half its width out.
    const float outline = std::max(1.5f, h * 0.05f),
                corner = std::min(h * 0.2f, kLargestCorner * mapping.scale());
    list.rectFilled(tl, br, rgba(245, 247, 252, 240), corner);
    // The inset is half the outline less half a point, to bring the stroke within the box's edge.
    list.rect(tl + glm::vec2(outline * 0.5f - 0.5f), br - glm::vec2(outline * 0.5f - 0.5f),
              rgba(70, 190, 255, 255), corner, outline);
    // The right margin is a full box height, which leaves a square free for the arrow.
    text(list, optionText(dropdown.value()), tl + glm::vec2(h * 0.35f, 0.0f), br - glm::vec2(h, 0.0f), size,
         rgba(25, 30, 45, 255), 0);
    glm::vec2 arrow{br.x - h * 0.5f, (tl.y + br.y) * 0.5f};
    float a = h * 0.16f;
    // The arrow points up while the list is open and down while it is closed.
    if (dropdown.expanded)
      list.triangleFilled({arrow.x - a, arrow.y + a * 0.6f}, {arrow.x + a, arrow.y + a * 0.6f},
                          {arrow.x, arrow.y - a * 0.6f}, rgba(25, 30, 45, 255));
    else
      list.triangleFilled({arrow.x - a, arrow.y - a * 0.6f}, {arrow.x + a, arrow.y - a * 0.6f},
                          {arrow.x, arrow.y + a * 0.6f}, rgba(25, 30, 45, 255));
    return;
  }
  // Rows come from optionRect, the widget's own geometry, so what is drawn follows the widget's
  // layout. They are neither counted as widgets nor added to the taken boxes.
  for (std::size_t i = 0; i < dropdown.options.size(); ++i) {
    glm::vec2 tl, br;
    mapping.rectToScreen(dropdown.optionRect(i), tl, br);
    bool current = static_cast<int>(i) == dropdown.value();
    // Opaque: the list opens over other widgets, whose words must not show through its rows.
    list.rectFilled(tl, br, current ? rgba(70, 190, 255, 255) : rgba(235, 238, 246, 255));
    list.line({tl.x, br.y}, br, rgba(180, 186, 200, 255));
    text(list, dropdown.options[i], tl + glm::vec2((br.y - tl.y) * 0.35f, 0.0f), br, size,
         current ? rgba(255, 255, 255, 255) : rgba(25, 30, 45, 255), 0);
  }
}

void CanvasPainter::paintFocusRing(const Rect& canvasRect, const CanvasMapping& mapping) {
  glm::vec2 tl, br;
  mapping.rectToScreen(canvasRect, tl, br);
  // The ring stands six canvas units outside the widget. The thickness has a floor of two points
  // so it stays visible on small screens.
  const float gap = 6.0f * mapping.scale(), thickness = std::max(2.0f, 6.0f * mapping.scale());
  list_.rect(tl - gap, br + gap, toColour({1.0f, 0.85f, 0.2f, 1.0f}), 2.0f * gap, thickness);
}

void CanvasPainter::paintCaption(const std::string& value, glm::vec2 side, const CanvasMapping& mapping,
                                 glm::vec2* topLeft, glm::vec2* bottomRight) {
  const float scale = mapping.scale();
  // Captions grow with the text scale directly, without fittedTextSize, because the box is made to
  // suit the words.
  const float size = 40.0f * scale * textScale_, pad = 18.0f * scale;
  const std::size_t face = font_.faceFor(size * fontScale_);
  // The extra size in the width is room for the pointer. Without a font the width is estimated at
  // 0.6 of the size per byte, so the box still appears.
  const glm::vec2 box{
      (font_.loaded() ? font_.measure(face, size, value) : size * 0.6f * static_cast<float>(value.size())) +
          2.0f * pad + size,
      size * 1.15f + 2.0f * pad};
  const glm::vec2 screen{mapping.screenWidth, mapping.screenHeight};
  // On the way from the middle toward the sound, kept clear of the very edge (and of the HUD's
  // corners, most of the time).
  const glm::vec2 toward{side.x, -side.y};
  // How far the box's centre may move from the middle on each axis while keeping 40 canvas units
  // from the sides and 150 from top and bottom.
  const glm::vec2 reach = screen * 0.5f - box * 0.5f - glm::vec2(40.0f * scale, 150.0f * scale);
  // The distance along the direction until the first axis reaches its limit. With reach (800, 300)
  // and direction (0.6, 0.8) it is min(1333, 375) = 375. An axis with almost no movement gets a
  // huge number so it does not decide.
  const float along = std::min(std::abs(toward.x) > 1e-3f ? reach.x / std::abs(toward.x) : 1e9f,
                               std::abs(toward.y) > 1e-3f ? reach.y / std::abs(toward.y) : 1e9f);
  // On a screen too small for the margins the distance is negative; clamping it to 0 leaves the
  // caption in the middle rather than on the wrong side.
  const glm::vec2 ideal = screen * 0.5f + toward * std::max(along, 0.0f);
  // The nearest clear place to it, in rings of growing size round it, on the screen.
  auto clearAt = [&](glm::vec2 c) {
    const glm::vec2 low = c - box * 0.5f, high = c + box * 0.5f;
    // A place partly off the screen counts as not clear, so the search does not escape the widgets
    // by leaving the picture.
    if (low.x < 0.0f || low.y < 0.0f || high.x > screen.x || high.y > screen.y) return false;
    for (const Box& other : taken_)
      if (low.x < other.bottomRight.x && other.topLeft.x < high.x && low.y < other.bottomRight.y &&
          other.topLeft.y < high.y)
        return false;
    return true;
  };
  glm::vec2 centre = ideal;
  // Each ring lies a quarter of the box's height further out, with 24 tries 15 degrees apart. A
  // box 80 high is tried at 20, 40 and so on up to 960 points. If no try is clear, the caption
  // stays at the ideal place.
  const float stepLength = box.y * 0.25f;
  bool found = clearAt(ideal);
  for (int ring = 1; ring <= 48 && !found; ++ring)
    for (int i = 0; i < 24 && !found; ++i) {
      const float a = static_cast<float>(i) * kPi / 12.0f;
      const glm::vec2 tried =
          ideal + glm::vec2(std::cos(a), std::sin(a)) * (stepLength * static_cast<float>(ring));
      if (clearAt(tried)) centre = tried, found = true;
    }
  const glm::vec2 tl = centre - box * 0.5f, br = centre + box * 0.5f;
  // Adding the caption's own box keeps the next caption of this frame from landing on it.
  taken_.push_back({tl, br});
  list_.rectFilled(tl, br, rgba(10, 12, 24, 215), cornerRadius(box.x, box.y, scale));
  list_.rect(tl, br, rgba(255, 220, 90, 230), cornerRadius(box.x, box.y, scale),
             std::max(1.5f, 3.0f * scale));
  // The pointer: a small triangle on the box's left, turned to the sound.
  const glm::vec2 tip = glm::vec2(tl.x + pad + size * 0.35f, centre.y) + toward * (size * 0.3f);
  const glm::vec2 across{-toward.y, toward.x};
  list_.triangleFilled(tip, tip - toward * (size * 0.55f) + across * (size * 0.3f),
                       tip - toward * (size * 0.55f) - across * (size * 0.3f), rgba(255, 220, 90, 255));
  // The words get their measured width plus 0.2 of the size, a little slack so that they stay on
  // one line.
  text(list_, value, {tl.x + pad + size * 0.8f, tl.y}, {br.x - pad, br.y}, size, rgba(255, 255, 255, 255), 1);
  // Either corner may be null when the caller does not need the place.
  if (topLeft) *topLeft = tl;
  if (bottomRight) *bottomRight = br;
}

void CanvasPainter::paintNotice(const std::string& line, glm::vec2 screenPoints) {
  std::string shown = line;
  // toupper takes the value of an unsigned char; a plain negative char, as in UTF-8 text, would be
  // undefined behaviour.
  if (!shown.empty()) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
  const float size = 20.0f, padding = 10.0f;
  const std::size_t face = font_.faceFor(size * fontScale_);
  // The cap leaves 40 points: on a screen 400 wide the text counts for at most 360 and the panel
  // for 380, ten clear on each side. Sizes here are plain points, not canvas units.
  const float width = std::min(font_.measure(face, size, shown), screenPoints.x - 4.0f * padding);
  const glm::vec2 panel(std::floor(width + 2.0f * padding), size + 2.0f * padding);
  // At the foot, between the stick and the buttons of the touch controls.
  const glm::vec2 corner(std::floor((screenPoints.x - panel.x) / 2.0f), screenPoints.y - panel.y - 24.0f);
  list_.rectFilled(corner, corner + panel, rgba(15, 15, 15, 200), 6.0f);
  list_.rect(corner, corner + panel, rgba(110, 110, 128, 160), 6.0f, 1.0f);
  drawText(list_, face, size, corner + glm::vec2(padding), rgba(255, 255, 255, 255), shown);
}

// The bar is 22 canvas units high and spans the middle 90% of the width. replayPanelTop and
// paintReplayBar both take it from here, so the panel and its contents stay aligned.
void CanvasPainter::replayBarPlace(const CanvasMapping& mapping, glm::vec2& topLeft, glm::vec2& bottomRight) {
  const float scale = mapping.scale();
  topLeft = {mapping.screenWidth * 0.05f, mapping.screenHeight - 70.0f * scale};
  bottomRight = {mapping.screenWidth * 0.95f, mapping.screenHeight - 48.0f * scale};
}

float CanvasPainter::replayPanelTop(const CanvasMapping& mapping) const {
  glm::vec2 tl, br;
  replayBarPlace(mapping, tl, br);
  // Room above the bar for one row of title text plus 30 units. At text scale 1 the panel begins
  // 70 + 34 + 30 = 134 units above the foot. The 34 must match the title size in paintReplayBar.
  return tl.y - 34.0f * mapping.scale() * textScale_ - 30.0f * mapping.scale();
}

void CanvasPainter::paintReplayBar(const ReplayBar& bar, const CanvasMapping& mapping) {
  const float scale = mapping.scale();
  const float size = 34.0f * scale * textScale_, small = 26.0f * scale * textScale_;
  glm::vec2 tl, br;
  replayBarPlace(mapping, tl, br);
  const glm::vec2 panelTl{0.0f, replayPanelTop(mapping)}, panelBr{mapping.screenWidth, mapping.screenHeight};
  list_.rectFilled(panelTl, panelBr, rgba(8, 10, 20, 200), 0.0f);
  // The row takes 16 of the 30 units that replayPanelTop adds, so 14 remain as the margin above
  // the title.
  const glm::vec2 textTop{tl.x, tl.y - size - 16.0f * scale};
  text(list_, bar.title, textTop, {mapping.screenWidth * 0.6f, tl.y}, size, rgba(255, 255, 255, 255), 0);
  // Title and time meet at 60% of the screen's width, one aligned left and the other right, so
  // their boxes do not overlap.
  text(list_, bar.time, {mapping.screenWidth * 0.6f, textTop.y}, {br.x, tl.y}, size, rgba(255, 255, 255, 255),
       2);
  const float radius = (br.y - tl.y) * 0.5f;
  list_.rectFilled(tl, br, rgba(60, 64, 84, 255), radius);
  const float played = std::clamp(bar.played, 0.0f, 1.0f);
  // At zero nothing is drawn, since a rounded bar of no width has no sensible shape.
  if (played > 0.0f)
    list_.rectFilled(tl, {tl.x + (br.x - tl.x) * played, br.y}, rgba(255, 200, 60, 255), radius);
  // A negative jump means there is no progress to show. The line fills the space from 4 to 10
  // units under the bar, and the keys begin at 12.
  if (bar.jump >= 0.0f) {
    // The re-simulation's own progress, a thin line over the bar.
    const float across = tl.x + (br.x - tl.x) * std::clamp(bar.jump, 0.0f, 1.0f);
    list_.rectFilled({tl.x, br.y + 4.0f * scale}, {across, br.y + 10.0f * scale}, rgba(120, 220, 255, 255),
                     0.0f);
  }
  text(list_, bar.keys, {tl.x, br.y + 12.0f * scale}, {br.x, mapping.screenHeight}, small,
       rgba(200, 205, 220, 255), 1);
}

void CanvasPainter::paintOverlay(const Overlay& overlay) {
  // 20 ms shows as 50 fps; before a frame has been timed the rate reads 0 instead of dividing by
  // zero.
  double fps = overlay.frameMilliseconds > 0.0 ? 1000.0 / overlay.frameMilliseconds : 0.0;
  // snprintf cuts a line at 159 characters and ends it with a zero, so a long scene name is
  // shortened rather than overrunning its row.
  char lines[5][160];
  std::snprintf(lines[0], sizeof lines[0], "%.2f ms  (%.0f fps)  worst %.1f ms", overlay.frameMilliseconds,
                fps, overlay.worstMilliseconds);
  // The six names follow the order of the frame's steps, so parts must be filled in that same
  // order.
  std::snprintf(lines[1], sizeof lines[1],
                "events %.2f  world %.2f  gather %.2f  scene %.2f  ui %.2f  present %.2f", overlay.parts[0],
                overlay.parts[1], overlay.parts[2], overlay.parts[3], overlay.parts[4], overlay.parts[5]);
  std::snprintf(lines[2], sizeof lines[2], "scene   %s", overlay.scene.c_str());
  std::snprintf(lines[3], sizeof lines[3], "objects %zu   drawn %zu   draw calls %zu", overlay.objects,
                overlay.instances, overlay.drawCalls);
  std::snprintf(lines[4], sizeof lines[4], "voices  %zu%s", overlay.voices,
                overlay.silent ? "  (no audio device)" : "");
  // A dark panel in the top left corner, lines of the smallest text.
  const float size = kFontSizes[0], padding = 8.0f, spacing = 4.0f;
  const glm::vec2 corner(10.0f);
  const std::size_t face = font_.faceFor(size * fontScale_);
  float width = 0.0f;
  // The panel is as wide as its longest line, so its width can change from frame to frame with the
  // numbers.
  for (const char* line : lines) width = std::max(width, font_.measure(face, size, line));
  // Five lines of 16, four gaps of 4 and padding of 8 at both ends make it 112 points high.
  // Another line needs the array, this sum and the loop below changed together.
  const glm::vec2 panel(std::floor(width + 2.0f * padding), 5.0f * size + 4.0f * spacing + 2.0f * padding);
  list_.rectFilled(corner, corner + panel, rgba(15, 15, 15, 166), 6.0f);
  list_.rect(corner, corner + panel, rgba(110, 110, 128, 128), 6.0f, 1.0f);
  for (int i = 0; i < 5; ++i)
    drawText(list_, face, size,
             corner + glm::vec2(padding, padding + static_cast<float>(i) * (size + spacing)),
             rgba(255, 255, 255, 255), lines[i]);
}
