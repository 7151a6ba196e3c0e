// Snapshot lists: taking, restoring, deleting and naming snapshots through
// the owner's messages, saving and loading with the owner, the sidebar's
// undoable edits, validity, and keeping in step with snapshot files.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tests/parameters/snapshot_testing.h"
#include "zel/binbuf.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/parameter.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/qelem.h"
#include "zel/sched.h"
#include "zel/sysmem.h"

#include <set>

namespace zel::test {
namespace {

using namespace zel::snapshots;

// Runs queued work until the queue reports idle, then dequeues once more. The cap of 100 passes
// keeps work that queues itself again from hanging a test.
void drain() {
  for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
  sched_dequeue();
}

// Gives the "value" entry of the payload kept under "snapshot". -1 stands for no payload or no
// such entry; the tests use values from zero up, so it cannot be mistaken for a stored one.
double payloadValue(t_dictionary *snapshot) {
  t_object *p = nullptr;
  double v = -1;
  if (dictionary_getdictionary(snapshot, gensym("snapshot"), &p) == KERR_NONE && p)
    dictionary_getfloat(reinterpret_cast<t_dictionary *>(p), gensym("value"), &v);
  return v;
}

// A null snapshot, as for a position outside the list, counts as not located, so callers can pass
// the result of snapshot_at directly.
bool located(t_dictionary *snapshot) { return snapshot && snapshot_fileexists(snapshot); }

// Builds owners and drives their lists mostly by text messages, so the tests also cover how
// arguments are read. Owners are looked up again in snapOwners_ at the end to clean up their
// files.
class SnapshotLists : public SnapshotTest {
 protected:
  // An owner with a list and `n` snapshots named s0, s1, ... of values 0, 1, ...
  SnapOwner *withSnapshots(long n, const char *name = "owner") {
    SnapOwner *o = makeSnapOwner(name);
    setup(o);
    for (long i = 0; i < n; ++i) {
      // Set before the message, because the snapshot takes the owner's value at that moment.
      // Snapshot i therefore holds the payload value i, which later tests use to tell them apart.
      o->value = (double)i;
      // Index i equals the count at this point, so each snapshot goes to the end and keeps index,
      // name and value in step.
      send(o, "addsnapshot " + std::to_string(i) + " s" + std::to_string(i));
    }
    return o;
  }
  long attr(SnapOwner *o, const char *name) { return (long)object_attr_getlong(o, gensym(name)); }
  // Whatever a test's snapshots wrote goes with its owners.
  void TearDown() override {
    // Comes before the base teardown because the lists are needed to find the files. Owners that
    // never had a list set up are skipped, and a snapshot no longer in a list has to be cleaned up
    // by its test.
    for (t_object *o : snapOwners_)
      if (SnapshotList *x = list_of(o))
        for (long i = 0; i < container_count(x); ++i) snapshot_deletefile(snapshot_at(x, i));
    SnapshotTest::TearDown();
  }
};

// An empty list has -1 as its current index, and the first snapshot moves it to 0. Without a name
// in the message the snapshot takes the owner's name.
TEST_F(SnapshotLists, TheFirstSnapshotIsAppendedAndBecomesCurrent) {
  SnapOwner *o = makeSnapOwner();
  ASSERT_NE(setup(o), nullptr);
  EXPECT_EQ(current(o), -1);
  EXPECT_EQ(attr(o, "autosave"), 0);
  EXPECT_EQ(attr(o, "snapshotvalid"), 1);
  // The attribute starts at 1, so it is cleared here; otherwise the later check would pass even if
  // taking a snapshot did not set it.
  object_attr_setlong(o, gensym("snapshotvalid"), 0);
  send(o, "snapshot");
  EXPECT_EQ(count(o), 1);
  EXPECT_EQ(current(o), 0);
  EXPECT_EQ(nameAt(o, 0), "owner");
  EXPECT_EQ(attr(o, "snapshotvalid"), 1);
  EXPECT_TRUE(located(snapshot_at(listOf(o), 0))) << "a new snapshot is a file snapshot";
}

// The same message has two meanings, chosen by the index. With one snapshot, "snapshot 1" equals
// the count and appends; with two, "snapshot 0" lies inside and replaces only the payload, while
// the embed flag and file id stay.
TEST_F(SnapshotLists, SnapshotAtTheCountAppendsAndInsideReplacesKeepingEmbedAndFile) {
  SnapOwner *o = makeSnapOwner();
  setup(o);
  send(o, "snapshot");
  send(o, "setembedsnapshot 0 1");
  // Read before the replacement, so that the id found afterwards can be compared with it.
  t_symbol *id = snapshot_getfileid(snapshot_at(listOf(o), 0));
  EXPECT_EQ((long)(t_ptr_int)object_method(o, gensym("getembedsnapshot"), (void *)0), 1);
  send(o, "snapshot 1");
  EXPECT_EQ(count(o), 2) << "at the count it appends";
  o->value = 7;
  send(o, "snapshot 0");
  ASSERT_EQ(count(o), 2);
  t_dictionary *s = snapshot_at(listOf(o), 0);
  EXPECT_EQ(payloadValue(s), 7);
  EXPECT_EQ(snapshot_getembed(s), 1);
  EXPECT_EQ(snapshot_getfileid(s), id);
  // Rules out that the ids matched only because both were empty.
  EXPECT_NE(id, gensym(""));
}

// An index past the end is brought back to the end: 9 in a list of two lands at 2. Index 0 inserts
// in front and moves the others up.
TEST_F(SnapshotLists, AddSnapshotInsertsAtTheEndAndNothingWhenTheOwnerCannot) {
  SnapOwner *o = withSnapshots(2);
  send(o, "addsnapshot 9 late");
  ASSERT_EQ(count(o), 3);
  EXPECT_EQ(nameAt(o, 2), "late");
  send(o, "addsnapshot 0 early");
  EXPECT_EQ(nameAt(o, 0), "early");
  // From here the owner refuses to give its state. Neither message may add an entry, so the count
  // stays at the four made so far.
  o->can = 0;
  send(o, "addsnapshot");
  send(o, "snapshot");
  EXPECT_EQ(count(o), 4);
  t_dictionary *d = nullptr;
  // A refused momentary snapshot returns -1 and leaves the caller's pointer null, so there is
  // nothing to free.
  EXPECT_EQ(snapshotlist_momentary_snapshot(&listOf(o)->ob, &d), -1);
  EXPECT_EQ(d, nullptr);
}

// The value 42 and the cleared flag differ from what the restore must leave behind, so both
// changes are visible. An index outside the list applies nothing and leaves the current index
// where it was.
TEST_F(SnapshotLists, RestoringAppliesThePayloadAndMarksTheStateValid) {
  SnapOwner *o = withSnapshots(2);
  o->value = 42;
  object_attr_setlong(o, gensym("snapshotvalid"), 0);
  send(o, "restore 0");
  EXPECT_EQ(o->value, 0);
  EXPECT_EQ(current(o), 0);
  EXPECT_EQ(attr(o, "snapshotvalid"), 1);
  send(o, "restore 1");
  EXPECT_EQ(o->value, 1);
  // Counts calls as well as values, which shows that each restore applies its payload exactly
  // once.
  EXPECT_EQ(o->applies, 2);
  send(o, "restore 5");
  EXPECT_EQ(o->applies, 2) << "no snapshot there";
  EXPECT_EQ(current(o), 1);
}

// The owner asks for another restore while it is applying one. Only the outer one may run, or the
// two would call each other without end; the inner one ends in a console line that names the owner
// as its source.
TEST_F(SnapshotLists, ARestoreFromInsideARestoreIsCancelled) {
  SnapOwner *o = withSnapshots(1);
  o->reenter = true;
  // Empties the console first, so the single line expected below can only come from this restore.
  console_.take();
  send(o, "restore");
  auto lines = console_.take();
  EXPECT_EQ(o->applies, 1);
  ASSERT_EQ(lines.size(), 1u) << consoleText(lines);
  EXPECT_EQ(lines[0].text, "recursive snapshot restore - cancelled");
  EXPECT_EQ(lines[0].source, &o->ob);
}

TEST_F(SnapshotLists, DeletingTheCurrentSnapshotMakesTheFirstCurrent) {
  SnapOwner *o = withSnapshots(3);
  // The clone still refers to the file after the container has left the list, which lets the test
  // look for the file once the snapshot is deleted.
  t_dictionary *gone = dictionary_clone(snapshot_at(listOf(o), 2));
  ASSERT_TRUE(located(gone));
  // Changes only the index and restores nothing. Deleting entry 2 while it is current then sends
  // the index to 0, not to the neighbour at 1.
  object_method(o, gensym("setcurrentsnapshot"), (void *)2);
  send(o, "deletesnapshot 2");
  EXPECT_EQ(count(o), 2);
  EXPECT_EQ(current(o), 0);
  EXPECT_FALSE(located(gone)) << "its file went with it";
  object_free(gone);
  // With index 1 current, deleting entry 0 moves the same snapshot down to 0, so the index has to
  // follow it.
  object_method(o, gensym("setcurrentsnapshot"), (void *)1);
  send(o, "deletesnapshot 0");
  EXPECT_EQ(current(o), 0) << "the current one moved down";
  EXPECT_EQ(nameAt(o, 0), "s1");
  send(o, "deletesnapshot 0");
  EXPECT_EQ(count(o), 0);
  // Emptying the list leaves 0 and not the -1 of a list that never held a snapshot. Code that
  // reads the index must therefore check it against the count as well.
  EXPECT_EQ(current(o), 0) << "also when the list is now empty";
  send(o, "deletesnapshot 4");
  send(o, "deletesnapshot");
  EXPECT_EQ(count(o), 0);
}

// Index -1 proposes from the owner's name, other indexes from the name of that entry. A free owner
// name is proposed as it is; otherwise the number in brackets rises until the name is free.
TEST_F(SnapshotLists, ProposedNamesCountUpInBrackets) {
  SnapOwner *o = withSnapshots(0);
  auto propose = [&](long i) {
    // The index travels as a pointer-sized argument and the answer comes back as a symbol.
    return std::string(static_cast<t_symbol *>(object_method(o, gensym("proposename"), (void *)(t_ptr_int)i))->s_name);
  };
  EXPECT_EQ(propose(-1), "owner");
  EXPECT_EQ(propose(0), "") << "no snapshot there";
  // Index 99 is past the end each time, so the entries keep this order: "A[3]" is 0, "A" is 1, and
  // "owner[1]" is 6. The proposals below depend on those positions.
  for (const char *name : {"A[3]", "A", "B[99999999999999999999999]", "C[2x]", "owner", "A[1]", "owner[1]"})
    send(o, std::string("addsnapshot 99 ") + name);
  // Counting goes on from the entry's own number, so 3 gives 4 even though "A[2]" is free.
  EXPECT_EQ(propose(0), "A[4]");
  EXPECT_EQ(propose(1), "A[2]") << "A[1] is taken";
  EXPECT_EQ(propose(2), "B[1]") << "a number too large starts again at 1";
  EXPECT_EQ(propose(3), "C[2]");
  // Both "owner" and "owner[1]" are now in the list, so the first free number is 2.
  EXPECT_EQ(propose(-1), "owner[2]");
}

// Names proposed one after another for a long list stay free while the
// list grows, is renamed in and loses entries.
TEST_F(SnapshotLists, ALongListProposesFreeNamesThroughAddsRenamesAndDeletes) {
  constexpr long kEntries = 300;
  SnapOwner *o = makeSnapOwner();
  setup(o);
  auto propose = [&] {
    return std::string(static_cast<t_symbol *>(object_method(o, gensym("proposename"), (void *)-1))->s_name);
  };
  std::set<std::string> names;
  for (long i = 0; i < kEntries; ++i) {
    const std::string name = propose();
    // Inserting into the set fails for a name seen before, so a repeated proposal is reported at
    // the step where it happens.
    EXPECT_TRUE(names.insert(name).second) << name << " was proposed twice";
    o->value = (double)i;
    send(o, "addsnapshot " + std::to_string(i) + " " + name);
  }
  ASSERT_EQ(count(o), kEntries);
  EXPECT_EQ(nameAt(o, 0), "owner");
  // The first entry takes the bare name, so the entry at index n is called "owner[n]" and the last
  // of 300 is "owner[299]".
  EXPECT_EQ(nameAt(o, kEntries - 1), "owner[" + std::to_string(kEntries - 1) + "]");
  EXPECT_EQ(propose(), "owner[" + std::to_string(kEntries) + "]");
  // A renamed entry frees its name and takes the new one.
  send(o, "setsnapshotname 5 renamed");
  EXPECT_EQ(nameAt(o, 5), "renamed");
  // Entry 5 held "owner[5]", and its rename leaves a gap. The lowest free number is proposed, not
  // one above the highest; once the gap is filled the next proposal is 300 again.
  EXPECT_EQ(propose(), "owner[5]");
  send(o, "addsnapshot 9999 owner[5]");
  EXPECT_EQ(propose(), "owner[" + std::to_string(kEntries) + "]");
  // A deleted one gives its name back.
  send(o, "deletesnapshot 0");
  EXPECT_EQ(propose(), "owner");
}

// Each of the four messages must fail with exactly one console line, in the order sent, and leave
// the list as it was. Position 3 is outside a list of one and is reported just like a missing
// position.
TEST_F(SnapshotLists, ExportAndImportReportWhatTheyCannotDo) {
  SnapOwner *o = withSnapshots(1);
  TempFolder folder;
  console_.take();
  send(o, "exportsnapshot");
  send(o, "exportsnapshot 3");
  std::string missing = folder.file("missing.zelsnap");
  send(o, "importsnapshot " + missing);
  send(o, "importsnapshot");
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 4u) << consoleText(lines);
  EXPECT_EQ(lines[0].text, "No valid snapshot position given.");
  EXPECT_EQ(lines[1].text, "No valid snapshot position given.");
  EXPECT_EQ(lines[2].text, "could not read snapshot: " + missing);
  // No path was given, so the message has no file name to show.
  EXPECT_EQ(lines[3].text, "could not read snapshot");
  EXPECT_EQ(count(o), 1);
}

TEST_F(SnapshotLists, AnExportedSnapshotImportsAsANewOne) {
  SnapOwner *o = withSnapshots(2);
  TempFolder folder;
  // The path has no extension here; the export adds ".zelsnap", as the next check shows.
  send(o, "exportsnapshot 1 " + folder.file("out"));
  ASSERT_TRUE(folder.exists("out.zelsnap"));
  EXPECT_EQ(count(o), 2) << "the list does not change";
  send(o, "importsnapshot " + folder.file("out.zelsnap"));
  ASSERT_EQ(count(o), 3);
  // The name comes from inside the file and not from the file name "out".
  EXPECT_EQ(nameAt(o, 2), "s1");
  EXPECT_EQ(payloadValue(snapshot_at(listOf(o), 2)), 1);
  o->value = 9;
  send(o, "restore 2");
  EXPECT_EQ(o->value, 1);
  send(o, "importsnapshot " + folder.file("out.zelsnap"));
  // Importing is matched by file: a file that already has a container in the list updates it
  // instead of adding a fourth entry.
  EXPECT_EQ(count(o), 3) << "the same file again replaces its container";
  // A restore from a file reads it into the list first.
  o->value = 4;
  // The export writes the stored snapshot, not the owner's present state. The live value is 4 at
  // this point, yet the restore from this file brings back 0. A name that already has the
  // extension does not get a second one.
  send(o, "exportsnapshot 0 " + folder.file("zero.zelsnap"));
  o->value = 9;
  send(o, "restore 1 " + folder.file("zero.zelsnap"));
  EXPECT_EQ(o->value, 0);
  // The file's snapshot takes the place of entry 1, so that entry becomes current and now carries
  // the name "s0".
  EXPECT_EQ(current(o), 1);
  EXPECT_EQ(nameAt(o, 1), "s0");
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  EXPECT_EQ((long)(t_ptr_int)object_method(o, gensym("getfileinfo"), (void *)1, name, &path), 0);
  EXPECT_STREQ(name, "zero.zelsnap");
  EXPECT_EQ(path, pathOf(folder.path()));
  // A position outside the list is answered with -1, while 0 means that the name and folder were
  // filled in.
  EXPECT_EQ((long)(t_ptr_int)object_method(o, gensym("getfileinfo"), (void *)7, name, &path), -1);
}

// File dialogs that answer as a person would: a file in a folder.
class ChoosingDialogs : public zel::DefaultDialogInterface {
 public:
  // Answers dialogs only while it is alive. The destructor passes null so that no pointer to a
  // destroyed object stays registered.
  ChoosingDialogs() { set_dialog_interface(this); }
  ~ChoosingDialogs() { set_dialog_interface(nullptr); }
  std::string name, prompt, proposed;
  short path = 0;
  std::vector<t_fourcc> offered;
  // Keeps the offered file types for the test to inspect, then answers with the preset name and
  // folder. Returning 0 means that a file was chosen. The preset name must fit the caller's
  // buffer.
  short open_dialog(char *n, short *p, t_fourcc *, const t_fourcc *list, short count) override {
    offered.assign(list, list + count);
    std::strcpy(n, name.c_str());
    *p = path;
    return 0;
  }
  // A null prompt is stored as an empty string, because a std::string cannot be made from null.
  void saveas_promptset(const char *text) override { prompt = text ? text : ""; }
  short saveasdialog_extended(char *n, short *p, t_fourcc *, const t_fourcc *, short) override {
    // The buffer arrives holding the proposed name, so it has to be read before the answer
    // overwrites it.
    proposed = n;
    std::strcpy(n, name.c_str());
    *p = path;
    return 0;
  }
};

// The snapshot's name contains a dot to show how the file name is built: "take.one" is cut at the
// dot and becomes "take.zelsnap". The full name is kept inside the file and returns with the
// import.
TEST_F(SnapshotLists, ExportAndImportAskTheDialogsWithoutAPath) {
  SnapOwner *o = withSnapshots(0);
  send(o, "addsnapshot 0 take.one");
  TempFolder folder;
  ChoosingDialogs dialogs;
  dialogs.name = "chosen.zelsnap";
  dialogs.path = pathOf(folder.path());
  send(o, "exportsnapshot 0");
  EXPECT_EQ(dialogs.prompt, "Save Snapshot...");
  EXPECT_EQ(dialogs.proposed, "take.zelsnap");
  ASSERT_TRUE(folder.exists("chosen.zelsnap"));
  send(o, "importsnapshot");
  ASSERT_EQ(count(o), 2);
  EXPECT_EQ(nameAt(o, 1), "take.one");
  // Four characters packed into one integer, the first in the highest byte, to match the codes in
  // the offered list.
  const t_fourcc snap = ('z' << 24) | ('l' << 16) | ('@' << 8) | 's';
  EXPECT_NE(std::find(dialogs.offered.begin(), dialogs.offered.end(), snap), dialogs.offered.end());
}

// Reading the owner's value takes a snapshot that is handed out and not stored; setting the value
// applies one that belongs to no entry. That is why the current index becomes -1 afterwards.
TEST_F(SnapshotLists, TheOwnersValueIsAMomentarySnapshot) {
  SnapOwner *o = withSnapshots(1);
  t_object *list = &listOf(o)->ob;
  o->value = 8;
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(snapshotlist_getvalueof(list, &ac, &av), KERR_NONE);
  ASSERT_EQ(ac, 1);
  auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(av));
  EXPECT_STREQ(snapshot_getname(d)->s_name, "owner");
  EXPECT_EQ(snapshot_getembed(d), 1);
  EXPECT_EQ(payloadValue(d), 8);
  EXPECT_EQ(count(o), 1) << "not stored";
  // Clears the value first, so the 8 that follows must have come from the snapshot.
  o->value = 0;
  snapshotlist_setvalueof(list, ac, av);
  EXPECT_EQ(o->value, 8);
  EXPECT_EQ(current(o), -1);
  // The caller owns both the dictionary and the atom array, and frees each of them.
  object_free(d);
  sysmem_freeptr(av);
  t_atom plain;
  atom_setlong(&plain, 3);
  EXPECT_EQ(snapshotlist_setvalueof(list, 1, &plain), KERR_NONE);
  // The call with a plain number still reports success, but the count stays at the one apply made
  // above.
  EXPECT_EQ(o->applies, 1) << "other atoms are ignored";
}

TEST_F(SnapshotLists, SerialisingGivesEveryPayloadInOrder) {
  SnapOwner *o = withSnapshots(2);
  t_dictionary *out = nullptr;
  // The dictionary is returned through the pointer and belongs to the caller. The text comparison
  // fixes the order of the entries and of the keys in each.
  ASSERT_EQ((long)(t_ptr_int)object_method(o, gensym("snapshotserialize"), &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(dictJson(out), R"({ "snapshots" : [ { "name" : "s0", "payload" : { "value" : 0.0 }  } , )"
                           R"({ "name" : "s1", "payload" : { "value" : 1.0 }  }  ] } )");
  object_free(out);
}

// The list keeps its entries in whichever form suits them: what went in
// comes out the same, keys in order, when the list is saved, restored, asked
// for a container and after a rename.
TEST_F(SnapshotLists, EveryKindOfPayloadComesBackAsItWasKept) {
  std::string many = R"({"value":7)";
  // Gives 21 keys with "value", a far larger payload than the other cases have.
  for (int k = 0; k < 20; ++k) many += ",\"k" + std::to_string(k) + "\":" + std::to_string(k);
  many += "}";
  const struct {
    const char *what;
    std::string payload;
  } cases[] = {
      {"numbers and names", R"({"value":7,"gain":0.5,"mode":"soft"})"},
      {"a dictionary inside", R"({"a":{"b":1,"c":"x"},"value":7,"f":2.5})"},
      {"an empty dictionary", R"({"value":7,"a":{}})"},
      {"a list", R"({"list":[1,2,"three"],"value":7})"},
      {"dictionaries below the kept levels", R"({"value":7,"a":{"b":{"c":{"d":1}}}})"},
      {"many keys", many},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SnapOwner *o = makeSnapOwner();
    setup(o);
    t_object *list = &listOf(o)->ob;
    const std::string snapshot = R"({"filetype":"TRVSnapshot","version":2,"minorversion":0,"name":"kept",)"
                                 R"("origin":"owner","type":"patcher","subtype":"Undefined","embed":1,"snapshot":)" +
                                 c.payload + "}";
    // Two dictionaries are parsed from the same text, so the list holds two entries with equal
    // content and any mix-up between them shows only through their ids.
    t_dictionary *first = json(snapshot);
    t_dictionary *second = json(snapshot);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    t_dictionary *containers[] = {new_container(first), new_container(second)};
    t_symbol *ids[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
      // The ids are read from the containers and used below to ask the list for a position and for
      // a container.
      dictionary_getsym(containers[i], gensym("ID"), &ids[i]);
      object_method(list, gensym("appendcontainer"), containers[i], (void *)0);
    }
    const std::string expected = jsonOf(first);
    // Saves the list into a fresh dictionary and returns each entry as text, taken from
    // "snapshot", "snapshotlist", "entries". The text is copied before the dictionary is freed. If
    // a level is missing the result is empty, which fails the comparison.
    auto savedEntries = [&] {
      std::vector<std::string> out;
      t_dictionary *d = dictionary_new();
      snapshotlist_appendtodictionary(list, d);
      t_object *saved = nullptr, *inner = nullptr;
      long n = 0;
      t_atom *entries = nullptr;
      if (dictionary_getdictionary(d, gensym("snapshot"), &saved) == KERR_NONE &&
          dictionary_getdictionary(reinterpret_cast<t_dictionary *>(saved), gensym("snapshotlist"), &inner) ==
              KERR_NONE &&
          dictionary_getatoms(reinterpret_cast<t_dictionary *>(inner), gensym("entries"), &n, &entries) == KERR_NONE)
        for (long i = 0; i < n; ++i) out.push_back(jsonOf(reinterpret_cast<t_dictionary *>(entries[i].a_w.w_obj)));
      object_free(d);
      return out;
    };
    EXPECT_EQ(savedEntries(), (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(nameAt(o, 1), "kept");
    EXPECT_EQ((long)(t_ptr_int)object_method(list, gensym("getcontainerposition"), ids[1]), 1);
    // Two entries may share a name; the proposal only has to be free itself, and "kept[1]" is.
    EXPECT_EQ(static_cast<t_symbol *>(object_method(o, gensym("proposename"), (void *)1))->s_name,
              std::string("kept[1]"));

    o->value = 0;
    send(o, "restore 1");
    // Lets any queued part of the restore finish before the value is read.
    drain();
    EXPECT_EQ(o->value, 7) << "the payload is applied";

    // Equal content is not enough here: asking twice must give the same pointer, so that a
    // caller's changes or comparisons concern one dictionary.
    auto *held = static_cast<t_dictionary *>(object_method(list, gensym("getcontainerbyid"), ids[0]));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(jsonOf(held), jsonOf(containers[0]));
    EXPECT_EQ(static_cast<t_dictionary *>(object_method(list, gensym("getcontainerbyid"), ids[0])), held)
        << "the same dictionary each time";

    // Only entry 1 changes. Entry 0 must still save exactly as before, and proposals for each
    // entry follow its own present name.
    object_method(o, gensym("setsnapshotname"), (void *)1, gensym("renamed"));
    EXPECT_EQ(nameAt(o, 1), "renamed");
    std::vector<std::string> after = savedEntries();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], expected);
    EXPECT_NE(after[1].find(R"("name" : "renamed")"), std::string::npos) << after[1];
    EXPECT_EQ(static_cast<t_symbol *>(object_method(o, gensym("proposename"), (void *)1))->s_name,
              std::string("renamed[1]"));
    EXPECT_EQ(static_cast<t_symbol *>(object_method(o, gensym("proposename"), (void *)0))->s_name,
              std::string("kept[1]"));
    // Appending leaves the caller's own reference with the caller, so it is released here.
    for (t_dictionary *d : containers) object_free(d);
  }
}

TEST_F(SnapshotLists, SavingWritesTheListWithTheCurrentPayload) {
  SnapOwner *o = withSnapshots(2);
  send(o, "restore 1");
  t_dictionary *d = dictionary_new();
  snapshotlist_appendtodictionary(&listOf(o)->ob, d);
  // Starts at -1, so the 0 checked below must have been read from the dictionary.
  t_atom_long autosave = -1;
  EXPECT_EQ(dictionary_getlong(d, gensym("autosave"), &autosave), KERR_NONE);
  EXPECT_EQ(autosave, 0);
  t_object *saved = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("snapshot"), &saved), KERR_NONE);
  auto *s = reinterpret_cast<t_dictionary *>(saved);
  // Compares the keys in order, so an added, missing or moved key fails the test.
  EXPECT_EQ(keysOf(s), (std::vector<std::string>{"filetype", "version", "minorversion", "name", "origin", "type",
                                                 "subtype", "embed", "snapshot", "snapshotlist"}));
  EXPECT_STREQ(snapshot_getname(s)->s_name, "snapshotlist");
  EXPECT_STREQ(snapshot_getorigin(s)->s_name, "snapowner");
  EXPECT_STREQ(snapshot_gettype(s)->s_name, "list");
  EXPECT_STREQ(snapshot_getsubtype(s)->s_name, "Undefined");
  EXPECT_EQ(snapshot_getembed(s), 1);
  // The outer snapshot carries the payload of the current entry, which is s1 after the restore.
  // The entries themselves are saved separately under "snapshotlist".
  EXPECT_EQ(payloadValue(s), 1);
  t_object *list = nullptr;
  ASSERT_EQ(dictionary_getdictionary(s, gensym("snapshotlist"), &list), KERR_NONE);
  EXPECT_EQ(keysOf(reinterpret_cast<t_dictionary *>(list)), (std::vector<std::string>{"current_snapshot", "entries"}));
  long n = 0;
  t_atom *entries = nullptr;
  ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(list), gensym("entries"), &n, &entries), KERR_NONE);
  EXPECT_EQ(n, 2);

  // Loaded again: both snapshots, the same current one, restored after loading.
  SnapOwner *again = makeSnapOwner();
  setup(again, d);
  EXPECT_EQ(count(again), 2);
  EXPECT_EQ(current(again), 1);
  EXPECT_EQ(nameAt(again, 0), "s0");
  // Loading alone does not count as restoring: the value is set to 50 so that only the initial
  // restore can bring it back to 1.
  again->value = 50;
  EXPECT_EQ(snapshotlist_initial_restore(&listOf(again)->ob), 1);
  EXPECT_EQ(again->value, 1);
  object_free(d);

  // An empty list writes no "snapshot" entry at all, and its initial restore returns 0 to say that
  // nothing was applied.
  SnapOwner *empty = makeSnapOwner();
  setup(empty);
  t_dictionary *none = dictionary_new();
  snapshotlist_appendtodictionary(&listOf(empty)->ob, none);
  EXPECT_FALSE(dictionary_hasentry(none, gensym("snapshot")));
  EXPECT_EQ(snapshotlist_initial_restore(&listOf(empty)->ob), 0);
  object_free(none);
}

// With autosave on, writing the list first takes the owner's state into the current entry, but
// only inside a save context. The live value 30 replaces the stored 0 in the second pass, and
// neither pass adds an entry.
TEST_F(SnapshotLists, AutosaveReplacesTheCurrentSnapshotOnlyWhileADocumentIsSaved) {
  for (bool saving : {false, true}) {
    SCOPED_TRACE(saving);
    SnapOwner *o = withSnapshots(2);
    object_attr_setlong(o, gensym("autosave"), 1);
    send(o, "restore 0");
    o->value = 30;
    t_dictionary *d = dictionary_new();
    // Opened just around the write, so the checks afterwards run outside the context.
    if (saving) eventcontext_begin(EVENTCONTEXT_CLASS_SAVE, 0, 0, nullptr);
    snapshotlist_appendtodictionary(&listOf(o)->ob, d);
    if (saving) eventcontext_end();
    EXPECT_EQ(payloadValue(snapshot_at(listOf(o), 0)), saving ? 30 : 0);
    EXPECT_EQ(count(o), 2);
    object_free(d);
  }
}

// The current index can be set to a number with no entry behind it. Each use must then act as if
// there were no current snapshot: nothing is enabled, restored or saved as the payload.
TEST_F(SnapshotLists, AnIndexFromOutsideTheListCountsAsNone) {
  SnapOwner *o = withSnapshots(2);
  object_method(o, gensym("setcurrentsnapshot"), (void *)7);
  EXPECT_EQ((long)(t_ptr_int)object_method(o, gensym("restoreenabled")), 0);
  EXPECT_EQ(snapshotlist_will_restore(&listOf(o)->ob), 0);
  o->value = 5;
  send(o, "restore");
  EXPECT_EQ(o->applies, 0);
  t_dictionary *d = dictionary_new();
  snapshotlist_appendtodictionary(&listOf(o)->ob, d);
  t_object *saved = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("snapshot"), &saved), KERR_NONE);
  // The list is still saved; only the payload of the current entry is left out.
  EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(saved), gensym("snapshot")));
  object_free(d);
  // A document's own index is taken the same way.
  t_dictionary *doc = json(R"({"snapshot":{"filetype":"TRVSnapshot","version":2,"name":"snapshotlist","type":"list",)"
                           R"("snapshotlist":{"current_snapshot":12,"entries":[{"filetype":"TRVSnapshot","version":2,)"
                           R"("name":"x","type":"patcher","embed":1,"snapshot":{"value":3}}]}}})");
  SnapOwner *loaded = makeSnapOwner();
  setup(loaded, doc);
  EXPECT_EQ(count(loaded), 1);
  EXPECT_EQ(snapshotlist_initial_restore(&listOf(loaded)->ob), 0);
  EXPECT_EQ(loaded->applies, 0);
  object_free(doc);
}

TEST_F(SnapshotLists, SidebarEditsGoThroughTheControllerAndUndo) {
  SnapOwner *o = withSnapshots(3);
  t_object *patcher = makePatcher();
  // Ties the owner to a patcher, which is where its controller is found. Undoable edits need that
  // link.
  object_obex_storeflags(o, gensym("#P"), patcher, 2);
  ASSERT_NE(jpatcher_get_controller(patcher), nullptr);
  // The context names this owner. The edits inside it are passed to the controller, which is how
  // they become undoable.
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CODE_SNAPSHOT, 0, &o->ob);
  send(o, "deletesnapshot 1");
  // A move without arguments changes nothing, and so the recorded calls below contain no entry for
  // it.
  object_method_typed(o, gensym("movesnapshot"), 0, nullptr, nullptr);
  send(o, "movesnapshot 0 1");
  send(o, "setsnapshotname 1 renamed");
  eventcontext_end();
  // The order goes from s0, s1, s2 to s0, s2 by the delete, to s2, s0 by the move, and to s2,
  // renamed by the last edit. Each step is recorded once.
  EXPECT_EQ(controller_.calls, (std::vector<std::string>{"delete 1", "move 1", "name s0 renamed"}));
  EXPECT_EQ(count(o), 2);
  EXPECT_EQ(nameAt(o, 0), "s2");
  EXPECT_EQ(nameAt(o, 1), "renamed");
  // Takes back the rename and then the move, giving s0, s2 again. The third undo, below, reverses
  // the delete.
  controller_.undoLast();
  controller_.undoLast();
  EXPECT_EQ(nameAt(o, 0), "s0");
  EXPECT_EQ(nameAt(o, 1), "s2");
  controller_.undoLast();
  ASSERT_EQ(count(o), 3);
  EXPECT_EQ(nameAt(o, 1), "s1") << "the deleted container is back";
  EXPECT_EQ(payloadValue(snapshot_at(listOf(o), 1)), 1);
  EXPECT_TRUE(located(snapshot_at(listOf(o), 1))) << "and its file";

  // Outside the sidebar, and in a sidebar context for another owner, the list changes directly.
  controller_.calls.clear();
  // The context belongs to another owner, so this edit must bypass the controller. From s0, s1, s2
  // the rename, move and delete give s2, direct.
  SnapOwner *other = makeSnapOwner("other");
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CODE_SNAPSHOT, 0, &other->ob);
  send(o, "setsnapshotname 0 direct");
  eventcontext_end();
  send(o, "movesnapshot 0 2");
  send(o, "deletesnapshot 0");
  EXPECT_TRUE(controller_.calls.empty());
  EXPECT_EQ(count(o), 2);
  EXPECT_EQ(nameAt(o, 1), "direct");
}

// Inside the sidebar context, an index within the list becomes a replace and a missing one an add
// at the end. The replaced entry keeps its name "s0" and gets the value 77.
TEST_F(SnapshotLists, SidebarSnapshotsAreAddedAndReplacedThroughTheController) {
  SnapOwner *o = withSnapshots(1);
  object_obex_storeflags(o, gensym("#P"), makePatcher(), 2);
  o->value = 77;
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CODE_SNAPSHOT, 0, &o->ob);
  send(o, "snapshot 0");
  send(o, "addsnapshot");
  eventcontext_end();
  EXPECT_EQ(controller_.calls, (std::vector<std::string>{"replace", "add 1"}));
  ASSERT_EQ(count(o), 2);
  EXPECT_EQ(payloadValue(snapshot_at(listOf(o), 0)), 77);
  EXPECT_EQ(nameAt(o, 0), "s0");
  // Undoes only the add, leaving the replaced entry in the list.
  controller_.undoLast();
  EXPECT_EQ(count(o), 1);
}

TEST_F(SnapshotLists, DevalidatingClearsTheValidStateAndReachesTheHubHolder) {
  SnapOwner *o = makeSnapOwner();
  setup(o);
  // Works on a list with no snapshots too; the second owner repeats it with one.
  snapshotlist_devalidate_snapshot(&listOf(o)->ob);
  EXPECT_EQ(attr(o, "snapshotvalid"), 0);
  SnapOwner *taken = withSnapshots(1);
  snapshotlist_devalidate_snapshot(&listOf(taken)->ob);
  EXPECT_EQ(attr(taken, "snapshotvalid"), 0);

  // A parameter object's list tells the object holding its patcher's hub.
  ParamBox *param = makeBox(true);
  ASSERT_TRUE(object_parameter_is_parameter(&param->ob));
  t_object *patcher = makePatcher();
  t_object *holder = jpatcher_get_hubholder(patcher);
  ASSERT_NE(holder, nullptr);
  // Static because the handler is a plain function pointer and cannot capture a local. It is set
  // to 0 separately, since a static keeps its value if the test runs again.
  static long heard;
  heard = 0;
  // The plus sign turns the lambda into the function pointer that asMethod receives.
  object_addmethod(holder, zel::asMethod(+[](t_object *) { ++heard; }), "devalidatesnapshot", atomtype_cant, 0);
  object_obex_storeflags(param, gensym("#P"), patcher, 2);
  t_symbol *types[] = {gensym("patcher")};
  t_object *list = snapshotlist_setup(&param->ob, nullptr, nullptr, 1, types, nullptr, 0);
  ASSERT_NE(list, nullptr);
  snapshotlist_devalidate_snapshot(list);
  EXPECT_EQ(heard, 1);
}

// ---- file snapshots ----

TEST_F(SnapshotLists, TwoContainersOfOneFileKeepTheSecondOnlyWhenEmbedded) {
  for (int embedded : {0, 1}) {
    SCOPED_TRACE(embedded);
    SnapOwner *o = withSnapshots(1);
    SnapshotList *x = listOf(o);
    // The clone still names the same file, so the list is about to hold two containers of one
    // file.
    t_dictionary *copy = new_container(dictionary_clone(snapshot_at(x, 0)));
    t_object *s = nullptr;
    dictionary_getdictionary(copy, gensym("snapshot"), &s);
    // Set in the copy only and before it is appended, so the refresh sees the two containers
    // differ in nothing but this flag.
    dictionary_appendlong(reinterpret_cast<t_dictionary *>(s), gensym("embed"), embedded);
    append_container(x, copy, true);
    object_free(copy);
    ASSERT_EQ(container_count(x), 2);
    snapshotlist_forceupdatefilesnapshots(&x->ob);
    // A second container without its own embedded data is dropped as a duplicate; an embedded one
    // stays.
    EXPECT_EQ(container_count(x), embedded ? 2 : 1);
    EXPECT_TRUE(located(snapshot_at(x, 0)));
  }
}

TEST_F(SnapshotLists, AFileSnapshotWhoseFileWentIsDroppedAtTheNextRefresh) {
  SnapOwner *o = withSnapshots(3);
  SnapshotList *x = listOf(o);
  send(o, "setembedsnapshot 2 1");
  SnapListener *l = listen(o);
  // Removes the files of entries 0 and 2 without telling the list, as if they had gone from disk.
  // Entry 0 has nothing else to live on and is dropped, while embedded entry 2 remains.
  for (long i : {0, 2}) {
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    ASSERT_EQ(snapshot_getfilenameandvol(snapshot_at(x, i), name, &path), 0);
    path_deletefile(name, path);
  }
  snapshotlist_forceupdatefilesnapshots(&x->ob);
  ASSERT_EQ(count(o), 2);
  EXPECT_EQ(nameAt(o, 0), "s1");
  EXPECT_EQ(nameAt(o, 1), "s2") << "an embedded snapshot stays";
  EXPECT_GE(l->changes, 1);
}

// The first update starts a wait of one second and later ones join it. The update at 500 must not
// restart the wait: nothing happens at 990, the list goes out of date at 1001, and by 2500 no
// second change is reported.
TEST_F(SnapshotLists, DatabaseUpdatesAreGatheredForOneSecond) {
  SnapOwner *o = withSnapshots(1);
  SnapshotList *x = listOf(o);
  // Brings the list up to date first, so that its fall to 0 can be observed.
  refresh_files(x);
  ASSERT_EQ(x->uptodate, 1);
  SnapListener *l = listen(o);
  // Sends the update notification straight to the list, with no database involved.
  auto update = [x] { object_method(x, gensym("notify"), gensym("db"), gensym("update"), nullptr, nullptr); };
  double start = 0;
  clock_getftime(&start);
  update();
  drain();
  sched_takepoll(1, start + 500);
  drain();
  update();
  drain();
  sched_takepoll(1, start + 990);
  drain();
  EXPECT_EQ(x->uptodate, 1);
  EXPECT_EQ(l->changes, 0);
  sched_takepoll(1, start + 1001);
  drain();
  EXPECT_EQ(x->uptodate, 0);
  EXPECT_EQ(l->changes, 1);
  sched_takepoll(1, start + 2500);
  drain();
  EXPECT_EQ(l->changes, 1) << "the second update did not move the clock";
}

// A new origin is written into the snapshot in both cases. The file keeps its name for the owner
// called "Untitled3" but is renamed for the one called "named".
TEST_F(SnapshotLists, TheOriginRewriteKeepsFileNamesOnlyOfAnUntitledOwner) {
  for (bool untitled : {true, false}) {
    SCOPED_TRACE(untitled);
    SnapOwner *o = withSnapshots(1, untitled ? "Untitled3" : "named");
    SnapshotList *x = listOf(o);
    t_symbol *folder = nullptr, *before = nullptr;
    snapshot_getfilepathandname(snapshot_at(x, 0), &folder, &before);
    snapshotlist_rewriteorigin(&x->ob, gensym("saved"));
    t_dictionary *s = snapshot_at(x, 0);
    t_symbol *after = nullptr;
    snapshot_getfilepathandname(s, &folder, &after);
    EXPECT_STREQ(snapshot_getorigin(s)->s_name, "saved");
    // Equal names are one and the same symbol, so comparing the pointers is enough.
    EXPECT_EQ(after == before, untitled) << before->s_name << " " << after->s_name;
    EXPECT_TRUE(located(s));
    t_snapshotreader *r = snapshotreader_from_dictionary(s);
    // Reads the file itself, since the container could hold the new origin while the file still
    // had the old one. Both readers are freed by the test.
    t_snapshotreader *file = snapshotreader_from_fileref(r);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(snapshotreader_getorigin(file)->s_name, "saved") << "the file holds the new origin";
    object_free(file);
    object_free(r);
  }
}

TEST_F(SnapshotLists, FileUsageReportsEachLocatedFile) {
  SnapOwner *o = withSnapshots(2);
  send(o, "addsnapshot 2 third");
  t_dictionary *third = snapshot_at(listOf(o), 2);
  char name[MAX_FILENAME_CHARS];
  short path = 0;
  ASSERT_EQ(snapshot_getfilenameandvol(third, name, &path), 0);
  // Leaves the third entry in the list without its file; the report must then omit it.
  path_deletefile(name, path);
  t_binbuf *b = binbuf_new();
  snapshotlist_fileusage(&listOf(o)->ob, b);
  t_handle h = sysmem_newhandle(0);
  t_ptr_size size = 0;
  binbuf_totext(b, h, &size);
  // Built with the reported size, so the text does not depend on a terminator in the handle.
  std::string text(*h, size);
  sysmem_freehandle(h);
  object_free(b);
  EXPECT_NE(text.find("addfile 0 s0"), std::string::npos) << text;
  EXPECT_NE(text.find("addfile 0 s1"), std::string::npos) << text;
  EXPECT_EQ(text.find("third"), std::string::npos) << text;
}

TEST_F(SnapshotLists, FilesTheDatabaseFindsJoinTheList) {
  SnapOwner *o = withSnapshots(0, "found");
  SnapshotList *x = listOf(o);
  // A file of this owner that the list does not hold yet.
  t_snapshotwriter *w = snapshotwriter_new(gensym("fromdisk"), gensym("found"), "patcher", "Undefined", 0, 0);
  // The snapshot is made with a writer and not through the list, so the list can learn of it only
  // from the database answer.
  t_dictionary *payload = json(R"({"value":11})");
  snapshotwriter_addpayload(w, payload);
  object_free(payload);
  ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
  // Supplies the file id that the writer gave the snapshot, so the metadata below refers to the
  // same file.
  t_dictionary *built = nullptr;
  snapshotwriter_buildtodictionary(w, &built);
  std::string meta = R"({"name":"fromdisk","origin":"found","type":"patcher","subtype":"Undefined","snapshotfileid":")" +
                     std::string(snapshot_getfileid(built)->s_name) + "\"}";
  std::string quoted;
  // The metadata is JSON stored as a string inside JSON, so each of its quotes needs a backslash.
  for (char c : meta) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  // The second result is marked missing and must not become an entry, which is why one container
  // is expected below.
  database_.answer = R"({"results":[{"_name":"x","_filename":")" + std::string(w->filename->s_name) +
                     R"(","_path":")" + w->filepath->s_name + R"(","_status":"","_meta":")" + quoted +
                     R"("},{"_name":"bad","_filename":"y","_path":"z","_status":"missing","_meta":"{}"}]})";
  object_free(w);
  snapshotlist_forceupdatefilesnapshots(&x->ob);
  EXPECT_NE(database_.lastQuery.find(R"(%\"\"origin\"\" : \"\"found\"\"%)"), std::string::npos)
      << database_.lastQuery;
  ASSERT_EQ(container_count(x), 1);
  EXPECT_EQ(nameAt(o, 0), "fromdisk");
  o->value = 0;
  send(o, "restore 0");
  EXPECT_EQ(o->value, 11) << "its payload comes from the file";
  // The file's name changed: the container follows at the next refresh.
  size_t at = database_.answer.find("name\\\":\\\"fromdisk");
  ASSERT_NE(at, std::string::npos) << database_.answer;
  // The nine characters before the name are name\":\" as escaped, so the offset lands on
  // "fromdisk". The new name also has eight letters. Only the answer changes, not the file, and
  // the existing container is renamed rather than joined by another.
  database_.answer.replace(at + 9, 8, "renamed!");
  snapshotlist_forceupdatefilesnapshots(&x->ob);
  ASSERT_EQ(container_count(x), 1);
  EXPECT_EQ(nameAt(o, 0), "renamed!");
  // The dictionary built earlier still identifies the file, so it can be used to remove it.
  snapshot_deletefile(built);
  object_free(built);
  database_.answer.clear();
}

}  // namespace
}  // namespace zel::test
