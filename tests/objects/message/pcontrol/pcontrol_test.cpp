// pcontrol: enabling the objects of corded subpatchers (deep or not), what
// it leaves alone, loading patcher files by name from the search path, and
// actions sent from another thread running on the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "kernel/files/locatefile_internal.h"
#include "objects/message/internals.h"
#include "tests/patcher/patcher_testing.h"
#include "tests/support/shown_patchers.h"

namespace zel::test {
namespace {

// A namespace-scope constant, so the kernel environment is registered during static
// initialisation, before the tests start. GoogleTest takes ownership of it.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

// Shared between the "enable" handlers and the tests. Its entries are removed by the fixture's
// taken and by SetUp.
std::vector<std::string> &enableLog() {
  static std::vector<std::string> log;
  return log;
}
// Gets one entry per enabler created, so a patcher that holds two of them is listed twice. Entries
// are not removed when a patcher is freed, which is why the readers below check object_isnogood.
std::vector<t_object *> &enablersMadeIn() {
  static std::vector<t_object *> patchers;
  return patchers;
}

// "pctest_enabler <tag>": notes every "enable" and the thread it ran on.
struct Enabler {
  t_object ob;
  t_symbol *tag;
};

// Registers the class on the first call only. It has to happen before a patcher that names
// "pctest_enabler" is read.
void enablerClass() {
  static bool done = [] {
    t_class *c = class_new("pctest_enabler", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             auto *x = static_cast<Enabler *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("pctest_enabler"))));
                             x->tag = argc > 0 ? atom_getsym(argv) : gensym("?");
                             // While a patcher is being read, "#P" names it, so this records which
                             // patcher the enabler is created in.
                             enablersMadeIn().push_back(gensym("#P")->s_thing);
                             return x;
                           }),
                           nullptr, sizeof(Enabler), nullptr, atomtype_gimme, 0);
    class_addmethod(c, zel::asMethod(+[](Enabler *x, t_atom_long on) {
                      // The suffix appears only off the main thread, so an expected "inner 0"
                      // checks the thread as well as the value.
                      enableLog().push_back(std::string(x->tag->s_name) + " " + std::to_string((long long)on) +
                                            (systhread_ismainthread() ? "" : " off the main thread"));
                    }),
                    "enable", atomtype_long, 0);
    class_register(gensym("box"), c);
    return true;
  }();
  (void)done;
}

// Takes the first atom as the selector: "enable 0 1" becomes "enable" with n - 1 = 2 arguments. A
// lone word such as "load" is sent with none.
void send(t_object *x, const std::string &text) {
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text.c_str());
  object_method_typed(x, atom_getsym(atoms), n - 1, atoms + 1, nullptr);
  sysmem_freeptr(atoms);
}

class Pcontrol : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    enablerClass();
    pcontrol_initclass();
    enableLog().clear();
    enablersMadeIn().clear();
    // T: a pcontrol, an enabler, and u holding an enabler and v (holding
    // one more).
    const std::string v = box("newobj", "p v", "v", R"(,"varname":"v","patcher":{"boxes":[)" +
                                                        box("newobj", "pctest_enabler deep", "obj-1") + "]}");
    const std::string u = box("newobj", "p u", "u", R"(,"varname":"u","patcher":{"boxes":[)" +
                                                        box("newobj", "pctest_enabler inner", "obj-1") + "," + v + "]}");
    T = make(doc(box("newobj", "pcontrol", "obj-1") + "," + box("newobj", "pctest_enabler top", "obj-2") + "," + u));
    ASSERT_NE(T, nullptr);
    pc = objectOf(T, "obj-1");
    top = objectOf(T, "obj-2");
    U = jbox_get_object(jpatcher_getnamedbox(T, gensym("u")));
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(U, nullptr);
    // Reading T has just created three enablers and filled enablersMadeIn. Both lists are emptied
    // again, so a test counts only what it causes itself.
    enableLog().clear();
    enablersMadeIn().clear();
  }
  void TearDown() override {
    // The inlets were made here and belong to the fixture. They are deleted before the base class
    // tears down the patchers whose objects they refer to.
    for (void *in : inlets_) inlet_delete(in);
    PatcherTest::TearDown();
  }
  // Cords the pcontrol to a kernel inlet owned by the object (the
  // subpatcher's own inlet box stands in for it).
  void cordTo(t_object *owner) {
    void *in = inlet_new(owner, nullptr);
    // Noted before the connection is checked, so the inlet is still deleted when the assertion
    // below fails.
    inlets_.push_back(in);
    ASSERT_EQ(outlet_add(outlet_nth(pc, 0), in), 0);
  }
  // Swapping hands over the entries and leaves the log empty, so a later step does not see those
  // of an earlier one.
  std::vector<std::string> taken() {
    std::vector<std::string> out;
    out.swap(enableLog());
    return out;
  }
  t_object *T = nullptr, *pc = nullptr, *top = nullptr, *U = nullptr;
  std::vector<void *> inlets_;
};

// The first argument is the state and the second asks for depth. "enable 0" stops at the enabler
// directly in u, while "enable 0 1" also reaches the one in v. The enabler "top" sits beside the
// pcontrol in T and is heard in none of the cases.
TEST_F(Pcontrol, EnableReachesTheCordedSubpatcherAndDeepGoesFurther) {
  cordTo(U);
  struct Case {
    const char *message;
    std::vector<std::string> heard;
  } cases[] = {
      {"enable 0", {"inner 0"}},
      {"enable 1", {"inner 1"}},
      {"enable 0 1", {"inner 0", "deep 0"}},
      {"enable 1 1", {"inner 1", "deep 1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    send(pc, c.message);
    std::vector<std::string> heard = taken();
    // Both sides are sorted because the order in which the objects are reached is not part of what
    // is tested.
    std::sort(heard.begin(), heard.end());
    std::vector<std::string> expected = c.heard;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
  }
}

TEST_F(Pcontrol, ObjectsCordedDirectlyAndUnconnectedPcontrolsHearNothing) {
  // An ordinary object, through its own inlet and through a kernel inlet.
  ASSERT_EQ(outlet_add(outlet_nth(pc, 0), top), 0);
  cordTo(top);
  send(pc, "enable 0 1");
  EXPECT_TRUE(taken().empty());
  // Nothing connected: "open" and "close" do nothing at all.
  t_object *lone = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("pcontrol"), 0, nullptr));
  ASSERT_NE(lone, nullptr);
  owned_.insert(owned_.begin(), lone);
  zel::test::ShownPatchers<> shown;
  // Empties the console, so the later check sees only what "open" and "close" post.
  console_.take();
  send(lone, "open");
  send(lone, "close");
  EXPECT_EQ(shown.count(), 0);
  EXPECT_TRUE(console_.take().empty());
  EXPECT_EQ(jpatcher_get_firstview(U), nullptr);
}

TEST_F(Pcontrol, ActionsFromAnotherThreadRunOnTheMainThread) {
  cordTo(U);
  // The temporary thread is joined at once, so the message has been sent in full before the log is
  // examined.
  std::thread([&] { send(pc, "enable 0 1"); }).join();
  EXPECT_TRUE(taken().empty()) << "nothing runs before the main queue";
  drain();
  std::vector<std::string> heard = taken();
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"deep 0", "inner 0"}));
}

// The window list the loader asks for open top-level patchers, stood in
// by the patchers loaded in this test (no window opens here).
void iterateLoaded(long (*visit)(t_object *, void *), void *arg) {
  for (t_object *p : enablersMadeIn())
    if (p && !object_isnogood(p) && visit(p, arg)) return;
}

void windowListClass() {
  static bool done = [] {
    if (class_findbyname(gensym("nobox"), gensym("jwind"))) return true;
    t_class *c = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, zel::asMethod(iterateLoaded), "iterate", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return true;
  }();
  (void)done;
}

TEST_F(Pcontrol, HelpGoesToTheEditorsHelpLookUp) {
  // No help patcher exists for the class here: the editor's look-up says so.
  console_.take();
  send(pc, "help pctest_enabler");
  // Without a class name nothing is looked up: two messages are sent, yet one error is expected.
  send(pc, "help");
  std::vector<std::string> errors;
  for (const ConsoleLine &l : console_.take())
    if (l.kind == postkind_error) errors.push_back(l.text);
  EXPECT_EQ(errors, std::vector<std::string>{"no help file found for pctest_enabler"});
}

class PcontrolLoading : public Pcontrol {
 protected:
  void SetUp() override {
    // The base has to run first: it builds the pcontrol and empties enablersMadeIn, which then
    // records the loaded patchers.
    Pcontrol::SetUp();
    windowListClass();
    ASSERT_TRUE(folder_.write("pctestload.zelpat", doc(box("newobj", "pctest_enabler loaded", "obj-1"))));
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folder, name), 0);
    // With the folder on the search path, the messages can name the file without giving its
    // location.
    ASSERT_EQ(path_addpath(folder, 0, 0), 0);
    zel::files::locate::setSlowButCompleteSearching(true);
  }
  void TearDown() override {
    std::vector<t_object *> loaded = enablersMadeIn();
    // Sorting and removing repeats keeps a patcher that is listed more than once from being freed
    // more than once. Those already freed by the test are skipped, and the rest go to owned_
    // before the base teardown runs.
    std::sort(loaded.begin(), loaded.end());
    loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());
    for (t_object *p : loaded)
      if (p && !object_isnogood(p)) owned_.push_back(p);
    Pcontrol::TearDown();
  }
  long shown() const { return shows_.count(); }
  zel::test::ShownPatchers<> shows_;
  TempFolder folder_;
  short folder = 0;
};

TEST_F(PcontrolLoading, LoadShroudAndLoadUniqueTable) {
  // The last row sends four messages that must load nothing. "load 1 pctestload.zelpat" is among
  // them because its first argument is a number, even though a valid name follows.
  struct Case {
    const char *name;
    std::vector<std::string> messages;
    size_t made;
    long shows;
  } cases[] = {
      {"load twice opens two", {"load pctestload.zelpat", "load pctestload.zelpat"}, 2, 2},
      {"shroud stays hidden", {"shroud pctestload.zelpat"}, 1, 0},
      {"without a symbol nothing loads", {"load", "shroud 3", "loadunique", "load 1 pctestload.zelpat"}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    enablersMadeIn().clear();
    // The counter runs on across the cases, so a case is judged by the difference: two loads must
    // add 2, a shroud 0.
    const long before = shown();
    for (const std::string &m : c.messages) send(pc, m);
    // The file holds a single enabler, so the number of enablers made equals the number of
    // patchers loaded.
    EXPECT_EQ(enablersMadeIn().size(), c.made);
    EXPECT_EQ(shown() - before, c.shows);
    for (t_object *p : enablersMadeIn())
      if (p && !object_isnogood(p)) freeobject(p);
  }
  // The patchers of the last case were freed in the loop, so TearDown is left no stale pointers to
  // examine.
  enablersMadeIn().clear();
}

TEST_F(PcontrolLoading, LoadUniqueTwiceOpensOnePatcher) {
  send(pc, "loadunique pctestload.zelpat");
  ASSERT_EQ(enablersMadeIn().size(), 1u);
  t_object *first = loader_findtoplevelwindow("pctestload.zelpat", folder);
  EXPECT_EQ(first, enablersMadeIn()[0]);
  send(pc, "loadunique pctestload.zelpat");
  // The count covers the whole test, so staying at 1 shows that the second message did not read
  // the file again.
  EXPECT_EQ(enablersMadeIn().size(), 1u);
  EXPECT_EQ(loader_findtoplevelwindow("pctestload.zelpat", folder), first);
}

}  // namespace
}  // namespace zel::test
