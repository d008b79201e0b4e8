// Settings files the game did not write, from the fuzzing runs (tests/data/settings/), and a
// save cut short at every byte and killed at random moments: the file on disk always reads as
// the old values or the new ones.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestWorld.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> dataFiles(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(SKYSHELL_SOURCE_DIR) / "tests/data" / folder))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SettingsFiles, FilesFromFuzzingAreMovedAsideAndTheGameStartsFromTheDefaults) {
  std::vector<fs::path> files = dataFiles("settings");
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    TempDir dir;
    std::string path = dir.path("settings.toml");
    fs::copy_file(file, path);
    std::vector<std::string> warnings;
    SettingsStore store(path, [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_EQ(warnings.size(), 1u) << file.filename();
    EXPECT_FALSE(store.hasKey("combatHighScore")) << file.filename();
    EXPECT_TRUE(fs::exists(path + ".corrupt")) << file.filename();
    // The next save writes a good file again.
    store.setInt("combatHighScore", 4);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(SettingsStore(path).getInt("combatHighScore", 0), 4) << file.filename();
  }
}

TEST(SettingsFiles, AnyKeySurvivesASaveAsPlainAscii) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  const std::vector<std::string> keys = {
      "musicVolume", "caf\xc3\xa9", "\xf0\x9f\x9a\x80 ship", "tab\there",
      "[table]",     "{inline}",    "quote\" and \\ slash",  "# not a comment"};
  {
    SettingsStore store(path);
    int value = 1;
    for (const std::string& key : keys) store.setInt(key, value++);
    ASSERT_TRUE(store.save());
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
  std::vector<std::string> warnings;
  SettingsStore again(path, [&](const std::string& w) { warnings.push_back(w); });
  EXPECT_TRUE(warnings.empty());
  int value = 1;
  for (const std::string& key : keys) EXPECT_EQ(again.getInt(key, 0), value++) << key;
}

// Every key holds the same generation, so a file mixing two saves shows.
void writeGeneration(SettingsStore& store, int generation) {
  store.setInt("combatHighScore", generation);
  store.setInt("raceHighScore", generation);
  store.setFloat("musicVolume", static_cast<float>(generation) / 4.0f);
  for (int k = 0; k < 40; ++k) store.setInt("padding" + std::to_string(k), generation);
}

int generationOf(const SettingsStore& store) {
  int generation = store.getInt("combatHighScore", -1);
  bool consistent = store.getInt("raceHighScore", -2) == generation &&
                    store.getFloat("musicVolume", -1.0f) == static_cast<float>(generation) / 4.0f;
  for (int k = 0; k < 40; ++k)
    consistent = consistent && store.getInt("padding" + std::to_string(k), -3) == generation;
  return consistent ? generation : -100;
}

TEST(SettingsSave, ASaveCutShortAtAnyByteLeavesTheOldFile) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  SettingsStore store(path);
  writeGeneration(store, 1);
  ASSERT_TRUE(store.save());
  writeGeneration(store, 2);
  const std::size_t length = store.serialise().size();
  for (std::size_t cut = 0; cut <= length; ++cut) {
    store.failNextSaveAfter(cut);
    EXPECT_FALSE(store.save());
    std::vector<std::string> warnings;
    SettingsStore reread(path, [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_EQ(generationOf(reread), 1) << "cut after " << cut << " of " << length << " bytes";
    ASSERT_TRUE(warnings.empty());
  }
  ASSERT_TRUE(store.save());
  EXPECT_EQ(generationOf(SettingsStore(path)), 2);
}

TEST(SettingsSave, AProcessKilledWhileSavingLeavesTheOldOrTheNewValues) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  {
    SettingsStore first(path);
    writeGeneration(first, 0);
    ASSERT_TRUE(first.save());
  }
  std::mt19937 random(12345);
  int last = 0;
  int advanced = 0;
  for (int round = 0; round < 150; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves newer generations as fast as it can until it is killed.
      SettingsStore store(path, [](const std::string&) {});
      for (int generation = generationOf(store) + 1;; ++generation) {
        writeGeneration(store, generation);
        store.save();
      }
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    std::vector<std::string> warnings;
    SettingsStore reread(path, [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_TRUE(warnings.empty()) << "round " << round << ": " << warnings.front();
    int generation = generationOf(reread);
    ASSERT_GE(generation, last) << "round " << round << ": a mixed or older file";
    advanced += generation > last ? 1 : 0;
    last = generation;
  }
  EXPECT_GT(advanced, 10) << "the children got to save";
  EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

// Runs a check as an ordinary user in a child process: root writes into read-only folders.
std::string asOrdinaryUser(const std::function<std::string()>& check) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    std::string failure = check();
    if (!failure.empty() && write(pipe_[1], failure.data(), failure.size()) < 0) _exit(4);
    _exit(failure.empty() ? 0 : 1);
  }
  close(pipe_[1]);
  std::string failure;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_[0], buffer, sizeof buffer)) > 0;)
    failure.append(buffer, static_cast<std::size_t>(n));
  close(pipe_[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the check died";
  if (WEXITSTATUS(status) == 3) return "cannot switch to an ordinary user";
  return WEXITSTATUS(status) == 0 ? "" : (failure.empty() ? "failed" : failure);
}

TEST(SettingsFolder, AReadOnlyFolderKeepsTheGameRunningOnItsStoredValues) {
  TempDir dir;
  std::string folder = dir.path("ro");
  fs::create_directory(folder);
  std::string good = folder + "/settings.toml", bad = folder + "/broken.toml";
  {
    SettingsStore store(good);
    store.setInt("combatHighScore", 9);
    ASSERT_TRUE(store.save());
  }
  std::ofstream(bad) << "combatHighScore = = 1\n";
  fs::permissions(dir.dir(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  fs::permissions(good, fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(bad, fs::perms::owner_read | fs::perms::others_read);

  std::string failure = asOrdinaryUser([&]() -> std::string {
    // A good file is read; saving warns once and keeps the new value in memory.
    std::vector<std::string> warnings;
    SettingsStore store(good, [&](const std::string& w) { warnings.push_back(w); });
    if (store.getInt("combatHighScore", 0) != 9) return "stored value not read";
    store.setInt("combatHighScore", 10);
    if (store.save() || store.save()) return "a save into a read-only folder reported success";
    if (warnings.size() != 1) return "expected one warning, got " + std::to_string(warnings.size());
    if (store.getInt("combatHighScore", 0) != 10) return "the new value was lost from memory";
    // A broken file that cannot be moved aside: one warning, the defaults.
    std::vector<std::string> brokenWarnings;
    SettingsStore broken(bad, [&](const std::string& w) { brokenWarnings.push_back(w); });
    if (brokenWarnings.size() != 1 || broken.hasKey("combatHighScore")) return "broken file not handled";
    if (brokenWarnings[0].find("could not be moved aside") == std::string::npos) return brokenWarnings[0];
    return "";
  });
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(SettingsStore(good).getInt("combatHighScore", 0), 9) << "the file on disk is untouched";
  EXPECT_TRUE(fs::exists(bad));
}

}  // namespace
