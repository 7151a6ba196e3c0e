// "ipcwrapper": a connection to another process on this machine that
// carries zero-terminated texts, over the toolkit's inter-process
// connection on a loopback TCP port. Every callback runs on the main
// thread; a message reaches the owner as "handlemessage".
// jipcwrapper_initclass also registers "jurl" (jurl.cpp).

#include <cstring>
#include <vector>

#include <juce_events/juce_events.h>

#include "platform/jurl_internal.h"
#include "zel/host/jipcwrapper.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

using zel::asMethod;

// The toolkit's default message header.
constexpr juce::uint32 kMagicHeader = 0xf2b49e2c;
constexpr int kConnectTimeoutMs = 2000;

struct t_ipcwrapper;

class WrapperInterprocessConnection : public juce::InterprocessConnection {
 public:
  WrapperInterprocessConnection(t_ipcwrapper *wrapper, t_object *owner, t_atom_long port)
      : juce::InterprocessConnection(true, kMagicHeader), wrapper_(wrapper), owner_(owner), port_(port) {}

  ~WrapperInterprocessConnection() override { disconnect(-1, Notify::no); }

  void connect() {
    connected_ = connectToSocket("127.0.0.1", static_cast<int>(port_), kConnectTimeoutMs) ? 1 : 0;
  }

  // The text and its terminating zero, as one message; dropped when no
  // connection can be made.
  void send(const char *text) {
    if (!connected_) connect();
    if (!connected_ || !text) return;
    sendMessage(juce::MemoryBlock(text, std::strlen(text) + 1));
  }

  // The toolkit posts the loss and then stops delivering, so the posted
  // callback would never run: it is called here instead.
  void close() {
    const bool wasConnected = connected_ != 0;
    disconnect(-1, Notify::no);
    if (wasConnected) connectionLost();
  }

  void connectionMade() override {
    cpost("WrapperInterprocessConnection(%p): ZEL SIDE connection made %d\n", static_cast<void *>(this),
          static_cast<int>(port_));
  }

  void connectionLost() override {
    cpost("WrapperInterprocessConnection(%p): ZEL SIDE connection lost %d\n", static_cast<void *>(this),
          static_cast<int>(port_));
    connected_ = 0;
  }

  // One zero byte always follows the bytes, so an owner that reads them
  // as text stops inside the block even when the peer left the zero out.
  void messageReceived(const juce::MemoryBlock &message) override {
    if (!owner_) return;
    std::vector<char> bytes(message.getSize() + 1, 0);
    if (message.getSize()) std::memcpy(bytes.data(), message.getData(), message.getSize());
    object_method(owner_, gensym("handlemessage"), wrapper_, bytes.data(),
                  reinterpret_cast<void *>(static_cast<t_atom_long>(message.getSize())));
  }

 private:
  t_ipcwrapper *wrapper_;
  t_object *owner_;
  t_atom_long port_;
  char connected_ = 0;
};

struct t_ipcwrapper {
  t_object ob;
  WrapperInterprocessConnection *connection;
};

t_class *g_ipcClass = nullptr;

void *ipcwrapper_new(t_object *owner, t_atom_long port) {
  auto *x = static_cast<t_ipcwrapper *>(object_alloc(g_ipcClass));
  if (!x) return nullptr;
  x->connection = new WrapperInterprocessConnection(x, owner, port);
  x->connection->connect();
  return x;
}

void ipcwrapper_free(t_ipcwrapper *x) {
  delete x->connection;
  x->connection = nullptr;
}

void ipcwrapper_connect(t_ipcwrapper *x) { x->connection->connect(); }
void ipcwrapper_sendmessage(t_ipcwrapper *x, const char *text) { x->connection->send(text); }
void ipcwrapper_disconnect(t_ipcwrapper *x) { x->connection->close(); }

}  // namespace

extern "C" void jipcwrapper_initclass(void) {
  if (!g_ipcClass && !class_findbyname(ps_nobox, gensym("ipcwrapper"))) {
    t_class *c = class_new("ipcwrapper", asMethod(ipcwrapper_new), asMethod(ipcwrapper_free),
                           sizeof(t_ipcwrapper), nullptr, atomtype_cant, 0);
    class_addmethod(c, asMethod(ipcwrapper_connect), "connect", 0);
    class_addmethod(c, asMethod(ipcwrapper_sendmessage), "sendmessage", atomtype_cant, 0);
    class_addmethod(c, asMethod(ipcwrapper_disconnect), "disconnect", 0);
    class_register(ps_nobox, c);
    g_ipcClass = c;
  }
  zel::platform::jurl::initclass();
}
