// Start-up: Zel started with a start-up item that quits ("zel quit;"), waited
// for to its end, against a bare JUCE GUI application that starts and quits.
// Both run on one Xvfb the benchmark starts (or on $DISPLAY when set). Goal:
// Zel within 50 ms of the bare application, and the logged step times of
// its start-up tables summing to under 50 ms (counter "steps_ms").
//
// Launch to the example's window (BM_ZelLaunchToExampleWindow): the time
// from starting build/bin/Zel examples/hello.zelpat, from a fresh home, to
// its window viewable on the X server. Goal: at most 100 ms. Anchor: the
// open peer patcher 323 ms on this machine. Before the font list came from
// fontconfig's cache, the first typeface opened every installed font file:
// on the 15-core machine at a load of 7 to 13 (RelWithDebInfo, 165 fonts),
// the fastest of 5 launches 163 / 192 ms before and 121 / 118 ms after, the
// window shown (the script's "drawn") in 2 runs of each. Today, with the
// desktop's dark mode asked only when wanted (no gsettings process waited
// for as JUCE's desktop is made), mean of 10 at a load of 26: 78 to 84 ms,
// the main build's library 92 to 111 ms in the same runs.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One X server for the whole run, killed at exit.
struct XServer {
  pid_t server = 0;
  std::string name;

  XServer() {
    if (const char *d = std::getenv("DISPLAY"); d && *d) {
      name = d;
      return;
    }
    for (int n = 200 + getpid() % 500; n < 1200; ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      name = ":" + std::to_string(n);
      server = fork();
      if (server == 0) {
        freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1440x900x24", "-nolisten", "tcp", (char *)nullptr);
        _exit(127);
      }
      const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 500 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (fs::exists(socket)) return;
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
      server = 0;
    }
    name.clear();
  }
  ~XServer() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
};

XServer &display() {
  static XServer d;
  return d;
}

// A copy of Zel beside its own support folder with the quitting item, and a
// home of its own, as the launch tests make it.
struct Sandbox {
  fs::path root;
  Sandbox() {
    char pattern[] = "/tmp/zel_startup_bench_XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "bin" / "resources" / "init");
    fs::create_directories(root / "bin" / "resources" / "interfaces");
    fs::copy_file(ZEL_PROGRAM, root / "bin" / "Zel");
    std::ofstream(root / "bin" / "resources" / "init" / "quit.txt") << "zel quit;\n";
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path home() const { return root / "home"; }
  fs::path log() const { return home() / "data" / "Tarvo" / "Zel 8" / "Logs" / "Zel.log"; }
};

bool runToEnd(const std::string &program, const fs::path &home) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display().name.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    unsetenv("ZEL_LOGGING");
    freopen("/dev/null", "w", stderr);
    freopen("/dev/null", "w", stdout);
    execl(program.c_str(), program.c_str(), (char *)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The sum of the "<- step(arg): ms" lines of the two start-up tables, without
// the lines of the tables themselves (they hold their steps).
double loggedStepMilliseconds(const fs::path &log) {
  std::ifstream in(log);
  double sum = 0;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find("] <- ");
    if (at == std::string::npos) continue;
    std::string step = line.substr(at + 5);
    if (step.rfind("zel_startup", 0) == 0 || step.rfind("zel_early_startup", 0) == 0 ||
        step.rfind("zel_shutdown", 0) == 0)
      continue;
    size_t colon = step.rfind(": ");
    if (colon != std::string::npos) sum += std::atof(step.c_str() + colon + 2);
  }
  return sum;
}

// The wall-clock time of the first log line holding text, in seconds since
// the epoch (the log writes local time to the microsecond), or 0.
double loggedTimeOf(const fs::path &log, const char *text) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find(text) == std::string::npos) continue;
    std::tm t{};
    double micros = 0;
    int fraction = 0;
    if (std::sscanf(line.c_str(), "[%d-%d-%d %d:%d:%d.%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec, &fraction) != 7)
      return 0;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    micros = fraction;
    return (double)std::mktime(&t) + micros / 1e6;
  }
  return 0;
}

void BM_BareJuceApplication(benchmark::State &state) {
  if (display().name.empty()) return state.SkipWithError("no X server (Xvfb) could be started");
  Sandbox box;
  for (auto _ : state)
    if (!runToEnd(ZEL_BARE_APP, box.home())) return state.SkipWithError("the bare application failed");
}
BENCHMARK(BM_BareJuceApplication)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ZelStartAndQuit(benchmark::State &state) {
  if (display().name.empty()) return state.SkipWithError("no X server (Xvfb) could be started");
  Sandbox box;
  double steps = 0, quit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(box.home());  // every start finds a fresh home, as on a new machine
    state.ResumeTiming();
    if (!runToEnd((box.root / "bin" / "Zel").string(), box.home())) return state.SkipWithError("Zel did not quit with 0");
    state.PauseTiming();
    const double ended =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    steps += loggedStepMilliseconds(box.log());
    if (const double asked = loggedTimeOf(box.log(), "zelapplication_quit")) quit += (ended - asked) * 1000;
    state.ResumeTiming();
  }
  state.counters["steps_ms"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
  // From the quit's first log line to the process gone.
  state.counters["quit_ms"] = benchmark::Counter(quit, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZelStartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same start and quit in a home kept from run to run, so that the
// preferences found at quit are the ones already saved: the quit writes
// nothing (counter "quit_ms", from the quit's first log line to the process
// gone). Goal: a quit of at most 30 ms plus the preference write. Anchor:
// the main build's library, same runs. Today (15-core machine at a load of
// 9 to 10, builds beside it, mean of 10): 13.0 / 13.3 ms, the main build's
// 21.5 / 20.7 ms; the folder watches dropped as the shut-down begins, the
// process's exit no longer waits for the system to reclaim them (21 to 24
// ms of exit before, 4 to 4.5 ms after).
void BM_ZelStartAndQuitInAKeptHome(benchmark::State &state) {
  if (display().name.empty()) return state.SkipWithError("no X server (Xvfb) could be started");
  Sandbox box;
  if (!runToEnd((box.root / "bin" / "Zel").string(), box.home())) return state.SkipWithError("Zel did not quit with 0");
  double quit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(box.log());
    state.ResumeTiming();
    if (!runToEnd((box.root / "bin" / "Zel").string(), box.home())) return state.SkipWithError("Zel did not quit with 0");
    state.PauseTiming();
    const double ended =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (const double asked = loggedTimeOf(box.log(), "zelapplication_quit")) quit += (ended - asked) * 1000;
    state.ResumeTiming();
  }
  state.counters["quit_ms"] = benchmark::Counter(quit, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZelStartAndQuitInAKeptHome)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A viewable window of that title anywhere under w.
bool viewableWindowNamed(::Display *x, Window w, const char *title) {
  XTextProperty name{};
  if (XGetTextProperty(x, w, &name, XA_WM_NAME) && name.value) {
    const bool same = name.nitems == std::strlen(title) && std::memcmp(name.value, title, name.nitems) == 0;
    XFree(name.value);
    XWindowAttributes a{};
    if (same && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable) return true;
  }
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(x, w, &root, &parent, &kids, &n)) return false;
  bool found = false;
  for (unsigned int i = 0; i < n && !found; ++i) found = viewableWindowNamed(x, kids[i], title);
  if (kids) XFree(kids);
  return found;
}

int ignoreXErrors(::Display *, XErrorEvent *) { return 0; }  // a window may go while it is walked

void BM_ZelLaunchToExampleWindow(benchmark::State &state) {
  if (display().name.empty()) return state.SkipWithError("no X server (Xvfb) could be started");
  ::Display *x = XOpenDisplay(display().name.c_str());
  if (!x) return state.SkipWithError("the X server cannot be opened");
  XSetErrorHandler(ignoreXErrors);
  char pattern[] = "/tmp/zel_launch_bench_XXXXXX";
  const fs::path home = mkdtemp(pattern);
  for (auto _ : state) {
    fs::remove_all(home / "h");
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", display().name.c_str(), 1);
      setenv("HOME", (home / "h").c_str(), 1);
      setenv("XDG_DATA_HOME", (home / "h" / "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home / "h" / "config").c_str(), 1);
      unsetenv("ZEL_LOGGING");
      freopen("/dev/null", "w", stderr);
      freopen("/dev/null", "w", stdout);
      execl(ZEL_PROGRAM, ZEL_PROGRAM, ZEL_EXAMPLE, (char *)nullptr);
      _exit(127);
    }
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      shown = viewableWindowNamed(x, DefaultRootWindow(x), "hello.zelpat");
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto end = std::chrono::steady_clock::now();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!shown) {
      state.SkipWithError("the example's window was not shown within 30 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  XCloseDisplay(x);
}
BENCHMARK(BM_ZelLaunchToExampleWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Memory per open window: Zel started on one patcher and on 1 + kMoreWindows
// copies of it, each run from a fresh home; the growth of the process's RSS
// per added window, read kJustShown after every window is viewable (the
// windows painted a moment ago, as while they are worked in; counter
// "mb_per_window") and again kIdle after that (counter
// "mb_per_window_idle"); "rss_mb" is the RSS of the one window's run, for
// the hello example its RSS as a user opens it. Patchers: 0 an empty one, 1
// the hello example. Goal: at most 0.3 MB per window. Anchor: the open peer
// 0.17 MB (empty) and 0.15 MB (hello). While each window kept a
// window-sized paint image for 3 s after its last paint (15-core machine,
// load 8): 0.94 / 1.03 MB shown, 0.17 / 0.26 MB idle. Today, one paint
// image shared by the windows and the toolbar icons shared too (load 12,
// mean of 3): 0.17 / 0.27 MB shown and idle; the hello example's RSS
// 54.6 MB.
constexpr int kMoreWindows = 10;
constexpr auto kJustShown = std::chrono::milliseconds(1000);
constexpr auto kIdle = std::chrono::milliseconds(3500);  // past the toolkit's 3 s hold of a paint image

long residentKilobytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct WindowRss {
  long shown = 0, idle = 0;  // kB
};

// Zel on these patchers, every one's window viewable (named after its
// file), read at the two moments; nothing when a window is not shown.
bool rssWithWindows(::Display *x, const fs::path &home, const std::vector<fs::path> &patchers, WindowRss &out) {
  fs::remove_all(home);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display().name.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    unsetenv("ZEL_LOGGING");
    freopen("/dev/null", "w", stderr);
    freopen("/dev/null", "w", stdout);
    std::vector<std::string> words{ZEL_PROGRAM};
    for (const auto &p : patchers) words.push_back(p.string());
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(ZEL_PROGRAM, argv.data());
    _exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  size_t shown = 0;
  while (shown < patchers.size() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    if (viewableWindowNamed(x, DefaultRootWindow(x), patchers[shown].filename().c_str()))
      ++shown;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (shown == patchers.size()) {
    std::this_thread::sleep_for(kJustShown);
    out.shown = residentKilobytes(pid);
    std::this_thread::sleep_for(kIdle);
    out.idle = residentKilobytes(pid);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return shown == patchers.size() && out.shown > 0 && out.idle > 0;
}

void BM_ZelMemoryPerWindow(benchmark::State &state) {
  if (display().name.empty()) return state.SkipWithError("no X server (Xvfb) could be started");
  ::Display *x = XOpenDisplay(display().name.c_str());
  if (!x) return state.SkipWithError("the X server cannot be opened");
  XSetErrorHandler(ignoreXErrors);
  char pattern[] = "/tmp/zel_window_bench_XXXXXX";
  const fs::path root = mkdtemp(pattern);
  std::vector<fs::path> patchers;
  for (int i = 0; i <= kMoreWindows; ++i) {
    patchers.push_back(root / ((state.range(0) ? "hello" : "empty") + std::to_string(i) + ".zelpat"));
    if (state.range(0))
      fs::copy_file(ZEL_EXAMPLE, patchers.back());
    else
      std::ofstream(patchers.back()) << R"({"patcher":{"fileversion":1,"rect":[100.0,100.0,480.0,320.0],)"
                                        R"("boxes":[],"lines":[]}})";
  }
  if (state.range(0)) patchers[0] = ZEL_EXAMPLE;  // the one window is the example itself
  double shown = 0, idle = 0, one = 0;
  for (auto _ : state) {
    WindowRss single, many;
    if (!rssWithWindows(x, root / "home", {patchers[0]}, single) || !rssWithWindows(x, root / "home", patchers, many)) {
      state.SkipWithError("a patcher's window was not shown within 60 s");
      break;
    }
    shown += (double)(many.shown - single.shown) / kMoreWindows / 1024.0;
    idle += (double)(many.idle - single.idle) / kMoreWindows / 1024.0;
    one += (double)single.shown / 1024.0;
  }
  state.counters["mb_per_window"] = benchmark::Counter(shown, benchmark::Counter::kAvgIterations);
  state.counters["mb_per_window_idle"] = benchmark::Counter(idle, benchmark::Counter::kAvgIterations);
  state.counters["rss_mb"] = benchmark::Counter(one, benchmark::Counter::kAvgIterations);
  std::error_code ec;
  fs::remove_all(root, ec);
  XCloseDisplay(x);
}
BENCHMARK(BM_ZelMemoryPerWindow)->ArgName("hello")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
