/*
 * Turns SDL events and controller state into the game's input events. translate() takes one event
 * at a time and also keeps the list of open pads up to date, while sticks() is polled, as stick
 * motion events are not translated. A pad's index in pads_ is its player number and a null entry
 * is a free place, a rule that opening, removal, lookup and rumble all share.
 */
#include "app/desktop/SdlInput.h"

#include <algorithm>

// Reads a key by its label. The arithmetic needs Key's letters, digits and function keys to stay
// consecutive and in SDL's order: SDLK_c is two past SDLK_a, so it gives Key::A + 2.
std::optional<Key> keyFromSdl(SDL_Keycode key) {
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
    case SDLK_PERIOD:
      return Key::Period;
    case SDLK_SLASH:
      return Key::Slash;
    case SDLK_BACKQUOTE:
      return Key::BackQuote;
    default:
      return std::nullopt;
  }
}

// Weighs a key's label against its place, the scancode, which is named after the US layout. The
// place decides when either reading is a movement letter.
std::optional<Key> keyFromSdl(const SDL_Keysym& key) {
  auto letterAt = [](SDL_Scancode code) -> std::optional<Key> {
    if (code < SDL_SCANCODE_A || code > SDL_SCANCODE_Z) return std::nullopt;
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  };
  // An empty optional equals no key, so a key without a reading is not movement.
  auto movement = [](std::optional<Key> k) {
    return k == Key::W || k == Key::A || k == Key::S || k == Key::D;
  };
  std::optional<Key> labelled = keyFromSdl(key.sym);
  std::optional<Key> placed = letterAt(key.scancode);
  // On AZERTY the key where W sits is labelled Z: it moves as W; the key labelled W (where Z
  // sits) is Z, so no key moves twice.
  if (movement(placed) || (movement(labelled) && placed)) return placed;
  // Other keys go by label: on AZERTY the key where M sits on a US board is labelled with a comma,
  // and gives Comma.
  return labelled;
}

// Reads letters and digits by place alone, with no exception for movement, and other keys by
// label.
std::optional<Key> placedKeyFromSdl(const SDL_Keysym& key) {
  const SDL_Scancode code = key.scancode;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  // Scancodes run 1 to 9 and then 0, unlike keycodes, so zero needs its own line below.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDL_SCANCODE_1));
  if (code == SDL_SCANCODE_0) return Key::Num0;
  return keyFromSdl(key.sym);
}

// Sint16 reaches one further down than up: -32768 / 32767 is just under -1, and the clamp brings
// it back.
float stickValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

std::optional<PadButton> padButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::Right;
    default:
      return std::nullopt;
  }
}

// A removed pad's entry is already null, so no pad is closed twice.
SdlInput::~SdlInput() {
  for (SDL_GameController* pad : pads_)
    if (pad) SDL_GameControllerClose(pad);
}

bool SdlInput::hasGamepad() const {
  return std::any_of(pads_.begin(), pads_.end(), [](SDL_GameController* pad) { return pad != nullptr; });
}

// Events name a pad by its instance id, which SDL gives anew on each connection, so it cannot
// serve as the player number. Gives -1 for a pad that holds no place.
int SdlInput::playerOf(SDL_JoystickID joystick) const {
  for (int player = 0; player < kPadPlayers; ++player)
    if (pads_[player] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[player])) == joystick)
      return player;
  return -1;
}

// Can be called at any time: pads already open are recognized by instance id and skipped. A new
// pad takes the lowest free place, so if player 0's pad leaves while player 1 stays, the next pad
// becomes player 0. If opening fails, the null result leaves the place free.
void SdlInput::openGamepads() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i) || playerOf(SDL_JoystickGetDeviceInstanceID(i)) >= 0) continue;
    auto free = std::find(pads_.begin(), pads_.end(), nullptr);
    // With all places taken, further pads stay unopened until a removal calls this again.
    if (free == pads_.end()) return;
    *free = SDL_GameControllerOpen(i);
  }
}

// Gives one event or none. `window` is the size that finger positions are scaled to.
std::vector<InputEvent> SdlInput::translate(const SDL_Event& event, glm::vec2 window) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The system's key repeat is dropped, so a held key gives one press.
      if (event.key.repeat) return {};
      // The event carries three readings: the game's key, the key by place and the key by label,
      // the last two falling back to the first. The AZERTY key labelled Z gives W, W and Z.
      if (auto key = keyFromSdl(event.key.keysym))
        return {InputEvent::keyEvent(*key, event.type == SDL_KEYDOWN,
                                     placedKeyFromSdl(event.key.keysym).value_or(*key),
                                     keyFromSdl(event.key.keysym.sym).value_or(*key))};
      return {};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as fingers; SDL's copies of them as mouse clicks are dropped.
      if (event.button.which == SDL_TOUCH_MOUSEID) return {};
      // The middle button and any extra ones share number 2.
      int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                   : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                             : 2;
      return {
          InputEvent::mouseButton(button, event.type == SDL_MOUSEBUTTONDOWN,
                                  {static_cast<float>(event.button.x), static_cast<float>(event.button.y)})};
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return {};
      return {
          InputEvent::mouseMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)})};
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse case: fingers that SDL makes up from the mouse are dropped, as the mouse event
      // itself is translated.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return {};
      const auto phase = event.type == SDL_FINGERDOWN     ? InputEvent::Phase::Down
                         : event.type == SDL_FINGERMOTION ? InputEvent::Phase::Move
                                                          : InputEvent::Phase::Up;
      // SDL gives finger positions as fractions of the window: 0.5 across a width of 1280 is 640.
      return {InputEvent::touch(event.tfinger.fingerId, phase,
                                {event.tfinger.x * window.x, event.tfinger.y * window.y})};
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int player = playerOf(event.cbutton.which);
      if (player < 0) return {};
      if (auto button = padButtonFromSdl(event.cbutton.button))
        return {InputEvent::padButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN, player)};
      return {};
    }
    case SDL_CONTROLLERDEVICEADDED:
      openGamepads();
      return {};
    case SDL_CONTROLLERDEVICEREMOVED: {
      // On removal `which` is the instance id, whereas on arrival it is a device index; that is
      // why arrival rescans the devices instead of looking the pad up.
      const int player = playerOf(event.cdevice.which);
      if (player < 0) return {};
      SDL_GameControllerClose(pads_[player]);
      pads_[player] = nullptr;
      // A pad waiting for a place takes the freed one.
      openGamepads();
      // Names the place that lost its pad, even when a waiting pad has just taken it.
      InputEvent gone = InputEvent::ofType(InputEvent::Type::PadGone);
      gone.player = player;
      return {gone};
    }
    case SDL_QUIT:
      return {InputEvent::ofType(InputEvent::Type::Close)};
    case SDL_WINDOWEVENT:
      // Closing the last window makes SDL send SDL_QUIT as well, so Close can arrive twice.
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return {InputEvent::ofType(InputEvent::Type::Close)};
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        return {InputEvent::ofType(InputEvent::Type::FocusGained)};
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        int x = 0, y = 0;
        // A focus event has no position, so the pointer's is asked for.
        SDL_GetMouseState(&x, &y);
        return {
            InputEvent::ofType(InputEvent::Type::FocusLost, {static_cast<float>(x), static_cast<float>(y)})};
      }
      return {};
    default:
      return {};
  }
}

// Gives a reading for each open pad, resting or not, with no dead zone applied here.
std::vector<InputEvent> SdlInput::sticks() const {
  std::vector<InputEvent> readings;
  for (int player = 0; player < kPadPlayers; ++player) {
    SDL_GameController* pad = pads_[player];
    if (!pad) continue;
    // SDL's stick is positive downward; the game's "Vertical" is positive upward.
    readings.push_back(
        InputEvent::padStick({stickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                              -stickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY))},
                             player));
  }
  return readings;
}

// The low-frequency motor runs at 40960 of 65535, about 62 percent, and the high-frequency one at
// full strength, for 250 milliseconds. SDL's result is ignored, so a pad that cannot rumble is
// passed over.
void SdlInput::rumble() {
  for (SDL_GameController* pad : pads_)
    if (pad) SDL_GameControllerRumble(pad, 0xA000, 0xFFFF, 250);
}
