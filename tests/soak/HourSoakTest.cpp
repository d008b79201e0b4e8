// Soak runs of an hour of game time in the busy game (label "soak": ctest -L soak; CI leaves them
// out). Memory and objects at the end are compared with minute 2.

#include "robustness/SoakRun.h"

namespace {

TEST(HourSoak, TouchCombat) { soak::run(BuildKind::Touch, "MainAndroid", 60.0, 2.0); }

TEST(HourSoak, DesktopCombatWithDisasterWaves) { soak::run(BuildKind::Desktop, "Main", 60.0, 2.0); }

}  // namespace
