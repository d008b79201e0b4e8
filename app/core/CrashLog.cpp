#include "app/core/CrashLog.h"

#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#ifdef SKYSHELL_HAS_LIBDW
#include <elfutils/libdwfl.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Everything the signal handler reads is set up beforehand in fixed buffers: a crash may come
// from a broken heap.
constexpr int kTailLines = 40;
// Longer lines are cut to 255 bytes and the closing zero.
constexpr std::size_t kLineBytes = 256;
constexpr int kMaxFrames = 64;

char tailLines[kTailLines][kLineBytes];
int tailNext = 0, tailCount = 0;
char logPath[4096];
char commandLine[2048];
char programLine[4096 + 128];
// Stays empty unless onTerminate ran, which is how the handler tells an uncaught exception from a
// plain abort.
char uncaught[1024];
// Set by the first crash and never cleared, so one thread at most writes the log.
std::atomic<bool> crashing{false};
// Room to run the handler when the stack itself has overflowed.
alignas(16) char alternateStack[256 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV (segmentation fault)";
    case SIGABRT:
      return "SIGABRT (aborted)";
    case SIGFPE:
      return "SIGFPE (arithmetic fault)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    case SIGQUIT:
      return "SIGQUIT (quit, Ctrl+\\)";
    default:
      return "a fatal signal";
  }
}

void writeText(int fd, const char* text, std::size_t length) {
  // write may accept only part of the text, so the rest is sent again. An error ends the attempt,
  // since a crashing process has nowhere to report it.
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void writeText(int fd, const char* text) { writeText(fd, text, std::strlen(text)); }

void writeHex(int fd, std::uintptr_t value) {
  char digits[2 + 2 * sizeof(value)];
  int at = sizeof(digits);
  // Fills the buffer from its end, lowest digit first: 0x2a stores 'a', then '2', then the prefix.
  // The do loop runs once even for zero, giving 0x0.
  do {
    digits[--at] = "0123456789abcdef"[value & 0xf];
    value >>= 4;
  } while (value != 0);
  digits[--at] = 'x';
  digits[--at] = '0';
  writeText(fd, digits + at, sizeof(digits) - static_cast<std::size_t>(at));
}

void writeDecimal(int fd, long value) {
  char digits[24];
  int at = sizeof(digits);
  unsigned long rest =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[--at] = '-';
  writeText(fd, digits + at, sizeof(digits) - static_cast<std::size_t>(at));
}

// Makes the log's folder and its parents (~/.local/state may not exist yet).
void makeFolders(char* path) {
  // The search starts after the first character so that a leading slash is not cut to an empty
  // path. Each slash briefly ends the string: /a/b/x.log makes /a and /a/b, but not the file
  // itself. Failures are ignored because a folder usually exists already, and the later open shows
  // whether the path works.
  for (char* slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
    *slash = '\0';
    mkdir(path, 0700);
    *slash = '/';
  }
}

std::uintptr_t faultingAddress(void* context) {
  auto* machine = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(machine->uc_mcontext.pc);
#else
  (void)machine;
  // No frame is expected at address 0, so firstFrame falls back to the whole stack.
  return 0;
#endif
}

// The frame where the fault happened: the handler's own frames and the signal trampoline go.
int firstFrame(void* const* frames, int count, std::uintptr_t fault) {
  for (int i = 0; i < count; ++i)
    if (reinterpret_cast<std::uintptr_t>(frames[i]) == fault) return i;
  // Without a match the handler's own frames stay in the listing, which is better than dropping
  // real ones.
  return 0;
}

#ifdef SKYSHELL_HAS_LIBDW
std::string demangled(const char* name) {
  int status = 0;
  // __cxa_demangle returns a malloc buffer, hence std::free as the deleter. A name it cannot
  // decode, such as a C function's, is returned unchanged.
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                    &std::free);
  return status == 0 && plain ? plain.get() : name;
}

// Names and source lines: allocates, so it comes after everything else is written.
void writeResolvedStack(int fd, void* const* frames, int first, int count) {
  Dwfl_Callbacks callbacks{};
  callbacks.find_elf = dwfl_linux_proc_find_elf;
  callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
  Dwfl* session = dwfl_begin(&callbacks);
  if (!session) return;
  // Lookups work only after the modules mapped into this process have been reported and the report
  // closed.
  if (dwfl_linux_proc_report(session, getpid()) != 0 || dwfl_report_end(session, nullptr, nullptr) != 0) {
    dwfl_end(session);
    return;
  }
  writeText(fd, "\nstack (names and source lines, from libdw):\n");
  for (int i = first; i < count; ++i) {
    // Past the first frame the addresses are return addresses: the call is the byte before.
    auto address = static_cast<Dwarf_Addr>(reinterpret_cast<std::uintptr_t>(frames[i]) - (i > first ? 1 : 0));
    std::string line = "  #" + std::to_string(i - first) + " ";
    Dwfl_Module* module = dwfl_addrmodule(session, address);
    const char* symbol = module ? dwfl_module_addrname(module, address) : nullptr;
    line += symbol ? demangled(symbol) : "??";
    int lineNumber = 0;
    Dwfl_Line* source = module ? dwfl_module_getsrc(module, address) : nullptr;
    if (const char* file =
            source ? dwfl_lineinfo(source, nullptr, &lineNumber, nullptr, nullptr, nullptr) : nullptr)
      line += " at " + std::string(file) + ":" + std::to_string(lineNumber);
    // The offset is counted from where the module is loaded: address 0x5010 in a module starting
    // at 0x5000 prints +0x10.
    Dwarf_Addr start = 0;
    if (const char* name =
            module ? dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr)
                   : nullptr) {
      char offset[32];
      std::snprintf(offset, sizeof offset, "+0x%llx", static_cast<unsigned long long>(address - start));
      line += " in " + std::filesystem::path(name).filename().string() + offset;
    }
    line += "\n";
    writeText(fd, line.c_str(), line.size());
  }
  dwfl_end(session);
}
#endif

// Writes the log for this signal. `resolve` adds names and source lines, which allocates: only
// for a program that dies next.
void writeLog(int signal, siginfo_t* info, void* context, bool resolve) {
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  const int first = firstFrame(frames, count, faultingAddress(context));
  const bool crash = signal != SIGQUIT;

  int fd = -1;
  if (logPath[0]) {
    char folders[sizeof logPath];
    std::memcpy(folders, logPath, sizeof logPath);
    makeFolders(folders);
    fd = open(logPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (fd >= 0) {
    writeText(fd, crash ? "skyshell " SKYSHELL_VERSION " crashed: "
                        : "skyshell " SKYSHELL_VERSION " was asked to quit: ");
    writeText(fd, uncaught[0] ? "uncaught exception " : signalName(signal));
    if (uncaught[0]) writeText(fd, uncaught);
    // A signal another process sent (kill -SEGV) has no faulting address, only its sender.
    if (info && info->si_code <= 0 && info->si_pid != getpid()) {
      writeText(fd, " sent by process ");
      writeDecimal(fd, static_cast<long>(info->si_pid));
    } else if (info && info->si_code > 0 && (signal == SIGSEGV || signal == SIGBUS)) {
      writeText(fd, " at address ");
      writeHex(fd, reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
    writeText(fd, "\nprogram: ");
    writeText(fd, programLine);
    writeText(fd, "\ncommand: ");
    writeText(fd, commandLine);
    writeText(fd, "\n\nlast log lines (oldest first):\n");
    for (int i = 0; i < tailCount; ++i) {
      writeText(fd, "  ");
      writeText(fd, tailLines[(tailNext - tailCount + i + kTailLines) % kTailLines]);
      writeText(fd, "\n");
    }
    if (tailCount == 0) writeText(fd, "  (none)\n");
    writeText(fd, "\nstack (return addresses):\n");
    backtrace_symbols_fd(frames + first, count - first, fd);
  }
  writeText(2, crash ? "skyshell: crashed: " : "skyshell: quitting on ");
  writeText(2, uncaught[0] ? "uncaught exception " : signalName(signal));
  if (uncaught[0]) writeText(2, uncaught);
  writeText(2, fd >= 0 ? "; the crash log is in " : "; no crash log could be written");
  if (fd >= 0) writeText(2, logPath);
  writeText(2, "\n");
  // With nowhere to keep the log, a crash's program and stack go to standard error.
  const int stackTo = fd >= 0 ? fd : crash ? 2 : -1;
  if (fd < 0 && crash) {
    writeText(2, "program: ");
    writeText(2, programLine);
    writeText(2, "\nstack (return addresses):\n");
    backtrace_symbols_fd(frames + first, count - first, 2);
  }
#ifdef SKYSHELL_HAS_LIBDW
  if (stackTo >= 0 && resolve) writeResolvedStack(stackTo, frames, first, count);
#else
  (void)stackTo;
  (void)resolve;
#endif
  if (fd >= 0) close(fd);
}

void onFatalSignal(int signal, siginfo_t* info, void* context) {
  // A second thread crashing meanwhile, or a fault while writing the log, just dies.
  if (crashing.exchange(true)) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  // Reading names must not hang a crashed game for ever.
  alarm(10);
  writeLog(signal, info, context, true);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Called by the runtime rather than from a signal, so it may allocate while it builds the message.
[[noreturn]] void onTerminate() {
  std::string what = "without an exception";
  if (std::exception_ptr current = std::current_exception()) {
    // The type is read separately because a thrown object need not derive from std::exception and
    // may have no what().
    const std::type_info* type = abi::__cxa_current_exception_type();
    int status = 0;
    char* name = type ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
    what = name && status == 0 ? name : "of an unknown type";
    std::free(name);
    try {
      // Rethrowing is the way to get from an exception_ptr to the object and its message.
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      what += std::string(": ") + error.what();
    } catch (...) {
    }
  }
  // Must be filled before abort, whose SIGABRT handler reads it; longer text is cut to fit.
  std::snprintf(uncaught, sizeof uncaught, "%s", what.c_str());
  std::abort();
}

// The build-id the linker gave this program, in hex: debug symbols installed apart (a -dbgsym
// package, /usr/lib/debug/.build-id/) are found by it. Empty when it has none.
std::string buildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) -> int {
        // The first object reported is the program itself.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          if (header.p_type != PT_NOTE) continue;
          const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr);
          const unsigned char* end = at + header.p_memsz;
          while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const unsigned char* name = at + sizeof(ElfW(Nhdr));
            const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              auto& text = *static_cast<std::string*>(out);
              for (unsigned j = 0; j < note->n_descsz; ++j) {
                char pair[3];
                std::snprintf(pair, sizeof pair, "%02x", desc[j]);
                text += pair;
              }
              return 1;
            }
            at = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;
      },
      &id);
  return id;
}

std::string folder() {
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_STATE_HOME is ignored, since the log would then depend on the working folder.
  if (stateHome && *stateHome && std::filesystem::path(stateHome).is_absolute())
    return std::string(stateHome) + "/skyshell";
  if (home && *home) return std::string(home) + "/.local/state/skyshell";
  return {};
}

// Keeps the newest crash logs only: their names start with the time of their run.
void pruneOldLogs(const std::string& where) {
  namespace fs = std::filesystem;
  // With an error code the calls do not throw: a folder that does not exist yet simply ends the
  // loop.
  std::error_code error;
  std::vector<fs::path> logs;
  for (fs::directory_iterator entry(where, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.rfind("crash-", 0) == 0 && entry->path().extension() == ".log") logs.push_back(entry->path());
  }
  std::sort(logs.begin(), logs.end());
  // The addition avoids an unsigned subtraction that would wrap with fewer than kLogsKept logs.
  // With 23 logs, indexes 0 to 2 go and the newest 20 stay.
  for (std::size_t i = 0; i + CrashLog::kLogsKept < logs.size(); ++i) fs::remove(logs[i], error);
}

// SKYSHELL_CRASH_TEST=segv|abort|throw: the run crashes that way as it exits, after its frames
// and log lines, so the tests can read the log it leaves.
void crashTestAtExit() {
  // The pointer itself is volatile, so the compiler must read it at run time and cannot reason the
  // null store away.
  static int* volatile nowhere = nullptr;
  const char* how = std::getenv("SKYSHELL_CRASH_TEST");
  if (std::strcmp(how, "segv") == 0) *nowhere = 1;
  if (std::strcmp(how, "abort") == 0) std::abort();
  // An exception leaving an atexit function calls std::terminate, which leads to onTerminate.
  if (std::strcmp(how, "throw") == 0) throw std::runtime_error("crash test");
}

}  // namespace

void CrashLog::install(int argc, char** argv) {
  // Sanitized builds report their own faults, in more detail.
  if (kSanitized) return;
  std::string command;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) command += ' ';
    command += argv[i];
  }
  std::snprintf(commandLine, sizeof commandLine, "%s", command.c_str());
  // The program that runs: the window program, once the launcher has handed a run to it.
  std::error_code noLink;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", noLink).string();
  const std::string id = buildId();
  std::snprintf(programLine, sizeof programLine, "%s (build-id %s)", self.empty() ? argv[0] : self.c_str(),
                id.empty() ? "none" : id.c_str());
  if (std::string where = folder(); !where.empty()) {
    pruneOldLogs(where);
    char started[32];
    std::time_t now = std::time(nullptr);
    std::strftime(started, sizeof started, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::snprintf(logPath, sizeof logPath, "%s/crash-%s-%d.log", where.c_str(), started,
                  static_cast<int>(getpid()));
  }
  // backtrace loads its unwinder on first use; a signal handler must not be the first.
  void* warmUp[1];
  backtrace(warmUp, 1);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
  std::set_terminate(onTerminate);

  if (const char* how = std::getenv("SKYSHELL_CRASH_TEST"); how && *how) std::atexit(crashTestAtExit);
}

void CrashLog::remember(const std::string& line) {
  std::snprintf(tailLines[tailNext], kLineBytes, "%s", line.c_str());
  tailNext = (tailNext + 1) % kTailLines;
  if (tailCount < kTailLines) ++tailCount;
}

// The returned sink owns `next`. The line is stored first, so it is in the tail even if `next`
// crashes.
CrashLog::Sink CrashLog::keepingTail(Sink next) {
  return [next = std::move(next)](const std::string& line) {
    remember(line);
    if (next) next(line);
  };
}

std::string CrashLog::path() { return logPath; }

void CrashLog::writeForSignal(int signal, siginfo_t* info, void* context) {
  if (kSanitized || crashing.load()) return;
  writeLog(signal, info, context, false);
}
