/*
 * Feeds JSON texts to the kernel's reader and checks the values, error codes and messages that
 * come back. Most tests go through parseJson, which yields a Parsed with code, message and value,
 * or through parsedDump, which turns the result into a compact text to compare; a few drive a
 * t_jsonreader by hand to control lengths, reuse and memory. A parse that succeeds hands its
 * object to the test, which must release or free it; a refused one hands out nothing. The sizing
 * tests look past the values at the slot count of the dictionaries, and the allocation tests
 * repeat one parse with a later and later failure until it succeeds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kernel/data/dictionary_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/data/json_testing.h"

namespace {

using namespace zel::test;

class JsonReader : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    // Runs after the base set-up and before any test body, as nearly every test here parses string
    // values.
    string_initclass();
  }
};

TEST_F(JsonReader, ValuesBecomeKernelValues) {
  struct Row {
    std::string text, dump;
  } rows[] = {
      {"{}", "{}"},
      {"[]", "[]"},
      {"[1, 2.5, \"x\", true, false, null]", "[L1,F2.5,T\"x\",L1,L0,N]"},
      {"{\"a\":{\"b\":[[],{}]},\"c\":-0}", "{a:{b:[[],{}]},c:L0}"},
      {"[-1.5e-3, 1E+2, 1e5, 1., 0.e1, -0.25, 12345678901234]",
       "[F-0.0015,F100,F100000,F1,F0,F-0.25,L12345678901234]"},
      {"[99999999999999999999, -99999999999999999999]",
       "[L" + std::to_string(LLONG_MAX) + ",L" + std::to_string(LLONG_MIN) + "]"},
      {"[\"\", \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", "[T\"\",T\"\"\\/\b\f\n\r\t\"]"},
      {"[\"\\u0041\\u00e9\\u20AC\"]", "[T\"A\xC3\xA9\xE2\x82\xAC\"]"},
      {" \t\r\n{ \"k\" : [ 1 , 2 ] } \n", "{k:[L1,L2]}"},
      // Keys are symbols and never special; values may be.
      {"{\";\":\";\",\",\":\",\"}", "{;:;,,:,}"},
      {"[\"\\u003b\", \"\\u002c\", \"$\", \"\\u00241\"]", "[T\";\",T\",\",T\"$\",T\"$1\"]"},
      {"[\"$1\", \"$9\", \"$0\", \"$1x\", \"$10\", \"$12\", \"$x\"]", "[$1,$9,T\"$0\",$$1x,$$10,T\"$12\",T\"$x\"]"},
      {"{\"a\":1,\"b\":2,\"a\":3}", "{a:L3,b:L2}"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(parsedDump(r.text), r.dump);
  }
}

TEST_F(JsonReader, LongTokensGrowTheirBlock) {
  std::string text(100000, 'x');
  // Puts a two-byte character at every 997th byte. The last pair starts at 100 * 997 = 99700, so i
  // + 1 stays inside the 100000 bytes; a length one above a multiple of 997 would overwrite the
  // string's terminator instead.
  for (size_t i = 0; i < text.size(); i += 997) text[i] = '\xC3', text[i + 1] = '\xA9';
  std::string escaped;
  // Each escape takes six bytes of text and yields two, so 30000 bytes read become 10000 stored.
  // The 20000 sevens further down make a long number token, which ends clamped at LLONG_MAX.
  for (int i = 0; i < 5000; ++i) escaped += "\\u00e9";
  std::string expectedEscaped;
  for (int i = 0; i < 5000; ++i) expectedEscaped += "\xC3\xA9";
  EXPECT_EQ(parsedDump("[\"" + text + "\", \"" + escaped + "\", " + std::string(20000, '7') + "]"),
            "[T\"" + text + "\",T\"" + expectedEscaped + "\",L" + std::to_string(LLONG_MAX) + "]");
}

TEST_F(JsonReader, DictionariesAreReadOnlyArraysOwnTheirObjects) {
  Parsed p = parseJson("{\"a\":[\"x\",{}]}");
  ASSERT_EQ(p.err, 0);
  // Asserted, not just expected, because the lines below reach into the dictionary.
  ASSERT_TRUE(p.has());
  EXPECT_EQ(p.dict()->locked, 0);
  t_object *array = nullptr;
  ASSERT_EQ(dictionary_getatomarray(p.dict(), gensym("a"), &array), 0);
  // Masked with the flag itself, so the array may carry other flags without failing the test.
  EXPECT_EQ(atomarray_getflags(reinterpret_cast<t_atomarray *>(array)) & ATOMARRAY_FLAG_FREECHILDREN,
            ATOMARRAY_FLAG_FREECHILDREN);
  p.release();
}

// The char number is one past the column of the character that stopped the reader: in { "a" 1} the
// 1 is the seventh character, so char=8. A tab counts as one column, and \n, \r\n and a lone \r
// each count as one line end. The excerpt includes the stopping character and squeezes a run of
// blanks into one space. Blanks also choose the message: {"k":1] reports an unexpected ']', while
// {"k":1 ] reports what was expected after the value.
TEST_F(JsonReader, ErrorsTellWhereAndWhat) {
  struct Row {
    std::string text, message;
  } rows[] = {
      {"1", "parsing object, possible missing initial '{' character: line=1, char=2, text='...1'"},
      {"\"x\"", "parsing object, possible missing initial '{' character: line=1, char=2, text='...\"'"},
      {"{ \"a\" 1}", "':' character expected after key: line=1, char=8, text='...{ \"a\" 1'"},
      {"{\n\t\t\"a\"  1}", "':' character expected after key: line=2, char=9, text='...{ \"a\" 1'"},
      {"{\r\n\"a\" 1}", "':' character expected after key: line=2, char=6, text='...{ \"a\" 1'"},
      {"{\r\"a\" 1}", "':' character expected after key: line=2, char=6, text='...{ \"a\" 1'"},
      {"[\"a\tb\"]", "parsing string, possible missing quote: line=1, char=5, text='...[\"a '"},
      {"{\"a\tb\":1}", "parsing key, possible missing quote: line=1, char=5, text='...{\"a '"},
      {"[1}", "'}' character unexpected: line=1, char=4, text='...[1}'"},
      {"[1,]", "value expected in array, possible extra comma or missing ']': line=1, char=5, text='...[1,]'"},
      {"{\"k\":1x}", "syntax error in value for key 'k': line=1, char=8, text='...{\"k\":1x'"},
      {"{\"k\":1,}", "key expected, possible extra comma or missing '}': line=1, char=9, text='...{\"k\":1,}'"},
      {"{\"k\":}", "value expected for key 'k': line=1, char=7, text='...{\"k\":}'"},
      {"{\"k\":1]", "']' character unexpected: line=1, char=8, text='...{\"k\":1]'"},
      {"{\"k\":1 ]", "',' or '}' character expected after value for key 'k': line=1, char=9, text='...{\"k\":1 ]'"},
      {"[1 }", "',' or ']' character expected in array: line=1, char=5, text='...[1 }'"},
      {"[tru]", "parsing boolean: line=1, char=6, text='...[tru]'"},
      {"[nul]", "parsing null: line=1, char=6, text='...[nul]'"},
      {"[\"\\u12x\"]", "parsing unicode escape: line=1, char=8, text='...[\"\\u12x'"},
      {"[1 2]", "',' or ']' character expected in array: line=1, char=5, text='...[1 2'"},
      {"{}}", "',' or ']' or '}' character expected: line=1, char=4, text='...{}}'"},
      // Blanks around the colon or comma right after a string or number.
      {"{\"a\" , 1}", "':' character expected after key: line=1, char=7, text='...{\"a\" ,'"},
      {"{\"a\"\n ,1}", "':' character expected after key: line=2, char=3, text='...{\"a\" ,'"},
      {"{\"a\":\"x\" , }",
       "key expected, possible extra comma or missing '}': line=1, char=13, text='...{\"a\":\"x\" , }'"},
      {"[\"x\" ,]",
       "value expected in array, possible extra comma or missing ']': line=1, char=8, text='...[\"x\" ,]'"},
      {"{\"a\":\"x\" \"b\":1}",
       "',' or '}' character expected after value for key 'a': line=1, char=11, text='...{\"a\":\"x\" \"'"},
      {"[1 ,]", "value expected in array, possible extra comma or missing ']': line=1, char=6, text='...[1 ,]'"},
      {"{\"a\" :: 1}", "value expected for key 'a': line=1, char=8, text='...{\"a\" ::'"},
      {"[1 ]]", "',' or ']' or '}' character expected: line=1, char=6, text='...[1 ]]'"},
      {"[-1 x]", "',' or ']' character expected in array: line=1, char=6, text='...[-1 x'"},
      {"[1.5 ,,]",
       "value expected in array, possible extra comma or missing ']': line=1, char=8, text='...[1.5 ,,'"},
      {"{\"k\":\"v\" , \"k2\" 1}",
       "':' character expected after key: line=1, char=18, text='...{\"k\":\"v\" , \"k2\" 1'"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    Parsed p = parseJson(r.text);
    // All three matter together: the code, no value and the exact wording. There is nothing to
    // release after a refusal.
    EXPECT_EQ(p.err, -1);
    EXPECT_FALSE(p.has()) << "nothing is handed out";
    EXPECT_EQ(p.message, r.message);
  }
}

TEST_F(JsonReader, TheExcerptIsTheLast64BytesBeforeTheStop) {
  // The x is character 102, after the bracket and 100 ones, hence char=103. The excerpt keeps 64
  // ones and the x itself, so the bracket and the first 36 ones drop out.
  std::string text = "[" + std::string(100, '1') + "x]";
  Parsed p = parseJson(text);
  EXPECT_EQ(p.err, -1);
  EXPECT_EQ(p.message, "syntax error in array: line=1, char=103, text='..." + std::string(64, '1') + "x'");
}

TEST_F(JsonReader, StrictJsonIsAcceptedAndRefusedAsElsewhere) {
  const char *valid[] = {
      "[0]", "[-0]", "[-0.0]", "[1e-7]", "[1E7]", "[1e+7]", "[1.5E-7]", "[\"\\/\"]", "[[[]]]",
      "{\"\":\"\"}", "{\"a b\":{\"c\":[true,false,null]}}", "[\"\xF0\x9F\x98\x80\"]", "[1,\n2\r\n,3]",
      "{\"k\\n\\u0041\":1}",
  };
  for (const char *text : valid) {
    SCOPED_TRACE(text);
    // With a start of 0, rfind matches only at the beginning, so this asks whether the dump opens
    // with the error mark. It checks acceptance alone; the values are compared in other tests.
    EXPECT_EQ(parsedDump(text).rfind("<error", 0), std::string::npos);
  }
  const char *invalid[] = {
      "[1,]", "[,1]", "[,]", "{,}", "{\"a\":1,}", "{\"a\"}", "{\"a\":}", "{1:2}", "{a:1}", "[01]", "[.5]",
      "[1.5.]", "[1..5]", "['a']", "[True]", "[NULL]", "[NaN]", "[Infinity]", "[-Infinity]", "[0x10]",
      "[+1]", "[-]", "[1e]", "[1e+]", "[1e5.5]", "[\"\\x\"]", "[\"\\u12\"]", "[\"\\U0041\"]", "[1 2]",
      "[\"a\" \"b\"]", "{} {}", "{}x", "[]]", "[[]", "{\"a\":1}}", "{\"a\" 1}", "[\"a\nb\"]",
      "{\"a\":1 \"b\":2}", "[1]\"x\"", "[\"\\\"]",
  };
  // Several of these fail only after a complete value, such as {}x or {} {}, so the reader has to
  // look at what follows the closing bracket. In the last one the backslash escapes the quote and
  // the string never ends.
  for (const char *text : invalid) {
    SCOPED_TRACE(text);
    Parsed p = parseJson(text);
    EXPECT_EQ(p.err, -1);
    EXPECT_FALSE(p.has());
  }
}

// An exponent makes even a zero a float: 0e1 gives F0 and -0e-2 gives F-0 with its sign, while -0
// without one is the integer L0. Digits after a leading zero are refused, as in 01 and 00e1, and
// so is an exponent without digits.
TEST_F(JsonReader, NumberForms) {
  struct Row {
    std::string text;
    t_zel_err err;
    std::string dump;
  } rows[] = {
      {"[0e1, 0e+1, 0.5e-3, -0, 1E2]", 0, "[F0,F0,F0.00050000000000000001,L0,F100]"},
      {"[0E1]", 0, "[F0]"},
      {"[-0e-2]", 0, "[F-0]"},
      {"[0e1]", 0, "[F0]"},
      {"{\"a\":0e3}", 0, "{a:F0}"},
      {"[1.]", 0, "[F1]"},  // the reader's one leniency
      {"[01]", -1, ""},
      {"[.5]", -1, ""},
      {"[1e]", -1, ""},
      {"[0e]", -1, ""},
      {"[0e+]", -1, ""},
      {"[00e1]", -1, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    Parsed p = parseJson(r.text);
    EXPECT_EQ(p.err, r.err);
    if (r.err == 0) {
      EXPECT_EQ(p.has() ? dump(p.value) : "<none>", r.dump);
    } else {
      EXPECT_FALSE(p.has());
    }
    // Runs for refused rows too, so release must accept a Parsed that holds nothing.
    p.release();
  }
}

// Some literals are split in two because a \x escape takes every hex digit that follows: "\x7f"
// "2" written as one piece would be a single, oversized escape. The \xA0 rows differ by what
// stands before the byte: alone in a string it is an error, but as the last byte of a longer UTF-8
// sequence it is kept.
TEST_F(JsonReader, DeparturesFromStrictJson) {
  struct Row {
    std::string text;
    t_zel_err err;
    std::string dump;
  } rows[] = {
      // The top level is an object or an array.
      {"1", -1, ""},
      {"\"x\"", -1, ""},
      {"true", -1, ""},
      {"null", -1, ""},
      // Control bytes other than tab and line ends are skipped, strings too.
      {"[1\x01,\x7f" "2]", 0, "[L1,L2]"},
      {"[\"a\x02" "b\x7f" "c\"]", 0, "[T\"abc\"]"},
      {"[\"a\x1f" "1\"]", 0, "[T\"a1\"]"},
      // A number may end in a point.
      {"[1.]", 0, "[F1]"},
      {"[0.e1]", 0, "[F0]"},
      // A lone non-breaking space is a blank outside strings, an error inside.
      {"{\xA0}", 0, "{}"},
      {"[\"\xA0\"]", -1, ""},
      {"[\"\xC2\xA0\"]", 0, "[T\"\xC2\xA0\"]"},
      {"[\"\xE2\x80\xA0\"]", 0, "[T\"\xE2\x80\xA0\"]"},
      {"[\"\xF0\x9F\x82\xA0\"]", 0, "[T\"\xF0\x9F\x82\xA0\"]"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    Parsed p = parseJson(r.text);
    EXPECT_EQ(p.err, r.err);
    if (r.err == 0) {
      EXPECT_EQ(p.has() ? dump(p.value) : "<none>", r.dump);
    }
    p.release();
  }
}

// The halves D83D and DE00 join as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is F0 9F 98 80
// in UTF-8. The second text uses upper-case hex digits and checks that the x after the pair
// survives.
TEST_F(JsonReader, SurrogatePairsBecomeOneCharacter) {
  EXPECT_EQ(parsedDump("[\"\\ud83d\\ude00\"]"), "[T\"\xF0\x9F\x98\x80\"]");
  EXPECT_EQ(parsedDump("[\"\\uD834\\uDD1Ex\"]"), "[T\"\xF0\x9D\x84\x9Ex\"]");
  // Lone halves stay as they were written, one sequence each.
  EXPECT_EQ(parsedDump("[\"\\ud83d\"]"), "[T\"\xED\xA0\xBD\"]");
  // Order counts: a low half followed by a high half is no pair, so each becomes its own three
  // bytes. In the next text an x between the halves keeps them apart in the same way.
  EXPECT_EQ(parsedDump("[\"\\ude00\\ud83d\"]"), "[T\"\xED\xB8\x80\xED\xA0\xBD\"]");
  EXPECT_EQ(parsedDump("[\"\\ud83dx\\ude00\"]"), "[T\"\xED\xA0\xBDx\xED\xB8\x80\"]");
}

TEST_F(JsonReader, TextThatEndsInsideItsValueFails) {
  const std::string whole = "{\"patcher\":{\"rect\":[1.5,2],\"name\":\"x\",\"on\":true,\"boxes\":[{\"id\":\"obj-1\"}]}}";
  // Starts at 1 because an empty text is not an error. The outermost brace closes with the very
  // last byte, so every shorter piece is incomplete.
  for (size_t n = 1; n < whole.size(); ++n) {
    SCOPED_TRACE(whole.substr(0, n));
    Parsed p = parseJson(whole.substr(0, n));
    EXPECT_EQ(p.err, -1);
    EXPECT_FALSE(p.has());
    EXPECT_NE(p.message.find("line=1"), std::string::npos);
  }
  // The end of the text counts as the stopping character: after five characters it sits in column
  // 6, giving char=7, and it adds nothing to the excerpt.
  EXPECT_EQ(parseJson("{\"a\":").message, "value expected for key 'a': line=1, char=7, text='...{\"a\":'");
  EXPECT_EQ(parseJson("[\"abc").message, "parsing string, possible missing quote: line=1, char=7, text='...[\"abc'");
  EXPECT_EQ(parsedDump(whole).rfind("{patcher:{rect:[F1.5,L2],name:T\"x\",on:L1,boxes:[{id:T\"obj-1\"}]}}", 0), 0u);
}

// A code of 0 does not promise a value. A caller must set the atom's type beforehand and look at
// it afterwards to tell blank text from a parsed one. Skipped control bytes count as blank too.
TEST_F(JsonReader, BlankTextGivesNothingAndNoError) {
  for (const std::string &text : {std::string(), std::string("   "), std::string("\n\t\r "), std::string("\x01\x02", 2)}) {
    Parsed p = parseJson(text);
    EXPECT_EQ(p.err, 0);
    EXPECT_EQ(p.value.a_type, atomtype_nothing) << "the result atom is untouched";
    EXPECT_EQ(p.message, "error: none");
  }
}

TEST_F(JsonReader, NestingIsLimited) {
  // Exactly the limit must still pass, for arrays here and for objects below; one more level is
  // refused.
  std::string ok = std::string(JSON_MAX_DEPTH, '[') + std::string(JSON_MAX_DEPTH, ']');
  Parsed p = parseJson(ok);
  EXPECT_EQ(p.err, 0);
  p.release();
  std::string objects;
  for (int i = 0; i < JSON_MAX_DEPTH; ++i) objects += "{\"a\":";
  objects += "1" + std::string(JSON_MAX_DEPTH, '}');
  p = parseJson(objects);
  EXPECT_EQ(p.err, 0);
  p.release();

  std::string deeper = "[" + ok + "]";
  p = parseJson(deeper);
  EXPECT_EQ(p.err, -1);
  // The limit is 512, so the bracket in column 513 is the one refused, and the position after it
  // is 514.
  EXPECT_EQ(p.message.rfind("nesting deeper than 512 levels: line=1, char=514", 0), 0u) << p.message;
  p = parseJson(std::string(1000000, '['));
  EXPECT_EQ(p.err, -1);
  p = parseJson(std::string(600, '[') + std::string(600, '{'));
  EXPECT_EQ(p.err, -1);
}

TEST_F(JsonReader, ALengthStopsTheTextAndATerminatorCounts) {
  t_jsonreader *r = jsonreader_new();
  t_atom a;
  a.a_type = atomtype_nothing;
  const char text[] = "[1,2]garbage";
  // Five bytes cover [1,2] exactly; the rest of the text would be an error if it were read.
  EXPECT_EQ(jsonreader_parse_len(r, text, 5, &a), 0);
  EXPECT_EQ(dump(a), "[L1,L2]");
  freeobject(a.a_w.w_obj);
  EXPECT_EQ(jsonreader_parse_len(r, "[1]", 4, &a), 0) << "the terminator may be counted";
  freeobject(a.a_w.w_obj);
  // The literal holds [1], a NUL and [2, six bytes in all, and the seventh is its own terminator.
  // The unfinished [2 does no harm because reading ends at the first NUL.
  EXPECT_EQ(jsonreader_parse_len(r, "[1]\0[2", 7, &a), 0) << "a NUL ends the text";
  freeobject(a.a_w.w_obj);
  // From here on each call is refused for one bad argument: a negative length, no text, no result
  // atom, no reader. The atom still names the array freed above, so it must not be freed again.
  EXPECT_EQ(jsonreader_parse_len(r, "[1]", -1, &a), -1);
  EXPECT_EQ(jsonreader_parse(r, nullptr, &a), -1);
  EXPECT_EQ(jsonreader_parse(r, "[]", nullptr), -1);
  EXPECT_EQ(jsonreader_parse(nullptr, "[]", &a), -1);
  freeobject(reinterpret_cast<t_object *>(r));
}

TEST_F(JsonReader, OneReaderParsesTextAfterText) {
  // Makes the reader by class name and calls it through messages, the way code without the C
  // functions would reach it.
  t_jsonreader *r = static_cast<t_jsonreader *>(object_new(gensym("nobox"), gensym("jsonreader")));
  ASSERT_NE(r, nullptr);
  // The failing text stands second so that the two after it show that an error leaves neither
  // state nor message behind.
  const char *texts[] = {"{\"a\":1}", "{\"a\" 1}", "[2]", "{\"b\":[3]}"};
  const t_zel_err results[] = {0, -1, 0, 0};
  const char *dumps[] = {"{a:L1}", "", "[L2]", "{b:[L3]}"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(texts[i]);
    t_atom a;
    a.a_type = atomtype_nothing;
    a.a_w.w_obj = nullptr;
    // The method's result comes back pointer-sized, so it is narrowed through an integer of that
    // size before it is compared as an error code.
    EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(r, gensym("parse"), const_cast<char *>(texts[i]), &a), results[i]);
    char buffer[256];
    object_method(r, gensym("errorstring"), const_cast<char *>(texts[i]), buffer);
    if (results[i] == 0) {
      EXPECT_EQ(dump(a), dumps[i]);
      EXPECT_STREQ(buffer, "error: none");
      freeobject(a.a_w.w_obj);
    } else {
      EXPECT_STREQ(buffer, "':' character expected after key: line=1, char=7, text='...{\"a\" 1'");
    }
  }
  t_atom a;
  // The length travels as a pointer-sized argument, 3 here, which ends the text before the x.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(r, gensym("parse_len"), const_cast<char *>("[5]x"), (void *)3, &a), 0);
  EXPECT_EQ(dump(a), "[L5]");
  freeobject(a.a_w.w_obj);
  freeobject(reinterpret_cast<t_object *>(r));
}

// An object of keys "k0", "k1", ... with their numbers as values.
std::string keyedObject(int keys) {
  std::string s = "{";
  // Two keys give {"k0":0,"k1":1}, and none gives {}. Each entry has exactly one colon, which the
  // sizing tests rely on when they count. Callers also cut off the first brace with substr(1) to
  // continue an object already begun.
  for (int i = 0; i < keys; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return s + "}";
}

TEST_F(JsonReader, LargeTextsPresizeTheirDictionaries) {
  struct Row {
    int keys;
    // The jump lies between 499 and 500 keys: below it the table has 59 slots, from there on 113
    // and more. The entry count is checked as well, since sizing must not change what the
    // dictionary holds.
    t_atom_long slots;
  } rows[] = {{499, 59}, {500, 113}, {10000, 557}, {50000, 1997}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.keys);
    // A padding string brings small objects above the size that sizing needs.
    std::string text = "{\"pad\":\"" + std::string(260000, 'p') + "\",\"o\":" + keyedObject(r.keys) + "}";
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0);
    t_object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("o"), &o), 0);
    EXPECT_EQ(zel::dictionary::slotCountOf(reinterpret_cast<t_dictionary *>(o)), r.slots);
    EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(o)), r.keys);
    p.release();
  }
  // Nesting deeper than ten levels switches sizing off.
  std::string deep = "{\"pad\":\"" + std::string(260000, 'p') + "\",\"d\":" + std::string(11, '[') + "{}" +
                     std::string(11, ']') + ",\"o\":" + keyedObject(600) + "}";
  Parsed p = parseJson(deep);
  ASSERT_EQ(p.err, 0);
  t_object *o = nullptr;
  ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("o"), &o), 0);
  // The eleven brackets leave o at brace level two, so its 600 keys still give it the larger
  // table.
  EXPECT_EQ(zel::dictionary::slotCountOf(reinterpret_cast<t_dictionary *>(o)), 113) << "arrays do not count as depth";
  p.release();
  std::string nested = "{}";
  // Ten wrappers around {} make eleven objects; inside the top one the innermost is at level
  // twelve. That is past ten, so o keeps 59 slots although it has 600 keys and comes later at
  // level two.
  for (int i = 0; i < 10; ++i) nested = "{\"a\":" + nested + "}";
  std::string deepObjects =
      "{\"pad\":\"" + std::string(260000, 'p') + "\",\"d\":" + nested + ",\"o\":" + keyedObject(600) + "}";
  p = parseJson(deepObjects);
  ASSERT_EQ(p.err, 0);
  ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("o"), &o), 0);
  EXPECT_EQ(zel::dictionary::slotCountOf(reinterpret_cast<t_dictionary *>(o)), 59);
  p.release();
}

// Sizing follows the braces as they stand in the text, inside strings too:
// "{" in a string nest what follows one level deeper (past ten levels from
// the top, sizing stops), and a "}" in a string closes a brace early
// without stopping the sizing of others.
TEST_F(JsonReader, SizingCountsBracesInsideStringsAsTheScanDoes) {
  struct Row {
    std::string padding;
    t_atom_long slots;
  } rows[] = {{std::string(11, '{'), 59},
              {std::string(9, '{'), 59},
              {std::string(8, '{'), 113},
              {"}}", 113},
              {std::string(600, ':'), 113}};
  // The top brace is level one. Eight braces in the string put o at level ten, which is still
  // sized; nine put it at level eleven, which is not.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.padding.substr(0, 12));
    std::string text = "{\"pad\":\"" + r.padding + std::string(260000, 'p') + "\",\"o\":" + keyedObject(600) + "}";
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0);
    t_object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("o"), &o), 0);
    EXPECT_EQ(zel::dictionary::slotCountOf(reinterpret_cast<t_dictionary *>(o)), r.slots);
    p.release();
  }
}

// An object's slot count is decided when it closes, as its opening would
// have found it: by its keys where no string inside it holds a brace or a
// colon, by the scan of braces where one does, and by that same scan for
// objects opened after it was made.
TEST_F(JsonReader, SizingAtTheCloseAnswersAsTheScanAtTheOpening) {
  // Ends in a comma, so each row must go on with a key and close the top object itself.
  const std::string pad = "{\"pad\":\"" + std::string(260000, 'p') + "\",";
  const std::string colons(600, ':');
  std::string nested = "{}";
  for (int i = 0; i < 10; ++i) nested = "{\"a\":" + nested + "}";
  struct Row {
    const char *what;
    std::string text;
    const char *key;
    t_atom_long slots;
  } rows[] = {
      {"colons in a text count as keys", pad + "\"o\":{\"a\":\"" + colons + "\",\"b\":1}}", "o", 113},
      {"a brace in a text nests the rest deeper",
       pad + "\"o\":{\"a\":\"x{y\"," + keyedObject(600).substr(1) + "}", "o", 59},
      {"a closing brace in a text ends the count", pad + "\"o\":{\"a\":\"}\"," + keyedObject(600).substr(1) + "}",
       "o", 59},
      {"a key holding a colon", pad + "\"o\":{\"" + colons + "\":1}}", "o", 113},
      {"an object opened after the scan was made", pad + "\"o\":" + keyedObject(600) + ",\"p\":" + keyedObject(500) + "}",
       "p", 113},
      {"a small object opened after it", pad + "\"o\":" + keyedObject(600) + ",\"p\":" + keyedObject(3) + "}", "p", 59},
      {"nesting too deep before a large object",
       pad + "\"d\":" + nested + ",\"o\":" + keyedObject(600) + "}", "o", 59},
  };
  // Slots follow the colons counted, not the entries. The first row has two entries but 602 colons
  // and gets 113. In the third, the brace in the string ends the count after one colon, so more
  // than 600 entries get 59.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    Parsed p = parseJson(r.text);
    ASSERT_EQ(p.err, 0) << p.message;
    t_object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym(r.key), &o), 0);
    EXPECT_EQ(zel::dictionary::slotCountOf(reinterpret_cast<t_dictionary *>(o)), r.slots);
    p.release();
  }
}

// The scan counts every colon and brace wherever it falls in the blocks it
// reads, the last bytes of the text too: an object at the threshold of 500
// keys ends at every offset, with its last keys in the text's last bytes.
TEST_F(JsonReader, SizingCountsToTheLastByte) {
  // Seventy lengths in a row bring the end of the text to every offset of any block of up to 70
  // bytes. With exactly 500 keys, one missed colon would count as 499 and leave 59 slots.
  for (int shift = 0; shift < 70; ++shift) {
    SCOPED_TRACE(shift);
    std::string text = "{\"pad\":\"" + std::string(260000 + shift, 'p') + "\",\"o\":" + keyedObject(500) + "}";
    Parsed p = parseJson(text);
    ASSERT_EQ(p.err, 0);
    t_object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("o"), &o), 0);
    EXPECT_EQ(zel::dictionary::slotCountOf(reinterpret_cast<t_dictionary *>(o)), 113);
    p.release();
  }
}

TEST_F(JsonReader, FailedAllocationsLeaveNothingBehind) {
  const std::string text = "{\"a\":[1,\"two\",{\"b\":null}],\"c\":\"" + std::string(9000, 'c') + "\",\"d\":{}}";
  // Parsed once with memory available, as the reference for the run that finally succeeds.
  const std::string whole = parsedDump(text);
  bool failedOnce = false;
  bool succeeded = false;
  for (int n = 0; !succeeded; ++n) {
    ASSERT_LT(n, 10000);
    // Made before the failure is armed, so that only allocations of the parse itself are hit.
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    a.a_type = atomtype_nothing;
    a.a_w.w_obj = nullptr;
    zel::sysmem::failAllocationAfter(n);
    t_zel_err err = jsonreader_parse(r, text.c_str(), &a);
    // Switched off straight after the parse, so that freeing and the checks below run with normal
    // allocation.
    zel::sysmem::failAllocationAfter(-1);
    freeobject(reinterpret_cast<t_object *>(r));
    if (err == 0) {
      EXPECT_EQ(dump(a), whole);
      freeobject(a.a_w.w_obj);
      succeeded = true;
    } else {
      failedOnce = true;
      // The atom keeps the type it was given before the call, so a caller never sees a half-built
      // tree.
      EXPECT_EQ(a.a_type, atomtype_nothing);
    }
  }
  // Guards the test itself: if the first round had succeeded, no failure would have been tried.
  EXPECT_TRUE(failedOnce);
}

// A parse stopped for want of memory says so, not what it was reading.
std::string manyNumbers() {
  std::string text = "[";
  for (int i = 0; i < 5000; ++i) text += "1,";
  return text + "1]";
}

TEST_F(JsonReader, AFailedAllocationIsReportedAsOutOfMemory) {
  // Three ways to need more memory: a long string, a long key and an array of 5001 numbers.
  for (const std::string text : {"[\"" + std::string(20000, 's') + "\"]",
                                 "{\"" + std::string(20000, 'k') + "\":1}",
                                 manyNumbers()}) {
    bool saidOutOfMemory = false, succeeded = false;
    for (int n = 0; !succeeded; ++n) {
      ASSERT_LT(n, 10000);
      t_jsonreader *r = jsonreader_new();
      t_atom a;
      a.a_type = atomtype_nothing;
      a.a_w.w_obj = nullptr;
      zel::sysmem::failAllocationAfter(n);
      const t_zel_err err = jsonreader_parse(r, text.c_str(), &a);
      zel::sysmem::failAllocationAfter(-1);
      char said[256] = "";
      // Asked for while the reader still exists, since the message comes from it, and after
      // allocation works again.
      jsonreader_errorstring(r, text.c_str(), said);
      freeobject(reinterpret_cast<t_object *>(r));
      if (err == 0) {
        freeobject(a.a_w.w_obj);
        succeeded = true;
        continue;
      }
      // A string or key cut short by lack of memory must not be reported as a missing quote.
      EXPECT_EQ(std::string(said).find("possible missing"), std::string::npos) << said;
      // Collected over all rounds: at least one failure per text has to begin with these words,
      // not each one.
      saidOutOfMemory |= std::string(said).rfind("out of memory", 0) == 0;
    }
    EXPECT_TRUE(saidOutOfMemory) << text.substr(0, 8);
  }
}

TEST_F(JsonReader, SkipObjectFindsTheClosingBrace) {
  // The brace in the key "}" must not count, unlike in the sizing scan, which does count braces
  // inside strings. The result points just past the matching brace.
  const char *text = "{\"a\":{\"}\":1},\"b\":2} tail";
  EXPECT_STREQ(json_skipobject(text), " tail");
  EXPECT_EQ(json_skipobject("[1]"), nullptr);
  // The text must begin with the brace itself; even a leading blank gives null, as does an object
  // that never closes.
  EXPECT_EQ(json_skipobject(" {}"), nullptr);
  EXPECT_EQ(json_skipobject("{\"a\":{}"), nullptr);
  EXPECT_EQ(json_skipobject(nullptr), nullptr);
  EXPECT_STREQ(json_skipobject("{}{}"), "{}");
}

}  // namespace
