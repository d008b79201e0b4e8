#pragma once
// The state snapshot written by --dump: scene, frame, time, every object and every shown text.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/World.h"

// {"scene", "buildIndex", "frame", "time" (scaled seconds), "timeScale", "score", "stateHash",
//  "objects": [{"name", "tag", "active", "position": [x, y, z]}] (creation order, world positions),
//  "texts": [{"object", "text"}] (enabled labels on active objects)}
nlohmann::json dumpWorld(const World& world);

// The score of the game being played: the directors' score (the highest, where a desktop scene
// carries two members); 0 in the menu.
int gameScore(const World& world);

// A 64-bit FNV-1a hash of the game's state: every object's name, tag, activity and world pose
// (creation order, the floats' bits), every shown text, the score and the clock. Two runs with the
// same hash after every frame played the same game.
std::uint64_t stateHash(const World& world);
// 16 lower-case hex digits.
std::string hashText(std::uint64_t hash);

// Writes the snapshot, indented. False when the file cannot be written.
bool writeDump(const World& world, const std::string& path);
