// The crash log in the browser: there is no file to leave, so a fatal error and the log's last
// lines go to the page's console, where the browser's developer tools show them.

#include <deque>
#include <exception>
#include <iostream>

#include "app/core/CrashLog.h"

namespace {

constexpr std::size_t kTailLines = 40;
std::deque<std::string> tail;

[[noreturn]] void onTerminate() {
  std::cerr << "skyshell: fatal error";
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      std::cerr << ": " << error.what();
    } catch (...) {
    }
  }
  std::cerr << "; the last log lines:" << std::endl;
  for (const std::string& line : tail) std::cerr << "  " << line << std::endl;
  std::abort();
}

}  // namespace

void CrashLog::install(int, char**) { std::set_terminate(onTerminate); }

void CrashLog::remember(const std::string& line) {
  tail.push_back(line);
  if (tail.size() > kTailLines) tail.pop_front();
}

CrashLog::Sink CrashLog::keepingTail(Sink next) {
  return [next = std::move(next)](const std::string& line) {
    remember(line);
    if (next) next(line);
  };
}

std::string CrashLog::path() { return {}; }

void CrashLog::writeForSignal(int, siginfo_t*, void*) {}  // no signals reach a page
