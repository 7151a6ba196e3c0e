// The named helpers of "script" that thispatcher shares: sending a script's
// message, checking argument types, forcing a name, finding the n-th box of
// a class and moving one rectangle of a box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zel/class_registration.h"
#include "zel/jpatcher_script.h"
#include "tests/patcher/jbox_testing.h"

namespace {

using zel::test::BoxTest;

// "sendprobe": remembers the last message it got as "<selector> <atoms>".
struct SendProbe {
  // The header must come first, because the object system treats a pointer to the record as a
  // t_object. The record has no field for the message, which goes to g_lastMessage and is
  // therefore shared by all probes.
  t_object ob;
};
// Shared by the tests of this program, so a test clears it before each send. An empty string
// afterwards then means that no handler ran.
std::string g_lastMessage;

// The text keeps the atom type visible: a long 5 gives "5", while a float 2.5 gives "f2.500000",
// since std::to_string prints six decimals. Atoms of another type add nothing.
void recordMessage(t_symbol *s, long argc, t_atom *argv) {
  g_lastMessage = s->s_name;
  for (long i = 0; i < argc; ++i) {
    if (argv[i].a_type == atomtype_long)
      g_lastMessage += " " + std::to_string((long)atom_getlong(argv + i));
    else if (argv[i].a_type == atomtype_float)
      g_lastMessage += " f" + std::to_string(atom_getfloat(argv + i));
    else if (argv[i].a_type == atomtype_sym)
      g_lastMessage += std::string(" ") + atom_getsym(argv + i)->s_name;
  }
}

// The static local registers the class on the first call, and later calls return the same pointer.
// The constructor finds the class by name because it captures nothing and runs after
// class_register.
t_class *sendProbeClass() {
  static t_class *c = [] {
    t_class *k = class_new("sendprobe", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("nobox"), gensym("sendprobe")));
                           }),
                           nullptr, sizeof(SendProbe), nullptr, 0);
    // The int and float methods get a bare value, so they wrap it in one atom and supply the
    // selector themselves. That gives them the same log format as the two methods below.
    class_addmethod(k, zel::asMethod(+[](SendProbe *, t_atom_long v) {
                      t_atom a;
                      atom_setlong(&a, v);
                      recordMessage(gensym("int"), 1, &a);
                    }),
                    "int", atomtype_long, 0);
    class_addmethod(k, zel::asMethod(+[](SendProbe *, double v) {
                      t_atom a;
                      atom_setfloat(&a, v);
                      recordMessage(gensym("float"), 1, &a);
                    }),
                    "float", atomtype_float, 0);
    // Here the selector is logged as it arrived, so the test sees which word was really sent.
    class_addmethod(k, zel::asMethod(+[](SendProbe *, t_symbol *s, long argc, t_atom *argv) {
                      recordMessage(s, argc, argv);
                    }),
                    "list", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](SendProbe *, t_symbol *s, long argc, t_atom *argv) {
                      recordMessage(s, argc, argv);
                    }),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_atom S(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}
t_atom L(long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
t_atom F(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}

t_symbol *testBoxClassName(t_atom_ulong flags) { return zel::test::testBoxClass(flags)->name; }

class ScriptFunctions : public BoxTest {
 protected:
  // The base set-up runs first, and the class must be registered before a test asks object_new for
  // it.
  void SetUp() override {
    BoxTest::SetUp();
    sendProbeClass();
  }
};

TEST_F(ScriptFunctions, SendmessageChoosesTheSelectorByTheFirstAtom) {
  t_object *probe = static_cast<t_object *>(object_new(gensym("nobox"), gensym("sendprobe")));
  ASSERT_NE(probe, nullptr);
  struct Case {
    std::vector<t_atom> atoms;
    std::string heard;
  };
  const std::vector<Case> cases = {
      {{L(5)}, "int 5"},
      {{L(5), L(6)}, "list 5 6"},
      {{F(2.5)}, "float f2.500000"},
      {{F(2.5), L(1)}, "list f2.500000 1"},
      {{S("foo"), L(1), L(2)}, "foo 1 2"},
      {{}, ""},
  };
  // Each case is copied because the vector is const, while the call takes a pointer to mutable
  // atoms. The empty case passes a count of 0.
  for (Case c : cases) {
    g_lastMessage.clear();
    jpatcher_sendmessage(probe, (long)c.atoms.size(), c.atoms.data());
    EXPECT_EQ(g_lastMessage, c.heard);
  }
  // A first atom that is an object sends nothing.
  t_atom o;
  atom_setobj(&o, probe);
  g_lastMessage.clear();
  jpatcher_sendmessage(probe, 1, &o);
  EXPECT_EQ(g_lastMessage, "");
  freeobject(probe);
}

// Two atoms, a long and a symbol, are held against different type lists. A wrong second type or
// one atom too few gives 0, but an atom beyond the expected count is accepted.
TEST_F(ScriptFunctions, ValidateArgsChecksCountAndTypesInOrder) {
  t_atom args[2] = {L(3), S("foo")};
  EXPECT_EQ(jpatcher_script_validate_args(2, args, 2, atomtype_long, atomtype_sym), 1);
  EXPECT_EQ(jpatcher_script_validate_args(2, args, 2, atomtype_long, atomtype_long), 0);
  EXPECT_EQ(jpatcher_script_validate_args(1, args, 2, atomtype_long, atomtype_sym), 0);
  EXPECT_EQ(jpatcher_script_validate_args(2, args, 1, atomtype_long), 1);
  EXPECT_EQ(jpatcher_script_validate_args(0, nullptr, 0), 1);
  // A negative expected count accepts the atoms without any type being listed.
  EXPECT_EQ(jpatcher_script_validate_args(1, args, -1), 1);
}

TEST_F(ScriptFunctions, ForceboxnameTakesTheNameFromTheBoxThatHadIt) {
  t_object *p = empty();
  t_object *a = box(p, 0, R"("varname":"foo")");
  t_object *b = box(p, 0);
  // Confirms that the first box really holds the name, as otherwise the takeover below would prove
  // nothing.
  ASSERT_EQ(jpatcher_getnamedbox(p, gensym("foo")), a);
  jpatcher_forceboxname(p, b, gensym("foo"));
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("foo")), b);
  EXPECT_EQ(object_attr_getsym(b, gensym("varname")), gensym("foo"));
  // The former holder ends with the empty symbol as its name, not with a null pointer.
  EXPECT_EQ(object_attr_getsym(a, gensym("varname")), gensym(""));
}

// The box made with flags 4 is there to be passed over. The index counts matches within the class,
// so it differs from the position in the box list.
TEST_F(ScriptFunctions, NthintoboxCountsBoxesOfTheClassFromOne) {
  t_object *p = empty();
  box(p, 0);
  box(p, 4);
  box(p, 0);
  t_symbol *cls = testBoxClassName(0);
  // The two of that class in box-list order.
  std::vector<t_object *> ofClass;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
    if (object_classname(jbox_get_object(b)) == cls) ofClass.push_back(b);
  ASSERT_EQ(ofClass.size(), 2u);
  t_object *first = ofClass[0], *second = ofClass[1];
  // The question is a class name followed by a number that starts at 1. With two matches, 1 and 2
  // find a box, while 0 and 3 give null.
  t_atom ask[2] = {S(cls->s_name), L(2)};
  EXPECT_EQ(jpatcher_nthintobox(p, nullptr, ask), second);
  ask[1] = L(1);
  EXPECT_EQ(jpatcher_nthintobox(p, nullptr, ask), first);
  ask[1] = L(3);
  EXPECT_EQ(jpatcher_nthintobox(p, nullptr, ask), nullptr);
  ask[1] = L(0);
  EXPECT_EQ(jpatcher_nthintobox(p, nullptr, ask), nullptr);
}

TEST_F(ScriptFunctions, MoveboxMovesOnlyTheNamedRectangle) {
  t_object *p = empty();
  t_object *b = box(p, 0, R"("patching_rect":[10,20,30,40])");
  object_attr_setlong(b, gensym("presentation"), 1);
  // This rectangle differs from the patching one, so moving the wrong rectangle would show.
  const t_rect shown{1, 2, 30, 40};
  ASSERT_EQ(jbox_set_rect_for_sym(b, gensym("presentation_rect"), &shown), KERR_NONE);
  // The last two arguments are distances, not a position: 1 + 5 = 6 and 2 - 2 = 0, with the size
  // left at 30 by 40.
  jpatcher_movebox(p, b, gensym("presentation_rect"), 5, -2);
  EXPECT_EQ(rect(b, "presentation_rect"), (std::vector<double>{6, 0, 30, 40}));
  EXPECT_EQ(rect(b, "patching_rect"), (std::vector<double>{10, 20, 30, 40}));
  jpatcher_movebox(p, b, gensym("patching_rect"), 1, 1);
  EXPECT_EQ(rect(b, "patching_rect"), (std::vector<double>{11, 21, 30, 40}));
}

}  // namespace
