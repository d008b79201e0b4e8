#pragma once
// Where the window's start goes, from the launch to the first picture on screen: each step marks
// the moment it is done. The launch is SKYSHELL_LAUNCHED_AT when a launcher passes its steady clock
// (nanoseconds, CLOCK_MONOTONIC), else the first mark; SKYSHELL_PROFILE prints the marks at exit.

#include <string>
#include <utility>
#include <vector>

class StartProfile {
 public:
  StartProfile();
  // This step is done now.
  void mark(std::string step);
  // Milliseconds from the launch to each step, in the order marked.
  const std::vector<std::pair<std::string, double>>& marks() const { return marks_; }
  // "window 120.4, renderer 131.0, ..."
  std::string describe() const;

 private:
  double launch_ = -1.0;  // steady milliseconds; < 0 until known
  std::vector<std::pair<std::string, double>> marks_;
};
