// How long a program takes from its start to its window mapped on the X display named by
// DISPLAY: the program against the bare dialog with the same controls, started in turn.
//
//   StartupBenchmark [BENCHMARK OPTIONS] PROGRAM BARE_DIALOG
//   BM_Start/program, BM_Start/BareDialog
//
// With no window manager on the display a window is mapped as soon as it asks; bench/startup.py
// runs it on an Xvfb of its own and compares the medians of interleaved starts. The counter cpu_ms
// is the processor time the program took until it was ended, just after the window was mapped.

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

Display* display = nullptr;

// Waits until a window is mapped on the display or `pid` has ended; false if it ended or
// nothing was mapped within ten seconds.
bool WaitForMappedWindow(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) return true;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 10);
  }
  return false;
}

void BM_Start(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    // Nothing of an earlier start stays queued.
    XSync(display, True);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // In a process group of its own, which is ended whole: a program started through a wrapper
    // (strace, for bench/startup.py --files) goes with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int error = posix_spawn(&pid, argv[0], nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error) {
      state.SkipWithError(("cannot start " + path + ": " + std::strerror(error)).c_str());
      break;
    }
    const bool mapped = WaitForMappedWindow(pid);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    kill(-pid, SIGTERM);
    // Processor time, which a busy machine disturbs less than the time to the window.
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    state.counters["cpu_ms"] =
        1e3 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        1e-3 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    if (!mapped) {
      state.SkipWithError("no window was mapped");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s [BENCHMARK OPTIONS] PROGRAM BARE_DIALOG\n", argv[0]);
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot open the display named by DISPLAY\n", argv[0]);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  for (const auto& [name, path] :
       {std::pair{"BM_Start/program", argv[1]}, std::pair{"BM_Start/BareDialog", argv[2]}}) {
    benchmark::RegisterBenchmark(name, BM_Start, std::string(path))
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  XCloseDisplay(display);
  return 0;
}
