#pragma once
// The tuning files: the balance and dressing values of the scenes, as TOML files in one folder
// (data/ in the source tree), read at start. A scene takes a section of a file by its name and
// reads values from it, or sets a behaviour's tuned fields from it by their names
// (`timeBetweenSessions = 6.0` sets the field timeBetweenSessions through the behaviour's field
// table). Every problem is a TuningError naming the file, the line and the field.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Fields.h"
#include "engine/Ui.h"

class TuningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Behaviour;
class Tuning;

// One table of a tuning file ("[EnemySpawner1]", or "[Enemy.sight]" under it). Keeps its files
// alive, so a template may hold its section for as long as it lives.
class TuningSection {
 public:
  // "combat.toml [EnemySpawner1]"
  std::string where() const;

  // The value of `key`, which must be there and of the type asked for: float (a TOML number),
  // int, bool, glm::vec2, glm::vec3 (arrays of numbers), Colour (three or four numbers in
  // [0, 1]), std::string.
  template <class T>
  T get(std::string_view key, ValueRange range = {}) const {
    T value{};
    read(key, ValueTarget(&value), range, true);
    return value;
  }
  // The table under this one, which must be there.
  TuningSection section(std::string_view key) const;
  // The tables of an array of tables (`[[spawners]]`), in file order; none when it is absent.
  std::vector<TuningSection> list(std::string_view key) const;

  // Sets every tuned value of the table that this section names; the others keep what they hold
  // (a behaviour's own default).
  void setFields(const FieldTable& fields) const;
  template <class B>
  B& apply(B& behaviour) const {
    FieldTable fields;
    behaviour.sceneFields(fields);
    setFields(fields);
    return behaviour;
  }

 private:
  friend class Tuning;
  TuningSection(std::shared_ptr<const Tuning> files, std::size_t file, const void* table, std::string path);
  std::string pathOf(std::string_view key) const;
  // False when an optional key is absent.
  bool read(std::string_view key, ValueTarget target, ValueRange range, bool required) const;

  std::shared_ptr<const Tuning> files_;
  std::size_t file_ = 0;
  const void* table_ = nullptr;  // a toml::table of the file
  std::string path_;
};

// One value two sets of files hold differently: `file` "combat", `key` "spawners[1].spawnRate",
// each side's value as TOML writes it (empty: that side has no such key, or no such file).
struct TuningDifference {
  std::string file;
  std::string key;
  std::string mine;
  std::string theirs;
};

class Tuning : public std::enable_shared_from_this<Tuning> {
 public:
  // Every .toml file of the folder, by its name without the extension ("combat" for
  // combat.toml). Throws TuningError on a folder that cannot be read or a malformed file (with
  // its line).
  static std::shared_ptr<const Tuning> load(const std::string& folder);
  // Files given as texts, by name (tests); `folder` only names them in messages.
  static std::shared_ptr<const Tuning> fromTexts(
      const std::vector<std::pair<std::string, std::string>>& files, const std::string& folder = "data");
  // The source tree's data/, read once, for worlds given no other tuning (tests, benchmarks).
  static std::shared_ptr<const Tuning> sourceTree();
  static std::string sourceTreeFolder();

  ~Tuning();

  // The whole of file `file` ("combat" for combat.toml), and its top-level table `name`; throw
  // when either is missing.
  TuningSection file(std::string_view file) const;
  TuningSection section(std::string_view file, std::string_view name) const;
  const std::string& folder() const { return folder_; }
  // Each file's name and text as read (a recorded game keeps them, to replay on the same values).
  std::vector<std::pair<std::string, std::string>> texts() const;

  // Where these files' values differ from `other`'s, file by file, a table's keys in name order
  // (comments and layout do not count): a game replayed on other values is another game.
  std::vector<TuningDifference> differencesFrom(const Tuning& other) const;

  // The keys and tables no read has asked for since the files were read, as
  // "combat.toml:12: unknown key 'spawnRat' in [EnemySpawner1]".
  std::vector<std::string> unread() const;

 private:
  friend class TuningSection;
  struct File;
  Tuning();
  void add(const std::string& name, const std::string& path, const std::string& text);
  const File& file(std::size_t index) const { return *files_[index]; }
  void markRead(const void* node) const { read_.insert(node); }

  std::string folder_;
  std::vector<std::unique_ptr<File>> files_;
  // What has been asked for, so a misspelt key shows up as unknown.
  mutable std::unordered_set<const void*> read_;
};
