/*
 * Checks reads whose key is a path: "::" steps into a nested dictionary and "[n]" picks an
 * element. SetUp builds one tree in d_, and get() sends a path through dictionary_get_ex or
 * dictionary_get_ext2, so a plain read can be set against an expanding one. Tests look at the
 * result code, the count with its atoms, and the message. An index past the end is a success
 * without atoms in the last part of a path, but an error in an inner part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/data/dictionary_testing.h"

namespace {

using namespace zel::test;

class DictionaryKeyPath : public DictionaryTest {
 protected:
  // a: [{b: 10}, {b: 11}], list: [0 1 2 3 4], nested a2::b::c = 7, n: 5
  void SetUp() override {
    DictionaryTest::SetUp();
    t_atom dicts[2];
    for (int i = 0; i < 2; ++i) {
      t_dictionary *sub = dictionary_new();
      // The two elements differ in b, 10 and 11, so a read through a[1] shows which one was
      // picked.
      dictionary_appendlong(sub, key("b"), 10 + i);
      dicts[i] = objAtom(sub);
    }
    dictionary_appendatoms(d_, key("a"), 2, dicts);
    t_atom list[5] = {L(0), L(1), L(2), L(3), L(4)};
    dictionary_appendatoms(d_, key("list"), 5, list);
    // Built from the inside out: c goes into b, b into a2, and a2 into d_.
    t_dictionary *b = dictionary_new();
    dictionary_appendlong(b, key("c"), 7);
    t_dictionary *a2 = dictionary_new();
    dictionary_appenddictionary(a2, key("b"), reinterpret_cast<t_object *>(b));
    dictionary_appenddictionary(d_, key("a2"), reinterpret_cast<t_object *>(a2));
    dictionary_appendlong(d_, key("n"), 5);
  }

  struct Read {
    t_zel_err err;
    long count;
    t_atom *atoms;
    std::string error;
  };

  Read get(const std::string &path, bool expand) {
    // The count starts at -1 to tell an untouched count from a written 0. The message buffer has
    // the full size the reads may fill, and its zero bytes make it read as empty when nothing is
    // written.
    Read r{0, -1, nullptr, std::string(DICTIONARY_KEYPATH_ERRORSIZE, '\0')};
    int extra = 0;
    r.err = expand ? dictionary_get_ext2(d_, key(path), &r.count, &r.atoms, &r.error[0], &extra)
                   : dictionary_get_ex(d_, key(path), &r.count, &r.atoms, &r.error[0]);
    // Cuts the string at its first zero byte; with the padding left on, no comparison with an
    // expected message could match.
    r.error.resize(std::strlen(r.error.c_str()));
    return r;
  }
};

TEST_F(DictionaryKeyPath, NestedDictionariesAreWalkedPartByPart) {
  for (bool expand : {false, true}) {
    Read r = get("a2::b::c", expand);
    ASSERT_EQ(r.err, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(atom_getlong(r.atoms), 7);
  }
}

TEST_F(DictionaryKeyPath, FinalIndexPicksOneElementOrNone) {
  Read r = get("list[2]", false);
  EXPECT_EQ(r.err, 0);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(atom_getlong(r.atoms), 2);

  r = get("list[7]", false);
  EXPECT_EQ(r.err, 0);
  // The list has five elements, so index 7 finds nothing, yet the result is 0. Callers have to
  // look at the count before touching the atoms, which are null here.
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.atoms, nullptr);

  r = get("list[4]", true);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(atom_getlong(r.atoms), 4);
}

TEST_F(DictionaryKeyPath, IndexOnAnInnerPartNeedsExpansion) {
  Read r = get("a[1]::b", true);
  ASSERT_EQ(r.err, 0);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(atom_getlong(r.atoms), 11);

  // Unexpanded, the part's value is its one atom array atom.
  r = get("a[1]::b", false);
  // One atom leaves 0 as the only valid index, so 1 is out of range although the array inside
  // holds two dictionaries.
  EXPECT_EQ(r.err, -1);
  EXPECT_EQ(r.error, "index 1 out of range for dictionary named a");
}

TEST_F(DictionaryKeyPath, ErrorsNameThePartThatFailed) {
  struct Case {
    const char *path;
    // The message names the single part that failed, without its index or the rest of the path. A
    // key holding a number, such as n, gives the same text as an absent key.
    const char *error;
  } cases[] = {
      {"n::x", "no dictionary named n, cannot get value"},
      {"missing::x", "no dictionary named missing, cannot get value"},
      {"missing[0]::x", "no dictionary named missing, cannot get value"},
      {"list[1]::x", "index 1 for dictionary named list is not itself a dictionary"},
      {"a2::missing::c", "no dictionary named missing, cannot get value"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    Read r = get(c.path, true);
    EXPECT_EQ(r.err, -1);
    EXPECT_EQ(r.error, c.error);
  }
  // Without a buffer the result alone tells.
  long count = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(dictionary_get_ex(d_, key("n::x"), &count, &atoms, nullptr), -1);
}

TEST_F(DictionaryKeyPath, ExpansionConvertsTextsWhilePlainReadsLeaveThem) {
  t_atom texts[2] = {objAtom(string_new("one")), objAtom(string_new("two"))};
  dictionary_appendatoms(d_, key("texts"), 2, texts);
  Read plain = get("texts", false);
  ASSERT_EQ(plain.count, 1);
  EXPECT_TRUE(atomisatomarray(plain.atoms));

  Read r = get("texts[1]", true);
  // Expansion opens the array, picks the second element and hands out its string object as a
  // symbol.
  ASSERT_EQ(r.count, 1);
  ASSERT_EQ(r.atoms->a_type, atomtype_sym);
  EXPECT_STREQ(r.atoms->a_w.w_sym->s_name, "two");
}

TEST_F(DictionaryKeyPath, BracketsThatAreNoIndexStayPartOfTheKey) {
  dictionary_appendlong(d_, key("odd]"), 1);
  dictionary_appendlong(d_, key("x[y]"), 2);
  EXPECT_EQ(atom_getlong(get("odd]", false).atoms), 1);
  EXPECT_EQ(atom_getlong(get("x[y]", false).atoms), 2);
  // A negative index is none: the whole value, never an element before it.
  Read r = get("list[-3]", true);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.count, 5);
}

TEST_F(DictionaryKeyPath, LongPartNamesFitTheErrorBuffer) {
  // The path is 2043 characters, still within what is read of a key. The message adds 38 to the
  // name, 2078 in all, and the strict comparison below leaves room for the closing zero.
  std::string name(2040, 'p');
  Read r = get(name + "::x", false);
  EXPECT_EQ(r.err, -1);
  EXPECT_EQ(r.error, "no dictionary named " + name + ", cannot get value");
  EXPECT_LT(r.error.size(), (size_t)DICTIONARY_KEYPATH_ERRORSIZE);
}

TEST_F(DictionaryKeyPath, OnlyTheFirst2047CharactersOfAKeyAreRead) {
  std::string head(2047, 'k');
  dictionary_appendlong(d_, key(head), 3);
  // The cut falls right before "::beyond", so what remains is the stored key itself and the read
  // succeeds instead of looking for a dictionary.
  Read r = get(head + "::beyond", false);
  EXPECT_EQ(r.err, 0);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(atom_getlong(r.atoms), 3);
}

TEST_F(DictionaryKeyPath, ClassMethodsReachThePathReads) {
  long count = 0;
  t_atom *atoms = nullptr;
  // The trailing null is the message buffer, which may be left out here as well. The generic
  // result goes through an integer type before it is narrowed to the error code.
  auto err = (t_zel_err)(t_ptr_int)object_method(reinterpret_cast<t_object *>(d_), gensym("get_ex"),
                                                 key("list[3]"), &count, &atoms, nullptr);
  EXPECT_EQ(err, 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_getlong(atoms), 3);
}

}  // namespace
