// Remote objects: one request on its own connection through the server's
// hand-over to the main thread, over TCP and a local socket, against a raw
// loopback connect, write, read and close (goal: at most three times the
// raw round trip); and "readline" of a 1 MiB line over loopback (goal:
// under 10 ms).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/remote/remote_internal.h"
#include "bench/bench_support.h"
#include "tests/support/free_port.h"

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

void start() {
  // The static's initialiser runs once, so each benchmark can call start() first.
  static bool done = [] {
    zel_bench::startKernel(0x21, "/tmp/zel_remote_bench_XXXXXX");
    std::string runtime = std::string(getenv("HOME")) + "/run";
    mkdir(runtime.c_str(), 0700);
    // Set before zelremote_prepare, so the remote code sees the private folder from its first
    // look.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    zelremote_prepare(nullptr, 2);
    return true;
  }();
  (void)done;
}

void drain() {
  // Runs the queues until sched_idledequeue answers non-zero, at most 100 times, so a queue that
  // keeps refilling cannot hang the benchmark. The call after the loop is made even when the loop
  // body never ran.
  for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
  sched_dequeue();
}

// The server of the process, listening on a TCP port or the local socket.
t_object *serverOn(bool tcp, std::string *address) {
  t_object *server = zelserver_new();
  t_atom p;
  // The same atom is read again below to build the TCP address, so the client connects to the port
  // that was asked for.
  atom_setlong(&p, zel::test::freeLoopbackPort());
  zelserver_start(server, tcp ? 1 : 0, &p);
  drain();
  *address = tcp ? "zelremote://127.0.0.1:" + std::to_string((long)atom_getlong(&p)) : "zft64_8.6.0_LS";
  return server;
}

// One whole exchange on a new connection. Each step runs only if those before it succeeded, while
// the clean-up at the end runs either way.
bool roundTrip(t_symbol *address) {
  auto *c = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
  bool ok = (long)(t_ptr_int)object_method(c, sym("connect"), address) == 0;
  t_atom id;
  atom_setlong(&id, 999999);
  ok = ok && zelremote_sendmessage(c, sym("object_free"), 1, &id, 0, 0, nullptr) == 0;
  t_symbol *s = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  ok = ok && zelremote_readmessage(c, &s, &argc, &argv, nullptr, nullptr, nullptr) == 0;
  // The reply's atoms are the caller's to free; argv is still null if an earlier step failed.
  sysmem_freeptr(argv);
  object_free(c);
  drain();  // frees the server's record of the request
  return ok;
}

void requestRoundTrip(benchmark::State &state, bool tcp) {
  start();
  std::string address;
  t_object *server = serverOn(tcp, &address);
  t_symbol *a = sym(address.c_str());
  for (auto _ : state)
    if (!roundTrip(a)) state.SkipWithError("round trip failed");
  zelserver_free(server);
  // Runs what freeing the server left queued before another run starts a new one.
  drain();
}

void BM_RequestRoundTripTcp(benchmark::State &state) { requestRoundTrip(state, true); }
void BM_RequestRoundTripLocalSocket(benchmark::State &state) { requestRoundTrip(state, false); }

// The anchor: an echo of one small block on a connection of its own.
void BM_RawLoopbackRoundTrip(benchmark::State &state) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
  listen(listener, 64);
  // The port was bound as 0, which lets the system choose one; this writes the chosen port back
  // into a for the connects below.
  getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    while (!stop) {
      int c = accept(listener, nullptr, nullptr);
      if (c < 0) break;
      char buf[256];
      long n = recv(c, buf, sizeof buf, 0);
      // With MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE that would end
      // the process.
      if (n > 0) send(c, buf, (size_t)n, MSG_NOSIGNAL);
      close(c);
    }
  });
  // The same message and id that roundTrip sends. The send below leaves out the terminating null,
  // so 35 of the 36 bytes go out, well within the 256-byte buffers.
  const char request[] = "remote message object_free 999999\r\n";
  for (auto _ : state) {
    int c = socket(AF_INET, SOCK_STREAM, 0);
    connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
    send(c, request, sizeof request - 1, MSG_NOSIGNAL);
    char buf[256];
    benchmark::DoNotOptimize(recv(c, buf, sizeof buf, 0));
    close(c);
  }
  // The order matters: shutdown wakes the echo thread from a blocked accept, which then fails and
  // ends its loop. Without that the join could wait for ever.
  stop = true;
  shutdown(listener, SHUT_RDWR);
  close(listener);
  echo.join();
}

void BM_ReadlineOneMebibyte(benchmark::State &state) {
  start();
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
  listen(listener, 4);
  getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
  auto *c = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
  const std::string address = "zelremote://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  // The system completes the connection from the listen backlog, so this thread can connect first
  // and accept afterwards.
  object_method(c, sym("connect"), sym(address.c_str()));
  int peer = accept(listener, nullptr, nullptr);
  std::string line(1 << 20, 'x');
  line.push_back('\n');
  // How many lines the reader has asked for so far; the writer sends until its own count matches.
  // With wanted at 3 and sent at 2 it sends one line, then yields. A negative value ends it.
  std::atomic<long> wanted{0};
  // A thread of its own, because a line of 1 MiB may not fit in the socket buffers: send can then
  // block until readline takes data out.
  std::thread writer([&] {
    long sent = 0;
    for (;;) {
      long w = wanted.load();
      if (w < 0) break;
      if (sent < w) {
        send(peer, line.data(), line.size(), MSG_NOSIGNAL);
        ++sent;
      } else {
        std::this_thread::yield();
      }
    }
  });
  long n = 0;
  for (auto _ : state) {
    wanted = ++n;
    char *text = nullptr;
    long length = 0;
    // The length must be 1,048,576, the x's alone: the newline is sent but not counted.
    if ((long)(t_ptr_int)object_method(c, sym("readline"), &text, &length) != 0 || length != (1 << 20))
      state.SkipWithError("readline failed");
    sysmem_freeptr(text);
  }
  wanted = -1;
  // Joined before peer is closed, since the writer sends on it.
  writer.join();
  object_free(c);
  close(peer);
  close(listener);
}

BENCHMARK(BM_RawLoopbackRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestRoundTripTcp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestRoundTripLocalSocket)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadlineOneMebibyte)->Unit(benchmark::kMillisecond);

}  // namespace
