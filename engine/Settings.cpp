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

std::string quoted(const std::string& key) {
  std::string out = "\"";
  for (unsigned char c : key) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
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
