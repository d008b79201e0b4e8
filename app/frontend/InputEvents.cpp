#include "app/frontend/InputEvents.h"

#include <algorithm>

#include "app/render/CanvasPainter.h"
#include "engine/World.h"

InputEvent InputEvent::keyEvent(Key key, bool down, Key placed, Key typed) {
  InputEvent e;
  e.type = Type::Key;
  e.key = key;
  e.placed = placed;
  e.typed = typed;
  e.down = down;
  return e;
}

InputEvent InputEvent::mouseButton(int button, bool down, glm::vec2 point) {
  InputEvent e;
  e.type = Type::MouseButton;
  e.button = button;
  e.down = down;
  e.point = point;
  return e;
}

InputEvent InputEvent::mouseMove(glm::vec2 point) { return ofType(Type::MouseMove, point); }

InputEvent InputEvent::touch(std::int64_t finger, Phase phase, glm::vec2 point) {
  InputEvent e = ofType(Type::Touch, point);
  e.finger = finger;
  e.phase = phase;
  return e;
}

InputEvent InputEvent::padButton(PadButton button, bool down, int player) {
  InputEvent e = ofType(Type::PadButton);
  e.pad = button;
  e.down = down;
  e.player = player;
  return e;
}

InputEvent InputEvent::padStick(glm::vec2 stick, int player) {
  InputEvent e = ofType(Type::PadStick);
  e.stick = stick;
  e.player = player;
  return e;
}

// Fields not set here keep their defaults, which is enough for events that carry only a type or a
// point.
InputEvent InputEvent::ofType(Type type, glm::vec2 point) {
  InputEvent e;
  e.type = type;
  e.point = point;
  return e;
}

// A finger already down keeps its id. Otherwise ids are tried from 1 up: with fingers on 1 and 2,
// lifting the first frees 1 for the next finger, while the second keeps 2.
int FingerIds::press(std::int64_t finger) {
  if (auto known = find(finger)) return *known;
  int id = 1;
  while (std::any_of(ids_.begin(), ids_.end(), [&](auto& entry) { return entry.second == id; })) ++id;
  ids_[finger] = id;
  return id;
}

std::optional<int> FingerIds::find(std::int64_t finger) const {
  auto found = ids_.find(finger);
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

// The id is looked up before the entry goes. An unknown finger gives nullopt, and the caller then
// sends no pointer-up.
std::optional<int> FingerIds::release(std::int64_t finger) {
  auto id = find(finger);
  ids_.erase(finger);
  return id;
}

std::vector<int> FingerIds::releaseAll() {
  std::vector<int> ids;
  for (const auto& [finger, id] : ids_) ids.push_back(id);
  ids_.clear();
  return ids;
}

namespace {

// A canvas point no control covers: a pointer let go of there clicks nothing.
constexpr glm::vec2 kOffEverything{-1.0e6f, -1.0e6f};

// Clicks the first widget on screen marked with one of these actions; false when none is.
bool clickFirst(World& world, std::initializer_list<UiAction> actions) {
  // The order of the list is the priority: a later action is tried only when no widget carries an
  // earlier one.
  for (UiAction action : actions)
    if (Ref<SceneObject> widget = world.ui().findBound(action)) {
      world.ui().click(*widget);
      return true;
    }
  return false;
}

// Down or up of a control: its widget pressed directly where the scene shows one (whatever lies
// over it), else `key`.
void pressControl(World& world, UiAction mark, Press press, Key key, bool down, int pointer) {
  EventSystem& ui = world.ui();
  bool pressed = false;
  if (press == Press::Hold) {
    if (Ref<SceneObject> widget = ui.findBound(mark)) {
      if (down)
        ui.pressOn(pointer, *widget);
      else
        ui.release(pointer);
      pressed = true;
    }
  } else if (press == Press::Click && down) {
    // Escape and Start pause a game in play, resume a paused one, else go back a page.
    pressed = mark == UiAction::Pause ? clickFirst(world, {UiAction::Pause, UiAction::Resume, UiAction::Back})
                                      : clickFirst(world, {mark});
  }
  // A release reaches the key as well, so a key held down before the scene changed comes up.
  if (!pressed || !down) world.input().setKey(key, down);
}

void pressRow(World& world, Control control, bool down, int pointer) {
  const ControlInfo& row = controlInfo(control);
  if (row.mark)
    pressControl(world, *row.mark, row.press, row.key, down, pointer);
  else
    world.input().setKey(row.key, down);
}

// The axis each pad's stick steers where the scene shows no on-screen stick.
const char* const kPadSteering[kPadPlayers] = {"Horizontal1", "Horizontal2"};

}  // namespace

void pressPadButton(World& world, PadButton button, bool down, int player) {
  player = std::clamp(player, 0, kPadPlayers - 1);
  // The widget on screen is player one's; the key the player's own (none when the second player
  // has no key for the action).
  const std::optional<Control> shown = pressedByPad(button, 0);
  if (!shown) return;
  const std::optional<Control> own = pressedByPad(button, player);
  const Key key = own ? controlInfo(*own).key : Key::None;
  const ControlInfo& row = controlInfo(*shown);
  if (row.mark)
    pressControl(world, *row.mark, row.press, key, down, kGamepadPointer + player);
  else
    world.input().setKey(key, down);
}

void InputFeed::padStick(World& world, int player, glm::vec2 stick) {
  if (player < 0 || player >= kPadPlayers) return;
  Input& input = world.input();
  // Only changes are sent, so a resting pad does not override an input script's axes.
  glm::vec2& last = lastStick_[player];
  if (stick.x != last.x) {
    input.setAnalogAxis(kPadSteering[player], stick.x);
    if (player == 0) input.setAnalogAxis("Horizontal", stick.x);
  }
  if (player == 0 && stick.y != last.y) input.setAnalogAxis("Vertical", stick.y);
  last = stick;
  // Without an on-screen stick the crafts speed up by a key: the stick pushed well up holds it.
  bool speed = stick.y > 0.5f && !world.ui().findBound(UiAction::Steer);
  if (speed != speedHeld_[player])
    if (std::optional<Control> row = rowOf("Speed", player)) input.setKey(controlInfo(*row).key, speed);
  speedHeld_[player] = speed;
}

namespace {

std::optional<MenuFocus::Move> moveOf(Key key) {
  switch (key) {
    case Key::Up:
      return MenuFocus::Move::Up;
    case Key::Down:
      return MenuFocus::Move::Down;
    case Key::Left:
      return MenuFocus::Move::Left;
    case Key::Right:
      return MenuFocus::Move::Right;
    default:
      return std::nullopt;
  }
}

std::optional<MenuFocus::Move> moveOf(PadButton button) {
  switch (button) {
    case PadButton::Up:
      return MenuFocus::Move::Up;
    case PadButton::Down:
      return MenuFocus::Move::Down;
    case PadButton::Left:
      return MenuFocus::Move::Left;
    case PadButton::Right:
      return MenuFocus::Move::Right;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool InputFeed::menuKey(World& world, Key key, bool down) {
  if (auto move = moveOf(key)) {
    if (down) focus_.move(world, *move);
    world.input().setKey(key, down);
    return true;
  }
  if (key == Key::Return || key == Key::Space) {
    if (down) focus_.press(world);
    // One held from before the menus came comes up.
    if (!down) world.input().setKey(key, false);
    return true;
  }
  if (key == Key::Escape) {
    pressControl(world, UiAction::Pause, Press::Click, Key::Escape, down, kKeyboardPointer);
    return true;
  }
  return false;
}

bool InputFeed::menuPadButton(World& world, PadButton button, bool down) {
  if (auto move = moveOf(button)) {
    if (down) focus_.move(world, *move);
    return true;
  }
  if (button == PadButton::A) {
    if (down) focus_.press(world);
    return true;
  }
  if (button == PadButton::B) {
    pressControl(world, UiAction::Pause, Press::Click, Key::Escape, down, kGamepadPointer);
    return true;
  }
  return false;
}

bool pauseForBackground(World& world) {
  // Has to come before the Escape press below, or it would clear that key again.
  world.input().releaseAll();
  if (world.clock().timeScale == 0.0f) return false;
  if (Ref<SceneObject> pause = world.ui().findBound(UiAction::Pause)) {
    world.ui().click(*pause);
    return false;
  }
  // A Resume button on screen counts as already paused, even if the clock is still running.
  if (world.ui().findBound(UiAction::Resume)) return false;
  // The keyboard build pauses on its Escape key.
  world.input().setKey(Key::Escape, true);
  // The caller keeps this as tappedEscape_, so that afterWorld can release the key.
  return true;
}

void InputFeed::handle(const InputEvent& event, World& world, const CanvasMapping& mapping) {
  EventSystem& ui = world.ui();
  const glm::vec2 point = mapping.toCanvas(event.point);
  switch (event.type) {
    case InputEvent::Type::Key: {
      // What the player typed, whatever the key does in the game (the quiz asks for letters).
      world.input().setTyped(event.typed == Key::None ? event.key : event.typed, event.down);
      ControlBindings& controls = world.input().controls();
      const Key placed = event.placed == Key::None ? event.key : event.placed;
      if (event.down && controls.offerKey(event.key, placed)) return;
      if (MenuFocus::menusActive(world) && menuKey(world, event.key, event.down)) return;
      const Key key = controls.gameKey(event.key, placed);
      if (std::optional<Control> control = pressedByKey(key))
        pressRow(world, *control, event.down, kKeyboardPointer);
      else
        world.input().setKey(key, event.down);
      return;
    }
    case InputEvent::Type::MouseButton:
      world.input().setMouseButton(event.button, event.down);
      if (event.button != 0) return;
      if (event.down && !mouseHeld_) {
        ui.pointerDown(0, point);
        mouseHeld_ = true;
      } else if (!event.down && mouseHeld_) {
        ui.pointerUp(0, point);
        mouseHeld_ = false;
      }
      return;
    case InputEvent::Type::MouseMove:
      if (mouseHeld_) ui.pointerMove(0, point);
      return;
    case InputEvent::Type::Touch:
      if (event.phase == InputEvent::Phase::Down) {
        ui.pointerDown(fingers_.press(event.finger), point);
      } else if (event.phase == InputEvent::Phase::Move) {
        if (auto id = fingers_.find(event.finger)) ui.pointerMove(*id, point);
      } else if (auto id = fingers_.release(event.finger)) {
        ui.pointerUp(*id, point);
      }
      return;
    case InputEvent::Type::PadButton: {
      ControlBindings& controls = world.input().controls();
      if (event.down && controls.offerPad(event.pad)) return;
      if (MenuFocus::menusActive(world) && menuPadButton(world, event.pad, event.down)) return;
      if (std::optional<PadButton> button = controls.gamePad(event.pad))
        pressPadButton(world, *button, event.down, event.player);
      return;
    }
    case InputEvent::Type::PadStick:
      padStick(world, event.player, event.stick);
      return;
    case InputEvent::Type::PadGone:
      padStick(world, event.player, glm::vec2(0.0f));
      return;
    case InputEvent::Type::FocusLost:
      // A window that loses focus gets no key-up events: let go of everything. A game in play
      // pauses, so nothing is lost while the player is away.
      world.input().releaseAll();
      for (int held : {kKeyboardPointer, kGamepadPointer, kGamepadPointer + 1}) ui.release(held);
      clickFirst(world, {UiAction::Pause});
      if (mouseHeld_) {
        ui.pointerUp(0, point);
        mouseHeld_ = false;
      }
      return;
    case InputEvent::Type::Background:
      // The fingers' ends may never come (or come after this and find nothing): let go of what
      // they hold, away from every control so nothing is clicked, or a held FIRE streams on and
      // the stick stays pushed when the player is back.
      for (int id : fingers_.releaseAll()) ui.pointerUp(id, kOffEverything);
      if (mouseHeld_) ui.pointerUp(0, kOffEverything);
      mouseHeld_ = false;
      tappedEscape_ = pauseForBackground(world);
      return;
    case InputEvent::Type::FocusGained:
    case InputEvent::Type::Close:
      return;
  }
}

// Escape has to stay down through one whole world frame for the game to read it. Letting go before
// the frame would lose the pause, and not letting go would leave the key held.
void InputFeed::afterWorld(World& world) {
  if (tappedEscape_) world.input().setKey(Key::Escape, false);
  tappedEscape_ = false;
}
