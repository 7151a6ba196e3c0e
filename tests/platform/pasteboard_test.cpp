// The clipboard's change count: one more for each new owner of CLIPBOARD,
// whether this program copies or another X client takes the selection.
#include <gtest/gtest.h>

#include "platform/cocoa_utils.h"
#include "tests/support/clipboard_owner_client.h"
#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

// The count once it has moved past the old one (or the old one on timeout).
t_atom_long countAfter(t_atom_long old) {
  t_atom_long now = old;
  ui::pumpUntil([&] { return (now = cocoa_utils_pasteboardchangenumber()) != old; }, 3000);
  return now;
}

TEST(PlatformPasteboard, TheCountRisesOncePerCopyAndStaysOtherwise) {
  ui::startGui();
  const t_atom_long start = cocoa_utils_pasteboardchangenumber();
  ui::pump(50);
  EXPECT_EQ(cocoa_utils_pasteboardchangenumber(), start) << "no change, same number";

  juce::SystemClipboard::copyTextToClipboard("from this program");
  const t_atom_long afterCopy = countAfter(start);
  EXPECT_EQ(afterCopy, start + 1);
  ui::pump(100);
  EXPECT_EQ(cocoa_utils_pasteboardchangenumber(), afterCopy);
  EXPECT_EQ(cocoa_utils_pasteboardchangenumber(), afterCopy);

  zel::test::ClipboardOwner other("text", "from another client");
  ASSERT_TRUE(other.ready());
  const t_atom_long afterOther = countAfter(afterCopy);
  EXPECT_EQ(afterOther, afterCopy + 1);
  ui::pump(100);
  EXPECT_EQ(cocoa_utils_pasteboardchangenumber(), afterOther);
}

}  // namespace
