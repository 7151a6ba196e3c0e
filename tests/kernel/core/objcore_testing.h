// Helpers for the container and object-model tests: kernel start-up, a
// console catcher, and small test classes whose instances report their
// destruction and notifications.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/zel.h"

namespace zel::test {

// Starts the object model once per program (later calls do nothing).
class KernelTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }
};

// Everything posted to the console (standard output and error) and written
// to the program log while alive.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
  }
  ~ConsoleCapture() {
    if (!done_) text();
  }
  std::string text() {
    if (!done_) {
      taken_ = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      done_ = true;
    }
    return taken_;
  }
  bool contains(const std::string &needle) { return text().find(needle) != std::string::npos; }

 private:
  bool done_ = false;
  std::string taken_;
};

// A function of any signature as a method or a test callback.
template <typename F>
method fn(F f) {
  return zel::asMethod(f);
}
template <typename F>
t_cmpfn cmpfn(F f) {
  return reinterpret_cast<t_cmpfn>(reinterpret_cast<void (*)()>(f));
}

// The events tests watch for, in the order they happened.
inline std::vector<std::string> &events() {
  static std::vector<std::string> list;
  return list;
}

// Instances of "probe": a tag, and a destructor and "notify" method that
// record what reaches them.
struct Probe {
  t_object ob;
  const char *tag;
  t_atom_long value;
};

inline void *probeFree(Probe *x) {
  events().push_back(std::string("free ") + (x->tag ? x->tag : "?"));
  return nullptr;
}

inline t_zel_err probeNotify(Probe *x, t_symbol *, t_symbol *message, void *, void *data) {
  std::string line = std::string(x->tag ? x->tag : "?") + " got " + message->s_name;
  auto *key = static_cast<t_symbol *>(data);
  if (key && (message == gensym("hashtab_entry_new") || message == gensym("hashtab_entry_free")))
    line += std::string(" ") + key->s_name;
  events().push_back(line);
  return 0;
}

inline void *probePoke(Probe *x, void *amount) {
  x->value += (t_atom_long)amount;
  return (void *)x->value;
}

inline t_class *probeClass() {
  static t_class *c = [] {
    t_class *k = class_new("probe", nullptr, fn(probeFree), sizeof(Probe), nullptr, 0);
    class_addmethod(k, fn(probeNotify), "notify", atomtype_cant, 0);
    class_addmethod(k, fn(probePoke), "poke", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline Probe *newProbe(const char *tag) {
  auto *x = static_cast<Probe *>(object_alloc(probeClass()));
  x->tag = tag;
  return x;
}

inline t_object *ob(Probe *x) { return &x->ob; }

inline int count(const std::vector<std::string> &list, const std::string &line) {
  int n = 0;
  for (const auto &l : list) n += l == line;
  return n;
}

}  // namespace zel::test
