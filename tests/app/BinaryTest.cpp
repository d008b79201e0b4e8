// The real program, run as a child process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "RunSkyshell.h"
#include "app/core/InputScript.h"
#include "app/core/Options.h"
#include "app/core/WindowProgram.h"
#include "engine/Settings.h"

TEST(Binary, HelpAndVersion) {
  ProgramResult help = runSkyshell("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  ProgramResult version = runSkyshell("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("skyshell ") + SKYSHELL_VERSION + "\n");
}

// Headless runs start quickly because the program loads none of the window's libraries; window
// runs go to the window program, in a folder beside it in a build and in libexec when installed.
TEST(Binary, TheHeadlessProgramLoadsNoWindowLibraries) {
  ProgramResult loaded = runSkyshell("", "LD_TRACE_LOADED_OBJECTS=1");
  ASSERT_EQ(loaded.code, 0) << loaded.err;
  ASSERT_NE(loaded.out.find("libc.so"), std::string::npos) << loaded.out;
  for (const char* library : {"libSDL2", "libOpenGL", "libGL", "libfontconfig", "libasound", "libpulse"})
    EXPECT_EQ(loaded.out.find(library), std::string::npos) << library << " in\n" << loaded.out;

  EXPECT_EQ(windowProgramPlaces("/usr/games", "../libexec/skyshell/skyshell"),
            (std::vector<std::string>{"/usr/games/window/skyshell", "/usr/libexec/skyshell/skyshell"}));
}

TEST(Binary, RefusedRunsExitWithCodeTwoAndOneLine) {
  TempDir dir;
  std::ofstream(dir.path("bad.txt")) << "0 key down A\n0.5 key sideways A\n";
  std::ofstream(dir.path("huge.txt")) << std::string(InputScript::kMaxFileBytes + 1, '#');
  std::filesystem::create_directory(dir.path("folder"));
  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  const std::string settings = " --settings '" + dir.path("settings.toml") + "'";
  struct Case {
    std::string args;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {"--headless --bogus", "--bogus"},
      {"--headless --dt 0", "--dt"},
      {"--headless --dt -1", "--dt"},
      {"--headless --frames x", "--frames"},
      {"--headless --build phone", "phone"},
      {"--headless --scene Nowhere" + settings, "Nowhere"},
      {"--headless --input '" + dir.path("bad.txt") + "'" + settings, "bad.txt:2:"},
      {"--headless --input '" + dir.path("missing.txt") + "'" + settings, "missing.txt"},
      // Within float range: 1e39 would be an infinite frame and a clock that never moves.
      {"--headless --dt 1e39", "--dt"},
      // Only a regular file of a sane size is read as a script: none of these blocks or fills memory.
      {"--headless --input '" + dir.path("folder") + "'" + settings, "a folder"},
      {"--headless --input '" + dir.path("fifo") + "'" + settings, "a FIFO"},
      {"--headless --input /dev/zero" + settings, "a device"},
      {"--headless --input '" + dir.path("huge.txt") + "'" + settings, "larger than"},
      // Never read as settings nor replaced by them.
      {"--headless --settings /dev/null", "a device"},
      {"--headless --settings '" + dir.path("fifo") + "'", "a FIFO"},
      // Echoed input is cut and its control bytes escaped: nothing raw reaches the terminal.
      {"--headless --scene \"$(printf '\\033[2J%0120000d' 7)\"" + settings, "scene '\\x1b[2J0000"},
  };
  for (const Case& c : cases) {
    ProgramResult r = runSkyshell(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 2000u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path("settings.toml")));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path("fifo")));
}

TEST(Binary, AHeadlessRunWhoseSettingsCannotBeSavedExitsWithCodeOne) {
  TempDir dir;
  std::ofstream(dir.path("file")) << "not a folder";
  // The desktop menu writes its first-run marker at its start.
  ProgramResult r = runSkyshell("--headless --build desktop --frames 3 --settings '" + dir.path("file") +
                                "/settings.toml'");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("cannot save settings"), std::string::npos) << r.err;
}

// Ended by a signal at the game-over screen, the game leaves through its normal exit: the new
// best is on disk (saved as soon as it was earned), the dump is written, the exit code is 0.
TEST(Binary, ASignalAtGameOverEndsTheRunNormallyWithTheBestStored) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    const std::string settings = dir.path("settings.toml"), dump = dir.path("dump.json");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int quiet = ::open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      // A seed whose pilot game is short, so a slow sanitized build reaches game over in time.
      execl(SKYSHELL_BINARY, SKYSHELL_BINARY, "--headless", "--autopilot", "--scene", "MainAndroid", "--seed",
            "1", "--settings", settings.c_str(), "--dump", dump.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The run goes on at the game-over screen until it is stopped.
    int best = 0;
    for (int wait = 0; wait < 3000 && best == 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      best = SettingsStore(settings, [](const std::string&) {}).getInt("combatHighScore", 0);
    }
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(best, 0) << "the pilot's game never ended";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(SettingsStore(settings).getInt("combatHighScore", 0), best);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Game Over\\nScore " + std::to_string(best)), std::string::npos)
        << text.str().substr(0, 400);
  }
}

namespace {

// Every file and folder under `root`, as paths relative to it.
std::vector<std::string> entriesUnder(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    entries.push_back(std::filesystem::relative(entry.path(), root).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The real program started in the background, its output in files; it runs until stopped.
struct Running {
  pid_t pid = -1;
  std::string out, err;

  Running(const TempDir& dir, const std::vector<std::string>& args)
      : out(dir.path("out")), err(dir.path("err")) {
    pid = fork();
    if (pid == 0) {
      int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(outFd, 1);
      dup2(errFd, 2);
      std::vector<char*> argv{const_cast<char*>(SKYSHELL_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(SKYSHELL_BINARY, argv.data());
      _exit(127);
    }
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits until the program has written this to its standard output.
  bool waitFor(const std::string& text) const {
    for (int wait = 0; wait < 3000; ++wait) {
      if (slurp(out).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int wait() const {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

// Another copy of the game holding the settings lock (as a copy stopped mid-save would) until killed.
pid_t holdTheLock(const std::string& settings) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t holder = fork();
  if (holder == 0) {
    int fd = ::open((settings + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(3);
    if (write(ready[1], "!", 1) != 1) _exit(4);
    pause();
    _exit(0);
  }
  char got = 0;
  if (read(ready[0], &got, 1) != 1) holder = -1;
  close(ready[0]);
  close(ready[1]);
  return holder;
}

}  // namespace

// Test runs, scripted checks and demos play on settings of their own: the pilot's score never
// becomes the player's best, and nothing of theirs lands in the player's home. Naming a file
// with --settings is how a check keeps what it played.
TEST(Binary, RunsThatPlayByThemselvesLeaveTheHomeUntouched) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("home"));
  std::ofstream(dir.path("script.txt")) << "0.1 key down Return\n0.3 key up Return\n";
  const std::string home = "-i PATH=/usr/bin:/bin HOME='" + dir.path("home") + "'";
  for (const std::string& args : std::vector<std::string>{
           "--headless --autopilot --scene MainAndroid --seed 3 --frames 2400",
           "--headless --build desktop --frames 30", "--headless --input '" + dir.path("script.txt") + "'"}) {
    ProgramResult r = runSkyshell(args, home);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    EXPECT_EQ(entriesUnder(dir.path("home")), std::vector<std::string>{}) << args;
  }

  const std::string named = dir.path("named.toml");
  ProgramResult kept = runSkyshell("--headless --build desktop --frames 30 --settings '" + named + "'", home);
  EXPECT_EQ(kept.code, 0) << kept.err;
  EXPECT_EQ(SettingsStore(named).getInt("setup", -1), 1);
  EXPECT_EQ(entriesUnder(dir.path("home")), std::vector<std::string>{});
}

// A stop signal ends the run through its last save even while another copy holds the lock: the
// save waits a while, then gives up and says so (never killed by the exit's alarm first, never
// saved unlocked). A second signal hurries the save: it stops waiting, but is never skipped.
TEST(Binary, AStopSignalEndsTheRunThroughItsLastSaveWhateverHoldsTheLock) {
  struct Case {
    std::string what;
    bool held;
    std::vector<int> signals;
    int code;
  };
  const std::vector<Case> cases = {
      {"one signal, lock held", true, {SIGTERM}, 1},
      {"two signals at once, lock free", false, {SIGTERM, SIGINT}, 0},
      {"two signals at once, lock free, again", false, {SIGINT, SIGTERM}, 0},
      {"two signals at once, lock held", true, {SIGTERM, SIGTERM}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string settings = dir.path("settings.toml");
    pid_t holder = c.held ? holdTheLock(settings) : 0;
    ASSERT_GE(holder, 0);
    // The desktop menu stores its first-run marker at its start, to be saved at the exit.
    Running game(dir, {"--headless", "--build", "desktop", "--log", "--settings", settings});
    ASSERT_TRUE(game.waitFor("setup: ")) << Running::slurp(game.err);
    for (int signal : c.signals) {
      kill(game.pid, signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = game.wait();
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    const std::string err = Running::slurp(game.err);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << "\n"
                                   << err;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << err;
    if (c.held) {
      EXPECT_NE(err.find("another copy of the game holds the lock"), std::string::npos) << err;
      EXPECT_FALSE(std::filesystem::exists(settings)) << "saved under another copy's lock";
    } else {
      EXPECT_EQ(SettingsStore(settings).getInt("setup", 0), 1) << err;
    }
  }
}

// Ctrl+\ ends the game through its normal exit like the other stop signals, and leaves a crash
// log of where the game was; a signal sent by another process is said to be sent, with no
// faulting address of its own.
TEST(Binary, QuitAndSentSignalsLeaveACrashLogThatSaysWhatCame) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized builds leave crashes to the sanitizer";
#endif
  for (int signal : {SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    const std::string settings = dir.path("settings.toml");
    setenv("XDG_STATE_HOME", dir.path("state").c_str(), 1);
    Running game(dir, {"--headless", "--build", "desktop", "--log", "--settings", settings});
    unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(game.waitFor("setup: ")) << Running::slurp(game.err);
    kill(game.pid, signal);
    int status = game.wait();
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path("state/skyshell")))
      log = Running::slurp(entry.path().string());
    EXPECT_NE(log.find(" sent by process " + std::to_string(getpid())), std::string::npos) << log;
    EXPECT_EQ(log.find(" at address "), std::string::npos) << log;
    if (signal == SIGQUIT) {
      ASSERT_TRUE(WIFEXITED(status)) << Running::slurp(game.err);
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(SettingsStore(settings).getInt("setup", 0), 1) << "the settings were saved";
      EXPECT_NE(log.find("SIGQUIT"), std::string::npos) << log;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    }
  }
}

// A window program that is a link back to this program is refused, not started again and again.
TEST(Binary, AWindowProgramThatIsThisProgramIsNotStarted) {
  if (!std::filesystem::exists(std::filesystem::path(SKYSHELL_BINARY).parent_path() / "window"))
    GTEST_SKIP() << "this build has no window program";
  TempDir dir;
  std::filesystem::copy_file(SKYSHELL_BINARY, dir.path("skyshell"));
  std::filesystem::permissions(dir.path("skyshell"), std::filesystem::perms::owner_all);
  std::filesystem::create_directory(dir.path("window"));
  std::filesystem::create_symlink("../skyshell", dir.path("window/skyshell"));
  const std::string command =
      "'" + dir.path("skyshell") + "' --frames 1 >'" + dir.path("out") + "' 2>&1 </dev/null";
  int status = std::system(command.c_str());
  std::ifstream in(dir.path("out"));
  std::stringstream said;
  said << in.rdbuf();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << said.str();
  EXPECT_NE(said.str().find("is this program itself"), std::string::npos) << said.str();
}

// --help and the man page name every option the command line takes, the window's own keys and
// where the files go.
TEST(Binary, TheHelpAndTheManPageNameEveryOptionTheKeysAndTheFiles) {
  ProgramResult help = runSkyshell("--help");
  ASSERT_EQ(help.code, 0);
  std::ifstream in(std::string(SKYSHELL_SOURCE_DIR) + "/packaging/skyshell.6");
  std::stringstream text;
  text << in.rdbuf();
  const std::string man = text.str();
  auto inMan = [&](const std::string& option) {
    std::string escaped;  // as groff spells it: \-\-size
    for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return man.find(escaped) != std::string::npos;
  };
  for (const std::string& option : optionNames()) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing from --help";
    EXPECT_TRUE(inMan(option)) << option << " missing from the man page";
  }
  for (const char* said : {"F3", "F11", "F12", ".config/skyshell/settings.toml",
                           ".local/share/skyshell/replays", ".local/state/skyshell/crash"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said << " missing from --help";
    EXPECT_NE(man.find(said), std::string::npos) << said << " missing from the man page";
  }
}
