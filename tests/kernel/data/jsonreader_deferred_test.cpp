/*
 * Checks the deferred parse, which leaves the object elements of chosen lists out of the document
 * and reads them when asked for by index. The fixture's one reader carries the deferred elements
 * from a parse to the later count and get calls, and a new parse replaces them. The document is
 * held apart from the reader in doc_, so a test parses, looks at both, and then calls freeDoc().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/data/json_testing.h"
#include "zel/host/jsonreader_deferred.h"

namespace {

using namespace zel::test;

class JsonDeferred : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
    reader_ = jsonreader_new();
  }
  void TearDown() override {
    // Only the reader is freed here. A test whose parse gave a document must call freeDoc()
    // itself.
    freeobject(reinterpret_cast<t_object *>(reader_));
    ValuesTest::TearDown();
  }

  // Parses with "boxes" and "lines" of "patcher" deferred; the dump of the
  // document left, or "<error: ...>".
  std::string parseDeferred(const std::string &text) {
    t_symbol *keys[2] = {gensym("boxes"), gensym("lines")};
    t_atom value;
    value.a_type = atomtype_nothing;
    value.a_w.w_obj = nullptr;
    const t_zel_err err =
        jsonreader_parse_deferred(reader_, text.data(), (t_atom_long)text.size(), gensym("patcher"), 2, keys, &value);
    char message[256];
    jsonreader_errorstring(reader_, text.c_str(), message);
    // An error returns before doc_ is touched. A success overwrites doc_ without freeing the old
    // document, so freeDoc() has to come between two parses.
    if (err != 0) return std::string("<error: ") + message + ">";
    std::string out = value.a_type == atomtype_obj ? dump(value) : "N";
    doc_ = value.a_type == atomtype_obj ? value.a_w.w_obj : nullptr;
    return out;
  }
  // The elements left as text under key, each read anew, dumped in order;
  // "-" when none were left there.
  std::vector<std::string> elements(const char *key) {
    const long n = jsonreader_deferred_count(reader_, gensym(key));
    // A negative count means that nothing was deferred under the key. The "-" keeps that apart
    // from a count of zero, which would give an empty vector.
    if (n < 0) return {"-"};
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) {
      t_atom a;
      EXPECT_EQ(jsonreader_deferred_get(reader_, gensym(key), i, &a), 0);
      out.push_back(dump(a));
      // Each get builds a new object that belongs to the caller. Deferred elements are objects, so
      // w_obj is the member to free.
      freeobject(a.a_w.w_obj);
    }
    return out;
  }
  void freeDoc() {
    if (doc_) freeobject(doc_);
    doc_ = nullptr;
  }

  t_jsonreader *reader_ = nullptr;
  t_object *doc_ = nullptr;
};

TEST_F(JsonDeferred, ObjectElementsAreKeptAsTextAndReadAgainInOrder) {
  struct Row {
    // left is the dump of the document after the parse. In the second row 1, "x" and the inner
    // array stay in boxes, while {} is taken out and becomes element 0.
    std::string text, left;
    std::vector<std::string> boxes, lines;
  } rows[] = {
      {R"({"patcher":{"a":1,"boxes":[{"box":{"id":"obj-1"}},{"box":{"id":"obj-2","r":[1,2.5]}}],"lines":[{"l":{}}]}})",
       "{patcher:{a:L1,boxes:[],lines:[]}}",
       {"{box:{id:T\"obj-1\"}}", "{box:{id:T\"obj-2\",r:[L1,F2.5]}}"},
       {"{l:{}}"}},
      // What is no object stays in the array; an empty object is an element.
      {R"({"patcher":{"boxes":[1,{},"x",[{"q":2}]]}})", "{patcher:{boxes:[L1,T\"x\",[{q:L2}]]}}", {"{}"}, {"-"}},
      // Only the outer object's own lists: a nested patcher is read whole.
      {R"({"patcher":{"boxes":[{"box":{"patcher":{"boxes":[{"n":1}]}}}]}})", "{patcher:{boxes:[]}}",
       {"{box:{patcher:{boxes:[{n:L1}]}}}"}, {"-"}},
      {R"({"other":{"boxes":[{"n":1}]}})", "{other:{boxes:[{n:L1}]}}", {"-"}, {"-"}},
      {R"({"patcher":{"boxes":{"n":1}}})", "{patcher:{boxes:{n:L1}}}", {"-"}, {"-"}},
      // A list met twice reads the document whole, as a plain parse keeps it.
      {R"({"patcher":{"boxes":[{"n":1}],"boxes":[{"n":2}]}})", "{patcher:{boxes:[{n:L2}]}}", {"-"}, {"-"}},
      {R"({"patcher":{"boxes":[{"n":1}]},"patcher":{"lines":[{"n":2}]}})", "{patcher:{lines:[{n:L2}]}}", {"-"},
       {"-"}},
      {R"({"patcher":{"boxes":[{"n":1}],"boxes":3}})", "{patcher:{boxes:L3}}", {"-"}, {"-"}},
  };
  // All rows go through the same reader, so elements left over from one row would show up in the
  // next.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(parseDeferred(r.text), r.left);
    EXPECT_EQ(elements("boxes"), r.boxes);
    EXPECT_EQ(elements("lines"), r.lines);
    freeDoc();
  }
}

TEST_F(JsonDeferred, ErrorsInsideAListAreTheWholeParsesErrors) {
  for (const std::string text : {R"({"patcher":{"boxes":[{"box":{"id":"obj-1"}},{"box":{"id" 1}}]}})",
                                 R"({"patcher":{"boxes":[{"box":{"id":"obj-1"}}],"lines":[{"l":)",
                                 R"({"patcher":{"boxes":[{"box":{"id":"obj-1"}},]}})"}) {
    SCOPED_TRACE(text);
    const Parsed whole = parseJson(text);
    ASSERT_NE(whole.err, 0);
    EXPECT_EQ(parseDeferred(text), "<error: " + whole.message + ">");
    // The first boxes element is complete in all three texts, yet a failed parse must keep none:
    // the count is -1, not 1.
    EXPECT_EQ(jsonreader_deferred_count(reader_, gensym("boxes")), -1);
  }
}

TEST_F(JsonDeferred, APlainParseAfterwardsLeavesNothingDeferred) {
  parseDeferred(R"({"patcher":{"boxes":[{"n":1}]}})");
  ASSERT_EQ(jsonreader_deferred_count(reader_, gensym("boxes")), 1);
  t_atom a;
  // With one element, index 1 is just past the end. The next call asks for a list that was never
  // there; both must fail.
  EXPECT_NE(jsonreader_deferred_get(reader_, gensym("boxes"), 1, &a), 0);
  EXPECT_NE(jsonreader_deferred_get(reader_, gensym("lines"), 0, &a), 0);
  freeDoc();
  const std::string text = R"({"patcher":{"boxes":[{"n":1}]}})";
  ASSERT_EQ(jsonreader_parse_len(reader_, text.data(), (t_atom_long)text.size(), &a), 0);
  EXPECT_EQ(dump(a), "{patcher:{boxes:[{n:L1}]}}");
  EXPECT_EQ(jsonreader_deferred_count(reader_, gensym("boxes")), -1);
  freeobject(a.a_w.w_obj);
}

TEST_F(JsonDeferred, PublishedReadersAreFoundByTheirOuterDictionary) {
  parseDeferred(R"({"patcher":{"boxes":[{"n":1}]}})");
  t_object *outer = nullptr;
  // outer is still part of doc_, so it is not freed on its own and is usable only until freeDoc().
  ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(doc_), gensym("patcher"), &outer), 0);
  auto *patcher = reinterpret_cast<t_dictionary *>(outer);
  EXPECT_EQ(jsonreader_deferred_of(patcher), nullptr);
  // This reader has parsed nothing and is published last, so the lookup must match the dictionary
  // and not simply return the newest reader.
  t_jsonreader *inner = jsonreader_new();
  ASSERT_EQ(jsonreader_deferred_publish(reader_), 0);
  ASSERT_EQ(jsonreader_deferred_publish(inner), 0);
  EXPECT_EQ(jsonreader_deferred_of(patcher), reader_);
  EXPECT_EQ(jsonreader_deferred_of(reinterpret_cast<t_dictionary *>(doc_)), nullptr);
  // Both readers are withdrawn before they are freed, inner below and reader_ in TearDown().
  jsonreader_deferred_unpublish(inner);
  jsonreader_deferred_unpublish(reader_);
  EXPECT_EQ(jsonreader_deferred_of(patcher), nullptr);
  freeobject(reinterpret_cast<t_object *>(inner));
  freeDoc();
}

}  // namespace
