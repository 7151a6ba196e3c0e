// The patcher's snapshot methods without a parameter hub: what a snapshot
// of it holds, restoring child snapshots by box path, the after-restore
// steps and the list kept in the extension store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "tests/patcher/jbox_testing.h"
#include "zel/jpatcher_document.h"

namespace {


// Each test drives a patcher through messages and the jpatcher_ calls, while methods and listeners
// planted by the test write lines into one shared log. Comparing that log as a whole checks which
// steps ran and in what order. The log is a function-local static that outlives a test, so the
// fixture empties it in SetUp. Payload dictionaries are built from JSON text and stay with the
// test, which frees them after the patcher has applied them.
std::vector<std::string> &log() {
  static std::vector<std::string> lines;
  return lines;
}

struct Listener {
  t_object ob;
};

// The class is built and registered on the first call and reused afterwards. Its notify method
// lets a single message through, so whatever else the patcher announces, such as an attribute
// change, leaves the log alone.
t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("snapshotlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *, t_symbol *, t_symbol *msg, void *, void *) {
                      if (msg == gensym("aftersnapshotrestore")) log().push_back("patcher restored");
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class JpatcherSnapshot : public zel::test::BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    log().clear();
  }
  // A payload whose "childsnapshots" holds the entries given as JSON.
  static t_dictionary *payload(const std::string &children) {
    // The argument is the inside of the object without its braces: "a":{"value":1} becomes
    // {"childsnapshots":{"a":{"value":1}}}.
    return dictFrom(R"({"childsnapshots":{)" + children + "}}");
  }
};

TEST_F(JpatcherSnapshot, ATopPatcherAnswersTheSnapshotProtocolWithoutAHub) {
  t_object *p = empty();
  object_method(p, gensym("setname"), gensym("song"));
  for (const char *m : {"cansnapshot", "snapshotname", "createsnapshotpayload", "applysnapshotpayload",
                        "getsearchdata", "getsnapshotlist"})
    EXPECT_NE(zgetfn(p, gensym(m)), nullptr) << m;

  // The getter, the store and the message must all give the same object, so a caller may use
  // whichever is at hand.
  t_object *list = jpatcher_get_snapshotlist(p);
  ASSERT_NE(list, nullptr);
  t_object *stored = nullptr;
  EXPECT_EQ(object_obex_lookup(p, gensym("jpatcher_snapshotlist"), &stored), KERR_NONE);
  EXPECT_EQ(stored, list);
  EXPECT_EQ(object_method(p, gensym("getsnapshotlist")), list);

  EXPECT_EQ(object_method(p, gensym("cansnapshot")), nullptr) << "no hub, nothing to snapshot";
  EXPECT_EQ(object_method(p, gensym("snapshotname")), gensym("song"));

  t_symbol *type = gensym("kept"), *subtype = gensym("kept"), *name = gensym("kept");
  // A non-null start value, never dereferenced, makes the null check below prove that the call
  // wrote this output.
  auto *made = reinterpret_cast<t_dictionary *>(1);
  EXPECT_EQ(jpatcher_createsnapshotpayload(p, &type, &subtype, &name, &made), KERR_NONE);
  EXPECT_EQ(made, nullptr);

  t_object *first = p;
  t_symbol *searchName = nullptr, *searchType = nullptr;
  jpatcher_getsearchdata(p, &first, &searchName, &searchType);
  EXPECT_EQ(first, p) << "the first output is not written";
  EXPECT_EQ(searchName, gensym("song"));
  EXPECT_EQ(searchType, gensym("patcher"));
}

TEST_F(JpatcherSnapshot, FreeingTheListTakesItOutOfTheStore) {
  t_object *p = empty();
  ASSERT_NE(jpatcher_get_snapshotlist(p), nullptr);
  jpatcher_free_snapshotlist(p);
  // Once freed, the list is not made anew by asking for it; the getter answers null and the store
  // has no entry.
  EXPECT_EQ(jpatcher_get_snapshotlist(p), nullptr);
  t_object *stored = nullptr;
  EXPECT_NE(object_obex_lookup(p, gensym("jpatcher_snapshotlist"), &stored), KERR_NONE);
  // A second free finds nothing to free (the sanitized run sees a double free).
  jpatcher_free_snapshotlist(p);
  EXPECT_EQ(jpatcher_get_snapshotlist(p), nullptr);
}

TEST_F(JpatcherSnapshot, ChildSnapshotsReachTheBoxesTheirPathsName) {
  t_object *p = make(doc(PatcherTest::box("newobj", "one", "obj-1") + "," + PatcherTest::box("newobj", "two", "obj-2")));
  for (const char *id : {"obj-1", "obj-2"}) {
    t_object *o = objectOf(p, id);
    ASSERT_NE(o, nullptr) << id;
    // The method goes on this one object, not on its class, so nothing has to be undone for other
    // tests. Starting v at -1 would show a missing value as "child -1".
    object_addmethod(o, zel::asMethod(+[](t_object *, t_dictionary *d) {
                       t_atom_long v = -1;
                       dictionary_getlong(d, gensym("value"), &v);
                       log().push_back("child " + std::to_string(v));
                     }),
                     "applysnapshot", atomtype_cant, 0);
  }
  // Entries are applied in the payload's order, not the document's: a names obj-2 and e names
  // obj-1, so "child 2" is logged before "child 1". The entries b, c and d each fail in a
  // different way and must not stop the walk before it gets to e.
  t_dictionary *d = payload(R"("a":{"boxpath":"obj-2","value":2},)"
                            R"("b":{"value":99},)"
                            R"("c":7,)"
                            R"("d":{"boxpath":"obj-404","value":404},)"
                            R"("e":{"boxpath":"obj-1","value":1})");
  ASSERT_NE(d, nullptr);
  jpatcher_applysnapshotpayload(p, d);
  EXPECT_EQ(log(), (std::vector<std::string>{"child 2", "child 1"}))
      << "entries without a path, not dictionaries or naming no box are passed over";
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherSnapshot, EveryRestoreRunsTheAfterStepsAndLaterMarksTheSnapshotValid) {
  t_object *p = make(doc(PatcherTest::box("newobj", "other", "obj-1")));
  auto *listener = static_cast<Listener *>(object_alloc(listenerClass()));
  // Attaching makes the listener a client of the patcher, which is how the notification reaches
  // its notify method.
  object_attach_byptr(listener, p);
  object_addmethod(objectOf(p, "obj-1"), zel::asMethod(+[](t_object *) { log().push_back("box restored"); }),
                   "aftersnapshotrestore", 0);
  // A null payload has to run the same steps as a real one.
  for (bool withPayload : {false, true}) {
    SCOPED_TRACE(withPayload);
    log().clear();
    // Cleared on each pass, otherwise the 1 left by the first pass would hide a second pass that
    // never sets it.
    object_attr_setlong(p, gensym("snapshotvalid"), 0);
    t_dictionary *d = withPayload ? dictFrom(R"({"valuedictionary":{"x":1}})") : nullptr;
    object_method(p, gensym("applysnapshotpayload"), d);
    EXPECT_EQ(log(), (std::vector<std::string>{"patcher restored", "box restored"}));
    EXPECT_EQ(object_attr_getlong(p, gensym("snapshotvalid")), 0) << "set later, from the main queue";
    // Runs the deferred work, after which the attribute reads 1.
    drain();
    EXPECT_EQ(object_attr_getlong(p, gensym("snapshotvalid")), 1);
    if (d) freeobject(reinterpret_cast<t_object *>(d));
  }
  // Detached before it is freed, so the patcher is not left with a client that no longer exists.
  object_detach_byptr(listener, p);
  freeobject(&listener->ob);
}

TEST_F(JpatcherSnapshot, BackToDefaultIsAPatcherMessageThatNeedsAHub) {
  t_object *p = empty();
  EXPECT_NE(class_getmethod_object(object_class(p), gensym("backtodefault")), nullptr);
  // These three calls have no result to compare; the test is that they return without a hub, and
  // in the last case without a patcher.
  object_method(p, gensym("backtodefault"), gensym("ignored"));
  jpatcher_backtodefault(p);
  jpatcher_backtodefault(nullptr);
  EXPECT_EQ(jpatcher_cansnapshot(nullptr), nullptr);
  EXPECT_EQ(jpatcher_snapshotname(nullptr), nullptr);
}

}  // namespace
