/*
 * Pins down the exact text, result codes and console warnings of the JSON writer for atoms,
 * strings, arrays, dictionaries and other objects. Most tests fill the fixture's d_ or a
 * dictionary of their own, turn it into text with writeJson or writeAtomJson and compare whole
 * strings; some parse the text again to prove that it reads back. Tests about growth, handles and
 * ownership make a writer themselves and must free it. Two tests act in the middle of a write
 * through the globals g_meddled, g_meddle and g_asked, which have to be set before the write
 * starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/data/json_testing.h"

namespace {

using namespace zel::test;

class JsonWriter : public DictionaryTest {
 protected:
  // Lines of kind 2 count as warnings; filtering keeps other console output from upsetting the
  // counts the tests make.
  std::vector<ConsoleLine> warnings() {
    std::vector<ConsoleLine> out;
    for (const ConsoleLine &l : console_.lines())
      if (l.kind == 2) out.push_back(l);
    return out;
  }
};

t_symbol *k(const char *name) { return gensym(name); }

// The caller frees only the returned dictionary; the nested one is handed over to it.
t_dictionary *nestedSample() {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, k("a"), 1);
  t_dictionary *b = dictionary_new();
  dictionary_appendlong(b, k("c"), 2);
  dictionary_appenddictionary(d, k("b"), reinterpret_cast<t_object *>(b));
  return d;
}

TEST_F(JsonWriter, NestedObjectLayoutIsExact) {
  t_dictionary *d = nestedSample();
  // With 1 as second argument the text is indented. The nested object ends with its own newline,
  // so in last place it leaves an empty line before the outer brace.
  EXPECT_EQ(writeJson(d, 1), "{\n\t\"a\" : 1,\n\t\"b\" : \t{\n\t\t\"c\" : 2\n\t}\n\n}\n");
  // In the one-line form a space stands where a closing brace would have its newline, hence the
  // two spaces between the braces and the one at the very end.
  EXPECT_EQ(writeJson(d, 0), "{ \"a\" : 1, \"b\" : { \"c\" : 2 }  } ");
  dictionary_appendlong(d, k("d"), 3);
  EXPECT_EQ(writeJson(d, 1), "{\n\t\"a\" : 1,\n\t\"b\" : \t{\n\t\t\"c\" : 2\n\t}\n,\n\t\"d\" : 3\n}\n")
      << "the comma after a nested object stands on a line of its own";
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JsonWriter, EmptyObjectAndOneLineForm) {
  // The newline after the opening brace and the one before the closing brace are both written even
  // with no entry between them.
  EXPECT_EQ(writeJson(d_, 1), "{\n\n}\n");
  EXPECT_EQ(writeJson(d_, 0), "{  } ");
  dictionary_appendsym(d_, k("x"), k("y"));
  std::string one = writeJson(d_, 0);
  EXPECT_EQ(one.find('\n'), std::string::npos);
  EXPECT_EQ(one.back(), ' ');
}

TEST_F(JsonWriter, KeysInInsertionOrderAReplacedKeyKeepsItsPlace) {
  dictionary_appendlong(d_, k("z"), 1);
  dictionary_appendlong(d_, k("a"), 2);
  dictionary_appendlong(d_, k("m"), 3);
  // Storing "z" again changes both its value and its type, yet it must still come out before "a"
  // and not after "m".
  dictionary_appendsym(d_, k("z"), k("again"));
  EXPECT_EQ(writeJson(d_, 0), "{ \"z\" : \"again\", \"a\" : 2, \"m\" : 3 } ");
}

TEST_F(JsonWriter, ValuesAndTheirResults) {
  t_atom nothing;
  nothing.a_type = atomtype_nothing;
  nothing.a_w.w_obj = nullptr;
  t_atom nullSym;
  nullSym.a_type = atomtype_sym;
  nullSym.a_w.w_sym = nullptr;
  // DS supplies the atom type; only the symbol is then taken away, so the row tests a null name
  // under that type.
  t_atom nullDollsym = DS("x");
  nullDollsym.a_w.w_sym = nullptr;
  // Text and result are checked apart, because an atom can give readable text and still return -1.
  // The symbol ";" is escaped and returns 0, while the semicolon atom is written as a bare ";" and
  // returns -1. 1e-20 gives "0.0" because nothing of it is left within fifteen decimals.
  struct Row {
    t_atom atom;
    const char *text;
    t_zel_err result;
  } rows[] = {
      {nothing, "null", 0},
      {L(-42), "-42", 0},
      {L(std::numeric_limits<t_atom_long>::min()), "-9223372036854775808", 0},
      {F(1.0), "1.0", 0},
      {F(2), "2.0", 0},
      {F(0.1), "0.1", 0},
      {F(0.25), "0.25", 0},
      {F(100), "100.0", 0},
      {F(-1.5), "-1.5", 0},
      {F(1e-20), "0.0", 0},
      {F(123456.789), "123456.789000000004307", 0},  // fifteen decimals, as they fall
      {F(1.0 / 3.0), "0.333333333333333", 0},
      {S("plain"), "\"plain\"", 0},
      {S("q\"b\\s/t\tn\nr\rb\b"), "\"q\\\"b\\\\s/t\\tn\\nr\\rb\\b\"", 0},
      {S("caf\xC3\xA9"), "\"caf\xC3\xA9\"", 0},
      {S(","), "\"\\u002c\"", 0},
      {S(";"), "\"\\u003b\"", 0},
      {S("$"), "\"\\u0024\"", 0},
      {S("$1"), "\"$1\"", 0},
      {nullSym, "\"\"", 0},
      {T(atomtype_semi), "\";\"", -1},
      {T(atomtype_comma), "\",\"", -1},
      {D(3), "\"$3\"", -1},
      {DS("1x"), "\"$1x\"", -1},
      {DS("a\"b"), "\"$a\\\"b\"", -1},
      {nullDollsym, "\"\"", -1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    // 99 is neither of the expected results, so a call that failed to set err would show.
    t_zel_err err = 99;
    EXPECT_EQ(writeAtomJson(r.atom, 1, &err), r.text);
    EXPECT_EQ(err, r.result);
  }
  // The rows that return -1 do so without a warning on the console.
  EXPECT_TRUE(warnings().empty());
}

TEST_F(JsonWriter, ObjectsByClass) {
  t_string *s = string_new("text \"quoted\"");
  Counted *other = newCounted();
  t_atom array[2] = {L(1), objAtom(string_new("x"))};
  t_atomarray *a = atomarray_new(2, array);
  // With this flag the array frees the string inside it, so freeing the dictionary's content needs
  // no extra step here.
  atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
  dictionary_appendobject(d_, k("s"), reinterpret_cast<t_object *>(s));
  dictionary_appendobject(d_, k("o"), ob(other));
  dictionary_appendatomarray(d_, k("a"), reinterpret_cast<t_object *>(a));
  t_zel_err err = 0;
  EXPECT_EQ(writeJson(d_, 0, &err), "{ \"s\" : \"text \\\"quoted\\\"\", \"o\" : \"counted\", \"a\" : [ 1, \"x\" ] } ");
  EXPECT_EQ(err, 0) << "an object of another class is a substitute; the document is whole";
  // Unlike the substitute for an unknown object, an unsupported atom type makes the result -1,
  // although "null" is still written to keep the text well formed.
  t_atom unsupported = T(atomtype_gimme);
  EXPECT_EQ(writeAtomJson(unsupported, 1, &err), "null");
  EXPECT_EQ(err, -1);
  bool reported = false;
  for (const ConsoleLine &l : console_.lines())
    reported |= l.text == "jsonwriter_writeatom: unsupported atom type: 8";
  EXPECT_TRUE(reported);
}

TEST_F(JsonWriter, StringsThatWouldReadAsSpecialAtomsAreEscaped) {
  // These are string objects, not symbols, and the rules differ: the symbol "$1" is written bare,
  // but a string "$1" has its dollar escaped so that it does not come back as a special atom. "$",
  // "$0" and "$12" need no escape here.
  struct Row {
    const char *text, *json;
  } rows[] = {
      {";", "\"\\u003b\""}, {",", "\"\\u002c\""}, {"$1", "\"\\u00241\""}, {"$1x", "\"\\u00241x\""},
      {"$", "\"$\""},         {"$12", "\"$12\""},     {";;", "\";;\""},      {"$0", "\"$0\""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_atom a = objAtom(string_new(r.text));
    EXPECT_EQ(writeAtomJson(a), r.json);
    // Nothing else owns the string the atom points to, so it is freed by hand.
    freeobject(a.a_w.w_obj);
    Parsed p = parseJson(std::string("[") + r.json + "]");
    EXPECT_EQ(dump(p.value), std::string("[T\"") + r.text + "\"]") << "read back as the same text";
    p.release();
  }
}

TEST_F(JsonWriter, ArraysStayOnOneLineObjectsInsideThemDoNot) {
  t_atomarray *empty = atomarray_new(0, nullptr);
  t_dictionary *inner = dictionary_new();
  dictionary_appendlong(inner, k("n"), 1);
  t_atom items[2] = {L(7), objAtom(inner)};
  t_atomarray *mixed = atomarray_new(2, items);
  atomarray_flags(mixed, ATOMARRAY_FLAG_FREECHILDREN);
  dictionary_appendatomarray(d_, k("e"), reinterpret_cast<t_object *>(empty));
  dictionary_appendatomarray(d_, k("m"), reinterpret_cast<t_object *>(mixed));
  // The array adds a level of depth though it starts no new line: the object inside "m" has its
  // braces at two tabs and its entry at three, one more than an object placed directly under a
  // key.
  EXPECT_EQ(writeJson(d_, 1),
            "{\n\t\"e\" : [  ],\n\t\"m\" : [ 7, \t\t{\n\t\t\t\"n\" : 1\n\t\t}\n ]\n}\n");
  t_jsonwriter *w = jsonwriter_new();
  EXPECT_EQ(jsonwriter_writeatomarray(w, reinterpret_cast<t_object *>(empty)), 0);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  EXPECT_STREQ(*h, "[  ]");
  // Four characters, "[  ]", and the terminator make 5.
  EXPECT_EQ(sysmem_handlesize(h), 5) << "the handle is cut to the text and its terminator";
  // The handle is not freed separately, because it was never detached and still belongs to the
  // writer.
  freeobject(reinterpret_cast<t_object *>(w));
}

TEST_F(JsonWriter, NonFiniteFloatsBecomeZeroWithOneWarningEach) {
  const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  t_atom atoms[3];
  for (int i = 0; i < 3; ++i) atom_setfloat(&atoms[i], values[i]);
  dictionary_appendatoms(d_, k("f"), 3, atoms);
  t_zel_err err = 99;
  EXPECT_EQ(writeJson(d_, 0, &err), "{ \"f\" : [ 0.0, 0.0, 0.0 ] } ");
  // Replacing a value is not a failure; only the console tells of it.
  EXPECT_EQ(err, 0);
  std::vector<ConsoleLine> w = warnings();
  ASSERT_EQ(w.size(), 3u);
  for (const ConsoleLine &l : w) {
    EXPECT_EQ(l.text, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
    EXPECT_EQ(l.source, nullptr);
  }
}

TEST_F(JsonWriter, IllegalFloatIsAllOnesInTheExponent) {
  EXPECT_EQ(illegalfloat(std::nan("")), 1);
  EXPECT_EQ(illegalfloat(-std::numeric_limits<double>::infinity()), 1);
  // The largest finite double has an exponent just below all ones and the smallest denormal one of
  // all zeros, so these two are the edges that must still pass.
  EXPECT_EQ(illegalfloat(std::numeric_limits<double>::max()), 0);
  EXPECT_EQ(illegalfloat(std::numeric_limits<double>::denorm_min()), 0);
  EXPECT_EQ(illegalfloat(0.0), 0);
}

// The layout every file keeps: printf's "%0.15f" without its trailing zeros
// but one, for whole numbers, short binary fractions and every other kind.
TEST_F(JsonWriter, FloatsAreFifteenPlacesWithoutTrailingZeros) {
  // The values sit at edges: 2^-15 has exactly fifteen decimals while 2^-16 has sixteen and must
  // be rounded, 4503599627370495.5 lies just below 2^52, where halves end, and 9007199254740992 is
  // 2^53. -0.0 must keep its sign.
  const double values[] = {0.0, -0.0, 1.0, -1.0, 2.0, 100.0, 0.5, -0.25, 34.5, 0.75, 1.0 / 1024,
                           std::ldexp(1.0, -15), std::ldexp(1.0, -16), std::ldexp(3.0, -15), 0.1, 0.2, 1.0 / 3,
                           -2.0 / 3, 1e15 + 0.5, 9007199254740991.0, 9007199254740992.0, 9007199254740993.0,
                           4503599627370495.5, 1e22, -1e300, 123456.789, 1e-7, 5e-324, 0.30000000000000004};
  for (double v : values) {
    // The longest text here is that of -1e300: a sign, 301 digits, the point and fifteen decimals,
    // 318 characters in all.
    char expected[400];
    // The loop below cuts zeros from the end but spares the one right after the point, so
    // "0.100000000000000" becomes "0.1" and "2.000000000000000" becomes "2.0".
    int n = std::snprintf(expected, sizeof expected, "%0.15f", v);
    while (n > 2 && expected[n - 1] == '0' && expected[n - 2] != '.') --n;
    expected[n] = 0;
    SCOPED_TRACE(expected);
    EXPECT_EQ(writeAtomJson(F(v), 1), expected);
  }
}

TEST_F(JsonWriter, HugeFloatsAreWrittenWhole) {
  std::string text = writeAtomJson(F(std::numeric_limits<double>::max()), 1);
  EXPECT_EQ(text.size(), 311u) << "309 digits, the point and one zero";
  EXPECT_EQ(text.substr(0, 6), "179769");
  EXPECT_EQ(text.substr(text.size() - 2), ".0");
}

TEST_F(JsonWriter, ControlBytesAreEscapedSoTheyReadBack) {
  // Raw control bytes would be skipped by the reader and lost.
  std::string text = "a\x01" "b\x0c" "c\x7f" "d\x1f";
  // The literal above is split because b, c and d are hex digits and would otherwise be taken into
  // the escape before them.
  dictionary_appendstring(d_, k("t"), text.c_str());
  std::string json = writeJson(d_, 0);
  // The form feed has a short escape of its own; the other control bytes, 0x7F among them, take
  // the four-digit form.
  EXPECT_EQ(json, "{ \"t\" : \"a\\u0001b\\fc\\u007fd\\u001f\" } ");
  Parsed p = parseJson(json);
  ASSERT_EQ(p.err, 0);
  t_atom back;
  ASSERT_EQ(dictionary_getatom_unchanged(p.dict(), k("t"), &back), 0);
  EXPECT_EQ(dump(back), "T\"" + text + "\"");
  p.release();
}

// Every byte value, at every place of a text long enough to be scanned a
// word at a time, comes out escaped exactly when it must be.
TEST_F(JsonWriter, EachByteIsEscapedWhereverItStands) {
  // The parameter is unsigned on purpose: as a signed char, a byte from 0x80 up could be negative
  // and would pass the test for being below 0x20.
  auto escaped = [](unsigned char c) -> std::string {
    switch (c) {
      case '\b': return "\\b";
      case '\t': return "\\t";
      case '\n': return "\\n";
      case '\r': return "\\r";
      case '\f': return "\\f";
      case '"': return "\\\"";
      case '\\': return "\\\\";
      default: break;
    }
    char u[8];
    std::snprintf(u, sizeof u, "\\u%.4x", c);
    // Bytes from 0x80 up go through unchanged, which keeps UTF-8 sequences whole.
    return c < 0x20 || c == 0x7F ? std::string(u) : std::string(1, (char)c);
  };
  // Zero is left out because it would end the C string given to gensym.
  for (int c = 1; c < 256; ++c) {
    // With words of eight bytes, 0 and 7 are the ends of the first word, 8 and 15 those of the
    // second, 5 is inside one, and 19 is the last byte of the four left over.
    for (size_t at : {0u, 5u, 7u, 8u, 15u, 19u}) {
      // The filler also keeps ",", ";" and "$" from being the whole text, a case in which they are
      // escaped.
      std::string text(20, 'a');
      text[at] = (char)c;
      t_atom a;
      atom_setsym(&a, gensym(text.c_str()));
      std::string expected = "\"" + text.substr(0, at) + escaped((unsigned char)c) + text.substr(at + 1) + "\"";
      ASSERT_EQ(writeAtomJson(a, 0), expected) << "byte " << c << " at " << at;
    }
  }
}

TEST_F(JsonWriter, LongStringsAreEscapedWhole) {
  // The lengths lie around 4096 before escaping. Every seventh character is a quote that takes two
  // bytes, so 4094 characters with 585 quotes become 4681 bytes with the outer quotes.
  for (size_t n : {4094u, 4095u, 4096u, 20000u}) {
    SCOPED_TRACE(n);
    std::string text, expected = "\"";
    for (size_t i = 0; i < n; ++i) {
      char c = i % 7 == 3 ? '"' : (char)('a' + i % 26);
      text += c;
      expected += c == '"' ? "\\\"" : std::string(1, c);
    }
    expected += "\"";
    EXPECT_EQ(writeAtomJson(S(text), 1), expected);
  }
}

TEST_F(JsonWriter, DeepNestingIsIndentedWithAtMost511Tabs) {
  t_dictionary *leaf = dictionary_new();
  dictionary_appendlong(leaf, k("x"), 1);
  t_dictionary *outer = leaf;
  // Counting starts at 1 because the leaf is already one level; the result is JSON_MAX_DEPTH
  // dictionaries, the deepest nesting still written in full.
  for (int i = 1; i < JSON_MAX_DEPTH; ++i) {
    t_dictionary *next = dictionary_new();
    dictionary_appenddictionary(next, k("n"), reinterpret_cast<t_object *>(outer));
    outer = next;
  }
  std::string json = writeJson(outer, 1);
  // The newline in front makes this an exact count of tabs, not just a minimum.
  EXPECT_NE(json.find("\n" + std::string(511, '\t') + "\"x\" : 1\n"), std::string::npos);
  EXPECT_EQ(json.find(std::string(512, '\t')), std::string::npos);
  freeobject(reinterpret_cast<t_object *>(outer));
}

TEST_F(JsonWriter, NestingBeyondTheLimitBecomesNullEvenForADictionaryHoldingItself) {
  dictionary_appendlong(d_, k("n"), 1);
  // Held by reference, the dictionary does not try to free itself again when it is freed.
  dictionary_appendobject_flags(d_, k("self"), reinterpret_cast<t_object *>(d_), ownflag_reference);
  t_zel_err err = 0;
  std::string json = writeJson(d_, 0, &err);
  EXPECT_EQ(err, 0) << "told by the warning; the document itself is whole";
  EXPECT_NE(json.find("\"self\" : null"), std::string::npos);
  size_t opened = 0;
  // No key or value here contains a brace, so each one counted is an opened level. The level after
  // the last becomes null, with a single warning.
  for (char c : json) opened += c == '{';
  EXPECT_EQ(opened, (size_t)JSON_MAX_DEPTH);
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(JsonWriter, AFailedGrowthIsReportedNotHidden) {
  dictionary_appendstring(d_, k("t"), std::string(1000, 'x').c_str());
  t_jsonwriter *w = jsonwriter_new();
  // Set after the writer exists, so that the failure hits the growth for the 1000 characters and
  // not the writer's creation.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(jsonwriter_writedictionary(w, d_), -1);
  // Allocations work again from here, so the next -1 can come only from the failure the writer
  // remembers.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(jsonwriter_writeatom(w, &(const t_atom &)L(1)), -1) << "a text with a hole stays failed";
  freeobject(reinterpret_cast<t_object *>(w));
}

TEST_F(JsonWriter, DetachedOutputOutlivesTheWriter) {
  // Made by class name and driven by messages, so the registered methods and the attribute's
  // default are tested as well as the functions.
  t_jsonwriter *w = static_cast<t_jsonwriter *>(object_new(gensym("nobox"), gensym("jsonwriter")));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(object_attr_getlong(w, gensym("format")), 1);
  object_method(w, gensym("writedictionary"), d_);
  t_handle h = nullptr;
  object_method(w, gensym("getoutput"), &h);
  // From here the handle belongs to the caller: freeing the writer leaves it alone, and the test
  // has to free it itself.
  object_method(w, gensym("detachoutput"), (void *)1);
  freeobject(reinterpret_cast<t_object *>(w));
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(*h, "{\n\n}\n");
  sysmem_freehandle(h);
}

// A text object of another class whose "getptr" changes the dictionary
// being written: the writer walks that dictionary's records directly and
// must find its place again.
struct Meddler {
  t_object ob;
};
// The "getptr" method receives nothing but its object, so the dictionary and the change to make
// reach it through globals.
t_dictionary *g_meddled = nullptr;
void (*g_meddle)(t_dictionary *) = nullptr;

const char *meddlerText(Meddler *) {
  if (g_meddle && g_meddled) g_meddle(g_meddled);
  // Cleared after the call, so the change happens once per write, and a null afterwards proves
  // that the writer asked for the text.
  g_meddle = nullptr;
  return "x";
}

t_object *newMeddler() {
  // The static initialiser builds the class on first use; later calls share it.
  static t_class *c = [] {
    t_class *k = class_new("string", nullptr, nullptr, sizeof(Meddler), nullptr, 0);
    class_addmethod(k, zel::asMethod(meddlerText), "getptr", atomtype_cant, 0);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(JsonWriter, ADictionaryChangedWhileItsValueIsWrittenGoesOnWhereItWas) {
  // The key "b" is already written when the change happens, so "a" and "b" appear in each expected
  // text, even after a clear. What follows depends on what the dictionary then holds: deleted
  // entries are left out and an added one is still reached.
  struct Row {
    const char *what;
    void (*meddle)(t_dictionary *);
    const char *json;
  } rows[] = {
      {"the entry written and the next are deleted",
       [](t_dictionary *d) {
         dictionary_deleteentry(d, k("b"));
         dictionary_deleteentry(d, k("c"));
       },
       "{ \"a\" : 1, \"b\" : \"x\", \"d\" : 4 } "},
      {"the next entry is deleted", [](t_dictionary *d) { dictionary_deleteentry(d, k("c")); },
       "{ \"a\" : 1, \"b\" : \"x\", \"d\" : 4 } "},
      {"the entry written is deleted", [](t_dictionary *d) { dictionary_deleteentry(d, k("b")); },
       "{ \"a\" : 1, \"b\" : \"x\", \"c\" : 3, \"d\" : 4 } "},
      {"an entry is added", [](t_dictionary *d) { dictionary_appendlong(d, k("e"), 5); },
       "{ \"a\" : 1, \"b\" : \"x\", \"c\" : 3, \"d\" : 4, \"e\" : 5 } "},
      {"the dictionary is cleared", [](t_dictionary *d) { dictionary_clear(d); }, "{ \"a\" : 1, \"b\" : \"x\" } "},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    t_dictionary *d = dictionary_new();
    t_object *meddler = newMeddler();
    dictionary_appendlong(d, k("a"), 1);
    // Held by reference, the text object survives the deletion of its entry while its method is
    // still running. That is also why it is freed separately below.
    dictionary_appendobject_flags(d, k("b"), meddler, ownflag_reference);
    dictionary_appendlong(d, k("c"), 3);
    dictionary_appendlong(d, k("d"), 4);
    g_meddled = d;
    g_meddle = row.meddle;
    EXPECT_EQ(writeJson(d, 0), row.json);
    EXPECT_EQ(g_meddle, nullptr) << "the text object was asked";
    g_meddled = nullptr;
    freeobject(reinterpret_cast<t_object *>(d));
    freeobject(meddler);
  }
}

t_jsonwriter *g_asked = nullptr;
std::string g_textSoFar;

TEST_F(JsonWriter, TheOutputAskedForDuringAWriteIsTheTextSoFar) {
  t_dictionary *d = dictionary_new();
  t_object *meddler = newMeddler();
  dictionary_appendlong(d, k("a"), 1);
  dictionary_appendobject_flags(d, k("b"), meddler, ownflag_reference);
  // Long enough to make the output grow after the handle has been given out in mid-write.
  dictionary_appendstring(d, k("c"), std::string(5000, 'c').c_str());
  g_asked = jsonwriter_new();
  object_attr_setlong(g_asked, gensym("format"), 0);
  g_meddled = d;
  g_meddle = [](t_dictionary *) {
    t_handle h = nullptr;
    ASSERT_EQ(jsonwriter_getoutput(g_asked, &h), 0);
    // Copied at once, because later growth may move or change the memory behind the handle.
    g_textSoFar = *h;
  };
  EXPECT_EQ(jsonwriter_writedictionary(g_asked, d), 0);
  // The key and its colon are out before the value is asked for its text, so the output stops
  // right there.
  EXPECT_EQ(g_textSoFar, "{ \"a\" : 1, \"b\" : ");
  // The handle is asked for again instead of reusing one from the middle of the write.
  t_handle h = nullptr;
  ASSERT_EQ(jsonwriter_getoutput(g_asked, &h), 0);
  EXPECT_EQ(std::string(*h), "{ \"a\" : 1, \"b\" : \"x\", \"c\" : \"" + std::string(5000, 'c') + "\" } ")
      << "the writer goes on in the handle as the resize left it";
  freeobject(reinterpret_cast<t_object *>(g_asked));
  g_asked = nullptr;
  g_meddled = nullptr;
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(meddler);
}

TEST_F(JsonWriter, NullArgumentsAreRefused) {
  t_jsonwriter *w = jsonwriter_new();
  EXPECT_EQ(jsonwriter_writedictionary(w, nullptr), -1);
  EXPECT_EQ(jsonwriter_writedictionary(nullptr, d_), -1);
  EXPECT_EQ(jsonwriter_writeatom(w, nullptr), -1);
  EXPECT_EQ(jsonwriter_getoutput(w, nullptr), -1);
  t_handle h = nullptr;
  EXPECT_EQ(jsonwriter_getoutput(w, &h), 0);
  // The refused calls left no text behind, and a writer without text still gives a valid empty
  // string.
  EXPECT_STREQ(*h, "");
  freeobject(reinterpret_cast<t_object *>(w));
}

}  // namespace

// A special atom read from named escapes must read back as the same atom:
// a "\u" escape in its text would make it a plain string.
TEST_F(JsonWriter, SpecialAtomsWithNamedEscapesReadBackAsThemselves) {
  for (const char *json : {"[\"$2x\\fo\"]", "[\"$1\\t\\b\\n\\r\\f\"]", "[\"$3\\f\"]"}) {
    SCOPED_TRACE(json);
    Parsed first = parseJson(json);
    ASSERT_EQ(first.err, 0);
    ASSERT_TRUE(first.has());
    std::string once = writeAtomJson(first.value, 0);
    Parsed again = parseJson(once);
    ASSERT_EQ(again.err, 0);
    EXPECT_EQ(dump(again.value), dump(first.value)) << once;
    // The dump marks plain text with T", so its absence shows that the reader kept the dollar
    // form.
    EXPECT_EQ(dump(first.value).find("T\""), std::string::npos) << "read as a special atom";
    // Writing the atom that was read back gives the same text, so repeated saving and loading does
    // not alter it.
    EXPECT_EQ(writeAtomJson(again.value, 0), once);
    first.release();
    again.release();
  }
}
