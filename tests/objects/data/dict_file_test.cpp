// dict files: reading and writing JSON and YAML, the suffix rule, the
// dialogs, the remembered file, watching it, and coll transfer.

#include <cstring>
#include <thread>

#include "kernel/core/interface_defaults.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/objects/data/dict_testing.h"
#include "tests/support/temp_folder.h"

namespace zel::test {
namespace {

// The code is packed with its first letter in the top byte, so it compares equal to a type built
// the same way, like kJson and kDict in SuffixRule.
constexpr t_fourcc kYaml = ('Y' << 24) | ('A' << 16) | ('M' << 8) | 'L';

// File dialogs that answer as a person would: a chosen file, or cancelled.
class ScriptedDialogs : public zel::DefaultDialogInterface {
 public:
  // Starts as cancelled, so a test that reaches a dialog without preparing an answer sees the
  // cancelled path. A test that wants a file sets cancel to false and fills in name and path, plus
  // type for a save.
  bool cancel = true;
  std::string name;
  short path = 0;
  t_fourcc type = 0;
  std::string prompt;
  // Returns 1 for a cancelled dialog, leaving the outputs untouched, and 0 for a chosen file. The
  // type comes back as 0, so the reader gets no hint of the format from an open dialog.
  short open_dialog(char *n, short *p, t_fourcc *t, const t_fourcc *, short) override {
    if (cancel) return 1;
    std::strcpy(n, name.c_str());
    *p = path;
    if (t) *t = 0;
    return 0;
  }
  // Keeps the prompt for the test to compare. Null becomes an empty text because a std::string
  // cannot be assigned from a null pointer.
  void saveas_promptset(const char *text) override { prompt = text ? text : ""; }
  // Unlike the open dialog, this one passes on the type set by the test, as if a format had been
  // picked in the dialog. SaveDialog uses that to have a type disagree with the suffix of the
  // name.
  short saveasdialog_extended(char *n, short *p, t_fourcc *t, const t_fourcc *, short) override {
    if (cancel) return 1;
    std::strcpy(n, name.c_str());
    *p = path;
    if (t) *t = type;
    return 0;
  }
};

// Gives each test a folder of its own and makes it the default path, so a bare name such as "read
// settings" is looked up there. Dialogs are answered by dialogs_ for as long as the test runs.
class DictFiles : public DictTest {
 protected:
  void SetUp() override {
    // The base set-up starts the kernel, so it comes before the path and dialog calls below.
    DictTest::SetUp();
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folderId_, name), 0);
    // The default path belongs to the whole process, so the old one is kept here and put back in
    // TearDown.
    previousDefault_ = path_getdefault();
    path_setdefault(folderId_, 0);
    set_dialog_interface(&dialogs_);
  }
  void TearDown() override {
    // Takes dialogs_ out of the kernel first, since it is a member of the fixture and dies with
    // it.
    set_dialog_interface(nullptr);
    DictTest::TearDown();  // frees the boxes and their watchers
    path_setdefault(previousDefault_, 0);
    // Runs whatever the freed boxes left in the queues now, so that it cannot run inside the next
    // test.
    drainQueues();
  }
  std::string at(const std::string &name) const { return folder_.file(name); }

  // Polls the scheduler far ahead (so a watcher's delay has passed) and
  // runs the main queue until the check holds; at most ten seconds.
  bool waitFor(const std::function<bool()> &check) {
    for (int i = 0; i < 500; ++i) {
      // The scheduler time is made up and moves on by 5000 per round, while the real wait per
      // round is the 20 ms sleep below. Real time still matters, because other threads and the
      // file system need it.
      clock_ += 5000;
      sched_takepoll(1, clock_);
      drainQueues();
      if (check()) return true;
      systhread_sleep(20);
    }
    return false;
  }

  TempFolder folder_;
  short folderId_ = 0;
  short previousDefault_ = 0;
  ScriptedDialogs dialogs_;
  // Static, and not reset between tests: a new fixture is built for each test, and a clock that
  // began again would hand the scheduler a time earlier than one it has already seen.
  static double clock_;
};
double DictFiles::clock_ = 1e9;

// The three files hold different values of v, so the value shows which file was opened whatever
// the report says. "read settings.txt" must come out as 2, from settings.txt.json, although
// settings.txt exists too; readany takes the name as it is and gives 3. An import reports itself
// as "read".
TEST_F(DictFiles, ReadFollowsTheSuffixRule) {
  folder_.write("settings.json", R"({"v": 1})");
  folder_.write("settings.txt", R"({"v": 3})");
  folder_.write("settings.txt.json", R"({"v": 2})");
  t_object *x = make("dict", "files_read");
  t_dictionary *d = dictNamed("files_read");
  Listener &file = listen(x, 4);
  struct Case {
    const char *message, *report, *value;
  } cases[] = {{"read settings", "read settings.json 1", "1"},
               {"read settings.txt", "read settings.txt.json 1", "2"},
               {"readany settings.txt", "read settings.txt 1", "3"},
               {"import settings", "import settings.json 1", "1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, 0, c.message);
    EXPECT_EQ(file.take(), std::vector<std::string>{c.report});
    EXPECT_EQ(valuesOf(d, "v"), c.value);
  }
}

// The first argument names the dictionary and the second the file. The suffix rule holds here as
// well: "initial" finds initial.json.
TEST_F(DictFiles, AFileArgumentIsReadAtCreation) {
  folder_.write("initial.json", R"({"v": 5})");
  make("dict", "files_initial initial");
  EXPECT_EQ(valuesOf(dictNamed("files_initial"), "v"), "5");
}

// Goes through four ways to fail: no such file, broken JSON, a name that climbs out of its folder,
// and a cancelled dialog. Each must report 0 on outlet 4 and leave the key "keep" alone, so a
// failed read may not clear the dictionary first.
TEST_F(DictFiles, FailedReadsKeepTheContents) {
  folder_.write("bad.json", "{\"v\": ");
  t_object *x = make("dict", "files_fail");
  t_dictionary *d = dictNamed("files_fail");
  send(x, 0, "set keep 1");
  Listener &file = listen(x, 4);
  send(x, 0, "read nothere");
  EXPECT_EQ(linesWith("file not found: nothere"), 1);
  send(x, 0, "read bad");
  EXPECT_EQ(linesWith("cannot read dictionary: "), 1);
  send(x, 0, "read ../escape");
  send(x, 0, "read");  // the dialog is cancelled
  // A missing file is reported under the name as typed, "nothere", but a file that was found and
  // could not be parsed under its full name, "bad.json".
  EXPECT_EQ(file.take(), (std::vector<std::string>{"read nothere 0", "read bad.json 0", "read ../escape 0",
                                                    "read <unknown> 0"}));
  EXPECT_EQ(valuesOf(d, "keep"), "1");
}

// The format follows from the suffix: .yml gives YAML, and a name without a suffix gets .json and
// JSON. The messages carry full paths, but the reports hold the bare file name.
TEST_F(DictFiles, WriteChoosesTheFormatBySuffix) {
  t_object *x = make("dict", "files_write");
  send(x, 0, "set k 5");
  Listener &file = listen(x, 4);
  send(x, 0, "write " + at("out.yml"));
  send(x, 0, "write " + at("out"));
  EXPECT_EQ(file.take(), (std::vector<std::string>{"write out.yml 1", "write out.json 1"}));
  ASSERT_TRUE(folder_.exists("out.yml"));
  EXPECT_NE(folder_.read("out.yml")[0], '{');  // YAML, not JSON
  EXPECT_EQ(folder_.read("out.json").find('{'), 0u);
  // Both read back as the same dictionary.
  t_object *y = make("dict", "files_write_back");
  // A bare name works because SetUp made the test's folder the default path. The clear before each
  // later read makes sure that the 5 comes from the file and is not left over.
  send(y, 0, "read out.yml");
  EXPECT_EQ(valuesOf(dictNamed("files_write_back"), "k"), "5");
  // Read again by its path, the file is still read as YAML.
  send(y, 0, "clear");
  send(y, 0, "readagain");
  EXPECT_EQ(valuesOf(dictNamed("files_write_back"), "k"), "5");
  send(y, 0, "clear");
  send(y, 0, "read out");
  EXPECT_EQ(valuesOf(dictNamed("files_write_back"), "k"), "5");
}

TEST_F(DictFiles, SaveDialog) {
  t_object *x = make("dict", "files_dialog");
  send(x, 0, "set k 1");
  Listener &file = listen(x, 4);
  send(x, 0, "write");
  EXPECT_EQ(dialogs_.prompt, "Export as file...");
  dialogs_.cancel = false;
  dialogs_.name = "data.json";
  dialogs_.path = folderId_;
  dialogs_.type = kYaml;
  send(x, 0, "export");
  EXPECT_EQ(file.take(), (std::vector<std::string>{"write <unknown> 0", "export data.json.yaml 1"}));
  EXPECT_TRUE(folder_.exists("data.json.yaml"));
  EXPECT_FALSE(folder_.exists("data.json"));
}

// A read is enough to set the remembered file; no write has to come before writeagain. The report
// then says "write", not "writeagain".
TEST_F(DictFiles, WriteagainWritesTheFileThatWasRead) {
  folder_.write("settings.json", R"({"v": 1})");
  t_object *x = make("dict", "files_again");
  Listener &file = listen(x, 4);
  send(x, 0, "read settings");
  send(x, 0, "set v 7");
  send(x, 0, "writeagain");
  EXPECT_EQ(file.take(), (std::vector<std::string>{"read settings.json 1", "write settings.json 1"}));
  EXPECT_NE(folder_.read("settings.json").find('7'), std::string::npos);
  // The file is changed behind the box's back to a value it never held, so an 8 can only come from
  // a fresh read.
  folder_.write("settings.json", R"({"v": 8})");
  send(x, 0, "readagain");
  EXPECT_EQ(valuesOf(dictNamed("files_again"), "v"), "8");
}

// A failed write also drops the file remembered by the earlier read. Otherwise writeagain would
// overwrite settings.json after the user had asked for another place; instead it falls back to the
// dialog.
TEST_F(DictFiles, AFailedWriteRemembersNoFile) {
  folder_.write("settings.json", R"({"v": 1})");
  t_object *x = make("dict", "files_badwrite");
  Listener &file = listen(x, 4);
  send(x, 0, "read settings");
  send(x, 0, "write " + at("missing/folder/x.json"));
  send(x, 0, "write ../climbing.json");
  send(x, 0, "writeagain");  // no file: the (cancelled) dialog
  std::vector<std::string> heard = file.take();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0], "read settings.json 1");
  // The report may hold more of the path in front of the name, so just its last eight characters,
  // "x.json 0", are compared.
  EXPECT_EQ(heard[1].substr(heard[1].size() - 8), "x.json 0") << heard[1];
  EXPECT_EQ(heard[2], "write ../climbing.json 0");
  EXPECT_EQ(heard[3], "write <unknown> 0");
  EXPECT_EQ(linesWith("file name leaves its folder: ../climbing.json"), 1);
}

TEST_F(DictFiles, AChangedFileIsReadAgain) {
  folder_.write("watched.json", R"({"v": 1})");
  t_object *x = make("dict", "files_watch");
  t_dictionary *d = dictNamed("files_watch");
  ModifiedClient client(x);
  send(x, 0, "read watched");
  // Taken after the first read, so that the comparison below counts only what the reload sends to
  // clients.
  long before = client.count();
  systhread_sleep(1100);  // a new modification date
  folder_.write("watched.json", R"({"v": 2})");
  EXPECT_TRUE(waitFor([&] { return valuesOf(d, "v") == "2"; }));
  EXPECT_GT(client.count(), before);
  // Writing moves the watch to the written file.
  send(x, 0, "write " + at("moved.json"));
  // The pause is longer than one second, so the two writes get different dates even where dates
  // are kept in whole seconds.
  systhread_sleep(1100);
  folder_.write("moved.json", R"({"v": 3})");
  EXPECT_TRUE(waitFor([&] { return valuesOf(d, "v") == "3"; }));
}

// File work asked for on another thread is put off until the main queue runs. After the join
// nothing has been drained, so the outlet must still be silent; waitFor then drains the queue and
// the report arrives.
TEST_F(DictFiles, FileWorkFromAnotherThreadRunsOnTheMainThread) {
  folder_.write("settings.json", R"({"v": 4})");
  t_object *x = make("dict", "files_thread");
  Listener &file = listen(x, 4);
  std::thread other([&] {
    t_atom a;
    atom_setsym(&a, gensym("settings"));
    object_method_typed(x, gensym("read"), 1, &a, nullptr);
  });
  other.join();
  EXPECT_TRUE(file.take().empty());
  EXPECT_TRUE(waitFor([&] { return valuesOf(dictNamed("files_thread"), "v") == "4"; }));
  EXPECT_EQ(file.take(), std::vector<std::string>{"read settings.json 1"});
}

// Two pieces of file work are waiting when their box is freed. Draining the queue afterwards must
// neither touch the freed box nor post a line about "settings".
TEST_F(DictFiles, QueuedFileWorkIsDroppedWithItsBox) {
  folder_.write("settings.json", R"({"v": 4})");
  t_object *box = nullptr;
  {
    t_atom name;
    atom_setsym(&name, gensym("files_dropped"));
    // Made directly and not with make(), because make() would leave the box to the fixture, which
    // would free it a second time in TearDown.
    box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("dict"), 1, &name));
  }
  ASSERT_NE(box, nullptr);
  std::thread other([&] {
    t_atom a;
    atom_setsym(&a, gensym("settings"));
    object_method_typed(box, gensym("read"), 1, &a, nullptr);
    object_method_typed(box, gensym("pull_from_coll"), 1, &a, nullptr);
  });
  other.join();
  freeobject(box);
  drainQueues();  // nothing runs for the freed box
  EXPECT_EQ(dictNamed("files_dropped"), nullptr);
  EXPECT_EQ(linesWith("settings"), 0);
}

TEST_F(DictFiles, SuffixRule) {
  constexpr t_fourcc kJson = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';
  constexpr t_fourcc kDict = ('D' << 24) | ('I' << 16) | ('C' << 8) | 'T';
  struct Case {
    const char *name;
    t_fourcc type;
    const char *after;
    t_fourcc typeAfter;
  } cases[] = {{"a.json", kJson, "a.json", kJson}, {"a.txt", kJson, "a.txt.json", kJson},
               {"a.yml", kYaml, "a.yml", kYaml},   {"a.json", kYaml, "a.json.yaml", kYaml},
               {"a.txt", kDict, "a.txt", kDict},   {"a.json", 0, "a.json", kJson},
               {"a.yaml", 0, "a.yaml", kYaml},     {"a", 0, "a.json", kJson}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char name[64];
    std::strcpy(name, c.name);
    t_fourcc type = c.type;
    dictobj_enforce_filesuffix(name, sizeof name, &type);
    EXPECT_STREQ(name, c.after);
    EXPECT_EQ(type, c.typeAfter);
  }
  // The buffer holds 8 bytes. ".json" and the ending zero take 6, so the name is cut to its first
  // two letters and the suffix is kept whole: "abcdef" becomes "ab.json".
  char small[8] = "abcdef";
  t_fourcc type = 0;
  dictobj_enforce_filesuffix(small, sizeof small, &type);
  EXPECT_STREQ(small, "ab.json");
}

// ---- coll transfer, against a stand-in "coll" with the record layout and
// the "store" message of the real one.

struct CollEntry {
  t_atom_long count;
  // 1 marks a record whose key is in intKey, 2 one whose key is in symKey.
  short flags;
  t_atom_long intKey;
  t_symbol *symKey;
  t_atom atoms[8];
};
struct Coll {
  // Has to stay the first member, since the code casts freely between t_object pointers and Coll
  // pointers.
  t_object ob;
  t_linklist *entries;
  t_symbol *name;
  Coll *owner;  // the coll whose contents this one shares
};

void *collNew(t_symbol *, long argc, t_atom *argv);
// Only the owner cleans up; a coll that shares contents borrows the list. The name is unbound only
// if it still points to this coll, so a later binding is left alone.
void collFree(Coll *x) {
  if (x->owner != x) return;
  if (x->name && x->name->s_thing == &x->ob) x->name->s_thing = nullptr;
  while (linklist_getsize(x->entries) > 0) {
    void *e = linklist_getindex(x->entries, 0);
    // The records are plain memory from sysmem_newptrclear, not objects, so each is taken out of
    // the list and freed by hand before the list itself goes.
    linklist_chuckindex(x->entries, 0);
    sysmem_freeptr(e);
  }
  freeobject((t_object *)x->entries);
}
// A symbol key that is already stored gives back its record, so a second store under it replaces
// the values in place. Otherwise a zeroed record is added at the end, which keeps the records in
// the order they came.
CollEntry *entryFor(Coll *x, const t_atom *key) {
  for (long i = 0; i < linklist_getsize(x->entries); ++i) {
    auto *e = static_cast<CollEntry *>(linklist_getindex(x->entries, i));
    if (key->a_type == atomtype_sym && (e->flags & 2) && e->symKey == key->a_w.w_sym) return e;
  }
  auto *e = static_cast<CollEntry *>(sysmem_newptrclear(sizeof(CollEntry)));
  if (key->a_type == atomtype_long) {
    e->flags = 1;
    e->intKey = key->a_w.w_long;
  } else {
    e->flags = 2;
    e->symKey = atom_getsym(key);
  }
  linklist_append(x->entries, e);
  return e;
}
void collStore(Coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  // Goes through the owner, so a store into any coll of the name lands in the shared list.
  CollEntry *e = entryFor(x->owner, argv);
  // The first atom is the key, so "store 1 a b" has three atoms and a count of 2. A record has
  // room for eight values; further ones are dropped.
  e->count = std::min<long>(argc - 1, 8);
  for (long i = 0; i < e->count; ++i) e->atoms[i] = argv[i + 1];
}
// Registers the class on the first call and hands back the same one afterwards. A test calls this
// before make("coll"), which finds the class by its name.
t_class *collClass() {
  static t_class *c = [] {
    t_class *k = class_new("coll", (method)collNew, (method)collFree, sizeof(Coll), nullptr, atomtype_gimme, 0);
    class_addmethod(k, (method)collStore, "store", atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}
void *collNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Coll *>(object_alloc(collClass()));
  x->name = argc > 0 ? atom_getsym(argv) : gensym("");
  t_object *bound = x->name->s_thing;
  // The class is checked before the cast, because a symbol can be bound to an object of some other
  // kind.
  if (bound && object_classname(bound) == gensym("coll")) {
    x->owner = reinterpret_cast<Coll *>(bound);
    x->entries = x->owner->entries;
    return x;
  }
  x->owner = x;
  x->entries = linklist_new();
  x->name->s_thing = &x->ob;
  return x;
}

// An object of another class bound to a name.
t_class *otherClass() {
  static t_class *c = [] {
    // Uses the size of Coll, so the test can fill it with a real list and name. The class name is
    // then what tells it from a coll.
    t_class *k = class_new("dicttest_notcoll", nullptr, nullptr, sizeof(Coll), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Integer keys of the coll turn into symbol keys of the dictionary, and keys the coll does not
// have are kept. Key "1" was set before "keep" but ends up behind it, so a pulled key is entered
// anew at the end and not overwritten in its old place.
TEST_F(DictFiles, PullFromColl) {
  collClass();
  t_object *coll = make("coll", "pull_c");
  send(coll, 0, "store 1 a b");
  send(coll, 0, "store 2 7");
  t_object *x = make("dict", "pull_d");
  t_dictionary *d = dictNamed("pull_d");
  send(x, 0, "set 1 old");
  send(x, 0, "set keep yes");
  send(x, 0, "pull_from_coll pull_c");
  EXPECT_EQ(valuesOf(d, "1"), "a b");
  EXPECT_EQ(valuesOf(d, "2"), "7");
  EXPECT_EQ(valuesOf(d, "keep"), "yes");
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &n, &keys);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(keys[0], gensym("keep"));
  EXPECT_EQ(keys[1], gensym("1"));
  EXPECT_EQ(keys[2], gensym("2"));
  dictionary_freekeys(d, n, keys);
}

// Each key becomes one record, in the order of the keys. A nested dictionary cannot be held in
// plain atoms, so it goes over as two: the word "dictionary" and a name under which it is
// registered.
TEST_F(DictFiles, PushToColl) {
  collClass();
  t_object *coll = make("coll", "push_c");
  t_object *x = make("dict", "push_d");
  send(x, 0, "set k 1 2");
  send(x, 0, "replace n::inner 3");
  send(x, 0, "push_to_coll push_c");
  auto *c = reinterpret_cast<Coll *>(coll);
  ASSERT_EQ(linklist_getsize(c->entries), 2);
  auto *k = static_cast<CollEntry *>(linklist_getindex(c->entries, 0));
  EXPECT_EQ(k->symKey, gensym("k"));
  EXPECT_EQ(text(k->count, k->atoms), "1 2");
  auto *n = static_cast<CollEntry *>(linklist_getindex(c->entries, 1));
  ASSERT_EQ(n->count, 2);
  EXPECT_EQ(n->atoms[0].a_w.w_sym, gensym("dictionary"));
  t_object *nested = dictobj_findregistered_retain(n->atoms[1].a_w.w_sym);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(valuesOf((t_dictionary *)nested, "inner"), "3");
  // Pairs with the retain in the lookup above; without it the nested dictionary would keep one
  // reference too many.
  dictobj_release(nested);
}

// An unbound name and a name bound to an object of the wrong class give different messages, and
// neither may change the dictionary. The impostor has a proper list, so nothing but its class can
// be the reason for refusing it.
TEST_F(DictFiles, CollReferencesAreChecked) {
  t_object *x = make("dict", "refs_d");
  send(x, 0, "set k 1");
  send(x, 0, "push_to_coll nobody_here");
  EXPECT_EQ(linesWith("nobody_here is not an object reference"), 1);
  auto *impostor = static_cast<Coll *>(object_alloc(otherClass()));
  impostor->entries = linklist_new();
  impostor->name = gensym("impostor_c");
  gensym("impostor_c")->s_thing = &impostor->ob;
  send(x, 0, "pull_from_coll impostor_c");
  send(x, 0, "push_to_coll impostor_c");
  EXPECT_EQ(linesWith("impostor_c is not a valid coll reference"), 2);
  EXPECT_EQ(valuesOf(dictNamed("refs_d"), "k"), "1");
  // Unbound before the object is freed, so the symbol does not keep a pointer to freed memory. The
  // list is freed by hand because the class was made without a free method.
  gensym("impostor_c")->s_thing = nullptr;
  freeobject((t_object *)impostor->entries);
  freeobject(&impostor->ob);
}

}  // namespace
}  // namespace zel::test
