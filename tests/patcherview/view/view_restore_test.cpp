// A workspace restore among real windows: the file's open window is taken,
// unless a restore brought that patcher back already.
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatcher_workspace.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/loader.h"

namespace zel::test::view {
namespace {

TEST_F(ViewTest, ARestoreTakesTheOpenWindowOfItsFileOnceThenOpensACopy) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("shown.zelpat", R"({"patcher":{"rect":[100,100,300,200],"boxes":[],"lines":[]}})"));
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  // Splits the full name into a folder id and a bare file name, the form in which fileload() and
  // the open-window lookup take it.
  ASSERT_EQ(path_frompathname(folder.file("shown.zelpat").c_str(), &path, name), 0);
  auto *opened = static_cast<t_object *>(fileload(name, path));
  ASSERT_NE(opened, nullptr);
  t_patcherview *v = make(opened);
  object_method(&v->ob, gensym("vis"));
  settle();
  // The restore can take the window over only if it is found under this name and folder.
  ASSERT_EQ(jpatcher_windowalreadyopen(name, path), opened);

  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("filepath"), gensym(folder.file("shown.zelpat").c_str()));
  EXPECT_EQ(jpatcher_workspace_restoredata(d), opened);
  // The same data again: the open patcher has already been restored once, so this time the file is
  // loaded anew.
  t_object *copy = jpatcher_workspace_restoredata(d);
  object_free(d);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, opened);
  EXPECT_EQ(object_attr_getsym(copy, gensym("filename")), gensym("shown.zelpat"));
  freeobject(copy);
  // The patcher is freed by hand next, so the fixture lets go of its view first.
  forget(v);
  freeobject(opened);
  settle();
}

}  // namespace
}  // namespace zel::test::view
