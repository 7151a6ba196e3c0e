/*
 * Checks the symbol table from hashing and interning up to context numbers, unique names,
 * translation, comparison and quote stripping. The tests share one table for the whole process, so
 * they use texts from fresh() when a symbol must be new and compare totals with an earlier reading
 * instead of a fixed number. Settings that outlast a call, such as the context number, the
 * translator and forced allocation failures, are put back by fixtures or a guard object. Several
 * tests run many threads against the table and compare the records afterwards, when the threads
 * have been joined.
 */
#include "zel/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <set>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"

using zel::test::LogCapture;

namespace {

constexpr size_t kLimit = 32767;

class Symbol : public testing::Test {
 protected:
  // Fixtures derived from this one inherit the call, so mess_init runs once for each suite and has
  // to tolerate being repeated.
  static void SetUpTestSuite() { mess_init(); }
};

// Makes the next n allocations fail. The destructor clears what is left of the count, so failures
// cannot spill into later code even if the scope is left early.
struct FailGuard {
  explicit FailGuard(int n) { zel::sysmem::failNextAllocations(n); }
  ~FailGuard() { zel::sysmem::failNextAllocations(0); }
};

// A text no other test interns.
std::string fresh(const char *tag) {
  // The serial number makes each text new within the process, and being atomic it would stay
  // unique across threads. A text looks like symtest-copy-0.
  static std::atomic<int> serial{0};
  return std::string("symtest-") + tag + "-" + std::to_string(serial++);
}

}  // namespace

TEST_F(Symbol, RawhashFollowsTheSignedProductRecurrence) {
  // The values follow h = (h + c) * c from h = 1. For "abc" that gives 98 * 97 = 9506, then 9604 *
  // 98 = 941192, then 941291 * 99 = 93187809. With signed bytes -61 and -87 it gives 3660, then
  // 3573 * -87 = -310851, which wraps to the large unsigned number.
  struct Row {
    const char *text;
    t_atom_ulong hash;
  } rows[] = {
      {"", 1},
      {"a", 97ull * 98},
      {"abc", 93187809},
      // 0xC3 0xA9 count as -61 and -87.
      {"\xC3\xA9", 18446744073709240765ull},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(rawhash(row.text), row.hash);
  }
  EXPECT_EQ(rawhash("abc") % 1973, 1046u);
  EXPECT_EQ(rawhash("abc") % 32749, 16904u);
}

TEST_F(Symbol, RawhashReadsSixteenCharactersFromTheStartOrTheEndOfObjNames) {
  EXPECT_EQ(rawhash("abcdefghijklmnopqrstuvwxyz"), rawhash("abcdefghijklmnop"));
  EXPECT_NE(rawhash("abcdefghijklmnop"), rawhash("abcdefghijklmno"));
  // "obj:" names longer than 16 characters differ at their ends.
  EXPECT_EQ(rawhash("obj:array:u123000045"), rawhash("array:u123000045"));
  // The first name has 20 characters, so its last 16 are hashed. The second has exactly 16 and is
  // hashed whole, obj: included. With xbj: in front the rule for the end does not apply, and both
  // hash their first 16.
  EXPECT_NE(rawhash("obj:array:u123000045"), rawhash("obj:array:u12300"));
  EXPECT_EQ(rawhash("xbj:array:u123000045"), rawhash("xbj:array:u12300"));
}

TEST_F(Symbol, StaticRecordsAreTheSymbolsOfTheirTexts) {
  for (t_symbol &record : g_symbol_static) {
    SCOPED_TRACE(record.s_name);
    EXPECT_EQ(gensym(record.s_name), &record);
    EXPECT_EQ(record.s_next, nullptr);
  }
  EXPECT_STREQ(g_symbol_static[0].s_name, "zel");
  // The empty text has a static record of its own, the last one, and a null pointer is interned as
  // that same symbol.
  EXPECT_STREQ(g_symbol_static[kStaticSymbolCount - 1].s_name, "");
  EXPECT_EQ(gensym(""), ps_);
  EXPECT_EQ(gensym(nullptr), ps_);
  EXPECT_EQ(gensym("int"), ps_int);
}

TEST_F(Symbol, StaticGlobalsPointAtTheirRecords) {
  struct Row {
    t_symbol *global;
    const char *text;
  } rows[] = {{ps_int, "int"},         {ps_bang, "bang"},   {ps_float, "float"},       {ps_list, "list"},
              {ps_set, "set"},         {ps_in1, "in1"},     {ps_in2, "in2"},           {ps_ft1, "ft1"},
              {ps_ft2, "ft2"},         {ps_assist, "assist"}, {ps_anything, "anything"}, {ps_dblclick, "dblclick"},
              {ps_click, "click"},     {ps_enable, "enable"}, {ps_update, "update"},     {ps_, ""},
              {ps_symbol, "symbol"},   {ps_monitor, "monitor"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    ASSERT_NE(row.global, nullptr);
    EXPECT_STREQ(row.global->s_name, row.text);
    // The range check shows that the global points into the static array, not at a record with the
    // same text made elsewhere.
    EXPECT_GE(row.global, &g_symbol_static[0]);
    EXPECT_LT(row.global, &g_symbol_static[kStaticSymbolCount]);
  }
}

TEST_F(Symbol, InterningCopiesTheTextAndGivesOneRecord) {
  std::string text = fresh("copy");
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  t_symbol *s = gensym(buffer.data());
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->s_name, buffer.data());
  EXPECT_EQ(s->s_thing, nullptr);
  // Changing the buffer after interning shows that the symbol keeps its own copy of the text.
  buffer[0] = 'X';
  EXPECT_EQ(s->s_name, text);
  EXPECT_EQ(gensym(text.c_str()), s);
}

TEST_F(Symbol, TextsAlikeInTheirFirstSixteenCharactersShareAChainButNotARecord) {
  std::string base = fresh("sixteen-chars-and-more");
  std::string a = base + "-A", b = base + "-B";
  // The suffixes lie beyond the 16 characters that are hashed, so the hash cannot tell the texts
  // apart and the look-ups must compare the full text.
  ASSERT_EQ(rawhash(a.c_str()), rawhash(b.c_str()));
  t_symbol *sa = gensym(a.c_str());
  t_symbol *sb = gensym(b.c_str());
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  EXPECT_NE(sa, sb);
  EXPECT_EQ(sa->s_name, a);
  EXPECT_EQ(sb->s_name, b);
  EXPECT_EQ(gensym(a.c_str()), sa);
  EXPECT_EQ(gensym(b.c_str()), sb);
}

TEST_F(Symbol, LongTextIsOneStableSymbolOfItsFirst32767Characters) {
  std::string text = fresh("long");
  text.resize(40000, 'q');
  t_symbol *s = gensym(text.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::strlen(s->s_name), kLimit);
  EXPECT_EQ(std::memcmp(s->s_name, text.data(), kLimit), 0);
  EXPECT_EQ(gensym(text.c_str()), s);
  // Texts of 32767, 32768 and 40000 characters are cut to the same text and give one symbol; at
  // 32766 the text is a different one.
  EXPECT_EQ(gensym(text.substr(0, kLimit).c_str()), s);
  EXPECT_EQ(gensym(text.substr(0, kLimit + 1).c_str()), s);
  EXPECT_NE(gensym(text.substr(0, kLimit - 1).c_str()), s);
}

TEST_F(Symbol, SymtabTotalCountsStaticSlotsAndEveryRecord) {
  t_atom_long before = symtab_total();
  EXPECT_GE(before, 1973 + 1000);
  std::string text = fresh("total");
  ASSERT_NE(gensym(text.c_str()), nullptr);
  EXPECT_EQ(symtab_total(), before + 1);
  gensym(text.c_str());
  gensym("int");
  EXPECT_EQ(symtab_total(), before + 1);
}

TEST_F(Symbol, FailedAllocationGivesNullAndLeavesTheTableUsable) {
  std::string big = fresh("big");
  // Exactly at the limit, so the text is interned uncut and can be compared whole after the retry.
  big.resize(kLimit, 'b');
  std::vector<std::string> texts{big};
  for (int i = 0; i < 200; ++i) texts.push_back(fresh("nomem"));
  t_atom_long before = symtab_total();
  LogCapture log;
  size_t failed = 0;
  {
    // Far more failures than 201 texts can use up, so no allocation in this block succeeds. Texts
    // that still fit into room already at hand are interned all the same.
    FailGuard fail(1 << 20);
    for (const std::string &text : texts)
      if (!gensym(text.c_str())) ++failed;
  }
  std::string lines = log.take();
  // The full-size text needs a new pool; 200 records need a new block.
  EXPECT_GE(failed, 2u);
  EXPECT_NE(lines.find("no space for new string"), std::string::npos) << lines;
  EXPECT_NE(lines.find("no space for new symbol"), std::string::npos) << lines;
  // A failed text must not be counted: the total grows by 201 less the failures. The loop below
  // then interns every text, which shows that a failure leaves nothing behind that blocks a retry.
  EXPECT_EQ(symtab_total(), before + (t_atom_long)(texts.size() - failed));
  for (const std::string &text : texts) {
    t_symbol *s = gensym(text.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->s_name, text);
    EXPECT_EQ(gensym(text.c_str()), s);
  }
}

TEST_F(Symbol, ManyThreadsInterningTheSameTextsGetTheSameRecords) {
  constexpr int kThreads = 8;
  constexpr int kTexts = 1500;
  std::vector<std::string> texts;
  std::string shared = fresh("one-chain-for-all");  // longer than 16: one chain
  // Every eighth text gets the long shared prefix and lands in one chain, where the threads
  // compete most. The others stay short enough for the serial number to take part in the hash.
  for (int i = 0; i < kTexts; ++i) texts.push_back(i % 8 ? fresh("mt") : shared + std::to_string(i));
  std::vector<t_symbol *> premade;
  for (const char *name : {"int", "bang", "zel", "jpatcher", "Sans Serif"}) premade.push_back(gensym(name));

  std::atomic<int> ready{0};
  std::atomic<bool> lookupsHeld{true};
  // Given its full size before the threads start. Each thread then works on its own element, so
  // the results need no lock.
  std::vector<std::vector<t_symbol *>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      // Each thread walks the texts from its own offset, so some make a
      // record while others find it.
      got[t].resize(kTexts);
      for (int k = 0; k < kTexts; ++k) {
        // Thread 3 begins at 3 * 1500 / 8 = 562 and wraps around at the end, so each thread still
        // covers every text.
        int i = (k + t * kTexts / kThreads) % kTexts;
        got[t][i] = gensym(texts[i].c_str());
        if (gensym(premade[k % premade.size()]->s_name) != premade[k % premade.size()]) lookupsHeld = false;
      }
    });
  }
  for (std::thread &thread : threads) thread.join();

  EXPECT_TRUE(lookupsHeld);
  for (int i = 0; i < kTexts; ++i) {
    SCOPED_TRACE(texts[i]);
    ASSERT_NE(got[0][i], nullptr);
    EXPECT_EQ(got[0][i]->s_name, texts[i]);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t][i], got[0][i]);
    EXPECT_EQ(gensym(texts[i].c_str()), got[0][i]);
  }
}

// Rewriting is switched on for each of these tests. The switch and the number are global, so the
// values found are saved first and restored afterwards.
class SymbolContext : public Symbol {
 protected:
  void SetUp() override {
    savedSwitch_ = symbol_setcontextrewrite(true);
    savedNumber_ = symbol_getcontextnumber();
  }
  void TearDown() override {
    symbol_setcontextrewrite(savedSwitch_ != 0);
    symbol_setcontextnumber(savedNumber_);
  }

 private:
  long savedSwitch_ = 0;
  long savedNumber_ = 0;
};

TEST_F(SymbolContext, ThreeDashesBecomeTheContextNumber) {
  struct Row {
    long number;
    const char *text;
    const char *interned;
  } rows[] = {
      {12, "---foo", "012foo"}, {12, "---", "012"},   {7, "---x", "007x"},  {7, "----x", "----x"},
      {7, "--x", "--x"},        {7, "x---y", "x---y"}, {999, "---z", "999z"}, {1234, "---z", "234z"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    // The number is shown in three digits: 7 becomes 007, and 1234 keeps its last three, 234.
    // Exactly three dashes at the start are replaced; two, four, or three further inside the text
    // are left alone.
    symbol_setcontextnumber(row.number);
    t_symbol *s = gensym(row.text);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->s_name, row.interned);
    EXPECT_EQ(gensym(row.interned), s);
  }
}

TEST_F(SymbolContext, RewriteSwitchedOffKeepsTheDashes) {
  symbol_setcontextnumber(7);
  // The switch returns its former state, 1 here and 0 on the second call, which is what lets the
  // fixture restore it.
  EXPECT_EQ(symbol_setcontextrewrite(false), 1);
  EXPECT_STREQ(gensym("---x")->s_name, "---x");
  EXPECT_EQ(symbol_setcontextrewrite(true), 0);
  EXPECT_STREQ(gensym("---x")->s_name, "007x");
}

TEST_F(SymbolContext, LongRewrittenTextIsCutToTheLengthLimit) {
  symbol_setcontextnumber(7);
  std::string text = "---" + fresh("rewrite");
  text.resize(40000, 'r');
  t_symbol *s = gensym(text.c_str());
  ASSERT_NE(s, nullptr);
  // The three digits take the place of three dashes, so 32764 characters of the rest still fit: 3
  // + 32764 = 32767.
  std::string expected = "007" + text.substr(3, kLimit - 3);
  EXPECT_EQ(s->s_name, expected);
  EXPECT_EQ(gensym(text.c_str()), s);
}

TEST_F(Symbol, IsUniqueWantsUAndExactlyNineDigits) {
  struct Row {
    const char *text;
    long unique;
  } rows[] = {{"u123000045", 1}, {"u12300004", 0},  {"u1230000456", 0}, {"x123000045", 0},
              {"u12300004a", 0}, {"U123000045", 0}, {"u", 0},           {"", 0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(symbol_is_unique(gensym(row.text)), row.unique);
  }
  EXPECT_EQ(symbol_is_unique(nullptr), 0);
}

TEST_F(Symbol, UniqueNamesCarryRandomDigitsAndASerialNumber) {
  t_symbol *a = symbol_unique();
  t_symbol *b = symbol_unique();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(symbol_is_unique(a), 1) << a->s_name;
  EXPECT_EQ(symbol_is_unique(b), 1) << b->s_name;
  // Skipping four characters passes the u and the three random digits and leaves the serial
  // number: u123000045 gives 45. Two names made in a row must differ by one.
  EXPECT_EQ(std::stol(b->s_name + 4), std::stol(a->s_name + 4) + 1);
}

TEST_F(Symbol, UniqueNamesFromManyThreadsAreAllDifferent) {
  constexpr int kThreads = 8;
  constexpr int kNames = 500;
  std::vector<std::vector<t_symbol *>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&got, t] {
      for (int i = 0; i < kNames; ++i) got[t].push_back(symbol_unique());
    });
  for (std::thread &thread : threads) thread.join();
  std::set<t_symbol *> names;
  std::set<long> serials;
  for (const auto &list : got)
    for (t_symbol *s : list) {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(symbol_is_unique(s), 1) << s->s_name;
      names.insert(s);
      // The serial numbers are collected apart from the names, so two names that differ in their
      // random digits alone would be noticed.
      serials.insert(std::stol(s->s_name + 4));
    }
  EXPECT_EQ(names.size(), (size_t)kThreads * kNames);
  EXPECT_EQ(serials.size(), (size_t)kThreads * kNames);
}

TEST_F(Symbol, ReleasedUniqueNamesComeBackOnlyPastTenThousandOldestFirst) {
  // What the pool should hold, oldest first.
  std::deque<t_symbol *> model;
  // Releases a name and notes it in the model as well, which keeps the two in the same order. The
  // result 0 means that the name was accepted.
  auto release = [&](t_symbol *s) {
    ASSERT_EQ(symbol_unique_release(s), 0) << s->s_name;
    model.push_back(s);
  };
  EXPECT_EQ(symbol_unique_release(gensym("not-unique")), -1);
  EXPECT_EQ(symbol_unique_release(nullptr), -1);
  // Registrations that ended elsewhere left names in the pool: once it holds
  // more than 10000, each draw hands back the oldest, so draw those out while
  // topping the pool up with names of this test's own.
  long foreign = symbol_unique_poolcount();
  while (symbol_unique_poolcount() <= 10000) release(symbol_unique());
  // Each pass draws one foreign name and, when that leaves 10000, adds a new one of this test's,
  // until the pool holds nothing but names in the model.
  for (; foreign > 0; --foreign) {
    symbol_unique();
    if (symbol_unique_poolcount() <= 10000) release(symbol_unique());
  }
  ASSERT_EQ(symbol_unique_poolcount(), (long)model.size());
  while (model.size() > 10000) {
    EXPECT_EQ(symbol_unique(), model.front());
    model.pop_front();
  }
  // Releasing a name that is already waiting gives 1 and does not add it a second time.
  EXPECT_EQ(symbol_unique_release(model.back()), 1);
  EXPECT_EQ(symbol_unique_poolcount(), 10000);

  // 10000 waiting: a new name, not a released one.
  t_symbol *made = symbol_unique();
  EXPECT_EQ(std::find(model.begin(), model.end(), made), model.end());
  EXPECT_EQ(symbol_unique_poolcount(), 10000);

  // 10001 waiting: the oldest comes back, then new names again.
  release(made);
  // Each round takes the oldest name and releases it to the back, so the pool returns to 10001 and
  // the next round must get the following name.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    t_symbol *expected = model.front();
    EXPECT_EQ(symbol_unique(), expected);
    model.pop_front();
    EXPECT_EQ(symbol_unique_poolcount(), 10000);
    release(expected);
  }
  t_symbol *reused = symbol_unique();
  EXPECT_EQ(reused, model.front());
  model.pop_front();
  EXPECT_EQ(std::find(model.begin(), model.end(), symbol_unique()), model.end());
}

namespace {

// A translation map of two entries; every other symbol has none.
t_symbol *translateForTest(t_symbol *s) {
  if (s == gensym("Hello")) return gensym("Bonjour");
  if (s == gensym("Save")) return gensym("Enregistrer");
  return nullptr;
}

// The translator is global, so it is removed after each test.
class SymbolTranslation : public Symbol {
 protected:
  void TearDown() override { symbol_settranslator(nullptr); }
};

}  // namespace

TEST_F(SymbolTranslation, TranslatedSymbolOrTheSymbolItself) {
  t_symbol *hello = gensym("Hello");
  EXPECT_EQ(symbol_tr(hello), hello);
  EXPECT_EQ(gensym_tr("Hello"), hello);
  symbol_settranslator(translateForTest);
  EXPECT_EQ(symbol_tr(hello), gensym("Bonjour"));
  EXPECT_EQ(gensym_tr("Save"), gensym("Enregistrer"));
  // The translator returns null for a text it does not know, and the symbol itself is then the
  // answer.
  EXPECT_EQ(gensym_tr("Nothing"), gensym("Nothing"));
  EXPECT_EQ(symbol_tr(nullptr), nullptr);
}

TEST_F(Symbol, CompareOrdersTextsByteWise) {
  struct Row {
    const char *a, *b;
    long inOrder;
  } rows[] = {{"abc", "abd", 1}, {"abd", "abc", 0}, {"abc", "abc", 1}, {"ab", "abc", 1},
              {"abc", "ab", 0},  {"Z", "a", 1},     {"\xC3\xA9", "z", 0}, {"", "a", 1}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(symbol_compare(gensym(row.a), gensym(row.b)), row.inOrder);
  }
}

TEST_F(Symbol, StripQuotesRemovesOnlyAnEnclosingPair) {
  struct Row {
    const char *text, *stripped;
  } rows[] = {{"\"abc\"", "abc"}, {"\"abc", "\"abc"}, {"abc\"", "abc\""}, {"\"", ""},
              {"\"\"", ""},       {"", ""},           {"a\"b\"c", "a\"b\"c"}, {"\"\"x\"\"", "\"x\""}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(symbol_stripquotes(gensym(row.text)), gensym(row.stripped));
  }
}

TEST_F(Symbol, StripQuotesWithoutMemoryGivesTheSymbolBack) {
  t_symbol *quoted = gensym("\"quoted\"");
  LogCapture log;
  t_symbol *result;
  {
    FailGuard fail(1);
    result = symbol_stripquotes(quoted);
  }
  EXPECT_EQ(result, quoted);
  // The quoted text has 8 characters, and the terminator makes the block 9 bytes. The symbol was
  // interned before the guard, so the single failure hits the stripping itself.
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 9!\n");
}
