// Helpers the framework's tests share: a client class that records the
// notifications it hears, and the console lines of a test.
#pragma once

#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace rvxtest {

// The object header has to stay first, since the allocated object is used through a Client
// pointer. The list belongs to the test and must outlive the client.
struct Client {
  t_object ob;
  std::vector<t_symbol *> *heard;
};

inline t_zel_err clientNotify(Client *x, t_symbol *, t_symbol *msg, void *, void *) {
  x->heard->push_back(msg);
  return KERR_NONE;
}

inline t_class *clientClass() {
  // The static initialiser runs once, so the class is registered a single time however many
  // clients are made.
  static t_class *c = [] {
    t_class *k = class_new("rvxtest_client", nullptr, nullptr, sizeof(Client), nullptr, 0L);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(clientNotify)), "notify",
                    atomtype_cant, 0L);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline Client *newClient(std::vector<t_symbol *> *heard) {
  auto *x = static_cast<Client *>(object_alloc(clientClass()));
  x->heard = heard;
  return x;
}

inline bool consoleHas(const zel::test::TestConsole &console, const std::string &part) {
  for (const auto &line : console.lines())
    if (line.text.find(part) != std::string::npos) return true;
  return false;
}

// Casting through void (*)() keeps compilers from warning about the mismatched function types.
template <typename F>
method m(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

}  // namespace rvxtest
