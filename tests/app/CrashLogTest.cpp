// A run made to crash (by the test-only SKYSHELL_CRASH_TEST) leaves a crash log in the per-user
// state folder with the cause, the run's last log lines and a stack with the game's own names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RunSkyshell.h"
#include "app/core/CrashLog.h"

TEST(CrashLog, FatalSignalsAndUncaughtExceptionsLeaveTheStackAndTheLogTail) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized builds leave crashes to the sanitizer";
#endif
  TempDir dir;
  struct Case {
    std::string how, cause, environment, folder;
  };
  const std::vector<Case> cases = {
      {"segv", "SIGSEGV (segmentation fault) at address 0x0", "XDG_STATE_HOME='" + dir.path("state") + "'",
       dir.path("state/skyshell")},
      {"abort", "SIGABRT (aborted)", "-u XDG_STATE_HOME HOME='" + dir.path("home") + "'",
       dir.path("home/.local/state/skyshell")},
      {"throw", "uncaught exception std::runtime_error: crash test",
       "XDG_STATE_HOME='" + dir.path("state") + "'", dir.path("state/skyshell")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ProgramResult run =
        runSkyshell("--headless --frames 30 --log --scene 1 --settings '" + dir.path("s.toml") + "'",
                    c.environment + " SKYSHELL_CRASH_TEST=" + c.how);
    EXPECT_NE(run.code, 0);
    const std::string said = "the crash log is in ";
    std::size_t at = run.err.find(said);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.cause.substr(0, c.cause.find(" at "))), std::string::npos) << run.err;
    std::filesystem::path file = run.err.substr(at + said.size(), run.err.find('\n', at) - at - said.size());
    EXPECT_EQ(file.parent_path(), c.folder);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(log.rfind("skyshell " SKYSHELL_VERSION " crashed: " + c.cause + "\n", 0), 0u) << log;
    // The tail ends with the run's last log line.
    ASSERT_FALSE(run.out.empty());
    std::string lastLine = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    std::size_t tail = log.find("last log lines");
    ASSERT_NE(tail, std::string::npos) << log;
    EXPECT_NE(log.find("  " + lastLine, tail), std::string::npos) << log;
    // A static function's name can only have come from the symbol tables.
    EXPECT_NE(log.find("crashTestAtExit"), std::string::npos) << log;
    // Release builds keep line tables, so the game's frames name their source lines.
    EXPECT_NE(log.find("app/core/CrashLog.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("__libc_start_main"), std::string::npos) << log;
    // The program that crashed, with the build-id its debug symbols are found by.
    const std::string program =
        "\nprogram: " + std::filesystem::canonical(SKYSHELL_BINARY).string() + " (build-id ";
    ASSERT_NE(log.find(program), std::string::npos) << log;
    const std::string id = log.substr(log.find(program) + program.size(), 40);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  }
}

// With no state folder to write to, the crash's stack goes to standard error.
TEST(CrashLog, WithNowhereToKeepTheLogTheStackGoesToStandardError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized builds leave crashes to the sanitizer";
#endif
  TempDir dir;
  std::ofstream(dir.path("state")) << "a file, not a folder";
  ProgramResult run = runSkyshell("--headless --frames 3 --settings '" + dir.path("s.toml") + "'",
                                  "XDG_STATE_HOME='" + dir.path("state") + "' SKYSHELL_CRASH_TEST=segv");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("no crash log could be written"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("program: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("stack (return addresses)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("crashTestAtExit"), std::string::npos) << run.err;
}

TEST(CrashLog, OnlyTheNewestLogsAreKept) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized builds leave crashes to the sanitizer";
#endif
  TempDir dir;
  const std::filesystem::path folder = dir.path("state/skyshell");
  std::filesystem::create_directories(folder);
  // The padding to two digits keeps the names the same length, so sorting them as text also sorts
  // them by number.
  auto logName = [](int n) {
    return "crash-20260101-0000" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "-1.log";
  };
  for (int n = 0; n < 25; ++n) std::ofstream(folder / logName(n)) << "old\n";
  std::ofstream(folder / "notes.txt") << "the player's\n";
  ProgramResult run = runSkyshell("--headless --frames 1 --settings '" + dir.path("s.toml") + "'",
                                  "XDG_STATE_HOME='" + dir.path("state") + "'");
  ASSERT_EQ(run.code, 0) << run.err;
  // The run exits normally, so no new log joins the 25, and the survivors are the kLogsKept
  // highest numbers. The cast keeps the subtraction signed.
  for (int n = 0; n < 25; ++n)
    EXPECT_EQ(std::filesystem::exists(folder / logName(n)), n >= 25 - static_cast<int>(CrashLog::kLogsKept))
        << n;
  EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
}
