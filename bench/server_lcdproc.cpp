// The display server under Debian's lcdproc client (screens C M L): reports per second sent
// with only the changed cells against a full redraw of every frame, and the server's CPU use
// idle and under that load. Usage: bench_server_lcdproc [SECONDS]
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "server/DisplayServer.h"
#include "server/ReportPlanner.h"
#include "server/ServerLoop.h"
#include "support/Trace.h"

extern char** environ;

namespace {

// Sums user and system time for the whole process. This counts the server loop's thread as well as
// this one, which mostly sleeps, so the result stands for the server's CPU use.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Written by the frame sink on the loop's thread. It is reset once lcdproc has set up its screens.
struct Counts {
  uint64_t changed = 0;  // reports with only what changed
  uint64_t frames = 0;   // frames that differed
};

}  // namespace

int main(int argc, char** argv) {
  SetTraceLevel(-1);
  // The measured period, in seconds, is at least 1 and defaults to 20.
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  DisplayServer server;
  ServerLoop loop(server);
  std::string error;
  // Port 0 lets the system choose a free port, which loop.Port() later gives to lcdproc.
  if (!loop.Listen("127.0.0.1", 0, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Counts counts;
  DisplayState known;
  bool first = true;
  // Each frame is planned against the last one seen. The first frame has nothing before it, so it
  // counts a full plan. known is left holding the final state, which the full-redraw estimate
  // uses.
  loop.SetFrameSink([&](const DisplayState& state) {
    counts.changed += ReportPlanner::Plan(first ? nullptr : &known, state).size();
    ++counts.frames;
    known = state;
    first = false;
  });
  std::thread thread([&] { loop.Run(); });

  // Idle: no client, the server's own screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  double cpu = CpuSeconds();
  auto start = std::chrono::steady_clock::now();
  // The idle period is capped at 5 s, whatever the argument.
  std::this_thread::sleep_for(std::chrono::seconds(std::min(seconds, 5)));
  const double idleWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double idleCpu = CpuSeconds() - cpu;

  const std::string port = std::to_string(loop.Port());
  // -f keeps lcdproc in the foreground, so the spawned pid is the process that SIGTERM stops.
  const char* args[] = {"lcdproc", "-f", "-s", "127.0.0.1", "-p", port.c_str(), "C", "M", "L", nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "lcdproc", nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
    std::fprintf(stderr, "lcdproc is not installed (scripts/setup installs it)\n");
    loop.Stop();
    thread.join();
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // its screens are set up
  // Clearing the counts here leaves lcdproc's setup frames out of the measurement.
  counts = Counts{};
  cpu = CpuSeconds();
  start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double loadCpu = CpuSeconds() - cpu;
  const Counts measured = counts;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  loop.Stop();
  thread.join();

  // Frames are estimated from the wall time and the frame interval in milliseconds. For example,
  // 20 s at a 125 ms interval would give 160 frames.
  const double frames = wall / (DisplayServer::kFrameInterval.count() / 1000.0);
  // Planning with no previous state gives the number of reports that a full redraw of the last
  // frame needs.
  const double naivePerFrame = static_cast<double>(ReportPlanner::Plan(nullptr, known).size());
  std::printf("lcdproc C M L for %.1f s, %.0f frames (%llu changed)\n", wall, frames,
              static_cast<unsigned long long>(measured.frames));
  std::printf("reports/s  changed cells only: %8.1f\n", static_cast<double>(measured.changed) / wall);
  std::printf("reports/s  full redraw each frame: %6.1f\n", frames * naivePerFrame / wall);
  // CPU time is shown as a share of wall time: 0.05 s of CPU over 5 s is 1 %.
  std::printf("server CPU idle:          %5.2f %%\n", 100.0 * idleCpu / idleWall);
  std::printf("server CPU under lcdproc: %5.2f %%\n", 100.0 * loadCpu / wall);
  return 0;
}
