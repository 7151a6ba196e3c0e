/*
 * Checks the table of common symbols and the global symbol pointers that jpatcher_kernel_syms_init
 * fills. The table is read both by field name and by raw position, because its layout is fixed: a
 * version word followed by 1454 symbols. The globals are shared and depend on the translator
 * installed when the init function runs, so tests set the translator first, run the init, and then
 * compare with gensym. The fixture puts the untranslated state back after each test.
 */
#include "zel/commonsyms.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "zel/symbol.h"

namespace {

// The order in TearDown matters: the translator is removed first, and the init then fills the
// globals again without it. The other way round, translated names would leak into the next test.
class CommonSymbols : public testing::Test {
 protected:
  static void SetUpTestSuite() { mess_init(); }
  void TearDown() override {
    symbol_settranslator(nullptr);
    jpatcher_kernel_syms_init();
  }

  // The table as plug-ins read it: word by word.
  static t_symbol *word(const t_common_symbols_table *table, size_t index) {
    // Position 0 is the version, so symbols start at 1 and the last is 1454. Copying the bytes
    // avoids reading the struct through a pointer of another type, and the step of 8 assumes
    // 64-bit pointers.
    t_symbol *s;
    std::memcpy(&s, reinterpret_cast<const char *>(table) + index * 8, sizeof s);
    return s;
  }
};

// A null result means there is no translation, and the original text is kept. Parameter does have
// an entry, so the test can show that it is not used.
t_symbol *translateForTest(t_symbol *s) {
  if (s == gensym("Basic")) return gensym("Grundlegend");
  if (s == gensym("Parameter")) return gensym("Kenngröße");
  if (s == gensym("All")) return gensym("Alle");
  return nullptr;
}

t_symbol *translateAllLong(t_symbol *s) {
  return s == gensym("All") ? gensym("Every single one of the objects") : nullptr;
}

}  // namespace

TEST_F(CommonSymbols, TableIsVersion500AndThen1454Symbols) {
  t_common_symbols_table *table = common_symbols_gettable();
  ASSERT_NE(table, nullptr);
  // One version word and 1454 symbols make 1455 words of 8 bytes, 11640 bytes in all.
  EXPECT_EQ(sizeof *table, 1455u * 8);
  EXPECT_EQ(table->version, 500);
  EXPECT_EQ(common_symbols_gettable(), table);
  common_symbols_init();
  EXPECT_EQ(common_symbols, table);
  std::set<t_symbol *> distinct;
  for (size_t i = 1; i <= 1454; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(word(table, i), nullptr);
    // Looking up the symbol's own text has to give the same pointer, which shows that the entry is
    // interned and not a separate symbol with equal text.
    EXPECT_EQ(word(table, i), gensym(word(table, i)->s_name));
    distinct.insert(word(table, i));
  }
  // "delete", "insert" and "lines" stand twice.
  EXPECT_EQ(distinct.size(), 1451u);
}

TEST_F(CommonSymbols, NamesSitAtTheirFixedPositions) {
  struct Row {
    size_t index;
    const char *text;
  } rows[] = {
      {1, "_preset"},      {41, "anything"}, {85, "bang"},   {125, "<default>"}, {161, ","},
      {164, " "},          {269, "delete"},  {270, "delete"}, {529, "getname"}, {569, "lines"},
      {644, "insert"},     {646, "insert"},  {667, "int"},   {781, "lines"},    {812, "zel"},
      {865, "ms"},         {921, ""},        {1046, "#P"},   {1454, "Sans Serif"},
  };
  const t_common_symbols_table *table = common_symbols_gettable();
  ASSERT_NE(table, nullptr);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(word(table, row.index), gensym(row.text));
  }
  EXPECT_EQ(word(table, 921), ps_);
}

TEST_F(CommonSymbols, FieldNamesMatchTheirPositions) {
  const t_common_symbols_table *table = common_symbols_gettable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(offsetof(t_common_symbols_table, s__preset), 1u * 8);
  // Position 812 is byte 6496. A field inserted or removed before it would shift this offset, and
  // code that reads by position would get a different symbol.
  EXPECT_EQ(offsetof(t_common_symbols_table, s_zel), 812u * 8);
  EXPECT_EQ(offsetof(t_common_symbols_table, s_empty), 921u * 8);
  EXPECT_EQ(offsetof(t_common_symbols_table, s_Sans_Serif), 1454u * 8);
  EXPECT_EQ(table->s_delete, table->s_delete_2);
  EXPECT_EQ(table->s_insert, table->s_insert_2);
  EXPECT_EQ(table->s_lines, table->s_lines_2);
  EXPECT_EQ(table->s_pound_P, gensym("#P"));
  EXPECT_EQ(table->s_bracket_none, gensym("<none>"));
  EXPECT_EQ(table->s_utf_8, gensym("utf-8"));
}

TEST_F(CommonSymbols, PatcherAndKernelGlobalsHoldTheirSymbols) {
  // The rows below copy the globals when they are built, so the init has to run first.
  jpatcher_kernel_syms_init();
  struct Row {
    t_symbol *global;
    const char *text;
  } rows[] = {{ps__set, "set"},         {ps_jp_position, "position"}, {ps_pound_PD, "#PD"},
              {ps_alpha, "alpha"},      {ps_zorder, "zorder"},        {ps_x64, "x64"},
              {ps_hashbox, "###box###"}, {ps_key_backslash, "key_backslash"},
              {ps_Basic, "Basic"},      {ps_Parameter, "Parameter"},  {ps_jpatcheranimator_end, "jpatcheranimator_end"},
              {ps_All, "All \xE2\x96\xBE"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.global, gensym(row.text));
  }
  EXPECT_EQ(ps__set, ps_set);
  for (int i = 0; i < kPatcherSymbolCount; ++i) EXPECT_EQ(*kPatcherSymbols[i].global, gensym(kPatcherSymbols[i].text));
}

TEST_F(CommonSymbols, SecondRunKeepsEveryUntranslatedGlobal) {
  jpatcher_kernel_syms_init();
  std::vector<t_symbol *> before;
  for (int i = 0; i < kPatcherSymbolCount; ++i) before.push_back(*kPatcherSymbols[i].global);
  for (int i = 0; i < kKernelSymbolCount; ++i) before.push_back(*kKernelSymbols[i].global);
  jpatcher_kernel_syms_init();
  // k runs on through both loops, which must go through the tables in the same order as the loops
  // that filled before.
  size_t k = 0;
  for (int i = 0; i < kPatcherSymbolCount; ++i) EXPECT_EQ(*kPatcherSymbols[i].global, before[k++]);
  for (int i = 0; i < kKernelSymbolCount; ++i) EXPECT_EQ(*kKernelSymbols[i].global, before[k++]);
}

TEST_F(CommonSymbols, TranslatedGlobalsFollowTheMapOfTheMoment) {
  symbol_settranslator(translateForTest);
  jpatcher_kernel_syms_init();
  EXPECT_EQ(ps_Basic, gensym("Grundlegend"));
  EXPECT_EQ(ps_Color, gensym("Color"));
  // Not marked translated: the map is not asked.
  EXPECT_EQ(ps_Parameter, gensym("Parameter"));
  // The word is translated first and the triangle added afterwards, so the translator is asked for
  // All and never sees the combined text.
  EXPECT_EQ(ps_All, gensym("Alle \xE2\x96\xBE"));
  symbol_settranslator(nullptr);
  jpatcher_kernel_syms_init();
  EXPECT_EQ(ps_Basic, gensym("Basic"));
}

TEST_F(CommonSymbols, LongTranslationOfAllIsStillCombined) {
  symbol_settranslator(translateAllLong);
  jpatcher_kernel_syms_init();
  ASSERT_NE(ps_All, nullptr);
  // The translation has 31 characters and the ending adds 4 bytes, 35 in total; none may be cut
  // off when the two are joined.
  EXPECT_STREQ(ps_All->s_name, "Every single one of the objects \xE2\x96\xBE");
}
