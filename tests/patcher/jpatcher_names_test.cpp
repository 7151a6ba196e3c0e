// Finding boxes, cords and patchers by name: scripting names with the
// name.N form, paths through subpatchers, "parent" and "global", monikers
// both ways, unique names and the bounds on the texts built for them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"
#include "zel/host/dictionary.h"

namespace {

using zel::test::CordTest;

// The kernel environment is the one jpatcher_test.cpp adds to this program.

// A stand-in "poly~": it holds four subpatchers.
struct Voices {
  // The t_object header comes first, so the same pointer serves as a t_object for the kernel and
  // as a Voices for the tests, which cast between the two.
  t_object ob;
  // Made in the constructor and freed with the object. The tests read this array directly to learn
  // which patcher a number in a name should lead to.
  t_object *subs[4];
};

// The static initialiser builds and registers the class on the first call only, so the fixture can
// call this before every test without registering "poly~" twice.
t_class *voicesClass() {
  static t_class *c = [] {
    t_class *k = class_new("poly~", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                             // The class is looked up by name again because a lambda that converts
                             // to a plain function pointer cannot capture k. The lookup works
                             // since objects are made only after class_register has run.
                             auto *x = static_cast<Voices *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("poly~"))));
                             // A new patcher binds "#P": the one being read keeps it.
                             t_object *reading = gensym("#P")->s_thing;
                             for (t_object *&s : x->subs)
                               s = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
                             gensym("#P")->s_thing = reading;
                             return x;
                           }),
                           zel::asMethod(+[](Voices *x) {
                             for (t_object *s : x->subs) freeobject(s);
                           }),
                           sizeof(Voices), nullptr, atomtype_gimme, 0);
    // The index counts from zero and anything outside 0 to 3 gives null. Numbers in names count
    // from one, so "voices.3" has to arrive here as index 2.
    class_addmethod(k, zel::asMethod(+[](Voices *x, t_atom_long index, void *) -> void * {
                      return index >= 0 && index < 4 ? x->subs[index] : nullptr;
                    }),
                    "subpatcher", atomtype_cant, 0);
    // The "box" namespace must match the one in the constructor's class_findbyname, or
    // object_alloc would get no class.
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class Names : public CordTest {
 protected:
  void SetUp() override {
    CordTest::SetUp();
    voicesClass();
  }
  // The varname travels at the end of the id argument, closing that string early so that it lands
  // in the JSON as a key of its own. Hence id and varname go in unescaped, and extra must start
  // with a comma and leave the object open for the helper to close.
  static std::string named(const std::string &id, const std::string &text, const std::string &varname,
                           const std::string &extra = "") {
    return PatcherTest::box("newobj", text, id, R"(,"varname":")" + varname + "\"" + extra);
  }
  // A top patcher with a box "sub" holding a patcher (which holds "inner"),
  // a box "voices" holding the stand-in poly~ and a box "osc".
  t_object *tree() {
    // The box "inner" has the id "obj-1", just like the box "sub" around it. Ids need to be unique
    // only within one patcher, and BoxIdPaths relies on this repetition.
    return make(docWith(join({named("obj-1", "p", "sub", R"(,"patcher":{"boxes":[)" +
                                                              named("obj-1", "cordtest_recv in", "inner") + "]}"),
                              named("obj-2", "poly~", "voices"), named("obj-3", "cordtest_recv osc", "osc")}),
                        ""));
  }
  static t_object *subOf(t_object *top) { return jbox_get_object(jpatcher_getnamedbox(top, gensym("sub"))); }
  // Copies the segment names into strings before the array is released. Only the array is freed
  // here, since the symbols in it belong to the symbol table.
  static std::vector<std::string> split(const char *path) {
    t_symbol **seg = nullptr;
    const long n = jpatcher_namepath_symarray_new(path, &seg);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(seg[i]->s_name);
    // The array has one entry more than the returned count, so seg[n] may be read. For a path
    // without segments the pointer itself may be null, which is accepted too.
    EXPECT_EQ(seg ? seg[n] : nullptr, nullptr) << "ended by a null entry";
    sysmem_freeptr(seg);
    return out;
  }
  // The dictionary is recorded in the fixture's dicts_, so a test can build one inside a call's
  // argument list without keeping a pointer to it.
  t_dictionary *dict(const std::string &json) {
    t_dictionary *d = dictFrom(json);
    dicts_.push_back(d);
    return d;
  }
  static t_object *asObj(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }
};

// ---- scripting names and name.N ----

struct DottedCase {
  const char *name;
  // When false, the test expects both the box and the subpatcher to come back null: a bad number
  // fails the whole lookup and does not fall back to the plain box.
  bool found;
  // Counted from zero, unlike the number in the name: "voices.1" goes with 0 and "voices.3" with
  // 2. A plain "voices" is found but has -1.
  long sub;  // the subpatcher index, -1 for none
};

class Dotted : public Names, public ::testing::WithParamInterface<DottedCase> {};

TEST_P(Dotted, NameDotNumberReachesASubpatcherOfAPoly) {
  const DottedCase &c = GetParam();
  t_object *top = tree();
  t_object *voices = jpatcher_getnamedbox(top, gensym("voices"));
  ASSERT_NE(voices, nullptr);
  // A non-null marker that is never dereferenced. It proves that the lookup writes null itself
  // when there is no subpatcher, which a variable starting as null could not show.
  t_object *sub = reinterpret_cast<t_object *>(1);
  t_object *box = jpatcher_getnamedbox_ex(top, gensym(c.name), &sub);
  EXPECT_EQ(box, c.found ? voices : nullptr);
  auto *poly = reinterpret_cast<Voices *>(jbox_get_object(voices));
  EXPECT_EQ(sub, c.sub >= 0 ? poly->subs[c.sub] : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dotted,
                         ::testing::Values(DottedCase{"voices", true, -1}, DottedCase{"voices.3", true, 2},
                                           DottedCase{"voices.1", true, 0}, DottedCase{"voices.0", false, -1},
                                           DottedCase{"voices.x", false, -1}, DottedCase{"voices.", false, -1},
                                           DottedCase{"voices.-2", false, -1}, DottedCase{"nobody.2", false, -1},
                                           DottedCase{".3", false, -1}));

// Here the number is dropped and the box is still found, with no subpatcher. The lookup by id is
// stricter: BoxIdPaths expects "obj-3.1", the same box, to give null.
TEST_F(Names, TheDottedFormOnAnotherObjectIgnoresTheNumber) {
  t_object *top = tree();
  t_object *sub = nullptr;
  EXPECT_EQ(jpatcher_getnamedbox_ex(top, gensym("osc.2"), &sub), jpatcher_getnamedbox(top, gensym("osc")));
  EXPECT_EQ(sub, nullptr);
  // The highest valid number, 4, maps to the last index, 3. Asked for a patcher, the path gives
  // the subpatcher and not the box around it.
  EXPECT_EQ(jpatcher_resolvepatcher(top, gensym("voices.4")),
            reinterpret_cast<Voices *>(jbox_get_object(jpatcher_getnamedbox(top, gensym("voices"))))->subs[3]);
}

// ---- paths ----

struct SplitCase {
  const char *path;
  std::vector<std::string> segments;
};

class Split : public Names, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, SeparatorsAndRunsOfThem) { EXPECT_EQ(split(GetParam().path), GetParam().segments); }

// A run of colons of any length shown here counts as one separator, and a trailing one adds no
// empty segment. Leading colons are different: they put the segment "global" in front, so "::a"
// has two segments. An empty path has none.
INSTANTIATE_TEST_SUITE_P(Cases, Split,
                         ::testing::Values(SplitCase{"a::b", {"a", "b"}}, SplitCase{"a:b", {"a", "b"}},
                                           SplitCase{"::a", {"global", "a"}}, SplitCase{"a:::::b:", {"a", "b"}},
                                           SplitCase{"a", {"a"}}, SplitCase{"", {}}));

TEST_F(Names, PathsHaveAtMost255SegmentsOfAtMost511Characters) {
  std::string many;
  // Names run from s0 to s299. If the first 255 are kept and the rest dropped, the last one left
  // is s254, which tells this apart from keeping the tail of the path.
  for (int i = 0; i < 300; ++i) many += "s" + std::to_string(i) + "::";
  const std::vector<std::string> got = split(many.c_str());
  ASSERT_EQ(got.size(), 255u);
  EXPECT_EQ(got.back(), "s254");

  // A segment that is too long is shortened, not dropped or split in two: 600 characters become
  // 511, the count stays at three, and "b" after it is still read whole.
  const std::string longOne(600, 'x');
  const std::vector<std::string> cut = split(("a::" + longOne + "::b").c_str());
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[1], std::string(511, 'x'));
  EXPECT_EQ(cut[2], "b");
}

TEST_F(Names, APathReachesIntoASubpatcher) {
  t_object *top = tree();
  t_object *sub = subOf(top);
  ASSERT_NE(zel::patcher::asPatcher(sub), nullptr);
  t_symbol *attr = nullptr;
  t_object *where = nullptr;
  // The last two arguments are outputs: the attribute the path ended in, if there was one, and the
  // patcher in which the search ended.
  t_object *inner = jpatcher_resolvebox_ex(top, gensym("sub::inner"), &attr, &where);
  EXPECT_EQ(inner, jpatcher_getnamedbox(sub, gensym("inner")));
  EXPECT_EQ(where, sub);
  EXPECT_EQ(attr, nullptr);
  // The single colon works like the double one, and this variant returns the object inside the
  // box, not the box.
  EXPECT_EQ(jpatcher_resolveobj(top, gensym("sub:inner"), &attr), jbox_get_object(inner));
  EXPECT_EQ(jpatcher_resolvepatcher(top, gensym("sub")), sub);
  // Three ways to fail: the last segment is unknown, an earlier one is unknown, and there is no
  // patcher to start from.
  EXPECT_EQ(jpatcher_resolvebox(top, gensym("sub::nobody"), &attr), nullptr);
  EXPECT_EQ(jpatcher_resolvebox(top, gensym("nobody::inner"), &attr), nullptr);
  EXPECT_EQ(jpatcher_resolvebox(nullptr, gensym("sub"), &attr), nullptr);
}

TEST_F(Names, APathEndingInAnAttributeOfTheBox) {
  t_object *top = tree();
  t_object *subBox = jpatcher_getnamedbox(top, gensym("sub"));
  // The attribute is added to the box "sub" and not to the patcher in it. No box inside is called
  // "gain", so the last segment can only match as an attribute of the box before it.
  ASSERT_EQ(object_addattr_parse(subBox, "gain", gensym("float64"), 0, "0.5"), 0);
  t_symbol *attr = nullptr;
  t_object *where = nullptr;
  EXPECT_EQ(jpatcher_resolvebox_ex(top, gensym("sub::gain"), &attr, &where), subBox);
  EXPECT_EQ(attr, gensym("gain"));
  EXPECT_EQ(where, top) << "the patcher in which the box was found";
  // Cleared so that "gain" from the lookup above cannot be mistaken for a result of the failing
  // one below.
  attr = nullptr;
  EXPECT_EQ(jpatcher_resolvebox(top, gensym("sub::loudness"), &attr), nullptr) << "no such attribute";
  EXPECT_EQ(attr, nullptr);
}

TEST_F(Names, APathEndingInParentLeadsToThePatcherAndNoBox) {
  t_object *top = tree();
  t_object *sub = subOf(top);
  t_symbol *attr = nullptr;
  t_object *where = nullptr;
  // A null box does not mean that the path failed. A path ending at a patcher has no box to
  // return, and its result is in where.
  EXPECT_EQ(jpatcher_resolvebox_ex(sub, gensym("parent"), &attr, &where), nullptr);
  EXPECT_EQ(where, top);
  // Down into "sub" and up again, so the path ends where it started.
  EXPECT_EQ(jpatcher_resolvebox_ex(top, gensym("sub::parent"), &attr, &where), nullptr);
  EXPECT_EQ(where, top);
  EXPECT_EQ(jpatcher_resolvepatcher(sub, gensym("parent")), top);
  EXPECT_EQ(jpatcher_resolvebox(sub, gensym("parent::osc"), &attr), jpatcher_getnamedbox(top, gensym("osc")));
  // The path fails instead of staying at the top, where a box "osc" does exist and would have been
  // found.
  EXPECT_EQ(jpatcher_resolvebox(top, gensym("parent::osc"), &attr), nullptr) << "the top has no parent";
}

TEST_F(Names, AGlobalPathReadsTheRegisteredMarkerTable) {
  t_object *top = tree();
  // The table of global patcher names is the one registered for markers.
  ASSERT_EQ(object_attr_setsym(subOf(top), gensym("globalpatchername"), gensym("mk")), 0);
  auto *table = static_cast<t_object *>(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")));
  ASSERT_NE(table, nullptr);
  t_symbol *attr = nullptr;
  t_object *where = nullptr;
  // The path splits into "global", "mk" and "inner": the second segment is looked up among the
  // global names, and the rest is followed inside the patcher found there.
  EXPECT_EQ(jpatcher_resolvebox_ex(top, gensym("::mk::inner"), &attr, &where),
            jpatcher_getnamedbox(subOf(top), gensym("inner")));
  EXPECT_EQ(where, subOf(top));
  EXPECT_EQ(jpatcher_resolvebox_ex(top, gensym("::mk"), &attr, &where), nullptr);
  EXPECT_EQ(where, subOf(top));
  EXPECT_EQ(jpatcher_resolvepatcher(top, gensym("::mk")), subOf(top));
  EXPECT_EQ(jpatcher_resolvebox(top, gensym("::nomark::inner"), &attr), nullptr);
  object_attr_setsym(subOf(top), gensym("globalpatchername"), gensym(""));
}

TEST_F(Names, BoxIdPaths) {
  t_object *top = tree();
  t_object *inner = jpatcher_getnamedbox(subOf(top), gensym("inner"));
  // The first "obj-1" is the box "sub" in the top patcher, the second is "inner" within it. The
  // two equal ids show that each segment is looked up in its own patcher.
  EXPECT_EQ(jpatcher_resolvebox_boxpath(top, gensym("obj-1::obj-1")), inner);
  EXPECT_EQ(jpatcher_resolveobj_boxpath(top, gensym("obj-1::obj-1")), jbox_get_object(inner));
  EXPECT_EQ(jpatcher_resolvebox_boxpath(top, gensym("obj-3")), jpatcher_getnamedbox(top, gensym("osc")));
  EXPECT_EQ(jpatcher_resolvebox_boxpath(top, gensym("obj-9::obj-1")), nullptr);
  t_object *sub = nullptr;
  EXPECT_EQ(jpatcher_getboxfromid_ex(top, gensym("obj-2.2"), &sub), jpatcher_getnamedbox(top, gensym("voices")));
  EXPECT_NE(sub, nullptr);
  EXPECT_EQ(jpatcher_getboxfromid_ex(top, gensym("obj-2.9"), &sub), nullptr) << "no ninth subpatcher";
  EXPECT_EQ(jpatcher_getboxfromid_ex(top, gensym("obj-3.1"), &sub), nullptr) << "not a poly~";
}

// ---- unique names ----

TEST_F(Names, UniqueBoxNameTakesTheFirstFreeNumber) {
  // Both "osc" and "osc[1]" are taken, so the count goes on to 2. A name that nobody uses comes
  // back without a number.
  t_object *top = make(docWith(join({named("obj-1", "cordtest_recv a", "osc"), named("obj-2", "cordtest_recv b", "osc[1]")}), ""));
  EXPECT_EQ(jpatcher_uniqueboxname(top, gensym("osc")), gensym("osc[2]"));
  EXPECT_EQ(jpatcher_uniqueboxname(top, gensym("free")), gensym("free"));
}

TEST_F(Names, UniqueNamesOfLongNamesAreCutToFit512Bytes) {
  // Two-byte characters, so a cut could fall inside one.
  std::string longName;
  // This makes 800 bytes. With 511 allowed and 3 needed for "[1]", at most 508 bytes of the name
  // remain, that is 254 whole characters.
  for (int i = 0; i < 400; ++i) longName += "\xC3\xA9";
  t_object *top = make(docWith(named("obj-1", "cordtest_recv a", longName), ""));
  // The full 800 bytes still work for a plain lookup, so the bound applies to the name being built
  // and not to the one given.
  ASSERT_NE(jpatcher_getnamedbox(top, gensym(longName.c_str())), nullptr);
  t_symbol *unique = jpatcher_uniqueboxname(top, gensym(longName.c_str()));
  const std::string u = unique->s_name;
  EXPECT_LE(u.size(), 511u);
  ASSERT_GE(u.size(), 3u);
  EXPECT_EQ(u.substr(u.size() - 3), "[1]");
  const std::string base = u.substr(0, u.size() - 3);
  // An odd length would mean that half of a two-byte character was left before the bracket.
  EXPECT_EQ(base.size() % 2, 0u) << "cut between characters";
  EXPECT_EQ(longName.compare(0, base.size(), base), 0);

  t_object *a = empty(), *b = empty();
  ASSERT_EQ(object_attr_setsym(a, gensym("globalpatchername"), gensym(longName.c_str())), 0);
  EXPECT_EQ(jpatcher_uniqueglobalpatchername(a, gensym(longName.c_str())), gensym(longName.c_str()))
      << "its own name is free for it";
  t_symbol *other = jpatcher_uniqueglobalpatchername(b, gensym(longName.c_str()));
  EXPECT_LE(std::string(other->s_name).size(), 511u);
  // Symbols are unique per text, so equal pointers mean equal names: box names and global patcher
  // names are cut and numbered in the same way.
  EXPECT_EQ(other, unique);
}

// ---- monikers ----

TEST_F(Names, MonikersGiveBackWhatTheyName) {
  t_object *p = make(docWith(join({obj("obj-1", "cordtest_recv a", 10, 10), obj("obj-2", "cordtest_recv b", 10, 100)}),
                             line("obj-1", 0, "obj-2", 0)));
  t_object *a = B(p, "obj-1");
  // One of each kind that a moniker can name here: a box, the object in it, a cord and the patcher
  // itself.
  const std::vector<t_object *> named = {a, jbox_get_object(a), cord(p, "obj-1", 0, "obj-2", 0), p};
  for (t_object *o : named) {
    ASSERT_NE(o, nullptr);
    t_object *m = jpatcher_monikerforobject(p, o);
    ASSERT_NE(m, nullptr) << object_classname(o)->s_name;
    EXPECT_EQ(reinterpret_cast<t_dictionary *>(m)->locked, 0) << object_classname(o)->s_name << ": read-only";
    EXPECT_EQ(jpatcher_objectformoniker(p, m), o) << object_classname(o)->s_name;
    // The patcher is left out because monikers of type "jpatcher" never compare as the same, as
    // the "Patchers" case below shows.
    if (o != p) {
      // Each call returns a new dictionary that the caller frees. Comparing two separate ones
      // shows that the contents decide, not the pointer.
      t_object *again = jpatcher_monikerforobject(p, o);
      EXPECT_EQ(jpatcher_comparemonikers(p, m, again), 1) << object_classname(o)->s_name;
      freeobject(again);
    }
    freeobject(m);
  }
  EXPECT_EQ(jpatcher_monikerforobject(nullptr, a), nullptr);
  EXPECT_EQ(jpatcher_monikerforobject(p, nullptr), nullptr);
  t_object *plain = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  // Making the patcher bound "#P" to it. The binding is removed so that nothing created later
  // takes this patcher for the one it is being read into.
  gensym("#P")->s_thing = nullptr;
  owned_.push_back(plain);
  EXPECT_EQ(jpatcher_objectformoniker(p, plain), plain) << "not a dictionary: itself";
  // Two dictionaries that name nothing: the first has an unknown type although its id exists, the
  // second has a known type but an id that no box carries.
  EXPECT_EQ(jpatcher_objectformoniker(p, asObj(dict(R"({"type":"jthing","id":"obj-1"})"))), nullptr);
  EXPECT_EQ(jpatcher_objectformoniker(p, asObj(dict(R"({"type":"jbox","id":"obj-9"})"))), nullptr);
}

struct CompareCase {
  const char *name;
  const char *a;
  const char *b;
  long same;
};

class CompareMonikers : public Names, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareMonikers, SameObjectOnlyWhenEveryKeyIsThereAndEqual) {
  const CompareCase &c = GetParam();
  // Without a patcher, the comparison can rest only on the keys in the two dictionaries.
  EXPECT_EQ(jpatcher_comparemonikers(nullptr, asObj(dict(c.a)), asObj(dict(c.b))), c.same);
}

// The # operator turns each argument into text that joins the literals around it, so CORD(0, 1)
// has "outletnum":0 and "inletnum":1. The arguments must be plain numbers, since # does not expand
// a macro passed to it.
#define CORD(o, i) R"({"type":"jpatchline","box1":"obj-1","outletnum":)" #o R"(,"box2":"obj-2","inletnum":)" #i "}"

// Equal contents are not enough. In "NoOutletnum" and "BoxWithoutId" both sides are identical yet
// lack a key needed to identify the object, so the answer is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareMonikers,
    ::testing::Values(CompareCase{"SameCord", CORD(0, 1), CORD(0, 1), 1},
                      CompareCase{"OtherOutlet", CORD(0, 1), CORD(1, 1), 0},
                      CompareCase{"OtherInlet", CORD(0, 1), CORD(0, 0), 0},
                      CompareCase{"NoOutletnum", R"({"type":"jpatchline","box1":"obj-1","box2":"obj-2","inletnum":1})",
                                  R"({"type":"jpatchline","box1":"obj-1","box2":"obj-2","inletnum":1})", 0},
                      CompareCase{"SameBox", R"({"type":"jbox","id":"obj-1"})", R"({"type":"jbox","id":"obj-1"})", 1},
                      CompareCase{"OtherBox", R"({"type":"jbox","id":"obj-1"})", R"({"type":"jbox","id":"obj-2"})", 0},
                      CompareCase{"BoxWithoutId", R"({"type":"jbox"})", R"({"type":"jbox"})", 0},
                      CompareCase{"OtherTypes", R"({"type":"jbox","id":"obj-1"})",
                                  R"({"type":"jpatcher","id":"obj-1"})", 0},
                      CompareCase{"Patchers", R"({"type":"jpatcher","id":"pat-1"})",
                                  R"({"type":"jpatcher","id":"pat-1"})", 0}),
    [](const ::testing::TestParamInfo<CompareCase> &info) { return std::string(info.param.name); });

TEST_F(Names, BoxAtomsCompareByIdObjectOrSymbol) {
  t_dictionary *m1 = dict(R"({"type":"jbox","id":"obj-1"})"), *m2 = dict(R"({"type":"jbox","id":"obj-1"})");
  // The two monikers are separate dictionaries with the same id, so a match between them cannot
  // come from equal pointers.
  t_atom a = O(asObj(m1)), b = O(asObj(m2)), s1 = S("obj-1"), s2 = S("obj-1"), n = Lg(1);
  EXPECT_EQ(jpatcher_compareboxatoms(nullptr, &a, &b), 1);
  EXPECT_EQ(jpatcher_compareboxatoms(nullptr, &s1, &s2), 1);
  EXPECT_EQ(jpatcher_compareboxatoms(nullptr, &a, &s1), 0) << "a moniker and an id are not compared";
  // Even an atom compared with itself gives 0 when it holds a number, as a number names no box.
  EXPECT_EQ(jpatcher_compareboxatoms(nullptr, &n, &n), 0);
}

TEST_F(Names, BoxFromAtomTakesMonikersAndIds) {
  t_object *p = make(docWith(obj("obj-1", "cordtest_recv a", 10, 10), ""));
  // The same box is named once by a bare id and once by a moniker. The number is of neither kind
  // and must give null.
  t_atom id = S("obj-1"), m = O(asObj(dict(R"({"type":"jbox","id":"obj-1"})"))), other = Lg(3);
  EXPECT_EQ(jpatcher_boxfromatom(p, &id), B(p, "obj-1"));
  EXPECT_EQ(jpatcher_boxfromatom(p, &m), B(p, "obj-1"));
  EXPECT_EQ(jpatcher_boxfromatom(p, &other), nullptr);
}

}  // namespace
