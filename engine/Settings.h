#pragma once
// The persistent key-value store of integers, floats and short texts. Backed by a TOML file (one
// typed key a line) or by memory alone. Writes are seen by reads at once; save() makes them last.
//
// Several copies of the game may share one file: a save takes a lock (on the folder, and on
// NAME.lock beside the real file), reads the file again and merges, so what another copy stored meanwhile
// stays. Keys this copy wrote since its last save win, except that a higher high score always stays. The file
// is replaced whole (a unique temporary file, flushed, renamed over it); the last good file is also kept as
// NAME.bak. A damaged file (empty, cut short, too large, not what the game writes) is moved aside as
// NAME.corrupt-N (the newest few are kept) and the backup is read and written back in its place. A file that
// cannot be read, a path that is not a regular file, or a link that is not the player's own is left alone:
// the game runs on its values in memory.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// What a key of the game may hold, checked one value at a time when a file is read. A value of
// the wrong type or out of range is dropped (the reader then sees its default); with `clamp` an
// out-of-range number is brought into the range instead. Keys with a rule hold numbers.
struct SettingsRule {
  enum class Type { Int, Float };
  enum class Merge { Newest, Highest };

  std::string key;
  Type type = Type::Int;
  double min = 0.0;
  double max = 0.0;
  bool clamp = false;
  Merge merge = Merge::Newest;
};
using SettingsRules = std::vector<SettingsRule>;

using SettingsValue = std::variant<int, float, std::string>;
using SettingsValues = std::map<std::string, SettingsValue>;

// A settings file's text as read: the values kept, a line for each value dropped or changed,
// and, when the file as a whole cannot be trusted, why.
struct SettingsText {
  SettingsValues values;
  std::vector<std::string> problems;
  std::string damage;  // empty: the file is whole
};

class SettingsStore {
 public:
  // Larger files are damage: the game writes a few hundred bytes.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  // Longer texts in a file are dropped: the game keeps names of a few words.
  static constexpr std::size_t kMaxTextBytes = 64;
  // Damaged files kept beside the real one; older ones are removed.
  static constexpr int kDamagedCopiesKept = 5;
  // The longest a save waits for another copy's lock: at exit, or when a damaged file is read.
  static constexpr std::chrono::seconds kLockWait{5};
  // How often a save put off by a held lock is tried again.
  static constexpr std::chrono::milliseconds kRetryEvery{100};

  // Memory only.
  SettingsStore();
  // Loads the file if there is one (see above); problems are reported through `warn`, one
  // message each, at most once for a file that cannot be read or written.
  explicit SettingsStore(std::string path, std::function<void(const std::string&)> warn = {},
                         SettingsRules rules = {});

  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  // A text; a key holding a number reads as the default.
  std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
  void setString(const std::string& key, std::string value);
  bool hasKey(const std::string& key) const { return values_.count(key) > 0; }
  // Every key held now (a recorded game keeps them, so it replays against the same settings).
  const SettingsValues& values() const { return values_; }
  void deleteKey(const std::string& key);

  // Merges with the file under the lock and replaces it whole, without waiting: while another
  // copy holds the lock the values stay in memory and retryPendingSave() saves them later. False
  // when they are not on disk (with one warning when they cannot be saved at all).
  bool save();
  // The same, waiting up to `wait` for the lock (the last save at exit); `hurry` returning true
  // cuts the wait short. A lock still held then is a failure, with a warning: never saved unlocked.
  bool saveWaiting(std::chrono::milliseconds wait = kLockWait, const std::function<bool()>& hurry = {});
  // A save put off by the lock: tried again here, every kRetryEvery at most (call it each frame).
  void retryPendingSave();
  bool savePending() const { return pending_; }
  // Reads the file again: what other copies stored comes in, keys this copy wrote since its last
  // save stay as they are, and of two bests the higher stays.
  void reload();
  // Where copies take turns through a lock outside the file system (a browser's Web Lock, which is
  // taken asynchronously): a save goes ahead only while `held` says this copy holds it; otherwise
  // it is put off as if another copy held the file's lock, and `ask` is called so that the lock
  // is taken and the save tried again under it.
  void useOutsideLock(std::function<bool()> held, std::function<void()> ask) {
    outsideLockHeld_ = std::move(held);
    askOutsideLock_ = std::move(ask);
  }
  // Why the store would not touch this path (a link that is not the player's own), or empty.
  static std::string refusedPath(const std::string& path);
  const std::string& path() const { return path_; }
  bool dirty() const { return !written_.empty() || !deleted_.empty(); }

  // For tests: the next save stops after writing this many bytes of the new file, as a crash would.
  void failNextSaveAfter(std::size_t bytes) { failAfter_ = bytes; }

  // The file's text for these values.
  std::string serialise() const;
  static std::string serialise(const SettingsValues& values);
  // Reads a file's text, checking each value against the rules (keys without a rule keep any
  // integer, float or text up to kMaxTextBytes).
  static SettingsText parse(const std::string& text, const SettingsRules& rules = {});

 private:
  struct Disk;
  void load();
  Disk readDisk(bool underLock);
  bool saveBy(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& hurry, bool last);
  bool fail(const std::string& why);
  void warn(const std::string& message);

  std::string path_;
  std::function<void(const std::string&)> warn_;
  SettingsRules rules_;
  SettingsValues values_;
  std::set<std::string> written_;  // since the last save
  std::set<std::string> deleted_;
  bool warnedTrouble_ = false;  // a "settings last for this run only" message went out
  bool warnedBackup_ = false;   // the backup's place holds something that is not a file
  bool pending_ = false;        // a save waits for another copy's lock
  std::chrono::steady_clock::time_point lastTry_{};
  std::function<bool()> outsideLockHeld_;
  std::function<void()> askOutsideLock_;
  std::optional<std::size_t> failAfter_;
};
