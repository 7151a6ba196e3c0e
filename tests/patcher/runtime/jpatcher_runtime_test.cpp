// The patcher under the runtime flags 6 the program starts with: the lock
// cannot be opened, the editor's toolbar set is absent.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "patcher/jpatcher_load_internal.h"
#include "tests/patcher/patcher_testing.h"
#include "tests/support/shown_patchers.h"
#include "zel/jpatcher_document.h"

namespace {

// The environment is registered during static initialization, so it is in place before the tests
// run. GoogleTest takes ownership of the pointer and deletes it, so nothing here may free it. The
// two target flags combine to the 6 that the first test asserts before anything else.
const auto *const g_env = ::testing::AddGlobalTestEnvironment(
    new zel::test::KernelEnvironment(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME));

class JpatcherRuntime : public zel::test::PatcherTest {};

TEST_F(JpatcherRuntime, LockedZeroLeavesThePatcherLocked) {
  ASSERT_EQ(zel_target_flags_get(), 6u);
  t_object *p = empty();
  object_attr_setlong(p, gensym("locked"), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  // Either outcome passes: the setter may report an error, or it may report success and leave the
  // lock closed. The one combination refused is KERR_NONE together with a lock that reads 0.
  EXPECT_EQ(jpatcher_set_locked(p, 0) == KERR_NONE && jpatcher_get_locked(p) == 0, false);
  EXPECT_FALSE(object_attr_usercanset(p, gensym("locked"))) << "read-only in this edition";
  EXPECT_EQ(rec(p)->toolbarid, gensym(""));
}

TEST_F(JpatcherRuntime, AVisibleDocumentOpensItsWindowUnlessInhibited) {
  for (bool inhibited : {false, true}) {
    SCOPED_TRACE(inhibited);
    zel::test::ShownPatchers<> shown;
    // The symbol's s_thing acts as a switch. The value 1 is a non-null marker and not an object,
    // so it must not be used as one.
    gensym("inhibit_subpatcher_vis")->s_thing = inhibited ? reinterpret_cast<t_object *>(1) : nullptr;
    t_object *p = make(R"({"patcher":{"visible":1,"boxes":[]}})");
    // Symbols are shared by the whole process, so the switch is cleared before the assertion. A
    // failing ASSERT returns at once and would otherwise leave it set for later tests.
    gensym("inhibit_subpatcher_vis")->s_thing = nullptr;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shown.count(p), inhibited ? 0 : 1);
  }
}

TEST_F(JpatcherRuntime, NothingIsWrittenAndAnExistingFileKeepsItsBytes) {
  t_object *p = make(doc(box("newobj", "loadbang", "obj-1")));
  ASSERT_TRUE(p);
  t_handle h = nullptr;
  // The save reports success without producing a handle, so a caller has to look at the handle as
  // well as the return code.
  EXPECT_EQ(jpatcher_savetohandle(p, &h), KERR_NONE);
  EXPECT_EQ(h, nullptr) << "the handle stays unset";
  EXPECT_EQ(jpatcher_dosavetohandle(p, &h), KERR_NONE);
  EXPECT_EQ(h, nullptr);
  zel::test::TempFolder folder;
  const std::string file = folder.path() + "/snippet.zelpat";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // save is tried.
  std::ofstream(file) << "snippet bytes";
  short path = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  // The snippet converter and a project's new file call the save directly.
  EXPECT_NE(jpatcher_saveto(p, nullptr, "snippet.zelpat", path, 0), KERR_NONE);
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "snippet bytes");
  EXPECT_EQ(jpatcher_get_filename(p), gensym("")) << "the file identity is kept";
  EXPECT_FALSE(zgetfn(p, gensym("saveto"))) << "not a message in this edition";
}

// A lambda without captures is needed to get a plain method pointer, so the calls are recorded in
// this function's static vector and not in the test's own variables.
std::vector<std::string> &windowCalls() {
  static std::vector<std::string> calls;
  return calls;
}

TEST_F(JpatcherRuntime, WriteAndWriteasDoNothing) {
  zel::test::TempFolder folder;
  const std::string file = folder.path() + "/kept.zelpat";
  std::ofstream(file) << "kept bytes";
  short path = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  for (bool withView : {false, true}) {
    SCOPED_TRACE(withView);
    t_object *p = make(doc(box("newobj", "loadbang", "obj-1")));
    ASSERT_TRUE(p);
    // The patcher gets the name and folder of an existing file, so a write would have a real
    // target to overwrite without having to ask for one.
    jpatcher_filename(p, "kept.zelpat", path);
    if (withView) {
      auto *v = view(p, nullptr);
      for (const char *m : {"rawwindsave", "rawwindsaveas"})
        ASSERT_EQ(object_addmethod(&v->ob, zel::asMethod(+[](t_object *) { windowCalls().push_back("window"); }), m, 0),
                  KERR_NONE);
    }
    // Both records are emptied after the setup, so what is checked below comes from the four write
    // calls alone.
    windowCalls().clear();
    console_.take();
    object_method(p, gensym("write"));
    object_method(p, gensym("writeas"));
    // The queue is drained before the direct calls and again after them, so deferred work from
    // either route has run when the results are read.
    drain();
    jpatcher_dowrite(p);
    jpatcher_dowriteas(p);
    drain();
    EXPECT_TRUE(windowCalls().empty()) << "the window is never asked to save";
    EXPECT_TRUE(console_.take().empty());
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "kept bytes");
  }
}

TEST_F(JpatcherRuntime, LockdownLeavesTheLockAndStillForbidsEditing) {
  t_object *p = make(doc(box("newobj", "p sub", "obj-1", R"(,"varname":"sub","patcher":{"boxes":[]})")));
  ASSERT_NE(p, nullptr);
  t_object *sub = jbox_get_object(jpatcher_getnamedbox(p, gensym("sub")));
  ASSERT_NE(sub, nullptr);
  // The test compares with the lock state found here and not with a fixed value, because its point
  // is that lockdown leaves the state alone while setting noedit, also in the nested patcher.
  const char before = rec(p)->locked;
  jpatcher_lockdown(p);
  EXPECT_EQ(rec(p)->locked, before);
  EXPECT_EQ(rec(p)->noedit, 1);
  EXPECT_EQ(rec(sub)->noedit, 1);
}

}  // namespace
