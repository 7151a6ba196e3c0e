// The save-by-name bar beside a toolbar command, served by a test saver
// that answers the saver messages and records what it hears.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "patcherframe/SaveByNameComponent.h"
#include "tests/patcherframe/toolbar_testing.h"
#include "tests/support/scratch_kernel.h"
#include "zel/host/method.h"
#include "zel/sysmem.h"

namespace zel::test::frame {
namespace {

// Exercises the bar that asks for a name from its saver's side: a small object class answers the
// bar's questions and writes down what it is told. A test opens the window, makes a saver, hands
// it to the frame, acts on the bar with keys, mouse or waiting, then compares the log with what
// the bar shows. The logs belong to the fixture, so they can still be read once the bar is gone.
// Savers must outlive the frame, because a bar destroyed while it shows still sends them cleanup.
struct Saver {
  t_object ob;
  std::vector<std::string> *log;
  long count;
  t_symbol *cmd;
  const char *text;
};

void note(Saver *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

// The class is built on the first call and kept in a static, so it is registered once. The unary
// plus turns each captureless lambda into a plain function pointer, and atomtype_cant means raw C
// arguments without atom checking, so a handler's signature must match what the bar passes.
t_class *saverClass() {
  static t_class *c = [] {
    t_class *k = class_new("sbntestsaver", nullptr, nullptr, sizeof(Saver), nullptr, 0);
    auto cant = [k](auto f, const char *name) { class_addmethod(k, zel::asMethod(f), name, atomtype_cant, 0); };
    cant(+[](Saver *x, long *out) {
      note(x, "getcount");
      if (out) *out = x->count;
    }, "getcount");
    cant(+[](Saver *x, char **out) {
      note(x, "gettext");
      if (!out) return;
      // The copy includes the terminator: the 15 characters of "snippet-box-001" take 16 bytes.
      const size_t n = std::strlen(x->text);
      *out = static_cast<char *>(sysmem_newptr((long)n + 1));
      std::memcpy(*out, x->text, n + 1);
    }, "gettext");
    cant(+[](Saver *x, t_symbol **out) {
      if (out) *out = x->cmd;
    }, "getcmd");
    cant(+[](Saver *) -> const char * { return "Name it"; }, "savebynamedescriptionstring");
    cant(+[](Saver *) -> const char * { return "Saved it"; }, "savebynamesuccessstring");
    cant(+[](Saver *x, const char *t) { note(x, std::string("return ") + (t ? t : "(null)")); }, "savebynamereturnkey");
    cant(+[](Saver *x, const char *t) { note(x, std::string("focuslost ") + (t ? t : "(null)")); }, "savebynamefocuslost");
    cant(+[](Saver *x) { note(x, "editclicked"); }, "editclicked");
    // Records whether the time is positive, not its length; the lengths are measured by waiting in
    // the tests.
    cant(+[](Saver *x, t_ptr_int ms) { note(x, ms > 0 ? "disappeartime" : "disappeartime 0"); }, "disappeartime");
    cant(+[](Saver *x) { note(x, "cleanup"); }, "cleanup");
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class SaveByName : public ToolbarTest {
 protected:
  void TearDown() override {
    ToolbarTest::TearDown();  // the bar goes with its frame and tells its saver
    for (Saver *s : savers) freeobject(&s->ob);
  }
  Saver *saver(const char *cmd, long count = 1, const char *text = "snippet-box-001") {
    auto *s = static_cast<Saver *>(object_alloc(saverClass()));
    // The saver keeps a pointer to its log. A deque leaves its elements in place when it grows at
    // the end; a vector would move them and break the pointers of earlier savers.
    s->log = &logs.emplace_back();
    s->count = count;
    s->cmd = gensym(cmd);
    s->text = text;
    savers.push_back(s);
    return s;
  }
  SaveByNameComponent &bar() { return *frame->getSaveByNameComponent(); }
  static long heard(const Saver *s, const std::string &line) {
    return (long)std::count(s->log->begin(), s->log->end(), line);
  }
  // A failed focus assertion ends this helper alone: the calling test goes on without the key
  // having been sent.
  void pressKey(const juce::KeyPress &key) {
    juce::TextEditor &e = bar().getTextField().getEditor();
    ASSERT_TRUE(e.hasKeyboardFocus(false));
    e.keyPressed(key);
    ui::pump(30);  // the editor tells its listeners from the message loop
  }
  // Runs the message loop past the bar's display time and its fade.
  void waitPast(int ms) { ui::pump(ms + 150); }

  std::vector<Saver *> savers;
  std::deque<std::vector<std::string>> logs;
};

TEST_F(SaveByName, TheBarLiesBesideItsItemOnTheBottomStripFlushRightWhenItWouldOverflow) {
  if (std::getenv("ZEL_UI_HOLD_MS")) loadProgramColours();  // for a look as in the program
  openWindow();
  auto *bottom = frame->getBottomToolbar();
  for (const char *cmd : {"tb_run", "tb_owner"}) {
    SCOPED_TRACE(cmd);
    juce::Component *item = frame->getToolbarItemForCommand(gensym(cmd));
    ASSERT_NE(item, nullptr);
    frame->showSaveByName(&saver(cmd)->ob);
    const juce::Rectangle<int> at = frame->getLocalArea(item, item->getLocalBounds());
    int x = at.getRight();
    // With a frame 800 wide and an item ending at 600, a bar of 310 would reach 910, so it is
    // moved left to start at 490.
    if (x + SaveByNameComponent::width > frame->getWidth()) x = frame->getWidth() - SaveByNameComponent::width;
    // The literal 310 pins the width itself, which the calculation above takes from the constant.
    EXPECT_EQ(bar().getBounds(), juce::Rectangle<int>(x, frame->getHeight() - at.getHeight(), 310, at.getHeight()));
    EXPECT_EQ(bar().getParentComponent(), frame.get());
    EXPECT_EQ(frame->getIndexOfChildComponent(&bar()), frame->getNumChildComponents() - 1) << "in front";
    EXPECT_TRUE(bar().getTextField().getEditor().hasKeyboardFocus(false));
    EXPECT_EQ(bar().getTextField().getEditor().getText(), "snippet-box-001");
    EXPECT_EQ(bar().getTextField().getEditor().getHighlightedRegion().getLength(), 15) << "all selected";
    EXPECT_EQ(bar().textForPhase(), "Name it");
    holdIfAsked();
  }
  EXPECT_EQ(bar().getRight(), frame->getWidth()) << "the last item lies near the right edge";
  EXPECT_LT(bottom->getX(), 1);

  // The bar follows the frame.
  const int before = bar().getX();
  // The bar is flush right at this point, so widening the window by 100 must move it by the same
  // 100.
  window().setSize(window().getWidth() + 100, window().getHeight());
  settle();
  EXPECT_EQ(bar().getX(), before + 100);
}

TEST_F(SaveByName, EndingsShowTheirTextsLinksAndTimes) {
  struct Row {
    const char *name;
    long count;
    const char *typed;   // replaces the proposal; null keeps it
    bool escape;
    const char *heardFirst;
    const char *text;
    bool link;
    int shownMs;
  };
  // A return reports the text even when it is empty, and offers the link only with more than one
  // item. Escape reports through focuslost, shows no link whatever the count, and stays for a
  // shorter time.
  const Row rows[] = {
      {"empty return", 1, "", false, "return ", "Saved it", false, 3000},
      {"return, two items", 2, nullptr, false, "return snippet-box-001", "Saved it", true, 3000},
      {"escape", 1, nullptr, true, "focuslost snippet-box-001", "Save cancelled", false, 1000},
      {"escape, two items", 3, "abc", true, "focuslost abc", "Save cancelled", false, 1000},
  };
  openWindow();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    Saver *s = saver("tb_run", row.count);
    frame->showSaveByName(&s->ob);
    if (row.typed) bar().getTextField().getEditor().setText(row.typed, true);
    pressKey(juce::KeyPress(row.escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
    ASSERT_FALSE(s->log->empty());
    EXPECT_NE(std::find(s->log->begin(), s->log->end(), row.heardFirst), s->log->end());
    EXPECT_TRUE(bar().isFinished());
    EXPECT_FALSE(bar().getTextField().isVisible());
    EXPECT_EQ(bar().textForPhase(), row.text);
    EXPECT_EQ(bar().getBrowserLink().isVisible(), row.link);
    EXPECT_EQ(heard(s, "disappeartime"), 1);
    // The sum covers each text a row can end with, so a return must be reported exactly once under
    // one of them, and an escape not at all.
    EXPECT_EQ(heard(s, "return snippet-box-001") + heard(s, "return ") + heard(s, "return abc"), row.escape ? 0 : 1);
    // For a 3000 ms row this stops about 270 ms early, as pressKey has already pumped 30 ms. The
    // wait further down then covers the rest, the fade and some slack.
    ui::pump(row.shownMs - 300);
    EXPECT_TRUE(bar().isVisible()) << "still shown before its time";
    EXPECT_EQ(heard(s, "cleanup"), 0);
    waitPast(300 + SaveByNameComponent::fadeMs);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(heard(s, "cleanup"), 1);
    EXPECT_EQ(bar().getSaver(), nullptr);
  }
}

TEST_F(SaveByName, TheMouseOnTheBarKeepsItUntilItLeavesNotWhenItMovesOntoTheLink) {
  openWindow();
  Saver *s = saver("tb_run", 2);
  frame->showSaveByName(&s->ob);
  pressKey(juce::KeyPress(juce::KeyPress::returnKey));
  ASSERT_TRUE(bar().getBrowserLink().isVisible());
  // The pointer has to be over the bar before its time runs out. The time then passes without a
  // fade, and the bar merely notes that it should fade when the mouse leaves.
  ui::mouseMove(bar(), {5, bar().getHeight() / 2});
  waitPast(SaveByNameComponent::savedMs);
  EXPECT_TRUE(bar().fadesWhenMouseLeaves());
  EXPECT_TRUE(bar().isVisible());
  EXPECT_EQ(heard(s, "cleanup"), 0);
  auto &link = bar().getBrowserLink();
  // The link's bounds are relative to its parent, which is why the point is given to the bar and
  // not to the link.
  ui::mouseMove(bar(), link.getBounds().getCentre());
  ui::pump(50);
  EXPECT_TRUE(bar().isVisible()) << "onto the link is not leaving";
  EXPECT_EQ(heard(s, "cleanup"), 0);
  // A point near the top of the frame, well away from the bar on the bottom strip.
  ui::mouseMove(*frame, {frame->getWidth() / 2, 40});
  ui::pump(50);
  EXPECT_EQ(heard(s, "cleanup"), 1);
  EXPECT_FALSE(bar().isVisible());
  // Waits out the fade to show that its end does not send a second cleanup.
  ui::pump(SaveByNameComponent::fadeMs + 100);
  EXPECT_EQ(heard(s, "cleanup"), 1);
}

TEST_F(SaveByName, EverySaverHearsCleanupExactlyOnce) {
  openWindow();
  // The link: "editclicked", then the fade.
  Saver *linked = saver("tb_run", 2);
  frame->showSaveByName(&linked->ob);
  pressKey(juce::KeyPress(juce::KeyPress::returnKey));
  ASSERT_TRUE(bar().getBrowserLink().isVisible());
  ui::click(bar().getBrowserLink(), bar().getBrowserLink().getLocalBounds().getCentre());
  ui::pump(20);
  EXPECT_EQ(heard(linked, "editclicked"), 1);
  EXPECT_EQ(heard(linked, "cleanup"), 1);

  // Replaced while still naming: the old saver hears it before the new one is served.
  Saver *first = saver("tb_run"), *second = saver("tb_run");
  frame->showSaveByName(&first->ob);
  frame->showSaveByName(&second->ob);
  EXPECT_EQ(heard(first, "cleanup"), 1);
  EXPECT_EQ(heard(second, "cleanup"), 0);
  EXPECT_EQ(bar().getSaver(), &second->ob);

  // Destroyed with its frame while it shows.
  frame.reset();
  // The bar went with the frame, so bar() can't be used from here on; the logs are the remaining
  // evidence.
  EXPECT_EQ(heard(second, "cleanup"), 1);
  // Long enough for a timer left over from the bar to fire, which would show as a second cleanup
  // in the counts below.
  ui::pump(SaveByNameComponent::savedMs + 500);
  for (Saver *s : {linked, first, second}) EXPECT_EQ(heard(s, "cleanup"), 1);
}

}  // namespace
}  // namespace zel::test::frame
