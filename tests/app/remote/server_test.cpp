// The server: where it listens and whom it records as its peer, the six
// requests and their answers, and what a peer cannot make it do.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "tests/app/remote/remote_testing.h"
#include "tests/app/remote/remote_testobject_testing.h"

namespace zel::test {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

class Server : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    remotetest_initclasses();
    remoteHeard().clear();
  }
  // Starts on a free port pair and gives the server's own address.
  std::string started() {
    startServerOnPort(freePortPair());
    return ownAddress();
  }
  t_atom_long newObject(const std::string &address, const char *space, const char *cls) {
    Reply r = request(address, "object_new_typed", {symAtom(space), symAtom(cls)});
    return r.err == 0 && r.atoms.size() == 2 && atom_getlong(&r.atoms[0]) == 0 ? atom_getlong(&r.atoms[1]) : 0;
  }
};

std::string answerText(const Reply &r) { return r.selector + " " + textOf((long)r.atoms.size(), r.atoms.data()); }

long startParam(t_object *server) {
  long count = 0;
  t_atom *atoms = nullptr;
  object_attr_getvalueof(server, sym("startparam"), &count, &atoms);
  long v = count == 1 && atom_gettype(atoms) == atomtype_long ? (long)atom_getlong(atoms) : -1;
  sysmem_freeptr(atoms);
  return v;
}

bool canConnect(const std::string &address) {
  auto *c = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
  bool ok = (long)(t_ptr_int)object_method(c, sym("connect"), sym(address.c_str())) == 0;
  object_free(c);
  return ok;
}

TEST_F(Server, StartedWithAPortItListensThereAndRecordsTheNextPortAsItsPeer) {
  const long p = freePortPair();
  startServerOnPort(p);
  EXPECT_TRUE(canConnect("zelremote://127.0.0.1:" + std::to_string(p)));
  EXPECT_EQ(zelserver_getremoteurl(), sym(("zelremote://127.0.0.1:" + std::to_string(p + 1)).c_str()));
  EXPECT_EQ(startParam(server), p);
}

TEST_F(Server, InRoleOneItListensOnTheNextPortAndRecordsThePortItself) {
  zelremote_prepare(nullptr, 1);
  const long p = freePortPair();
  startServerOnPort(p);
  EXPECT_TRUE(canConnect("zelremote://127.0.0.1:" + std::to_string(p + 1)));
  EXPECT_FALSE(canConnect("zelremote://127.0.0.1:" + std::to_string(p)));
  EXPECT_EQ(zelserver_getremoteurl(), sym(("zelremote://127.0.0.1:" + std::to_string(p)).c_str()));
}

TEST_F(Server, WithoutAtomsItListensOnTheLocalSocket) {
  startServer(0, nullptr);
  EXPECT_TRUE(canConnect("zft64_8.6.0_LS"));
  EXPECT_EQ(zelserver_getremoteurl(), sym("zft64_8.6.0"));
  long count = 0;
  t_atom *atoms = nullptr;
  object_attr_getvalueof(server, sym("startparam"), &count, &atoms);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_getsym(atoms), sym("zft64_8.6.0"));
  sysmem_freeptr(atoms);
  Reply r = request("zft64_8.6.0_LS", "object_new_typed", {symAtom("nobox"), symAtom("dictionary")});
  EXPECT_EQ(answerText(r), "object_new_typed_response 0 1");
}

TEST_F(Server, APortWithoutAPortAfterItIsRefused) {
  LogCapture capture;
  startServerOnPort(65535);
  EXPECT_EQ(zelserver_getremoteurl(), nullptr);
  EXPECT_FALSE(canConnect("zelremote://127.0.0.1:65535"));
}

TEST_F(Server, TheSixRequestsAnswerSo) {
  const std::string address = started();
  t_dictionary *named = dictionary_new();
  sym("remotetest_named")->s_thing = reinterpret_cast<t_object *>(named);
  const struct {
    const char *selector;
    std::vector<t_atom> args;
    const char *answer;
  } rows[] = {
      {"object_new_typed", {symAtom("nobox"), symAtom("dictionary")}, "object_new_typed_response 0 1"},
      {"object_new_typed", {symAtom("nobox"), symAtom("dictionary")}, "object_new_typed_response 0 2"},
      {"object_new_typed", {symAtom("nobox")}, "object_new_typed_response -1 0"},
      {"object_new_typed", {symAtom("nobox"), symAtom("")}, "object_new_typed_response -1 0"},
      {"object_new_typed", {symAtom("box"), symAtom("no_such_class_here")}, "object_new_typed_response -1 0"},
      {"object_new_typed", {symAtom("nobox"), symAtom("remotetestobject")}, "object_new_typed_response 0 3"},
      {"object_get", {symAtom("nobody_bound_here")}, "object_get_response -1 0"},
      {"object_get", {symAtom("remotetest_named")}, "object_get_response 0 4"},
      {"object_free", {longAtom(1)}, "object_free_response 0"},
      {"object_free", {longAtom(1)}, "object_free_response -1"},
      {"object_free", {longAtom(4)}, "object_free_response 0"},
      {"object_method_typed", {longAtom(3), symAtom("sum"), longAtom(2), longAtom(5)},
       "object_method_typed_response 0 7"},
      {"object_method_typed", {longAtom(3), symAtom("untouched")}, "object_method_typed_response 7 <unknown>"},
      {"object_method_typed", {longAtom(99), symAtom("sum")}, "object_method_typed_response -1"},
      {"object_attr_setvalueof", {longAtom(3), symAtom("values"), longAtom(4), longAtom(5), longAtom(6)},
       "object_attr_setvalueof_response 0"},
      {"object_attr_getvalueof", {longAtom(3), symAtom("values")}, "object_attr_getvalueof_response 0 4 5 6"},
      {"object_attr_getvalueof", {longAtom(99), symAtom("values")}, "object_attr_getvalueof_response -1"},
      {"object_frobnicate", {longAtom(3)}, "object_frobnicate_response -1"},
      {"free", {}, "free_response -1"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.selector);
    EXPECT_EQ(answerText(request(address, row.selector, row.args)), row.answer);
  }
  // Freeing a found object's id left the object itself alone.
  EXPECT_EQ(dictionary_getentrycount(named), 0);
  EXPECT_EQ(sym("remotetest_named")->s_thing, reinterpret_cast<t_object *>(named));
  sym("remotetest_named")->s_thing = nullptr;
  object_free(named);
}

TEST_F(Server, AMethodReturningADictionaryAnswersItsClassAndJsonAndTheServerFreesIt) {
  const std::string address = started();
  const t_atom_long id = newObject(address, "nobox", "remotetestobject");
  ASSERT_NE(id, 0);
  Reply r = request(address, "object_method_typed", {longAtom(id), symAtom("makedict")});
  EXPECT_EQ(answerText(r), "object_method_typed_response 0 dictionary");
  EXPECT_NE(r.payload.find("\"a\""), std::string::npos) << r.payload;
  EXPECT_NE(r.payload.find("\"two\""), std::string::npos) << r.payload;
}

TEST_F(Server, ArgumentsStayAtomsAndNothingInThemRunsAsAMessage) {
  const std::string address = started();
  const t_atom_long id = newObject(address, "nobox", "remotetestobject");
  t_object *listener = static_cast<t_object *>(object_new(sym("nobox"), sym("remotetestobject")));
  t_object *saved = ps_zel->s_thing;
  ps_zel->s_thing = listener;  // anything sent to "zel" would reach it and fail
  // The raw text a hostile peer could send: a semicolon, a message, a dollar.
  auto *c = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
  ASSERT_EQ((long)(t_ptr_int)object_method(c, sym("connect"), sym(address.c_str())), 0);
  const std::string bytes = "remote message object_method_typed " + std::to_string((long)id) + " record ;zel quit $1\r\n";
  object_method(c, sym("write"), bytes.c_str(), (void *)(t_ptr_int)bytes.size());
  t_symbol *s = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  EXPECT_EQ(zelremote_readmessage(c, &s, &argc, &argv, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(s, sym("object_method_typed_response"));
  sysmem_freeptr(argv);
  object_free(c);
  ps_zel->s_thing = saved;
  object_free(listener);
  ASSERT_EQ(remoteHeard().size(), 1u);
  EXPECT_EQ(remoteHeard()[0], "semi sym:zel sym:quit dollar");
}

TEST_F(Server, ARecordNeverReachesAnObjectFreedByOtherMeans) {
  const std::string address = started();
  t_object *o = static_cast<t_object *>(object_new(sym("nobox"), sym("remotetestobject")));
  sym("remotetest_gone")->s_thing = o;
  Reply got = request(address, "object_get", {symAtom("remotetest_gone")});
  ASSERT_EQ(answerText(got), "object_get_response 0 1");
  object_free(o);  // the name still names it: only the record knows it went
  EXPECT_EQ(answerText(request(address, "object_method_typed", {longAtom(1), symAtom("sum")})),
            "object_method_typed_response -1");
  sym("remotetest_gone")->s_thing = nullptr;
}

TEST_F(Server, TheRequestsPayloadIsTheMethodsContentWhileItRuns) {
  const std::string address = started();
  t_atom_long length = 5;
  char *bytes = reinterpret_cast<char *>(1);
  EXPECT_EQ(zelserver_getcontent(&length, &bytes), -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(bytes, nullptr);
  const t_atom_long id = newObject(address, "nobox", "remotetestobject");
  Reply r = request(address, "object_method_typed", {longAtom(id), symAtom("content")}, 0, "{\"x\":1}");
  EXPECT_EQ(answerText(r), "object_method_typed_response 0 0");
  ASSERT_EQ(remoteHeard().size(), 1u);
  EXPECT_EQ(remoteHeard()[0], "{\"x\":1}");
}

TEST_F(Server, ARequestStillPendingWhenTheServerGoesIsAnsweredWithAFailure) {
  const std::string address = started();
  auto *c = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
  ASSERT_EQ((long)(t_ptr_int)object_method(c, sym("connect"), sym(address.c_str())), 0);
  t_atom args[2] = {symAtom("nobox"), symAtom("dictionary")};
  ASSERT_EQ(zelremote_sendmessage(c, sym("object_new_typed"), 2, args, 0, 0, nullptr), 0);
  // Wait until the connection thread has handed the request over, without
  // running the main queue.
  for (int i = 0; i < 2000; ++i) {
    systhread_mutex_lock(zel::app::remote::serverMutex(server));
    bool pending = zel::app::remote::serverHasPending(server, false);
    systhread_mutex_unlock(zel::app::remote::serverMutex(server));
    if (pending) break;
    systhread_sleep(1);
  }
  zelserver_free(server);
  server = nullptr;
  t_symbol *s = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  EXPECT_EQ(zelremote_readmessage(c, &s, &argc, &argv, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(s, sym("object_new_typed_response"));
  EXPECT_EQ(textOf(argc, argv), "-1");
  sysmem_freeptr(argv);
  object_free(c);
  drainQueues();
}

TEST_F(Server, ASilentPeerIsClosedTenSecondsAfterTheAccept) {
  const long p = freePortPair();
  startServerOnPort(p);
  int raw = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)p);
  ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  auto start = std::chrono::steady_clock::now();
  char byte;
  EXPECT_EQ(recv(raw, &byte, 1, 0), 0);  // nothing answered, then closed
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GT(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(15));
  close(raw);
  EXPECT_TRUE(pumpUntil([] { return zel::app::remote::connectionThreads() == 0; }));
}

// Peers that connect and say nothing take every connection thread; the
// next client is answered all the same, the idlest of them closed for it.
TEST_F(Server, IdleConnectionsDoNotLockOtherClientsOut) {
  const long p = freePortPair();
  startServerOnPort(p);
  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) {
    int raw = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)p);
    ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    idle.push_back(raw);
  }
  EXPECT_TRUE(pumpUntil([] { return zel::app::remote::connectionThreads() == zel::app::remote::kMaxConnectionThreads; }));
  const std::string log = logDuring([&] {
    Reply r = request(ownAddress(), "object_get", {symAtom("nobody_bound_here")});
    EXPECT_EQ(answerText(r), "object_get_response -1 0");
  });
  EXPECT_EQ(log.find("too many connections"), std::string::npos) << log;
  for (int raw : idle) close(raw);
  EXPECT_TRUE(pumpUntil([] { return zel::app::remote::connectionThreads() == 0; }, 15000));
}

TEST_F(Server, TheCommandLineStartsTheServerOnlyWithTheSwitchAndABlank) {
  zelremote_prepare("-x /szs", 2);
  EXPECT_EQ(zelserver_getremoteurl(), nullptr);
  EXPECT_EQ(zel::app::remote::server(), nullptr);
  // The text is a copy: the caller's buffer may go.
  std::string line = "-a /szs 7400";
  zelremote_prepare(line.c_str(), 2);
  line.assign(line.size(), 'z');
  EXPECT_EQ(zel::app::remote::commandLine(), "-a /szs 7400");
}

}  // namespace
}  // namespace zel::test
