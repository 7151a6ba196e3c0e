/*
 * Checks what a single attribute does: converting values by type, storing them in itself, in an
 * owner's field or per thread, filtering, formatting, cloning and handing calls to a method
 * object. Values mostly travel through attrSet and attrGet, which take the owner as an optional
 * last argument; offset attributes need it to find the field. Tests that care about an error code
 * fetch the accessor with accessorOf and invoke it, because the "set" message hides the code. The
 * callbacks record what they saw in globals, which tests clear or reset before counting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/attr_testing.h"

namespace {

using namespace zel::test;

using Attr = AttrTest;

// Frees its object at the end of the scope, so a failed ASSERT that leaves the test early still
// releases it. Null is allowed and ignored. Copying is disabled because two owners would free the
// same object twice.
struct Owned {
  explicit Owned(t_object *x) : x(x) {}
  ~Owned() {
    if (x) freeobject(x);
  }
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  t_object *x;
};

// ---- value types

struct TypeCase {
  const char *type;
  t_atom in;
  const char *expected;  // text of what reads back
  short expectedType;
};

TEST_F(Attr, EveryValueTypeConvertsAsItsTableSays) {
  int dummy = 0;
  // The address of a plain int stands in for an object. The test only compares the pointer, so no
  // real object is needed.
  t_object *obj = reinterpret_cast<t_object *>(&dummy);
  // Integers keep their low bits and take the sign of the type. A char is unsigned: 300 - 256 = 44
  // and -1 becomes 255. In an int32, 0x1FFFFFFFF keeps 32 one bits and reads -1, and 2147483648
  // wraps to the lowest value. A filepath has 16 signed bits: 70000 - 65536 = 4464 and 40000 -
  // 65536 = -25536. Floats lose their fraction toward zero, so -2.7 gives -2, and a symbol counts
  // by its leading digits, so 12x gives 12.
  const TypeCase cases[] = {
      {"char", L(300), "44", atomtype_long},
      {"char", L(-1), "255", atomtype_long},
      {"char", F(65.9), "65", atomtype_long},
      {"char", S("12x"), "12", atomtype_long},
      {"long", F(-2.7), "-2", atomtype_long},
      {"long", S("77"), "77", atomtype_long},
      {"int32", L(0x1FFFFFFFFLL), "-1", atomtype_long},
      {"int32", L(2147483648LL), "-2147483648", atomtype_long},
      {"atom_long", L(1LL << 40), "1099511627776", atomtype_long},
      {"float32", F(0.5), "0.5", atomtype_float},
      {"float64", L(3), "3.", atomtype_float},
      {"float64", S("2.25"), "2.25", atomtype_float},
      {"symbol", S("red"), "red", atomtype_sym},
      {"symbol", L(4), "", atomtype_sym},
      {"filepath", L(70000), "4464", atomtype_long},
      {"filepath", L(40000), "-25536", atomtype_long},
      {"object", L(5), "", atomtype_obj},
  };
  for (const TypeCase &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " from " + textOf({c.in}));
    Owned a(attribute_new("v", gensym(c.type), 0, nullptr, nullptr));
    attrSet(a.x, {c.in});
    auto got = attrGet(a.x);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].a_type, c.expectedType);
    // The long 5 must not end up as a pointer, so the object row is checked for null and not by
    // its text.
    if (c.expectedType == atomtype_obj)
      EXPECT_EQ(got[0].a_w.w_obj, nullptr) << "only an object atom stores an object";
    else
      EXPECT_EQ(textOf(got), c.expected);
  }
  Owned o(attribute_new("o", gensym("object"), 0, nullptr, nullptr));
  attrSet(o.x, {O(obj)});
  EXPECT_EQ(attrGet(o.x)[0].a_w.w_obj, obj);
  Owned p(attribute_new("p", gensym("pointer"), 0, nullptr, nullptr));
  attrSet(p.x, {O(obj)});
  EXPECT_EQ(attrGet(p.x)[0].a_w.w_obj, obj);
}

// ---- the accessors an attribute class gives

struct AccessorOwner {
  t_object ob;
  t_atom_long v;
};

// Counts the calls of refusingSetter, so the test can tell that the replaced setter really ran and
// that it no longer runs once the old getmethod is back.
std::atomic<int> g_refusedSets{0};
// The getmethod that was there before the swap. replacedGetmethod passes other names on to it, so
// it must be set before that function is installed; the test also uses it to undo the swap.
method g_kernelGetmethod = nullptr;

t_zel_err refusingSetter(void *, t_object *, long, t_atom *) {
  ++g_refusedSets;
  return KERR_GENERIC;
}

// "getmethod" that answers its own setter and leaves the rest to the
// kernel's.
method replacedGetmethod(t_attribute *x, t_symbol *s) {
  if (s == gensym("set")) return reinterpret_cast<method>(refusingSetter);
  return reinterpret_cast<method (*)(t_attribute *, t_symbol *)>(g_kernelGetmethod)(x, s);
}

TEST_F(Attr, AClassThatChangesItsGetmethodIsAskedAgain) {
  // Built once and kept in a static, so running the test again in the same process doesn't
  // register the class a second time.
  static t_class *c = [] {
    t_class *k = class_new("accessor_owner", nullptr, nullptr, sizeof(AccessorOwner), nullptr, 0);
    class_addattr(k, attr_offset_new("v", gensym("long"), 0, nullptr, nullptr, offsetof(AccessorOwner, v)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  Owned x(static_cast<t_object *>(object_alloc(c)));
  ASSERT_TRUE(x.x);
  t_symbol *v = gensym("v");
  // The attribute is written and read once before the swap, so that any accessor remembered from
  // these calls has to be looked up anew afterwards.
  ASSERT_EQ(object_attr_setlong(x.x, v, 5), KERR_NONE);
  ASSERT_EQ(object_attr_getlong(x.x, v), 5);
  // This class is shared by other attributes of the same kind, not just this one, so the swap
  // reaches them too until it is undone below.
  t_class *attrClass = object_class(object_attr_get(x.x, v));
  g_kernelGetmethod = class_method(attrClass, gensym("getmethod"));
  ASSERT_TRUE(g_kernelGetmethod);
  g_refusedSets = 0;
  class_addmethod(attrClass, reinterpret_cast<method>(replacedGetmethod), "getmethod", atomtype_cant, 0);
  EXPECT_NE(object_attr_setlong(x.x, v, 9), KERR_NONE);
  EXPECT_EQ(g_refusedSets.load(), 1) << "the replaced getmethod gives the setter";
  EXPECT_EQ(object_attr_getlong(x.x, v), 5) << "the getter is still the kernel's";
  // Puts the kernel's getmethod back. Without this, attributes of this class in later tests would
  // get the refusing setter. The two checks after it show that the set works again and that the
  // count stays at 1.
  class_addmethod(attrClass, g_kernelGetmethod, "getmethod", atomtype_cant, 0);
  EXPECT_EQ(object_attr_setlong(x.x, v, 7), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(x.x, v), 7);
  EXPECT_EQ(g_refusedSets.load(), 1);
}

TEST_F(Attr, Float32RoundsToSinglePrecision) {
  Owned a(attribute_new("v", gensym("float32"), 0, nullptr, nullptr));
  attrSet(a.x, {F(0.1)});
  auto got = attrGet(a.x);
  ASSERT_EQ(got.size(), 1u);
  // 0.1 has no exact binary form, and rounding it to single precision gives another number than
  // rounding it to double. The value read back must be the single one, widened again.
  EXPECT_EQ(got[0].a_w.w_float, (double)0.1f);
  EXPECT_NE(got[0].a_w.w_float, 0.1);
}

TEST_F(Attr, AtomTypeKeepsTheWholeAtom) {
  Owned a(attribute_new("v", gensym("atom"), 0, nullptr, nullptr));
  attrSet(a.x, {S("x"), F(1.5), L(2)});
  auto got = attrGet(a.x);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].a_type, atomtype_sym);
  EXPECT_EQ(got[1].a_type, atomtype_float);
  EXPECT_EQ(got[2].a_type, atomtype_long);
  EXPECT_EQ(textOf(got), "x 1.5 2");
}

TEST_F(Attr, ASymbolThatIsNoNumberWarnsAndStoresZero) {
  TestConsole console;
  Owned a(attribute_new("v", gensym("char"), 0, nullptr, nullptr));
  // Unlike 12x in the table above, abc has no leading digits at all; that brings the warning and
  // the stored 0.
  attrSet(a.x, {S("abc")});
  EXPECT_EQ(textOf(attrGet(a.x)), "0");
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_warning);
  EXPECT_EQ(lines[0].text, "abc: bad number");
}

TEST_F(Attr, UnknownTypeIsReportedAndReadsZero) {
  TestConsole console;
  Owned a(attribute_new("v", gensym("quux"), 0, nullptr, nullptr));
  ASSERT_NE(a.x, nullptr);
  // take() also empties the console, so the count after the set below covers only the new message.
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "attribute: unknown type 'quux'");
  EXPECT_EQ(lines[0].source, nullptr);
  t_atom in = L(5);
  EXPECT_EQ(object_method(a.x, gensym("set"), nullptr, (void *)1, &in), (void *)KERR_NONE)
      << "\"set\" answers 0 whatever the setter answered";
  EXPECT_EQ(console.take().size(), 1u) << "sizing again reports again";
  EXPECT_TRUE(attrGet(a.x).empty()) << "nothing was stored";
}

TEST_F(Attr, NewAttributesHoldOneZeroElement) {
  Owned l(attribute_new("l", gensym("long"), 0, nullptr, nullptr));
  EXPECT_EQ(textOf(attrGet(l.x)), "0");
  Owned s(attribute_new_parse("s", gensym("symbol"), 0, ""));
  auto got = attrGet(s.x);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].a_w.w_sym, gensym("")) << "the parse form gives symbols the empty symbol";
  Owned raw(attribute_new("r", gensym("symbol"), 0, nullptr, nullptr));
  got = attrGet(raw.x);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].a_w.w_sym, nullptr) << "a bare new symbol attribute holds a null symbol";
  for (t_symbol *type : {static_cast<t_symbol *>(nullptr), gensym("")}) {
    Owned a(attribute_new("a", type, 0, nullptr, nullptr));
    EXPECT_EQ(object_method(a.x, gensym("gettype")), gensym("atom"));
  }
  // The text is split into atoms, and the value grows from the single element of a new attribute
  // to three.
  Owned parsed(attribute_new_parse("p", gensym("long"), 0, "1 2 3"));
  EXPECT_EQ(textOf(attrGet(parsed.x)), "1 2 3");
}

// ---- the getter protocol

TEST_F(Attr, ACallersArrayGetsAtMostItsCount) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  attrSet(a.x, {L(1), L(2), L(3), L(4), L(5)});
  // A non-null pointer with a count of 2 offers the caller's own array. The getter fills at most
  // that many and sets the count to what it wrote; with a null pointer it would make a block
  // instead. The attribute itself still holds all five values.
  t_atom room[2];
  long n = 2;
  t_atom *ap = room;
  EXPECT_EQ(object_method(a.x, gensym("get"), nullptr, &n, &ap), nullptr);
  EXPECT_EQ(ap, room) << "no block is made";
  EXPECT_EQ(n, 2);
  EXPECT_EQ(textOf({room[0], room[1]}), "1 2");
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(a.x, gensym("getsize")), 5);
}

TEST_F(Attr, SettingNothingEmptiesTheValue) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  attrSet(a.x, {});
  // n starts at 7 so that the 0 checked below must have been written by the getter.
  long n = 7;
  t_atom *ap = nullptr;
  object_method(a.x, gensym("get"), nullptr, &n, &ap);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ap, nullptr);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(a.x, gensym("getsize")), 0);
}

TEST_F(Attr, OutOfMemoryGivesNoAtomsAndKeepsTheValue) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  attrSet(a.x, {L(1), L(2)});
  // The accessors are called directly, since only their own return value shows KERR_OUTOFMEM.
  method getter = zel::attr::accessorOf(a.x, gensym("get"));
  method setter = zel::attr::accessorOf(a.x, gensym("set"));
  ASSERT_NE(getter, nullptr);
  long n = 0;
  t_atom *ap = nullptr;
  // Makes the next allocation fail, which here is the block for the atoms read. The call with 0
  // afterwards removes any failure still pending, so it can't hit later code.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(zel::invoke<t_zel_err>(getter, nullptr, a.x, &n, &ap), KERR_OUTOFMEM);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ap, nullptr);
  t_atom three[3] = {L(7), L(8), L(9)};
  zel::sysmem::failNextAllocations(1);
  // Three atoms are one more than the two stored, so the setter has to ask for memory. The count
  // is written 3L because the setter takes a long.
  EXPECT_EQ(zel::invoke<t_zel_err>(setter, nullptr, a.x, 3L, three), KERR_OUTOFMEM);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(textOf(attrGet(a.x)), "1 2") << "a failed set loses nothing";
  attrSet(a.x, {L(4)});
  EXPECT_EQ(textOf(attrGet(a.x)), "4") << "the attribute works again";
}

TEST_F(Attr, SizeKeepsWhatFitsAndClearsTheRest) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  attrSet(a.x, {L(1), L(2), L(3)});
  // Growing from three to five keeps 1 2 3 and adds zeros; shrinking to two then cuts from the
  // end.
  object_method(a.x, gensym("size"), (void *)5);
  EXPECT_EQ(textOf(attrGet(a.x)), "1 2 3 0 0");
  object_method(a.x, gensym("size"), (void *)2);
  EXPECT_EQ(textOf(attrGet(a.x)), "1 2");
}

// ---- offset attributes

TEST_F(Attr, OffsetAttributesReadAndWriteTheOwnersField) {
  Tester *t = newTester();
  // The attribute belongs to the class and holds no value of its own. The value lives in the field
  // of whatever owner is passed, here t, and 9.9 is stored there as 9.
  t_object *attr = class_attr_get(testerClass(), gensym("long"));
  ASSERT_NE(attr, nullptr);
  attrSet(attr, {F(9.9)}, t);
  EXPECT_EQ(t->long_, 9);
  // Writing the field directly must show through the attribute, which proves that there is no
  // second copy to fall out of step.
  t->long_ = -4;
  EXPECT_EQ(textOf(attrGet(attr, t)), "-4");
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(attr, gensym("getoffset")), (t_atom_long)offsetof(Tester, long_));
  t_object *sym = class_attr_get(testerClass(), gensym("symbol"));
  attrSet(sym, {S("blue"), S("ignored")}, t);
  EXPECT_EQ(t->symbol, gensym("blue")) << "only the first atom is used";
  freeobject(&t->ob);
}

TEST_F(Attr, AnOffsetSetWithoutAtomsIsRefused) {
  Tester *t = newTester();
  t->long_ = 3;
  t_object *attr = class_attr_get(testerClass(), gensym("long"));
  method setter = zel::attr::accessorOf(attr, gensym("set"));
  // A stored attribute becomes empty when it is set to nothing, but a field can't be empty, so the
  // offset setter refuses and leaves the 3 alone.
  EXPECT_EQ(zel::invoke<t_zel_err>(setter, t, attr, 0L, static_cast<t_atom *>(nullptr)), KERR_BADPTR);
  EXPECT_EQ(t->long_, 3);
  freeobject(&t->ob);
}

TEST_F(Attr, ArraysWithoutACountFieldClearWhatIsNotSet) {
  Tester *t = newTester();
  // The 9s make the difference visible between elements that were cleared and elements that were
  // left alone.
  for (int i = 0; i < 4; ++i) t->fixed[i] = 9;
  t_object *fixed = class_attr_get(testerClass(), gensym("fixed"));
  attrSet(fixed, {L(1), L(2)}, t);
  EXPECT_EQ(t->fixed[0], 1);
  EXPECT_EQ(t->fixed[1], 2);
  EXPECT_EQ(t->fixed[2], 0);
  EXPECT_EQ(t->fixed[3], 0);
  EXPECT_EQ(textOf(attrGet(fixed, t)), "1 2 0 0") << "the array always has its maximum size";
  freeobject(&t->ob);
}

TEST_F(Attr, ArraysWithACountFieldKeepTheRest) {
  Tester *t = newTester();
  for (int i = 0; i < 4; ++i) t->counted[i] = 9;
  t_object *counted = class_attr_get(testerClass(), gensym("counted"));
  attrSet(counted, {L(1), L(2)}, t);
  // With a count field the setter records how many atoms came in. The elements past that count
  // keep their 9s, and the getter stops at the count.
  EXPECT_EQ(t->counted_n, 2);
  EXPECT_EQ(t->counted[2], 9);
  EXPECT_EQ(t->counted[3], 9);
  EXPECT_EQ(textOf(attrGet(counted, t)), "1 2");
  attrSet(counted, {L(1), L(2), L(3), L(4), L(5), L(6)}, t);
  EXPECT_EQ(t->counted_n, 4) << "atoms beyond the maximum are ignored";
  EXPECT_EQ(textOf(attrGet(counted, t)), "1 2 3 4");
  freeobject(&t->ob);
}

TEST_F(Attr, AnOutOfRangeCountFieldNeverReadsPastTheArray) {
  Tester *t = newTester();
  t_object *counted = class_attr_get(testerClass(), gensym("counted"));
  // The count is an ordinary field that any code can change, so the getter limits it to the range
  // 0 to 4: 1000 reads four elements and -3 reads none.
  t->counted_n = 1000;
  EXPECT_EQ(attrGet(counted, t).size(), 4u);
  t->counted_n = -3;
  EXPECT_TRUE(attrGet(counted, t).empty());
  freeobject(&t->ob);
}

TEST_F(Attr, OffsetArraysTreatFilepathAsUnknown) {
  struct Holder {
    t_object ob;
    int16_t paths[2];
  } h{};
  // The last two numbers are the offset of the count field and the offset of the array. A count
  // offset of 0 means there is no count field, so both elements are read back. h starts zeroed, so
  // the zeros show that the set wrote neither 5 nor 6.
  Owned a(attr_offset_array_new("p", gensym("filepath"), 2, 0, nullptr, nullptr, 0, (long)offsetof(Holder, paths)));
  attrSet(a.x, {L(5), L(6)}, &h);
  EXPECT_EQ(h.paths[0], 0);
  EXPECT_EQ(textOf(attrGet(a.x, &h)), "0 0");
}

// ---- thread-specific attributes

TEST_F(Attr, EachThreadSeesItsOwnValue) {
  Owned a(attribute_threadspecific_new("ts", gensym("long"), 0, nullptr, nullptr));
  ASSERT_NE(a.x, nullptr);
  attrSet(a.x, {L(7)});
  EXPECT_EQ(textOf(attrGet(a.x)), "7");
  constexpr int kThreads = 8;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // The main thread has already stored 7, but a thread that hasn't set the attribute yet must
      // read 0.
      if (textOf(attrGet(a.x)) != "0") ++wrong;
      for (int k = 0; k < 200; ++k) {
        // Each thread has its own range of values: thread 2 writes 2000 to 2199 and thread 3
        // starts at 3000. A value from another thread would therefore never match the one just
        // written.
        attrSet(a.x, {L(i * 1000 + k)});
        if (atom_getlong(&attrGet(a.x)[0]) != i * 1000 + k) ++wrong;
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(textOf(attrGet(a.x)), "7") << "other threads never touched this one's value";
  // Setting nothing resets this thread's value to one zero, where an ordinary attribute would
  // become empty.
  attrSet(a.x, {});
  EXPECT_EQ(textOf(attrGet(a.x)), "0");
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(a.x, gensym("getsize")), 1);
}

TEST_F(Attr, ReadersNeverSeeAHalfWrittenList) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  // Three writers keep replacing the whole list while three readers check it. Every list repeats
  // one value, so two different values in a single read mean that parts of two lists were mixed.
  for (int w = 0; w < 3; ++w) {
    threads.emplace_back([&, w] {
      std::vector<t_atom> list;
      for (int k = 0; k < 300; ++k) {
        // Lists of different lengths, each of one repeated value.
        list.assign((size_t)(1 + (k + w) % 17), L(w * 1000 + k));
        attrSet(a.x, list);
      }
    });
  }
  for (int r = 0; r < 3; ++r) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        auto got = attrGet(a.x);
        // An empty result just skips the loop, so got[0] is only read when there is one.
        for (const t_atom &v : got)
          if (v.a_w.w_long != got[0].a_w.w_long) ++torn;
      }
    });
  }
  // The first three threads are the writers. They have to finish before stop is set, or the
  // readers would check less; the readers must be told to stop before they are joined, or the join
  // would wait forever.
  for (int w = 0; w < 3; ++w) threads[(size_t)w].join();
  stop = true;
  for (size_t i = 3; i < threads.size(); ++i) threads[i].join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(Attr, AThreadSpecificCloneStartsAtZero) {
  Owned a(attribute_threadspecific_new("ts", gensym("long"), 0, nullptr, nullptr));
  attrSet(a.x, {L(3)});
  // The clone takes over the kind of attribute but not the 3 that this thread stored in the
  // source.
  Owned copy(object_clone(a.x));
  ASSERT_NE(copy.x, nullptr);
  EXPECT_EQ(textOf(attrGet(copy.x)), "0");
  EXPECT_EQ(textOf(attrGet(a.x)), "3");
}

// ---- filters

TEST_F(Attr, ClipFiltersTable) {
  // One row of the clip table. usemin and usemax switch the two bounds on separately; a bound that
  // is off is ignored whatever its number, as in the row where -3 passes below a minimum of 0.
  struct ClipCase {
    const char *type;
    bool scaled;
    double scale, min, max;
    long usemin, usemax;
    t_atom in;
    const char *expected;
  };
  // Scaling works on the incoming number: 0.25 * 10 gives 2.5. With min 2 and max 1, the value 1.5
  // is first raised to 2 and then lowered to 1. For a long, 0.7 lies within 0 and 1 and loses its
  // fraction only when stored.
  const ClipCase cases[] = {
      {"long", false, 1, 0, 1, 1, 1, F(0.7), "0"},
      {"long", false, 1, 0, 1, 1, 1, L(5), "1"},
      {"long", false, 1, 0, 1, 1, 1, L(-5), "0"},
      {"float64", true, 10, 0, 0, 0, 0, F(0.25), "2.5"},
      {"float64", false, 1, 2, 1, 1, 1, F(1.5), "1."},  // min above max: max wins
      {"float64", false, 1, 0, 1, 0, 1, F(-3), "-3."},
      {"symbol", false, 1, 0, 1, 1, 1, S("x"), "x"},  // other types pass unchanged
  };
  for (const ClipCase &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + textOf({c.in}));
    Owned a(attribute_new("v", gensym(c.type), 0, nullptr, nullptr));
    t_zel_err err = c.scaled ? attr_addfilterset_clip_scale(a.x, c.scale, c.min, c.max, c.usemin, c.usemax)
                             : attr_addfilterset_clip(a.x, c.min, c.max, c.usemin, c.usemax);
    ASSERT_EQ(err, KERR_NONE);
    attrSet(a.x, {c.in});
    EXPECT_EQ(textOf(attrGet(a.x)), c.expected);
  }
}

TEST_F(Attr, AClipFilterIsConfiguredThroughItsAttributes) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  ASSERT_EQ(attr_addfilterset_clip(a.x, -2, 8, 1, 1), KERR_NONE);
  // The helper makes the filter object and installs it; fetching it back shows that the numbers it
  // was given, and the attribute's own type, became attributes of the filter.
  auto *filter = static_cast<t_object *>(object_method(a.x, gensym("get_filterset")));
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(object_attr_getsym(filter, gensym("type")), gensym("long"));
  EXPECT_EQ(object_attr_getfloat(filter, gensym("min")), -2.0);
  EXPECT_EQ(object_attr_getfloat(filter, gensym("max")), 8.0);
  EXPECT_EQ(object_attr_getlong(filter, gensym("usescale")), 0) << "unset attributes keep their defaults";
  EXPECT_EQ(object_attr_getfloat(filter, gensym("scale")), 1.0);
  // The bound is changed on the installed filter, and the next set already uses it: 100 is cut to
  // 3 instead of 8.
  object_attr_setfloat(filter, gensym("max"), 3);
  attrSet(a.x, {L(100)});
  EXPECT_EQ(textOf(attrGet(a.x)), "3");
}

TEST_F(Attr, ScaledClipInstallsBothDirections) {
  Owned a(attribute_new("v", gensym("float64"), 0, nullptr, nullptr));
  ASSERT_EQ(attr_addfilter_clip_scale(a.x, 4, 0, 0, 0, 0), KERR_NONE);
  attrSet(a.x, {F(2)});
  long n = 1;
  t_atom raw;
  t_atom *ap = &raw;
  // The get pointer in the struct is the plain getter and goes around the filter, so raw shows the
  // stored number: 2 * 4 = 8. attrGet goes through the filter and gets 8 * 0.25 = 2.
  method getter = reinterpret_cast<t_attribute *>(a.x)->get;
  zel::invoke<t_zel_err>(getter, nullptr, a.x, &n, &ap);
  EXPECT_EQ(raw.a_w.w_float, 8.0) << "stored multiplied by 4";
  EXPECT_EQ(textOf(attrGet(a.x)), "2.") << "read back multiplied by 0.25";
}

// The atom count of each call of countingProc. Tests that look at it must clear it first.
std::vector<long> g_filterCounts;

// Filter that adds 1 to each atom in place. The change shows whether the filter ran, and also
// whether it was given the caller's atoms or a copy.
t_zel_err countingProc(void *, t_object *, long count, t_atom *atoms) {
  g_filterCounts.push_back(count);
  for (long i = 0; i < count; ++i) atom_setlong(&atoms[i], atom_getlong(&atoms[i]) + 1);
  return KERR_NONE;
}

TEST_F(Attr, ASetFilterSeesAtMost256AtomsAndNeverTheCallers) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  ASSERT_EQ(attr_addfilterset_proc(a.x, fn(countingProc)), KERR_NONE);
  g_filterCounts.clear();
  std::vector<t_atom> many;
  for (int i = 0; i < 300; ++i) many.push_back(L(i));
  // Any non-null owner will do here; a proc filter isn't called without one.
  int owner = 0;
  attrSet(a.x, many, &owner);
  ASSERT_EQ(g_filterCounts.size(), 1u);
  // Of the 300 atoms the filter gets the first 256, and the rest are dropped, not stored
  // unfiltered. The first atom goes from 0 to 1 in the attribute and stays 0 in the caller's list.
  EXPECT_EQ(g_filterCounts[0], 256);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(a.x, gensym("getsize")), 256);
  EXPECT_EQ(atom_getlong(&many[0]), 0) << "the caller's atoms are not changed";
  EXPECT_EQ(atom_getlong(&attrGet(a.x)[0]), 1);
}

TEST_F(Attr, AProcFilterNeedsAnOwner) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  ASSERT_EQ(attr_addfilterget_proc(a.x, fn(countingProc)), KERR_NONE);
  attrSet(a.x, {L(10)});
  int owner = 0;
  // The stored value is 10 both times. The filter adds its 1 while reading and doesn't write it
  // back.
  EXPECT_EQ(textOf(attrGet(a.x, &owner)), "11");
  EXPECT_EQ(textOf(attrGet(a.x)), "10") << "without an owner the proc is not called";
}

TEST_F(Attr, AFilterWithoutAFilterMethodIsRefused) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  ASSERT_EQ(attr_addfilterset_clip(a.x, 0, 1, 1, 1), KERR_NONE);
  // Kept to show that a refused filter leaves the installed one in place. The refused object still
  // belongs to the test, which frees it.
  auto *before = object_method(a.x, gensym("get_filterset"));
  Probe *p = newProbe("not a filter");
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(a.x, gensym("filterset"), ob(p)), KERR_GENERIC);
  EXPECT_EQ(object_method(a.x, gensym("get_filterset")), before);
  freeobject(ob(p));
  EXPECT_EQ(attr_addfilterset_clip(nullptr, 0, 1, 1, 1), KERR_GENERIC);
}

TEST_F(Attr, ReplacingAFilterFreesTheOldOneOnlyWhenItIsAnother) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  ASSERT_EQ(attr_addfilterset_clip(a.x, 0, 1, 1, 1), KERR_NONE);
  auto *first = static_cast<t_object *>(object_method(a.x, gensym("get_filterset")));
  // Here the old filter and the new one are the same object. Freeing the old one without comparing
  // them would leave the attribute with a dead filter.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(a.x, gensym("filterset"), first), KERR_NONE);
  EXPECT_FALSE(object_isnogood(first)) << "installing the same filter again keeps it";
  ASSERT_EQ(attr_addfilterset_clip(a.x, 0, 5, 1, 1), KERR_NONE);
  // The first filter would have cut 4 down to 1; the new upper bound of 5 lets it through.
  attrSet(a.x, {L(4)});
  EXPECT_EQ(textOf(attrGet(a.x)), "4") << "the new filter is in place";
}

TEST_F(Attr, GetMethodAnswersTheWrapperOnlyWithAFilter) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  method getter = reinterpret_cast<t_attribute *>(a.x)->get;
  EXPECT_EQ(zel::attr::accessorOf(a.x, gensym("get")), getter);
  EXPECT_EQ(zel::attr::accessorOf(a.x, gensym("other")), nullptr);
  attr_addfilterget_clip(a.x, 0, 1, 1, 1);
  // The accessor depends on the filter: asked before one was installed, accessorOf gave the plain
  // getter, and now it gives a wrapper that runs the getter and then the filter. Code that keeps
  // an accessor must therefore ask again after a filter changes.
  method wrapper = zel::attr::accessorOf(a.x, gensym("get"));
  EXPECT_NE(wrapper, getter);
  attrSet(a.x, {L(6)});
  long n = 0;
  t_atom *ap = nullptr;
  EXPECT_EQ(zel::invoke<t_zel_err>(wrapper, nullptr, a.x, &n, &ap), KERR_NONE);
  EXPECT_EQ(textOf(takeBlock(n, ap)), "1");
}

// ---- shared methods

TEST_F(Attr, MethodTypesFollowTheFlags) {
  struct Case {
    long flags;
    long get, set;
  };
  // When several flags are set one of them wins: usurp_low over defer, usurp over defer_low, and
  // usurp over defer on the set side. The get flags don't affect the answer for set, nor the other
  // way round, and an unknown name gives gimme.
  const Case cases[] = {
      {0, atomtype_gimme, atomtype_gimme},
      {attrflag_get_defer, atomtype_defer, atomtype_gimme},
      {attrflag_get_defer | attrflag_get_usurp_low, atomtype_usurp_low, atomtype_gimme},
      {attrflag_get_usurp | attrflag_get_defer_low, atomtype_usurp, atomtype_gimme},
      {attrflag_set_defer_low, atomtype_gimme, atomtype_defer_low},
      {attrflag_set_usurp | attrflag_set_defer, atomtype_gimme, atomtype_usurp},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    Owned a(attribute_new("v", gensym("long"), c.flags, nullptr, nullptr));
    EXPECT_EQ((long)(t_ptr_int)object_method(a.x, gensym("getmethodtype"), gensym("get")), c.get);
    EXPECT_EQ((long)(t_ptr_int)object_method(a.x, gensym("getmethodtype"), gensym("set")), c.set);
    EXPECT_EQ((long)(t_ptr_int)object_method(a.x, gensym("getmethodtype"), gensym("other")), atomtype_gimme);
  }
}

TEST_F(Attr, PermissionsFollowTheFlags) {
  struct Case {
    long flags;
    long canget, canset, usercanget, usercanset;
  };
  // The flags say what is closed, while the methods answer what is allowed, so no flags at all
  // means four times 1. The user flags and the plain ones are independent: closing one pair leaves
  // the other at 1.
  const Case cases[] = {
      {0, 1, 1, 1, 1},
      {attrflag_get_closed, 0, 1, 1, 1},
      {attrflag_set_closed, 1, 0, 1, 1},
      {attrflag_user_get_closed | attrflag_user_set_closed, 1, 1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    Owned a(attribute_new("v", gensym("long"), c.flags, nullptr, nullptr));
    EXPECT_EQ((long)(t_ptr_int)object_method(a.x, gensym("canget")), c.canget);
    EXPECT_EQ((long)(t_ptr_int)object_method(a.x, gensym("canset")), c.canset);
    EXPECT_EQ((long)(t_ptr_int)object_method(a.x, gensym("usercanget")), c.usercanget);
    EXPECT_EQ((long)(t_ptr_int)object_method(a.x, gensym("usercanset")), c.usercanset);
  }
}

TEST_F(Attr, NamesTypesAndFlagsCanBeChanged) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  object_method(a.x, gensym("setname"), gensym("w"));
  EXPECT_EQ(object_method(a.x, gensym("getname")), gensym("w"));
  object_method(a.x, gensym("setname"), nullptr);
  // A null name isn't kept as null: getname gives a symbol, so callers can use the answer without
  // a check.
  EXPECT_EQ(object_method(a.x, gensym("getname")), gensym(""));
  object_method(a.x, gensym("settype"), gensym(""));
  EXPECT_EQ(object_method(a.x, gensym("gettype")), gensym("atom"));
  object_method(a.x, gensym("setflags"), (void *)(t_ptr_int)0x300);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(a.x, gensym("getflags")), 0x300);
  EXPECT_EQ(object_method(a.x, gensym("class_attribute")), (void *)1);
}

// Getter that ignores what is stored and answers 42. Other tests use it only for its address, to
// see that an accessor was kept or recognized.
t_zel_err constantGetter(void *, t_object *, long *count, t_atom **atoms) {
  return atom_setformat(count, atoms, "l", 42);
}

TEST_F(Attr, SetMethodInstallsAccessorsAndNullRestoresTheDefault) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  method original = reinterpret_cast<t_attribute *>(a.x)->get;
  object_method(a.x, gensym("setmethod"), gensym("get"), fn(constantGetter));
  EXPECT_EQ(textOf(attrGet(a.x)), "42");
  // Null doesn't leave the attribute without a getter; it brings back the one it was created with,
  // which is compared by address.
  object_method(a.x, gensym("setmethod"), gensym("get"), nullptr);
  EXPECT_EQ(reinterpret_cast<t_attribute *>(a.x)->get, original);
  // A name other than get and set is kept as an extra accessor. accessorOf finds it by that name,
  // and a name nobody installed gives null.
  object_method(a.x, gensym("setmethod"), gensym("get_ext"), fn(constantGetter));
  EXPECT_EQ(zel::attr::accessorOf(a.x, gensym("get_ext")), fn(constantGetter));
  EXPECT_EQ(zel::attr::accessorOf(a.x, gensym("set_ext")), nullptr);
}

TEST_F(Attr, FormatTemplatesHoldOneToNineDollars) {
  struct Case {
    long size;
    long room;  // 0: allocate
    long expected;
  };
  // The number of dollars follows the value's size, held between 1 and 9: 12 gives 9 and 0 gives
  // 1. The caller's room limits it further, so size 5 with room for 2 gives 2, while room for 16
  // still gives 5.
  const Case cases[] = {{12, 0, 9}, {0, 0, 1}, {3, 0, 3}, {6, 0, 6}, {5, 2, 2}, {5, 16, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
    object_method(a.x, gensym("size"), (void *)(t_ptr_int)c.size);
    t_atom room[16];
    long n = c.room;
    t_atom *ap = c.room ? room : nullptr;
    EXPECT_EQ(object_method(a.x, gensym("getformat"), nullptr, &n, &ap), nullptr);
    ASSERT_EQ(n, c.expected);
    for (long i = 0; i < n; ++i) {
      EXPECT_EQ(ap[i].a_type, atomtype_dollar);
      EXPECT_EQ(ap[i].a_w.w_long, i + 1);
    }
    // Only a block made by the getter is freed; room lives on the stack.
    if (!c.room) sysmem_freeptr(ap);
  }
}

// One row for gettext. A maxvalues or maxchars of 0 means no limit, and a size of 0 asks for an
// allocated text. Any other size is the room in bytes, including the closing zero: 6 leaves five
// characters, "hel .", and 4 leaves just "hel".
struct TextCase {
  const char *type;
  const char *value;
  long maxvalues, maxchars, size;
  const char *expected;
};

TEST_F(Attr, GetTextCutsByValuesAndCharacters) {
  const TextCase cases[] = {
      {"symbol", "hello", 0, 3, 0, "hel ..."},
      {"symbol", "hello", 0, 0, 0, "hello"},
      {"long", "1 2 3 4", 2, 0, 0, "1 2 ..."},
      {"long", "1 2", 5, 0, 0, "1 2"},
      {"atom", "a b c", 1, 0, 0, "a b c"},    // atoms are never cut by values
      {"symbol", "hello", 0, 3, 6, "hel ."},  // the mark is cut to the room left
      {"symbol", "hello", 0, 3, 4, "hel"},
      {"symbol", "h\xc3\xa9llo", 0, 2, 0, "h\xc3\xa9 ..."},  // a two-byte character counts once
      {"long", "1 2", 0, 0, 2, "1"},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
    Owned a(attribute_new_parse("v", gensym(c.type), 0, c.value));
    int owner = 0;
    char buffer[32];
    long size = c.size;
    // As with atoms, a null pointer asks for a new block and a non-null one offers the caller's
    // buffer.
    char *text = c.size ? buffer : nullptr;
    // The limits are cast to pointers because object_method passes its arguments on as
    // pointer-sized values.
    EXPECT_EQ(object_method(a.x, gensym("gettext"), &owner, &size, &text, (void *)(t_ptr_int)c.maxvalues,
                            (void *)(t_ptr_int)c.maxchars, (void *)0),
              nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.expected);
    if (!c.size) {
      EXPECT_EQ(size, (long)std::strlen(text) + 1) << "an allocated text is sized to fit";
      sysmem_freeptr(text);
    }
  }
}

TEST_F(Attr, GetTextLeavesOtherTypesAndMissingOwnersAlone) {
  Owned a(attribute_new("v", gensym("object"), 0, nullptr, nullptr));
  int owner = 0;
  long size = 0;
  char *text = nullptr;
  EXPECT_EQ(object_method(a.x, gensym("gettext"), &owner, &size, &text, (void *)0, (void *)0, (void *)0), nullptr);
  // A type without a text form is no error: the call succeeds and leaves the null pointer as it
  // was. A missing owner is an error, as the next call shows.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(a.x, gensym("gettext"), nullptr, &size, &text, (void *)0, (void *)0,
                                                (void *)0),
            KERR_GENERIC);
}

// ---- cloning

TEST_F(Attr, AStoredCloneIsIndependentAndKeepsFiltersAccessorsAndAttributes) {
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  attrSet(a.x, {L(1), L(2)});
  attr_addfilterset_clip(a.x, 0, 10, 1, 1);
  object_method(a.x, gensym("setmethod"), gensym("get_ext"), fn(constantGetter));
  object_addattr_parse(a.x, "label", gensym("symbol"), 0, "Size");
  Owned copy(object_clone(a.x));
  ASSERT_NE(copy.x, nullptr);
  EXPECT_EQ(textOf(attrGet(copy.x)), "1 2");
  // 50 is cut to 10 by the clone's own filter, and the source still reads 1 2, so the two share
  // neither the value nor the filter.
  attrSet(copy.x, {L(50)});
  EXPECT_EQ(textOf(attrGet(copy.x)), "10") << "the clone filters like the source";
  EXPECT_EQ(textOf(attrGet(a.x)), "1 2") << "the source keeps its own block";
  auto *f1 = object_method(a.x, gensym("get_filterset"));
  auto *f2 = object_method(copy.x, gensym("get_filterset"));
  EXPECT_NE(f1, f2) << "the clone has its own filter";
  EXPECT_EQ(zel::attr::accessorOf(copy.x, gensym("get_ext")), fn(constantGetter));
  EXPECT_EQ(object_attr_getsym(copy.x, gensym("label")), gensym("Size"));
  // The attributes attached to the source are cloned as well, so both answer Size but from
  // different label objects.
  EXPECT_NE(object_attr_get(copy.x, gensym("label")), object_attr_get(a.x, gensym("label")));
}

TEST_F(Attr, OffsetClonesKeepTheirOffsets) {
  // The offsets 8 and 16 point into no real owner. That is fine here, since the test only asks for
  // the numbers and reads no value.
  Owned a(attr_offset_array_new("arr", gensym("long"), 3, 0, nullptr, nullptr, 8, 16));
  Owned copy(object_clone(a.x));
  ASSERT_NE(copy.x, nullptr);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(copy.x, gensym("getoffset")), 16);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(copy.x, gensym("getoffsetcount")), 8);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(copy.x, gensym("getsize")), 3);
}

// ---- the typed setter

std::vector<std::string> g_typedCalls;

// Target that takes the message name with the raw atoms. Recording both shows that the method
// object's name, act, is what the target receives.
void *gimmeTarget(void *, t_symbol *s, long count, t_atom *atoms) {
  g_typedCalls.push_back(std::string(s->s_name) + " " + textOf(std::vector<t_atom>(atoms, atoms + count)));
  return nullptr;
}

// Target with a typed argument. It can only record the right number if the atom was converted
// before the call.
void *longTarget(void *, t_atom_long v) {
  g_typedCalls.push_back("long " + std::to_string(v));
  return nullptr;
}

TEST_F(Attr, TheTypedSetterCallsItsMethodObject) {
  g_typedCalls.clear();
  Tester *t = newTester();
  // attr_typedfun_set is used as the setter. It stores nothing itself but looks for a method
  // object in the attribute's own typedfun attribute and calls that method on the owner.
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, fn(attr_typedfun_set)));
  t_object *gimme = method_object_new(fn(gimmeTarget), "act", atomtype_gimme, 0);
  object_addattr(a.x, attribute_new_obj("typedfun", gensym("object"), 0, gimme));
  attrSet(a.x, {L(1), S("two")}, t);
  ASSERT_EQ(g_typedCalls.size(), 1u);
  EXPECT_EQ(g_typedCalls[0], "act 1 two");

  t_object *typed = method_object_new(fn(longTarget), "num", atomtype_long, 0);
  // The method object is replaced on the living attribute, and the next set already calls the new
  // one; 5.5 arrives as the long 5.
  object_attr_setobj(a.x, gensym("typedfun"), typed);
  attrSet(a.x, {F(5.5)}, t);
  ASSERT_EQ(g_typedCalls.size(), 2u);
  EXPECT_EQ(g_typedCalls[1], "long 5") << "other method types are called with conversion";
  // The attribute only refers to the method objects, so the test frees both itself.
  freeobject(gimme);
  freeobject(typed);
  freeobject(&t->ob);
}

TEST_F(Attr, TheTypedSetterWithoutAMethodObjectSaysSo) {
  TestConsole console;
  Owned a(attribute_new("v", gensym("long"), 0, nullptr, nullptr));
  t_atom one = L(1);
  // The missing method object is reported on the console while the call still answers KERR_NONE,
  // so a caller can't learn of it from the result. Only a missing attribute gives KERR_BADPTR.
  EXPECT_EQ(attr_typedfun_set(nullptr, a.x, 1, &one), KERR_NONE);
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "attr_typedfun_set: no method object");
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(attr_typedfun_set(nullptr, nullptr, 1, &one), KERR_BADPTR);
}

TEST_F(Attr, StyleAttributesAreTheOnesReadThroughAStyleGetter) {
  Owned a(attribute_new("v", gensym("long"), 0, fn(constantGetter), nullptr));
  EXPECT_EQ(attribute_isstyleattr(a.x), 0);
  // Whether an attribute is a style attribute depends on its getter: the same attribute changes
  // its answer once its getter is registered here, without being touched.
  attribute_setstylegetters(fn(constantGetter), nullptr);
  EXPECT_EQ(attribute_isstyleattr(a.x), 1);
  // The registration isn't tied to one attribute, so it is cleared again; otherwise later
  // attributes using constantGetter would count as style attributes.
  attribute_setstylegetters(nullptr, nullptr);
  EXPECT_EQ(attribute_isstyleattr(nullptr), 0);
}

}  // namespace
