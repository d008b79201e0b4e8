// The window's start, launch by launch: runs the game program several times with the launch
// moment passed in SKYSHELL_LAUNCHED_AT, reads the start line it prints at exit (SKYSHELL_PROFILE)
// and gives each step's median, from the launch to the first frame on screen.
//
//   bench_window_start [--runs N] PROGRAM [ARGS...]
//   bench_window_start --runs 9 build/release/skyshell --frames 2 --size 1920x1080

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kStartLine = "skyshell: start (ms from the launch):";

long long monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The program's stderr, from one launch.
std::string launch(const std::vector<char*>& argv) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  std::fflush(stdout);
  const std::string launched = std::to_string(monotonicNanoseconds());
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout); !quiet) _exit(127);
    setenv("SKYSHELL_PROFILE", "1", 1);
    setenv("SKYSHELL_LAUNCHED_AT", launched.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return output;
}

// "session 20.6, window 192.8, first frame 286.9" as steps and times.
std::vector<std::pair<std::string, double>> parseMarks(const std::string& marks) {
  std::vector<std::pair<std::string, double>> parsed;
  std::stringstream in(marks);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t space = item.find_last_of(' ');
    if (space == std::string::npos) continue;
    std::string step = item.substr(0, space);
    step.erase(0, step.find_first_not_of(' '));
    parsed.emplace_back(step, std::atof(item.c_str() + space + 1));
  }
  return parsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9, first = 1;
  if (argc > 2 && std::string(argv[1]) == "--runs") {
    runs = std::max(1, std::atoi(argv[2]));
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: bench_window_start [--runs N] PROGRAM [ARGS...]\n");
    return 2;
  }
  std::vector<char*> program(argv + first, argv + argc);
  program.push_back(nullptr);

  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> times;
  for (int run = 0; run < runs; ++run) {
    const std::string output = launch(program);
    const std::size_t at = output.find(kStartLine);
    if (at == std::string::npos) {
      std::fprintf(stderr, "run %d printed no start line:\n%s\n", run + 1, output.c_str());
      return 1;
    }
    const std::size_t from = at + std::string(kStartLine).size();
    const std::string marks = output.substr(from, output.find('\n', from) - from);
    std::printf("run %d:%s\n", run + 1, marks.c_str());
    for (const auto& [step, ms] : parseMarks(marks)) {
      if (!times.count(step)) order.push_back(step);
      times[step].push_back(ms);
    }
  }
  std::printf("median of %d (ms from the launch):", runs);
  for (std::size_t i = 0; i < order.size(); ++i)
    std::printf("%s %s %.1f", i ? "," : "", order[i].c_str(), median(times[order[i]]));
  std::printf("\n");
  return 0;
}
