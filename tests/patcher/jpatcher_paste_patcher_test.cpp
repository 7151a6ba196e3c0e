// Copying between patchers: a whole patcher pasted into another (or into
// itself), the boxes a set of names writes, and cords as their own
// dictionaries, each read back by pasting what was written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "tests/patcher/cord_testing.h"

namespace zel::test {
namespace {

// The kernel environment is the one jpatcher_test.cpp adds to this program.

class PasteCopy : public CordTest {
 protected:
  // a (obj-1) -> b (obj-2), and c (obj-3) alone.
  t_object *source() {
    return make(docWith(join({obj("obj-1", "cordtest_recv a", 10, 10), obj("obj-2", "cordtest_recv b", 10, 100),
                              obj("obj-3", "cordtest_recv c", 200, 100)}),
                        line("obj-1", 0, "obj-2", 0)));
  }
  // The class name is checked before the cast, because only a cordtest_recv has a tag to read. An
  // empty box or any other class gives "?".
  static std::string tag(t_object *box) {
    t_object *o = jbox_get_object(box);
    return o && object_classname(o) == gensym("cordtest_recv") ? reinterpret_cast<CordRecv *>(o)->tag->s_name : "?";
  }
  // Each cord as "tag:outlet>tag:inlet", in cord-list order.
  static std::vector<std::string> cords(t_object *p) {
    std::vector<std::string> out;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) {
      auto *c = L(l);
      out.push_back(tag(c->box1) + ":" + std::to_string(c->outletnum) + ">" + tag(c->box2) + ":" +
                    std::to_string(c->inletnum));
    }
    return out;
  }
  // Each atom of "boxes" is a dictionary wrapping another one under "box", which holds the id. A
  // missing "boxes" key gives an empty list, while an entry without box or id adds "?", so a
  // malformed entry still shows in the count.
  static std::vector<std::string> savedIds(t_dictionary *d) {
    std::vector<std::string> out;
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("boxes"), &n, &av) != KERR_NONE) return out;
    for (long i = 0; i < n; ++i) {
      t_object *box = nullptr;
      t_symbol *id = nullptr;
      dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(av + i)), gensym("box"), &box);
      if (box) dictionary_getsym(reinterpret_cast<t_dictionary *>(box), gensym("id"), &id);
      out.push_back(id ? id->s_name : "?");
    }
    return out;
  }
};

TEST_F(PasteCopy, APatcherPastedIntoAnotherKeepsItsCordsWhenIdsClash) {
  t_object *from = source();
  // Its only box already uses obj-1, the id of a in the source, so the paste has to rename one of
  // them.
  t_object *into = make(doc(obj("obj-1", "cordtest_recv old", 0, 0)));
  ASSERT_TRUE(from && into);
  EXPECT_EQ(jpatcher_pastefrompatcher(into, from), 0);
  EXPECT_EQ(jpatcher_get_count(into), 4);
  // The cord was written as running from obj-1. It has to follow the new id of the pasted a;
  // otherwise it would start at "old".
  EXPECT_EQ(cords(into), (std::vector<std::string>{"a:0>b:0"}));
  t_object *a = jpatchline_get_box1(jpatcher_get_firstline(into));
  EXPECT_NE(jbox_get_id(a), gensym("obj-1")) << "the clashing id was renamed";
  EXPECT_EQ(tag(B(into, "obj-1")), "old");
  // The cord is live: a number from a reaches b.
  arrivals().clear();
  outlet_int(jbox_getoutlet(a, 0), 7);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"b:0 7"}));
  // The source is left as it was.
  EXPECT_EQ(jpatcher_get_count(from), 3);
  EXPECT_EQ(cords(from), (std::vector<std::string>{"a:0>b:0"}));
}

TEST_F(PasteCopy, APatcherPastedIntoItselfDoublesWithEachCopyWiredToItself) {
  t_object *p = source();
  ASSERT_NE(p, nullptr);
  // Source and target are the same patcher, so the copy must not pick up boxes it is adding: 3
  // boxes become exactly 6 and 1 cord becomes 2.
  jpatcher_pastefrompatcher(p, p);
  EXPECT_EQ(jpatcher_get_count(p), 6);
  ASSERT_EQ(lineCount(p), 2);
  for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) {
    auto *c = L(l);
    EXPECT_EQ(tag(c->box1) + ">" + tag(c->box2), "a>b");
  }
  // The tags are equal in both copies, so only different box pointers show that the two cords do
  // not share one a.
  EXPECT_NE(L(jpatcher_get_firstline(p))->box1, L(jpatchline_get_nextline(jpatcher_get_firstline(p)))->box1);
  EXPECT_EQ(jpatcher_pastefrompatcher(p, nullptr), 0);
  EXPECT_EQ(jpatcher_get_count(p), 6) << "no source: nothing pasted";
}

TEST_F(PasteCopy, NamedBoxesAreWrittenOldestFirstAndTheMarkLevelIsGivenBack) {
  t_object *p = source();
  ASSERT_NE(p, nullptr);
  // A caller's own mark level stays as it was.
  jpatcher_box_pushtemp(p);
  jpatcher_box_cleartemp(p);
  jpatcher_box_settemp(p, B(p, "obj-2"), 1);
  t_object *moniker = jpatcher_monikerforobject(p, B(p, "obj-3"));
  // Three kinds of name at once: a moniker object, an id symbol, and an id that no box has.
  t_atom names[3];
  atom_setobj(names, moniker);
  atom_setsym(names + 1, gensym("obj-1"));
  atom_setsym(names + 2, gensym("obj-404"));
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(jpatcher_appendboxestodictionary(p, d, 3, names), KERR_NONE);
  // The unknown id is skipped without an error. The boxes come out in the patcher's order, not in
  // the order asked for, which was obj-3 before obj-1.
  EXPECT_EQ(savedIds(d), (std::vector<std::string>{"obj-1", "obj-3"}));
  EXPECT_EQ(jpatcher_box_checktemp(p, B(p, "obj-2")), 1);
  EXPECT_EQ(jpatcher_box_checktemp(p, B(p, "obj-1")), 0);
  jpatcher_box_poptemp(p);
  // With the test's level given back, no bit may remain in use; a level kept by the call would
  // show here.
  EXPECT_EQ(rec(p)->markmask, 0);
  // Read back: pasting the written boxes makes copies of a and c.
  t_object *q = empty();
  jpatcher_pastefromdictionary(q, d);
  std::vector<std::string> tags;
  for (long i = 0; t_object *b = jpatcher_getnthobject(q, i); ++i) tags.push_back(tag(b));
  // Written as a then c, yet read back as c then a: index 0 is the box pasted last.
  EXPECT_EQ(tags, (std::vector<std::string>{"c", "a"}));
  t_dictionary *none = dictionary_new();
  // No names is a valid request that writes no boxes; a missing dictionary, checked below, is an
  // error.
  EXPECT_EQ(jpatcher_appendboxestodictionary(p, none, 0, nullptr), KERR_NONE);
  EXPECT_TRUE(savedIds(none).empty());
  EXPECT_NE(jpatcher_appendboxestodictionary(p, nullptr, 3, names), KERR_NONE);
  freeobject(moniker);
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(reinterpret_cast<t_object *>(none));
}

TEST_F(PasteCopy, CordsNamedByMonikersBecomeDictionariesThatPasteBack) {
  t_object *p = make(docWith(join({obj("obj-1", "cordtest_recv a 1 2", 10, 10), obj("obj-2", "cordtest_recv b", 10, 100),
                                   obj("obj-3", "cordtest_recv c", 200, 100)}),
                             join({line("obj-1", 0, "obj-2", 0), line("obj-1", 1, "obj-3", 0)})));
  ASSERT_NE(p, nullptr);
  t_object *toC = cord(p, "obj-1", 1, "obj-3", 0);
  ASSERT_NE(toC, nullptr);
  t_object *moniker = jpatcher_monikerforobject(p, toC);
  t_object *boxMoniker = jpatcher_monikerforobject(p, B(p, "obj-2"));
  // One output atom is made per input atom, at the same index. Only the middle one names a cord;
  // the other two become empty atoms, and the call still returns 0.
  t_atom in[3];
  atom_setobj(in, boxMoniker);
  atom_setobj(in + 1, moniker);
  atom_setsym(in + 2, gensym("obj-1"));
  t_atom *out = nullptr;
  ASSERT_EQ(jpatcher_linestodictionaries(p, 3, in, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0].a_type, atomtype_nothing) << "a box moniker names no cord";
  EXPECT_EQ(out[2].a_type, atomtype_nothing);
  ASSERT_EQ(out[1].a_type, atomtype_obj);
  auto *entry = static_cast<t_dictionary *>(atom_getobj(out + 1));
  t_object *saved = nullptr;
  ASSERT_EQ(dictionary_getdictionary(entry, gensym("patchline"), &saved), KERR_NONE);
  long n = 0;
  t_atom *src = nullptr;
  ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(saved), gensym("source"), &n, &src), KERR_NONE);
  // "source" is a pair, the box id followed by the outlet number, here obj-1 and 1.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getsym(src), gensym("obj-1"));
  EXPECT_EQ(atom_getlong(src + 1), 1);
  // Read back: the boxes and this one entry under "lines" give that cord alone.
  t_dictionary *d = dictionary_new();
  t_atom all[3];
  // Here the boxes are passed as the objects themselves, a further form that names may take.
  for (long i = 0; i < 3; ++i) atom_setobj(all + i, jpatcher_getnthobject(p, i));
  jpatcher_appendboxestodictionary(p, d, 3, all);
  // Only the one converted cord goes under "lines". All three boxes are pasted, but a's cord to b
  // was not written and so must not reappear.
  dictionary_appendatoms(d, gensym("lines"), 1, out + 1);
  // Frees just the atom array. The cord's dictionary is now used through d and is still needed by
  // the paste.
  sysmem_freeptr(out);
  t_object *q = empty();
  jpatcher_pastefromdictionary(q, d);
  EXPECT_EQ(cords(q), (std::vector<std::string>{"a:1>c:0"}));
  // Missing input or output.
  EXPECT_EQ(jpatcher_linestodictionaries(p, 0, in, &out), -1);
  // Still held the freed array from before, so this shows that a failed call resets the output to
  // null.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(jpatcher_linestodictionaries(p, 3, nullptr, &out), -1);
  EXPECT_EQ(jpatcher_linestodictionaries(p, 3, in, nullptr), -1);
  // Monikers belong to whoever asked for them, so both are freed here.
  freeobject(moniker);
  freeobject(boxMoniker);
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
}  // namespace zel::test
