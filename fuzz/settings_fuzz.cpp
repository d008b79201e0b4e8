// Fuzz target: the settings file reader. Any bytes must give values or "not a settings file",
// never a crash; values read back must survive a save and a second read unchanged; a file on
// disk goes through the constructor (which moves a bad one aside).

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Settings.h"

namespace {

bool sameValue(const std::variant<int, float>& a, const std::variant<int, float>& b) {
  if (a.index() != b.index()) return false;
  if (auto* x = std::get_if<int>(&a)) return *x == std::get<int>(b);
  float x = std::get<float>(a), y = std::get<float>(b);
  return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
}

const std::string& folder() {
  static std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "skyshell-fuzz-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    return std::string(made);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  // The text reader, and a round trip of whatever it accepted.
  if (auto values = SettingsStore::parse(text)) {
    SettingsStore store;
    for (const auto& [key, value] : *values) {
      if (auto* i = std::get_if<int>(&value))
        store.setInt(key, *i);
      else
        store.setFloat(key, std::get<float>(value));
    }
    auto again = SettingsStore::parse(store.serialise());
    if (!again || again->size() != values->size()) std::abort();
    for (const auto& [key, value] : *values) {
      auto found = again->find(key);
      if (found == again->end() || !sameValue(found->second, value)) std::abort();
    }
  }

  // The file reader: the same bytes on disk.
  std::string path = folder() + "/settings.toml";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  int warnings = 0;
  SettingsStore store(path, [&](const std::string&) { ++warnings; });
  bool accepted = SettingsStore::parse(text).has_value();
  // A good file stays where it is; a bad one is moved aside with one warning.
  if (accepted != std::filesystem::exists(path) || warnings != (accepted ? 0 : 1)) std::abort();
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".corrupt");
  return 0;
}
