// The per-class record of attribute marks: whatever entry point gives,
// changes or strips a mark, adds an attribute or swaps an attribute's own
// table, the next look at the record sees the marks as the attributes
// answer them.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kernel/sys/sysmem_internal.h"
#include "tests/kernel/core/attr_testing.h"
#include "zel/host/class_attrmarks.h"

namespace {

using namespace zel::test;
using namespace zel::classes;

// The object header comes first, so a Marked pointer also serves as a t_object pointer. The
// attributes read a, b and c by byte offset. c has its place in the instance from the start,
// although an attribute for it is added only after the class is registered.
struct Marked {
  t_object ob;
  t_hashtab *store;
  t_atom_long a, b, c;
};

// The static local builds and registers the class once, and the fixture's tests share it. Marks
// given to it outlast the test that gave them, so a test that needs an unmarked class makes its
// own.
t_class *markedClass() {
  static t_class *c = [] {
    t_class *k = class_new("markstester", nullptr, nullptr, sizeof(Marked), nullptr, 0);
    class_obexoffset_set(k, offsetof(Marked, store));
    class_addattr(k, attr_offset_new("a", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Marked, a)));
    class_addattr(k, attr_offset_new("b", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Marked, b)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The recorded marks of the named attribute; -1 when it is not recorded.
long long marksOf(t_object *x, const char *name) {
  // A result of 0 means the attribute is recorded without marks, while -1 means there is no record
  // or no such entry. As -1 has all bits set, masking it gives the full mask and not 0, so a
  // missing entry can't pass for an unmarked one.
  const AttrMarks *rec = class_attrmarks(x);
  if (!rec) return -1;
  for (long i = 0; i < rec->count; ++i)
    if (rec->attributes[i].name == gensym(name)) return rec->attributes[i].marks;
  return -1;
}

// What the attribute answers itself, in the record's bits.
long long askedOf(t_object *x, const char *name) {
  // Goes round the record: it finds the attribute object through the class and reads the marks as
  // attributes of that object. Comparing this with marksOf shows whether the record is stale.
  t_object *attr = class_attr_get(object_class(x), gensym(name));
  if (!attr) return -1;
  long long marks = 0;
  // The mark is looked up before its value is read, so the value is asked only of a mark that
  // exists. A mark present with the value 0 adds no bit, the same as one that is absent.
  for (const char *m : {"save", "frozen", "autofrozen", "attr_attr_save", "instanceattr"})
    if (object_attr_get(attr, gensym(m)) && object_attr_getlong(attr, gensym(m))) marks |= class_attrmark_bit(gensym(m));
  return marks;
}

// The entries the links from firstMarked visit, against those carrying a
// recorded mark, both as "name,name,...".
std::pair<std::string, std::string> linkedAndMarked(t_object *x) {
  // The first string follows the links and the second scans all entries, so equal strings mean the
  // same entries in the same order. With a and b marked and c not, both read "a,b,".
  const AttrMarks *rec = class_attrmarks(x);
  std::pair<std::string, std::string> out;
  if (!rec) return out;
  // The links are indexes into attributes, and an index that is not below count ends the walk.
  // When nothing is marked, firstMarked must itself be such an index.
  for (long i = rec->firstMarked; i < rec->count; i = rec->attributes[i].nextMarked)
    out.first += std::string(rec->attributes[i].name->s_name) + ",";
  for (long i = 0; i < rec->count; ++i)
    if (rec->attributes[i].marks & kAnyRecordedMark) out.second += std::string(rec->attributes[i].name->s_name) + ",";
  return out;
}

// A getter of a mark's own: always 1.
t_zel_err alwaysOne(void *, t_object *, long *n, t_atom **av) {
  // The getter allocates the atom array for its caller and reports failure if that can't be done.
  // The tests use it for a "save" mark and for a "default", where the answer comes from code and
  // not from a stored value.
  if (atom_alloc(n, av, nullptr) != KERR_NONE) return KERR_GENERIC;
  atom_setlong(*av, 1);
  return KERR_NONE;
}

// Each test gets a fresh instance of the shared class, since the record is asked for through an
// object and not through the class.
class ClassAttrMarks : public AttrTest {
 protected:
  void SetUp() override {
    AttrTest::SetUp();
    x = static_cast<Marked *>(object_alloc(markedClass()));
  }
  void TearDown() override { freeobject(&x->ob); }
  Marked *x = nullptr;
};

// The rows run in order on one class, and each starts from what the earlier ones left. Deleting
// save, for example, expects frozen and autofrozen because the row before added them. Moving a row
// changes what the later ones should expect.
TEST_F(ClassAttrMarks, EveryChangeOfAMarkIsSeenByTheNextLook) {
  t_class *k = markedClass();
  t_object *ob = &x->ob;
  struct Row {
    const char *step;
    // A plain function pointer is enough because the row lambdas capture nothing; the class
    // reaches them as their argument.
    void (*change)(t_class *);
    const char *attr;
    long long expected;
  };
  const Row rows[] = {
      {"nothing marked yet", [](t_class *) {}, "a", 0},
      {"a class attribute given save",
       [](t_class *c) { class_attr_addattr_parse(c, "a", "save", gensym("long"), 0, "1"); }, "a", kMarkSave},
      {"its save set to 0 through the class",
       [](t_class *c) {
         // The mark stays on the attribute with the value 0, and its bit must still go from the
         // record. For these marks the value counts, not the presence.
         t_atom zero;
         atom_setlong(&zero, 0);
         class_attr_attr_setvalueof(c, gensym("a"), gensym("save"), 1, &zero);
       },
       "a", 0},
      {"its save set again on the attribute itself",
       [](t_class *c) { object_attr_setlong(class_attr_get(c, gensym("a")), gensym("save"), 1); }, "a", kMarkSave},
      {"frozen and autofrozen added",
       [](t_class *c) {
         class_attr_addattr_parse(c, "a", "frozen", gensym("long"), 0, "1");
         class_attr_addattr_parse(c, "a", "autofrozen", gensym("long"), 0, "1");
       },
       "a", kMarkSave | kMarkFrozen | kMarkAutofrozen},
      {"save deleted from the attribute",
       [](t_class *c) { object_deleteattr(class_attr_get(c, gensym("a")), gensym("save")); }, "a",
       kMarkFrozen | kMarkAutofrozen},
      {"frozen chucked from the attribute",
       [](t_class *c) {
         // Chucking takes the mark off without freeing it, so its pointer is fetched beforehand
         // and freed here. The deletion in the row before needs no such step.
         t_object *mark = object_attr_get(class_attr_get(c, gensym("a")), gensym("frozen"));
         object_chuckattr(class_attr_get(c, gensym("a")), gensym("frozen"));
         freeobject(mark);
       },
       "a", kMarkAutofrozen},
      {"another attribute given attr_attr_save",
       [](t_class *c) { class_attr_addattr_parse(c, "b", "attr_attr_save", gensym("long"), 0, "1"); }, "b",
       kMarkAttrAttrSave},
      {"an attribute added to the class after registration",
       [](t_class *c) {
         // This makes the attribute list itself longer, so the record has to gain an entry and not
         // just change the bits of an old one.
         class_addattr(c, attr_offset_new("c", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Marked, c)));
         class_attr_addattr_parse(c, "c", "instanceattr", gensym("long"), 0, "1");
       },
       "c", kMarkInstanceattr},
      {"a mark read through a getter of its own",
       [](t_class *c) {
         // The getter would answer 1, yet the record is expected to hold kMarkUnsure and not
         // kMarkSave. Nothing is or'd in for attr_attr_save either, although b was given that mark
         // in an earlier row.
         t_object *mark = attribute_new("save", gensym("long"), 0, fn(alwaysOne), nullptr);
         object_addattr(class_attr_get(c, gensym("b")), mark);
       },
       "b", (long long)kMarkUnsure},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.step);
    r.change(k);
    const long long recorded = marksOf(ob, r.attr);
    EXPECT_EQ(recorded, r.expected);
    // An unsure entry doesn't state the marks, so comparing it would fail: for b in the last row
    // askedOf reads the marks themselves, while the record only says that they must be asked for.
    if (!(recorded & kMarkUnsure)) EXPECT_EQ(recorded, askedOf(ob, r.attr)) << "the record agrees with the attribute";
    const auto [linked, marked] = linkedAndMarked(ob);
    EXPECT_EQ(linked, marked) << "the links pass over exactly the entries without marks";
  }
}

TEST_F(ClassAttrMarks, WhatTheDefaultComparisonsAskIsRecordedByPresenceWhateverItsValue) {
  // A class of its own, so that the marks given here touch no other test.
  static t_class *k = [] {
    t_class *c = class_new("markspresence", nullptr, nullptr, sizeof(Marked), nullptr, 0);
    class_obexoffset_set(c, offsetof(Marked, store));
    class_addattr(c, attr_offset_new("p", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Marked, a)));
    class_register(gensym("nobox"), c);
    return c;
  }();
  auto *probe = static_cast<Marked *>(object_alloc(k));
  // Only these four bits are compared. They tell that an attribute exists, whatever its value, so
  // a default of 0 sets its bit where a save of 0 sets none.
  constexpr long long kPresence =
      kMarkHasDefault | kMarkHasDefaultname | kMarkHasStylealias | kMarkHasDynamiccolorDefault;
  struct Row {
    const char *step;
    void (*change)(t_class *);
    long long expected;
  };
  const Row rows[] = {
      {"none yet", [](t_class *) {}, 0},
      {"a default of 0", [](t_class *c) { class_attr_addattr_parse(c, "p", "default", gensym("long"), 0, "0"); },
       kMarkHasDefault},
      {"an empty dynamic-colour default",
       [](t_class *c) { class_attr_addattr_parse(c, "p", "dynamiccolor_default", gensym("symbol"), 0, ""); },
       kMarkHasDefault | kMarkHasDynamiccolorDefault},
      {"a style alias and a default name",
       [](t_class *c) {
         class_attr_addattr_format(c, "p", "stylealias", gensym("symbol"), 0, "s", gensym("bgcolor"));
         class_attr_addattr_format(c, "p", "defaultname", gensym("symbol"), 0, "s", gensym("p"));
       },
       kPresence},
      {"the dynamic-colour default deleted",
       [](t_class *c) { object_deleteattr(class_attr_get(c, gensym("p")), gensym("dynamiccolor_default")); },
       kMarkHasDefault | kMarkHasDefaultname | kMarkHasStylealias},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.step);
    r.change(k);
    // If p were not recorded, marksOf would give -1 and the masked value would be all of
    // kPresence, so the first row would fail and not pass by accident.
    EXPECT_EQ(marksOf(&probe->ob, "p") & kPresence, r.expected);
  }
  freeobject(&probe->ob);
}

// The default the record keeps for the named attribute, as "3" or "1 2";
// "-" when it keeps none.
std::string recordedDefaultOf(t_object *x, const char *name) {
  // "-" covers a missing record, a missing entry and an entry without kMarkDefaultRecorded. A
  // recorded default of no atoms would give an empty string instead, so the two cases stay apart.
  const AttrMarks *rec = class_attrmarks(x);
  for (long i = 0; rec && i < rec->count; ++i) {
    const MarkedAttribute &e = rec->attributes[i];
    if (e.name != gensym(name)) continue;
    if (!(e.marks & kMarkDefaultRecorded)) return "-";
    std::string out;
    for (long k = 0; k < e.defaultCount; ++k)
      out += (k ? " " : "") + std::to_string((long long)atom_getlong(&e.defaultAtoms[k]));
    return out;
  }
  return "-";
}

// As with the marks, the rows build on each other: the default added in the second row is the one
// that later rows set, lengthen, shorten and delete.
TEST_F(ClassAttrMarks, ADefaultIsKeptAsTheAttributeAnswersItAfterEveryChange) {
  static t_class *k = [] {
    t_class *c = class_new("marksdefault", nullptr, nullptr, sizeof(Marked), nullptr, 0);
    class_obexoffset_set(c, offsetof(Marked, store));
    class_addattr(c, attr_offset_new("p", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Marked, a)));
    class_register(gensym("nobox"), c);
    return c;
  }();
  auto *probe = static_cast<Marked *>(object_alloc(k));
  struct Row {
    const char *step;
    void (*change)(t_class *);
    const char *expected;
  };
  const Row rows[] = {
      {"no default", [](t_class *) {}, "-"},
      {"a default of 3", [](t_class *c) { class_attr_addattr_parse(c, "p", "default", gensym("long"), 0, "3"); }, "3"},
      {"set to 5 through the class",
       [](t_class *c) {
         t_atom five;
         atom_setlong(&five, 5);
         class_attr_attr_setvalueof(c, gensym("p"), gensym("default"), 1, &five);
       },
       "5"},
      {"set to 7 on the attribute itself",
       [](t_class *c) { object_attr_setlong(class_attr_get(c, gensym("p")), gensym("default"), 7); }, "7"},
      {"a default of two atoms",
       [](t_class *c) {
         t_atom two[2];
         atom_setlong(two, 1);
         atom_setlong(two + 1, 2);
         object_attr_setvalueof(class_attr_get(c, gensym("p")), gensym("default"), 2, two);
       },
       "1 2"},
      {"longer than the record keeps",
       [](t_class *c) {
         // One atom more than the record has room for. The expected "-" means that such a default
         // is left out whole, not cut to its first kRecordedDefaultAtoms atoms.
         t_atom many[kRecordedDefaultAtoms + 1];
         for (long i = 0; i <= kRecordedDefaultAtoms; ++i) atom_setlong(many + i, i);
         object_attr_setvalueof(class_attr_get(c, gensym("p")), gensym("default"), kRecordedDefaultAtoms + 1, many);
       },
       "-"},
      {"short again", [](t_class *c) { object_attr_setlong(class_attr_get(c, gensym("p")), gensym("default"), 4); },
       "4"},
      {"deleted", [](t_class *c) { object_deleteattr(class_attr_get(c, gensym("p")), gensym("default")); }, "-"},
      {"read through a getter of its own",
       [](t_class *c) {
         // The attribute now answers 1 for its default, but the record keeps none, because the
         // value comes from a getter. The row before deleted the old default, so this one is not a
         // second of the same name.
         object_addattr(class_attr_get(c, gensym("p")), attribute_new("default", gensym("long"), 0, fn(alwaysOne), nullptr));
       },
       "-"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.step);
    r.change(k);
    EXPECT_EQ(recordedDefaultOf(&probe->ob, "p"), r.expected);
  }
  freeobject(&probe->ob);
}

TEST_F(ClassAttrMarks, TheRecordListsTheClassAttributesInTheOrderTheClassNamesThem) {
  long n = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(class_attr_getnames(markedClass(), &n, &names), KERR_NONE);
  const AttrMarks *rec = class_attrmarks(&x->ob);
  ASSERT_NE(rec, nullptr);
  // The counts must agree before the loop, which indexes the record's entries with the class's own
  // count.
  ASSERT_EQ(rec->count, n);
  for (long i = 0; i < n; ++i) {
    EXPECT_EQ(rec->attributes[i].name, names[i]);
    EXPECT_EQ(rec->attributes[i].attr, class_attr_get(markedClass(), names[i]));
  }
  // The array of names belongs to the caller and is freed here, while the symbols in it are shared
  // and stay.
  sysmem_freeptr(names);
  EXPECT_EQ(class_attrmarks(nullptr), nullptr);
  EXPECT_EQ(class_attrmark_bit(gensym("label")), 0u) << "a name the record keeps no bit for";
}

// A change to another class's marks must not make this class's record anew
// each time: replaced records stay allocated while the class lives.
t_class *plainClass(const char *name) {
  // Not cached, unlike markedClass: each call makes and registers a new class, so each caller must
  // pass a name of its own.
  t_class *k = class_new(name, nullptr, nullptr, sizeof(Marked), nullptr, 0);
  class_obexoffset_set(k, offsetof(Marked, store));
  class_addattr(k, attr_offset_new("a", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Marked, a)));
  class_register(gensym("nobox"), k);
  return k;
}

TEST_F(ClassAttrMarks, AChangeElsewhereKeepsTheRecordAndAChangeHereReplacesIt) {
  t_class *here = plainClass("markstester_here");
  t_class *elsewhere = plainClass("markstester_elsewhere");
  t_object *ob = static_cast<t_object *>(object_alloc(here));
  ASSERT_NE(ob, nullptr);
  const AttrMarks *first = class_attrmarks(ob);
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 3; ++i) {
    t_atom v;
    // The values run 0, 1, 0, so each round really changes the other class: first the mark
    // appears, then its value flips twice.
    atom_setlong(&v, i % 2);
    class_attr_addattr_atoms(elsewhere, "a", "save", gensym("long"), 0, 1, &v);
    EXPECT_EQ(class_attrmarks(ob), first) << "round " << i;
  }
  class_attr_addattr_parse(here, "a", "save", gensym("long"), 0, "1");
  // Comparing addresses works because the replaced record stays allocated, so a new one can't turn
  // up at the old address.
  EXPECT_NE(class_attrmarks(ob), first);
  EXPECT_EQ(marksOf(ob, "a"), (long long)kMarkSave);
  freeobject(ob);
}

// A record lives as long as its class: one first asked for while a region
// is open (a large edit writing its boxes) must not keep a chunk for good.
TEST_F(ClassAttrMarks, ARecordMadeWhileARegionIsOpenIsNoCarvedBlock) {
#ifdef ZEL_SANITIZED
  GTEST_SKIP() << "regions stay shut under a sanitizer";
#endif
  // A class made for this test has had no record asked for yet, so the call inside the region is
  // the one that creates it.
  t_class *k = plainClass("markstester_region");
  t_object *ob = static_cast<t_object *>(object_alloc(k));
  ASSERT_NE(ob, nullptr);
  const AttrMarks *rec = nullptr;
  void *beside = nullptr;
  {
    zel::sysmem::Region region;
    rec = class_attrmarks(ob);
    // An ordinary allocation made as a control. Without it, the check that the record is not
    // carved would also pass if the region had never opened.
    beside = sysmem_newptr(32);
  }
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(beside, nullptr);
  EXPECT_TRUE(zel::sysmem::detail::carved(beside)) << "the region was open";
  EXPECT_FALSE(zel::sysmem::detail::carved(rec->attributes));
  sysmem_freeptr(beside);
  freeobject(ob);
}

}  // namespace
