/*
 * Checks lists that mix file types with name suffixes: filling them, splitting them into a record
 * of two arrays and back, reading entries and matching names. A symbol with a leading dot becomes
 * a suffix entry, another symbol a type entry. Lists are owned by a pointer that frees them at the
 * end of a scope, while split records are released by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/kernel/files/fileformat_testing.h"
#include "zel/atom.h"
#include "zel/filetypelist.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

class FileTypeList : public zel::test::FormatWorld {
 protected:
  // The lists come from sysmem, so the default delete would be the wrong way to release them.
  struct Free {
    void operator()(void *p) const { sysmem_freeptr(p); }
  };
  using List = std::unique_ptr<t_filetypelist, Free>;

  static List make(std::initializer_list<const char *> words) {
    // The cleared memory matters: the count has to start at 0 before types are added.
    List list(static_cast<t_filetypelist *>(sysmem_newptrclear(sizeof(t_filetypelist))));
    std::vector<t_atom> atoms(words.size());
    size_t i = 0;
    for (const char *w : words) atom_setsym(&atoms[i++], gensym(w));
    filetypelist_addtypes(list.get(), static_cast<long>(atoms.size()), atoms.data(), 1);
    return list;
  }
};

TEST_F(FileTypeList, AddTypesSortsSymbolsIntoTypesAndSuffixes) {
  List list = make({});
  t_atom atoms[3];
  atom_setsym(atoms, gensym(".txt"));
  atom_setlong(atoms + 1, 5);
  atom_setsym(atoms + 2, gensym("TEXTFILE"));
  // The number 5 cannot become an entry, so the result is 0, yet both symbols around it are added.
  // A result of 0 does not mean that the list is unchanged.
  EXPECT_EQ(filetypelist_addtypes(list.get(), 3, atoms, 0), 0);
  ASSERT_EQ(list->count, 2);
  EXPECT_EQ(list->entries[0].kind, FILETYPELIST_SUFFIX);
  EXPECT_EQ(list->entries[0].value.suffix, gensym(".txt"));
  EXPECT_EQ(list->entries[1].kind, FILETYPELIST_TYPE);
  // Only the first four characters of TEXTFILE go into the type.
  EXPECT_EQ(list->entries[1].value.type, type("TEXT"));
  // A last argument of 1 empties the list first, so the count falls from 2 to 1.
  EXPECT_EQ(filetypelist_addtypes(list.get(), 1, atoms + 2, 1), 1);
  EXPECT_EQ(list->count, 1);
}

TEST_F(FileTypeList, NeverHoldsMoreThan128Entries) {
  List list = make({});
  std::vector<t_atom> atoms(130);
  for (t_atom &a : atoms) atom_setsym(&a, gensym("ABCD"));
  filetypelist_addtypes(list.get(), 127, atoms.data(), 0);
  ASSERT_EQ(list->count, 127);
  // Only one of the three fits after 127. The result is still 1, so the loss shows only in the
  // count.
  EXPECT_EQ(filetypelist_addtypes(list.get(), 3, atoms.data(), 0), 1);
  EXPECT_EQ(list->count, 128);
  filetypelist_addtypes(list.get(), 130, atoms.data(), 0);
  EXPECT_EQ(list->count, 128);
  // A list whose count was spoilt is started afresh, never written past.
  list->count = 4000;
  filetypelist_addtypes(list.get(), 2, atoms.data(), 0);
  EXPECT_EQ(list->count, 2);

  std::vector<t_fourcc> types(129, type("TEXT"));
  // Unlike adding, building from an array does not cut off at the limit: 129 types give no list at
  // all.
  EXPECT_EQ(filetypelist_from_types(types.data(), 129), nullptr);
  List full(filetypelist_from_types(types.data(), 128));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->count, 128);
}

TEST_F(FileTypeList, SplitFormRoundTripMovesTypesFirst) {
  List list = make({".zelpat", "JSON", ".txt", "TEXT"});
  t_types_and_suffixes *record = nullptr;
  ASSERT_EQ(filetypelist_to_types_and_suffixes(list.get(), &record), 1);
  ASSERT_EQ(record->typecount, 2);
  ASSERT_EQ(record->suffixcount, 2);
  EXPECT_EQ(record->types[0], type("JSON"));
  EXPECT_EQ(record->suffixes[1], gensym(".txt"));
  t_filetypelist *back = nullptr;
  ASSERT_EQ(filetypelist_from_types_and_suffixes(record, &back), 1);
  List owned(back);
  // Each group keeps its own order, but positions change: .zelpat moves from index 0 to 2, so an
  // index into the old list does not hold for the new one.
  const char *expect[] = {"JSON", "TEXT", ".zelpat", ".txt"};
  for (long i = 0; i < 4; ++i) EXPECT_STREQ(filetypelist_gettypesym(back, i)->s_name, expect[i]);
  types_and_suffixes_free(record);

  List types = make({"JSON"});
  ASSERT_EQ(filetypelist_to_types_and_suffixes(types.get(), &record), 1);
  // A record without suffixes has a null array, so the count must be checked before reading it.
  EXPECT_EQ(record->suffixes, nullptr);
  types_and_suffixes_free(record);
}

TEST_F(FileTypeList, RecordsOfMoreThan128MakeNoList) {
  t_types_and_suffixes record{};
  ASSERT_EQ(types_and_suffixes_setup(&record, 100), 0);
  // Each part is below the limit by itself; only the sum, 129, is too large.
  record.typecount = 100;
  record.suffixcount = 29;
  for (int i = 0; i < 29; ++i) record.suffixes[i] = gensym(".x");
  // The pointer starts as a value other than null, so the null below proves that the failing call
  // sets it.
  t_filetypelist *list = reinterpret_cast<t_filetypelist *>(1);
  EXPECT_EQ(filetypelist_from_types_and_suffixes(&record, &list), 0);
  EXPECT_EQ(list, nullptr);
  types_and_suffixes_cleanup(&record);
  EXPECT_EQ(record.types, nullptr);
  EXPECT_EQ(record.typecount, 0);
}

TEST_F(FileTypeList, ReadingEntries) {
  List list = make({"ab", ".zelpat"});
  EXPECT_STREQ(filetypelist_gettypesym(list.get(), 0)->s_name, "ab");
  // The three bad indexes are the first one past the count, the first past the capacity and a
  // negative one.
  EXPECT_EQ(filetypelist_gettypesym(list.get(), 2), nullptr);
  EXPECT_EQ(filetypelist_gettypesym(list.get(), 128), nullptr);
  EXPECT_EQ(filetypelist_gettypesym(list.get(), -1), nullptr);
  t_atom atoms[2];
  EXPECT_EQ(filetypelist_gettypes(list.get(), 2, atoms), 1);
  EXPECT_EQ(atom_getsym(atoms + 1), gensym(".zelpat"));
  list->entries[1].kind = 7;
  EXPECT_EQ(filetypelist_gettypes(list.get(), 2, atoms), 0);
  EXPECT_EQ(atom_getsym(atoms + 1), gensym("????"));
  EXPECT_EQ(filetypelist_gettypes(list.get(), 2, nullptr), 0);
}

TEST_F(FileTypeList, MatchingNames) {
  List empty = make({});
  List suffix = make({".zelpat"});
  List json = make({"JSON"});
  long index = 5;
  EXPECT_EQ(filetypelist_file_matches(empty.get(), "anything", 0, &index), 1);
  // An index of -1 does not by itself mean a failed match. An empty list accepts the name, but no
  // entry did the matching.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(filetypelist_file_matches(suffix.get(), "p.zelpat", 0, &index), 1);
  EXPECT_EQ(index, 0);
  // Here a suffix must match in case, and a type entry matches only the type passed in. The call
  // below works out the type from the name and ignores case, so the two can differ for p.ZELPAT.
  EXPECT_EQ(filetypelist_file_matches(suffix.get(), "p.ZELPAT", 0, &index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(filetypelist_file_matches(json.get(), "p.ZELPAT", type("JSON"), &index), 1);
  EXPECT_EQ(filetypelist_file_matches(json.get(), "p.ZELPAT", 0, &index), 0);

  t_filetypelist_entry entry{};
  EXPECT_EQ(fileformat_filetypelist_containsfiletype("p.zelpat", &entry, json.get()), 1);
  EXPECT_EQ(fileformat_filetypelist_containsfiletype("p.ZELPAT", &entry, json.get()), 1);
  EXPECT_EQ(entry.value.type, type("JSON"));
  EXPECT_EQ(fileformat_filetypelist_containsfiletype("p.ZELPAT", &entry, suffix.get()), 1);
  EXPECT_EQ(fileformat_filetypelist_containsfiletype("p.txt", &entry, json.get()), 0);
  // No list: the entry describes the name.
  EXPECT_EQ(fileformat_filetypelist_containsfiletype("p.Zelpat", &entry, nullptr), 1);
  EXPECT_EQ(entry.kind, FILETYPELIST_TYPE);
  EXPECT_EQ(entry.value.type, type("JSON"));
  EXPECT_EQ(fileformat_filetypelist_containsfiletype("p.ODD", &entry, empty.get()), 1);
  EXPECT_EQ(entry.kind, FILETYPELIST_SUFFIX);
  // The suffix is put into the entry in lower case, whatever the name had.
  EXPECT_EQ(entry.value.suffix, gensym(".odd"));
  EXPECT_EQ(fileformat_filetypelist_containsfiletype("plain", &entry, nullptr), 0);
}

}  // namespace
