// The inspector box's test world: box classes whose attributes carry the
// labels, categories, orders and styles the rows read, a controller and a
// single-inspector owner that answer and record what the box asks of
// them, inspectors shown in their own patcher's window, and readers of
// what the data view shows.
#pragma once

#include <string>
#include <vector>

#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/free_watch.h"
#include "tools/inspector/inspector_internal.h"
#include "zel/host/inspector.h"
#include "zel/object.h"

namespace zel::test::inspector {

// The instance of every test box class: slots the attributes live in.
struct TestBox {
  t_jbox box;
  t_atom_long longs[8];
  double floats[8];
  t_symbol *syms[8];
  char chars[8];
  double rgba[4];
  double vec[4];
  long atomcount;
  t_atom atoms[4];
};

// The controller: what the inspector asks, answered from its fields.
struct TestController {
  t_object ob;
  t_symbol *commontab;
  t_symbol *categoryview;
  t_object *fontview;
  std::vector<std::string> *log;
};

struct TestOwner {
  t_object ob;
  std::vector<std::string> *log;
};

class InspectorTest : public dataview::UiBoxesTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A box of the class in the inspected patcher, with extra "@" text.
  t_object *newBox(const char *cls, const std::string &extra = "");
  // An inspector on the objects, handed over by address as a builder
  // does, in the inspector patcher, with the test controller.
  t_inspector *inspect(const std::vector<t_object *> &objects, const std::string &extra = "");
  // The inspector patcher shown in a window (once).
  t_object *showInspector();
  t_object *dv(t_inspector *x) { return jinspector_getdataview(x); }
  t_attreditor *row(t_inspector *x, const char *name) { return jinspector_getrow(x, gensym(name)); }
  // What the data view asks of the client.
  std::string cellText(t_inspector *x, const char *col, t_attreditor *r);
  void component(t_inspector *x, const char *col, t_attreditor *r, t_atom_long *type, t_atom_long *flags);
  // The sections' titles and, per section, the rows' attribute names.
  std::vector<std::string> sectionTitles(t_inspector *x);
  std::vector<std::string> shownNames(t_inspector *x);
  std::vector<std::string> sectionNames(t_inspector *x, const std::string &title);
  std::vector<std::string> said(const std::string &prefix) const;
  static std::string value(t_object *o, const char *attr);

  t_object *inspectorPatcher = nullptr;
  t_object *inspectorView = nullptr;
  TestController *controller = nullptr;
  TestOwner *owner = nullptr;
  t_object *fontView = nullptr;
  std::vector<std::string> record;
};

// Registers the test classes once: "insptest" (attributes of every kind),
// "inspbasic4" (4 attributes of its own), "inspbasic1" (1 of its own),
// "insporder" (orders), "insphost" (holds an object whose "hint" is named
// like a box attribute), "inspboom", and stand-in "newobj" and "message"
// boxes.
void registerTestClasses();
// Setting "inspboom"'s "boom" frees the object the pointer names (and
// clears it); null for none.
void setBoomTarget(t_object **target);

}  // namespace zel::test::inspector
