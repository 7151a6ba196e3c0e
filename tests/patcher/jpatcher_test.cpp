// The patcher document under the editor flags: defaults and ids, what a
// patcher takes from its creator, the freeing order, notifications on and
// off the main thread, attributes, global names, walks, find, queries and
// the parent chain.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "tests/patcher/patcher_testing.h"
#include "tests/support/shown_patchers.h"

namespace {

using zel::test::PatcherTest;

// Checks a patcher by building it from JSON text or empty, acting on it through messages,
// attributes and direct calls, and comparing what can be read back with what recording views and
// listeners heard. The symbol #P carries the creator for whatever is made next, so tests that make
// boxes or patchers by hand set it first. Deferred work waits until drain is called, which lets a
// test look at the state before and after it. Patchers in owned_ belong to the fixture; a test
// that frees such a patcher itself takes it out of that list first. Several listener classes are
// function-local statics, registered once and shared by later uses.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new zel::test::KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

class Jpatcher : public PatcherTest {};

// ---- a new patcher ----

TEST_F(Jpatcher, NewEmptyPatcherHasItsDefaultsAndIsBoundToHashP) {
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(p, nullptr);
  owned_.push_back(p);
  // The new patcher has put itself in #P, which is where objects made next look for the patcher
  // they belong to.
  EXPECT_EQ(gensym("#P")->s_thing, p);
  EXPECT_EQ(doubles(p, "defrect", 4), (std::vector<double>{0, 0, 640, 480}));
  EXPECT_EQ(doubles(p, "gridsize", 2), (std::vector<double>{15, 15}));
  EXPECT_EQ(object_attr_getsym(p, gensym("classnamespace")), gensym("box"));
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-1")) << "the box counter starts at 1";
  EXPECT_EQ(object_attr_getsym(p, gensym("fontname")), gensym("Arial"));
  EXPECT_EQ(object_attr_getfloat(p, gensym("fontsize")), 12.);
  t_symbol *id = rec(p)->patcherid;
  // The prefix alone is compared, since the rest of the id differs between patchers; the lookup
  // below shows that the whole id leads back to p.
  EXPECT_EQ(std::strncmp(id->s_name, "pat-", 4), 0) << id->s_name;
  EXPECT_EQ(jpatcher_getfromid(id), p);
}

TEST_F(Jpatcher, ReadingADocumentGivesANewIdAndTheOldOneFindsNothing) {
  t_object *p = empty();
  t_symbol *old = rec(p)->patcherid;
  t_dictionary *d = dictionary_new();
  // Even an empty dictionary replaces the id, so an id kept from before a read must not be used
  // after it.
  jpatcher_fromdictionary(p, d);
  // The patcher does not take the dictionary over; the caller still frees it.
  freeobject(reinterpret_cast<t_object *>(d));
  EXPECT_NE(rec(p)->patcherid, old);
  EXPECT_EQ(jpatcher_getfromid(old), nullptr);
  EXPECT_EQ(jpatcher_getfromid(rec(p)->patcherid), p);
}

TEST_F(Jpatcher, APatcherMadeInsideAnotherTakesItsPrototypeSchedulerAndPrefix) {
  t_object *creator = empty();
  t_hashtab *table = hashtab_new(0);
  // The reference flag keeps the table from freeing its value, which here is the creator itself.
  hashtab_storeflags(table, gensym("mark"), creator, ownflag_reference);
  object_obex_store(creator, gensym("##obexprototype##"), reinterpret_cast<t_object *>(table));
  t_scheduler *s = scheduler_new();
  object_obex_store(creator, gensym("#S"), reinterpret_cast<t_object *>(s));
  object_attr_setsym(creator, gensym("boxidprefix"), gensym("abc"));

  // The creator is not an argument of the creation call; it is picked up from #P.
  gensym("#P")->s_thing = creator;
  auto *child = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(child, nullptr);
  t_object *mark = nullptr;
  EXPECT_EQ(object_obex_lookup(child, gensym("mark"), &mark), KERR_NONE);
  // The entry was stored in the creator's prototype table, yet is found in the child's own store
  // under the same name.
  EXPECT_EQ(mark, creator);
  t_object *sched = nullptr;
  EXPECT_EQ(object_obex_lookup(child, gensym("#S"), &sched), KERR_NONE);
  EXPECT_EQ(sched, reinterpret_cast<t_object *>(s));
  // The prefix comes from the creator but the counting does not: the child's first id is number 1.
  EXPECT_EQ(jpatcher_newobjid(child), gensym("obj-abc-1"));
  EXPECT_EQ(jpatcher_get_parentpatcher(child), creator);
  // The child was never put in owned_, so the test frees it here, while the creator and the
  // scheduler still exist.
  freeobject(child);
  EXPECT_FALSE(object_isnogood(reinterpret_cast<t_object *>(s))) << "freeing the child leaves the scheduler";
  // Emptying the slot first means the creator holds no pointer to the scheduler that the next line
  // frees.
  object_obex_store(creator, gensym("#S"), nullptr);
  freeobject(reinterpret_cast<t_object *>(s));
}

TEST_F(Jpatcher, WithoutACreatorTheNextPrototypeTableIsUsedAndRebound) {
  t_hashtab *table = hashtab_new(0);
  // The table stores itself as the value, which gives a pointer that is easy to recognise and
  // needs no further object.
  hashtab_storeflags(table, gensym("mark"), reinterpret_cast<t_object *>(table), ownflag_reference);
  t_object *previous = jpatcher_setnextobexprototype(reinterpret_cast<t_object *>(table));
  t_object *p = empty();
  // Making a patcher does not use the table up: the symbol still holds it for the next one.
  EXPECT_EQ(gensym("##nextobexprototype##")->s_thing, reinterpret_cast<t_object *>(table));
  // The former table goes back before this one is freed, so the symbol never points at freed
  // memory. The lookup after it shows that p keeps its entry without the symbol.
  jpatcher_setnextobexprototype(previous);
  t_object *value = nullptr;
  EXPECT_EQ(object_obex_lookup(p, gensym("mark"), &value), KERR_NONE);
  EXPECT_EQ(value, reinterpret_cast<t_object *>(table));
  freeobject(reinterpret_cast<t_object *>(table));
}

TEST_F(Jpatcher, ExactlyOneLoadContextIsOpenWhileItsContentsAreMade) {
  t_object *p = make(doc(box("newobj", "freeprobe top", "obj-1") + "," +
                         box("newobj", "inner", "obj-2", R"(,"patcher":{"boxes":[)" +
                                                             box("newobj", "freeprobe deep", "obj-3") + "]}")));
  ASSERT_NE(p, nullptr);
  t_object *inner = objectOf(p, "obj-2");
  // Each probe noted, while it was being made, how many load contexts were open. The deep one sits
  // in a patcher inside the document and must also have seen 1, not 2, so a nested patcher adds no
  // context of its own.
  for (t_object *o : {objectOf(p, "obj-1"), objectOf(inner, "obj-3")}) {
    ASSERT_NE(o, nullptr);
    auto *probe = reinterpret_cast<zel::test::FreeProbe *>(o);
    EXPECT_EQ(probe->contexts, 1) << probe->tag->s_name;
    EXPECT_EQ(probe->code, EVENTCONTEXT_CODE_CONSTRUCTION);
  }
  EXPECT_EQ(zel::test::loadContextsOpen(nullptr), 0) << "closed after creation";
}

// ---- freeing ----

TEST_F(Jpatcher, FreeingFreesCordsThenBoxesFromTheBackAndTellsTheViews) {
  t_object *p = make(doc(box("newobj", "freeprobe front", "obj-1") + "," + box("newobj", "freeprobe mid", "obj-2") +
                         "," + box("newobj", "freeprobe back", "obj-3") + "," + box("newobj", "", "obj-4")));
  ASSERT_NE(p, nullptr);
  // A placeholder source grows the outlet; a probe has none.
  ASSERT_NE(jpatcher_newline(p, jpatcher_getboxfromid(p, gensym("obj-4")), 0,
                             jpatcher_getboxfromid(p, gensym("obj-1")), 0),
            nullptr);
  std::vector<std::string> heard;
  zel::test::RecView *v = view(p, &heard);
  // The name, the id and #P are three places through which a patcher can be found from outside.
  // All are filled here so that the checks after the free can show each one emptied.
  object_attr_setsym(p, gensym("globalpatchername"), gensym("going"));
  t_symbol *id = rec(p)->patcherid;
  gensym("#P")->s_thing = p;
  // The patcher is about to be freed by hand, and leaving it in owned_ would have the fixture free
  // it again.
  owned_.clear();
  freeobject(p);
  // The document lists front, mid, back, and the log runs the other way. Each probe also saw that
  // the cords were already gone, so an object's free method must not count on its connections. The
  // box obj-4 has no probe and logs nothing.
  EXPECT_EQ(zel::test::freeLog(),
            (std::vector<std::string>{"back cords-gone", "mid cords-gone", "front cords-gone"}));
  EXPECT_FALSE(object_isnogood(&v->ob)) << "views are not freed";
  // One message stands for the whole teardown: the view is not told of the cord or the four boxes
  // separately.
  EXPECT_EQ(heard, (std::vector<std::string>{"patchernotify free"}));
  EXPECT_EQ(gensym("#P")->s_thing, nullptr);
  EXPECT_EQ(jpatcher_getfromid(id), nullptr);
  t_object *held = nullptr;
  EXPECT_NE(hashtab_lookup(zel::patcher::globalNames(), gensym("going"), &held), KERR_NONE);
}

TEST_F(Jpatcher, NotificationsReachViewsAtOnceOnTheMainThreadAndLaterFromAWorker) {
  t_object *p = empty();
  std::vector<std::string> heard;
  view(p, &heard);
  jpatcher_patchernotify(p, gensym("redraw"));
  EXPECT_EQ(heard, (std::vector<std::string>{"patchernotify redraw"}));

  heard.clear();
  t_systhread t = nullptr;
  systhread_create(
      [](void *patcher) -> void * {
        jpatcher_patchernotify(static_cast<t_object *>(patcher), gensym("dirty"));
        return nullptr;
      },
      p, 0, 0, 0, &t);
  // Joining first means the worker's call has returned, so an empty list shows that the message is
  // waiting in the queue and not that the thread was slow. It also leaves the vector to one
  // thread.
  systhread_join(t, nullptr);
  EXPECT_TRUE(heard.empty()) << "nothing before the main queue runs";
  drain();
  EXPECT_EQ(heard, (std::vector<std::string>{"patchernotify dirty"}));
}

struct NameListener {
  t_object ob;
  // Borrowed from the test, which must free the listener before the vector goes out of scope.
  std::vector<std::string> *heard;
};

TEST_F(Jpatcher, VarnameSetFillsTheNameTableAndTellsTheNotifierAfterADeferral) {
  static t_class *c = [] {
    t_class *k = class_new("jpatchertest_namelistener", nullptr, nullptr, sizeof(NameListener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](NameListener *x, t_symbol *, t_symbol *msg, void *, void *data) {
                      // The name notifier passes the name itself as data. Listeners attached to a
                      // patcher, further down, get the box instead, so the two handlers cannot be
                      // exchanged.
                      x->heard->push_back(std::string(msg->s_name) + " " + static_cast<t_symbol *>(data)->s_name);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  std::vector<std::string> heard;
  auto *l = static_cast<NameListener *>(object_alloc(c));
  l->heard = &heard;
  // The notifier is one object found through its symbol, not something the patcher holds; it has
  // to exist before any client can attach.
  t_object *notifier = gensym("##varname_notifier##")->s_thing;
  ASSERT_NE(notifier, nullptr);
  ASSERT_EQ(object_attach_byptr(l, notifier), KERR_NONE);
  t_object *p = make(doc(box("newobj", "", "obj-1")));
  t_object *b = jpatcher_getboxfromid(p, gensym("obj-1"));
  jbox_set_varname(b, gensym("early"));
  // The name table is up to date as soon as the setter returns, although the announcement is still
  // queued.
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("early")), b);
  EXPECT_TRUE(heard.empty()) << "low-priority: not yet";
  drain();
  EXPECT_EQ(heard, (std::vector<std::string>{"varname_set early"})) << "announced before any loadbang";
  heard.clear();
  object_method(p, gensym("loadbang"));
  jbox_set_varname(b, gensym("foo"));
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("foo")), b);
  EXPECT_TRUE(heard.empty()) << "low-priority: not yet";
  drain();
  // A rename arrives as two messages, the old name leaving before the new one comes, so a client
  // keyed by name can drop its entry first.
  EXPECT_EQ(heard, (std::vector<std::string>{"varname_unset early", "varname_set foo"}));
  // The notifier outlives this test, so the listener must leave it before being freed.
  object_detach_byptr(l, notifier);
  freeobject(&l->ob);
}

TEST_F(Jpatcher, FreeingABoxFreesEveryCordAttachedToIt) {
  t_object *p = make(doc(box("newobj", "", "obj-1") + "," + box("newobj", "", "obj-2") + "," +
                         box("newobj", "", "obj-3")));
  t_object *a = jpatcher_getboxfromid(p, gensym("obj-1"));
  t_object *b = jpatcher_getboxfromid(p, gensym("obj-2"));
  t_object *c = jpatcher_getboxfromid(p, gensym("obj-3"));
  // The cords are a to b, b to c and a to c. Freeing b must take the first two and leave the
  // third.
  jpatcher_newline(p, a, 0, b, 0);
  jpatcher_newline(p, b, 0, c, 0);
  t_object *kept = jpatcher_newline(p, a, 0, c, 0);
  std::vector<std::string> heard;
  // The view joins after the cords are made, so what it hears comes from the free alone.
  view(p, &heard);
  freeobject(b);
  EXPECT_EQ(linklist_getsize(rec(p)->lines), 1);
  EXPECT_EQ(jpatcher_get_firstline(p), kept);
  EXPECT_EQ(jpatcher_get_count(p), 2);
  // The views hear of the box first; its cords go after, each unplugged.
  const std::vector<std::string> unplugged = {"linenotify linedisconnected", "linenotify linechanged",
                                              "linenotify free"};
  // Two cords go, hence the same three messages twice after the box's own.
  std::vector<std::string> expected = {"boxnotify free obj-2"};
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), unplugged.begin(), unplugged.end());
  EXPECT_EQ(heard, expected);
}

TEST_F(Jpatcher, PatchingRectDuringABulkUpdateOnlyMarksTheBox) {
  t_object *p = make(doc(box("newobj", "", "obj-1") + "," + box("newobj", "", "obj-2")));
  t_object *a = jpatcher_getboxfromid(p, gensym("obj-1"));
  jpatcher_newline(p, a, 0, jpatcher_getboxfromid(p, gensym("obj-2")), 0);
  std::vector<std::string> heard;
  view(p, &heard);
  rec(p)->bulkupdate = 1;
  // The mask has to end up in the box's marks. With 4 here, the box that moved reads 4 afterwards.
  rec(p)->markmask = 4;
  jpatcher_boxnotify(p, a, gensym("patching_rect"));
  EXPECT_EQ(zel::patcher::asBox(a)->marks, 4);
  EXPECT_EQ(heard, (std::vector<std::string>{"boxnotify patching_rect obj-1"}));
  heard.clear();
  // Outside a bulk update the same call also reaches the cord on the moved box, which the bulk
  // case left untold.
  rec(p)->bulkupdate = 0;
  jpatcher_boxnotify(p, a, gensym("patching_rect"));
  EXPECT_EQ(heard, (std::vector<std::string>{"boxnotify patching_rect obj-1", "linenotify linechanged"}));
}

// ---- attributes ----

TEST_F(Jpatcher, AttributeSettersAndWhatTheyLeave) {
  // An attribute is set from atoms written as text, then an attribute is read, which may be a
  // different one: openrect is set to see what it does to devicewidth. The last field is the full
  // list of messages the view may hear.
  struct Case {
    const char *attr;
    const char *set;
    const char *read;
    std::vector<double> expect;
    std::vector<std::string> heard;
  };
  // A grid of "0.5 10" gives 15 and 10, as the first number is too small and the default stays,
  // while a single 20 fills both. Setting the default 15 15 again is no change and tells nobody.
  // The animation time is held between 0 and 10000, so -5 becomes 0 and 20000 becomes 10000, and
  // the flag turns 7 into 1. A zero devicewidth stays zero when openrect is set.
  const Case cases[] = {
      {"gridsize", "0.5 10", "gridsize", {15, 10}, {"patchernotify snaptogrid"}},
      {"gridsize", "20", "gridsize", {20, 20}, {"patchernotify snaptogrid"}},
      {"gridsize", "15 15", "gridsize", {15, 15}, {}},
      {"boxanimatetime", "-5", "boxanimatetime", {0}, {}},
      {"boxanimatetime", "20000", "boxanimatetime", {10000}, {}},
      {"openrect", "10 10 300 200", "devicewidth", {0}, {"patchernotify redraw"}},
      {"integercoordinates", "7", "integercoordinates", {1}, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.attr) + " " + k.set);
    // A new patcher for each case, so a value set by one is not the starting point of the next.
    t_object *p = empty();
    std::vector<std::string> heard;
    view(p, &heard);
    EXPECT_EQ(setAtoms(p, k.attr, k.set), KERR_NONE);
    EXPECT_EQ(doubles(p, k.read, (long)k.expect.size()), k.expect);
    EXPECT_EQ(heard, k.heard);
  }
}

TEST_F(Jpatcher, OpenrectCarriesANonZeroDeviceWidth) {
  t_object *p = empty();
  // Any width other than zero makes the attribute follow openrect: 400 becomes 300, the third
  // number of the rectangle.
  object_attr_setfloat(p, gensym("devicewidth"), 400);
  EXPECT_EQ(setAtoms(p, "openrect", "10 10 300 200"), KERR_NONE);
  EXPECT_EQ(object_attr_getfloat(p, gensym("devicewidth")), 300.);
  EXPECT_NE(setAtoms(p, "openrect", "1 2 3"), KERR_NONE) << "four numbers needed";
  // The refused call with three numbers changed nothing, not even the first three values.
  EXPECT_EQ(doubles(p, "openrect", 4), (std::vector<double>{10, 10, 300, 200}));
}

TEST_F(Jpatcher, NoeditZeroFailsAndAllowEditNeedsPlease) {
  t_object *p = make(doc(box("newobj", "testsub", "obj-1")));
  t_object *sub = reinterpret_cast<zel::test::SubHolder *>(objectOf(p, "obj-1"))->patcher;
  // Clearing fails as a plain attribute set, even on a patcher that is not read-only yet. The way
  // back is the allowedit message with the right word.
  EXPECT_NE(object_attr_setlong(p, gensym("noedit"), 0), KERR_NONE);
  EXPECT_EQ(object_attr_setlong(p, gensym("noedit"), 1), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(sub, gensym("noedit")), 1) << "subpatchers too";
  object_method(p, gensym("allowedit"), gensym("now"));
  EXPECT_EQ(object_attr_getlong(p, gensym("noedit")), 1);
  // The setter reports no error although it has no effect, so a caller has to read the attribute
  // to learn whether the patcher was unlocked.
  EXPECT_EQ(object_attr_setlong(p, gensym("locked"), 0), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1) << "read-only patchers stay locked";
  object_method(p, gensym("allowedit"), gensym("please"));
  EXPECT_EQ(object_attr_getlong(p, gensym("noedit")), 0);
  EXPECT_EQ(object_attr_getlong(sub, gensym("noedit")), 0);
}

TEST_F(Jpatcher, LockedZeroUnlocksUnlessAnAbstractionRefuses) {
  t_object *p = empty();
  object_attr_setlong(p, gensym("locked"), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
  object_attr_setlong(p, gensym("locked"), 1);
  // From here the patcher counts as an abstraction, and unlocking needs editedabstraction to be
  // set first.
  object_method(p, gensym("setclass"));
  object_attr_setlong(p, gensym("locked"), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1) << "an abstraction not edited in place";
  object_attr_setlong(p, gensym("editedabstraction"), 1);
  object_attr_setlong(p, gensym("locked"), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
  std::vector<std::string> heard;
  zel::test::RecView *v = view(p, &heard);
  // Cleared by hand so that the 1 read afterwards can only have come from the patcher, which is
  // itself unlocked at this point.
  v->locked = 0;
  object_attr_setlong(p, gensym("locked"), 1);
  EXPECT_EQ(v->locked, 1) << "views are locked with the patcher";
}

TEST_F(Jpatcher, FilenameOfAnUnsavedTitledPatcherIsTheTitleAndRectIsDefrectWithoutAWindow) {
  t_object *p = empty();
  jpatcher_set_title(p, gensym("My Song"));
  EXPECT_EQ(jpatcher_get_filename(p), gensym("My Song"));
  std::vector<std::string> heard;
  zel::test::RecView *v = view(p, &heard);
  const double r[4] = {5, 6, 7, 8};
  // The view's rectangle is filled in before it owns a window, to show that it is ignored until
  // then: rect gives 0 0 640 480 first and 5 6 7 8 once ownswindow is set.
  std::memcpy(v->rect, r, sizeof r);
  EXPECT_EQ(doubles(p, "rect", 4), (std::vector<double>{0, 0, 640, 480}));
  v->ownswindow = 1;
  EXPECT_EQ(doubles(p, "rect", 4), (std::vector<double>{5, 6, 7, 8}));
}

TEST_F(Jpatcher, TitleKeepsAt511BytesAndCutsAtACharacterBoundary) {
  t_object *p = empty();
  // The 510 letters leave one byte before the limit and the next character takes two, bytes 511
  // and 512. Cutting at 511 would leave half of it, so the whole character goes and 510 bytes
  // remain. The 600 single-byte letters below are cut at exactly 511.
  std::string text(510, 'a');
  text += "\xc3\xa9z";  // an e-acute crossing the limit
  jpatcher_set_title(p, gensym(text.c_str()));
  EXPECT_EQ(std::string(jpatcher_get_title(p)->s_name), std::string(510, 'a'));
  jpatcher_set_title(p, gensym(std::string(600, 'b').c_str()));
  EXPECT_EQ(std::strlen(jpatcher_get_title(p)->s_name), 511u);
}

TEST_F(Jpatcher, AttributeAttributesOfFontsizeAndThePatchlineColour) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("jpatcher"));
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("fontsize"), gensym("enumvals"), &n, &atoms), KERR_NONE);
  char *text = nullptr;
  long size = 0;
  // The values come as atoms and are joined into one string for comparison; both buffers belong to
  // the caller and are freed below.
  atom_gettext(n, atoms, &size, &text, 0);
  EXPECT_STREQ(text, "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
  sysmem_freeptr(text);
  sysmem_freeptr(atoms);
  t_object *p = empty();
  const std::vector<double> got = doubles(p, "default_plcolor", 4);
  const std::vector<double> want{.8, .8, .8, .9};
  // Compared with a tolerance of a few last-place units, so a rounding difference in the stored
  // colour does not fail the test.
  for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]);
}

TEST_F(Jpatcher, BoguscolorIsOneValueForAllPatchers) {
  t_object *a = empty();
  t_object *b = empty();
  EXPECT_EQ(setAtoms(a, "boguscolor", "0.1 0.2 0.3 0.4"), KERR_NONE);
  EXPECT_EQ(doubles(b, "boguscolor", 4), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
  // The value outlives both patchers, so a fixed colour is written over the one used here before
  // other tests read it.
  setAtoms(a, "boguscolor", "0.73 0.62 0.52 0.35");
}

// ---- names and walks ----

TEST_F(Jpatcher, ASecondFooBecomesFoo1AndRenamingTheFirstFreesFoo) {
  t_object *a = empty();
  t_object *b = empty();
  object_attr_setsym(a, gensym("globalpatchername"), gensym("foo"));
  object_attr_setsym(b, gensym("globalpatchername"), gensym("foo"));
  EXPECT_EQ(object_attr_getsym(b, gensym("globalpatchername")), gensym("foo[1]"));
  // Renaming gives the old name up at once. The patcher c then gets plain "foo", while b keeps
  // "foo[1]" and does not move up.
  object_attr_setsym(a, gensym("globalpatchername"), gensym("bar"));
  t_object *c = empty();
  object_attr_setsym(c, gensym("globalpatchername"), gensym("foo"));
  EXPECT_EQ(object_attr_getsym(c, gensym("globalpatchername")), gensym("foo"));
}

struct Seen {
  std::vector<t_object *> items;
  // The item at which the callback answers 1, which ends the walk there; nothing is passed over.
  // Null lets the walk run to its end.
  t_object *skip = nullptr;
};

long note(void *data, t_object *item) {
  auto *s = static_cast<Seen *>(data);
  s->items.push_back(item);
  return item == s->skip ? 1 : 0;
}

TEST_F(Jpatcher, IterateDescendsEntersOnlyBoxSpacesAndAsksThePatcherFirst) {
  t_object *p = make(doc(box("newobj", "freeprobe a", "obj-1") + "," + box("newobj", "testsub", "obj-2") + "," +
                         box("newobj", "testsub other", "obj-3")));
  t_object *a = objectOf(p, "obj-1");
  auto *holder = reinterpret_cast<zel::test::SubHolder *>(objectOf(p, "obj-2"));
  auto *foreign = reinterpret_cast<zel::test::SubHolder *>(objectOf(p, "obj-3"));
  // Boxes made by hand need #P to name a patcher, as there is no load going on to set it.
  gensym("#P")->s_thing = holder->patcher;
  t_atom arg;
  atom_setsym(&arg, gensym("inner"));
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("zelclass"), gensym("newobj"));
  dictionary_appendsym(d, gensym("text"), gensym("freeprobe inner"));
  // The same dictionary serves for both boxes, so making a box does not use it up; the test frees
  // it once afterwards.
  zel::patcher::box_new(rec(holder->patcher), d);
  zel::patcher::box_new(rec(foreign->patcher), d);
  freeobject(reinterpret_cast<t_object *>(d));
  gensym("#P")->s_thing = nullptr;
  t_object *inner = jbox_get_object(jpatcher_get_firstobject(holder->patcher));
  t_object *other = jbox_get_object(jpatcher_get_firstobject(foreign->patcher));

  // Flag 1 goes into subpatchers, where the contents of obj-3 come right after obj-3 itself.
  // Adding 8 keeps the walk out of the patcher held by obj-3 but not the one held by obj-2. Flag
  // 16 hands over each patcher entered before its contents, starting with p. With both 1 and 16
  // that gives eight visits.
  struct Case {
    long flags;
    std::vector<t_object *> order;
  };
  // Boxes run back-most first: obj-3, obj-2, obj-1.
  for (const Case &k : {Case{0, {&foreign->ob, &holder->ob, a}},
                        Case{1, {&foreign->ob, other, &holder->ob, inner, a}},
                        Case{1 | 8, {&foreign->ob, &holder->ob, inner, a}},
                        Case{16, {p, &foreign->ob, &holder->ob, a}},
                        Case{1 | 16, {p, &foreign->ob, foreign->patcher, other, &holder->ob, holder->patcher, inner, a}}}) {
    SCOPED_TRACE(k.flags);
    Seen s;
    // Starts as p so that the null afterwards shows the walk wrote the output when nothing stopped
    // it.
    t_object *result = p;
    // The arguments travel as pointer-sized values, so the flags are widened through t_ptr_int
    // before the cast.
    object_method(p, gensym("iterate"), zel::asMethod(note), &s, (void *)(t_ptr_int)k.flags, &result);
    EXPECT_EQ(s.items, k.order);
    EXPECT_EQ(result, nullptr);
  }
  Seen s;
  s.skip = &holder->ob;
  t_object *result = nullptr;
  object_method(p, gensym("iterate"), zel::asMethod(note), &s, (void *)(t_ptr_int)0, &result);
  // The callback was given the object in the box, but the result is the box around it.
  EXPECT_EQ(result, jpatcher_getboxfromid(p, gensym("obj-2"))) << "the box where it stopped";
}

// The pointer is noted before the free and afterwards merely counted, never followed.
long freeTheBox(void *data, t_object *box) {
  static_cast<std::vector<t_object *> *>(data)->push_back(box);
  freeobject(box);
  return 0;
}

TEST_F(Jpatcher, AWalkThatFreesTheBoxItVisitsGoesOn) {
  t_object *p = make(doc(box("newobj", "", "obj-1") + "," + box("newobj", "", "obj-2") + "," +
                         box("newobj", "", "obj-3")));
  std::vector<t_object *> visited;
  t_object *result = nullptr;
  // The callback frees what it is handed, so the walk cannot go back to that box to find the next
  // one. Three visits and an empty patcher show that it neither stopped early nor met a box twice.
  object_method(p, gensym("iterate"), zel::asMethod(freeTheBox), &visited, (void *)(t_ptr_int)4, &result);
  EXPECT_EQ(visited.size(), 3u);
  EXPECT_EQ(jpatcher_get_count(p), 0);
}

long countVisit(t_object *patcher, void *arg) {
  static_cast<std::vector<t_object *> *>(arg)->push_back(patcher);
  // Set by the callback, so that traverseclear has something to clear in both patchers.
  zel::patcher::asPatcher(patcher)->visited = 1;
  return 0;
}

TEST_F(Jpatcher, TraverseuniqueVisitsASharedSubpatcherOnceAndTraverseclearClearsVisited) {
  t_object *p = make(doc(box("newobj", "testsub shared", "obj-1") + "," + box("newobj", "testsub shared", "obj-2")));
  t_object *shared = zel::test::sharedSubpatcher();
  ASSERT_NE(shared, nullptr);
  std::vector<t_object *> plain, unique;
  // Starts at -1, so a 0 afterwards shows that the output was written.
  long stop = -1;
  object_method(p, gensym("traverse"), zel::asMethod(countVisit), &plain, &stop);
  // Two boxes hold the same subpatcher, so the plain walk meets it once through each of them.
  EXPECT_EQ(plain, (std::vector<t_object *>{p, shared, shared}));
  EXPECT_EQ(stop, 0);
  t_hashtab *seen = hashtab_new(0);
  // The table remembers the patchers met without owning them; freeing it must leave them alive for
  // the checks that follow.
  hashtab_flags(seen, ownflag_reference);
  object_method(p, gensym("traverseunique"), zel::asMethod(countVisit), &unique, seen, &stop);
  freeobject(reinterpret_cast<t_object *>(seen));
  EXPECT_EQ(unique, (std::vector<t_object *>{p, shared}));
  object_method(p, gensym("traverseclear"));
  EXPECT_EQ(rec(p)->visited, 0);
  EXPECT_EQ(rec(shared)->visited, 0);
}

// ---- find ----

TEST_F(Jpatcher, FindMatchesClassesCaseAndWholeTextAndCountsPerSubpatcher) {
  t_object *p = make(doc(box("newobj", "freeprobe x", "obj-1") + "," + box("newobj", "testsub", "obj-2") + "," +
                         box("newobj", "testsub", "obj-3")));
  for (const char *holder : {"obj-2", "obj-3"}) {
    t_object *sub = reinterpret_cast<zel::test::SubHolder *>(objectOf(p, holder))->patcher;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("zelclass"), gensym("newobj"));
    dictionary_appendsym(d, gensym("text"), gensym("freeprobe y"));
    // Each subpatcher is named in #P while its boxes are made and #P is cleared again, so nothing
    // made later lands in it.
    gensym("#P")->s_thing = sub;
    // Two equal boxes in each subpatcher give the count of 2 checked below, which cannot be
    // mistaken for the number of subpatchers unless the ids are read too.
    zel::patcher::box_new(rec(sub), d);
    zel::patcher::box_new(rec(sub), d);
    gensym("#P")->s_thing = nullptr;
    freeobject(reinterpret_cast<t_object *>(d));
  }
  // Flag 1 compares class names, by default ignoring case: "FreeProbe" hits one box in the top
  // patcher and boxes in two subpatchers. Adding 0x10000 makes case count, so nothing is found.
  // Adding 0x20000 needs the whole name, so "freep" fails where "freeprobe" matches. Flag 2 looks
  // in the box text, where "probe x" is part of "freeprobe x". An empty text finds nothing.
  struct Case {
    const char *text;
    long flags;
    long boxes;
    long patchers;
  };
  for (const Case &k : {Case{"FreeProbe", 1, 1, 2}, Case{"FreeProbe", 1 | 0x10000, 0, 0},
                        Case{"freep", 1 | 0x20000, 0, 0}, Case{"freeprobe", 1 | 0x20000, 1, 2},
                        Case{"probe x", 2, 1, 0}, Case{"", 1, 0, 0}}) {
    SCOPED_TRACE(std::string(k.text) + " " + std::to_string(k.flags));
    long nb = -1, np = -1;
    t_atom *boxes = nullptr, *patchers = nullptr;
    ASSERT_EQ(jpatcher_find(p, k.text, k.flags, &nb, &boxes, &np, &patchers), KERR_NONE);
    EXPECT_EQ(nb, k.boxes);
    EXPECT_EQ(np, k.patchers);
    if (nb == 1) EXPECT_EQ(atom_getsym(boxes), gensym("obj-1"));
    // The second array holds pairs, a patcher's id followed by its number of hits, so two patchers
    // take four atoms and the counts are at 1 and 3. Boxes found in subpatchers appear only in
    // these counts; the first array lists those of the top patcher.
    if (np == 2) {
      EXPECT_EQ(jpatcher_getfromid(atom_getsym(&patchers[0])),
                reinterpret_cast<zel::test::SubHolder *>(objectOf(p, "obj-3"))->patcher)
          << "in the order first met (back-most box first)";
      EXPECT_EQ(atom_getlong(&patchers[1]), 2);
      EXPECT_EQ(atom_getlong(&patchers[3]), 2);
    }
    // Both arrays are allocated by the call and left to the caller to free.
    sysmem_freeptr(boxes);
    sysmem_freeptr(patchers);
  }
  long n = 0;
  t_atom *a = nullptr;
  EXPECT_EQ(jpatcher_find(p, nullptr, 1, &n, &a, &n, &a), KERR_GENERIC);
}

// ---- queries ----

TEST_F(Jpatcher, SmallQueriesAnswerAsDocumented) {
  t_object *p = empty();
  // The extension has seven characters and needs an eighth byte for its end. A buffer of 7 is too
  // small by one and gets an empty string, not a shortened extension.
  char eight[8] = "xxxxxxx", seven[7] = "xxxxxx";
  object_method(p, gensym("extension"), eight, (void *)(t_ptr_int)8);
  object_method(p, gensym("extension"), seven, (void *)(t_ptr_int)7);
  EXPECT_STREQ(eight, ".zelpat");
  EXPECT_STREQ(seven, "");
  double r[4] = {};
  object_method(p, gensym("inspector_rect"), &r[0], &r[1], &r[2], &r[3]);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{100, 100, 560, 500}));
  object_method(p, gensym("setname"), gensym("song"));
  EXPECT_EQ(object_method(p, gensym("inspector_title")), gensym("song inspector"));
  // Index 0 is the patcher itself; past the last one the answer is null.
  EXPECT_EQ(object_method(p, gensym("subpatcher"), (void *)0, nullptr), p);
  EXPECT_EQ(object_method(p, gensym("subpatcher"), (void *)1, nullptr), nullptr);
}

TEST_F(Jpatcher, ViewWithANumberReachesOneViewAndAloneAnswersTheCount) {
  t_object *p = empty();
  std::vector<std::string> first, second;
  view(p, &first);
  view(p, &second);
  t_atom args[2], result;
  // Views are numbered from 0, so 1 reaches the second. The number is taken off before the rest is
  // passed on, and the view sees just "ping".
  atom_setlong(&args[0], 1);
  atom_setsym(&args[1], gensym("ping"));
  ASSERT_EQ(object_method_typed(p, gensym("view"), 2, args, &result), KERR_NONE);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<std::string>{"message ping"}));
  ASSERT_EQ(object_method_typed(p, gensym("view"), 0, nullptr, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 2);
}

TEST_F(Jpatcher, PopShowsThePatcherUnlessSubpatcherWindowsAreInhibited) {
  for (bool inhibited : {false, true}) {
    SCOPED_TRACE(inhibited);
    t_object *p = empty();
    zel::test::ShownPatchers<> shown;
    // Whatever object the symbol holds inhibits the window, so p will do. It is cleared right
    // after the message, as it would act on every later pop.
    gensym("inhibit_subpatcher_vis")->s_thing = inhibited ? p : nullptr;
    object_method(p, gensym("pop"), (void *)1);
    gensym("inhibit_subpatcher_vis")->s_thing = nullptr;
    EXPECT_EQ(shown.count(p), inhibited ? 0 : 1);
    // The load state ends at -1 either way: holding back the window does not hold back the rest of
    // what pop does.
    EXPECT_EQ(rec(p)->loadrecord->state, -1);
  }
}

// ---- the parent chain ----

struct Assoc {
  t_object ob;
  // What the class answers to parentpatcher, which lets the test choose the parent that an
  // associated object reports.
  t_object *parent;
};

TEST_F(Jpatcher, ParentChainTakesTheBoxThenTheAssociateThenTheCreator) {
  t_object *top = make(doc(box("newobj", "inner", "obj-1", R"(,"patcher":{"boxes":[]})")));
  t_object *inner = objectOf(top, "obj-1");
  // The subpatcher was read from the document, so it is the box around it that leads to its
  // parent.
  EXPECT_EQ(jpatcher_get_parentpatcher(inner), top) << "the containing box's patcher";
  EXPECT_EQ(object_attr_getobj(inner, gensym("toppatcher")), top);

  static t_class *c = [] {
    t_class *k = class_new("jpatchertest_assoc", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Assoc *x) -> void * { return x->parent; }), "parentpatcher",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *other = empty();
  t_object *loose = empty();
  auto *a = static_cast<Assoc *>(object_alloc(c));
  a->parent = other;
  object_method(loose, gensym("setassoc"), a);
  // No box holds this patcher, so the chain asks the associated object and takes the patcher it
  // reports.
  EXPECT_EQ(jpatcher_get_parentpatcher(loose), other);
  // The association is dropped before the object is freed, or a later question about the parent
  // would go through a dead pointer.
  object_method(loose, gensym("setassoc"), nullptr);
  freeobject(&a->ob);
}

TEST_F(Jpatcher, AfterTheCreatorIsFreedTheChainEndsThere) {
  t_object *creator = empty();
  // The creator is freed halfway through this test, so the fixture must not have it; the child
  // takes its place in the list.
  owned_.pop_back();
  gensym("#P")->s_thing = creator;
  auto *child = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  owned_.push_back(child);
  EXPECT_EQ(jpatcher_get_parentpatcher(child), creator);
  freeobject(creator);
  // Under AddressSanitizer a read of the freed creator would stop here.
  EXPECT_EQ(jpatcher_get_parentpatcher(child), nullptr);
  // With no parent left, a patcher is its own top patcher rather than having none.
  EXPECT_EQ(jpatcher_get_toppatcher(child), child);
  EXPECT_EQ(object_method(child, gensym("getdspchain")), nullptr);
}

// ---- what the loader and older callers see ----

struct Walk {
  std::vector<t_object *> seen;
  // The patcher at which the callback answers 1 to end the walk; null never matches, so the walk
  // runs through.
  t_object *stopAt;
};

long recordWalk(t_object *p, void *arg) {
  auto *w = static_cast<Walk *>(arg);
  w->seen.push_back(p);
  return p == w->stopAt ? 1 : 0;
}

TEST_F(Jpatcher, TraversalVisitsParentsFirstOrLast) {
  // The tree is top with a and b in it, and c inside a. Depth on one side and a sibling on the
  // other are what make the two orders differ.
  t_object *top = make(R"({"patcher":{"boxes":[)"
                       R"({"box":{"zelclass":"newobj","text":"p a","varname":"a","patcher":{"boxes":[)"
                       R"({"box":{"zelclass":"newobj","text":"p c","varname":"c","patcher":{"boxes":[]}}}]}}},)"
                       R"({"box":{"zelclass":"newobj","text":"p b","varname":"b","patcher":{"boxes":[]}}}]}})");
  ASSERT_NE(top, nullptr);
  t_object *a = jbox_get_object(jpatcher_getnamedbox(top, gensym("a")));
  t_object *b = jbox_get_object(jpatcher_getnamedbox(top, gensym("b")));
  t_object *c = jbox_get_object(jpatcher_getnamedbox(a, gensym("c")));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(object_attr_getobj(c, gensym("toppatcher")), top);
  EXPECT_EQ(object_attr_getobj(c, gensym("parentpatcher")), a);
  EXPECT_EQ(object_method(c, gensym("getparent")), nullptr) << "always null";
  // The box that holds c is found in a, and the next message gives the patcher that box lies in.
  EXPECT_EQ(object_method(c, gensym("getvnewobj")), jpatcher_getnamedbox(a, gensym("c")));
  EXPECT_EQ(object_method(c, gensym("getvnewobjparent")), a);
  // Flag 0 visits a patcher before its contents: top, a, c, b. Flag 2 visits it after them: c, a,
  // b, top. A callback that frees or closes children needs to know which of the two it is getting.
  struct Case {
    long flags;
    std::vector<t_object *> order;
  };
  // In document order: the front-most box first.
  for (const Case &k : {Case{0, {top, a, c, b}}, Case{2, {c, a, b, top}}}) {
    SCOPED_TRACE(k.flags);
    Walk w{{}, nullptr};
    t_object *stopped = top;
    EXPECT_EQ(jpatcher_traverse_flags(top, recordWalk, &w, &stopped, k.flags), KERR_NONE);
    EXPECT_EQ(w.seen, k.order);
    EXPECT_EQ(stopped, nullptr);
  }
  // With children first, c is seen before the walk stops at a, and neither b nor top is reached.
  // The output then names a, whereas a complete walk leaves it null.
  Walk w{{}, a};
  t_object *stopped = nullptr;
  jpatcher_traverse_flags(top, recordWalk, &w, &stopped, 2);
  EXPECT_EQ(w.seen, (std::vector<t_object *>{c, a}));
  EXPECT_EQ(stopped, a);
  EXPECT_EQ(jpatcher_traverse_flags(nullptr, recordWalk, &w, &stopped, 0), KERR_GENERIC);
}

struct FreeingWalk {
  std::vector<t_object *> seen;
  t_object *at;      // the patcher whose visit frees
  t_object *victim;  // the box it frees
};

// Clearing the victim after the free keeps a further visit to the same patcher from freeing the
// box twice.
long freeOnVisit(t_object *p, void *arg) {
  auto *w = static_cast<FreeingWalk *>(arg);
  w->seen.push_back(p);
  if (p == w->at && w->victim) {
    freeobject(w->victim);
    w->victim = nullptr;
  }
  return 0;
}

// A box freed by a visit before the walk reaches it is passed over, its
// patcher never visited; the boxes after it still are.
TEST_F(Jpatcher, ATraversalPassesOverABoxAVisitFreed) {
  std::string boxes;
  for (const char *name : {"a", "b", "c"})
    boxes += std::string(boxes.empty() ? "" : ",") + R"({"box":{"zelclass":"newobj","text":"p )" + name +
             R"(","varname":")" + name + R"(","patcher":{"boxes":[]}}})";
  t_object *top = make(doc(boxes));
  ASSERT_NE(top, nullptr);
  auto boxNamed = [top](const char *name) { return jpatcher_getnamedbox(top, gensym(name)); };
  t_object *a = jbox_get_object(boxNamed("a"));
  t_object *c = jbox_get_object(boxNamed("c"));
  ASSERT_TRUE(a && c);
  // The visit to a frees box b, its next sibling, before the walk gets there. A walk that had
  // noted b in advance and not checked it again would follow a freed box.
  FreeingWalk w{{}, a, boxNamed("b")};
  t_object *stopped = top;
  EXPECT_EQ(jpatcher_traverse_flags(top, freeOnVisit, &w, &stopped, 0), KERR_NONE);
  EXPECT_EQ(w.seen, (std::vector<t_object *>{top, a, c}));
  EXPECT_EQ(jpatcher_get_count(top), 2);
}

struct Listener {
  t_object ob;
  // Belongs to the test, as in the listener for the name notifier; the listener is freed before
  // the vector ends.
  std::vector<std::string> *heard;
};

// An object of the document that listens to its patcher while it is made.
struct LoadEar {
  t_object ob;
  // Taken from #P when the object is made and null if there was none, in which case neither the
  // attach nor the detach happens.
  t_object *patcher;
};

std::vector<std::string> &loadEarHeard() {
  static std::vector<std::string> h;
  return h;
}

// The constructor attaches the new object to the patcher being loaded, so it is already a client
// when later boxes of the document get their names. The destructor detaches it again. The class
// must be registered before such a document is read, because boxes find it by the text
// "jpatchertest_loadear".
t_class *loadEarClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "jpatchertest_loadear", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
          auto *x = static_cast<LoadEar *>(object_alloc(class_findbyname(gensym("box"), gensym("jpatchertest_loadear"))));
          x->patcher = gensym("#P")->s_thing;
          if (x->patcher) object_attach_byptr_register(x, x->patcher, gensym("box"));
          return x;
        }),
        zel::asMethod(+[](LoadEar *x) {
          if (x->patcher) object_detach_byptr(x, x->patcher);
        }),
        sizeof(LoadEar), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](LoadEar *, t_symbol *, t_symbol *msg, void *, void *data) {
                      if (msg != gensym("varname_set") && msg != gensym("varname_unset")) return;
                      // The data is the box, and its name is read during the call. For
                      // varname_unset the box still has its old name at that moment, which is why
                      // the log below can say "varname_unset quiet".
                      loadEarHeard().push_back(std::string(msg->s_name) + " " +
                                               jbox_get_varname(static_cast<t_object *>(data))->s_name);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Names a document brings stay quiet while it loads, for the clients of its
// patcher as for the name notifier; a name given afterwards is told.
TEST_F(Jpatcher, ClientsHearNoNamesOfTheDocumentWhileItLoads) {
  loadEarClass();
  loadEarHeard().clear();
  // The listening box comes first in the document, so it is attached before the box named "quiet"
  // is made. In the other order the silence would prove nothing.
  t_object *top = make(doc(std::string(R"({"box":{"zelclass":"newobj","text":"jpatchertest_loadear","id":"obj-1"}},)") +
                           R"({"box":{"zelclass":"newobj","text":"","varname":"quiet","id":"obj-2"}})"));
  ASSERT_NE(top, nullptr);
  t_object *named = jpatcher_getnamedbox(top, gensym("quiet"));
  ASSERT_NE(named, nullptr) << "the name is kept";
  // Gives a deferred message the chance to arrive, so the empty list rules out late ones too.
  drain();
  EXPECT_EQ(loadEarHeard(), std::vector<std::string>{});
  jbox_set_varname(named, gensym("loud"));
  // No drain is needed here: clients of the patcher are told within the call, unlike those of the
  // name notifier.
  EXPECT_EQ(loadEarHeard(), (std::vector<std::string>{"varname_unset quiet", "varname_set loud"}));
}

TEST_F(Jpatcher, RenamingABoxTellsThePatchersClients) {
  t_object *top = make(doc(R"({"box":{"zelclass":"newobj","text":"","varname":"b","id":"obj-1"}})"));
  static t_class *c = [] {
    t_class *k = class_new("jpatchertest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
                      // A patcher sends its clients other messages as well, whose data need not be
                      // a box, so the message is checked before data is cast.
                      if (msg != gensym("varname_set") && msg != gensym("varname_unset")) return;
                      x->heard->push_back(std::string(msg->s_name) + " " +
                                          jbox_get_varname(static_cast<t_object *>(data))->s_name);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  std::vector<std::string> heard;
  auto *l = static_cast<Listener *>(object_alloc(c));
  l->heard = &heard;
  ASSERT_EQ(object_attach_byptr_register(l, top, gensym("nobox")), KERR_NONE);
  t_object *box = jpatcher_getnamedbox(top, gensym("b"));
  ASSERT_NE(box, nullptr);
  // Going from "b" to "renamed" sends two messages, setting the same name again sends none, and
  // the empty name sends just the unset. That makes three in all.
  jbox_set_varname(box, gensym("renamed"));
  jbox_set_varname(box, gensym("renamed"));
  jbox_set_varname(box, gensym(""));
  EXPECT_EQ(heard, (std::vector<std::string>{"varname_unset b", "varname_set renamed", "varname_unset renamed"}));
  EXPECT_EQ(jpatcher_getnamedbox(top, gensym("b")), nullptr);
  EXPECT_EQ(jpatcher_getnamedbox(top, gensym("")), nullptr) << "the empty name names no box";
  object_detach_byptr(l, top);
  freeobject(&l->ob);
}

TEST_F(Jpatcher, EveryPatcherIsQueuedNewestFirstAndCountsItsBoxes) {
  t_object *top = make(doc(box("newobj", "", "obj-1", R"(,"patcher":{"boxes":[]})") + "," +
                           box("newobj", "", "obj-2", R"(,"patcher":{"boxes":[]})")));
  t_object *next = nullptr;
  object_method(top, gensym("getnextloadbang"), &next);
  // Made last, so queued last: its link leads to the subpatcher made before it.
  EXPECT_EQ(next, objectOf(top, "obj-2"));
  EXPECT_EQ(jpatcher_get_count(top), 2);
  // The first object is the back-most box, the one the document lists last, so first and last run
  // against the document's order.
  EXPECT_EQ(jpatcher_get_firstobject(top), jpatcher_getboxfromid(top, gensym("obj-2")));
  EXPECT_EQ(jpatcher_get_lastobject(top), jpatcher_getboxfromid(top, gensym("obj-1")));
  EXPECT_EQ(jpatcher_get_count(nullptr), 0);
}

struct Made {
  t_object ob;
};

// A class with no methods beyond its constructor, registered in the box namespace so that a
// document can ask for it by name in zelclass.
t_class *madeClass() {
  static t_class *c = [] {
    t_class *k = class_new("jpatchertest_made", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("jpatchertest_made")));
                           }),
                           nullptr, sizeof(Made), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

TEST_F(Jpatcher, BoxesAreMadeByTheirZelclassAndUnknownOnesStayAsPlaceholders) {
  // Registered before the document is read, so that one box finds its class and the other, with a
  // name nobody registers, does not.
  t_class *made = madeClass();
  t_object *top = make(R"({"patcher":{"boxes":[)"
                       R"({"box":{"id":"obj-1","zelclass":"jpatchertest_made","varname":"known"}},)"
                       R"({"box":{"id":"obj-2","zelclass":"jpatchertest_nosuch","varname":"unknown",)"
                       R"("patching_rect":[10.0,20.0,30.0,22.0]}}]}})");
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(jpatcher_get_count(top), 2);
  t_object *known = jpatcher_getnamedbox(top, gensym("known"));
  t_object *unknown = jpatcher_getnamedbox(top, gensym("unknown"));
  ASSERT_TRUE(known && unknown);
  ASSERT_NE(jbox_get_object(known), nullptr);
  EXPECT_EQ(object_class(jbox_get_object(known)), made);
  EXPECT_EQ(jbox_get_bogus(known), 0);
  // A box whose class was found keeps no saved dictionary, so null here tells it apart from a
  // placeholder.
  EXPECT_EQ(jbox_get_saveddictionary(known), nullptr);

  EXPECT_EQ(object_classname(unknown), gensym("juibogus"));
  EXPECT_NE(jbox_get_bogus(unknown), 0);
  // The placeholder keeps the description it was made from, with the missing class name and the
  // rectangle as they were written. The checks read both from there and not from the box's own
  // attributes.
  t_dictionary *saved = jbox_get_saveddictionary(unknown);
  ASSERT_NE(saved, nullptr);
  t_symbol *cls = nullptr;
  EXPECT_EQ(dictionary_getsym(saved, gensym("zelclass"), &cls), KERR_NONE);
  EXPECT_EQ(cls, gensym("jpatchertest_nosuch"));
  long n = 0;
  t_atom *rect = nullptr;
  ASSERT_EQ(dictionary_getatoms(saved, gensym("patching_rect"), &n, &rect), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getfloat(&rect[1]), 20.0);

  // The error must come from the placeholder box itself and contain the class name. Other lines
  // may be in the console as well, so the search looks for one match rather than comparing the
  // whole output.
  bool said = false;
  for (const auto &line : console_.lines())
    if (line.kind == postkind_error && line.source == unknown &&
        line.text.find("jpatchertest_nosuch") != std::string::npos)
      said = true;
  EXPECT_TRUE(said) << "the placeholder says which class is missing";
}

}  // namespace
