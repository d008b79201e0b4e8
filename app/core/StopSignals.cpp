#include "app/core/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>

#include "app/core/CrashLog.h"
#include "engine/Settings.h"

namespace {

volatile sig_atomic_t requested = 0;
volatile sig_atomic_t hurried = 0;

// A normal exit takes well under a second, but its last save may wait for another copy of the
// game to let go of the settings lock; one held up past both (a stuck device) is ended by the
// alarm's default action.
constexpr unsigned kGraceSeconds =
    2 * static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(SettingsStore::kLockWait).count());
static_assert(std::chrono::seconds(kGraceSeconds) > SettingsStore::kLockWait,
              "the exit outlasts the save's wait");
// Once hurried, the save no longer waits: this is ample.
constexpr unsigned kHurriedSeconds = 3;

void onStopSignal(int signal, siginfo_t* info, void* context) {
  if (hurried) {
    // Asked three times: whatever holds up the exit, the default action ends the program now.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  if (requested) {
    hurried = 1;
    ::alarm(kHurriedSeconds);
    return;
  }
  // Ctrl+\ asks for a look at where the game was, as a core dump would give: a crash log.
  if (signal == SIGQUIT) CrashLog::writeForSignal(signal, info, context);
  requested = signal;
  ::alarm(kGraceSeconds);
}

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_sigaction = onStopSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

bool stopRequested() { return requested != 0; }

bool stopHurried() { return hurried != 0; }

int stopSignal() { return requested; }
