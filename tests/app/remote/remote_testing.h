// Helpers of the remote-object tests: the kernel started once, a per-test
// socket folder (XDG_RUNTIME_DIR points at a fresh 0700 folder), free
// loopback ports from a probe, a server started as "startzelserver" would,
// and one raw request with its answer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/remote/remote_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::test {

// A free port P whose P+1 is free too (both closed again).
long freePortPair();
// Runs the main queues until done() or ms have passed; done()'s last answer.
bool pumpUntil(const std::function<bool()> &done, long ms = 2000);
// The text of an atom list as the console would show it.
std::string textOf(long argc, const t_atom *argv);

// What the program log received while fn ran (logging switched on for it).
std::string logDuring(const std::function<void()> &fn);

struct Reply {
  long err = -1;
  std::string selector;
  std::vector<t_atom> atoms;
  std::string payload;
};

class RemoteTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A server started with the atoms (none: the local socket) and listening.
  t_object *startServer(long argc, t_atom *argv);
  t_object *startServerOnPort(long port);
  // One request on its own connection to address and its answer, read on
  // the main thread (so this process's server runs it meanwhile).
  Reply request(const std::string &address, const char *selector, const std::vector<t_atom> &args,
                t_atom_long flags = 0, const std::string &payload = "");
  std::string ownAddress() const;  // the TCP address the test's server listens on

  TempFolder runtime;
  t_object *server = nullptr;
  long port = 0;
};

inline t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

inline t_atom symAtom(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}

}  // namespace zel::test
