// The inter-process connection against a toolkit server on a free loopback
// port standing in for the other process: texts both ways, loss, late
// listeners and a peer that announces more than it may.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/free_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/host/jipcwrapper.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

// Each framed message starts with this word. Both ends must use the same one, and the hand-made
// header in the last test repeats it.
constexpr juce::uint32 kMagic = 0xf2b49e2c;

// What the owner heard: the bytes, their count, and whether a zero byte
// followed them.
struct Heard {
  void *wrapper;
  std::string bytes;
  long count;
  bool zeroAfter;
  bool onMainThread;
};
// There is no lock here, unlike in PeerConnection: the handler is expected on the main thread,
// which is also where the tests read the list.
std::vector<Heard> g_heard;

void owner_handlemessage(t_object *, void *wrapper, const char *bytes, t_atom_long count) {
  // The byte at bytes[count] lies one past the reported length. Reading it relies on the wrapper
  // putting a zero there, which is the promise being tested. For 3 bytes received, it is bytes[3].
  g_heard.push_back({wrapper, std::string(bytes, static_cast<size_t>(count)), static_cast<long>(count),
                     bytes[count] == 0, systhread_ismainthread() != 0});
}
void *owner_new() { return object_alloc(class_findbyname(gensym("nobox"), gensym("testipcowner"))); }

void setUpClasses() {
  jipcwrapper_initclass();
  t_class *c = class_new("testipcowner", zel::asMethod(owner_new), nullptr, sizeof(t_object), nullptr, 0);
  // The handler takes a pointer and a count instead of atoms, so it is registered as one that
  // cannot be called with typed messages.
  class_addmethod(c, zel::asMethod(owner_handlemessage), "handlemessage", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
}

// The other process's side: one connection per client, messages recorded.
class PeerConnection : public juce::InterprocessConnection {
 public:
  // With false, the callbacks run on the connection's own thread and not on the message thread, so
  // what they record is kept under a lock.
  PeerConnection() : juce::InterprocessConnection(false, kMagic) {}
  // The connection's thread must be stopped while this class is still whole, or a late callback
  // could reach members already destroyed.
  ~PeerConnection() override { disconnect(); }
  void connectionMade() override {}
  void connectionLost() override {}
  void messageReceived(const juce::MemoryBlock &m) override {
    std::lock_guard<std::mutex> hold(lock);
    // The size is passed along, so zero bytes inside or at the end of a message are kept.
    received.emplace_back(static_cast<const char *>(m.getData()), m.getSize());
  }
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> hold(lock);
    // The caller gets a copy, to be looked at after the lock is released.
    return received;
  }
  // Raw bytes on the socket, past the toolkit's framing.
  bool sendRaw(const void *data, int size) { return getSocket()->write(data, size) == size; }

  std::mutex lock;
  std::vector<std::string> received;
};

class Peer : public juce::InterprocessConnectionServer {
 public:
  juce::InterprocessConnection *createConnectionObject() override {
    auto *c = new PeerConnection();
    std::lock_guard<std::mutex> hold(lock);
    // The server calls this on its own thread. Ownership stays in this list; the server only gets
    // the bare pointer.
    connections.emplace_back(c);
    return c;
  }
  PeerConnection *connection(size_t i) {
    std::lock_guard<std::mutex> hold(lock);
    // An index not yet reached gives null. The pointer stays good as long as the peer lives,
    // because connections are never removed, even after they are lost, and a growing list moves
    // only the owning pointers.
    return i < connections.size() ? connections[i].get() : nullptr;
  }
  size_t count() {
    std::lock_guard<std::mutex> hold(lock);
    return connections.size();
  }
  // The server thread is stopped first, so it cannot add a connection while the list is being
  // destroyed.
  ~Peer() override { stop(); }

  std::mutex lock;
  std::vector<std::unique_ptr<PeerConnection>> connections;
};

// The scratch kernel turns the program log off; these tests read it.
struct LogOn {
  LogOn() { unsetenv("ZEL_LOGGING"); }
  ~LogOn() { setenv("ZEL_LOGGING", "disabled", 1); }
};

class Ipcwrapper : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::startGui();
    zel::test::startKernelInScratchHome(6, setUpClasses);
  }
  void SetUp() override {
    g_heard.clear();
    // A port of its own keeps each test away from connections left over from the one before.
    port = zel::test::freeLoopbackPort();
    owner = static_cast<t_object *>(object_new(gensym("nobox"), gensym("testipcowner")));
  }
  void TearDown() override { object_free(owner); }

  // The wrapper belongs to the caller, which frees it before TearDown frees the owner it reports
  // to.
  t_object *newWrapper() {
    return static_cast<t_object *>(
        object_new(gensym("nobox"), gensym("ipcwrapper"), owner, static_cast<t_atom_long>(port)));
  }
  void send(t_object *wrapper, const char *text) { object_method(wrapper, gensym("sendmessage"), text); }

  long port = 0;
  t_object *owner = nullptr;
};

TEST_F(Ipcwrapper, ConnectsAtOnceAndSendsEachTextWithItsZero) {
  Peer peer;
  // The peer has to listen before the wrapper is made, because the wrapper tries to connect on
  // creation.
  ASSERT_TRUE(peer.beginWaitingForSocket(static_cast<int>(port), "127.0.0.1"));
  LogOn on;
  zel::test::LogCapture log;
  t_object *wrapper = newWrapper();
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.count() == 1; }));
  ASSERT_TRUE(ui::pumpUntil([&] { return log.take().find("ZEL SIDE connection made " + std::to_string(port)) !=
                                         std::string::npos; }));
  send(wrapper, "hello there");
  send(wrapper, "");
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.connection(0)->messages().size() == 2; }));
  const auto got = peer.connection(0)->messages();
  // The text has 11 characters and arrives as 12 bytes. By the same rule the empty text is still a
  // message, of one byte.
  EXPECT_EQ(got[0], std::string("hello there", 12)) << "the terminating zero travels too";
  EXPECT_EQ(got[1], std::string("", 1));
  object_free(wrapper);
}

TEST_F(Ipcwrapper, APeersMessageReachesTheOwnerOnTheMainThreadWithAZeroAfterIt) {
  Peer peer;
  ASSERT_TRUE(peer.beginWaitingForSocket(static_cast<int>(port), "127.0.0.1"));
  t_object *wrapper = newWrapper();
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.count() == 1; }));
  // One text with its zero, one without: the owner can read both as text.
  peer.connection(0)->sendMessage(juce::MemoryBlock("abc", 4));
  peer.connection(0)->sendMessage(juce::MemoryBlock("xyz", 3));
  ASSERT_TRUE(ui::pumpUntil([] { return g_heard.size() == 2; }));
  EXPECT_EQ(g_heard[0].wrapper, wrapper);
  EXPECT_EQ(g_heard[0].count, 4);
  EXPECT_EQ(g_heard[1].count, 3) << "the count stays as received";
  EXPECT_EQ(g_heard[1].bytes, "xyz");
  EXPECT_TRUE(g_heard[1].zeroAfter);
  EXPECT_TRUE(g_heard[0].onMainThread && g_heard[1].onMainThread);
  object_free(wrapper);
}

TEST_F(Ipcwrapper, DisconnectReportsTheLossAndTheNextSendConnectsAgain) {
  Peer peer;
  ASSERT_TRUE(peer.beginWaitingForSocket(static_cast<int>(port), "127.0.0.1"));
  LogOn on;
  zel::test::LogCapture log;
  t_object *wrapper = newWrapper();
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.count() == 1; }));
  object_method(wrapper, gensym("disconnect"));
  std::string lines;
  ASSERT_TRUE(ui::pumpUntil([&] {
    // Each take empties the log, so the pieces are joined in case the line arrives over several
    // rounds.
    lines += log.take();
    return lines.find("ZEL SIDE connection lost " + std::to_string(port)) != std::string::npos;
  }));
  send(wrapper, "again");
  // The lost connection keeps index 0 in the peer's list, so the new one is found at index 1.
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.count() == 2 && peer.connection(1)->messages().size() == 1; }))
      << "a cleared flag makes the next send connect first";
  EXPECT_EQ(peer.connection(1)->messages()[0], std::string("again", 6));
  object_free(wrapper);
}

TEST_F(Ipcwrapper, ATextForAPortWithNoListenerIsDroppedUntilOneListens) {
  t_object *wrapper = newWrapper();
  send(wrapper, "lost");  // nothing listens: dropped, no error
  Peer peer;
  ASSERT_TRUE(peer.beginWaitingForSocket(static_cast<int>(port), "127.0.0.1"));
  send(wrapper, "found");
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.count() == 1 && !peer.connection(0)->messages().empty(); }));
  // The extra time would let the first text turn up late if it had been queued. Only the second
  // one may be there.
  ui::pump(100);
  EXPECT_EQ(peer.connection(0)->messages(), std::vector<std::string>{std::string("found", 6)});
  object_free(wrapper);
}

TEST_F(Ipcwrapper, FreeingDisconnects) {
  Peer peer;
  ASSERT_TRUE(peer.beginWaitingForSocket(static_cast<int>(port), "127.0.0.1"));
  t_object *wrapper = newWrapper();
  // Waiting until the connection is up makes the later check a real change, not a connection that
  // had yet to start.
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.count() == 1 && peer.connection(0)->isConnected(); }));
  object_free(wrapper);
  EXPECT_TRUE(ui::pumpUntil([&] { return !peer.connection(0)->isConnected(); }));
}

TEST_F(Ipcwrapper, APeerAnnouncingMoreThanTheLimitIsDroppedBeforeAnythingIsAllocated) {
  Peer peer;
  ASSERT_TRUE(peer.beginWaitingForSocket(static_cast<int>(port), "127.0.0.1"));
  t_object *wrapper = newWrapper();
  ASSERT_TRUE(ui::pumpUntil([&] { return peer.count() == 1; }));
  LogOn on;
  zel::test::LogCapture log;
  // 2 GB announced, then nothing: an unchecked read would allocate it all
  // and wait for it.
  const juce::uint32 header[2] = {juce::ByteOrder::swapIfBigEndian(kMagic),
                                  juce::ByteOrder::swapIfBigEndian(juce::uint32{0x7fffffff})};
  // The header is written raw because sendMessage would put in the true length. Nothing follows
  // it, so the loss has to come from the announced size of 2147483647 bytes alone.
  ASSERT_TRUE(peer.connection(0)->sendRaw(header, sizeof header));
  std::string lines;
  EXPECT_TRUE(ui::pumpUntil([&] {
    lines += log.take();
    return lines.find("ZEL SIDE connection lost") != std::string::npos;
  }));
  EXPECT_TRUE(g_heard.empty());
  object_free(wrapper);
}

}  // namespace
