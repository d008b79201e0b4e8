/*
 * Finds the window program in one of two places and replaces the running process with it. The
 * places are worked out from the folder of the running executable, so the working directory does
 * not matter. Control comes back only on failure, as exit code 1 with a message.
 */
#include "app/core/WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

std::vector<std::string> windowProgramPlaces(const std::string& programFolder,
                                             const std::string& installedPath) {
  const std::filesystem::path folder(programFolder);
  const std::string name = std::filesystem::path(installedPath).filename().string();
  // Normalizing works on the text alone: /opt/games with "../libexec/skyshell" gives
  // /opt/libexec/skyshell, whether or not it exists.
  return {(folder / "window" / name).lexically_normal().string(),
          (folder / installedPath).lexically_normal().string()};
}

int runWindowProgram(char** argv, const std::string& installedPath) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::cerr << "skyshell: cannot find this program's folder to start the window (" << error.message()
              << "); headless runs: skyshell --headless" << std::endl;
    return 1;
  }
  const std::vector<std::string> places = windowProgramPlaces(self.parent_path().string(), installedPath);
  for (const std::string& place : places) {
    // Only a place that is missing or not executable leads on to the next; once one passes, any
    // failure below ends the search.
    if (access(place.c_str(), X_OK) != 0) continue;
    // A link (or a copy's link) back to this program would start it again, for ever.
    if (std::filesystem::equivalent(place, self, error)) {
      std::cerr << "skyshell: the window program " << place << " is this program itself; not starting it"
                << " (headless runs: skyshell --headless)" << std::endl;
      return 1;
    }
    execv(place.c_str(), argv);
    // A successful execv does not return, so this line means that the start failed.
    std::cerr << "skyshell: cannot start the window program " << place << ": " << std::strerror(errno)
              << std::endl;
    return 1;
  }
  std::cerr << "skyshell: the window program is missing (looked for " << places.front() << " and "
            << places.back() << "); headless runs: skyshell --headless" << std::endl;
  return 1;
}
