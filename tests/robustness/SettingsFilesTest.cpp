// Settings files the game did not write, from the fuzzing runs (tests/data/settings/), and a
// save cut short at every byte and killed at random moments: the file on disk always reads as
// the old values or the new ones.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RunSkyshell.h"
#include "TestWorld.h"
#include "menu/StoredSettings.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Loaded {
  std::unique_ptr<SettingsStore> store;
  std::vector<std::string> warnings;
};

Loaded load(const std::string& path) {
  Loaded loaded;
  loaded.store = std::make_unique<SettingsStore>(
      path, [&warnings = loaded.warnings](const std::string& w) { warnings.push_back(w); },
      storedSettingsRules());
  return loaded;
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

// Inputs the fuzzers found, run through the same reader as the game's: damaged files are moved
// aside, a file with one bad value keeps the rest. Every file in the folder must be listed here.
TEST(SettingsFiles, InputsFromFuzzingAreReadSafely) {
  struct Expected {
    bool damaged;
    std::map<std::string, int> kept;
  };
  const std::map<std::string, Expected> expected = {
      {"non_ascii_comment.toml", {true, {}}},
      {"table_header_tilde.toml", {true, {}}},
      {"two_byte_order_marks.toml", {true, {}}},
      {"date_like_value.toml", {false, {}}},
      {"dotted_key.toml", {true, {}}},
      {"bad_value_among_good.toml", {false, {{"combatHighScore", 12}, {"setup", 1}}}},
  };
  fs::path folder = fs::path(SKYSHELL_SOURCE_DIR) / "fuzz/corpus/settings/regression";
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    auto found = expected.find(name);
    ASSERT_NE(found, expected.end()) << "say what this input should do";
    TempDir dir;
    std::string path = dir.path("settings.toml");
    fs::copy_file(entry.path(), path);
    Loaded loaded = load(path);
    EXPECT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(fs::exists(path + ".corrupt-1"), found->second.damaged);
    EXPECT_EQ(fs::exists(path), !found->second.damaged);
    for (const auto& [key, value] : found->second.kept)
      EXPECT_EQ(loaded.store->getInt(key, -1), value) << key;
    // The next save writes a good file again.
    loaded.store->setInt("MusicStatus", 4);
    ASSERT_TRUE(loaded.store->save());
    EXPECT_EQ(load(path).store->getInt("MusicStatus", 0), 4);
  }
}

// One wrong value costs only itself: it is dropped with one warning and every other key of the
// file is kept. A key written twice keeps its first value.
TEST(SettingsFiles, BadValuesAreDroppedOneByOne) {
  struct Case {
    std::string line;
    std::string key;
    std::optional<float> kept;  // nothing: dropped
  };
  const std::vector<Case> cases = {
      {"raceHighScore = \"lots\"", "raceHighScore", {}},
      {"raceHighScore = 4000000000", "raceHighScore", {}},
      {"raceHighScore = true", "raceHighScore", {}},
      {"raceHighScore = -1", "raceHighScore", {}},
      {"raceHighScore = 12.5", "raceHighScore", {}},
      {"raceHighScore = [1, 2]", "raceHighScore", {}},
      {"raceHighScore = 1979-05-27", "raceHighScore", {}},
      {"raceHighScore = = 3", "raceHighScore", {}},
      {"raceHighScore = 7 8", "raceHighScore", {}},
      {"ExplosionVibrate = 0.5", "ExplosionVibrate", {}},
      {"musicVolume = nan", "musicVolume", {}},
      {"musicVolume = \"loud\"", "musicVolume", {}},
      {"weird-key = 1e400", "weird-key", {}},
      {"sfxVolume = 0.25\nsfxVolume = 0.5", "sfxVolume", 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    std::string path = dir.path("settings.toml");
    std::ofstream(path) << "combatHighScore = 777\n" << c.line << "\n\"setup\" = 1 # a comment\n";
    Loaded loaded = load(path);
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_NE(loaded.warnings[0].find(c.key), std::string::npos) << loaded.warnings[0];
    SettingsStore& store = *loaded.store;
    EXPECT_EQ(store.getInt("combatHighScore", 0), 777);
    EXPECT_EQ(store.getInt("setup", 0), 1);
    EXPECT_EQ(store.hasKey(c.key), c.kept.has_value());
    if (c.kept) {
      EXPECT_EQ(store.getFloat(c.key, -1.0f), *c.kept);
    }
    EXPECT_TRUE(fs::exists(path)) << "a file with a bad value is not moved aside";
    // Saved back checked: the next reader has nothing to say.
    store.setInt("setup", 0);
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(load(path).warnings.empty());
  }
  // A volume written as a whole number is a volume.
  TempDir dir;
  std::ofstream(dir.path("settings.toml")) << "musicVolume = 1\n";
  Loaded loaded = load(dir.path("settings.toml"));
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(loaded.store->getFloat("musicVolume", 0.0f), 1.0f);
}

// Texts (a key's name, say) come back as stored, whatever they hold; a long text or a text where a
// number belongs is dropped.
TEST(SettingsFiles, ATextComesBackAsStored) {
  TempDir dir;
  const std::string path = dir.path("settings.toml");
  const std::string texts[] = {"J",
                               "D-pad up",
                               "",
                               "a \"quoted\" \\ back\tslash",
                               "caf\xc3\xa9 \xe2\x86\x92",
                               std::string(SettingsStore::kMaxTextBytes, 'x')};
  {
    SettingsStore store(path);
    for (std::size_t i = 0; i < std::size(texts); ++i) store.setString("text" + std::to_string(i), texts[i]);
    store.setInt("combatHighScore", 5);
    ASSERT_TRUE(store.save());
  }
  Loaded loaded = load(path);
  EXPECT_TRUE(loaded.warnings.empty());
  for (std::size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(loaded.store->getString("text" + std::to_string(i), "?"), texts[i]);
  EXPECT_EQ(loaded.store->getInt("text0", -1), -1) << "a text read as a number is the default";
  EXPECT_EQ(loaded.store->getString("combatHighScore", "?"), "?");

  std::ofstream(path) << "long = \"" << std::string(SettingsStore::kMaxTextBytes + 1, 'x')
                      << "\"\ncombatHighScore = \"5\"\nopen = \"abc\nkept = \"yes\" # said so\n";
  loaded = load(path);
  EXPECT_EQ(loaded.warnings.size(), 3u) << "one for each line dropped";
  EXPECT_FALSE(loaded.store->hasKey("long"));
  EXPECT_FALSE(loaded.store->hasKey("combatHighScore"));
  EXPECT_FALSE(loaded.store->hasKey("open"));
  EXPECT_EQ(loaded.store->getString("kept"), "yes");
}

// A float read returns the stored float: a volume beyond 0 to 1 is kept as it is (the mixer and
// the sliders bring it into range where they use it), and saving leaves it so.
TEST(SettingsFiles, AStoredVolumeComesBackAsStored) {
  for (float volume : {1.5f, 2.0f, -0.5f, 1e30f, INFINITY, -INFINITY}) {
    SCOPED_TRACE(volume);
    TempDir dir;
    std::string path = dir.path("settings.toml");
    {
      SettingsStore store(path);
      store.setFloat("musicVolume", volume);
      ASSERT_TRUE(store.save());
    }
    const std::string saved = slurp(path);
    Loaded loaded = load(path);
    EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings[0];
    EXPECT_EQ(loaded.store->getFloat("musicVolume", 0.0f), volume);
    // A visit to the menu, which saves at its start: the file stays as it was.
    loaded.store->setInt("setup", 1);
    ASSERT_TRUE(loaded.store->save());
    EXPECT_EQ(load(path).store->getFloat("musicVolume", 0.0f), volume);
    const std::size_t line = saved.find("\"musicVolume\"");
    EXPECT_NE(slurp(path).find(saved.substr(line, saved.find('\n', line) - line)), std::string::npos);
  }
}

// A damaged or missing file that the backup stands in for is written back at once, so a run that
// saves nothing, is killed before its first save, or cannot write, still leaves the next start
// the backup's values; the backup itself is never replaced by the defaults.
TEST(SettingsFiles, AFileRecoveredFromTheBackupIsWrittenBackAtOnce) {
  for (const std::string what : {"damaged", "missing"}) {
    SCOPED_TRACE(what);
    TempDir dir;
    std::string path = dir.path("settings.toml");
    {
      SettingsStore store(path);
      store.setInt("raceHighScore", 777);
      store.setFloat("musicVolume", 0.5f);
      ASSERT_TRUE(store.save());
    }
    const std::string backup = slurp(path + ".bak");
    if (what == "damaged")
      std::ofstream(path, std::ios::trunc) << "[damage]\n";
    else
      fs::remove(path);
    Loaded first = load(path);  // a run that changes nothing and ends without saving
    ASSERT_EQ(first.warnings.size(), 1u);
    EXPECT_NE(first.warnings[0].find("written back"), std::string::npos) << first.warnings[0];
    EXPECT_FALSE(first.store->dirty());
    Loaded next = load(path);
    EXPECT_TRUE(next.warnings.empty()) << next.warnings[0];
    EXPECT_EQ(next.store->getInt("raceHighScore", 0), 777);
    EXPECT_EQ(next.store->getFloat("musicVolume", 0.0f), 0.5f);
    EXPECT_EQ(slurp(path + ".bak"), backup);
  }
  // Where the main file cannot be written (the folder is read-only to the game), the backup's
  // values are still what the game runs on and what the next start reads.
  TempDir dir;
  std::string folder = dir.path("ro"), path = folder + "/settings.toml";
  fs::create_directory(folder);
  {
    SettingsStore store(path);
    store.setInt("raceHighScore", 777);
    ASSERT_TRUE(store.save());
  }
  fs::remove(path);
  fs::permissions(dir.dir(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  std::string failure = asOrdinaryUser([&]() -> std::string {
    for (int start = 0; start < 2; ++start) {
      Loaded loaded = load(path);
      if (loaded.store->getInt("raceHighScore", 0) != 777) return "the backup was not read";
      loaded.store->setInt("setup", 1);
      loaded.store->save();
    }
    return "";
  });
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(load(path).store->getInt("raceHighScore", 0), 777);
}

// A file that cannot be trusted as a whole is kept aside under its own name, and the last good
// file (the backup beside it) is read in its place.
TEST(SettingsFiles, DamagedFilesAreMovedAsideAndTheBackupIsRead) {
  std::string dotted = "a";
  for (int part = 1; part < 30000; ++part) dotted += ".a";  // 60 KB: under the size cap
  std::string huge = dotted;
  for (int part = 0; part < 20000; ++part) huge += ".a";  // 100 KB: over it
  std::string manyKeys;
  for (int k = 0; manyKeys.size() <= SettingsStore::kMaxFileBytes; ++k)
    manyKeys += "key" + std::to_string(k) + " = 1\n";
  SettingsStore reference;
  reference.setInt("raceHighScore", 5);
  std::string whole = reference.serialise();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"blank", " \n\n\t\n"},
      {"cut short", whole.substr(0, whole.size() - 6)},
      {"cut in a line", whole.substr(0, whole.size() - 9)},
      {"cut after 1 byte", whole.substr(0, 1)},
      {"cut after 10 bytes", whole.substr(0, 10)},
      {"cut after 19 bytes", whole.substr(0, 19)},
      {"dotted keys", dotted + " = 1\n"},
      {"dotted keys past the size cap", huge + " = 1\n"},
      {"too large", manyKeys},
      {"a table", "[scores]\nrace = 5\n"},
      {"not text", std::string("\x00\x01\x02\xff", 4)},
      {"an open quote", "\"raceHighScore = 5\n"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    std::string path = dir.path("settings.toml");
    {
      SettingsStore store(path);
      store.setInt("raceHighScore", 777);
      store.setFloat("musicVolume", 0.5f);
      ASSERT_TRUE(store.save());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    Loaded loaded = load(path);
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_NE(loaded.warnings[0].find("settings.toml.corrupt-1"), std::string::npos) << loaded.warnings[0];
    EXPECT_NE(loaded.warnings[0].find("backup"), std::string::npos) << loaded.warnings[0];
    EXPECT_EQ(loaded.store->getInt("raceHighScore", 0), 777);
    EXPECT_EQ(loaded.store->getFloat("musicVolume", 0.0f), 0.5f);
    EXPECT_EQ(slurp(path + ".corrupt-1"), text) << "the damaged file is kept as it was";
  }
  // With no backup either: the defaults, and the damaged file still kept.
  TempDir dir;
  std::string path = dir.path("settings.toml");
  std::ofstream(path) << "";
  Loaded loaded = load(path);
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_NE(loaded.warnings[0].find("defaults"), std::string::npos) << loaded.warnings[0];
  EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
}

TEST(SettingsFiles, EachDamagedFileKeepsItsOwnNameAndTheOldestGo) {
  // Named with its folder, and as a bare name in the current folder.
  for (bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "bare name" : "with its folder");
    TempDir dir;
    const fs::path before = fs::current_path();
    if (bare) fs::current_path(dir.dir());
    const std::string path = bare ? "settings.toml" : dir.path("settings.toml");
    const int damaged = SettingsStore::kDamagedCopiesKept + 2;
    for (int n = 1; n <= damaged; ++n) {
      std::ofstream(path) << "[damage]\nround = " << n << "\n";
      load(path);
    }
    for (int n = 1; n <= damaged; ++n) {
      std::string copy = path + ".corrupt-" + std::to_string(n);
      bool kept = n > damaged - SettingsStore::kDamagedCopiesKept;
      EXPECT_EQ(fs::exists(copy), kept) << copy;
      if (kept) {
        EXPECT_EQ(slurp(copy), "[damage]\nround = " + std::to_string(n) + "\n");
      }
    }
    fs::current_path(before);
  }
}

// The game never writes a file it would refuse to read: a save past the size cap keeps the old
// file (and its backup) and says so, and the values stay in memory.
TEST(SettingsFiles, ASaveThatWouldPassTheSizeCapKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  std::string bare;  // bare keys, which the writer quotes: the same keys take more room saved
  for (int k = 0; bare.size() < 60000; ++k) bare += "key" + std::to_string(k) + " = 1\n";
  ASSERT_LE(bare.size(), SettingsStore::kMaxFileBytes);
  std::ofstream(path) << bare;
  Loaded loaded = load(path);
  ASSERT_TRUE(loaded.warnings.empty()) << loaded.warnings[0];
  loaded.store->setInt("key0", 2);
  EXPECT_FALSE(loaded.store->save());
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_NE(loaded.warnings[0].find("64 KiB"), std::string::npos) << loaded.warnings[0];
  EXPECT_EQ(loaded.store->getInt("key0", 0), 2);
  EXPECT_EQ(slurp(path), bare);
  EXPECT_FALSE(fs::exists(path + ".bak"));
  EXPECT_EQ(load(path).store->getInt("key5000", 0), 1);
}

// Names beside the file that the game did not make stay as they are: the player's own notes, a
// damaged copy's number too large to be ours, something that is not a file where the backup goes.
TEST(SettingsFiles, WhatTheGameDidNotMakeBesideTheFileIsLeftAlone) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  const std::string huge = path + ".corrupt-9223372036854775807", third = path + ".corrupt-3";
  const std::string notes = path + ".tmp-notes.txt", leftover = path + ".tmp-0012ab89abcdef";
  for (const std::string& name : {huge, third, notes, leftover}) std::ofstream(name) << name;
  ASSERT_EQ(mkfifo((path + ".bak").c_str(), 0600), 0);

  std::ofstream(path) << "[damage]\n";
  Loaded loaded = load(path);
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_NE(loaded.warnings[0].find("corrupt-4"), std::string::npos) << loaded.warnings[0];
  loaded.store->setInt("raceHighScore", 4);
  ASSERT_TRUE(loaded.store->save());
  ASSERT_EQ(loaded.warnings.size(), 2u);
  EXPECT_NE(loaded.warnings[1].find(".bak is not a regular file"), std::string::npos) << loaded.warnings[1];
  ASSERT_TRUE(loaded.store->save());
  EXPECT_EQ(loaded.warnings.size(), 2u) << "said once";
  EXPECT_TRUE(fs::is_fifo(path + ".bak"));
  for (const std::string& name : {huge, third, notes}) EXPECT_EQ(slurp(name), name);
  EXPECT_EQ(slurp(path + ".corrupt-4"), "[damage]\n");
  EXPECT_FALSE(fs::exists(leftover)) << "a save's own temporary file, left by a killed save";
  EXPECT_EQ(load(path).store->getInt("raceHighScore", 0), 4);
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
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(random)));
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
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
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
  std::ofstream(bad) << "combatHighScore.best = 1\n";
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

// A path that is no regular file is never read as settings nor replaced by them, and never
// blocks the game: the store warns once and keeps its values in memory.
TEST(SettingsPaths, WhatIsNotARegularFileIsLeftAlone) {
  TempDir dir;
  std::string fifo = dir.path("fifo"), folder = dir.path("folder");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  for (const std::string& path : {std::string("/dev/null"), fifo, folder}) {
    SCOPED_TRACE(path);
    auto kind = fs::status(path).type();
    Loaded loaded = load(path);  // a FIFO with no writer would block a plain open for ever
    loaded.store->setInt("raceHighScore", 3);
    EXPECT_FALSE(loaded.store->save());
    EXPECT_FALSE(loaded.store->save());
    EXPECT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(loaded.store->getInt("raceHighScore", 0), 3);
    EXPECT_EQ(fs::status(path).type(), kind);
  }
  EXPECT_EQ(namesIn(dir.dir()), (std::vector<std::string>{"fifo", "folder"}));
  EXPECT_TRUE(fs::is_empty(folder));
}

// Saving through a link replaces the file it points to, not the link, and keeps the file's
// permissions; nothing is left behind in either folder.
TEST(SettingsPaths, ALinkedFileIsSavedWhereItIsAndKeepsItsMode) {
  TempDir dir;
  fs::create_directory(dir.path("real"));
  fs::create_directory(dir.path("game"));
  std::string real = dir.path("real/settings.toml"), link = dir.path("game/settings.toml");
  std::ofstream(real) << "raceHighScore = 5\n";
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("../real/settings.toml", link);
  Loaded loaded = load(link);
  EXPECT_EQ(loaded.store->getInt("raceHighScore", 0), 5);
  loaded.store->setInt("raceHighScore", 6);
  ASSERT_TRUE(loaded.store->save());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(SettingsStore(real).getInt("raceHighScore", 0), 6);
  EXPECT_EQ(fs::status(real).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(dir.path("game")), (std::vector<std::string>{"settings.toml"}));
  EXPECT_EQ(namesIn(dir.path("real")),
            (std::vector<std::string>{"settings.toml", "settings.toml.bak", "settings.toml.lock"}));
}

// A link at the settings path is followed only when it and what it points to are the player's
// own: one planted by another user in a shared folder (or pointing at another user's file) is
// refused, and nothing is written, renamed or made beside either end. The program refuses such
// a path with exit code 2.
TEST(SettingsPaths, ALinkIsFollowedOnlyWhenItAndItsTargetAreThePlayers) {
  if (geteuid() != 0)
    GTEST_SKIP() << "planting another user's link takes root (lchown); run as root to check";
  const uid_t other = 65534;
  struct Case {
    std::string what;
    uid_t linkOwner;
    uid_t targetOwner;
    bool targetThere;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"another user's link to a system file", other, 0, true, false},
      {"another user's link to a missing file", other, 0, false, false},
      {"the player's link to another user's file", 0, other, true, false},
      {"the player's link to the player's file", 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string shared = dir.path("shared"), system = dir.path("system");
    fs::create_directory(shared);
    fs::create_directory(system);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string target = system + "/passwd", link = shared + "/settings.toml";
    if (c.targetThere) {
      std::ofstream(target) << "raceHighScore = 1\n";  // any file of someone else
      ASSERT_EQ(lchown(target.c_str(), c.targetOwner, c.targetOwner), 0);
    }
    fs::create_symlink(target, link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const std::vector<std::string> before = namesIn(system);

    Loaded loaded = load(link);
    loaded.store->setInt("raceHighScore", 3);
    EXPECT_EQ(loaded.store->save(), c.followed);
    ProgramResult run = runSkyshell("--headless --frames 1 --settings '" + link + "'");
    if (c.followed) {
      EXPECT_TRUE(loaded.warnings.empty());
      EXPECT_EQ(run.code, 0) << run.err;
      continue;
    }
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_NE(loaded.warnings[0].find("not followed"), std::string::npos) << loaded.warnings[0];
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find("not followed"), std::string::npos) << run.err;
    EXPECT_EQ(namesIn(system), before);
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{"settings.toml"});
    if (c.targetThere) {
      EXPECT_EQ(slurp(target), "raceHighScore = 1\n");
    }
  }
}

// A name as long as a file name can be still saves: the names kept beside it are shortened.
TEST(SettingsPaths, ALongFileNameCanBeSavedAndItsBackupRead) {
  TempDir dir;
  std::string path = dir.path(std::string(247, 's') + ".toml");  // 252 characters
  {
    Loaded loaded = load(path);
    loaded.store->setInt("raceHighScore", 8);
    ASSERT_TRUE(loaded.store->save());
    ASSERT_TRUE(loaded.warnings.empty()) << loaded.warnings[0];
  }
  EXPECT_EQ(SettingsStore(path).getInt("raceHighScore", 0), 8);
  std::ofstream(path, std::ios::trunc) << "";
  Loaded damaged = load(path);
  EXPECT_EQ(damaged.store->getInt("raceHighScore", 0), 8) << damaged.warnings[0];
  for (const std::string& name : namesIn(dir.dir())) EXPECT_LE(name.size(), 255u) << name;
}

// A file the game may not read is not damage: it stays as it is, the game runs on its values in
// memory with one warning, and no save replaces it.
TEST(SettingsPaths, AnUnreadableFileIsKeptAndNeverSavedOver) {
  TempDir dir;
  std::string folder = dir.path("shared");
  fs::create_directory(folder);
  std::string path = folder + "/settings.toml";
  std::ofstream(path) << "raceHighScore = 777\n";
  fs::permissions(dir.dir(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::all);
  fs::permissions(path, fs::perms::none);
  std::string failure = asOrdinaryUser([&]() -> std::string {
    Loaded loaded = load(path);
    if (loaded.warnings.size() != 1) return "expected one warning at the start";
    loaded.store->setInt("raceHighScore", 3);
    if (loaded.store->save() || loaded.store->save())
      return "a save over an unreadable file reported success";
    if (loaded.warnings.size() != 1) return "warned again: " + loaded.warnings.back();
    if (loaded.store->getInt("raceHighScore", 0) != 3) return "the value was lost from memory";
    return "";
  });
  EXPECT_EQ(failure, "");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(slurp(path), "raceHighScore = 777\n");
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

}  // namespace
