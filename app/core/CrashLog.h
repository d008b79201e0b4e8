#pragma once
// The crash log. On a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS) or an uncaught
// exception the program writes what happened, the last log lines and the stack to
// $XDG_STATE_HOME/skyshell/crash-START-PID.log (~/.local/state/skyshell/ without it), says on
// standard error where, and then dies of the signal as it would have.
//
// What can be written without allocating comes first: the cause, the log's tail and the raw
// return addresses. Function names and source lines come last, from elfutils' libdw, which reads
// the symbol tables and any debug information of the program and its libraries, static functions
// included (glibc's backtrace_symbols sees exported names only).

#include <signal.h>

#include <cstddef>
#include <functional>
#include <string>

class CrashLog {
 public:
  using Sink = std::function<void(const std::string&)>;
  // Crash logs kept in the folder; older ones go when the game starts.
  static constexpr std::size_t kLogsKept = 20;

  // Once, at the very start of the program.
  static void install(int argc, char** argv);
  // A log sink that keeps each line for the crash log's tail, then hands it to `next` (may be empty).
  static Sink keepingTail(Sink next);
  static void remember(const std::string& line);
  // Where this run's crash log would go; empty when there is no home folder.
  static std::string path();
  // From a signal handler of a program that goes on (SIGQUIT): the log as a crash writes it, the
  // stack as return addresses only (naming them allocates).
  static void writeForSignal(int signal, siginfo_t* info, void* context);
};
