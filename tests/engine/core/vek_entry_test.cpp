// The plug-in's entry: the published entry points, the function table, the
// unsupported entry and the stubs of later pieces.
#include <cstring>
#include <string>

#include "engine/core/engine_neighbours_internal.h"
#include "rvx/rvx_global.h"
#include "engine/core/ob3d_internal.h"
#include "tests/engine/core/vek_testing.h"

namespace {

using vek::test::texts;

// Every test here shares the one engine of the program, so state inside it, such as the name last
// recorded by a lookup or a stub's single post, carries over from test to test.
class VekEntry : public testing::Test {
 protected:
  void SetUp() override { vek::test::startEngine(); }
};

// An entry symbol publishes its function by keeping the address in s_thing. Both sides are cast to
// void pointers so that they can be compared whatever their signatures.
TEST_F(VekEntry, TheEntrySymbolsHoldTheirFunctionsAndTheStatusClassIsANoboxClass) {
  EXPECT_EQ(reinterpret_cast<void *>(gensym("vekstatus_initgl")->s_thing), reinterpret_cast<void *>(&vekstatus_initgl));
  EXPECT_EQ(reinterpret_cast<void *>(gensym("vekstatus_show")->s_thing), reinterpret_cast<void *>(&vekstatus_show));
  EXPECT_EQ(reinterpret_cast<void *>(gensym("vekstatus_gl_function")->s_thing),
            reinterpret_cast<void *>(&vekstatus_gl_function));
  t_class *c = class_findbyname(gensym("nobox"), gensym("vekstatus"));
  // The loop below looks methods up in this class, so a missing class has to end the test here.
  ASSERT_NE(c, nullptr);
  for (const char *m : {"open", "copy", "notify", "updatecommand"}) {
    SCOPED_TRACE(m);
    EXPECT_NE(class_method(c, gensym(m)), nullptr);
  }
}

TEST_F(VekEntry, EveryNameOfTheFrameworksTableAnswersAFunction) {
  const t_rvx_gl_proctable *table = _rvx_gl_get_proctable();
  // The count is pinned, so a name added to or taken from the table has to be matched by a change
  // here.
  ASSERT_EQ(table->count, 152);
  for (long i = 0; i < table->count; ++i) {
    SCOPED_TRACE(table->names[i]);
    EXPECT_NE(vekstatus_gl_function(gensym(table->names[i])), nullptr);
  }
}

TEST_F(VekEntry, SpecialNamesAnswerTheirOwnFunctions) {
  EXPECT_EQ(vekstatus_gl_function(gensym("_rvx_gl_get_proctable")), reinterpret_cast<void *>(&_rvx_gl_get_proctable));
  void *unsupported = reinterpret_cast<void *>(&vek_unsupported_function);
  // The legacy texture calls are engine functions of their own, not the
  // unsupported entry.
  for (const char *name : {"rvx_gl_texcoord2f", "rvx_gl_bindtexture", "rvx_gl_unbindtexture"}) {
    SCOPED_TRACE(name);
    void *f = vekstatus_gl_function(gensym(name));
    EXPECT_NE(f, nullptr);
    EXPECT_NE(f, unsupported);
  }
  EXPECT_EQ(vekstatus_gl_function(gensym("rvx_gl_texcoord2f")), reinterpret_cast<void *>(&rvx_gl_texcoord2f));
  // Read it last: asking records the name for the next call.
  EXPECT_EQ(vekstatus_gl_function(gensym("rvx_gl_drawinfo_active_textures")), unsupported);
  // The lookup just above left its name recorded inside the engine. Calling the entry uses that
  // name up, so it is not still waiting when a later test looks at the posts.
  vek_unsupported_function();
}

TEST_F(VekEntry, NamesAreMatchedByIdentityNotText) {
  struct Case {
    const char *what;
    t_symbol *symbol;
  };
  // A record with a table name's text that gensym never made.
  static t_symbol fake = {"rvx_gl_enable", nullptr, nullptr};
  // The first row has the very text of a real table name but a different address. A lookup that
  // compared strings would answer it, while one that compares symbol pointers does not.
  const Case cases[] = {
      {"a symbol record not made by gensym", &fake},
      {"an unknown name", gensym("rvx_gl_no_such_function")},
      {"an empty name", gensym("")},
      {"a name differing in case", gensym("RVX_GL_ENABLE")},
      {"no symbol", nullptr},
  };
  // The genuine symbol has to resolve first. Otherwise the null for the fake record could merely
  // mean that the name is absent from the table.
  ASSERT_NE(vekstatus_gl_function(gensym("rvx_gl_enable")), nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vekstatus_gl_function(c.symbol), nullptr);
  }
}

// A lookup of an unsupported name records that name. The first call posts it and forgets it, so
// the second call has no name left and posts the general text.
TEST_F(VekEntry, TheUnsupportedEntryNamesWhatWasAskedForOnce) {
  // The console has to exist before the calls, since it gives back just the lines posted after it
  // was made.
  zel::test::TestConsole console;
  auto f = reinterpret_cast<void (*)(...)>(vekstatus_gl_function(gensym("rvx_gl_drawinfo_active_textures")));
  ASSERT_NE(f, nullptr);
  f(1, 2);
  f();
  const std::vector<std::string> expected = {"rvx_gl_drawinfo_active_textures unsupported in glcore engine",
                                             "function unsupported in glcore engine"};
  EXPECT_EQ(texts(console), expected);
}

// Four calls give two lines: the first call of each stub posts and the second is silent. The tests
// above look these stubs up without calling them, which leaves the one post of each for this test.
TEST_F(VekEntry, AStubPostsItsNameOnceAndAnswersNull) {
  zel::test::TestConsole console;
  using Stub = void *(*)(void *, void *, void *, void *, void *, void *);
  // All six arguments are null because the stub is called through a general signature and is
  // expected to answer null for them.
  for (const char *name : {"rvx_gl_texcoord1f", "rvx_gl_bindtexture"}) {
    SCOPED_TRACE(name);
    auto f = reinterpret_cast<Stub>(vekstatus_gl_function(gensym(name)));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(f(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  }
  const std::vector<std::string> expected = {"vek: rvx_gl_texcoord1f is not available in this build",
                                             "vek: rvx_gl_bindtexture is not available in this build"};
  EXPECT_EQ(texts(console), expected);
}

// Comparing addresses proves more than a non-null answer would, since a stub or the unsupported
// entry is non-null too.
TEST_F(VekEntry, TheBuilt3DObjectFunctionsAreHandedOutByName) {
  EXPECT_EQ(vekstatus_gl_function(gensym("rvx_ob3d_get")), reinterpret_cast<void *>(&rvx_ob3d_get));
  EXPECT_EQ(vekstatus_gl_function(gensym("ob3d_dirty_set")), reinterpret_cast<void *>(&ob3d_dirty_set));
  EXPECT_EQ(vekstatus_gl_function(gensym("rvx_gl_begincapture")), reinterpret_cast<void *>(&rvx_gl_begincapture));
  EXPECT_EQ(vekstatus_gl_function(gensym("ob3d_draw_begin")), reinterpret_cast<void *>(&ob3d_draw_begin));
  EXPECT_EQ(vekstatus_gl_function(gensym("rvx_ob3d_project")), reinterpret_cast<void *>(&rvx_ob3d_project));
  EXPECT_EQ(vekstatus_gl_function(gensym("rvx_gl_fs_quad_draw")), reinterpret_cast<void *>(&rvx_gl_fs_quad_draw));
}

}  // namespace
