/*
 * Saves the back buffer as PNG files, either to the check's fixed path or under a fresh
 * time-stamped name for the player. beforePresent() must run after drawing and before the buffers
 * are swapped, while the picture can still be read back. atEnd() covers a check that has had no
 * picture by then.
 */
#include "app/frontend/Screenshots.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/frontend/Platform.h"
#include "app/render/Screenshot.h"

void Screenshots::beforePresent(bool lastFrame) {
  if (lastFrame && !checkPath_.empty()) saveCheckPicture();
  if (asked_) savePlayerPicture();
}

void Screenshots::atEnd(const std::function<void()>& draw) {
  if (taken_ || checkPath_.empty()) return;
  draw();
  saveCheckPicture();
}

void Screenshots::saveCheckPicture() {
  glm::ivec2 size = platform_.framebufferSize();
  std::string error;
  if (!savePng(readBackBuffer(size.x, size.y), checkPath_, error)) {
    std::cerr << "skyshell: " << error << std::endl;
    failed_ = true;
  }
  // Set even when saving failed, so atEnd does not try again; failed_ carries the result.
  taken_ = true;
}

void Screenshots::savePlayerPicture() {
  namespace fs = std::filesystem;
  // Cleared first, so a failed save is not repeated every frame.
  asked_ = false;
  if (folder_.empty()) {
    if (tell_) tell_("no screenshot: there is no home folder to save it in");
    return;
  }
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  fs::path folder = folder_;
  // Taking an error code keeps a folder that cannot be made from throwing here.
  std::error_code made;
  fs::create_directories(folder, made);
  glm::ivec2 size = platform_.framebufferSize();
  const Screenshot shot = readBackBuffer(size.x, size.y);
  std::string error;
  // Starts true to enter the loop; afterwards it goes on only while the name tried was in use. A
  // second picture in the same second gets "-2".
  bool taken = true;
  // The next name that nothing holds yet, not even a link: never written through one.
  for (int n = 1; taken && n < 1000; ++n) {
    fs::path file =
        folder / ("skyshell-" + std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
    if (savePngAsNewFile(shot, file.string(), error, taken)) {
      std::cerr << "skyshell: screenshot saved to " << file.string() << std::endl;
      if (tell_) tell_("screenshot saved to " + file.string());
      return;
    }
  }
  std::cerr << "skyshell: no screenshot: " << error << std::endl;
  if (tell_) tell_("no screenshot: " + error);
}
