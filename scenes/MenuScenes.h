#pragma once
// The main menu and the side scenes: "Home" (both builds), "SplitScreen", "Garage" and "Prototype".

#include "engine/World.h"
#include "names/Build.h"

// The menu: camera stations, buttons, pictures, the high-score board, the settings page, the
// extras and the attract craft circling the planet. Both builds use the full menu.
void buildHome(World& world);
// Two crafts on one planet, each with its own keys, weapons, banking and camera half.
void buildSplitScreen(World& world);
// The craft on a turntable with its wing variants, a turning slider and two wing dropdowns.
void buildGarage(World& world);
// The key-sequence quiz on a flying craft, with action zones around the planet.
void buildPrototype(World& world);
