// Local stream sockets, FIFOs and peer checks on POSIX. Nothing here trusts
// a path it did not check: folders must be real folders of ours with mode
// 0700, and only a socket or FIFO of ours is removed or reused.

#include "app/remote/socket_posix_internal.h"

#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/remote/remote_internal.h"

namespace zel::app::remote {

long tcpOwnerUid(const char *table, uint32_t ip, uint16_t port) {
  std::istringstream in(table ? table : "");
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    unsigned slot = 0, lip = 0, lport = 0, rip = 0, rport = 0, state = 0;
    long uid = -1;
    // "  0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 ..."
    if (std::sscanf(line.c_str(), " %u: %x:%x %x:%x %x %*x:%*x %*x:%*x %*x %ld", &slot, &lip, &lport, &rip,
                    &rport, &state, &uid) != 7)
      continue;
    if (lip == ip && lport == ntohs(port)) return uid;
  }
  return -1;
}

namespace posix {
namespace {

bool fillAddress(const std::string &path, sockaddr_un &addr) {
  if (path.empty() || path.size() >= kMaxSocketPath) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// A file left at the path: gone when it is a socket of ours; refused
// otherwise (someone else's file, a link, a plain file).
bool clearStale(const std::string &path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
    zelremote_cpost(0, "listenLocal: refusing %s: not a socket of ours\n", path.c_str());
    return false;
  }
  return unlink(path.c_str()) == 0;
}

void setBlocking(int fd, bool on) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, on ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

}  // namespace

bool isPrivateFolder(const std::string &path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0700;
}

bool ensurePrivateFolder(const std::string &path) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return isPrivateFolder(path);
}

bool makeFifo(const std::string &path) {
  if (mkfifo(path.c_str(), 0600) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid();
}

int listenLocal(const std::string &path) {
  sockaddr_un addr{};
  if (!fillAddress(path, addr)) return -1;
  const std::string folder = folderOf(path);
  if (!folder.empty() && !ensurePrivateFolder(folder)) return -1;
  if (!clearStale(path)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Owner only, whatever the folder: the socket file is made under umask.
  mode_t old = umask(0177);
  bool bound = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
  umask(old);
  if (!bound || listen(fd, 128) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int connectLocal(const std::string &path, long timeoutMs) {
  sockaddr_un addr{};
  if (!fillAddress(path, addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  setBlocking(fd, false);
  int rc = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  if (rc != 0 && (errno == EINPROGRESS || errno == EAGAIN)) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    rc = (poll(&p, 1, (int)timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
             ? 0
             : -1;
  }
  if (rc != 0) {
    close(fd);
    return -1;
  }
  setBlocking(fd, true);
  return fd;
}

int acceptOn(int listener) {
  int fd;
  do fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int waitReadable(int fd, long timeoutMs) {
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN, 0};
  int rc;
  do rc = poll(&p, 1, timeoutMs < 0 ? -1 : (int)timeoutMs);
  while (rc < 0 && errno == EINTR);
  if (rc < 0) return -1;
  return rc == 0 ? 0 : 1;
}

long readSome(int fd, char *buffer, long length) {
  long n;
  do n = (long)recv(fd, buffer, (size_t)length, 0);
  while (n < 0 && errno == EINTR);
  if (n < 0 && errno == ENOTSOCK) {
    do n = (long)::read(fd, buffer, (size_t)length);
    while (n < 0 && errno == EINTR);
  }
  return n;
}

long writeSome(int fd, const char *buffer, long length) {
  long n;
  do n = (long)send(fd, buffer, (size_t)length, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n < 0 && errno == ENOTSOCK) {
    do n = (long)::write(fd, buffer, (size_t)length);
    while (n < 0 && errno == EINTR);
  }
  return n;
}

void closeFd(int fd) {
  if (fd >= 0) close(fd);
}

void shutdownFd(int fd) {
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

long localPeerUid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return (long)cred.uid;
}

namespace {

// The owner of the TCP socket whose ends are (local, remote), asked of the
// kernel's socket table by its exact address (sock_diag); -1 when the
// kernel does not answer.
long diagOwner(const sockaddr_in &local, const sockaddr_in &remote) {
  int nl = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (nl < 0) return -1;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 req;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST;
  ask.req.sdiag_family = AF_INET;
  ask.req.sdiag_protocol = IPPROTO_TCP;
  ask.req.idiag_states = ~0u;
  ask.req.id.idiag_sport = local.sin_port;
  ask.req.id.idiag_dport = remote.sin_port;
  ask.req.id.idiag_src[0] = local.sin_addr.s_addr;
  ask.req.id.idiag_dst[0] = remote.sin_addr.s_addr;
  ask.req.id.idiag_cookie[0] = ask.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  long uid = -1;
  timeval limit{1, 0};
  setsockopt(nl, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (sendto(nl, &ask, sizeof ask, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) == (ssize_t)sizeof ask) {
    alignas(nlmsghdr) char answer[8192];
    ssize_t n = recv(nl, answer, sizeof answer, 0);
    auto *h = reinterpret_cast<nlmsghdr *>(answer);
    if (n > 0 && NLMSG_OK(h, (size_t)n) && h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
      uid = (long)static_cast<inet_diag_msg *>(NLMSG_DATA(h))->idiag_uid;
  }
  close(nl);
  return uid;
}

// The same from /proc/net/tcp, line by line.
long tableOwner(const sockaddr_in &end) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    long uid = tcpOwnerUid(("\n" + line).c_str(), end.sin_addr.s_addr, end.sin_port);
    if (uid >= 0) return uid;
  }
  return -1;
}

}  // namespace

long tcpPeerUid(int fd) {
  sockaddr_in peer{}, self{};
  socklen_t len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0 || peer.sin_family != AF_INET) return -1;
  len = sizeof self;
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&self), &len) != 0) return -1;
  long uid = diagOwner(peer, self);
  return uid >= 0 ? uid : tableOwner(peer);
}

}  // namespace posix
}  // namespace zel::app::remote
