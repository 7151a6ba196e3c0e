// The stream connection "tcpconnection": TCP on the loopback interface
// (JUCE's StreamingSocket) or a local stream socket named by a path. One
// object is a client end or a listener; a listener accepts on its own
// thread, checks that the peer runs as our user, and hands each peer, as a
// new connection, to its handler's "handleconnection". Reads go through a
// buffer inside the connection, so a payload read after a line still gets
// the bytes that came with it. When every connection thread is taken, the
// accepted peer that has waited longest for bytes is closed to make room:
// idle peers never lock others out.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "app/remote/remote_internal.h"
#include "app/remote/socket_posix_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::remote {
namespace {

using zel::asMethod;
namespace px = posix;

constexpr long kChunk = 64 * 1024;
// How long a new peer waits for the thread of the idle one closed for it:
// that thread only has to see the end of its stream and return.
constexpr long kRoomWaitMs = 1000;

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<long> g_threads{0};

struct Connection {
  std::unique_ptr<juce::StreamingSocket> tcp;  // TCP: connected or listening
  int local = -1;                              // a connected local socket
  int localListener = -1;
  bool tcpListening = false;
  t_systhread thread = nullptr;
  std::atomic<bool> stop{false};
  t_object *handler = nullptr;
  std::vector<char> buffer;
  size_t start = 0;
  long idleMs = -1;
  long long deadline = -1;
  // Since when its thread waits for bytes (-1: not waiting); read by the
  // listener under g_peersLock to find the idlest accepted peer.
  std::atomic<long long> waitingSince{-1};
  std::atomic<bool> closing{false};  // its stream was ended to make room

  int fd() const {
    if (local >= 0) return local;
    return tcp && tcp->isConnected() ? tcp->getRawSocketHandle() : -1;
  }
  bool connected() const { return local >= 0 || (tcp && tcp->isConnected() && tcp->getRawSocketHandle() >= 0); }
  size_t buffered() const { return buffer.size() - start; }
};

// The accepted peers alive. Their sockets are closed under the lock, so a
// shutdown from the listener never reaches a number already reused.
std::mutex g_peersLock;
std::vector<Connection *> &peers() {
  static auto *list = new std::vector<Connection *>();
  return *list;
}

}  // namespace
}  // namespace zel::app::remote

struct t_tcpconnection {
  t_object ob;
  zel::app::remote::Connection *c;
  char handleimmediate;
  char wantsprefix;
};

namespace zel::app::remote {
namespace {

t_class *g_class = nullptr;

void closeAll(Connection *c) {
  {
    std::lock_guard<std::mutex> hold(g_peersLock);
    px::closeFd(c->local);
    c->local = -1;
    if (c->tcp) c->tcp->close();
  }
  c->buffer.clear();
  c->start = 0;
}

void addPeer(Connection *c) {
  std::lock_guard<std::mutex> hold(g_peersLock);
  peers().push_back(c);
}

void removePeer(Connection *c) {
  std::lock_guard<std::mutex> hold(g_peersLock);
  auto &list = peers();
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

long waitLimit(const Connection *c);

// Ends the stream of the accepted peer that has waited longest for bytes;
// false when none is waiting.
bool closeIdlest() {
  std::lock_guard<std::mutex> hold(g_peersLock);
  Connection *idlest = nullptr;
  long long since = -1;
  for (Connection *c : peers()) {
    const long long w = c->waitingSince.load();
    if (w >= 0 && !c->closing.load() && c->fd() >= 0 && (!idlest || w < since)) {
      idlest = c;
      since = w;
    }
  }
  if (!idlest) return false;
  idlest->closing.store(true);
  px::shutdownFd(idlest->fd());
  return true;
}

// waitReadable, marked as waiting while it lasts.
int waitForBytes(Connection *c, int fd) {
  c->waitingSince.store(nowMs());
  const int ready = px::waitReadable(fd, waitLimit(c));
  c->waitingSince.store(-1);
  return ready;
}

// The wait before the next bytes: the idle limit, cut to the deadline.
long waitLimit(const Connection *c) {
  long limit = c->idleMs;
  if (c->deadline >= 0) {
    long left = (long)std::max(0LL, c->deadline - nowMs());
    limit = limit < 0 ? left : std::min(limit, left);
  }
  return limit;
}

// More bytes into the buffer: the count read, 0 when the peer closed, -1
// on failure or time-out.
long fill(Connection *c) {
  int fd = c->fd();
  if (fd < 0 || waitForBytes(c, fd) != 1) return -1;
  if (c->start > 0) {  // what was handed out goes, so the buffer stays small
    c->buffer.erase(c->buffer.begin(), c->buffer.begin() + (long)c->start);
    c->start = 0;
  }
  size_t old = c->buffer.size();
  c->buffer.resize(old + kChunk);
  long n = px::readSome(fd, c->buffer.data() + old, kChunk);
  c->buffer.resize(old + (size_t)std::max(0L, n));
  return n;
}

long takeBuffered(Connection *c, char *out, long length) {
  long n = std::min<long>(length, (long)c->buffered());
  if (n > 0) std::memcpy(out, c->buffer.data() + c->start, (size_t)n);
  c->start += (size_t)n;
  return n;
}

// Every byte of the peer's check: our user only.
bool peerIsUs(int fd, bool isLocal) {
  long uid = isLocal ? px::localPeerUid(fd) : px::tcpPeerUid(fd);
  if (uid >= 0 && (uid_t)uid == expectedPeerUid()) return true;
  cpost("tcpconnection: refused a peer of user %ld\n", uid);
  return false;
}

t_tcpconnection *wrap(t_tcpconnection *listener, juce::StreamingSocket *tcp, int local) {
  auto *x = static_cast<t_tcpconnection *>(object_new(ps_nobox, ps_tcpconnection));
  if (!x) {
    delete tcp;
    px::closeFd(local);
    return nullptr;
  }
  x->c->tcp.reset(tcp);
  x->c->local = local;
  x->c->handler = listener->c->handler;
  x->wantsprefix = listener->wantsprefix;
  addPeer(x->c);
  return x;
}

// The handler's function is looked up here, on the listener's thread,
// while the handler is known to be alive.
method handlerOf(t_object *handler) { return handler ? object_getmethod(handler, ps_handleconnection) : nullptr; }

void callHandler(method m, t_object *handler, t_tcpconnection *peer) {
  if (m)
    zel::invoke(m, handler, peer);
  else
    object_free(peer);
}

struct Handover {
  method m;
  t_object *handler;
  t_tcpconnection *peer;
};

void *handleThread(void *arg) {
  std::unique_ptr<Handover> h(static_cast<Handover *>(arg));
  callHandler(h->m, h->handler, h->peer);
  g_threads.fetch_sub(1);
  return nullptr;
}

bool takeThread() {
  if (g_threads.fetch_add(1) < kMaxConnectionThreads) return true;
  g_threads.fetch_sub(1);
  return false;
}

// A connection thread for a new peer; when all are taken, one is freed by
// closing the idlest peer.
bool reserveThread() {
  if (takeThread()) return true;
  if (!closeIdlest()) return false;
  zelremote_cpost(0, "tcpconnection: closed the longest idle connection to make room\n");
  for (long waited = 0; waited < kRoomWaitMs; ++waited) {
    systhread_sleep(1);
    if (takeThread()) return true;
  }
  return false;
}

void handOver(t_tcpconnection *listener, t_tcpconnection *peer) {
  method m = handlerOf(listener->c->handler);
  if (listener->handleimmediate) {
    callHandler(m, listener->c->handler, peer);
    return;
  }
  if (!reserveThread()) {
    cpost("tcpconnection: too many connections, one closed\n");
    object_free(peer);
    return;
  }
  auto *h = new Handover{m, listener->c->handler, peer};
  t_systhread t = nullptr;
  long err = systhread_create(handleThread, h, 0, 0, 0, &t);
  if (err != 0) {
    zelremote_cpost(0, "tcpconnection_listenthread: systhread_create returned error %x\n", (unsigned)err);
    g_threads.fetch_sub(1);
    delete h;
    object_free(peer);
    return;
  }
  systhread_detach(t);
}

// One accepted peer, or null when none came in this turn.
t_tcpconnection *acceptOne(t_tcpconnection *x) {
  Connection *c = x->c;
  int listenFd = c->localListener >= 0 ? c->localListener : (c->tcp ? c->tcp->getRawSocketHandle() : -1);
  if (listenFd < 0 || px::waitReadable(listenFd, 50) != 1) return nullptr;
  juce::StreamingSocket *tcp = nullptr;
  int local = -1;
  if (c->localListener >= 0)
    local = px::acceptOn(c->localListener);
  else
    tcp = c->tcp->waitForNextConnection();
  zelremote_cpost(0, "tcpconnection_listenthread: returned %p from waitForNextConnection\n",
                  tcp ? (void *)tcp : (void *)(t_ptr_int)(local + 1));
  int fd = tcp ? tcp->getRawSocketHandle() : local;
  if (fd < 0) {
    delete tcp;
    systhread_sleep(5);
    return nullptr;
  }
  if (!peerIsUs(fd, local >= 0)) {
    delete tcp;
    px::closeFd(local);
    return nullptr;
  }
  return wrap(x, tcp, local);
}

void *listenThread(void *arg) {
  auto *x = static_cast<t_tcpconnection *>(arg);
  systhread_set_name("tcp_listener");
  while (!x->c->stop.load()) {
    if (t_tcpconnection *peer = acceptOne(x)) handOver(x, peer);
  }
  return nullptr;
}

void stopListening(t_tcpconnection *x) {
  Connection *c = x->c;
  if (c->thread) {
    c->stop.store(true);
    systhread_join(c->thread, nullptr);
    c->thread = nullptr;
  }
  if (c->localListener >= 0) {
    px::closeFd(c->localListener);
    c->localListener = -1;
  }
  if (c->tcpListening) {
    c->tcp.reset();
    c->tcpListening = false;
  }
}

std::string pathOfName(t_tcpconnection *x, const char *name) {
  return x->wantsprefix ? localPath(name) : std::string(name);
}

// "zelremote://127.0.0.1:7401" -> host and port; a bare name -> name.
void splitAddress(const char *address, std::string &host, long &port, std::string &name) {
  char text[2048];
  const char *rest = std::strstr(address, "://");
  std::snprintf(text, sizeof text, "%s", rest ? rest + 3 : address);
  char *colon = std::strchr(text, ':');
  port = -1;
  if (colon) {
    *colon = 0;
    host = text;
    port = std::strtol(colon + 1, nullptr, 10);
  } else {
    name = text;
  }
}

// ---- methods

long tcp_connect(t_tcpconnection *x, t_symbol *address) {
  if (!address) return -1;
  Connection *c = x->c;
  closeAll(c);
  std::string host, name;
  long port = -1;
  splitAddress(address->s_name, host, port, name);
  if (port >= 0) {
    // Only the loopback interface: nothing of ours is reached over a network.
    if (host != "127.0.0.1" && host != "localhost") return -1;
    c->tcp = std::make_unique<juce::StreamingSocket>();
    if (!c->tcp->connect("127.0.0.1", (int)port, (int)kConnectTimeoutMs)) {
      c->tcp.reset();
      return -1;
    }
    if (!peerIsUs(c->tcp->getRawSocketHandle(), false)) {
      closeAll(c);
      return -1;
    }
    return 0;
  }
  zelremote_cpost(0, "tcpconnection_connect: calling connect\n");
  int fd = px::connectLocal(pathOfName(x, name.c_str()), kConnectTimeoutMs);
  if (fd >= 0 && !peerIsUs(fd, true)) {
    px::closeFd(fd);
    fd = -1;
  }
  zelremote_cpost(0, fd >= 0 ? "tcpconnection_connect: succeeded\n" : "tcpconnection_connect: failed!\n");
  c->local = fd;
  return fd >= 0 ? 0 : -1;
}

long tcp_disconnect(t_tcpconnection *x) {
  Connection *c = x->c;
  if (c->local < 0 && !c->tcp) return -1;
  closeAll(c);
  return 0;
}

long tcp_startlistening(t_tcpconnection *x, long argc, t_atom *argv) {
  if (argc < 2 || !argv || atom_gettype(argv + 1) != atomtype_obj) return -1;
  stopListening(x);
  Connection *c = x->c;
  c->stop.store(false);
  c->handler = static_cast<t_object *>(atom_getobj(argv + 1));
  t_symbol *name = atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  if (name && name != ps_) {
    c->localListener = px::listenLocal(pathOfName(x, name->s_name));
    if (c->localListener < 0) return -1;
  } else {
    long port = (long)atom_getlong(argv);
    c->tcp = std::make_unique<juce::StreamingSocket>();
    if (port < 0 || port > 65535 || !c->tcp->createListener((int)port, "127.0.0.1")) {
      c->tcp.reset();
      return -1;
    }
    c->tcpListening = true;
  }
  if (systhread_create(listenThread, x, 0, 0, 0, &c->thread) != 0) {
    c->thread = nullptr;
    stopListening(x);
    return -1;
  }
  return 0;
}

long tcp_stoplistening(t_tcpconnection *x) {
  stopListening(x);
  return 0;
}

long tcp_isconnected(t_tcpconnection *x) { return x->c->connected() ? 1 : 0; }

long tcp_write(t_tcpconnection *x, const char *bytes, long length) {
  int fd = x->c->fd();
  if (fd < 0 || !bytes || length <= 0) return 0;
  long done = 0;
  while (done < length) {
    long n = px::writeSome(fd, bytes + done, length - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

long tcp_read(t_tcpconnection *x, char *buffer, long length) {
  Connection *c = x->c;
  if (!buffer || length < 0 || (c->fd() < 0 && c->buffered() == 0)) return -1;
  long done = takeBuffered(c, buffer, length);
  while (done < length) {
    if (waitForBytes(c, c->fd()) != 1) return -1;
    long n = px::readSome(c->fd(), buffer + done, length - done);
    if (n <= 0) return -1;
    done += n;
  }
  return done;
}

// The line up to "\n" without its "\r"s; at most kMaxLine bytes.
long tcp_readline(t_tcpconnection *x, char **line, long *length) {
  if (line) *line = nullptr;
  if (length) *length = 0;
  Connection *c = x->c;
  if (!line || !c->connected()) return -1;
  std::string text;
  long result = -1;
  size_t scanned = 0;
  for (;;) {
    const char *from = c->buffer.data() + c->start;
    // An empty buffer may have no storage at all: memchr never sees null.
    const void *nl = c->buffered() > scanned ? std::memchr(from + scanned, '\n', c->buffered() - scanned) : nullptr;
    if (nl) {
      size_t n = (size_t)(static_cast<const char *>(nl) - from);
      text.append(from, n);
      c->start += n + 1;
      result = 0;
      break;
    }
    scanned = c->buffered();
    if ((long)scanned > kMaxLine) {
      text.append(from, scanned);
      c->start += scanned;
      return -1;
    }
    if (fill(c) <= 0) {
      text.append(c->buffer.data() + c->start, c->buffered());
      c->start = c->buffer.size();
      break;
    }
  }
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)text.size() + 1));
  if (!out) return -1;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  *line = out;
  if (length) *length = (long)text.size();
  return result;
}

long tcp_waitforclientdisconnect(t_tcpconnection *x) {
  Connection *c = x->c;
  long saved = c->idleMs;
  long long savedDeadline = c->deadline;
  c->deadline = nowMs() + kRequestWaitMs;
  c->buffer.clear();
  c->start = 0;
  while (c->connected() && fill(c) > 0) {
    c->buffer.clear();
    c->start = 0;
  }
  c->idleMs = saved;
  c->deadline = savedDeadline;
  return 0;
}

void *tcp_new() {
  auto *x = static_cast<t_tcpconnection *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->c = new Connection;
  x->handleimmediate = 0;
  x->wantsprefix = 1;
  return x;
}

void tcp_free(t_tcpconnection *x) {
  if (!x->c) return;
  removePeer(x->c);
  stopListening(x);
  closeAll(x->c);
  delete x->c;
  x->c = nullptr;
}

}  // namespace

void connectionSetLimits(t_object *connection, long idleMs, long deadlineMs) {
  if (!connection || object_classname(connection) != ps_tcpconnection) return;
  Connection *c = reinterpret_cast<t_tcpconnection *>(connection)->c;
  c->idleMs = idleMs;
  c->deadline = deadlineMs < 0 ? -1 : nowMs() + deadlineMs;
}

long connectionBoundPort(t_object *connection) {
  if (!connection || object_classname(connection) != ps_tcpconnection) return 0;
  Connection *c = reinterpret_cast<t_tcpconnection *>(connection)->c;
  return c->tcp ? c->tcp->getBoundPort() : 0;
}

long connectionThreads() { return g_threads.load(); }

void tcpconnection_initclass() {
  if (g_class) return;
  t_class *c = class_new("tcpconnection", asMethod(tcp_new), asMethod(tcp_free), sizeof(t_tcpconnection), nullptr, 0);
  class_addmethod(c, asMethod(tcp_connect), "connect", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_disconnect), "disconnect", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_startlistening), "startlistening", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_stoplistening), "stoplistening", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_isconnected), "isconnected", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_write), "write", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_read), "read", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_readline), "readline", atomtype_cant, 0);
  class_addmethod(c, asMethod(tcp_waitforclientdisconnect), "waitforclientdisconnect", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("handleimmediate", ps_char, 0, nullptr, nullptr,
                                   (long)offsetof(t_tcpconnection, handleimmediate)));
  class_addattr(c, attr_offset_new("wantsprefix", ps_char, 0, nullptr, nullptr,
                                   (long)offsetof(t_tcpconnection, wantsprefix)));
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace zel::app::remote
