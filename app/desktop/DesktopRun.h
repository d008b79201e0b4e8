#pragma once
// The desktop window: the SDL2 platform driving the window run's frame contract.

class Session;

// Opens the window and runs frames until the window closes, the game quits or --frames is
// reached; saves the screenshot if asked and finishes the session. Returns the exit code
// (1 when no display or GL context can be opened).
int runWindow(Session& session);
