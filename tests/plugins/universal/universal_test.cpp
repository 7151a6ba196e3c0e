// "universal" loaded from its bundle as the program loads it, over patchers
// read from documents: what each recording box receives for each message,
// "descend", receivers that send back or free boxes while it delivers, and
// the patcher each way of making the box binds it to.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/zel.h"

namespace {

// The cast goes through void (*)() because one function pointer type may be converted to another
// and back. The function must still be called with its real signature, so the argument types given
// to class_addmethod have to match it.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// "rectest <id>" records "<id> <selector> <atoms>" for every message. An id
// starting "back" sends "anything bang" to the universal box it is told of;
// "killnext" deletes the boxes named "victim1" and "victim2"; "killself"
// deletes its own box.
struct Rec {
  // Has to stay the first member: object_alloc returns the block as a Rec while the kernel
  // addresses the same block as a t_object.
  t_object ob;
  // Set in recNewIn from the first creation argument, or "?" when that is missing or not a symbol.
  // heard picks its side effect by this text.
  t_symbol *id;
};

// One line per message received, in order of delivery. Tests clear it between messages, and
// TearDown clears it for the next test.
std::vector<std::string> g_log;
// Borrowed from the patcher that holds the box, so TearDown nulls it as the patchers go. While it
// is null, the "back" receivers send nothing.
t_object *g_universal = nullptr;
// Filled by registerRecClass through its place argument. The creation lambdas read it when a box
// is made, since a lambda without captures can't carry the class itself.
t_class *g_rec = nullptr;
t_class *g_other = nullptr;

std::string atomText(const t_atom &a) {
  switch (atom_gettype(&a)) {
    case atomtype_long: return std::to_string(atom_getlong(&a));
    case atomtype_float: {
      char t[64];
      // %g drops trailing zeros: 3.5 gives "3.5", but 2.0 gives "2", the same text as the long 2.
      // For a single number the selector in the log line still tells the two apart; inside a list
      // nothing does.
      snprintf(t, sizeof t, "%g", atom_getfloat(&a));
      return t;
    }
    case atomtype_sym: return atom_getsym(&a)->s_name;
    default: return "?";
  }
}

t_symbol *attrAttr(t_object *x, const char *attr, const char *name) {
  long n = 0;
  t_atom *a = nullptr;
  object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &n, &a);
  // Taken before the atoms are freed. The symbol stays valid because it lives in the symbol table,
  // not in the array.
  t_symbol *s = n > 0 ? atom_getsym(a) : nullptr;
  sysmem_freeptr(a);
  return s;
}

// Searches one level of boxes and doesn't enter subpatchers. That is enough for "killself", which
// passes the patcher its own object sits in. Null when no box holds obj.
t_object *boxOf(t_object *patcher, t_object *obj) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    if (jbox_get_object(b) == obj) return b;
  return nullptr;
}

// Comparing pointers works because gensym returns the same symbol for equal text. box() makes the
// varname equal to the id, so tests look boxes up by id; the first match wins, and null means
// none.
t_object *named(t_object *patcher, const char *varname) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    if (jbox_get_varname(b) == gensym(varname)) return b;
  return nullptr;
}

// The typed handlers end here. The line is logged before any side effect, so a receiver that
// deletes boxes, even its own, still shows up in the log.
void heard(Rec *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = std::string(x->id->s_name) + " " + s->s_name;
  for (long i = 0; i < argc; ++i) line += " " + atomText(argv[i]);
  g_log.push_back(line);
  // The id is copied and the patcher fetched while x is surely alive. Once "killself" has deleted
  // its box, x must not be read again.
  const std::string id = x->id->s_name;
  t_object *patcher = object_patcher(&x->ob);
  // rfind with position 0 matches a prefix, so "back1" and "back2" both qualify. The send happens
  // inside the delivery that called this receiver, which makes it a nested message to the
  // universal box.
  if (id.rfind("back", 0) == 0 && g_universal) {
    t_atom a;
    atom_setsym(&a, gensym("bang"));
    typedmess(g_universal, gensym("anything"), 1, &a);
  } else if (id == "killnext" && patcher) {
    for (const char *victim : {"victim1", "victim2"})
      if (t_object *b = named(patcher, victim)) jpatcher_deleteobj(patcher, b);
  } else if (id == "killself" && patcher) {
    if (t_object *own = boxOf(patcher, &x->ob)) jpatcher_deleteobj(patcher, own);
  }
}

void recAnything(Rec *x, t_symbol *s, long argc, t_atom *argv) { heard(x, s, argc, argv); }
void recBang(Rec *x) { heard(x, gensym("bang"), 0, nullptr); }
// Long and float methods get their argument unpacked, so it is put back into an atom to share
// heard's one line format.
void recInt(Rec *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  heard(x, gensym("int"), 1, &a);
}
void recFloat(Rec *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  heard(x, gensym("float"), 1, &a);
}
// The incoming selector is dropped and "list" logged instead, so the line doesn't depend on the
// selector the atoms arrived under.
void recList(Rec *x, t_symbol *, long argc, t_atom *argv) { heard(x, gensym("list"), argc, argv); }

// The class is a parameter so that both recording classes share this constructor. The type of argv
// is read after argc has shown that there is an atom.
void *recNewIn(t_class *c, long argc, t_atom *argv) {
  auto *x = static_cast<Rec *>(object_alloc(c));
  if (!x) return nullptr;
  x->id = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : gensym("?");
  return x;
}

// Registers one recording class. It has no free method because a Rec owns nothing beyond its own
// memory. *place must be filled before a document with such a box is loaded, as the make function
// reads it.
void registerRecClass(const char *name, method make, t_class **place) {
  t_class *c = class_new(name, make, nullptr, sizeof(Rec), nullptr, atomtype_gimme, 0);
  class_addmethod(c, fn(recAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, fn(recBang), "bang", 0);
  class_addmethod(c, fn(recInt), "int", atomtype_long, 0);
  class_addmethod(c, fn(recFloat), "float", atomtype_float, 0);
  class_addmethod(c, fn(recList), "list", atomtype_gimme, 0);
  class_register(gensym("box"), c);
  *place = c;
}

// Nothing is escaped, so text and id must not contain quotes or backslashes. extra is pasted in
// raw after the varname and needs its own leading comma, as in
// ,"saved_object_attributes":{"descend":1}.
std::string box(const std::string &text, const std::string &id, const std::string &extra = "") {
  return R"({"box":{"zelclass":"newobj","text":")" + text + R"(","id":")" + id + R"(","varname":")" + id + "\"" +
         extra + "}}";
}

std::string doc(const std::vector<std::string> &boxes) {
  std::string all;
  for (const std::string &b : boxes) all += (all.empty() ? "" : ",") + b;
  return R"({"patcher":{"boxes":[)" + all + "]}}";
}

// doc gives {"patcher":{"boxes":[...]}}. Cutting the 11 characters of {"patcher": and the last
// brace leaves {"boxes":[...]}, which becomes the "patcher" value of a "p <id>" box.
std::string sub(const std::string &id, const std::vector<std::string> &boxes) {
  std::string inner = doc(boxes);
  inner = inner.substr(std::string(R"({"patcher":)").size());
  inner.pop_back();
  return box("p " + id, id, R"(,"patcher":)" + inner);
}

t_atom sym(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}
t_atom num(long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
t_atom flo(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}

// The kernel, the recording classes and the bundle are set up for the suite and stay; patchers
// belong to a test and are freed after it.
class Universal : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    zel::test::startKernelInScratchHome(0x21, [] {
      zel_patcher_early_init();
      zel_patcher_init();
      zel_patcher_internals_init();
    });
    // Keeps a repeated suite set-up in one process from registering the classes again. g_rec
    // answers for both, as they are registered together.
    if (!g_rec) {
      // The unary plus turns the lambda into a plain function pointer, the form fn's cast needs.
      registerRecClass("rectest", fn(+[](t_symbol *, long argc, t_atom *argv) { return recNewIn(g_rec, argc, argv); }),
                       &g_rec);
      registerRecClass("otherrec",
                       fn(+[](t_symbol *, long argc, t_atom *argv) { return recNewIn(g_other, argc, argv); }), &g_other);
    }
    if (!class_findbyname(gensym("box"), gensym("universal"))) {
      short path = 0;
      char name[MAX_FILENAME_CHARS];
      ASSERT_EQ(path_frompathname(ZEL_EXTENSIONS_DIR "/universal.zlo", &path, name), 0);
      ASSERT_EQ(external_bundleload(name, "universal", path), 0);
    }
  }
  void TearDown() override {
    g_universal = nullptr;
    // Freed before the log is cleared, so a line logged while patchers go away can't reach the
    // next test. owned_ itself needs no clearing, since gtest makes a new fixture object for each
    // test.
    for (t_object *p : owned_) object_free(p);
    gensym("#P")->s_thing = nullptr;
    g_log.clear();
  }
  t_object *load(const std::string &json) {
    // Cleared before loading so the document doesn't load under a patcher left in "#P", and again
    // afterwards so that later boxes don't pick this one up.
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (p) owned_.push_back(p);
    return p;
  }
  // The patcher with a universal box "u" (made with args), two rectest
  // boxes, an otherrec and a subpatcher holding one more rectest.
  t_object *standard(const std::string &args = "") {
    // args is appended to the box text and needs its own leading space: " 1" gives "universal 1",
    // which the "with descend" case relies on.
    t_object *p = load(doc({box("universal" + args, "u"), box("rectest r1", "r1"), box("rectest r2", "r2"),
                            box("otherrec o1", "o1"), sub("s", {box("rectest r3", "r3")})}));
    if (p) g_universal = jbox_get_object(named(p, "u"));
    return p;
  }
  // Tests that don't fix the order of the walk sort both sides. Duplicates survive sorting, so a
  // box reached twice still fails the comparison.
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<t_object *> owned_;
};

TEST_F(Universal, EachMessageReachesTheObjectsItNames) {
  struct Case {
    const char *what;
    bool descend;
    t_symbol *selector;
    std::vector<t_atom> atoms;
    std::vector<std::string> received;
  };
  // A lone number is expected as int or float, several atoms led by a number as a list, and a
  // leading symbol as the selector with the rest as its arguments. Forms too short to name both a
  // class and a message expect an empty log.
  const Case cases[] = {
      {"class name and 1", false, gensym("rectest"), {num(1)}, {"r1 int 1", "r2 int 1"}},
      {"with descend", true, gensym("rectest"), {num(1)}, {"r1 int 1", "r2 int 1", "r3 int 1"}},
      {"send", false, gensym("send"), {sym("rectest"), num(1)}, {"r1 int 1", "r2 int 1"}},
      {"a float", false, gensym("otherrec"), {flo(3.5)}, {"o1 float 3.5"}},
      {"two numbers", false, gensym("otherrec"), {num(1), num(2)}, {"o1 list 1 2"}},
      {"a float first", false, gensym("otherrec"), {flo(1.5), num(2)}, {"o1 list 1.5 2"}},
      {"a symbol first", false, gensym("rectest"), {sym("set"), num(4)}, {"r1 set 4", "r2 set 4"}},
      {"no atoms", false, gensym("rectest"), {}, {}},
      {"send with one atom", false, gensym("send"), {sym("rectest")}, {}},
      {"send with a number first", false, gensym("send"), {num(3), num(1)}, {}},
      {"a class nobody has", true, gensym("nosuchclass"), {num(1)}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Patchers of earlier cases stay alive until TearDown. A universal box that reached beyond its
    // own patcher would therefore add extra lines here.
    t_object *p = standard(c.descend ? " 1" : "");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(g_universal, nullptr);
    g_log.clear();
    // Copied because the table is const and typedmess is handed a writable pointer.
    std::vector<t_atom> atoms = c.atoms;
    typedmess(g_universal, c.selector, (short)atoms.size(), atoms.data());
    EXPECT_EQ(sorted(g_log), sorted(c.received));
  }
}

TEST_F(Universal, AnythingReachesEveryObjectButItselfAndIgnoresWhatComesBack) {
  t_object *p = load(doc({box("universal 1", "u"), box("rectest back1", "b1"), box("otherrec o1", "o1"),
                          sub("s", {box("rectest back2", "b2")})}));
  ASSERT_NE(p, nullptr);
  // Set by hand because standard() didn't build this patcher. Without it the "back" receivers
  // would stay silent and the test would prove nothing.
  g_universal = jbox_get_object(named(p, "u"));
  t_atom a = sym("bang");
  typedmess(g_universal, gensym("anything"), 1, &a);
  // Each receiver sent "anything bang" back while the box delivered: ignored.
  EXPECT_EQ(sorted(g_log), sorted({"back1 bang", "o1 bang", "back2 bang"}));
  // And the box delivers again once it is done.
  g_log.clear();
  // o1 sends nothing back, so this message shows plain delivery working after the nested ones.
  a = num(7);
  typedmess(g_universal, gensym("otherrec"), 1, &a);
  EXPECT_EQ(g_log, std::vector<std::string>{"o1 int 7"});
}

TEST_F(Universal, PlainMessagesToTheBoxDoNothing) {
  t_object *p = standard();
  ASSERT_NE(p, nullptr);
  t_atom one = num(1), half = flo(0.5);
  t_atom two[2] = {num(1), num(2)};
  object_method_typed(g_universal, gensym("bang"), 0, nullptr, nullptr);
  object_method_typed(g_universal, gensym("int"), 1, &one, nullptr);
  object_method_typed(g_universal, gensym("float"), 1, &half, nullptr);
  object_method_typed(g_universal, gensym("list"), 2, two, nullptr);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Universal, DescendIsAnAttributeKeptWithThePatcher) {
  t_object *p = standard();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_attr_getlong(g_universal, gensym("descend")), 0);
  // The box was made without an argument, so r3 in the subpatcher can hear the next message only
  // if the change takes effect on the live box.
  object_attr_setlong(g_universal, gensym("descend"), 1);
  t_atom one = num(1);
  typedmess(g_universal, gensym("rectest"), 1, &one);
  EXPECT_EQ(sorted(g_log), sorted({"r1 int 1", "r2 int 1", "r3 int 1"}));

  // Saved, and read back on load.
  t_dictionary *saved = dictionary_new();
  t_object *ubox = named(p, "u");
  ASSERT_NE(ubox, nullptr);
  jbox_appendtodictionary(ubox, saved);
  // Borrowed from saved, so it has to be read before saved is freed.
  t_dictionary *attrs = nullptr;
  ASSERT_EQ(dictionary_getdictionary(saved, gensym("saved_object_attributes"), reinterpret_cast<t_object **>(&attrs)),
            KERR_NONE);
  t_atom_long kept = 0;
  EXPECT_EQ(dictionary_getlong(attrs, gensym("descend"), &kept), KERR_NONE);
  EXPECT_EQ(kept, 1);
  freeobject(reinterpret_cast<t_object *>(saved));

  // The box text has no argument here, so the 1 read below comes from the saved attributes.
  t_object *q = load(doc({box("universal", "u", R"(,"saved_object_attributes":{"descend":1})"),
                          sub("s", {box("rectest r3", "r3")})}));
  ASSERT_NE(q, nullptr);
  t_object *u = jbox_get_object(named(q, "u"));
  EXPECT_EQ(object_attr_getlong(u, gensym("descend")), 1);
}

// Position of the first line that starts with text, or -1.
long indexOf(const std::vector<std::string> &log, const std::string &text) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].rfind(text, 0) == 0) return (long)i;
  return -1;
}

TEST_F(Universal, AReceiverThatFreesBoxesWhileItDeliversIsSafe) {
  // One victim on each side of the killer: whatever order the walk takes,
  // the victim it reaches after the killer is gone by then.
  for (bool inSub : {false, true}) {
    SCOPED_TRACE(inSub ? "in a subpatcher" : "at the top");
    g_log.clear();
    // With the killer between the victims, a walk in either direction meets one victim before it
    // and would meet the other after it. r2 has to be served in both directions, which shows that
    // the walk survives the deletions.
    std::vector<std::string> boxes = {box("rectest victim1", "victim1"), box("rectest killnext", "k"),
                                      box("rectest victim2", "victim2"), box("rectest r2", "r2")};
    t_object *p = inSub ? load(doc({box("universal 1", "u"), sub("s", boxes)}))
                        : load(doc({box("universal 1", "u"), boxes[0], boxes[1], boxes[2], boxes[3]}));
    ASSERT_NE(p, nullptr);
    g_universal = jbox_get_object(named(p, "u"));
    t_atom one = num(1);
    typedmess(g_universal, gensym("rectest"), 1, &one);
    const long killer = indexOf(g_log, "killnext int 1");
    ASSERT_GE(killer, 0);
    EXPECT_GE(indexOf(g_log, "r2 int 1"), 0);
    const long v1 = indexOf(g_log, "victim1"), v2 = indexOf(g_log, "victim2");
    // Each comparison counts as 0 or 1, so a sum of 1 means exactly one victim was heard. The
    // missing one has index -1 and max picks the other: for the log victim1, killnext, r2 that is
    // max(0, -1) = 0, below the killer's 1.
    EXPECT_EQ((v1 >= 0) + (v2 >= 0), 1) << testing::PrintToString(g_log);
    EXPECT_LT(std::max(v1, v2), killer) << "a deleted box was reached";
  }
}

TEST_F(Universal, AReceiverThatFreesItsOwnBoxLeavesTheOthersServed) {
  for (bool inSub : {false, true}) {
    SCOPED_TRACE(inSub ? "in a subpatcher" : "at the top");
    g_log.clear();
    // The self-deleting box has a neighbour on each side, so one of them comes after it whichever
    // way the walk goes.
    std::vector<std::string> boxes = {box("rectest a", "a"), box("rectest killself", "k"), box("rectest b", "b")};
    t_object *p = inSub ? load(doc({box("universal 1", "u"), sub("s", boxes)}))
                        : load(doc({box("universal 1", "u"), boxes[0], boxes[1], boxes[2]}));
    ASSERT_NE(p, nullptr);
    g_universal = jbox_get_object(named(p, "u"));
    t_atom one = num(1);
    typedmess(g_universal, gensym("rectest"), 1, &one);
    EXPECT_EQ(sorted(g_log), sorted({"a int 1", "killself int 1", "b int 1"}));
    // The box is gone, and the next message reaches the others only.
    g_log.clear();
    typedmess(g_universal, gensym("rectest"), 1, &one);
    EXPECT_EQ(sorted(g_log), sorted({"a int 1", "b int 1"}));
  }
}

TEST_F(Universal, EveryWayOfMakingTheBoxBindsItToItsOwnPatcher) {
  // A second patcher, loaded last, stays bound to "#P" in none of them.
  t_object *target = load(doc({box("rectest mine", "mine")}));
  t_object *other = load(doc({box("rectest elsewhere", "elsewhere")}));
  ASSERT_NE(target, nullptr);
  ASSERT_NE(other, nullptr);
  t_atom one = num(1);
  // The received line tells the binding: "mine" belongs to target, "elsewhere" to other. A failed
  // ASSERT leaves just the lambda, so the caller still goes on to its clean-up.
  auto check = [&](t_object *u) {
    ASSERT_NE(u, nullptr);
    g_log.clear();
    typedmess(u, gensym("rectest"), 1, &one);
    EXPECT_EQ(g_log, std::vector<std::string>{"mine int 1"});
  };
  {
    SCOPED_TRACE("typed");
    // "#P" deliberately names the wrong patcher while the box is made; a box that bound itself
    // through it would reach "elsewhere".
    gensym("#P")->s_thing = other;
    t_object *b = zel::test::newObjectFromJson(target, box("universal", "typed"));
    gensym("#P")->s_thing = nullptr;
    check(b ? jbox_get_object(b) : nullptr);
    // Removed so that the next way starts without a universal box in target; the paste step finds
    // its box by class and could mistake a leftover for it.
    if (b) jpatcher_deleteobj(target, b);
  }
  {
    SCOPED_TRACE("scripted");
    gensym("#P")->s_thing = other;
    t_atom msg[5] = {sym("newdefault"), sym("scripted"), num(10), num(10), sym("universal")};
    object_method_typed(target, gensym("script"), 5, msg, nullptr);
    gensym("#P")->s_thing = nullptr;
    t_object *b = named(target, "scripted");
    check(b ? jbox_get_object(b) : nullptr);
    if (b) jpatcher_deleteobj(target, b);
  }
  {
    SCOPED_TRACE("pasted");
    // Loaded before "#P" is set, because load() clears "#P".
    t_object *source = load(doc({box("universal", "pasted")}));
    ASSERT_NE(source, nullptr);
    gensym("#P")->s_thing = other;
    object_method(target, gensym("pastefrompatcher"), source);
    gensym("#P")->s_thing = nullptr;
    t_object *b = nullptr;
    for (t_object *it = jpatcher_get_firstobject(target); it; it = jbox_get_nextobject(it))
      if (object_classname(jbox_get_object(it)) == gensym("universal")) b = it;
    check(b ? jbox_get_object(b) : nullptr);
    if (b) jpatcher_deleteobj(target, b);
  }
}

TEST_F(Universal, TheInletIsDescribed) {
  t_object *p = standard();
  ASSERT_NE(p, nullptr);
  char text[512] = "";
  object_method(g_universal, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "Class Name and Message");
  // Emptied so that text left by the first call can't be taken for an answer to the second, which
  // is expected to write nothing.
  text[0] = 0;
  object_method(g_universal, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(attrAttr(g_universal, "descend", "style"), gensym("onoff"));
  EXPECT_EQ(attrAttr(g_universal, "descend", "label"), gensym("Descend into Subpatchers"));
}

}  // namespace
