/*
 * Turns SDL events into the engine's input: keys and pad axes go to the world's input, while the
 * left mouse button, touches and some pad buttons go to its event system as pointers or clicks in
 * canvas coordinates. handle takes one event at a time and remembers what is held, so that pointer
 * downs and ups stay paired. update polls the stick of the opened pad and plays rumble on it. Both
 * share the one open pad, which is found on a device-added event and searched for again when it is
 * removed.
 */
#include "app/window/InputMapper.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

std::optional<Key> keyFromSdl(SDL_Keycode key) {
  // Works by offset, so Key must list A to Z, Num0 to Num9 and F1 to F12 unbroken and in this
  // order: SDLK_c is 2 past SDLK_a and gives Key::A + 2.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_COMMA:
      return Key::Comma;
    case SDLK_BACKQUOTE:
      return Key::BackQuote;
    default:
      return std::nullopt;
  }
}

// Sint16 reaches one step further down than up: -32768 / 32767 falls just below -1, and the clamp
// brings it back.
float stickValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// A finger already held keeps its id. Otherwise the ids in use are scanned from 1: with fingers on
// 1 and 2, lifting the first frees 1, and the next finger gets 1 while the other stays 2.
int FingerIds::press(SDL_FingerID finger) {
  if (auto known = find(finger)) return *known;
  int id = 1;
  while (std::any_of(ids_.begin(), ids_.end(), [&](auto& entry) { return entry.second == id; })) ++id;
  ids_[finger] = id;
  return id;
}

std::optional<int> FingerIds::find(SDL_FingerID finger) const {
  auto found = ids_.find(finger);
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

// The id is looked up before the erase because the caller still needs it for the pointer-up. An
// unknown finger gives nullopt and erases nothing.
std::optional<int> FingerIds::release(SDL_FingerID finger) {
  auto id = find(finger);
  ids_.erase(finger);
  return id;
}

std::optional<PadButton> padButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    default:
      return std::nullopt;
  }
}

namespace {

glm::vec2 centreOf(const SceneObject& widget) {
  auto rect = widget.getComponent<RectTransform>();
  return rect ? rect->canvasRect().centre() : glm::vec2(0.0f);
}

// Clicks the first widget on screen marked with one of these actions; false when none is.
bool clickFirst(World& world, std::initializer_list<UiAction> actions) {
  // The order of the list decides, not the place on screen, and one call clicks at most one
  // widget.
  for (UiAction action : actions)
    if (Ref<SceneObject> widget = world.ui().findBound(action)) {
      world.ui().click(*widget);
      return true;
    }
  return false;
}

}  // namespace

// A is a held pointer on the fire widget, so it needs both down and up; the other buttons are
// single clicks made on the way down.
void pressPadButton(World& world, PadButton button, bool down) {
  EventSystem& ui = world.ui();
  switch (button) {
    case PadButton::A:
      // Held like a finger on the fire button, so the mini-gun streams while A is down.
      if (Ref<SceneObject> fire = ui.findBound(UiAction::Fire)) {
        if (down)
          ui.pointerDown(kGamepadPointer, centreOf(*fire));
        else
          ui.pointerUp(kGamepadPointer, centreOf(*fire));
      } else {
        world.input().setKey(Key::Space, down);
      }
      return;
    case PadButton::B:
      // A release goes to the key even if the press clicked a widget, so a key set down while no
      // widget was shown is still let go if one has appeared since. X and Start work the same way.
      if (!(down && clickFirst(world, {UiAction::Boost}))) world.input().setKey(Key::LeftShift, down);
      return;
    case PadButton::X:
      if (!(down && clickFirst(world, {UiAction::Flip}))) world.input().setKey(Key::F, down);
      return;
    case PadButton::Start:
      if (!(down && clickFirst(world, {UiAction::Pause, UiAction::Resume})))
        world.input().setKey(Key::Escape, down);
      return;
  }
}

InputMapper::~InputMapper() {
  if (pad_) SDL_GameControllerClose(pad_);
}

void InputMapper::openFirstGamepad() {
  if (pad_) return;
  // A pad that fails to open leaves pad_ null, and the search goes on to the next device.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i) && (pad_ = SDL_GameControllerOpen(i))) return;
  }
}

void InputMapper::handle(const SDL_Event& event, World& world, const CanvasMapping& mapping) {
  EventSystem& ui = world.ui();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a key held down counts as one press.
      if (event.key.repeat) return;
      if (auto key = keyFromSdl(event.key.keysym.sym)) world.input().setKey(*key, event.type == SDL_KEYDOWN);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as fingers; SDL's copies of them as mouse clicks are dropped.
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Left is 0, right is 1 and any other button 2. Only the left one goes on to act as a UI
      // pointer.
      int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                   : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                             : 2;
      world.input().setMouseButton(button, down);
      if (event.button.button != SDL_BUTTON_LEFT) return;
      glm::vec2 point =
          mapping.toCanvas({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      // mouseHeld_ lets through one up for each down. After a focus loss has already released the
      // pointer, a late button-up sends nothing more.
      if (down && !mouseHeld_) {
        ui.pointerDown(0, point);
        mouseHeld_ = true;
      } else if (!down && mouseHeld_) {
        ui.pointerUp(0, point);
        mouseHeld_ = false;
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) return;
      ui.pointerMove(
          0, mapping.toCanvas({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse of the check above: finger events that SDL makes from the mouse are dropped,
      // or a click would arrive twice.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      // SDL gives finger positions as fractions of the window, so they are scaled first: 0.5
      // across a width of 1280 is 640.
      glm::vec2 point =
          mapping.toCanvas({event.tfinger.x * mapping.screenWidth, event.tfinger.y * mapping.screenHeight});
      if (event.type == SDL_FINGERDOWN) {
        ui.pointerDown(fingers_.press(event.tfinger.fingerId), point);
      } else if (event.type == SDL_FINGERMOTION) {
        // Moves and lifts of a finger with no recorded press are ignored.
        if (auto id = fingers_.find(event.tfinger.fingerId)) ui.pointerMove(*id, point);
      } else if (auto id = fingers_.release(event.tfinger.fingerId)) {
        ui.pointerUp(*id, point);
      }
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Events name a pad by instance id, not by the device index used to open it, so the open
      // pad's id is fetched to compare.
      if (!pad_ || event.cbutton.which != SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_))) return;
      if (auto button = padButtonFromSdl(event.cbutton.button))
        pressPadButton(world, *button, event.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    case SDL_CONTROLLERDEVICEADDED:
      openFirstGamepad();
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && event.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_))) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        // Without a pad update returns early, so a stick held over at unplugging would keep
        // steering if the axes were not zeroed here. The last values are reset with them, so the
        // next pad's first deflection counts as a change.
        world.input().setAnalogAxis("Horizontal", 0.0f);
        world.input().setAnalogAxis("Vertical", 0.0f);
        lastHorizontal_ = lastVertical_ = 0.0f;
        openFirstGamepad();
      }
      return;
    case SDL_WINDOWEVENT:
      // A window that loses focus gets no key-up events: let go of everything.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        world.input().releaseAll();
        if (mouseHeld_) {
          int x = 0, y = 0;
          // The focus event carries no position, so the pointer is lifted where the mouse is now.
          SDL_GetMouseState(&x, &y);
          ui.pointerUp(0, mapping.toCanvas({static_cast<float>(x), static_cast<float>(y)}));
          mouseHeld_ = false;
        }
      }
      return;
    default:
      return;
  }
}

void InputMapper::update(World& world) {
  // Taken before the pad check; below it, vibrations would stay untaken until a pad was opened.
  unsigned vibrations = world.device().takeNewVibrations();
  if (!pad_) return;
  float horizontal = stickValue(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
  // SDL's stick is positive downward; the game's "Vertical" is positive upward.
  float vertical = -stickValue(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
  // Only changes are sent, so a resting pad does not override an input script's axes.
  if (horizontal != lastHorizontal_) world.input().setAnalogAxis("Horizontal", horizontal);
  if (vertical != lastVertical_) world.input().setAnalogAxis("Vertical", vertical);
  lastHorizontal_ = horizontal;
  lastVertical_ = vertical;
  // One rumble of 250 ms, however many vibrations came in since the last frame.
  if (vibrations > 0) SDL_GameControllerRumble(pad_, 0xA000, 0xFFFF, 250);
}
