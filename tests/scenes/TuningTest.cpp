// The tuning files: the shipped ones are sound, a changed value changes the game, a bad value is
// named by file, line and field, and a reload keeps the old values when the new ones are bad.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/Session.h"
#include "combat/EnemySpawner.h"
#include "engine/Tuning.h"
#include "scenes/TuningCheck.h"
#include "support/RunSkyshell.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// Reads the file in one go through its stream buffer, line ends as the stream gives them. A path
// that cannot be opened yields an empty string, not an error.
std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped files as texts, by name.
std::vector<std::pair<std::string, std::string>> shippedTexts() {
  std::vector<std::pair<std::string, std::string>> files;
  // The directory comes in no fixed order, so callers look a file up by its name and never by
  // position. The name is the stem: combat.toml is listed as "combat".
  for (const fs::directory_entry& entry : fs::directory_iterator(Tuning::sourceTreeFolder()))
    if (entry.path().extension() == ".toml")
      files.emplace_back(entry.path().stem().string(), readText(entry.path()));
  return files;
}

// Replaces the first `from` in file `name` (which must hold it) and says on which line it was.
int replaceIn(std::vector<std::pair<std::string, std::string>>& files, const std::string& name,
              const std::string& from, const std::string& to) {
  for (auto& [file, text] : files) {
    if (file != name) continue;
    const std::size_t at = text.find(from);
    // Throwing here keeps a test from running on unchanged text after a shipped file has been
    // reworded; the same goes for an unknown file name below.
    if (at == std::string::npos) throw std::runtime_error(name + " has no '" + from + "'");
    text.replace(at, from.size(), to);
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  }
  throw std::runtime_error("no tuning file " + name);
}

// A copy of the shipped files in a folder of its own, one line changed.
struct TuningCopy {
  TempDir dir;
  explicit TuningCopy(const std::string& file, const std::string& from, const std::string& to) {
    auto files = shippedTexts();
    replaceIn(files, file, from, to);
    // Each stream is a temporary that closes at the end of its statement, so the files are fully
    // written before anything loads the folder.
    for (const auto& [name, text] : files) std::ofstream(dir.path(name + ".toml")) << text;
  }
};

// Seconds of touch combat until the first enemy plane is in the scene (or `limit`).
double firstEnemyAfter(const std::string& tuningFolder, double limit) {
  Options options;
  options.headless = true;
  options.scene = "1";
  options.tuningPath = tuningFolder;
  // Declared before the session, so it is destroyed after it and the settings path outlives its
  // user.
  TempDir home;
  options.settingsPath = home.path("settings.toml");
  Session session(options);
  // The loop ends on a plane or on the time limit, so a result below `limit` proves that a plane
  // came. Time is sampled once a frame, which makes the answer up to a thirtieth of a second late.
  while (session.unscaledTime() < limit && session.world().findAllWithTag("Enemy").empty())
    session.frame(1.0f / 30.0f);
  return session.unscaledTime();
}

}  // namespace

TEST(Tuning, TheShippedFilesAreSoundAndEveryKeyIsRead) {
  // All problems are joined into one message, so a failure shows the whole list at once and not
  // just the first.
  std::vector<std::string> problems = tuningProblems(Tuning::load(Tuning::sourceTreeFolder()));
  std::string listed;
  for (const std::string& problem : problems) listed += "\n  " + problem;
  EXPECT_TRUE(problems.empty()) << listed;
}

TEST(Tuning, LaterSessionsInTheFileBringTheFirstPlaneLater) {
  const double shipped = firstEnemyAfter(Tuning::sourceTreeFolder(), 120.0);
  // Both spawners wait 40 s before their first session.
  auto files = shippedTexts();
  TempDir later;
  for (auto& [name, text] : files) {
    if (name == "combat") {
      // Swaps whole lines that begin with the key, whatever value they hold; a line where the key
      // comes after a space or a # is left alone. getline drops the line end, so it is put back.
      std::string changed;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        changed += (line.rfind("timeBetweenSessions", 0) == 0 ? "timeBetweenSessions = 40.0" : line) + "\n";
      text = changed;
    }
    std::ofstream(later.path(name + ".toml")) << text;
  }
  const double delayed = firstEnemyAfter(later.dir(), 120.0);
  EXPECT_LT(shipped, 30.0);
  // The director opens the game 5 s in; the first session begins 40 s after that.
  EXPECT_GE(delayed, 45.0);
  // Below the limit means a plane did arrive late, rather than the wait running out.
  EXPECT_LT(delayed, 120.0);
}

TEST(Tuning, ABadValueIsNamedByFileLineAndField) {
  struct Case {
    std::string file, from, to;
    std::string expected;  // after "data/FILE.toml:LINE: "
  };
  // A trailing # turns the shipped value into a TOML comment: a line "spawnRate = 2" changed with
  // "spawnRate = true #" would read "spawnRate = true #2". No replacement holds a line end, so the
  // line numbers stay as they were. The colour case that stops after 0.2 leaves the rest of its
  // array in place.
  const Case cases[] = {
      {"combat", "timeBetweenSessions = ", "timeBetweenSessions = \"soon\" #",
       "spawners.timeBetweenSessions: expected a number, found text"},
      {"combat", "maxEnemiesPerSession = ", "maxEnemiesPerSession = 2.5 #",
       "spawners.maxEnemiesPerSession: expected a whole number, found a number"},
      {"combat", "maxEnemiesPerSession = ", "maxEnemiesPerSession = -1 #",
       "spawners.maxEnemiesPerSession: -1 is out of range (at least 0)"},
      {"combat", "spawnRate = ", "spawnRat = ", "unknown key 'spawnRat' in [spawners]"},
      {"templates", "colour = [0.4, 1.0, 0.5, 1.0]", "colour = [0.4, 1.0]",
       "Zone.colour: expected a colour [r, g, b] or [r, g, b, a], found an array"},
      {"templates", "colour = [0.9, 0.25, 0.2", "colour = [1.5, 0.25, 0.2",
       "Enemy.colour: 1.5 is out of range (0 to 1)"},
      {"craft", "fireRate = ", "fireRate = true #",
       "missiles.fireRate: expected a number, found true or false"},
  };
  for (const Case& c : cases) {
    // Fresh texts for each case, so one bad value never hides behind another.
    auto files = shippedTexts();
    const int line = replaceIn(files, c.file, c.from, c.to);
    std::vector<std::string> problems = tuningProblems(Tuning::fromTexts(files));
    // Stops the test here on an empty list, since front() below needs an element.
    ASSERT_FALSE(problems.empty()) << c.to;
    EXPECT_EQ(problems.front(), "data/" + c.file + ".toml:" + std::to_string(line) + ": " + c.expected);
  }

  // A value the scene needs and the file lacks, and a file that is no TOML.
  auto files = shippedTexts();
  // Commented out, the key is absent, so the expected message names the file and section but no
  // line.
  replaceIn(files, "templates", "sightRange = ", "# sightRange = ");
  EXPECT_EQ(tuningProblems(Tuning::fromTexts(files)).front(),
            "data/templates.toml: [Enemy] has no key 'sightRange'");
  files = shippedTexts();
  const int line = replaceIn(files, "combat", "[disasters]", "[disasters");
  // Text that does not parse is reported by an exception, not in the list of problems. Only the
  // file and line prefix is compared, which leaves the parser free in its wording.
  try {
    Tuning::fromTexts(files);
    ADD_FAILURE() << "a malformed file was read";
  } catch (const TuningError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("data/combat.toml:" + std::to_string(line) + ": ", 0), 0u)
        << error.what();
  }
}

TEST(Tuning, ABadFileStopsTheProgramAtStartWithExitCodeTwo) {
  TuningCopy bad("combat", "spawnRate = ", "spawnRate = \"fast\" #");
  ProgramResult run = runSkyshell("--headless --frames 5 --tuning '" + bad.dir.dir() + "'");
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("combat.toml:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("spawners.spawnRate: expected a number, found text"), std::string::npos) << run.err;

  // Nothing creates the "none" folder, so this is the missing-folder case; it shares exit code 2
  // with a bad value.
  ProgramResult missing = runSkyshell("--headless --frames 5 --tuning '" + bad.dir.path("none") + "'");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no tuning folder"), std::string::npos) << missing.err;
}

TEST(Tuning, AReloadTakesSoundFilesAndKeepsTheOldValuesOfBadOnes) {
  TempDir dir;
  for (const auto& [name, text] : shippedTexts()) std::ofstream(dir.path(name + ".toml")) << text;
  Options options;
  options.headless = true;
  options.scene = "1";
  options.tuningPath = dir.dir();
  options.settingsPath = dir.path("settings.toml");
  Session session(options);
  // Looks the spawner up anew on each call, because a reload rebuilds the scene and its objects.
  // It reads the live component's field, so it shows what reached the game; -1 means no such
  // spawner was found.
  auto spawnerWait = [&] {
    for (SceneObject* object : session.world().objects())
      if (object->name() == "EnemySpawner1")
        if (Ref<EnemySpawnerAndroid> spawner = object->getComponent<EnemySpawnerAndroid>())
          return spawner->timeBetweenSessions;
    return -1.0f;
  };
  const float shipped = spawnerWait();
  session.frame(1.0f / 60.0f);

  auto files = shippedTexts();
  replaceIn(files, "combat", "timeBetweenSessions = ", "timeBetweenSessions = \"later\" #");
  for (const auto& [name, text] : files) std::ofstream(dir.path(name + ".toml")) << text;
  const std::string refused = session.reloadTuning();
  EXPECT_NE(refused.find("not reloaded"), std::string::npos) << refused;
  EXPECT_NE(refused.find("spawners.timeBetweenSessions"), std::string::npos) << refused;
  // An accepted reload shows only once a frame has ended, so a frame must pass before the old
  // value can be said to have held.
  session.frame(1.0f / 60.0f);
  EXPECT_EQ(spawnerWait(), shipped);

  // Starts from the shipped texts again, so the refused value is gone from the folder once the
  // files are overwritten.
  files = shippedTexts();
  replaceIn(files, "combat", "timeBetweenSessions = ", "timeBetweenSessions = 33.0 #");
  for (const auto& [name, text] : files) std::ofstream(dir.path(name + ".toml")) << text;
  EXPECT_EQ(session.reloadTuning().rfind("tuning reloaded", 0), 0u);
  session.frame(1.0f / 60.0f);  // the scene starts again at the end of the frame
  // 33 is exact in a float, so plain equality is enough.
  EXPECT_EQ(spawnerWait(), 33.0f);
  EXPECT_EQ(session.world().activeSceneIndex(), 1);
}
