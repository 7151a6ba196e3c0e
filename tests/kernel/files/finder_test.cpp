/*
 * Adds classes to finder categories and reads them back, either as a block through
 * finder_getclasses or as the lines finder_test posts. Categories outlast a test, so each test
 * uses names of its own.
 */
#include "zel/finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "tests/support/test_console.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

std::vector<std::string> classesOf(const char *category) {
  long count = -1;
  t_symbol **classes = nullptr;
  finder_getclasses(gensym(category), &count, &classes);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.push_back(classes[i]->s_name);
  // A block is handed over only when there are classes; the symbols in it are not the caller's to
  // free.
  if (count > 0) sysmem_freeptr(classes);
  return out;
}

class Finder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }
};

}  // namespace

TEST_F(Finder, ClassesComeBackSortedIgnoringCaseWithDuplicates) {
  for (const char *c : {"zmap", "Buffer", "abs", "buffer", "Zeta", "abs"})
    EXPECT_EQ(finder_symaddclass(nullptr, gensym("Finder Sorted"), gensym(c)), 0);
  // Plain byte order would put "Buffer" and "Zeta" ahead of "abs".
  EXPECT_EQ(classesOf("Finder Sorted"), (std::vector<std::string>{"abs", "abs", "Buffer", "buffer", "Zeta", "zmap"}));
}

TEST_F(Finder, UnknownCategoriesLeaveTheBlockAlone) {
  // Marker values: the count must change from 5 to 0, while the pointer, never followed, must come
  // back as it was.
  long count = 5;
  t_symbol **classes = reinterpret_cast<t_symbol **>(1);
  finder_getclasses(gensym("Finder Never"), &count, &classes);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(classes, reinterpret_cast<t_symbol **>(1));
}

TEST_F(Finder, TestPostsCategoriesInOrder) {
  finder_symaddclass(nullptr, gensym("~finder b"), gensym("two"));
  finder_symaddclass(nullptr, gensym("~Finder A"), gensym("one"));
  finder_symaddclass(nullptr, gensym("~finder b"), gensym("Three"));
  zel::test::TestConsole console;
  finder_test();
  // Other tests of this program may have added categories before ours; ours
  // sort last ("~").
  std::vector<std::string> lines;
  bool ours = false;
  for (const auto &line : console.lines()) {
    if (line.text == "cat: ~Finder A") ours = true;
    if (ours) lines.push_back(line.text);
  }
  // Neither categories nor classes keep the order they were added in: "~finder b" and "two" came
  // first.
  EXPECT_EQ(lines, (std::vector<std::string>{"cat: ~Finder A", " one", "cat: ~finder b", " Three", " two"}));
  finder_addclass("~finder x", "y");  // does nothing
  EXPECT_TRUE(classesOf("~finder x").empty());
}
