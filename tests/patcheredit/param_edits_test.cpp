// The snapshot, parameter-bank and mapping edits of the controller: each a
// step of the undo history with its name and category, what undo and redo
// restore, the refusals that record nothing, replays that record nothing,
// and the service table that brings the parameter code to these edits.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/zelapp_jpatchercontroller.h"
#include "kernel/core/interfaces.h"
#include "parameters/mapping/parameter_map.h"
#include "parameters/param_banks_internal.h"
#include "tests/patcheredit/param_edits_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/dictobj.h"
#include "zel/interface.h"
#include "zel/jpatcher_document.h"
#include "zel/localize.h"
#include "zel/path.h"
#include "zel/service_tables.h"

namespace {

using zel::test::EditTest;

// The bool exists for its initialiser, which registers the environment before main starts the
// tests. GoogleTest takes ownership of the pointer, so nothing here deletes it.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

// The caller owns the result and either hands it to keep() or frees it. A parse error is reported
// with the parser's text but does not stop the test.
t_dictionary *json(const std::string &text) {
  t_dictionary *d = nullptr;
  char err[256] = {0};
  EXPECT_EQ(dictobj_dictionaryfromstring(&d, text.c_str(), 1, err), 0) << err;
  return d;
}

// Fixture for two kinds of patcher: snapPatcher has a box whose object keeps a snapshot list,
// paramPatcher has parameter boxes and their hub. listText and banks turn the model into one
// string, so that a test can compare the whole state before an edit, after it, and after undo and
// redo.
class ParamEdits : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // A function-local static, so the mapping code is initialised once for the process although
    // SetUp runs for each test.
    static const bool mapping = [] {
      parameter_map_init();
      return true;
    }();
    (void)mapping;
    zel::test::edParamClass();
    zel::test::edSnapClass();
  }
  void TearDown() override {
    // Kept dictionaries are freed after the test body and before the base fixture takes its own
    // things down, so a pointer from keep() is good throughout the body.
    for (t_dictionary *d : dicts_) freeobject(reinterpret_cast<t_object *>(d));
    EditTest::TearDown();
  }
  // Passes ownership to the fixture and returns the same pointer, so a call can be wrapped around
  // an argument. A kept dictionary must not be freed by the test as well; emptying it is fine.
  t_dictionary *keep(t_dictionary *d) {
    dicts_.push_back(d);
    return d;
  }

  // ---- snapshots
  t_object *snapPatcher() {
    // The id "snap" is what owner() looks up. The box "plain" has an object without a snapshot
    // list, for the refusals.
    return patcherOf({box("newobj", "edsnap", "snap", R"(,"patching_rect":[10,10,50,20])"), cell("plain", 100, 10)});
  }
  // Looked up afresh on each call, so a test that deletes the box and makes it again reaches the
  // new object and not the old pointer.
  static t_object *owner(t_object *p) { return jbox_get_object(boxOf(p, "snap")); }
  static t_object *listOf(t_object *p) {
    return static_cast<t_object *>(object_method(owner(p), gensym("snapshotlist")));
  }
  // A container as the list keeps it: its id and a snapshot with a name.
  t_dictionary *container(const char *id, const char *name) {
    // container("c", "C") gives {"ID":"c","snapshot":{"name":"C","embed":1}}. The words are pasted
    // in without escaping, so they must hold no quotes or backslashes.
    return keep(json(std::string(R"({"ID":")") + id + R"(","snapshot":{"name":")" + name + R"(","embed":1}})"));
  }
  // The list as "id:name" words in order.
  static std::string listText(t_object *p) {
    t_object *list = listOf(p);
    std::string out;
    // There is no count to loop to: the walk goes on until an index yields no id or an empty one.
    for (t_ptr_int i = 0;; ++i) {
      auto *id = static_cast<t_symbol *>(object_method(list, gensym("getcontainerid"), (void *)i));
      if (!id || !id->s_name[0]) break;
      auto *c = static_cast<t_dictionary *>(object_method(list, gensym("getcontainerbyid"), id));
      t_object *snap = nullptr;
      // Stays "?" when the container or its name cannot be found, so a damaged entry shows up in
      // the text as "c:?" and does not vanish from it.
      t_symbol *name = gensym("?");
      if (c && dictionary_getdictionary(c, gensym("snapshot"), &snap) == 0)
        dictionary_getsym(reinterpret_cast<t_dictionary *>(snap), gensym("name"), &name);
      out += (out.empty() ? "" : " ") + std::string(id->s_name) + ":" + name->s_name;
    }
    return out;
  }
  // Appends to the list directly and not through the controller, so the starting content leaves no
  // undo step and a test can expect a count of exactly 1 after its own edit.
  void fill(t_object *p, const std::vector<std::pair<const char *, const char *>> &entries) {
    for (const auto &e : entries)
      object_method(listOf(p), gensym("appendcontainer"), container(e.first, e.second), (void *)0);
  }

  // ---- parameters, banks and mappings
  t_object *paramPatcher(const std::vector<std::string> &names) {
    // The boxes get the ids p1, p2 and so on in the order of the names, at x = 10, 70, 130. Tests
    // use these ids to name the box an edit comes from.
    std::vector<std::string> boxes;
    for (size_t i = 0; i < names.size(); ++i)
      boxes.push_back(zel::test::edParamBox("p" + std::to_string(i + 1), names[i], 10 + 60.0 * (double)i));
    t_object *p = patcherOf(boxes);
    loadbang_dequeue();
    // The hub is brought up to date before the mappings are set up and before a test reads its
    // banks; gather comes before swap. A patcher for which no hub is found skips this.
    if (t_object *hub = parameter_get_hub_for_patcher(p, 0)) {
      object_method(hub, gensym("gather"), (void *)0);
      object_method(hub, gensym("swap"));
    }
    parameter_map_initpatcher(p);
    return p;
  }
  // Null when the patcher has no hub. Asking does not make one, which the test of the hubless
  // patcher relies on.
  static t_object *hubOf(t_object *p) { return parameter_get_hub_for_patcher(p, 0); }
  // Writes each bank as its name and eight slots, joined by "; ". A bank named one that holds just
  // cutoff reads "one: cutoff - - - - - - -", where "-" is a free slot; a bank without a name
  // reads "~".
  static std::string banks(t_object *p) {
    t_object *hub = hubOf(p);
    std::string out;
    const t_atom_long n = zel::parameters::param_banks_getbankcount(hub);
    for (t_atom_long i = 0; i < n; ++i) {
      t_atom names[8];
      zel::parameters::param_banks_getbankparamnames(hub, i, 8, names);
      t_symbol *name = zel::parameters::param_banks_getbankname(hub, i);
      out += (out.empty() ? "" : "; ") + std::string(name && name->s_name[0] ? name->s_name : "~") + ":";
      for (const t_atom &a : names) out += std::string(" ") + atom_getsym(&a)->s_name;
    }
    return out;
  }
  // Keeps the order, since the position in the vector is the slot in the bank. A "-" among the
  // names leaves that slot free.
  static std::vector<t_atom> syms(const std::vector<const char *> &names) {
    std::vector<t_atom> out(names.size());
    for (size_t i = 0; i < names.size(); ++i) atom_setsym(&out[i], gensym(names[i]));
    return out;
  }
  // The defaults give the range 0 to 127. Each call makes a new dictionary, so two calls with the
  // same words are equal in content but not in address. A text cut short by the buffer would no
  // longer parse and would fail in json().
  t_dictionary *mappingDict(const char *type, const char *src, const char *dst, double min = 0, double max = 127) {
    char text[512];
    std::snprintf(text, sizeof text, R"({"srctype":"%s","srcname":"%s","dstname":"%s","min":%g,"max":%g})", type,
                  src, dst, min, max);
    return keep(json(text));
  }
  // The edits take their dictionaries as plain objects; a dictionary starts with an object header,
  // so the pointer can be passed as it is.
  static t_object *obj(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }

  // Collects what the parameter code posts, for the test that checks the texts of refusals.
  zel::test::ParamForwardingConsole params_;
  std::vector<t_dictionary *> dicts_;
};

// ---- snapshots

TEST_F(ParamEdits, EachSnapshotEditIsOneStepThatUndoAndRedoFollow) {
  struct Case {
    const char *what;
    std::function<void(t_object *, t_object *)> edit;
    const char *after;
    const char *name;
  };
  // Each edit starts from "a:A b:B". Index 9 is past the end and simply puts the new snapshot
  // last. Delete, move and rename share the step name "deletesnapshot", so the name alone does not
  // tell which of them is on top.
  const Case cases[] = {
      {"add at 1",
       [this](t_object *c, t_object *o) { jpatchercontroller_addsnapshot(c, o, obj(container("c", "C")), 1); },
       "a:A c:C b:B", "snapshot"},
      {"add past the end",
       [this](t_object *c, t_object *o) { jpatchercontroller_addsnapshot(c, o, obj(container("c", "C")), 9); },
       "a:A b:B c:C", "snapshot"},
      {"replace",
       [this](t_object *c, t_object *o) {
         jpatchercontroller_replacesnapshot(c, o, gensym("b"), obj(container("n", "N")));
       },
       "a:A n:N", "snapshot"},
      {"replace a missing id",
       [this](t_object *c, t_object *o) {
         // No entry has the id zz, so there is nothing to replace; the container is added at the
         // end and the edit still counts as a step.
         jpatchercontroller_replacesnapshot(c, o, gensym("zz"), obj(container("n", "N")));
       },
       "a:A b:B n:N", "snapshot"},
      {"delete", [](t_object *c, t_object *o) { jpatchercontroller_deletesnapshot(c, o, gensym("a"), 0); },
       "b:B", "deletesnapshot"},
      {"move", [](t_object *c, t_object *o) { jpatchercontroller_movesnapshot(c, o, gensym("a"), 1); },
       "b:B a:A", "deletesnapshot"},
      {"rename",
       [](t_object *c, t_object *o) {
         // The edit is given the old name, A, as well as the new one, Z.
         jpatchercontroller_namesnapshot(c, o, gensym("a"), gensym("A"), gensym("Z"));
       },
       "a:Z b:B", "deletesnapshot"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // A new patcher for each case, so its undo history starts empty and the count of 1 below
    // belongs to this edit alone.
    t_object *p = snapPatcher();
    fill(p, {{"a", "A"}, {"b", "B"}});
    k.edit(ctl(p), owner(p));
    EXPECT_EQ(listText(p), k.after);
    // Fatal on purpose: without a step on the stack, the checks of its name and the undo below
    // would mean nothing.
    ASSERT_EQ(undoCount(p), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), k.name);
    EXPECT_EQ(jpatchercontroller_topundocategory(ctl(p)), gensym("snapshotlist"));
    jpatchercontroller_undo(ctl(p));
    EXPECT_EQ(listText(p), "a:A b:B");
    jpatchercontroller_redo(ctl(p));
    EXPECT_EQ(listText(p), k.after);
    // Redo moves the step back to the undo stack and does not record a second one: again one step
    // to undo and none to redo.
    EXPECT_EQ(undoCount(p), 1);
    EXPECT_EQ(redoCount(p), 0);
  }
}

TEST_F(ParamEdits, TheUndoItemShowsTheLocalisedNameOfARename) {
  // Gives the key "deletesnapshot" a label. The step is opened under the key, and the name read
  // back from the history is the label.
  t_dictionary *entry = json(R"({"class":"transactions","elements":[{"id":"deletesnapshot","label":"Change Snapshots"}]})");
  localize_class_fromdictionary(entry);
  freeobject(obj(entry));
  t_object *p = snapPatcher();
  fill(p, {{"a", "A"}});
  jpatchercontroller_namesnapshot(ctl(p), owner(p), gensym("a"), gensym("A"), gensym("B"));
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "Change Snapshots");
  // Loads an empty class over the labels, because the other tests compare step names with the bare
  // keys, such as "deletesnapshot", and would fail on "Change Snapshots".
  t_dictionary *none = json(R"({"class":"transactions","elements":[]})");
  localize_class_fromdictionary(none);
  freeobject(obj(none));
}

// Every step name these edits open is in the program's element file.
TEST_F(ParamEdits, TheInstalledFileNamesTheseSteps) {
  // The path starts from the fixtures folder, goes two levels up and then down to the interface
  // files, so this reads the file the program itself uses and not a copy made for the tests.
  const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  // Turns the folder into the path id that the loader below needs along with the bare file name.
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  ASSERT_EQ(localize_interface_fromjsonfile("zelelements.json", id), 0);
  for (const char *key : {"snapshot", "deletesnapshot", "autosavesnapshot", "parameterbanks_newbank",
                          "parameterbanks_editbank", "mapping_state", "mapping_update", "mapping_delete",
                          "mapping_create", "mapping_create_wrapper", "mapping_update_wrapper",
                          "mapping_delete_wrapper"}) {
    SCOPED_TRACE(key);
    const char *text = nullptr;
    // Zero means the key was found. The label's wording is left unchecked, so it can be changed
    // without touching this test; removing or renaming a key fails it.
    EXPECT_EQ(localize_lookupstring(gensym("transactions"), gensym(key), &text), 0);
  }
  // Empties the class again, since the labels just loaded would otherwise stand in for the keys
  // that other tests expect.
  t_dictionary *none = json(R"({"class":"transactions","elements":[]})");
  localize_class_fromdictionary(none);
  freeobject(obj(none));
}

TEST_F(ParamEdits, AutosaveIsAnAttributeEditOfTheObject) {
  t_object *p = snapPatcher();
  jpatchercontroller_autosavesnapshot(ctl(p), owner(p), 1);
  EXPECT_EQ(object_attr_getlong(owner(p), gensym("autosavesnapshot")), 1);
  ASSERT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "autosavesnapshot");
  EXPECT_EQ(jpatchercontroller_topundocategory(ctl(p)), gensym("snapshotlist"));
  // Both states are recorded as attribute invocations.
  auto *command = static_cast<zel::patcheredit::Command *>(linklist_getindex(mgr(p)->undostack, 0));
  // The assertion on the count above leaves one step on the stack, so index 0 is the autosave
  // edit. Its undo and redo lists are read directly to see which message each would send.
  auto *undo = reinterpret_cast<zel::patcheredit::Invocation *>(linklist_getindex(command->undo_invocations, 0));
  auto *redo = reinterpret_cast<zel::patcheredit::Invocation *>(linklist_getindex(command->do_invocations, 0));
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  EXPECT_EQ(undo->message, gensym("setattr"));
  EXPECT_EQ(redo->message, gensym("setattr"));
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(object_attr_getlong(owner(p), gensym("autosavesnapshot")), 0);
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(object_attr_getlong(owner(p), gensym("autosavesnapshot")), 1);
}

// Both ways in are tried: the functions, which take the object itself, and the message form, which
// takes a moniker for it. None may change the history or leave a transaction open.
TEST_F(ParamEdits, AnObjectWithoutASnapshotListChangesNothing) {
  t_object *p = snapPatcher();
  t_object *plain = boxOf(p, "plain");
  jpatchercontroller_addsnapshot(ctl(p), plain, obj(container("c", "C")), 0);
  jpatchercontroller_deletesnapshot(ctl(p), plain, gensym("c"), 0);
  jpatchercontroller_autosavesnapshot(ctl(p), plain, 1);
  // The moniker belongs to this test and is freed below, once the message form has used it.
  t_object *m = jpatcher_monikerforobject(p, plain);
  t_atom a[3];
  // The arguments in the order the message takes them: the moniker of the object, the container,
  // and the index.
  atom_setobj(a, m);
  atom_setobj(a + 1, container("c", "C"));
  atom_setlong(a + 2, 0);
  ASSERT_NE(zgetfn(ctl(p), gensym("addsnapshot")), nullptr);
  // The message form returns 0 here as well, so its result does not tell whether a snapshot was
  // added; the undo count does.
  EXPECT_EQ(jpatchercontroller_addsnapshot_imp(ctl(p), gensym("addsnapshot"), 3, a), 0);
  freeobject(m);
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
}

// An add the list did not take (a container without an id) leaves no step.
TEST_F(ParamEdits, AnAddWithoutAnIdRecordsNothing) {
  t_object *p = snapPatcher();
  // The container has a snapshot but no "ID".
  jpatchercontroller_addsnapshot(ctl(p), owner(p), obj(keep(json(R"({"snapshot":{"name":"X"}})"))), 0);
  EXPECT_EQ(undoCount(p), 0);
  // An edit that comes to nothing must still close what it opened; a transaction left open would
  // take in the edits that follow it.
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
}

// The step names the object by its box; a box made again under the same
// id has a list of its own, where the snapshot is not: undo does nothing.
TEST_F(ParamEdits, UndoAfterTheObjectWasReplacedFindsItAgainOrDoesNothing) {
  t_object *p = snapPatcher();
  fill(p, {{"a", "A"}});
  jpatchercontroller_addsnapshot(ctl(p), owner(p), obj(container("c", "C")), 1);
  ASSERT_EQ(listText(p), "a:A c:C");
  // Deleting the box takes its object and list along, while the step that added c stays in the
  // history.
  jpatcher_deleteobj(p, boxOf(p, "snap"));
  ASSERT_EQ(boxOf(p, "snap"), nullptr);
  t_dictionary *d = json(box("newobj", "edsnap", "snap", R"(,"patching_rect":[10,10,50,20])"));
  ASSERT_NE(newobject_fromdictionary(p, d), nullptr);
  freeobject(obj(d));
  EXPECT_EQ(listText(p), "");
  // The step now resolves to the new object, whose list is empty, so there is no c to take out and
  // nothing changes.
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(listText(p), "");
  // The redo works on the new list: c was added at index 1, but in an empty list it lands first,
  // and a does not come back because the step knows nothing of it.
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(listText(p), "c:C");
}

// The log's dictionary form of a step: a patcher reopened from its file
// redoes the step from what the log kept (moniker, id and container).
TEST_F(ParamEdits, ASnapshotStepSurvivesTheLogsDictionaryForm) {
  t_object *p = snapPatcher();
  fill(p, {{"a", "A"}, {"b", "B"}});
  jpatchercontroller_addsnapshot(ctl(p), owner(p), obj(container("c", "C")), 1);
  // Undone before saving, so that the step is in the redo half of the log and q can perform it
  // from the saved form alone.
  jpatchercontroller_undo(ctl(p));
  t_dictionary *saved = keep(dictionary_new());
  ASSERT_EQ(undomanager_appendtodictionary(&mgr(p)->ob, saved, 1), 0);
  // The second patcher uses the same box ids, which lets a moniker saved from p find the matching
  // box in q.
  t_object *q = snapPatcher();
  fill(q, {{"a", "A"}, {"b", "B"}});
  ASSERT_EQ(undomanager_fromdictionary(&mgr(q)->ob, saved), 0);
  ASSERT_EQ(redoCount(q), 1);
  jpatchercontroller_redo(ctl(q));
  EXPECT_EQ(listText(q), "a:A c:C b:B");
  // The restored step also has to carry its undo, not just the redo it was saved for.
  jpatchercontroller_undo(ctl(q));
  EXPECT_EQ(listText(q), "a:A b:B");
}

// ---- banks

TEST_F(ParamEdits, ANewBankAtTheEndIsDeletedAgainWhereItWent) {
  t_object *p = paramPatcher({"cutoff", "reso"});
  ASSERT_NE(hubOf(p), nullptr);
  // The hub starts with the bank its parameters' indexes make.
  const std::string base = banks(p) + "; ";
  std::vector<t_atom> first = syms({"cutoff"});
  // An index of -1 asks for the end. The step has to remember the place the bank really got, since
  // -1 would not name a bank to delete on undo.
  ASSERT_EQ(jpatchercontroller_parameterbanks_newbank(ctl(p), boxOf(p, "p1"), -1, gensym("one"), 1, first.data()), 0);
  std::vector<t_atom> second = syms({"reso", "cutoff"});
  ASSERT_EQ(jpatchercontroller_parameterbanks_newbank(ctl(p), boxOf(p, "p1"), -1, gensym("two"), 2, second.data()), 0);
  EXPECT_EQ(banks(p), base + "one: cutoff - - - - - - -; two: reso cutoff - - - - - -");
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "parameterbanks_newbank");
  EXPECT_EQ(jpatchercontroller_topundocategory(ctl(p)), gensym(""));
  // One undo takes out "two" and leaves "one", although both were added with the index -1.
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(banks(p), base + "one: cutoff - - - - - - -");
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(banks(p), base + "one: cutoff - - - - - - -; two: reso cutoff - - - - - -");
}

TEST_F(ParamEdits, ADeletedBankComesBackWithItsNameAndParameters) {
  t_object *p = paramPatcher({"cutoff", "reso", "gain"});
  const std::string base = banks(p) + "; ";
  // The second list has "-" in its middle, so the test also shows that a free slot between two
  // parameters survives delete and undo: gain stays in slot 1 and cutoff in slot 3.
  std::vector<t_atom> a = syms({"cutoff", "reso"}), b = syms({"gain", "-", "cutoff"});
  ASSERT_EQ(jpatchercontroller_parameterbanks_newbank(ctl(p), nullptr, -1, gensym("one"), 2, a.data()), 0);
  ASSERT_EQ(jpatchercontroller_parameterbanks_newbank(ctl(p), nullptr, -1, gensym("two"), 3, b.data()), 0);
  const std::string before = banks(p);
  ASSERT_EQ(before, base + "one: cutoff reso - - - - - -; two: gain - cutoff - - - - -");
  // Index 0 is the bank the hub started with, so index 1 is "one". Deleting from the middle, and
  // not from the end, lets the undo show that the bank returns to its old place.
  ASSERT_EQ(jpatchercontroller_parameterbanks_deletebank(ctl(p), boxOf(p, "p2"), 1), 0);
  EXPECT_EQ(banks(p), base + "two: gain - cutoff - - - - -");
  // Deleting a bank is recorded under the same step name as making one.
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "parameterbanks_newbank");
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(banks(p), before);
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(banks(p), base + "two: gain - cutoff - - - - -");
}

TEST_F(ParamEdits, AnEditedBankGetsItsOldNameAndParametersBack) {
  t_object *p = paramPatcher({"cutoff", "reso"});
  const std::string base = banks(p) + "; ";
  std::vector<t_atom> a = syms({"cutoff"});
  ASSERT_EQ(jpatchercontroller_parameterbanks_newbank(ctl(p), nullptr, -1, gensym("one"), 1, a.data()), 0);
  std::vector<t_atom> b = syms({"reso", "cutoff"});
  // Both the name and the parameters change, so the undo has to bring back the two of them:
  // "renamed: reso cutoff" turns into "one: cutoff" again.
  ASSERT_EQ(jpatchercontroller_parameterbanks_editbank(ctl(p), nullptr, 1, gensym("renamed"), 2, b.data()), 0);
  EXPECT_EQ(banks(p), base + "renamed: reso cutoff - - - - - -");
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "parameterbanks_editbank");
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(banks(p), base + "one: cutoff - - - - - - -");
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(banks(p), base + "renamed: reso cutoff - - - - - -");
}

TEST_F(ParamEdits, BadParameterCountsAreRefusedWithTheirTexts) {
  t_object *p = paramPatcher({"cutoff"});
  const std::string base = banks(p);
  // 17 atoms cover the largest count tried below. They are valid names, so the count is the sole
  // ground for a refusal.
  std::vector<t_atom> many(17);
  for (t_atom &a : many) atom_setsym(&a, gensym("cutoff"));
  // The limits differ: a new bank takes up to 8 parameters, an edited one up to 16. The cases lie
  // just past each limit, at 9 and 17, and below zero.
  const struct {
    const char *what;
    std::function<long()> call;
    std::string text;
  } cases[] = {
      {"new, 9", [&] { return jpatchercontroller_parameterbanks_newbank(ctl(p), nullptr, -1, gensym("b"), 9, many.data()); },
       "new bank: bad number of parameter arguments (9 provided, should be between 0 and 8"},
      {"new, -1", [&] { return jpatchercontroller_parameterbanks_newbank(ctl(p), nullptr, -1, gensym("b"), -1, many.data()); },
       "new bank: bad number of parameter arguments (-1 provided, should be between 0 and 8"},
      {"edit, 17", [&] { return jpatchercontroller_parameterbanks_editbank(ctl(p), nullptr, 0, gensym("b"), 17, many.data()); },
       "edit bank: bad number of parameter arguments (17 provided, should be between 0 and 16"},
      {"edit, -3", [&] { return jpatchercontroller_parameterbanks_editbank(ctl(p), nullptr, 0, gensym("b"), -3, many.data()); },
       "edit bank: bad number of parameter arguments (-3 provided, should be between 0 and 16"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // Drops earlier lines, so that a text left by the case before cannot satisfy this one.
    params_.take();
    EXPECT_EQ(k.call(), -1);
    bool heard = false;
    // Looks for the exact text among the lines posted; other lines beside it do not matter.
    for (const auto &line : params_.take()) heard = heard || line.text == k.text;
    EXPECT_TRUE(heard);
  }
  // Checked once after all four cases: no refused call may have changed a bank or left a step.
  EXPECT_EQ(banks(p), base);
  EXPECT_EQ(undoCount(p), 0);
}

TEST_F(ParamEdits, WithoutAHubOrWithARefusedChangeNothingIsRecorded) {
  t_object *p = patcherOf({cell("c", 10, 10)});
  // A patcher without parameters has no hub. The test depends on this, so it is asserted before
  // the calls are judged.
  ASSERT_EQ(hubOf(p), nullptr);
  EXPECT_EQ(jpatchercontroller_parameterbanks_newbank(ctl(p), nullptr, -1, gensym("b"), 0, nullptr), -1);
  EXPECT_EQ(jpatchercontroller_parameterbanks_deletebank(ctl(p), nullptr, 0), -1);
  EXPECT_EQ(jpatchercontroller_parameterbanks_editbank(ctl(p), nullptr, 0, gensym("b"), 0, nullptr), -1);
  EXPECT_EQ(undoCount(p), 0);
  // The refused calls have not made a hub on the way either.
  EXPECT_EQ(hubOf(p), nullptr);
  // A bank that is not there cannot be deleted.
  t_object *q = paramPatcher({"cutoff"});
  EXPECT_EQ(jpatchercontroller_parameterbanks_deletebank(ctl(q), nullptr, 3), -1);
  EXPECT_EQ(undoCount(q), 0);
  // Here a hub exists and the refusal comes from the bank index, so this checks the other way out
  // of the edit: it too leaves no transaction open.
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(q)), 0);
}

// ---- mappings

TEST_F(ParamEdits, AMappingTheParameterCodeMadeIsRecordedOnce) {
  t_object *p = paramPatcher({"cutoff"});
  t_dictionary *d = mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff");
  // Makes the mapping straight in the parameter code, without the controller, so nothing is
  // recorded yet.
  ASSERT_EQ(parameter_map_docreate_direct(p, d), 0);
  // With a last argument of 0 the edit just records a mapping that is already there; with 1, as in
  // later tests, it also performs the change. The count of 1 that follows shows that the mapping
  // was not made a second time.
  ASSERT_EQ(jpatchercontroller_mapping_create(ctl(p), obj(d), 0), 0);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "mapping_create");
  EXPECT_EQ(jpatchercontroller_topundocategory(ctl(p)), gensym("parameter_map"));
  // The step holds a copy: the caller's dictionary may go.
  dictionary_clear(d);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 0);
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 1);
  EXPECT_NE(parameter_map_ismapped(p, gensym("midi"), gensym("cutoff")), 0);
}

TEST_F(ParamEdits, DeleteAndUpdatePerformAndUndo) {
  t_object *p = paramPatcher({"cutoff", "reso"});
  ASSERT_EQ(parameter_map_docreate_direct(p, mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff")), 0);
  // The dictionary passed is a new one with the same content as the one that made the mapping, so
  // the mapping is found by what the dictionary says and not by its address.
  ASSERT_EQ(jpatchercontroller_mapping_delete(ctl(p), obj(mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff")), 1), 0);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 0);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "mapping_delete");
  jpatchercontroller_undo(ctl(p));
  EXPECT_NE(parameter_map_ismapped(p, gensym("midi"), gensym("cutoff")), 0);

  // The old state comes first and the new one second; the undo goes back to the first. The two
  // differ in their range alone, 0 to 127 against 20 to 80.
  t_dictionary *a = mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  t_dictionary *b = mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff", 20, 80);
  ASSERT_EQ(jpatchercontroller_mapping_update(ctl(p), obj(a), obj(b)), 0);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "mapping_update");
  // Reads the upper limit from the saved form of the mappings, by way of parameter_map, midi,
  // cutoff and max. If a level is missing the result is -1, which matches neither 80 nor 127, so a
  // lost mapping fails the test.
  auto maxOf = [&] {
    t_dictionary *all = keep(dictionary_new());
    parameter_map_appendtodictionary(p, all);
    t_object *m = nullptr, *midi = nullptr, *cutoff = nullptr;
    dictionary_getdictionary(all, gensym("parameter_map"), &m);
    if (m) dictionary_getdictionary(reinterpret_cast<t_dictionary *>(m), gensym("midi"), &midi);
    if (midi) dictionary_getdictionary(reinterpret_cast<t_dictionary *>(midi), gensym("cutoff"), &cutoff);
    double v = -1;
    if (cutoff) dictionary_getfloat(reinterpret_cast<t_dictionary *>(cutoff), gensym("max"), &v);
    return v;
  };
  EXPECT_EQ(maxOf(), 80);
  // Takes back the update alone; the mapping itself stays, with its upper limit at 127 again.
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(maxOf(), 127);
}

TEST_F(ParamEdits, AStateEditRecordsTheMappingsBefore) {
  t_object *p = paramPatcher({"cutoff", "reso"});
  ASSERT_EQ(parameter_map_docreate_direct(p, mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff")), 0);
  // The new state names a key mapping for reso and leaves out the midi mapping of cutoff.
  t_dictionary *next = keep(json(
      R"({"parameter_map":{"key":{"reso":{"srcname":"97.char.key","min":0.0,"max":1.0}}}})"));
  // A state edit replaces the whole table and does not merge into it: the midi mapping goes
  // because the new state lacks it.
  ASSERT_EQ(jpatchercontroller_mapping_state(ctl(p), obj(next)), 0);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 0);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("key")), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "mapping_state");
  EXPECT_EQ(jpatchercontroller_topundocategory(ctl(p)), gensym("parameter_map"));
  // The undo holds a dictionary of its own, not the caller's.
  auto *command = static_cast<zel::patcheredit::Command *>(linklist_getindex(mgr(p)->undostack, 0));
  auto *undo = reinterpret_cast<zel::patcheredit::Invocation *>(linklist_getindex(command->undo_invocations, 0));
  ASSERT_NE(undo, nullptr);
  // The one argument is the state to return to. The count is asserted first because the next line
  // reads that argument.
  ASSERT_EQ(undo->argcount, 1);
  EXPECT_NE(atom_getobj(undo->arguments), obj(next));
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 1);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("key")), 0);
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("key")), 1);
}

// From an empty table the undo empties the table again.
TEST_F(ParamEdits, AStateEditFromNoMappingsUndoesToNone) {
  t_object *p = paramPatcher({"cutoff"});
  // Built in the saved form of the mappings, by source type and then by parameter name, unlike the
  // flat form that mappingDict makes for a single mapping.
  t_dictionary *next = keep(json(
      R"({"parameter_map":{"midi":{"cutoff":{"srcname":"7.ctrl.0.chan.midi","min":0.0,"max":127.0}}}})"));
  ASSERT_EQ(jpatchercontroller_mapping_state(ctl(p), obj(next)), 0);
  ASSERT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 1);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 0);
}

TEST_F(ParamEdits, MissingDictionariesAreRefused) {
  t_object *p = paramPatcher({"cutoff"});
  t_dictionary *d = mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff");
  // The message forms are called directly, since they are what has to check a list of atoms from
  // outside; the functions below take pointers and are tried with null.
  const struct {
    const char *message;
    long (*form)(t_object *, t_symbol *, long, t_atom *);
  } forms[] = {{"mapping_state", jpatchercontroller_mapping_state_imp},
               {"mapping_update", jpatchercontroller_mapping_update_imp},
               {"mapping_delete", jpatchercontroller_mapping_delete_imp},
               {"mapping_create", jpatchercontroller_mapping_create_imp}};
  for (const auto &f : forms) {
    SCOPED_TRACE(f.message);
    // No arguments at all: the null array must not be read.
    EXPECT_EQ(f.form(ctl(p), gensym(f.message), 0, nullptr), -1);
    // Two atoms are enough in number even for an update, so it is their types, a number and a
    // symbol, that must lead to the refusal.
    t_atom words[2];
    atom_setlong(&words[0], 7);
    atom_setsym(&words[1], gensym("foo"));
    EXPECT_EQ(f.form(ctl(p), gensym(f.message), 2, words), -1);
  }
  // Update needs its second dictionary.
  t_atom one;
  atom_setobj(&one, obj(d));
  EXPECT_EQ(jpatchercontroller_mapping_update_imp(ctl(p), gensym("mapping_update"), 1, &one), -1);
  // The update needs both states, one to perform and one to undo to, so a null in either place is
  // refused.
  EXPECT_EQ(jpatchercontroller_mapping_update(ctl(p), obj(d), nullptr), -1);
  EXPECT_EQ(jpatchercontroller_mapping_update(ctl(p), nullptr, obj(d)), -1);
  EXPECT_EQ(jpatchercontroller_mapping_delete(ctl(p), nullptr, 1), -1);
  EXPECT_EQ(jpatchercontroller_mapping_create(ctl(p), nullptr, 0), -1);
  EXPECT_EQ(jpatchercontroller_mapping_state(ctl(p), nullptr), -1);
  // Neither the history nor the table has changed after all the refusals, although d itself
  // describes a valid mapping.
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 0);
}

// ---- replay

// Undo and redo send the recorded messages again; while they run, every
// edit here changes the model only.
TEST_F(ParamEdits, EditsReplayedDuringUndoRecordNothing) {
  t_object *p = snapPatcher();
  t_object *q = paramPatcher({"cutoff"});
  fill(p, {{"a", "A"}});
  const std::string base = banks(q) + "; ";
  t_dictionary *d = mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff");
  struct Case {
    const char *what;
    std::function<void()> edit;
    t_object *patcher;
  };
  // One edit from each family. Each runs twice, once as if during an undo and once as if during a
  // redo, so it must be repeatable on the same model.
  const Case cases[] = {
      {"snapshot", [&] { jpatchercontroller_movesnapshot(ctl(p), owner(p), gensym("a"), 0); }, p},
      {"bank", [&] { jpatchercontroller_parameterbanks_newbank(ctl(q), nullptr, -1, gensym("r"), 0, nullptr); }, q},
      {"mapping", [&] { jpatchercontroller_mapping_create(ctl(q), obj(d), 1); }, q},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    auto *m = mgr(k.patcher);
    const long before = undoCount(k.patcher);
    // The counter is raised by hand to put the manager in the state it has during an undo, with no
    // recorded step needed. It has to be lowered again before the next phase, or the two states
    // would overlap.
    ++m->undoing;
    k.edit();
    // Checked while the counter is still up: a replayed edit must not open a transaction of its
    // own.
    EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(k.patcher)), 0);
    --m->undoing;
    ++m->redoing;
    k.edit();
    EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(k.patcher)), 0);
    --m->redoing;
    EXPECT_EQ(undoCount(k.patcher), before);
    EXPECT_EQ(redoCount(k.patcher), 0);
  }
  // The replayed changes happened.
  EXPECT_EQ(banks(q), base + "r: - - - - - - - -; r: - - - - - - - -");
  // The mapping was made twice but counts once, as both creations name the same source and
  // parameter. Banks have no such identity, so r was added twice.
  EXPECT_EQ(parameter_map_mapcount_forsource(q, gensym("midi")), 1);
}

// ---- the service table

// Each operation of the table reaches its edit: the kernel's stubs, through
// the application's table, leave the step the edit records.
TEST_F(ParamEdits, EveryOperationOfTheServiceTableReachesItsEdit) {
  // The table is a local object and the kernel keeps a pointer to it, so it must be taken out
  // again before the test returns.
  zelapp_jpatchercontroller table;
  set_jpatchercontroller_interface(&table);
  t_object *p = snapPatcher();
  t_object *q = paramPatcher({"cutoff"});
  fill(p, {{"a", "A"}, {"b", "B"}});
  const std::string base = banks(q);
  std::vector<t_atom> one = syms({"cutoff"});
  struct Case {
    const char *operation;
    std::function<void()> call;
    t_object *patcher;
    const char *step;  // the top step's name after the call
  };
  // The cases share two patchers and run in order, each building on the one before. The list goes
  // from "a b" to "c a b", "d a b", "a b" and "b a"; a is then renamed to Q and the wrapped move
  // puts it first again. A case moved or removed changes what the later ones find.
  const Case cases[] = {
      {"addsnapshot", [&] { interface_jpatchercontroller_addsnapshot(ctl(p), owner(p), obj(container("c", "C")), 0); }, p,
       "snapshot"},
      {"replacesnapshot",
       [&] { interface_jpatchercontroller_replacesnapshot(ctl(p), owner(p), gensym("c"), obj(container("d", "D"))); }, p,
       "snapshot"},
      {"deletesnapshot", [&] { interface_jpatchercontroller_deletesnapshot(ctl(p), owner(p), gensym("d"), 0); }, p,
       "deletesnapshot"},
      {"movesnapshot", [&] { interface_jpatchercontroller_movesnapshot(ctl(p), owner(p), gensym("a"), 1); }, p,
       "deletesnapshot"},
      {"namesnapshot",
       [&] { interface_jpatchercontroller_namesnapshot(ctl(p), owner(p), gensym("a"), gensym("A"), gensym("Q")); }, p,
       "deletesnapshot"},
      {"autosavesnapshot", [&] { zel::get_jpatchercontroller_interface()->jpatchercontroller_autosavesnapshot(ctl(p), owner(p), 1); }, p,
       "autosavesnapshot"},
      {"wrapper_begin, insidetransaction, wrapper_end",
       [&] {
         // Edits between begin and end join one step: the move inside would record a step of its
         // own, yet the count goes up by 1 and the step on top is named "wrapped".
         interface_jpatchercontroller_wrapper_begin(ctl(p), "wrapped");
         EXPECT_TRUE(zel::get_jpatchercontroller_interface()->jpatchercontroller_insidetransaction(ctl(p)));
         // Called directly and not through the table, since this case is about the wrapper; the
         // table's move has a case of its own.
         jpatchercontroller_movesnapshot(ctl(p), owner(p), gensym("a"), 0);
         interface_jpatchercontroller_wrapper_end(ctl(p), 0);
         EXPECT_FALSE(zel::get_jpatchercontroller_interface()->jpatchercontroller_insidetransaction(ctl(p)));
       },
       p, "wrapped"},
      {"mapping_create",
       [&] { interface_jpatchercontroller_mapping_create(ctl(q), obj(mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff")), 1); },
       q, "mapping_create"},
      {"mapping_update",
       [&] {
         // The first dictionary repeats the mapping made by the case before, with the range 0 to
         // 127; the second narrows it to 1 to 2.
         interface_jpatchercontroller_mapping_update(ctl(q), obj(mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff")),
                                                     obj(mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff", 1, 2)));
       },
       q, "mapping_update"},
      {"mapping_delete",
       [&] { interface_jpatchercontroller_mapping_delete(ctl(q), obj(mappingDict("midi", "7.ctrl.0.chan.midi", "cutoff")), 1); },
       q, "mapping_delete"},
      {"mapping_state", [&] { interface_jpatchercontroller_mapping_state(ctl(q), obj(keep(json(R"({"parameter_map":{}})")))); },
       q, "mapping_state"},
      {"parameterbanks_newbank",
       [&] { interface_jpatchercontroller_parameterbanks_newbank(ctl(q), nullptr, -1, gensym("x"), 1, one.data()); }, q,
       "parameterbanks_newbank"},
      {"parameterbanks_editbank",
       [&] { interface_jpatchercontroller_parameterbanks_editbank(ctl(q), nullptr, 1, gensym("y"), 1, one.data()); }, q,
       "parameterbanks_editbank"},
      {"parameterbanks_deletebank", [&] { interface_jpatchercontroller_parameterbanks_deletebank(ctl(q), nullptr, 1); },
       q, "parameterbanks_newbank"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.operation);
    // Taken anew for each case, because steps pile up in the two histories from one case to the
    // next.
    const long before = undoCount(k.patcher);
    k.call();
    EXPECT_EQ(undoCount(k.patcher), before + 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(ctl(k.patcher)), k.step);
  }
  EXPECT_EQ(listText(p), "a:Q b:B");
  EXPECT_EQ(object_attr_getlong(owner(p), gensym("autosavesnapshot")), 1);
  // The new bank went to index 1, behind the hub's own; the edit and the delete then used that
  // index, so the banks end as they began.
  EXPECT_EQ(banks(q), base);
  // Must be reached on each run, so the checks above do not stop the test: a fatal assertion in
  // this body would return early and leave the kernel with a pointer to a dead table.
  set_jpatchercontroller_interface(nullptr);
}

}  // namespace
