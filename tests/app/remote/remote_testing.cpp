#include "tests/app/remote/remote_testing.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "app/remotezelpathsync_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/scratch_kernel.h"

namespace zel::test {

namespace {

// A socket bound to the loopback port (0: any free one), or -1.
int bindLoopback(long port, long *bound) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)port);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  if (bound) *bound = ntohs(a.sin_port);
  return fd;
}

}  // namespace

long freePortPair() {
  for (int tries = 0; tries < 200; ++tries) {
    long p = 0;
    int a = bindLoopback(0, &p);
    if (a < 0) continue;
    int b = p < 65535 ? bindLoopback(p + 1, nullptr) : -1;
    close(a);
    if (b >= 0) {
      close(b);
      return p;
    }
  }
  return 0;
}

bool pumpUntil(const std::function<bool()> &done, long ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    drainQueues();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    systhread_sleep(1);
  }
}

std::string textOf(long argc, const t_atom *argv) {
  char *text = nullptr;
  long size = 0;
  if (argc <= 0) return "";
  atom_gettext(argc, argv, &size, &text, 0);
  std::string out = text ? text : "";
  sysmem_freeptr(text);
  return out;
}

std::string logDuring(const std::function<void()> &fn) {
  LogCapture capture;
  setenv("ZEL_LOGGING", "enabled", 1);
  fn();
  setenv("ZEL_LOGGING", "disabled", 1);
  return capture.take();
}

void RemoteTest::SetUp() {
  startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] { remotezelpathsync_initclass(); });
  chmod(runtime.path().c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  zelremote_prepare(nullptr, 2);
  zel::app::remote::setExpectedPeerUid(geteuid());
  zel::app::remote::setDiagnostics(false);
}

void RemoteTest::TearDown() {
  if (server) zelserver_free(server);
  server = nullptr;
  drainQueues();
}

t_object *RemoteTest::startServer(long argc, t_atom *argv) {
  server = zelserver_new();
  zelserver_start(server, argc, argv);
  drainQueues();  // the deferred "startlistening"
  return server;
}

t_object *RemoteTest::startServerOnPort(long p) {
  port = p;
  t_atom a = longAtom(p);
  return startServer(1, &a);
}

std::string RemoteTest::ownAddress() const { return "zelremote://127.0.0.1:" + std::to_string(port); }

Reply RemoteTest::request(const std::string &address, const char *selector, const std::vector<t_atom> &args,
                          t_atom_long flags, const std::string &payload) {
  Reply reply;
  auto *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("tcpconnection")));
  if ((long)(t_ptr_int)object_method(c, gensym("connect"), gensym(address.c_str())) != 0) {
    object_free(c);
    return reply;
  }
  std::vector<t_atom> atoms = args;
  if (zelremote_sendmessage(c, gensym(selector), (long)atoms.size(), atoms.data(), flags, (t_atom_long)payload.size(),
                            payload.empty() ? nullptr : payload.data()) == 0) {
    t_symbol *s = nullptr;
    long argc = 0;
    t_atom *argv = nullptr;
    t_atom_long length = 0;
    char *bytes = nullptr;
    reply.err = zelremote_readmessage(c, &s, &argc, &argv, nullptr, &length, &bytes);
    reply.selector = s ? s->s_name : "";
    reply.atoms.assign(argv, argv + argc);
    if (bytes) reply.payload.assign(bytes, (size_t)length);
    sysmem_freeptr(argv);
    sysmem_freeptr(bytes);
  }
  object_free(c);
  return reply;
}

}  // namespace zel::test
