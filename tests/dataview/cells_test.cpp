// The interactive cells of a data view's table: which types make which
// cells, the check box and slider, the text cell with its side buttons,
// units, value menus and number dragging, and the tree items, each driven
// through its JUCE controls with a client that records what it is sent.
#include <algorithm>
#include <cstring>
#include <functional>

#include "dataview/cellmenu.h"
#include "dataview/ColorCustomComponent.h"
#include "dataview/DataViewCells.h"
#include "dataview/MenuCustomComponent.h"
#include "dataview/LabelCustomComponent.h"
#include "dataview/cellmenu_testing.h"
#include "uikit/ModalEditorWindow.h"
#include "uikit/filedialogs_testing.h"
#include "uikit/fileutils_internal.h"
#include "tests/dataview/dataview_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/attribute.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/path.h"
#include "zel/zelstring.h"

namespace zel::test::dataview {
namespace {

// One row: its text and its value atoms.
struct CellRow {
  // Shown by "getcelltext" and kept apart from the value atoms: a test that needs both sets both.
  // Among the client's handlers only "value" changes it, and only for a single symbol.
  std::string text;
  std::vector<t_atom> value;
};

// The struct is registered by its size and without a constructor function, so it holds plain
// numbers and pointers; the log and the file types live in the test. ob comes first because &x->ob
// is handed out as the object and the handlers get the same address back as a CellClient.
struct CellClient {
  t_object ob;
  std::vector<std::string> *log;
  long type, flags;          // answer of the row component message
  long fixedLength;          // "getcelltextlength" answers textLength, else the text's own
  long textLength;
  long keepOld;              // the value message stores nothing
  long editable;             // answer of "getcelleditable"
  long modal;                // the "modal" attribute
  long modalSeen;            // "modal" while the modal editor ran
  std::vector<t_fourcc> *fileTypes;
  std::function<void()> *whileDialog;
};

// Turns atoms into one log text, joined by single spaces. The prefixes keep apart what would read
// alike: two numbers 20 and 30 give "20 30", one symbol with a space gives "symbol:20 30" and a
// string object "string:20 30". No atoms give an empty text.
std::string atomsText(long n, const t_atom *a) {
  std::string out;
  for (long i = 0; i < n; ++i) {
    if (i) out += " ";
    if (atom_gettype(&a[i]) == atomtype_obj) {
      auto *s = reinterpret_cast<t_string *>(atom_getobj(&a[i]));
      out += std::string("string:") + string_getptr(s);
      object_free(s);
    } else if (atom_gettype(&a[i]) == atomtype_sym && std::strchr(atom_getsym(&a[i])->s_name, ' ')) {
      out += std::string("symbol:") + atom_getsym(&a[i])->s_name;
    } else {
      out += atom_string(&a[i]);
    }
  }
  return out;
}

// The row pointer a handler gets is the CellRow address that addRows gave to the view.
CellRow *asRow(void *r) { return static_cast<CellRow *>(r); }
void say(CellClient *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

// Handlers shared by both client classes. The names "value", "beginmsg", "endmsg" and "rowcomp"
// must match those that Cells::SetUp gives the column, or the cell's messages find no method here.
void addCommon(t_class *k) {
  // The plus sign before a lambda makes it a plain function pointer, so a handler can't capture
  // anything and finds its state through x. The methods are registered as atomtype_cant, without
  // typed arguments, so a signature has to fit the caller's arguments exactly.
  auto add = [&](auto f, const char *n) { class_addmethod(k, zel::asMethod(f), n, atomtype_cant, 0); };
  add(+[](CellClient *x, t_symbol *, void *row, char *buf, long size) {
    say(x, "getcelltext " + std::to_string(size));
    // snprintf cuts to the buffer and leaves room for the end mark: size 4 turns "row0" into
    // "row".
    std::snprintf(buf, (size_t)size, "%s", asRow(row)->text.c_str());
  }, "getcelltext");
  add(+[](CellClient *, t_symbol *, void *row, t_atom_long *count, t_atom *a) {
    const auto &v = asRow(row)->value;
    // count comes in as the room in a and goes out as the number written, so a row with more atoms
    // than fit is cut.
    const t_atom_long n = std::min<t_atom_long>(*count, (t_atom_long)v.size());
    std::copy(v.begin(), v.begin() + n, a);
    *count = n;
  }, "getcellvalue");
  add(+[](CellClient *x, t_symbol *, void *row, long n, t_atom *a) {
    say(x, "value " + atomsText(n, a));
    // keepOld plays a client that refuses the new value: the message is logged but the row stays
    // as it was, and the cell has to show the old value at the next update.
    if (!x->keepOld) {
      asRow(row)->value.assign(a, a + n);
      // A single symbol also becomes the row's text, as a chosen file does; numbers and several
      // atoms leave the text alone.
      if (n == 1 && atom_gettype(a) == atomtype_sym) asRow(row)->text = atom_getsym(a)->s_name;
    }
  }, "value");
  add(+[](CellClient *x, t_symbol *, void *) { say(x, "begin"); }, "beginmsg");
  add(+[](CellClient *x, t_symbol *, void *) { say(x, "end"); }, "endmsg");
  add(+[](CellClient *x, t_symbol *, void *, t_atom_long *type, t_atom_long *flags, t_symbol **) {
    *type = x->type;
    *flags = x->flags;
  }, "rowcomp");
  add(+[](CellClient *x, t_symbol *, void *row) { say(x, "selected " + asRow(row)->text); }, "selected");
  add(+[](CellClient *x, t_symbol *, void *) { say(x, "contextualclick"); }, "contextualclick");
  // The unit list is allocated here and passed out by pointer, while the menu handler below writes
  // into an array that the caller supplies.
  add(+[](CellClient *, t_symbol *, void *, t_atom_long *count, t_atom **units) {
    *count = 2;
    *units = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    atom_setsym(&(*units)[0], gensym("ms"));
    atom_setsym(&(*units)[1], gensym("s"));
  }, "getcellunitsyms");
  add(+[](CellClient *, t_symbol *, void *, t_atom_long *count, t_atom *items, char *, t_atom_long *ticked) {
    *count = 3;
    // Three items with none marked as current (-1); the menu test then expects the tick on the
    // cell's own "Other..." entry.
    atom_setsym(items, gensym("low"));
    atom_setsym(items + 1, gensym("mid"));
    atom_setsym(items + 2, gensym("high"));
    *ticked = -1;
  }, "getcellmenu");
  add(+[](CellClient *x, t_symbol *, void *, t_atom_long *count, t_fourcc **types, t_atom_long *freeIt) {
    if (!x->fileTypes) return;
    *count = (t_atom_long)x->fileTypes->size();
    *types = static_cast<t_fourcc *>(sysmem_newptr((long)(x->fileTypes->size() * sizeof(t_fourcc))));
    std::copy(x->fileTypes->begin(), x->fileTypes->end(), *types);
    *freeIt = 1;
  }, "getcellfiletypes");
  add(+[](CellClient *, t_symbol *, void *, char *text) { std::strcpy(text, "Describe it"); }, "getcelldescription");
  // Exposing the field as an attribute lets "modal" be set by name, while the test reads the same
  // memory through cc->modal.
  class_addattr(k, attr_offset_new("modal", gensym("long"), 0, nullptr, nullptr, offsetof(CellClient, modal)));
}

// The plain client, one with "getcelltextlength" and "getcelleditable" too.
t_class *cellClientClass(bool full) {
  // Both classes are made once and kept for the whole run. c refers to the static of the wanted
  // variant, so assigning to it fills the cache and the next call returns early.
  static t_class *plain = nullptr, *withLength = nullptr;
  t_class *&c = full ? withLength : plain;
  if (c) return c;
  c = class_new(full ? "dvcellclientfull" : "dvcellclient", nullptr, nullptr, sizeof(CellClient), nullptr, 0);
  addCommon(c);
  if (full) {
    // With fixedLength the answer is textLength, even if that is 0 or negative; otherwise it is
    // the text's real length.
    class_addmethod(c, zel::asMethod(+[](CellClient *x, t_symbol *, void *row, t_atom_long *len) {
                      say(x, "getcelltextlength");
                      *len = x->fixedLength ? x->textLength : (t_atom_long)asRow(row)->text.size();
                    }),
                    "getcelltextlength", atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(+[](CellClient *x, t_symbol *, void *) -> void * {
                      return reinterpret_cast<void *>(x->editable);
                    }),
                    "getcelleditable", atomtype_cant, 0);
    // Only the full class has a default value; the slider test relies on the plain one lacking
    // this method.
    class_addmethod(c, zel::asMethod(+[](CellClient *, t_symbol *, void *, t_atom_long *count, t_atom *a) {
                      *count = 1;
                      atom_setfloat(a, 0.25);
                    }),
                    "getcelldefaultvalue", atomtype_cant, 0);
  }
  class_register(gensym("nobox"), c);
  return c;
}

// Dialogs that answer as a person would, and may act while they show.
class AnsweringDialogs {
 public:
  // current is set before the panels are installed, and the destructor goes the other way round,
  // so an installed panel doesn't run without its object.
  AnsweringDialogs() {
    current = this;
    zel::uikit::filedialogs::setPanels(&kPanels);
  }
  ~AnsweringDialogs() {
    zel::uikit::filedialogs::setPanels(nullptr);
    current = nullptr;
  }
  // Empty means cancelled: open and folder then return 1. For the folder panel any other text will
  // do, since it reports only path.
  std::string chosen;
  short path = 0;
  int opened = 0, folders = 0;
  // Runs inside the open call, before the answer is read, so it can change the view while the cell
  // waits for its dialog.
  std::function<void()> during;

 private:
  // The panels are static functions and reach the object through this pointer, so only one
  // AnsweringDialogs may exist at a time.
  static inline AnsweringDialogs *current = nullptr;
  static short open(char *name, short *p, t_filetypelist_entry *, const t_filetypelist *, short, void *, const char *) {
    AnsweringDialogs *d = current;
    ++d->opened;
    if (d->during) d->during();
    if (d->chosen.empty()) return 1;
    std::snprintf(name, MAX_PATH_CHARS, "%s", d->chosen.c_str());
    *p = d->path;
    return 0;
  }
  static short folder(short *p, short) {
    ++current->folders;
    *p = current->path;
    return current->chosen.empty() ? 1 : 0;
  }
  static short save(char *, short *, t_filetypelist_entry *, const t_filetypelist *, short, const char *, const char *,
                    short) {
    return 1;
  }
  static constexpr zel::uikit::filedialogs::Panels kPanels{open, folder, save};
};

// A view with one column, a full client and three rows that are made but not yet added. A test
// first sets row texts, values and other answers and then calls shownWith, because a cell's kind
// and flags are settled when the cell is made.
class Cells : public DataViewTest {
 protected:
  void SetUp() override {
    DataViewTest::SetUp();
    cc = newClient(true);
    v = newView();
    jdataview_setclient(v, &cc->ob);
    col = jdataview_addcolumn(v, gensym("cell"), nullptr);
    jcolumn_setwidth(col, 160);
    jcolumn_setvaluemsg(col, gensym("value"), gensym("beginmsg"), gensym("endmsg"));
    jcolumn_setrowcomponentmsg(col, gensym("rowcomp"));
    for (int i = 0; i < 3; ++i) {
      // A row sits behind its own pointer because the view keeps the address as the row reference;
      // growing the vector or swapping two entries must not move a CellRow.
      cellRows.push_back(std::make_unique<CellRow>());
      cellRows.back()->text = "row" + std::to_string(i);
    }
  }
  void TearDown() override {
    // The hook goes first, since tests install lambdas that refer to their own locals, which are
    // gone by now. The clients go last, after the base class has taken down what may still refer
    // to them.
    zel::dataview::setCellMenuHook(nullptr);
    DataViewTest::TearDown();
    for (CellClient *c : clients) freeobject(&c->ob);
  }
  CellClient *newClient(bool full) {
    auto *c = static_cast<CellClient *>(object_alloc(cellClientClass(full)));
    c->log = &clog;
    c->editable = 1;
    clients.push_back(c);
    return c;
  }
  void addRows() {
    for (auto &r : cellRows) jdataview_addrow(v, r.get());
  }
  // The table shown with the cell kind, and the cell of row i.
  DataViewComponent *shownWith(long type, long flags) {
    // The client's answers are set before the rows are added, so that the first cells made have
    // this kind and these flags.
    cc->type = type;
    cc->flags = flags;
    addRows();
    DataViewComponent *c = component(v);
    ui::showOnDesktop(*c, {40, 40, 300, 200});
    c->getTable()->updateContent();
    ui::pump(30);
    return c;
  }
  // Null when the table has no cell component there or one of another kind, so a null check also
  // checks the type.
  template <typename T>
  T *cellOf(DataViewComponent *c, int i) {
    return dynamic_cast<T *>(c->getSectionCellComponent(section(), col->id, i));
  }
  t_jdv_section *section() { return static_cast<t_jdv_section *>(linklist_getindex(view(v)->sections, 0)); }
  long said(const std::string &line) const { return std::count(clog.begin(), clog.end(), line); }
  // Picks the log lines that start with one of the prefixes, in log order, so a test can check the
  // sequence of notices. A trailing space matters: "getcelltext " leaves out "getcelltextlength".
  std::vector<std::string> saidOf(std::initializer_list<const char *> prefixes) const {
    std::vector<std::string> out;
    for (const auto &l : clog)
      for (const char *p : prefixes)
        if (l.rfind(p, 0) == 0) out.push_back(l);
    return out;
  }
  static void setValue(CellRow *r, std::initializer_list<double> numbers, const char *unit = nullptr) {
    r->value.clear();
    for (double d : numbers) {
      t_atom a;
      // Whole numbers become long atoms and the rest floats: 10 is stored as a long, 1.25 as a
      // float. A unit follows as the last atom, a symbol.
      if (d == (long)d) atom_setlong(&a, (long)d);
      else atom_setfloat(&a, d);
      r->value.push_back(a);
    }
    if (unit) {
      t_atom a;
      atom_setsym(&a, gensym(unit));
      r->value.push_back(a);
    }
  }

  CellClient *cc = nullptr;
  t_object *v = nullptr;
  t_jcolumn *col = nullptr;
  std::vector<std::unique_ptr<CellRow>> cellRows;
  std::vector<std::string> clog;
  std::vector<CellClient *> clients;
};

//==============================================================================
TEST_F(Cells, TypesMakeTheirCellsAndTheDisabledBitDisablesEveryKind) {
  DataViewComponent *c = component(v);
  struct {
    int type;
    const char *kind;
  } cases[] = {{0, nullptr}, {1, "check"}, {2, "label"}, {3, "slider"}, {4, "colour"}, {5, "menu"}, {6, nullptr}, {-1, nullptr}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.type);
    // The second pass sets only 0x1000; the same kind must come back, but disabled.
    for (long flags : {0L, 0x1000L}) {
      std::unique_ptr<juce::Component> made(c->newCustomComponent(k.type, flags, gensym("")));
      if (!k.kind) {
        EXPECT_EQ(made, nullptr);
        continue;
      }
      ASSERT_NE(made, nullptr);
      const std::string kind = k.kind;
      EXPECT_EQ(dynamic_cast<CheckBoxCustomComponent *>(made.get()) != nullptr, kind == "check");
      EXPECT_EQ(dynamic_cast<LabelCustomComponent *>(made.get()) != nullptr, kind == "label");
      EXPECT_EQ(dynamic_cast<SliderCustomComponent *>(made.get()) != nullptr, kind == "slider");
      EXPECT_EQ(dynamic_cast<ColorCustomComponent *>(made.get()) != nullptr, kind == "colour");
      EXPECT_EQ(dynamic_cast<MenuCustomComponent *>(made.get()) != nullptr, kind == "menu");
      EXPECT_EQ(made->isEnabled(), flags == 0);
    }
  }
}

TEST_F(Cells, ARowKeepsItsCellWhileItsRowReferenceStays) {
  setValue(cellRows[0].get(), {1});
  DataViewComponent *c = shownWith(1, 0);
  auto *box = cellOf<CheckBoxCustomComponent>(c, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->getButton().getToggleState());
  cc->type = 2;  // another type, the same row: kept
  c->getTable()->updateContent();
  // The same pointer: a changed type alone doesn't replace a cell as long as the row reference at
  // this position is the same.
  EXPECT_EQ(cellOf<CheckBoxCustomComponent>(c, 0), box);

  // Re-sorted rows: every cell gets a new component, and one being edited
  // opens its editor again in the new one.
  cc->type = 2;
  // Clearing the view and adding the rows again makes the table ask for the type anew, so label
  // cells come now.
  jdataview_clear(v);
  addRows();
  c->getTable()->updateContent();
  auto *label = cellOf<LabelCustomComponent>(c, 0);
  ASSERT_NE(label, nullptr);
  label->edit();
  ASSERT_TRUE(label->isEditing());
  EXPECT_EQ(c->getEditingCell(), label);
  jdataview_sort(v, gensym("cell"), 0);  // row2 row1 row0
  c->getTable()->updateContent();
  ui::pump(20);
  auto *again = cellOf<LabelCustomComponent>(c, 0);
  ASSERT_NE(again, nullptr);
  // Position 0 now holds the third row, and the editor is open there with that row's text: the
  // editing state stays with the position, not with row0.
  EXPECT_EQ(again->getRowRef(), cellRows[2].get());
  EXPECT_TRUE(again->isEditing());
  EXPECT_EQ(again->getLabel().getText(), "row2");

  // A type 0 answer takes the cell away; the table paints it.
  again->getLabel().closeEditor(true);
  // Going to type 0 takes effect at the next update without clearing the rows, unlike the change
  // from 1 to 2 above.
  cc->type = 0;
  c->getTable()->updateContent();
  EXPECT_EQ(c->getSectionCellComponent(section(), col->id, 0), nullptr);
}

TEST_F(Cells, ACheckBoxSendsBeginValueEndOnceAndShowsTheClientsValueAfter) {
  // The client will refuse the change. Its 5 counts as on, since it isn't 0, and the click sends a
  // plain 0 for off.
  cc->keepOld = 1;
  setValue(cellRows[0].get(), {5});
  DataViewComponent *c = shownWith(1, 0);
  auto *box = cellOf<CheckBoxCustomComponent>(c, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->getButton().getToggleState());
  EXPECT_EQ(box->getStoredValue(), 5);
  clog.clear();
  const auto centre = box->getButton().getBounds().getCentre();
  ui::click(*box, centre);
  ui::pump(20);
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value 0", "end"}));
  EXPECT_EQ(said("selected row0"), 1) << "the click selects the row";
  // The update reads the client again: the click had turned the box off, and the kept 5 turns it
  // back on.
  c->getTable()->updateContent();  // the client kept 5
  EXPECT_TRUE(box->getButton().getToggleState());
  EXPECT_EQ(box->getStoredValue(), 5);

  // Return on the selected row toggles like a click, notices and all.
  cc->keepOld = 0;
  clog.clear();
  // Row 0 is still selected from the click, which the key needs.
  c->returnKeyPressedInSection(section(), 0);
  ui::pump(20);
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value 0", "end"}));
  c->getTable()->updateContent();
  EXPECT_FALSE(box->getButton().getToggleState());
}

TEST_F(Cells, ReturnGoesOnlyToTheReturnKeyColumnsCell) {
  t_jcolumn *second = jdataview_addcolumn(v, gensym("second"), nullptr);
  jcolumn_setwidth(second, 80);
  jcolumn_setvaluemsg(second, gensym("value"), gensym("beginmsg"), gensym("endmsg"));
  jcolumn_setrowcomponentmsg(second, gensym("rowcomp"));
  // Both columns send the same messages for the same rows, so the log can't tell them apart; the
  // toggle states of the two boxes can.
  jdataview_setreturnkeycolumn(v, second);
  DataViewComponent *c = shownWith(1, 0);
  jdataview_selectrow(v, cellRows[0].get(), 1);
  auto *first = cellOf<CheckBoxCustomComponent>(c, 0);
  auto *other = dynamic_cast<CheckBoxCustomComponent *>(c->getSectionCellComponent(section(), second->id, 0));
  ASSERT_TRUE(first && other);
  c->returnKeyPressedInSection(section(), 0);
  ui::pump(20);
  EXPECT_FALSE(first->getButton().getToggleState());
  EXPECT_TRUE(other->getButton().getToggleState());
  // Row 1 was not selected, so the count of "value 1" stays at the one sent from row 0.
  c->returnKeyPressedInSection(section(), 1);
  ui::pump(20);
  EXPECT_EQ(said("value 1"), 1) << "an unselected row gets nothing";
}

TEST_F(Cells, SlidersSendValuesAloneAndTakeOnlyAClientsDefault) {
  DataViewComponent *c = shownWith(3, 0x2);
  auto *slider = cellOf<SliderCustomComponent>(c, 0);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->getSlider().getMinimum(), 0.0);
  EXPECT_EQ(slider->getSlider().getMaximum(), 1.0);
  clog.clear();
  // A drag from the left end to the middle of the track.
  auto &s = slider->getSlider();
  const auto track = s.getLocalBounds().withTrimmedLeft(s.getTextBoxWidth() + 0);
  ui::mouseDown(s, {(int)s.getPositionOfValue(0.0), track.getCentreY()});
  ui::mouseMove(s, {(int)s.getPositionOfValue(0.5), track.getCentreY()}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(s, {(int)s.getPositionOfValue(0.5), track.getCentreY()});
  ui::pump(20);
  EXPECT_NEAR(s.getValue(), 0.5, 0.02);
  ASSERT_FALSE(saidOf({"value"}).empty());
  // substr(6) skips "value " and leaves the number of the last message sent during the drag.
  EXPECT_NEAR(std::stod(saidOf({"value"}).back().substr(6)), 0.5, 0.02);
  EXPECT_TRUE(saidOf({"begin", "end"}).empty());
  EXPECT_FALSE(s.isDoubleClickReturnEnabled()) << "no 0x4";

  // 0x4: the full client has a default, the plain one none.
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    CellClient *k = newClient(full);
    k->type = 3;
    k->flags = 0x4;
    jdataview_setclient(v, &k->ob);
    // The rows are added again under the new client, so the cells are made from its flags and its
    // default.
    jdataview_clear(v);
    addRows();
    c->getTable()->updateContent();
    auto *fresh = cellOf<SliderCustomComponent>(c, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getSlider().isDoubleClickReturnEnabled(), full);
    if (full) EXPECT_EQ(fresh->getSlider().getDoubleClickReturnValue(), 0.25);
  }
}

TEST_F(Cells, CellsDrawTheSeparatorOnTheirBottomEdge) {
  jdataview_setpaintcellseparator(v, 1);
  DataViewComponent *c = shownWith(1, 0);
  auto *box = cellOf<CheckBoxCustomComponent>(c, 0);
  ASSERT_NE(box, nullptr);
  const juce::Image shot = ui::snapshot(*box);
  // Height - 1 is the last pixel row, where the line lies; two rows higher there must be no black,
  // so the line has to be thin.
  EXPECT_EQ(shot.getPixelAt(1, box->getHeight() - 1), juce::Colours::black);
  EXPECT_NE(shot.getPixelAt(1, box->getHeight() - 3), juce::Colours::black);
}

TEST_F(Cells, OntoAChildOfTheSameCellLeavesTheHoverAsItWas) {
  DataViewComponent *c = shownWith(1, 0);
  auto *box = cellOf<CheckBoxCustomComponent>(c, 1);
  ASSERT_NE(box, nullptr);
  // First the cell's own edge, outside the button, then onto the button. JUCE reports that as
  // leaving the parent and entering the child, and the exit must not clear the hovered row and
  // column.
  ui::mouseMove(*box, {0, 1});
  ui::mouseMove(*box, box->getButton().getBounds().getCentre());
  ui::pump(20);
  EXPECT_EQ(c->getHoverRow(), 1);
  EXPECT_EQ(c->getHoverColumn(), col->id);
}

//==============================================================================
// Text cells.
TEST_F(Cells, TheTextLengthDecidesTheBuffer) {
  struct {
    bool full;
    long length;
    const char *asked;  // the getcelltext line, or none
    const char *text;
  } cases[] = {
      {false, 0, "getcelltext 2048", "row0"},   // no method: 2048
      {true, 0, nullptr, ""},                   // empty, not asked
      {true, -5, nullptr, ""},                  // negative: none
      {true, 3, "getcelltext 4", "row"},        // length + 1
      {true, 1L << 40, "getcelltext 2048", "row0"},  // refused: the ordinary buffer
  };
  DataViewComponent *c = component(v);
  addRows();
  for (const auto &k : cases) {
    SCOPED_TRACE(k.length);
    CellClient *x = newClient(k.full);
    // Makes the full client answer with this length; the plain client has no such method, so the
    // field has no effect there.
    x->fixedLength = 1;
    x->textLength = k.length;
    jdataview_setclient(v, &x->ob);
    // A cell made by hand, outside the table. It has to know its address and row reference before
    // setState, which asks the client about that row.
    LabelCustomComponent cell(c, 0, gensym(""));
    cell.setAddress(section(), 0, col->id);
    cell.setRowRef(cellRows[0].get());
    clog.clear();
    cell.setState();
    // With length 3 the buffer is 4, room for "row" and the end mark. With 0 or -5 the client
    // isn't asked for the text and the label is empty.
    EXPECT_EQ(cell.getLabel().getText(), k.text);
    EXPECT_EQ(saidOf({"getcelltext "}), k.asked ? std::vector<std::string>{k.asked} : std::vector<std::string>{});
  }
}

TEST_F(Cells, AnEditGoesAsAtomsASymbolOrAStringInsideNotices) {
  struct {
    long flags;
    const char *sent;
  } cases[] = {{0, "value 20 30"}, {0x1, "value symbol:20 30"}, {0x4000, "value string:20 30"}};
  DataViewComponent *c = shownWith(2, 0);
  for (const auto &k : cases) {
    SCOPED_TRACE(k.flags);
    cc->flags = k.flags;
    // The symbol round stores "20 30" as the row's text, so the text is put back at the start of a
    // round.
    cellRows[0]->text = "row0";
    jdataview_clear(v);
    addRows();
    c->getTable()->updateContent();
    auto *cell = cellOf<LabelCustomComponent>(c, 0);
    ASSERT_NE(cell, nullptr);
    cell->edit();
    juce::TextEditor *editor = cell->getLabel().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    // The view reports the editor only while it has the keyboard focus, which the window system
    // may not grant, so both outcomes are accepted.
    EXPECT_EQ(c->getCellEditor(), juce::Component::getCurrentlyFocusedComponent() == editor ? editor : nullptr);
    cell->getLabel().getCurrentTextEditor()->setText("20 30");
    clog.clear();
    // false means that the typed text is not discarded: it is taken over and sent.
    cell->getLabel().closeEditor(false);
    EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", k.sent, "end"}));
    EXPECT_EQ(c->getEditingCell(), nullptr);
  }
}

TEST_F(Cells, ANumberWithAUnitShowsTheNumberAndDrawsTheUnit) {
  setValue(cellRows[0].get(), {10}, "ms");
  DataViewComponent *c = shownWith(2, 0x80);
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getLabel().getText(), "10");
  EXPECT_EQ(cell->getUnit(), "ms");
  // The number gets 60 percent of the width but at most 60 pixels: a cell 160 wide gives 96, cut
  // to 60, and one 80 wide gives 48.
  const int o = std::min((int)(0.6 * cell->getWidth()), 60);
  EXPECT_EQ(cell->getLabel().getRight(), o);
  // The unit's ink lies right of the number.
  const juce::Image shot = ui::snapshot(*cell);
  // A pixel near the right edge serves as the background colour; ink is then any pixel that
  // differs from it, in a strip 20 pixels wide that starts 24 right of the number's field.
  const juce::Colour paper = shot.getPixelAt(cell->getWidth() - 2, 2);
  bool inked = false;
  for (int x = o + 24; x < o + 44 && !inked; ++x)
    for (int y = 3; y < cell->getHeight() - 3 && !inked; ++y) inked = shot.getPixelAt(x, y) != paper;
  EXPECT_TRUE(inked);
  cell->edit();
  cell->getLabel().getCurrentTextEditor()->setText("20");
  clog.clear();
  cell->getLabel().closeEditor(false);
  // Only the number was typed; the cell adds the unit it had, so the client gets both atoms.
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value 20 ms", "end"}));

  // A text far longer than the room is cut there.
  cell->edit();
  std::string many;
  for (int i = 0; i < 100; ++i) many += std::to_string(i) + " ";
  cell->getLabel().getCurrentTextEditor()->setText(many);
  clog.clear();
  cell->getLabel().closeEditor(false);
  ASSERT_EQ(saidOf({"value"}).size(), 1u);
  // Sixteen atoms arrive: the fifteen numbers 0 to 14 and the unit, which keeps its place at the
  // end although the text had a hundred numbers.
  EXPECT_EQ(saidOf({"value"})[0], "value 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 ms");
}

TEST_F(Cells, DraggingStepsByTheDigitUnderTheMouse) {
  cellRows[0]->text = "1.25";
  setValue(cellRows[0].get(), {1.25});
  cellRows[1]->text = "125";
  setValue(cellRows[1].get(), {125});
  cellRows[2]->text = "abc";
  DataViewComponent *c = shownWith(2, 0x100);
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  ASSERT_NE(cell, nullptr);
  BoxyLabel &label = cell->getLabel();
  const juce::Font f = label.getFont();
  const auto border = label.getBorderSize();
  const float start = (float)(border.getLeft() + border.getRight());
  // The x of the middle of character i: the width of the text before it plus half its own width.
  // In "1.25" index 1 is the point and index 3 the 5.
  auto middleOf = [&](int i) {
    return start + f.getStringWidthFloat(label.getText().substring(0, i)) +
           0.5f * f.getStringWidthFloat(label.getText().substring(i, i + 1));
  };
  EXPECT_EQ(label.determineIncrement(middleOf(0)), 1);
  EXPECT_EQ(label.determineIncrement(middleOf(1)), 0.1) << "the point";
  EXPECT_EQ(label.determineIncrement(middleOf(2)), 0.1) << "first digit after it";
  EXPECT_EQ(label.determineIncrement(middleOf(3)), 0.05);
  EXPECT_EQ(label.determineIncrement(start - 1), 1);
  EXPECT_EQ(label.determineIncrement(middleOf(3) + 200), 0.01) << "past the end";
  EXPECT_EQ(cellOf<LabelCustomComponent>(c, 1)->getLabel().determineIncrement(3), 0.01) << "no point";

  // A real drag over the first digit after the point: 0.1 a pixel, inside
  // one pair of notices.
  clog.clear();
  const juce::Point<int> at((int)middleOf(2), label.getHeight() / 2);
  ui::mouseDown(label, at);
  ui::mouseMove(label, at.translated(0, -3), juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(label, at.translated(0, -3));
  ui::pump(20);
  ASSERT_EQ(saidOf({"begin", "end"}), (std::vector<std::string>{"begin", "end"}));
  ASSERT_FALSE(saidOf({"value"}).empty());
  // Three pixels up at 0.1 each: 1.25 + 0.3 = 1.55. The tolerance allows for floating point sums.
  EXPECT_NEAR(atom_getfloat(&cellRows[0]->value[0]), 1.55, 1e-6);

  // Letters change nothing.
  auto *letters = cellOf<LabelCustomComponent>(c, 2);
  clog.clear();
  // A drag of 4 pixels over "abc", which is no number, so not even the begin notice may be sent.
  ui::mouseDown(letters->getLabel(), {5, 5});
  ui::mouseMove(letters->getLabel(), {5, 1}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(letters->getLabel(), {5, 1});
  ui::pump(20);
  EXPECT_TRUE(saidOf({"begin", "value", "end"}).empty());
}

TEST_F(Cells, AnIntegerDragStepsByOne) {
  cellRows[0]->text = "7";
  setValue(cellRows[0].get(), {7});
  DataViewComponent *c = shownWith(2, 0x200 | 0x100);
  BoxyLabel &label = cellOf<LabelCustomComponent>(c, 0)->getLabel();
  ui::mouseDown(label, {10, 8});
  ui::mouseMove(label, {10, 4}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(label, {10, 4});
  ui::pump(20);
  // Up from 8 to 4 is 4 pixels at a step of 1: 7 + 4 = 11, stored as a long atom.
  EXPECT_EQ(atom_getlong(&cellRows[0]->value[0]), 11);
}

TEST_F(Cells, SetChoosesAFileAndClearEmptiesIt) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("take.aif", "x"));
  const std::string file = folder.file("take.aif");
  // An empty text makes the button read "set"; once there is a text it reads "clear".
  cellRows[0]->text.clear();
  AnsweringDialogs dialogs;
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", file.c_str());
  short path = 0;
  // Splits the full path into a folder number and a bare file name, written back into the same
  // buffer, which is the form the open panel answers with.
  ASSERT_EQ(path_frompathname(name, &path, name), 0);
  dialogs.chosen = name;
  dialogs.path = path;
  DataViewComponent *c = shownWith(2, 0x8 | 0x10000);
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  ASSERT_NE(cell->getButton(), nullptr);
  EXPECT_EQ(cell->getButton()->getButtonText(), "set");
  EXPECT_EQ(cell->getButtonWidth(), 60);
  clog.clear();
  cell->getButton()->triggerClick();
  // triggerClick only posts the click, so the dialog opens and the value is sent while the loop is
  // pumped.
  ui::pump(20);
  EXPECT_EQ(dialogs.opened, 1);
  ASSERT_EQ(saidOf({"begin", "value", "end"}).size(), 3u);
  const std::string sent = saidOf({"value"})[0];
  EXPECT_NE(sent.find("take.aif"), std::string::npos) << sent;
  EXPECT_NE(cell->getLabel().getText().indexOf("take.aif"), -1);
  // The client stored the file as the row's text; the update reads that text and changes the
  // button.
  c->getTable()->updateContent();
  EXPECT_EQ(cell->getButton()->getButtonText(), "clear");
  clog.clear();
  cell->getButton()->triggerClick();
  ui::pump(20);
  EXPECT_EQ(dialogs.opened, 1) << "clearing asks nothing";
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value ", "end"})) << "no atoms";
  EXPECT_EQ(cell->getLabel().getText(), "");
}

TEST_F(Cells, ChooseShowsTheFolderDialogForOneFolderType) {
  std::vector<t_fourcc> types{zel::files::fourcc("fold")};
  cc->fileTypes = &types;
  AnsweringDialogs dialogs;
  TempFolder folder;
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", folder.path().c_str());
  short path = 0;
  ASSERT_EQ(path_frompathname(name, &path, name), 0);
  // Any text that isn't empty makes the folder panel accept; the folder itself is passed by path.
  dialogs.chosen = "x";
  dialogs.path = path;
  DataViewComponent *c = shownWith(2, 0x8 | 0x10);
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  EXPECT_EQ(cell->getButton()->getButtonText(), "choose");
  cell->getButton()->triggerClick();
  ui::pump(20);
  EXPECT_EQ(dialogs.folders, 1);
  EXPECT_EQ(dialogs.opened, 0);
  ASSERT_EQ(saidOf({"value"}).size(), 1u);
  EXPECT_FALSE(cell->getLabel().getText().isEmpty());
}

TEST_F(Cells, ACellReplacedWhileItsDialogShowsIsLeftAlone) {
  AnsweringDialogs dialogs;
  dialogs.chosen = "anything";
  DataViewComponent *c = shownWith(2, 0x8 | 0x10000);
  // Without text the button sets rather than clears, so the click below does open a dialog.
  cellRows[0]->text.clear();
  c->getTable()->updateContent();
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  dialogs.during = [&] {  // the rows are re-sorted meanwhile
    // After the swap position 0 has another row reference, so the update replaces the cell whose
    // click is still being handled. The chosen name must then go nowhere, neither to the old row
    // nor to the new one.
    std::swap(cellRows[0], cellRows[1]);
    jdataview_clear(v);
    addRows();
    c->getTable()->updateContent();
  };
  clog.clear();
  // From here on cell may point to a deleted component, so it isn't used again.
  cell->getButton()->triggerClick();
  ui::pump(20);
  EXPECT_EQ(dialogs.opened, 1);
  EXPECT_TRUE(saidOf({"begin", "value", "end"}).empty());
}

TEST_F(Cells, AValueMenuOffersOtherAndAHeldPressOpensIt) {
  std::vector<std::pair<std::string, bool>> shown;
  int answer = 0;
  // The hook stands in for the menu on screen: it records the items and returns the id picked,
  // where 0 means none.
  zel::dataview::setCellMenuHook([&](const juce::PopupMenu &m, const juce::PopupMenu::Options &) {
    shown.clear();
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
      shown.emplace_back(it.getItem().text.toStdString(), it.getItem().isTicked);
    return answer;
  });
  DataViewComponent *c = shownWith(2, 0x800);
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  answer = 4;
  // Ids count from 1, so 4 is the entry after the client's three.
  cell->doMouseDown();
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"low", false}, {"mid", false}, {"high", false},
                                                             {"Other...", true}}));
  EXPECT_TRUE(cell->isEditing()) << "\"Other...\" opens the editor";
  cell->getLabel().closeEditor(true);

  // Press and hold: the menu after 200 ms, not after an earlier release.
  answer = 0;
  shown.clear();
  BoxyLabel &label = cell->getLabel();
  // Released at once: the 300 ms that follow are longer than the hold time, so a timer left
  // running would show up here.
  ui::mouseDown(label, {20, 8});
  ui::mouseUp(label, {20, 8});
  ui::pump(300);
  EXPECT_TRUE(shown.empty());
  ui::mouseDown(label, {20, 8});
  ui::pump(300);
  ui::mouseUp(label, {20, 8});
  EXPECT_EQ(shown.size(), 4u);

  // A choice when the client gives no value atoms sends nothing at all.
  answer = 2;
  // Row 0 has no value atoms yet, so the picked item has nothing to replace.
  clog.clear();
  cell->doMouseDown();
  EXPECT_TRUE(saidOf({"begin", "value", "end"}).empty());
  // No numbers and the unit "low" make a single symbol atom; item 2 then replaces it with "mid".
  setValue(cellRows[0].get(), {}, "low");
  cell->doMouseDown();
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value mid", "end"}));
}

TEST_F(Cells, AUnitMenuTicksTheUnitAndItsChoiceReplacesIt) {
  std::vector<std::pair<std::string, bool>> shown;
  zel::dataview::setCellMenuHook([&](const juce::PopupMenu &m, const juce::PopupMenu::Options &) {
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
      shown.emplace_back(it.getItem().text.toStdString(), it.getItem().isTicked);
    return 2;
  });
  setValue(cellRows[0].get(), {10}, "ms");
  DataViewComponent *c = shownWith(2, 0x80);
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  clog.clear();
  cell->doMouseDown();
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"ms", true}, {"s", false}}));
  // Only the last atom, the unit, changes; the 10 is sent along with it.
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value 10 s", "end"}));
  cellRows[0]->value.clear();
  clog.clear();
  cell->doMouseDown();
  EXPECT_TRUE(saidOf({"begin", "value", "end"}).empty()) << "no value atoms";
}

TEST_F(Cells, AClientThatForbidsEditingStillGetsTheRowSelected) {
  cellRows[0]->text = "1.5";
  DataViewComponent *c = shownWith(2, 0x100);
  // Changed after the cell was made, so the answer counts only if it is asked for when the mouse
  // or edit() comes.
  cc->editable = 0;
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  clog.clear();
  ui::mouseDown(cell->getLabel(), {10, 8});
  ui::mouseMove(cell->getLabel(), {10, 2}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(cell->getLabel(), {10, 2});
  ui::click(cell->getLabel(), {10, 8}, juce::ModifierKeys::rightButtonModifier);
  cell->edit();
  ui::pump(20);
  EXPECT_FALSE(cell->isEditing());
  EXPECT_TRUE(saidOf({"begin", "value", "end", "contextualclick"}).empty());
  EXPECT_GE(said("selected 1.5"), 1);
  EXPECT_TRUE(c->isSectionRowSelected(section(), 0));
}

TEST_F(Cells, ScanSendsScanningAndEditRunsTheModalEditor) {
  DataViewComponent *c = shownWith(2, 0x8 | 0x20000);
  auto *cell = cellOf<LabelCustomComponent>(c, 0);
  EXPECT_EQ(cell->getButton()->getButtonText(), "scan");
  clog.clear();
  cell->getButton()->triggerClick();
  ui::pump(20);
  // Scanning needs no dialog: the button sends the one symbol "scanning..." inside the usual
  // notices.
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value scanning...", "end"}));

  cc->flags = 0x8 | 0x40;
  jdataview_clear(v);
  addRows();
  c->getTable()->updateContent();
  cell = cellOf<LabelCustomComponent>(c, 1);
  ASSERT_EQ(cell->getButton()->getButtonText(), "edit");
  juce::String prompt;
  // Answers the editor once it runs, looking again until it does.
  std::function<void()> answer = [&] {
    auto *w = dynamic_cast<ModalEditorWindow *>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    if (!w) {
      juce::Timer::callAfterDelay(10, answer);
      return;
    }
    // Copied while the editor is still open, since the attribute is back to 0 once it has closed.
    cc->modalSeen = cc->modal;
    prompt = w->getEditorComponent()->promptLabel.getText();
    w->getEditorComponent()->editor.setText("new text");
    w->getEditorComponent()->okButton.triggerClick();
  };
  // Scheduled before the click, because the modal editor keeps the click handler from returning
  // until it is answered.
  juce::Timer::callAfterDelay(10, answer);
  clog.clear();
  cell->getButton()->triggerClick();
  ui::pump(20);
  EXPECT_EQ(cc->modalSeen, 1);
  EXPECT_EQ(cc->modal, 0);
  EXPECT_EQ(prompt, "Describe it");
  // The text arrives as two atoms, "new" and "text"; one symbol would be logged with the prefix
  // "symbol:".
  EXPECT_EQ(saidOf({"begin", "value", "end"}), (std::vector<std::string>{"begin", "value new text", "end"}));
}

//==============================================================================
// Tree items: a test model whose items record "free_cb", and a client.
struct TreeItem {
  t_object ob;
  std::vector<std::string> *log;
  // Points to the literal given to item(); nothing is copied, so the text has to outlive the item.
  const char *text;
};

struct TreeClient {
  t_object ob;
  std::vector<std::string> *log;
};

t_class *treeItemClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvtreeitem", nullptr, nullptr, sizeof(TreeItem), nullptr, 0);
    // Tree items report their end to the model, which must therefore still exist when the tree is
    // deleted.
    class_addmethod(k, zel::asMethod(+[](TreeItem *x) { x->log->push_back(std::string("free_cb ") + x->text); }),
                    "free_cb", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *treeClientClass(bool filled) {
  static t_class *plain = nullptr, *styled = nullptr;
  t_class *&c = filled ? styled : plain;
  if (c) return c;
  c = class_new(filled ? "dvtreeclientfilled" : "dvtreeclient", nullptr, nullptr, sizeof(TreeClient), nullptr, 0);
  auto add = [&](auto f, const char *n) { class_addmethod(c, zel::asMethod(f), n, atomtype_cant, 0); };
  add(+[](TreeClient *, TreeItem *item, const char **text) { *text = item->text; }, "getitemtext");
  // Only x is logged, because the tests check it against the border at 22.
  add(+[](TreeClient *x, TreeItem *item, long px, long) {
    x->log->push_back(std::string("onclick ") + item->text + " " + std::to_string(px));
  }, "onclick");
  add(+[](TreeClient *x, TreeItem *item, long open) {
    x->log->push_back(std::string("onopenclose ") + item->text + " " + std::to_string(open));
  }, "onopenclose");
  if (filled) add(+[](TreeClient *) -> void * { return reinterpret_cast<void *>(1); }, "getdisclosurestyle");
  class_register(gensym("nobox"), c);
  return c;
}

class Trees : public DataViewTest {
 protected:
  TreeItem *item(const char *text) {
    auto *x = static_cast<TreeItem *>(object_alloc(treeItemClass()));
    x->log = &tlog;
    x->text = text;
    items.push_back(x);
    return x;
  }
  void TearDown() override {
    // The tree goes first because deleting it sends "free_cb" to the items, which write to the
    // log; only then are items and clients freed.
    tree.reset();
    for (TreeItem *x : items) freeobject(&x->ob);
    for (TreeClient *x : clients) freeobject(&x->ob);
    DataViewTest::TearDown();
  }
  // root > a (> a1), b
  void build(bool filled) {
    auto *tc = static_cast<TreeClient *>(object_alloc(treeClientClass(filled)));
    tc->log = &tlog;
    clients.push_back(tc);
    tree = std::make_unique<DataTreeComponent>(nullptr, &tc->ob);
    auto *root = new DataTreeItemComponent(&item("root")->ob, gensym("root"), nullptr);
    a = new DataTreeItemComponent(&item("a")->ob, gensym("a"), nullptr);
    a1 = new DataTreeItemComponent(&item("a1")->ob, gensym("a1"), nullptr);
    // Sub-items belong to their parent and the root goes with the tree, as the "free_cb" counts
    // check, so the fixture deletes no tree item itself.
    root->addSubItem(a);
    a->addSubItem(a1);
    root->addSubItem(new DataTreeItemComponent(&item("b")->ob, gensym("b"), nullptr));
    tree->setRootItem(root);
    ui::showOnDesktop(*tree, {60, 60, 200, 120});
    ui::pump(30);
  }
  // Where the item's row shows in the tree (the hidden root takes no row).
  juce::Rectangle<int> rowArea(DataTreeItemComponent *it) const {
    const int h = it->getItemHeight();
    // Row number times height works because the rows are equally high and the tree isn't scrolled.
    // While a is open, a is row 0, a1 row 1 and b row 2.
    return {0, it->getRowNumberInTree() * h, tree->getWidth(), h};
  }
  std::unique_ptr<DataTreeComponent> tree;
  DataTreeItemComponent *a = nullptr, *a1 = nullptr;
  std::vector<TreeItem *> items;
  std::vector<TreeClient *> clients;
  std::vector<std::string> tlog;
};

TEST_F(Trees, ClicksLeftOfTwentyTwoToggleAndEveryClickIsReported) {
  build(false);
  ASSERT_TRUE(a->isOpen());
  const auto r = rowArea(a);
  tlog.clear();
  // x = 21 is the last pixel that toggles. The item closes before the click is reported, hence the
  // order of the two log lines.
  ui::click(*tree, {r.getX() + 21, r.getCentreY()});
  ui::pump(20);
  EXPECT_FALSE(a->isOpen());
  EXPECT_EQ(tlog, (std::vector<std::string>{"onopenclose a 0", "onclick a 21"}));
  tlog.clear();
  ui::pump(400);  // not a double click
  // x = 22, where the text begins, is the first pixel that only reports the click.
  ui::click(*tree, {r.getX() + 22, r.getCentreY()});
  ui::pump(20);
  EXPECT_FALSE(a->isOpen());
  EXPECT_EQ(tlog, (std::vector<std::string>{"onclick a 22"}));
}

TEST_F(Trees, TextStartsAtTwentyTwoAndThirtyDeeper) {
  build(true);
  EXPECT_EQ(a->textX(), 22);
  EXPECT_EQ(a1->textX(), 30);
  const juce::Image shot = ui::snapshot(*tree);
  // Goes column by column from the left and returns the x of the first pixel that is neither
  // transparent nor the colour at the row's right end, or -1. Two pixel rows at the top and bottom
  // are left out.
  auto firstInk = [&](DataTreeItemComponent *it, int from) {
    const auto r = rowArea(it);
    for (int x = from; x < r.getRight(); ++x)
      for (int y = r.getY() + 2; y < r.getBottom() - 2; ++y)
        if (shot.getPixelAt(x, y).getAlpha() > 0 && shot.getPixelAt(x, y) != shot.getPixelAt(r.getRight() - 1, r.getY())) return x;
    return -1;
  };
  const int top = firstInk(a, 18), deep = firstInk(a1, 18);
  // A letter has some space on its left, so the ink may start a little right of textX: 22 to 26 is
  // accepted for a and 30 to 34 for a1.
  EXPECT_GE(top, 22);
  EXPECT_LT(top, 27);
  EXPECT_GE(deep, 30);
  EXPECT_LT(deep, 35);
}

TEST_F(Trees, WithoutAStyleTheTrianglesAreOutlinedAndItemsTellTheirModel) {
  build(false);
  // Taken while the first tree exists and used again for the second, which has the same items and
  // size.
  const auto r = rowArea(a);
  const juce::Image outlined = ui::snapshot(*tree);
  // A point within the triangle, so its colour changes when the triangle is filled.
  const juce::Colour inside = outlined.getPixelAt(13, r.getY() + r.getHeight() / 2 - 1);
  tree.reset();
  build(true);
  const juce::Image filled = ui::snapshot(*tree);
  EXPECT_NE(filled.getPixelAt(13, r.getY() + r.getHeight() / 2 - 1), inside) << "filled differs from outlined";
  // Drops the lines left by the first tree's deletion, so the counts below belong to the second
  // tree alone.
  tlog.clear();
  tree.reset();
  // The nested a1 must be counted once as well: deleting the tree reaches down to the deepest item
  // and reports none twice.
  for (const char *t : {"root", "a", "a1", "b"}) EXPECT_EQ(std::count(tlog.begin(), tlog.end(), std::string("free_cb ") + t), 1) << t;
}

}  // namespace
}  // namespace zel::test::dataview
