// The snapshot menu box and the autosave check box of the toolbars.
#include <gtest/gtest.h>

#include <functional>

#include "patcherframe/PatcherToolbarComponent.h"
#include "patcherframe/ToolbarAutosavesnapshotComponent.h"
#include "patcherframe/ToolbarSnapshotMenuComponent.h"
#include "patcherframe/toolbarmenu_testing.h"
#include "tests/patcherframe/snapshots/snapshots_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"

namespace zel::test::snapshots {
namespace {

// An owner of a toolbar's view that answers the autosave messages and
// counts the sets.
struct Owner {
  // The object header has to be the first field, because object_alloc's result is cast to Owner
  // and the kernel treats the same address as a t_object.
  t_object ob;
  t_atom_long state;
  long sets;
};

t_class *ownerClass() {
  // The local static builds and registers the class on the first call only; later calls return the
  // same pointer.
  static t_class *c = [] {
    t_class *k = class_new("snaptestowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x) -> t_atom_long { return x->state; }), "getautosavesnapshotstate",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x, t_atom_long v) {
                      x->state = v;
                      ++x->sets;
                    }),
                    "setautosavesnapshotstate", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Searches depth first and tests a component before its children, so the outermost match wins. A
// null component gives nullptr.
template <typename T>
T *findIn(juce::Component *c) {
  if (!c) return nullptr;
  if (auto *t = dynamic_cast<T *>(c)) return t;
  for (auto *child : c->getChildren())
    if (T *t = findIn<T>(child)) return t;
  return nullptr;
}

// Takes the desktop's windows in index order and returns the first match found in any of them, or
// nullptr when there is none.
template <typename T>
T *findOnDesktop() {
  auto &d = juce::Desktop::getInstance();
  for (int i = 0; i < d.getNumComponents(); ++i)
    if (T *t = findIn<T>(d.getComponent(i))) return t;
  return nullptr;
}

class SnapshotToolbarTest : public SnapshotsTest {
 protected:
  void TearDown() override {
    // The runner is set for the whole process, so it is reset here; otherwise one test's lambda
    // would answer the next test's pop-ups.
    PatcherToolbarTesting::setPopupRunner(nullptr);
    for (t_object *o : owners) freeobject(o);
    owners.clear();
    SnapshotsTest::TearDown();
  }
  // A menu box in the document patcher, shown in its view.
  ToolbarSnapshotMenuComponent *menuBox(t_object **box) {
    // The patcher is created here if needed because the box must be put into it before
    // documentView is asked for. documentView then finds doc already set and shows that same
    // patcher.
    if (!doc) doc = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    *box = newObjectFromJson(doc, R"({"box":{"zelclass":"toolbarsnapshotmenu","patching_rect":[10,10,120,24]}})");
    if (!*box) return nullptr;
    t_object *v = documentView();
    juce::Component *c = nullptr;
    object_method(v, gensym("getcontainedcomponent"), *box, &c);
    return dynamic_cast<ToolbarSnapshotMenuComponent *>(c);
  }
  Owner *newOwner(t_atom_long state) {
    // The class has no constructor, so both counters are filled in by hand. The fixture keeps the
    // pointer and frees it in TearDown.
    auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
    o->state = state;
    o->sets = 0;
    owners.push_back(&o->ob);
    return o;
  }
  std::vector<t_object *> owners;
};

TEST_F(SnapshotToolbarTest, MenuListsAtMostTenThousandAndAddsNew) {
  // 12000 names exceed the limit: the menu keeps s0 to s9999 and adds "New...", which gives 10001
  // items with the last name at index 9999.
  std::vector<std::string> names;
  for (int i = 0; i < 12000; ++i) names.push_back("s" + std::to_string(i));
  SnapObject *o = makeObject(names);
  o->current = 5;
  t_object *box = nullptr;
  ToolbarSnapshotMenuComponent *menu = menuBox(&box);
  ASSERT_NE(menu, nullptr);
  object_attr_setobj(box, gensym("snapshotobject"), o);
  const auto &items = menu->getItems();
  ASSERT_EQ(items.size(), 10001u);
  EXPECT_EQ(items[9999].text, "s9999");
  EXPECT_EQ(items.back().text, "New...");
  EXPECT_EQ(items.back().value, ToolbarSnapshotMenuComponent::newValue);
  EXPECT_EQ(menu->getSelectedIndex(), 5);

  // Choosing "New..." in the pop-up.
  PatcherToolbarTesting::setPopupRunner([](const juce::PopupMenu &m, const juce::PopupMenu::Options &) {
    // Overwriting the id on each step leaves that of the last item, which the checks above showed
    // to be "New...".
    int last = 0;
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();) last = it.getItem().itemID;
    return last;
  });
  log.clear();
  ui::click(*menu, {20, 12});
  settle(30);
  // The stub proposes its size plus one, so 12000 snapshots give "snap-12001", and 12000 is the
  // index after the last. The trailing "in" means the add arrived inside a snapshot edit context,
  // while the name was proposed outside it.
  EXPECT_EQ(logged("addsnapshot"), std::vector<std::string>{"addsnapshot 12000 snap-12001 in"});
  EXPECT_EQ(logged("proposename"), std::vector<std::string>{"proposename 5 out"});
}

TEST_F(SnapshotToolbarTest, MenuFollowsTheListAndRestores) {
  SnapObject *o = makeObject({"a", "b"});
  o->current = 0;
  t_object *box = nullptr;
  ToolbarSnapshotMenuComponent *menu = menuBox(&box);
  ASSERT_NE(menu, nullptr);
  object_attr_setobj(box, gensym("snapshotobject"), o);
  EXPECT_EQ(menu->getItems().size(), 3u);
  // Writing to the vector sends no message, so the notification below has to be sent by hand
  // before the menu can grow from 2 + 1 to 3 + 1 items.
  o->snaps->push_back({"c"});
  o->current = 2;
  object_notify(o, gensym("snapshotlistchanged"), nullptr);
  ASSERT_EQ(menu->getItems().size(), 4u);
  EXPECT_EQ(menu->getItems()[2].text, "c");
  EXPECT_EQ(menu->getSelectedIndex(), 2) << "the current snapshot is the checked item";

  struct Case {
    t_atom_long value;
    std::vector<std::string> expected;
  };
  // 9999 is still sent on although the object has only three snapshots, so the item value is
  // limited by the menu's maximum and not by the list's length. 10000 is the first value that
  // restores nothing.
  const Case cases[] = {{1, {"restore 1 out"}}, {9999, {"restore 9999 out"}}, {10000, {}}};
  for (const Case &k : cases) {
    log.clear();
    object_method(box, gensym("itemselected"), (void *)(intptr_t)k.value);
    EXPECT_EQ(logged("restore"), k.expected) << k.value;
  }
  // Without an object nothing is sent.
  object_attr_setobj(box, gensym("snapshotobject"), nullptr);
  log.clear();
  object_method(box, gensym("itemselected"), (void *)(intptr_t)1);
  EXPECT_TRUE(log.empty());
}

class SnapshotSidebarWindowTest : public SnapshotToolbarTest {
 protected:
  // A free-standing sidebar and its autosave check box.
  ToolbarAutosavesnapshotComponent *openSidebar(SnapObject *o) {
    sidebar = freeSidebar(&o->ob);
    if (!sidebar) return nullptr;
    object_attr_setlong(sidebarView(sidebar), gensym("toolbarvisible"), 1);
    ToolbarAutosavesnapshotComponent *box = nullptr;
    // Each round looks the box up afresh and accepts it only once it is showing, since the clicks
    // in the tests need a component that is on screen.
    ui::pumpUntil([&] { return (box = findOnDesktop<ToolbarAutosavesnapshotComponent>()) && box->isShowing(); });
    return box;
  }
  t_object *sidebar = nullptr;
};

TEST_F(SnapshotSidebarWindowTest, CheckBoxShowsTheSidebarsState) {
  SnapObject *o = makeObject({"first", "second", "third"});
  o->current = 1;
  // Set before the sidebar opens, so the first check proves that the box reads the state when it
  // is created, with no notification involved.
  o->autosavesnapshot = 1;
  (*o->snaps)[0].embedded = true;
  ToolbarAutosavesnapshotComponent *box = openSidebar(o);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->getButton().getToggleState());
  EXPECT_EQ(box->getButton().getButtonText(), "Autosave Snapshot");
  ui::saveSnapshotIfAsked(*box->getTopLevelComponent(), "snapshot_sidebar");
  // With the variable set, the window stays up for that many milliseconds so that it can be looked
  // at; unset, the test does not wait.
  if (const char *hold = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(hold));

  // Turned off in the sidebar: the box follows without being asked.
  object_method(sidebar, gensym("setautosavesnapshotstate"), (void *)0);
  EXPECT_EQ(o->autosavesnapshot, 0);
  EXPECT_FALSE(box->getButton().getToggleState());

  // A click sets it through the sidebar, once.
  ui::click(box->getButton(), {10, box->getButton().getHeight() / 2});
  settle(20);
  EXPECT_EQ(o->autosavesnapshot, 1);
  EXPECT_TRUE(box->getButton().getToggleState());
}

TEST_F(SnapshotSidebarWindowTest, CheckBoxTakesAnOwnerSetLater) {
  SnapObject *o = makeObject({"a"});
  ToolbarAutosavesnapshotComponent *box = openSidebar(o);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->getButton().getToggleState());
  // The snapshot object's own autosave state is 0, so a ticked box can only come from this owner's
  // 1.
  Owner *owner = newOwner(1);
  object_attr_setobj(sidebarView(sidebar), gensym("owner"), owner);
  EXPECT_TRUE(box->getButton().getToggleState()) << "the new owner's state at once";
  EXPECT_EQ(owner->sets, 0);
  // The notification makes the box read the state again. Were it to answer by setting the state,
  // sets would rise to 1.
  object_notify(owner, gensym("updateautosavesnapshotstate"), nullptr);
  EXPECT_EQ(owner->sets, 0) << "the box never echoes a change back";

  // A view without an owner leaves the box as it is.
  object_attr_setobj(sidebarView(sidebar), gensym("owner"), nullptr);
  EXPECT_TRUE(box->getButton().getToggleState());
  // The box is still ticked, so the click turns it off and sends one set of 0 to the earlier
  // owner.
  ui::click(box->getButton(), {10, box->getButton().getHeight() / 2});
  settle(20);
  EXPECT_EQ(owner->sets, 1) << "still the owner it had";
  EXPECT_EQ(owner->state, 0);
}

}  // namespace
}  // namespace zel::test::snapshots
