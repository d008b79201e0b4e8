#pragma once
// The game's log. Lines go to a sink (standard error or output in the program); tests capture them.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Log {
 public:
  void write(const std::string& line);
  void operator()(const std::string& line) { write(line); }

  std::function<void(const std::string&)> sink;
  void setCapture(bool on) { capture_ = on; }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  std::size_t count(const std::string& line) const;
  bool contains(const std::string& line) const { return count(line) > 0; }
  // Lines written since the start.
  std::size_t total() const { return total_; }

 private:
  bool capture_ = false;
  std::vector<std::string> lines_;
  std::size_t total_ = 0;
};
