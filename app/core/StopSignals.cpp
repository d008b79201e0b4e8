#include "app/core/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t requested = 0;

// A normal exit takes well under a second; one held up longer than this (a stuck device, a lock
// another copy never lets go of) is ended by the alarm's default action.
constexpr unsigned kGraceSeconds = 10;

void onStopSignal(int signal) {
  if (requested) {
    // Asked twice: whatever holds up the normal exit, the default action ends the program now.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  requested = signal;
  ::alarm(kGraceSeconds);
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
