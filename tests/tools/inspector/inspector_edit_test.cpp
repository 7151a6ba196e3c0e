// Editing through the inspector: values typed, toggled and chosen in the
// real cells as one undo step over every inspected object, patchers,
// single-inspector owners, an edit that frees the inspector, renaming an
// instance attribute, the notices of the inspected objects, the tools,
// copying and dragging a row out.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "dataview/DataViewCells.h"
#include "dataview/DataViewComponent.h"
#include "dataview/LabelCustomComponent.h"
#include "dataview/MenuCustomComponent.h"
#include "dataview/cellmenu.h"
#include "dataview/cellmenu_testing.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/support/ui_support.h"
#include "tests/tools/inspector/inspector_testing.h"
#include "zel/host/object_attr.h"
#include "zel/jpatcher_lines.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

// Drives edits through the inspector and checks them from the outside: the attribute values of the
// boxes, the name on top of the undo stack, the messages the owner received and the text in the
// cells. Some tests work the real components, found by valueCell(), while others send the column
// messages directly through setValue(). Changes that reach the screen or the owner later are read
// only after settle(), so an assertion placed before it checks what happens immediately.
t_symbol *sym(const char *s) { return gensym(s); }

template <typename T>
T *findIn(juce::Component *c) {
  if (!c) return nullptr;
  if (auto *t = dynamic_cast<T *>(c)) return t;
  for (juce::Component *k : c->getChildren())
    if (T *t = findIn<T>(k)) return t;
  return nullptr;
}

// Adds to the base fixture the way from an attribute name to its on-screen cell, and from a
// patcher to its undo history.
class Edits : public InspectorTest {
 protected:
  DataViewComponent *table(t_inspector *x) {
    showInspector();
    juce::Component *comp = nullptr;
    object_method(inspectorView, sym("getcomponent"), &comp);
    // The search starts at the top-level component and takes in every table of the window, then
    // picks the one showing this inspector's data view.
    auto *top = comp ? comp->getTopLevelComponent() : nullptr;
    std::vector<DataViewComponent *> all;
    collect(top, all);
    for (DataViewComponent *c : all)
      if (c->getDataView() == dv(x)) return c;
    return nullptr;
  }
  static void collect(juce::Component *c, std::vector<DataViewComponent *> &out) {
    // The null check also covers an inspector view without a component, in which case table() ends
    // up returning null.
    if (!c) return;
    if (auto *d = dynamic_cast<DataViewComponent *>(c)) out.push_back(d);
    for (juce::Component *k : c->getChildren()) collect(k, out);
  }
  // The value cell of a row shown alone (the text filter keeps it on screen).
  template <typename T>
  T *valueCell(t_inspector *x, const char *attr) {
    // Filter and view are set before the table is fetched, and the content is updated before the
    // cell is looked up, because a table only has components for rows it currently displays.
    jinspector_settextfilter(x, sym(attr));
    jinspector_selectview(x, 3);
    DataViewComponent *c = table(x);
    if (!c) return nullptr;
    c->getTable()->updateContent();
    settle();
    t_jdv_section *s = nullptr;
    // Yields the row's id and, through s, the section it sits in; both are needed to address the
    // cell.
    const t_atom_long r = jdataview_row2id(dv(x), row(x, attr), &s);
    // The cast gives null when the cell is of another kind, so a caller's ASSERT_NE also checks
    // which editor the attribute got.
    return dynamic_cast<T *>(c->getSectionCellComponent(s, (int)jdataview_colname2id(dv(x), sym("value")), r));
  }
  t_object *undoOf(t_object *p) { return jpatcher_get_controller(p); }
  std::string undoName(t_object *p) {
    const char *n = jpatchercontroller_topundoname(undoOf(p));
    // A null name can't go into a std::string, so an empty undo stack reads as "(none)".
    return n ? n : "(none)";
  }
  void setValue(t_inspector *x, const char *attr, std::vector<t_atom> v) {
    // The begin and end messages bracket the set as a cell would, making it a single edit. The row
    // is looked up anew for each message.
    object_method(x, sym("value_beginchange"), sym("value"), row(x, attr));
    // object_method passes untyped, pointer-sized arguments, hence the cast of the count.
    object_method(x, sym("value_setvalue"), sym("value"), row(x, attr), (void *)(t_ptr_int)v.size(), v.data());
    object_method(x, sym("value_endchange"), sym("value"), row(x, attr));
  }
  static t_atom l(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }
  static t_atom s(const char *v) {
    t_atom a;
    atom_setsym(&a, gensym(v));
    return a;
  }
};

TEST_F(Edits, TextTypedIntoAValueCellIsOneUndoStepOverEveryBox) {
  t_object *a = newBox("insptest"), *b = newBox("insptest");
  t_inspector *x = inspect({a, b}, R"(, "boxtarget": 1)");
  auto *cell = valueCell<LabelCustomComponent>(x, "alpha");
  ASSERT_NE(cell, nullptr);
  cell->edit();
  ASSERT_NE(cell->getLabel().getCurrentTextEditor(), nullptr);
  cell->getLabel().getCurrentTextEditor()->setText("42");
  // False keeps the typed text, so closing the editor commits 42.
  cell->getLabel().closeEditor(false);
  settle();
  EXPECT_EQ(value(a, "alpha"), "42");
  EXPECT_EQ(value(b, "alpha"), "42");
  EXPECT_EQ(undoName(patcher), "Change Attribute");
  // One undo has to bring both boxes back to 0; a step for each box would leave one of them at 42.
  jpatchercontroller_undo(undoOf(patcher));
  EXPECT_EQ(value(a, "alpha"), "0");
  EXPECT_EQ(value(b, "alpha"), "0");
}

TEST_F(Edits, ACheckBoxCellTogglesTheAttribute) {
  t_object *a = newBox("insptest");
  t_inspector *x = inspect({a}, R"(, "boxtarget": 1)");
  auto *box = valueCell<CheckBoxCustomComponent>(x, "delta");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->getButton().getToggleState());
  // The click goes to the centre of the button itself, as the cell may be wider than its check
  // box.
  ui::click(*box, box->getButton().getBounds().getCentre());
  settle();
  EXPECT_EQ(value(a, "delta"), "1");
  EXPECT_EQ(undoName(patcher), "Change Attribute");
}

TEST_F(Edits, AMenuCellSetsTheChosenItem) {
  t_object *a = newBox("insptest", "@mode one");
  t_inspector *x = inspect({a}, R"(, "boxtarget": 1)");
  auto *menu = valueCell<MenuCustomComponent>(x, "mode");
  ASSERT_NE(menu, nullptr);
  // The hook answers in place of a real popup, which would wait for a user. Returning 3 chooses
  // the item "three". It is removed straight after, so later menus are not answered by it.
  zel::dataview::setCellMenuHook([](const juce::PopupMenu &, const juce::PopupMenu::Options &) { return 3; });
  menu->popupMenu();
  zel::dataview::setCellMenuHook(nullptr);
  settle();
  EXPECT_EQ(value(a, "mode"), "three");
}

TEST_F(Edits, APatcherInspectedDirectlyIsOneStepOfItsOwnController) {
  t_inspector *x = inspect({patcher});
  ASSERT_NE(row(x, "boxanimatetime"), nullptr);
  setValue(x, "boxanimatetime", {l(123)});
  EXPECT_EQ(value(patcher, "boxanimatetime"), "123");
  // The undo name differs from the "Change Attribute" of a box edit, which shows that the
  // patcher's own path was taken.
  EXPECT_EQ(undoName(patcher), "Change Patcher Attribute");
}

TEST_F(Edits, ASingleInspectorOwnerHearsDirectSets) {
  t_object *a = newBox("insptest");
  t_inspector *x = inspect({a});
  jinspector_setowner(x, &owner->ob);
  setValue(x, "alpha", {l(5)});
  EXPECT_EQ(value(a, "alpha"), "5");
  // Comparing the whole vector also proves that the owner is told once and not for each part of
  // the edit.
  EXPECT_EQ(said("inspectorchange"), std::vector<std::string>{"inspectorchange alpha"});
}

// The set closes the inspector's patcher: the inspector is gone and
// nothing more is done (no owner hears of it).
TEST_F(Edits, AnEditThatFreesTheInspectorDoesNothingMore) {
  t_object *a = newBox("inspboom");
  t_inspector *x = inspect({a});
  ASSERT_NE(row(x, "boom"), nullptr);
  jinspector_setowner(x, &owner->ob);
  // Passing the address of the fixture's pointer lets the set free the patcher and leave the
  // pointer null, which is checked below.
  setBoomTarget(&inspectorPatcher);
  std::vector<t_atom> v{l(1)};
  t_attreditor *r = row(x, "boom");
  object_method(x, sym("value_beginchange"), sym("value"), r);
  // No value_endchange follows, unlike in setValue(): x and r are gone once this returns, and the
  // checks below use only the box and the fixture.
  object_method(x, sym("value_setvalue"), sym("value"), r, (void *)(t_ptr_int)1, v.data());
  // Cleared before the assertions so that no later set of the attribute acts on the fixture's
  // pointer.
  setBoomTarget(nullptr);
  EXPECT_EQ(inspectorPatcher, nullptr);
  EXPECT_EQ(value(a, "boom"), "1");
  EXPECT_TRUE(said("inspectorchange").empty());
}

TEST_F(Edits, RenamingAnInstanceAttributeMovesItsValueAndRow) {
  t_object *a = newBox("insptest");
  t_objectlist *list = objectlist_new(1, &a);
  t_atom seven = l(7);
  objectlist_addattr(list, sym("mine"), sym("atom"), 0, 1, &seven);
  // Only the list is freed; the box keeps the attribute it was given.
  freeobject(&list->ob);
  t_inspector *x = inspect({a});
  t_attreditor *r = row(x, "mine");
  ASSERT_NE(r, nullptr);
  // The first name is already taken by a class attribute and the second is empty, so both are
  // refused and must leave row and values alone. The accepted name comes last because the row is
  // no longer called "mine" after it.
  const struct Case {
    const char *to;
    bool moves;
  } cases[] = {{"alpha", false}, {"", false}, {"renamed", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    t_atom name = s(c.to);
    object_method(x, sym("name_setvalue"), sym("name"), r, (void *)(t_ptr_int)1, &name);
    if (!c.moves) {
      EXPECT_EQ(row(x, "mine"), r);
      EXPECT_EQ(value(a, "mine"), "7");
      EXPECT_EQ(value(a, "alpha"), "0");
    }
  }
  // The same row pointer is found under the new name: the row is renamed in place, not replaced.
  EXPECT_EQ(row(x, "renamed"), r);
  EXPECT_EQ(row(x, "mine"), nullptr);
  EXPECT_EQ(object_attr_get(a, sym("mine")), nullptr);
  EXPECT_EQ(value(a, "renamed"), "7");
  EXPECT_EQ(cellText(x, "attrname", r), "renamed");
  EXPECT_EQ(reinterpret_cast<TestBox *>(a)->longs[7], 1);  // told "attr_renamed" once
}

TEST_F(Edits, NoticesOfTheInspectedObjects) {
  t_object *a = newBox("insptest");
  t_inspector *x = inspect({a});
  jinspector_selectview(x, 3);
  // A change with a controller joins the recent lists.
  object_attr_setlong(a, sym("alpha"), 3);
  object_attr_setlong(a, sym("hidden"), 1);
  EXPECT_TRUE(jinspector_isrecent(sym("insptest"), sym("alpha")));
  EXPECT_TRUE(jinspector_isrecent(nullptr, sym("hidden")));
  // Hidden and shown again.
  object_attr_setinvisible(a, sym("alpha"), 1);
  EXPECT_EQ(row(x, "alpha"), nullptr);
  const auto hidden = shownNames(x);
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "alpha"), 0);
  object_attr_setinvisible(a, sym("alpha"), 0);
  ASSERT_NE(row(x, "alpha"), nullptr);
  const auto names = shownNames(x);
  // Exactly one, so showing the attribute again must not add a second row beside an old one.
  EXPECT_EQ(std::count(names.begin(), names.end(), "alpha"), 1);
  // A new attribute asks the controller, later, to rebuild.
  object_addattr_parse(a, "later", gensym("long"), 0, "1");
  // Nothing has been said yet because the request is deferred; it arrives once, during settle().
  EXPECT_TRUE(said("forcecheckselection").empty());
  settle();
  EXPECT_EQ(said("forcecheckselection").size(), 1u);
}

// An object box's instance attributes come and go with its text: no rebuild.
TEST_F(Edits, AnObjectBoxsNewAttributeAsksForNoRebuild) {
  t_object *a = newBox("newobj");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(object_classname(a), sym("newobj"));
  inspect({a});
  object_addattr_parse(a, "later", gensym("long"), 0, "1");
  // Settling first matters here: without it the list would be empty even if a rebuild had been
  // queued.
  settle();
  EXPECT_TRUE(said("forcecheckselection").empty());
}

TEST_F(Edits, AChangedValueShowsInItsCell) {
  t_object *a = newBox("insptest");
  t_inspector *x = inspect({a});
  auto *cell = valueCell<LabelCustomComponent>(x, "alpha");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getLabel().getText(), "0");
  // The safe pointer turns null if the component is deleted. Finding it alive afterwards shows
  // that the existing cell was refreshed and not rebuilt.
  juce::Component::SafePointer<LabelCustomComponent> kept(cell);
  object_attr_setlong(a, sym("alpha"), 8);
  settle();
  ASSERT_NE(kept.getComponent(), nullptr);
  EXPECT_EQ(kept->getLabel().getText(), "8");
}

TEST_F(Edits, DisablingAnAttributeDisablesItsCell) {
  t_object *a = newBox("insptest");
  t_inspector *x = inspect({a});
  auto *cell = valueCell<LabelCustomComponent>(x, "alpha");
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->isEnabled());
  object_attr_setdisabled(a, sym("alpha"), 1);
  // There is no settle() in between, so the cell has to follow the attribute at once.
  EXPECT_FALSE(cell->isEnabled());
  object_attr_setdisabled(a, sym("alpha"), 0);
  EXPECT_TRUE(cell->isEnabled());
}

TEST_F(Edits, AFreedObjectLeavesTheInspectorEmpty) {
  t_object *a = newBox("insptest");
  t_inspector *x = inspect({a});
  jinspector_selectview(x, 3);
  EXPECT_GT(jdataview_getnumrows(dv(x)), 0);
  freeobject(a);
  // Checked directly after the free: the inspector must drop the object and its rows immediately,
  // or it would hold a dangling pointer.
  EXPECT_EQ(objectlist_count(jinspector_getinspectees(x)), 0);
  EXPECT_EQ(jdataview_getnumrows(dv(x)), 0);
}

TEST_F(Edits, ToolsSetTheDefaultAndTheFrozenValueAsOneStep) {
  t_object *a = newBox("insptest", "@theta 9");
  t_inspector *x = inspect({a}, R"(, "boxtarget": 1)");
  t_attreditor *r = row(x, "theta");
  // Theta starts at 9 and its default is 3, so the tool and its undo are both visible in the
  // value.
  jinspector_tool_default(x, r);
  EXPECT_EQ(value(a, "theta"), "3");
  EXPECT_EQ(undoName(patcher), "Change Attribute");
  jpatchercontroller_undo(undoOf(patcher));
  EXPECT_EQ(value(a, "theta"), "9");
  // Without an object-defaults value the named tool leaves it and records nothing.
  const t_atom_long serial = jpatchercontroller_topserialnumber(undoOf(patcher));
  jinspector_tool_settonamedvalue(x, r);
  EXPECT_EQ(value(a, "theta"), "9");
  EXPECT_EQ(jpatchercontroller_topserialnumber(undoOf(patcher)), serial);
  object_attr_setlong(a, sym("theta"), 11);
  // Freezing stores the current 11. The set to 4 then makes the live value differ from the frozen
  // one, so the tool has something to restore and undo has 4 to return to.
  ASSERT_EQ(object_attr_freeze(a, sym("theta"), 1), 0);
  object_attr_setlong(a, sym("theta"), 4);
  EXPECT_FALSE(frozen_comparevalue(a, sym("theta")));
  jinspector_tool_settofrozenvalue(x, r);
  EXPECT_EQ(value(a, "theta"), "11");
  EXPECT_TRUE(frozen_comparevalue(a, sym("theta")));
  jpatchercontroller_undo(undoOf(patcher));
  EXPECT_EQ(value(a, "theta"), "4");
}

TEST_F(Edits, CopyPutsTheRowOnTheClipboardAsCopiedAttributes) {
  t_object *a = newBox("insptest", "@alpha 21");
  t_inspector *x = inspect({a});
  showInspector();
  jinspector_selectview(x, 3);
  // A known text on the clipboard shows whether a copy wrote anything; with no row selected it
  // must survive.
  juce::SystemClipboard::copyTextToClipboard("before");
  jinspector_copy(x);
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "before");  // nothing selected
  jdataview_selectrow(dv(x), row(x, "alpha"), 1);
  jinspector_copy(x);
  const juce::var parsed = juce::JSON::parse(juce::SystemClipboard::getTextFromClipboard());
  // Read as a number under "attributes", the form in which copied attributes are pasted; the raw
  // text is printed on failure.
  EXPECT_EQ((int)parsed["attributes"]["alpha"], 21) << juce::SystemClipboard::getTextFromClipboard();
}

// A fill goes to the colour cell as a fill dictionary and to the
// clipboard through the fill writer.
TEST_F(Edits, AFillIsAnsweredAndCopiedAsAFillDictionary) {
  t_object *f = newBox("filldemo");
  ASSERT_NE(f, nullptr);
  t_inspector *x = inspect({f});
  t_attreditor *r = row(x, "bgcolor");
  ASSERT_NE(r, nullptr);
  t_atom a[16];
  // Goes in as the capacity of the array and comes back as the number of atoms written.
  t_atom_long count = 16;
  object_method(x, sym("getcellvalue"), sym("value"), r, &count, a);
  ASSERT_GE(count, 1);
  ASSERT_EQ(atom_gettype(a), atomtype_obj);
  EXPECT_EQ(object_classname(static_cast<t_object *>(atom_getobj(a))), sym("dictionary"));
  // The second atom is optional, so its type is checked only when it is there.
  if (count == 2) EXPECT_EQ(atom_gettype(a + 1), atomtype_sym);
  showInspector();
  jinspector_selectview(x, 3);
  jdataview_selectrow(dv(x), r, 1);
  jinspector_copy(x);
  const juce::String text = juce::SystemClipboard::getTextFromClipboard();
  const juce::var attributes = juce::JSON::parse(text)["attributes"];
  ASSERT_TRUE(attributes.isObject()) << text;
  bool fillKey = false;
  // The writer may store the fill under several keys, so any key that begins with the attribute's
  // name will do.
  for (const auto &p : attributes.getDynamicObject()->getProperties()) fillKey |= p.name.toString().startsWith("bgcolor");
  EXPECT_TRUE(fillKey) << text;
}

TEST_F(Edits, ARowDroppedOnAPatcherMakesAMessageBox) {
  t_object *a = newBox("insptest");
  t_objectlist *list = objectlist_new(1, &a);
  // The blank in the name is deliberate: unquoted, "my attr $1" would be read as a message with
  // three words.
  t_atom one = l(1);
  objectlist_addattr(list, sym("my attr"), sym("atom"), 0, 1, &one);
  freeobject(&list->ob);
  t_inspector *x = inspect({a});
  const long before = jpatcher_get_count(patcher);
  // The drop target is the first argument. A patcher receives just the new message box, while a
  // box, further down, is also connected to it.
  object_method(row(x, "alpha"), sym("dropaction"), patcher, nullptr);
  ASSERT_EQ(jpatcher_get_count(patcher), before + 1);
  t_object *made = jpatcher_get_lastobject(patcher);
  EXPECT_EQ(object_classname(made), sym("message"));
  EXPECT_EQ(object_attr_getsym(made, sym("text")), sym("alpha $1"));
  // A name with a blank stays one word.
  object_method(row(x, "my attr"), sym("dropaction"), patcher, nullptr);
  EXPECT_EQ(object_attr_getsym(jpatcher_get_lastobject(patcher), sym("text")), sym("\"my attr\" $1"));
  // Onto a box: also an undoable connection to its left inlet.
  object_method(row(x, "beta"), sym("dropaction"), a, nullptr);
  t_object *msg = jpatcher_get_lastobject(patcher);
  // Arguments are source, outlet, destination and inlet: the new message's outlet 0 runs into the
  // box's inlet 0.
  EXPECT_NE(jpatcher_getpatchline(patcher, msg, 0, a, 0), nullptr);
  EXPECT_STREQ(jpatchercontroller_topundoname(undoOf(patcher)), "Connect");
  // One undo takes back only the top step, "Connect", so the patch line has to be gone.
  jpatchercontroller_undo(undoOf(patcher));
  EXPECT_EQ(jpatcher_getpatchline(patcher, msg, 0, a, 0), nullptr);
}

TEST_F(Edits, RowsThatCannotBeDraggedSaySo) {
  t_inspector *x = inspect({newBox("insptest")});
  // object_method returns a pointer-sized value, so the yes or no answer is cast back to a number.
  EXPECT_EQ((long)(t_ptr_int)object_method(row(x, "ticks"), sym("candrag")), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(row(x, "alpha"), sym("candrag")), 1);
  EXPECT_EQ(object_method(row(x, "alpha"), sym("getname")), sym("alpha"));
}

// The held object's "hint" and the box's "hint" share a name: both rows
// stay alive until the inspector goes, and every shown row reads.
TEST_F(Edits, AHeldObjectsAttributeNamedLikeABoxAttributeKeepsBothRows) {
  t_object *host = newBox("insphost");
  t_inspector *x = inspect({host});
  ASSERT_NE(x, nullptr);
  ASSERT_NE(row(x, "depth"), nullptr);
  ASSERT_NE(row(x, "hint"), nullptr);
  jinspector_selectview(x, 3);
  // Looking up by name gives one row even where two share it, so this checks that the lookup and
  // the read work for every name shown.
  for (const std::string &n : shownNames(x)) EXPECT_FALSE(cellText(x, "name", row(x, n.c_str())).empty()) << n;
  EXPECT_EQ(cellText(x, "value", row(x, "depth")), "0");
}

}  // namespace
}  // namespace zel::test::inspector
