#include "app/core/StopSignals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t requested = 0;

void onStopSignal(int signal) {
  if (requested) {
    // Asked twice: whatever holds up the normal exit, the default action ends the program now.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  requested = signal;
}

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool stopRequested() { return requested != 0; }

int stopSignal() { return requested; }
