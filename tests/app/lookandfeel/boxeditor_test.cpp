// The box-text editor dialog: it opens beside the box's view in a shown
// patcher, Return accepts the edited text, Cancel keeps nothing, and a box
// with no view shows nothing at all.
#include "zel/jdialog.h"

#include "uikit/ModalEditorWindow.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/app/lookandfeel/lookandfeel_testing.h"
#include "tests/support/json_fixture.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

class BoxEditor : public LookAndFeelTest {
 protected:
  // The patcher and the box are made here, but no view is, so a test that skips showPatcher runs
  // with a box that nothing displays.
  void SetUp() override {
    LookAndFeelTest::SetUp();
    jdialog_setsuppress(0);
    patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    box_ = zel::test::newObjectFromJson(
        patcher_, R"({"box":{"zelclass":"newobj","text":"","patching_rect":[60.0,60.0,80.0,22.0]}})");
  }
  void TearDown() override {
    // The view was built on the patcher, so it goes first; it is still null in a test that never
    // showed the patcher.
    if (view_) freeobject(&view_->ob);
    freeobject(patcher_);
    ui::pump(50);
    LookAndFeelTest::TearDown();
  }
  void showPatcher() {
    t_atom a;
    atom_setobj(&a, patcher_);
    view_ = static_cast<t_patcherview *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    ASSERT_NE(view_, nullptr);
    object_method(&view_->ob, gensym("vis"));
    ui::pump(100);
    ui::setInputFocus(ui::xWindowOf(*view_->canvas->getTopLevelComponent()));
  }
  // Once the editor shows: notes its owner, types the text, then presses
  // Return or clicks Cancel.
  void answer(juce::String typed, bool accept, int tries = 150) {
    // The dialog call blocks its caller until it is answered, so this has to be scheduled
    // beforehand and fires from the dialog's own message loop. With 150 tries it looks 151 times,
    // 30 ms apart, or about 4.5 seconds.
    juce::Timer::callAfterDelay(30, [this, typed, accept, tries] {
      // The cast gives null both when nothing is modal and when the front modal component is of
      // another type; either way the timer is set again.
      auto *w = dynamic_cast<ModalEditorWindow *>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
      if (!w) {
        if (tries > 0) answer(typed, accept, tries - 1);
        return;
      }
      shown_ = true;
      // Read before the answer is sent, because the answer ends the dialog.
      ownerPlace_ = w->getPosition();
      auto *content = w->getEditorComponent();
      content->editor.setText(typed, true);
      if (accept) ui::keyPress(content->editor, juce::KeyPress(juce::KeyPress::returnKey));
      else ui::click(content->cancelButton, content->cancelButton.getLocalBounds().getCentre());
    });
  }

  t_object *patcher_ = nullptr, *box_ = nullptr;
  t_patcherview *view_ = nullptr;
  // Tells a cancelled dialog from one that never appeared, since both make the call return -1.
  bool shown_ = false;
  juce::Point<int> ownerPlace_;
};

TEST_F(BoxEditor, ReturnAcceptsTheEditedText) {
  showPatcher();
  answer("edited text", true);
  char *out = nullptr;
  EXPECT_EQ(jdialog_boxeditorwindow(box_, nullptr, "Edit", "old", 0, &out), 0);
  ASSERT_TRUE(shown_);
  auto *boxView = view_->canvas->boxComponentFromBox(box_);
  ASSERT_NE(boxView, nullptr);
  // With the box's view at (160, 160) on screen, the editor's corner must be at (185, 185).
  EXPECT_EQ(ownerPlace_, static_cast<juce::Component *>(boxView)->getScreenPosition() + juce::Point<int>(25, 25))
      << "beside the box's view";
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "edited text");
  // The accepted text is handed over to the caller, who frees it.
  sysmem_freeptr(out);
}

TEST_F(BoxEditor, CancelGivesMinusOneAndNoText) {
  showPatcher();
  answer("not kept", false);
  char *out = nullptr;
  EXPECT_EQ(jdialog_boxeditorwindow(box_, &view_->ob, "Edit", "old", 0, &out), -1);
  EXPECT_TRUE(shown_);
  EXPECT_EQ(out, nullptr);
}

TEST_F(BoxEditor, WithoutAViewNothingShows) {
  char *out = nullptr;
  // No answer is scheduled here, so the call has to return by itself.
  EXPECT_EQ(jdialog_boxeditorwindow(box_, nullptr, "Edit", "old", 0, &out), -1) << "the patcher is not shown";
  EXPECT_EQ(jdialog_boxeditorwindow(nullptr, nullptr, "Edit", "old", 0, &out), -1);
  EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
