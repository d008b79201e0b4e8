/*
 * Turns the program's arguments into an Options value, or into a one-line message when one of them
 * is bad. Two static tables tie each spelling to its effect: one holds setters that check a value
 * and store it, the other points at bool members that take no value. parseOptions walks argv
 * against both tables and stops at the first error. optionNames lists the tables' keys, while
 * usageText is written by hand and has to be kept in step with them. settleBuild and
 * usesScratchSettings draw conclusions from a parsed Options; settleBuild may change the build, so
 * it belongs before code that relies on that field.
 */
#include "app/core/Options.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "engine/Files.h"
#include "scenes/Scenes.h"

namespace {

// Accepts decimal digits and nothing else. from_chars stops at the first other character, so "12x"
// fails the end test, and a number past 64 bits comes back as an error. On "12x" out has already
// been set to 12, so callers must not use it after false.
bool parseUnsigned(const std::string& text, std::uint64_t& out) {
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// Leaves out untouched unless the whole text is a usable number. strtod also understands "inf" and
// "nan", which the finite test refuses, and a value such as 1e-50 is positive as a double but
// becomes 0 as a float, so the converted value is tested too.
bool parsePositiveSeconds(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an older ERANGE would
  // otherwise be taken for this call's.
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  // Within float range: a larger value would become infinity and stop the clock.
  if (!std::isfinite(value) || value <= 0.0 || value > FLT_MAX || static_cast<float>(value) <= 0.0f)
    return false;
  out = static_cast<float>(value);
  return true;
}

using ValueSetter = std::function<std::string(Options&, const std::string&)>;  // error or empty

// Built once, on the first call. A setter returns an empty string for success and the message to
// print otherwise. It may have changed the Options before it fails, which does no harm because
// parseOptions then returns the message instead of the Options.
const std::map<std::string, ValueSetter>& valueOptions() {
  static const std::map<std::string, ValueSetter> options = {
      {"--build",
       [](Options& o, const std::string& v) -> std::string {
         auto build = buildFromName(v);
         if (!build) return "--build takes touch or desktop, not '" + clipped(v) + "'";
         o.build = *build;
         // Remembers that the choice was explicit, so that settleBuild does not replace it.
         o.buildNamed = true;
         return {};
       }},
      {"--scene",
       [](Options& o, const std::string& v) -> std::string {
         // Only emptiness is checked here. The name can't be looked up yet, because a later
         // --build or settleBuild may still change which scenes apply.
         if (v.empty()) return "--scene takes a scene name or build index";
         o.scene = v;
         return {};
       }},
      {"--frames",
       [](Options& o, const std::string& v) -> std::string {
         // Parsed into a local because o.frames is an optional. A given 0 is stored and stays
         // distinct from no --frames at all.
         std::uint64_t n = 0;
         if (!parseUnsigned(v, n)) return "--frames takes a whole number of frames, not '" + clipped(v) + "'";
         o.frames = n;
         return {};
       }},
      {"--dt",
       [](Options& o, const std::string& v) -> std::string {
         if (!parsePositiveSeconds(v, o.dt))
           return "--dt takes a positive number of seconds within float range, not '" + clipped(v) + "'";
         return {};
       }},
      {"--seed",
       [](Options& o, const std::string& v) -> std::string {
         if (!parseUnsigned(v, o.seed)) return "--seed takes a whole number, not '" + clipped(v) + "'";
         return {};
       }},
      {"--settings",
       [](Options& o, const std::string& v) {
         // Stores the path and tests it in one expression; the other path options do the same. An
         // empty path, as from "--settings=", is an error because an empty member already means
         // that the option was not given.
         return (o.settingsPath = v).empty() ? "--settings takes a file path" : "";
       }},
      {"--tuning",
       [](Options& o, const std::string& v) {
         return (o.tuningPath = v).empty() ? "--tuning takes a folder of tuning files" : "";
       }},
      {"--input",
       [](Options& o, const std::string& v) {
         return (o.inputPath = v).empty() ? "--input takes a file path" : "";
       }},
      {"--dump",
       [](Options& o, const std::string& v) {
         return (o.dumpPath = v).empty() ? "--dump takes a file path" : "";
       }},
      {"--size",
       [](Options& o, const std::string& v) -> std::string {
         std::uint64_t width = 0, height = 0;
         // Splits at the first lower-case x: "1280x720" gives 1280 and 720, while "1280x720x2"
         // leaves "720x2" for the height, which parseUnsigned refuses.
         const auto x = v.find('x');
         // The npos test has to come first: npos + 1 wraps to 0, so without an x the second half
         // would be the whole text again.
         const bool sized = x != std::string::npos && parseUnsigned(v.substr(0, x), width) &&
                            parseUnsigned(v.substr(x + 1), height);
         if (!sized || width < 160 || height < 160 || width > 8192 || height > 8192)
           return "--size takes WIDTHxHEIGHT in pixels, each from 160 to 8192, not '" + clipped(v) + "'";
         // The range test above keeps both numbers within int, so the casts lose nothing.
         o.windowWidth = static_cast<int>(width);
         o.windowHeight = static_cast<int>(height);
         return {};
       }},
      {"--record",
       [](Options& o, const std::string& v) {
         return (o.recordPath = v).empty() ? "--record takes a file path" : "";
       }},
      {"--replay",
       [](Options& o, const std::string& v) {
         return (o.replayPath = v).empty() ? "--replay takes a file path" : "";
       }},
      {"--verify",
       [](Options& o, const std::string& v) {
         return (o.verifyPath = v).empty() ? "--verify takes a file path" : "";
       }},
      {"--ghost",
       [](Options& o, const std::string& v) {
         return (o.ghostPath = v).empty() ? "--ghost takes a file path" : "";
       }},
      {"--log-hash",
       [](Options& o, const std::string& v) -> std::string {
         // 0 is refused because logHash uses it for "no hash lines".
         if (!parseUnsigned(v, o.logHash) || o.logHash == 0)
           return "--log-hash takes a whole number of frames above 0, not '" + clipped(v) + "'";
         return {};
       }},
      {"--screenshot",
       [](Options& o, const std::string& v) {
         return (o.screenshotPath = v).empty() ? "--screenshot takes a file path" : "";
       }},
  };
  return options;
}

// Maps a flag to the member it sets, so parseOptions can handle all flags with one assignment. Two
// spellings may share a member, as --help and -h do.
const std::map<std::string, bool Options::*>& flagOptions() {
  static const std::map<std::string, bool Options::*> flags = {
      {"--headless", &Options::headless}, {"--log", &Options::log}, {"--autopilot", &Options::autopilot},
      {"--help", &Options::help},         {"-h", &Options::help},   {"--version", &Options::version},
  };
  return flags;
}

}  // namespace

// Expects the result of parseOptions, as it reads both buildNamed and scene. The device picks the
// build first and the scene can then overrule it: on a touch device, a scene found only in the
// desktop list switches to Desktop. A scene in both lists or in neither leaves the device's choice
// alone.
void settleBuild(Options& options, bool desktopDevice) {
  if (options.buildNamed) return;
  options.build = desktopDevice ? BuildKind::Desktop : BuildKind::Touch;
  // Compares by exact name, so a typed build index such as "2" does not count as a match unless a
  // scene has that very name.
  auto hasScene = [&](BuildKind build) {
    for (const SceneEntry& entry : sceneList(build))
      if (entry.name == options.scene) return true;
    return false;
  };
  const BuildKind other = options.build == BuildKind::Touch ? BuildKind::Desktop : BuildKind::Touch;
  if (!options.scene.empty() && !hasScene(options.build) && hasScene(other)) options.build = other;
}

bool usesScratchSettings(const Options& options) {
  // A named file wins over all the conditions below, so this test must stay first.
  if (!options.settingsPath.empty()) return false;
  return options.headless || options.autopilot || !options.inputPath.empty() || !options.replayPath.empty() ||
         !options.verifyPath.empty();
}

// When an option is repeated, the last value stands, since each setter overwrites the member.
// Index 0 is the program's own name and is skipped.
std::variant<Options, std::string> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg;
    // An optional, so that "--scene=" (a value that is empty) can be told from "--scene" (a value
    // still to come).
    std::optional<std::string> inlineValue;
    // Splits at the first '=', so "--input=a=b" gives the name --input and the value "a=b". Names
    // with a single dash are not split: "-h=1" is looked up whole and ends as an unknown option.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }

    if (auto flag = flagOptions().find(name); flag != flagOptions().end()) {
      // "--log=" is refused as well, because the optional then holds an empty value.
      if (inlineValue) return name + " takes no value";
      options.*(flag->second) = true;
      continue;
    }
    auto option = valueOptions().find(name);
    if (option == valueOptions().end()) {
      if (arg.rfind("-", 0) == 0) return "unknown option '" + clipped(arg) + "' (see --help)";
      return "unexpected argument '" + clipped(arg) + "' (see --help)";
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else {
      if (i + 1 >= argc) return name + " needs a value (see --help)";
      // Takes the next argument as it stands, even with a leading dash, and moves i past it. So
      // "--seed -5" fails in the setter with the message for --seed and not as an unknown option
      // -5.
      value = argv[++i];
    }
    if (std::string error = option->second(options, value); !error.empty()) return error;
  }
  return options;
}

// Each table comes out in byte order, value options before flags. '-' sorts before 'h', so "-h"
// ends the list.
std::vector<std::string> optionNames() {
  std::vector<std::string> names;
  for (const auto& [name, set] : valueOptions()) names.push_back(name);
  for (const auto& [name, flag] : flagOptions()) names.push_back(name);
  return names;
}

// The defaults named here, such as 1/60 for --dt and 1 for --seed, repeat the initial values in
// Options and must change along with them.
std::string usageText() {
  return "usage: skyshell [options]\n"
         "\n"
         "  --build touch|desktop  which build's scenes (default: desktop in a window, touch on a\n"
         "                         touch screen and headless; a scene only one build has picks it)\n"
         "  --scene NAME|INDEX     first scene (default build index 0)\n"
         "  --headless             no window and no audio device\n"
         "  --frames N             stop after N frames\n"
         "  --dt S                 fixed frame delta of headless runs in seconds (default 1/60)\n"
         "  --seed N               random seed (default 1)\n"
         "  --settings PATH        the settings file (default: ~/.config/skyshell/settings.toml)\n"
         "  --tuning DIR           the folder of tuning files (default: the installed data folder)\n"
         "  --input FILE           an input script, fed frame by frame\n"
         "  --dump FILE            at exit, write a JSON snapshot of the scene\n"
         "  --log                  write the game's log lines to standard output\n"
         "  --screenshot FILE      window builds: save the last frame as PNG\n"
         "  --size WxH             window builds: the window's size in pixels (default: as left)\n"
         "  --autopilot            a simple pilot flies the craft\n"
         "  --record FILE          record the run as a replay file\n"
         "  --replay FILE          play a replay back (headless: print its final score and state hash)\n"
         "  --verify FILE          re-simulate a replay; print its score, length and whether they match\n"
         "  --ghost FILE           in the race, fly against the craft of this race replay (window\n"
         "                         builds; without it, against the best race kept)\n"
         "  --log-hash N           every N frames, print the frame and the game's state hash\n"
         "  --help, -h, --version\n"
         "\n"
         "Keys in a window: F11 fullscreen or a window, F3 the frame-time overlay, F12 a screenshot\n"
         "(where it went is shown on screen), F5 the tuning files read again and the scene restarted\n"
         "with their values (bad files keep the old values and say why on standard error).\n"
         "\n"
         "Files (in $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_STATE_HOME where they are set):\n"
         "  ~/.config/skyshell/settings.toml     settings, key bindings and high scores\n"
         "  ~/.local/share/skyshell/replays/     the games the window keeps\n"
         "  ~/.local/state/skyshell/crash-*.log  what a crash left (else on standard error)\n"
         "  ~/Pictures (XDG_PICTURES_DIR)        F12 screenshots\n"
         "  /usr/share/skyshell/data/*.toml      the tuning files (--tuning DIR for another copy)\n"
         "Runs with --headless, --autopilot, --input, --replay or --verify keep their settings in memory\n"
         "unless --settings names a file.\n"
         "\n"
         "A headless run without --frames stops at the end of its input script, or when the game quits.\n"
         "\n"
         "Input script: one event a line, TIME ACTION ARGS; TIME is in seconds of unscaled time since\n"
         "the start and the event is fed at the start of the first frame at or after it; '#' starts a "
         "comment.\n"
         "  key down|up KEY             KEY as A, Space, Escape, Return, Up, LeftShift, F1, 0...\n"
         "  axis NAME VALUE             hold Horizontal, Vertical, Horizontal1 or Horizontal2 at VALUE in "
         "[-1, 1]\n"
         "  pointer down|move|up ID X Y  a pointer in canvas coordinates (1920x1080, origin bottom left)\n"
         "  click OBJECTNAME            press and release at the centre of that active widget\n"
         "  drag OBJECTNAME DX DY       press at its centre, move by DX DY and hold; pointers of drags are\n"
         "                              numbered from 100 in order of first drag, a later drag of the same\n"
         "                              object moves the held pointer, 'pointer up 100 X Y' releases it\n"
         "\n"
         "Ctrl+C, SIGTERM and SIGHUP end the run as a normal exit does, with the settings saved.\n"
         "Exit codes: 0 normal exit, 1 run failure (the settings, the dump or the replay could not be\n"
         "saved, or --verify found a replay that does not end as it claims), 2 bad arguments, unknown\n"
         "scene, bad input script, bad tuning file, a --settings path that is no file, or a replay that\n"
         "is damaged, cut short or of another game version.\n";
}

std::string versionText() { return std::string("skyshell ") + SKYSHELL_VERSION; }
