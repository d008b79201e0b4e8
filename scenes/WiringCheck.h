#pragma once
// The wiring check: builds every scene of a build, each in a world of its own, and lists every
// required reference the scene left empty, all at once and before any frame runs.

#include <string>
#include <vector>

#include "names/Build.h"

// "touch MainAndroid: EnemySpawnerAndroid.enemy on 'EnemySpawner'", one line per empty field;
// nothing when every scene is wired.
std::vector<std::string> unwiredReferences(BuildKind build);
