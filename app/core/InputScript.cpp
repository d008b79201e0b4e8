/*
 * Reads timed input lines into events and plays them into a world. Parsing checks the whole text,
 * then sorts the events by time; loading does the same after a size-limited file read. From then
 * on each feedDue call moves a cursor over the events now due and hands them one by one to the
 * world's input or user interface. The cursor never goes back, and drags keep their pointers in a
 * map between events, so one script object serves one run.
 */
#include "app/core/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/Files.h"

namespace {

// Times within this of a frame's start count as due: sums of float deltas drift a little.
constexpr double kTimeTolerance = 1e-6;

const char* const kAxisNames[] = {"Horizontal", "Vertical", "Horizontal1", "Horizontal2"};

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The end check refuses trailing text such as "1.5s", and the finite check refuses "inf" and
// "nan", which strtod itself accepts. On failure `out` keeps its old value.
bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// At most nine digits: 999999999 fits a 32-bit int, so stoi cannot throw here. Signs are refused
// with the other non-digits.
bool parsePointerId(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = std::stoi(text);
  return true;
}

// Joins the words from `from` up to but not including `to`. The line was split at white space, so
// a run of blanks inside an object name comes back as one space.
std::string joinWords(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string joined;
  for (std::size_t i = from; i < to; ++i) joined += (i > from ? " " : "") + words[i];
  return joined;
}

std::string formatTime(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

}  // namespace

InputScriptError::InputScriptError(const std::string& source, int line, const std::string& problem)
    : std::runtime_error(line > 0 ? source + ":" + std::to_string(line) + ": " + problem
                                  : source + ": " + problem),
      line_(line) {}

InputScript InputScript::parse(const std::string& text, const std::string& source) {
  InputScript script;
  script.source_ = source;
  std::istringstream in(text);
  std::string raw;
  for (int lineNumber = 1; std::getline(in, raw); ++lineNumber) {
    // It always throws, and the code below leans on that: once a check has passed, the words it
    // covers can be indexed.
    auto fail = [&](const std::string& problem) { throw InputScriptError(source, lineNumber, problem); };
    // Without a '#' find gives npos and the whole line is kept. The cut comes before the split, so
    // a name cannot contain '#'.
    std::vector<std::string> w = splitWords(raw.substr(0, raw.find('#')));
    if (w.empty()) continue;

    ScriptEvent event;
    event.line = lineNumber;
    if (!parseNumber(w[0], event.time) || event.time < 0.0 || event.time > kLatestEvent)
      fail("'" + clipped(w[0]) + "' is not a time in seconds (0 to " + formatTime(kLatestEvent) + ")");
    if (w.size() < 2) fail("missing action after the time");
    const std::string& action = w[1];
    auto expectWords = [&](std::size_t count, const char* form) {
      if (w.size() != count) fail(std::string("expected '") + form + "'");
    };
    // Parses as double and narrows to float, so the axis range is checked on the rounded value:
    // 1.00000001 becomes 1 and passes.
    auto number = [&](std::size_t index, const char* what) {
      double value = 0.0;
      if (!parseNumber(w[index], value)) fail("'" + clipped(w[index]) + "' is not a number (" + what + ")");
      return static_cast<float>(value);
    };

    if (action == "key") {
      // The word count has to be checked before w[2] and w[3] are read.
      expectWords(4, "TIME key down|up KEY");
      if (w[2] != "down" && w[2] != "up") fail("key takes down or up, not '" + clipped(w[2]) + "'");
      auto key = keyFromName(w[3]);
      if (!key) fail("unknown key '" + clipped(w[3]) + "'");
      event.kind = w[2] == "down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
      event.key = *key;
    } else if (action == "axis") {
      expectWords(4, "TIME axis NAME VALUE");
      if (std::find(std::begin(kAxisNames), std::end(kAxisNames), w[2]) == std::end(kAxisNames))
        fail("unknown axis '" + clipped(w[2]) + "' (Horizontal, Vertical, Horizontal1, Horizontal2)");
      event.kind = ScriptEvent::Kind::Axis;
      event.name = w[2];
      event.value = number(3, "the axis value");
      if (event.value < -1.0f || event.value > 1.0f)
        fail("axis value " + clipped(w[3]) + " is outside [-1, 1]");
    } else if (action == "pointer") {
      expectWords(6, "TIME pointer down|move|up ID X Y");
      if (w[2] == "down")
        event.kind = ScriptEvent::Kind::PointerDown;
      else if (w[2] == "move")
        event.kind = ScriptEvent::Kind::PointerMove;
      else if (w[2] == "up")
        event.kind = ScriptEvent::Kind::PointerUp;
      else
        fail("pointer takes down, move or up, not '" + clipped(w[2]) + "'");
      if (!parsePointerId(w[3], event.pointerId))
        fail("'" + clipped(w[3]) + "' is not a pointer id (0, 1, 2...)");
      // Braces evaluate from left to right, so when both coordinates are bad the message names x.
      event.point = {number(4, "x"), number(5, "y")};
    } else if (action == "click") {
      if (w.size() < 3) fail("expected 'TIME click OBJECTNAME'");
      event.kind = ScriptEvent::Kind::Click;
      event.name = joinWords(w, 2, w.size());
    } else if (action == "drag") {
      if (w.size() < 5) fail("expected 'TIME drag OBJECTNAME DX DY'");
      event.kind = ScriptEvent::Kind::Drag;
      // The last two words are the offset and what stands before them is the name, which may have
      // spaces: "3.0 drag Left Stick 80 0" has six words, so words 2 and 3 give "Left Stick" and
      // the offset is (80, 0).
      event.name = joinWords(w, 2, w.size() - 2);
      event.point = {number(w.size() - 2, "dx"), number(w.size() - 1, "dy")};
    } else {
      fail("unknown action '" + clipped(action) + "' (key, axis, pointer, click, drag)");
    }
    script.events_.push_back(std::move(event));
  }
  // The sort must be stable: a press and a release written for the same time would otherwise be
  // free to swap, leaving the key or pointer held.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return script;
}

InputScript InputScript::load(const std::string& path) {
  FileText file = readRegularFile(path, kMaxFileBytes);
  if (!file.read())
    throw InputScriptError(clipped(path), 0,
                           "cannot read the input script (" + file.problem(kMaxFileBytes) + ")");
  return parse(file.text, path);
}

// One call catches up on everything due, so after a long frame several events go in back to back.
// With the tolerance an event at 0.3 is already due at 0.2999995. The cursor moves on before the
// event is fed, so an event is not fed twice even if feeding it throws.
void InputScript::feedDue(World& world, double unscaledTime,
                          const std::function<void(const std::string&)>& warn) {
  while (next_ < events_.size() && events_[next_].time <= unscaledTime + kTimeTolerance)
    feed(world, events_[next_++], warn);
}

// Looks the name up afresh for each event, since a scene change can replace the object. A null
// result means the event is to be skipped; a non-null one has a RectTransform, which the drag code
// relies on without testing again.
SceneObject* InputScript::widget(World& world, const ScriptEvent& event,
                                 const std::function<void(const std::string&)>& warn) {
  const char* verb = event.kind == ScriptEvent::Kind::Click ? "click" : "drag";
  std::string where = source_ + ":" + std::to_string(event.line) + ": ";
  Ref<SceneObject> found = world.find(event.name);
  if (!found) {
    if (warn)
      warn(where + "no active object '" + clipped(event.name) + "' to " + verb + " at " +
           formatTime(event.time) + " s; skipped");
    return nullptr;
  }
  if (!found->getComponent<RectTransform>()) {
    if (warn)
      warn(where + "'" + clipped(event.name) + "' is not a widget (no rectangle) to " + verb + "; skipped");
    return nullptr;
  }
  return found.get();
}

void InputScript::feed(World& world, const ScriptEvent& event,
                       const std::function<void(const std::string&)>& warn) {
  using Kind = ScriptEvent::Kind;
  switch (event.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      // Named by a US layout's labels: the game reads and the player types the same key.
      world.input().setKey(event.key, event.kind == Kind::KeyDown);
      world.input().setTyped(event.key, event.kind == Kind::KeyDown);
      break;
    case Kind::Axis:
      world.input().setAnalogAxis(event.name, event.value);
      break;
    case Kind::PointerDown:
      world.ui().pointerDown(event.pointerId, event.point);
      break;
    case Kind::PointerMove:
      world.ui().pointerMove(event.pointerId, event.point);
      // A pointer line may use the id of a drag, such as 100 for the first dragged object. The
      // drag's record has to follow, because its last point is where the pointer is later
      // released.
      for (auto& [name, drag] : drags_)
        if (drag.pointerId == event.pointerId) drag.at = event.point;
      break;
    case Kind::PointerUp:
      world.ui().pointerUp(event.pointerId, event.point);
      // Marks the drag as let go, so the next drag of that object presses again instead of moving
      // a pointer that is already up.
      for (auto& [name, drag] : drags_)
        if (drag.pointerId == event.pointerId) drag.holding = false;
      break;
    case Kind::Click:
      if (SceneObject* target = widget(world, event, warn)) world.ui().click(*target);
      break;
    case Kind::Drag: {
      SceneObject* target = widget(world, event, warn);
      if (!target) break;
      glm::vec2 centre = target->getComponent<RectTransform>()->canvasRect().centre();
      // The offset counts from the widget's present centre and does not add up: with the centre at
      // (200, 300), "80 0" leads to (280, 300) and a later "0 0" back to (200, 300).
      glm::vec2 to = centre + event.point;
      // An existing entry is left as it is, and the counter moves only for a new name: the first
      // object gets 100, the second 101, and a repeated drag of the first still uses 100.
      auto [entry, firstDrag] = drags_.try_emplace(event.name, Drag{nextDragPointer_});
      if (firstDrag) ++nextDragPointer_;
      Drag& drag = entry->second;
      if (drag.holding && drag.target.get() == target) {
        // Still holding this widget: move the same pointer to the new offset.
        world.ui().pointerMove(drag.pointerId, to);
      } else {
        // The widget it held is gone (a scene reload): let go there and press the new one.
        if (drag.holding) world.ui().pointerUp(drag.pointerId, drag.at);
        // The press lands on the centre and only then moves, so the widget gets the offset as a
        // movement and not as the place of the press.
        world.ui().pointerDown(drag.pointerId, centre);
        world.ui().pointerMove(drag.pointerId, to);
        drag.target = Ref<SceneObject>(target);
        drag.holding = true;
      }
      // Stored last, because the release above still needs the previous point.
      drag.at = to;
      break;
    }
  }
}
