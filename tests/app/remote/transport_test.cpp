// The transports: line and block reads over loopback TCP and local
// sockets, the address forms, the socket folder's checks, the named pipes,
// and the refusal of a peer that is not our user.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/app/remote/remote_testing.h"

namespace zel::test {
namespace {

using zel::app::remote::localPath;

t_symbol *sym(const char *s) { return gensym(s); }

// Makes an unconnected connection object; the caller owns it and ends it with object_free.
t_object *newConnection() { return static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection"))); }

// The answer comes back as a pointer-sized value, so it passes through t_ptr_int before it is
// narrowed to long; a -1 stays -1.
long call(t_object *x, const char *m) { return (long)(t_ptr_int)object_method(x, sym(m)); }
template <typename A>
long call(t_object *x, const char *m, A a) {
  // The C-style cast takes both kinds of argument the tests use: it turns an integer into a
  // pointer and drops const from a string literal.
  return (long)(t_ptr_int)object_method(x, sym(m), (void *)(a));
}
template <typename A, typename B>
long call(t_object *x, const char *m, A a, B b) {
  return (long)(t_ptr_int)object_method(x, sym(m), (void *)(a), (void *)(b));
}

// A plain loopback TCP listener of the test, on a free port.
struct RawTcpListener {
  int fd = -1;
  long port = 0;
  RawTcpListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    // The kernel completes connections into this queue on its own, so a test can connect and then
    // accept on one thread.
    listen(fd, 8);
    // The zeroed struct asks for port 0, which lets bind pick a free one; getsockname writes the
    // chosen port back in network order, hence ntohs.
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~RawTcpListener() { close(fd); }
  std::string address() const { return "zelremote://127.0.0.1:" + std::to_string(port); }
};

// A plain local-socket listener of the test at a path.
struct RawLocalListener {
  int fd = -1;
  explicit RawLocalListener(const std::string &path) {
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // snprintf cuts a path that does not fit sun_path and still ends it with a null.
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(fd, 8);
  }
  // Closes the descriptor but leaves the socket file in its folder, which the test of the stale
  // socket relies on.
  ~RawLocalListener() { close(fd); }
};

// A connection to a raw TCP listener and the accepted end.
struct Linked {
  // Declared first, so it listens before the constructor body connects and is closed only after
  // the destructor body has ended both sides.
  RawTcpListener listener;
  t_object *connection = newConnection();
  // Stays -1 when the connect fails, so a test checks it before sending.
  int peer = -1;
  Linked() {
    if (call(connection, "connect", sym(listener.address().c_str())) == 0) peer = accept(listener.fd, nullptr, nullptr);
  }
  ~Linked() {
    object_free(connection);
    if (peer >= 0) close(peer);
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it a SIGPIPE
  // would end the test program.
  void send(const std::string &bytes) const { ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
};

// A handler object that keeps every connection handed to it.
struct t_keeper {
  t_object ob;
};
// Holds the connections the keeper was given, in order of arrival. They stay alive until
// freeHanded, and g_handedLock guards the list because handlers run on connection threads.
std::vector<t_object *> g_handed;
std::mutex g_handedLock;

// Storing the pointer takes the connection over: nothing is freed here, so a test can go on
// reading from it.
long keeper_handle(t_keeper *, t_object *connection) {
  std::lock_guard<std::mutex> hold(g_handedLock);
  g_handed.push_back(connection);
  return 0;
}

t_object *newKeeper() {
  // The static initialiser runs once, so the class is registered by the first keeper and reused by
  // later ones.
  static t_class *c = [] {
    t_class *k = class_new("remotetestkeeper", nullptr, nullptr, sizeof(t_keeper), nullptr, 0);
    class_addmethod(k, zel::asMethod(keeper_handle), "handleconnection", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  std::lock_guard<std::mutex> hold(g_handedLock);
  // Empties the list without freeing anything, so a test has to call freeHanded before the next
  // keeper is made or the connections are lost.
  g_handed.clear();
  return static_cast<t_object *>(object_alloc(c));
}

size_t handedCount() {
  std::lock_guard<std::mutex> hold(g_handedLock);
  return g_handed.size();
}

void freeHanded() {
  std::lock_guard<std::mutex> hold(g_handedLock);
  for (t_object *c : g_handed) object_free(c);
  g_handed.clear();
}

// Builds the two atoms that startlistening takes, the address first and the handler object second,
// and gives back its answer: 0 for success, -1 for refusal.
long listenOn(t_object *listener, t_atom first, t_object *handler) {
  t_atom a[2] = {first, {}};
  atom_setobj(a + 1, handler);
  return call(listener, "startlistening", 2, a);
}

class Transport : public RemoteTest {};

TEST_F(Transport, ReadlineGivesTheLineWithoutItsEndAndWhatCameBeforeAClose) {
  // The rows trace three endings. "abc\r\n" answers 0 with "abc"; "ab" without an end answers -1
  // but still hands over "ab"; in "a\rb\n" the inner \r is dropped, which leaves "ab".
  const struct {
    const char *bytes;
    long err;
    const char *line;
  } rows[] = {{"abc\r\n", 0, "abc"}, {"ab", -1, "ab"}, {"a\rb\n", 0, "ab"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.bytes);
    Linked link;
    ASSERT_GE(link.peer, 0);
    link.send(row.bytes);
    // The row without a newline needs the end of the stream, or readline would have nothing to
    // stop at.
    if (row.err) shutdown(link.peer, SHUT_WR);
    char *line = nullptr;
    long length = -1;
    EXPECT_EQ(call(link.connection, "readline", &line, &length), row.err);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, row.line);
    EXPECT_EQ(length, (long)std::strlen(row.line));
    // The line belongs to the caller even after an answer of -1, so every row frees it.
    sysmem_freeptr(line);
  }
}

TEST_F(Transport, AReadAfterALineGetsTheBytesThatCameWithIt) {
  Linked link;
  ASSERT_GE(link.peer, 0);
  // All 18 bytes go out in one send, so readline may take in more than the 6 of "head\r\n". The
  // read after it must serve the ten digits from what was left over and lose none.
  link.send("head\r\n0123456789\r\n");
  char *line = nullptr;
  long length = 0;
  ASSERT_EQ(call(link.connection, "readline", &line, &length), 0);
  sysmem_freeptr(line);
  char buffer[10];
  EXPECT_EQ(call(link.connection, "read", buffer, 10L), 10);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST_F(Transport, ALineLongerThanSixteenMebibytesIsRefused) {
  Linked link;
  ASSERT_GE(link.peer, 0);
  // The sends need a thread of their own: this much data does not normally fit the socket buffers,
  // so they wait until readline takes bytes out.
  std::thread writer([&] {
    std::string chunk(1 << 20, 'x');
    // 17 chunks of 1 MiB make 17 MiB, one above the limit, and no newline is among them.
    for (int i = 0; i < 17; ++i)
      if (::send(link.peer, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
  });
  char *line = nullptr;
  long length = 0;
  EXPECT_EQ(call(link.connection, "readline", &line, &length), -1);
  // A refused line hands over nothing, unlike a line cut off by a close, which gives the bytes
  // that came.
  EXPECT_EQ(line, nullptr);
  // Releases a writer still waiting in send now that readline has given up; without it the join
  // might not return.
  shutdown(link.peer, SHUT_RDWR);
  writer.join();
}

TEST_F(Transport, StartListeningWithOneAtomFails) {
  t_object *c = newConnection();
  // The single atom leaves out the handler, the second of the two that listenOn sends.
  t_atom a = longAtom(0);
  EXPECT_EQ(call(c, "startlistening", 1L, &a), -1);
  object_free(c);
}

TEST_F(Transport, TheTwoAddressFormsReachTcpAndTheLocalSocketInTheUsersFolder) {
  RawTcpListener tcp;
  t_object *c = newConnection();
  EXPECT_EQ(call(c, "connect", sym(tcp.address().c_str())), 0);
  EXPECT_EQ(call(c, "isconnected"), 1);
  int accepted = accept(tcp.fd, nullptr, nullptr);
  EXPECT_GE(accepted, 0);
  close(accepted);

  // A name without the zelremote scheme stands for a socket file in the user's folder, so the raw
  // listener is bound at the path that localPath builds from the same name.
  const std::string path = localPath("zft64_8.6.0");
  EXPECT_EQ(path, runtime.path() + "/com.tarvo.zel/zft64_8.6.0");
  RawLocalListener local(path);
  // The same object connects again with no disconnect message in between, this time over the other
  // transport.
  EXPECT_EQ(call(c, "connect", sym("zft64_8.6.0")), 0);
  EXPECT_EQ(call(c, "isconnected"), 1);
  accepted = accept(local.fd, nullptr, nullptr);
  EXPECT_GE(accepted, 0);
  close(accepted);
  EXPECT_EQ(call(c, "disconnect"), 0);
  EXPECT_EQ(call(c, "isconnected"), 0);
  object_free(c);
}

TEST_F(Transport, ALocalPathOf104BytesOrMoreFailsForListeningAndConnecting) {
  t_object *handler = newKeeper();
  const std::string base = runtime.path() + "/";
  // The sizes lie on both sides of the limit: 103 characters plus the ending null fill 104 bytes
  // and answer 0, while 104 and 200 answer -1.
  for (size_t size : {103u, 104u, 200u}) {
    SCOPED_TRACE(size);
    // The filler makes up what the base lacks, so the path has exactly size characters. The base
    // must not be longer than 103, or the unsigned subtraction wraps.
    const std::string path = base + std::string(size - base.size(), 'p');
    t_object *c = newConnection();
    // With wantsprefix off, the name is taken as the whole path, so no folder in front changes the
    // length under test.
    object_attr_setchar(c, sym("wantsprefix"), 0);
    const long expected = size < 104 ? 0 : -1;
    EXPECT_EQ(listenOn(c, symAtom(path.c_str()), handler), expected);
    t_object *client = newConnection();
    object_attr_setchar(client, sym("wantsprefix"), 0);
    EXPECT_EQ(call(client, "connect", sym(path.c_str())), expected);
    object_free(client);
    object_free(c);
  }
  freeHanded();
  object_free(handler);
}

TEST_F(Transport, ListeningOverAStaleSocketOfOursSucceedsButNeverOverAnotherFile) {
  t_object *handler = newKeeper();
  const std::string stale = localPath("stale");
  { RawLocalListener crashed(stale); }  // closed without removing its file
  struct stat st {};
  // Shows that the socket file outlived its listener; otherwise the next listen would prove
  // nothing about stale files.
  ASSERT_EQ(lstat(stale.c_str(), &st), 0);
  t_object *c = newConnection();
  EXPECT_EQ(listenOn(c, symAtom("stale"), handler), 0);
  t_object *client = newConnection();
  EXPECT_EQ(call(client, "connect", sym("stale")), 0);
  object_free(client);
  object_free(c);

  const std::string plain = localPath("plain");
  ASSERT_TRUE(runtime.write("com.tarvo.zel/plain", "keep me"));
  c = newConnection();
  // An ordinary file at the path is no leftover socket: listening answers -1 and the contents stay
  // as they were.
  EXPECT_EQ(listenOn(c, symAtom("plain"), handler), -1);
  EXPECT_EQ(runtime.read("com.tarvo.zel/plain"), "keep me");
  object_free(c);
  freeHanded();
  object_free(handler);
}

TEST_F(Transport, TheSocketFolderIsUsedOnlyWhenItIsARealFolderOfOursClosedToOthers) {
  EXPECT_EQ(zel::app::remote::socketFolder(), runtime.path() + "/com.tarvo.zel");
  struct stat st {};
  ASSERT_EQ(stat((runtime.path() + "/com.tarvo.zel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Mode 0755 opens the folder to other users, so both functions answer an empty string instead of
  // a path.
  chmod((runtime.path() + "/com.tarvo.zel").c_str(), 0755);
  EXPECT_EQ(zel::app::remote::socketFolder(), "");
  EXPECT_EQ(localPath("zft64_8.6.0"), "");

  rmdir((runtime.path() + "/com.tarvo.zel").c_str());
  TempFolder elsewhere;
  // The link's target has the right owner and mode, so the refusal that follows is due to the link
  // itself.
  chmod(elsewhere.path().c_str(), 0700);
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (runtime.path() + "/com.tarvo.zel").c_str()), 0);
  EXPECT_EQ(zel::app::remote::socketFolder(), "");
  t_object *c = newConnection();
  t_object *handler = newKeeper();
  EXPECT_EQ(listenOn(c, symAtom("zft64_8.6.0_LS"), handler), -1);
  object_free(c);
  object_free(handler);
  unlink((runtime.path() + "/com.tarvo.zel").c_str());
}

TEST_F(Transport, AConnectWhereNothingListensFailsQuickly) {
  const long port = freePortPair();
  for (std::string address : {"zelremote://127.0.0.1:" + std::to_string(port), std::string("nobodyhere")}) {
    SCOPED_TRACE(address);
    t_object *c = newConnection();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(c, "connect", sym(address.c_str())), -1);
    // The limit keeps a connect from waiting or retrying for long where neither a port nor a
    // socket file answers.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    object_free(c);
  }
}

TEST_F(Transport, AListenerHandsEachPeerOverAndRefusesOneOfAnotherUser) {
  t_object *handler = newKeeper();
  t_object *listener = newConnection();
  ASSERT_EQ(listenOn(listener, symAtom("peers"), handler), 0);
  t_object *client = newConnection();
  ASSERT_EQ(call(client, "connect", sym("peers")), 0);
  // The hand-over happens on another thread, so the count is polled instead of read right after
  // the connect.
  EXPECT_TRUE(pumpUntil([] { return handedCount() == 1; }));
  object_free(client);

  // The seam stands for a second account: every peer is now someone else.
  zel::app::remote::setExpectedPeerUid(geteuid() + 1);
  // A raw socket is used because a connection object would check the server's user itself and give
  // up on its own side, hiding what the listener does.
  std::string logged = logDuring([&] {
    int raw = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", localPath("peers").c_str());
    // The connect succeeds even for a peer that is refused, since the kernel queues it before the
    // listener looks at its user.
    ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    char byte;
    EXPECT_EQ(recv(raw, &byte, 1, 0), 0);  // closed at once
    close(raw);
  });
  EXPECT_EQ(handedCount(), 1u);
  EXPECT_NE(logged.find("refused a peer of user"), std::string::npos) << logged;

  // And a client will not talk to a server of another user.
  RawTcpListener tcp;
  t_object *c = newConnection();
  EXPECT_EQ(call(c, "connect", sym(tcp.address().c_str())), -1);
  object_free(c);
  // While the expected uid is geteuid() + 1, peers of our own user are refused, so our own is put
  // back.
  zel::app::remote::setExpectedPeerUid(geteuid());
  object_free(listener);
  freeHanded();
  object_free(handler);
}

TEST_F(Transport, ANamedPipePeersFirstByteIsTheFirstByteOfTheFirstReadAndLine) {
  // Both rounds send "hello\n". The first reads one byte and must get 'h', the second reads a line
  // and must get "hello", so noticing the peer may not cost a byte.
  for (bool asLine : {false, true}) {
    SCOPED_TRACE(asLine);
    t_object *handler = newKeeper();
    auto *listener = static_cast<t_object *>(object_new(sym("nobox"), sym("namedpipeconnection")));
    ASSERT_EQ(listenOn(listener, symAtom("pipe"), handler), 0);
    auto *peer = static_cast<t_object *>(object_new(sym("nobox"), sym("namedpipewrapper")));
    // Opening succeeds only once the listener has its pipe in place, so it is tried again until
    // then.
    ASSERT_TRUE(pumpUntil([&] { return call(peer, "openexisting", sym("pipe")) == 0; }));
    EXPECT_EQ(call(peer, "isopen"), 1);
    EXPECT_EQ((long)(t_ptr_int)object_method(peer, sym("write"), (void *)"hello\n", (void *)6, (void *)1000), 6);
    ASSERT_TRUE(pumpUntil([] { return handedCount() == 1; }));
    // Read without the lock: the one peer of this round has already been handed over, so nothing
    // more is appended.
    t_object *accepted = g_handed[0];
    if (asLine) {
      char *line = nullptr;
      long length = 0;
      EXPECT_EQ(call(accepted, "readline", &line, &length), 0);
      EXPECT_STREQ(line, "hello");
      sysmem_freeptr(line);
    } else {
      char buffer[6] = {};
      long got = call(accepted, "read", buffer, 1L);
      EXPECT_EQ(got, 1);
      EXPECT_EQ(buffer[0], 'h');
    }
    // The answer travels back to the peer.
    EXPECT_EQ(call(accepted, "write", "ok\n", 3L), 3);
    char *answer = nullptr;
    long length = 0;
    EXPECT_EQ((long)(t_ptr_int)object_method(peer, sym("readline"), &answer, &length, (void *)1000), 0);
    EXPECT_STREQ(answer, "ok");
    sysmem_freeptr(answer);
    object_free(peer);
    object_free(listener);
    freeHanded();
    object_free(handler);
  }
}

// A handler that holds each connection's thread until released.
std::atomic<bool> g_release{false};
// Counts the handlers inside holder_handle. It goes down only after the connection is freed, so 0
// means that none is still held.
std::atomic<long> g_holding{0};

long holder_handle(t_keeper *, t_object *connection) {
  g_holding.fetch_add(1);
  while (!g_release) systhread_sleep(1);
  object_free(connection);
  g_holding.fetch_sub(1);
  return 0;
}

TEST_F(Transport, AtMostThirtyTwoConnectionsAreHandledAtOnce) {
  static t_class *c = [] {
    t_class *k = class_new("remotetestholder", nullptr, nullptr, sizeof(t_keeper), nullptr, 0);
    class_addmethod(k, zel::asMethod(holder_handle), "handleconnection", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  // Must be false before anything connects; a true left from an earlier run would let the handlers
  // return before 32 of them gather.
  g_release = false;
  auto *handler = static_cast<t_object *>(object_alloc(c));
  t_object *listener = newConnection();
  ASSERT_EQ(listenOn(listener, symAtom("many"), handler), 0);
  std::vector<t_object *> clients;
  for (int i = 0; i < 32; ++i) {
    clients.push_back(newConnection());
    ASSERT_EQ(call(clients.back(), "connect", sym("many")), 0);
  }
  // All 32 places have to be taken before the extra client comes, or its refusal would not show
  // the limit.
  EXPECT_TRUE(pumpUntil([] { return g_holding.load() == 32; }));
  t_object *extra = newConnection();
  // The connect itself still succeeds; the thirty-third client learns of the refusal from the
  // close, which its readline answers with -1.
  ASSERT_EQ(call(extra, "connect", sym("many")), 0);
  char *line = nullptr;
  long length = 0;
  EXPECT_EQ(call(extra, "readline", &line, &length), -1);  // closed at once
  sysmem_freeptr(line);
  EXPECT_EQ(g_holding.load(), 32);
  // The release comes before the objects are freed, and the wait lets handlers and connection
  // threads end while the listener and the handler object still exist.
  g_release = true;
  EXPECT_TRUE(pumpUntil([] { return g_holding.load() == 0 && zel::app::remote::connectionThreads() == 0; }));
  object_free(extra);
  for (t_object *client : clients) object_free(client);
  object_free(listener);
  object_free(handler);
}

TEST_F(Transport, AFifoNameHeldByAnotherKindOfFileIsRefused) {
  ASSERT_NE(zel::app::remote::socketFolder(), "");
  // One pipe name stands for two files, with "_in" and "_out" added; ordinary files hold both
  // names here.
  ASSERT_TRUE(runtime.write("com.tarvo.zel/taken_in", "x"));
  ASSERT_TRUE(runtime.write("com.tarvo.zel/taken_out", "x"));
  auto *pipe = static_cast<t_object *>(object_new(sym("nobox"), sym("namedpipewrapper")));
  EXPECT_EQ(call(pipe, "createnewpipe", sym("taken")), -1);
  EXPECT_EQ(call(pipe, "openexisting", sym("taken")), -1);
  EXPECT_EQ(call(pipe, "isopen"), 0);
  // The refusals leave the object usable: it makes a pipe under a free name, with files only the
  // owner can read and write.
  EXPECT_EQ(call(pipe, "createnewpipe", sym("fresh")), 0);
  struct stat st {};
  ASSERT_EQ(lstat(localPath("fresh_in").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  object_free(pipe);
}

TEST_F(Transport, TheOwnerOfASocketIsReadFromTheKernelsTable) {
  const char *table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
      "   1: 0100007F:D431 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 2 1\n";
  const uint32_t loopback = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(zel::app::remote::tcpOwnerUid(table, loopback, htons(8080)), 1000);
  // The local column decides. Port D431 gives 1001 from the second row, while 1F90 in that row is
  // only the remote end and does not count for 8080.
  EXPECT_EQ(zel::app::remote::tcpOwnerUid(table, loopback, htons(0xD431)), 1001);
  EXPECT_EQ(zel::app::remote::tcpOwnerUid(table, loopback, htons(1)), -1);
  // Text without a readable row gives -1, the same answer as a port that no row holds.
  EXPECT_EQ(zel::app::remote::tcpOwnerUid("garbage", loopback, htons(8080)), -1);
}

}  // namespace
}  // namespace zel::test
