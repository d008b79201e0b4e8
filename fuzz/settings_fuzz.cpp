// Fuzz target: the settings file reader. Any bytes must give values (each checked, a bad one
// dropped) or "damaged", never a crash; values read back must survive a save and a second read
// unchanged; a file on disk goes through the constructor, which moves a damaged one aside and
// leaves any other where it is.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Settings.h"
#include "fuzz/FuzzInput.h"
#include "menu/StoredSettings.h"

namespace {

bool sameValue(const SettingsValue& a, const SettingsValue& b) {
  if (a.index() != b.index()) return false;
  if (auto* x = std::get_if<int>(&a)) return *x == std::get<int>(b);
  if (auto* x = std::get_if<std::string>(&a)) return *x == std::get<std::string>(b);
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

// Whatever the reader kept comes back the same, with nothing to say, after a save.
void checkRoundTrip(const SettingsText& read, const SettingsRules& rules) {
  if (!read.damage.empty()) {
    if (!read.values.empty()) std::abort();  // a damaged file gives nothing
    return;
  }
  SettingsText again = SettingsStore::parse(SettingsStore::serialise(read.values), rules);
  if (!again.damage.empty() || !again.problems.empty() || again.values.size() != read.values.size())
    std::abort();
  for (const auto& [key, value] : read.values) {
    auto found = again.values.find(key);
    if (found == again.values.end() || !sameValue(found->second, value)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = fuzzText(data, size);
  static const SettingsRules rules = storedSettingsRules();

  // The text reader, with and without the game's rules, and a round trip of what it kept.
  SettingsText plain = SettingsStore::parse(text);
  checkRoundTrip(plain, {});
  SettingsText checked = SettingsStore::parse(text, rules);
  checkRoundTrip(checked, rules);
  if (plain.damage.empty() != checked.damage.empty()) std::abort();  // rules judge values, not files

  // The file reader: the same bytes on disk.
  std::string path = folder() + "/settings.toml";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  int warnings = 0;
  SettingsStore store(
      path, [&](const std::string&) { ++warnings; }, rules);
  bool damaged = !checked.damage.empty() || text.size() > SettingsStore::kMaxFileBytes;
  // A damaged file is moved aside with one warning; any other stays, with a warning for each
  // value dropped or changed (a few listed, the rest counted).
  std::size_t listed =
      std::min<std::size_t>(checked.problems.size(), 5) + (checked.problems.size() > 5 ? 1 : 0);
  if (damaged == std::filesystem::exists(path)) std::abort();
  if (static_cast<std::size_t>(warnings) != (damaged ? 1 : listed)) std::abort();
  if (!damaged)
    for (const auto& [key, value] : checked.values)
      if (!store.hasKey(key)) std::abort();
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    std::filesystem::remove(entry.path());
  return 0;
}
