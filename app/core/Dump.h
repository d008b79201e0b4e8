#pragma once
// The state snapshot written by --dump: scene, frame, time, every object and every shown text.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/World.h"

// {"scene", "buildIndex", "frame", "time" (scaled seconds), "timeScale",
//  "objects": [{"name", "tag", "active", "position": [x, y, z]}] (creation order, world positions),
//  "texts": [{"object", "text"}] (enabled labels on active objects)}
nlohmann::json dumpWorld(const World& world);

// Writes the snapshot, indented. False when the file cannot be written.
bool writeDump(const World& world, const std::string& path);
