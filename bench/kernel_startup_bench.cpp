// Kernel start-up and shut-down as a whole process: loading libzel and the
// libraries it links, zel_core_init and zel_core_deinit, against an empty
// program, so the difference is what the kernel costs a process that starts.
//
// This machine, RelWithDebInfo (load of other builds varies the figures):
//   before: 37 ms of CPU, 55 shared libraries (libcurl's TLS, Kerberos and
//           directory libraries among them), 67,000 relative relocations
//   after:  18 ms of CPU, 28 libraries (JUCE opens libcurl on its first web
//           request), relative relocations packed (21,000 left, of the other
//           libraries)
// The rest is the dynamic loader mapping the libraries and the logger's queue
// of 8192 entries.
//
// child_cpu_ms is the started process's own user and system time. Later, on
// a loaded machine: 23.5-26.5 ms, four fifths of it system time (1,800
// page faults, 500 stat calls and 160 folder reads of the path set-up, two
// threads). Under callgrind the process runs 19.8 M instructions: 10 M in
// the dynamic loader's relocations and symbol look-ups, 7.8 M in
// zel_core_init (path_init 1.9, obex_init 2.0, OpenSSL's set-up 1.45, the
// common symbols 0.7, logging 0.65).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// Runs the program to its end; cpuMs gets the user and system time it took.
bool runToEnd(const char *program, double *cpuMs) {
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stderr);
    freopen("/dev/null", "w", stdout);
    execl(program, program, (char *)nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto ms = [](const timeval &t) { return (double)t.tv_sec * 1e3 + (double)t.tv_usec / 1e3; };
  *cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The parent waits, so its CPU time says nothing: the counter gives the
// child's own CPU time per run.
void run(benchmark::State &state, const char *program) {
  double cpu = 0;
  for (auto _ : state) {
    double once = 0;
    if (!runToEnd(program, &once)) return state.SkipWithError("the program did not exit with 0");
    cpu += once;
  }
  if (state.iterations() > 0) state.counters["child_cpu_ms"] = cpu / (double)state.iterations();
}

void BM_EmptyProgram(benchmark::State &state) { run(state, ZEL_EMPTY_PROGRAM); }
BENCHMARK(BM_EmptyProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KernelStartAndQuit(benchmark::State &state) { run(state, ZEL_KERNEL_DRIVER); }
BENCHMARK(BM_KernelStartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
