#pragma once
// The game's icon on its window: the 64 px picture of the packaged icon, built into the program.

#include <SDL.h>

void setWindowIcon(SDL_Window* window);
