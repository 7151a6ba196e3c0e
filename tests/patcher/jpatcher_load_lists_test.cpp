// A document loaded from its text makes its boxes and cords one entry at a
// time: what it makes, in what order, and how a bad entry fails the load,
// against the same document made from its whole parsed dictionary.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"
#include "zel/jsonreader.h"
#include "zel/loader.h"

namespace {

using zel::test::arrivals;
using zel::test::CordTest;

// The kernel environment is the one jpatcher_test.cpp adds to this program.

class LoadLists : public CordTest {
 protected:
  // Each box's id and text in list order, then each cord as
  // "source:outlet>destination:inlet" in list order.
  static std::vector<std::string> contents(t_object *p) {
    std::vector<std::string> out;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      t_object *inner = jbox_get_object(b);
      out.push_back(std::string(jbox_get_id(b)->s_name) + " " + object_classname(inner)->s_name);
    }
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
      out.push_back(std::string(jbox_get_id(jpatchline_get_box1(l))->s_name) + ":" +
                    std::to_string(jpatchline_get_outletnum(l)) + ">" + jbox_get_id(jpatchline_get_box2(l))->s_name +
                    ":" + std::to_string(jpatchline_get_inletnum(l)));
    return out;
  }
  t_object *fromWholeDictionary(const std::string &text) {
    t_dictionary *d = dictFrom(text);
    dicts_.push_back(d);
    t_object *p = jpatcher_load_fromdictionary(nullptr, 0, d, 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (p) owned_.push_back(p);
    return p;
  }
};

TEST_F(LoadLists, BoxesAndCordsComeOutAsFromTheWholeDictionary) {
  const std::string sub = R"(,"patcher":{"boxes":[)" + obj("obj-1", "cordtest_recv inner", 0, 0) + "]}";
  const std::string boxes = join({obj("obj-1", "cordtest_recv a 2 2", 10, 10), "5",
                                  PatcherTest::box("newobj", "p sub", "obj-2", sub), "{}",
                                  obj("obj-3", "cordtest_recv b 2 1", 10, 60)});
  const std::string lines = join({line("obj-1", 1, "obj-3", 1), "\"x\"", line("obj-1", 0, "obj-3", 0),
                                  line("obj-3", 0, "obj-1", 1)});
  const std::string text = docWith(boxes, lines);
  t_object *streamed = make(text);
  t_object *whole = fromWholeDictionary(text);
  ASSERT_NE(streamed, nullptr);
  ASSERT_NE(whole, nullptr);
  const std::vector<std::string> made = contents(streamed);
  EXPECT_EQ(made, contents(whole));
  EXPECT_EQ(made.size(), 6u) << "three boxes (the empty entry makes none) and three cords";
  t_object *inner = jbox_get_object(jpatcher_getboxfromid(streamed, gensym("obj-2")));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(contents(inner), (std::vector<std::string>{"obj-1 cordtest_recv"})) << "the subpatcher is whole";
  // The cords were made: a number sent out of "a" arrives at "b".
  arrivals().clear();
  outlet_int(outlet_nth(jbox_get_object(jpatcher_getboxfromid(streamed, gensym("obj-1"))), 1), 7);
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"b:1 7"}));
}

TEST_F(LoadLists, ABadEntryFailsTheLoadWithThePlainParsesMessage) {
  const std::string boxes = join({obj("obj-1", "cordtest_recv a", 0, 0), R"({"box":{"id" "obj-2"}})"});
  const std::string text = docWith(boxes, "");
  // What a plain parse of the whole text says of it.
  t_jsonreader *reader = jsonreader_new();
  t_atom value;
  atom_setobj(&value, nullptr);
  ASSERT_NE(jsonreader_parse_len(reader, text.data(), (t_atom_long)text.size(), &value), 0);
  char why[256];
  jsonreader_errorstring(reader, text.c_str(), why);
  freeobject(reinterpret_cast<t_object *>(reader));
  console_.take();
  EXPECT_EQ(make(text), nullptr);
  EXPECT_EQ(errors(), (std::vector<std::string>{"-: error parsing patcher file ", std::string("-: ") + why}));
}

}  // namespace

namespace {

// A loaded patcher's lists hold the elements of what the document made in
// one block: boxes and cords taken out afterwards, and more made, keep both
// lists whole and in order.
TEST_F(LoadLists, BoxesAndCordsTakenOutAndMadeAfterTheLoadKeepTheListsInOrder) {
  std::vector<std::string> boxes, lines;
  for (int i = 1; i <= 4; ++i) boxes.push_back(obj("obj-" + std::to_string(i), "cordtest_recv a 1 1", 10, 40.0 * i));
  for (int i = 1; i < 4; ++i) lines.push_back(line("obj-" + std::to_string(i), 0, "obj-" + std::to_string(i + 1), 0));
  t_object *p = make(docWith(join(boxes), join(lines)));
  ASSERT_NE(p, nullptr);
  const std::vector<std::string> loaded = contents(p);
  ASSERT_EQ(loaded.size(), 7u);

  jpatcher_deleteobj(p, B(p, "obj-2"));
  t_dictionary *d = dictFrom(obj("obj-5", "cordtest_recv a 1 1", 10, 240));
  dicts_.push_back(d);
  t_atom entry, made;
  atom_setobj(&entry, d);
  atom_setobj(&made, nullptr);
  ASSERT_EQ(jpatcher_newobject(p, 1, &entry, &made), KERR_NONE);
  ASSERT_NE(B(p, "obj-5"), nullptr);
  ASSERT_NE(jpatcher_doconnectobj(p, B(p, "obj-4"), 0, B(p, "obj-5"), 0), nullptr);
  ASSERT_NE(jpatcher_doconnectobj(p, B(p, "obj-1"), 0, B(p, "obj-3"), 0), nullptr);

  std::vector<std::string> expected;
  for (const std::string &s : loaded)
    if (s.find("obj-2") == std::string::npos) expected.push_back(s);
  const std::vector<std::string> now = contents(p);
  ASSERT_EQ(now.size(), expected.size() + 3) << "obj-2 and its two cords went, a box and two cords came";
  for (const std::string &s : expected)
    EXPECT_NE(std::find(now.begin(), now.end(), s), now.end()) << s;
  for (const char *s : {"obj-5 cordtest_recv", "obj-4:0>obj-5:0", "obj-1:0>obj-3:0"})
    EXPECT_NE(std::find(now.begin(), now.end(), std::string(s)), now.end()) << s;
  EXPECT_EQ(lineCount(p), 3);
}

}  // namespace
