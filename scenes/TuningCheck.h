#pragma once
// The tuning check: builds every scene of both builds with the given tuning files, each in a world
// of its own, and copies every template the scenes' field tables hold once, so that every value
// the scenes read is read. Lists each bad value (wrong type, out of range, missing), then, when
// there is none, every key and table that nothing read (a misspelt or unknown name).

#include <memory>
#include <string>
#include <vector>

class Tuning;

// "data/combat.toml:12: spawners.spawnRate: expected a number, found text", one line a problem;
// nothing when the files are sound.
std::vector<std::string> tuningProblems(const std::shared_ptr<const Tuning>& tuning);
