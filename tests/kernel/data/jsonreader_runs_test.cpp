// The reader's runs: numbers read in one loop, string bodies scanned a block
// at a time, keys taken from the parse's own cache, and the colon or comma
// right after a string. Each must read exactly as byte-by-byte reading does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/kernel/data/json_testing.h"

namespace {

using namespace zel::test;

class JsonReaderRuns : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
  }
};

std::string digits(std::mt19937 &rng, int n, bool leading) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (char)('0' + (i == 0 && leading ? 1 + rng() % 9 : rng() % 10));
  return s;
}

// Number tokens of every form the reader takes: integers short and long,
// fractions, exponents near and far, and values at the edges of doubles.
std::vector<std::string> numberTokens() {
  std::vector<std::string> tokens = {
      "0", "-0", "1", "-1", "1.", "-0.0", "0.5", "0.1", "0.30000000000000004", "4.9e-324", "2e-324",
      "2.2250738585072014e-308", "2.2250738585072011e-308", "1.7976931348623157e308", "1.7976931348623159e308",
      "1e400", "-1e-400", "9007199254740993", "9007199254740993.0", "9007199254740992.5", "0.000001",
      "123456789012345678", "1234567890123456789", "-999999999999999999", "99999999999999999999",
      "1e22", "1e23", "8.98846567431158e307", "5e-1", "3.0e+0", "0.e1", "1.e5", "123456789.987654321e-5",
      "1E-7", "1e+7", "72057594037927945e-5", "0.1e1", "100000000000000000000000e-2",
  };
  std::mt19937 rng(20261228);
  for (int i = 0; i < 20000; ++i) {
    std::string sign = rng() % 4 == 0 ? "-" : "";
    std::string whole = rng() % 5 == 0 ? "0" : digits(rng, 1 + rng() % 20, true);
    std::string t = sign + whole;
    switch (rng() % 4) {
      case 0: break;  // an integer
      case 1: t += "." + digits(rng, rng() % 22, false); break;
      case 2: t += std::string(rng() % 2 ? "e" : "E") + (rng() % 3 == 0 ? "-" : rng() % 2 ? "+" : "") +
                   std::to_string(rng() % (rng() % 4 == 0 ? 400 : 30));
        break;
      default:
        t += "." + digits(rng, rng() % 18, false) + "e" + (rng() % 2 ? "-" : "") + std::to_string(rng() % 330);
        break;
    }
    tokens.push_back(t);
  }
  return tokens;
}

TEST_F(JsonReaderRuns, NumbersReadAsTheLibraryReadsThem) {
  const std::vector<std::string> tokens = numberTokens();
  // In an array, and as values of keys with blanks around them.
  std::string array = "[", object = "{";
  for (size_t i = 0; i < tokens.size(); ++i) {
    array += (i ? "," : "") + tokens[i];
    object += (i ? " ,\n\t\"k" : "\"k") + std::to_string(i) + "\" : " + tokens[i];
  }
  array += "]";
  object += " }";
  Parsed a = parseJson(array), o = parseJson(object);
  ASSERT_EQ(a.err, 0) << a.message;
  ASSERT_EQ(o.err, 0) << o.message;
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(a.object()), &n, &atoms);
  ASSERT_EQ(n, (long)tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string &t = tokens[i];
    SCOPED_TRACE(t);
    t_atom inKey;
    ASSERT_EQ(dictionary_getatom(o.dict(), gensym(("k" + std::to_string(i)).c_str()), &inKey), 0);
    const t_atom *both[] = {&atoms[i], &inKey};
    for (const t_atom *got : both) {
      if (t.find_first_of(".eE") == std::string::npos) {
        ASSERT_EQ(got->a_type, atomtype_long);
        EXPECT_EQ(got->a_w.w_long, std::strtoll(t.c_str(), nullptr, 10));
      } else {
        ASSERT_EQ(got->a_type, atomtype_float);
        double want = std::strtod(t.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&got->a_w.w_float, &want, sizeof want), 0) << got->a_w.w_float << " vs " << want;
      }
    }
  }
  a.release();
  o.release();
}

// Each number token ended by each byte that can end it (a comma, a blank,
// a line end, a closing bracket or brace), as an element and as a value.
TEST_F(JsonReaderRuns, NumbersEndedByEveryByteReadAlike) {
  std::vector<std::string> tokens = numberTokens();
  tokens.resize(3000);
  const char *const forms[][2] = {{"[", "]"},      {"[", " ]"},       {"[", "\n]"},     {"[", ",0]"},
                                  {"[", "\t,0]"},  {"{\"k\":", "}"},  {"{\"k\": ", " }"}, {"{\"k\":", ",\"j\":0}"},
                                  {"{\"k\":", "\r\n}"}};
  for (const std::string &t : tokens) {
    SCOPED_TRACE(t);
    const bool integer = t.find_first_of(".eE") == std::string::npos;
    for (const auto &form : forms) {
      Parsed p = parseJson(form[0] + t + form[1]);
      ASSERT_EQ(p.err, 0) << form[0] << t << form[1] << ": " << p.message;
      t_atom got;
      if (form[0][0] == '[') {
        long n = 0;
        t_atom *atoms = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(p.object()), &n, &atoms);
        ASSERT_GE(n, 1);
        got = atoms[0];
      } else {
        ASSERT_EQ(dictionary_getatom(p.dict(), gensym("k"), &got), 0);
      }
      if (integer) {
        ASSERT_EQ(got.a_type, atomtype_long);
        EXPECT_EQ(got.a_w.w_long, std::strtoll(t.c_str(), nullptr, 10));
      } else {
        ASSERT_EQ(got.a_type, atomtype_float);
        double want = std::strtod(t.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&got.a_w.w_float, &want, sizeof want), 0) << got.a_w.w_float << " vs " << want;
      }
      p.release();
    }
  }
}

// Numbers cut short or run on: where the reader stops and what it says.
TEST_F(JsonReaderRuns, NumbersOfNoUsualFormFailWhereTheyGoWrong) {
  struct Row {
    const char *text, *message;
  } rows[] = {
      {"[01]", "syntax error in array: line=1, char=4, text='...[01'"},
      {"[-]", "syntax error in array: line=1, char=4, text='...[-]'"},
      {"[1.5.]", "syntax error in array: line=1, char=6, text='...[1.5.'"},
      {"[-01,2]", "syntax error in array: line=1, char=5, text='...[-01'"},
      {"{\"k\":00}", "syntax error in value for key 'k': line=1, char=8, text='...{\"k\":00'"},
      {"{\"k\":1.2e}", "syntax error in value for key 'k': line=1, char=11, text='...{\"k\":1.2e}'"},
      {"[1.0x]", "syntax error in array: line=1, char=6, text='...[1.0x'"},
      {"[1,-x]", "syntax error in array: line=1, char=6, text='...[1,-x'"},
      {"[12", "parsing number: line=1, char=5, text='...[12'"},
      {"[0.25", "parsing number: line=1, char=7, text='...[0.25'"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    Parsed p = parseJson(r.text);
    EXPECT_NE(p.err, 0);
    EXPECT_EQ(p.message, r.message);
    p.release();
  }
}

// Every mark a string body can hold, at every place in the first blocks of
// sixteen bytes, in a value and in a key; and the closing quote itself at
// each of those places.
TEST_F(JsonReaderRuns, StringsEndWhereverTheirMarksFall) {
  struct Mark {
    std::string in, out;
    bool refused;
  } marks[] = {
      {"\\n", "\n", false},           {"\\\"", "\"", false},         {"\\u00e9", "\xC3\xA9", false},
      {"\xC3\xA9", "\xC3\xA9", false}, {"\xC2\xA0", "\xC2\xA0", false},
      // Control bytes and 0x7F are skipped; a tab, or 0xA0 alone, is a blank.
      {"\x01", "", false},            {"\x7F", "", false},            {"\t", "", true},
      {"\xA0", "", true},
  };
  for (const Mark &m : marks) {
    for (size_t k = 0; k <= 40; ++k) {
      std::string before(k, 'a'), after(40 - k, 'b');
      SCOPED_TRACE(::testing::Message() << "mark " << m.in << " at " << k);
      Parsed p = parseJson("[\"" + before + m.in + after + "\"]");
      if (m.refused) {
        EXPECT_EQ(p.err, -1);
        EXPECT_EQ(p.message.rfind("parsing string, possible missing quote: line=1, char=" + std::to_string(k + 4), 0),
                  0u)
            << p.message;
      } else {
        std::string want = before + m.out + after;
        EXPECT_EQ(dump(p.value), "[T\"" + want + "\"]");
        EXPECT_EQ(parsedDump("{\"" + before + m.in + after + "\":1}"), "{" + want + ":L1}");
      }
      p.release();
    }
  }
  for (size_t k = 0; k <= 40; ++k) {
    std::string body(k, 'x');
    SCOPED_TRACE(k);
    EXPECT_EQ(parsedDump("[\"" + body + "\",\"" + body + "y\"]"), "[T\"" + body + "\",T\"" + body + "y\"]");
    EXPECT_EQ(parsedDump("{\"" + body + "\":\"" + body + "\"}"), "{" + body + ":T\"" + body + "\"}");
  }
}

TEST_F(JsonReaderRuns, KeysKeepTheirOwnSymbols) {
  // Keys alike in their length and both ends, short keys of the same
  // bytes in another order, one cut by an escaped NUL, and more keys than
  // the cache holds, each twice.
  std::string text = "{\"abcdefgh_1_ijklmnop\":1,\"abcdefgh_2_ijklmnop\":2,\"ab\":3,\"ba\":4,\"abcd\":5,"
                     "\"dcba\":6,\"a\\u0000b\":7,\"abcd_1_wxyz\":10,\"abcd_2_wxyz\":11,\"abc\":12,\"acb\":13,"
                     "\"inner\":{\"abcdefgh_2_ijklmnop\":8,\"ab\":9}";
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 1000; ++i) text += ",\"n" + std::to_string(round) + "_" + std::to_string(i) + "\":" +
                                           std::to_string(i);
  text += "}";
  Parsed p = parseJson(text);
  ASSERT_EQ(p.err, 0) << p.message;
  struct Row {
    const char *key;
    t_atom_long value;
  } rows[] = {{"abcdefgh_1_ijklmnop", 1}, {"abcdefgh_2_ijklmnop", 2}, {"ab", 3}, {"ba", 4},
              {"abcd", 5}, {"dcba", 6}, {"a", 7}, {"abcd_1_wxyz", 10}, {"abcd_2_wxyz", 11},
              {"abc", 12}, {"acb", 13}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.key);
    t_atom_long v = -1;
    EXPECT_EQ(dictionary_getlong(p.dict(), gensym(r.key), &v), 0);
    EXPECT_EQ(v, r.value);
  }
  t_dictionary *inner = nullptr;
  ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("inner"), reinterpret_cast<t_object **>(&inner)), 0);
  t_atom innerAtom;
  atom_setobj(&innerAtom, inner);
  EXPECT_EQ(dump(innerAtom), "{abcdefgh_2_ijklmnop:L8,ab:L9}");
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 1000; ++i) {
      std::string key = "n" + std::to_string(round) + "_" + std::to_string(i);
      t_atom_long v = -1;
      ASSERT_EQ(dictionary_getlong(p.dict(), gensym(key.c_str()), &v), 0) << key;
      EXPECT_EQ(v, i);
    }
  }
  // The keys are the symbols gensym makes: the order list holds them.
  t_symbol **keys = nullptr;
  long count = 0;
  ASSERT_EQ(dictionary_getkeys_ordered(p.dict(), &count, &keys), 0);
  ASSERT_EQ(count, 2012);
  EXPECT_EQ(keys[0], gensym("abcdefgh_1_ijklmnop"));
  EXPECT_EQ(keys[1], gensym("abcdefgh_2_ijklmnop"));
  EXPECT_EQ(keys[6], gensym("a"));
  dictionary_freekeys(p.dict(), count, keys);
  p.release();
}

// Each key stored again keeps its first place and takes the last value,
// however many keys the dictionary holds, whichever way the key was read
// and whatever was stored in between, in small texts and in large ones.
TEST_F(JsonReaderRuns, KeysMetAgainKeepTheirPlaceAndTakeTheLastValue) {
  struct Row {
    std::string text, expected;
  };
  std::vector<Row> rows = {
      {"{\"a\":1,\"in\":{\"a\":2,\"b\":3},\"b\":4,\"a\":5}", "{a:L5,in:{a:L2,b:L3},b:L4}"},
      {"[{\"a\":1,\"a\":2},{\"a\":3},{\"b\":4,\"a\":5,\"b\":6}]", "[{a:L2},{a:L3},{b:L6,a:L5}]"},
      {"{\"a\":{\"x\":1},\"b\":2,\"a\":[1,\"t\"]}", "{a:[L1,T\"t\"],b:L2}"},
      {"{\"a\\u0062\":1,\"c\":2,\"ab\":3,\"a\\u0062\" : 4}", "{ab:L4,c:L2}"},
      {"{\"a\":1,\"a\":{\"a\":2,\"a\":3}}", "{a:{a:L3}}"},
  };
  // More keys than any small record of them could tell apart, each met
  // again in the other order.
  Row many;
  many.text = "{";
  many.expected = "{";
  const int keys = 600;
  for (int i = 0; i < keys; ++i) many.text += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":" + std::to_string(i));
  for (int i = keys - 1; i >= 0; --i) many.text += ",\"k" + std::to_string(i) + "\":" + std::to_string(1000 + i);
  for (int i = 0; i < keys; ++i) many.expected += (i ? "," : "") + ("k" + std::to_string(i) + ":L" + std::to_string(1000 + i));
  many.text += "}";
  many.expected += "}";
  rows.push_back(many);
  // The same in a text large enough for its dictionaries to be sized.
  const std::string pad(300000, 'p');
  for (size_t i = 0, n = rows.size(); i < n; ++i) {
    Row large = rows[i];
    if (large.text[0] != '{') continue;
    large.text = "{\"pad\":\"" + pad + "\"," + large.text.substr(1);
    large.expected = "{pad:T\"" + pad + "\"," + large.expected.substr(1);
    rows.push_back(large);
  }
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text.substr(0, 80));
    EXPECT_EQ(parsedDump(r.text), r.expected);
  }
}

// Closing brackets right after a value, or after a value and a space, close
// as the table closes them, and fail where it fails.
TEST_F(JsonReaderRuns, BracketsAfterValuesCloseAsTheTableCloses) {
  const char *same[] = {
      "[[1],[\"x\"],{\"c\":2},[[3]]]",
      "[ [ 1 ], [ \"x\" ], { \"c\" : 2 }, [ [ 3 ] ] ]",
      "[[1 ],[\"x\" ],{\"c\":2 },[[3 ] ] ]",
      "[\n[\n1\n]\n,\n[\n\"x\"\n]\n,\n{\n\"c\"\n:\n2\n}\n,\n[\n[\n3\n]\n]\n]\n",
      "[ [1]\n, [\"x\"]\n, {\"c\":2}\n, [[3]]\n]",
      "[[1.0e0 ],[\"x\"] ,{\"c\":2} ,[[3]] ]",
  };
  for (const char *text : same) {
    SCOPED_TRACE(text);
    std::string expected = std::strstr(text, "1.0e0") ? "[[F1],[T\"x\"],{c:L2},[[L3]]]" : "[[L1],[T\"x\"],{c:L2},[[L3]]]";
    EXPECT_EQ(parsedDump(text), expected);
  }
  struct Row {
    const char *text, *message;
  } wrong[] = {
      {"[1 }", "',' or ']' character expected in array: line=1, char=5, text='...[1 }'"},
      {"[\"x\" }", "',' or ']' character expected in array: line=1, char=7, text='...[\"x\" }'"},
      {"[\"x\"}", "',' or ']' character expected in array: line=1, char=6, text='...[\"x\"}'"},
      {"{\"a\":1 ]", "',' or '}' character expected after value for key 'a': line=1, char=9, text='...{\"a\":1 ]'"},
      {"{\"a\":\"x\"]", "',' or '}' character expected after value for key 'a': line=1, char=10, text='...{\"a\":\"x\"]'"},
      {"[ 1 ]]", "',' or ']' or '}' character expected: line=1, char=7, text='...[ 1 ]]'"},
      {"[1]}", "',' or ']' or '}' character expected: line=1, char=5, text='...[1]}'"},
  };
  for (const Row &r : wrong) {
    SCOPED_TRACE(r.text);
    Parsed p = parseJson(r.text);
    EXPECT_NE(p.err, 0);
    EXPECT_FALSE(p.has());
    EXPECT_EQ(p.message, r.message);
  }
}

// Line ends inside runs of blanks count as the table counts them: a line
// feed, a carriage return, and the two together once; the column counts
// from the last of them.
TEST_F(JsonReaderRuns, LineEndsInBlankRunsCountOnce) {
  struct Row {
    const char *blanks;
    int line;       // of the byte after the blanks
    int linestart;  // index of the last line end in the blanks, -1 for none
  } rows[] = {
      {"", 1, -1},         {"\n\t", 2, 0},     {"\r\n\t", 2, 1},  {"\r\r", 3, 1},  {"\n\n\t\t", 3, 1},
      {"\n \t \n  ", 3, 4}, {" \r\n\r\n", 3, 4}, {"\n\r", 3, 1},    {"\t\t\n", 2, 2},
  };
  struct Frame {
    const char *before, *message;
  } frames[] = {
      {"{\"a\":1,", "key expected, possible extra comma or missing '}'"},
      {"{\"a\":\"v\",", "key expected, possible extra comma or missing '}'"},
      {"[1,", "value expected in array, possible extra comma or missing ']'"},
      {"[[1],", "value expected in array, possible extra comma or missing ']'"},
      {"{\"a\":", "value expected for key 'a'"},
  };
  for (const Frame &f : frames) {
    for (const Row &r : rows) {
      std::string text = std::string(f.before) + r.blanks + "x]";
      SCOPED_TRACE(text);
      const int before = (int)std::strlen(f.before);
      const int stop = before + (int)std::strlen(r.blanks);
      const int column = r.linestart < 0 ? stop + 2 : stop - (before + r.linestart) + 1;
      Parsed p = parseJson(text);
      EXPECT_NE(p.err, 0);
      std::string expected = std::string(f.message) + ": line=" + std::to_string(r.line) + ", char=" + std::to_string(column) + ",";
      EXPECT_EQ(p.message.substr(0, expected.size()), expected);
    }
  }
}

TEST_F(JsonReaderRuns, BlanksAroundColonsAndCommasReadAlike) {
  const char *same[] = {
      "{\"a\":\"x\",\"b\":[1,\"y\",2.5],\"c\":-3}",
      "{\"a\" : \"x\" , \"b\" : [ 1 , \"y\" , 2.5 ] , \"c\" : -3 }",
      "{\"a\"\t:\t\"x\"\t,\t\"b\"\t:\t[1\t,\"y\"\t,2.5\t]\t,\"c\":-3\t}",
      "{\n\"a\"\n:\n\"x\"\n,\n\"b\"\n:\n[\n1\n,\n\"y\"\n,\n2.5\n]\n,\n\"c\"\n:\n-3\n}",
      "{\"a\"  :  \"x\"  ,  \"b\":[1  ,  \"y\",  2.5]  ,\"c\"  :-3  }",
      "{ \"a\" :\"x\" ,\"b\" :[ 1 ,\"y\" ,2.5 ] ,\"c\" :-3 }",
  };
  for (const char *text : same) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parsedDump(text), "{a:T\"x\",b:[L1,T\"y\",F2.5],c:L-3}");
  }
}

}  // namespace
