// Two processes: the test's (role 2, port P) and zel_remote_peer (role 1,
// port P+1). Each creates a "remotetestobject" in the other, sets and reads
// its attribute, calls a method and frees it.
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include <chrono>

#include "tests/app/remote/remote_testing.h"
#include "tests/app/remote/remote_testobject_testing.h"
#include "tests/kernel/sys/sched_testing.h"

extern char **environ;

namespace zel::test {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

class TwoProcesses : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    remotetest_initclasses();
    remoteHeard().clear();
  }
};

TEST_F(TwoProcesses, EachDrivesAnObjectInTheOther) {
  const long p = freePortPair();
  startServerOnPort(p);
  const std::string portText = std::to_string(p);
  char *args[] = {const_cast<char *>(ZEL_REMOTE_PEER), const_cast<char *>(portText.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, ZEL_REMOTE_PEER, nullptr, nullptr, args, environ), 0);

  // The peer drives our object first: its last step is "record from-peer".
  EXPECT_TRUE(pumpUntil([] { return !remoteHeard().empty(); }, 20000));
  ASSERT_EQ(remoteHeard().size(), 1u);
  EXPECT_EQ(remoteHeard()[0], "sym:from-peer");

  const std::string peer = zelserver_getremoteurl()->s_name;
  EXPECT_EQ(peer, "zelremote://127.0.0.1:" + std::to_string(p + 1));
  t_object *made = remote_object_new_typed(peer.c_str(), sym("nobox"), sym("dictionary"), 0, nullptr, 0, nullptr);
  EXPECT_NE(made, nullptr);
  if (made) object_free(made);
  t_object *proxy = remote_object_new_typed(peer.c_str(), sym("nobox"), sym("remotetestobject"), 0, nullptr, 0, nullptr);
  ASSERT_NE(proxy, nullptr);
  t_atom values[3] = {longAtom(7), longAtom(8), longAtom(9)};
  EXPECT_EQ(remote_object_attr_setvalueof(proxy, sym("values"), 3, values, 0, nullptr), 0);
  long count = 0;
  t_atom *got = nullptr;
  EXPECT_EQ(remote_object_attr_getvalueof(proxy, sym("values"), &count, &got, 0, nullptr), 0);
  EXPECT_EQ(textOf(count, got), "7 8 9");
  sysmem_freeptr(got);
  t_atom rv;
  EXPECT_EQ(remote_object_method_typed(proxy, sym("sum"), 3, values, &rv, 0, nullptr), 0);
  EXPECT_EQ(atom_getlong(&rv), 24);
  t_atom dict;
  EXPECT_EQ(remote_object_method_typed(proxy, sym("makedict"), 0, nullptr, &dict, 0, nullptr), 0);
  ASSERT_EQ(atom_gettype(&dict), atomtype_obj);
  EXPECT_EQ(dictionary_getentrycount(static_cast<t_dictionary *>(atom_getobj(&dict))), 2);
  object_free(atom_getobj(&dict));
  t_atom quit = symAtom("quit");
  EXPECT_EQ(remote_object_method_typed(proxy, sym("record"), 1, &quit, &rv, 0, nullptr), 0);
  object_free(proxy);

  int status = -1;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
    drainQueues();
    systhread_sleep(5);
  }
  if (done == 0) kill(pid, SIGKILL), waitpid(pid, &status, 0);
  ASSERT_EQ(done, pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zel::test
