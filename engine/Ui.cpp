/*
 * Lays out the boxes of the interface and turns pointer input into calls on its widgets. A box's
 * place is worked out anew on each query, from its anchors up through its parents to the canvas,
 * so it follows changes of the tree, the aspect and the insets without a layout pass. Pointer
 * input is only queued when it arrives; process() then hands the events to handle() in order. A
 * press finds its receiver by walking the drawing order, and its entry in pressed_ keeps that
 * receiver for the pointer's moves and release, wherever the pointer goes.
 */
#include "engine/Ui.h"

#include <algorithm>

#include "engine/World.h"

// ---------------------------------------------------------------- rectangles

glm::vec2 Canvas::sizeFor(float aspect) {
  // Written with negations so that a NaN aspect, which fails both comparisons, also falls back to
  // the reference shape.
  if (!(aspect > 0.1f) || !(aspect < 10.0f)) aspect = kReferenceWidth / kReferenceHeight;
  // One side stays at its reference length and the other grows, so the canvas is never smaller
  // than the reference either way: a wider screen adds width, a narrower one height.
  if (aspect >= kReferenceWidth / kReferenceHeight) return {kReferenceHeight * aspect, kReferenceHeight};
  return {kReferenceWidth, kReferenceWidth / aspect};
}

Rect Canvas::safeArea(glm::vec2 size) {
  // Up to a twentieth of the width each side, and only what lies beyond the reference width.
  const float side = std::clamp((size.x - kReferenceWidth) * 0.5f, 0.0f, size.x * 0.05f);
  return {side, 0.0f, size.x - 2.0f * side, size.y};
}

namespace {

bool isCanvasRoot(const SceneObject& object) {
  auto canvas = object.getComponent<Canvas>();
  return static_cast<bool>(canvas);
}

// A box as laid out: its canvas rectangle and the canvas units to one of its own.
struct Placed {
  Rect rect;
  float scale = 1.0f;
};

// placed() and parentPlace() call each other up the tree. A canvas, a missing parent or a parent
// without a RectTransform ends the climb.
Placed placed(const RectTransform& rect);

// The frame a box is laid out in, and the scale its offset and size are taken at.
Placed parentPlace(const RectTransform& rect) {
  const SceneObject& object = rect.object();
  const EventSystem& ui = object.world().ui();
  const glm::vec2 size = ui.canvasSize();
  const Rect full{0.0f, 0.0f, size.x, size.y};
  const float own = rect.grows ? ui.interfaceScale() : 1.0f;
  Transform* parent = object.transform().parent();
  if (!parent) return {full, own};
  const SceneObject& parentObject = parent->object();
  // Controls keep to the safe area; whatever stretches over the canvas covers all of it.
  if (isCanvasRoot(parentObject)) return {rect.anchorMin == rect.anchorMax ? ui.safeArea() : full, own};
  if (auto parentRectTransform = parentObject.getComponent<RectTransform>()) {
    Placed frame = placed(*parentRectTransform);
    // Growth does not compound: a growing box in a growing one keeps its scale.
    if (frame.scale == 1.0f) frame.scale = own;
    // A box that does not grow still takes the scale of a growing ancestor, since the frame
    // carries it down.
    return frame;
  }
  return {full, own};
}

Placed placed(const RectTransform& rect) {
  if (isCanvasRoot(rect.object())) {
    const glm::vec2 size = rect.world().ui().canvasSize();
    return {{0.0f, 0.0f, size.x, size.y}, 1.0f};
  }
  const Placed frame = parentPlace(rect);
  const Rect& parent = frame.rect;
  const glm::vec2 origin{parent.x, parent.y}, extent{parent.width, parent.height};
  // Worked through for a parent of 800 by 600 at the origin, both anchors and the pivot at 0.5,
  // position (10, 20), size (200, 100) and scale 1.5: the anchors meet at (400, 300), the pivot
  // lands at (415, 330), the size is (300, 150) and the box starts at (265, 255).
  const glm::vec2 low = origin + rect.anchorMin * extent;
  const glm::vec2 high = origin + rect.anchorMax * extent;
  const glm::vec2 pivotAt = low + (high - low) * rect.pivot + rect.anchoredPosition * frame.scale;
  // With both anchors on one point the first term is zero and sizeDelta is the size itself; with
  // spread anchors it is what the box adds to its share of the parent.
  const glm::vec2 size = (rect.anchorMax - rect.anchorMin) * extent + rect.sizeDelta * frame.scale;
  return {{pivotAt.x - rect.pivot.x * size.x, pivotAt.y - rect.pivot.y * size.y, size.x, size.y},
          frame.scale};
}

}  // namespace

Rect RectTransform::canvasRect() const { return placed(*this).rect; }

float RectTransform::contentScale() const { return placed(*this).scale; }

Rect RectTransform::rect() const {
  const Placed at = placed(*this);
  const glm::vec2 size = glm::vec2(at.rect.width, at.rect.height) / at.scale;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The layout undone for one point, in the same coordinates as rect(): with the pivot at canvas
// (415, 330) and scale 1.5, the canvas point (430, 330) becomes (10, 0).
glm::vec2 RectTransform::screenPointToLocal(glm::vec2 canvasPoint) const {
  const Placed at = placed(*this);
  const Rect& r = at.rect;
  return (canvasPoint - glm::vec2(r.x + pivot.x * r.width, r.y + pivot.y * r.height)) / at.scale;
}

// A single anchor point makes `size` the full size and, directly under a canvas, keeps the box to
// the safe area.
void RectTransform::place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 pivotPoint) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotPoint;
}

void RectTransform::stretch() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  anchoredPosition = {0.0f, 0.0f};
  sizeDelta = {0.0f, 0.0f};
  pivot = {0.5f, 0.5f};
}

// ---------------------------------------------------------------- widgets

void Button::click() {
  // A button that is not interactable still takes the pointer from what lies under it; the click
  // just ends here.
  if (!interactable) return;
  auto callbacks = onClick;  // a callback may change the list
  for (auto& callback : callbacks)
    if (callback) object().world().guardedCall(object(), "button callback", callback);
}

void Slider::setValueWithoutNotify(float value) {
  // The ends may be given in either order, while std::clamp needs the lower one first.
  float low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
  value_ = std::clamp(value, low, high);
}

void Slider::letGo() {
  auto callbacks = onRelease;
  for (auto& callback : callbacks)
    if (callback) object().world().guardedCall(object(), "slider callback", [&] { callback(value_); });
}

void Slider::setValue(float value) {
  float before = value_;
  setValueWithoutNotify(value);
  if (value_ == before) return;
  auto callbacks = onValueChanged;
  // Fixed before the round, so each callback gets the same value even when an earlier one sets the
  // slider again.
  float now = value_;
  for (auto& callback : callbacks)
    if (callback) object().world().guardedCall(object(), "slider callback", [&] { callback(now); });
}

void Dropdown::setValue(int value) {
  if (value == value_) return;
  value_ = value;
  auto callbacks = onValueChanged;
  for (auto& callback : callbacks)
    if (callback) object().world().guardedCall(object(), "dropdown callback", [&] { callback(value); });
}

Rect Dropdown::optionRect(std::size_t index) const {
  auto rectTransform = object().getComponent<RectTransform>();
  Rect box = rectTransform ? rectTransform->canvasRect() : Rect{};
  // Options hang below the box, each of the box's own size: for a box at y 100 with height 20,
  // option 0 is at y 80 and option 1 at y 60.
  return {box.x, box.y - box.height * static_cast<float>(index + 1), box.width, box.height};
}

// ---------------------------------------------------------------- event system

// The insets move the widgets, and so where a touch lands: a recording keeps each change.
void EventSystem::setScreenInsets(ScreenInsets insets) {
  if (insets_ == insets) return;
  insets_ = insets;
  if (!tap) return;
  FedInput told = FedInput::of(FedInput::Kind::ScreenInsets, false, 0, insets.left, insets.right);
  told.z = insets.top;
  told.w = insets.bottom;
  tap(told);
}

void EventSystem::setScreenAspect(float widthOverHeight) {
  const glm::vec2 size = Canvas::sizeFor(widthOverHeight);
  if (tap && size != canvasSize_) tap(FedInput::of(FedInput::Kind::ScreenAspect, false, 0, widthOverHeight));
  canvasSize_ = size;
}

void EventSystem::setInterfaceScale(float scale) { interfaceScale_ = std::clamp(scale, 1.0f, 1.5f); }

Rect EventSystem::safeArea() const {
  if (!insets_) return Canvas::safeArea(canvasSize_);
  const glm::vec2 size = canvasSize_;
  const float left = insets_->left * size.x, right = insets_->right * size.x;
  const float top = insets_->top * size.y, bottom = insets_->bottom * size.y;
  // At least one unit is left each way, so the boxes inside never get an empty or inverted frame.
  return {left, bottom, std::max(size.x - left - right, 1.0f), std::max(size.y - top - bottom, 1.0f)};
}

void EventSystem::pointerDown(int id, glm::vec2 canvasPoint) {
  if (tap) tap(FedInput::of(FedInput::Kind::PointerDown, true, id, canvasPoint.x, canvasPoint.y));
  queue_.push_back({Kind::Down, id, canvasPoint});
}
void EventSystem::pointerMove(int id, glm::vec2 canvasPoint) {
  if (tap) tap(FedInput::of(FedInput::Kind::PointerMove, true, id, canvasPoint.x, canvasPoint.y));
  queue_.push_back({Kind::Move, id, canvasPoint});
}
void EventSystem::pointerUp(int id, glm::vec2 canvasPoint) {
  if (tap) tap(FedInput::of(FedInput::Kind::PointerUp, false, id, canvasPoint.x, canvasPoint.y));
  queue_.push_back({Kind::Up, id, canvasPoint});
}

// Queues a press and a release aimed at the object itself, so they reach it whatever covers it.
// The tap hears one Click instead of two pointer events, which go straight into the queue.
void EventSystem::click(SceneObject& object) {
  if (tap) {
    // By the object's place in creation order, which a replay of the same game repeats.
    const std::vector<SceneObject*> objects = world_.objects();
    const auto at = std::find(objects.begin(), objects.end(), &object);
    tap(FedInput::of(FedInput::Kind::Click, false, static_cast<int>(at - objects.begin())));
  }
  auto rect = object.getComponent<RectTransform>();
  glm::vec2 centre = rect ? rect->canvasRect().centre() : glm::vec2(0.0f);
  // A synthetic pointer that cannot collide with a finger.
  const int id = 1000 + static_cast<int>(queue_.size());
  queue_.push_back({Kind::Down, id, centre});
  queue_.back().target = Ref<SceneObject>(object);
  queue_.push_back({Kind::Up, id, centre});
}

void EventSystem::pressOn(int id, SceneObject& object) {
  auto rect = object.getComponent<RectTransform>();
  queue_.push_back({Kind::Down, id, rect ? rect->canvasRect().centre() : glm::vec2(0.0f)});
  queue_.back().target = Ref<SceneObject>(object);
}

void EventSystem::release(int id) {
  queue_.push_back({Kind::Up, id, glm::vec2(0.0f)});
  // No point is known here; handle() takes the press's last one and ignores the zero point.
  queue_.back().whereItWas = true;
}

void EventSystem::clear() {
  queue_.clear();
  pressed_.clear();
}

void EventSystem::canvasAdded(SceneObject& object) { canvasHolders_.add(object); }

std::vector<SceneObject*> EventSystem::canvases() const {
  std::vector<std::pair<int, SceneObject*>> found;
  for (const Ref<SceneObject>& held : canvasHolders_.live()) {
    SceneObject* object = held.get();
    if (object->destroyed() || !object->activeInHierarchy()) continue;
    auto canvas = object->getComponent<Canvas>();
    if (canvas && canvas->enabled) found.push_back({canvas->sortOrder, object});
  }
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<SceneObject*> ordered;
  for (auto& entry : found) ordered.push_back(entry.second);
  return ordered;
}

UiBinding& EventSystem::bind(SceneObject& widget, UiMark mark) {
  UiBinding& binding = widget.addComponent<UiBinding>(mark);
  bindings_.emplace_back(binding);
  return binding;
}

// Searched every frame by the pilot, so only the marks are looked at, never every object.
Ref<SceneObject> EventSystem::findBound(UiMark mark) {
  std::erase_if(bindings_, [](const Ref<UiBinding>& binding) { return !binding; });
  SceneObject* best = nullptr;
  for (const Ref<UiBinding>& binding : bindings_) {
    SceneObject& object = binding->object();
    if (binding->mark != mark || object.destroyed() || !object.activeInHierarchy()) continue;
    if (!best || object.id() < best->id()) best = &object;
  }
  return Ref<SceneObject>(best);
}

namespace {

bool takesPointer(const SceneObject& object) {
  if (object.getComponent<Button>() || object.getComponent<Slider>() || object.getComponent<Dropdown>() ||
      object.getComponent<PointerHandlers>())
    return true;
  auto image = object.getComponent<Image>();
  return image && image->enabled && image->raycastTarget;
}

bool overOpenList(const SceneObject& object, glm::vec2 point) {
  auto dropdown = object.getComponent<Dropdown>();
  if (!dropdown || !dropdown->expanded) return false;
  for (std::size_t i = 0; i < dropdown->options.size(); ++i)
    if (dropdown->optionRect(i).contains(point)) return true;
  return false;
}

// The last widget in drawing order under the point; an open dropdown's list is drawn over
// everything, so it is found first (`list`), whatever lies under it.
void hitWalk(SceneObject& object, glm::vec2 point, SceneObject*& top, SceneObject*& list) {
  // The object's own flag is enough, because the walk starts at active canvases and never enters
  // an inactive branch.
  if (object.destroyed() || !object.activeSelf()) return;
  if (auto rect = object.getComponent<RectTransform>(); rect && takesPointer(object)) {
    if (rect->canvasRect().contains(point)) top = &object;
    if (overOpenList(object, point)) list = &object;
  }
  // Children come after their parent and overwrite `top`, so the last one in the tree wins. They
  // are walked even when the point is outside the parent's box, so a child that sticks out can
  // still be hit.
  for (Transform* child : object.transform().children()) hitWalk(child->object(), point, top, list);
}

}  // namespace

SceneObject* EventSystem::hit(glm::vec2 canvasPoint) const {
  SceneObject* top = nullptr;
  SceneObject* list = nullptr;
  for (SceneObject* canvas : canvases()) hitWalk(*canvas, canvasPoint, top, list);
  return list ? list : top;
}

// Climbs from the hit object to the nearest one that handles the pointer, so an image on a button
// passes the press to the button. A panel with none above it yields null and swallows the press.
SceneObject* EventSystem::receiverOf(SceneObject* hitObject) const {
  for (SceneObject* at = hitObject; at;
       at = at->transform().parent() ? &at->transform().parent()->object() : nullptr) {
    if (at->getComponent<Button>() || at->getComponent<Slider>() || at->getComponent<Dropdown>() ||
        at->getComponent<PointerHandlers>())
      return at;
  }
  return nullptr;
}

void EventSystem::process() {
  // Taken out first, so whatever a callback queues waits for the next process() call instead of
  // extending this one.
  std::vector<Queued> events = std::move(queue_);
  queue_.clear();
  for (const Queued& event : events) handle(event);
}

namespace {

void sliderFromPoint(Slider& slider, glm::vec2 point) {
  auto rect = slider.object().getComponent<RectTransform>();
  if (!rect) return;
  Rect r = rect->canvasRect();
  if (r.width <= 0.0f) return;
  // A slider 200 units wide at x 100, running from 0 to 10, pressed at x 150 gives t 0.25 and the
  // value 2.5. Points beyond the ends stick to them.
  float t = std::clamp((point.x - r.x) / r.width, 0.0f, 1.0f);
  slider.setValue(slider.minValue + (slider.maxValue - slider.minValue) * t);
}

bool over(SceneObject& object, glm::vec2 point) {
  auto rect = object.getComponent<RectTransform>();
  return rect && rect->canvasRect().contains(point);
}

}  // namespace

void EventSystem::handle(const Queued& event) {
  if (event.kind == Kind::Down) {
    // A second press with an id still down first releases the old one where it was last seen, so
    // held_ and the button's state stay paired.
    if (pressed_.count(event.id)) handle({Kind::Up, event.id, pressed_[event.id].last});
    SceneObject* target = nullptr;
    if (event.target) {
      if (event.target->destroyed() || !event.target->activeInHierarchy()) return;
      target = receiverOf(event.target.get());
    } else {
      target = receiverOf(hit(event.point));
    }
    // Recorded even when nothing was hit: the pointer then belongs to nobody until it lifts, and
    // sliding onto a widget does not press it.
    pressed_[event.id] = {Ref<SceneObject>(target), event.point, event.point,
                          static_cast<bool>(event.target)};
    if (!target) return;
    PointerEvent pointer{event.id, event.point, event.point, {0.0f, 0.0f}};
    if (auto button = target->getComponent<Button>()) button->pressed_ = true;
    if (auto slider = target->getComponent<Slider>())
      world_.guardedCall(*target, "slider", [&] { sliderFromPoint(*slider, event.point); });
    if (auto handlers = target->getComponent<PointerHandlers>()) {
      ++handlers->held_;
      if (handlers->onPress)
        world_.guardedCall(*target, "pointer press", [&] { handlers->onPress(pointer); });
    }
    return;
  }

  auto found = pressed_.find(event.id);
  if (found == pressed_.end()) return;
  Pressed& press = found->second;
  const glm::vec2 at = event.whereItWas ? press.last : event.point;
  glm::vec2 delta = at - press.last;
  press.last = at;
  SceneObject* target = press.target.get();
  bool live = target && !target->destroyed() && target->activeInHierarchy();
  PointerEvent pointer{event.id, at, press.pressPosition, delta};

  if (event.kind == Kind::Move) {
    if (!live) return;
    // Sliding off the button lets it up and sliding back presses it again; the button stays the
    // receiver all the while.
    if (auto button = target->getComponent<Button>()) button->pressed_ = over(*target, at);
    if (auto slider = target->getComponent<Slider>())
      world_.guardedCall(*target, "slider", [&] { sliderFromPoint(*slider, at); });
    if (auto handlers = target->getComponent<PointerHandlers>(); handlers && handlers->onDrag)
      world_.guardedCall(*target, "pointer drag", [&] { handlers->onDrag(pointer); });
    return;
  }

  // Release.
  bool synthetic = press.synthetic;
  // The entry goes before any release callback runs. What the release still needs is already
  // copied, since `press` is invalid from here.
  pressed_.erase(found);
  // The held count falls even for an object switched off meanwhile, which gets no release call;
  // otherwise it would still count as held once switched on again.
  if (target && !target->destroyed())
    if (auto handlers = target->getComponent<PointerHandlers>())
      handlers->held_ = std::max(0, handlers->held_ - 1);
  if (!live) return;
  if (auto handlers = target->getComponent<PointerHandlers>(); handlers && handlers->onRelease)
    world_.guardedCall(*target, "pointer release", [&] { handlers->onRelease(pointer); });
  if (auto slider = target->getComponent<Slider>()) slider->letGo();
  if (auto dropdown = target->getComponent<Dropdown>()) {
    if (dropdown->expanded) {
      // Closed first, then the option under the point is picked, if any; a release elsewhere just
      // closes the list.
      dropdown->expanded = false;
      for (std::size_t i = 0; i < dropdown->options.size(); ++i)
        if (dropdown->optionRect(i).contains(at)) dropdown->setValue(static_cast<int>(i));
    } else if (synthetic || over(*target, at)) {
      dropdown->expanded = true;
    }
  }
  if (auto button = target->getComponent<Button>()) {
    // The click comes after the release handlers. A real pointer must lift over the button with
    // the press still showing; a synthetic one clicks without that test.
    bool wasPressed = button->pressed_;
    button->pressed_ = false;
    if (synthetic || (wasPressed && over(*target, at))) button->click();
  }
}
