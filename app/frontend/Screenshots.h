#pragma once
// The pictures a window run saves: the last frame for --screenshot (a check's picture), and each
// F12 press into the player's screenshot folder. The window's frame tells it when a frame is
// about to be shown and when the run ends; the rest is here.

#include <functional>
#include <string>

class Platform;

class Screenshots {
 public:
  // `checkPath`: where --screenshot saves the last frame; empty when no check asks for one.
  Screenshots(Platform& platform, std::string checkPath)
      : platform_(platform), checkPath_(std::move(checkPath)) {}

  // Where F12 saves the picture (made when first needed); without one F12 does nothing.
  void setFolder(std::string folder) { folder_ = std::move(folder); }
  // Where the player is told what became of an F12 picture.
  void setTeller(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }
  // F12: the next frame shown is saved.
  void ask() { asked_ = true; }
  bool asked() const { return asked_; }
  // The frame in the back buffer is about to be shown: saves what is due.
  void beforePresent(bool lastFrame);
  // The run is over: a check whose window closed before its last frame still gets the picture,
  // drawn by `draw` (the world as it was left).
  void atEnd(const std::function<void()>& draw);
  // A check's picture could not be written (the run's exit code says so).
  bool failed() const { return failed_; }

 private:
  void saveCheckPicture();
  void savePlayerPicture();

  Platform& platform_;
  std::string checkPath_, folder_;
  std::function<void(const std::string&)> tell_;
  bool asked_ = false, taken_ = false, failed_ = false;
};
