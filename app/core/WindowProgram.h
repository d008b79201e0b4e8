#pragma once
// Window runs are played by a program of their own beside this one, so that headless runs never
// load the window, sound and font libraries (most of a headless start).

#include <string>
#include <vector>

// Where the window program is looked for, first found first: in the "window" folder beside this
// program (a build folder), then at `installedPath` from this program's folder (an installed
// game). It carries this program's name, the last part of `installedPath`, so the window's class
// and the process name stay the game's.
std::vector<std::string> windowProgramPlaces(const std::string& programFolder,
                                             const std::string& installedPath);

// Replaces this process with the window program, given the same arguments. Returns only when it
// cannot be started, with the reason printed on standard error; the exit code to return then.
int runWindowProgram(char** argv, const std::string& installedPath);
