// Cord types from typed outlets: the paint method chosen when a cord is
// plugged in, the type queries and the channel count.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/core/object_method_internal.h"
#include "tests/patcherview/patchline_testing.h"
#include "zel/jpatcher_lines.h"

namespace zel::test::canvas {
namespace {

// A box with one outlet: "signal" for the classes "cvsig" and "cvsigmc",
// "typedtest_kind" for "cvother". All answer "signal_probechannels" with
// their channel setting; "cvsigmc" also "multichanneloutputs" with 3.
struct TypedBox {
  // Stays first, because the same pointer is used as the TypedBox, as its t_jbox and as the plain
  // object.
  t_jbox box;
  t_atom_long channels;
};

// typedNew copies this value into each box it makes, so a test has to set it before creating the
// box; a later change does not reach boxes that exist.
t_atom_long &channelSetting() {
  static t_atom_long n = 0;
  return n;
}

void *typedNew(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<TypedBox *>(object_alloc(class_findbyname(gensym("box"), s)));
  if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->channels = channelSetting();
  // Comparing five characters lets both "cvsig" and "cvsigmc" match, while "cvother" falls through
  // to the other type.
  outlet_new(x, std::strncmp(s->s_name, "cvsig", 5) == 0 ? "signal" : "typedtest_kind");
  jbox_ready(&x->box.ob);
  return x;
}

// Answers through the result pointer, unlike multichanneloutputs, which returns its count.
void probechannels(TypedBox *x, long, t_atom_long *result) { *result = x->channels; }
t_atom_long multichanneloutputs(TypedBox *, long) { return 3; }

void typedClass(const char *name, bool multichannel) {
  // The unary plus turns the captureless lambda into a plain function pointer, which can then be
  // wrapped as a method.
  t_class *k = class_new(name, zel::asMethod(typedNew), zel::asMethod(+[](TypedBox *x) { jbox_free(&x->box.ob); }),
                         sizeof(TypedBox), nullptr, atomtype_gimme, 0);
  jbox_initclass(k, boxflag_drawfirstin);
  class_addmethod(k, zel::asMethod(probechannels), "signal_probechannels", atomtype_cant, 0);
  if (multichannel) class_addmethod(k, zel::asMethod(multichanneloutputs), "multichanneloutputs", atomtype_cant, 0);
  class_register(gensym("box"), k);
}

class TypedCordTest : public CordTest {
 protected:
  void SetUp() override {
    CordTest::SetUp();
    // SetUp runs for each test, but the static's initialiser runs once per process, so each class
    // is registered a single time.
    static bool made = [] {
      typedClass("cvsig", false);
      typedClass("cvsigmc", true);
      typedClass("cvother", false);
      return true;
    }();
    (void)made;
    p_ = patcher();
    b_ = placeholder(p_, 100, 200);
  }

  // Describes the box as a dictionary {box: {zelclass, patching_rect}} and has the patcher create
  // it from that. The inner dictionary belongs to the outer one once appended, so only the outer
  // is freed.
  t_object *typedBox(const char *cls, double x, double y) {
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("zelclass"), gensym(cls));
    t_atom r[4];
    const double v[4] = {x, y, 40, 20};
    for (int i = 0; i < 4; ++i) atom_setfloat(r + i, v[i]);
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
    t_atom a, rv;
    atom_setobj(&a, outer);
    // Preset to null, so that a call which creates nothing and leaves rv alone makes the function
    // return null.
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(p_, 1, &a, &rv);
    freeobject(reinterpret_cast<t_object *>(outer));
    return static_cast<t_object *>(atom_getobj(&rv));
  }

  t_object *cordFrom(const char *cls, double x) {
    t_object *box = typedBox(cls, x, 20);
    // EXPECT and not ASSERT: a fatal assertion returns without a value and so does not compile in
    // a function that returns a pointer. The null check below then keeps a failed box out of the
    // connect call.
    EXPECT_NE(box, nullptr);
    return box ? jpatcher_doconnectobj(p_, box, 0, b_, 0) : nullptr;
  }

  t_atom_long channels(t_object *cord) {
    return object_attr_getlong(cord, gensym("channels"));
  }
};

// Three cords end in the same inlet of b_ and differ only in their source, so the differences in
// type come from the outlets.
TEST_F(TypedCordTest, OutletTypeChoosesThePaintMethod) {
  t_object *sig = cordFrom("cvsig", 20);
  t_object *other = cordFrom("cvother", 120);
  t_object *plain = connect(p_, placeholder(p_, 220, 20), b_);
  ASSERT_TRUE(sig && other && plain);
  EXPECT_EQ(jpatchline_gettype(sig), gensym("signal"));
  EXPECT_EQ(jpatchline_istype(sig, gensym("signal")), 1);
  EXPECT_EQ(jpatchline_istype(sig, gensym("typedtest_kind")), 0);
  EXPECT_EQ(jpatchline_issignaltype(sig), 1);
  EXPECT_EQ(jpatchline_gettype(other), gensym("typedtest_kind"));
  EXPECT_EQ(jpatchline_issignaltype(other), 0);
  EXPECT_EQ(zel::patcher::cordPaintFnOf(other), nullptr);  // a type without method
  EXPECT_EQ(jpatchline_gettype(plain), nullptr);
  EXPECT_EQ(zel::patcher::cordPaintFnOf(plain), nullptr);
}

TEST_F(TypedCordTest, ChannelsComeFromTheOwnersMethods) {
  struct Case {
    const char *cls;
    t_atom_long setting, expected;
  };
  const Case cases[] = {
      {"cvsig", 4, 4},    // the owner's own answer
      {"cvsigmc", 0, 3},  // no answer: its multichannel outputs
      {"cvsig", 0, 1},    // no answer and no outputs: 1
  };
  double x = 20;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.setting));
    // Must come before cordFrom, since the box takes its setting while it is being created.
    channelSetting() = c.setting;
    // x grows before it is used, so the boxes start at 80, 140 and 200 and, being 40 wide, do not
    // overlap.
    t_object *cord = cordFrom(c.cls, x += 60);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(channels(cord), c.expected);
  }
  // The setting is static and outlives the test, so it goes back to its starting value for the
  // tests that follow.
  channelSetting() = 0;
  // A cord whose outlet has no such method keeps the preset 1.
  t_object *plain = connect(p_, placeholder(p_, 400, 20), b_);
  EXPECT_EQ(channels(plain), 1);
}

}  // namespace
}  // namespace zel::test::canvas
