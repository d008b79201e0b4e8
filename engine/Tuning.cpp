/*
 * Parses TOML tuning files into one shared object and hands out sections that read checked values
 * from it. Control runs from load() or fromTexts() through add(), which parses each text, to
 * file(), section() and list(), whose results end up in TuningSection::read(). The sections share
 * ownership of the Tuning, which keeps the toml nodes they point at alive. Lookups that find a key
 * mark its node as read, and unread() later reports what was never marked, so it belongs after the
 * readers have run. Bad input of any kind ends in a TuningError that names the file, with the line
 * where one is known.
 */
#include "engine/Tuning.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace {

// A section stores its table as an untyped pointer, and this is the one place that turns it back.
// The pointer must come from a toml::table, as it does in file(), section() and list().
const toml::table& tableOf(const void* table) { return *static_cast<const toml::table*>(table); }

// The names carry their article because they end the sentence "expected ..., found ...".
std::string typeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "text";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a number";
    case toml::node_type::boolean:
      return "true or false";
    default:
      return "a date or time";
  }
}

// A stream drops trailing zeros, so 0.5 shows as 0.5, where std::to_string would give 0.500000.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Every value of a table by its path ("spawners[1].spawnRate"), in the file's order.
void flatten(const toml::node& node, const std::string& path,
             std::vector<std::pair<std::string, std::string>>& out) {
  // Only leaves produce an entry, so an empty table or array adds nothing to the list. The root
  // comes in with an empty path, which keeps a leading dot off the top-level keys.
  if (const toml::table* table = node.as_table()) {
    for (const auto& [key, child] : *table)
      flatten(child, path.empty() ? std::string(key.str()) : path + "." + std::string(key.str()), out);
  } else if (const toml::array* array = node.as_array()) {
    for (std::size_t i = 0; i < array->size(); ++i)
      flatten(*array->get(i), path + "[" + std::to_string(i) + "]", out);
  } else {
    std::ostringstream text;
    node.visit([&](const auto& value) { text << value; });
    out.emplace_back(path, text.str());
  }
}

}  // namespace

// Files are held through pointers, so a File and its table stay at one address while files_ grows;
// sections and the set of read nodes both rely on those addresses.
struct Tuning::File {
  std::string name;  // "combat"
  std::string path;  // "data/combat.toml", as messages show it
  std::string text;
  toml::table table;
};

// The constructor and destructor are defined here, below File, because destroying the owned files
// needs the complete type.
Tuning::Tuning() = default;
Tuning::~Tuning() = default;

// The file joins files_ only after its text has parsed, so a syntax error leaves the list as it
// was. The error reads like "data/combat.toml:12: ..." followed by the parser's description.
void Tuning::add(const std::string& name, const std::string& path, const std::string& text) {
  auto file = std::make_unique<File>();
  file->name = name;
  file->path = path;
  file->text = text;
  try {
    file->table = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    throw TuningError(path + ":" + std::to_string(error.source().begin.line) + ": " +
                      std::string(error.description()));
  }
  files_.push_back(std::move(file));
}

std::shared_ptr<const Tuning> Tuning::load(const std::string& folder) {
  namespace fs = std::filesystem;
  // The object has to be owned by a shared_ptr from the start, since file() calls
  // shared_from_this().
  std::shared_ptr<Tuning> tuning(new Tuning);
  tuning->folder_ = folder;
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw TuningError("no tuning folder '" + folder + "'");
  std::vector<fs::path> paths;
  // Subfolders are not searched, and a folder that happens to be named x.toml is skipped.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".toml" && entry.is_regular_file()) paths.push_back(entry.path());
  if (error) throw TuningError("cannot read the tuning folder '" + folder + "': " + error.message());
  // Directory order is unspecified; sorting gives texts(), unread() and the differences the same
  // order on every machine.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The input stream is tested, not the output: copying an empty file sets the fail bit on
    // `text` alone, so an empty file still loads, as an empty table.
    if (!in) throw TuningError("cannot read " + path.string());
    tuning->add(path.stem().string(), path.string(), text.str());
  }
  return tuning;
}

// Builds the same object without touching the disk, keeping the order given; the folder only
// shapes the paths in messages. What texts() returns can be passed straight in.
std::shared_ptr<const Tuning> Tuning::fromTexts(const std::vector<std::pair<std::string, std::string>>& files,
                                                const std::string& folder) {
  std::shared_ptr<Tuning> tuning(new Tuning);
  tuning->folder_ = folder;
  for (const auto& [name, text] : files) tuning->add(name, folder + "/" + name + ".toml", text);
  return tuning;
}

std::vector<std::pair<std::string, std::string>> Tuning::texts() const {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& file : files_) texts.emplace_back(file->name, file->text);
  return texts;
}

// An empty string stands for the side that lacks a value: a rate of 2 here and 3 there gives "2"
// and "3", while a key found only here gives "2" and "". Array entries are matched by index, so
// one inserted at the front makes the later ones compare with their neighbours.
std::vector<TuningDifference> Tuning::differencesFrom(const Tuning& other) const {
  std::vector<TuningDifference> found;
  auto values = [](const File& file) {
    std::vector<std::pair<std::string, std::string>> out;
    flatten(file.table, "", out);
    return out;
  };
  auto named = [](const Tuning& tuning, const std::string& name) -> const File* {
    for (const auto& file : tuning.files_)
      if (file->name == name) return file.get();
    return nullptr;
  };
  for (const auto& file : files_) {
    const File* theirs = named(other, file->name);
    if (!theirs) {
      found.push_back({file->name, "", "the file", ""});
      continue;
    }
    const auto mine = values(*file), their = values(*theirs);
    auto find = [](const auto& list, const std::string& key) {
      return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == key; });
    };
    for (const auto& entry : mine) {
      const auto match = find(their, entry.first);
      if (match == their.end())
        found.push_back({file->name, entry.first, entry.second, ""});
      else if (match->second != entry.second)
        found.push_back({file->name, entry.first, entry.second, match->second});
    }
    // Keys on both sides were compared above, so this pass adds only those the other side has
    // alone.
    for (const auto& entry : their)
      if (find(mine, entry.first) == mine.end()) found.push_back({file->name, entry.first, "", entry.second});
  }
  for (const auto& file : other.files_)
    if (!named(*this, file->name)) found.push_back({file->name, "", "", "the file"});
  return found;
}

std::string Tuning::sourceTreeFolder() {
#ifdef SKYSHELL_SOURCE_DATA_DIR
  return SKYSHELL_SOURCE_DATA_DIR;
#else
  return "data";
#endif
}

std::shared_ptr<const Tuning> Tuning::sourceTree() {
  // Loaded on the first call and kept for the whole run, so later edits to the files are not seen.
  // If loading throws, the next call tries again.
  static const std::shared_ptr<const Tuning> shipped = load(sourceTreeFolder());
  return shipped;
}

TuningSection Tuning::file(std::string_view file) const {
  // The section gets the file's index for messages and a raw pointer to its table, which stays
  // valid because the section also holds a share of this object.
  for (std::size_t index = 0; index < files_.size(); ++index)
    if (files_[index]->name == file)
      return TuningSection(shared_from_this(), index, &files_[index]->table, "");
  throw TuningError("no tuning file " + folder_ + "/" + std::string(file) + ".toml");
}

TuningSection Tuning::section(std::string_view file, std::string_view name) const {
  // The parameter hides the method of the same name, hence this->.
  return this->file(file).section(name);
}

// Gives messages like "data/combat.toml:7: unknown key 'sped' in [player]".
std::vector<std::string> Tuning::unread() const {
  std::vector<std::string> unread;
  for (const auto& file : files_) {
    auto walk = [&](auto& self, const toml::table& table, const std::string& path) -> void {
      for (const auto& [key, node] : table) {
        const std::string name = path.empty() ? std::string(key.str()) : path + "." + std::string(key.str());
        const std::string at = file->path + ":" + std::to_string(node.source().begin.line) + ": ";
        // Nodes are recognised by address. An unread table is reported once and not entered, so
        // its keys do not each add a message.
        if (!read_.contains(&node)) {
          unread.push_back(at + (node.is_table() ? "unknown table [" + name + "]"
                                                 : "unknown key '" + std::string(key.str()) + "'" +
                                                       (path.empty() ? "" : " in [" + path + "]")));
        } else if (node.is_table()) {
          self(self, *node.as_table(), name);
        } else if (const toml::array* array = node.as_array(); array && array->is_array_of_tables()) {
          // Entries of a list share one name without an index; the line number tells them apart.
          for (const toml::node& entry : *array) self(self, *entry.as_table(), name);
        }
      }
    };
    walk(walk, file->table, "");
  }
  return unread;
}

// ---- sections

TuningSection::TuningSection(std::shared_ptr<const Tuning> files, std::size_t file, const void* table,
                             std::string path)
    : files_(std::move(files)), file_(file), table_(table), path_(std::move(path)) {}

std::string TuningSection::where() const {
  return files_->file(file_).path + (path_.empty() ? "" : " [" + path_ + "]");
}

std::string TuningSection::pathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

TuningSection TuningSection::section(std::string_view key) const {
  const toml::node* node = tableOf(table_).get(key);
  const std::string path = pathOf(key);
  // A missing table is an error here, whereas list() takes a missing key as an empty list.
  if (!node || !node->is_table()) throw TuningError(files_->file(file_).path + ": no table [" + path + "]");
  files_->markRead(node);
  return TuningSection(files_, file_, node->as_table(), path);
}

std::vector<TuningSection> TuningSection::list(std::string_view key) const {
  std::vector<TuningSection> sections;
  const toml::node* node = tableOf(table_).get(key);
  if (!node) return sections;
  const toml::array* array = node->as_array();
  const std::string path = pathOf(key);
  if (!array || !array->is_array_of_tables())
    throw TuningError(files_->file(file_).path + ":" + std::to_string(node->source().begin.line) + ": " +
                      path + ": expected tables ([[" + path + "]]), found " + typeName(*node));
  files_->markRead(node);
  for (const toml::node& entry : *array) {
    // Each entry is marked as well as the array, so both count as known; the keys inside are still
    // checked one by one by unread().
    files_->markRead(&entry);
    sections.push_back(TuningSection(files_, file_, entry.as_table(), path));
  }
  return sections;
}

// Keys are optional here: one that is absent leaves the field at the value it already had.
// Reference fields are skipped and not marked, so unless something else reads such a key, unread()
// reports it.
void TuningSection::setFields(const FieldTable& fields) const {
  for (const FieldTable::Field& field : fields.fields())
    if (!field.reference) read(field.name, field.value, field.range, false);
}

// Returns false, with the target untouched, when an optional key is absent. The target is assigned
// only after its value has passed every check, so a throw never leaves it half written.
bool TuningSection::read(std::string_view key, ValueTarget target, ValueRange range, bool required) const {
  const Tuning::File& file = files_->file(file_);
  const toml::node* node = tableOf(table_).get(key);
  const std::string field = pathOf(key);
  if (!node) {
    if (required)
      throw TuningError(file.path + ": " + (path_.empty() ? "" : "[" + path_ + "] ") + "has no key '" +
                        std::string(key) + "'");
    return false;
  }
  files_->markRead(node);
  const std::string at = file.path + ":" + std::to_string(node->source().begin.line) + ": " + field + ": ";
  auto wrong = [&](const std::string& expected) {
    return TuningError(at + "expected " + expected + ", found " + typeName(*node));
  };
  auto inRange = [&](double value) {
    // TOML can spell nan and inf. A nan would slip through both comparisons below, as each is
    // false for it, so it is refused first.
    if (!std::isfinite(value)) throw TuningError(at + "expected a finite number");
    // Both bounds are inclusive. An infinite bound is left out of the message: with a minimum of 0
    // and no maximum it says "at least 0".
    if (value < range.min || value > range.max)
      throw TuningError(at + number(value) + " is out of range (" +
                        (std::isinf(range.max)   ? "at least " + number(range.min)
                         : std::isinf(range.min) ? "at most " + number(range.max)
                                                 : number(range.min) + " to " + number(range.max)) +
                        ")");
    return value;
  };
  auto real = [&](const toml::node& entry) -> double {
    // Whole numbers are accepted for real fields, so 3 reads the same as 3.0.
    if (entry.is_integer()) return inRange(static_cast<double>(entry.as_integer()->get()));
    if (entry.is_floating_point()) return inRange(entry.as_floating_point()->get());
    throw wrong("a number");
  };
  auto numbers = [&](std::size_t least, std::size_t most, const char* expected) {
    const toml::array* array = node->as_array();
    if (!array || array->size() < least || array->size() > most) throw wrong(expected);
    std::vector<float> values;
    for (const toml::node& entry : *array) {
      // Checked ahead of real() so that the message describes the whole expected shape, such as
      // "two numbers [x, y]".
      if (!entry.is_number()) throw wrong(expected);
      values.push_back(static_cast<float>(real(entry)));
    }
    return values;
  };

  // The pointer type held by the target picks the branch, and with it the TOML types accepted.
  // Ranges apply to numbers only, not to text or true/false.
  std::visit(
      [&](auto* out) {
        using T = std::remove_pointer_t<decltype(out)>;
        if constexpr (std::is_same_v<T, float>) {
          const double value = real(*node);
          if (std::abs(value) > std::numeric_limits<float>::max()) throw wrong("a number that fits a float");
          *out = static_cast<float>(value);
        } else if constexpr (std::is_same_v<T, int>) {
          // No rounding takes place: 3.0 is refused for an int.
          if (!node->is_integer()) throw wrong("a whole number");
          // TOML integers have 64 bits, so the limits are compared before narrowing; 3000000000 is
          // refused and cannot wrap to a negative number.
          const std::int64_t value = node->as_integer()->get();
          if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throw wrong("a whole number that fits an int");
          // Called for its throw alone; the returned double is not needed.
          inRange(static_cast<double>(value));
          *out = static_cast<int>(value);
        } else if constexpr (std::is_same_v<T, bool>) {
          if (!node->is_boolean()) throw wrong("true or false");
          *out = node->as_boolean()->get();
        } else if constexpr (std::is_same_v<T, glm::vec2>) {
          std::vector<float> values = numbers(2, 2, "two numbers [x, y]");
          *out = {values[0], values[1]};
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
          std::vector<float> values = numbers(3, 3, "three numbers [x, y, z]");
          *out = {values[0], values[1], values[2]};
        } else if constexpr (std::is_same_v<T, Colour>) {
          // Colour channels are fractions whatever the field says.
          range = kFraction;
          // The helpers capture `range` by reference, so the assignment just above governs these
          // checks. Three channels give an alpha of 1.
          std::vector<float> values = numbers(3, 4, "a colour [r, g, b] or [r, g, b, a]");
          *out = {values[0], values[1], values[2], values.size() == 4 ? values[3] : 1.0f};
        } else {
          // A type newly added to the target variant fails to compile here until it has a branch
          // of its own.
          static_assert(std::is_same_v<T, std::string>);
          if (!node->is_string()) throw wrong("text");
          *out = node->as_string()->get();
        }
      },
      target);
  return true;
}
