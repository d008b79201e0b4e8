#pragma once
// The persistent key-value store of integers and floats. Backed by a TOML file (one typed key a
// line) or by memory alone. Writes are seen by reads at once; save() makes them last.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

class SettingsStore {
 public:
  // Memory only.
  SettingsStore();
  // Loads the file if there is one. A file that cannot be read or parsed is moved aside as
  // name + ".corrupt" with one warning, and the store starts empty.
  explicit SettingsStore(std::string path, std::function<void(const std::string&)> warn = {});

  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  bool hasKey(const std::string& key) const { return values_.count(key) > 0; }
  void deleteKey(const std::string& key) { values_.erase(key); }

  // Writes a temporary file beside the real one and renames it over, so the file on disk is
  // always the old or the new one. Returns false (and warns once) when it cannot write.
  bool save();
  const std::string& path() const { return path_; }
  bool dirty() const { return dirty_; }

  // For tests: the next save stops after writing this many bytes, as a crash would.
  void failNextSaveAfter(std::size_t bytes) { failAfter_ = bytes; }

  // The file's text for these values.
  std::string serialise() const;
  // Parses a file's text; nothing on a parse error.
  static std::optional<std::map<std::string, std::variant<int, float>>> parse(const std::string& text);

 private:
  void warn(const std::string& message);

  std::string path_;
  std::function<void(const std::string&)> warn_;
  std::map<std::string, std::variant<int, float>> values_;
  bool dirty_ = false;
  bool warnedUnwritable_ = false;
  std::optional<std::size_t> failAfter_;
};
