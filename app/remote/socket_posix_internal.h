// The platform side of the transports: local stream sockets and FIFOs in
// the per-user folder, waits with time-outs, and who is at the other end.
#pragma once

#include <sys/types.h>

#include <string>

namespace zel::app::remote::posix {

// Local sockets: a path must be shorter than this.
constexpr size_t kMaxSocketPath = 104;

// A listening socket at path (a stale socket of ours is removed first);
// -1 when the path is too long, its folder unsafe, or binding fails.
int listenLocal(const std::string &path);
// A socket connected to path within timeoutMs, or -1.
int connectLocal(const std::string &path, long timeoutMs);
// The accepted socket, or -1.
int acceptOn(int listener);

// 1 when readable, 0 when the time ran out, -1 on failure (timeoutMs < 0:
// no limit).
int waitReadable(int fd, long timeoutMs);
// recv / send, retried on EINTR; send never raises SIGPIPE.
long readSome(int fd, char *buffer, long length);
long writeSome(int fd, const char *buffer, long length);
void closeFd(int fd);
// Ends both directions of a connected socket without closing it, so a
// thread waiting on it wakes to an end of stream.
void shutdownFd(int fd);

// The user at the other end of a local socket, or -1.
long localPeerUid(int fd);
// The user owning the other end of a TCP socket (its local end in the
// kernel's socket table), or -1.
long tcpPeerUid(int fd);

// Makes the folder when missing (mode 0700) and checks it: a real folder,
// ours, mode 0700.
bool ensurePrivateFolder(const std::string &path);
bool isPrivateFolder(const std::string &path);

// FIFOs: made 0600; one that exists is accepted only when it is a FIFO of
// ours.
bool makeFifo(const std::string &path);

}  // namespace zel::app::remote::posix
