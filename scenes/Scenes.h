#pragma once
// The scenes of each build: build index, name and builder.

#include <string>
#include <vector>

#include "engine/World.h"
#include "names/Build.h"

std::vector<SceneEntry> sceneList(BuildKind build);

// "Home, MainAndroid, ..." for messages; "none" when the build has no scenes.
std::string sceneNames(const std::vector<SceneEntry>& scenes);
