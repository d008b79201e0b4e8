/*
 * Picks a folder path for screenshots from the environment and the desktop's own settings. It
 * tries the configured pictures folder, then the usual one, and falls back to a data folder path
 * that is returned without being created or checked.
 */
#include "app/desktop/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it; empty when not set there.
fs::path picturesFromUserDirs(const fs::path& home) {
  std::string config = environment("XDG_CONFIG_HOME");
  fs::path file = (config.empty() || !fs::path(config).is_absolute() ? home / ".config" : fs::path(config)) /
                  "user-dirs.dirs";
  std::ifstream in(file);
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    // The prefix must start the line, so commented-out entries are skipped; it also ensures the
    // line is not empty before back() is read.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With home /home/u, "$HOME/Pictures" keeps "/Pictures" after the first 5 characters and
    // becomes /home/u/Pictures.
    if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
    if (fs::path(value).is_absolute()) return value;
  }
  return {};
}

}  // namespace

std::string screenshotFolder() {
  const fs::path home = environment("HOME");
  if (home.empty()) return {};
  // Passing an error code keeps a missing folder from throwing.
  std::error_code error;
  for (const fs::path& pictures : {picturesFromUserDirs(home), home / "Pictures"})
    // The home folder itself is what xdg-user-dirs names when the folder is switched off.
    if (!pictures.empty() && fs::is_directory(pictures, error) && !fs::equivalent(pictures, home, error))
      return pictures.string();
  std::string data = environment("XDG_DATA_HOME");
  fs::path base = data.empty() || !fs::path(data).is_absolute() ? home / ".local" / "share" : fs::path(data);
  return (base / "skyshell" / "screenshots").string();
}
