#pragma once
// Cameras, lights, audio sources and the device, as the behaviours see them. The window front
// end draws and plays them; headless runs only keep their state.

#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/Ui.h"

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};  // normalised screen rectangle
  Colour background{0.02f, 0.03f, 0.08f, 1.0f};
  int depth = 0;  // cameras draw in increasing depth
};

class Light : public Component {
 public:
  enum class Type { Directional, Point };
  Type type = Type::Point;
  Colour colour{};
  float intensity = 1.0f;
  float range = 10.0f;
};

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnCreate = true;
  // Heard from where its object is; false plays it straight on (music).
  bool inWorld = true;
  // Seconds it takes to fade in when it starts and out when it goes (music between scenes).
  float fadeSeconds = 0.0f;

  void play();
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Bumped by every play(), so the mixer can restart a source.
  unsigned playCount() const { return playCount_; }

 private:
  friend class World;
  bool playing_ = false;
  unsigned playCount_ = 0;
};

// What the window draws for an object: a procedural mesh by name, tinted. Known meshes:
// "planet", "craft", "enemy", "missile", "bullet", "explosion", "firework", "boostItem",
// "healthItem", "target", "zone", "indicator", "buildingShort", "buildingTall", "buildingMid",
// "disaster1", "disaster2", "disaster3", "propeller", "wing", "tail", "turntable", "cube", "sphere",
// "marker". Unknown names draw as a small cube.
class MeshRenderer : public Component {
 public:
  std::string mesh = "cube";
  Colour colour{};
  float emissive = 0.0f;  // 0: lit by the sun and lights; 1: glows on its own
};

// Phone vibration (gamepad rumble in window builds, counted headless), and what the device the
// game runs on offers, as the front end finds it: headless runs are a desktop with keys.
class Device {
 public:
  // A touch screen and no keyboard seen yet: the menus leave out what only keys, a mouse or a
  // window can use. The first key the player presses shows it all.
  bool touchOnly() const { return touchScreen_ && !keyboardSeen_; }
  void setTouchScreen(bool touchScreen) { touchScreen_ = touchScreen; }
  void noteKeyboard() { keyboardSeen_ = true; }
  bool keyboardSeen() const { return keyboardSeen_; }
  // Whether the game may offer to quit (a browser page has nothing to quit to).
  bool quitOffered() const { return quitOffered_; }
  void setQuitOffered(bool offered) { quitOffered_ = offered; }

  // Whether the platform can list every kept game beside the game (the browser's page can); the
  // high-scores board then offers it, and a press asks the front end to show it.
  bool replayListOffered() const { return replayListOffered_; }
  void setReplayListOffered(bool offered) { replayListOffered_ = offered; }
  void askForReplayList() { replayListAsked_ = true; }
  bool takeReplayListRequest() { return std::exchange(replayListAsked_, false); }

  void vibrate() { ++vibrations_; }
  unsigned vibrations() const { return vibrations_; }
  // Taken by the front end each frame.
  unsigned takeNewVibrations() {
    unsigned fresh = vibrations_ - reported_;
    reported_ = vibrations_;
    return fresh;
  }

 private:
  unsigned vibrations_ = 0;
  unsigned reported_ = 0;
  bool touchScreen_ = false;
  bool keyboardSeen_ = false;
  bool quitOffered_ = true;
  bool replayListOffered_ = false;
  bool replayListAsked_ = false;
};
