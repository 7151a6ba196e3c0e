// An editor window's inside as a person sees it: the layout of find bar,
// editor and status line, the status line's lines under the pointer and at
// the insertion point, and the error status that names a line and selects
// it when clicked. One screenshot of the whole frame is kept on request.
#include <gtest/gtest.h>

#include <string>

#include "tests/texteditor/editor/editor_testing.h"
#include "texteditor/editor/JedFrameComponent.h"

namespace zel::test::jed {
namespace {

// Puts a whole frame, with find bar, editor and status line, into the test window. The accessors
// ask the frame on each call, so they stay right after it has rebuilt its editor.
class StatusLine : public EditorTest {
 protected:
  // The syntax is set before the frame is made, so that its first editor already has the
  // tokeniser. Focus may arrive late, so events are pumped until the code editor has it.
  void open(const juce::String &text) {
    setSyntax(".js");
    frame = std::make_unique<JedFrameComponent>(&owner->ob);
    frame->getEditor().setText(text, false, true);
    show(*frame, 600, 400);
    code().grabKeyboardFocus();
    ui::pumpUntil([this] { return code().hasKeyboardFocus(true); });
  }
  void TearDown() override {
    // The window lets go of the frame before it is destroyed, and the frame goes before the base
    // class clears up the owner it was built on.
    window.removeAllChildren();
    frame.reset();
    EditorTest::TearDown();
  }
  JedCodeEditorComponent &code() { return frame->getEditor().getCodeEditor(); }
  JedLineComponent &status() { return frame->getLineComponent(); }
  juce::Point<int> onLine(int line) { return {200, line * code().getLineHeight() + code().getLineHeight() / 2}; }
  std::unique_ptr<JedFrameComponent> frame;
};

TEST_F(StatusLine, TheFrameLaysOutFindBarEditorAndStatusLine) {
  open("text");
  EXPECT_FALSE(frame->getFindComponent().isVisible());
  // Of the 400 in height the status line takes 20, leaving 380. With the find bar shown, 26 more
  // go at the top: 26 + 354 = 380.
  EXPECT_EQ(frame->getEditor().getAnnotationComponent().getBounds(), juce::Rectangle<int>(0, 0, 600, 380));
  EXPECT_EQ(status().getBounds(), juce::Rectangle<int>(0, 380, 600, 20));
  EXPECT_EQ(frame->getFindComponent().getFindMaster(), &owner->ob);
  EXPECT_FALSE(frame->getFindComponent().isSelectAllVisible());
  frame->getFindComponent().setFindText("word");
  frame->setFindVisible(true);
  ui::pump(30);
  EXPECT_EQ(frame->getFindComponent().getBounds(), juce::Rectangle<int>(0, 0, 600, 26));
  EXPECT_EQ(frame->getEditor().getAnnotationComponent().getBounds(), juce::Rectangle<int>(0, 26, 600, 354));
  // Showing the bar moves the focus into its field and selects the old text, so typing replaces
  // it.
  EXPECT_TRUE(frame->getFindComponent().getField().hasKeyboardFocus(false));
  EXPECT_EQ(frame->getFindComponent().getField().getHighlightedText(), "word");
  frame->setFindVisible(false);
  EXPECT_EQ(frame->getEditor().getAnnotationComponent().getY(), 0);
}

TEST_F(StatusLine, ShowsThePointersLineAndTheInsertionPointsLine) {
  open("one\ntwo\nthree\nfour\nfive\n");
  EXPECT_EQ(status().getLineText(), "Insertion Point Line: 1");
  ui::mouseMove(code(), onLine(2));
  ui::pump(20);
  EXPECT_EQ(status().getLineText(), "Cursor Line: 3   Insertion Point Line: 1");
  // Moving onto the status line leaves the text. The mouse line becomes -1 and its part of the
  // display disappears.
  ui::mouseMove(status(), {5, 10});
  ui::pump(20);
  EXPECT_EQ(status().getMouseLine(), -1) << "the pointer left the text";
  EXPECT_EQ(status().getLineText(), "Insertion Point Line: 1");

  ui::keyPress(code(), juce::KeyPress(juce::KeyPress::downKey));
  EXPECT_TRUE(ui::pumpUntil([this] { return status().getCaretLine() == 1; }));
  EXPECT_EQ(status().getLineText(), "Insertion Point Line: 2");
  ui::click(code(), onLine(3));
  ui::pump(20);
  EXPECT_EQ(status().getCaretLine(), 3) << "a click moves the insertion point";
}

TEST_F(StatusLine, AnErrorStatusNamingALineSelectsItWhenClicked) {
  open("text");
  struct Row {
    const char *status;
    bool hovers;
    int selects;  // -1: no "selectline"
  } rows[] = {{"syntax error at line 12", true, 12},
              {"Line 12: syntax error", true, -1},
              {"error at line", true, -1},
              {"line", true, -1},
              {"line 3x", true, 3},
              {"no number here", false, -1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.status);
    owner->status = r.status;
    // Cleared for each row, so a selection from the row before cannot pass for this one.
    owner->selected = -1;
    messages.clear();
    status().repaint();
    ui::mouseMove(status(), {300, 10});
    ui::pump(10);
    EXPECT_FALSE(status().isHoveringErrorStatus()) << "left of the status";
    // Taken while the pointer is on the status line but left of the message, as the picture to
    // compare the hovered one with.
    const juce::Image plain = ui::snapshot(status());
    ui::mouseMove(status(), {595, 10});
    ui::pump(10);
    EXPECT_EQ(status().isHoveringErrorStatus(), r.hovers);
    if (r.hovers) {
      const juce::Image hovered = ui::snapshot(status());
      bool differs = false;
      // Only the right half is compared, where the message stands; one differing pixel is enough.
      for (int y = 0; y < 20 && !differs; ++y)
        for (int x = 300; x < 600 && !differs; ++x) differs = plain.getPixelAt(x, y) != hovered.getPixelAt(x, y);
      EXPECT_TRUE(differs) << "underlined while hovered";
    }
    ui::click(status(), {595, 10});
    ui::pump(10);
    if (r.selects >= 0) {
      EXPECT_EQ(messages, (std::vector<std::string>{"selectline"}));
      EXPECT_EQ(owner->selected, r.selects);
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
  // Without a status the call must return quietly instead of reading a null text.
  owner->status = nullptr;
  messages.clear();
  status().selectErrorStatusLine();
  EXPECT_TRUE(messages.empty()) << "no status, nothing to select";
}

TEST_F(StatusLine, ANewSyntaxRebuildsTheEditorAndTheStatusLineFollowsIt) {
  open("one\ntwo\nthree\n");
  EXPECT_NE(frame->getEditor().getTokeniser(), nullptr);
  // The syntax must change before the rebuild, which chooses the tokeniser by it.
  setSyntax("");
  frame->makeEditorComponents();
  frame->getEditor().setText("a\nb\nc\n", false, true);
  ui::pump(20);
  EXPECT_EQ(frame->getEditor().getTokeniser(), nullptr) << "plain text now";
  EXPECT_EQ(frame->getEditor().getAnnotationComponent().getBounds(), juce::Rectangle<int>(0, 0, 600, 380));
  // Still three children: the old editor was removed and not left beneath the new one.
  EXPECT_EQ(frame->getNumChildComponents(), 3);
  ui::mouseMove(code(), onLine(1));
  ui::pump(20);
  EXPECT_EQ(status().getMouseLine(), 1) << "the status line listens to the new editor";
  // The new editor has to be given the focus again, or the key press would not move its caret.
  code().grabKeyboardFocus();
  ui::pumpUntil([this] { return code().hasKeyboardFocus(true); });
  ui::keyPress(code(), juce::KeyPress(juce::KeyPress::downKey));
  EXPECT_TRUE(ui::pumpUntil([this] { return status().getCaretLine() == 1; }));
}

TEST_F(StatusLine, AFrameWithFindBarAnnotationsAndStatusLine) {
  setColour("zelwindow_posttext", juce::Colour(0xffffd0d0));
  open("// steps every point\nfunction step(points, dt) {\n\tvar total = 0x1f, scale = 1.5e-3;\n"
       "\tfor (var i = 0; i < points.length; i++) {\n\t\tpoints[i].x += \"far\" * dt\n\t}\n\treturn total\n}\n");
  owner->status = "1 error, first at line 5";
  frame->getEditor().getAnnotationComponent().addAnnotation(JedCodeAnnotation::error, "unexpected string", 5, 17);
  frame->getFindComponent().setFindText("points");
  frame->setFindVisible(true);
  ui::mouseMove(code(), onLine(3));
  ui::pump(50);
  const juce::Image shot = ui::snapshot(*frame);
  EXPECT_EQ(shot.getWidth(), 600);
  const juce::Colour bg = code().findColour(juce::CodeEditorComponent::backgroundColourId);
  EXPECT_EQ(shot.getPixelAt(590, 26 + 8 * code().getLineHeight() + 4), bg) << "the editor under the find bar";
  // y = 390 lies in the status line, which covers 380 to 400.
  EXPECT_NE(shot.getPixelAt(300, 390), bg) << "the status line";
  ui::saveSnapshotIfAsked(*frame, "jed_frame");
}

}  // namespace
}  // namespace zel::test::jed
