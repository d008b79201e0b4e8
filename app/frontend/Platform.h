#pragma once
// What the front end needs from the platform it runs on (an SDL2 window on desktop, a canvas
// in the browser): the screen's size, a steady clock, the events that came in, showing the
// picture, the sound device, vibration and fullscreen.

#include <glm/glm.hpp>

// The build of a platform that runs the game on one thread (the browser's) sets
// SKYSHELL_ONE_THREAD=1: the front end then starts no thread of its own (font and meshes made in
// init, sound clips made at once, sound fed once a frame).
#ifndef SKYSHELL_ONE_THREAD
#define SKYSHELL_ONE_THREAD 0
#endif
#include <optional>

class AudioMixer;
struct InputEvent;

class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void event(const InputEvent& event) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // The window in points (what pointer events measure) and its framebuffer in pixels.
  virtual glm::vec2 windowSize() const = 0;
  virtual glm::ivec2 framebufferSize() const = 0;
  virtual double nowMilliseconds() const = 0;
  // Hands the events that arrived since the last call to the sink.
  virtual void pumpEvents(InputSink& sink) = 0;
  virtual void present() = 0;
  // A frame left undrawn (a still screen): the last picture stays, and the platform waits about
  // as long as showing one would (a browser's animation frames wait by themselves).
  virtual void skipFrame() {}
  // Starts the sound device pulling from the mixer; false (silent) when there is none.
  virtual bool openAudio(AudioMixer& mixer) = 0;
  virtual bool audioOpen() const = 0;
  // Stops the sound device: the mixer is not asked for samples once this returns.
  virtual void closeAudio() {}
  // Once a frame after the world's: platforms that are fed sound rather than asked for it.
  virtual void feedAudio(AudioMixer&) {}
  // One of the game's vibrations: gamepad rumble, or the phone's vibration.
  virtual void vibrate() = 0;
  virtual void toggleFullscreen() = 0;
  // The settings page's choices, asked for only when the stored choice changes (so a platform
  // that can only toggle may toggle); a platform without vsync control ignores it.
  virtual void setFullscreen(bool) { toggleFullscreen(); }
  virtual void setVsync(bool) {}
  // Whether the screen takes touch, where the platform can tell (a browser can); none: the
  // touch build is taken for a phone's.
  virtual std::optional<bool> touchScreen() const { return std::nullopt; }
  // The edges the device keeps for itself (notch, rounded corners, home bar), in points: left,
  // right, top, bottom. None where the platform cannot tell; the HUD then keeps its own margin.
  virtual std::optional<glm::vec4> screenInsets() const { return std::nullopt; }
  // A window can be closed by the game; a browser page cannot.
  virtual bool canQuit() const { return true; }
  // The page beside the game lists every kept game (to watch, race, download, or open a file).
  virtual bool offersReplayList() const { return false; }
  virtual void showReplayList() {}
};
