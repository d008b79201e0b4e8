// The short soak run that CI runs: two minutes of the busy game in each combat scene. The hour
// runs are in tests/soak (ctest -L soak).

#include "SoakRun.h"

namespace {

TEST(ShortSoak, TouchCombatForTwoMinutes) { soak::run(BuildKind::Touch, "MainAndroid", 2.0, 1.0); }

TEST(ShortSoak, DesktopCombatForTwoMinutes) { soak::run(BuildKind::Desktop, "Main", 2.0, 1.0); }

}  // namespace
