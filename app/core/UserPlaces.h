#pragma once
// Where a player's files go: the settings in the config folder, the games kept (replays) in the
// data folder, as the XDG base directories say (crash logs go to the state folder, CrashLog).

#include <string>

// $XDG_CONFIG_HOME/skyshell, else ~/.config/skyshell; empty without a home folder.
std::string configFolder();
// $XDG_DATA_HOME/skyshell, else ~/.local/share/skyshell; empty without a home folder.
std::string dataFolder();

struct SettingsPlace {
  std::string path;     // empty: no home folder
  std::string problem;  // why the folder cannot be had (a read-only home), for one warning
};

// The settings file of runs without --settings, its folder made. A file an earlier version kept in
// the data folder is moved here once, its backup with it, and a link to it is left where it was,
// so it can still be read there.
SettingsPlace settingsPlace();
