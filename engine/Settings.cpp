#include "engine/Settings.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <toml++/toml.h>

namespace fs = std::filesystem;

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path, std::function<void(const std::string&)> warn)
    : path_(std::move(path)), warn_(std::move(warn)) {
  std::error_code error;
  if (path_.empty() || !fs::exists(path_, error)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  auto parsed = in ? parse(text.str()) : std::nullopt;
  if (parsed) {
    values_ = std::move(*parsed);
    return;
  }
  std::string aside = path_ + ".corrupt";
  fs::rename(path_, aside, error);
  if (error)
    this->warn("settings file " + path_ + " could not be read and could not be moved aside (" + error.message() +
               "); starting from the defaults");
  else
    this->warn("settings file " + path_ + " could not be read; moved it to " + aside +
               " and started from the defaults");
}

void SettingsStore::warn(const std::string& message) {
  if (warn_)
    warn_(message);
  else
    std::cerr << "warning: " << message << "\n";
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
  auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  if (auto* value = std::get_if<int>(&found->second)) return *value;
  return defaultValue;
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const {
  auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  if (auto* value = std::get_if<float>(&found->second)) return *value;
  return defaultValue;
}

void SettingsStore::setInt(const std::string& key, int value) {
  values_[key] = value;
  dirty_ = true;
}

void SettingsStore::setFloat(const std::string& key, float value) {
  values_[key] = value;
  dirty_ = true;
}

namespace {

// The next code point of UTF-8 text, or U+FFFD for a byte that starts no valid sequence.
char32_t nextCodePoint(const std::string& text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  char32_t point = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
  bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
  for (int k = 1; valid && k < length; ++k) {
    unsigned char next = byte(at + static_cast<std::size_t>(k));
    valid = (next & 0xC0) == 0x80;
    point = (point << 6) | (next & 0x3F);
  }
  char32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
  if (!valid || point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    at += 1;
    return 0xFFFD;
  }
  at += static_cast<std::size_t>(length);
  return point;
}

// A basic TOML string in plain ASCII: other characters as escapes.
std::string quoted(const std::string& key) {
  std::string out = "\"";
  for (std::size_t at = 0; at < key.size();) {
    unsigned char c = static_cast<unsigned char>(key[at]);
    char escape[16];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      at += 1;
    } else if (c < 0x20 || c == 0x7f) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      at += 1;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      at += 1;
    } else {
      char32_t point = nextCodePoint(key, at);
      std::snprintf(escape, sizeof escape, point > 0xFFFF ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(point));
      out += escape;
    }
  }
  return out + "\"";
}

// Only what this game writes goes on to the TOML parser: printable ASCII lines of keys and
// numbers, with tables, arrays and inline tables ('[' and '{' outside a quoted key) refused.
// The parser has faults on some other input (non-ASCII text, "[~"), and nothing of ours needs it.
bool looksLikeOurs(const std::string& text) {
  bool quoted = false, escaped = false, comment = false;
  for (unsigned char c : text) {
    if (c == '\n') {
      if (quoted) return false;  // a key never spans lines
      comment = false;
      continue;
    }
    if ((c < 0x20 && c != '\t' && c != '\r') || c >= 0x7f) return false;
    if (comment) continue;
    if (quoted) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"')
      quoted = true;
    else if (c == '#')
      comment = true;
    else if (c == '[' || c == '{' || c == '\'')
      return false;
  }
  return true;
}

std::string floatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string SettingsStore::serialise() const {
  std::string text = "# Skyshell settings\n";
  for (const auto& [key, value] : values_) {
    text += quoted(key) + " = ";
    if (auto* i = std::get_if<int>(&value))
      text += std::to_string(*i);
    else
      text += floatText(std::get<float>(value));
    text += "\n";
  }
  return text;
}

std::optional<std::map<std::string, std::variant<int, float>>> SettingsStore::parse(const std::string& text) {
  std::map<std::string, std::variant<int, float>> values;
  if (!looksLikeOurs(text)) return std::nullopt;
  try {
    toml::table table = toml::parse(text);
    for (auto&& [key, node] : table) {
      if (auto integer = node.as_integer()) {
        std::int64_t v = integer->get();
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        values[std::string(key.str())] = static_cast<int>(v);
      } else if (auto floating = node.as_floating_point()) {
        values[std::string(key.str())] = static_cast<float>(floating->get());
      } else {
        return std::nullopt;  // not a file this game wrote
      }
    }
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
  return values;
}

bool SettingsStore::save() {
  if (path_.empty()) {
    dirty_ = false;
    return true;
  }
  std::string text = serialise();
  std::string temporary = path_ + ".tmp";
  auto fail = [&](const std::string& why) {
    if (!warnedUnwritable_) {
      warn("cannot save settings to " + path_ + " (" + why + "); keeping them in memory");
      warnedUnwritable_ = true;
    }
    return false;
  };

  std::error_code error;
  fs::path folder = fs::path(path_).parent_path();
  if (!folder.empty()) fs::create_directories(folder, error);

  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return fail(std::strerror(errno));
  std::size_t length = text.size();
  bool interrupted = false;
  if (failAfter_) {
    length = std::min(length, *failAfter_);
    interrupted = true;
    failAfter_.reset();
  }
  bool written = std::fwrite(text.data(), 1, length, file) == length;
  if (interrupted) {
    // As if the game died here: the partial temporary file stays, the real file is untouched.
    std::fclose(file);
    return false;
  }
  written = written && std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
  written = std::fclose(file) == 0 && written;
  if (!written) {
    std::remove(temporary.c_str());
    return fail("write failed");
  }
  fs::rename(temporary, path_, error);
  if (error) {
    std::remove(temporary.c_str());
    return fail(error.message());
  }
  dirty_ = false;
  warnedUnwritable_ = false;
  return true;
}
