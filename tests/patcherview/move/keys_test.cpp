// Keys on a real canvas, pressed through the window's peer: arrows move the
// selection one undoable step per press, command-arrows select the nearest
// box, delete removes the selection, and the kernel hears each held key
// once, with its release.
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "zel/jpatcher.h"

namespace zel::test::gesture {
namespace {

namespace nb = zel::patcherview::neighbours;

double xOf(t_object *b) {
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(b, gensym("patching_rect"), r);
  return r[0];
}
double yOf(t_object *b) {
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(b, gensym("patching_rect"), r);
  return r[1];
}

class KeysTest : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    nb::kernel_key_log().clear();
  }
  void focus() {
    content().grabKeyboardFocus();
    ui::pumpUntil([&] { return content().hasKeyboardFocus(false); }, 3000);
  }
  bool key(int code, int mods = 0, juce::juce_wchar ch = 0, bool repeat = false) {
    return ui::keyPress(content(), juce::KeyPress(code, juce::ModifierKeys(mods), ch, repeat, 0));
  }
  // The keys are up again.
  void releaseKeys() {
    if (auto *peer = content().getPeer()) peer->handleKeyUpOrDown(false);
  }
  void dropView() {
    if (!view_) return;
    object_detach_byptr(client_, view_);
    client_->heard = nullptr;
    freeobject(&client_->ob);
    client_ = nullptr;
    freeobject(&view_->ob);
    view_ = nullptr;
  }
  long undoDepth() {
    long n = 0;
    while (jpatchercontroller_canundo(controller())) {
      jpatchercontroller_undo(controller());
      ++n;
    }
    for (long i = 0; i < n; ++i) jpatchercontroller_redo(controller());
    return n;
  }
  long kernelHeard(const std::string &prefix) {
    long n = 0;
    for (auto &l : nb::kernel_key_log()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(KeysTest, ArrowsMoveTheSelectionByOneOrByTheGrid) {
  const struct {
    long gridsnap;
    int mods;
    double step;
  } rows[] = {{0, 0, 1}, {0, SHIFT, 15}, {1, 0, 15}, {1, SHIFT, 1}};
  t_object *b = box(100, 100, 40, 20);
  show();
  jpatcher_set_gridsize(patcher_, 15, 15);
  click(110, 110);
  focus();
  for (const auto &row : rows) {
    object_attr_setlong(viewObject(), gensym("gridsnap"), row.gridsnap);
    const double x = xOf(b), y = yOf(b);
    EXPECT_TRUE(key(juce::KeyPress::rightKey, row.mods));
    EXPECT_DOUBLE_EQ(xOf(b), x + row.step) << row.gridsnap << " " << row.mods;
    EXPECT_TRUE(key(juce::KeyPress::downKey, row.mods));
    EXPECT_DOUBLE_EQ(yOf(b), y + row.step) << row.gridsnap << " " << row.mods;
    key(juce::KeyPress::leftKey, row.mods);
    key(juce::KeyPress::upKey, row.mods);
    EXPECT_DOUBLE_EQ(xOf(b), x);
    EXPECT_DOUBLE_EQ(yOf(b), y);
    releaseKeys();
  }
  EXPECT_EQ(undoName(), "Move box");
}

TEST_F(KeysTest, HoldingAnArrowMakesEachRepeatAnUndoStepWhileTheKernelSeesOneKeyDown) {
  t_object *b = box(100, 100, 40, 20);
  show();
  click(110, 110);
  focus();
  key(juce::KeyPress::rightKey);
  key(juce::KeyPress::rightKey, 0, 0, true);
  key(juce::KeyPress::rightKey, 0, 0, true);
  EXPECT_DOUBLE_EQ(xOf(b), 103);
  EXPECT_EQ(undoDepth(), 3);
  EXPECT_EQ(kernelHeard("down"), 1);
  EXPECT_EQ(kernelHeard("up"), 0);
  releaseKeys();
  EXPECT_EQ(kernelHeard("up"), 1);
  // Pressed again without the repeat flag: a new key-down.
  key(juce::KeyPress::rightKey);
  EXPECT_EQ(kernelHeard("down"), 2);
}

TEST_F(KeysTest, AKeyStillHeldWhenTheWindowGoesGetsItsKeyUp) {
  box(100, 100, 40, 20);
  show();
  click(110, 110);
  focus();
  key('a', 0, 'a');
  ASSERT_EQ(kernelHeard("down"), 1);
  ASSERT_EQ(kernelHeard("up"), 0);
  dropView();
  EXPECT_EQ(kernelHeard("up"), 1);
}

TEST_F(KeysTest, CommandArrowSelectsTheNearestBoxAndCommandLettersAreLeftToTheMenus) {
  t_object *a = box(100, 100, 40, 20);
  t_object *right = box(250, 100, 40, 20);
  t_object *below = box(100, 250, 40, 20);
  show();
  focus();
  // Nothing selected: the first box.
  EXPECT_TRUE(key(juce::KeyPress::rightKey, COMMAND));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{jpatcher_get_firstobject(patcher_)});
  click(110, 110);
  ASSERT_EQ(selectedBoxes(), std::vector<t_object *>{a});
  focus();
  EXPECT_TRUE(key(juce::KeyPress::rightKey, COMMAND));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{right});
  EXPECT_TRUE(key(juce::KeyPress::leftKey, COMMAND));
  EXPECT_TRUE(key(juce::KeyPress::downKey, COMMAND));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{below});
  EXPECT_DOUBLE_EQ(xOf(below), 100);
  EXPECT_FALSE(jpatchercontroller_canundo(controller()));
  EXPECT_FALSE(key('z', COMMAND, 'z'));
}

TEST_F(KeysTest, DeleteAndBackspaceRemoveTheSelectionAsOneStep) {
  for (int code : {juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey}) {
    dropView();
    if (patcher_) freeobject(patcher_);
    patcher_ = nullptr;
    t_object *a = box(100, 100, 40, 20);
    t_object *b = box(100, 200, 40, 20);
    connect(a, 0, b, 0);
    show();
    click(110, 110);
    focus();
    EXPECT_TRUE(key(code)) << code;
    ui::pump(20);
    EXPECT_EQ(jpatcher_get_firstobject(patcher_), b) << code;
    EXPECT_TRUE(cords().empty()) << code;
    EXPECT_EQ(undoDepth(), 1) << code;
    jpatchercontroller_undo(controller());
    settle();
    EXPECT_EQ(cords().size(), 1u) << code;
  }
}

TEST_F(KeysTest, TabDeselectsEverythingAndFocusesTheCanvas) {
  box(100, 100, 40, 20);
  show();
  click(110, 110);
  focus();
  ASSERT_EQ(selectedBoxes().size(), 1u);
  EXPECT_TRUE(key(juce::KeyPress::tabKey));
  EXPECT_TRUE(selectedBoxes().empty());
}

TEST_F(KeysTest, PendingCordsSwallowKeysButTheZoomLetters) {
  t_object *a = box(100, 100, 40, 20);
  show();
  focus();
  canvas().startConnecting(a, 0, true);
  ASSERT_TRUE(canvas().hasPendingLines());
  EXPECT_TRUE(key('q', 0, 'q'));
  EXPECT_TRUE(key(juce::KeyPress::rightKey));
  // Swallowed keys never reach the kernel.
  EXPECT_EQ(kernelHeard("down"), 0);
  EXPECT_FALSE(key('z', 0, 'z'));
  EXPECT_EQ(kernelHeard("down"), 1);
  canvas().abandonPendingLine(true);
}

TEST_F(KeysTest, EscapeDropsTheCordsBeingDrawnAndKeepsTheSelection) {
  t_object *a = box(100, 100, 40, 20);
  box(300, 100, 40, 20);
  show();
  click(120, 110);
  focus();
  const size_t before = cords().size();
  canvas().startConnecting(a, 0, true);
  ASSERT_TRUE(canvas().hasPendingLines());
  EXPECT_TRUE(key(juce::KeyPress::escapeKey));
  EXPECT_FALSE(canvas().hasPendingLines());
  EXPECT_EQ(cords().size(), before) << "no cord is left behind";
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{a}) << "the Escape went to the cords only";
}

TEST_F(KeysTest, OptionArrowsWalkFromABoxAlongItsCords) {
  t_object *src = box(100, 100, 40, 20, 1, 1);
  t_object *a = box(50, 250, 40, 20);
  t_object *b = box(150, 250, 40, 20);
  t_object *c = box(250, 250, 40, 20);
  t_object *toC = connect(src, 0, c, 0);
  t_object *toA = connect(src, 0, a, 0);
  t_object *toB = connect(src, 0, b, 0);
  show();
  click(110, 110);
  focus();
  // The first in sorted order (by destination, left to right).
  EXPECT_TRUE(key(juce::KeyPress::downKey, OPTION));
  EXPECT_TRUE(selectedBoxes().empty());
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toA});
  EXPECT_TRUE(key(juce::KeyPress::rightKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toB});
  EXPECT_TRUE(key(juce::KeyPress::rightKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toC});
  // It stops at the last.
  EXPECT_TRUE(key(juce::KeyPress::rightKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toC});
  EXPECT_TRUE(key(juce::KeyPress::leftKey, OPTION));
  EXPECT_EQ(selectedLines(), std::vector<t_object *>{toB});
  // Up from a cord: its source box alone.
  EXPECT_TRUE(key(juce::KeyPress::upKey, OPTION));
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{src});
  EXPECT_TRUE(selectedLines().empty());
}

struct Delegate {
  t_object ob;
  long keys, ups;
};

t_class *delegateClass() {
  static t_class *c = [] {
    t_class *k = class_new("mvdelegate", nullptr, nullptr, sizeof(Delegate), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Delegate *x, t_object *, long, long, long) -> t_atom_long {
                      ++x->keys;
                      return 1;
                    }),
                    "key", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Delegate *x, t_object *, long, long, long) -> t_atom_long {
                      ++x->ups;
                      return 1;
                    }),
                    "keyup", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(KeysTest, ALockedViewGivesKeysToItsDelegate) {
  box(100, 100, 40, 20);
  show(true);
  auto *d = static_cast<Delegate *>(object_alloc(delegateClass()));
  d->keys = d->ups = 0;
  object_attr_setobj(viewObject(), gensym("keydelegate"), &d->ob);
  ASSERT_EQ(object_attr_getobj(viewObject(), gensym("keydelegate")), &d->ob);
  focus();
  EXPECT_TRUE(key('x', 0, 'x'));
  EXPECT_EQ(d->keys, 1);
  releaseKeys();
  EXPECT_EQ(d->ups, 1);
  object_attr_setobj(viewObject(), gensym("keydelegate"), nullptr);
  freeobject(&d->ob);
}

}  // namespace
}  // namespace zel::test::gesture
