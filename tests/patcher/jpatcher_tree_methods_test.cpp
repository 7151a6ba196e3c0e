// The tree's messages: the mixer owner made once per tree on the main
// queue, the signal chain's processor use, path refresh through the tree,
// prototypes overridden by a patcher's object defaults, and the project of
// the top patcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "tests/patcher/patcher_testing.h"

namespace zel::test {
namespace {

// The kernel environment is the one jpatcher_test.cpp adds to this program.

std::vector<std::string> &heardLog() {
  // One log serves every test in the program, so the fixture clears it in SetUp; otherwise lines
  // from an earlier test would show up in the exact comparisons.
  static std::vector<std::string> log;
  return log;
}

// "treeprobe <tag>": notes "updatepath <tag>".
struct Probe {
  // The object header comes first, so a Probe and its t_object share one address and the kernel
  // can treat one as the other.
  t_object ob;
  t_symbol *tag;
};

// The audio framework's mixer owner, stood in: notes what it was made with.
struct MixerOwner {
  t_object ob;
  t_object *engine;
  t_object *root;
};
// Goes up in the constructor and down in the free method below. Tests compare it with a value read
// at their start, not with zero.
long &mixerOwnersAlive() {
  static long n = 0;
  return n;
}
// Points at the newest owner still alive, or null once that one is freed.
MixerOwner *&lastMixerOwner() {
  static MixerOwner *m = nullptr;
  return m;
}

// A signal chain and an object-defaults object, stood in.
struct Recorder {
  // One layout serves the treechain, treedefaults and treeproject classes. Each of them counts its
  // calls, but only treechain fills in patcher and args.
  t_object ob;
  long calls;
  t_object *patcher;
  void *args[3];
};

void classes() {
  static bool done = [] {
    // A lambda converted to a plain function pointer cannot capture, so the constructor looks its
    // class up by name each time it runs.
    t_class *probe = class_new("treeprobe", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                                 auto *x = static_cast<Probe *>(
                                     object_alloc(class_findbyname(gensym("box"), gensym("treeprobe"))));
                                 x->tag = argc > 0 ? atom_getsym(argv) : gensym("?");
                                 return x;
                               }),
                               nullptr, sizeof(Probe), nullptr, atomtype_gimme, 0);
    class_addmethod(probe, zel::asMethod(+[](Probe *x) {
                      heardLog().push_back(std::string("updatepath ") + x->tag->s_name);
                    }),
                    "updatepath", atomtype_cant, 0);
    class_register(gensym("box"), probe);

    t_class *owner = class_new(
        "mixerpatcherowner", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<MixerOwner *>(
              object_alloc(class_findbyname(gensym("nobox"), gensym("mixerpatcherowner"))));
          x->engine = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
          x->root = argc > 1 ? static_cast<t_object *>(atom_getobj(argv + 1)) : nullptr;
          ++mixerOwnersAlive();
          lastMixerOwner() = x;
          return x;
        }),
        zel::asMethod(+[](MixerOwner *x) {
          --mixerOwnersAlive();
          // Freeing an older owner must leave the pointer to a newer one alone, hence the
          // comparison.
          if (lastMixerOwner() == x) lastMixerOwner() = nullptr;
        }),
        sizeof(MixerOwner), nullptr, atomtype_gimme, 0);
    class_register(gensym("nobox"), owner);

    // There is no constructor here or in the two classes below, because recorder() allocates
    // instances directly. The tests expect calls to start from zero.
    t_class *chain = class_new("treechain", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(chain, zel::asMethod(+[](Recorder *x, t_object *p, void *a, void *b, void *c) -> void * {
                      ++x->calls;
                      x->patcher = p;
                      x->args[0] = a, x->args[1] = b, x->args[2] = c;
                      // A recognisable result, sent back as a pointer-sized value, which the
                      // processor use test expects to get unchanged through the patcher.
                      return (void *)42;
                    }),
                    "getcpuusage_forpatcher", atomtype_cant, 0);
    class_register(gensym("nobox"), chain);

    t_class *defaults = class_new("treedefaults", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(defaults, zel::asMethod(+[](Recorder *x, t_class *c) -> void * {
                      ++x->calls;
                      // Each call builds a new dictionary, so a repeated pointer in the test shows
                      // that the patcher kept the first one.
                      t_dictionary *d = dictionary_new();
                      dictionary_appendsym(d, gensym("made_for"), c->name);
                      return d;
                    }),
                    "createoverriddenprototype", atomtype_cant, 0);
    class_register(gensym("nobox"), defaults);

    t_class *project = class_new("treeproject", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(project, zel::asMethod(+[](Recorder *x) { ++x->calls; }), "vis", 0);
    class_register(gensym("nobox"), project);
    return true;
  }();
  (void)done;
}

// The fixture does not track the result: the test that asks for it must free it, after detaching
// it from the tree.
Recorder *recorder(const char *cls) {
  return static_cast<Recorder *>(object_alloc(class_findbyname(gensym("nobox"), gensym(cls))));
}

// T holds U (holding V and a probe) and a probe of its own.
class TreeMessages : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    classes();
    heardLog().clear();
    // Built from the inside out, since V's text is pasted into U's and U's into T's. The id obj-1
    // recurs, but only once in each patcher.
    const std::string v = box("newobj", "p v", "v", R"(,"varname":"v","patcher":{"boxes":[)" +
                                                        box("newobj", "treeprobe deep", "obj-1") + "]}");
    const std::string u = box("newobj", "p u", "u", R"(,"varname":"u","patcher":{"boxes":[)" +
                                                        box("newobj", "treeprobe inner", "obj-1") + "," + v + "]}");
    T = make(doc(box("newobj", "treeprobe top", "obj-1") + "," + u));
    ASSERT_NE(T, nullptr);
    U = jbox_get_object(jpatcher_getnamedbox(T, gensym("u")));
    ASSERT_NE(U, nullptr);
    V = jbox_get_object(jpatcher_getnamedbox(U, gensym("v")));
    ASSERT_NE(V, nullptr);
  }
  void TearDown() override {
    // Symbols outlive a test, so the engine is unhooked here before the base fixture cleans up the
    // patcher standing in for it.
    gensym("##mixerengineinstance##")->s_thing = nullptr;
    PatcherTest::TearDown();
  }
  // Frees T now (the fixture then skips it).
  void freeTop() {
    // T must leave the owned list before it is freed, or teardown would free it a second time. U
    // and V live inside T, so tests must not use them after this call.
    for (auto &o : owned_)
      if (o == T) o = nullptr;
    owned_.erase(std::remove(owned_.begin(), owned_.end(), nullptr), owned_.end());
    freeobject(T);
    T = nullptr;
  }
  static t_object *obexEntry(t_object *o, const char *key) {
    t_object *found = nullptr;
    object_obex_lookup(o, gensym(key), &found);
    return found;
  }
  t_object *T = nullptr, *U = nullptr, *V = nullptr;
};

TEST_F(TreeMessages, TheMixerOwnerIsMadeOnceForTheRootOnTheMainQueue) {
  t_object *engine = empty();
  gensym("##mixerengineinstance##")->s_thing = engine;
  const long before = mixerOwnersAlive();
  // Four requests, three from V and one from U, are queued before the queue runs, and must end in
  // a single owner that belongs to T.
  for (int i = 0; i < 3; ++i) object_method(V, gensym("makemixerpatcherowner"));
  object_method(U, gensym("makemixerpatcherowner"));
  EXPECT_EQ(mixerOwnersAlive(), before) << "nothing until the queue runs";
  drain();
  ASSERT_EQ(mixerOwnersAlive(), before + 1);
  MixerOwner *made = lastMixerOwner();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->engine, engine);
  EXPECT_EQ(made->root, T);
  EXPECT_EQ(obexEntry(T, "##mixerpatcherowner##"), &made->ob);
  object_method(V, gensym("makemixerpatcherowner"));
  drain();
  EXPECT_EQ(mixerOwnersAlive(), before + 1) << "the root has one";
  freeTop();
  EXPECT_EQ(mixerOwnersAlive(), before) << "it goes with the root";
}

TEST_F(TreeMessages, NoEngineOrAPatcherFreedWithItsRequestPendingMakesNothing) {
  const long before = mixerOwnersAlive();
  object_method(T, gensym("makemixerpatcherowner"));
  drain();
  EXPECT_EQ(mixerOwnersAlive(), before) << "no mixer engine";
  // With an engine now in place, a missing one can no longer explain why nothing is made for the
  // freed patcher.
  gensym("##mixerengineinstance##")->s_thing = empty();
  t_object *gone = empty();
  object_method(gone, gensym("makemixerpatcherowner"));
  // Removes gone, the last patcher added to the list; calling empty() again before this line would
  // make it drop the wrong one.
  owned_.pop_back();
  freeobject(gone);
  drain();
  EXPECT_EQ(mixerOwnersAlive(), before);
}

TEST_F(TreeMessages, ProcessorUseComesFromTheTreesSignalChain) {
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(V, gensym("signal_getcpuusage"), nullptr, nullptr, nullptr), 0)
      << "no chain";
  Recorder *chain = recorder("treechain");
  object_method(T, gensym("setdspchain"), chain);
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(jpatcher_signal_getcpuusage(V, &a, &b, &c), 42);
  EXPECT_EQ(chain->calls, 1);
  EXPECT_EQ(chain->patcher, V);
  EXPECT_EQ(chain->args[0], &a);
  EXPECT_EQ(chain->args[2], &c);
  // The chain is detached before it is freed, so that T does not keep a pointer to a dead object.
  object_method(T, gensym("setdspchain"), nullptr);
  freeobject(&chain->ob);
}

TEST_F(TreeMessages, PathRefreshReachesEveryPatcherOfTheTreeOnce) {
  EXPECT_EQ((long)(t_ptr_int)object_method(T, gensym("updatepathids")), 0);
  // The order is part of the check: T's own box, then U's probe, which is listed before V, then
  // the one in V.
  EXPECT_EQ(heardLog(), (std::vector<std::string>{"updatepath top", "updatepath inner", "updatepath deep"}));
  heardLog().clear();
  jpatcher_updatepathids(U);
  EXPECT_EQ(heardLog(), (std::vector<std::string>{"updatepath inner", "updatepath deep"}));
}

TEST_F(TreeMessages, OverriddenPrototypesAreMadeOncePerClassAndNameThePatcher) {
  t_class *one = class_findbyname(gensym("box"), gensym("treeprobe"));
  // Any second class would do here; it only has to differ from the first to need its own
  // dictionary.
  t_class *two = class_findbyname(gensym("nobox"), gensym("treechain"));
  EXPECT_EQ(object_method(T, gensym("getoverriddenprototype"), one), nullptr) << "no object defaults";
  Recorder *defaults = recorder("treedefaults");
  // Stored by reference, so T does not free it and the test does so itself, after T is gone.
  object_obex_storeflags(T, gensym("defaults"), &defaults->ob, ownflag_reference);
  auto *d = static_cast<t_dictionary *>(object_method(T, gensym("getoverriddenprototype"), one));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(jpatcher_getoverriddenprototype(T, one), d);
  EXPECT_EQ(defaults->calls, 1) << "kept after the first ask";
  t_symbol *madeFor = nullptr;
  dictionary_getsym(d, gensym("made_for"), &madeFor);
  EXPECT_EQ(madeFor, gensym("treeprobe"));
  t_object *named = nullptr;
  dictionary_getobject(d, gensym("#P"), &named);
  EXPECT_EQ(named, T);
  t_dictionary *other = jpatcher_getoverriddenprototype(T, two);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, d);
  EXPECT_EQ(defaults->calls, 2);
  EXPECT_EQ(jpatcher_getoverriddenprototype(T, nullptr), nullptr);
  // The table and its dictionaries go with the patcher; the patcher is
  // only named, never freed, by them.
  freeTop();
  freeobject(&defaults->ob);
}

TEST_F(TreeMessages, TheProjectIsTheTopPatchersAndShowingItSendsVis) {
  Recorder *project = recorder("treeproject");
  rec(T)->project = &project->ob;
  EXPECT_EQ(object_method(V, gensym("getproject")), &project->ob);
  object_method(T, gensym("showproject"));
  EXPECT_EQ(project->calls, 1);
  // Unlike getproject, which climbs from V to T, showproject looks only at the patcher it is sent
  // to, so the count stays at 1.
  object_method(V, gensym("showproject"));
  EXPECT_EQ(project->calls, 1) << "V has no project of its own";
  rec(T)->project = nullptr;
  EXPECT_EQ(jpatcher_getproject(V), nullptr);
  freeobject(&project->ob);
}

TEST_F(TreeMessages, LockdownIsAMessageAndTheTreeFlagsAreReachable) {
  object_method(T, gensym("lockdown"));
  for (t_object *p : {T, U, V}) EXPECT_EQ(rec(p)->noedit, 1);
  // The flag is set through T but read without naming a patcher, so it is shared; the old value is
  // put back to keep later tests unaffected.
  const char was = jpatcher_get_dontshowsubpatcher();
  object_method(T, gensym("setdontshowsubpatcher"), (void *)1);
  EXPECT_EQ(jpatcher_get_dontshowsubpatcher(), 1);
  jpatcher_set_dontshowsubpatcher(nullptr, was);
  EXPECT_EQ(jpatcher_candisplayview(V), 0) << "an object box shows no patcher inside itself";
}

}  // namespace
}  // namespace zel::test
