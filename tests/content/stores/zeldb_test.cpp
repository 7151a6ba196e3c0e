// The file-database interface: the fixed answer of every function, quote
// escaping, and the order of the path forms tried.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/support/scratch_kernel.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

// Pins down what the zeldb functions answer in a kernel started in a scratch home. Queries,
// searches, file calls and state readers answer -1, while the others in the table give 0, null or
// the empty symbol. Two functions do real work on text: one doubles single quotes, the other
// rewrites a path in the first form that fits. The plug-in path's expectation is worked out with
// the kernel's own path_nameconform.
class Zeldb : public ::testing::Test {
 protected:
  void SetUp() override { startKernelInScratchHome(0x21); }
};

TEST_F(Zeldb, EveryFunctionGivesItsFixedAnswer) {
  // A marker that is compared and not dereferenced: a query that wrote any result, even null,
  // would change it and fail the check after the loop.
  t_db_result *untouched = reinterpret_cast<t_db_result *>(0x1);
  t_dictionary *d = dictionary_new();
  long id = 5;
  struct Row {
    const char *name;
    // The lambdas bring different return types to long. Pointers become 1 or 0, so an expected 0
    // in those rows means a null answer.
    std::function<long()> call;
    long expected;
  } rows[] = {
      {"zeldb_query_direct", [&] { return zeldb_query_direct(&untouched, "SELECT 1", nullptr); }, -1},
      {"zeldb_query", [&] { return zeldb_query(&untouched, "SELECT 1", nullptr); }, -1},
      {"zeldb_search", [&] { return zeldb_search(d, d); }, -1},
      {"zeldb_search_or", [&] { return zeldb_search_or(d, d); }, -1},
      {"zeldb_search_sprintf", [&] { return zeldb_search_sprintf(d, "SELECT 1", nullptr); }, -1},
      {"zeldb_addfile", [&] { return zeldb_addfile("/tmp/a", &id); }, -1},
      {"zeldb_removefile", [&] { return zeldb_removefile("/tmp/a"); }, -1},
      {"zeldb_getstate", [] { return zeldb_getstate(); }, -1},
      {"zeldb_getprogress", [] { return static_cast<long>(zeldb_getprogress()); }, -1},
      {"zeldb_reset", [] { return zeldb_reset(); }, 0},
      {"zeldb_object_typed", [] { return zeldb_object_typed(nullptr, gensym("x"), 0, nullptr); }, 0},
      {"zeldb_addfolder", [] { return zeldb_addfolder(1); }, 0},
      {"zeldb_user_singleton_exists", [] { return zeldb_user_singleton_exists("/tmp/a"); }, 0},
      {"zeldb_tags_new", [] { return zeldb_tags_new() ? 1L : 0L; }, 0},
      {"zeldb_getlistener", [] { return zeldb_getlistener() ? 1L : 0L; }, 0},
      {"zeldb_user_singleton_getall", [] { return zeldb_user_singleton_getall() ? 1L : 0L; }, 0},
      {"zeldb_trvrepos", [] { return zeldb_trvrepos() ? 1L : 0L; }, 0},
      {"zeldb_getpath is the empty symbol", [] { return zeldb_getpath() == gensym("") ? 1L : 0L; }, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(), row.expected);
  }
  EXPECT_EQ(untouched, reinterpret_cast<t_db_result *>(0x1));
  EXPECT_EQ(id, 5);
  // The ones that do nothing leave what they are given as it was.
  zeldb_new();
  zeldb_startup();
  zeldb_listener_init();
  zeldb_tags_fromstring(nullptr, "a, b");
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  object_free(d);
}

TEST_F(Zeldb, SingleQuotesAreDoubledInANewTextOnly) {
  char *out = nullptr;
  // The return value tells who owns the output: 1 means a new text to free with sysmem_freeptr, 0
  // means nothing was allocated, and for a plain text the input pointer itself comes back.
  EXPECT_EQ(zeldb_escape_singlequotes("rock'n'roll", &out), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "rock''n''roll");
  sysmem_freeptr(out);
  const char *plain = "no quotes here";
  EXPECT_EQ(zeldb_escape_singlequotes(plain, &out), 0);
  EXPECT_EQ(out, plain);
  EXPECT_EQ(zeldb_escape_singlequotes("", &out), 0);
  EXPECT_EQ(zeldb_escape_singlequotes(nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
  // The smallest text that grows: one character in, two out.
  EXPECT_EQ(zeldb_escape_singlequotes("'", &out), 1);
  EXPECT_STREQ(out, "''");
  sysmem_freeptr(out);
}

// An empty result stands for a form that does not apply, so callers can test empty() to move on to
// the next form.
std::string conformed(const char *path, long type) {
  char text[MAX_PATH_CHARS] = "";
  return path_nameconform(path, text, PATH_STYLE_ZEL, type) == 0 ? text : "";
}

std::string conformedByDb(const std::string &path) {
  // The buffer starts as "x", so a call that wrote nothing would not pass for an empty result.
  char out[2048] = "x";
  EXPECT_EQ(zeldb_pathname_conform(path.c_str(), out), out);
  return out;
}

// The first form that gives text, in the order plug-in (for plug-in paths
// only), support, home, relative, boot, absolute.
TEST_F(Zeldb, PathsTakeTheFirstFormThatApplies) {
  const std::string home = std::getenv("HOME");
  char support[MAX_PATH_CHARS] = "";
  ASSERT_EQ(path_toabsoluteplatformpath(path_getsupportpath(), "", support, 0), 0);
  // A file of the support folder takes the support form.
  EXPECT_EQ(conformedByDb(std::string(support) + "/a.json").rfind("TRV:/", 0), 0u);
  // A path in the home folder that no earlier form takes has the home part replaced by ~.
  EXPECT_EQ(conformedByDb(home + "/music/a.wav"), "~/music/a.wav");
  const std::string plugin = home + "/VST3s/Reverb.vst3";
  const std::string pluginForm = conformed(plugin.c_str(), PATH_TYPE_PLUGININFO);
  // Whether a plug-in form exists is asked of the kernel first; without one the home form is the
  // next to fit this path.
  EXPECT_EQ(conformedByDb(plugin), pluginForm.empty() ? "~/VST3s/Reverb.vst3" : pluginForm);
  EXPECT_EQ(conformedByDb(""), "");
  char out[8] = "x";
  EXPECT_EQ(zeldb_pathname_conform(nullptr, out), out);
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace zel::test
