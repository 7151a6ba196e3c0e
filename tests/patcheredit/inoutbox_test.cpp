// The inlet and outlet boxes: their numbers on the containing box, what
// they save and hint, the older text form, messages through them, and what
// deleting one does to the parent's cords and its undo.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "patcheredit/jbox_assist.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jinlet.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/binbuf.h"
#include "zel/dictionary.h"
#include "zel/dictobj.h"
#include "zel/jpatcher_document.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/outlet.h"

namespace zel::test {
namespace {

// An object that writes down the numbers it hears and has one outlet.
struct Heard {
  // This must stay the first member: the object system handles the struct by a t_object pointer,
  // and the tests cast that pointer back to Heard.
  t_object ob;
  // The tests send numbers straight into this outlet, so an instance can act as the sender as well
  // as the listener.
  void *out;
};

// All instances share one log, so it tells what was heard and in which order but not by whom.
// Tests therefore join only the listener they mean to check.
std::vector<long> &heard() {
  static std::vector<long> log;
  return log;
}

// The static initialiser registers the class on the first call only, so the fixture can call this
// before every test.
t_class *heardClass() {
  static t_class *c = [] {
    t_class *k = class_new("zqheard", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<Heard *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("zqheard"))));
                             x->out = intout(x);
                             return x;
                           }),
                           nullptr, sizeof(Heard), nullptr, 0);
    // The handler ignores its instance and writes to the shared log, which can be read as soon as
    // the sending call returns.
    class_addmethod(k, zel::asMethod(+[](Heard *, t_atom_long v) { heard().push_back((long)v); }), "int",
                    atomtype_long, 0);
    // The namespace and name must match the lookup in the constructor above. That constructor is a
    // captureless lambda and cannot hold k, so it finds the class by name, which works once this
    // line has run.
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Only x varies, since the numbering of these boxes depends on their horizontal place. extra is
// spliced in after a finished value, so it has to begin with a comma, as in R"(,"comment":"level
// in")".
std::string ioBox(const char *cls, const char *id, double x, const std::string &extra = "") {
  return std::string(R"({"box":{"zelclass":")") + cls + R"(","id":")" + id + R"(","patching_rect":[)" +
         std::to_string(x) + ",0,30,30]" + extra + "}}";
}

class InOutBoxes : public EditTest {
 protected:
  // The classes must exist before a document that names them is loaded. The log is static and
  // outlives each test, so it is emptied here as well.
  void SetUp() override {
    EditTest::SetUp();
    jinlet_initclass();
    joutlet_initclass();
    heardClass();
    heard().clear();
  }
  // A parent patcher with one subpatcher box "holder" holding the boxes.
  t_object *parentWith(const std::vector<std::string> &inner, const std::string &holderExtra = "") {
    std::string joined;
    // A comma goes before each box but the first, so an empty list gives a valid empty "boxes"
    // array.
    for (const std::string &b : inner) joined += (joined.empty() ? "" : ",") + b;
    // The source stands above the holder and the sink below it, with no cords at either level;
    // tests add the ones they need. holderExtra lands after the inner patcher's closing brace,
    // among the holder's own keys, and must start with a comma.
    return make(doc(box("newobj", "p", "holder", R"(,"patching_rect":[100,100,60,20],"patcher":{"boxes":[)" +
                                                          joined + "]}" + holderExtra) +
                    "," + box("newobj", "zqheard", "source", R"(,"patching_rect":[100,20,60,20])") + "," +
                    box("newobj", "zqheard", "sink", R"(,"patching_rect":[100,200,60,20])")));
  }
  // The object inside the holder box is the inner patcher itself.
  static t_object *sub(t_object *parent) { return jbox_get_object(boxOf(parent, "holder")); }
  // The box saves itself into a fresh dictionary, and one number is read back. v starts at -1, so
  // a key that was not saved differs from a saved 0, which is a real index for a top-level box.
  static long saved(t_object *box, const char *key) {
    t_dictionary *d = dictionary_new();
    object_method(box, gensym("jsave"), d);
    t_atom_long v = -1;
    dictionary_getlong(d, gensym(key), &v);
    freeobject(reinterpret_cast<t_object *>(d));
    return (long)v;
  }
  static void *io(t_object *box, const char *kind) { return object_attr_getobj(box, gensym(kind)); }
  // The box inlet (outlet) number that holds io.
  static long boxNumber(t_object *box, void *which, bool outlet) {
    // The result counts from 0, as jpatcher_connectobj expects, and is -1 when the box does not
    // hold it. jbox_getinletindex counts from 1 instead: the leftmost inlet is 0 here and 1 there.
    const long n = outlet ? jbox_numoutlets(box) : jbox_numinlets(box);
    for (long i = 0; i < n; ++i)
      if ((outlet ? jbox_getoutlet(box, i) : jbox_getinlet(box, i)) == which) return i;
    return -1;
  }
  static std::string hint(t_object *box) {
    // The buffer is zeroed and one larger than the hint's room, so the string made from it is
    // terminated even if the box writes nothing.
    char text[ASSIST_STRING_MAX + 1] = {0};
    object_method(box, gensym("assist"), nullptr, (void *)1, (void *)0, text);
    return text;
  }
};

TEST_F(InOutBoxes, NumbersFollowTheContainingBoxAndAreSaved) {
  t_object *top = make(doc(ioBox("inlet", "in", 10) + "," + ioBox("outlet", "out", 60)));
  t_object *parent = parentWith({ioBox("inlet", "in2", 80), ioBox("inlet", "in1", 10), ioBox("outlet", "o1", 40)});
  ASSERT_TRUE(top && parent);
  // "in2" comes first in the document but stands at x = 80, right of "in1" at 10, so the numbers
  // can only come from position. Inlets and outlets are counted apart, which is why "o1" is 1 too,
  // and 0 stands for a patcher without a containing box.
  const struct {
    const char *what;
    t_object *patcher;
    const char *id;
    long index;
  } rows[] = {
      {"top-level inlet", top, "in", 0},
      {"top-level outlet", top, "out", 0},
      {"leftmost inlet of a subpatcher", sub(parent), "in1", 1},
      {"the next inlet", sub(parent), "in2", 2},
      {"the subpatcher's outlet", sub(parent), "o1", 1},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    t_object *b = boxOf(r.patcher, r.id);
    ASSERT_NE(b, nullptr);
    // object_method returns its result as a pointer, so the index is cast through an integer of
    // pointer size.
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getindex")), r.index);
    EXPECT_EQ(saved(b, "index"), r.index);
  }
  // The containing box shows them: two inlets and one outlet of its own.
  t_object *holder = boxOf(parent, "holder");
  // The number is now asked from the other side: the holder must place each inner box's inlet or
  // outlet where the box says it is.
  EXPECT_EQ(jbox_getinletindex(holder, io(boxOf(sub(parent), "in1"), "inlet")), 1);
  EXPECT_EQ(jbox_getoutletindex(holder, io(boxOf(sub(parent), "o1"), "outlet")), 1);
}

TEST_F(InOutBoxes, MessagesPassThroughTheContainingBoxBothWays) {
  t_object *parent = parentWith({ioBox("inlet", "in", 10), ioBox("outlet", "out", 10),
                                 box("newobj", "zqheard", "inside", R"(,"patching_rect":[10,100,60,20])")});
  ASSERT_NE(parent, nullptr);
  t_object *holder = boxOf(parent, "holder"), *s = sub(parent);
  t_object *in = boxOf(s, "in"), *out = boxOf(s, "out"), *inside = boxOf(s, "inside");
  // parent source -> holder's inlet -> inlet box -> inside
  const long holderIn = boxNumber(holder, io(in, "inlet"), false);
  ASSERT_GE(holderIn, 0);
  ASSERT_EQ(jpatcher_connectobj(parent, boxOf(parent, "source"), 0, holder, holderIn, 0, 0, 0), 0);
  ASSERT_EQ(jpatcher_connectobj(s, in, 0, inside, 0, 0, 0, 0), 0);
  // At this point the listener inside is the only one the number can reach, because nothing leads
  // to the sink yet. A single 7 in the log proves the way in.
  outlet_int(reinterpret_cast<Heard *>(jbox_get_object(boxOf(parent, "source")))->out, 7);
  EXPECT_EQ(heard(), std::vector<long>{7});
  // inside -> outlet box -> holder's outlet -> parent sink
  heard().clear();
  const long holderOut = boxNumber(holder, io(out, "outlet"), true);
  ASSERT_GE(holderOut, 0);
  ASSERT_EQ(jpatcher_connectobj(s, inside, 0, out, 0, 0, 0, 0), 0);
  ASSERT_EQ(jpatcher_connectobj(parent, holder, holderOut, boxOf(parent, "sink"), 0, 0, 0, 0), 0);
  // The 9 leaves the inner listener by its own outlet, so that listener does not log it. The
  // single entry must come from the sink in the parent.
  outlet_int(reinterpret_cast<Heard *>(jbox_get_object(inside))->out, 9);
  EXPECT_EQ(heard(), std::vector<long>{9});
}

// A saved cord names the containing box's inlets from 0, and inlet 0 is the
// leftmost inlet box's: the patcher itself is no inlet of its box.
TEST_F(InOutBoxes, SavedCordsReachTheInletBoxesCountedFromTheLeft) {
  const struct {
    const char *what;
    int inlet;  // of the containing box, as the document names it
    std::vector<long> heard;
  } rows[] = {
      {"inlet 0 is the left inlet box, joined to the listener", 0, {7}},
      {"inlet 1 is the right inlet box, joined to nothing", 1, {}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    heard().clear();
    // parentWith puts no cords in its documents, so this one is written out by hand. Cords stand
    // at both levels, left to inside within the holder and source to holder outside, so it is
    // loading that has to match the saved inlet number to an inlet box.
    const std::string inner = ioBox("inlet", "left", 10) + "," + ioBox("inlet", "right", 60) + "," +
                              box("newobj", "zqheard", "inside", R"(,"patching_rect":[10,100,60,20])");
    const std::string json =
        R"({"patcher":{"boxes":[)" +
        box("newobj", "p", "holder",
            R"(,"patching_rect":[100,100,60,20],"patcher":{"boxes":[)" + inner +
                R"(],"lines":[{"patchline":{"source":["left",0],"destination":["inside",0]}}]})") +
        "," + box("newobj", "zqheard", "source", R"(,"patching_rect":[100,20,60,20])") +
        R"(],"lines":[{"patchline":{"source":["source",0],"destination":["holder",)" + std::to_string(r.inlet) +
        "]}}]}}";
    t_object *parent = make(json);
    ASSERT_NE(parent, nullptr);
    t_object *holder = boxOf(parent, "holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(jbox_numinlets(holder), 2) << "one inlet per inlet box";
    // Slot 0 being the left box's own inlet shows that no extra inlet for the patcher comes before
    // it.
    EXPECT_EQ(jbox_getinlet(holder, 0), io(boxOf(sub(parent), "left"), "inlet"));
    EXPECT_EQ(jbox_getinlet(holder, 1), io(boxOf(sub(parent), "right"), "inlet"));
    // With the cord on inlet 0 the 7 passes the left box and is logged. On inlet 1 it ends at the
    // right box, which has no cord, and the log stays empty.
    outlet_int(reinterpret_cast<Heard *>(jbox_get_object(boxOf(parent, "source")))->out, 7);
    EXPECT_EQ(heard(), r.heard);
  }
}

TEST_F(InOutBoxes, DeletingAnInletBoxTakesTheParentsCordsAndUndoBringsThemBack) {
  t_object *parent = parentWith({ioBox("inlet", "left", 10), ioBox("inlet", "right", 60)});
  ASSERT_NE(parent, nullptr);
  t_object *holder = boxOf(parent, "holder"), *s = sub(parent);
  t_object *source = boxOf(parent, "source");
  // Made left first, the boxes still number from the left.
  EXPECT_EQ(jbox_getinletindex(holder, io(boxOf(s, "left"), "inlet")), 1);
  EXPECT_EQ(jbox_getinletindex(holder, io(boxOf(s, "right"), "inlet")), 2);
  // The cord is made on the right inlet, which is the one about to go. The number is 0-based here,
  // so it is 1 while the index above is 2.
  const long rightIn = boxNumber(holder, io(boxOf(s, "right"), "inlet"), false);
  ASSERT_EQ(jpatcher_connectobj(parent, source, 0, holder, rightIn, 0, 0, 0), 0);
  const long before = jbox_numinlets(holder);

  t_atom a;
  atom_setobj(&a, boxOf(s, "right"));
  // The removal goes through the inner patcher's controller, so its undo step belongs there,
  // although it also takes a cord from the parent.
  ASSERT_EQ(jpatchercontroller_removeobjects(ctl(s), 1, &a), 0);
  EXPECT_EQ(boxOf(s, "right"), nullptr);
  EXPECT_EQ(jbox_numinlets(holder), before - 1) << "the holder's inlets are laid out again";
  EXPECT_EQ(jpatcher_getpatchline(parent, source, 0, holder, rightIn), nullptr);

  jpatchercontroller_undo(ctl(s));
  // The box is looked up again by id, because the pointer kept in the atom belongs to the removed
  // one. The inlet number is worked out again below for the same reason.
  t_object *back = boxOf(s, "right");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(jbox_numinlets(holder), before);
  EXPECT_EQ(jbox_getinletindex(holder, io(back, "inlet")), 2);
  EXPECT_NE(jpatcher_getpatchline(parent, source, 0, holder, boxNumber(holder, io(back, "inlet"), false)), nullptr)
      << "the parent's cord is back";
  EXPECT_EQ(undoCount(parent), 0) << "the parent records nothing of it";
}

TEST_F(InOutBoxes, AContainingBoxThatRefusesGetsNoInletsOrOutlets) {
  t_object *parent = parentWith({});
  ASSERT_NE(parent, nullptr);
  t_object *holder = boxOf(parent, "holder"), *s = sub(parent);
  // The mark must be in place before the boxes are made, which is why the parent starts with an
  // empty holder. Its value is null, so the presence of the key has to be enough.
  object_obex_store(holder, gensym("##noimbedinoutlets##"), nullptr);
  const long ins = jbox_numinlets(holder), outs = jbox_numoutlets(holder);
  for (const std::string &e : {ioBox("inlet", "ni", 10), ioBox("outlet", "no", 50)}) {
    t_dictionary *d = nullptr;
    char err[256] = {0};
    ASSERT_EQ(dictobj_dictionaryfromstring(&d, e.c_str(), 1, err), 0) << err;
    // Refusal does not stop the boxes from being made; they only get no place on the holder. The
    // dictionary stays with the caller, which frees it after each round.
    EXPECT_NE(newobject_fromdictionary(s, d), nullptr);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  ASSERT_NE(boxOf(s, "ni"), nullptr);
  ASSERT_NE(boxOf(s, "no"), nullptr);
  EXPECT_EQ(jbox_numinlets(holder), ins);
  EXPECT_EQ(jbox_numoutlets(holder), outs);
  // The box gets index 0, like one at top level, although it does sit in a subpatcher.
  EXPECT_EQ((long)(t_ptr_int)object_method(boxOf(s, "ni"), gensym("getindex")), 0);
}

TEST_F(InOutBoxes, TheHintIsTheQuotedCommentOrTheKindsOwnText) {
  t_object *p = make(doc(ioBox("inlet", "plain", 10) + "," + ioBox("outlet", "oplain", 50) + "," +
                         ioBox("inlet", "said", 90, R"(,"comment":"level in")") + "," +
                         ioBox("outlet", "long", 130)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(hint(boxOf(p, "plain")), "Outputs Incoming Messages to Patcher");
  EXPECT_EQ(hint(boxOf(p, "oplain")), "Sends Messages Out Patcher's Outlet");
  // The box adds the quotes itself; the saved comment has none. The built-in texts above are given
  // without quotes.
  EXPECT_EQ(hint(boxOf(p, "said")), "\"level in\"");
  EXPECT_EQ(saved(boxOf(p, "said"), "index"), 0);
  // A comment longer than the hint's room is cut, the buffer never passed.
  const std::string longer(800, 'x');
  object_attr_setsym(boxOf(p, "long"), gensym("comment"), gensym(longer.c_str()));
  // The extra 16 bytes filled with '#' act as a guard behind the hint's room, so a write past the
  // end would show.
  char text[ASSIST_STRING_MAX + 16];
  std::memset(text, '#', sizeof text);
  object_method(boxOf(p, "long"), gensym("assist"), nullptr, (void *)1, (void *)0, text);
  // The terminator takes the last place in the room, which leaves ASSIST_STRING_MAX - 1
  // characters. The opening quote is the first of them, and the cut removes the closing one.
  EXPECT_EQ(std::strlen(text), (size_t)ASSIST_STRING_MAX - 1);
  EXPECT_EQ(text[0], '"');
  EXPECT_EQ(text[ASSIST_STRING_MAX], '#') << "nothing written past the room";
}

TEST_F(InOutBoxes, TheOlderTextFormGivesASquareAndTakesItsCommentOnce) {
  t_class *c = class_findbyname(gensym("box"), gensym("inlet"));
  ASSERT_NE(c, nullptr);
  // The handler is taken from the class and called directly, because it fills a dictionary from
  // the old arguments before any box exists.
  method stdargs = class_method(c, gensym("stdargs"));
  ASSERT_NE(stdargs, nullptr);
  t_binbuf *comment = binbuf_new();
  t_atom words[2];
  atom_setsym(words, gensym("bass"));
  atom_setsym(words + 1, gensym("in"));
  binbuf_set(comment, nullptr, 2, words);
  // The older form passes the comment outside the argument list, through the s_thing of a known
  // symbol. Whoever reads it has to clear the slot, or the next inlet would take the same comment.
  gensym("g_inout_binlet")->s_thing = reinterpret_cast<t_object *>(comment);
  t_atom args[3];
  atom_setlong(args, 20);
  atom_setlong(args + 1, 30);
  atom_setlong(args + 2, 15);
  // Both rounds use the same arguments and the slot is filled only before the first, so the second
  // shows what an inlet without a comment gives.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    t_dictionary *d = dictionary_new();
    zel::invoke<long>(stdargs, d, gensym("inlet"), 3L, args);
    long n = 0;
    t_atom *r = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &n, &r), 0);
    ASSERT_EQ(n, 4);
    // The arguments are x, y and one size: 20, 30, 15 become a box at (20, 30) whose width and
    // height are both 15.
    EXPECT_EQ(std::vector<double>({atom_getfloat(r), atom_getfloat(r + 1), atom_getfloat(r + 2), atom_getfloat(r + 3)}),
              std::vector<double>({20, 30, 15, 15}));
    t_symbol *said = nullptr;
    const bool has = dictionary_getsym(d, gensym("comment"), &said) == 0;
    EXPECT_EQ(has, round == 0) << "the comment is used once";
    // The two words of the binbuf arrive as one symbol, joined by a space.
    if (has) EXPECT_STREQ(said->s_name, "bass in");
    freeobject(reinterpret_cast<t_object *>(d));
  }
  EXPECT_EQ(gensym("g_inout_binlet")->s_thing, nullptr);
}

}  // namespace
}  // namespace zel::test
