// The remote layer's hidden parts: the message reader and writer, the
// transports' classes, the server and the client's proxy. Peers are only
// processes of our own user: every accepted or reached connection is
// checked (local sockets by their credentials, TCP through the kernel's
// socket table) before a byte is read or sent.
#pragma once

#include <sys/types.h>

#include <string>

#include "zel/zel.h"

extern "C" {

// ---- the protocol (zelremote.cpp)
// Keeps a copy of the command line and the role (2: the application, 1: a
// peer library), then registers the classes.
void zelremote_prepare(const char *commandline, long role);
void zelremote_init(void);
void zelremote_initsyms(void);
// 0 when every write wrote its full count, -1 otherwise.
t_zel_err zelremote_sendmessage(t_object *connection, t_symbol *selector, long argc, t_atom *argv,
                                t_atom_long flags, t_atom_long length, const char *payload);
// Reads one message; on the main thread through a second thread while the
// server's requests keep running. The atoms and the payload are new blocks
// the caller frees; without a payload pointer the payload is discarded.
t_zel_err zelremote_readmessage(t_object *connection, t_symbol **selector, long *argc, t_atom **argv,
                                t_atom_long *flags, t_atom_long *length, char **payload);
t_zel_err zelremote_doreadmessage(t_object *connection, t_symbol **selector, long *argc, t_atom **argv,
                                  t_atom_long *flags, t_atom_long *length, char **payload);
void zelremote_cpost(long indent, const char *format, ...) __attribute__((format(printf, 2, 3)));

// ---- the server (zelserver.cpp)
t_object *zelserver_new(void);
void zelserver_free(t_object *server);
void zelserver_start(t_object *server, long argc, t_atom *argv);
t_zel_err zelserver_stop(t_object *server);
t_zel_err zelserver_handleconnection(t_object *server, t_object *connection);
void zelserver_serviceconnections(t_object *server, long fromread);

// ---- the client (remoteobject.cpp)
t_object *remoteobject_new(const char *address);
t_object *remoteobject_createconnection(t_object *proxy);
}

namespace zel::app::remote {

// Hard bounds on what a peer may make us hold or wait for.
constexpr long kHeaderBytes = 2048;
constexpr long kSelectorChars = 2047;
constexpr t_atom_long kMaxPayload = 64L << 20;
constexpr long kMaxLine = 16L << 20;
constexpr long kMaxConnectionThreads = 32;
constexpr long kRequestWaitMs = 10000;
constexpr long kClientIdleMs = 30000;
constexpr long kConnectTimeoutMs = 100;

// The settings of the remote layer.
long role();
const std::string &commandLine();
// False when the layer was prepared with no command line (null).
bool commandLineGiven();
bool diagnostics();
void setDiagnostics(bool on);
// The reverse-domain identifier in the socket folder's name.
constexpr const char *kIdentifier = "com.tarvo.zel";
constexpr const char *kLocalName = "zft64_8.6.0";
constexpr const char *kLocalListenName = "zft64_8.6.0_LS";

// The user a peer must run as (our effective user id unless a test sets
// another, to show a refusal without a second account).
uid_t expectedPeerUid();
void setExpectedPeerUid(uid_t uid);

// The per-user folder ("$XDG_RUNTIME_DIR/com.tarvo.zel" when that folder
// is ours with mode 0700, else "/tmp/com.tarvo.zel.<euid>"), made 0700 when
// missing; "" when it exists but is a link, another user's, or open to
// others.
std::string socketFolder();
// The path of a local socket or pipe name in that folder ("" when none).
std::string localPath(const std::string &name);

// The server of this process, or null; its mutex and condition.
t_object *server();
t_systhread_mutex serverMutex(t_object *server);
t_systhread_cond serverCond(t_object *server);
// Under the server's mutex.
bool serverHasPending(t_object *server, bool fromread);
// Sets a main-thread read's done flag and wakes the waiting main thread
// (through the server when it is still the process's server).
void serverSignalRead(t_object *server, volatile bool *done);
// The peer address the server recorded, or null.
t_symbol *serverPeerAddress(t_object *server);

// Limits the waits of a connection: every wait for bytes gives up after
// idleMs (-1: none); read, readline and the disconnect wait also stop
// at the deadline, counted from now (-1: none).
void connectionSetLimits(t_object *connection, long idleMs, long deadlineMs);
// The port a TCP listener is bound to (0 when none).
long connectionBoundPort(t_object *connection);
// The id a proxy holds (0 for none or for another object).
t_atom_long proxyId(t_object *proxy);
// Connection threads running now, over every listener.
long connectionThreads();

// The user owning the socket whose local end is ip:port (both in network
// order) in a text of the kernel's TCP table, or -1 when no line matches.
long tcpOwnerUid(const char *table, uint32_t ip, uint16_t port);

}  // namespace zel::app::remote

namespace zel::app::remote {
// The transports' classes (tcpconnection.cpp, namedpipe.cpp).
void tcpconnection_initclass();
void namedpipe_initclass();
}  // namespace zel::app::remote
