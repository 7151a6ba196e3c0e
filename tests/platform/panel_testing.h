// Driving the platform's alerts and panels from the tests: the modal
// window's browser, what it lists once the listing settles, typing into
// a field and clicking rows through the window's peer.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "tests/uikit/dialog_testing.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace juce {
// Readable failures.
inline void PrintTo(const StringArray &a, std::ostream *os) { *os << "{" << a.joinIntoString(", ") << "}"; }
}  // namespace juce

namespace zel::test::panels {

namespace ui = zel::test::ui;
using namespace zel::test::dialogs;

inline juce::FileBrowserComponent *browserOf(juce::Component &d) { return findChild<juce::FileBrowserComponent>(d); }

// Waits for the listing, then the names it holds.
inline juce::StringArray listed(juce::Component &d) {
  juce::StringArray names;
  auto *b = browserOf(d);
  if (!b || !b->getDisplayComponent()) return names;
  auto &list = b->getDisplayComponent()->directoryContentsList;
  ui::pump(50);
  ui::pumpUntil([&] { return !list.isStillLoading(); });
  ui::pump(100);
  for (int i = 0; i < list.getNumFiles(); ++i) names.add(list.getFile(i).getFileName());
  names.sort(false);
  return names;
}

// The browser's name field.
inline juce::TextEditor *nameField(juce::Component &d) {
  auto *b = browserOf(d);
  return b ? findChild<juce::TextEditor>(*b, [b](juce::TextEditor &t) { return t.getParentComponent() == b; })
           : nullptr;
}

inline void typeInto(juce::TextEditor &field, const juce::String &text, bool replace = true) {
  field.grabKeyboardFocus();
  if (replace) ui::keyPress(field, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
  for (juce::juce_wchar c : text) ui::keyPress(field, juce::KeyPress((int)c, {}, c));
}

// Clicks the row of the named item, with Ctrl to add it to the selection.
inline bool clickRow(juce::Component &d, const juce::String &name, bool add) {
  auto *b = browserOf(d);
  auto *box = findChild<juce::ListBox>(d);
  if (!b || !box) return false;
  auto &list = b->getDisplayComponent()->directoryContentsList;
  for (int i = 0; i < list.getNumFiles(); ++i)
    if (list.getFile(i).getFileName() == name) {
      box->scrollToEnsureRowIsOnscreen(i);
      const auto at = box->getRowPosition(i, true).getCentre();
      // The mouse events take the keys from the keyboard's state.
      juce::ModifierKeys::currentModifiers = add ? juce::ModifierKeys(juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
      ui::click(*box, at);
      juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
      ui::pump(20);
      return true;
    }
  return false;
}

// A scratch kernel and GUI, and a folder of its own for each test.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
    root = juce::File(folder.path()).getChildFile("pick");
    ASSERT_TRUE(root.createDirectory());
    char ignored[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(root.getFullPathName().toRawUTF8(), &rootId, ignored), 0);
  }
  void TearDown() override {
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ui::pump(20);
  }
  zel::test::TempFolder folder;
  juce::File root;
  short rootId = 0;
};

}  // namespace zel::test::panels
