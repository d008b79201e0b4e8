// Several copies of the game on one settings file: real processes started together, the file
// checked after every round.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestWorld.h"
#include "menu/StoredSettings.h"

namespace fs = std::filesystem;

namespace {

using namespace settings_keys;

SettingsStore open(const std::string& path, std::vector<std::string>* warnings = nullptr) {
  return SettingsStore(
      path,
      [warnings](const std::string& w) {
        if (warnings) warnings->push_back(w);
      },
      storedSettingsRules());
}

// What is checked here is the lock and the merge, not the disk's flush: a folder in memory, where
// there is one, keeps the thousands of flushes of these runs quick.
class MemoryDir {
 public:
  MemoryDir() {
    std::string pattern = "/dev/shm/skyshell-test-XXXXXX";
    if (fs::is_directory("/dev/shm") && mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~MemoryDir() {
    std::error_code error;
    if (!dir_.empty()) fs::remove_all(dir_, error);
  }
  std::string path(const std::string& name) const {
    return dir_.empty() ? fallback_.path(name) : dir_ + "/" + name;
  }

 private:
  TempDir fallback_;
  std::string dir_;
};

// The best a writer scores in a round: spread out, so each round has a different winner.
int scoreOf(int writer, int round) { return (writer * 7919 + round * 104729) % 10007; }

// Twelve copies of the game, let go at once, each storing its own key and a race best and
// saving twice (the second as at exit, waiting for the lock): every key of every copy is there
// afterwards, and the best is the highest. `user` runs the copies as that user (0: as we are).
std::string twelveCopiesSaveAtOnce(const std::string& path, int rounds, uid_t user = 0) {
  const int writers = 12;
  int best = 0;
  for (int round = 1; round <= rounds; ++round) {
    int gate[2];
    if (pipe(gate) != 0) return "no pipe";
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
      pid_t child = fork();
      if (child < 0) return "no fork";
      if (child == 0) {
        close(gate[1]);
        if (user != 0 && (setgid(user) != 0 || setuid(user) != 0)) _exit(4);
        char go;
        if (read(gate[0], &go, 1) < 0) _exit(3);  // returns when the parent closes its end
        SettingsStore store = open(path);
        store.setInt("writer" + std::to_string(writer), round);
        musicVolume.write(store, static_cast<float>(writer) / 16.0f);
        recordHighScore(store, raceHighScore, scoreOf(writer, round));
        _exit(store.saveWaiting() ? 0 : 1);
      }
      children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    bool exited = true;
    for (pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      exited = exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!exited) return "round " + std::to_string(round) + ": a copy could not save";
    for (int writer = 0; writer < writers; ++writer) best = std::max(best, scoreOf(writer, round));

    std::vector<std::string> warnings;
    SettingsStore after = open(path, &warnings);
    if (!warnings.empty()) return "round " + std::to_string(round) + ": " + warnings.front();
    for (int writer = 0; writer < writers; ++writer)
      if (after.getInt("writer" + std::to_string(writer), 0) != round)
        return "round " + std::to_string(round) + ": writer " + std::to_string(writer) + " lost";
    if (raceHighScore.read(after) != best) return "round " + std::to_string(round) + ": the best was lost";
    if (!musicVolume.isStored(after)) return "round " + std::to_string(round) + ": the volume was lost";
  }
  if (fs::exists(path + ".corrupt-1")) return "a damaged file";
  return "";
}

TEST(SettingsSharing, TwelveCopiesSavingAtOnceLoseNothing) {
  MemoryDir dir;
  EXPECT_EQ(twelveCopiesSaveAtOnce(dir.path("settings.toml"), 100), "");
}

// A NAME.lock that cannot be used as one never means saving unlocked: the copies take turns on
// the folder's lock instead.
TEST(SettingsLock, AnUnusableLockFileStillKeepsTheCopiesInTurn) {
  const bool root = geteuid() == 0;
  const std::vector<std::string> kinds = {"a folder", "a dangling link", "another user's read-only file"};
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    MemoryDir dir;
    const std::string path = dir.path("settings.toml"), lock = path + ".lock";
    uid_t user = 0;
    if (kind == "a folder") {
      fs::create_directory(lock);
    } else if (kind == "a dangling link") {
      fs::create_symlink(dir.path("nowhere"), lock);
    } else {
      // As root the copies run as an ordinary user, to whom a file of root's is read-only; as
      // anyone else a read-only file of one's own refuses writing just the same.
      std::ofstream(lock).put('\0');
      fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      if (root) {
        user = 65534;
        fs::permissions(fs::path(path).parent_path(), fs::perms::all);
      }
    }
    EXPECT_EQ(twelveCopiesSaveAtOnce(path, 20, user), "");
  }
}

// A copy stopped while holding the lock (Ctrl+Z in a terminal) never stalls another copy's
// frames, and is never raced: the save waits in memory and goes through once the lock is free.
TEST(SettingsLock, ALockHeldByAStoppedCopyPutsTheSaveOffWithoutStallingOrRacing) {
  MemoryDir dir;
  const std::string path = dir.path("settings.toml");
  {
    SettingsStore first = open(path);
    raceHighScore.write(first, 5);
    ASSERT_TRUE(first.save());
  }
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    int fd = ::open((path + ".lock").c_str(), O_RDWR);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(3);
    raise(SIGSTOP);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, WUNTRACED), holder);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the holder did not get the lock";

  std::vector<std::string> warnings;
  SettingsStore game = open(path, &warnings);
  raceHighScore.write(game, 9);
  EXPECT_FALSE(game.save()) << "saved while another copy held the lock";
  EXPECT_TRUE(game.savePending());
  EXPECT_TRUE(warnings.empty()) << "a put-off save is no trouble to report";
  game.retryPendingSave();
  // The last save at exit waits a while, then gives up with a warning rather than race.
  EXPECT_FALSE(game.saveWaiting(std::chrono::milliseconds(300)));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("another copy"), std::string::npos) << warnings[0];
  EXPECT_EQ(raceHighScore.read(open(path)), 5) << "the file was written under another copy's lock";
  EXPECT_EQ(raceHighScore.read(game), 9);

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  std::this_thread::sleep_for(SettingsStore::kRetryEvery + std::chrono::milliseconds(20));
  game.retryPendingSave();
  EXPECT_FALSE(game.savePending());
  EXPECT_EQ(raceHighScore.read(open(path)), 9);
}

// A copy left open on the menu saves its volume after another copy stored a new best: the best
// stays, the volume is the menu's, and each copy sees the other's values after its save.
TEST(SettingsSharing, AStaleCopyKeepsWhatAnotherStoredMeanwhile) {
  TempDir dir;
  std::string path = dir.path("settings.toml");
  {
    SettingsStore first = open(path);
    raceHighScore.write(first, 100);
    musicVolume.write(first, 0.5f);
    ASSERT_TRUE(first.save());
  }
  SettingsStore menu = open(path);
  SettingsStore race = open(path);
  ASSERT_TRUE(recordHighScore(race, raceHighScore, 777));
  // The menu still holds 100 and even writes it back, as an old copy would.
  raceHighScore.write(menu, 100);
  musicVolume.write(menu, 0.25f);
  ASSERT_TRUE(menu.save());
  EXPECT_EQ(raceHighScore.read(menu), 777);
  EXPECT_EQ(raceHighScore.read(open(path)), 777);
  EXPECT_EQ(musicVolume.read(open(path)), 0.25f);
  // The race copy never wrote a volume: the newer one on disk reaches it at its next save.
  sfxVolume.write(race, 0.75f);
  ASSERT_TRUE(race.save());
  EXPECT_EQ(musicVolume.read(race), 0.25f);
  SettingsStore last = open(path);
  EXPECT_EQ(musicVolume.read(last), 0.25f);
  EXPECT_EQ(sfxVolume.read(last), 0.75f);
  EXPECT_EQ(raceHighScore.read(last), 777);
}

// Two copies saving as fast as they can while a third reads: no read ever sees an empty, mixed
// or damaged file, and each copy's count only grows. Then both are killed mid-save.
TEST(SettingsSharing, ReadsDuringOtherCopiesSavesSeeWholeFiles) {
  MemoryDir dir;
  std::string path = dir.path("settings.toml");
  {
    SettingsStore first = open(path);
    first.setInt("a", 0);
    first.setInt("b", 0);
    ASSERT_TRUE(first.save());
  }
  std::vector<pid_t> children;
  for (const char* key : {"a", "b"}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SettingsStore store = open(path);
      for (int count = 1;; ++count) {
        store.setInt(key, count);
        store.save();
      }
    }
    children.push_back(child);
  }
  int lastA = 0, lastB = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int read = 0; (lastA < 200 || lastB < 200) && std::chrono::steady_clock::now() < deadline; ++read) {
    std::vector<std::string> warnings;
    SettingsStore seen = open(path, &warnings);
    ASSERT_TRUE(warnings.empty()) << "read " << read << ": " << warnings.front();
    ASSERT_TRUE(seen.hasKey("a") && seen.hasKey("b")) << "read " << read;
    ASSERT_GE(seen.getInt("a", -1), lastA);
    ASSERT_GE(seen.getInt("b", -1), lastB);
    lastA = seen.getInt("a", -1);
    lastB = seen.getInt("b", -1);
  }
  for (pid_t child : children) kill(child, SIGKILL);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  EXPECT_GE(lastA, 200) << "the copies got to save";
  EXPECT_GE(lastB, 200) << "the copies got to save";
  std::vector<std::string> warnings;
  SettingsStore final = open(path, &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_GE(final.getInt("a", -1), lastA);
  EXPECT_GE(final.getInt("b", -1), lastB);
}

}  // namespace
