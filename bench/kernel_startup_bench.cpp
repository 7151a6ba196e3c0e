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
//
// Then -> now (callgrind instructions of the whole process):
//   18.7 M -> 15.4 M. The loader 10.0 M -> 8.5 M, 8,192 -> 7,736 symbol
//   relocations: libzel binds calls among its own exported functions at link
//   time (its look-ups at load 821 -> 200), and libcrypto and libstdc++,
//   whose own look-ups are most, come first in the search order instead of
//   behind the GUI libraries. zel_core_init 7.1 M -> 5.2 M: path_init walked
//   the benchmarks' folder (430 entries, CMake's files among them); the two
//   programs now have a folder of their own, as an installed program has.
//   child_cpu_ms, this machine under the load of six builds, medians of 60
//   interleaved runs: 22.1 -> 17.9 ms (quickest 16.3 -> 13.4).
// What is left: the loader's look-ups are now nearly all the libraries'
// own (libcrypto binds its 3,400 names at load, libstdc++ 1,800, spdlog
// 1,200); 13 of the 28 libraries (X11, freetype, fontconfig, png, jpeg and
// what they pull) are JUCE's and the key-state layer's, linked into libzel
// with the kernel. In system time the logger's queue of 8,192 entries (spdlog
// builds every entry: 820 of the 1,790 page faults, and unmaps them at the
// end) and the mapping of the libraries. In zel_core_init: obex_init 1.6 M
// (the methods' 709 hash-table entries, each an object), OpenSSL's set-up
// 1.45 M (its error strings), logging 0.63 M, the common symbols 0.44 M; at
// exit OpenSSL's clean-up 0.55 M.
//
// Then -> now (callgrind instructions of the whole process, this build):
//   15.1 M -> 8.7 M. libcrypto is opened on the first base64 or MD5 call
//   instead of linked, so a start that needs neither skips its loading, its
//   3,400 look-ups and 17,000 relative relocations, OpenSSL's set-up
//   (syscrypto_init 1.44 M -> 9 K) and its clean-up at exit (exit 0.66 M ->
//   0.11 M); spdlog is compiled into libzel from its headers, so its own
//   1,200 look-ups go too. The loader 8.6 M -> 4.2 M (symbol relocations
//   7,736 -> 3,150, relative 21,315 -> 4,307, 28 -> 26 libraries),
//   zel_core_init 5.27 M -> 3.84 M. child_cpu_ms, this machine under the load
//   of the other builds (load average 5 to 7), medians of 60 interleaved
//   runs: 26.1 -> 21.9 ms (quickest 20.2 -> 16.6); the benchmark itself
//   23.6 / 25.0 -> 20.1 / 20.7 ms. Page faults 2,055 -> 1,869.
// What is left: most of the CPU is system time, and page faults cost about
// 4 us each here. spdlog's queue of 8,192 entries (the program log's size)
// is 815 of the 1,869 faults, about 3.5 ms; three thread-local text buffers
// of 32 KB each make libzel's static TLS block 106 KB, cleared for every
// thread (about 100 faults for the four at start). The loader's look-ups are
// now libstdc++'s own (1,768) and the GUI libraries'. In zel_core_init:
// obex_init 1.43 M (709 method-table entries at about 1,100 instructions a
// store), mess_init 0.76 M (772 of the common table's 1,454 names are no
// pre-made record and are interned at start), logging 0.64 M (the queue).
//
// Then -> now (callgrind instructions of the whole process, this build):
//   8.71 M -> 8.44 M, zel_core_init 3.83 M -> 3.55 M. The common table's 772
//   names without a record have fixed ones now, and the table is written
//   out at build time with the records' addresses (common_symbols_init
//   0.32 M -> 0; mess_init 0.76 M -> 0.51 M). The quick atom texts' three
//   32 KB thread_local buffers are blocks made on first use: libzel's static
//   TLS block 106 KB -> 10.6 KB, page faults 1,627 -> 1,555 (of which spdlog's
//   queue 817). child_cpu_ms, under a load average of 8, medians of 80
//   interleaved runs of the driver with libzel before and after the buffers:
//   21.0 -> 19.8 ms; the benchmark itself 18.7 ms (median of three).
// What is left: the first symbol index (16,384 slots, 256 KB, 64 faults) is
// filled at start with the 2,666 static and fixed records, each hashed
// (0.2 M) and its pages cleared (0.26 M); from calloc, uncleared, each page
// faults twice (read, then written: 64 more faults), and its first size
// serves the whole program, so it stays. 8 KB of the TLS left is the
// patcher's symbol cache; spdlog's queue is half the faults.
//
// Then -> now (this build, page faults and callgrind instructions of the
// driver): page faults 1,534 -> 677. spdlog's queue keeps its 8,192 entries,
// but zellog_init takes a block of its size from the heap first, offers it
// huge pages and maps it in one call (MADV_HUGEPAGE, MADV_POPULATE_WRITE),
// then frees it, so the queue's own allocation is built in mapped memory:
// its 815 faults go, and the 2 MB it spans is one page instead of 512. The
// first symbol index (256 KB) comes from calloc and is mapped in one call
// (its 64 faults, and the clear of its pages, go); rand_make_seed reads
// getrandom instead of opening /dev/urandom; the log's file name costs one
// readlink. Instructions 8.45 M -> 8.28 M (valgrind's calloc still clears).
// child_cpu_ms, under a load average of 5 to 9, medians of 300 interleaved
// runs of the driver with libzel before and after: 18.9 -> 16.9 ms; the
// benchmark itself, two interleaved pairs: 19.5 / 19.1 -> 17.8 / 18.3 ms;
// perf stat task-clock, three interleaved pairs of 40 runs: 17.9 / 13.1 /
// 14.4 -> 15.3 / 11.5 / 14.2 ms.
// What is left: most faults are the loader's (relocated pages of libzel's
// 262 KB of vtables and tables, 350 faults) and the heap that obex_init
// grows (96); the worker wakes and writes once for each of the 50 lines of
// a start-up, which are flushed one by one; the method-table stores cost
// about 1,120 instructions each inside the hash table (a list object for
// each new slot, an entry object for each key).
//
// Idle machine, the merged tree with the lighter list records (store into an
// empty slot about 635 instructions): page faults 669, perf stat task-clock
// 13.25 -> 10.69 ms (40 runs each), but child_cpu_ms 15.0 -> 14.8-16.1 ms:
// the process's user and system time, as rusage counts them, moved no
// more than the noise. rusage counts some 4 ms of system time that
// task-clock does not; where it goes (the exit's unmapping is one guess) is
// the next thing to find.
//
// Found: rusage counts the whole life of the child from fork to reaping;
// perf's task-clock stops counting at the exit before the address space is
// torn down (a program that touches 40 MB and leaves its unmapping to exit
// shows 2.7 ms more in rusage; one that unmaps it itself, none), and it
// starts only at exec. The driver's exit, from the exit tracepoint to its
// last switch: 1.47 ms (the empty program 0.11 ms, libzel loaded and
// nothing run 1.2 ms: the libraries' mappings). Faults here cost 4-8 us
// each (a guest page touched the first time), so page faults are the
// measure. Then -> now, the driver with libzel before and after in folders
// of their own (figures drift 1.5x with the load of the other builds):
//   child_cpu_ms, medians of 200 interleaved runs at a load of 3 to 4:
//   14.3 / 14.0 -> 9.3 / 9.3 ms; page faults 668 -> 381; perf stat
//   task-clock, two interleaved pairs of 40 runs: 9.6 / 9.8 -> 8.6 / 10.3
//   ms (it misses the exit's teardown, which shrank: 1.47 -> 0.96 ms);
//   callgrind instructions 8.02 M -> 6.76 M (the loader 4.16 M -> 2.80 M);
//   the benchmark itself (three repetitions) 7.2 ms; libraries loaded
//   26 -> 10.
// libX11, libXfixes, fontconfig, freetype, libpng, libjpeg, expat, zlib and
// utf8proc (and the seven libraries they pull in) are no longer linked:
// each function called in them is a stub that opens its library on the
// first call (a library alone costs 0.15 ms here). The log's
// queue block starts on a huge-page boundary and takes in the next
// megabyte of the start's heap: three huge pages instead of 1,100 small
// ones (the populate of the queue alone was 1.3-4.5 ms, now 0.5 ms; when
// the machine must compact memory for the huge pages it still takes 3-7
// ms: 4 starts of 24 under this load). Resolving the program's folder
// reads 3 links instead of 31, and the user's name is no longer looked up
// through the name services (nscd's socket, /etc/passwd) when no mount is
// per-user.
// What is left: the loader's own work for the 10 libraries (about 190
// faults: relocated pages, libzel's 262 KB of vtables); JUCE's colour
// constants, defined in its header with internal linkage and a constructor
// that is not constexpr, are built again by every one of libzel's files
// that includes it (28 faults at start); obex_init 1.26 M instructions;
// the worker wakes and writes once for each start-up line.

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
