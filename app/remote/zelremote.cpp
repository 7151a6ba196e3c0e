// The remote-object protocol: one message is a header line ("remote ",
// optional "flags N ", optional "content-length N ", "message " and the
// selector, then the quoted argument text and a zero byte), "\r\n", and an
// optional payload followed by "\r\n". Arguments are parsed back into atoms
// and stay atoms: nothing a peer sends is evaluated. Every count a peer
// gives is bounded before anything is allocated for it.

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/remote/remote_internal.h"
#include "app/remote/socket_posix_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::remote {
namespace {

long g_role = 2;
std::string g_commandline;
bool g_commandlineGiven = false;
bool g_diagnostics = false;
uid_t g_peerUid = (uid_t)-1;
std::atomic<long> g_readCount{0};

// ---- the header

// "remote [flags N ][content-length N ]message <selector>[ ]"; false when
// it would not fit its buffer.
bool buildHeader(char *out, t_symbol *selector, t_atom_long flags, t_atom_long length, bool blank) {
  int n = std::snprintf(out, kHeaderBytes, "remote ");
  if (flags) n += std::snprintf(out + n, (size_t)(kHeaderBytes - n), "flags %ld ", (long)flags);
  if (length) n += std::snprintf(out + n, (size_t)(kHeaderBytes - n), "content-length %ld ", (long)length);
  if (n >= kHeaderBytes) return false;
  n += std::snprintf(out + n, (size_t)(kHeaderBytes - n), "message %s%s", selector->s_name, blank ? " " : "");
  return n < kHeaderBytes;
}

bool writeAll(t_object *connection, const char *bytes, long length) {
  if (length <= 0) return true;
  long written = (long)(t_ptr_int)object_method(connection, ps_write, bytes, (void *)(t_ptr_int)length);
  return written == length;
}

// A decimal number at *p (sign allowed); false when there is none.
bool readNumber(const char *&p, long long &value) {
  char *end = nullptr;
  errno = 0;
  value = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  p = end;
  return true;
}

struct Header {
  t_atom_long flags = 0;
  t_atom_long length = 0;
  bool malformed = false;
  std::string selector;
  const char *args = nullptr;
};

// Reads what the header line says; a payload announced before the header
// went wrong is still read by the caller, so the connection stays in step.
Header parseHeader(const char *line) {
  Header h;
  const char *p = std::strstr(line, "remote ");
  if (!p) {
    h.malformed = true;
    return h;
  }
  p += 7;
  long long v = 0;
  if (std::strncmp(p, "flags ", 6) == 0) {
    p += 6;
    if (!readNumber(p, v) || *p != ' ') {
      h.malformed = true;
      return h;
    }
    h.flags = (t_atom_long)v;
    ++p;
  }
  if (std::strncmp(p, "content-length ", 15) == 0) {
    p += 15;
    if (!readNumber(p, v) || v < 0 || v > kMaxPayload) {
      h.malformed = true;
      return h;
    }
    h.length = (t_atom_long)v;
  }
  const char *m = std::strstr(p, "message ");
  if (!m) {
    h.malformed = true;
    return h;
  }
  m += 8;
  const char *end = std::strchr(m, ' ');
  size_t n = end ? (size_t)(end - m) : std::strlen(m);
  h.selector.assign(m, std::min<size_t>(n, (size_t)kSelectorChars));
  h.args = end ? end + 1 : nullptr;
  return h;
}

// The next line that is not empty: 0, or the read's error.
long readHeaderLine(t_object *connection, char **line) {
  for (;;) {
    long length = 0;
    *line = nullptr;
    long err = (long)(t_ptr_int)object_method(connection, ps_readline, line, &length);
    if (err != 0) {
      if (*line) sysmem_freeptr(*line);
      *line = nullptr;
      return err;
    }
    if (*line && (*line)[0]) return 0;
    if (*line) sysmem_freeptr(*line);
  }
}

// The payload: a kernel block with one zero byte after it, so a text
// reader of the peer's bytes always finds its end.
long readPayload(t_object *connection, t_atom_long length, char **payload) {
  auto *bytes = static_cast<char *>(sysmem_newptr((t_ptr_size)length + 1));
  if (!bytes) return -1;
  long got = (long)(t_ptr_int)object_method(connection, ps_read, bytes, (void *)(t_ptr_int)length);
  if (got != length) {
    sysmem_freeptr(bytes);
    return -1;
  }
  bytes[length] = 0;
  if (payload)
    *payload = bytes;
  else
    sysmem_freeptr(bytes);
  return 0;
}

// ---- reading on the main thread

struct ClientRead {
  t_object *connection;
  t_symbol **selector;
  long *argc;
  t_atom **argv;
  t_atom_long *flags;
  t_atom_long *length;
  char **payload;
  long result = 0;
  volatile bool done = false;
  t_object *server = nullptr;
};

void *clientReadThread(void *arg) {
  auto *r = static_cast<ClientRead *>(arg);
  r->result = zelremote_doreadmessage(r->connection, r->selector, r->argc, r->argv, r->flags, r->length, r->payload);
  serverSignalRead(r->server, &r->done);
  return nullptr;
}

bool isDone(ClientRead *r) { return __atomic_load_n(&r->done, __ATOMIC_ACQUIRE); }

long readOnMainThread(ClientRead &r, int number) {
  zelremote_cpost(0, "zelremote_readmessage in(%d): called on main thread\n", number);
  // A hung peer must not freeze the interface for ever.
  connectionSetLimits(r.connection, kClientIdleMs, -1);
  r.server = server();
  t_systhread thread = nullptr;
  if (systhread_create(clientReadThread, &r, 0, 0, 0, &thread) != 0) return 0;
  while (!isDone(&r)) {
    t_object *s = server();
    if (s) zelserver_serviceconnections(s, 1);
    if (s && s == r.server) {
      systhread_mutex_lock(serverMutex(s));
      if (!isDone(&r) && !serverHasPending(s, true)) systhread_cond_timedwait(serverCond(s), serverMutex(s), 0.05);
      systhread_mutex_unlock(serverMutex(s));
    } else {
      systhread_sleep(1);
    }
  }
  systhread_join(thread, nullptr);
  return r.result;
}

}  // namespace

long role() { return g_role; }
const std::string &commandLine() { return g_commandline; }
bool commandLineGiven() { return g_commandlineGiven; }
bool diagnostics() { return g_diagnostics; }
void setDiagnostics(bool on) { g_diagnostics = on; }
uid_t expectedPeerUid() { return g_peerUid == (uid_t)-1 ? geteuid() : g_peerUid; }
void setExpectedPeerUid(uid_t uid) { g_peerUid = uid; }

std::string socketFolder() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  if (runtime && runtime[0] == '/' && posix::isPrivateFolder(runtime))
    folder = std::string(runtime) + "/" + kIdentifier;
  else
    folder = "/tmp/" + std::string(kIdentifier) + "." + std::to_string((long)geteuid());
  return posix::ensurePrivateFolder(folder) ? folder : std::string();
}

std::string localPath(const std::string &name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::string();
  std::string folder = socketFolder();
  return folder.empty() ? folder : folder + "/" + name;
}

}  // namespace zel::app::remote

using namespace zel::app::remote;

extern "C" {

void zelremote_cpost(long indent, const char *format, ...) {
  if (!g_diagnostics || !format) return;
  char message[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  timeval now{};
  gettimeofday(&now, nullptr);
  char prefix[512];
  int n = std::snprintf(prefix, sizeof prefix, "%s (%d.%6d): ", g_role == 1 ? "DLL" : "ZEL", (int)now.tv_sec,
                        (int)now.tv_usec);
  for (long i = 0; i < indent && n + 2 < (int)sizeof prefix; ++i) n += std::snprintf(prefix + n, 3, "  ");
  size_t len = std::strlen(message);
  if (len && message[len - 1] == '\n') message[len - 1] = 0;
  cpost("%s%s", prefix, message);
}

void zelremote_prepare(const char *commandline, long role) {
  g_commandlineGiven = commandline != nullptr;
  g_commandline = commandline ? commandline : "";
  g_role = role;
  zelremote_init();
}

void zelremote_initsyms(void) {
  static const char *const kNames[] = {"object_new_typed", "object_new_typed_response", "object_get",
                                       "object_get_response", "object_free", "object_free_response",
                                       "object_method_typed", "object_method_typed_response",
                                       "object_attr_setvalueof", "object_attr_setvalueof_response",
                                       "object_attr_getvalueof", "object_attr_getvalueof_response",
                                       "tcpconnection", "namedpipeconnection", "readline", "isconnected",
                                       "deserializeblob", "startlistening", "stoplistening", "serializeblob",
                                       kLocalName, kLocalListenName};
  for (const char *name : kNames) gensym(name);
}

t_zel_err zelremote_sendmessage(t_object *connection, t_symbol *selector, long argc, t_atom *argv,
                                t_atom_long flags, t_atom_long length, const char *payload) {
  if (!connection || !selector) return -1;
  if (!payload || length < 0) length = 0;
  char *text = nullptr;
  long size = 0;
  if (argc > 0 && argv) atom_gettext(argc, argv, &size, &text, atomtext_quotesymbols);
  std::unique_ptr<char, void (*)(void *)> hold(text, sysmem_freeptr);
  const bool hasText = text && text[0];
  char header[kHeaderBytes];
  if (!buildHeader(header, selector, flags, length, hasText)) return -1;
  zelremote_cpost(0, "zelremote_sendmessage: (%s thread) [%s%s]\n",
                  systhread_ismainthread() ? "main" : "secondary", header, hasText ? text : "");
  bool ok = writeAll(connection, header, (long)std::strlen(header));
  if (ok && hasText) ok = writeAll(connection, text, (long)std::strlen(text) + 1);
  if (ok) ok = writeAll(connection, "\r\n", 2);
  if (ok && length) ok = writeAll(connection, payload, (long)length) && writeAll(connection, "\r\n", 2);
  t_zel_err err = ok ? 0 : -1;
  zelremote_cpost(0, "zelremote_sendmessage: out err=%d\n", (int)err);
  return err;
}

t_zel_err zelremote_doreadmessage(t_object *connection, t_symbol **selector, long *argc, t_atom **argv,
                                  t_atom_long *flags, t_atom_long *length, char **payload) {
  if (selector) *selector = nullptr;
  if (argc) *argc = 0;
  if (argv) *argv = nullptr;
  if (flags) *flags = 0;
  if (length) *length = 0;
  if (payload) *payload = nullptr;
  if (!connection || !selector) return -1;
  char *line = nullptr;
  long err = readHeaderLine(connection, &line);
  if (err != 0) return err;
  std::unique_ptr<char, void (*)(void *)> hold(line, sysmem_freeptr);
  Header h = parseHeader(line);
  if (h.length > 0 && readPayload(connection, h.length, h.malformed ? nullptr : payload) != 0) return -1;
  if (h.malformed) return -1;
  *selector = gensym(h.selector.c_str());
  if (flags) *flags = h.flags;
  if (length) *length = h.length;
  if (h.args && h.args[0]) {
    long count = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&count, &atoms, h.args);
    if (argc && argv) {
      *argc = count;
      *argv = atoms;
    } else if (atoms) {
      sysmem_freeptr(atoms);
    }
  }
  return 0;
}

t_zel_err zelremote_readmessage(t_object *connection, t_symbol **selector, long *argc, t_atom **argv,
                                t_atom_long *flags, t_atom_long *length, char **payload) {
  const int number = (int)++g_readCount;
  t_zel_err err;
  if (systhread_ismainthread()) {
    if (selector) *selector = nullptr;
    ClientRead r{connection, selector, argc, argv, flags, length, payload};
    err = readOnMainThread(r, number);
  } else {
    zelremote_cpost(0, "zelremote_readmessage in(%d): called on secondary thread\n", number);
    err = zelremote_doreadmessage(connection, selector, argc, argv, flags, length, payload);
  }
  zelremote_cpost(0, "zelremote_readmessage out(%d): err=%d s=%s argc=%d flags=%d contentlength=%d\n", number,
                  (int)err, selector && *selector ? (*selector)->s_name : "(null)", argc ? (int)*argc : 0,
                  flags ? (int)*flags : 0, length ? (int)*length : 0);
  return err;
}

}  // extern "C"
