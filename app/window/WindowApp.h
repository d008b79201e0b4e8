#pragma once
// The window front end: an SDL2 window with an OpenGL 3.3 core context, the renderer, the
// on-screen controls, sound and input around Session::frame.

class Session;

// Opens the window and runs frames until the window closes, the game quits or --frames is
// reached; saves the screenshot if asked and finishes the session. Returns the exit code
// (1 when no display or GL context can be opened).
int runWindow(Session& session);
