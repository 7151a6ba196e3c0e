// The client calls against this process's own server (a main-thread call
// serves its own server while it waits), and the waits on the main thread
// against a peer of the test that calls back while it answers.
#include <atomic>
#include <chrono>
#include <thread>

#include "zel/host/method.h"

#include "tests/app/remote/remote_testing.h"
#include "tests/app/remote/remote_testobject_testing.h"

namespace zel::test {
namespace {

using zel::app::remote::proxyId;

t_symbol *sym(const char *s) { return gensym(s); }

// Client and server are both in this process: each test calls out to the address of the server
// started here.
class Client : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    remotetest_initclasses();
    // The record of heard messages is shared by all tests in the process, so it starts empty for
    // each.
    remoteHeard().clear();
    startServerOnPort(freePortPair());
    address = ownAddress();
  }
  // Creates the object through the server and returns the proxy for it. The caller frees the
  // proxy, which also frees the remote side unless it was detached first.
  t_object *newTestObject() {
    return remote_object_new_typed(address.c_str(), sym("nobox"), sym("remotetestobject"), 0, nullptr, 0, nullptr);
  }
  std::string address;
};

TEST_F(Client, ACallWhereNothingListensReturnsNullQuickly) {
  // The port is taken from the free ones and nothing is started on it, so the connection has no
  // listener to reach.
  const long nowhere = freePortPair();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(remote_object_new_typed(("zelremote://127.0.0.1:" + std::to_string(nowhere)).c_str(), sym("nobox"),
                                    sym("dictionary"), 0, nullptr, 0, nullptr),
            nullptr);
  // The failure has to come from the refused connection and not from waiting out a reply.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_F(Client, CreateSetReadCallAndFree) {
  t_object *proxy = newTestObject();
  ASSERT_NE(proxy, nullptr);
  // A fresh server numbers its objects from 1, which is why the raw request below can name the
  // object as 1.
  EXPECT_EQ(proxyId(proxy), 1);
  t_atom values[3] = {longAtom(4), longAtom(5), longAtom(6)};
  EXPECT_EQ(remote_object_attr_setvalueof(proxy, sym("values"), 3, values, 0, nullptr), 0);
  long count = 0;
  t_atom *got = nullptr;
  EXPECT_EQ(remote_object_attr_getvalueof(proxy, sym("values"), &count, &got, 0, nullptr), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(textOf(count, got), "4 5 6");
  sysmem_freeptr(got);
  t_atom rv;
  t_atom two[2] = {longAtom(2), longAtom(40)};
  // The sum runs on the remote object: 2 + 40 = 42.
  EXPECT_EQ(remote_object_method_typed(proxy, sym("sum"), 2, two, &rv, 0, nullptr), 0);
  EXPECT_EQ(atom_getlong(&rv), 42);
  object_free(proxy);
  // The peer's record went with the proxy.
  Reply r = request(address, "object_free", {longAtom(1)});
  // The answer -1 means the id is unknown, so freeing the proxy has already removed it at the
  // server.
  EXPECT_EQ(textOf((long)r.atoms.size(), r.atoms.data()), "-1");
}

TEST_F(Client, ADetachedProxyCallsNothing) {
  t_object *proxy = newTestObject();
  ASSERT_NE(proxy, nullptr);
  object_method(proxy, sym("detach"));
  // Diagnostics are on just for this stretch, so that an attempt to connect would leave
  // "createconnection" in the log.
  zel::app::remote::setDiagnostics(true);
  std::string logged = logDuring([&] {
    t_atom rv;
    // The call fails at once, and the result atom is set to nothing instead of being left
    // uninitialised.
    EXPECT_EQ(remote_object_method_typed(proxy, sym("sum"), 0, nullptr, &rv, 0, nullptr), -1);
    EXPECT_EQ(atom_gettype(&rv), atomtype_nothing);
    object_free(proxy);
  });
  zel::app::remote::setDiagnostics(false);
  EXPECT_EQ(logged.find("createconnection"), std::string::npos) << logged;
  // Detached, the remote object stayed.
  Reply r = request(address, "object_free", {longAtom(1)});
  // The answer 0 shows that id 1 was still known. This request also frees the object the proxy
  // left behind.
  EXPECT_EQ(textOf((long)r.atoms.size(), r.atoms.data()), "0");
}

TEST_F(Client, ADictionaryResultArrivesAsANewDictionaryWithTheSameEntries) {
  t_object *proxy = newTestObject();
  t_atom rv;
  ASSERT_EQ(remote_object_method_typed(proxy, sym("makedict"), 0, nullptr, &rv, 0, nullptr), 0);
  // Must hold before the atom is read as an object pointer below.
  ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
  auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&rv));
  EXPECT_EQ(object_classname(d), sym("dictionary"));
  t_atom_long a = 0;
  t_symbol *b = nullptr;
  EXPECT_EQ(dictionary_getlong(d, sym("a"), &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(dictionary_getsym(d, sym("b"), &b), 0);
  // Equal texts give the same symbol, so comparing pointers compares the texts.
  EXPECT_EQ(b, sym("two"));
  // The dictionary was made for the caller, who has to free it apart from the proxy.
  object_free(d);
  object_free(proxy);
}

TEST_F(Client, AnObjectOfAClassWithoutAProtocolBlobFormIsRefused) {
  t_object *proxy = newTestObject();
  t_atom rv;
  // The method runs but its result cannot be carried over, so the whole call fails and no
  // half-made value reaches the caller.
  EXPECT_EQ(remote_object_method_typed(proxy, sym("makeblob"), 0, nullptr, &rv, 0, nullptr), -1);
  EXPECT_EQ(atom_gettype(&rv), atomtype_nothing);
  object_free(proxy);
}

TEST_F(Client, ReadingAnAttributeOfAnUnknownIdGivesNothing) {
  t_object *proxy = newTestObject();
  ASSERT_NE(proxy, nullptr);
  // Frees the object by a raw request, so the proxy is left holding an id the server no longer
  // knows.
  Reply r = request(address, "object_free", {longAtom(proxyId(proxy))});
  ASSERT_EQ(textOf((long)r.atoms.size(), r.atoms.data()), "0");
  // Both outputs start with wrong values to prove that a failing call overwrites them: 7 becomes
  // 0, and the pointer that must never be used becomes null.
  long count = 7;
  t_atom *got = reinterpret_cast<t_atom *>(1);
  EXPECT_EQ(remote_object_attr_getvalueof(proxy, sym("values"), &count, &got, 0, nullptr), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(got, nullptr);
  // Without the detach, freeing the proxy would ask the server to free an id that is already gone.
  object_method(proxy, sym("detach"));
  object_free(proxy);
}

TEST_F(Client, FreeingAProxyOfAFoundObjectDropsTheRecordAndKeepsTheObject) {
  t_object *o = static_cast<t_object *>(object_new(sym("nobox"), sym("remotetestobject")));
  // Binding the object to a symbol is what lets the server find it by name.
  sym("remotetest_kept")->s_thing = o;
  t_object *proxy = remote_object_get(address.c_str(), sym("remotetest_kept"), 0, nullptr);
  ASSERT_NE(proxy, nullptr);
  // The id is read while the proxy still exists, as it is needed after the free.
  const t_atom_long id = proxyId(proxy);
  object_free(proxy);
  Reply r = request(address, "object_method_typed", {longAtom(id), symAtom("sum")});
  EXPECT_EQ(textOf((long)r.atoms.size(), r.atoms.data()), "-1");
  EXPECT_EQ(sym("remotetest_kept")->s_thing, o);
  t_atom rv;
  // Calling the object directly shows that only the server's record went, since the server did not
  // create this object.
  EXPECT_EQ(object_method_typed(o, sym("sum"), 0, nullptr, &rv), 0);  // alive
  sym("remotetest_kept")->s_thing = nullptr;
  object_free(o);
}

// ---- waiting on the main thread, against a peer that calls back

struct t_peerhandler {
  t_object ob;
};

// What the test's peer does with the one request it gets.
std::string g_callbackTo;
// Set by the fixture and the tests before a call is made, then read by the peer's handler.
t_atom_long g_callbackId = 0;
t_atom_long g_callbackFlags = 0;
// Atomic because one thread sets it while the handler polls it from another.
std::atomic<bool> g_callbackSent{false};

// The peer calls back into the test's server, then answers the call. A
// flagged callback is sent from a thread of its own and not waited for.
long peer_handle(t_peerhandler *, t_object *connection) {
  t_symbol *s = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  zelremote_readmessage(connection, &s, &argc, &argv, nullptr, nullptr, nullptr);
  sysmem_freeptr(argv);
  // Captures nothing and uses only globals, so it may outlive the handler when it runs on a
  // detached thread.
  auto callback = [] {
    auto *c = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
    object_method(c, sym("connect"), sym(g_callbackTo.c_str()));
    t_atom args[3] = {longAtom(g_callbackId), symAtom("record"), symAtom("callback")};
    zelremote_sendmessage(c, sym("object_method_typed"), 3, args, g_callbackFlags, 0, nullptr);
    // Set after sending and before the read, because the read can block until the answer comes.
    g_callbackSent = true;
    t_symbol *rs = nullptr;
    zelremote_readmessage(c, &rs, nullptr, nullptr, nullptr, nullptr, nullptr);
    object_free(c);
  };
  std::thread flagged;
  // A flagged request runs only after the test's own call has returned, and that call is waiting
  // for this handler's answer. Waiting here until the callback has run would therefore never end.
  if (g_callbackFlags & 1) {
    flagged = std::thread(callback);
    while (!g_callbackSent) systhread_sleep(1);
    systhread_sleep(100);  // the request is pending in the test's server now
  } else {
    callback();
  }
  // The second atom is where a creation answer carries the new object's id. The peer puts the
  // number of messages heard so far there, and the test reads it back as the proxy's id.
  t_atom answer[2] = {longAtom(0), longAtom((t_atom_long)remoteHeard().size())};
  zelremote_sendmessage(connection, sym("object_new_typed_response"), 2, answer, 0, 0, nullptr);
  object_method(connection, sym("waitforclientdisconnect"));
  object_free(connection);
  // Destroying a thread that is still joinable would end the program.
  if (flagged.joinable()) flagged.detach();
  return 0;
}

// Adds a second listener that plays the peer, and an object in the test's server for the peer to
// call back.
class Waiting : public Client {
 protected:
  void SetUp() override {
    Client::SetUp();
    // Static, so the class is registered once however many tests use the fixture.
    static t_class *c = [] {
      t_class *k = class_new("remotetestpeer", nullptr, nullptr, sizeof(t_peerhandler), nullptr, 0);
      class_addmethod(k, zel::asMethod(peer_handle), "handleconnection", atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    handler = static_cast<t_object *>(object_alloc(c));
    peer = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
    const long p = freePortPair();
    t_atom a[2] = {longAtom(p), {}};
    atom_setobj(a + 1, handler);
    // The untyped call passes the atom count as a pointer-sized argument, followed by the port and
    // the handler object.
    ASSERT_EQ((long)(t_ptr_int)object_method(peer, sym("startlistening"), (void *)2, a), 0);
    peerAddress = "zelremote://127.0.0.1:" + std::to_string(p);
    t_object *target = newTestObject();
    g_callbackId = proxyId(target);
    // Detaching keeps the target alive in the server after its proxy is freed, so the stored id
    // stays valid for the callback.
    object_method(target, sym("detach"));
    object_free(target);
    g_callbackTo = address;
    g_callbackSent = false;
  }
  void TearDown() override {
    // The listener goes before the handler it passes connections to.
    object_free(peer);
    object_free(handler);
    Client::TearDown();
  }
  // A creation call to the peer: what the peer counted as heard when it answered.
  long callPeer() {
    t_object *proxy =
        remote_object_new_typed(peerAddress.c_str(), sym("nobox"), sym("dictionary"), 0, nullptr, 0, nullptr);
    // Keeps a failed creation apart from a peer that had heard 0 messages.
    if (!proxy) return -1;
    long heardThen = (long)proxyId(proxy);
    // The id is really a count and names no object, so the proxy must not send a free request for
    // it.
    object_method(proxy, sym("detach"));
    object_free(proxy);
    return heardThen;
  }
  t_object *handler = nullptr;
  t_object *peer = nullptr;
  std::string peerAddress;
};

TEST_F(Waiting, APeerThatCallsBackWhileItAnswersIsServedDuringTheWait) {
  g_callbackFlags = 0;
  // The peer answers with the count of callbacks heard: 1, heard in the wait.
  EXPECT_EQ(callPeer(), 1);
  ASSERT_EQ(remoteHeard().size(), 1u);
  EXPECT_EQ(remoteHeard()[0], "sym:callback");
}

TEST_F(Waiting, AFlaggedRequestArrivingDuringTheWaitRunsOnlyAfterTheCallFromTheQueue) {
  g_callbackFlags = 1;
  // The flagged request has reached the server but has not run when the peer answers, so the count
  // is 0. It is still waiting after the call returns, and runs once the queue is pumped.
  EXPECT_EQ(callPeer(), 0);
  EXPECT_TRUE(remoteHeard().empty());
  EXPECT_TRUE(pumpUntil([] { return remoteHeard().size() == 1; }));
}

}  // namespace
}  // namespace zel::test
