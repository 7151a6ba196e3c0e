// Object prototypes gathered from packages' "object-prototypes" folders:
// the first found wins, grouping folders, the kinds of file, the sink bound
// to "#XXX", links that loop, and the first folder leaving the search path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/stores/storetables_testing.h"
#include "kernel/files/path_internal.h"
#include "tests/content/stores/stores_testing.h"
#include "zel/prototype.h"

namespace zel::test {
namespace {

class Prototypes : public StoresWorld {
 protected:
  void SetUp() override {
    StoresWorld::SetUp();
    zel::stores::prototypeResetForTests();
    usePackages();
  }
  void TearDown() override {
    zel::stores::prototypeResetForTests();
    StoresWorld::TearDown();
  }
  void proto(const std::string &rel, const std::string &json) { put("app/" + rel, json); }
  void start() {
    packages_path_build();
    prototype_init5();
  }
  static std::string value(t_symbol *cls, const char *name) {
    t_dictionary *d = nullptr;
    if (prototype_getdictionary(cls, gensym(name), &d) != 0 || !d) return "<none>";
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym("from"), &s);
    object_free(d);
    return s ? s->s_name : "<no from>";
  }
  static bool onSearchPath(short folder) {
    for (t_pathlink *l = zel::files::g_path_pathlist_search; l; l = l->pl_next)
      if (l->pl_path == folder) return true;
    return false;
  }
};

TEST_F(Prototypes, WithoutAnyFolderNothingIsFoundAndTheSinkIsUnbound) {
  gensym("#XXX")->s_thing = nullptr;
  start();
  EXPECT_EQ(prototype_getnamed(gensym("metro"), gensym("fast")), nullptr);
  t_dictionary *d = reinterpret_cast<t_dictionary *>(0x1);
  EXPECT_EQ(prototype_getdictionary(nullptr, gensym("fast"), &d), -1);
  EXPECT_EQ(d, nullptr);
  t_binbuf *b = nullptr;
  EXPECT_EQ(prototype_getbinbuf(gensym("metro"), gensym("fast"), &b), -1);
  EXPECT_EQ(gensym("#XXX")->s_thing, nullptr);
}

TEST_F(Prototypes, TheFirstPackageInFolderOrderIsOffered) {
  proto("Beta/object-prototypes/metro/fast.zelproto", R"({"from":"beta"})");
  proto("Alpha/object-prototypes/metro/fast.zelproto", R"({"from":"alpha"})");
  proto("Beta/object-prototypes/metro/slow.zelproto", R"({"from":"beta"})");
  start();
  EXPECT_EQ(value(gensym("metro"), "fast"), "alpha");
  EXPECT_EQ(value(gensym("metro"), "slow"), "beta");
  t_prototype_file *f = prototype_getnamed(gensym("metro"), gensym("fast"));
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->filename->s_name, "fast.zelproto");
  EXPECT_EQ(f->path, id("app/Alpha/object-prototypes/metro"));
  // The message list is read in binary form: its result is the reader's.
  t_binbuf *direct = binbuf_new();
  const short expected = binbuf_read(direct, "fast.zelproto", f->path, 1);
  object_free(direct);
  t_binbuf *b = nullptr;
  EXPECT_EQ(prototype_getbinbuf(gensym("metro"), gensym("fast"), &b), expected);
  ASSERT_NE(b, nullptr) << "the new list is the caller's";
  object_free(b);
}

TEST_F(Prototypes, APatcherFileIsListedButNotReadAsADictionary) {
  proto("Pack/object-prototypes/metro/old.zelpat", R"({"patcher":{}})");
  proto("Pack/object-prototypes/metro/notes.txt~", "not a document");
  start();
  EXPECT_NE(prototype_getnamed(gensym("metro"), gensym("old")), nullptr);
  t_dictionary *d = reinterpret_cast<t_dictionary *>(0x1);
  EXPECT_EQ(prototype_getdictionary(gensym("metro"), gensym("old"), &d), -1);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(prototype_getnamed(gensym("metro"), gensym("notes")), nullptr);
}

TEST_F(Prototypes, GroupingFoldersHoldClassFolders) {
  proto("Pack/object-prototypes/zel/line/a.zelproto", R"({"from":"zel"})");
  proto("Pack/object-prototypes/z4t/trelo.knob/b.zelproto", R"({"from":"z4t"})");
  proto("Pack/object-prototypes/zelx/c.zelproto", R"({"from":"zelx"})");
  proto("Pack/object-prototypes/metro/deeper/still/d.zelproto", R"({"from":"deep"})");
  start();
  EXPECT_EQ(value(gensym("line"), "a"), "zel");
  EXPECT_EQ(value(gensym("trelo.knob"), "b"), "z4t");
  EXPECT_EQ(value(gensym("zelx"), "c"), "zelx") << "only the exact names group";
  EXPECT_EQ(value(gensym("metro"), "d"), "deep") << "files at any depth";
  EXPECT_EQ(prototype_getnamed(gensym("zel"), gensym("a")), nullptr);
}

TEST_F(Prototypes, TheSinkSwallowsAnyMessageAndAClasslessLookUpTakesTheFirstClass) {
  proto("Pack/object-prototypes/aaa/same.zelproto", R"({"from":"aaa"})");
  proto("Pack/object-prototypes/bbb/same.zelproto", R"({"from":"bbb"})");
  start();
  t_object *sink = gensym("#XXX")->s_thing;
  ASSERT_NE(sink, nullptr);
  console.take();
  t_atom a;
  atom_setlong(&a, 3);
  typedmess(sink, gensym("whatever"), 1, &a);
  typedmess(sink, gensym("int"), 1, &a);
  EXPECT_TRUE(console.take().empty());
  EXPECT_EQ(value(nullptr, "same"), "aaa");
}

TEST_F(Prototypes, ALinkBackToAParentDoesNotLoopAndAGoneFileIsNotRead) {
  proto("Pack/object-prototypes/metro/x.zelproto", R"({"from":"x"})");
  mkdirs("app/Pack/object-prototypes/metro/sub");
  ASSERT_EQ(symlink(tmp.file("app/Pack/object-prototypes/metro").c_str(),
                    tmp.file("app/Pack/object-prototypes/metro/sub/up").c_str()),
            0);
  start();
  EXPECT_EQ(value(gensym("metro"), "x"), "x");
  std::filesystem::remove(tmp.file("app/Pack/object-prototypes/metro/x.zelproto"));
  EXPECT_EQ(value(gensym("metro"), "x"), "<none>");
}

TEST_F(Prototypes, TheFirstFolderLeavesTheSearchPathAfterGathering) {
  proto("Alpha/object-prototypes/metro/a.zelproto", R"({"from":"a"})");
  proto("Beta/object-prototypes/metro/b.zelproto", R"({"from":"b"})");
  packages_path_build();
  const short first = id("app/Alpha/object-prototypes"), second = id("app/Beta/object-prototypes");
  path_addpath(first, 1, 0);
  path_addpath(second, 1, 0);
  ASSERT_TRUE(onSearchPath(id("app/Alpha/object-prototypes/metro")));
  prototype_init5();
  EXPECT_FALSE(onSearchPath(first));
  EXPECT_FALSE(onSearchPath(id("app/Alpha/object-prototypes/metro"))) << "with its subfolders";
  EXPECT_TRUE(onSearchPath(second));
  EXPECT_EQ(value(gensym("metro"), "a"), "a");
}

}  // namespace
}  // namespace zel::test
