// Named pipes: "namedpipeconnection" (the connection interface over a pipe)
// and "namedpipewrapper" (one pipe with time-outs). A pipe of a name is two
// FIFOs of our own in the per-user folder, "<name>_in" (towards the
// creator) and "<name>_out" (from it), made 0600; an existing FIFO is used
// only when it is a FIFO of ours. The listener's first byte from a peer is
// held back and given to the first read, so nothing is lost.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "app/remote/remote_internal.h"
#include "app/remote/socket_posix_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::remote {
namespace {

using zel::asMethod;
namespace px = posix;

class Pipe {
 public:
  ~Pipe() { close(); }
  bool isOpen() const { return in_ >= 0; }
  void close() {
    px::closeFd(in_);
    px::closeFd(out_);
    in_ = out_ = -1;
    open_->store(false);
  }
  // Stays readable after the pipe went: false once it is closed.
  std::shared_ptr<std::atomic<bool>> openFlag() const { return open_; }

  // The creator's end: reads "_in", writes "_out" once a peer reads it.
  bool create(const std::string &name) {
    close();
    path_ = localPath(name);
    if (path_.empty() || !px::makeFifo(path_ + "_in") || !px::makeFifo(path_ + "_out")) return false;
    in_ = ::open((path_ + "_in").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    creator_ = true;
    open_->store(in_ >= 0);
    return in_ >= 0;
  }

  // The peer's end; fails when nobody holds the pipe open.
  bool openExisting(const std::string &name) {
    close();
    path_ = localPath(name);
    if (path_.empty() || !ours(path_ + "_in") || !ours(path_ + "_out")) return false;
    out_ = ::open((path_ + "_in").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (out_ >= 0) in_ = ::open((path_ + "_out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    creator_ = false;
    if (in_ < 0) close();
    open_->store(in_ >= 0);
    return in_ >= 0;
  }

  // Bytes read (0 when the time ran out), -1 when the other end closed.
  long read(char *buffer, long length, long timeoutMs) {
    if (in_ < 0 || !buffer || length <= 0) return -1;
    if (px::waitReadable(in_, timeoutMs) != 1) return 0;
    long n;
    do n = (long)::read(in_, buffer, (size_t)length);
    while (n < 0 && errno == EINTR);
    // Nothing to read yet is a time-out; no writer left is the end.
    if (n < 0) return errno == EAGAIN ? 0 : -1;
    return n == 0 ? -1 : n;
  }

  long write(const char *bytes, long length, long timeoutMs) {
    if (!openOut(timeoutMs) || !bytes || length <= 0) return 0;
    long done = 0;
    while (done < length) {
      pollfd p{out_, POLLOUT, 0};
      if (poll(&p, 1, timeoutMs < 0 ? -1 : (int)timeoutMs) != 1) break;
      long n = (long)::write(out_, bytes + done, (size_t)(length - done));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }

 private:
  static bool ours(const std::string &path) { return px::makeFifo(path); }

  bool openOut(long timeoutMs) {
    if (out_ >= 0) return true;
    if (!creator_ || path_.empty()) return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 1000 : timeoutMs);
    for (;;) {
      out_ = ::open((path_ + "_out").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (out_ >= 0 || std::chrono::steady_clock::now() >= until) return out_ >= 0;
      systhread_sleep(1);
    }
  }

  int in_ = -1;
  int out_ = -1;
  bool creator_ = false;
  std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(false);
  std::string path_;
};

// A line from single bytes; "\n" (or, for the wrapper, a zero byte) ends it.
long readLine(Pipe &pipe, int *held, long timeoutMs, bool zeroEnds, bool repeatTimeouts, char **line, long *length) {
  if (line) *line = nullptr;
  if (length) *length = 0;
  if (!line || !pipe.isOpen()) return -1;
  std::string text;
  long result = -1;
  for (;;) {
    char ch;
    if (held && *held >= 0) {
      ch = (char)*held;
      *held = -1;
    } else {
      long n = pipe.read(&ch, 1, timeoutMs);
      if (n == 0 && repeatTimeouts) continue;
      if (n != 1) break;
    }
    if (ch == '\n' || (zeroEnds && ch == 0)) {
      result = 0;
      break;
    }
    if (ch != '\r') text.push_back(ch);
    if ((long)text.size() > kMaxLine) return -1;
  }
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)text.size() + 1));
  if (!out) return -1;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  *line = out;
  if (length) *length = (long)text.size();
  return result;
}

// ---- namedpipeconnection

struct PipeConnection {
  std::unique_ptr<Pipe> pipe = std::make_unique<Pipe>();
  std::string name;
  t_systhread thread = nullptr;
  std::atomic<bool> stop{false};
  t_object *handler = nullptr;
  std::recursive_mutex mutex;
  int held = -1;  // the first byte of an accepted peer, until read
};

struct t_npc {
  t_object ob;
  PipeConnection *c;
  char handleimmediate;
};

t_class *g_connectionClass = nullptr;
t_class *g_wrapperClass = nullptr;

void npcHandle(t_object *handler, t_npc *peer) {
  method m = handler ? object_getmethod(handler, ps_handleconnection) : nullptr;
  if (m)
    zel::invoke(m, handler, peer);
  else
    object_free(peer);
}

struct PipeHandover {
  t_object *handler;
  t_npc *peer;
};

void *npcHandleThread(void *arg) {
  std::unique_ptr<PipeHandover> h(static_cast<PipeHandover *>(arg));
  systhread_set_name("namedpipeconnection_handleconnectionthread");
  npcHandle(h->handler, h->peer);
  return nullptr;
}

// Waits for a peer's first byte on a fresh pipe: the new connection, or
// null when stopped.
t_npc *acceptPipe(t_npc *x) {
  PipeConnection *c = x->c;
  auto pipe = std::make_unique<Pipe>();
  if (!pipe->create(c->name)) {
    systhread_sleep(5);
    return nullptr;
  }
  char first = 0;
  long n = 0;
  while (!c->stop.load() && (n = pipe->read(&first, 1, 50)) == 0) {
  }
  if (n != 1) return nullptr;
  auto *peer = static_cast<t_npc *>(object_new(ps_nobox, ps_namedpipeconnection));
  if (!peer) return nullptr;
  peer->c->pipe = std::move(pipe);
  peer->c->held = (unsigned char)first;
  peer->c->handler = c->handler;
  return peer;
}

void *npcListenThread(void *arg) {
  auto *x = static_cast<t_npc *>(arg);
  systhread_set_name("namedpipeconnection_listenthread");
  while (!x->c->stop.load()) {
    t_npc *peer = acceptPipe(x);
    if (!peer) continue;
    std::shared_ptr<std::atomic<bool>> open = peer->c->pipe->openFlag();
    if (x->handleimmediate) {
      npcHandle(x->c->handler, peer);
    } else {
      auto *h = new PipeHandover{x->c->handler, peer};
      t_systhread t = nullptr;
      if (systhread_create(npcHandleThread, h, 0, 0, 0, &t) != 0) {
        delete h;
        object_free(peer);
      } else {
        systhread_detach(t);
      }
    }
    // The next instance of the pipe is made once this peer is done with it:
    // two readers of one FIFO would share its bytes.
    while (open->load() && !x->c->stop.load()) systhread_sleep(5);
  }
  return nullptr;
}

void npcStop(t_npc *x) {
  PipeConnection *c = x->c;
  if (!c->thread) return;
  c->stop.store(true);
  systhread_join(c->thread, nullptr);
  c->thread = nullptr;
}

long npc_connect(t_npc *x, t_symbol *name) {
  if (!name) return -1;
  x->c->held = -1;
  return x->c->pipe->openExisting(name->s_name) ? 0 : -1;
}

long npc_disconnect(t_npc *x) {
  if (!x->c->pipe->isOpen()) return -1;
  x->c->pipe->close();
  return 0;
}

long npc_startlistening(t_npc *x, long argc, t_atom *argv) {
  if (argc < 2 || !argv || atom_gettype(argv) != atomtype_sym || atom_gettype(argv + 1) != atomtype_obj) return -1;
  npcStop(x);
  PipeConnection *c = x->c;
  c->stop.store(false);
  c->handler = static_cast<t_object *>(atom_getobj(argv + 1));
  c->name = atom_getsym(argv)->s_name;
  if (localPath(c->name).empty()) return -1;
  if (systhread_create(npcListenThread, x, 0, 0, 0, &c->thread) != 0) {
    c->thread = nullptr;
    return -1;
  }
  return 0;
}

long npc_stoplistening(t_npc *x) {
  npcStop(x);
  return 0;
}

long npc_isconnected(t_npc *x) { return x->c->pipe->isOpen() ? 1 : 0; }

long npc_write(t_npc *x, const char *bytes, long length) { return x->c->pipe->write(bytes, length, -1); }

long npc_read(t_npc *x, char *buffer, long length) {
  PipeConnection *c = x->c;
  if (!buffer || length <= 0) return -1;
  long done = 0;
  if (c->held >= 0) {
    buffer[done++] = (char)c->held;
    c->held = -1;
    if (length == 1) return 1;
    long n = c->pipe->read(buffer + 1, length - 1, 1);
    return n > 0 ? 1 + n : 1;
  }
  while (done < length) {
    long n = c->pipe->read(buffer + done, length - done, -1);
    if (n < 0) return done ? done : -1;
    done += n;
    if (n > 0) break;
  }
  return done;
}

long npc_readline(t_npc *x, char **line, long *length) {
  return readLine(*x->c->pipe, &x->c->held, -1, false, true, line, length);
}

long npc_waitforclientdisconnect(t_npc *x) {
  PipeConnection *c = x->c;
  c->held = -1;
  char ch;
  while (c->pipe->isOpen() && c->pipe->read(&ch, 1, kRequestWaitMs) == 1) {
  }
  return 0;
}

void *npcNew() {
  auto *x = static_cast<t_npc *>(object_alloc(g_connectionClass));
  if (!x) return nullptr;
  x->c = new PipeConnection;
  x->handleimmediate = 0;
  return x;
}

void npcFree(t_npc *x) {
  if (!x->c) return;
  npcStop(x);
  delete x->c;
  x->c = nullptr;
}

// ---- namedpipewrapper

struct t_npw {
  t_object ob;
  Pipe *pipe;
};

long npw_createnewpipe(t_npw *x, t_symbol *name) { return name && x->pipe->create(name->s_name) ? 0 : -1; }
long npw_openexisting(t_npw *x, t_symbol *name) { return name && x->pipe->openExisting(name->s_name) ? 0 : -1; }
long npw_isopen(t_npw *x) { return x->pipe->isOpen() ? 1 : 0; }

long npw_close(t_npw *x) {
  if (!x->pipe->isOpen()) return -1;
  x->pipe->close();
  return 0;
}

long npw_write(t_npw *x, const char *bytes, long length, long timeoutMs) {
  return x->pipe->write(bytes, length, timeoutMs);
}

long npw_read(t_npw *x, char *buffer, long length, long timeoutMs) {
  if (!buffer || length <= 0) return -1;
  return x->pipe->read(buffer, length, timeoutMs);
}

long npw_readline(t_npw *x, char **line, long *length, long timeoutMs) {
  return readLine(*x->pipe, nullptr, timeoutMs, true, true, line, length);
}

void *npwNew() {
  auto *x = static_cast<t_npw *>(object_alloc(g_wrapperClass));
  if (x) x->pipe = new Pipe;
  return x;
}

void npwFree(t_npw *x) {
  delete x->pipe;
  x->pipe = nullptr;
}

}  // namespace

void namedpipe_initclass() {
  if (g_connectionClass) return;
  t_class *c = class_new("namedpipeconnection", asMethod(npcNew), asMethod(npcFree), sizeof(t_npc), nullptr, 0);
  class_addmethod(c, asMethod(npc_connect), "connect", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_disconnect), "disconnect", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_startlistening), "startlistening", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_stoplistening), "stoplistening", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_isconnected), "isconnected", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_write), "write", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_read), "read", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_readline), "readline", atomtype_cant, 0);
  class_addmethod(c, asMethod(npc_waitforclientdisconnect), "waitforclientdisconnect", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("handleimmediate", ps_char, 0, nullptr, nullptr, (long)offsetof(t_npc, handleimmediate)));
  class_register(ps_nobox, c);
  g_connectionClass = c;

  c = class_new("namedpipewrapper", asMethod(npwNew), asMethod(npwFree), sizeof(t_npw), nullptr, 0);
  class_addmethod(c, asMethod(npw_createnewpipe), "createnewpipe", atomtype_cant, 0);
  class_addmethod(c, asMethod(npw_openexisting), "openexisting", atomtype_cant, 0);
  class_addmethod(c, asMethod(npw_isopen), "isopen", atomtype_cant, 0);
  class_addmethod(c, asMethod(npw_close), "close", atomtype_cant, 0);
  class_addmethod(c, asMethod(npw_write), "write", atomtype_cant, 0);
  class_addmethod(c, asMethod(npw_read), "read", atomtype_cant, 0);
  class_addmethod(c, asMethod(npw_readline), "readline", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_wrapperClass = c;
}

}  // namespace zel::app::remote
