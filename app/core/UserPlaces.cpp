/*
 * Works out the player's config and data folders from the environment and gives the settings
 * file's path with its folder made. settingsPlace() makes that folder first, because moving an
 * older file there needs somewhere to land. No home folder shows as an empty path, and a folder
 * that cannot be made as a message beside the path.
 */
#include "app/core/UserPlaces.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string folderFor(const char* variable, const char* underHome) {
  const char* base = std::getenv(variable);
  const char* home = std::getenv("HOME");
  // A relative value is passed over, as XDG asks: with HOME=/home/a, a value of "conf" gives
  // /home/a/.config/skyshell.
  if (base && *base && fs::path(base).is_absolute()) return (fs::path(base) / "skyshell").string();
  if (home && *home) return (fs::path(home) / underHome / "skyshell").string();
  return {};
}

// Moves `from` to `to` (copied and removed across file systems); false when it stays.
bool moveFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return true;
  // Renaming fails across file systems, hence the copy, which refuses to overwrite. Failing to
  // remove the source still counts as moved.
  if (!fs::copy_file(from, to, fs::copy_options::none, error) || error) return false;
  fs::remove(from, error);
  return true;
}

void moveOldSettings(const fs::path& oldFile, const fs::path& newFile) {
  std::error_code error;
  // Once: only a real file the new place does not have yet.
  if (fs::exists(newFile, error) || !fs::is_regular_file(fs::symlink_status(oldFile, error))) return;
  if (!moveFile(oldFile, newFile)) return;
  fs::path oldBackup = oldFile.string() + ".bak", newBackup = newFile.string() + ".bak";
  if (fs::is_regular_file(fs::symlink_status(oldBackup, error)) && !fs::exists(newBackup, error))
    moveFile(oldBackup, newBackup);
  // The link is not a regular file to symlink_status, so a later run does not move it again.
  fs::create_symlink(newFile, oldFile, error);
}

}  // namespace

std::string configFolder() { return folderFor("XDG_CONFIG_HOME", ".config"); }

std::string dataFolder() { return folderFor("XDG_DATA_HOME", ".local/share"); }

SettingsPlace settingsPlace() {
  const std::string folder = configFolder();
  if (folder.empty()) return {};
  const fs::path file = fs::path(folder) / "settings.toml";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error && !fs::is_directory(folder))
    return {file.string(), "cannot make the settings folder " + folder + " (" + error.message() + ")"};
  if (const std::string old = dataFolder(); !old.empty())
    moveOldSettings(fs::path(old) / "settings.toml", file);
  return {file.string(), {}};
}
