#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RunSkyshell.h"
#include "TestWorld.h"
#include "app/core/Dump.h"
#include "app/core/Replay.h"
#include "app/core/ReplayPlayback.h"
#include "app/core/ReplayStore.h"
#include "app/core/Session.h"
#include "names/Actions.h"
#include "scenes/Scenes.h"

namespace fs = std::filesystem;

namespace {

// A replay holding one of every kind of input, pointers that move by a little and by a lot, a new
// axis name after an old one, and deltas that repeat and change.
Replay everyKindOfInput() {
  Replay replay;
  replay.gameVersion = SKYSHELL_VERSION;
  replay.build = BuildKind::Desktop;
  replay.seed = 77;
  replay.start.scene = "Main";
  replay.start.sceneIndex = 1;
  replay.start.random = {1, 2, 3, 0xffffffffffffffffull};
  replay.start.clock = {12.5, 13.25, 700, 0.0f};
  replay.start.input.keys.assign(static_cast<std::size_t>(Key::Count), 0);
  replay.start.input.keys[static_cast<std::size_t>(Key::W)] = 1;
  replay.start.input.mouse = {0, 1, 0};
  replay.start.input.typed.assign(static_cast<std::size_t>(Key::Count), 0);
  replay.start.input.typed[static_cast<std::size_t>(Key::Z)] = 1;
  replay.start.input.analog = {{"Horizontal", -0.5f}};
  replay.start.input.smoothed = {{"Horizontal", -0.25f}, {"Vertical", 1.0f}};
  replay.start.canvasSize = {2400.0f, 1080.0f};
  replay.start.insets = EventSystem::ScreenInsets{0.056f, 0.0f, 0.0f, 0.054f};
  replay.start.settings = {{"combatHighScore", 41}, {"musicVolume", 0.75f}};
  replay.start.controls = {{"keyBoost", 44}};
  replay.claim = {5, 9, 0x0123456789abcdefull};
  replay.tuning = {{"combat", "[EnemySpawner1]\nspawnRate = 3.5\n"}, {"craft", ""}};
  using K = FedInput::Kind;
  FedInput axis = FedInput::of(K::Axis, false, 0, 0.3f), other = FedInput::of(K::Axis, false, 0, -1.0f);
  axis.axis = "Horizontal";
  other.axis = "Vertical";
  FedInput insets = FedInput::of(K::ScreenInsets, false, 0, 0.05f, 0.0f);
  insets.z = 0.01f;
  insets.w = 0.02f;
  replay.frames = {
      {1.0f / 60, {FedInput::of(K::Key, true, static_cast<int>(Key::Space)), axis}},
      {1.0f / 60, {}},
      {0.05f,
       {FedInput::of(K::PointerDown, true, 7, 960.0f, 540.0f),
        FedInput::of(K::PointerMove, true, 7, 960.5f, 541.0f),
        FedInput::of(K::PointerMove, true, -3, -1e9f, 3.0e-7f), other, axis}},
      {0.05f,
       {FedInput::of(K::Click, false, 123456), FedInput::of(K::MouseButton, true, 2),
        FedInput::of(K::ScreenAspect, false, 0, 2.1f), FedInput::of(K::ReleaseAll)}},
      {1.0f / 60,
       {FedInput::of(K::PointerUp, false, 7, 0.0f, 0.0f), FedInput::of(K::Key, false, 1),
        FedInput::of(K::Typed, true, static_cast<int>(Key::Q)), insets}},
  };
  return replay;
}

bool sameInput(const FedInput& a, const FedInput& b) {
  return a.kind == b.kind && a.down == b.down && a.code == b.code && a.axis == b.axis && a.x == b.x &&
         a.y == b.y && a.z == b.z && a.w == b.w;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A touch game from the menu: into combat, steer and fire, pause and restart, play on, then
// leave for the menu and start a race. Two combat games and a race from one run.
std::string touchSessionScript() {
  return "0.5 click playButton\n"
         "2.5 click combatButton\n"
         "4.0 drag androidJoystick 90 30\n"
         "5.0 pointer down 3 1700 200\n"
         "6.0 pointer up 3 1700 200\n"
         "8.0 drag androidJoystick -70 10\n"
         "12.0 click pauseButton\n"
         "12.5 click restartButton\n"
         "15.0 drag androidJoystick 40 -20\n"
         "20.0 click pauseButton\n"
         "20.5 click exitToMenuButton\n"
         "21.0 click exitYesButton\n"
         "24.0 click playButton\n"
         "26.0 click raceButton\n"
         "30.0 drag androidJoystick -90 0\n"
         "40.0 pointer up 100 0 0\n";
}

}  // namespace

TEST(ReplayFile, EveryKindOfInputComesBackAsItWasRecorded) {
  const Replay replay = everyKindOfInput();
  const Replay back = decodeReplay(encodeReplay(replay));
  EXPECT_EQ(back.gameVersion, replay.gameVersion);
  EXPECT_EQ(back.build, replay.build);
  EXPECT_EQ(back.seed, replay.seed);
  EXPECT_EQ(back.start.scene, "Main");
  EXPECT_EQ(back.start.random, replay.start.random);
  EXPECT_EQ(back.start.clock.time, 12.5);
  EXPECT_EQ(back.start.clock.frames, 700u);
  EXPECT_EQ(back.start.clock.timeScale, 0.0f);
  EXPECT_EQ(back.start.input.keys, replay.start.input.keys);
  EXPECT_EQ(back.start.input.mouse, replay.start.input.mouse);
  EXPECT_EQ(back.start.input.typed, replay.start.input.typed);
  EXPECT_EQ(back.start.input.analog, replay.start.input.analog);
  EXPECT_EQ(back.start.input.smoothed, replay.start.input.smoothed);
  EXPECT_EQ(back.start.canvasSize, replay.start.canvasSize);
  EXPECT_EQ(back.start.insets, replay.start.insets);
  EXPECT_EQ(back.start.settings, replay.start.settings);
  EXPECT_EQ(back.start.controls, replay.start.controls);
  EXPECT_EQ(back.claim.stateHash, replay.claim.stateHash);
  EXPECT_EQ(back.tuning, replay.tuning);
  EXPECT_EQ(back.claim.score, 9);
  ASSERT_EQ(back.frames.size(), replay.frames.size());
  for (std::size_t f = 0; f < replay.frames.size(); ++f) {
    EXPECT_EQ(back.frames[f].delta, replay.frames[f].delta) << f;
    ASSERT_EQ(back.frames[f].inputs.size(), replay.frames[f].inputs.size()) << f;
    for (std::size_t i = 0; i < replay.frames[f].inputs.size(); ++i)
      EXPECT_TRUE(sameInput(back.frames[f].inputs[i], replay.frames[f].inputs[i])) << f << ", " << i;
  }
}

// The settings keep the chosen keys by name; a recording keeps them by number, as it always has,
// and plays back with the same keys.
TEST(ReplayFile, ChosenKeysAreRecordedByNumber) {
  TestWorld t;
  World& world = t.world();
  world.input().controls() = gameControls();
  ASSERT_TRUE(world.input().controls().bindKey(Control::Fire, Key::J));
  world.input().controls().write(world.settings());
  world.settings().setInt("combatHighScore", 3);
  const ReplayStart start = captureStart(world, SceneEntry{1, "Test", {}});
  EXPECT_EQ(start.settings.at("bindFireKey"), SettingsValue{static_cast<int>(Key::J)});
  EXPECT_EQ(start.settings.at("combatHighScore"), SettingsValue{3});
  EXPECT_EQ(start.controls.at("bindFireKey"), SettingsValue{static_cast<int>(Key::J)});
  Replay replay = everyKindOfInput();
  replay.start.settings = start.settings;
  replay.start.controls = start.controls;
  const Replay back = decodeReplay(encodeReplay(replay));
  TestWorld other;
  restoreStart(other.world(), back.start);
  EXPECT_EQ(other.world().input().controls().key(Control::Fire), Key::J);
}

TEST(ReplayFile, EveryCutAndEveryFlippedByteIsRefused) {
  const std::string bytes = encodeReplay(everyKindOfInput());
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_THROW(decodeReplay(bytes.substr(0, size)), ReplayError) << "cut to " << size;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_THROW(decodeReplay(damaged), ReplayError) << "byte " << at;
  }
  EXPECT_THROW(decodeReplay(bytes + "x"), ReplayError);
  try {
    decodeReplay("PK\x03\x04 not ours");
  } catch (const ReplayError& error) {
    EXPECT_STREQ(error.what(), "not a replay file");
  }
}

// What differs between a replay's tuning and the run's is named by value, never by layout.
TEST(ReplayFile, OtherTuningIsNamedByItsFirstDifferingValue) {
  const std::vector<std::pair<std::string, std::string>> recorded = {
      {"combat", "[[spawners]]\nspawnRate = 2.0\n[[spawners]]\nspawnRate = 3.0\n"},
      {"craft", "[missiles]\nfireRate = 0.25\ncolour = [1, 0.5, 0]\n"}};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> here;
    std::string says;
  };
  const Case cases[] = {
      {"reworded",
       {{"craft", "# kept\n[missiles]\ncolour = [ 1, 0.5, 0 ]\nfireRate = 0.25\n"},
        {"combat", "[[spawners]]\nspawnRate = 2.0 # first\n\n[[spawners]]\nspawnRate = 3.0\n"}},
       ""},
      {"changed",
       {recorded[0], {"craft", "[missiles]\nfireRate = 0.5\ncolour = [1, 0.5, 1]\n"}},
       "craft.toml: missiles.colour[2] is 0 in the replay, 1 here (and 1 more)"},
      {"second row",
       {{"combat", "[[spawners]]\nspawnRate = 2.0\n[[spawners]]\nspawnRate = 4\n"}, recorded[1]},
       "combat.toml: spawners[1].spawnRate is 3.0 in the replay, 4 here"},
      {"key gone",
       {recorded[0], {"craft", "[missiles]\nfireRate = 0.25\n"}},
       "craft.toml: missiles.colour[0] is 1 in the replay, not here (and 2 more)"},
      {"key new",
       {recorded[0], {"craft", recorded[1].second + "holdFire = true\n"}},
       "craft.toml: missiles.holdFire is not in the replay, true here"},
      {"file gone", {recorded[1]}, "combat.toml is in the replay, not here"},
      {"file new", {recorded[0], recorded[1], {"race", "a = 1\n"}}, "race.toml is not in the replay"},
  };
  Replay replay;
  replay.tuning = recorded;
  for (const Case& c : cases) EXPECT_EQ(tuningMismatch(replay, *Tuning::fromTexts(c.here)), c.says) << c.name;
  replay.tuning.clear();
  EXPECT_EQ(tuningMismatch(replay, *Tuning::fromTexts({})), "") << "an older replay keeps no tuning";
}

// The program records a run and plays it back to the same end, whatever --dt the replay is given
// (the deltas are in the file); --verify agrees; a recording at another frame rate does too.
TEST(ReplayProgram, RecordedRunsPlayBackToTheSameScoreAndHash) {
  TempDir dir;
  struct Case {
    const char* args;
  };
  const Case cases[] = {
      {"--scene 1 --seed 4 --autopilot --frames 1500"},
      {"--build desktop --scene 2 --seed 8 --autopilot --frames 1200 --dt 0.031"},
      {"--input script.txt --frames 1500 --dt 0.02"},
  };
  write(dir.path("script.txt"), touchSessionScript());
  for (const Case& c : cases) {
    const std::string args = std::string(c.args);
    ProgramResult live = runSkyshell("--headless " + args + " --record '" + dir.path("run.skyreplay") +
                                         "' --dump '" + dir.path("live.json") + "'",
                                     "-C '" + dir.dir() + "'");
    ASSERT_EQ(live.code, 0) << live.err;
    const nlohmann::json dump = nlohmann::json::parse(read(dir.path("live.json")));
    const std::string expected = "score " + std::to_string(dump["score"].get<int>()) + "\nstateHash " +
                                 dump["stateHash"].get<std::string>() + "\n";
    ProgramResult replayed = runSkyshell("--headless --dt 0.1 --replay '" + dir.path("run.skyreplay") + "'");
    EXPECT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.out, expected) << args;
    ProgramResult verified = runSkyshell("--headless --verify '" + dir.path("run.skyreplay") + "'");
    EXPECT_EQ(verified.code, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("verified: the replay plays to the end it claims"), std::string::npos)
        << verified.out;
  }
}

// A game replays on the tuning values it was played with, whatever files the replay run is given,
// and says so when they differ; a score is verified only on the files it is checked against.
// Comments and layout are not values: a folder that differs only in them verifies.
TEST(ReplayProgram, AReplayKeepsTheTuningItWasPlayedWith) {
  TempDir dir;
  fs::create_directories(dir.path("other"));
  fs::create_directories(dir.path("reworded"));
  for (const auto& file : fs::directory_iterator(std::string(SKYSHELL_SOURCE_DIR) + "/data")) {
    const std::string name = file.path().filename().string();
    std::string text = read(file.path().string());
    write(dir.path("reworded/" + name), "# said another way\n\n" + text);
    if (name == "combat.toml") {
      const auto at = text.find("spawnRate = 2.0");
      ASSERT_NE(at, std::string::npos);
      text.replace(at, 15, "spawnRate = 0.5");
    }
    write(dir.path("other/" + name), text);
  }
  ASSERT_EQ(runSkyshell("--headless --scene 1 --seed 6 --autopilot --frames 2400 --record '" + dir.path("r") +
                        "' --dump '" + dir.path("live.json") + "'")
                .code,
            0);
  const nlohmann::json live = nlohmann::json::parse(read(dir.path("live.json")));
  ProgramResult other = runSkyshell("--headless --scene 1 --seed 6 --autopilot --frames 2400 --tuning '" +
                                    dir.path("other") + "' --dump '" + dir.path("other.json") + "'");
  ASSERT_EQ(other.code, 0) << other.err;
  EXPECT_NE(nlohmann::json::parse(read(dir.path("other.json")))["stateHash"], live["stateHash"])
      << "the changed value changes the game";
  ProgramResult replayed =
      runSkyshell("--headless --replay '" + dir.path("r") + "' --tuning '" + dir.path("other") + "'");
  EXPECT_EQ(replayed.out, "score " + std::to_string(live["score"].get<int>()) + "\nstateHash " +
                              live["stateHash"].get<std::string>() + "\n");
  const std::string named = "combat.toml: spawners[0].spawnRate is 2.0 in the replay, 0.5 here";
  EXPECT_NE(replayed.err.find("was played on other tuning than '" + dir.path("other") + "' holds: " + named),
            std::string::npos)
      << replayed.err;

  ProgramResult refused =
      runSkyshell("--headless --verify '" + dir.path("r") + "' --tuning '" + dir.path("other") + "'");
  EXPECT_EQ(refused.code, 2) << refused.out;
  EXPECT_NE(refused.err.find(named + "; it is not verified against these files"), std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.out, "");
  for (const std::string& folder : {std::string(SKYSHELL_SOURCE_DIR) + "/data", dir.path("reworded")}) {
    ProgramResult verified =
        runSkyshell("--headless --verify '" + dir.path("r") + "' --tuning '" + folder + "'");
    EXPECT_EQ(verified.code, 0) << folder << ": " << verified.err;
    EXPECT_NE(verified.out.find("tuning the same as '" + folder + "'"), std::string::npos) << verified.out;
  }
}

// Replays of the formats before the insets and the tuning were kept still play and verify.
TEST(ReplayProgram, OlderReplaysStillPlay) {
  TempDir dir;
  ASSERT_EQ(
      runSkyshell("--headless --scene 2 --seed 3 --autopilot --frames 600 --record '" + dir.path("r") + "'")
          .code,
      0);
  const Replay recorded = decodeReplay(read(dir.path("r")));
  ASSERT_FALSE(recorded.start.insets) << "a headless run has no device to say";
  // The older formats, made from this one: format 2 had no insets byte in the start, format 1 no
  // tuning section either (an empty one is a single count byte of 0). Each is found as the first
  // byte that changes when there is something to keep.
  auto firstChange = [](Replay without, auto add) {
    const std::string bare = encodeReplay(without);
    add(without);
    const std::string with = encodeReplay(without);
    return static_cast<std::size_t>(std::mismatch(bare.begin(), bare.end(), with.begin()).first -
                                    bare.begin());
  };
  auto addInsets = [](Replay& r) { r.start.insets = EventSystem::ScreenInsets{0.1f, 0.0f, 0.0f, 0.0f}; };
  auto addTuning = [](Replay& r) { r.tuning = {{"x", ""}}; };
  auto older = [&](const Replay& replay, char format, std::vector<std::size_t> dropped) {
    std::string bytes = encodeReplay(replay);
    bytes.resize(bytes.size() - 8);
    std::sort(dropped.rbegin(), dropped.rend());
    for (std::size_t at : dropped) {
      EXPECT_EQ(bytes[at], 0);
      bytes.erase(at, 1);
    }
    EXPECT_EQ(bytes[15], 3);
    bytes[15] = format;
    std::uint64_t sum = 0xcbf29ce484222325ull;
    for (char c : bytes) sum = (sum ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));
    return bytes;
  };
  Replay untuned = recorded;
  untuned.tuning.clear();
  struct Case {
    const char* name;
    std::string bytes;
    const char* tuning;
  };
  const Case cases[] = {
      {"format 2", older(recorded, 2, {firstChange(recorded, addInsets)}), "tuning the same as"},
      {"format 1", older(untuned, 1, {firstChange(untuned, addInsets), firstChange(untuned, addTuning)}),
       "tuning not kept in this older replay"},
  };
  for (const Case& c : cases) {
    write(dir.path("old"), c.bytes);
    ProgramResult verified = runSkyshell("--headless --verify '" + dir.path("old") + "'");
    EXPECT_EQ(verified.code, 0) << c.name << ": " << verified.err;
    EXPECT_NE(verified.out.find("verified: the replay plays to the end it claims"), std::string::npos)
        << c.name << ": " << verified.out;
    EXPECT_NE(verified.out.find(c.tuning), std::string::npos) << c.name << ": " << verified.out;
  }
  write(dir.path("future"), older(recorded, 9, {}));
  ProgramResult future = runSkyshell("--headless --replay '" + dir.path("future") + "'");
  EXPECT_EQ(future.code, 2);
  EXPECT_NE(future.err.find("the replay is of format 9; this game reads formats 1 to 3"), std::string::npos)
      << future.err;
}

// A replay that cannot be played says why, exits 2 and leaves no trace: no settings, no dump.
TEST(ReplayProgram, DamagedCutShortOrForeignReplaysAreRefused) {
  TempDir dir;
  ASSERT_EQ(
      runSkyshell("--headless --scene 2 --autopilot --frames 300 --record '" + dir.path("good") + "'").code,
      0);
  const std::string good = read(dir.path("good"));
  Replay foreign = decodeReplay(good);
  // The last release's games play out otherwise here, so its replays are the ones to refuse.
  foreign.gameVersion = "0.1.0";
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x01;
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"cut", good.substr(0, good.size() - 9), "damaged or cut short"},
      {"flipped", flipped, "damaged or cut short"},
      {"empty", "", "not a replay file"},
      {"last release", encodeReplay(foreign),
       "recorded by game version 0.1.0; this is version " SKYSHELL_VERSION " and plays only its own replays"},
  };
  for (const Case& c : cases) {
    TempDir home;
    write(dir.path(c.name), c.bytes);
    for (const char* verb : {"--replay", "--verify"}) {
      ProgramResult result = runSkyshell(std::string("--headless ") + verb + " '" + dir.path(c.name) +
                                             "' --dump '" + home.path("dump.json") + "'",
                                         "HOME='" + home.dir() + "' XDG_DATA_HOME=");
      EXPECT_EQ(result.code, 2) << c.name;
      EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
      EXPECT_TRUE(fs::is_empty(home.dir())) << c.name << " left something behind";
    }
  }
  ProgramResult folder = runSkyshell("--headless --replay '" + dir.dir() + "'");
  EXPECT_EQ(folder.code, 2);
  EXPECT_EQ(runSkyshell("--headless --replay '" + dir.path("good") + "' --autopilot").code, 2);
}

// A recording that cannot be put where it was asked (a folder is there) is an error, as an
// unwritable dump is, and leaves no half file behind.
TEST(ReplayProgram, ARecordingThatCannotBeSavedFailsTheRun) {
  TempDir dir;
  fs::create_directory(dir.path("taken"));
  const ProgramResult result =
      runSkyshell("--headless --scene 1 --frames 60 --record '" + dir.path("taken") + "'");
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.err.find("cannot write the replay to '" + dir.path("taken") + "'"), std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::is_directory(dir.path("taken")));
  EXPECT_FALSE(fs::exists(dir.path("taken.part")));
}

// A game the store cannot save is not counted as kept: it says so, and no game already kept
// (the last ones or the best) is dropped to make room for it.
TEST(ReplayStore, AGameThatCannotBeSavedIsNotKept) {
  Replay game = everyKindOfInput();
  game.start.sceneIndex = 1;
  struct Case {
    const char* blocked;  // a folder standing where the store would write
    const char* says;
  };
  char next[64];
  std::snprintf(next, sizeof next, "game-%08zu-%s.skyreplay", kGamesKept, game.mode().c_str());
  const Case cases[] = {
      {next, "cannot keep the game in"},
      {nullptr, "cannot keep the best game in"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string folder = dir.path("replays");
    fs::create_directories(folder);
    std::vector<std::string> before;
    for (std::size_t i = 0; i < kGamesKept; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "game-%08zu-%s.skyreplay", i, game.mode().c_str());
      before.push_back((fs::path(folder) / name).string());
      write(before.back(), "kept " + std::to_string(i));
    }
    const std::string best = (fs::path(folder) / ("best-" + game.mode() + ".skyreplay")).string();
    fs::create_directory(c.blocked ? (fs::path(folder) / c.blocked).string() : best);
    std::string problem;
    EXPECT_FALSE(keepGame(folder, game, problem)) << c.says;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    const std::vector<std::string> after = keptGames(folder);
    if (c.blocked) {
      EXPECT_EQ(after, before) << "an old game was dropped for one that was not kept";
    }
    for (std::size_t i = 1; i < kGamesKept; ++i) EXPECT_TRUE(fs::exists(before[i])) << before[i];
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  }
}

// Only a race of this build flies as the ghost: anything else is refused before the run starts
// (a combat game would otherwise be played through in the race's first frame and left standing),
// and a refused ghost brought in later leaves the race's ghost as it was.
TEST(ReplayProgram, OnlyARaceOfThisBuildIsTakenAsTheGhost) {
  TempDir dir;
  struct Recording {
    const char* name;
    const char* run;
    const char* says;  // empty: a ghost to race
  };
  const Recording recordings[] = {
      {"race", "--build touch --scene 2 --autopilot --frames 300", ""},
      {"combat", "--build touch --scene 1 --autopilot --frames 300", "it is a combat replay, not a race"},
      {"desktop", "--build desktop --scene 2 --frames 60", "it was recorded in the desktop build"},
      {"home", "--build touch --frames 60", "it starts in '"},
  };
  for (const Recording& r : recordings)
    ASSERT_EQ(runSkyshell(std::string("--headless ") + r.run + " --record '" + dir.path(r.name) + "'").code,
              0);
  for (const Recording& r : recordings) {
    const ProgramResult result =
        runSkyshell("--headless --build touch --scene 2 --frames 30 --ghost '" + dir.path(r.name) + "'");
    EXPECT_EQ(result.code, *r.says ? 2 : 0) << r.name << ": " << result.err;
    if (*r.says) {
      EXPECT_NE(result.err.find("cannot be the race's ghost: " + std::string(r.says)), std::string::npos)
          << result.err;
    }
  }

  Options options;
  options.build = BuildKind::Touch;
  options.scene = "2";
  options.ghostPath = dir.path("race");
  Session session(options);
  std::string problem;
  EXPECT_FALSE(session.raceAgainst(dir.path("combat"), problem));
  EXPECT_NE(problem.find("combat replay"), std::string::npos) << problem;
  ASSERT_TRUE(session.world().loadSceneNow(2));
  session.frame(1.0f / 60);
  ASSERT_NE(session.ghostWorld(), nullptr);
  EXPECT_EQ(session.ghostWorld()->activeSceneIndex(), 2);
}

// The window keeps each game of a run from the moment its scene loaded: each one replays on its
// own, in a fresh world, to the score and hash it ended with; the best of each mode is kept too.
TEST(ReplayStore, EachGameOfARunReplaysOnItsOwnToItsEnd) {
  TempDir dir;
  write(dir.path("script.txt"), touchSessionScript());
  Options options;
  options.headless = false;  // as the window runs: it keeps its games
  options.settingsPath = dir.path("settings.toml");
  options.inputPath = dir.path("script.txt");
  options.dt = 1.0f / 50.0f;
  {
    Session session(options);
    while (session.unscaledTime() < 42.0) session.frame(options.dt);
    ASSERT_TRUE(session.finish());
  }
  const std::vector<std::string> games = keptGames(dir.path("replays"));
  ASSERT_EQ(games.size(), 3u);
  EXPECT_NE(games[0].find("-combat."), std::string::npos);
  EXPECT_NE(games[1].find("-combat."), std::string::npos);
  EXPECT_NE(games[2].find("-race."), std::string::npos);
  for (const std::string& path : games) {
    const Replay game = loadReplay(path);
    EXPECT_GT(game.start.clock.frames, 0u) << "starts in the middle of the run";
    ReplayPlayback playback(game, sceneList(game.build));
    while (playback.playFrame()) {
    }
    EXPECT_EQ(playback.finalStateHash(), game.claim.stateHash) << path;
    EXPECT_EQ(playback.finalScore(), game.claim.score) << path;
  }
  EXPECT_TRUE(bestGamePath(dir.path("replays"), "combat"));
  EXPECT_TRUE(bestGamePath(dir.path("replays"), "race"));
}

// Jumping back re-simulates from the start: the game at a frame is the same however it was reached.
TEST(ReplayPlaybackJumps, AFrameReachedByJumpingIsTheFrameReachedByPlaying) {
  TempDir dir;
  ASSERT_EQ(
      runSkyshell("--headless --scene 1 --seed 3 --autopilot --frames 900 --record '" + dir.path("r") + "'")
          .code,
      0);
  const Replay replay = loadReplay(dir.path("r"));
  ReplayPlayback straight(replay, sceneList(replay.build));
  std::uint64_t at600 = 0;
  while (straight.playFrame())
    if (straight.framesPlayed() == 600) at600 = stateHash(straight.world());
  ReplayPlayback jumping(replay, sceneList(replay.build));
  jumping.jumpTo(800);
  while (jumping.jumping()) jumping.advance(0.016f);
  EXPECT_EQ(jumping.framesPlayed(), 800u);
  jumping.jumpTo(600);
  while (jumping.jumping()) jumping.advance(0.016f);
  EXPECT_EQ(jumping.framesPlayed(), 600u);
  EXPECT_EQ(stateHash(jumping.world()), at600);
  // At 4x a second of real time plays four seconds of the recording.
  jumping.speed = 4.0f;
  jumping.advance(1.0f);
  EXPECT_NEAR(jumping.secondsPlayed(), 600 / 60.0 + 4.0, 1.0 / 60.0 + 1e-9);
}
