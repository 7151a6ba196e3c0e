// The inspector windows' test world: a document window on the inspected
// patcher, a stand-in application object (its "activewindow" and the
// documentation calls it gets), and readers of what the inspector patchers
// show: their boxes, rectangles, titles and tabs.
#pragma once

#include <string>
#include <vector>

#include "tests/tools/inspector/inspector_testing.h"
#include "tools/inspector/inspectorcontroller_internal.h"

namespace zel::test::inspector {

struct TestApp {
  t_object ob;
  t_object *activewindow;
  std::vector<std::string> *log;
};

class ControllerTest : public InspectorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The unlocked document view of the inspected patcher, in a window.
  t_object *document();
  // A window on another patcher; locked with the owner when one is given.
  t_object *otherView(t_object *owner = nullptr, bool colourPanel = false);
  void select(t_object *view, const std::vector<t_object *> &boxes);
  static t_object *windowOf(t_object *view);
  void activate(t_object *view);

  t_inspectorcontroller *global() { return inspectorcontroller_global(); }
  t_inspectorcontroller *sidebarOf(t_object *view);
  static std::string title(t_inspectorcontroller *x);
  static std::vector<t_object *> inspected(t_inspectorcontroller *x);
  static std::vector<std::string> tabNames(t_object *tab);
  static std::vector<double> rectOf(t_object *box);
  // Runs a command as the menus do; the enabler's answer and check mark.
  t_zel_err run(t_inspectorcontroller *x, const char *command, long argc = 0, t_atom *argv = nullptr);
  long enabled(t_inspectorcontroller *x, const char *command);
  long checked(const char *command);
  static void drainMain();

  t_object *doc = nullptr;
  TestApp *app = nullptr;
  t_object *realApp = nullptr;
  std::vector<t_object *> extraPatchers;
};

}  // namespace zel::test::inspector
