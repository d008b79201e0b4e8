/*
 * Exercises headless runs end to end, plus where settings are kept and how the autopilot steers.
 * The session tests fill in options that point into a temporary folder, build a session over two
 * small scenes, run it, then check what it leaves behind: frame counts, the dump, the settings
 * file, standard output or an error message. Scripted clicks reach a button whose callback raises
 * a counter in the settings, so that one number shows both that input arrived and that saving
 * worked. The autopilot tests call the pilot before the frame, so the axis it sets is the one that
 * frame sees.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestWorld.h"
#include "app/core/Dump.h"
#include "app/core/Session.h"
#include "app/core/UserPlaces.h"
#include "pilot/Autopilot.h"

namespace {

// Counts its own frames from 1 and compares for equality, so quit is requested once; the default
// of 0 is never matched.
class QuitAt : public Behaviour {
 public:
  int frame = 0;
  void onFrame() override {
    if (++seen_ == frame) world().quit();
  }

 private:
  int seen_ = 0;
};

class SaysHello : public Behaviour {
 public:
  void onStart() override { world().log().write("hello"); }
};

// "Home" (index 0): a button "Play" counting clicks in the settings and a label showing them.
// "Level" (index 1): quits at its third frame.
std::vector<SceneEntry> testScenes() {
  return {
      {0, "Home",
       [](World& w) {
         SceneObject& canvas = w.createObject("Canvas");
         canvas.addComponent<Canvas>();
         canvas.addComponent<RectTransform>().stretch();
         SceneObject& play = w.createObject("Play", &canvas.transform());
         play.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {200, 100});
         auto& label = play.addComponent<TextLabel>();
         label.text = "Play";
         // The callback runs after this builder has returned, so it holds copied pointers to the
         // world and the label rather than its local references.
         World* world = &w;
         TextLabel* shown = &label;
         play.addComponent<Button>().addOnClick([world, shown] {
           int clicks = world->settings().getInt("clicks") + 1;
           world->settings().setInt("clicks", clicks);
           shown->text = "Clicked " + std::to_string(clicks);
         });
         w.createObject("Greeter").addComponent<SaysHello>();
       }},
      {1, "Level", [](World& w) { w.createObject("Timer").addComponent<QuitAt>().frame = 3; }},
  };
}

// Every instance has its own folder, so a click count saved by one test cannot leak into another.
// Sessions built from the same instance share one settings file.
struct RunFiles {
  TempDir dir;
  Options options;
  RunFiles() {
    options.headless = true;
    options.settingsPath = dir.path("settings.toml");
  }
  std::string write(const std::string& name, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a session opens it.
    std::ofstream(dir.path(name)) << text;
    return dir.path(name);
  }
};

}  // namespace

TEST(Session, HeadlessRunStopsAtTheEndOfTheScriptThenDumpsAndSaves) {
  RunFiles run;
  run.options.inputPath = run.write("script.txt", "0.05 click Play\n0.5 click Play\n");
  run.options.dumpPath = run.dir.path("dump.json");
  run.options.dt = 0.1f;
  Session session(run.options, testScenes());
  EXPECT_EQ(session.world().activeSceneName(), "Home");
  EXPECT_EQ(runHeadless(session), 0);
  // The last click is fed at the frame starting at 0.5 s, the sixth.
  EXPECT_EQ(session.framesRun(), 6u);
  // Six steps of 0.1f do not add up to exactly 0.6, hence the tolerance.
  EXPECT_NEAR(session.unscaledTime(), 0.6, 1e-5);

  std::ifstream dumpFile(run.options.dumpPath);
  nlohmann::json dump = nlohmann::json::parse(dumpFile);
  EXPECT_EQ(dump["frame"], 6);
  EXPECT_EQ(dump["texts"][0]["text"], "Clicked 2");

  // A second store reads the file from disk while the session is still alive, so the count must
  // have been written during the run, not by the session's destructor.
  SettingsStore reread(run.options.settingsPath);
  EXPECT_EQ(reread.getInt("clicks"), 2);
}

TEST(Session, FramesLimitTheRunWhateverTheScript) {
  RunFiles run;
  run.options.inputPath = run.write("script.txt", "0 click Play\n100 click Play\n");
  run.options.frames = 4;
  Session session(run.options, testScenes());
  EXPECT_EQ(runHeadless(session), 0);
  EXPECT_EQ(session.framesRun(), 4u);
  EXPECT_FALSE(session.scriptFinished());
  EXPECT_EQ(session.settings().getInt("clicks"), 1);

  // Zero is a real limit, meaning no frames at all, and not a way to say unlimited.
  run.options.frames = 0;
  Session none(run.options, testScenes());
  EXPECT_EQ(runHeadless(none), 0);
  EXPECT_EQ(none.world().clock().frameCount(), 0u);
}

TEST(Session, QuitEndsTheRunAndTheSceneIsChosenByNameOrIndex) {
  RunFiles run;
  for (std::string scene : {"1", "Level"}) {
    run.options.scene = scene;
    Session session(run.options, testScenes());
    EXPECT_EQ(session.world().activeSceneName(), "Level");
    EXPECT_EQ(runHeadless(session), 0);  // no --frames and no script: until the game quits
    EXPECT_EQ(session.framesRun(), 3u);
  }
}

TEST(Session, RefusedRunsNameTheProblemAndLeaveNoSettingsFile) {
  struct Case {
    std::string scene;
    std::string script;
    std::vector<SceneEntry> scenes;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {"Nowhere", "", testScenes(), "no scene 'Nowhere'; its scenes: Home (0), Level (1)"},
      {"7", "", testScenes(), "no scene at build index 7"},
      {"99999999999999999999", "", testScenes(), "build index 99999999999999999999"},
      {"", "", {}, "the touch build has no scene at build index 0; its scenes: none"},
      {"", "0 click Play\n1 fly away\n", testScenes(), "script.txt:2: unknown action 'fly'"},
  };
  for (const Case& c : cases) {
    RunFiles run;
    run.options.scene = c.scene;
    if (!c.script.empty()) run.options.inputPath = run.write("script.txt", c.script);
    // The refusal has to come from the constructor, as nothing here runs the session. Reaching the
    // next statement after it records a failure without stopping the remaining cases.
    try {
      Session session(run.options, c.scenes);
      ADD_FAILURE() << "ran: " << c.mentions;
    } catch (const SessionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(run.options.settingsPath)) << c.mentions;
  }
}

TEST(Session, LogLinesReachStandardOutputOnlyWithLog) {
  for (bool log : {false, true}) {
    RunFiles run;
    run.options.log = log;
    run.options.frames = 1;
    // Capture starts before the session is built, and the inner block destroys it before the
    // output is read, so text from its whole lifetime is compared.
    testing::internal::CaptureStdout();
    {
      Session session(run.options, testScenes());
      runHeadless(session);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, log ? "hello\n" : "") << log;
  }
}

// Settings go to the config folder; a file an earlier version kept in the data folder is moved
// there once, with its backup, and stays readable where it was; a home that cannot take the
// folder says why.
TEST(Session, SettingsLiveInTheConfigFolderAndAnOldFileMovesThereOnce) {
  TempDir dir;
  const std::string config = dir.path("config"), data = dir.path("data");
  std::filesystem::create_directories(data + "/skyshell");
  // The file and its backup hold different scores, 41 and 40, so swapping them or copying one over
  // the other would show.
  std::ofstream(data + "/skyshell/settings.toml") << SettingsStore::serialise({{"combatHighScore", 41}});
  std::ofstream(data + "/skyshell/settings.toml.bak") << SettingsStore::serialise({{"combatHighScore", 40}});
  struct Saved {
    std::string name, value;
    bool set;
  };
  std::vector<Saved> saved;
  auto setVariable = [&](const char* name, const std::string& value) {
    const char* was = std::getenv(name);
    // The old value is copied because setenv may invalidate the pointer from getenv. The flag
    // keeps an unset variable apart from an empty one, so it can be unset again afterwards.
    saved.push_back({name, was ? was : "", was != nullptr});
    setenv(name, value.c_str(), 1);
  };
  setVariable("XDG_CONFIG_HOME", config);
  setVariable("XDG_DATA_HOME", data);
  const SettingsPlace first = settingsPlace();
  const SettingsPlace again = settingsPlace();
  // A home the folder cannot be made in (read-only, or as here a file in the way).
  std::ofstream(dir.path("file")) << "in the way";
  // Set directly, not through setVariable: that would save the test's own path as a second old
  // value, and the restoring loop, running in order, would end on it.
  setenv("XDG_CONFIG_HOME", dir.path("file/config").c_str(), 1);
  const SettingsPlace blocked = settingsPlace();
  // The environment is put back before the checks, so an exception thrown by one of them cannot
  // leave later tests with these folders.
  for (const Saved& s : saved)
    if (s.set)
      setenv(s.name.c_str(), s.value.c_str(), 1);
    else
      unsetenv(s.name.c_str());

  EXPECT_EQ(first.path, config + "/skyshell/settings.toml");
  EXPECT_EQ(again.path, first.path);
  EXPECT_EQ(SettingsStore(first.path).getInt("combatHighScore"), 41);
  EXPECT_EQ(SettingsStore(first.path + ".bak").getInt("combatHighScore"), 40);
  // The old path is now a link, which is how it stays readable after the move.
  EXPECT_TRUE(std::filesystem::is_symlink(data + "/skyshell/settings.toml"));
  EXPECT_EQ(SettingsStore(data + "/skyshell/settings.toml").getInt("combatHighScore"), 41)
      << "still readable";
  EXPECT_TRUE(first.problem.empty()) << first.problem;
  EXPECT_NE(blocked.problem.find("cannot make the settings folder " + dir.path("file/config/skyshell")),
            std::string::npos)
      << blocked.problem;
  EXPECT_NE(blocked.problem.find("Not a directory"), std::string::npos) << blocked.problem;
}

TEST(Autopilot, TouchesNoInputWithoutACraft) {
  TestWorld t;
  t.build([](World& w) { w.createObject("Enemy").setTag("Enemy"); });
  t.axis("Horizontal", 0.7f);
  Autopilot pilot(t.world());
  pilot.beforeFrame();
  t.frame();
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Horizontal"), 0.7f);
}

TEST(Autopilot, TurnsTowardTheNearestEnemy) {
  TestWorld t;
  t.build([](World& w) {
    w.createObject("Craft").setTag("Player");  // at the origin, nose along +Z
    // Far is created first and lies about 51 units away on the left, Near about 14 on the right.
    // Picking the first enemy or the farther one would therefore turn the craft the wrong way.
    SceneObject& far = w.createObject("Far");
    far.setTag("Enemy");
    far.transform().localPosition = {-50, 0, 10};
    SceneObject& near = w.createObject("Near");
    near.setTag("Enemy");
    near.transform().localPosition = {10, 0, 10};  // 45 degrees to the right
  });
  Autopilot pilot(t.world());
  pilot.beforeFrame();
  t.frame();
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Horizontal"), 1.0f);

  struct Case {
    glm::vec3 point;
    float turn;
  };
  const Transform& craft = t->find("Craft")->transform();
  // The turn follows the horizontal angle to the point and is full from 45 degrees on: 22.5
  // degrees gives 0.5, and a point almost straight behind still gives 1. Height is ignored, so the
  // 5 units up change nothing, and a point directly overhead has no direction and gives 0.
  for (Case c :
       {Case{{0, 0, 10}, 0.0f}, Case{{10, 0, 10}, 1.0f}, Case{{-10, 0, 10}, -1.0f},
        Case{{std::tan(glm::radians(22.5f)), 5, 1}, 0.5f}, Case{{1, 0, -10}, 1.0f}, Case{{0, 3, 0}, 0.0f}})
    EXPECT_NEAR(Autopilot::steering(craft, c.point), c.turn, 1e-5) << c.point.x << " " << c.point.z;
}
