// The "script" verbs that make, name, find, replace and duplicate boxes, and
// the box-text creator they use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/jpatcher_script_internal.h"
#include "zel/class_registration.h"
#include "zel/host/dispatch.h"
#include "zel/host/msgdebug.h"
#include "tests/patcher/jbox_testing.h"

namespace {

using zel::test::BoxTest;

// "scriptprobe": one inlet, one outlet; a second outlet when made with an
// argument.
struct ScriptProbe {
  t_object ob;
};

// The outlet count follows the box text: "scriptprobe" makes one outlet and "scriptprobe 1" makes
// two. The class is registered once, on the first call.
t_class *scriptProbeClass() {
  static t_class *c = [] {
    t_class *k = class_new("scriptprobe", zel::asMethod(+[](t_symbol *, long argc, t_atom *) -> void * {
                             auto *x = static_cast<ScriptProbe *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("scriptprobe"))));
                             outlet_new(x, nullptr);
                             if (argc > 0) outlet_new(x, nullptr);
                             return x;
                           }),
                           nullptr, sizeof(ScriptProbe), nullptr, atomtype_gimme, 0);
    // The body is empty because the tests make, count and remove cords without checking any value
    // sent through them.
    class_addmethod(k, zel::asMethod(+[](ScriptProbe *, t_atom_long) {}), "int", atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class ScriptVerbs : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    scriptProbeClass();
  }
  // Starting from a zero count and a null pointer makes atom_setparse allocate the atoms, so they
  // are released here after the message has returned.
  static void script(t_object *p, const std::string &text) {
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text.c_str());
    object_method_typed(p, gensym("script"), n, atoms, nullptr);
    sysmem_freeptr(atoms);
  }
  // Takes ready-made atoms for messages that plain text can't express well, such as one holding a
  // dictionary or a symbol with a quote in it. The vector is taken by value to give the call
  // mutable data.
  static void scriptAtoms(t_object *p, std::vector<t_atom> atoms) {
    object_method_typed(p, gensym("script"), (long)atoms.size(), atoms.data(), nullptr);
  }
  static t_atom S(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  static t_atom L(long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }
  static t_atom F(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
  }
  // A box without a text field and a field without characters both read as an empty string, so a
  // test can compare the result without checking for null.
  static std::string text(t_object *box) {
    t_object *tf = jbox_get_textfield(box);
    long size = 0;
    char *chars = nullptr;
    if (!tf) return "";
    object_method(tf, gensym("gettextptr"), &chars, &size);
    return chars ? std::string(chars) : std::string();
  }
  // This name hides the box maker that the base fixture offers. In these tests box(p, "foo") looks
  // a box up, and new boxes come from script messages or newobject_fromboxtext.
  t_object *box(t_object *p, const char *name) { return jpatcher_getnamedbox(p, gensym(name)); }
  // The whole line must match, so a test has to spell out the complete message. A near miss counts
  // as not posted, which matters where a test expects false.
  bool posted(const std::string &line) {
    for (const auto &l : console_.lines())
      if (l.text == line) return true;
    return false;
  }
  long lines(t_object *p) { return (long)linklist_getsize(rec(p)->lines); }
};

TEST_F(ScriptVerbs, NewdefaultTakesTwoLongsTwoFloatsOrNoPosition) {
  struct Case {
    std::vector<t_atom> atoms;
    bool made;
    double x, y;
  };
  // The position may be two longs, two floats or absent. One long followed by one float is refused
  // altogether, and the -1 values mark a position that the loop does not check.
  const std::vector<Case> cases = {
      {{S("newdefault"), S("foo"), L(10), L(20), S("scriptprobe")}, true, 10, 20},
      {{S("newdefault"), S("foo"), F(10.5), F(20.25), S("scriptprobe")}, true, 10.5, 20.25},
      {{S("newdefault"), S("foo"), L(10), F(20.5), S("scriptprobe")}, false, 0, 0},
      {{S("newdefault"), S("foo"), S("scriptprobe")}, true, -1, -1},
  };
  for (const Case &c : cases) {
    // Every case gets its own patcher, so the refused one can be checked by a box count of 0.
    t_object *p = empty();
    scriptAtoms(p, c.atoms);
    t_object *b = box(p, "foo");
    ASSERT_EQ(b != nullptr, c.made);
    if (!b) {
      EXPECT_EQ(jpatcher_get_count(p), 0);
      continue;
    }
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("scriptprobe"));
    EXPECT_EQ(jbox_get_hidden(b), 0);
    if (c.x >= 0) {
      EXPECT_DOUBLE_EQ(rect(b, "patching_rect")[0], c.x);
      EXPECT_DOUBLE_EQ(rect(b, "patching_rect")[1], c.y);
    }
  }
}

// The verb has to follow "hidden" directly. With a 5 in between, nothing is made, and the count
// stays at the one box from the first message.
TEST_F(ScriptVerbs, HiddenNewdefaultHidesAndHiddenWithANumberDoesNothing) {
  t_object *p = empty();
  script(p, "hidden newdefault foo 10 20 scriptprobe");
  ASSERT_NE(box(p, "foo"), nullptr);
  EXPECT_EQ(jbox_get_hidden(box(p, "foo")), 1);
  script(p, "hidden 5 newdefault bar 10 20 scriptprobe");
  EXPECT_EQ(box(p, "bar"), nullptr);
  EXPECT_EQ(jpatcher_get_count(p), 1);
}

TEST_F(ScriptVerbs, NewdefaultKeepsAQuoteEscapedInTheText) {
  t_object *p = empty();
  // The last symbol has a quote in the middle of it. Sending atoms delivers it as it is, without a
  // parsing step that could treat the quote as a delimiter.
  scriptAtoms(p, {S("newdefault"), S("q"), L(0), L(0), S("scriptprobe"), S("say\"hi")});
  t_object *b = box(p, "q");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(text(b).find("say\"hi"), std::string::npos) << text(b);
  EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("scriptprobe"));
}

TEST_F(ScriptVerbs, NewdefaultRefusesATextTooLongToHoldWhole) {
  t_object *p = empty();
  std::vector<t_atom> atoms = {S("newdefault"), S("big"), L(0), L(0), S("scriptprobe")};
  const std::string word(100, 'w');
  // Fifty words of 100 characters come to 5000 characters before any separators. The refusal is
  // complete: no box with a shortened text is left behind, and a line is posted.
  for (int i = 0; i < 50; ++i) atoms.push_back(S(word.c_str()));
  scriptAtoms(p, atoms);
  EXPECT_EQ(jpatcher_get_count(p), 0);
  EXPECT_TRUE(posted("script newdefault: text too long"));
}

// The name moves to the newer box. The first one stays in the patcher with an empty name, which is
// why the count is 2.
TEST_F(ScriptVerbs, NewNamesTheBoxAndTakesTheNameFromItsHolder) {
  t_object *p = empty();
  script(p, "newdefault foo 0 0 scriptprobe");
  t_object *first = box(p, "foo");
  ASSERT_NE(first, nullptr);
  t_dictionary *d = dictFrom(R"({"box":{"zelclass":"newobj","text":"scriptprobe"}})");
  t_atom da;
  atom_setobj(&da, d);
  scriptAtoms(p, {S("new"), S("foo"), S("newobject"), da});
  // The dictionary still belongs to the test after the call, so it is freed here, once the message
  // has been handled.
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *second = box(p, "foo");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(jbox_get_varname(first), gensym(""));
  EXPECT_EQ(jpatcher_get_count(p), 2);
  EXPECT_EQ(object_classname(jbox_get_object(second)), gensym("scriptprobe"))
      << object_classname(jbox_get_object(second))->s_name << " " << text(second);
}

// This verb takes no name, so the box is fetched as the first and only one in the patcher.
TEST_F(ScriptVerbs, NewobjectMakesAnObjectBoxFromItsText) {
  t_object *p = empty();
  script(p, "newobject scriptprobe 1");
  ASSERT_EQ(jpatcher_get_count(p), 1);
  t_object *b = jpatcher_get_firstobject(p);
  EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("scriptprobe"));
  EXPECT_EQ(text(b), "scriptprobe 1");
}

// Two forms of text are covered. Plain text becomes the object's text with its quotes kept, while
// text that begins with "newobj" and goes on with attributes has those attributes read, so
// @varname names the box.
TEST_F(ScriptVerbs, BoxTextCreatorKeepsQuotesAndTakesNewobjText) {
  t_object *p = empty();
  t_object *b = newobject_fromboxtext(p, "scriptprobe \"a b\"");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(text(b).find('"'), std::string::npos) << text(b);
  t_object *c = newobject_fromboxtext(p, "newobj @text scriptprobe @varname direct");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(box(p, "direct"), c);
}

TEST_F(ScriptVerbs, ClassAndNthNameTheBoxTheyFind) {
  t_object *p = empty();
  t_object *a = newobject_fromboxtext(p, "scriptprobe");
  t_object *b = newobject_fromboxtext(p, "scriptprobe 7");
  t_object *c = newobject_fromboxtext(p, "scriptprobe 7");
  ASSERT_TRUE(a && b && c);
  // Three boxes share the class, and b is the middle one, so it is second from either end of the
  // list. Asking for the fourth finds nothing and names nothing.
  script(p, "nth second scriptprobe 2");
  EXPECT_EQ(box(p, "second"), b);
  script(p, "nth none scriptprobe 4");
  EXPECT_EQ(box(p, "none"), nullptr);
  // The argument after the class name must match too, which rules out a, the box made without one.
  // Both b and c qualify.
  script(p, "class seven scriptprobe 7");
  // The first match in the box list, which runs back-most first.
  t_object *firstSeven = nullptr;
  for (t_object *o : order(p))
    if (!firstSeven && (o == b || o == c)) firstSeven = o;
  EXPECT_EQ(box(p, "seven"), firstSeven);
  script(p, "class floaty scriptprobe 7.");  // a float is not the long 7
  EXPECT_EQ(box(p, "floaty"), nullptr);
}

// There are two different failures. Outlet -1 makes no cord and posts the refusal, while the
// null-outlet line belongs to a cord that was made and stays absent in both calls here.
TEST_F(ScriptVerbs, ConnectPostsForANullOutletOnlyAfterACordWasMade) {
  t_object *p = empty();
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname a");
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname b");
  ASSERT_TRUE(box(p, "a") && box(p, "b"));
  script(p, "connect a 0 b 0");
  EXPECT_EQ(lines(p), 1);
  EXPECT_FALSE(posted("script connect: NULL outlet returned"));
  script(p, "connect a -1 b 0");
  EXPECT_TRUE(posted("script connect: can't make connection (a -1 -> b 0)"));
  EXPECT_FALSE(posted("script connect: NULL outlet returned"));
}

TEST_F(ScriptVerbs, DisconnectAndSendpatchlineWaitWhileTheDebuggerSteps) {
  t_object *p = empty();
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname a");
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname b");
  script(p, "connect a 0 b 0");
  ASSERT_EQ(lines(p), 1);
  // This state is global, so it has to go back to 0 before the test ends. The check in between is
  // an EXPECT, which lets the test go on to the reset even if it fails.
  zel::msgdebug::state().stepping.store(1);
  script(p, "disconnect a 0 b 0");
  EXPECT_EQ(lines(p), 1);
  zel::msgdebug::state().stepping.store(0);
  // The same message now removes the cord, which shows that the earlier one was held back by the
  // stepping flag and not by a wrong argument.
  script(p, "disconnect a 0 b 0");
  EXPECT_EQ(lines(p), 0);
}

TEST_F(ScriptVerbs, OffsetfromPlacesByEitherCorner) {
  struct Case {
    long corner, dx, dy;
    double x, y;
  };
  // Corner 0 measures from the reference box's top left: 10 + 5 = 15 and 20 + 6 = 26. Corner 1
  // measures from its bottom right: 10 + 100 + 5 = 115 and 20 + 30 + 6 = 56.
  for (const Case &c : std::vector<Case>{{0, 5, 6, 15, 26}, {1, 5, 6, 115, 56}}) {
    t_object *p = empty();
    t_object *ref = newobject_fromboxtext(p, "newobj @text scriptprobe @varname ref @patching_rect 10 20 100 30");
    t_object *m = newobject_fromboxtext(p, "newobj @text scriptprobe @varname m @patching_rect 0 0 40 22");
    ASSERT_TRUE(ref && m);
    scriptAtoms(p, {S("offsetfrom"), S("m"), S("ref"), L(c.corner), L(c.dx), L(c.dy)});
    const std::vector<double> r = rect(m, "patching_rect");
    EXPECT_DOUBLE_EQ(r[0], c.x);
    EXPECT_DOUBLE_EQ(r[1], c.y);
    // The moved box keeps its own width and does not take the 100 of the reference box.
    EXPECT_DOUBLE_EQ(r[2], 40);
  }
}

TEST_F(ScriptVerbs, ReplaceKeepsNameIdPlaceAndCords) {
  t_object *p = empty();
  t_object *a = newobject_fromboxtext(p, "newobj @text scriptprobe @varname a @patching_rect 10 20 60 22");
  t_object *old = newobject_fromboxtext(p, "newobj @text scriptprobe @varname old @patching_rect 30 40 60 22");
  t_object *c = newobject_fromboxtext(p, "newobj @text scriptprobe @varname c");
  ASSERT_TRUE(a && old && c);
  t_symbol *id = jbox_get_id(old);
  // The order is taken before the replacement. Later the old pointer is swapped for the new one in
  // this copy, so the comparison shows that the new box took the same place in the list.
  std::vector<t_object *> expected = order(p);
  // One cord enters the box and one leaves it, so both directions have to survive the replacement.
  script(p, "connect a 0 old 0");
  script(p, "connect old 0 c 0");
  t_dictionary *d = dictFrom(R"({"box":{"zelclass":"newobj","text":"scriptprobe 1"}})");
  t_atom da;
  atom_setobj(&da, d);
  scriptAtoms(p, {S("replace"), S("old"), S("newobject"), da});
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *made = box(p, "old");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(jbox_get_id(made), id);
  EXPECT_EQ(text(made), "scriptprobe 1") << object_classname(made)->s_name;
  for (t_object *&o : expected)
    if (o == old) o = made;
  EXPECT_EQ(order(p), expected);
  // The fragment gives no rectangle, so this 30 can only come from the replaced box.
  EXPECT_DOUBLE_EQ(rect(made, "patching_rect")[0], 30);
  EXPECT_EQ(lines(p), 2);
  EXPECT_EQ(jpatcher_get_count(p), 3);
}

TEST_F(ScriptVerbs, PastereplaceCopiesTheSourceOverEachNamedBox) {
  t_object *p = empty();
  newobject_fromboxtext(p, "newobj @text \"scriptprobe 9\" @varname src");
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname t1");
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname t2");
  // The unknown name stands between two known ones. It is skipped without ending the loop, so t2
  // is still replaced, and the count stays at 3 because each copy takes the place of a box.
  script(p, "pastereplace src t1 missing t2");
  ASSERT_TRUE(box(p, "t1") && box(p, "t2"));
  EXPECT_EQ(text(box(p, "t1")), "scriptprobe 9");
  EXPECT_EQ(text(box(p, "t2")), "scriptprobe 9");
  EXPECT_EQ(jpatcher_get_count(p), 3);
}

TEST_F(ScriptVerbs, DuplicateGoesToTheControllerInsideACancelledTransaction) {
  // Static, because the method below is a lambda without captures, as the conversion to a plain
  // function pointer requires, and it still has to reach this list.
  static std::vector<std::string> heard;
  t_object *p = empty();
  t_object *controller = jpatcher_get_controller(p);
  ASSERT_NE(controller, nullptr);
  t_class *k = object_class(controller);
  // Methods are added to the class, not to this one controller, and stay there. The lookup keeps
  // the recorder from being added again when the class already answers "duplicate".
  if (!zgetfn(controller, gensym("duplicate")))
    class_addmethod(k, zel::asMethod(+[](t_object *, long n, t_atom *) { heard.push_back("duplicate " + std::to_string(n)); }),
                    "duplicate", atomtype_cant, 0);
  // The static list outlives a run of the test, so it is emptied before the first message.
  heard.clear();
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname a");
  // If no name finds a box, the controller is not called at all.
  script(p, "duplicate nobody");
  EXPECT_TRUE(heard.empty());
  // Two names are given but one box exists, so the controller is told of 1 box.
  script(p, "duplicate a nobody");
  EXPECT_EQ(heard, std::vector<std::string>{"duplicate 1"});
}

}  // namespace

namespace {

using zel::test::BoxTest;

class PatcherReplace : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    scriptProbeClass();
  }
  // "replace" with the fragment {"boxes":[{"box":json}]}, the flag (none
  // when negative) and the box.
  static long replace(t_object *p, const std::string &json, long keep, t_object *old) {
    // The caller's text is the inner object of one box; the wrapping adds the "boxes" array that
    // the message expects.
    t_dictionary *d = dictFrom(R"({"boxes":[{"box":)" + json + "}]}");
    std::vector<t_atom> av(1);
    atom_setobj(&av[0], d);
    t_atom a;
    // The flag goes between the dictionary and the box. With a negative value it is left out, so
    // the message has two atoms instead of three.
    if (keep >= 0) {
      atom_setlong(&a, keep);
      av.push_back(a);
    }
    atom_setobj(&a, old);
    av.push_back(a);
    // The dispatcher hands back the method's own error code, reduced below to 0 or -1. The
    // dictionary is freed after the call whether or not it succeeded.
    const t_zel_err err = zel::dispatch::gimmeResult(p, gensym("replace"), (long)av.size(), av.data());
    freeobject(reinterpret_cast<t_object *>(d));
    return err == KERR_NONE ? 0 : -1;
  }
};

TEST_F(PatcherReplace, KeepAttributesCarriesTheOldBoxSettingsOnlyWhenAsked) {
  // The three rounds ask with 1, with 0 and with no flag. The last two must give the same result.
  for (long keep : {1L, 0L, -1L}) {
    t_object *p = empty();
    t_object *a = newobject_fromboxtext(p, "newobj @text scriptprobe @varname a");
    t_object *old = newobject_fromboxtext(
        p, "newobj @text scriptprobe @varname old @patching_rect 30 40 60 22 @hint tip @annotation note");
    t_object *c = newobject_fromboxtext(p, "newobj @text scriptprobe @varname c");
    ASSERT_TRUE(a && old && c);
    // These settings, like the hint and annotation above, are absent from the fragment. If the new
    // box has them, they were carried over from the old one.
    object_attr_setlong(old, gensym("hidden"), 1);
    object_attr_setlong(old, gensym("background"), 1);
    object_attr_setlong(old, gensym("ignoreclick"), 1);
    // The atoms are source box, outlet, destination box and inlet. The second connection changes
    // just the two boxes and reuses both zero indexes.
    t_atom ends[4];
    atom_setobj(ends, a);
    atom_setlong(ends + 1, 0);
    atom_setobj(ends + 2, old);
    atom_setlong(ends + 3, 0);
    t_atom crv;
    object_method_typed(p, gensym("connect"), 4, ends, &crv);
    atom_setobj(ends, old);
    atom_setobj(ends + 2, c);
    object_method_typed(p, gensym("connect"), 4, ends, &crv);
    ASSERT_EQ(linklist_getsize(rec(p)->lines), 2);
    t_symbol *id = jbox_get_id(old);
    std::vector<t_object *> expected = order(p);
    ASSERT_EQ(replace(p, R"({"zelclass":"newobj","text":"scriptprobe 1","patching_rect":[0,0,90,30]})", keep, old),
              0);
    t_object *made = jpatcher_getnamedbox(p, gensym("old"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(jbox_get_id(made), id);
    for (t_object *&o : expected)
      if (o == old) o = made;
    EXPECT_EQ(order(p), expected);
    // Position and size have different sources: 30, 40 comes from the old box and 90, 30 from the
    // fragment, whose own 0, 0 is ignored.
    EXPECT_EQ(rect(made, "patching_rect"), (std::vector<double>{30, 40, 90, 30}));
    EXPECT_EQ(linklist_getsize(rec(p)->lines), 2);
    // Name, id, list position, place and cords are checked above for every flag value. The checks
    // from here on depend on the flag being 1.
    const bool kept = keep == 1;
    EXPECT_EQ(jbox_get_hidden(made), kept ? 1 : 0) << keep;
    EXPECT_EQ(B(made)->background, kept ? 1 : 0) << keep;
    EXPECT_EQ(B(made)->ignoreclick, kept ? 1 : 0) << keep;
    // Either pointer may be null when nothing was set, and building a std::string from null is
    // undefined, so an empty text stands in for it.
    EXPECT_EQ(std::string(B(made)->hint ? B(made)->hint : ""), kept ? "tip" : "") << keep;
    EXPECT_EQ(std::string(B(made)->annotation ? B(made)->annotation : ""), kept ? "note" : "") << keep;
  }
}

}  // namespace

namespace {

using zel::test::BoxTest;

class PatcherImbed : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    scriptProbeClass();
    // Registers the class behind the box text "testsub", whose object holds a subpatcher. The
    // tests below need it for their nested patchers.
    zel::test::subHolderClass();
  }
  bool posted(const std::string &line) {
    for (const auto &l : console_.lines())
      if (l.text == line) return true;
    return false;
  }
};

// The first box is accepted silently. The second is refused with a post and leaves the link alone,
// until editedabstraction is set, after which the same message moves the link.
TEST_F(PatcherImbed, ASecondBoxIsRefusedUnlessTheAbstractionIsEdited) {
  t_object *outer = empty();
  t_object *one = newobject_fromboxtext(outer, "scriptprobe");
  t_object *two = newobject_fromboxtext(outer, "scriptprobe");
  t_object *inner = empty();
  object_method(inner, gensym("imbed"), one);
  EXPECT_EQ(rec(inner)->box, one);
  EXPECT_FALSE(posted("patcher: already in a box"));
  object_method(inner, gensym("imbed"), two);
  EXPECT_EQ(rec(inner)->box, one);
  EXPECT_TRUE(posted("patcher: already in a box"));
  rec(inner)->editedabstraction = 1;
  object_method(inner, gensym("imbed"), two);
  EXPECT_EQ(rec(inner)->box, two);
  rec(inner)->box = nullptr;  // the test frees the patchers apart
}

TEST_F(PatcherImbed, AllowmodMarksTheNearestFileAndItsSubpatchersWithoutOne) {
  t_object *top = empty();
  t_object *holder = newobject_fromboxtext(top, "testsub");
  ASSERT_NE(holder, nullptr);
  t_object *sub = zel::patcher::subpatcherOf(jbox_get_object(holder), 0);
  ASSERT_NE(sub, nullptr);
  // This message records the holder as the subpatcher's box, which ties sub to top. The same is
  // done for leaf one level down, and the parent check below confirms the chain before it is used.
  object_method(sub, gensym("imbed"), holder);
  t_object *deeper = newobject_fromboxtext(sub, "testsub");
  ASSERT_NE(deeper, nullptr);
  t_object *leaf = zel::patcher::subpatcherOf(jbox_get_object(deeper), 0);
  object_method(leaf, gensym("imbed"), deeper);
  ASSERT_EQ(jpatcher_get_parentpatcher(leaf), sub);
  // Just the outermost patcher has a nonzero path. Starting at leaf, the marking passes through
  // sub and ends at top, so all three get the flag.
  rec(top)->path = 7;
  rec(sub)->path = 0;
  rec(leaf)->path = 0;
  object_method(leaf, gensym("allowmod"));
  EXPECT_EQ(rec(top)->editedabstraction, 1);
  EXPECT_EQ(rec(sub)->editedabstraction, 1);
  EXPECT_EQ(rec(leaf)->editedabstraction, 1);
  // The path was a made-up value, so it goes back to 0 before the patcher is taken down.
  rec(top)->path = 0;
}

TEST_F(PatcherImbed, AllowmodStopsAtTheFirstPatcherWithAFile) {
  t_object *top = empty();
  t_object *holder = newobject_fromboxtext(top, "testsub");
  ASSERT_NE(holder, nullptr);
  t_object *sub = zel::patcher::subpatcherOf(jbox_get_object(holder), 0);
  object_method(sub, gensym("imbed"), holder);
  rec(top)->path = 7;
  // Now the inner patcher has a path of its own. The marking starts and ends there, and top keeps
  // its flag at 0.
  rec(sub)->path = 9;
  object_method(sub, gensym("allowmod"));
  EXPECT_EQ(rec(sub)->editedabstraction, 1);
  EXPECT_EQ(rec(top)->editedabstraction, 0);
  rec(top)->path = 0;
  rec(sub)->path = 0;
}

}  // namespace

namespace {

class LegacyCreation : public zel::test::BoxTest {};

// The class a box saves as its "zelclass".
std::string savedClass(t_object *box) {
  // The box writes its own saved form into this temporary dictionary, so the result is what a
  // saved patcher would contain and not the name of the class in memory.
  t_dictionary *d = dictionary_new();
  object_method(box, gensym("appendtodictionary"), d);
  t_symbol *cls = nullptr;
  dictionary_getsym(d, gensym("zelclass"), &cls);
  // The symbol stays valid after this, because symbols are interned and do not belong to the
  // dictionary. A missing key leaves cls null and gives an empty string.
  freeobject(reinterpret_cast<t_object *>(d));
  return cls ? cls->s_name : "";
}

TEST_F(LegacyCreation, APictureIsMadeUnderItsNewClassName) {
  t_object *p = empty();
  t_atom av[2];
  atom_setlong(av, 10);
  atom_setlong(av + 1, 20);
  // The message carries nothing but a left and top position and returns the new box. The 100 by 20
  // in the expected rectangle was not asked for, so it is the size the box gets by default.
  auto *made = static_cast<t_object *>(typedmess(p, gensym("vpicture"), 2, av));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(savedClass(made), "fpic");
  EXPECT_EQ(rect(made, "patching_rect"), (std::vector<double>{10, 20, 100, 20}));
}

}  // namespace

namespace {

using zel::test::BoxTest;

// ---- boxes from formatted attribute text ----

class SprintfBoxes : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    scriptProbeClass();
  }
  static std::string text(t_object *box) {
    t_object *tf = jbox_get_textfield(box);
    char *chars = nullptr;
    if (tf) object_method(tf, gensym("gettextptr"), &chars, nullptr);
    return chars ? chars : "";
  }
};

TEST_F(SprintfBoxes, MakesTheBoxTheFormattedTextNames) {
  t_object *p = empty();
  // The formatted values land in different attributes: the name, the left and top edge, and the
  // number inside the quoted text. The quotes keep "scriptprobe 3" together as one value.
  t_object *b = newobject_sprintf(p, "@zelclass newobj @varname %s @patching_rect %d %d 60 22 @text \"scriptprobe %d\"",
                                  "made", 15, 25, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("made")), b);
  EXPECT_EQ(text(b), "scriptprobe 3");
  EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("scriptprobe"));
  EXPECT_EQ(rect(b, "patching_rect"), (std::vector<double>{15, 25, 60, 22}));
}

TEST_F(SprintfBoxes, ALongTextIsFormattedWholeNotCut) {
  // Cut at a fixed size the text would end inside its quoted value and lose
  // the attributes after it.
  t_object *p = empty();
  const std::string word(5000, 'w');
  // The name comes after the 5000-character text on purpose: finding the box under "after" proves
  // that the end of the formatted string was read.
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text \"scriptprobe %s\" @varname after", word.c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(text(b), "scriptprobe " + word);
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("after")), b);
}

// Attributes alone are not enough, as a class has to be named. A null patcher also gives null,
// even with a class in the text.
TEST_F(SprintfBoxes, TextWithoutAClassMakesNothing) {
  t_object *p = empty();
  EXPECT_EQ(newobject_sprintf(p, "@varname %s", "nothing"), nullptr);
  EXPECT_EQ(jpatcher_get_count(p), 0);
  EXPECT_EQ(newobject_sprintf(nullptr, "@zelclass newobj"), nullptr);
}

// ---- "imbed" tells the patcher's clients and its tab ----

struct Heard {
  t_object ob;
};

// One log serves all objects of the class below, so it keeps the order of messages between
// different receivers. It is created on first use, and the fixtures empty it.
std::vector<std::string> &heardLog() {
  static std::vector<std::string> log;
  return log;
}

// One class plays three parts in the tests: a client attached to a patcher, the patcher's tab and
// the parameter hub. It has no constructor, so the tests allocate it directly.
t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("scripttestclient", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    // A client may hear other notifications too, so everything except "imbed" is dropped. The log
    // gives "box" when the data is the box the sender reports at that moment, and "?" otherwise,
    // so the link must already be set when the notice goes out.
    class_addmethod(k, zel::asMethod(+[](Heard *, t_symbol *, t_symbol *msg, void *sender, void *data) {
                      if (msg == gensym("imbed"))
                        heardLog().push_back(std::string("notify imbed ") +
                                             (data == jpatcher_get_box(static_cast<t_object *>(sender)) ? "box" : "?"));
                    }),
                    "notify", atomtype_cant, 0);
    // Logs the class name of the patcher it is given, so the entry shows that a patcher was passed
    // but not which one.
    class_addmethod(k, zel::asMethod(+[](Heard *, t_object *patcher) {
                      heardLog().push_back(std::string("addtab ") + (patcher ? object_classname(patcher)->s_name : "null"));
                    }),
                    "addtab", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Heard *) { heardLog().push_back("logdeletions"); }), "logdeletions",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Heard *) { heardLog().push_back("prunedeletions"); }), "prunedeletions",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class ImbedTells : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    scriptProbeClass();
    heardLog().clear();
  }
};

TEST_F(ImbedTells, ClientsHearImbedWithTheBoxAndATabJoinsTheOuterPatcher) {
  t_object *outer = empty();
  t_object *holder = newobject_fromboxtext(outer, "scriptprobe");
  ASSERT_NE(holder, nullptr);
  t_object *inner = empty();
  auto *client = static_cast<t_object *>(object_alloc(clientClass()));
  ASSERT_EQ(object_attach_byptr(client, inner), KERR_NONE);
  // The patcher frees its tab with itself.
  rec(inner)->tab = static_cast<t_object *>(object_alloc(clientClass()));
  object_method(inner, gensym("imbed"), holder);
  // The comparison covers the order as well: the clients are told first, then the tab is added.
  EXPECT_EQ(heardLog(), (std::vector<std::string>{"notify imbed box", "addtab jpatcher"}));
  // The client is detached before it is freed, so the patcher is not left with a registration for
  // an object that is gone.
  object_detach_byptr(client, inner);
  freeobject(client);
  // The link to the holder is cut because the two patchers are freed separately.
  rec(inner)->box = nullptr;
}

TEST_F(ImbedTells, WithoutATabOnlyTheClientsHear) {
  t_object *outer = empty();
  t_object *holder = newobject_fromboxtext(outer, "scriptprobe");
  t_object *inner = empty();
  auto *client = static_cast<t_object *>(object_alloc(clientClass()));
  object_attach_byptr(client, inner);
  object_method(inner, gensym("imbed"), holder);
  EXPECT_EQ(heardLog(), (std::vector<std::string>{"notify imbed box"}));
  object_detach_byptr(client, inner);
  freeobject(client);
  rec(inner)->box = nullptr;
}

// ---- "replace": presentation and the parameter hub ----

class ReplaceMore : public PatcherReplace {
 protected:
  void SetUp() override {
    PatcherReplace::SetUp();
    heardLog().clear();
  }
  static long presentation(t_object *b) { return object_attr_getlong(b, gensym("presentation")); }
};

TEST_F(ReplaceMore, APresentationBoxTakesThePatchingSizeWhenTheReplacementHasNoPresentationSize) {
  struct Case {
    std::string fragment;
    std::vector<double> expected;
  };
  // The position is the old box's 200, 210 each time. The size is the fragment's patching size of
  // 90 by 30 if its presentation size is missing or zero, and otherwise its presentation size,
  // here 40 by 15.
  const std::vector<Case> cases = {
      {R"({"zelclass":"newobj","text":"scriptprobe 1","patching_rect":[0,0,90,30]})", {200, 210, 90, 30}},
      {R"({"zelclass":"newobj","text":"scriptprobe 1","patching_rect":[0,0,90,30],"presentation_rect":[0,0,0,0]})",
       {200, 210, 90, 30}},
      {R"({"zelclass":"newobj","text":"scriptprobe 1","patching_rect":[0,0,90,30],"presentation_rect":[5,5,40,15]})",
       {200, 210, 40, 15}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fragment);
    t_object *p = empty();
    t_object *old = newobject_fromboxtext(
        p, "newobj @text scriptprobe @varname old @patching_rect 30 40 60 22 @presentation 1 "
           "@presentation_rect 200 210 50 20");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(presentation(old), 1);
    // The flag is 0, so the attributes are not carried over, yet the new box still joins the
    // presentation because the old one was in it.
    ASSERT_EQ(replace(p, c.fragment, 0, old), 0);
    t_object *made = jpatcher_getnamedbox(p, gensym("old"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(presentation(made), 1);
    EXPECT_EQ(rect(made, "presentation_rect"), c.expected);
    EXPECT_EQ(rect(made, "patching_rect"), (std::vector<double>{30, 40, 90, 30}));
  }
}

// The fragment itself asks for presentation 1, but the replaced box was not in the presentation,
// and the old box's state decides.
TEST_F(ReplaceMore, ABoxOutsideThePresentationStaysOutside) {
  t_object *p = empty();
  t_object *old = newobject_fromboxtext(p, "newobj @text scriptprobe @varname old @patching_rect 30 40 60 22");
  ASSERT_EQ(replace(p, R"({"zelclass":"newobj","text":"scriptprobe","presentation":1,"presentation_rect":[1,2,3,4]})",
                    0, old),
            0);
  t_object *made = jpatcher_getnamedbox(p, gensym("old"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(presentation(made), 0);
}

TEST_F(ReplaceMore, TheHubLogsDeletionsAroundReplacingABoxThatHoldsASubpatcher) {
  struct Case {
    const char *text;
    std::vector<std::string> heard;
  };
  // The old box decides whether the hub is told. One with a subpatcher gives the pair in this
  // order, a plain one gives nothing, and the replacement is a plain box in both cases.
  const std::vector<Case> cases = {
      {"testsub", {"logdeletions", "prunedeletions"}},
      {"scriptprobe", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    heardLog().clear();
    t_object *p = empty();
    auto *hub = static_cast<t_object *>(object_alloc(clientClass()));
    // The hub is stored with the patcher under this key, which is how "replace" comes to reach it.
    object_obex_storeflags(p, gensym("_parameter_hub"), hub, 2);
    t_object *old = newobject_fromboxtext(p, (std::string("newobj @varname old @text ") + c.text).c_str());
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(replace(p, R"({"zelclass":"newobj","text":"scriptprobe"})", -1, old), 0);
    EXPECT_EQ(heardLog(), c.heard);
    // The entry is removed before the hub is freed, so the patcher keeps no pointer to it when it
    // is taken down itself.
    hashtab_chuckkey(object_obex_get(p), gensym("_parameter_hub"));
    freeobject(hub);
  }
}

// Replaces the same kind of box as above, one that holds a subpatcher, but with no hub stored. The
// replacement still works, and the log stays empty.
TEST_F(ReplaceMore, WithoutAHubNothingIsLogged) {
  t_object *p = empty();
  t_object *old = newobject_fromboxtext(p, "newobj @varname old @text testsub");
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(replace(p, R"({"zelclass":"newobj","text":"scriptprobe"})", -1, old), 0);
  EXPECT_TRUE(heardLog().empty());
  EXPECT_NE(jpatcher_getnamedbox(p, gensym("old")), nullptr);
}

// ---- "script" posts ----

// "dropper": a box that is its own object and takes its one outlet away
// once a cord has connected to it (the outlet is kept for the test to put
// back before the cord goes).
struct Dropper {
  // The box record must come first, since the same pointer is used as a t_object, a box and a
  // Dropper.
  zel::patcher::Box box;
  void *taken;
};

t_class *dropperClass() {
  static t_class *c = [] {
    t_class *k = class_new("scriptdropper", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             auto *x = static_cast<Dropper *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("scriptdropper"))));
                             // If the box part can't be set up, the half-made object is freed and
                             // null is returned, so the caller sees a failed creation.
                             if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
                               freeobject(&x->box.ob);
                               return nullptr;
                             }
                             // The box serves as its own object, so the outlet made on the next
                             // line is the one a cord from this box uses. jbox_ready comes last,
                             // once the outlet exists.
                             x->box.object = &x->box.ob;
                             outlet_new(x, nullptr);
                             jbox_ready(&x->box.ob);
                             return x;
                           }),
                           zel::asMethod(+[](Dropper *x) { jbox_free(&x->box.ob); }), sizeof(Dropper), nullptr,
                           atomtype_gimme, 0);
    class_addmethod(k,
                    zel::asMethod(+[](Dropper *x, t_object *, long type, t_object *src, long, t_object *, long) {
                      // Acts on an update of type 1 with this box as the source, and just once: a
                      // filled taken field means that the outlet has already been removed and must
                      // not be overwritten with null.
                      if (type != 1 || src != &x->box.ob || x->taken) return;
                      // The pointer is saved before the field is cleared. The outlet is not freed,
                      // just no longer found when the box is asked for it.
                      x->taken = x->box.ob.o_outlet;
                      x->box.ob.o_outlet = nullptr;
                    }),
                    "patchlineupdate", atomtype_cant, 0);
    jbox_initclass(k, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class ScriptPosts : public ScriptVerbs {
 protected:
  void SetUp() override {
    ScriptVerbs::SetUp();
    dropperClass();
  }
};

// The cord exists, so the count is 1, but the box has dropped its outlet by the time "connect"
// looks for it. The null-outlet line is posted, and the refusal line is not.
TEST_F(ScriptPosts, AConnectionWhoseSourceOutletIsGoneAfterwardsPostsNullOutlet) {
  t_object *p = empty();
  t_object *src = boxOf(gensym("scriptdropper"), p, R"({"varname":"src","patching_rect":[0,0,40,20]})");
  ASSERT_NE(src, nullptr);
  newobject_fromboxtext(p, "newobj @text scriptprobe @varname dst");
  script(p, "connect src 0 dst 0");
  EXPECT_EQ(lines(p), 1);
  EXPECT_TRUE(posted("script connect: NULL outlet returned"));
  EXPECT_FALSE(posted("script connect: can't make connection (src 0 -> dst 0)"));
  // Put the outlet back so that the cord can leave it.
  auto *d = reinterpret_cast<Dropper *>(src);
  d->box.ob.o_outlet = d->taken;
  script(p, "disconnect src 0 dst 0");
  EXPECT_EQ(lines(p), 0);
}

TEST_F(ScriptPosts, ConnectcolorColoursWithTheBoxColourBeforeItsNumberAndANegativeNumberHides) {
  struct Case {
    long colour;
    bool hidden;
    long boxColour;  // -1: the patcher's cord colour
  };
  // A positive number is counted from 1, so 3 takes box colour 2 and 1 takes box colour 0. With 0
  // the cord keeps the patcher's colour, and with -1 it keeps that colour and is hidden.
  for (const Case &c : std::vector<Case>{{3, false, 2}, {1, false, 0}, {-1, true, -1}, {0, false, -1}}) {
    SCOPED_TRACE(c.colour);
    t_object *p = empty();
    newobject_fromboxtext(p, "newobj @text scriptprobe @varname a");
    newobject_fromboxtext(p, "newobj @text scriptprobe @varname b");
    scriptAtoms(p, {S("connectcolor"), S("a"), L(0), S("b"), L(0), L(c.colour)});
    t_object *line = jpatcher_get_firstline(p);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(line) != 0, c.hidden);
    t_jrgba got, want;
    jpatchline_get_color(line, &got);
    if (c.boxColour >= 0) {
      want = zel::patcher::legacyBoxColor(c.boxColour);
    } else {
      script(p, "connect b 0 a 0");  // a plain cord has the patcher's colour
      // The plain cord must now be first in the list. Without this check the coloured cord could
      // be compared with itself and pass.
      ASSERT_NE(jpatcher_get_firstline(p), line);
      jpatchline_get_color(jpatcher_get_firstline(p), &want);
    }
    EXPECT_NEAR(got.red, want.red, 1e-6);
    EXPECT_NEAR(got.green, want.green, 1e-6);
    EXPECT_NEAR(got.blue, want.blue, 1e-6);
  }
}

// A patcher message that makes a box in another patcher.
t_object *&elsewhere() {
  // The method added in the next test captures nothing, so it reaches the second patcher through
  // this static. Returning a reference lets the test set and clear it.
  static t_object *p = nullptr;
  return p;
}

TEST_F(ScriptPosts, NewPostsWhenWhatCameOfTheMessageIsNoBoxOfThePatcher) {
  t_object *p = empty();
  elsewhere() = empty();
  t_class *k = object_class(p);
  // The method goes into the class shared by the patchers and stays there, so it is added just
  // when the lookup finds none.
  if (!zgetfn(p, gensym("scriptmakeelsewhere")))
    class_addmethod(k, zel::asMethod(+[](t_object *, t_symbol *, long, t_atom *) {
                      newobject_fromboxtext(elsewhere(), "scriptprobe");
                    }),
                    "scriptmakeelsewhere", atomtype_gimme, 0);
  // The message does make a box, but in the other patcher. The verb posts its line and gives the
  // name to nothing: neither patcher has a "foo" afterwards.
  script(p, "new foo scriptmakeelsewhere");
  EXPECT_TRUE(posted("instantiating object via scripting: name=foo"));
  EXPECT_EQ(box(p, "foo"), nullptr);
  EXPECT_EQ(jpatcher_get_count(elsewhere()), 1);
  EXPECT_EQ(jpatcher_getnamedbox(elsewhere(), gensym("foo")), nullptr);
  // Cleared so that the static does not keep pointing at a patcher that the fixture takes down.
  elsewhere() = nullptr;
}

TEST_F(ScriptPosts, NewThatMakesNothingPostsNothing) {
  t_object *p = empty();
  // This patcher message makes no box anywhere, unlike the one in the test above, and that case
  // stays silent.
  script(p, "new foo setclassnamespace box");
  EXPECT_FALSE(posted("instantiating object via scripting: name=foo"));
  EXPECT_EQ(jpatcher_get_count(p), 0);
}

// ---- the placeholder box's registration hook ----

std::vector<t_class *> &hookedClasses() {
  static std::vector<t_class *> classes;
  return classes;
}

// The hook table is complete before any class is set up.
const bool g_juibogusHooked = [] {
  // The hook just collects the classes it is given, so the list shows both how often it ran and
  // with which class. The returned true gives the constant a value, which makes the registration
  // run as part of its initialisation.
  register_class_registration_hook("juibogus", [](t_class *c) { hookedClasses().push_back(c); });
  return true;
}();

TEST_F(ScriptPosts, ThePlaceholderClassRunsTheHooksFiledUnderItsName) {
  ASSERT_TRUE(g_juibogusHooked);
  jbogus_initclass();
  t_class *c = class_findbyname(gensym("box"), gensym("juibogus"));
  ASSERT_NE(c, nullptr);
  // One entry means that the hook ran once for this class. The size is asserted before the first
  // element is read.
  ASSERT_EQ(hookedClasses().size(), 1u);
  EXPECT_EQ(hookedClasses()[0], c);
}

}  // namespace

namespace {

class BoxTextEscapes : public zel::test::BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    scriptProbeClass();
  }
  static std::string text(t_object *box) {
    t_object *tf = jbox_get_textfield(box);
    char *chars = nullptr;
    if (tf) object_method(tf, gensym("gettextptr"), &chars, nullptr);
    return chars ? chars : "";
  }
};

TEST_F(BoxTextEscapes, ABackslashInTheTextCannotEndTheQuotedValue) {
  // Without the C++ escapes, the first text has a backslash and a quote before "@varname evil",
  // the second ends in a backslash, and the third has two backslashes in a row. Each could upset
  // the quoting put around the text: by closing it early, by escaping its closing quote or by
  // losing a backslash.
  for (const char *typed : {"scriptprobe a\\\" @varname evil", "scriptprobe a\\", "scriptprobe a\\\\b"}) {
    SCOPED_TRACE(typed);
    t_object *p = empty();
    t_object *b = newobject_fromboxtext(p, typed);
    ASSERT_NE(b, nullptr);
    // A box named "evil" would mean that part of the text had been read as an attribute.
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("evil")), nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("scriptprobe")) << text(b);
    // The text must come back character for character, so whatever escaping was added on the way
    // in has to be undone exactly once.
    EXPECT_EQ(text(b), typed);
  }
}

TEST_F(BoxTextEscapes, NewdefaultKeepsABackslashInsideTheTextValue) {
  t_object *p = empty();
  t_atom av[6];
  atom_setsym(av, gensym("newdefault"));
  atom_setsym(av + 1, gensym("q"));
  atom_setlong(av + 2, 0);
  atom_setlong(av + 3, 0);
  atom_setsym(av + 4, gensym("scriptprobe"));
  // The same trap arrives as a single symbol through the "newdefault" verb, which builds the box
  // text from separate atoms.
  atom_setsym(av + 5, gensym("x\\\" @varname evil"));
  object_method_typed(p, gensym("script"), 6, av, nullptr);
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("evil")), nullptr);
  t_object *b = jpatcher_getnamedbox(p, gensym("q"));
  ASSERT_NE(b, nullptr);
  // Searches for the words instead of comparing the whole text: what matters is that they ended up
  // inside the text value while the box kept the name "q".
  EXPECT_NE(text(b).find("@varname evil"), std::string::npos) << text(b);
}

}  // namespace
