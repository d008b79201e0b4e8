#include "app/frontend/MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/World.h"
#include "names/Actions.h"
#include "names/GameNames.h"

namespace {

// The flight controls stay with the keys and buttons that fly; what is left is the menus.
bool flightControl(const SceneObject& object) {
  auto binding = object.getComponent<UiBinding>();
  return binding && binding->mark != UiAction::Resume && binding->mark != UiAction::Back;
}

bool onScreen(const SceneObject& object) { return !object.destroyed() && object.activeInHierarchy(); }

bool focusable(const SceneObject& object) {
  if (!onScreen(object) || !object.getComponent<RectTransform>() || flightControl(object)) return false;
  // A button is judged by its interactable flag alone: a disabled one is refused before the slider
  // and dropdown are looked at.
  if (auto button = object.getComponent<Button>()) return button->interactable;
  return object.getComponent<Slider>() || object.getComponent<Dropdown>();
}

glm::vec2 centreOf(const SceneObject& object) {
  return object.getComponent<RectTransform>()->canvasRect().centre();
}

// Reading order: the top row first, then left to right.
SceneObject* first(const std::vector<SceneObject*>& widgets) {
  SceneObject* best = nullptr;
  for (SceneObject* widget : widgets) {
    if (!best) {
      best = widget;
      continue;
    }
    glm::vec2 a = centreOf(*widget), b = centreOf(*best);
    // Centres within one unit in height count as one row: at y 300.5 and 300 the smaller x wins,
    // whatever the order of the list.
    if (a.y > b.y + 1.0f || (std::abs(a.y - b.y) <= 1.0f && a.x < b.x)) best = widget;
  }
  return best;
}

glm::vec2 direction(MenuFocus::Move move) {
  switch (move) {
    case MenuFocus::Move::Up:
      return {0.0f, 1.0f};
    case MenuFocus::Move::Down:
      return {0.0f, -1.0f};
    case MenuFocus::Move::Left:
      return {-1.0f, 0.0f};
    case MenuFocus::Move::Right:
      return {1.0f, 0.0f};
  }
  return {0.0f, 0.0f};
}

}  // namespace

std::vector<SceneObject*> MenuFocus::widgets(World& world) {
  std::vector<SceneObject*> found;
  for (SceneObject* object : world.objects())
    if (focusable(*object)) found.push_back(object);
  return found;
}

bool MenuFocus::menusActive(World& world) {
  if (world.clock().timeScale == 0.0f) return true;
  Ref<SceneObject> craft = world.findWithTag(tags::Player);
  return !craft || !craft->activeInHierarchy();
}

SceneObject* MenuFocus::focused(World& world) {
  // Tested on each call, because the widget may have gone or been disabled since it took the
  // focus.
  if (focused_ && focusable(*focused_)) return focused_.get();
  focused_ = Ref<SceneObject>();
  (void)world;
  return nullptr;
}

void MenuFocus::move(World& world, Move move) {
  std::vector<SceneObject*> widgets = MenuFocus::widgets(world);
  SceneObject* from = focused(world);
  // Sideways on a slider or a dropdown changes it.
  const int step = move == Move::Right ? 1 : move == Move::Left ? -1 : 0;
  if (from && step != 0) {
    if (auto slider = from->getComponent<Slider>()) {
      slider->setValue(slider->value() +
                       0.05f * static_cast<float>(step) * (slider->maxValue - slider->minValue));
      slider->letGo();
      return;
    }
    if (auto dropdown = from->getComponent<Dropdown>()) {
      const int last = static_cast<int>(dropdown->options.size()) - 1;
      dropdown->setValue(std::max(0, std::min(last, dropdown->value() + step)));
      return;
    }
  }
  used_ = true;
  if (!from) {
    if (SceneObject* begin = start(widgets)) focused_ = Ref<SceneObject>(*begin);
    return;
  }
  // The nearest widget that lies that way, a step off the line counting double: first among those
  // within 45 degrees of the way, so a column beside this one is reached sideways even when a
  // widget above or below is nearer; then among all on that side.
  const glm::vec2 way = direction(move), origin = centreOf(*from);
  SceneObject* best = nullptr;
  for (bool withinCone : {true, false}) {
    float bestScore = std::numeric_limits<float>::max();
    for (SceneObject* widget : widgets) {
      if (widget == from) continue;
      glm::vec2 offset = centreOf(*widget) - origin;
      float along = glm::dot(offset, way);
      if (along <= 1.0f) continue;
      float across = std::abs(offset.x * way.y - offset.y * way.x);
      if (withinCone && across > along) continue;
      float score = along + 2.0f * across;
      if (score < bestScore) {
        bestScore = score;
        best = widget;
      }
    }
    if (best) break;
  }
  if (best) focused_ = Ref<SceneObject>(*best);
}

void MenuFocus::press(World& world) {
  used_ = true;
  SceneObject* widget = focused(world);
  if (!widget) {
    move(world, Move::Down);
    return;
  }
  // A slider moves by Left and Right only: a press at its middle would jump it to half way.
  if (widget->getComponent<Slider>()) return;
  // A dropdown steps to its next option; its list is for pointers.
  if (auto dropdown = widget->getComponent<Dropdown>(); dropdown && !dropdown->options.empty()) {
    dropdown->setValue((dropdown->value() + 1) % static_cast<int>(dropdown->options.size()));
    return;
  }
  world.ui().click(*widget);
}

SceneObject* MenuFocus::start(const std::vector<SceneObject*>& widgets) {
  for (SceneObject* widget : widgets)
    if (widget->getComponent<FocusFirst>()) return widget;
  return first(widgets);
}

std::optional<Rect> MenuFocus::ring(World& world) {
  if (!menusActive(world)) {
    used_ = false;
    return std::nullopt;
  }
  SceneObject* widget = focused(world);
  if (!widget && used_) {
    widget = start(widgets(world));
    if (widget) focused_ = Ref<SceneObject>(*widget);
  }
  if (!widget) return std::nullopt;
  return widget->getComponent<RectTransform>()->canvasRect();
}
