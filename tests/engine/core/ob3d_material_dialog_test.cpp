// Material files chosen in the file panels, answered as a person would:
// export without a name asks where to save, import without one asks which
// file, and cancelling either changes nothing.
#include <string>

#include "tests/engine/core/ob3d_testing.h"
#include "tests/platform/panel_testing.h"

namespace {

namespace ui = zel::test::ui;
using namespace zel::test::dialogs;
using zel::test::panels::nameField;
using zel::test::panels::typeInto;
using vek::test::rec;
using vek::test::setText;
using vek::test::valueOf;

// Sends the import and export messages without an argument, so that each one has to ask through a
// file panel, and answers that panel from a callback. The callback has to be given to whenModal
// before sendBare runs, because the results are read as soon as the message returns. The fixture
// starts the engine with windows and GL, and gives each test a temporary folder and a new object.
t_zel_err sendBare(void *x, const char *message) {
  using Public = t_zel_err (*)(t_object *, t_symbol *, long, t_atom *);
  auto f = reinterpret_cast<Public>(rvx_object_getmethod(x, gensym(message)));
  return f ? f(static_cast<t_object *>(x), gensym(message), 0, nullptr) : kVekEror;
}

class Ob3dMaterialPanels : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startEngineWithWindows();
    vek::test::startGl();
    char ignored[MAX_FILENAME_CHARS] = {0};
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folder_path_, ignored), 0);
    x_ = vek::test::newThing(0);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    // A panel left open by a test that failed is dismissed first. JUCE delivers the dismissal
    // later through its message loop, so the loop is pumped before the object that asked is freed.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ui::pump(20);
    if (x_) object_free(x_);
  }
  zel::test::TempFolder folder_;
  short folder_path_ = 0;
  vek::test::Ob3dThing *x_ = nullptr;
};

TEST_F(Ob3dMaterialPanels, ExportWithoutANameOffersAnUntitledMaterialFileAndCancelAnswersZero) {
  ASSERT_TRUE(folder_.write("old.rvxmtl", "{}"));
  // A second file of another type gives the panel something to leave out: two files are in the
  // folder and one is expected in the list.
  ASSERT_TRUE(folder_.write("notes.txt", "notes"));
  juce::String title, field;
  juce::StringArray shown;
  whenModal([&](juce::Component &d) {
    title = d.getName();
    shown = zel::test::panels::listed(d);
    if (auto *f = nameField(d)) field = f->getText();
    press(d, "Cancel");
  });
  // Points the save panel at the temporary folder, so that both the listing and the written file
  // belong to this test.
  saveasdialog_pathset(folder_path_, 1);
  EXPECT_EQ(sendBare(x_, "export_material"), KERR_NONE);
  EXPECT_EQ(title, "Save Materials...");
  EXPECT_EQ(shown, juce::StringArray({"old.rvxmtl"})) << "only material files are listed";
  EXPECT_EQ(field, "untitled.rvxmtl");
  EXPECT_FALSE(folder_.exists("untitled.rvxmtl"));
}

TEST_F(Ob3dMaterialPanels, ExportWithoutANameWritesWhereThePanelSays) {
  setText(x_, "mat_diffuse", "0 0 1 1");
  whenModal([&](juce::Component &d) {
    if (auto *f = nameField(d)) typeInto(*f, "chosen");
    press(d, "Save");
  });
  saveasdialog_pathset(folder_path_, 1);
  ASSERT_EQ(sendBare(x_, "export_material"), KERR_NONE);
  const std::string bytes = folder_.read("chosen.rvxmtl");
  EXPECT_NE(bytes.find("\"mat_diffuse\""), std::string::npos) << "the extension is added";
  // The filename entry carries the name completed from the panel, "chosen" plus the extension, and
  // not what the sender passed, which was nothing.
  EXPECT_NE(bytes.find("\"chosen.rvxmtl\""), std::string::npos) << bytes;
}

TEST_F(Ob3dMaterialPanels, ImportWithoutANameCancelledChangesNothing) {
  setText(x_, "material", "kept");
  // Without this flag the test would also pass if import returned at once and never opened a
  // panel.
  bool asked = false;
  whenModal([&](juce::Component &d) {
    asked = true;
    press(d, "Cancel");
  });
  EXPECT_EQ(sendBare(x_, "import_material"), KERR_NONE);
  EXPECT_TRUE(asked);
  EXPECT_EQ(rec(x_)->internal_material, nullptr);
  EXPECT_EQ(valueOf(x_, "material"), "kept");
}

}  // namespace
