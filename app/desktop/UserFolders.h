#pragma once
// Where a player's screenshots go: the desktop's pictures folder (XDG_PICTURES_DIR of
// user-dirs.dirs, else ~/Pictures where it exists), else screenshots/ in the game's data folder.
// Empty when there is no home folder.

#include <string>

std::string screenshotFolder();
