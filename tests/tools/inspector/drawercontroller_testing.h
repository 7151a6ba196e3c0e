// The sidebar's test world: a document window whose view made its drawer
// controller, tab clicks sent as the view sends them, readers of what the
// drawer shows, an associated object that names or claims tabs, the
// documentation's and the sidebar search's bound functions stood in for,
// and an operator dictionary bound to a test name space.
#pragma once

#include <string>
#include <vector>

#include "patcherframe/PatcherFrameComponent.h"
#include "tests/tools/inspector/inspector_controller_testing.h"
#include "zel/dictionary.h"

namespace zel::test::inspector {

// A patcher's associated object: its "drawertabs" and a
// "drawertabclicked" that claims the click when told to.
struct Claimer {
  t_object ob;
  long tabcount;
  t_atom tabs[8];
  char claims;
  std::vector<std::string> heard;
};

class SidebarTest : public ControllerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static t_symbol *sym(const char *s) { return gensym(s); }
  static std::string symText(t_symbol *s) { return s ? s->s_name : "(null)"; }
  static t_object *controllerOf(t_object *view);
  static PatcherFrameComponent *frameOf(t_object *view);
  static t_object *patcherOfView(t_object *view);
  // The view's window-less view sent "opendrawerwithpatcherview" with none.
  void openDefault(t_object *view);
  // A tab click as the view sends it: "clicked" with the translated title.
  void click(t_object *view, const char *title);
  static std::string activeName(t_object *view);
  static t_object *active(t_object *view);
  static std::vector<std::string> tabs(t_object *view);
  // Whether the drawer is open on that view, which is visible.
  static bool drawerShows(t_object *view, t_object *shown);
  // The reference sidebar behind the drawer's active view, or null.
  static t_object *referenceSidebar(t_object *view);
  // The view's owner answers "dialog" disabled.
  void vetoDialog(t_object *view);
  Claimer *claimer();
  // The association is undone at TearDown, before the owned objects go.
  void associate(t_object *patcher, t_object *assoc);
  static void setFilename(t_object *patcher, const char *name);
  // The view's window as it paints.
  static juce::Image snapshot(t_object *view);
  // Sends the view the command as the menus do.
  void doCommand(t_object *view, const char *command);
  // Runs the view's enabler for the command.
  static long runCommand(t_object *view, const char *command);
  // The parameter mappings and their window's classes, once.
  static bool withMappings();
  // The "refbarwindow" class is left unmade: the Reference tab makes nothing.
  void hideRefbarClass() { withRefbar = false; }

  std::vector<t_object *> owned;
  std::vector<t_object *> associated;
  bool withRefbar = true;
};

// While alive, the documentation's help-file name look-up answers name.
class HelpFileHook {
 public:
  explicit HelpFileHook(const char *name);
  ~HelpFileHook();
  HelpFileHook(const HelpFileHook &) = delete;
  HelpFileHook &operator=(const HelpFileHook &) = delete;

 private:
  t_object *previous_;
};

// While alive, the sidebar search is bound: it makes a window-less view on
// a patcher of its own and counts the calls.
class SearchHook {
 public:
  explicit SearchHook(SidebarTest *test);
  ~SearchHook();
  SearchHook(const SearchHook &) = delete;
  SearchHook &operator=(const SearchHook &) = delete;

  t_object *made = nullptr;
  int calls = 0;

 private:
  t_object *previous_;
};

// While alive, the class information look-up answers a dictionary (with
// "digest" and "description") for the classes named, null for others.
class ClassInfoHook {
 public:
  explicit ClassInfoHook(const std::vector<std::string> &classes);
  ~ClassInfoHook();
  ClassInfoHook(const ClassInfoHook &) = delete;
  ClassInfoHook &operator=(const ClassInfoHook &) = delete;

 private:
  t_object *previous_;
};

// An operator dictionary of two categories bound to the name space's
// symbol while alive.
class OperatorSpace {
 public:
  explicit OperatorSpace(const char *space);
  ~OperatorSpace();
  OperatorSpace(const OperatorSpace &) = delete;
  OperatorSpace &operator=(const OperatorSpace &) = delete;

  t_dictionary *operators = nullptr;

 private:
  t_symbol *space_;
};

}  // namespace zel::test::inspector
