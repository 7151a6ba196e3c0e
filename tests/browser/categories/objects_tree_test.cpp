// The objects owner in a real patcher view: its data tree of packages and
// subcategories, the query a chosen row makes, the text rule for class
// names, the operator classes, and the selection and open rows that a
// closed and reopened panel shows again.
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "browser/categories/class_owners.h"
#include "browser/search/jdatatree.h"
#include "dataview/DataTableComponent.h"
#include "kernel/core/interfaces.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/browser/categories/owners_fixture.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jwind.h"
#include "zel/patcherview.h"

namespace zel::test {
namespace {

using namespace zel::categories;
using Strings = std::vector<std::string>;

// The object header comes first because the kernel handles the panel through a t_object pointer.
// The list is a pointer and not a member vector: the class gives the kernel only a size, so no C++
// constructor runs on the allocated memory.
struct ObjectsPanel {
  t_object ob;
  Strings *heard;
};

// The function-local static registers the class once per process, however many tests allocate a
// panel.
t_class *objectsPanelClass() {
  static t_class *c = [] {
    t_class *k = class_new("objectstree_panel", nullptr, nullptr, sizeof(ObjectsPanel), nullptr, 0);
    // The unary plus turns the lambda into a plain function pointer, which the method table needs.
    // It can capture nothing, so it reaches the test's list through the panel.
    class_addmethod(k, zel::asMethod(+[](ObjectsPanel *x) { x->heard->push_back("sendquery"); }), "sendquery",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class ObjectsTree : public OwnerWorld {
 protected:
  // The world's set-up comes first, since it starts the kernel that the class registrations need.
  // The rows go in before the base cycle, which has to find the packages and tags in the table.
  void SetUp() override {
    OwnerWorld::SetUp();
    ui::startGui();
    ASSERT_TRUE(loadProgramColours());
    zelpatcher_set_interface(&services);
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    jdatatree_initclass();
    PatcherComponent::s_boxfadetime = 0;
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    panel = static_cast<ObjectsPanel *>(object_alloc(objectsPanelClass()));
    panel->heard = &heard;
    row("zel.metro", "Zel", "audio, Zel.ui");
    row("zel.line", "Zel", "Zel.ui");
    row("zel.plus", "Zel", "Math");
    row("lift", "Ext", "filters");
    row("blinker", "Ext", "filters");
    row("col_x", "Ext", nullptr);
    // The key is the same in each test here, and the registry keeps one owner per pair, so the
    // base cycle runs again to take in this test's rows.
    objects = owner("browser_objects", "box");
    ASSERT_NE(objects, nullptr);
    baseCycle("browser_objects", "box");
  }
  // The owner closes while the patcher that holds its tree box still lives. The view goes before
  // the patcher it shows, with the queues drained in between. The null checks cover a set-up that
  // stopped early and tests that never call show().
  void TearDown() override {
    if (objects) object_method(objects, gensym("close"));
    if (view) freeobject(view);
    settle();
    if (patcher) freeobject(patcher);
    object_free(panel);
    // The interface lives inside the fixture, so the pointer to it is taken back before the
    // fixture is destroyed.
    zelpatcher_set_interface(nullptr);
    OwnerWorld::TearDown();
  }
  static void row(const char *name, const char *package, const char *tags) {
    t_atom a[4];
    atom_setsym(a, gensym(name));
    atom_setsym(a + 1, gensym(name));
    atom_setsym(a + 2, gensym(package));
    // A symbol can't stand for a null column, so missing tags travel as the single character 1,
    // which NULLIF in the statement turns into NULL.
    atom_setsym(a + 3, gensym(tags ? tags : "\x01"));
    t_atomarray *values = atomarray_new(4, a);
    exec("INSERT INTO _things (_filename, _name, _kind, _package, _tags) VALUES (?, ?, 'object', ?, "
         "NULLIF(?, char(1)))",
         values);
    object_free(values);
  }
  // Two rounds, because interface messages handled in the first can queue more kernel work, and
  // that work can post messages again.
  static void settle() {
    drainQueues();
    ui::pump(60);
    drainQueues();
    ui::pump(10);
  }
  void show() {
    t_atom a;
    atom_setobj(&a, patcher);
    view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(view, gensym("vis"));
    object_attr_setlong(view, gensym("locked"), 1);
    settle();
  }
  void layout() {
    t_rect area{5, 10, 150, 220};
    object_method(objects, gensym("filtertab_layout"), panel, patcher, view, &area);
    settle();
  }
  // This reads the owner's state on each call, so it gives null once the owner has closed.
  t_object *treeBox() { return classState(reinterpret_cast<t_fileowner *>(objects)).dataTree; }
  // Callers fetch the tree again after each new layout, since a closed panel's component is gone.
  // A missing canvas, box or component gives null.
  DataTreeComponent *tree() {
    PatcherComponent *canvas = zel::patcherview::canvasOf(view);
    BoxComponent *b = canvas && treeBox() ? canvas->boxComponentFromBox(treeBox()) : nullptr;
    return b ? find(b) : nullptr;
  }
  static DataTreeComponent *find(juce::Component *c) {
    if (auto *t = dynamic_cast<DataTreeComponent *>(c)) return t;
    for (juce::Component *k : c->getChildren())
      if (DataTreeComponent *t = find(k)) return t;
    return nullptr;
  }
  // The tree counts just the rows that are open to view, scrolled away or not, so the
  // subcategories of a closed package don't appear here.
  static Strings rows(DataTreeComponent *t) {
    Strings out;
    for (int i = 0; i < t->getNumRowsInTree(); ++i)
      if (auto *it = dynamic_cast<DataTreeItemComponent *>(t->getItemOnRow(i))) out.push_back(it->getName()->s_name);
    return out;
  }
  static DataTreeItemComponent *item(DataTreeComponent *t, const char *name) {
    for (int i = 0; i < t->getNumRowsInTree(); ++i)
      if (auto *it = dynamic_cast<DataTreeItemComponent *>(t->getItemOnRow(i)))
        if (it->getName() == gensym(name)) return it;
    return nullptr;
  }
  static std::string selected(DataTreeComponent *t) {
    auto *it = t->getNumSelectedItems() ? dynamic_cast<DataTreeItemComponent *>(t->getSelectedItem(0)) : nullptr;
    return it ? it->getName()->s_name : "<none>";
  }
  // The x position picks the target: 12 is the triangle that opens or closes a package, 60 is the
  // name that selects the row.
  static void clickRow(DataTreeComponent *t, DataTreeItemComponent *it, bool triangle) {
    const int h = it->getItemHeight();
    // This takes the rows to be equally high and aims at the middle of one: with a height of 20,
    // row 2 gives 2 * 20 + 10 = 50, less the distance scrolled.
    const int y = it->getRowNumberInTree() * h + h / 2 - t->getViewport()->getViewPositionY();
    ui::click(*t, {triangle ? 12 : 60, y});
    ui::pump(20);
    ui::pump(400);
  }
  // No extra dictionary is passed, so a difference between two results for the same text comes
  // from the owner's own state, such as the chosen row.
  Strings query(const char *text) {
    Results r;
    run("browser_objects", "box", text, nullptr, r);
    return r.files();
  }

  zelapp_zelpatcher_interface services;
  t_object *patcher = nullptr;
  t_object *view = nullptr;
  t_object *objects = nullptr;
  ObjectsPanel *panel = nullptr;
  // The panel writes here through a pointer, and TearDown frees the panel before this member goes.
  Strings heard;
};

TEST_F(ObjectsTree, PackagesAndSubcategoriesFillTheTreeAndARowChoosesTheQuery) {
  show();
  layout();
  DataTreeComponent *t = tree();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(rows(t), (Strings{"All", "Ext", "Zel"}));
  EXPECT_EQ(selected(t), "All");
  // All: every object class but the math ones.
  EXPECT_EQ(query(""), (Strings{"blinker", "col_x", "lift", "zel.line", "zel.metro"}));
  clickRow(t, item(t, "Zel"), true);
  // "audio, Zel.ui" splits at the comma. The package name is cut from "Zel.ui", "audio" gets a
  // capital, and the tag that zel.metro and zel.line share makes a single row.
  EXPECT_EQ(rows(t), (Strings{"All", "Ext", "Zel", ".ui", "Audio", "Math"}));
  clickRow(t, item(t, "Ext"), true);
  // The two classes tagged "filters" share one row, and col_x, which has no tags, adds none.
  EXPECT_EQ(rows(t), (Strings{"All", "Ext", "Filters", "Zel", ".ui", "Audio", "Math"}));
  ui::saveSnapshotIfAsked(*t, "objects_owner_tree");
  // Messages from the triangle clicks are dropped, so the next check sees those of one click.
  heard.clear();
  clickRow(t, item(t, "Audio"), false);
  EXPECT_EQ(heard, Strings{"sendquery"});
  EXPECT_EQ(query(""), Strings{"zel.metro"});
  clickRow(t, item(t, "Ext"), false);
  EXPECT_EQ(query(""), (Strings{"blinker", "col_x", "lift"}));
  // The math classes join when asked for.
  clickRow(t, item(t, "Zel"), false);
  // zel.plus belongs to the package but is tagged Math, so it stays out until the attribute below
  // is set.
  EXPECT_EQ(query(""), (Strings{"zel.line", "zel.metro"}));
  object_attr_setchar(objects, gensym("operators"), 1);
  EXPECT_EQ(query(""), (Strings{"zel.line", "zel.metro", "zel.plus"}));
}

// One or two characters must begin the name or follow a dot: "li" finds lift and zel.line but not
// blinker. From three on, any position will do, so "lin" finds blinker. "x" finds nothing, as the
// one in col_x follows an underscore.
TEST_F(ObjectsTree, ShortTextsMatchAtTheStartOrAfterADot) {
  show();
  layout();
  ASSERT_NE(tree(), nullptr);
  struct Case {
    const char *text;
    Strings rows;
  } cases[] = {
      {"li", {"lift", "zel.line"}},
      {"lin", {"blinker", "zel.line"}},
      // "_" counts as three characters: the contains rule, and no wildcard.
      {"l_", {"col_x"}},
      {"x", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(query(c.text), c.rows);
  }
}

TEST_F(ObjectsTree, AReopenedPanelSelectsAndOpensTheSameRows) {
  show();
  layout();
  DataTreeComponent *t = tree();
  ASSERT_NE(t, nullptr);
  clickRow(t, item(t, "Zel"), true);
  clickRow(t, item(t, "Audio"), false);
  query("");
  object_method(objects, gensym("close"));
  settle();
  EXPECT_EQ(treeBox(), nullptr);
  layout();
  // The earlier pointer belongs to the component that went with the closed panel, so it must not
  // be used again.
  t = tree();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(rows(t), (Strings{"All", "Ext", "Zel", ".ui", "Audio", "Math"}));
  EXPECT_EQ(selected(t), "Audio");
  // A closed package stays closed the next time.
  clickRow(t, item(t, "Zel"), true);
  object_method(objects, gensym("close"));
  settle();
  layout();
  t = tree();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(rows(t), (Strings{"All", "Ext", "Zel"}));
}

TEST_F(ObjectsTree, APackageNameWithABlankChoosesItsOwnClasses) {
  row("my.osc", "My Pack", "sound");
  // SetUp ran its base cycle before this row existed, so the owner needs another to learn of the
  // new package.
  baseCycle("browser_objects", "box");
  EXPECT_EQ(tabs(objects), (Strings{"All", "Ext", "\"My Pack\"", "Zel"}));
  show();
  layout();
  DataTreeComponent *t = tree();
  ASSERT_NE(t, nullptr);
  // The row is the package itself, without the label's quotes.
  ASSERT_NE(item(t, "My Pack"), nullptr);
  clickRow(t, item(t, "My Pack"), false);
  EXPECT_EQ(query(""), Strings{"my.osc"});
}

TEST_F(ObjectsTree, HelpAndReferenceOpenForTheLastClassShown) {
  TestConsole console;
  object_method_typed(objects, gensym("help"), 0, nullptr, nullptr);
  EXPECT_TRUE(console.take().empty()) << "no class shown yet";
  t_dictionary *r = dictionary_new();
  dictionary_appendsym(r, gensym("filename"), gensym("zel.metro"));
  char *text = nullptr;
  char mustfree = 1;
  object_method(objects, gensym("makedetails"), r, &text, &mustfree);
  // The dictionary goes before help is asked for, so the owner has to keep the class name itself.
  object_free(r);
  // The table row has no description, so nothing follows the dash.
  EXPECT_STREQ(text, "<b>zel.metro</b> - ");
  object_method_typed(objects, gensym("help"), 0, nullptr, nullptr);
  object_method_typed(objects, gensym("ref"), 0, nullptr, nullptr);
  Strings lines;
  for (const auto &l : console.take()) lines.push_back(l.text);
  EXPECT_EQ(lines, (Strings{"no help file found for zel.metro", "no reference for zel.metro"}));
}

}  // namespace
}  // namespace zel::test
