// The snapshot list in the sidebar's view: rows, icons, painting, clicks,
// the row menu, drag to reorder and renaming in place.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/patcherframe/snapshots/snapshots_testing.h"
#include "tests/support/ui_support.h"
#include "uikit/theme.h"

namespace zel::test::snapshots {
namespace {

// Drives the snapshot list through its list box, its model and the attributes of the list box
// object, and checks what reaches the object that owns the snapshots. Each test opens a sidebar on
// a test object, acts on a row, lets the message loop settle, and compares the object's log of
// calls, the attributes or the painted pixels. Row numbers count snapshots from 0 with "New..."
// after the last one, while the list box itself also counts the header. Tests that run several
// cases on one list clear the log between cases, and put back the names where a case may change
// them.
class SnapshotListTest : public SnapshotsTest {
 protected:
  // A free-standing sidebar of an object with these snapshots, its window
  // shown.
  SnapshotListViewComponent &open(std::vector<std::string> names) {
    object = makeObject(std::move(names));
    sidebar = freeSidebar(&object->ob);
    SnapshotListViewComponent *c = sidebar ? listComponent(sidebar) : nullptr;
    // A function that returns a reference can't use the ASSERT macros, so a missing component ends
    // the test by an exception.
    if (!c) throw std::runtime_error("no list component");
    // Clicks and row positions mean something only once the list is on screen and laid out.
    ui::pumpUntil([c] { return c->isShowing() && c->getWidth() > 100; });
    return *c;
  }
  // Selection goes through the attribute, the same way other parts of the sidebar see it; -1
  // stands for no selection.
  void select(t_atom_long index) { object_attr_setlong(listBox(sidebar), gensym("selectedsnapshot"), index); }
  t_atom_long selected() { return object_attr_getlong(listBox(sidebar), gensym("selectedsnapshot")); }
  void *section(SnapshotListViewComponent &c) { return c.getModel().getSectionAtIndex(0); }
  // The middle of a snapshot row (or of "New...") in the list box.
  static juce::Point<int> rowPoint(int row, int x) { return {x, (row + 1) * 24 + 12}; }
  // Rows are 24 high and the header takes the first 24 pixels, so row 0 has its middle at y 36 and
  // row 1 at y 60.
  juce::Image paintRow(SnapshotListViewComponent &c, int row, bool selectedRow = false) {
    // The image is exactly one row high and starts out transparent, so y 0 and y 23 are the row's
    // own edges and whatever is found in it was painted by the model.
    juce::Image img(juce::Image::ARGB, 300, 24, true);
    juce::Graphics g(img);
    c.getModel().paintSectionRowItem(section(c), row, g, 300, 24, selectedRow);
    return img;
  }

  SnapObject *object = nullptr;
  t_object *sidebar = nullptr;
};

// A mouse event of the component at a point of it.
juce::MouseEvent event(juce::Component &c, juce::Point<int> p) {
  const juce::Point<float> at = p.toFloat();
  const juce::Time now = juce::Time::getCurrentTime();
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                          juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0, 0, 0, 0,
                          &c, &c, now, at, now, 1, true);
}

// Adds up the differences of the three channels and ignores alpha. Two greys 20 apart give 60 and
// count as equal, while 21 apart give 63 and differ; this absorbs small rounding and blending
// errors.
bool differs(juce::Colour a, juce::Colour b) {
  return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
             std::abs(a.getBlue() - b.getBlue()) >
         60;
}

// The first column from x0 on with a pixel unlike the background.
int firstMarkedColumn(const juce::Image &img, juce::Colour background, int x0) {
  // Going column by column makes the first hit the leftmost one. A result of -1 also fails the
  // lower bounds the callers test.
  for (int x = x0; x < img.getWidth(); ++x)
    for (int y = 0; y < img.getHeight(); ++y)
      if (differs(img.getPixelAt(x, y), background)) return x;
  return -1;
}

TEST_F(SnapshotListTest, WithoutSnapshotsOnlyNewShowsAndReturnOnItAdds) {
  SnapshotListViewComponent &c = open({});
  EXPECT_EQ(c.getListBox().getNumRows(), 2) << "the header and New...";
  EXPECT_TRUE(c.getModel().isNewRow(0));
  // Without snapshots, row 0 is "New..." itself, so this tries to select it.
  select(0);
  EXPECT_EQ(c.getListBox().getSelectedRow(), -1) << "New... never stays selected";
  EXPECT_EQ(selected(), -1);

  c.getModel().returnKeyPressed(section(c), 0);
  // The new snapshot goes to index 0 under the proposed name, and row 0 now stands for it and can
  // be selected.
  EXPECT_EQ(logged("addsnapshot"), std::vector<std::string>{"addsnapshot 0 snap-1 in"});
  EXPECT_EQ(selected(), 0) << "the new current snapshot is selected";
}

TEST_F(SnapshotListTest, DownStopsAboveNew) {
  SnapshotListViewComponent &c = open({"a", "b"});
  select(0);
  c.getListBox().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
  EXPECT_EQ(selected(), 1);
  c.getListBox().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
  EXPECT_EQ(selected(), 1) << "the next row is New...";
  c.getListBox().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
  EXPECT_EQ(selected(), 0);
}

TEST_F(SnapshotListTest, NamesStartAt54AndNewAt36) {
  SnapshotListViewComponent &c = open({"Mm"});
  auto &m = c.getModel();
  // An icon that failed to load would leave its column blank without disturbing the measurements
  // below, so validity is checked on its own.
  for (int i = 0; i < SnapshotListBoxModel::iconCount; ++i)
    ASSERT_TRUE(m.icon((SnapshotListBoxModel::Icon)i).isValid()) << "icon " << i;
  const juce::Colour even = m.getSectionItemBackgroundColour(section(c), 0, false);
  // The search starts at 53 to skip the icons on the left. Paint in column 53 would be returned as
  // 53 and fail the lower bound, and the three columns above 54 leave room for the space before
  // the first letter.
  const int name = firstMarkedColumn(paintRow(c, 0), even, 53);
  EXPECT_GE(name, 54);
  EXPECT_LE(name, 57);
  const juce::Colour odd = m.getSectionItemBackgroundColour(section(c), 1, false);
  // Nothing may be painted to the left of "New...", so this search starts at column 0.
  const int added = firstMarkedColumn(paintRow(c, 1), odd, 0);
  EXPECT_GE(added, 36);
  EXPECT_LE(added, 39);
}

TEST_F(SnapshotListTest, StateAndEmbedIcons) {
  SnapshotListViewComponent &c = open({"a", "b"});
  auto &m = c.getModel();
  using I = SnapshotListBoxModel::Icon;
  struct Case {
    t_atom_long current;
    char valid;
    int row;
    bool embedded;
    I state, embed;
  };
  // The state icon depends on whether the row is the current one and, only then, on the valid
  // flag. The embed icon depends on the embedded flag and on whether the row number is even or
  // odd.
  const Case cases[] = {
      {0, 1, 0, false, I::currentValid, I::plainEven},
      {0, 0, 0, true, I::currentModified, I::embeddedEven},
      {0, 1, 1, true, I::notCurrent, I::embeddedOdd},
      {-1, 1, 1, false, I::notCurrent, I::plainOdd},
  };
  for (const Case &k : cases) {
    // The fields are changed behind the list's back and no refresh follows, so the model has to
    // read the object each time it is asked for an item.
    object->current = k.current;
    object->valid = k.valid;
    (*object->snaps)[(size_t)k.row].embedded = k.embedded;
    juce::Image state, embed;
    juce::String text, detail;
    m.getSectionItem(section(c), k.row, state, &embed, text, detail);
    // Comparing two juce::Image objects tells whether they share the same pixel data, so the model
    // must hand out its own icon and not a copy that looks alike.
    EXPECT_TRUE(state == m.icon(k.state)) << "row " << k.row << " current " << k.current;
    EXPECT_TRUE(embed == m.icon(k.embed)) << "row " << k.row;
    EXPECT_EQ(detail, k.row == 0 ? "a" : "b");
  }
  // The circles take the row's own background inside.
  const juce::Colour inside = m.icon(I::plainOdd).getPixelAt(12, 8);
  EXPECT_FALSE(differs(inside, zel::uikit::themeColour("inspector_background")));
  const juce::Colour tip = m.icon(I::currentValid).getPixelAt(10, 8);
  // differs() ignores alpha, so opacity is tested separately before the colour.
  EXPECT_GT(tip.getAlpha(), 200);
  EXPECT_FALSE(differs(tip, zel::uikit::themeColour("zelwindow_posttext")));
}

TEST_F(SnapshotListTest, ClicksByColumn) {
  SnapshotListViewComponent &c = open({"one", "two"});
  (*object->snaps)[1].embedded = true;
  struct Case {
    int row, x;
    bool popup;
    std::vector<std::string> expected;
  };
  // In a snapshot row, x 30 hits the state icon, 48 the embed icon and 100 the name. A left click
  // on the name makes no call on the object, and snapshot 1 starts out embedded, so its icon
  // switches embedding off.
  const Case cases[] = {
      {0, 30, false, {"restore 0 out"}},
      {1, 100, true, {}},
      {0, 100, false, {}},
      {1, 48, false, {"setembedsnapshot 1 0 out"}},
      {2, 100, false, {"addsnapshot 2 snap-3 in"}},  // "New..."
  };
  for (const Case &k : cases) {
    log.clear();
    menuRecord().shown = 0;
    const auto mods = k.popup ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    ui::click(c.getListBox(), rowPoint(k.row, k.x), mods);
    settle(50);
    std::vector<std::string> calls;
    // Questions put to the object are dropped, leaving the calls that act on it; rfind with
    // position 0 tests for a prefix.
    for (const auto &l : log)
      if (l.rfind("get", 0) != 0 && l.rfind("proposename", 0) != 0) calls.push_back(l);
    EXPECT_EQ(calls, k.expected) << "row " << k.row << " x " << k.x;
    EXPECT_EQ(menuRecord().shown, k.popup ? 1 : 0);
    ui::pump(600);  // no double click with the next
  }
  // The names come from the one menu shown, in the second case. Snapshot 1 was still embedded
  // then, which is why the entry reads "Unembed" although a later click asked to switch it off.
  ASSERT_EQ(menuRecord().names.size(), 7u);
  EXPECT_EQ(menuRecord().names[3], "Unembed Snapshot");
  EXPECT_EQ(menuRecord().names[6], "Show in File Manager");
}

TEST_F(SnapshotListTest, RowMenuChoices) {
  SnapshotListViewComponent &c = open({"one", "two"});
  struct Case {
    long choice;
    std::vector<std::string> expected;
  };
  // The choice is the index of the menu entry, and -1 means the menu was closed without one. Entry
  // 3 sends 1 because the snapshot is not embedded yet.
  const Case cases[] = {
      {-1, {}},
      {0, {"restore 1 out"}},
      {1, {"snapshot 1 in", "setcurrentsnapshot 1 in"}},
      {3, {"setembedsnapshot 1 1 out"}},
      {5, {"deletesnapshot 1 in"}},
      {6, {"getfileinfo 1 out"}},
  };
  for (const Case &k : cases) {
    select(1);
    log.clear();
    menuRecord().choice = k.choice;
    ui::click(c.getListBox(), rowPoint(1, 120), juce::ModifierKeys::rightButtonModifier);
    settle(50);
    std::vector<std::string> calls;
    // getfileinfo begins with "get" like the questions, but here it is the effect of the last
    // choice, so it is kept.
    for (const auto &l : log)
      if (l.rfind("getfileinfo", 0) == 0 || (l.rfind("get", 0) != 0 && l.rfind("proposename", 0) != 0))
        calls.push_back(l);
    EXPECT_EQ(calls, k.expected) << "choice " << k.choice;
    ui::pump(600);
  }
  EXPECT_EQ(menuRecord().names[3], "Unembed Snapshot") << "the fourth choice embedded it";
}

TEST_F(SnapshotListTest, SelectionDimsWithoutFocus) {
  SnapshotListViewComponent &c = open({"a"});
  auto &m = c.getModel();
  t_object *box = listBox(sidebar);
  const juce::Colour full = zel::uikit::themeColour("inspector_selectedrow");
  object_method(box, gensym("focusgained"), nullptr);
  EXPECT_EQ(object_attr_getlong(box, gensym("focused")), 1);
  EXPECT_EQ(m.getSectionItemBackgroundColour(section(c), 0, true), full);
  object_method(box, gensym("focuslost"), nullptr);
  EXPECT_EQ(object_attr_getlong(box, gensym("focused")), 0);
  // Without focus the selection colour keeps half of its alpha.
  EXPECT_EQ(m.getSectionItemBackgroundColour(section(c), 0, true).getAlpha(), full.withMultipliedAlpha(0.5f).getAlpha());
  // Unselected rows alternate, starting with the stripe at row 0; row 1, here "New...", takes the
  // plain background.
  EXPECT_EQ(m.getSectionItemBackgroundColour(section(c), 0, false), zel::uikit::themeColour("refbar_stripe2"));
  EXPECT_EQ(m.getSectionItemBackgroundColour(section(c), 1, false), zel::uikit::themeColour("inspector_background"));
}

TEST_F(SnapshotListTest, FreedObjectEmptiesTheList) {
  SnapshotListViewComponent &c = open({"a", "b"});
  ASSERT_EQ(c.getListBox().getNumRows(), 4);
  // Taken out of the fixture's list before it is freed, so that the list does not keep a pointer
  // to a dead object.
  objects.erase(std::remove(objects.begin(), objects.end(), &object->ob), objects.end());
  freeobject(&object->ob);
  settle(20);
  EXPECT_EQ(object_attr_getobj(listBox(sidebar), gensym("refobject")), nullptr);
  // "New..." goes too, since there is no object left to add a snapshot to.
  EXPECT_EQ(c.getListBox().getNumRows(), 1) << "the header alone";
  // The return key has to be harmless without an object; reaching the next line is the check.
  c.getModel().returnKeyPressed(section(c), 0);
  EXPECT_EQ(object_commandenabled(sidebar, gensym("snapshotwindowrestore")), 0);
}

TEST_F(SnapshotListTest, DropIndicator) {
  SnapshotListViewComponent &c = open({"a", "b", "c"});
  t_object *box = listBox(sidebar);
  auto attr = [box](const char *n) { return object_attr_getlong(box, gensym(n)); };
  const juce::Colour blue(SnapshotListBoxModel::indicatorColour);
  struct Case {
    t_atom_long dragged, insertion;
    int row;
    bool top, bottom;
  };
  // An insertion index names a gap: gap n lies above row n. With three snapshots "New..." is row
  // 3, so gap 3 is its top edge and gap 4, below the last row, is drawn as its bottom edge. The
  // gap directly above the dragged row gets no mark.
  const Case cases[] = {
      {1, 1, 1, false, false},  // the dragged row's own gap
      {1, 0, 0, true, false},
      {0, 3, 3, true, false},   // between the last and New...
      {0, 4, 3, false, true},   // below New...
      {0, 4, 2, false, false},
  };
  for (const Case &k : cases) {
    object_attr_setlong(box, gensym("draggedrow"), k.dragged);
    object_attr_setlong(box, gensym("insertionindex"), k.insertion);
    const juce::Image img = paintRow(c, k.row);
    EXPECT_EQ(img.getPixelAt(150, 0) == blue, k.top) << "insertion " << k.insertion << " row " << k.row;
    EXPECT_EQ(img.getPixelAt(150, 23) == blue, k.bottom) << "insertion " << k.insertion << " row " << k.row;
  }
  object_attr_setlong(box, gensym("draggedrow"), -1);
  object_attr_setlong(box, gensym("insertionindex"), -1);
  (void)attr;
}

TEST_F(SnapshotListTest, DragToReorder) {
  SnapshotListViewComponent &c = open({"a", "b", "c"});
  t_object *box = listBox(sidebar);
  auto attr = [box](const char *n) { return object_attr_getlong(box, gensym(n)); };
  struct Case {
    int from;
    int dropY;  // in the list box
    std::string expected;
  };
  // Below the header, gap n lies at y (n + 1) * 24. The target is the gap's number, less one when
  // the dragged row lies above it: from 1 to y 72 is gap 2, which becomes 1, and from 0 to y 96 is
  // gap 3, which becomes 2. A drop at y 140 counts as gap 4 and becomes 3. A drop that changes
  // nothing still makes the call.
  const Case cases[] = {
      {1, 2 * 24, "movesnapshot 1 1 in"},   // directly above itself
      {1, 3 * 24, "movesnapshot 1 1 in"},   // directly below itself
      {2, 1 * 24, "movesnapshot 2 0 in"},   // at the top
      {0, 4 * 24, "movesnapshot 0 2 in"},   // between the last and New...
      {0, 5 * 24 + 20, "movesnapshot 0 3 in"},  // below New...
  };
  for (const Case &k : cases) {
    // Each case starts from the same order; the list has to be refreshed by hand because the
    // snapshots are replaced without a notification.
    object->snaps->assign({{"a"}, {"b"}, {"c"}});
    c.refresh();
    select(k.from);
    log.clear();
    SnapshotListBox &list = c.getListBox();
    // The list box asks for the drag's description when the drag starts;
    // the drag itself comes to the component as its children's mouse.
    juce::SparseSet<int> rows;
    // The end of a juce::Range is exclusive, so this is the single row dragged.
    rows.addRange({k.from, k.from + 1});
    EXPECT_FALSE(c.getModel().getSectionDragSourceDescription(section(c), rows).isEmpty());
    for (int step = 1; step <= 4; ++step) {
      // Four even steps from the middle of the row to the drop point: from row 1 at y 60 to y 48
      // they are 57, 54, 51 and 48. The last one lands exactly where the button is released.
      const int y = rowPoint(k.from, 0).y + (k.dropY - rowPoint(k.from, 0).y) * step / 4;
      c.mouseDrag(event(list, {120, y}));
    }
    EXPECT_EQ(attr("draggedrow"), k.from);
    EXPECT_GE(attr("insertionindex"), 0) << "the indicator follows the drag";
    c.mouseUp(event(list, {120, k.dropY}));
    settle(50);
    EXPECT_EQ(logged("movesnapshot"), std::vector<std::string>{k.expected}) << "from " << k.from << " y " << k.dropY;
    // The release must clear both attributes, or the indicator would stay painted after the drop.
    EXPECT_EQ(attr("draggedrow"), -1);
    EXPECT_EQ(attr("insertionindex"), -1);
    ui::pump(600);
  }
}

TEST_F(SnapshotListTest, RenameInPlace) {
  struct Case {
    const char *how;
    std::string expected;
  };
  // Losing focus accepts the typed name just as return does. Escape does not stay silent: it sends
  // the old name.
  const Case cases[] = {
      {"return", "setsnapshotname 1 renamed in"},
      {"escape", "setsnapshotname 1 two in"},
      {"focus", "setsnapshotname 1 renamed in"},
  };
  SnapshotListViewComponent &c = open({"one", "two"});
  for (const Case &k : cases) {
    object->snaps->assign({{"one"}, {"two"}});
    log.clear();
    select(1);
    // Setting this attribute opens the editor, and the wait after it lets the label be placed in
    // its row.
    object_attr_setlong(listBox(sidebar), gensym("rowtoedit"), 1);
    settle(30);
    SnapshotLabel *label = c.getModel().getLabel();
    ASSERT_NE(label->getParentComponent(), nullptr) << k.how;
    juce::TextEditor *editor = label->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr) << k.how;
    EXPECT_EQ(editor->getText(), "two");
    // The editor sits where the name is painted, at the 54 measured in the painting test.
    EXPECT_EQ(label->getX() - label->getParentComponent()->getX(), 54);
    editor->setText("renamed");
    if (std::string(k.how) == "return")
      editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    else if (std::string(k.how) == "escape")
      editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    else
      label->textEditorFocusLost(*editor);
    settle(30);
    EXPECT_EQ(logged("setsnapshotname"), std::vector<std::string>{k.expected}) << k.how;
    EXPECT_EQ(object_attr_getlong(listBox(sidebar), gensym("rowtoedit")), -1) << k.how;
    // The label is taken out of the row but not destroyed, as it is still read here; the next case
    // opens a rename again.
    EXPECT_EQ(label->getParentComponent(), nullptr) << k.how;
    EXPECT_EQ(c.getModel().renameRow(), -1) << k.how;
  }
}

TEST_F(SnapshotListTest, ListChangeDuringRenameKeepsTheEditor) {
  SnapshotListViewComponent &c = open({"one", "two"});
  select(0);
  object_attr_setlong(listBox(sidebar), gensym("rowtoedit"), 0);
  settle(30);
  SnapshotLabel *label = c.getModel().getLabel();
  juce::TextEditor *editor = label->getCurrentTextEditor();
  ASSERT_NE(editor, nullptr);
  editor->setText("half");
  // Notification and explicit refresh are the two ways a list update can arrive in the middle of a
  // rename.
  object_notify(object, gensym("snapshotlistchanged"), nullptr);
  c.refresh();
  settle(30);
  EXPECT_NE(label->getParentComponent(), nullptr);
  // An assertion that stops the test, because the lines below use the old pointer, which would be
  // invalid had the editor been rebuilt.
  ASSERT_EQ(label->getCurrentTextEditor(), editor) << "the editor survives the refresh";
  EXPECT_EQ(editor->getText(), "half");
  EXPECT_TRUE(logged("setsnapshotname").empty());
  editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  settle(30);
  // One entry in the log shows that the refresh did not commit the half-typed name earlier.
  EXPECT_EQ(logged("setsnapshotname"), std::vector<std::string>{"setsnapshotname 0 half in"});
}

}  // namespace
}  // namespace zel::test::snapshots
