// The close protocol as a user meets it: hiding retained windows, refusals,
// the save-changes alert and its three answers, the owner's own answers,
// dirty subpatcher windows closing first, two views of one patcher, the
// close button and closing every window.
#include <gtest/gtest.h>

#include "tests/support/test_console.h"
#include "tests/uikit/jwind_testing.h"

namespace zel::test::jw {
namespace {

namespace ui = zel::test::ui;

// Alert buttons in the order shown: "Save", "Cancel", "Don't Save".
constexpr int kSave = 1, kCancel = 2, kDontSave = 3;

// Compares addresses only and never follows c, so it can be asked about a window that has already
// been deleted.
bool onDesktop(juce::Component *c) {
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (desktop.getComponent(i) == c) return true;
  return false;
}

// Adds real patcher objects to the window fixture. The patchers vector owns what patcher() makes,
// and the tests only lend those pointers to their owners, so a test must not free one itself.
class Close : public Windows {
 protected:
  // A real patcher, inside the given one when it is not null.
  t_object *patcher(t_object *parent = nullptr) {
    // The static initializer runs once per process, so the class is registered before the first
    // patcher is made and not again for later tests.
    static bool ready = [] {
      jpatcher_initclass();
      return true;
    }();
    (void)ready;
    // The parent is passed through the symbol's s_thing, not as an argument. It is reset straight
    // after the creation so that an object made later does not pick up a stale parent; a null
    // parent gives a top-level patcher.
    gensym("#P")->s_thing = parent;
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    gensym("#P")->s_thing = nullptr;
    patchers.push_back(p);
    return p;
  }
  // The base teardown goes first, while the patchers that owners point to still exist. The
  // patchers then go newest first: a subpatcher is made after its parent, so it is freed before
  // it.
  void TearDown() override {
    Windows::TearDown();
    for (auto it = patchers.rbegin(); it != patchers.rend(); ++it) object_free(*it);
  }
  std::vector<t_object *> patchers;
};

TEST_F(Close, ARetainedWindowHidesAndTheOwnerNeverHearsClose) {
  TestOwner *o = make();
  object_method(wind(o), gensym("vis"));
  object_method(wind(o), gensym("retain"));
  EXPECT_EQ(jwind_close(wind(o)), 0);
  EXPECT_FALSE(tlw(o).isVisible());
  EXPECT_FALSE(heard(o, "close"));

  // An owner made with the second argument true is told hidewindow, and the window stays visible
  // until that owner acts. The close still returns 0, so 0 alone does not mean the window is gone.
  TestOwner *h = make({100, 100, 300, 200}, true);
  object_method(wind(h), gensym("vis"));
  object_method(wind(h), gensym("imbed"));
  EXPECT_EQ(jwind_close(wind(h)), 0);
  EXPECT_TRUE(heard(h, "hidewindow"));
  EXPECT_TRUE(tlw(h).isVisible()) << "the owner hides it itself";
  EXPECT_FALSE(heard(h, "close"));

  h->state->override = 1;
  EXPECT_EQ(jwind_close(wind(h)), 0);
  EXPECT_TRUE(heard(h, "close")) << "the override closes a retained window";
}

TEST_F(Close, ForbidCloseRefuses) {
  TestOwner *o = make();
  o->state->forbid = 1;
  EXPECT_EQ(jwind_close(wind(o)), -1);
  EXPECT_FALSE(heard(o, "close"));
  ASSERT_NE(wind(o), nullptr);
}

TEST_F(Close, TheAlertNamesTheDocumentByFileNameElseNameElseTitle) {
  struct Row {
    const char *filename, *name, *title, *shown;
  } rows[] = {{"song.zelpat", "song", "Song", "song.zelpat"}, {nullptr, "song", "Song", "song"},
              {nullptr, nullptr, "Song", "Song"}};
  // Cancel refuses each close, so every row gets its prompt without losing its window; prompts is
  // emptied per row because it accumulates.
  alertAnswer = kCancel;
  for (const Row &r : rows) {
    TestOwner *o = make();
    o->filename = r.filename ? gensym(r.filename) : nullptr;
    o->name = r.name ? gensym(r.name) : nullptr;
    o->title = r.title ? gensym(r.title) : nullptr;
    o->dirty = 1;
    prompts.clear();
    EXPECT_EQ(jwind_close(wind(o)), -1);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], std::string("Save changes to ") + r.shown + " before closing?");
  }
}

TEST_F(Close, TheThreeAnswersOfTheAlert) {
  TestOwner *cancel = make(), *discard = make(), *save = make(), *failing = make();
  for (TestOwner *o : {cancel, discard, save, failing}) o->dirty = 1;
  for (TestOwner *o : {save, failing}) o->state->rawsaveHandles = true;

  alertAnswer = kCancel;
  EXPECT_EQ(jwind_close(wind(cancel)), -1);
  EXPECT_EQ(cancel->dirty, 1) << "Cancel changes nothing";
  EXPECT_FALSE(heard(cancel, "close"));

  alertAnswer = kDontSave;
  EXPECT_EQ(jwind_close(wind(discard)), 0);
  EXPECT_EQ(discard->dirty, 0);
  EXPECT_TRUE(heard(discard, "close"));

  alertAnswer = kSave;
  EXPECT_EQ(jwind_close(wind(save)), 0);
  EXPECT_TRUE(heard(save, "rawsave"));
  EXPECT_TRUE(heard(save, "close"));

  // A save that fails counts as a refusal: the close returns -1 and the owner hears no close, so
  // unsaved work is not dropped.
  failing->state->rawsaveResult = -1;
  EXPECT_EQ(jwind_close(wind(failing)), -1);
  EXPECT_TRUE(heard(failing, "rawsave"));
  EXPECT_FALSE(heard(failing, "close"));
}

TEST_F(Close, TheOwnersOwnAnswer) {
  // An owner that answers okclose itself replaces the alert. Answer 4 refuses with -1 and leaves
  // dirty at 1; 3 closes but also leaves dirty at 1; 2 closes and clears dirty to 0.
  struct Row {
    short answer;
    long result;
    t_atom_long dirtyAfter;
    bool closed;
  } rows[] = {{4, -1, 1, false}, {3, 0, 1, true}, {2, 0, 0, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.answer);
    TestOwner *o = make();
    o->dirty = 1;
    o->filename = gensym("mix.zelpat");
    o->state->okcloseAnswer = r.answer;
    prompts.clear();
    EXPECT_EQ(jwind_close(wind(o)), r.result);
    EXPECT_TRUE(prompts.empty()) << "no alert";
    // The owner receives the same sentence the alert would have shown.
    EXPECT_TRUE(heard(o, "okclose:Save changes to mix.zelpat before closing?"));
    EXPECT_EQ(o->dirty, r.dirtyAfter);
    EXPECT_EQ(heard(o, "close"), r.closed);
  }
}

// The questions run parent first, then child, but the parent's window closes only once the child's
// has agreed. The child's cancel therefore comes back as the parent's own -1.
TEST_F(Close, ADirtySubpatcherWindowClosesFirstAndItsCancelStopsTheParent) {
  t_object *top = patcher(), *sub = patcher(top);
  TestOwner *parent = make(), *child = make();
  parent->patcher = top;
  child->patcher = sub;
  parent->dirty = child->dirty = 1;
  parent->filename = gensym("top.zelpat");
  child->filename = gensym("sub");
  // The parent's alert is answered "Don't Save", the child's "Cancel".
  int asked = 0;
  // The answer depends on the order of the alerts: asked is 0 for the first, which gets Don't
  // Save, and anything later gets Cancel.
  zel::platform::setAlertHook([&](const zel::platform::AlertRequest &r) {
    prompts.push_back(r.message);
    return asked++ == 0 ? kDontSave : kCancel;
  });
  EXPECT_EQ(jwind_close(wind(parent)), -1);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Save changes to top.zelpat before closing?");
  EXPECT_EQ(prompts[1], "Save changes to sub before closing?");
  EXPECT_FALSE(heard(parent, "close"));
  EXPECT_FALSE(heard(child, "close"));
  EXPECT_EQ(parent->dirty, 0) << "the parent's own answer was already given";

  // With the child's changes discarded both close, the child first.
  parent->dirty = 1;
  asked = 0;
  alertAnswer = kDontSave;
  zel::platform::setAlertHook([&](const zel::platform::AlertRequest &) { return kDontSave; });
  EXPECT_EQ(jwind_close(wind(parent)), 0);
  EXPECT_TRUE(heard(child, "close"));
  EXPECT_TRUE(heard(parent, "close"));
}

// Each window is a dirty view of the other's patcher, so closing a leads to b, and b could lead
// back to a. Two prompts and one close per owner show that the walk does not loop.
TEST_F(Close, TwoDirtyViewsOfOnePatcherCloseOnceEach) {
  t_object *p = patcher();
  TestOwner *a = make(), *b = make();
  a->patcher = b->patcher = p;
  a->dirty = b->dirty = 1;
  alertAnswer = kDontSave;
  EXPECT_EQ(jwind_close(wind(a)), 0);
  EXPECT_EQ(prompts.size(), 2u);
  EXPECT_EQ(count(a, "close"), 1);
  EXPECT_EQ(count(b, "close"), 1);
}

TEST_F(Close, TheCloseButtonRunsTheProtocolAndARefusalKeepsTheWindow) {
  TestOwner *o = make();
  object_method(wind(o), gensym("vis"));
  o->state->forbid = 1;
  // Kept before closing, because wind(o) is null after the accepted close and the window can no
  // longer be reached through its owner.
  juce::Component *window = &tlw(o);
  tlw(o).closeButtonPressed();
  EXPECT_TRUE(onDesktop(window));
  EXPECT_TRUE(tlw(o).isVisible());
  o->state->forbid = 0;
  tlw(o).closeButtonPressed();
  EXPECT_TRUE(heard(o, "close"));
  EXPECT_EQ(wind(o), nullptr) << "the owner freed its window object";
  EXPECT_FALSE(onDesktop(window));
}

// The first call closes last, gets -1 from refusing and never reaches first. The second call
// closes the two that remain.
TEST_F(Close, CloseAllStopsAtTheFirstRefusal) {
  TestOwner *first = make(), *refusing = make(), *last = make();
  refusing->state->forbid = 1;
  EXPECT_EQ(jwind_closeall(), -1);
  EXPECT_TRUE(heard(last, "close")) << "the walk starts at the last index";
  EXPECT_FALSE(heard(first, "close")) << "windows after the refusal stay open";
  EXPECT_NE(wind(first), nullptr);
  refusing->state->forbid = 0;
  EXPECT_EQ(jwind_closeall(), 0);
  EXPECT_EQ(jwind_getcount(), 0);
}

// The forbidden close returns before any alert could use the no-cancel request, yet must still
// drop it. Otherwise the second close's prompt would carry the marker.
TEST_F(Close, NoCancelIsClearAfterEveryReturn) {
  TestOwner *o = make();
  o->state->forbid = 1;
  wind_nocancel();
  EXPECT_EQ(jwind_close(wind(o)), -1);
  o->state->forbid = 0;
  o->dirty = 1;
  alertAnswer = kCancel;
  EXPECT_EQ(jwind_close(wind(o)), -1);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].find("[no cancel]"), std::string::npos) << "the earlier request did not outlive its close";
}

// The name is 550 two-byte characters, 1100 bytes, too long for the prompt. A cut at 1023 bytes
// would leave 1007 bytes of name, an odd number and so half a character; an even total shows the
// cut fell between characters.
TEST_F(Close, ALongNameGivesAPromptCutOnAWholeCharacter) {
  TestOwner *o = make();
  std::string name;
  while (name.size() < 1100) name += "\xC3\xA9";  // é
  o->filename = gensym(name.c_str());
  o->dirty = 1;
  alertAnswer = kCancel;
  EXPECT_EQ(jwind_close(wind(o)), -1);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_LT(prompts[0].size(), 1024u);
  EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(prompts[0].c_str(), (int)prompts[0].size()));
  EXPECT_EQ(prompts[0].size() % 2, 0u) << "\"Save changes to \" is 16 bytes, then whole characters";
}

}  // namespace
}  // namespace zel::test::jw
