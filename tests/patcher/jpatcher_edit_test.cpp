// Making boxes from dictionaries, placeholders for missing classes, cords
// that are real kernel connections, and the editing messages that order,
// move and remove boxes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/typedmess_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "zel/host/binding.h"
#include "zel/host/dispatch.h"
#include "zel/host/msgdebug.h"
#include "tests/patcher/jbox_testing.h"

namespace {

using zel::test::BoxTest;
using zel::test::testBoxClass;

// The kernel environment is the one jpatcher_test.cpp adds to this program.

// "edprobe": one inlet for ints that it records, and one outlet.
struct EdProbe {
  // The object header has to come first, because the kernel handles a pointer to the struct as a
  // t_object pointer.
  t_object ob;
  void *out;
};

// One list shared by the probe classes. Their methods are plain functions without captures, so
// they need a static place to write to. It outlives a test, which is why both fixtures clear it in
// SetUp.
std::vector<long> &received() {
  static std::vector<long> r;
  return r;
}

// What a box class notes while it is made.
struct Seen {
  // The dicttoggle constructor sets this one. The next three are set by the toggle constructor,
  // and markerD by both toggle and edprobe. Edit::SetUp resets the whole record.
  bool hadP = false;
  bool suspended = false;
  t_object *boundP = nullptr;
  short path = 0;
  std::string markerD;  // "marker" of the dictionary bound to "#D"
};
// Static for the same reason as received(): the constructors cannot capture anything.
Seen &seen() {
  static Seen s;
  return s;
}

// Takes whatever "#D" is bound to as a dictionary, so nothing else may be bound there while a
// probe is made. Without a "marker" entry the old markerD stays, so a test that makes two boxes
// has to clear it in between.
void noteMarkerD() {
  t_symbol *marker = nullptr;
  auto *d = reinterpret_cast<t_dictionary *>(gensym("#D")->s_thing);
  if (d && dictionary_getsym(d, gensym("marker"), &marker) == KERR_NONE && marker) seen().markerD = marker->s_name;
}

// The static initializer registers the class on the first call, and later calls just return it.
// Tests may therefore call this in any order and as often as they like.
t_class *edProbeClass() {
  static t_class *c = [] {
    t_class *k = class_new("edprobe", zel::asMethod(+[]() -> void * {
                             // The constructor finds its class by name because a function without
                             // captures cannot use k. That works since no object is made before
                             // class_register has run.
                             auto *x = static_cast<EdProbe *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("edprobe"))));
                             x->out = intout(x);
                             // Read inside the constructor, since the binding of "#D" lasts only
                             // while the box is being made.
                             noteMarkerD();
                             return x;
                           }),
                           nullptr, sizeof(EdProbe), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](EdProbe *, t_atom_long v) { received().push_back((long)v); }), "int",
                    atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// "edprobe2": an "edprobe" with a second inlet whose ints it records
// negated, so the two inlets can be told apart.
t_class *edProbe2Class() {
  // Uses the EdProbe struct again, as intin adds an inlet without needing a field for it.
  static t_class *c = [] {
    t_class *k = class_new("edprobe2", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<EdProbe *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("edprobe2"))));
                             // Ints at this extra inlet arrive as the message "in1", not "int", so
                             // the class has a method for each. An int 5 is recorded as 5 at the
                             // left inlet and as -5 at the right one.
                             intin(x, 1);
                             x->out = intout(x);
                             return x;
                           }),
                           nullptr, sizeof(EdProbe), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](EdProbe *, t_atom_long v) { received().push_back((long)v); }), "int",
                    atomtype_long, 0);
    class_addmethod(k, zel::asMethod(+[](EdProbe *, t_atom_long v) { received().push_back(-(long)v); }), "in1",
                    atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// "edprobe3": the same with a proxy for its second inlet.
struct EdProbe3 {
  t_object ob;
  void *out;
  // Its address is handed to proxy_new as the place for the inlet number. The "int" method asks
  // proxy_getinlet instead of reading it directly.
  t_atom_long in;
  void *proxy;
};

// Covers the other way to get a second inlet: both inlets send the same "int" message and the
// method has to ask which one it came through. Tests can then run the same checks on edprobe2 and
// edprobe3.
t_class *edProbe3Class() {
  static t_class *c = [] {
    t_class *k = class_new("edprobe3", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<EdProbe3 *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("edprobe3"))));
                             // The proxy is an object of its own that the kernel does not free
                             // along with x, so the class has a free method for it.
                             x->proxy = proxy_new(x, 1, &x->in);
                             x->out = intout(x);
                             return x;
                           }),
                           zel::asMethod(+[](EdProbe3 *x) { freeobject(static_cast<t_object *>(x->proxy)); }),
                           sizeof(EdProbe3), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](EdProbe3 *x, t_atom_long v) {
                      // The inlet number is 0 for the left inlet and 1 for the proxy, so an int 5
                      // is recorded as 5 or -5, just as edprobe2 does it.
                      received().push_back(proxy_getinlet(&x->ob) ? -(long)v : (long)v);
                    }),
                    "int", atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// A plain box class named "toggle", and a dictionary-constructor one that
// notes whether "#P" was in its dictionary and what the loadbangs were.
t_class *toggleClass() {
  static t_class *c = [] {
    t_class *k = class_new("toggle", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             auto *x = static_cast<zel::test::TestBox *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("toggle"))));
                             // These notes are taken before jbox_new and while jpatcher_newobject
                             // is still running. Once that call returns, the bindings, the
                             // loadbang hold and the default path have been put back, so a test
                             // could no longer see them.
                             seen().boundP = gensym("#P")->s_thing;
                             noteMarkerD();
                             seen().suspended = zel::files::loadbang::suspensionCount() > 0;
                             seen().path = path_getdefault();
                             // If the box part cannot be set up, the object is freed and null
                             // returned, so the caller never gets a half-made box.
                             if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
                               freeobject(&x->box.ob);
                               return nullptr;
                             }
                             // A user interface box is its own object, so the box points back at
                             // itself. This is set before jbox_ready, which declares the box
                             // finished.
                             x->box.object = &x->box.ob;
                             jbox_ready(&x->box.ob);
                             return x;
                           }),
                           zel::asMethod(+[](zel::test::TestBox *x) { jbox_free(&x->box.ob); }),
                           sizeof(zel::test::TestBox), nullptr, atomtype_gimme, 0);
    // The box attributes and methods are added before the class is registered, so the first object
    // made already has them.
    jbox_initclass(k, boxflag_drawfirstin);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

t_class *dictClass() {
  static t_class *c = [] {
    t_class *k = class_new("dicttoggle", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             // With the dictionary flag set below, the first atom holds the box's
                             // dictionary instead of a typed-in argument.
                             auto *d = static_cast<t_dictionary *>(atom_getobj(argv));
                             seen().hadP = dictionary_hasentry(d, gensym("#P"));
                             // What a "#1" replacement leaves for the patcher to put back.
                             t_dictionary *r = dictionary_new();
                             // r keeps the value the patcher has to restore, and d gets the value
                             // used while the box is made. The old entry is deleted first, so
                             // "setting" is in d just once, as "replaced".
                             dictionary_appendsym(r, gensym("setting"), gensym("before replacing"));
                             dictionary_deleteentry(d, gensym("setting"));
                             dictionary_appendsym(d, gensym("setting"), gensym("replaced"));
                             // The box dictionary takes r over under "replaced_args", so r is not
                             // freed here.
                             dictionary_appendobject(d, gensym("replaced_args"), reinterpret_cast<t_object *>(r));
                             auto *x = static_cast<zel::test::TestBox *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("dicttoggle"))));
                             if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
                               freeobject(&x->box.ob);
                               return nullptr;
                             }
                             x->box.object = &x->box.ob;
                             jbox_ready(&x->box.ob);
                             return x;
                           }),
                           zel::asMethod(+[](zel::test::TestBox *x) { jbox_free(&x->box.ob); }),
                           sizeof(zel::test::TestBox), nullptr, atomtype_gimme, 0);
    // Marks the class as one whose constructor takes a dictionary. It has to be set before
    // class_register and before the first object is made.
    k->flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(k, boxflag_drawfirstin);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class Edit : public BoxTest {
 protected:
  // Registers the classes most tests here use; a test that needs edprobe2 or edprobe3 registers
  // them itself. The shared records are static, so what an earlier test left in them is wiped.
  void SetUp() override {
    BoxTest::SetUp();
    edProbeClass();
    toggleClass();
    dictClass();
    received().clear();
    seen() = Seen{};
  }
  // "newobject" with a box dictionary from JSON; the code, the object in *made.
  long newobject(t_object *p, const std::string &json, t_object **made = nullptr) {
    t_dictionary *d = dictFrom(json);
    t_atom a, rv;
    atom_setobj(&a, d);
    // Starting from a null object means that a failed call that leaves rv alone gives the caller a
    // null *made.
    atom_setobj(&rv, nullptr);
    const long err = (long)jpatcher_newobject(p, 1, &a, &rv);
    if (made) *made = rv.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&rv)) : nullptr;
    // Kept so that a test can look at what the call did to the dictionary it was given. Ownership
    // is with dicts_, and TearDown frees it.
    last_ = d;
    dicts_.push_back(d);
    return err;
  }
  void TearDown() override {
    // The base class tears down first, and the dictionaries go after it, so they outlive the
    // patchers made from them.
    BoxTest::TearDown();
    for (t_dictionary *d : dicts_) freeobject(reinterpret_cast<t_object *>(d));
  }
  // Sends a message with atoms; the result atom's long for a message with
  // one, else the plain method's own result as 0 or -1.
  static long send(t_object *p, const char *msg, std::vector<t_atom> atoms) {
    // How the message was registered decides the path. A gimme method goes through gimmeResult,
    // whose error code is turned into 0 or -1; a message with typed arguments reports through a
    // result atom.
    t_messlist *m = typedmess_lookup(p, gensym(msg), 0);
    if (m && m->argtypes[0] == atomtype_gimme)
      return zel::dispatch::gimmeResult(p, gensym(msg), (long)atoms.size(), atoms.data()) == KERR_NONE ? 0 : -1;
    t_atom rv;
    // Neither 0 nor -1, so a method that never writes its result cannot pass for one that
    // succeeded or refused.
    atom_setlong(&rv, -99);
    object_method_typed(p, gensym(msg), (long)atoms.size(), atoms.data(), &rv);
    return (long)atom_getlong(&rv);
  }
  // "connect" is a plain message; its answer is the method's result.
  static long connect(t_object *p, std::vector<t_atom> atoms) {
    // The name goes in twice: first to choose the method, then as the symbol argument that a gimme
    // method receives ahead of count and atoms. The count is widened to pointer size because
    // object_method passes its arguments as pointers.
    return (long)(t_ptr_int)object_method(p, gensym("connect"), gensym("connect"), (void *)(t_ptr_int)atoms.size(),
                                          atoms.data());
  }
  // This helper and the two below wrap an object, a long and a symbol, so that a message's atoms
  // can be written as one list.
  static t_atom O(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
  }
  static t_atom L(long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }
  static t_atom S(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  // Compares whole lines, so an expected message has to be given exactly as posted.
  bool posted(const std::string &text) {
    for (const auto &line : console_.lines())
      if (line.text == text) return true;
    return false;
  }
  static long lineCount(t_object *p) { return (long)linklist_getsize(rec(p)->lines); }
  // Answers null when no box was made, so tests that go on to use the box assert on it. The id
  // lets saved cords and messages name the box as text.
  t_object *probeBox(t_object *p, const char *id) {
    t_object *b = nullptr;
    newobject(p, std::string(R"({"box":{"zelclass":"newobj","text":"edprobe","id":")") + id + "\"}}", &b);
    return b;
  }

  t_dictionary *last_ = nullptr;
  // Owns the dictionaries handed to the patcher in a test. They are kept until TearDown, because
  // some tests read them after the call.
  std::vector<t_dictionary *> dicts_;
};

TEST_F(Edit, NewobjectLooksTheClassUpIgnoringCase) {
  t_object *p = empty();
  t_object *made = nullptr;
  // The saved name is "Toggle" and the registered class is "toggle". The object reports the
  // registered spelling.
  EXPECT_EQ(newobject(p, R"({"box":{"zelclass":"Toggle","patching_rect":[1,2,20,20]}})", &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(object_classname(made), gensym("toggle"));
  EXPECT_EQ(rec(p)->lastnewobject, made);
  // "#P" named the patcher and loadbangs were held while it was made; both come back.
  EXPECT_EQ(seen().boundP, p);
  EXPECT_TRUE(seen().suspended);
  EXPECT_EQ(gensym("#P")->s_thing, nullptr);
  EXPECT_EQ(zel::files::loadbang::suspensionCount(), 0);
}

TEST_F(Edit, NewobjectMakesTheBoxInThePatchersFolderAndPutsTheDefaultPathBack) {
  zel::test::TempFolder before, own;
  short beforeId = 0, ownId = 0;
  char name[512] = {0};
  // Turns each folder into the path id that the default path and the patcher record use. The name
  // part is not needed here.
  ASSERT_EQ(path_frompathname(before.path().c_str(), &beforeId, name), 0);
  ASSERT_EQ(path_frompathname(own.path().c_str(), &ownId, name), 0);
  ASSERT_NE(beforeId, ownId);
  const short was = path_getdefault();
  // The default is set to a third place, neither the earlier one nor the patcher's own folder, so
  // both the switch and the way back can be seen.
  path_setdefault(beforeId, 0);
  ASSERT_EQ(path_getdefault(), beforeId);
  t_object *p = empty();
  // Stands in for a patcher loaded from that folder, without needing a file.
  rec(p)->path = ownId;
  t_object *made = nullptr;
  EXPECT_EQ(newobject(p, R"({"box":{"zelclass":"toggle"}})", &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(seen().path, ownId) << "made with the patcher's folder as the default path";
  EXPECT_EQ(path_getdefault(), beforeId);
  // A failed making puts it back too.
  EXPECT_EQ(newobject(p, R"({"box":{}})"), -1);
  EXPECT_EQ(path_getdefault(), beforeId);
  // Undone by hand before the temporary folders are deleted at the end of the scope, so no path id
  // for a vanished folder stays in use.
  rec(p)->path = 0;
  path_setdefault(was, 0);
}

// An object box's text names the class of the object it holds, as the
// atom reader reads the text: a lone word of letters, digits and "_~.-+/"
// names itself; quotes, escapes and blanks around it are read away; a
// separator makes nothing; a word read otherwise names another class.
TEST_F(Edit, AnObjectBoxHoldsTheClassItsTextReadsAs) {
  // The class name itself contains the punctuation that the reader must leave alone. It is static,
  // so it is registered once however often the test runs.
  static t_class *word = [] {
    t_class *k = class_new("ed.word~_-+/1", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("ed.word~_-+/1")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  // Texts pass through two readers. "\\\"" in the source is \" in the JSON and a plain quote in
  // the box text. "\\\\+" in the source is \\+ in the JSON and \+ in the text, which the atom
  // reader takes as an escaped "+", so that row still names the class.
  struct Row {
    const char *text;  // as written in the box dictionary's JSON
    bool holds;
  } rows[] = {{"ed.word~_-+/1", true},          {"ed.word~_-+/1 ", true},  {" ed.word~_-+/1", true},
              {"\\\"ed.word~_-+/1\\\"", true}, {"ed.word~_-+/1,", false}, {"ed.word~_-+/1;", false},
              {"ed.word~_-+/12", false},        {"ed.word~_-+/1$", false}, {"ed.word~_-\\\\+/1", true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_object *p = empty();
    t_object *made = nullptr;
    // Making the box succeeds in every row. A text that names no class still gives a box, and that
    // box holds a placeholder.
    ASSERT_EQ(newobject(p, std::string(R"({"box":{"zelclass":"newobj","text":")") + r.text + "\"}}", &made), 0);
    ASSERT_NE(made, nullptr);
    t_object *held = jbox_get_object(made);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(object_class(held) == word, r.holds) << object_classname(held)->s_name;
    // The box's bogus mark has to agree with the class of the object it holds, so it is the
    // opposite of r.holds.
    EXPECT_EQ(jbox_get_bogus(made) != 0, !r.holds);
  }
}

TEST_F(Edit, NewobjectWithoutClassMakesNothing) {
  t_object *p = empty();
  // The count below shows that the failure leaves no half-made box in the patcher.
  EXPECT_EQ(newobject(p, R"({"box":{"patching_rect":[1,2,20,20]}})"), -1);
  EXPECT_EQ(jpatcher_get_count(p), 0);
}

TEST_F(Edit, UnknownClassMakesAPlaceholderThatKeepsEverything) {
  t_object *p = empty();
  t_object *made = nullptr;
  // The dictionary gives a position without a size. The result keeps 30, 40 from it and uses the
  // placeholder's own 100 by 20.
  EXPECT_EQ(newobject(p, R"({"box":{"zelclass":"foo","patching_position":[30,40],"custom":7,"hint":"h"}})", &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(object_classname(made), gensym("juibogus"));
  EXPECT_TRUE(posted("foo: no such object"));
  EXPECT_EQ(rect(made, "patching_rect"), (std::vector<double>{30, 40, 100, 20}));
  EXPECT_EQ(jbox_get_bogus(made), 1);
  // "custom" is no attribute of a box, so the placeholder makes one to carry the value and marks
  // it with a "bogus" attribute of its own.
  EXPECT_EQ(object_attr_getlong(made, gensym("custom")), 7);
  EXPECT_EQ(object_attr_attr_getlong(made, gensym("custom"), gensym("bogus")), 1);
  // A key that is already a box attribute sets that attribute, not a copy.
  EXPECT_EQ(object_attr_attr_getlong(made, gensym("hint"), gensym("bogus")), 0);
  // The patcher entry is there for construction only and must not end up among the kept keys.
  EXPECT_EQ(object_attr_get(made, gensym("#P")), nullptr);
  EXPECT_EQ(object_attr_getsym(made, gensym("realclass")), gensym("foo"));
}

TEST_F(Edit, DictionaryConstructorGetsPatcherOnceAndArgumentsComeBack) {
  t_object *p = empty();
  t_object *made = nullptr;
  // "setting" goes through three values: "a" as saved, "replaced" while the box is made, and
  // "before replacing" from "replaced_args" at the end. The last one differs from the saved "a",
  // which proves that it came from that entry.
  EXPECT_EQ(newobject(p, R"({"box":{"zelclass":"dicttoggle","setting":"a"}})", &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(seen().hadP);
  t_object *inner = nullptr;
  // Reads the caller's dictionary after the call. The patcher works on the dictionary it is given,
  // so what it added for construction has to be gone again.
  dictionary_getdictionary(last_, gensym("box"), &inner);
  auto *box = reinterpret_cast<t_dictionary *>(inner);
  EXPECT_FALSE(dictionary_hasentry(box, gensym("#P")));
  EXPECT_FALSE(dictionary_hasentry(box, gensym("replaced_args")));
  t_symbol *text = nullptr;
  dictionary_getsym(box, gensym("setting"), &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->s_name, "before replacing");
}

TEST_F(Edit, ConnectMakesARealConnectionOnce) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(connect(p, {O(a), L(0), O(b), L(0)}), 0);
  // Empties the console, so the check below sees nothing but what the second connect posts.
  console_.take();
  EXPECT_EQ(connect(p, {O(a), L(0), O(b), L(0)}), -1);
  EXPECT_TRUE(console_.lines().empty()) << "a cord that exists already is refused silently";
  EXPECT_EQ(lineCount(p), 1);
  // Sending through the box's real outlet shows that the cord is a kernel connection and not just
  // an entry in the patcher's list. After the disconnect, the 6 must not arrive.
  outlet_int(jbox_getoutlet(a, 0), 5);
  EXPECT_EQ(received(), std::vector<long>{5});
  EXPECT_EQ(send(p, "disconnect", {O(a), L(0), O(b), L(0)}), 0);
  EXPECT_EQ(send(p, "disconnect", {O(a), L(0), O(b), L(0)}), -1);
  outlet_int(jbox_getoutlet(a, 0), 6);
  EXPECT_EQ(received(), std::vector<long>{5});
  EXPECT_EQ(lineCount(p), 0);
}

TEST_F(Edit, OneOutletConnectsToBothInletsOfTheSameBox) {
  // SetUp does not register these two, and the boxes below would turn into placeholders without
  // them.
  edProbe2Class();
  edProbe3Class();
  for (const char *receiver : {"edprobe2", "edprobe3"}) {
  SCOPED_TRACE(receiver);
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = nullptr;
  newobject(p, std::string(R"({"box":{"zelclass":"newobj","text":")") + receiver + R"(","id":"b"}})", &b);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(connect(p, {O(a), L(0), O(b), L(0)}), 0);
  EXPECT_EQ(connect(p, {O(a), L(0), O(b), L(1)}), 0);
  EXPECT_EQ(lineCount(p), 2);
  received().clear();
  outlet_int(jbox_getoutlet(a, 0), 5);
  // The same box: the higher inlet number counts as further right.
  EXPECT_EQ(received(), (std::vector<long>{-5, 5}));
  // Removing one of two cords that join the same boxes must go by inlet number. The cord to inlet
  // 0 stays, so a 6 arrives once and is not negated.
  EXPECT_EQ(send(p, "disconnect", {O(a), L(0), O(b), L(1)}), 0);
  received().clear();
  outlet_int(jbox_getoutlet(a, 0), 6);
  EXPECT_EQ(received(), std::vector<long>{6});
  }
  // The same from a document's saved cords.
  for (const char *receiver : {"edprobe2", "edprobe3"}) {
    SCOPED_TRACE(receiver);
    const std::string line0 = R"({"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}})";
    const std::string line1 = R"({"patchline":{"source":["obj-1",0],"destination":["obj-2",1]}})";
    // The cord to inlet 0 is saved first, yet -7 still arrives before 7, so the firing order comes
    // from the inlets and not from the order in which the cords were made.
    t_object *p = make(R"({"patcher":{"boxes":[)" + PatcherTest::box("newobj", "edprobe", "obj-1") + "," +
                       PatcherTest::box("newobj", receiver, "obj-2") + R"(],"lines":[)" + line0 + "," + line1 + "]}}");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(lineCount(p), 2);
    received().clear();
    outlet_int(jbox_getoutlet(jpatcher_getboxfromid(p, gensym("obj-1")), 0), 7);
    EXPECT_EQ(received(), (std::vector<long>{-7, 7}));
  }
}

TEST_F(Edit, ConnectByIndexNamesTheBoxMadeLast) {
  t_object *p = empty();
  t_object *first = probeBox(p, "first"), *second = probeBox(p, "second");
  // Index 0 is the newest box and index 1 the one before it, so the source is the second box and
  // the destination the first.
  ASSERT_EQ(connect(p, {L(0), L(0), L(1), L(0)}), 0);
  t_object *l = jpatcher_get_firstline(p);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(jpatchline_get_box1(l), second);
  EXPECT_EQ(jpatchline_get_box2(l), first);
}

// Old text documents name the ends by their place in the box list, where
// each new box goes in at index 0.
TEST_F(Edit, ConnectInALegacyTextJoinsTheBoxMadeLastToTheOneBefore) {
  t_object *p = empty();
  t_binbuf *b = binbuf_new();
  // binbuf_text takes the address of a char pointer, so the literal needs a variable of its own.
  char *text = const_cast<char *>(
      "#P newex 10 20 50 0 edprobe;\n#P newex 10 60 50 0 edprobe;\n#P connect 0 0 1 0;");
  ASSERT_EQ(binbuf_text(b, &text, (t_atom_long)std::strlen(text)), 0);
  jpatcher_pastefrombinbuf(p, b, 1);
  freeobject(reinterpret_cast<t_object *>(b));
  ASSERT_EQ(jpatcher_get_count(p), 2);
  ASSERT_EQ(lineCount(p), 1);
  t_object *l = jpatcher_get_firstline(p);
  // The vertical positions tell the boxes apart: 20 was written in the first line and 60 in the
  // second.
  EXPECT_EQ(rect(jpatchline_get_box1(l), "patching_rect")[1], 60) << "from the second line's box";
  EXPECT_EQ(rect(jpatchline_get_box2(l), "patching_rect")[1], 20) << "into the first line's box";
  received().clear();
  outlet_int(jbox_getoutlet(jpatchline_get_box1(l), 0), 4);
  EXPECT_EQ(received(), std::vector<long>{4}) << "a real connection";
}

// An old text document's "#P" lines reach the editing messages too: boxes
// named by their ids are moved, sized, reordered, disconnected and removed.
TEST_F(Edit, EditingMessagesReachAnOldTextDocumentsLines) {
  t_object *p = empty();
  // Each call appends more text to the same patcher. A failed ASSERT here leaves the lambda but
  // not the test, so the counts are asserted again after the first paste.
  auto paste = [&](const std::string &lines) {
    t_binbuf *b = binbuf_new();
    char *text = const_cast<char *>(lines.c_str());
    ASSERT_EQ(binbuf_text(b, &text, (t_atom_long)lines.size()), 0);
    jpatcher_pastefrombinbuf(p, b, 1);
    freeobject(reinterpret_cast<t_object *>(b));
  };
  paste("#P newex 10 20 50 0 edprobe;\n#P newex 10 60 50 0 edprobe;\n#P connect 0 0 1 0;");
  ASSERT_EQ(jpatcher_get_count(p), 2);
  ASSERT_EQ(lineCount(p), 1);
  t_object *l = jpatcher_get_firstline(p);
  // The cord runs from the box made last, at 60, into the one made first, at 20. That makes box2
  // the upper one.
  t_object *upper = jpatchline_get_box2(l), *lower = jpatchline_get_box1(l);
  // Copied into strings, since the messages below are built from text and the lower box is gone
  // after the last one.
  const std::string up = jbox_get_id(upper)->s_name, low = jbox_get_id(lower)->s_name;
  paste("#P moveboxes patching_rect 5 6 " + up + ";\n#P sizeboxes patching_rect 7 0 " + up + ";");
  // Moving by 5 and 6 takes 10, 20 to 15, 26, and sizing by 7 and 0 takes the width from 50 to 57.
  EXPECT_EQ(rect(upper, "patching_rect"), (std::vector<double>{15, 26, 57, rect(upper, "patching_rect")[3]}));
  paste("#P disconnect " + low + " 0 " + up + " 0;");
  EXPECT_EQ(lineCount(p), 0);
  paste("#P sendtoback " + low + ";");
  // The first object is the back-most one, so sendtoback puts the box at the head of the list and
  // bringtofront takes it away from there.
  EXPECT_EQ(jpatcher_get_firstobject(p), lower);
  paste("#P bringtofront " + low + ";");
  EXPECT_EQ(jpatcher_get_firstobject(p), upper);
  paste("#P remove " + low + ";");
  EXPECT_EQ(jpatcher_get_count(p), 1);
  EXPECT_EQ(jpatcher_get_firstobject(p), upper);
}

TEST_F(Edit, UserComMakesACommentBoxMarkedTwoByte) {
  zel::test::commentClass();
  // The recorded arguments are static and may hold entries from another test.
  zel::test::commentArguments().clear();
  t_object *p = empty();
  // The old form is a list of plain atoms and not a dictionary, so the test calls
  // jpatcher_newobject directly instead of using the helper.
  std::vector<t_atom> atoms = {S("user"), S("com"), L(10), L(20), L(80), S("hello")};
  t_atom rv;
  atom_setobj(&rv, nullptr);
  ASSERT_EQ(jpatcher_newobject(p, (long)atoms.size(), atoms.data(), &rv), 0);
  auto *made = static_cast<t_object *>(atom_getobj(&rv));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(object_classname(made), gensym("comment"));
  EXPECT_FALSE(jbox_get_bogus(made));
  EXPECT_EQ(jpatcher_get_count(p), 1);
  EXPECT_EQ(jpatcher_get_firstobject(p), made);
  EXPECT_EQ(rec(p)->lastnewobject, made);
  // The words "user com" are replaced by "twobytecomment", and the numbers and the text follow
  // unchanged.
  EXPECT_EQ(zel::test::commentArguments(), std::vector<std::string>{"twobytecomment 10 20 80 hello"});
}

TEST_F(Edit, ConnectRefusesWrongTypes) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  // The outlet number is a symbol here. Unlike a duplicate cord, this is refused with a posted
  // message.
  EXPECT_EQ(connect(p, {O(a), S("x"), O(b), L(0)}), -1);
  EXPECT_TRUE(posted("patcher: connect: invalid arguments"));
  EXPECT_EQ(lineCount(p), 0);
}

TEST_F(Edit, FifthAtomHidesOrColoursAndLcolorSetsColours) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  ASSERT_EQ(connect(p, {O(a), L(0), O(b), L(0), L(-1)}), 0);
  EXPECT_EQ(jpatchline_get_hidden(rec(p)->lastline), 1);
  // The first cord has to go before the next connect, because a second cord between the same ends
  // would be refused.
  send(p, "disconnect", {O(a), L(0), O(b), L(0)});
  // Where -1 hid the cord, 3 gives it a colour.
  ASSERT_EQ(connect(p, {O(a), L(0), O(b), L(0), L(3)}), 0);
  t_object *l = rec(p)->lastline;
  t_jrgba c;
  ASSERT_EQ(jpatchline_get_color(l, &c), 0);
  EXPECT_NEAR(c.red, 255 / 255.0, 1e-9);
  EXPECT_NEAR(c.green, 189 / 255.0, 1e-9);
  EXPECT_NEAR(c.blue, 156 / 255.0, 1e-9);
  // Recolours the cord just read, so the same pointer l is asked again. The number is cast because
  // object_method passes its arguments as pointers.
  object_method(p, gensym("lcolor"), (void *)(t_atom_long)1);
  ASSERT_EQ(jpatchline_get_color(l, &c), 0);
  EXPECT_NEAR(c.red, 0.6667, 1e-9);
  EXPECT_NEAR(c.alpha, 1, 1e-9);
}

TEST_F(Edit, FastenCutsMidpointsToAnEvenCount) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  // The ends take four atoms and leave 1, 2, 3 for midpoints. Midpoints are x, y pairs, so the odd
  // 3 is dropped and one point is left.
  std::vector<t_atom> atoms = {O(a), L(0), O(b), L(0), L(1), L(2), L(3)};
  object_method_typed(p, gensym("fasten"), (long)atoms.size(), atoms.data(), nullptr);
  t_object *l = rec(p)->lastline;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(jpatchline_get_nummidpoints(l), 1);
}

TEST_F(Edit, NewpatchlineMakesACordFromItsSavedFormOrAnswersNull) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  ASSERT_TRUE(a && b);
  // Reports two things apart: the method's return code, and in *cord the object it put into the
  // result atom. If the result is not an object at all, *cord becomes the pointer value -1, which
  // cannot be mistaken for a null answer.
  auto newpatchline = [&](const t_atom &in, t_object **cord) {
    t_atom rv;
    atom_setlong(&rv, -99);
    // Copied because the call takes a pointer to a changeable atom and the parameter is const.
    t_atom arg = in;
    const long err = (long)object_method_typed(p, gensym("newpatchline"), 1, &arg, &rv);
    *cord = rv.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&rv)) : reinterpret_cast<t_object *>(-1);
    return err;
  };
  t_object *cord = nullptr;
  t_dictionary *saved = dictFrom(
      R"({"patchline":{"source":["a",0],"destination":["b",0],"midpoints":[100,100,120,130],"hidden":1}})");
  dicts_.push_back(saved);
  ASSERT_EQ(newpatchline(O(reinterpret_cast<t_object *>(saved)), &cord), 0);
  ASSERT_NE(cord, nullptr);
  ASSERT_NE(cord, reinterpret_cast<t_object *>(-1));
  EXPECT_EQ(jpatchline_get_box1(cord), a);
  EXPECT_EQ(jpatchline_get_box2(cord), b);
  // Four numbers in the saved list make two points.
  EXPECT_EQ(jpatchline_get_nummidpoints(cord), 2);
  EXPECT_EQ(jpatchline_get_hidden(cord), 1);
  EXPECT_EQ(lineCount(p), 1);
  outlet_int(jbox_getoutlet(a, 0), 3);
  EXPECT_EQ(received(), std::vector<long>{3});

  // Nothing to make a cord from: the answer is still 0, the result null.
  struct Case {
    const char *what;
    std::string json;  // empty: a long atom instead of a dictionary
  };
  // These run while the cord made above is still there. The last case needs that, as it names the
  // same two ends, and the line count has to stay at 1 throughout.
  const Case cases[] = {
      {"not a dictionary", ""},
      {"no \"patchline\" entry", R"({"source":["a",0],"destination":["b",0]})"},
      {"\"patchline\" is no dictionary", R"({"patchline":5})"},
      {"an end that names no box", R"({"patchline":{"source":["a",0],"destination":["nobody",0]}})"},
      {"the cord exists already", R"({"patchline":{"source":["a",0],"destination":["b",0]}})"},
  };
  for (const Case &c : cases) {
    t_atom in = L(7);
    if (!c.json.empty()) {
      t_dictionary *d = dictFrom(c.json);
      dicts_.push_back(d);
      in = O(reinterpret_cast<t_object *>(d));
    }
    EXPECT_EQ(newpatchline(in, &cord), 0) << c.what;
    EXPECT_EQ(cord, nullptr) << c.what;
    EXPECT_EQ(lineCount(p), 1) << c.what;
  }
}

TEST_F(Edit, BringtofrontKeepsTheRelativeOrder) {
  t_object *p = empty();
  // Made in the order x, a, y, b, so the list reads b, y, a, x.
  t_object *x = box(p, 0), *a = box(p, 0), *y = box(p, 0), *b = box(p, 0);
  // The list is back-most first: new boxes go in at the back.
  ASSERT_EQ(order(p), (std::vector<t_object *>{b, y, a, x}));
  // b is behind a here; name them in the other order to show the walk decides.
  EXPECT_EQ(send(p, "bringtofront", {O(a), O(b)}), 0);
  // The two boxes move to the end, which is the front of the drawing. b was behind a before and
  // still is, although the message names a first.
  EXPECT_EQ(order(p), (std::vector<t_object *>{y, x, b, a}));
}

TEST_F(Edit, BoxReferencesMayBeIdsAndOtherAtomsAreSkipped) {
  t_object *p = empty();
  t_object *a = box(p, 0, R"("id":"one","patching_rect":[10,10,20,20])");
  // A third way to name a box: a dictionary with a type and an id, used by sizeboxes below.
  t_dictionary *moniker = dictionary_new();
  dictionary_appendsym(moniker, gensym("type"), gensym("jbox"));
  dictionary_appendsym(moniker, gensym("id"), gensym("one"));
  // The trailing 3 names no box and is skipped without failing the message. The box goes from 10,
  // 10 to 15, 16 and keeps its size.
  EXPECT_EQ(send(p, "moveboxes", {S("patching_rect"), L(5), L(6), S("one"), L(3)}), 0);
  EXPECT_EQ(rect(a, "patching_rect"), (std::vector<double>{15, 16, 20, 20}));
  // Sizing adds to width and height: 20 by 20 becomes 25 by 26, and the position stays.
  EXPECT_EQ(send(p, "sizeboxes", {S("patching_rect"), L(5), L(6), O(reinterpret_cast<t_object *>(moniker))}), 0);
  EXPECT_EQ(rect(a, "patching_rect"), (std::vector<double>{15, 16, 25, 26}));
  // With no box named after the amounts, the message is refused.
  EXPECT_EQ(send(p, "moveboxes", {S("patching_rect"), L(5), L(6)}), -1);
  freeobject(reinterpret_cast<t_object *>(moniker));
}

TEST_F(Edit, MoveboxesMovesMidpointsOnlyWhenBothEndsMove) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b"), *c = probeBox(p, "c");
  std::vector<t_atom> ab = {O(a), L(0), O(b), L(0), L(100), L(100)};
  object_method_typed(p, gensym("fasten"), 6, ab.data(), nullptr);
  // Taken before the next cord is made, because lastline then changes to the newer one.
  t_object *lab = rec(p)->lastline;
  std::vector<t_atom> ac = {O(a), L(0), O(c), L(0), L(100), L(100)};
  object_method_typed(p, gensym("fasten"), 6, ac.data(), nullptr);
  t_object *lac = rec(p)->lastline;
  // Box c is left out. The cord from a to b moves as a whole and its midpoint goes from 100, 100
  // to 110, 120; the cord from a to c has one end staying, so its midpoint stays too.
  send(p, "moveboxes", {S("patching_rect"), L(10), L(20), O(a), O(b)});
  EXPECT_EQ(doubles(lab, "midpoints", 2), (std::vector<double>{110, 120}));
  EXPECT_EQ(doubles(lac, "midpoints", 2), (std::vector<double>{100, 100}));
}

TEST_F(Edit, RemoveFreesTheBoxAndItsCords) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  connect(p, {O(a), L(0), O(b), L(0)});
  // Naming no box is an error and leaves the patcher as it was.
  EXPECT_EQ(send(p, "remove", {}), -1);
  EXPECT_EQ(send(p, "remove", {O(b)}), 0);
  EXPECT_EQ(lineCount(p), 0);
  EXPECT_EQ(jpatcher_get_count(p), 1);
  // The kernel connection must be gone along with the box. If it were left, this int would be sent
  // to a freed object.
  outlet_int(jbox_getoutlet(a, 0), 1);
  EXPECT_TRUE(received().empty());
}

// Several boxes at once, one of them named twice: their cords go, the cord
// between the two others stays, and the cord walk still reaches every cord
// left, newest first.
TEST_F(Edit, RemovingSeveralBoxesFreesTheirCordsOnlyAndTheWalkSeesTheRest) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b"), *c = probeBox(p, "c"), *d = probeBox(p, "d");
  connect(p, {O(a), L(0), O(b), L(0)});
  connect(p, {O(c), L(0), O(d), L(0)});
  connect(p, {O(b), L(0), O(c), L(0)});
  connect(p, {O(d), L(0), O(a), L(0)});
  // Box a is named twice but may be freed just once. Of the four cords, a to b, b to c and d to a
  // each touch a removed box, so c to d is the one that remains.
  EXPECT_EQ(send(p, "remove", {O(a), O(b), O(a)}), 0);
  EXPECT_EQ(jpatcher_get_count(p), 2);
  using Ends = std::vector<std::pair<t_object *, t_object *>>;
  // Follows the links from cord to cord instead of counting the list, so a link left pointing at a
  // freed cord would show up here.
  auto walk = [p] {
    Ends walked;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
      walked.emplace_back(jpatchline_get_box1(l), jpatchline_get_box2(l));
    return walked;
  };
  EXPECT_EQ(walk(), (Ends{{c, d}}));
  t_object *e = probeBox(p, "e");
  connect(p, {O(d), L(0), O(e), L(0)});
  connect(p, {O(e), L(0), O(c), L(0)});
  EXPECT_EQ(walk(), (Ends{{e, c}, {d, e}, {c, d}}));
  // Takes out the middle cord of three, so the newest one has to be linked on to the oldest.
  send(p, "disconnect", {O(d), L(0), O(e), L(0)});
  EXPECT_EQ(walk(), (Ends{{e, c}, {c, d}}));
}

// Plain typed dispatch, as an old text document's "#P" lines send them, reaches
// the editing messages with box ids.
TEST_F(Edit, EditingMessagesReachTypedDispatch) {
  struct Row {
    const char *message;
    std::vector<t_atom> atoms;
    long lines, boxes;  // counts after the message
    double dx, dw;      // what it did to box a's left edge and width
    const char *firstBox;  // the back-most box after it (the newest, "b", before)
  };
  // Each row runs on a new patcher with one cord from a to b. Box b is made last and so starts at
  // the back; firstBox is "a" where a was sent behind it, b was brought forward or b was removed.
  const Row rows[] = {
      {"disconnect", {S("a"), L(0), S("b"), L(0)}, 0, 2, 0, 0, "b"},
      {"moveboxes", {S("patching_rect"), L(5), L(6), S("a")}, 1, 2, 5, 0, "b"},
      {"sizeboxes", {S("patching_rect"), L(7), L(0), S("a")}, 1, 2, 0, 7, "b"},
      {"sendtoback", {S("a")}, 1, 2, 0, 0, "a"},
      {"bringtofront", {S("b")}, 1, 2, 0, 0, "a"},
      {"remove", {S("b")}, 0, 1, 0, 0, "a"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    t_object *p = empty();
    t_object *a = nullptr, *b = nullptr;
    newobject(p, R"({"box":{"zelclass":"newobj","text":"edprobe","id":"a","patching_rect":[10,10,50,20]}})", &a);
    newobject(p, R"({"box":{"zelclass":"newobj","text":"edprobe","id":"b","patching_rect":[10,80,50,20]}})", &b);
    ASSERT_TRUE(a && b);
    connect(p, {O(a), L(0), O(b), L(0)});
    const std::vector<double> before = rect(a, "patching_rect");
    // Copied because typedmess takes a pointer to changeable atoms and the row is const.
    std::vector<t_atom> atoms = r.atoms;
    // The call's own result is not looked at. Counts, rectangle and order show whether the message
    // reached its method.
    typedmess(p, gensym(r.message), (long)atoms.size(), atoms.data());
    EXPECT_EQ(lineCount(p), r.lines);
    EXPECT_EQ(jpatcher_get_count(p), r.boxes);
    const std::vector<double> after = rect(a, "patching_rect");
    EXPECT_EQ(after[0] - before[0], r.dx);
    EXPECT_EQ(after[2] - before[2], r.dw);
    EXPECT_STREQ(jbox_get_id(jpatcher_get_firstobject(p))->s_name, r.firstBox);
  }
}

// The message debugger stepping through a trace; "#D" is no debugger.
TEST_F(Edit, StepDebuggerHoldsDisconnectAndRemove) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  connect(p, {O(a), L(0), O(b), L(0)});
  // This flag is global to the process. It has to go back to 0 below, or the edits in later tests
  // would be refused as well.
  zel::msgdebug::state().stepping.store(1);
  EXPECT_EQ(send(p, "disconnect", {O(a), L(0), O(b), L(0)}), -1);
  EXPECT_EQ(send(p, "sendpatchline", {O(a), L(0), O(b), L(0), S("bang")}), -1);
  EXPECT_EQ(send(p, "remove", {O(b)}), -1);
  zel::msgdebug::state().stepping.store(0);
  // The three refused messages have left the cord and both boxes in place.
  EXPECT_EQ(lineCount(p), 1);
  EXPECT_EQ(jpatcher_get_count(p), 2);
  // Anything bound to "#D" (a box dictionary, say) does not hold edits.
  t_dictionary *other = dictionary_new();
  zel::Binding bound(gensym("#D"), reinterpret_cast<t_object *>(other));
  EXPECT_EQ(send(p, "disconnect", {O(a), L(0), O(b), L(0)}), 0);
  EXPECT_EQ(lineCount(p), 0);
  freeobject(reinterpret_cast<t_object *>(other));
}

// While a saved box is made, "#D" is its dictionary; afterwards the old binding.
TEST_F(Edit, SavedBoxIsMadeWithItsDictionaryBoundToHashD) {
  t_object *p = empty();
  t_object *was = gensym("#D")->s_thing;
  ASSERT_EQ(newobject(p, R"({"box":{"zelclass":"toggle","id":"t","marker":"mine"}})"), 0);
  EXPECT_EQ(seen().markerD, "mine");
  EXPECT_EQ(gensym("#D")->s_thing, was);
  // Cleared so that the second value cannot be left over from the first box; noteMarkerD keeps the
  // old text when it finds no marker.
  seen().markerD.clear();
  // An object box builds the object named by its text, and that object's constructor has to see
  // the box's dictionary too.
  ASSERT_EQ(newobject(p, R"({"box":{"zelclass":"newobj","text":"edprobe","id":"e","marker":"object box"}})"), 0);
  EXPECT_EQ(seen().markerD, "object box");
  EXPECT_EQ(gensym("#D")->s_thing, was);
}

TEST_F(Edit, SavedCordsGrowThePlaceholderOutlets) {
  // The class is missing, so the number of outlets can come from the cords alone. A cord from
  // outlet 3 needs four outlets, and the later cord from outlet 1 must not reduce that.
  t_object *p = make(R"({"patcher":{"boxes":[
    {"box":{"zelclass":"newobj","text":"nothere 1 2","id":"m"}},
    {"box":{"zelclass":"newobj","text":"edprobe","id":"d"}}],
    "lines":[{"patchline":{"source":["m",3],"destination":["d",0]}},
             {"patchline":{"source":["m",1],"destination":["d",0]}}]}})");
  ASSERT_NE(p, nullptr);
  t_object *m = jpatcher_getboxfromid(p, gensym("m"));
  EXPECT_EQ(jbox_numoutlets(m), 4);
  EXPECT_EQ(lineCount(p), 2);
  // The placeholder answers with the name of the class it stands for, taken from the text without
  // its arguments 1 and 2.
  auto *name = static_cast<t_symbol *>(object_method(jbox_get_object(m), gensym("postname")));
  EXPECT_EQ(name, gensym("nothere"));
  char help[256] = {0};
  object_method(jbox_get_object(m), gensym("helpname"), help);
  EXPECT_STREQ(help, "nothere");
}

TEST_F(Edit, UiPlaceholderShowsOneInletMoreThanItsCordsNeed) {
  // The cord goes into inlet 2, which needs three inlets. The box shows a fourth, which leaves a
  // free one.
  t_object *p = make(R"({"patcher":{"boxes":[
    {"box":{"zelclass":"newobj","text":"edprobe","id":"s"}},
    {"box":{"zelclass":"missingui","id":"u","patching_rect":[0,0,50,50]}}],
    "lines":[{"patchline":{"source":["s",0],"destination":["u",2]}}]}})");
  ASSERT_NE(p, nullptr);
  t_object *u = jpatcher_getboxfromid(p, gensym("u"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(jbox_numinlets(u), 4);
  EXPECT_EQ(lineCount(p), 1);
}

TEST_F(Edit, EmptyObjectBoxHoldsAPlaceholderWithOneInletAndOutlet) {
  t_object *p = empty();
  t_object *e = nullptr;
  newobject(p, R"({"box":{"zelclass":"newobj","text":"","id":"e"}})", &e);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(e)), gensym("jbogus"));
  // The argument is an index, so asking for inlet 0 and outlet 0 calls for one of each.
  jbogus_makeinlet(e, 0);
  jbogus_makeoutlet(e, 0);
  EXPECT_EQ(jbox_numinlets(e), 1);
  EXPECT_EQ(jbox_numoutlets(e), 1);
  // With no text there is no missing class to name, so the placeholder gives its own class name.
  auto *name = static_cast<t_symbol *>(object_method(jbox_get_object(e), gensym("postname")));
  EXPECT_EQ(name, gensym("jbogus"));
}

TEST_F(Edit, MessagesToPlaceholdersAreDroppedSilently) {
  t_object *p = empty();
  t_object *e = nullptr, *u = nullptr;
  newobject(p, R"({"box":{"zelclass":"newobj","text":"zzz","id":"e"}})", &e);
  newobject(p, R"({"box":{"zelclass":"zzzui","id":"u"}})", &u);
  // Drops whatever was posted while the two boxes were made, so the check at the end sees what the
  // messages cause.
  console_.take();
  // Covers both kinds of placeholder: the object held inside an object box, and the box that takes
  // the place of a missing user interface class.
  for (t_object *o : {jbox_get_object(e), u}) {
    typedmess(o, gensym("bang"), 0, nullptr);
    t_atom a[2] = {L(1), L(2)};
    typedmess(o, gensym("int"), 1, a);
    typedmess(o, gensym("list"), 2, a);
    typedmess(o, gensym("whatever"), 2, a);
  }
  EXPECT_TRUE(console_.lines().empty());
}

TEST_F(Edit, ArgumentFaultsArePostedOnceByThePlaceholder) {
  static t_class *needsInt = [] {
    // The constructor requires one long. "needsint word" gives it a symbol and "needsint" gives it
    // nothing, which are the two faults told apart below.
    t_class *k = class_new("needsint", zel::asMethod(+[](t_atom_long) -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("needsint")));
                           }),
                           nullptr, sizeof(t_object), nullptr, atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  ASSERT_NE(needsInt, nullptr);
  const std::string bad = "bad arguments creating object", missing = "missing required arguments creating object";
  struct Case {
    const char *text;
    std::string posted, notPosted;
  };
  const Case cases[] = {{"needsint word", bad, missing}, {"needsint", missing, bad}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_object *p = empty();
    console_.take();
    t_object *e = nullptr, *f = nullptr;
    newobject(p, std::string(R"({"box":{"zelclass":"newobj","text":")") + c.text + R"(","id":"e"}})", &e);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(e)), gensym("jbogus"));
    // The next placeholder has nothing to report.
    newobject(p, R"({"box":{"zelclass":"newobj","text":"zzz","id":"f"}})", &f);
    long count = 0, other = 0;
    for (const auto &line : console_.lines()) {
      // Adds 1 for each line that matches. Exactly one is expected after two placeholders were
      // made, so the second must not report the first one's fault again.
      count += line.text == c.posted;
      other += line.text == c.notPosted;
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(other, 0);
  }
}

TEST_F(Edit, LinefromobjectsAndNamedBoxes) {
  t_object *p = empty();
  t_object *a = probeBox(p, "a"), *b = probeBox(p, "b");
  connect(p, {O(a), L(0), O(b), L(0)});
  t_object *oa = jbox_get_object(a), *ob = jbox_get_object(b);
  // The ends are the objects inside the boxes, not the boxes themselves. The two numbers are
  // outlet and inlet, and asking for inlet 1 finds no cord.
  EXPECT_EQ(object_method(p, gensym("linefromobjects"), oa, ob, (void *)0, (void *)0), jpatcher_get_firstline(p));
  EXPECT_EQ(object_method(p, gensym("linefromobjects"), oa, ob, (void *)0, (void *)1), nullptr);
  jbox_set_varname(a, gensym("fred"));
  EXPECT_EQ(object_method(p, gensym("getnamedbox"), gensym("fred")), a);
}

}  // namespace

namespace {

using zel::test::BoxTest;

// Sends the "script" message written as text. Boxes are addressed by their scripting names here,
// not by id or pointer.
class Script : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    received().clear();
  }
  static void script(t_object *p, const std::string &text) {
    // A zero count and a null pointer let atom_setparse allocate the atoms, and they are freed
    // after the message has been sent.
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text.c_str());
    object_method_typed(p, gensym("script"), n, atoms, nullptr);
    sysmem_freeptr(atoms);
  }
  // Gives the box an id and a scripting name. The dictionary is freed right after the call, so it
  // cannot be inspected later as in the Edit fixture.
  t_object *named(t_object *p, const char *id, const char *name, const char *text = "edprobe") {
    t_dictionary *d = dictFrom(std::string(R"({"box":{"zelclass":"newobj","text":")") + text + R"(","id":")" + id +
                               R"(","varname":")" + name + "\"}}");
    t_atom a, rv;
    atom_setobj(&a, d);
    jpatcher_newobject(p, 1, &a, &rv);
    freeobject(reinterpret_cast<t_object *>(d));
    return rv.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&rv)) : nullptr;
  }
  bool posted(const std::string &text) {
    for (const auto &line : console_.lines())
      if (line.text == text) return true;
    return false;
  }
};

TEST_F(Script, ConnectTwiceMakesOneCordAndDisconnectSaysWhenThereIsNone) {
  // This fixture's SetUp does not register the class. Calling this again after other tests have
  // done so changes nothing.
  edProbeClass();
  t_object *p = empty();
  ASSERT_TRUE(named(p, "a", "src") && named(p, "b", "dst"));
  script(p, "connect src 0 dst 0");
  script(p, "connect src 0 dst 0");
  // The second connect adds no cord and posts nothing, so asking for a cord that exists already is
  // not reported as a failure.
  EXPECT_EQ(linklist_getsize(rec(p)->lines), 1);
  EXPECT_FALSE(posted("script connect: can't make connection (src 0 -> dst 0)"));
  // An edprobe has a single inlet, so inlet 5 does not exist and this failure is posted with its
  // ends.
  script(p, "connect src 0 dst 5");
  EXPECT_TRUE(posted("script connect: can't make connection (src 0 -> dst 5)"));
  script(p, "send src 7");
  script(p, "disconnect src 0 dst 0");
  EXPECT_EQ(linklist_getsize(rec(p)->lines), 0);
  script(p, "disconnect src 0 dst 0");
  EXPECT_TRUE(posted("script disconnect: connection not found"));
}

TEST_F(Script, SendPicksIntOrListByTheAtoms) {
  // Static because the class methods have no captures and need a fixed place to write to. It is
  // cleared below in case the test runs more than once.
  static std::vector<std::string> heardHere;
  static t_class *k = [] {
    t_class *c = class_new("scriptear", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("scriptear")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](t_object *, t_atom_long) { heardHere.push_back("int"); }), "int",
                    atomtype_long, 0);
    class_addmethod(c, zel::asMethod(+[](t_object *, t_symbol *, long, t_atom *) { heardHere.push_back("list"); }),
                    "list", atomtype_gimme, 0);
    class_register(gensym("box"), c);
    return c;
  }();
  ASSERT_NE(k, nullptr);
  heardHere.clear();
  t_object *p = empty();
  ASSERT_NE(named(p, "a", "foo", "scriptear"), nullptr);
  // Several atoms arrive as "list" and a single number as "int", though the script gives no
  // message name in either case.
  script(p, "send foo 1 2 3");
  script(p, "send foo 5");
  EXPECT_EQ(heardHere, (std::vector<std::string>{"list", "int"}));
}

TEST_F(Script, MoveHideAndDeleteByName) {
  t_object *p = empty();
  // "zzz" is no class, so the box holds a placeholder. The script messages here act on the box, so
  // they work all the same.
  t_object *a = named(p, "a", "foo", "zzz");
  ASSERT_NE(a, nullptr);
  script(p, "move foo 10 20");
  EXPECT_EQ(rect(a, "patching_rect")[0], 10);
  EXPECT_EQ(rect(a, "patching_rect")[1], 20);
  script(p, "move foo 10 20.5");  // a float where a long is wanted
  EXPECT_EQ(rect(a, "patching_rect")[1], 20);
  script(p, "hide foo");
  EXPECT_EQ(B(a)->hidden, 1);
  script(p, "hidden 5");
  script(p, "delete foo");
  EXPECT_EQ(jpatcher_get_count(p), 0);
  // The name must no longer lead to the deleted box.
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("foo")), nullptr);
}

}  // namespace
