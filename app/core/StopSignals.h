#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a desktop or phone closing the program, a closed terminal)
// end the game through its normal exit, so the settings are saved. The loops ask stopRequested()
// once a frame. A second signal while the first is still being honoured ends the program at once,
// and so does a normal exit that has not ended the program within a few seconds.

// Installs the handlers; call before the window library, which then leaves them alone.
void catchStopSignals();
bool stopRequested();
// The signal that asked, or 0.
int stopSignal();
