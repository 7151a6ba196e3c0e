#include "zel/host/symbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "zel/symbol.h"

namespace {

// Read by a static constructor, before the test program starts the kernel:
// the constants' records must exist, with their texts, from load.
int constantsWithoutTheirText() {
  int wrong = 0;
  for (int i = 0; i < kFixedSymbolConstantCount; ++i)
    if (!kFixedSymbols[i].symbol || std::strcmp(kFixedSymbols[i].symbol->s_name, kFixedSymbols[i].text) != 0)
      ++wrong;
  return wrong;
}
const int g_wrongBeforeStart = constantsWithoutTheirText();

// The constants are addresses fixed at compile time, so a comparison with one
// needs no load.
static_assert(ps_int == &g_symbol_static[45], "ps_int names its static record");
static_assert(ps__set == ps_set, "one text, one record");

class FixedSymbols : public testing::Test {
 protected:
  static void SetUpTestSuite() { mess_init(); }
};

TEST_F(FixedSymbols, ConstantsHoldTheirTextsFromLoad) {
  EXPECT_EQ(g_wrongBeforeStart, 0);
  EXPECT_GT(kFixedSymbolConstantCount, kPatcherSymbolCount);
}

TEST_F(FixedSymbols, EveryConstantIsTheSymbolOfItsText) {
  for (int i = 0; i < kFixedSymbolConstantCount; ++i) {
    SCOPED_TRACE(kFixedSymbols[i].text);
    EXPECT_EQ(gensym(kFixedSymbols[i].text), kFixedSymbols[i].symbol);
    EXPECT_EQ(kFixedSymbols[i].symbol->s_next, nullptr);
  }
}

TEST_F(FixedSymbols, EveryFixedRecordHasItsOwnTextAndIsFound) {
  std::set<std::string> texts;
  for (const t_symbol &record : g_symbol_static) texts.insert(record.s_name);
  for (t_symbol &record : g_symbol_fixed) {
    SCOPED_TRACE(record.s_name);
    EXPECT_TRUE(texts.insert(record.s_name).second);
    EXPECT_EQ(gensym(record.s_name), &record);
  }
}

TEST_F(FixedSymbols, NamedTextsPointWhereTheRuleSays) {
  struct Row {
    t_symbol *constant;
    const char *text;
  } rows[] = {{ps_int, "int"},           {ps_, ""},           {ps__set, "set"},   {ps_set, "set"},
              {ps_jp_position, "position"}, {ps_pound_PD, "#PD"}, {ps_hashbox, "###box###"},
              {ps_dash, "-"},            {ps_pound_N, "#N"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_STREQ(row.constant->s_name, row.text);
    EXPECT_EQ(gensym(row.text), row.constant);
  }
  // Static texts keep their static records; the others have fixed ones.
  EXPECT_GE(ps_pound_N, &g_symbol_static[0]);
  EXPECT_LT(ps_pound_N, &g_symbol_static[kStaticSymbolCount]);
  EXPECT_GE(ps_hashbox, &g_symbol_fixed[0]);
  EXPECT_LT(ps_hashbox, &g_symbol_fixed[kFixedSymbolCount]);
}

}  // namespace
