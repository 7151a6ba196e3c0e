// The dictionary text syntax, dictionaries from atoms, and the atom form.

#include <cstdlib>
#include <cstring>

#include "tests/objects/data/data_testing.h"
#include "tests/support/log_capture.h"

namespace zel::test {
namespace {

using DictText = DataTest;

// The caller frees the result. A failed parse is recorded but still gives back the dictionary, so
// callers need no null check.
t_dictionary *fromJson(const char *json) {
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(dictionary_deserializeblob(d, 0, json), KERR_NONE) << json;
  return d;
}

std::string jsonOf(t_dictionary *d) {
  t_handle h = nullptr;
  if (dictionary_serializeblob(d, &h) != KERR_NONE || !h) return "?";
  // Copied before the handle is freed, since the text lives in the handle's block.
  std::string s = *h;
  sysmem_freehandle(h);
  return s;
}

// Frees only the dictionary it makes; got stays the caller's. The ASSERT leaves just this helper,
// so after a null the calling test runs on.
void expectSame(t_dictionary *got, const char *expected) {
  ASSERT_NE(got, nullptr);
  t_dictionary *want = fromJson(expected);
  EXPECT_EQ(dictionary_compare(got, want, 0), 0) << "got " << jsonOf(got) << "\nwant " << expected;
  freeobject((t_object *)want);
}

TEST_F(DictText, SyntaxReadsAsDictionaries) {
  // A word right before a colon is a key, and the values run up to the next key. In "empty : next
  // : 1" the word next is already a key, so empty has no value and reads as "*". Several values
  // become an array, and braces become a nested dictionary.
  struct Case {
    const char *text, *json;
  } cases[] = {
      {"name : joe age : 42", R"({"name": "joe", "age": 42})"},
      {"pos : 1 2 3", R"({"pos": [1, 2, 3]})"},
      {"a : { x : 1 }", R"({"a": {"x": 1}})"},
      {"a : { x : 1 } b : 2", R"({"a": {"x": 1}, "b": 2})"},
      {"a : { x : { y : 2 } } b : c", R"({"a": {"x": {"y": 2}}, "b": "c"})"},
      {"empty : next : 1", R"({"empty": "*", "next": 1})"},
      {"t : \"hello world: {yes}\"", R"({"t": "hello world: {yes}"})"},
      {"b : \"{\" c : \":\"", R"({"b": "{", "c": ":"})"},
      {"n : 1e5", R"({"n": "1e5"})"},
      {"n : 1.5", R"({"n": 1.5})"},
      {"n : -7", R"({"n": -7})"},
      {"n : -", R"({"n": "-"})"},
      {"l : 1e5 2 2.5 x", R"({"l": ["1e5", 2, 2.5, "x"]})"},
      {"no colon here", R"({})"},
      {"{ name : joe }", R"({"name": "joe"})"},
      // Texts the reader would refuse as numbers stay texts, not failures.
      {"z : 007 d : .5", R"({"z": "007", "d": ".5"})"},
      {"l : 1 -.5", R"({"l": [1, "-.5"]})"},
      // Backslashes and quotes inside keys and texts are escaped.
      {"p : a\\b k\\ey : \"say \\n\"", R"({"p": "a\\b", "k\\ey": "say \\n"})"},
      // A quoted colon inside a nested dictionary stays one text.
      {"a : { t : \"x:y\" }", R"({"a": {"t": "x:y"}})"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_dictionary *d = nullptr;
    // The 0 asks for the key and colon syntax; where the text is JSON, the tests pass 1.
    ASSERT_EQ(dictobj_dictionaryfromstring(&d, c.text, 0, nullptr), KERR_NONE);
    expectSame(d, c.json);
    freeobject((t_object *)d);
  }
}

TEST_F(DictText, JsonLayout) {
  long length = 0;
  char *json = nullptr;
  ASSERT_EQ(dictobj_jsonfromstring(&length, &json, "name : joe l : 1 2"), KERR_NONE);
  // Each entry has its own line, while an array stays on one line with a tab before each element.
  EXPECT_EQ(std::string(json), "{\n\t\"name\" : \"joe\",\n\t\"l\" : [\t1, \t2]\n}\n");
  // The length leaves out the closing null byte. The block itself is the caller's to free.
  EXPECT_EQ(length, (long)std::strlen(json));
  sysmem_freeptr(json);
}

TEST_F(DictText, AControlByteIsEscaped) {
  t_dictionary *d = nullptr;
  // A \x escape takes in every hex digit that follows. z is not one, so the value is three bytes:
  // a, 1 and z.
  ASSERT_EQ(dictobj_dictionaryfromstring(&d, "k : a\x01z", 0, nullptr), KERR_NONE);
  const char *text = nullptr;
  ASSERT_EQ(dictionary_getstring(d, gensym("k"), &text), KERR_NONE);
  EXPECT_EQ(std::string(text), "a\x01z");
  freeobject((t_object *)d);
}

TEST_F(DictText, DeepNestingStillReads) {
  std::string text;
  // Builds a thousand opened levels around one leaf, then as many closing braces, so that the text
  // is balanced. Only the outermost level is looked up afterwards.
  for (int i = 0; i < 1000; ++i) text += "a : { ";
  text += "leaf : 1";
  for (int i = 0; i < 1000; ++i) text += " }";
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictobj_dictionaryfromstring(&d, text.c_str(), 0, nullptr), KERR_NONE);
  t_object *sub = nullptr;
  // sub is still part of d, so only d is freed.
  ASSERT_EQ(dictionary_getdictionary(d, gensym("a"), &sub), KERR_NONE);
  freeobject((t_object *)d);
}

TEST_F(DictText, FailedParseWritesTheLogOnlyWithoutErrorText) {
  // The program log is off in these tests; on for this one.
  unsetenv("ZEL_LOGGING");
  LogCapture log;
  t_dictionary *d = nullptr;
  // The JSON breaks off after the colon, so there is nothing to build; d must stay null and there
  // is nothing to free.
  EXPECT_EQ(dictobj_dictionaryfromstring(&d, "{\"a\": ", 1, nullptr), KERR_GENERIC);
  EXPECT_EQ(d, nullptr);
  EXPECT_NE(log.take().find("dict_dictionaryfromstring(): json parsing failed to produce dictionary"),
            std::string::npos);
  // Starts empty, so a first character other than null shows that the call wrote a message.
  char error[512] = "";
  EXPECT_EQ(dictobj_dictionaryfromstring(&d, "{\"a\": ", 1, error), KERR_GENERIC);
  EXPECT_NE(error[0], '\0');
  // The first failure wrote a line with these same words. This check works only because the
  // earlier take() removed it from the capture.
  EXPECT_EQ(log.take().find("json parsing failed"), std::string::npos);
  // Puts the setting back for the tests that follow. The checks before it are EXPECTs, so a
  // failing one does not return early and skip this.
  setenv("ZEL_LOGGING", "disabled", 1);
  EXPECT_EQ(dictobj_dictionaryfromstring(nullptr, "a : 1", 0, nullptr), -2);
}

TEST_F(DictText, AnOutDictionaryIsReplaced) {
  // d goes in holding a dictionary and comes out holding the result. The whole content is
  // compared, so a leftover "old" key would fail the test.
  t_dictionary *d = fromJson(R"({"old": 1})");
  ASSERT_EQ(dictobj_dictionaryfromstring(&d, "new : 2", 0, nullptr), KERR_NONE);
  expectSame(d, R"({"new": 2})");
  freeobject((t_object *)d);
}

TEST_F(DictText, ExtendedReadsJsonTextOrSyntax) {
  struct Case {
    const char *atoms;
    t_zel_err result;
    const char *json;  // null: no dictionary
  } cases[] = {
      {"name : joe", KERR_NONE, R"({"name": "joe"})"},
      {"\"{\\\"a\\\": 1}\"", KERR_NONE, R"({"a": 1})"},
      // Several atoms after a lone "{": only "{" is read as JSON, and fails.
      {"{ a : 1 }", KERR_NONE, nullptr},
      {"a : 1 2", KERR_NONE, R"({"a": [1, 2]})"},
      // A first text that begins with a digit but is no compressed text.
      {"1st : x", KERR_NONE, R"({"1st": "x"})"},
      {"5 : x", KERR_GENERIC, nullptr},
      {"", KERR_GENERIC, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.atoms);
    std::vector<t_atom> a = atoms(c.atoms);
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, (long)a.size(), a.data()), c.result);
    if (!c.json) {
      EXPECT_EQ(d, nullptr);
      continue;
    }
    expectSame(d, c.json);
    // A null d has already failed inside expectSame, which cannot stop this loop, so it is tested
    // again before the free.
    if (d) freeobject((t_object *)d);
  }
}

TEST_F(DictText, AtomFormRoundTrips) {
  t_dictionary *d = fromJson(R"({"i": 5, "s": "word", "arr": [1, "two", 3], "n": {"k": 7, "m": [1, 2]}})");
  long count = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(dictobj_dictionarytoatoms(d, &count, &out), KERR_NONE);
  // Arrays have no brackets in this form. The end of arr shows only by the next key: after 1 two 3
  // comes n with its colon. Nested dictionaries do get braces, or m could not be told from a key
  // of the outer level.
  EXPECT_EQ(text(count, out), "i : 5 s : word arr : 1 two 3 n : { k : 7 m : 1 2 }");
  t_dictionary *back = nullptr;
  ASSERT_EQ(dictobj_dictionaryfromatoms(&back, count, out), KERR_NONE);
  expectSame(back, R"({"i": 5, "s": "word", "arr": [1, "two", 3], "n": {"k": 7, "m": [1, 2]}})");
  sysmem_freeptr(out);
  freeobject((t_object *)back);
  freeobject((t_object *)d);
}

TEST_F(DictText, AtomFormQuotesStructureSymbols) {
  t_dictionary *d = dictionary_new();
  // These values look just like the syntax. Unquoted, the result would be k : { x : and would read
  // back as an unfinished nested dictionary, not as three values.
  std::vector<t_atom> v = atoms("{ x :");
  dictionary_appendatoms(d, gensym("k"), (long)v.size(), v.data());
  // The caller's block is used and grown.
  long count = 2;
  auto *out = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
  // count goes in as the room in out and comes back as the number of atoms. Two do not hold the
  // five needed here: the key, its colon and three values. out may point to another block
  // afterwards, so it is freed through the variable.
  ASSERT_EQ(dictobj_dictionarytoatoms(d, &count, &out), KERR_NONE);
  EXPECT_EQ(text(count, out), "k : \"{\" x \":\"");
  t_dictionary *back = nullptr;
  ASSERT_EQ(dictobj_dictionaryfromatoms(&back, count, out), KERR_NONE);
  expectSame(back, R"({"k": ["{", "x", ":"]})");
  sysmem_freeptr(out);
  freeobject((t_object *)back);
  freeobject((t_object *)d);
  t_dictionary *empty = dictionary_new();
  count = 0;
  out = nullptr;
  // With no entries there are no atoms to give, and that is reported as an error and not as a
  // count of 0.
  EXPECT_EQ(dictobj_dictionarytoatoms(empty, &count, &out), KERR_GENERIC);
  freeobject((t_object *)empty);
}

}  // namespace
}  // namespace zel::test
