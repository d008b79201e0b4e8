#pragma once
// The play scenes: combat ("MainAndroid" in the touch build, "Main" in the desktop build) and the
// race ("Race_Game_Android", "Race_Game").

#include "engine/World.h"
#include "names/Build.h"

// The planet with its buildings, the craft, enemy spawners above the shell, capture zones, the
// combat director, the pause screen and the play HUD. The desktop scene adds the disasters and
// carries both director members, the touch one keeping the score.
void buildCombat(World& world, BuildKind build);

// The planet with its buildings, the craft with its fly-through scorer, race targets, the race
// director, the pause screen and the race HUD.
void buildRace(World& world, BuildKind build);

namespace scenes {
// Enemy planes fly just over the flight shell: the craft's missiles, which skim the shell, hit
// them at any range, and a plane that reaches the craft rams it.
inline constexpr float kEnemyAltitude = 1.5f;

// Names of the play screen's controls (the front end and the pilot find them by their marks).
inline constexpr const char* kJoystickName = "androidJoystick";
// The stick's area: a thumb landing on it brings the floating stick there.
inline constexpr const char* kStickAreaName = "stickArea";
inline constexpr const char* kFireButtonName = "fireButton";
inline constexpr const char* kBoostButtonName = "boostButton";
inline constexpr const char* kFlipButtonName = "flipButton";
inline constexpr const char* kMiniGunButtonName = "miniGunButton";
}  // namespace scenes
