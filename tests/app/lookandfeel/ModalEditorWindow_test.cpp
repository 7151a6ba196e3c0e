// The modal text editor: its place beside its owner and inside the screen,
// its layout, the keys that end it and the owner it follows.

#include "uikit/ModalEditorWindow.h"

#include "uikit/String_tr.h"
#include "tests/app/lookandfeel/lookandfeel_testing.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

class ModalEditor : public LookAndFeelTest {
 protected:
  // The owner: a 120 x 40 component at (30, 20) in a window at the given
  // screen place.
  void openOwner(juce::Point<int> at) {
    owner.setBounds(30, 20, 120, 40);
    ownerWindow.addAndMakeVisible(owner);
    ui::showOnDesktop(ownerWindow, {at.x, at.y, 400, 300});
  }
  // Runs the window's modal loop, doing the step once it runs.
  int runWith(ModalEditorWindow &w, std::function<void()> step) {
    // The step is posted before the loop starts, because runModalLoop blocks until the modal state
    // ends and its dispatching is what runs the step. A step that does not end the modal state
    // leaves this call hanging.
    juce::MessageManager::callAsync([step] { step(); });
    w.setVisible(true);
    return w.runModalLoop();
  }
  // The owner is declared after its window, so it is destroyed first and leaves a parent that
  // still exists.
  juce::Component ownerWindow, owner;
};

// The two axes are held separately. An owner at (1300, 800) would put the window at (1325, 825);
// its 418 x 260 size has to end by 1440 and 900, so it goes to 1440 - 418 = 1022 and 900 - 260 =
// 640. In the offset area the right edge is 1440 + 1280 = 2720, which gives x = 2302.
TEST(ModalEditorPlace, BesideTheOwnerAndInsideTheUserArea) {
  const juce::Rectangle<int> screen(0, 0, 1440, 900);
  struct Row {
    juce::Point<int> owner;
    juce::Rectangle<int> expected;
  } rows[] = {
      {{100, 100}, {125, 125, 418, 260}},
      {{1300, 800}, {1022, 640, 418, 260}},  // flush with the right and bottom edges
      {{1300, 100}, {1022, 125, 418, 260}},
      {{100, 800}, {125, 640, 418, 260}},
      {{997, 615}, {1022, 640, 418, 260}},  // exactly fitting stays 25 off
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.owner.toString().toStdString());
    EXPECT_EQ(ModalEditorWindow::placeFor(r.owner, screen), r.expected);
  }
  // A user area that does not start at the screen's origin.
  EXPECT_EQ(ModalEditorWindow::placeFor({2400, 100}, {1440, 22, 1280, 778}), juce::Rectangle<int>(2302, 125, 418, 260));
}

TEST_F(ModalEditor, OpensAtTheOwnerPlusTwentyFiveAndFollowsIt) {
  openOwner({200, 150});
  ModalEditorWindow w(&owner, "text", "Edit", false);
  // Window place, owner place and offset add up: 200 + 30 + 25 = 255 and 150 + 20 + 25 = 195.
  EXPECT_EQ(w.getBounds(), juce::Rectangle<int>(255, 195, 418, 260));
  EXPECT_TRUE(w.isOnDesktop());
  EXPECT_TRUE(ModalEditorWindow::isModalEditorWindow(&w));
  EXPECT_FALSE(ModalEditorWindow::isModalEditorWindow(&owner));
  // Nothing is called on the editor window here; moving the owner's parent has to be enough: 300 +
  // 30 + 25 = 355, 260 + 20 + 25 = 305.
  ownerWindow.setTopLeftPosition(300, 260);
  EXPECT_EQ(w.getPosition(), juce::Point<int>(355, 305));
  // Near the screen's bottom-right corner it is flush with the user area.
  const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  // The owner lands 70 left of and 60 above the area's corner. After the offset just 45 x 35
  // pixels remain, so both axes are held back.
  ownerWindow.setTopLeftPosition(area.getRight() - 100, area.getBottom() - 80);
  ModalEditorWindow corner(&owner, "text", "Edit", false);
  EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(area.getRight() - 418, area.getBottom() - 260, 418, 260));
}

TEST_F(ModalEditor, LayoutOfPromptEditorAndButtons) {
  openOwner({200, 150});
  ModalEditorWindow w(&owner, "text", "Edit the box", false);
  auto *c = w.getEditorComponent();
  for (juce::Point<int> size : {juce::Point<int>(418, 260), juce::Point<int>(600, 400)}) {
    SCOPED_TRACE(size.toString().toStdString());
    // Margins and button sizes are fixed and the editor takes the rest. At 418 x 260 the editor is
    // 375 x 169, Cancel starts at x = 285 and OK at 344, 8 pixels after Cancel ends.
    c->setSize(size.x, size.y);
    const int W = size.x, H = size.y;
    EXPECT_EQ(c->editor.getBounds(), juce::Rectangle<int>(21, 44, W - 43, H - 91));
    EXPECT_EQ(c->okButton.getBounds(), juce::Rectangle<int>(W - 74, H - 36, 51, 18));
    EXPECT_EQ(c->cancelButton.getBounds(), juce::Rectangle<int>(W - 133, H - 36, 51, 18));
    EXPECT_EQ(c->promptLabel.getBounds().getPosition(), juce::Point<int>(21, 17));
    EXPECT_EQ(c->promptLabel.getWidth(), c->promptLabel.getFont().getStringWidth("Edit the box") + 7);
  }
  EXPECT_EQ(c->okButton.getName(), String_tr("OK"));
  EXPECT_EQ(c->cancelButton.getButtonText(), String_tr("Cancel"));
  EXPECT_TRUE(c->editor.isMultiLine());
}

TEST_F(ModalEditor, ReturnAndEscapeEndIt) {
  openOwner({200, 150});
  struct Row {
    bool returnEnds;
    juce::KeyPress key;
    int result;
    const char *text;
  } rows[] = {
      {true, juce::KeyPress(juce::KeyPress::returnKey), 1, "old"},
      {false, juce::KeyPress(juce::KeyPress::escapeKey), 0, "old\n"},
      {true, juce::KeyPress(juce::KeyPress::escapeKey), 0, "old"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.returnEnds);
    ModalEditorWindow w(&owner, "old", "Edit", r.returnEnds);
    auto &editor = w.getEditorComponent()->editor;
    const int result = runWith(w, [&] {
      editor.grabKeyboardFocus();
      // With the caret at the end, the typed line feed follows the old text and gives "old\n".
      editor.moveCaretToEnd();
      if (!r.returnEnds) {
        // Return inserts a line feed and the window stays open.
        ui::keyPress(editor, juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(w.isCurrentlyModal());
      }
      ui::keyPress(editor, r.key);
    });
    EXPECT_EQ(result, r.result);
    // Escape gives result 0 but does not put the old text back, so a caller has to look at the
    // result before using the text.
    juce::String text;
    w.getEditorText(text);
    EXPECT_EQ(text, r.text);
  }
}

TEST_F(ModalEditor, ButtonsEndItWithTheirResults) {
  openOwner({200, 150});
  // The loop value is both the choice of button and the result expected from it: 1 for OK, 0 for
  // Cancel.
  for (int which : {0, 1}) {
    ModalEditorWindow w(&owner, "t", "Edit", false);
    auto *c = w.getEditorComponent();
    auto &button = which == 1 ? c->okButton : c->cancelButton;
    const int result = runWith(w, [&] { ui::click(button, {10, 9}); });
    EXPECT_EQ(result, which);
  }
}

TEST_F(ModalEditor, DraggingTheBackgroundMovesTheWindow) {
  openOwner({200, 150});
  ModalEditorWindow w(&owner, "t", "Edit", false);
  w.setVisible(true);
  ui::pump(50);
  auto *c = w.getEditorComponent();
  const auto start = w.getPosition();
  // The point (5, 5) lies left of and above the prompt at (21, 17), so the press reaches the
  // background and not a child.
  ui::mouseDown(*c, {5, 5});
  ui::mouseMove(*c, {45, 25}, juce::ModifierKeys::leftButtonModifier);
  EXPECT_EQ(w.getPosition(), start + juce::Point<int>(40, 20));
  ui::mouseUp(*c, {45, 25});
}

}  // namespace
