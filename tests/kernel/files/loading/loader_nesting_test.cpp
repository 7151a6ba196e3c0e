// Abstractions inside abstractions: a chain of patcher files each using the
// next loads down to the nesting limit and stops there with an error, and a
// tree of files each using the next twice stops at the number of files one
// load may bring in (also under the default bound, within seconds); the
// loader keeps working after either.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::probeLog;

class LoaderNesting : public zel::test::LoaderWorld {
 protected:
  // The document of the fixture probeabs.zelpat with its one box's text
  // replaced by the given boxes (text and scripting name of each).
  std::string document(const std::vector<std::pair<std::string, std::string>> &boxes) {
    std::ifstream in(fixture("probeabs.zelpat"));
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::string box = "\"probe abs #1\"";
    const size_t boxAt = text.find(box);
    const size_t open = text.rfind("{ \"box\"", boxAt);
    const size_t close = text.find('}', boxAt) + 1;  // the box dictionary
    const size_t end = text.find('}', close) + 1;    // its wrapper
    EXPECT_TRUE(boxAt != std::string::npos && open != std::string::npos);
    std::string one = text.substr(open, end - open);
    std::string all;
    for (size_t i = 0; i < boxes.size(); ++i) {
      std::string b = one;
      b.replace(b.find(box), box.size(), "\"" + boxes[i].first + "\", \"varname\" : \"" + boxes[i].second + "\"");
      b.replace(b.find("obj-1"), 5, "obj-" + std::to_string(i + 1));
      all += (i ? ", " : "") + b;
    }
    return text.substr(0, open) + all + text.substr(end);
  }
  void write(const std::string &name, const std::string &text) { std::ofstream(real("sp/" + name)) << text; }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.take())
      if (l.kind == 1) out.push_back(l.text);
    return out;
  }
};

TEST_F(LoaderNesting, AChainOfAbstractionsStopsAtTheLimitWithAnError) {
  const int files = 2000;
  for (int i = 0; i < files; ++i) {
    const std::string next = i + 1 < files ? "chain" + std::to_string(i + 1) : "probe end";
    write("chain" + std::to_string(i) + ".zelpat", document({{next, "next"}}));
  }
  t_object *top = own(static_cast<t_object *>(nameload("chain0", 0, nullptr, 0)));
  ASSERT_NE(top, nullptr) << dump();
  long depth = 1;
  for (t_object *at = top;; ++depth) {
    t_object *next = objectOf(at, "next");
    if (!next || object_classname(next) != gensym("jpatcher")) break;
    at = next;
  }
  // The count holds unless the stack runs short first.
  EXPECT_LE(depth, zel::files::loader::kMaxNesting);
  EXPECT_GE(depth, 64);
  RecordProperty("depth", (int)depth);
  const std::vector<std::string> said = errors();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0], "chain" + std::to_string(depth) + ".zelpat: abstractions nested too deeply") << dump(said);
  EXPECT_TRUE(probeLog().empty()) << "the end of the chain is never reached";

  // The loader is ready again: the same chain loads as deep once more, and
  // a short one loads whole.
  t_object *again = own(static_cast<t_object *>(nameload("chain0", 0, nullptr, 0)));
  ASSERT_NE(again, nullptr);
  long depthAgain = 1;
  for (t_object *at = again; (at = objectOf(at, "next")) && object_classname(at) == gensym("jpatcher");) ++depthAgain;
  EXPECT_EQ(depthAgain, depth);
  errors();
  t_object *tail = own(static_cast<t_object *>(nameload("chain1990", 0, nullptr, 0)));
  ASSERT_NE(tail, nullptr);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(probeLog(), std::vector<std::string>{"end loadbang"});
}

TEST_F(LoaderNesting, FilesThatMultiplyStopAtTheFilesOneLoadMayBringIn) {
  const int levels = 12;  // 2^12 - 1 files loaded if nothing stopped them
  for (int i = 0; i < levels; ++i) {
    const std::string next = i + 1 < levels ? "twice" + std::to_string(i + 1) : "probe leaf";
    write("twice" + std::to_string(i) + ".zelpat", document({{next, "a"}, {next, "b"}}));
  }
  zel::files::loader::setLoadLimitForTests(1000);
  t_object *top = own(static_cast<t_object *>(nameload("twice0", 0, nullptr, 0)));
  ASSERT_NE(top, nullptr) << dump();
  const std::vector<std::string> said = errors();
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said[0].find(": more than 1000 patcher files in one load, not loaded"), std::string::npos) << said[0];
  long told = 0;
  for (const std::string &line : said) told += line.find("more than 1000") != std::string::npos;
  EXPECT_EQ(told, 1) << "said once per load" << dump(said);
  // Each file was loaded in full while the count allowed: the leftmost path
  // reaches the leaves.
  t_object *at = top;
  for (int i = 1; i < levels; ++i) {
    at = objectOf(at, "a");
    ASSERT_NE(at, nullptr) << "level " << i;
  }
  EXPECT_EQ(object_classname(objectOf(at, "a")), gensym("probe"));

  // The count starts again with the next load.
  errors();
  t_object *small = own(static_cast<t_object *>(nameload("twice8", 0, nullptr, 0)));
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(errors().empty());
}

TEST_F(LoaderNesting, TheDefaultBoundStopsATreeThatDoublesAtEachLevel) {
  // 2^14 - 1 files if nothing stopped them; the bound stops the load after
  // a few thousand, so the user hears why within seconds.
  const int levels = 14;
  for (int i = 0; i < levels; ++i) {
    const std::string next = i + 1 < levels ? "double" + std::to_string(i + 1) : "probe leaf";
    write("double" + std::to_string(i) + ".zelpat", document({{next, "a"}, {next, "b"}}));
  }
  t_object *top = own(static_cast<t_object *>(nameload("double0", 0, nullptr, 0)));
  ASSERT_NE(top, nullptr) << dump();
  const std::vector<std::string> said = errors();
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said[0].find(": more than " + std::to_string(zel::files::loader::kMaxLoads) +
                         " patcher files in one load, not loaded"),
            std::string::npos)
      << said[0];
  EXPECT_LT(zel::files::loader::kMaxLoads, (1L << levels) - 1) << "the tree is larger than the bound";
  EXPECT_LE(probeLog().size(), 2u * (size_t)zel::files::loader::kMaxLoads);
}

}  // namespace
