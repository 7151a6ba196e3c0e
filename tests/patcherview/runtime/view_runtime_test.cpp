// A patcher window in the runtime edition (flags 6): saving writes nothing,
// and neither the view nor its window object reports success.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

class RuntimeView : public ::testing::Test {
 protected:
  // The kernel starts first, and its callback registers the patcher and parameter classes. The
  // GUI, the window class and the view class come after it, all before any patcher is loaded.
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, [] {
      jpatcher_initclass();
      parameter_init();
    });
    ui::startGui();
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
  }
  void TearDown() override {
    // The view is freed before the patcher it was made on. Either pointer is still null when an
    // assertion ended the test early, so both are tested.
    if (view) freeobject(&view->ob);
    if (patcher) freeobject(patcher);
    ui::pump(20);
  }
  std::string original() const {
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    std::ifstream in(std::string(fixtures ? fixtures : "tests/fixtures") + "/patchers/saving.zelpat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  short folderId() const {
    // A path that cannot be resolved gives folder 0.
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    return path_frompathname(folder.path().c_str(), &path, name) == 0 ? path : 0;
  }

  zel::test::TempFolder folder;
  t_object *patcher = nullptr;
  t_patcherview *view = nullptr;
};

TEST_F(RuntimeView, ASaveWritesNothingAndIsNeverReportedDone) {
  ASSERT_EQ(zel_target_flags_get(), 6u);
  const std::string bytes = original();
  // A fixture that cannot be opened reads as an empty string, so the test stops here before it
  // writes and loads an empty file.
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(folder.write("saving.zelpat", bytes));
  patcher = static_cast<t_object *>(fileload("saving.zelpat", folderId()));
  ASSERT_NE(patcher, nullptr);
  t_atom a;
  atom_setobj(&a, patcher);
  // The member is set along with the local, so TearDown frees the view even when a later assertion
  // returns early.
  t_patcherview *v = view =
      static_cast<t_patcherview *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  ASSERT_NE(v, nullptr);
  object_method(&v->ob, gensym("vis"));
  ui::pump(40);
  ASSERT_NE(v->window, nullptr);

  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("saveto"), (void *)"saving.zelpat",
                                           (void *)(t_ptr_int)folderId(), (void *)0),
            -1);
  EXPECT_EQ((long)(t_ptr_int)object_method(v->window, gensym("save")), -1)
      << "the save-as it falls back to has no dialog";
  EXPECT_EQ((long)(t_ptr_int)object_method(&v->ob, gensym("rawwindsave")), -1);
  object_method(patcher, gensym("write"));
  // The result of "write" is not looked at. Running the queue first means that a write put off
  // until later would still show in the comparison below.
  sched_dequeue();
  EXPECT_EQ(folder.read("saving.zelpat"), bytes);
}

}  // namespace
