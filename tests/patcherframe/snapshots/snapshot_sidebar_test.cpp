// The snapshot sidebar: what it shows for the selection of the active
// window, its title, its toolbar questions and its commands.
#include <gtest/gtest.h>

#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherframe/snapshots/snapshots_testing.h"
#include "tests/support/ui_support.h"
#include "zel/jpatchercontroller.h"
#include "zel/patcherview.h"

namespace zel::test::snapshots {

// Puts questions and commands to the snapshot sidebar as messages and checks which object it shows
// and which calls that object receives. Some tests give a free-standing sidebar its object
// directly; others dock one in a document window and change the selection there, so the object
// arrives through the sidebar's own tracking. Results are read from the object's log of calls, the
// sidebar's attributes and the notifications a listener heard. Logs are cleared after the set-up,
// so that only the step under test counts.
t_class *plainSnapshotClass();

namespace {

class SnapshotSidebarTest : public SnapshotsTest {
 protected:
  // The list box holds the object currently shown, so this is where a test sees what the sidebar
  // has chosen.
  t_object *refobject(t_object *sidebar) {
    return static_cast<t_object *>(object_attr_getobj(listBox(sidebar), gensym("refobject")));
  }
  // The title belongs to the patcher inside the sidebar's view. Without a patcher or a title the
  // result is an empty string, which fails a comparison instead of crashing.
  std::string title(t_object *sidebar) {
    t_object *p = static_cast<t_object *>(object_attr_getobj(sidebarView(sidebar), gensym("patcher")));
    t_symbol *t = p ? object_attr_getsym(p, gensym("title")) : nullptr;
    return t ? t->s_name : "";
  }
  // Replaces the whole selection of the document's view; an empty list passes a count of 0 and
  // clears it. The wait lets the sidebar react before the caller looks.
  void selectBoxes(std::vector<t_object *> boxes) {
    std::vector<t_atom> atoms(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&atoms[i], boxes[i]);
    object_attr_setvalueof(documentView(), gensym("selectedboxes"), (long)atoms.size(), atoms.data());
    settle(20);
  }
  // Returns the error code, so a test can tell a command that was refused from one that ran.
  t_zel_err run(t_object *sidebar, const char *command) {
    t_atom result;
    atom_setlong(&result, 0);
    return object_method_typed(sidebar, gensym(command), 0, nullptr, &result);
  }
  // The calls the object logged, without its answers to questions.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    // Unlike the filter in the list tests, this one keeps proposename, so the request for a name
    // and its index show up in the expected calls.
    for (const auto &l : log)
      if (l.rfind("get", 0) != 0 && l.rfind("updatefilesnapshots", 0) != 0) out.push_back(l);
    return out;
  }
};

TEST_F(SnapshotSidebarTest, CommandsRunInTheirContexts) {
  struct Case {
    const char *command;
    std::vector<std::string> expected;
  };
  // Snapshot 1 is selected throughout. Adding asks for a name with the selected index but appends
  // at the end, so two snapshots give index 2 and "snap-3". Taking a snapshot also makes it the
  // current one, in a second call.
  const Case cases[] = {
      {"snapshotwindowrestore", {"restore 1 out"}},
      {"snapshotwindowsnapshot", {"snapshot 1 in", "setcurrentsnapshot 1 in"}},
      {"snapshotwindowaddsnapshot", {"proposename 1 out", "addsnapshot 2 snap-3 in"}},
      {"snapshotwindowtoggleembedsnapshot", {"setembedsnapshot 1 1 out"}},
      {"snapshotwindowdeletesnapshot", {"deletesnapshot 1 in"}},
      {"exportsnapshot", {"exportsnapshot 1 out"}},
      {"exportallsnapshots", {"exportallsnapshots out"}},
      {"importsnapshots", {"importsnapshots out"}},
  };
  for (const Case &k : cases) {
    // A fresh object and sidebar for each command, so a deletion or an embedding does not carry
    // over into the next case.
    SnapObject *o = makeObject({"a", "b"});
    t_object *sidebar = freeSidebar(&o->ob);
    ASSERT_NE(sidebar, nullptr);
    object_attr_setlong(listBox(sidebar), gensym("selectedsnapshot"), 1);
    EXPECT_EQ(object_commandenabled(sidebar, gensym(k.command)), 1) << k.command;
    // Cleared after the enabled question, which may itself put questions to the object.
    log.clear();
    EXPECT_EQ(run(sidebar, k.command), KERR_NONE) << k.command;
    EXPECT_EQ(calls(), k.expected) << k.command;
  }
}

// Snapshot lists export and import one snapshot at a time: "export all"
// exports each in turn and "import" imports one.
TEST_F(SnapshotSidebarTest, ExportAllAndImportReachAnObjectThatTakesOneAtATime) {
  struct Case {
    const char *command;
    std::vector<std::string> names;
    long enabled;
    std::vector<std::string> expected;
  };
  // Three snapshots become three separate exports in list order. With none, exporting is off while
  // importing stays on, since an import needs no existing snapshot.
  const Case cases[] = {
      {"exportallsnapshots", {"a", "b", "c"}, 1, {"exportsnapshot 0 out", "exportsnapshot 1 out", "exportsnapshot 2 out"}},
      {"exportallsnapshots", {}, 0, {}},
      {"importsnapshots", {"a"}, 1, {"importsnapshot out"}},
      {"importsnapshots", {}, 1, {"importsnapshot out"}},
  };
  for (const Case &k : cases) {
    // The second argument makes the object one that takes a single snapshot at a time, so the
    // commands must fall back to the singular calls.
    SnapObject *o = makeObject(k.names, true);
    t_object *sidebar = freeSidebar(&o->ob);
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(object_commandenabled(sidebar, gensym(k.command)), k.enabled) << k.command;
    if (!k.enabled) continue;
    log.clear();
    EXPECT_EQ(run(sidebar, k.command), KERR_NONE) << k.command;
    EXPECT_EQ(calls(), k.expected) << k.command;
  }
}

// An object that neither exports nor imports leaves both commands off.
TEST_F(SnapshotSidebarTest, ExportAllAndImportAreOffForAnObjectThatCannot) {
  t_object *o = static_cast<t_object *>(object_alloc(plainSnapshotClass()));
  plainObjects.push_back(o);
  t_object *sidebar = freeSidebar(o);
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(object_commandenabled(sidebar, gensym("exportallsnapshots")), 0);
  EXPECT_EQ(object_commandenabled(sidebar, gensym("importsnapshots")), 0);
  // A disabled command that is run all the same has to report an error and not pretend success;
  // which error is left open.
  EXPECT_NE(run(sidebar, "importsnapshots"), KERR_NONE);
}

TEST_F(SnapshotSidebarTest, AddSelectsTheNewSnapshot) {
  SnapObject *o = makeObject({"a", "b"});
  t_object *sidebar = freeSidebar(&o->ob);
  object_attr_setlong(listBox(sidebar), gensym("selectedsnapshot"), 0);
  ASSERT_EQ(run(sidebar, "snapshotwindowaddsnapshot"), KERR_NONE);
  // The selection moves from 0 to the appended snapshot at index 2.
  EXPECT_EQ(object_attr_getlong(listBox(sidebar), gensym("selectedsnapshot")), 2);
  EXPECT_EQ(calls(), (std::vector<std::string>{"proposename 0 out", "addsnapshot 2 snap-3 in"}));
}

TEST_F(SnapshotSidebarTest, CommandsWithoutWhatTheyNeed) {
  // Without an object these must both read as disabled and fail when run, so a caller that skips
  // the enabled question still gets an error.
  const char *needObject[] = {"snapshotwindowrestore",  "snapshotwindowsnapshot",
                              "snapshotwindowaddsnapshot", "snapshotwindoweditsnapshot",
                              "snapshotwindowtoggleembedsnapshot", "snapshotwindowdeletesnapshot",
                              "exportallsnapshots",       "exportsnapshot",
                              "importsnapshots",          "autosavesnapshotenabler"};
  t_object *empty = freeSidebar(nullptr);
  for (const char *c : needObject) {
    EXPECT_EQ(run(empty, c), KERR_GENERIC) << c;
    EXPECT_EQ(object_commandenabled(empty, gensym(c)), 0) << c;
  }
  // These concern the sidebar itself and not an object, so they stay enabled.
  for (const char *c : {"closesidebar", "titleenabler", "sidebarpatchersnapshots"})
    EXPECT_EQ(object_commandenabled(empty, gensym(c)), 1) << c;
  EXPECT_TRUE(log.empty());

  // With an object but nothing selected, or nothing to export.
  SnapObject *none = makeObject({});
  t_object *sidebar = freeSidebar(&none->ob);
  EXPECT_EQ(object_commandenabled(sidebar, gensym("exportallsnapshots")), 0);
  EXPECT_EQ(object_commandenabled(sidebar, gensym("snapshotwindowrestore")), 0);
  EXPECT_EQ(object_commandenabled(sidebar, gensym("snapshotwindowaddsnapshot")), 1);
  EXPECT_EQ(object_commandenabled(sidebar, gensym("importsnapshots")), 1);
  // Changed while the sidebar is already showing the object: the answer must come from the
  // object's present state and not from one remembered at the start.
  none->cansnapshot = 0;
  EXPECT_EQ(object_commandenabled(sidebar, gensym("snapshotwindowaddsnapshot")), 0);
}

TEST_F(SnapshotSidebarTest, Titles) {
  SnapObject *helped = makeObject();
  helped->help = "snaphelp";
  auto *plain = static_cast<t_object *>(object_alloc(plainSnapshotClass()));
  plainObjects.push_back(plain);
  t_object *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  plainObjects.push_back(patcher);
  struct Case {
    t_object *object;
    std::string expected;
  };
  // The first word is the object's help name if it has one; a sidebar without an object has the
  // bare word.
  const Case cases[] = {
      {nullptr, "snapshots"},
      {patcher, "patcher snapshots"},
      {&helped->ob, "snaphelp snapshots"},
      {plain, "snapplain snapshots"},
  };
  for (const Case &k : cases) EXPECT_EQ(title(freeSidebar(k.object)), k.expected);

  // A help name longer than the title's buffer is cut between characters.
  std::string longName;
  // Each character added here takes two bytes in UTF-8, so the name is 600 bytes long. A cut after
  // an odd number of them would leave half a character, which the validity test below catches.
  for (int i = 0; i < 300; ++i) longName += "\xc3\xa9";
  helped->help = longName.c_str();
  const std::string t = title(freeSidebar(&helped->ob));
  EXPECT_LE(t.size(), 255u);
  // The lower bound makes sure the name was shortened and not dropped.
  EXPECT_GT(t.size(), 200u);
  EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(t.c_str(), (int)t.size()));
}

TEST_F(SnapshotSidebarTest, PatcherSnapshotsItemHiddenForOtherObjects) {
  SnapObject *o = makeObject();
  t_object *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  plainObjects.push_back(patcher);
  struct Case {
    t_object *object;
    long visible;
  };
  // The item matters where the patcher's own snapshots can be shown: for a patcher, or when there
  // is no object. For other objects it is hidden, while the restore item shows in each case.
  const Case cases[] = {{&o->ob, 0}, {patcher, 1}, {nullptr, 1}};
  for (const Case &k : cases) {
    t_object *s = freeSidebar(k.object);
    auto ask = [s](const char *c) {
      // The answer comes back as a pointer-sized value, so it is cast through intptr_t before it
      // is compared as a number.
      return (long)(intptr_t)object_method(s, gensym("toolbarcommandvisible"), gensym(c), (void *)1);
    };
    EXPECT_EQ(ask("sidebarpatchersnapshots"), k.visible);
    EXPECT_EQ(ask("snapshotwindowrestore"), 1);
  }
}

TEST_F(SnapshotSidebarTest, FollowsTheSelectionOfTheActiveWindow) {
  t_object *a = makeBox({"a1"}, 20, 20);
  t_object *b = makeBox({"b1", "b2"}, 20, 80);
  // A box and the object inside it are separate: tests select the box, and the sidebar shows its
  // object.
  ASSERT_NE(objectOf(a), nullptr);
  t_object *sidebar = dockedSidebar();
  ASSERT_NE(sidebar, nullptr);
  SnapshotListViewComponent *list = listComponent(sidebar);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(ui::pumpUntil([list] { return list->isShowing(); })) << "the sidebar shows in the drawer";
  // The component is returned through the pointer argument. If the holder supplies none, the
  // comparison of the two windows is skipped.
  juce::Component *docWindow = nullptr;
  object_method(static_cast<t_object *>(object_method(documentView(), gensym("getholder"))), gensym("getcomponent"),
                &docWindow);
  if (docWindow) EXPECT_EQ(list->getTopLevelComponent(), docWindow->getTopLevelComponent());
  // Whether the document can take snapshots is asked here and not assumed, so the cases expect
  // either the patcher or nothing.
  t_object *patcherOwn = object_getmethod_object(doc, gensym("cansnapshot")) ? doc : nullptr;
  struct Case {
    std::vector<t_object *> selected;
    bool showPatcher;
    t_object *expected;
  };
  // One selected box shows its object and two show nothing. With no box selected the patcher takes
  // its place, provided the setting allows it.
  const Case cases[] = {
      {{a}, true, &objectOf(a)->ob},
      {{a, b}, true, nullptr},
      {{b}, true, &objectOf(b)->ob},
      {{}, true, patcherOwn},
      {{}, false, nullptr},
  };
  for (const Case &k : cases) {
    // Set before the selection, so the sidebar already uses it when it works out its object.
    zel::patcherframe::snapshots_setshowpatchersnapshots(k.showPatcher);
    selectBoxes(k.selected);
    EXPECT_EQ(refobject(sidebar), k.expected) << k.selected.size() << " boxes";
    if (k.selected.size() == 1 && k.selected[0] == b) {
      ui::saveSnapshotIfAsked(*list->getTopLevelComponent(), "snapshot_drawer");
      if (const char *hold = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(hold));
    }
  }
  // A box whose object cannot take snapshots now.
  objectOf(b)->cansnapshot = 0;
  zel::patcherframe::snapshots_setshowpatchersnapshots(true);
  selectBoxes({b});
  EXPECT_EQ(refobject(sidebar), nullptr);
  objectOf(b)->cansnapshot = 1;
  selectBoxes({});
  // The sidebar's own toggle.
  zel::patcherframe::snapshots_setshowpatchersnapshots(false);
  EXPECT_EQ(run(sidebar, "sidebarpatchersnapshots"), KERR_NONE);
  EXPECT_TRUE(zel::patcherframe::snapshots_showpatchersnapshots());
  EXPECT_EQ(refobject(sidebar), patcherOwn);
}

TEST_F(SnapshotSidebarTest, MouseSelectionCountsOnRelease) {
  t_object *a = makeBox({"a1"}, 20, 20);
  ASSERT_NE(objectOf(a), nullptr);
  t_object *sidebar = dockedSidebar();
  listen(sidebar);
  // With the patcher's snapshots off, an empty selection shows no object. A null during the drag
  // therefore means the new selection was held back.
  zel::patcherframe::snapshots_setshowpatchersnapshots(false);
  selectBoxes({});
  heard.clear();
  // Between startdrag and enddrag a selection change is held back, so dragging over several boxes
  // does not rebuild the list for each of them.
  object_notify(documentView(), gensym("startdrag"), nullptr);
  selectBoxes({a});
  EXPECT_EQ(refobject(sidebar), nullptr) << "nothing while the mouse is down";
  EXPECT_EQ(heardCount("updateautosavesnapshotstate"), 0);
  object_notify(documentView(), gensym("enddrag"), nullptr);
  EXPECT_EQ(refobject(sidebar), &objectOf(a)->ob);
  EXPECT_EQ(heardCount("updateautosavesnapshotstate"), 1) << "once, on release";
}

TEST_F(SnapshotSidebarTest, OpenRenameSurvivesASelectionOfTheSameObject) {
  t_object *a = makeBox({"a1", "a2"}, 20, 20);
  t_object *b = makeBox({"b1"}, 20, 80);
  ASSERT_NE(objectOf(b), nullptr);
  t_object *sidebar = dockedSidebar();
  selectBoxes({a});
  ASSERT_EQ(refobject(sidebar), &objectOf(a)->ob);
  SnapshotListViewComponent *c = listComponent(sidebar);
  ASSERT_NE(c, nullptr);
  object_attr_setlong(listBox(sidebar), gensym("selectedsnapshot"), 0);
  object_attr_setlong(listBox(sidebar), gensym("rowtoedit"), 0);
  settle(20);
  ASSERT_EQ(c->getModel().renameRow(), 0);
  // Listening starts once the rename is open, so only what the repeated selection causes is
  // counted.
  listen(sidebar);
  log.clear();
  // Selecting the same object again, followed by a change notice, must leave the list untouched; a
  // rebuild would close the editor.
  selectBoxes({a});
  object_notify(objectOf(a), gensym("snapshotlistchanged"), nullptr);
  settle(20);
  EXPECT_EQ(c->getModel().renameRow(), 0) << "the rename stays open";
  EXPECT_EQ(heardCount("updateautosavesnapshotstate"), 0) << "the list is left as it is";
  // Row 0 exists in both objects, so an edit committed after the switch would rename "b1" in the
  // wrong object.
  selectBoxes({b});
  EXPECT_EQ(refobject(sidebar), &objectOf(b)->ob) << "another object takes over";
  EXPECT_TRUE(logged("setsnapshotname").empty()) << "the open rename is not given to the other object";
  EXPECT_EQ((*objectOf(b)->snaps)[0].name, "b1");
  EXPECT_EQ(c->getModel().renameRow(), -1) << "the rename went with the object";
  EXPECT_EQ(object_attr_getlong(listBox(sidebar), gensym("rowtoedit")), -1);
  log.clear();
  // Closing a rename that is already closed must have no effect.
  object_attr_setlong(listBox(sidebar), gensym("rowtoedit"), -1);
  EXPECT_EQ(c->getModel().renameRow(), -1);
}

TEST_F(SnapshotSidebarTest, UndoOnlyForSnapshotListSteps) {
  t_object *a = makeBox({"a1"}, 20, 20);
  ASSERT_NE(objectOf(a), nullptr);
  t_object *sidebar = dockedSidebar();
  selectBoxes({a});
  t_object *controller = jpatcher_get_controller(doc);
  ASSERT_NE(controller, nullptr);
  // A step of another kind: the box moved.
  jpatchercontroller_begintransaction_localized(controller, gensym("Move"));
  t_atom box;
  atom_setobj(&box, a);
  // The attribute is saved once with 0 before the change and once with 1 after it, inside the
  // transaction, so the step holds both the old and the new rectangle.
  jpatchercontroller_saveattr(controller, 0, 1, &box, gensym("patching_rect"));
  t_rect r{40, 40, 80, 22};
  jbox_set_patching_rect(a, &r);
  jpatchercontroller_saveattr(controller, 1, 1, &box, gensym("patching_rect"));
  jpatchercontroller_endtransaction(controller);
  ASSERT_TRUE(jpatchercontroller_canundo(controller));
  // The sidebar looks at the kind of the top step and not merely at whether there is one, so its
  // undo can't move a box by surprise.
  EXPECT_EQ(object_commandenabled(sidebar, gensym("undo")), 0) << "the patcher can undo, but not a snapshot step";
  EXPECT_EQ(object_commandenabled(sidebar, gensym("redo")), 0);

  // The autosave switch of an object with a snapshot list is such a step.
  objectOf(a)->answersList = true;
  object_method(sidebar, gensym("setautosavesnapshotstate"), (void *)1);
  EXPECT_EQ(objectOf(a)->autosavesnapshot, 1);
  EXPECT_EQ(jpatchercontroller_topundocategory(controller), gensym("snapshotlist"));
  EXPECT_EQ(object_commandenabled(sidebar, gensym("undo")), 1);
  EXPECT_EQ(run(sidebar, "undo"), KERR_NONE);
  EXPECT_EQ(objectOf(a)->autosavesnapshot, 0);
  // After the undo, the snapshot step lies on the redo side, so the sidebar offers it again.
  EXPECT_EQ(object_commandenabled(sidebar, gensym("redo")), 1);
}

TEST_F(SnapshotSidebarTest, MakesANewViewOnRequest) {
  SnapObject *o = makeObject({"a"});
  t_object *sidebar = freeSidebar(&o->ob);
  t_object *before = sidebarView(sidebar);
  ASSERT_NE(before, nullptr);
  // Listening must start before the request, while the old view still exists.
  listen(before);
  object_method(sidebar, gensym("makepatcherview"), (void *)0);
  settle(20);
  // Either notice proves that the old view went. Comparing the two pointers would not, as a new
  // view may be given the same address.
  EXPECT_GE(heardCount("free") + heardCount("willfree"), 1) << "the old view goes";
  t_object *after = sidebarView(sidebar);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(object_attr_getobj(after, gensym("owner")), sidebar);
  EXPECT_NE(listComponent(sidebar), nullptr) << "the list shows in the new view";
}

TEST_F(SnapshotSidebarTest, AutosaveState) {
  SnapObject *o = makeObject({"a"});
  t_object *sidebar = freeSidebar(&o->ob);
  // The state is returned as a pointer-sized number, hence the cast.
  auto get = [sidebar] { return (long)(intptr_t)object_method(sidebar, gensym("getautosavesnapshotstate")); };
  EXPECT_EQ(get(), 0);
  object_method(sidebar, gensym("setautosavesnapshotstate"), (void *)1);
  EXPECT_EQ(o->autosavesnapshot, 1);
  EXPECT_EQ(get(), 1);

  // An object without the attribute reads as off and gets nothing else.
  auto *plain = static_cast<t_object *>(object_alloc(plainSnapshotClass()));
  plainObjects.push_back(plain);
  t_object *other = freeSidebar(plain);
  // Setting the state on an object without the attribute is ignored: it still reads as 0, and no
  // attribute is added to the object.
  object_method(other, gensym("setautosavesnapshotstate"), (void *)1);
  EXPECT_EQ((long)(intptr_t)object_method(other, gensym("getautosavesnapshotstate")), 0);
  EXPECT_EQ(object_attr_get(plain, gensym("autosave")), nullptr);
}

}  // namespace
}  // namespace zel::test::snapshots
