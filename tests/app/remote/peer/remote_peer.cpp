// zel_remote_peer P: a second process for the remote-object tests. It starts
// the kernel, runs a server in the peer library's role (listening on P+1),
// drives a "remotetestobject" in the test's process at P (create, set and
// read an attribute, call a method, free), then serves the test until it
// hears "record quit". Exit code 0 when every step answered as expected.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/remote/remote_internal.h"
#include "tests/app/remote/remote_testobject_testing.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/scratch_kernel.h"

namespace {

using zel::test::remoteHeard;

t_symbol *sym(const char *s) { return gensym(s); }

int fail(const char *step) {
  std::fprintf(stderr, "zel_remote_peer: %s failed\n", step);
  return 1;
}

// The test's own object, driven from here.
int driveTheTest(const char *address) {
  t_object *dict = remote_object_new_typed(address, sym("nobox"), sym("dictionary"), 0, nullptr, 0, nullptr);
  if (!dict) return fail("dictionary");
  object_free(dict);
  t_object *proxy = remote_object_new_typed(address, sym("nobox"), sym("remotetestobject"), 0, nullptr, 0, nullptr);
  if (!proxy) return fail("create");
  t_atom values[3];
  for (int i = 0; i < 3; ++i) atom_setlong(values + i, 10 + i);
  if (remote_object_attr_setvalueof(proxy, sym("values"), 3, values, 0, nullptr) != 0) return fail("set");
  long count = 0;
  t_atom *got = nullptr;
  if (remote_object_attr_getvalueof(proxy, sym("values"), &count, &got, 0, nullptr) != 0 || count != 3 ||
      atom_getlong(got + 2) != 12)
    return fail("get");
  sysmem_freeptr(got);
  t_atom rv;
  if (remote_object_method_typed(proxy, sym("sum"), 3, values, &rv, 0, nullptr) != 0 || atom_getlong(&rv) != 33)
    return fail("method");
  t_atom text;
  atom_setsym(&text, sym("from-peer"));
  if (remote_object_method_typed(proxy, sym("record"), 1, &text, &rv, 0, nullptr) != 0) return fail("record");
  object_free(proxy);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  const long port = std::strtol(argv[1], nullptr, 10);
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, zel::test::remotetest_initclasses);
  zelremote_prepare(nullptr, 1);
  t_object *server = zelserver_new();
  t_atom p;
  atom_setlong(&p, port);
  zelserver_start(server, 1, &p);
  zel::test::drainQueues();
  t_symbol *peer = zelserver_getremoteurl();
  int result = peer ? driveTheTest(peer->s_name) : fail("address");
  // Serve the test until it says so (or a minute has passed).
  for (int i = 0; i < 60000; ++i) {
    zel::test::drainQueues();
    bool quit = false;
    for (const std::string &h : remoteHeard()) quit = quit || h == "sym:quit";
    if (quit) break;
    systhread_sleep(1);
  }
  zelserver_free(server);
  return result;
}
