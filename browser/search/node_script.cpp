// "node.script": a box that runs a JavaScript file with Node.js as a child
// process. The child gets an argument vector (posix_spawnp, never a shell);
// its standard output is read on a thread of its own and handed to the main
// thread line by line through a queue element: "port n" lines leave the
// first outlet as the message "port" n, every other line the second as a
// list. The child ends with the box or with the program (SIGTERM, then
// SIGKILL after a grace period). Its standard input is a pipe the box
// holds, so a child whose program died without ending it sees end of input.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/search/sidebarsearch_internal.h"
#include "browser/search/sidebarsearch_testing.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

extern char **environ;

namespace zel::search {

namespace {

constexpr long kMaxArgs = 32;
constexpr size_t kMaxLine = 65536;

struct Reader {
  std::mutex lock;
  std::deque<std::string> lines;
  bool ended = false;
};

struct t_nodescript {
  t_object ob;
  void *portOutlet;
  void *lineOutlet;
  t_symbol *script;
  t_atom_long autostart;
  t_atom_long running;
  t_atom_long argc;
  t_atom args[kMaxArgs];
  pid_t pid;
  int out;    // read end of the child's standard output
  int in;     // write end of the child's standard input
  std::thread *reader;
  Reader *shared;
  t_qelem *qelem;
};

t_class *g_class = nullptr;
std::atomic<long> g_graceMs{3000};

void readLines(int fd, Reader *shared, t_qelem *q) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t at;
    bool any = false;
    // A child that never ends its line still hands its text over in pieces.
    if (pending.find('\n') == std::string::npos && pending.size() > kMaxLine) pending += '\n';
    while ((at = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending.erase(0, at + 1);
      std::lock_guard<std::mutex> hold(shared->lock);
      shared->lines.push_back(std::move(line));
      any = true;
    }
    if (any) qelem_set(q);
  }
  {
    std::lock_guard<std::mutex> hold(shared->lock);
    if (!pending.empty()) shared->lines.push_back(pending);
    shared->ended = true;
  }
  qelem_set(q);
}

void reap(t_nodescript *x, bool force) {
  if (x->pid <= 0) return;
  const pid_t pid = x->pid;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    x->pid = 0;
  } else if (force) {
    kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_graceMs.load());
    bool gone = false;
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        gone = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gone) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    x->pid = 0;
  }
  if (!x->pid) x->running = 0;
}

void stopReader(t_nodescript *x) {
  if (x->in >= 0) close(x->in);
  x->in = -1;
  if (x->reader) {
    x->reader->join();
    delete x->reader;
    x->reader = nullptr;
  }
  if (x->out >= 0) close(x->out);
  x->out = -1;
}

void stop(t_nodescript *x) {
  reap(x, true);
  stopReader(x);
}

void quitTask(t_nodescript *x) { stop(x); }

// Each line on the main thread; the child's end once its output closed.
void drain(t_nodescript *x) {
  std::deque<std::string> lines;
  bool ended = false;
  {
    std::lock_guard<std::mutex> hold(x->shared->lock);
    lines.swap(x->shared->lines);
    ended = x->shared->ended;
  }
  for (const std::string &line : lines) {
    long argc = 0;
    t_atom *argv = nullptr;
    if (line.empty() || atom_setparse(&argc, &argv, line.c_str()) != KERR_NONE || argc < 1) {
      if (argv) sysmem_freeptr(argv);
      continue;
    }
    if (argc == 2 && atom_getsym(argv) == ps_port && atom_gettype(argv + 1) == atomtype_long)
      outlet_anything(x->portOutlet, ps_port, 1, argv + 1);
    else
      outlet_list(x->lineOutlet, nullptr, static_cast<short>(std::min(argc, 32767L)), argv);
    sysmem_freeptr(argv);
  }
  if (ended && x->pid > 0) {
    // The output closed: the child has ended or is about to.
    int status = 0;
    for (int i = 0; i < 50 && x->pid > 0; ++i) {
      if (waitpid(x->pid, &status, WNOHANG) == x->pid) x->pid = 0;
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!x->pid) {
      x->running = 0;
      stopReader(x);
    }
  }
}

std::string atomText(const t_atom *a) {
  switch (atom_gettype(a)) {
    case atomtype_long:
      return std::to_string(atom_getlong(a));
    case atomtype_float: {
      char text[64];
      std::snprintf(text, sizeof text, "%g", atom_getfloat(a));
      return text;
    }
    case atomtype_sym:
      return atom_getsym(a)->s_name;
    default:
      return std::string();
  }
}

// The script's file: found in the search path, or an absolute path as it is.
bool scriptPath(t_symbol *script, std::string &out) {
  if (!script || !*script->s_name) return false;
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", script->s_name);
  short folder = 0;
  t_fourcc type = 0;
  char full[MAX_PATH_CHARS] = "";
  if (locatefile_extended(name, &folder, &type, nullptr, 0) == 0 && path_toabsoluteplatformpath(folder, name, full, 0) == 0) {
    out = full;
    return true;
  }
  if (script->s_name[0] == '/' && access(script->s_name, R_OK) == 0) {
    out = script->s_name;
    return true;
  }
  return false;
}

long start(t_nodescript *x, long argc, t_atom *argv) {
  if (x->running && x->pid > 0) return 0;
  std::string path;
  if (!scriptPath(x->script, path)) {
    object_error(&x->ob, "node.script: can't find %s", x->script ? x->script->s_name : "");
    return -1;
  }
  stopReader(x);
  std::vector<std::string> words = {"node", path};
  for (long i = 0; i < argc; ++i) words.push_back(atomText(argv + i));
  std::vector<char *> vector;
  for (std::string &w : words) vector.push_back(w.data());
  vector.push_back(nullptr);

  int outPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
  if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(inPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "node", &actions, nullptr, vector.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(inPipe[0]);
  if (err != 0) {
    close(outPipe[0]);
    close(inPipe[1]);
    object_error(&x->ob, "node.script: can't start node (%s)", std::strerror(err));
    return -1;
  }
  x->pid = pid;
  x->out = outPipe[0];
  x->in = inPipe[1];
  x->running = 1;
  {
    std::lock_guard<std::mutex> hold(x->shared->lock);
    x->shared->lines.clear();
    x->shared->ended = false;
  }
  x->reader = new std::thread(readLines, x->out, x->shared, x->qelem);
  return 0;
}

void scriptMessage(t_nodescript *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  t_symbol *what = atom_getsym(argv);
  if (what == gensym("start")) {
    start(x, argc - 1, argv + 1);
  } else if (what == gensym("stop")) {
    stop(x);
  } else {
    object_error(&x->ob, "node.script: script %s is not understood", what->s_name);
  }
}

void autostartDeferred(t_nodescript *x, t_symbol *, long, t_atom *) {
  if (x->autostart && !x->running) start(x, static_cast<long>(x->argc), x->args);
}

void *nodescriptNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_nodescript *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->pid = 0;
  x->out = x->in = -1;
  x->reader = nullptr;
  x->shared = new Reader;
  x->qelem = qelem_new(x, asMethod(drain));
  x->lineOutlet = outlet_new(x, nullptr);
  x->portOutlet = outlet_new(x, nullptr);
  const long plain = attr_args_offset(argc, argv);
  x->script = plain > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : ps_;
  attr_args_process(x, argc, argv);
  quittask_install(asMethod(quitTask), x);
  if (x->autostart) defer_low(x, asMethod(autostartDeferred), nullptr, 0, nullptr);
  return x;
}

void nodescriptFree(t_nodescript *x) {
  quittask_remove2(asMethod(quitTask), x);
  stop(x);
  if (x->qelem) qelem_free(x->qelem);
  delete x->shared;
}

t_atom_long processId(t_nodescript *x) { return x->pid; }

}  // namespace

void nodescript_setgraceperiod(long ms) { g_graceMs = ms > 0 ? ms : 1; }

long nodescript_pid(t_object *box) {
  if (!box || !g_class || object_classname(box) != g_class->name) return 0;
  return static_cast<long>(processId(reinterpret_cast<t_nodescript *>(box)));
}

void nodescript_initclass() {
  if (g_class) return;
  t_class *c = class_new("node.script", asMethod(nodescriptNew), asMethod(nodescriptFree), sizeof(t_nodescript),
                         nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(scriptMessage), "script", atomtype_gimme, 0);
  class_addattr(c, attr_offset_new("autostart", ps_long, 0, nullptr, nullptr,
                                   static_cast<long>(offsetof(t_nodescript, autostart))));
  class_addattr(c, attr_offset_array_new("args", ps_atom, kMaxArgs, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(t_nodescript, argc)),
                                         static_cast<long>(offsetof(t_nodescript, args))));
  class_addattr(c, attr_offset_new("running", ps_long, attrflag_user_set_closed, nullptr, nullptr,
                                   static_cast<long>(offsetof(t_nodescript, running))));
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::search
