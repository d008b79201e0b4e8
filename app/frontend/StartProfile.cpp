/*
 * Times the start-up steps on the steady clock, which does not jump when the system time is set;
 * each mark is stored relative to the launch, and describe() joins them into one line.
 */
#include "app/frontend/StartProfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double steadyMilliseconds() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

StartProfile::StartProfile() {
  const char* launched = std::getenv("SKYSHELL_LAUNCHED_AT");
  char* end = nullptr;
  const long long nanoseconds = launched ? std::strtoll(launched, &end, 10) : 0;
  // Takes the value only if the whole text is a positive number; otherwise launch_ stays negative
  // and the first mark reads 0.0.
  if (launched && end != launched && *end == '\0' && nanoseconds > 0)
    launch_ = static_cast<double>(nanoseconds) / 1e6;
}

void StartProfile::mark(std::string step) {
  const double now = steadyMilliseconds();
  if (launch_ < 0.0) launch_ = now;
  marks_.emplace_back(std::move(step), now - launch_);
}

std::string StartProfile::describe() const {
  std::string line;
  for (const auto& [step, at] : marks_) {
    char figure[32];
    std::snprintf(figure, sizeof figure, " %.1f", at);
    if (!line.empty()) line += ',';
    line += ' ';
    line += step;
    line += figure;
  }
  return line;
}
