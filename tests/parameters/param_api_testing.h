// What the tests of parameters by name and of banks share: patchers of
// parameter boxes loaded from text, a watcher object that counts what its
// subjects tell it, and calls of raw-argument methods.
#pragma once

#include <string>
#include <vector>

#include "parameters/param_banks_internal.h"
#include "parameters/param_hub_internal.h"
#include "tests/parameters/param_testing.h"
#include "zel/host/method.h"

namespace zel::test {

// Counts the notifications it hears, by message, and keeps their data.
struct Watcher {
  t_object ob;
  std::vector<std::string> *heard;
  std::vector<void *> *data;
};
Watcher *newWatcher(std::vector<std::string> *heard, std::vector<void *> *data = nullptr);
long countOf(const std::vector<std::string> &heard, const char *message);

template <typename R = void *, typename... A>
R callRaw(void *x, const char *name, A... args) {
  method m = object_getmethod(x, gensym(name));
  return zel::invoke<R>(m, x, args...);
}

class ParamByName : public ParamTest {
 protected:
  void TearDown() override;
  // A patcher read from the document text, its parameter loadbang run.
  t_object *load(const std::string &json);
  // A "paramtestbox" box with parameter mode on and the long name.
  static std::string box(const std::string &id, const std::string &name, const std::string &extra = "");
  static std::string doc(const std::string &boxes, const std::string &lines = "");
  static zel::parameters::t_param_object *rec(t_object *p, const char *id);
  static t_object *hubOf(t_object *p) { return parameter_get_hub_for_patcher(p, 0); }
  static void gatherSwap(t_object *p);
  // The hub's banks as text: "index name: slot ... " per bank, "name"
  // "~" for no name and a "*" before a placeholder's index; "; " between.
  static std::string banks(t_object *hub);
  // The atoms of a text ("2 cutoff 5 reso").
  static std::vector<t_atom> atoms(const std::string &text);
  // Runs the main queue until it is empty.
  static void runQueue();
  std::vector<t_object *> made_;  // freed before the patchers
};

}  // namespace zel::test
