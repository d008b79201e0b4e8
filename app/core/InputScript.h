#pragma once
// Scripted input for headless runs and checks: one event a line, "TIME ACTION ARGS", TIME in
// seconds of unscaled time since the start. An event is fed at the start of the first frame at or
// after its time. The whole file is parsed up front, so a bad line stops the run before it starts.
//
//   0.0  key down Space        # held until "key up Space"
//   0.5  axis Horizontal -1    # held until changed
//   1.0  pointer down 1 200 300
//   2.0  click PlayButton      # press and release at the widget's centre
//   3.0  drag Joystick 80 0    # press at the centre, move by (80, 0) and hold

#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/World.h"

struct ScriptEvent {
  enum class Kind { KeyDown, KeyUp, Axis, PointerDown, PointerMove, PointerUp, Click, Drag };
  double time = 0.0;
  Kind kind = Kind::KeyDown;
  int line = 0;
  Key key = Key::None;
  std::string name;  // axis or object name
  float value = 0.0f;
  int pointerId = 0;
  glm::vec2 point{0.0f};  // pointer position, or the drag's offset
};

// One line: "<source>:<line>: <problem>".
class InputScriptError : public std::runtime_error {
 public:
  InputScriptError(const std::string& source, int line, const std::string& problem);
  int line() const { return line_; }

 private:
  int line_;
};

class InputScript {
 public:
  // Drags press pointers numbered from here, in order of the first drag of each object.
  static constexpr int kFirstDragPointer = 100;

  // Throws InputScriptError on the first malformed line.
  static InputScript parse(const std::string& text, const std::string& source = "input script");
  // The latest time an event may have: a day. A script runs until its last event, so a later
  // one would be a run that never ends.
  static constexpr double kLatestEvent = 24.0 * 60.0 * 60.0;
  // Scripts are text a person or a test writes; a larger file is refused.
  static constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;

  // Throws InputScriptError (line 0) when the file cannot be read, is not a regular file (a
  // folder, a FIFO, a device) or is larger than kMaxFileBytes.
  static InputScript load(const std::string& path);

  // Events in the order they are fed (by time; lines of the same time in file order).
  const std::vector<ScriptEvent>& events() const { return events_; }
  bool finished() const { return next_ == events_.size(); }

  // Feeds every event due by this unscaled time to the world's input and user interface.
  // A click or drag of an object that is not there (or is no widget) is skipped with a warning.
  void feedDue(World& world, double unscaledTime, const std::function<void(const std::string&)>& warn);

 private:
  // Each dragged object keeps its pointer id for the whole run.
  struct Drag {
    int pointerId;
    Ref<SceneObject> target{};
    glm::vec2 at{0.0f};
    bool holding = false;
  };
  void feed(World& world, const ScriptEvent& event, const std::function<void(const std::string&)>& warn);
  SceneObject* widget(World& world, const ScriptEvent& event,
                      const std::function<void(const std::string&)>& warn);

  std::string source_;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::map<std::string, Drag> drags_;
  int nextDragPointer_ = kFirstDragPointer;
};
