// The nobox class "workspace" on Linux: "revealinfinder" asks the desktop's
// file manager over D-Bus (gdbus) to show the file, else opens its folder;
// "open" starts the application's external editor with the file, else opens
// the file with the desktop's default. Every program gets an argument
// vector (posix_spawnp, no shell), so a file name with blanks, quotes or
// "$(...)" stays one argument. Only the application's own editor preference
// names a program. Children are waited for on a thread of their own.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <string>
#include <thread>
#include <vector>

#include "uikit/jwind_internal.h"
#include "uikit/uikit_links_shell_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

extern char **environ;

namespace zel::uikit {
namespace {

struct t_workspace {
  t_object ob;
};

t_class *s_workspace_class = nullptr;

// A program to run as the environment stood when it was asked for: the
// thread that runs it reads no environment another thread may be changing.
struct Command {
  std::vector<std::string> args;
  std::string exe;  // found on PATH now; empty when there is none
};

std::string onPath(const std::string &name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const char *path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string exe = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat st;
    if (stat(exe.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(exe.c_str(), X_OK) == 0) return exe;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

Command commandOf(std::vector<std::string> args) {
  Command c;
  if (!args.empty()) c.exe = onPath(args[0]);
  c.args = std::move(args);
  return c;
}

std::vector<std::string> environmentNow() {
  std::vector<std::string> copy;
  for (char **e = environ; e && *e; ++e) copy.emplace_back(*e);
  return copy;
}

// Starts the program and waits for it; false when it could not start or
// did not end with status 0.
bool run(const Command &c, const std::vector<std::string> &environment) {
  if (c.exe.empty()) return false;
  std::vector<char *> argv, envp;
  for (const std::string &a : c.args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string &e : environment) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, c.exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the first program and, when it fails, the second, off the main thread.
void runWithFallback(std::vector<std::string> first, std::vector<std::string> second) {
  std::thread([first = commandOf(std::move(first)), second = commandOf(std::move(second)),
               environment = environmentNow()] {
    if (!first.args.empty() && run(first, environment)) return;
    if (!second.args.empty()) run(second, environment);
  }).detach();
}

std::string nativePath(short vol, const char *name) {
  char native[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(vol, name, native, 0)) return {};
  return native;
}

// A file URI with every byte outside the unreserved set escaped, so that it
// can sit inside a quoted D-Bus text argument as it is.
std::string fileUri(const std::string &path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string folderOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

void revealinfinder(t_workspace *, long vol, const char *name) {
  if (!name) return;
  const std::string path = nativePath((short)vol, name);
  if (path.empty()) return;
  runWithFallback({"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                   "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
                   "['" + fileUri(path) + "']", ""},
                  {"xdg-open", folderOf(path)});
}

void open(t_workspace *, long vol, const char *name, t_symbol *editor) {
  if (!name) return;
  const std::string path = nativePath((short)vol, name);
  if (path.empty()) return;
  t_symbol *preference = links::externalEditorPreference();
  const bool own = editor && preference && editor == preference && editor->s_name[0];
  std::vector<std::string> first;
  if (own) first = {editor->s_name, path};
  runWithFallback(first, {"xdg-open", path});
}

void *workspace_new() { return object_alloc(s_workspace_class); }

}  // namespace

void workspace_initclass() {
  if (s_workspace_class || class_findbyname(ps_nobox, ps_workspace)) return;
  t_class *c = class_new("workspace", asMethod(workspace_new), nullptr, sizeof(t_workspace), nullptr, 0);
  class_addmethod(c, asMethod(revealinfinder), "revealinfinder", atomtype_cant, 0);
  class_addmethod(c, asMethod(open), "open", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_workspace_class = c;
}

}  // namespace zel::uikit
