// What a person sees of an inspector in its window: the data view over the
// box with the column header, the section headers and one row per
// attribute of a real box, and of a patcher.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dataview/DataViewComponent.h"
#include "tests/support/ui_support.h"
#include "tests/tools/inspector/inspector_testing.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

class Window : public InspectorTest {
 protected:
  DataViewComponent *shown(t_inspector *x) {
    showInspector();
    object_attr_set_xywh(inspectorView, sym("rect"), 60, 60, 400, 600);
    settle();
    juce::Component *comp = nullptr;
    object_method(inspectorView, sym("getcomponent"), &comp);
    return comp ? find(comp->getTopLevelComponent(), dv(x)) : nullptr;
  }
  static DataViewComponent *find(juce::Component *c, t_object *model) {
    if (!c) return nullptr;
    if (auto *d = dynamic_cast<DataViewComponent *>(c); d && d->getDataView() == model) return d;
    for (juce::Component *k : c->getChildren())
      if (auto *d = find(k, model)) return d;
    return nullptr;
  }
  // For looking at the window by hand: ZEL_UI_HOLD_MS keeps it up.
  static void holdIfAsked() {
    if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
  }
  // Pixels of the row's band that differ from its background: its text.
  static int inked(const juce::Image &shot, int top, int height) {
    const juce::Colour paper = shot.getPixelAt(shot.getWidth() - 3, top + height / 2);
    int n = 0;
    for (int y = top + 2; y < top + height - 2; ++y)
      for (int x = 2; x < shot.getWidth() / 2; ++x) n += shot.getPixelAt(x, y) != paper ? 1 : 0;
    return n;
  }
};

TEST_F(Window, AnInspectorOnABoxShowsItsAttributesInSections) {
  t_object *b = newBox("comment", "@text \"Hello inspector\"");
  ASSERT_NE(b, nullptr);
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  jinspector_selectview(x, 3);
  DataViewComponent *c = shown(x);
  ASSERT_NE(c, nullptr);
  settle();
  EXPECT_TRUE(c->isShowing());
  EXPECT_GE(c->getWidth(), 300);
  EXPECT_GE(c->getHeight(), 500);
  EXPECT_GT(jdataview_getnumrows(dv(x)), 5);
  const juce::Image shot = ui::snapshot(*c);
  const int header = 24, rowh = 24;
  // The header's caption and the first section's title and row are drawn.
  EXPECT_GT(inked(shot, 0, header), 10);
  EXPECT_GT(inked(shot, header, rowh), 10);
  EXPECT_GT(inked(shot, header + rowh, rowh), 10);
  ui::saveSnapshotIfAsked(*c, "inspector_box");
  holdIfAsked();
}

TEST_F(Window, AnInspectorOnAPatcherShowsThePatchersAttributes) {
  t_inspector *x = inspect({patcher});
  ASSERT_NE(x, nullptr);
  ASSERT_NE(row(x, "boxanimatetime"), nullptr);
  jinspector_selectview(x, 3);
  DataViewComponent *c = shown(x);
  ASSERT_NE(c, nullptr);
  settle();
  EXPECT_GT(jdataview_getnumrows(dv(x)), 10);
  const juce::Image shot = ui::snapshot(*c);
  EXPECT_GT(inked(shot, 24, 24), 10);
  ui::saveSnapshotIfAsked(*c, "inspector_patcher");
  holdIfAsked();
}

}  // namespace
}  // namespace zel::test::inspector
