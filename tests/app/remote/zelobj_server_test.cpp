// The application object's server and edition messages in a program started
// as the editor edition: "startzelserver" and "stopzelserver", the start
// through the command line, and the target-flag queries.

#include <gtest/gtest.h>

#include <string>

#include "app/remote/remote_internal.h"
#include "app/zelobj_internal.h"
#include "tests/app/remote/remote_testing.h"
#include "zel/zel_core.h"

namespace zel::test {
namespace {

class ZelServer : public RemoteTest {
 protected:
  void SetUp() override {
    // The base fixture comes first; m_obj_init then has to leave the application object in ps_zel,
    // because the messages of these tests are sent to it.
    RemoteTest::SetUp();
    m_obj_init();
    ASSERT_NE(ps_zel->s_thing, nullptr);
  }
  void TearDown() override {
    // Stops the server while the base fixture still stands, so a test that ended early leaves none
    // running. Without a server the message does nothing.
    typedmess(zelObject(), gensym("stopzelserver"), 0, nullptr);
    drainQueues();
    RemoteTest::TearDown();
  }
  t_object *zelObject() { return ps_zel->s_thing; }
  void send(const char *selector, long argc = 0, t_atom *argv = nullptr) {
    typedmess(zelObject(), gensym(selector), argc, argv);
    // Runs whatever the message queued, so a test can look at the server right after sending.
    drainQueues();
  }
};

TEST_F(ZelServer, StartingTwiceKeepsTheFirstServerAndStoppingFreesIt) {
  const long p = freePortPair();
  t_atom a = longAtom(p);
  send("startzelserver", 1, &a);
  t_object *first = zel::app::remote::server();
  ASSERT_NE(first, nullptr);
  t_atom other = longAtom(freePortPair());
  send("startzelserver", 1, &other);
  EXPECT_EQ(zel::app::remote::server(), first);
  // The address carries p + 1, one above the port given at the first start, so the second start
  // changed nothing. Comparing pointers is enough, since gensym gives one symbol for one text.
  EXPECT_EQ(zelserver_getremoteurl(), gensym(("zelremote://127.0.0.1:" + std::to_string(p + 1)).c_str()));
  send("stopzelserver");
  EXPECT_EQ(zel::app::remote::server(), nullptr);
  // A second stop has nothing to free.
  send("stopzelserver");
  EXPECT_EQ(zel::app::remote::server(), nullptr);
}

TEST_F(ZelServer, TheCommandLineSwitchStartsTheServerThroughTheApplication) {
  const long p = freePortPair();
  const std::string line = "-x /szs " + std::to_string(p);
  zelremote_prepare(line.c_str(), 2);
  EXPECT_EQ(zelserver_getremoteurl(), gensym(("zelremote://127.0.0.1:" + std::to_string(p + 1)).c_str()));
  EXPECT_NE(zel::app::remote::server(), nullptr);
  send("stopzelserver");
  // The switch without a port after it starts no server, and there is no address to give.
  zelremote_prepare("-x /szs", 2);
  EXPECT_EQ(zelserver_getremoteurl(), nullptr);
  EXPECT_EQ(zel::app::remote::server(), nullptr);
}

TEST_F(ZelServer, TargetFlagQueriesAnswerTheFlagsTheProgramStartedWith) {
  ASSERT_EQ(zel_target_flags_get(), 0x21u);
  struct Row {
    const char *query;
    long value;
  } rows[] = {{"gettargetflags", 0x21}, {"gettargeteditor", 0x21}, {"gettargetrtapp", 0},
              {"gettargetrtany", 0},    {"gettargetzft", 0},       {"gettrelostartup", 0}};
  for (const Row &r : rows) {
    // The editor query answers the flag bits themselves, 0x21 and not 1, while queries for the
    // other kinds of program answer 0.
    SCOPED_TRACE(r.query);
    EXPECT_EQ((long)(t_ptr_int)object_method(zelObject(), gensym(r.query)), r.value);
  }
}

}  // namespace
}  // namespace zel::test
