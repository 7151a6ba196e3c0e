// The save-snippet client of the save-by-name bar: the name it proposes,
// the serial after a save, the reopening pause, the bar it opens in the
// patcher window and its "cleanup".
#include <gtest/gtest.h>

#include "browser/views/favoritesave.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/SaveByNameComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/browser/views/views_fixture.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

class FavoriteSave : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    favoritesave_initclass();
    favoritesave_setserialfortests(1, 0);
    grid = box(R"({"zelclass":"photogrid","patching_rect":[10,10,100,100]})");
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override {
    favoritesave_setserialfortests(1, 0);
    ViewsTest::TearDown();
  }
  t_object *client(t_object *view, PatcherFrameComponent *frame) {
    t_atom a;
    atom_setobj(&a, grid);
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("favoritesave"), view, frame,
                                              gensym("savesnippet"), 1L, &a));
  }
  static std::string proposed(t_object *c) {
    char *text = nullptr;
    object_method(c, gensym("gettext"), &text);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
  }
  static juce::int64 now() { return juce::Time::currentTimeMillis(); }

  t_object *grid = nullptr;
};

TEST_F(FavoriteSave, ProposesTheFirstBoxsClassAndTheSerialOfAtLeastThreeDigits) {
  const struct {
    t_atom_long serial;
    const char *name;
  } rows[] = {{1, "snippet-photogrid001"}, {42, "snippet-photogrid042"}, {1234, "snippet-photogrid1234"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    favoritesave_setserialfortests(r.serial, 0);
    t_object *c = client(nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(proposed(c), r.name);
    object_method(c, gensym("cleanup"));
  }
}

TEST_F(FavoriteSave, AReturnInTheFieldRaisesTheSerialAndAFocusLossDoesNot) {
  t_object *c = client(nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  object_method(c, gensym("savebynamefocuslost"), (void *)"mine");
  EXPECT_EQ(proposed(c), "snippet-photogrid001");
  object_method(c, gensym("savebynamereturnkey"), (void *)"mine");
  EXPECT_EQ(proposed(c), "snippet-photogrid002");
  // The snippet store keeps no id, so the browser link shows nothing.
  object_method(c, gensym("editclicked"));
  EXPECT_STREQ(static_cast<const char *>(object_method(c, gensym("savebynamedescriptionstring"))), "Save Snippet");
  EXPECT_STREQ(static_cast<const char *>(object_method(c, gensym("savebynamesuccessstring"))), "Snippet Saved!");
  object_method(c, gensym("cleanup"));
}

TEST_F(FavoriteSave, NoClientWithinASecondOfABarDisappearing) {
  const struct {
    juce::int64 ago;
    bool made;
  } rows[] = {{10, false}, {900, false}, {1100, true}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.ago);
    favoritesave_setserialfortests(1, (t_atom_long)(now() - r.ago));
    t_object *c = client(nullptr, nullptr);
    EXPECT_EQ(c != nullptr, r.made);
    if (c) object_method(c, gensym("cleanup"));
  }
}

TEST_F(FavoriteSave, TheDisappearanceTheBarReportsHoldsTheNextClientBack) {
  t_object *c = client(nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  object_method(c, gensym("disappeartime"), (void *)(t_ptr_int)now());
  object_method(c, gensym("cleanup"));
  EXPECT_EQ(client(nullptr, nullptr), nullptr);
}

TEST_F(FavoriteSave, OpensTheWindowsBarWithTheProposedNameAndCleanupFreesIt) {
  t_object *pv = show();
  PatcherFrameComponent *frame = zel::patcherview::asView(pv)->frame;
  ASSERT_NE(frame, nullptr);
  t_object *c = client(pv, frame);
  ASSERT_NE(c, nullptr);
  SaveByNameComponent *bar = frame->getSaveByNameComponent();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getSaver(), c);
  EXPECT_EQ(bar->getTextField().getEditor().getText(), "snippet-photogrid001");
  t_object *watcher = objectdeletionwatcher_new(c);
  bar->setSaver(nullptr);  // the bar done with it: "cleanup"
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  objectdeletionwatcher_free(watcher);
}

}  // namespace
}  // namespace zel::test::views
