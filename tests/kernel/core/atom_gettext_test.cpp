/*
 * Checks how atoms become text, from whole lists down to the quoting of one symbol. Most list
 * cases are table rows that checkRenderings sends through text, which has a new block allocated,
 * checks its size, copies it and frees it. Other tests pass a buffer of their own, where the size
 * is the room and the text is cut to fit. The quick renderers atom_string, attostr and mayquote
 * return text from buffers they keep themselves, so separate tests cover how those buffers behave
 * between functions, between threads and at a thread's end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/atom_testing.h"
#include "tests/support/log_capture.h"
#include "zel/atom.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using namespace zel::test;

// Renders into a new block and returns its text (checking the block's size).
std::string text(const std::vector<t_atom> &atoms, long flags = 0, long precision = -1) {
  long size = 0;
  char *out = nullptr;
  EXPECT_EQ(atom_gettext_precision((long)atoms.size(), atoms.data(), &size, &out, flags, precision),
            KERR_NONE);
  // Stands in for a missing text, as a std::string cannot be built from a null pointer.
  if (!out) return "<null>";
  std::string s(out);
  // An empty list is left out because its reported size is 0 while its block holds one byte, the
  // end of the text.
  if (!atoms.empty()) {
    EXPECT_EQ(size, (long)s.size() + 1);
    EXPECT_EQ(sysmem_ptrsize(out), (t_ptr_size)s.size() + 1);
  }
  sysmem_freeptr(out);
  return s;
}

// One table row. A precision of -1 leaves the number of decimals to the flags; 0 or more overrides
// them.
struct Rendering {
  const char *name;
  std::vector<t_atom> atoms;
  long flags;
  long precision;
  const char *expected;
};

void checkRenderings(const std::vector<Rendering> &rows) {
  for (const Rendering &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text(row.atoms, row.flags, row.precision), row.expected);
  }
}

TEST(AtomGettext, NumbersAndSeparators) {
  const double inf = INFINITY;
  // By default a float gets six decimals, then loses its trailing zeros but not its point, so 1.0
  // gives "1." and stays distinct from the long 1. Exponent form starts above 1e15 and for
  // positive values alone: -1e20 is written out in full. A comma atom drops the space before
  // itself, giving "1, 2"; with the comma flag the separator brings a comma of its own, giving
  // "1,, 2".
  checkRenderings({
      {"mixed list", {L(1), F(0.5), S("a b"), T(atomtype_semi), S("x")}, 0, -1, "1 0.5 \"a b\" ; x"},
      {"whole float keeps its point", {F(1.0)}, 0, -1, "1."},
      {"big float in exponent form", {F(1e20)}, 0, -1, "1.000000e+20"},
      {"1e15 itself is fixed", {F(1e15)}, 0, -1, "1000000000000000."},
      {"just above 1e15", {F(1.0000001e15)}, 0, -1, "1.000000e+15"},
      {"negative big float is fixed", {F(-1e20)}, 0, -1, "-100000000000000000000."},
      {"keep zeros", {F(1.5), F(2.0)}, atomtext_keepzeros, -1, "1.500000 2.000000"},
      {"precision 0 has no point", {F(2.7)}, 0, 0, "3"},
      {"precise", {F(1.0 / 3)}, atomtext_precise, -1, "0.333333333333"},
      {"two decimals", {F(1.0 / 3)}, atomtext_twodecimals, -1, "0.33"},
      {"precise wins over two decimals", {F(2.0 / 3)}, atomtext_precise | atomtext_twodecimals, -1,
       "0.666666666667"},
      {"given precision wins over flags", {F(1.0 / 3)}, atomtext_precise, 3, "0.333"},
      {"exponent form keeps its zeros", {F(2e20)}, 0, 2, "2.00e+20"},
      {"nan and infinities", {F(NAN), F(inf), F(-inf)}, 0, -1, "nan inf -inf"},
      {"integer limits", {L(INT64_MIN), L(INT64_MAX)}, 0, -1,
       "-9223372036854775808 9223372036854775807"},
      {"comma gets no separator before it", {L(1), T(atomtype_comma), L(2)}, 0, -1, "1, 2"},
      {"comma separated", {L(1), T(atomtype_comma), L(2)}, atomtext_commaseparated, -1, "1,, 2"},
      {"comma separated list", {L(1), L(2), L(3)}, atomtext_commaseparated, -1, "1, 2, 3"},
      {"placeholders", {D(3), DS("1-vol")}, 0, -1, "$3 $1-vol"},
      {"tags without text", {T(atomtype_nothing), T(atomtype_gimme), T(atomtype_deflong), T(99)}, 0, -1,
       "<unknown> <unknown> <unknown> <unknown>"},
  });
}

TEST(AtomGettext, PrecisionIsClippedTo256) {
  // The size is "0." and 256 decimals. The stored value of 1/3 ends after 54 decimals, so the rest
  // are zeros, and the flag has them kept.
  std::string s = text({F(1.0 / 3)}, atomtext_keepzeros, 1000);
  EXPECT_EQ(s.size(), 2u + 256u);
  EXPECT_EQ(s.substr(0, 8), "0.333333");
}

TEST(AtomGettext, SymbolQuotingAndEscaping) {
  // A symbol with a space is put in quotes, and inside them just the quotes are escaped, so "a
  // b,c" keeps its bare comma. Without a space there are no quotes, and commas, semicolons,
  // dollars, quotes and backslashes each get a backslash instead. An empty symbol leaves two
  // separators side by side unless a quoting flag makes it visible. The flags also act on each
  // other: with atomtext_noescapes alone a symbol already in quotes is copied as it is, but with
  // atomtext_quotenumbers added its quotes are escaped.
  checkRenderings({
      {"dollar word is escaped", {S("$1")}, 0, -1, "\\$1"},
      {"comma escaped", {S("a,b")}, 0, -1, "a\\,b"},
      {"semicolon escaped", {S("a;b")}, 0, -1, "a\\;b"},
      {"quote and backslash escaped", {S("a\"b\\c")}, 0, -1, "a\\\"b\\\\c"},
      {"space quotes, comma then stays", {S("a b,c")}, 0, -1, "\"a b,c\""},
      {"quoted text escapes quotes only", {S("a b\"$")}, 0, -1, "\"a b\\\"$\""},
      {"quote every symbol", {S("a,b"), S("x")}, atomtext_quotesymbols, -1, "\"a,b\" \"x\""},
      {"raw symbols", {S("a b"), S("a,b")}, atomtext_rawsymbols, -1, "a b a,b"},
      {"quote numbers", {S("12"), S(""), S("1e5"), S("abc")}, atomtext_quotenumbers, -1,
       "\"12\" \"\" \"1e5\" abc"},
      {"raw symbols still quote numbers", {S("12")}, atomtext_rawsymbols | atomtext_quotenumbers, -1,
       "\"12\""},
      {"empty symbol without flags", {S("a"), S(""), S("b")}, 0, -1, "a  b"},
      {"no escapes", {S("a,b"), S("$1")}, atomtext_noescapes, -1, "a,b $1"},
      {"no escapes still quotes", {S("a b\"c")}, atomtext_noescapes, -1, "\"a b\"c\""},
      {"quoted text copied with escaped quotes", {S("\"x\"")}, atomtext_noescapes | atomtext_quotenumbers, -1,
       "\\\"x\\\""},
      {"quoted text as is with no escapes alone", {S("\"x\"")}, atomtext_noescapes, -1, "\"x\""},
      {"dollar symbol quoted", {DS("a b")}, 0, -1, "\"$a b\""},
      {"dollar symbol with quote flag", {DS("1-vol")}, atomtext_quotesymbols, -1, "\"$1-vol\""},
      {"dollar symbol escapes its text", {DS("1,x")}, 0, -1, "$1\\,x"},
  });
}

TEST(AtomGettext, NullSymbolsRenderUnknown) {
  t_atom s = T(atomtype_sym), ds = T(atomtype_dollsym);
  EXPECT_EQ(text({s, ds}), "<unknown> <unknown>");
}

TEST(AtomGettext, NewlineSymbolsTakeNoSeparator) {
  // With the flag, the space is dropped after a symbol that ends in a line end, and before a
  // symbol that is nothing but a line end. "\nb" has more text after its line end, so it still
  // gets the space.
  checkRenderings({
      {"plain", {S("line\n"), S("next")}, 0, -1, "line\n next"},
      {"after a line end", {S("line\n"), S("next")}, atomtext_newlines, -1, "line\nnext"},
      {"return too", {S("line\r"), S("next")}, atomtext_newlines, -1, "line\rnext"},
      {"before a lone line end", {S("a"), S("\n"), S("b")}, atomtext_newlines, -1, "a\nb"},
      {"not before a longer one", {S("a"), S("\nb")}, atomtext_newlines, -1, "a \nb"},
      {"lone line end without the flag", {S("a"), S("\n"), S("b")}, 0, -1, "a \n b"},
  });
}

TEST(AtomGettext, ObjectsGiveValueTextOrClassName) {
  FakeObjects objects;
  FakeObject *valued = objects.make("number");
  valued->valueText = "7 8";
  FakeObject *plain = objects.make("thing");
  FakeObject *dead = objects.make("thing");
  // Clearing the magic number makes the object invalid while its memory stays readable, so the
  // renderer can find out without touching freed memory.
  dead->ob.o_magic = 0;
  t_atom none;
  atom_setobj(&none, nullptr);
  EXPECT_EQ(text({objects.atom(valued), objects.atom(plain), objects.atom(dead), none}),
            "7 8 thing <nogood_object> <nogood_object>");
}

TEST(AtomGettext, CallersBufferIsCut) {
  std::vector<t_atom> atoms = {S("hello"), S("world")};
  char buf[16];
  char *out = buf;
  struct Row {
    long size;
    const char *expected;
  };
  // The size counts the closing null: 5 leaves room for the four letters of "hell", and 1 for the
  // null alone.
  for (Row row : {Row{16, "hello world"}, Row{5, "hell"}, Row{2, "h"}, Row{1, ""}}) {
    SCOPED_TRACE(row.size);
    // Filled with z each time, so the end of the text must come from this call and not from the
    // row before.
    std::memset(buf, 'z', sizeof buf);
    long size = row.size;
    EXPECT_EQ(atom_gettext(2, atoms.data(), &size, &out, 0), KERR_NONE);
    EXPECT_EQ(out, buf);
    // In a caller's buffer the size stays the room that was given; it does not become the length
    // of the text.
    EXPECT_EQ(size, row.size);
    EXPECT_STREQ(buf, row.expected);
  }
  // A negative size writes nothing at all.
  std::memset(buf, 'z', sizeof buf);
  long size = -4;
  EXPECT_EQ(atom_gettext(2, atoms.data(), &size, &out, 0), KERR_NONE);
  EXPECT_EQ(buf[0], 'z');
}

TEST(AtomGettext, SizeZeroMeansNewBlock) {
  t_atom a = S("abc");
  char buf[8] = "zzzzzzz";
  char *out = buf;
  // A size of 0 asks for a new block even when the pointer is set: out is replaced, the old buffer
  // is left alone, and the caller has a block to free. The size then becomes 4, three letters and
  // the null.
  long size = 0;
  EXPECT_EQ(atom_gettext(1, &a, &size, &out, 0), KERR_NONE);
  ASSERT_NE(out, buf);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(buf, "zzzzzzz");
  sysmem_freeptr(out);
}

TEST(AtomGettext, NoAtomsGiveTheEmptyText) {
  char buf[4] = "zzz";
  char *out = buf;
  long size = 4;
  EXPECT_EQ(atom_gettext(0, nullptr, &size, &out, 0), KERR_NONE);
  EXPECT_STREQ(buf, "");

  out = nullptr;
  // A null pointer asks for a new block whatever the size says, so the 99 is not taken as room.
  size = 99;
  EXPECT_EQ(atom_gettext(0, nullptr, &size, &out, 0), KERR_NONE);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(sysmem_ptrsize(out), 1);
  sysmem_freeptr(out);
}

TEST(AtomGettext, BadArgumentsAreRefused) {
  t_atom a = L(1);
  long size = 0;
  char *out = nullptr;
  // Each call gets one argument wrong, and none of them may leave a block behind in out.
  EXPECT_EQ(atom_gettext(-1, &a, &size, &out, 0), KERR_GENERIC);
  EXPECT_EQ(atom_gettext(1, nullptr, &size, &out, 0), KERR_GENERIC);
  EXPECT_EQ(atom_gettext(1, &a, nullptr, &out, 0), KERR_GENERIC);
  EXPECT_EQ(atom_gettext(1, &a, &size, nullptr, 0), KERR_GENERIC);
  EXPECT_EQ(out, nullptr);
}

TEST(AtomGettext, OutOfMemoryGivesNullText) {
  t_atom a = S("abc");
  long size = 0;
  char *out = nullptr;
  zel::test::LogCapture log;
  zel::sysmem::failNextAllocations(1);
  // The result is still KERR_NONE when memory runs out, so a caller has to test the pointer. The 4
  // bytes in the log are "abc" and its null.
  EXPECT_EQ(atom_gettext(1, &a, &size, &out, 0), KERR_NONE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 4!\n");
}

TEST(AtomString, QuickText) {
  FakeObjects objects;
  t_atom nullObject;
  atom_setobj(&nullObject, nullptr);
  struct Row {
    t_atom a;
    const char *atomString, *attostrText;
  };
  // The two functions differ on floats: atom_string gives two decimals and keeps the sign of a
  // value that rounds to zero, so -0.004 becomes "-0.00", while attostr gives "?". Neither of them
  // quotes a symbol with a space.
  const Row rows[] = {
      {T(atomtype_nothing), "(end)", "(end)"},
      {L(-5), "-5", "-5"},
      {F(2.5), "2.50", "?"},
      {F(-0.004), "-0.00", "?"},
      {S("a b"), "a b", "a b"},
      {objects.atom(objects.make("thing")), "thing", "thing"},
      {nullObject, "NULL", "NULL"},
      {T(atomtype_semi), ";", ";"},
      {T(atomtype_comma), ",", ","},
      {D(12), "$12", "$12"},
      {DS("1-vol"), "$1-vol", "$1-vol"},
      {T(atomtype_gimme), "?", "?"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.atomString);
    EXPECT_STREQ(atom_string(&row.a), row.atomString);
    EXPECT_STREQ(attostr(row.a.a_type, &row.a.a_w), row.attostrText);
  }
}

TEST(AtomString, EachRendererKeepsItsOwnBuffer) {
  t_atom a = L(1), b = L(2);
  const char *first = atom_string(&a);
  const char *other = attostr(b.a_type, &b.a_w);
  EXPECT_STREQ(first, "1");
  EXPECT_STREQ(other, "2");
  EXPECT_STREQ(mayquote("x y"), "\"x y\"");
  // Read again after the other two functions have run, which would show if they wrote into the
  // same buffer.
  EXPECT_STREQ(first, "1");
}

TEST(AtomString, ThreadsDoNotShareTheBuffer) {
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  // Each thread counts in an element of its own, so no lock is needed; the counts are read after
  // the threads have been joined.
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      t_atom a = L(1000 + t);
      std::string expected = std::to_string(1000 + t);
      for (int i = 0; i < kRounds; ++i)
        if (expected != atom_string(&a)) ++mismatches[t];
    });
  }
  for (auto &th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// Renders at the thread's end, from a thread_local destructor.
struct RendersAtThreadEnd {
  // While this is null the destructor renders nothing. The string it points to must outlive the
  // thread.
  std::string *out = nullptr;
  ~RendersAtThreadEnd() {
    t_atom a = L(7);
    if (out) *out = std::string(atom_string(&a)) + "|" + mayquote("a b") + "|" + attostr(a.a_type, &a.a_w);
  }
};

TEST(AtomString, ThreadKeepsItsBuffersToItsEnd) {
  // Threads one after another, each using every buffer first in its life or
  // first at its end: the texts stay right and no thread's blocks are lost.
  for (bool usedBefore : {true, false}) {
    for (int round = 0; round < 3; ++round) {
      std::string atEnd, during;
      std::thread([&] {
        // Made on the thread's first pass through here and destroyed at that thread's end, before
        // join returns. It is made ahead of the first rendering, and thread_local objects are
        // destroyed in reverse order, so a thread_local set up by that rendering would already be
        // gone when this destructor renders.
        thread_local RendersAtThreadEnd renderer;
        renderer.out = &atEnd;
        // Leaves the first use of the buffers to the destructor at the thread's end.
        if (!usedBefore) return;
        t_atom a = L(round);
        during = std::string(atom_string(&a)) + "|" + mayquote("c d") + "|" + attostr(a.a_type, &a.a_w);
      }).join();
      SCOPED_TRACE(round);
      EXPECT_EQ(atEnd, "7|\"a b\"|7");
      EXPECT_EQ(during, usedBefore ? std::to_string(round) + "|\"c d\"|" + std::to_string(round) : "");
    }
  }
}

TEST(AtomString, MayQuote) {
  const char *plain = "abc", *quoted = "\"a b\"";
  // These compare addresses: text that needs no quotes, or has them at both ends, comes back as
  // the same pointer with nothing copied. A lone opening quote does not count as quoted, and it is
  // not escaped when quotes are added.
  EXPECT_EQ(mayquote(plain), plain);
  EXPECT_EQ(mayquote(quoted), quoted);
  EXPECT_STREQ(mayquote("a b"), "\"a b\"");
  EXPECT_STREQ(mayquote("\"a b"), "\"\"a b\"");
  EXPECT_EQ(mayquote(nullptr), nullptr);

  // Over-long text is cut but still gets its closing quote: 32765 characters between two quotes
  // make 32767, or 32768 bytes with the null.
  std::string longText(40000, 'x');
  longText[10] = ' ';
  std::string q = mayquote(longText.c_str());
  EXPECT_EQ(q.size(), 32767u);
  EXPECT_EQ(q.front(), '"');
  EXPECT_EQ(q.back(), '"');
}

TEST(AtomText, QuotestringCopy) {
  struct Row {
    const char *src;
    bool quote, escapeQuoted;
    const char *expected;
  };
  // Whitespace is enough to bring on quotes. With quote set as well, the text gets escaped quotes
  // inside the plain ones, while "ab" gets the plain pair alone. Text already in quotes has them
  // escaped if either switch is on and is copied unchanged if both are off. The last row has bytes
  // above 127, where a0 must not be taken for a space.
  const Row rows[] = {
      {"\"x\"", false, true, "\\\"x\\\""},
      {"\"x\"", true, true, "\\\"x\\\""},
      {"\"x\"", false, false, "\"x\""},
      {"a b", true, false, "\"\\\"a b\\\"\""},
      {"a b", false, false, "\"a b\""},
      {"a\tb", false, false, "\"a\tb\""},
      {"ab", true, false, "\"ab\""},
      {"ab", false, false, "ab"},
      {"\xc3\xa9\xa0", false, false, "\xc3\xa9\xa0"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.src);
    // The function is not told how big the destination is, so the caller must leave room for the
    // added quotes and backslashes.
    char dst[64];
    quotestring_copy(row.src, dst, row.quote, row.escapeQuoted);
    EXPECT_STREQ(dst, row.expected);
  }
}

TEST(AtomText, TextIsNumeric) {
  struct Row {
    const char *text;
    bool numeric;
  };
  // The whole text has to read as a number, so "12abc" fails on what is left over. Leading spaces
  // and hexadecimal are accepted, and so is the empty text, which fits with the quoting of an
  // empty symbol under atomtext_quotenumbers.
  const Row rows[] = {{"12", true},    {"-3", true},  {"1.5", true},   {"1e5", true}, {"", true},
                      {" 12", true},   {"0x10", true}, {"abc", false}, {"12abc", false},
                      {"1.2.3", false}, {"-", false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(text_is_numeric(row.text), row.numeric);
  }
  EXPECT_FALSE(text_is_numeric(nullptr));
}

}  // namespace
