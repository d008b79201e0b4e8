#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl+C, a desktop or phone closing the program, a closed
// terminal, Ctrl+\) end the game through its normal exit, so the settings are saved. The loops
// ask stopRequested() once a frame. A second signal hurries that exit (the last save stops
// waiting for another copy's lock) and a third ends the program at once; so does a normal exit
// that has not ended the program within a grace time longer than the last save may wait.

// Installs the handlers; call before the window library, which then leaves them alone.
void catchStopSignals();
bool stopRequested();
// True once a second signal came: the exit should not wait for anything more.
bool stopHurried();
// The signal that asked, or 0.
int stopSignal();
