// The result views in real patcher views: a controller object that answers
// the results protocol with fixed rows (for the prefixes "results" and
// "filtertab") and logs every question, and helpers to find the views'
// components.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "browser/views/photogrid.h"
#include "browser/views/results.h"
#include "browser/views/svgcolor.h"
#include "tests/dataview/uiboxes_testing.h"

namespace zel::test::views {

struct Controller {
  t_object ob;
  struct State *state;
};

struct State {
  std::vector<std::string> rows;
  std::vector<std::string> log;  // "<selector> <row>"
  std::map<int, long> submenus;
  std::map<int, t_object *> drags;
  std::vector<t_symbol *> menu;
  t_jrgba bg{0, 0, 0, 0}, selection{0, 0, 0, 0}, text{1, 1, 1, 1};
  bool handOver = false;         // "getitem" hands over a kernel copy to be freed
  std::string kept = "kept";     // the text the controller keeps otherwise
  std::vector<t_dictionary *> results;  // "getnthresult"
  juce::Component *preview = nullptr;   // handed to the next "previewcomponent"
  std::string dbl;                      // second line of "results_getitem"
};

class ViewsTest : public zel::test::dataview::UiBoxesTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A controller bound to the symbol name.
  t_object *controller(const char *name);
  long logged(const std::string &line) const;
  long loggedPrefix(const std::string &prefix) const;
  template <typename T>
  static T *find(juce::Component *root) {
    if (!root) return nullptr;
    if (auto *t = dynamic_cast<T *>(root)) return t;
    for (juce::Component *c : root->getChildren())
      if (T *t = find<T>(c)) return t;
    return nullptr;
  }
  template <typename T>
  T *in(t_object *pv, t_object *b) {
    return find<T>(boxView(pv, b));
  }

  State state;
  std::vector<t_object *> controllers;
};

}  // namespace zel::test::views
