/*
 * Checks the framework's global state: engine start-up, the GL function table, the shared ruvex
 * object and the premade symbols. The engine reports back through an array of counters hung on a
 * symbol, so tests can see how often it was called. That state lasts for the whole process, so
 * tests call rvx_init again where they need it and compare counters or restore settings instead of
 * assuming a fresh start.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

namespace {

// Points at the live counters, not a copy, so a pointer taken once sees later changes. It is only
// read after rvx_init.
long *engineCounts() { return reinterpret_cast<long *>(gensym("rvxtestvek_counts")->s_thing); }

t_symbol *readback(t_object *ruvex) { return static_cast<t_symbol *>(object_method(ruvex, gensym("getglreadback"))); }

}  // namespace

// One process loads the engine once: these steps run in order in one test.
TEST(RvxGlobal, InitLoadsTheEngineOnceAndFillsTheFunctionTable) {
  ASSERT_EQ(rvx_init(), KERR_NONE);
  long *counts = engineCounts();
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts[0], 1);  // vekstatus_initgl
  EXPECT_EQ(counts[2], RVX_GL_PROC_COUNT);
  t_rvx_gl_proctable *table = _rvx_gl_get_proctable();
  ASSERT_EQ(table->count, RVX_GL_PROC_COUNT);
  long answered = 0;
  for (long i = 0; i < table->count; ++i) {
    bool known = !std::strcmp(table->names[i], "rvx_gl_available") ||
                 !std::strcmp(table->names[i], "rvx_gl_get_context") || !std::strcmp(table->names[i], "rvx_gl_texcoord2f");
    EXPECT_EQ(table->procs[i] != nullptr, known) << table->names[i];
    answered += table->procs[i] != nullptr;
  }
  // The loop alone would also pass if one of the three names were absent from the table. The total
  // rules that out.
  EXPECT_EQ(answered, 3);
  EXPECT_NE(rvx_gl_proc_byname("rvx_gl_texcoord2f"), nullptr);
  EXPECT_EQ(rvx_gl_proc_byname("rvx_gl_enable"), nullptr);
  EXPECT_EQ(rvx_gl_proc_byname("not_a_name"), nullptr);

  // The counters have to stay put: a second load would raise counts[0] to 2.
  EXPECT_EQ(rvx_init(), KERR_NONE);  // a second call does nothing
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[2], RVX_GL_PROC_COUNT);
}

TEST(RvxGlobal, RuvexObjectKeepsTheReadbackModeAndRefusesOthers) {
  rvx_init();
  t_object *ruvex = gensym("ruvex")->s_thing;
  ASSERT_NE(ruvex, nullptr);
  EXPECT_EQ(object_classname(ruvex), gensym("ruvex"));
  EXPECT_EQ(readback(ruvex), gensym("fbo"));
  t_atom a;
  atom_setsym(&a, gensym("rtt"));
  typedmess(ruvex, gensym("glreadback"), 1, &a);
  EXPECT_EQ(readback(ruvex), gensym("rtt"));
  zel::test::TestConsole console;
  atom_setsym(&a, gensym("xyz"));
  typedmess(ruvex, gensym("glreadback"), 1, &a);
  EXPECT_EQ(readback(ruvex), gensym("rtt"));
  EXPECT_TRUE(rvxtest::consoleHas(console, "xyz"));
  // Sets the mode from code with a bare symbol instead of an atom. It also puts back the mode this
  // test expects at its start, since the ruvex object outlives the test.
  object_method(ruvex, gensym("glreadback"), gensym("fbo"));
  EXPECT_EQ(readback(ruvex), gensym("fbo"));
}

TEST(RvxGlobal, GlstatusShowsTheEngineStatus) {
  rvx_init();
  // Compared as a difference because earlier calls may already have raised the counter.
  long before = engineCounts()[1];
  typedmess(gensym("ruvex")->s_thing, gensym("glstatus"), 0, nullptr);
  EXPECT_EQ(engineCounts()[1], before + 1);
}

TEST(RvxGlobal, ErrorObjectAndBoxEngineObject) {
  EXPECT_EQ(zel_rvx_ob3d_geterrorob(), nullptr);
  std::vector<t_symbol *> heard;
  auto *box = rvxtest::newClient(&heard);
  zel_rvx_ob3d_seterrorob(&box->ob);
  EXPECT_EQ(zel_rvx_ob3d_geterrorob(), &box->ob);
  // Cleared before the box is freed, so the global isn't left pointing at a dead object.
  zel_rvx_ob3d_seterrorob(nullptr);
  void *matrix = rvx_object_new(gensym("rvx_matrix"), nullptr);
  EXPECT_EQ(zel_rvx_obex_rvxob_set(&box->ob, matrix), KERR_NONE);
  t_object *stored = nullptr;
  EXPECT_EQ(object_obex_lookup(box, gensym("rvxob"), &stored), KERR_NONE);
  EXPECT_EQ(stored, matrix);
  object_free(box);  // the box only points at its engine object
  // Reading the class name after the box is gone shows that the matrix is still alive and is the
  // test's to free.
  EXPECT_EQ(rvx_object_classname(matrix), gensym("rvx_matrix"));
  rvx_object_free(matrix);
}

TEST(RvxGlobal, PremadeSymbols) {
  rvx_init();
  EXPECT_EQ(_rvx_sym_nothing, gensym(""));
  EXPECT_NE(_rvx_sym_notexture, _rvx_sym_nothing);
  EXPECT_EQ(_rvx_sym_float32, gensym("float32"));
}
