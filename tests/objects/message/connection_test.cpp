// Named connections: the chain of clients, servers coming and going, sends
// from the server only, long names and a chain that loops.
#include <string>
#include <vector>

#include "tests/objects/message/message_testing.h"
#include "zel/connection.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

// Plays both roles in these tests, client and server. The object header comes first so that a
// Client pointer and a t_object pointer name the same address, which the casts below depend on.
struct Client {
  t_object ob;
  // The link to the next client. After joining, the connection relinks it through the slot that
  // clientNext hands out; the tests themselves write it only to reset it or to build a loop.
  Client *successor;
  std::vector<std::string> *heard;
  const char *tag;
};

// Returns the next client and also stores the address of the link itself in slot. With that
// address the connection can rewrite the chain without knowing this struct: when b leaves a, b, c,
// the successor of a becomes c.
void *clientNext(void *client, void ***slot) {
  auto *c = static_cast<Client *>(client);
  *slot = reinterpret_cast<void **>(&c->successor);
  return c->successor;
}

// Gives "class:tag", such as "conntest_server:S", or "none" for null. The cast to Client holds
// because the servers in these tests are Clients too.
std::string nameOf(void *server) {
  return server ? object_classname(server)->s_name + std::string(":") + static_cast<Client *>(server)->tag : "none";
}

// The argument is the untyped pointer given to connection_send, so each send of "hello" in these
// tests must pass a C string.
void *clientHello(Client *c, void *server, void *argument) {
  c->heard->push_back(std::string(c->tag) + " hello " + nameOf(server) + " " + static_cast<const char *>(argument));
  return nullptr;
}
void *clientNewserver(Client *c, void *server, void *) {
  c->heard->push_back(std::string(c->tag) + " newserver " + nameOf(server));
  return nullptr;
}
void *clientFreeserver(Client *c, void *server, void *) {
  c->heard->push_back(std::string(c->tag) + " freeserver " + nameOf(server));
  return nullptr;
}

// Looks the class up before making it, so it is registered once and shared by later tests. The
// hello flag counts only on the first call for a name, so a class without "hello" needs a name of
// its own.
t_class *classOf(const char *name, bool hello) {
  t_class *k = class_findbyname(gensym("nobox"), gensym(name));
  if (k) return k;
  k = class_new(name, nullptr, nullptr, sizeof(Client), nullptr, 0);
  // With atomtype_cant the arguments arrive as raw pointers rather than atoms, which suits methods
  // that take a server and an untyped argument.
  if (hello) class_addmethod(k, zel::asMethod(clientHello), "hello", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(clientNewserver), "newserver", atomtype_cant, 0);
  class_addmethod(k, zel::asMethod(clientFreeserver), "freeserver", atomtype_cant, 0);
  class_register(gensym("nobox"), k);
  return k;
}

class Connections : public MessageTest {
 protected:
  // Makes a client or a server and records it for TearDown to free. Tests therefore never free
  // these objects, but they take them out of their connection before they end.
  Client *object(const char *tag, const char *cls = "conntest_client", bool hello = true) {
    auto *c = static_cast<Client *>(object_alloc(classOf(cls, hello)));
    c->successor = nullptr;
    c->heard = &heard_;
    c->tag = tag;
    made_.push_back(c);
    return c;
  }
  void TearDown() override {
    for (Client *c : made_) freeobject(&c->ob);
    MessageTest::TearDown();
  }
  // Swaps the log out and leaves it empty, so an expectation covers only what was heard since the
  // previous take.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(heard_);
    return out;
  }
  // Symbols and what is bound to them outlive a test, so each fixture gets a fresh name: conn1 for
  // the first, conn2 for the next. No test can then meet a connection left by another.
  t_symbol *name_ = gensym(("conn" + std::to_string(++serial_)).c_str());
  std::vector<std::string> heard_;
  std::vector<Client *> made_;
  // Static because googletest builds a new fixture for each test; a plain member would give conn1
  // every time.
  static int serial_;
};
int Connections::serial_ = 0;

// The class name clients ask for. It must match the name given to object() for servers, or joining
// is refused.
t_symbol *serverClass() { return gensym("conntest_server"); }

TEST_F(Connections, ClientsHearSendsInOrderAndRemovalRelinks) {
  Client *server = object("S", "conntest_server");
  Client *a = object("a"), *b = object("b"), *c = object("c");
  // No server exists yet, so joining returns null; the clients hear of the server later, through
  // "newserver".
  for (Client *x : {a, b, c}) EXPECT_EQ(connection_client(x, name_, serverClass(), clientNext), nullptr);
  connection_server(server, name_);
  EXPECT_EQ(take(), (std::vector<std::string>{"a newserver conntest_server:S", "b newserver conntest_server:S",
                                              "c newserver conntest_server:S"}));
  connection_send(server, name_, gensym("hello"), (void *)"1");
  EXPECT_EQ(take(), (std::vector<std::string>{"a hello conntest_server:S 1", "b hello conntest_server:S 1",
                                              "c hello conntest_server:S 1"}));
  // Removing from the middle must rewrite the link in a. The later removal of a takes away the
  // head of the chain, where there is no earlier client to relink.
  connection_delete(b, name_);
  EXPECT_EQ(a->successor, c);
  connection_send(server, name_, gensym("hello"), (void *)"2");
  EXPECT_EQ(take(), (std::vector<std::string>{"a hello conntest_server:S 2", "c hello conntest_server:S 2"}));
  connection_delete(a, name_);
  connection_send(server, name_, gensym("hello"), (void *)"3");
  EXPECT_EQ(take(), (std::vector<std::string>{"c hello conntest_server:S 3"}));
  // A removed client may come back at the end.
  EXPECT_EQ(connection_client(a, name_, serverClass(), clientNext), server);
  connection_send(server, name_, gensym("hello"), (void *)"4");
  EXPECT_EQ(take(), (std::vector<std::string>{"c hello conntest_server:S 4", "a hello conntest_server:S 4"}));
  connection_delete(server, name_);
  connection_delete(a, name_);
  connection_delete(c, name_);
}

TEST_F(Connections, AnEarlyServerIsAnsweredAndAMismatchIsRefused) {
  Client *server = object("S", "conntest_server");
  connection_server(server, name_);
  Client *a = object("a"), *b = object("b"), *wrong = object("w");
  EXPECT_EQ(connection_client(a, name_, serverClass(), clientNext), server);
  EXPECT_EQ(connection_client(b, name_, serverClass(), clientNext), server);
  // The server present is not of the class asked for, so the client is refused with a value
  // distinct from null, which means accepted but with no server yet.
  EXPECT_EQ(connection_client(wrong, name_, gensym("otherserver"), clientNext), CONNECTION_REFUSED);
  connection_send(server, name_, gensym("hello"), (void *)"x");
  EXPECT_EQ(take(), (std::vector<std::string>{"a hello conntest_server:S x", "b hello conntest_server:S x"}));
  // b is still the last client, which shows that the refused one was not hung on the chain. It
  // needs no connection_delete below for the same reason.
  EXPECT_EQ(b->successor, nullptr);
  connection_delete(a, name_);
  connection_delete(b, name_);
  connection_delete(server, name_);
}

TEST_F(Connections, ASecondServerFreesTheFirstAndOnlyTheServerSends) {
  Client *first = object("1", "conntest_server"), *second = object("2", "conntest_server");
  Client *a = object("a");
  connection_client(a, name_, serverClass(), clientNext);
  connection_server(first, name_);
  take();
  // The client must hear that the old server is gone before it hears of the new one, so that it
  // never holds two at once.
  connection_server(second, name_);
  EXPECT_EQ(take(), (std::vector<std::string>{"a freeserver conntest_server:1", "a newserver conntest_server:2"}));
  // Neither the replaced server nor a client is the current server, so both sends must reach
  // nobody.
  connection_send(first, name_, gensym("hello"), (void *)"x");
  connection_send(a, name_, gensym("hello"), (void *)"x");
  EXPECT_TRUE(take().empty());
  connection_send(second, name_, gensym("hello"), (void *)"y");
  EXPECT_EQ(take(), (std::vector<std::string>{"a hello conntest_server:2 y"}));
  // The server leaves while a client stays: the client hears it, the
  // connection stays.
  connection_delete(second, name_);
  EXPECT_EQ(take(), (std::vector<std::string>{"a freeserver conntest_server:2"}));
  EXPECT_NE(gensym((std::string(name_->s_name) + ".connect").c_str())->s_thing, nullptr);
  connection_delete(a, name_);
}

TEST_F(Connections, AServerWithoutClientsFreesTheConnection) {
  // The connection is found as the object bound to the symbol "<name>.connect", so s_thing shows
  // whether it exists.
  t_symbol *bound = gensym((std::string(name_->s_name) + ".connect").c_str());
  Client *server = object("S", "conntest_server");
  connection_server(server, name_);
  t_object *connection = bound->s_thing;
  ASSERT_NE(connection, nullptr);
  connection_delete(server, name_);
  EXPECT_EQ(bound->s_thing, nullptr);
  Client *a = object("a");
  // Any class name is accepted here, since there is no server to compare it with. Joining makes
  // the connection anew.
  EXPECT_EQ(connection_client(a, name_, gensym("anything"), clientNext), nullptr);
  EXPECT_NE(bound->s_thing, nullptr);
  connection_delete(a, name_);
  // Leaving a connection that was never made just has to return; nothing is checked after it.
  connection_delete(a, gensym("conntest_never_made"));
}

TEST_F(Connections, ALongNameUsesItsFirst247Characters) {
  // 247 characters plus the eight of ".connect" make 255.
  const std::string longName(300, 'n');
  Client *a = object("a");
  connection_client(a, gensym(longName.c_str()), serverClass(), clientNext);
  EXPECT_NE(gensym((longName.substr(0, 247) + ".connect").c_str())->s_thing, nullptr);
  // Another name with the same first 247 characters reaches it.
  Client *server = object("S", "conntest_server");
  connection_server(server, gensym((longName.substr(0, 247) + "tail").c_str()));
  EXPECT_EQ(take(), (std::vector<std::string>{"a newserver conntest_server:S"}));
  // Both leave under the long name, although the server joined under the one ending in "tail":
  // both names are cut to the same 247 characters.
  connection_delete(a, gensym(longName.c_str()));
  connection_delete(server, gensym(longName.c_str()));
}

TEST_F(Connections, AClientWithoutTheSelectorIsToldAndTheWalkGoesOn) {
  Client *server = object("S", "conntest_server");
  // The deaf client knows "newserver" and "freeserver" but not "hello". It stands between the
  // others so that c is reached only if the walk continues past it.
  Client *a = object("a"), *deaf = object("d", "conntest_deaf", false), *c = object("c");
  for (Client *x : {a, deaf, c}) connection_client(x, name_, serverClass(), clientNext);
  connection_server(server, name_);
  take();
  console_.take();
  connection_send(server, name_, gensym("hello"), (void *)"z");
  EXPECT_EQ(take(), (std::vector<std::string>{"a hello conntest_server:S z", "c hello conntest_server:S z"}));
  bool told = false;
  // The complaint must name the deaf client as its source, not the server that sent. Other console
  // lines are let through.
  for (const ConsoleLine &l : console_.take())
    if (l.source == &deaf->ob && l.text == "doesn't understand \"hello\"") told = true;
  EXPECT_TRUE(told);
  for (Client *x : {a, deaf, c, server}) connection_delete(x, name_);
}

TEST_F(Connections, AChainThatLoopsStopsWithAnError) {
  Client *server = object("S", "conntest_server");
  Client *a = object("a"), *b = object("b");
  connection_client(a, name_, serverClass(), clientNext);
  connection_client(b, name_, serverClass(), clientNext);
  connection_server(server, name_);
  take();
  console_.take();
  // The chain now runs a, b, a and so on. Each client must still hear the message exactly once
  // before the walk gives up.
  b->successor = a;  // a client's fault
  connection_send(server, name_, gensym("hello"), (void *)"l");
  EXPECT_EQ(take(), (std::vector<std::string>{"a hello conntest_server:S l", "b hello conntest_server:S l"}));
  bool errored = false;
  for (const ConsoleLine &l : console_.take())
    if (l.kind == postkind_error && l.text.find("does not end") != std::string::npos) errored = true;
  EXPECT_TRUE(errored);
  // Makes b the last client again, so that the chain has an end before the clients are removed.
  b->successor = nullptr;
  for (Client *x : {a, b, server}) connection_delete(x, name_);
}

}  // namespace
}  // namespace zel::test
