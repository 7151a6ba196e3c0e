// The framework in a frameworks folder without the engine bundle.
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/obex_internal.h"
#include "rvx/rvx.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

// Counts the console lines that contain the text; a line counts once however often the text occurs
// in it.
long linesWith(const zel::test::TestConsole &console, const std::string &part) {
  long n = 0;
  for (const auto &line : console.lines()) n += line.text.find(part) != std::string::npos;
  return n;
}

}  // namespace

TEST(RvxNoEngine, InitPostsOnceAndMatricesStillWork) {
  ASSERT_EQ(obex_init(), KERR_NONE);
  zel::test::TestConsole console;
  // The second call has to fail like the first, yet the post about the missing engine must stay at
  // one.
  EXPECT_EQ(rvx_init(), KERR_GENERIC);
  EXPECT_EQ(rvx_init(), KERR_GENERIC);
  EXPECT_EQ(linesWith(console, "ruvex: could not load the GL engine vek"), 1);
  t_rvx_gl_proctable *table = _rvx_gl_get_proctable();
  // The table and its names exist without the engine, but every entry is null, so a caller has to
  // check before calling through it.
  for (long i = 0; i < table->count; ++i) EXPECT_EQ(table->procs[i], nullptr) << table->names[i];

  t_object *ruvex = gensym("ruvex")->s_thing;
  ASSERT_NE(ruvex, nullptr);
  typedmess(ruvex, gensym("glstatus"), 0, nullptr);
  EXPECT_EQ(linesWith(console, "the GL engine is not loaded"), 1);

  t_rvx_matrix_info info;
  // The default info has four planes, which the attribute read below confirms on the new matrix.
  rvx_matrix_info_default(&info);
  void *m = rvx_object_new(gensym("rvx_matrix"), &info);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(rvx_attr_getlong(m, gensym("planecount")), 4);
  rvx_object_free(m);
}
