/*
 * Keeps finished games as files in one folder, with the file names as the only index. keepGame()
 * lists what is there through keptGames(), saves the new game under the next number, prunes the
 * oldest, then decides whether the game also replaces its mode's best. Best files do not start
 * with "game-", so they are neither counted nor pruned.
 */
#include "app/core/ReplayStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSuffix = ".skyreplay";

// The number of a kept game's name, or -1 for any other file.
long long gameNumber(const std::string& name) {
  // "game-", eight digits and "-" make 14 characters, so this length check also keeps the indexes
  // below in range. "game-00000042-race.skyreplay" gives 42; the suffix itself is checked by
  // keptGames().
  if (name.rfind("game-", 0) != 0 || name.size() < 14 + std::char_traits<char>::length(kSuffix)) return -1;
  long long n = 0;
  for (std::size_t i = 5; i < 13; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return name[13] == '-' ? n : -1;
}

std::string bestName(const std::string& mode) { return "best-" + mode + kSuffix; }

}  // namespace

std::vector<std::string> keptGames(const std::string& folder) {
  std::vector<std::pair<long long, std::string>> found;
  std::error_code error;
  // A folder that is missing or cannot be opened sets `error`, and the list comes back empty.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const long long number = gameNumber(name);
    if (number >= 0 && name.size() > std::char_traits<char>::length(kSuffix) &&
        name.compare(name.size() - std::char_traits<char>::length(kSuffix), std::string::npos, kSuffix) ==
            0 &&
        it->is_regular_file(error))
      found.push_back({number, it->path().string()});
  }
  // Directory order is unspecified; keepGame() relies on the highest number being last.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& entry : found) paths.push_back(std::move(entry.second));
  return paths;
}

std::optional<std::string> bestGamePath(const std::string& folder, const std::string& mode) {
  const fs::path path = fs::path(folder) / bestName(mode);
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  return path.string();
}

bool keepGame(const std::string& folder, const Replay& game, std::string& problem) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::vector<std::string> kept = keptGames(folder);
  long long next = 0;
  if (!kept.empty()) next = gameNumber(fs::path(kept.back()).filename().string()) + 1;
  char name[64];
  std::snprintf(name, sizeof name, "game-%08lld-", next % 100000000);
  const std::string path = (fs::path(folder) / (name + game.mode() + kSuffix)).string();
  if (!saveReplay(game, path)) {
    problem = "cannot keep the game in '" + clipped(folder) + "'";
    return false;
  }
  kept.push_back(path);
  // The new game is at the back, so the 21st file pushes out the front one. A failed removal still
  // shortens the list, so the loop ends.
  while (kept.size() > kGamesKept) {
    fs::remove(kept.front(), error);
    kept.erase(kept.begin());
  }
  // A best that cannot be read (damaged, another version) gives way to this one.
  const std::optional<std::string> best = bestGamePath(folder, game.mode());
  bool better = true;
  if (best) {
    try {
      const Replay held = loadReplay(*best);
      // An equal score leaves the held best in place; a best from a different game version is
      // replaced whatever its score.
      better = held.gameVersion != game.gameVersion || game.claim.score > held.claim.score;
    } catch (const std::exception&) {  // damaged, another version, or unreadable in some odd way
    }
  }
  // A failure here returns false although the numbered copy is already saved.
  if (better && !saveReplay(game, (fs::path(folder) / bestName(game.mode())).string())) {
    problem = "cannot keep the best game in '" + clipped(folder) + "'";
    return false;
  }
  return true;
}
