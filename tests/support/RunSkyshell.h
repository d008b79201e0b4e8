#pragma once
// The real program, run as a child process through the shell, its output caught in files.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TestWorld.h"

struct ProgramResult {
  int code = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
};

// `environment` is put before the command as `env` takes it: "NAME=VALUE ...", or "-i NAME=VALUE ..."
// for a clean environment holding only those.
inline ProgramResult runSkyshell(const std::string& args, const std::string& environment = "") {
  TempDir dir;
  std::string command = "env " + environment + " '" + SKYSHELL_BINARY + "' " + args + " >'" +
                        dir.path("out") + "' 2>'" + dir.path("err") + "' </dev/null";
  int status = std::system(command.c_str());
  auto slurp = [](const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir.path("out")), slurp(dir.path("err"))};
}
