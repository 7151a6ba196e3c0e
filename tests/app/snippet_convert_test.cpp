// "zelpat_to_zelsnip": a chosen folder's patchers, with its sub-folders,
// become ".zelsnip" files in a new folder on the Desktop.
#include "uikit/filedialogs_testing.h"
#include "uikit/fileutils_internal.h"
#include "app/zelobj_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/support/test_console.h"
#include "uikit/jdialog.h"

namespace zel::test {
namespace {

using namespace zel::uikit::filedialogs;

// The folder id that chooseFolder hands out; 0 plays a cancelled dialog.
short g_chosen = 0;
// Answers 1 and leaves path alone when cancelled, or sets path and answers 0.
short chooseFolder(short *path, short) {
  if (!g_chosen) return 1;
  *path = g_chosen;
  return 0;
}
// This and noSave fill the other two places of the panel set and answer as dialogs in which
// nothing was chosen.
short noOpen(char *, short *, t_filetypelist_entry *, const t_filetypelist *, short, void *, const char *) { return 1; }
short noSave(char *, short *, t_filetypelist_entry *, const t_filetypelist *, short, const char *, const char *,
             short) {
  return -1;
}
const Panels kPanels = {noOpen, chooseFolder, noSave};

const std::string kDoc = R"({"patcher":{"boxes":[],"lines":[]}})";

class SnippetConvert : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    m_obj_init();
    // Lifts the suppression of dialogs, so the request for a folder can reach the panels set next.
    jdialog_setsuppress(0);
    setPanels(&kPanels);
    touch("src/a.zelpat", kDoc);
    touch("src/notes.txt", "not a patcher");
    touch("src/sub/b.zelpat", kDoc);
    mkdirs("home/Desktop");
    // Looked up last, because the folder gets its id only once the files above have made it.
    g_chosen = id("src");
  }
  void TearDown() override {
    // Takes the test's panels out again, so later tests do not get their answers from g_chosen.
    setPanels(nullptr);
    zel::uikit::filedialogs::reset();
    LoaderWorld::TearDown();
  }
  void convert() {
    object_method_typed(&zel::app::instance()->ob, gensym("zelpat_to_zelsnip"), 0, nullptr, nullptr);
  }
  std::string read(const std::string &rel) {
    std::ifstream in(real(rel), std::ios::binary);
    // A missing file reads as an empty string, which the comparisons then report as a mismatch.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SnippetConvert, CopiesPatchersAsSnippetsAndRecursesIntoFolders) {
  convert();
  const std::string out = "home/Desktop/Converted Snippets";
  EXPECT_TRUE(exists(out + "/a.zelsnip"));
  EXPECT_TRUE(exists(out + "/sub/b.zelsnip"));
  EXPECT_FALSE(exists(out + "/notes.zelsnip"));
  EXPECT_FALSE(exists(out + "/notes.txt"));
  EXPECT_NE(read(out + "/a.zelsnip").find("\"patcher\""), std::string::npos);
  // A second run must not write into the first run's folder; it takes a new one with " 1" added.
  convert();
  EXPECT_TRUE(exists("home/Desktop/Converted Snippets 1/a.zelsnip")) << "the next free name";
}

TEST_F(SnippetConvert, ACancelledFolderDialogMakesNothing) {
  g_chosen = 0;
  convert();
  EXPECT_FALSE(exists("home/Desktop/Converted Snippets"));
}

TEST_F(SnippetConvert, UnderTheRuntimeFlagsNoSnippetIsLeftEmpty) {
  const long flags = zel::core::g_targetFlags.load();
  // The flags are global, so they are changed only around the conversion and put back before the
  // result is checked.
  zel::core::g_targetFlags.store(6);
  TestConsole console;
  convert();
  zel::core::g_targetFlags.store(flags);
  const std::string copy = read("home/Desktop/Converted Snippets/a.zelsnip");
  // Comparing the whole text catches an empty snippet as well as one that was parsed and written
  // anew.
  EXPECT_EQ(copy, kDoc) << "the copy keeps its bytes";
}

}  // namespace
}  // namespace zel::test
