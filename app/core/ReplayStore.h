#pragma once
// The games the window keeps, in a folder beside the settings: the last few games as
// "game-NNNNNNNN-MODE.skyreplay" (numbered as they were played) and the best game of each mode as
// "best-MODE.skyreplay", which the high-scores station plays back and the race flies as a ghost.

#include <optional>
#include <string>
#include <vector>

#include "app/core/Replay.h"

inline constexpr std::size_t kGamesKept = 20;

// Stores the game as the newest, drops the oldest past kGamesKept, and makes it its mode's best
// when it scored more than the best kept (or no readable best is kept). False with a message when
// the folder or the file cannot be written.
bool keepGame(const std::string& folder, const Replay& game, std::string& problem);

// The kept best of a mode ("combat", "race"): its path, when there is one.
std::optional<std::string> bestGamePath(const std::string& folder, const std::string& mode);
// The kept games, oldest first.
std::vector<std::string> keptGames(const std::string& folder);
