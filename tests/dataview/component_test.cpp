// The table component on its own: notifications, clicks, keys, drags,
// painting and hover, and the cell services, with a client that answers the
// client messages and records what it is sent.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/dataview/dataview_testing.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jdrag.h"

namespace zel::test::dataview {
namespace {

// A client whose rows are C texts; every message it gets is one log line.
struct TableClient {
  // Has to stay first: the table hands out a t_object pointer, which the methods take as a
  // TableClient.
  t_object ob;
  std::vector<std::string> *log;
  long textLength;   // answer of "getcelltextlength"
  long rowType;      // answer of the row component message
  long rowFlags;
  t_object *rowObject[3];
  bool fillCellColour;
};

const char *rowText(void *row) { return row ? static_cast<const char *>(row) : "(null)"; }
const char *name(t_symbol *s) { return s ? s->s_name : "(null)"; }
void say(TableClient *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

t_class *tableClientClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvtableclient", nullptr, nullptr, sizeof(TableClient), nullptr, 0);
    // With atomtype_cant the arguments arrive unchecked, so each lambda's parameter list has to
    // match what the table sends.
    auto add = [&](auto f, const char *n) { class_addmethod(k, zel::asMethod(f), n, atomtype_cant, 0); };
    add(+[](TableClient *x, t_symbol *col, void *row, char *buf, long size) {
      say(x, std::string("getcelltext ") + name(col) + " " + rowText(row));
      std::snprintf(buf, (size_t)size, "%s", rowText(row));
    }, "getcelltext");
    add(+[](TableClient *x, t_symbol *col, void *row, t_atom_long *len) {
      say(x, std::string("getcelltextlength ") + name(col));
      *len = x->textLength;
    }, "getcelltextlength");
    add(+[](TableClient *x, t_symbol *col, void *row) { say(x, std::string("selected ") + name(col) + " " + rowText(row)); },
        "selected");
    add(+[](TableClient *x, void *row) { say(x, std::string("selectedrow ") + rowText(row)); }, "selectedrow");
    add(+[](TableClient *x) { say(x, "clickinscreen"); }, "clickinscreen");
    add(+[](TableClient *x) { say(x, "unselected"); }, "unselected");
    add(+[](TableClient *x, t_symbol *col, void *row) { say(x, std::string("doubleclick ") + name(col) + " " + rowText(row)); },
        "doubleclick");
    add(+[](TableClient *x, t_object *pv) { say(x, std::string("focusgained") + (pv ? " view" : "")); }, "focusgained");
    add(+[](TableClient *x, t_object *pv) { say(x, std::string("focuslost") + (pv ? " view" : "")); }, "focuslost");
    add(+[](TableClient *x, t_symbol *col, void *row, char **t1, char **t2, char *, char *) {
      say(x, std::string("clue ") + rowText(row));
    }, "clue");
    add(+[](TableClient *x, t_symbol *col, void *row, t_atom_long *type, t_atom_long *flags, t_symbol **) {
      say(x, std::string("rowcomponent ") + rowText(row));
      *type = x->rowType;
      *flags = x->rowFlags;
    }, "rowcomp");
    add(+[](TableClient *x, t_symbol *col, void *row) { say(x, std::string("begin ") + rowText(row)); }, "beginmsg");
    add(+[](TableClient *x, t_symbol *col, void *row) { say(x, std::string("end ") + rowText(row)); }, "endmsg");
    // The first letter picks the object: apple gives 'a' - 'a' = 0, banana 1 and cherry 2. The
    // remainder keeps the index inside the array for later letters, so a row "dates" would share
    // object 0 with apple.
    add(+[](TableClient *x, void *row) -> void * {
      const char *t = rowText(row);
      return x->rowObject[(t[0] - 'a') % 3];
    }, "getrowobject");
    // The cell click message is sent directly, with real numbers.
    class_addmethod(k, zel::asMethod(+[](TableClient *x, t_symbol *col, void *row, double px, double py) {
                      say(x, std::string("click ") + name(col) + " " + rowText(row) +
                                 (px >= 0 && py >= 0 ? " at" : " outside"));
                    }),
                    "click", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A client that answers nothing, and one whose "getcellcolor" may leave
// the colour as it found it.
t_class *bareClientClass() {
  static t_class *c = [] {
    // The instances are as large as a TableClient although the class has no methods, because
    // newClient writes the log field into whatever class it is given.
    t_class *k = class_new("dvbareclient", nullptr, nullptr, sizeof(TableClient), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *colourClientClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvcolourclient", nullptr, nullptr, sizeof(TableClient), nullptr, 0);
    // Writes only when the field is set; otherwise the colour stays as the table passed it in,
    // which lets a test see the preset colour.
    class_addmethod(k, zel::asMethod(+[](TableClient *x, t_symbol *, void *, long, t_jrgba *c) {
                      if (x->fillCellColour) jrgba_set(c, 0, 0, 1, 1);
                    }),
                    "getcellcolor", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Drag candidates: "candrag" answers its field.
struct Draggable {
  t_object ob;
  long can;
};
t_class *draggableClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvdraggable", nullptr, nullptr, sizeof(Draggable), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Draggable *x) -> long { return x->can; }), "candrag", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_jdv_section *firstSectionOf(t_object *v) {
  return static_cast<t_jdv_section *>(linklist_getindex(view(v)->sections, 0));
}

const char *const kRows[] = {"apple", "banana", "cherry"};

class Table : public DataViewTest {
 protected:
  void SetUp() override {
    DataViewTest::SetUp();
    tc = newClient(tableClientClass());
    v = newView();
    jdataview_setclient(v, &tc->ob);
    name = jdataview_addcolumn(v, gensym("name"), nullptr);
    jcolumn_setwidth(name, 120);
    // The row handle is the pointer in kRows itself, so calls such as jdataview_selectrow have to
    // pass kRows[i] and not another text with the same letters.
    for (const char *r : kRows) jdataview_addrow(v, (void *)r);
  }
  void TearDown() override {
    // The base teardown comes first, so that the clients outlive what it takes down; a view may
    // still send to its client until then.
    DataViewTest::TearDown();
    for (TableClient *c : clients) freeobject(&c->ob);
  }
  TableClient *newClient(t_class *k) {
    auto *c = static_cast<TableClient *>(object_alloc(k));
    c->log = &tlog;
    clients.push_back(c);
    return c;
  }
  // The component on the desktop, so that the mouse reaches it.
  DataViewComponent *shown() {
    DataViewComponent *c = component(v);
    ui::showOnDesktop(*c, {40, 40, 300, 200});
    return c;
  }
  long said(const std::string &line) const { return std::count(tlog.begin(), tlog.end(), line); }
  // The last argument makes JUCE count from the table's top left corner, header and scrolling
  // included, and not from the row area. The result serves as a position in c, which holds as long
  // as the table starts at the component's origin.
  juce::Point<int> cellCentre(DataViewComponent *c, int listRow, int columnId) {
    return c->getTable()->getCellPosition(columnId, listRow, true).getCentre();
  }

  TableClient *tc = nullptr;
  t_object *v = nullptr;
  t_jcolumn *name = nullptr;
  std::vector<std::string> tlog;
  std::vector<TableClient *> clients;
};

TEST_F(Table, SettingUpAndTheNotificationsThatChangeTheTable) {
  jdataview_setheight(v, 0);  // the model keeps doubles; the table whole pixels
  view(v)->rowheight = 18.7;
  DataViewComponent *c = component(v);
  // 18.7 has to become 18: the fraction is cut, not rounded to 19. The field is written directly,
  // before the component is made, so the component finds it there when it is set up.
  EXPECT_EQ(c->getTable()->getRowHeight(), 18);
  EXPECT_EQ(c->getTable()->getHeaderHeight(), 22);
  jdataview_setcolumnheaderheight(v, 30);
  EXPECT_EQ(c->getTable()->getHeaderHeight(), 30);

  auto &header = c->getTable()->getHeader();
  EXPECT_EQ(header.getNumColumns(false), 1);
  c->handleNotification(v, gensym("columnadded"), name);
  EXPECT_EQ(header.getNumColumns(false), 1) << "shown already";
  t_jcolumn *hidden = jdataview_addcolumn_hidden(v, gensym("hidden"), nullptr);
  EXPECT_EQ(header.getNumColumns(false), 2);
  EXPECT_FALSE(header.isColumnVisible(hidden->id));

  tlog.clear();
  console.take();
  c->handleNotification(v, gensym("cancopychanged"), nullptr);
  c->handleNotification(v, gensym("canpastechanged"), nullptr);
  EXPECT_TRUE(console.lines().empty());
  c->handleNotification(v, gensym("nosuchnote"), nullptr);
  const auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "DataViewComponent::handleNotification: unknown notification [nosuchnote]");
  EXPECT_EQ(logged("notify nosuchnote"), 1) << "passed on all the same";

  // A changed cell that has no component changes nothing and goes no further.
  t_celldesc d{1, name->id, firstSectionOf(v), 0};
  c->handleNotification(v, gensym("1cellchanged"), &d);
  EXPECT_EQ(logged("notify 1cellchanged"), 0);
}

// Every notification the table takes without an argument reaches its
// handler (none is reported unknown) and goes on to the view's listeners.
TEST_F(Table, TheNotificationsWithoutAnArgumentAreAllKnown) {
  DataViewComponent *c = component(v);
  const char *const names[] = {"update",         "insetchanged",     "numrowschanged",  "rowchanged",
                               "cellschanged",   "rowcolorchanged",  "rowheightchanged", "fontnamechanged",
                               "fontsizechanged", "canselectchanged", "resort",          "init",
                               "keyfocuschanged", "borderchanged",    "showallcolumns",  "usecharheight",
                               "columnheaderheightchanged", "cancopychanged", "canpastechanged", "editcell"};
  for (const char *n : names) {
    SCOPED_TRACE(n);
    console.take();
    const std::string passed = std::string("notify ") + n;
    // The log keeps growing over the loop and may already hold this notification, so the test
    // compares with the count before it instead of with 1.
    const long before = logged(passed);
    c->handleNotification(v, gensym(n), nullptr);
    EXPECT_TRUE(console.lines().empty());
    EXPECT_EQ(logged(passed), before + 1);
  }
}

// The flags are those of JUCE's TableHeaderComponent: 1 visible, 2 resizable, 4 draggable, 8 on
// the column menu, 16 sortable, 32 sorted forwards. Resizable comes from the width limits alone:
// 10 and 200 differ and set it, 100 and 100 do not. initiallysorted counts only together with
// sortable, as the last case shows.
TEST_F(Table, HeaderFlagsFollowTheColumn) {
  DataViewComponent *c = component(v);
  struct {
    const char *what;
    void (*set)(t_jcolumn *);
    int flags;
  } cases[] = {
      {"plain", [](t_jcolumn *) {}, 1},
      {"hidden", [](t_jcolumn *k) { k->hidden = 1; }, 0},
      {"resizable", [](t_jcolumn *k) { k->minwidth = 10, k->maxwidth = 200; }, 1 | 2},
      {"draggable", [](t_jcolumn *k) { k->draggable = 1; }, 1 | 4},
      {"hideable", [](t_jcolumn *k) { k->hideable = 1; }, 1 | 8},
      {"sortable", [](t_jcolumn *k) { k->sortable = 1; }, 1 | 16},
      {"sorted", [](t_jcolumn *k) { k->sortable = 1, k->initiallysorted = 1; }, 1 | 16 | 32},
      {"sorted only", [](t_jcolumn *k) { k->initiallysorted = 1; }, 1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // The probe is a zeroed column on the stack that belongs to no table, so a case sets just the
    // fields it is about. Equal limits keep the resizable flag off by default.
    t_jcolumn probe{};
    probe.minwidth = probe.maxwidth = 100;
    k.set(&probe);
    EXPECT_EQ(c->determineColumnFlags(&probe), k.flags);
  }
}

TEST_F(Table, AHeaderClickSortsAndAHiddenColumnIsToldToEveryComponent) {
  jcolumn_setsortable(name, 1);
  DataViewComponent *c = shown();
  DataViewComponent *other = component(v);
  auto &header = c->getTable()->getHeader();
  const int x = header.getColumnPosition(0).getCentreX();
  ui::click(*c, {x, 10});
  ui::pump(50);
  drain();
  EXPECT_EQ(header.getSortColumnId(), name->id);
  EXPECT_GE(said("getcelltext name apple"), 1) << "sorting by text asks the client";
  // The table refreshed: its rows now in sorted order (already sorted).
  other->forgetHeard();
  header.setColumnVisible(name->id, false);
  ui::pump(50);  // the header tells its listeners on its own update
  EXPECT_EQ(jcolumn_getvisible(name), 0);
  EXPECT_EQ(count(other, "visibilitychanged"), 1);
}

TEST_F(Table, ClicksReachTheClient) {
  name->cellclickmsg = gensym("click");  // the chooser's way: no setter
  DataViewComponent *c = shown();
  tlog.clear();
  ui::click(*c, cellCentre(c, 1, name->id));
  ui::pump(20);
  // Whether and when the window gains focus depends on the desktop, so that line is taken out
  // before the order is checked. Only the first three lines are compared, as others may follow
  // them.
  tlog.erase(std::remove(tlog.begin(), tlog.end(), "focusgained view"), tlog.end());
  ASSERT_GE(tlog.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(tlog.begin(), tlog.begin() + 3),
            (std::vector<std::string>{"selectedrow banana", "selected name banana", "click name banana at"}));
  tlog.clear();
  ui::click(*c, cellCentre(c, 1, name->id));
  ui::click(*c, cellCentre(c, 1, name->id));
  ui::pump(20);
  EXPECT_GE(said("doubleclick name banana"), 1);
  tlog.clear();
  // With a height of 200 and three rows under the header, y 190 hits the empty part of the table.
  // The click there takes the selection away, and the client is told once.
  ui::click(*c, {100, 190});  // below the rows
  ui::pump(20);
  EXPECT_EQ(c->getNumSelectedRows(), 0);
  EXPECT_EQ(said("unselected"), 1);
}

TEST_F(Table, TypeAheadGrowsWithinASecondAndStartsAgainAfter) {
  jdataview_setsearchcolumn(v, name);
  DataViewComponent *c = component(v);
  t_jdv_section *s = firstSectionOf(v);
  const auto key = [&](char ch) { return c->otherKeyPressedInSection(juce::KeyPress(ch, 0, ch), s, 0); };
  EXPECT_FALSE(key('b'));
  EXPECT_FALSE(key('a'));
  // banana proves that the keys were joined: had the second one started afresh, "a" would have
  // selected apple. The returned array is the caller's to free.
  void **sel = jdataview_getselectedrows(v);
  ASSERT_NE(sel, nullptr);
  EXPECT_STREQ(rowText(sel[0]), "banana") << "\"ba\"";
  sysmem_freeptr(sel);
  // A real wait, just over the one second limit. Without the fresh start the search text would be
  // "bac", which no row begins with.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_FALSE(key('c'));
  sel = jdataview_getselectedrows(v);
  ASSERT_NE(sel, nullptr);
  EXPECT_STREQ(rowText(sel[0]), "cherry") << "\"c\" alone after the pause";
  sysmem_freeptr(sel);
  EXPECT_TRUE(c->otherKeyPressedInSection(juce::KeyPress(juce::KeyPress::tabKey), s, 0));
  EXPECT_TRUE(c->otherKeyPressedInSection(juce::KeyPress(juce::KeyPress::spaceKey), s, 0));
  EXPECT_FALSE(c->otherKeyPressedInSection(juce::KeyPress(juce::KeyPress::spaceKey), nullptr, 0));
}

TEST_F(Table, FocusIsToldOnlyForAKeyFocusableView) {
  for (int focusable : {1, 0}) {
    SCOPED_TRACE(focusable);
    jdataview_setkeyfocusable(v, focusable);
    DataViewComponent *c = shown();
    tlog.clear();
    c->getTable()->grabKeyboardFocus();
    ui::pumpUntil([&] { return c->hasKeyboardFocus(true); }, 1000);
    // Without a window system that grants focus nothing can be checked; the skip ends the whole
    // test, the second pass included.
    if (!c->hasKeyboardFocus(true)) GTEST_SKIP() << "the window got no focus";
    juce::Component::unfocusAllComponents();
    ui::pump(20);
    // The window's own activation may move the focus once more.
    EXPECT_EQ(said("focusgained view") > 0, focusable == 1);
    EXPECT_EQ(said("focuslost view") > 0, focusable == 1);
    c->removeFromDesktop();
  }
}

TEST_F(Table, ADragCarriesTheRowsWhoseObjectsMayBeDragged) {
  Draggable *objs[3];
  for (int i = 0; i < 3; ++i) {
    objs[i] = static_cast<Draggable *>(object_alloc(draggableClass()));
    // Only banana's object refuses, so the expected list has a gap in the middle: objects 0 and 2,
    // in row order.
    objs[i]->can = i != 1;
    tc->rowObject[i] = &objs[i]->ob;
  }
  DataViewComponent *c = component(v);
  juce::SparseSet<int> rows;
  rows.addRange({0, 3});
  EXPECT_TRUE(c->dragRowObjects(rows).empty()) << "dragging is off";
  jdataview_setdragenabled(v, 1);
  EXPECT_EQ(c->dragRowObjects(rows), (std::vector<t_object *>{&objs[0]->ob, &objs[2]->ob}));
  // The shared drag object, emptied for the drag and given each row object.
  _jdrag *shared = jdrag_new();
  Draggable *left = objs[1];
  // The leftover is banana's object, which this drag must not carry. If the shared drag were not
  // emptied first, the count below would be 3.
  jdrag_addsource(shared, &left->ob, 0);  // left from an earlier drag
  EXPECT_EQ(c->getDragSourceDescription(rows).toString(), juce::String(jdrag_tostring(shared)));
  ASSERT_EQ(jdrag_itemcount(shared), 2);
  EXPECT_EQ(jdrag_getobject(shared, 0), &objs[0]->ob);
  EXPECT_EQ(jdrag_getobject(shared, 1), &objs[2]->ob);
  jdataview_setdragenabled(v, 0);
  EXPECT_TRUE(c->getDragSourceDescription(rows).toString().isEmpty()) << "dragging off again";
  jdrag_new();
  EXPECT_EQ(c->getDragReference(), c->getPatcherView());
  for (Draggable *o : objs) freeobject(&o->ob);
}

TEST_F(Table, TheClickScreenCatchesClicksOverTheTableForItsTarget) {
  DataViewComponent *c = shown();
  c->addClickScreen(&tc->ob);
  DataViewClickScreenComponent *first = c->getClickScreen();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getBounds(), c->getLocalBounds());
  EXPECT_TRUE(c->isAlwaysOnTop());
  c->addClickScreen(&tc->ob);  // replaces the first
  int screens = 0;
  // Counted among the children, since getClickScreen alone would not reveal a first screen left
  // behind.
  for (juce::Component *child : c->getChildren()) screens += dynamic_cast<DataViewClickScreenComponent *>(child) != nullptr;
  EXPECT_EQ(screens, 1);
  tlog.clear();
  ui::click(*c, cellCentre(c, 1, name->id));
  ui::pump(20);
  EXPECT_EQ(said("clickinscreen"), 1);
  EXPECT_EQ(c->getNumSelectedRows(), 0) << "the table under it got nothing";
}

TEST_F(Table, TheComponentFollowsTheContainerUnlessTheBoxKeepsTheSize) {
  jdataview_setautosizeright(v, 1);
  jdataview_setautosizebottom(v, 1);
  juce::Component canvas;
  canvas.setSize(400, 300);
  DataViewComponent *c = component(v);
  c->setSize(100, 100);
  canvas.addAndMakeVisible(*c);
  canvas.setSize(500, 350);
  // The listener call is made by hand, with moved false and resized true. The canvas grew by 100
  // and 50, so a component that followed it would now be 200 wide.
  c->componentMovedOrResized(canvas, false, true);
  EXPECT_EQ(c->getWidth(), 100) << "no canvas known to the component: it stays";
  // canvas is a local that does not own c, so c is taken out before canvas goes.
  canvas.removeChildComponent(c);
}

//==============================================================================
// Painting, in the component's own snapshot.
class Painting : public Table {
 protected:
  // Takes a fresh snapshot on each call, so changes made between two calls show. dy counts pixels
  // from the top of the row; left out, it means the middle. listRow may lie past the last row, as
  // the position is computed and not asked of the table.
  juce::Colour at(DataViewComponent *c, int x, int listRow, int dy = -1) {
    const int rh = c->getTable()->getRowHeight();
    const juce::Image shot = ui::snapshot(*c);
    return shot.getPixelAt(x, c->getTable()->getHeaderHeight() + listRow * rh + (dy < 0 ? rh / 2 : dy));
  }
  static juce::Colour col(const t_jrgba &c) {
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
  }
};

TEST_F(Painting, RowsAlternateFromRowcolor2AndGoOnBelowTheLastRow) {
  DataViewComponent *c = component(v);
  const t_jdataview *x = view(v);
  // x 250 is right of the 120 wide column, so the pixel has the row's colour with no cell or text
  // over it. Three rows exist; 3 and 4 lie below them and carry on the pattern.
  EXPECT_EQ(at(c, 250, 0).getARGB(), col(x->rowcolor2).getARGB());
  EXPECT_EQ(at(c, 250, 1).getARGB(), col(x->rowcolor1).getARGB());
  EXPECT_EQ(at(c, 250, 2).getARGB(), col(x->rowcolor2).getARGB());
  EXPECT_EQ(at(c, 250, 3).getARGB(), col(x->rowcolor1).getARGB()) << "below the rows";
  EXPECT_EQ(at(c, 250, 4).getARGB(), col(x->rowcolor2).getARGB());
}

TEST_F(Painting, SelectedRowsInTheSelectColourUnlessItIsCustom) {
  DataViewComponent *c = component(v);
  const t_jdataview *x = view(v);
  jdataview_selectrow(v, (void *)kRows[1], 1);
  const juce::Colour sel = at(c, 250, 1);
  EXPECT_NEAR(sel.getFloatAlpha(), col(x->selectcolor).getFloatAlpha() / 2, 0.02) << "no focus: half alpha";
  // Row 1 stays selected, yet with the custom flag it shows its plain rowcolor1: the table no
  // longer marks it.
  jdataview_setcustomselectcolor(v, 1);
  EXPECT_EQ(at(c, 250, 1).getARGB(), col(x->rowcolor1).getARGB());
}

TEST_F(Painting, RowInsetsLeaveWhiteLinesExceptOnASelectedRow) {
  jdataview_setheight(v, 20);
  jdataview_setrowinset(v, 2, 3);
  DataViewComponent *c = component(v);
  const t_jdataview *x = view(v);
  EXPECT_EQ(at(c, 250, 0, 0), juce::Colours::white);
  EXPECT_EQ(at(c, 250, 0, 1).getARGB(), 0u) << "inset, not filled";
  EXPECT_EQ(at(c, 250, 0, 2).getARGB(), col(x->rowcolor2).getARGB());
  EXPECT_EQ(at(c, 250, 0, 16).getARGB(), col(x->rowcolor2).getARGB());
  EXPECT_EQ(at(c, 250, 0, 17).getARGB(), 0u);
  EXPECT_EQ(at(c, 250, 0, 19), juce::Colours::white);
  jdataview_selectrow(v, (void *)kRows[0], 1);
  EXPECT_EQ(at(c, 250, 0, 0).getARGB(), 0u) << "selected: no lines";
  EXPECT_NE(at(c, 250, 0, 2).getARGB(), 0u);
}

TEST_F(Painting, ClientsThatAnswerNoColourGetTheModelColours) {
  for (t_class *k : {bareClientClass(), colourClientClass()}) {
    SCOPED_TRACE(k == bareClientClass() ? "bare" : "colour");
    TableClient *other = newClient(k);
    jdataview_setclient(v, &other->ob);
    DataViewComponent *c = component(v);
    // x 60 is inside the 120 wide column, so this is the cell's own colour. Neither client answers
    // for a text, so nothing is drawn over it.
    EXPECT_EQ(at(c, 60, 0).getARGB(), col(view(v)->rowcolor2).getARGB()) << "an empty cell, its colour preset";
    EXPECT_EQ(at(c, 60, 1).getARGB(), col(view(v)->rowcolor1).getARGB());
    other->fillCellColour = true;
    if (k == colourClientClass()) {
      EXPECT_EQ(at(c, 60, 1), juce::Colours::blue);
    }
  }
}

// One component across client changes: what a client answers is its own,
// never the answer of the client before.
TEST_F(Painting, AChangedClientIsAskedAfresh) {
  TableClient *colour = newClient(colourClientClass());
  TableClient *bare = newClient(bareClientClass());
  colour->fillCellColour = true;
  // The order bare, colour, bare matters: the first change shows that a new answer is picked up,
  // the second that the old one is not kept. The component is the same throughout.
  jdataview_setclient(v, &bare->ob);
  DataViewComponent *c = component(v);
  EXPECT_EQ(at(c, 60, 1).getARGB(), col(view(v)->rowcolor1).getARGB()) << "the bare client paints no cell colour";
  jdataview_setclient(v, &colour->ob);
  EXPECT_EQ(at(c, 60, 1), juce::Colours::blue) << "the colour client does";
  jdataview_setclient(v, &bare->ob);
  EXPECT_EQ(at(c, 60, 1).getARGB(), col(view(v)->rowcolor1).getARGB());
}

TEST_F(Painting, AnAutoSizedColumnIsItsWidestTextPlusEight) {
  DataViewComponent *c = component(v);
  t_jcolumn *empty = jdataview_addcolumn(v, gensym("e"), nullptr);
  jcolumn_setautosize(empty, 1);
  t_jdv_section *none = jdataview_newsection(v, "none", nullptr, nullptr, 1, 1);
  // The section has no rows, so the caption "e" is all there is to measure; it is narrower than
  // 32, which is the least width, and 8 are added: 40.
  EXPECT_EQ(c->getColumnAutoSizeWidthForSection(none, empty->id), 32 + 8) << "a short caption counts 32";
  jcolumn_setautosize(name, 1);
  const float banana = c->getCellFont().getStringWidthFloat("banana");
  const int plain = c->getColumnAutoSizeWidthForSection(firstSectionOf(v), name->id);
  // The larger of 32 and the text is rounded up before the 8 is added. A text of 41.3 would give
  // 42 + 8 = 50. The menu cell below adds 20 to the text before that: 61.3 becomes 62 + 8 = 70.
  EXPECT_EQ(plain, (int)std::ceil(std::max(32.0f, banana)) + 8);
  jcolumn_setrowcomponentmsg(name, gensym("rowcomp"));
  tc->rowType = 5;
  EXPECT_EQ(c->getColumnAutoSizeWidthForSection(firstSectionOf(v), name->id),
            (int)std::ceil(std::max(32.0f, banana + 20)) + 8)
      << "a menu cell";
  tc->rowType = 0;
}

TEST_F(Painting, TheClueIsAskedOncePerCellEntered) {
  jcolumn_setcellcluemsg(name, gensym("clue"));
  DataViewComponent *c = shown();
  tlog.clear();
  const auto p = cellCentre(c, 0, name->id);
  ui::mouseMove(*c, p);
  ui::mouseMove(*c, p + juce::Point<int>(5, 1));
  ui::pump(20);
  EXPECT_EQ(said("clue apple"), 1);
  ui::mouseMove(*c, cellCentre(c, 1, name->id));
  ui::pump(20);
  EXPECT_EQ(said("clue banana"), 1);
}

//==============================================================================
TEST_F(Table, CellServices) {
  jcolumn_setvaluemsg(name, gensym("value"), gensym("beginmsg"), gensym("endmsg"));
  DataViewComponent *c = component(v);
  t_jdv_section *s = firstSectionOf(v);
  view(v)->inchange = 0;
  c->notifyBeginChange(s, 0, name->id);
  EXPECT_EQ(view(v)->inchange, 1);
  EXPECT_EQ(said("begin apple"), 1);
  c->notifyEndChange(s, 0, name->id);
  EXPECT_EQ(view(v)->inchange, 0);
  EXPECT_EQ(said("end apple"), 1);

  t_jcolumn *bare = jdataview_addcolumn(v, gensym("bare"), nullptr);
  c->notifyBeginChange(s, 0, bare->id);
  EXPECT_EQ(view(v)->inchange, 1) << "set without a begin message";
  // From here the component takes the view as going: the end of a change sends nothing and leaves
  // inchange at 1, so the test puts it back to 0 itself.
  c->handleNotification(v, gensym("wantfree"), nullptr);
  tlog.clear();
  c->notifyEndChange(s, 0, name->id);
  EXPECT_TRUE(tlog.empty());
  EXPECT_EQ(view(v)->inchange, 1) << "left set once freeing";
  view(v)->inchange = 0;

  // Starts at 9 so that the 0 must have been written by the call. A client's answer of 0 is valid
  // and differs from the -1 for a row that does not exist.
  t_atom_long length = 9;
  tc->textLength = 0;
  EXPECT_EQ(c->getSectionCellTextLength(s, 0, name->id, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(c->getSectionCellTextLength(s, 99, name->id, &length), -1) << "no such row";

  // A type 0 answer leaves the cell painted.
  jcolumn_setrowcomponentmsg(name, gensym("rowcomp"));
  tc->rowType = 0;
  // JUCE hands over the existing component with this call and expects the callee to delete it or
  // give it back. The bare component passed in thus belongs to the callee, and the test keeps no
  // pointer to it.
  EXPECT_EQ(c->refreshComponentForCell(0, name->id, false, new juce::Component), nullptr);
}

TEST_F(Table, AFreedDataViewLeavesItsComponentsPaintingNothing) {
  // Two components, since the view must tell each of them, and not just one, when it goes.
  DataViewComponent *one = component(v);
  DataViewComponent *two = component(v);
  freeView(v);
  // Cleared so that nothing uses the freed view through this pointer again.
  v = nullptr;
  EXPECT_EQ(one->getDataView(), nullptr);
  EXPECT_EQ(two->getDataView(), nullptr);
  tlog.clear();
  const juce::Image shot = ui::snapshot(*one);
  // The pixel has alpha 0, so not even a row background was painted, and the empty log shows that
  // the old client was not asked.
  EXPECT_EQ(shot.getPixelAt(250, 40).getARGB(), 0u);
  EXPECT_TRUE(tlog.empty()) << "nothing sent";
  EXPECT_EQ(one->getSelection(), nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
