// The Parameters window as a person opens it from a hub: a real window at
// its place with its title, one window per hub, its table's columns and
// cell texts, rows following the hub, and a title that stays a title
// whatever the patcher's name holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parameters/param_hub_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "dataview/DataViewComponent.h"
#include "dataview/TableHeaderCaptionTracker.h"
#include "dataview/jdataview.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tests/tools/parameters/param_windows_testing.h"
#include "tools/inspector/outside.h"
#include "zel/jcolor.h"
#include "zel/jpatcher_document.h"
#include "tools/parameters/param_hub_window.h"
#include "tools/parameters/param_hub_windata.h"
#include "uikit/clue_testing.h"
#include "zel/jmenu.h"
#include "zel/jpatcher_script.h"
#include "zel/class_registration.h"
#include "zel/parameter.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace zel::test::parameters_window {
namespace {

namespace ui = zel::test::ui;
namespace nb = zel::uikit::links;
using zel::parameters::t_param_hub;
using zel::parameters::t_param_object;
namespace tp = zel::tools::parameters;

// Symbols are interned, so a name can be compared with sym(...) by pointer, as the tests below do.
t_symbol *sym(const char *s) { return gensym(s); }


// An owner whose value is a dictionary, as a blob parameter's is.
struct BlobOwner {
  // The object header comes first, so the address of the owner is also the address of its object.
  t_object ob;
  // Storage for the object's extra data, such as "#P"; the class is told its offset below.
  void *store;
  // Borrowed: the test that sets it also clears it and frees the dictionary.
  t_dictionary *value;
};

// The static local runs the registration once per process, however many tests ask for the class.
t_class *blobOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("hubwindowblobowner", nullptr, nullptr, sizeof(BlobOwner), nullptr, 0);
    class_obexoffset_set(k, offsetof(BlobOwner, store));
    auto get = +[](BlobOwner *x, void *, long *ac, t_atom **av) -> t_zel_err {
      // Answers with one atom that holds the dictionary object itself, not a copy, so the
      // dictionary must outlive any use of the atom.
      char made = 0;
      if (!ac || !av || atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
      atom_setobj(*av, x->value);
      *ac = 1;
      return KERR_NONE;
    };
    // Accepts a value and ignores it. The owner's value changes only where a test assigns the
    // field.
    auto set = +[](BlobOwner *, void *, long, t_atom *) -> t_zel_err { return KERR_NONE; };
    class_addattr(k, attr_offset_new("valueof", gensym("atom"), 0, zel::asMethod(get), zel::asMethod(set), 0));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

using parameter_windows::Owner;
using parameter_windows::ownerClass;

// The top-level windows whose title is the text.
std::vector<juce::TopLevelWindow *> windowsTitled(const std::string &title) {
  // Matches the whole title and skips hidden windows, so the size of the result tells how many
  // windows of that title a person would see.
  std::vector<juce::TopLevelWindow *> out;
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i) {
    juce::TopLevelWindow *w = juce::TopLevelWindow::getTopLevelWindow(i);
    if (w && w->getName().toStdString() == title && w->isVisible()) out.push_back(w);
  }
  return out;
}

// Builds patchers, hubs and records on request and frees them after the test. A usual test calls
// hubPatcher, then record, then open, and reads the table with param_hub_windata_celltext or
// through its data view. Most changes need settle before they can be checked.
class ParametersWindow : public dataview::UiBoxesTest {
 protected:
  void SetUp() override {
    UiBoxesTest::SetUp();
    outside_initclass();
    param_hub_window_initclass();
    // Rectangle and layout outlive a window, so they are reset for each test. The reread makes the
    // next window take its state from the file when it opens, not now: tests write the file after
    // this point and still see it used. Removing the file keeps a layout saved by an earlier test
    // from coming back.
    tp::param_hub_window_set_saved_rect(t_rect{50, 100, 1050, 300});
    tp::param_hub_window_reread();
    std::remove(stateFile().c_str());
  }
  // Patchers go first, while the records filed in their hubs still exist, then settle runs the
  // work this defers. Records go before their owners. A test that frees an owner itself has to
  // take it out of the list, or it would be freed twice here.
  void TearDown() override {
    for (t_object *h : holders) freeobject(h);
    holders.clear();
    settle();
    for (t_param_object *r : records) freeobject(&r->ob);
    for (Owner *o : owners) freeobject(&o->ob);
    records.clear();
    owners.clear();
    UiBoxesTest::TearDown();
  }

  // A top patcher of the name with its hub (made outside any patcher).
  t_object *hubPatcher(const char *name) {
    // "#P" carries the patcher under construction. Clearing it for the moment makes this a top
    // patcher, and the old value is put back at once.
    t_object *building = gensym("#P")->s_thing;
    gensym("#P")->s_thing = nullptr;
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    gensym("#P")->s_thing = building;
    holders.push_back(p);
    object_attr_setsym(p, sym("name"), sym(name));
    // Passing 1 has the hub made. The helpers below pass 0 and rely on this call having come
    // first.
    parameter_get_hub_for_patcher(p, 1);
    return p;
  }
  // A record of the type filed in the patcher's registry.
  t_param_object *record(t_object *p, const char *longname, int32_t type = zel::parameters::kFloat) {
    // The owner is tied to the patcher before its record is made, and the record's names are set
    // before it is filed under the long name. Both names start out the same, so a test that needs
    // them to differ changes shortname afterwards. The record is not gathered into the hub here;
    // tests that need that send gather and swap themselves.
    auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
    owners.push_back(o);
    object_obex_storeflags(o, sym("#P"), p, 2);
    t_param_object *r = zel::parameters::param_object_new(&o->ob);
    records.push_back(r);
    r->longname = r->shortname = sym(longname);
    r->type = type;
    r->loaded = 1;
    zel::parameters::param_hub_file(p, r->longname, r);
    return r;
  }
  // Gives the hub's own structure, whose window field is null while no window is open.
  static t_param_hub *H(t_object *p) { return zel::parameters::param_hub_cast(parameter_get_hub_for_patcher(p, 0)); }
  // Opening is deferred, so the window field is read after settle and a short run of the message
  // loop. It gives the same window again if one is open, and null if none came up.
  static t_object *open(t_object *p) {
    object_method(parameter_get_hub_for_patcher(p, 0), sym("show_window"));
    settle();
    ui::pump(50);
    return H(p)->window;
  }
  static t_object *viewOf(t_object *window) { return static_cast<t_object *>(object_method(window, sym("getpatcherview"))); }
  // The table is handed back through the pointer argument and stays null if nothing fills it in.
  static t_object *tableOf(t_object *window) {
    t_object *table = nullptr;
    object_method(window, sym("getviewer"), &table);
    return table;
  }

  // The state file's place in this run's preferences folder.
  static std::string stateFile() {
    // The folder's id is turned into an absolute path, then into the system's own form, and the
    // file name is added with one slash between. A folder "/prefs" gives
    // "/prefs/parameter_window.json", and so does "/prefs/". If a step fails the result is an
    // empty string.
    short folder = 0;
    char path[MAX_PATH_CHARS] = "";
    if (preferences_path(nullptr, 1, &folder) != 0) return {};
    char native[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(folder, "", path) != 0 || !path[0]) return {};
    if (path_nameconform(path, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0) return {};
    std::string file = native;
    if (file.back() != '/') file += '/';
    return file + "parameter_window.json";
  }
  // Has to run before the first open of a test, because the window reads the file when it opens.
  static void writeState(const std::string &json) {
    std::ofstream out(stateFile(), std::ios::binary);
    out << json;
  }
  // The visible columns in display order. (Their widths are the data
  // view's once it stretches the columns to the window.)
  static std::vector<std::string> visibleColumns(t_object *dv) {
    // Goes through the columns by position and leaves out hidden ones, so a list compared with
    // this checks both order and visibility.
    std::vector<std::string> out;
    for (t_atom_long i = 0, n = jdataview_getnumcolumns(dv); i < n; ++i) {
      t_jcolumn *c = jdataview_getnthcolumn(dv, i);
      if (c && jcolumn_getvisible(c)) out.push_back(jcolumn_getname(c)->s_name);
    }
    return out;
  }

  std::vector<t_object *> holders;
  std::vector<Owner *> owners;
  std::vector<t_param_object *> records;
};

TEST_F(ParametersWindow, OpensAtItsPlaceWithItsTitleAndASecondShowRaisesTheSameWindow) {
  t_object *p = hubPatcher("synth");
  // The method is looked up on the hub before any window exists, so a missing hook fails here with
  // its own message rather than as a null window later.
  ASSERT_NE(zgetfn(parameter_get_hub_for_patcher(p, 0), sym("show_window")), nullptr)
      << "the editor's hook gives the hub its window";
  record(p, "Volume");
  record(p, "Cutoff");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_object *view = viewOf(window);
  ASSERT_NE(view, nullptr);
  t_rect r{};
  ASSERT_EQ(patcherview_get_rect(view, &r), KERR_NONE);
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 100);
  EXPECT_EQ(r.width, 1050);
  EXPECT_EQ(r.height, 300);
  auto shown = windowsTitled("Parameter Objects in synth");
  ASSERT_EQ(shown.size(), 1u);
  ui::saveSnapshotIfAsked(*shown[0], "parameters_window");

  // Both checks are needed: the hub returns the same window, and no second one with that title was
  // left on screen.
  EXPECT_EQ(open(p), window);
  EXPECT_EQ(windowsTitled("Parameter Objects in synth").size(), 1u);
}

TEST_F(ParametersWindow, ALineRunsAboveTheTableAcrossTheWindow) {
  t_object *p = hubPatcher("synth");
  record(p, "Volume");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_object *table = tableOf(window);
  ASSERT_NE(table, nullptr);
  t_object *line = nullptr;
  // The line has no message that returns it, so it is found by its class name among the boxes of
  // the patcher that holds the table.
  for (t_object *b = jpatcher_get_firstobject(jbox_get_patcher(table)); b; b = jbox_get_nextobject(b))
    if (object_classname(jbox_get_object(b)) == sym("trelo.line")) line = jbox_get_object(b);
  ASSERT_NE(line, nullptr);
  // Starts at -1 so that values not filled in cannot pass for the expected zeros.
  double r[4] = {-1, -1, -1, -1};
  ASSERT_EQ(object_attr_getdouble_array(line, sym("patching_rect"), 4, r), 4);
  // The line starts at the top left corner, is as wide as the window, 1050, and one unit high.
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 1050, 1}));
  t_jrgba linked{}, off{}, colour{};
  ASSERT_EQ(jcolor_getcolor(sym("toolbar_disabled_active"), &linked, &off), KERR_NONE);
  object_attr_getcolor(line, sym("linecolor"), &colour);
  // Compares red, green and blue with the theme colour and leaves alpha out.
  EXPECT_EQ(std::vector<double>({colour.red, colour.green, colour.blue}),
            std::vector<double>({linked.red, linked.green, linked.blue}));
}

TEST_F(ParametersWindow, TheTableShowsARowPerRecordWithItsColumns) {
  t_object *p = hubPatcher("synth");
  t_param_object *volume = record(p, "Volume");
  t_param_object *blob = record(p, "Patch", zel::parameters::kBlob);
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  t_object *dv = tp::param_hub_windata_dataview(table);
  ASSERT_NE(dv, nullptr) << object_classname(table)->s_name;
  EXPECT_EQ(jdataview_getnumrows(dv), 2);
  // Counts hidden columns as well; the list below checks a few of each kind.
  EXPECT_EQ(jdataview_getnumcolumns(dv), 23);
  struct Shown {
    const char *column;
    bool visible;
  };
  for (Shown s : {Shown{"tool", true}, {"parameter_order", true}, {"parameter_longname", true},
                  {"parameter_linknames", false}, {"parameter_info", false}, {"parameter_zelval", true}}) {
    SCOPED_TRACE(s.column);
    t_jcolumn *c = jdataview_getnamedcolumn(dv, sym(s.column));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(jcolumn_getvisible(c), s.visible ? 1 : 0);
  }
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_longname"), &volume->ob), "Volume");
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_type"), &volume->ob), "Float");
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_type"), &blob->ob), "Blob");
  // A blob has no range, so its cell is empty rather than showing zeros.
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_range"), &blob->ob), "");
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_invisible"), &volume->ob), "Automated and Stored");
}

TEST_F(ParametersWindow, ValuesShowTwoDecimalsUnlessFloatPrecisionIsOn) {
  t_object *p = hubPatcher("synth");
  t_param_object *r = record(p, "Volume");
  // A range of 0 to 1 makes 0.123456 a value the record can hold.
  r->mmin = 0;
  r->mmax = 1;
  t_atom v;
  atom_setfloat(&v, 0.123456);
  object_attr_setvalueof(r, sym("parameter_initial"), 1, &v);
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_initial"), &r->ob), "0.12");
  // The flag changes the text alone: the same stored value reads "0.12" before and "0.123456"
  // after.
  object_attr_setlong(table, sym("floatprecision"), 1);
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_initial"), &r->ob), "0.123456");
}

TEST_F(ParametersWindow, ABlobHoldingADictionaryShowsItsEntryCount) {
  t_object *p = hubPatcher("synth");
  // This owner is of another type than those in the owners list, so it and its record are not
  // handed to TearDown. The test frees them at its end, record first.
  auto *o = static_cast<BlobOwner *>(object_alloc(blobOwnerClass()));
  object_obex_storeflags(o, sym("#P"), p, 2);
  t_param_object *r = zel::parameters::param_object_new(&o->ob);
  ASSERT_NE(r, nullptr);
  r->longname = r->shortname = sym("Patch");
  r->type = zel::parameters::kBlob;
  r->loaded = 1;
  zel::parameters::param_hub_file(p, r->longname, r);
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  // One entry and three entries cover the singular and the plural of the text.
  for (long entries : {1L, 3L}) {
    SCOPED_TRACE(entries);
    t_dictionary *d = dictionary_new();
    for (long i = 0; i < entries; ++i) dictionary_appendlong(d, gensym(("k" + std::to_string(i)).c_str()), i);
    // The owner gets the dictionary before the record is told of the new value, so that both refer
    // to the same one.
    o->value = d;
    t_atom a;
    atom_setobj(&a, d);
    zel::parameters::param_object_parameter_setblobval(r, 1, &a);
    const std::string text = tp::param_hub_windata_celltext(table, sym("parameter_zelval"), &r->ob);
    EXPECT_EQ(text, entries == 1 ? "1 entry" : "3 entries");
    // Cleared before the dictionary is freed, so the owner never answers with a freed object.
    o->value = nullptr;
    freeobject(reinterpret_cast<t_object *>(d));
  }
  freeobject(&r->ob);
  freeobject(&o->ob);
}

// A name holding "@" words is only the title: the window patcher's own
// attributes are not set from it.
TEST_F(ParametersWindow, APatcherNameHoldingAttributeWordsStaysTheTitle) {
  t_object *p = hubPatcher("x @bgcolor 0 0 0 1");
  record(p, "Volume");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(windowsTitled("Parameter Objects in x @bgcolor 0 0 0 1").size(), 1u);
  t_object *view = viewOf(window);
  ASSERT_NE(view, nullptr);
  t_object *wp = patcherview_get_patcher(view);
  ASSERT_NE(wp, nullptr);
  t_jrgba bg{};
  object_attr_getjrgba(wp, sym("bgcolor"), &bg);
  // Had the words in the name been read as an attribute, the background would be black, the 0 0 0
  // given there.
  EXPECT_FALSE(bg.red == 0 && bg.green == 0 && bg.blue == 0) << "the name set no colour";
}

// A box deleted with the window open leaves its record deleted: the row is
// disabled, and goes once the hub lets the record go.
TEST_F(ParametersWindow, ParametersAddedOrDeletedWhileOpenAddOrRemoveTheirRows) {
  t_object *p = hubPatcher("synth");
  record(p, "Volume");
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  t_object *dv = tp::param_hub_windata_dataview(table);
  ASSERT_EQ(jdataview_getnumrows(dv), 1);
  t_param_object *added = record(p, "Cutoff");
  settle();
  EXPECT_EQ(jdataview_getnumrows(dv), 2);
  EXPECT_GE(jdataview_row2id(dv, added, nullptr), 0);
  // Freeing the owner stands for deleting the box. It is taken out of owners because it is gone,
  // while its record stays in records: the record outlives the owner and TearDown still has to
  // free it.
  freeobject(&owners.back()->ob);
  owners.pop_back();
  settle();
  // The record's own mark of having lost its owner; the row is kept on account of the record, not
  // the owner.
  EXPECT_EQ(added->bogus, 2);
  EXPECT_EQ(jdataview_getnumrows(dv), 2) << "a deleted record keeps its row until the hub lets it go";
  t_object *hub = parameter_get_hub_for_patcher(p, 0);
  // Gather followed by swap makes the hub let go of the deleted record. Only after that does the
  // row disappear.
  object_method(hub, sym("gather"), (void *)0);
  object_method(hub, sym("swap"));
  settle();
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  // A negative id means the record has no row; zero is a valid id.
  EXPECT_LT(jdataview_row2id(dv, added, nullptr), 0);
  // The table asks every cell of the rows left without touching the record.
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_longname"), &records.front()->ob), "Volume");
}

TEST_F(ParametersWindow, ClosingKeepsTheRectangleForTheNextWindowOfTheRun) {
  t_object *p = hubPatcher("synth");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_object *view = viewOf(window);
  // The order is x, y, width, height.
  const double moved[4] = {120, 140, 700, 260};
  object_attr_setdouble_array(view, sym("rect"), 4, moved);
  settle();
  // Freeing the patcher in the view closes the window, which is when the rectangle is kept. The
  // settle before it lets the move arrive first.
  freeobject(patcherview_get_patcher(view));
  settle();
  ui::pump(50);
  EXPECT_EQ(H(p)->window, nullptr);
  t_rect kept = tp::param_hub_window_saved_rect();
  EXPECT_EQ(kept.x, 120);
  EXPECT_EQ(kept.width, 700);
  t_object *again = open(p);
  ASSERT_NE(again, nullptr);
  t_rect r{};
  patcherview_get_rect(viewOf(again), &r);
  EXPECT_EQ(r.x, 120);
  EXPECT_EQ(r.y, 140);
  EXPECT_EQ(r.width, 700);
  EXPECT_EQ(r.height, 260);
}

}  // namespace
}  // namespace zel::test::parameters_window

namespace zel::test::parameters_window {
namespace {

// The items of a cell's menu that can be chosen, as the data view gets them.
std::vector<std::string> enabledItems(t_object *table, const char *column, t_param_object *r) {
  // The count goes in as the room for 32 items and comes out as the number filled in. Flags hold
  // one entry per item, zero for one that cannot be chosen; a null pointer means that all of them
  // can be. The caller frees the flags.
  t_atom items[32];
  t_atom_long count = 32, ticked = -1;
  char *flags = nullptr;
  object_method(table, sym("getcellmenu"), sym(column), r, &count, items, &flags, &ticked);
  std::vector<std::string> out;
  for (t_atom_long i = 0; i < count; ++i)
    if (!flags || flags[i]) out.push_back(atom_getsym(&items[i])->s_name);
  sysmem_freeptr(flags);
  return out;
}

TEST_F(ParametersWindow, MenusOfferWhatTheRecordsTypeAllows) {
  t_object *p = hubPatcher("synth");
  t_param_object *steps = record(p, "Steps", zel::parameters::kInt);
  t_param_object *blob = record(p, "Patch", zel::parameters::kBlob);
  t_param_object *level = record(p, "Level");
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  using Items = std::vector<std::string>;
  // An integer parameter is offered fewer modulation modes than the float one on the next line.
  EXPECT_EQ(enabledItems(table, "parameter_modmode", steps), (Items{"None", "Absolute"}));
  EXPECT_EQ(enabledItems(table, "parameter_modmode", level), (Items{"None", "Unipolar", "Bipolar", "Additive", "Absolute"}));
  // A blob cannot be automated, so the first of the three visibility choices is not offered.
  EXPECT_EQ(enabledItems(table, "parameter_invisible", blob), (Items{"Stored Only", "Hidden"}));
  EXPECT_EQ(enabledItems(table, "parameter_invisible", level), (Items{"Automated and Stored", "Stored Only", "Hidden"}));
  // "Set to Initial Value" is missing from the enabled items because this record has no initial
  // value yet.
  EXPECT_EQ(enabledItems(table, "tool", level), (Items{"Reveal in Patcher", "Update Initial Value"}))
      << "no initial value to set to";
}

TEST_F(ParametersWindow, SortingByOrderPutsTwoBeforeTenAndFlipsWithTheDirection) {
  t_object *p = hubPatcher("synth");
  // Filed in an order that matches neither expected result, so leaving the rows unsorted would
  // fail both checks. Sorting the numbers as text would fail too, since "10" comes before "2".
  t_param_object *ten = record(p, "ten"), *one = record(p, "one"), *two = record(p, "two");
  ten->order = 10;
  one->order = 1;
  two->order = 2;
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  t_object *dv = tp::param_hub_windata_dataview(table);
  auto names = [&] {
    std::vector<std::string> out;
    t_atom_long n = 0;
    void **rows = jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n);
    for (t_atom_long i = 0; rows && i < n; ++i) out.push_back(static_cast<t_param_object *>(rows[i])->longname->s_name);
    sysmem_freeptr(rows);
    return out;
  };
  using Names = std::vector<std::string>;
  // The last argument is the direction: 1 for ascending, 0 for descending.
  jdataview_sort(dv, sym("parameter_order"), 1);
  EXPECT_EQ(names(), (Names{"one", "two", "ten"}));
  jdataview_sort(dv, sym("parameter_order"), 0);
  EXPECT_EQ(names(), (Names{"ten", "two", "one"}));
}

TEST_F(ParametersWindow, TheToolMenuUpdatesOrAppliesTheInitialValue) {
  t_object *p = hubPatcher("synth");
  t_param_object *r = record(p, "Level");
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  // Sends the item's number as the menu does. Numbers count disabled items as well: "Update
  // Initial Value" is 3 although it comes second among the enabled items of a record without an
  // initial value.
  auto choose = [&](long item) {
    t_atom a;
    atom_setlong(&a, item);
    object_method(table, sym("tool_setvalue"), sym("tool"), r, (void *)1, &a);
  };
  ASSERT_EQ(r->initial_enable, 0);
  // With the initial value off, the command switches it on and does no more. The owner's value is
  // checked to show that nothing was sent to it.
  choose(3);
  EXPECT_EQ(r->initial_enable, 1) << "Update Initial Value without one only turns it on";
  EXPECT_DOUBLE_EQ(owners.back()->value, 0) << "and leaves the value";
  t_atom v;
  // Differs from the owner's present value of 0, so the next check can tell whether the value was
  // really applied.
  atom_setfloat(&v, 64);
  object_attr_setvalueof(r, sym("parameter_initial"), 1, &v);
  // The value travels the other way here, from the record's initial value to the owner.
  choose(2);
  EXPECT_DOUBLE_EQ(owners.back()->value, 64) << "Set to Initial Value sets the owner's value";
}

}  // namespace
}  // namespace zel::test::parameters_window

namespace zel::test::parameters_window {
namespace {

TEST_F(ParametersWindow, ASavedLayoutComesBackWithItsColumnsInOrderAndItsPlace) {
  // The list decides what is shown and in which order. parameter_info, hidden by default, becomes
  // visible and stands before the long name, while columns the list leaves out, such as
  // parameter_shortname, are hidden.
  writeState(R"({"rect": [60.0, 110.0, 900.0, 280.0], "state": {"columns": [)"
             R"({"name": "tool", "width": 21}, {"name": "parameter_order", "width": 40},)"
             R"({"name": "parameter_info", "width": 150}, {"name": "parameter_longname", "width": 120}]}})");
  t_object *p = hubPatcher("synth");
  record(p, "Volume");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_rect r{};
  patcherview_get_rect(viewOf(window), &r);
  EXPECT_EQ(r.x, 60);
  EXPECT_EQ(r.y, 110);
  EXPECT_EQ(r.width, 900);
  EXPECT_EQ(r.height, 280);
  using Columns = std::vector<std::string>;
  EXPECT_EQ(visibleColumns(tp::param_hub_windata_dataview(tableOf(window))),
            (Columns{"tool", "parameter_order", "parameter_info", "parameter_longname"}));

  // The widths come back as saved; the right-most column takes what the
  // window leaves, and a window closed and opened again shows the same.
  auto widths = [](t_object *w) {
    // The columns are stretched to the window while the message loop runs, so widths read before
    // this could still be the unstretched ones.
    ui::pump(100);
    std::vector<std::pair<std::string, long>> out;
    t_object *dv = tp::param_hub_windata_dataview(tableOf(w));
    for (t_atom_long i = 0, n = jdataview_getnumcolumns(dv); i < n; ++i) {
      t_jcolumn *c = jdataview_getnthcolumn(dv, i);
      if (c && jcolumn_getvisible(c)) out.emplace_back(jcolumn_getname(c)->s_name, (long)jcolumn_getwidth(c));
    }
    return out;
  };
  using Width = std::pair<std::string, long>;
  const auto shown = widths(window);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], (Width{"tool", 21}));
  EXPECT_EQ(shown[1], (Width{"parameter_order", 40}));
  EXPECT_EQ(shown[2], (Width{"parameter_info", 150}));
  // The first three columns take 21 + 40 + 150 = 211 of 900, leaving 689. The saved width of 120
  // is therefore not kept for the last column, and asking for more than 600 leaves room for a
  // scroll bar or borders.
  EXPECT_GT(shown[3].second, 600) << "the right-most column takes the rest of the 900 wide window";
  EXPECT_LE(21 + 40 + 150 + shown[3].second, 900);
  freeobject(patcherview_get_patcher(viewOf(window)));
  settle();
  ui::pump(50);
  // Makes the next window read the file that closing has just written, so the comparison covers
  // the whole way through the file and not just what was kept in memory.
  tp::param_hub_window_reread();
  t_object *again = open(p);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(widths(again), shown);
}

// What the file holds is made usable: names of no column skipped, a
// rectangle off every display moved onto one.
TEST_F(ParametersWindow, AStateFileFromAnotherMachineStillOpensAUsableWindow) {
  // The file holds a column that does not exist, a width of 2, a width of 500 and a position far
  // off the screen. The window has to open in spite of all four.
  writeState(R"({"rect": [9000.0, 7000.0, 700.0, 250.0], "state": {"columns": [)"
             R"({"name": "nosuch", "width": 80}, {"name": "parameter_longname", "width": 100},)"
             R"({"name": "parameter_info", "width": 2}, {"name": "tool", "width": 500}]}})");
  t_object *p = hubPatcher("synth");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_rect r{};
  patcherview_get_rect(viewOf(window), &r);
  const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  // Touching the display's usable area is enough; the exact place is not checked. The width must
  // stay at the saved 700, so the rectangle is moved, not shrunk.
  EXPECT_TRUE(area.intersects(juce::Rectangle<int>((int)r.x, (int)r.y, (int)r.width, (int)r.height)))
      << r.x << " " << r.y;
  EXPECT_EQ(r.width, 700);
  using Columns = std::vector<std::string>;
  EXPECT_EQ(visibleColumns(tp::param_hub_windata_dataview(tableOf(window))),
            (Columns{"parameter_longname", "parameter_info", "tool"}));
}

TEST_F(ParametersWindow, ClosingWritesTheRectangleAndTheVisibleColumns) {
  t_object *p = hubPatcher("synth");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_object *view = viewOf(window);
  const double moved[4] = {130, 150, 800, 240};
  object_attr_setdouble_array(view, sym("rect"), 4, moved);
  settle();
  // The file is written on closing, so it is read only after the patcher is freed and settle has
  // run.
  freeobject(patcherview_get_patcher(view));
  settle();
  std::ifstream in(stateFile(), std::ios::binary);
  // Checked apart from the parsing below, so that a file that was not written is reported with its
  // path and not as a bad dictionary.
  ASSERT_TRUE(in.good()) << stateFile();
  std::stringstream text;
  text << in.rdbuf();
  t_dictionary *d = nullptr;
  short folder = 0;
  ASSERT_EQ(preferences_path(nullptr, 0, &folder), 0);
  ASSERT_EQ(dictionary_read("parameter_window.json", folder, &d), KERR_NONE) << text.str();
  t_rect r{};
  ASSERT_EQ(dictionary_gettrect(d, sym("rect"), &r), KERR_NONE);
  EXPECT_EQ(r.x, 130);
  EXPECT_EQ(r.width, 800);
  // The state and the columns found in it are parts of the dictionary read above. Freeing that one
  // at the end is enough, and none of them may be used after it.
  t_object *state = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, sym("state"), &state), KERR_NONE);
  long count = 0;
  t_atom *columns = nullptr;
  ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(state), sym("columns"), &count, &columns), KERR_NONE);
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i) {
    t_symbol *name = nullptr;
    dictionary_getsym(reinterpret_cast<t_dictionary *>(atom_getobj(&columns[i])), sym("name"), &name);
    // An entry without a name shows up as "?" in the comparison instead of being passed over.
    names.push_back(name ? name->s_name : "?");
  }
  using Names = std::vector<std::string>;
  // These are the 11 columns visible by default, in display order. Hidden ones, such as
  // parameter_info and parameter_linknames, are not written.
  EXPECT_EQ(names, (Names{"tool", "parameter_order", "parameter_longname", "parameter_shortname", "parameter_type",
                          "parameter_range", "parameter_invisible", "parameter_unitstyle", "parameter_initial_enable",
                          "parameter_initial", "parameter_zelval"}));
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
}  // namespace zel::test::parameters_window

namespace zel::test::parameters_window {
namespace {

TEST_F(ParametersWindow, ASearchKeepsLongOrShortNamesHoldingTheTextWithItsCase) {
  t_object *p = hubPatcher("synth");
  record(p, "Volume");
  t_param_object *other = record(p, "Gain");
  // "Gain" can now match through its short name alone. "volume" has lower case in both names, so
  // it tells whether case counts.
  other->shortname = sym("Vol");
  record(p, "volume");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_object *dv = tp::param_hub_windata_dataview(tableOf(window));
  auto shown = [&] {
    std::vector<std::string> out;
    t_atom_long n = 0;
    void **rows = jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n);
    for (t_atom_long i = 0; rows && i < n; ++i) out.push_back(static_cast<t_param_object *>(rows[i])->longname->s_name);
    sysmem_freeptr(rows);
    // Sorted so that the order of the rows does not matter. Capitals sort before small letters,
    // which puts "volume" last.
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  object_method(window, sym("performsearch"), sym("Vol"));
  EXPECT_EQ(shown(), (Names{"Gain", "Volume"}));
  // An empty text ends the search and brings all the rows back.
  object_method(window, sym("performsearch"), sym(""));
  EXPECT_EQ(shown(), (Names{"Gain", "Volume", "volume"}));
}

TEST_F(ParametersWindow, APatcherThatMayNotBeSavedGivesADisabledTable) {
  t_object *p = hubPatcher("synth");
  t_param_object *r = record(p, "Volume");
  // Set before the window opens, so the table is made from a patcher that already refuses saving.
  // The cast reaches the patcher's own field.
  reinterpret_cast<zel::patcher::Patcher *>(p)->cansave = 0;
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(object_attr_getlong(table, sym("disabled")), 1);
  // These columns are asked one by one because the data view goes by the answer for each cell, not
  // by the table's disabled attribute alone.
  for (const char *column : {"parameter_longname", "parameter_zelval", "parameter_range"}) {
    SCOPED_TRACE(column);
    EXPECT_EQ((long)(t_ptr_int)object_method(table, sym("getcelleditable"), sym(column), r), 0);
  }
}

TEST_F(ParametersWindow, SnapshotCommandsNeedThePatcherToHoldItsHub) {
  t_object *p = hubPatcher("synth");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(object_commandenabled(window, sym("snapshotpatcher")), 1);
  EXPECT_EQ(object_commandenabled(window, sym("backtodefault")), 1);
  EXPECT_EQ(object_commandenabled(window, sym("floatprecision")), 1);

  // Makes a sub-patcher inside the top patcher. The top patcher holds the hub for it, as the next
  // assertion but one confirms.
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text \"p inner\" @patching_rect 0 0 50 20");
  ASSERT_NE(b, nullptr);
  t_object *sub = jbox_get_object(b);
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(jpatcher_get_hubholder(sub), sub);
  object_attr_setsym(sub, sym("name"), sym("inner"));
  // Asks for a hub on the sub-patcher itself, so that a window exists whose patcher is not its own
  // hub holder. That is the case in which the snapshot commands must be disabled.
  t_object *hub = parameter_get_hub_for_patcher(sub, 1);
  ASSERT_NE(hub, nullptr);
  object_method(hub, sym("show_window"));
  settle();
  t_object *inner = zel::parameters::param_hub_cast(hub)->window;
  ASSERT_NE(inner, nullptr);
  for (const char *command : {"snapshotpatcher", "restorepatchersnapshot", "backtodefault"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(object_commandenabled(inner, sym(command)), 0);
  }
  // Float precision concerns the display and not the patcher's snapshots, so it stays available.
  EXPECT_EQ(object_commandenabled(inner, sym("floatprecision")), 1);
}

TEST_F(ParametersWindow, FloatPrecisionTogglesTheTableAndTheHub) {
  t_object *p = hubPatcher("synth");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  t_object *table = tableOf(window);
  t_object *hub = parameter_get_hub_for_patcher(p, 0);
  ASSERT_EQ(object_attr_getlong(table, sym("floatprecision")), 0);
  // As the menu sends its command.
  t_atom rv;
  // The command must reach the table, which formats the text, and the hub, so both attributes are
  // checked after each toggle.
  object_method_typed(window, sym("floatprecision"), 0, nullptr, &rv);
  EXPECT_EQ(object_attr_getlong(table, sym("floatprecision")), 1);
  EXPECT_EQ(object_attr_getlong(hub, sym("floatprecision")), 1);
  // The menu item's check mark follows when the menu asks for it.
  long state = -1;
  EXPECT_EQ(object_commandenabled(window, sym("floatprecision")), 1);
  // The command table is shared by the whole process, so the menus are loaded only if nothing has
  // loaded them yet. ZEL_TEST_FIXTURES must be set, because the interface folder is found relative
  // to it.
  if (!jcommand_lookup(sym("floatprecision"))) {
    const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    jmenu_interface_fromfile("zelinterface.json", id);
  }
  ASSERT_NE(jcommand_lookup(sym("floatprecision")), nullptr);
  // Asking whether the command is enabled is also what updates its check mark, so this call has to
  // come before the state is read. It is made again because the menus may have been loaded since
  // the first one.
  object_commandenabled(window, sym("floatprecision"));
  jmenu_command_getstate(sym("floatprecision"), &state);
  EXPECT_EQ(state, 1);
  object_method_typed(window, sym("floatprecision"), 0, nullptr, &rv);
  EXPECT_EQ(object_attr_getlong(table, sym("floatprecision")), 0);
  EXPECT_EQ(object_attr_getlong(hub, sym("floatprecision")), 0);
  object_commandenabled(window, sym("floatprecision"));
  jmenu_command_getstate(sym("floatprecision"), &state);
  EXPECT_EQ(state, 0);
}

}  // namespace
}  // namespace zel::test::parameters_window

namespace zel::test::parameters_window {
namespace {

TEST_F(ParametersWindow, EditingANameInASubpatcherIsAnUndoableStepOfThatSubpatcher) {
  t_object *p = hubPatcher("synth");
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text \"p inner\" @patching_rect 0 0 50 20");
  ASSERT_NE(b, nullptr);
  t_object *sub = jbox_get_object(b);
  ASSERT_EQ(jpatcher_get_hubholder(sub), p);
  // The record is filed in the top patcher's hub, then its owner is moved to the sub-patcher by
  // changing "#P". The result is what a parameter inside a sub-patcher looks like: shown in the
  // top window but belonging to the patcher below.
  t_param_object *r = record(p, "Level");
  object_obex_storeflags(r->owner, sym("#P"), sub, 2);
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  t_atom a;
  atom_setsym(&a, sym("Depth"));
  object_method(table, sym("longname_setvalue"), sym("parameter_longname"), r, (void *)1, &a);
  EXPECT_EQ(r->longname, sym("Depth"));
  EXPECT_EQ(tp::param_hub_windata_celltext(table, sym("parameter_longname"), &r->ob), "Depth");
  // Undo is asked of the sub-patcher's controller. If the edit had been recorded with the top
  // patcher, this would leave the name at "Depth".
  jpatchercontroller_undo(jpatcher_get_controller(sub));
  settle();
  EXPECT_EQ(r->longname, sym("Level")) << "the step is the sub-patcher's";
}

}  // namespace
}  // namespace zel::test::parameters_window

namespace zel::test::parameters_window {
namespace {

// A box of the class the editor's hook gives "dblclick".
struct Tester {
  // The header comes first so that the address serves for both the box and its object.
  t_object ob;
  void *store;
};

// The registration hook runs between class_new and class_register, which is where it adds
// "dblclick" to the class. The static local keeps the class from being registered twice.
t_class *testerClass() {
  static t_class *c = [] {
    t_class *k = class_new("param_tester", nullptr, nullptr, sizeof(Tester), nullptr, 0);
    class_obexoffset_set(k, offsetof(Tester, store));
    run_class_registration(k);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(ParametersWindow, DoubleClickingATesterOpensItsHubsWindowOrSaysThereIsNoHub) {
  auto *t = static_cast<Tester *>(object_alloc(testerClass()));
  ASSERT_NE(zgetfn(&t->ob, sym("dblclick")), nullptr);
  // A patcher for which no hub was ever asked, so the first double click finds none. It is made by
  // hand and not with hubPatcher, which would give it one, and is freed at the end of the test.
  t_object *bare = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  object_obex_storeflags(t, sym("#P"), bare, 2);
  // Collects console lines from here on, so it must exist before the double click that prints the
  // message.
  TestConsole console;
  object_method(t, sym("dblclick"));
  bool said = false;
  for (const ConsoleLine &l : console.lines()) said = said || l.text.find("parameter: missing parameter hub.") != std::string::npos;
  EXPECT_TRUE(said);
  t_object *p = hubPatcher("synth");
  // The same box is moved to a patcher with a hub, so the difference between the two clicks comes
  // from the patcher alone.
  object_obex_storeflags(t, sym("#P"), p, 2);
  object_method(t, sym("dblclick"));
  settle();
  EXPECT_NE(H(p)->window, nullptr);
  freeobject(&t->ob);
  freeobject(bare);
}

}  // namespace
}  // namespace zel::test::parameters_window

namespace zel::test::parameters_window {
namespace {

// Whether the image holds a pixel near the colour inside the area.
bool holdsColour(const juce::Image &image, juce::Rectangle<int> area, juce::Colour want, int tolerance = 12) {
  // Stops at the first pixel whose red, green and blue are each within the tolerance. With red 61
  // and a tolerance of 12, reds from 49 to 73 pass. Alpha is not looked at. The area may reach
  // past the right or bottom edge of the image, but its corner must not be negative.
  for (int y = area.getY(); y < area.getBottom() && y < image.getHeight(); ++y)
    for (int x = area.getX(); x < area.getRight() && x < image.getWidth(); ++x) {
      const juce::Colour c = image.getPixelAt(x, y);
      if (std::abs(c.getRed() - want.getRed()) <= tolerance && std::abs(c.getGreen() - want.getGreen()) <= tolerance &&
          std::abs(c.getBlue() - want.getBlue()) <= tolerance)
        return true;
    }
  return false;
}

TEST_F(ParametersWindow, TheToolColumnMarksEachRecordWithATealDiscAndADeletedOneGrey) {
  t_object *p = hubPatcher("synth");
  record(p, "Alive");
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  auto shown = windowsTitled("Parameter Objects in synth");
  ASSERT_EQ(shown.size(), 1u);
  // The left 22 pixels, where the tool column stands, and enough height for the header and the
  // first rows.
  const juce::Rectangle<int> toolColumn(0, 0, 22, 120);
  juce::Image image = ui::snapshot(*shown[0]);
  EXPECT_TRUE(holdsColour(image, toolColumn, juce::Colour(61, 164, 181)));
  EXPECT_TRUE(holdsColour(image, toolColumn, juce::Colours::white)) << "the letter on the disc";
  // Grey is looked for with a tolerance of 4, so only levels from 124 to 132 count. It must be
  // absent now, or finding it later would prove nothing about the deleted record.
  EXPECT_FALSE(holdsColour(image, toolColumn, juce::Colour(128, 128, 128), 4));
  record(p, "Gone");
  settle();
  // The owner goes but its record stays, so the row remains and its disc changes colour. The
  // settle before this lets the row appear first.
  freeobject(&owners.back()->ob);
  owners.pop_back();
  settle();
  ui::pump(50);
  image = ui::snapshot(*shown[0]);
  EXPECT_TRUE(holdsColour(image, toolColumn, juce::Colour(128, 128, 128), 4)) << "a deleted record's disc is grey";
}

}  // namespace
}  // namespace zel::test::parameters_window


namespace zel::test::parameters_window {
namespace {

// The window's only data view component.
DataViewComponent *componentOf(t_object *dv) {
  // Gives null for a null data view and for one with no component yet. With several components it
  // would give the first, which is enough for a window that has one.
  t_linklist *all = dv ? reinterpret_cast<t_jdataview *>(dv)->components : nullptr;
  return all && linklist_getsize(all) > 0 ? static_cast<DataViewComponent *>(linklist_getindex(all, 0)) : nullptr;
}

// The Clue of a cell and of a column header are the window's entries named
// after the column.
TEST_F(ParametersWindow, HoveringACellOrAHeaderShowsTheColumnsClue) {
  // The texts are set by the test itself, so the result does not depend on what the clue file
  // says.
  nb::setClueMessage(sym("paramswindow"), sym("parameter_longname"), sym("Name"), sym("The long name of the parameter."));
  nb::setClueMessage(sym("paramswindow"), sym("parameter_shortname"), sym("Short Name"),
                     sym("The name shown where there is little room."));
  t_object *p = hubPatcher("synth");
  record(p, "Volume");
  t_object *dv = tp::param_hub_windata_dataview(tableOf(open(p)));
  DataViewComponent *c = componentOf(dv);
  ASSERT_NE(c, nullptr);
  juce::TableListBox *table = c->getTable();
  t_jcolumn *name = jdataview_getnamedcolumn(dv, sym("parameter_longname"));
  t_jcolumn *shortname = jdataview_getnamedcolumn(dv, sym("parameter_shortname"));
  // The position of row 0 in the table's own coordinates, which are those the mouse moves are
  // given in.
  const juce::Rectangle<int> cell = table->getCellPosition((int)name->id, 0, true);
  ui::mouseMove(*table, cell.getCentre());
  // A second move a few pixels on, still inside the cell, makes the pointer travel over the cell
  // rather than just arrive.
  ui::mouseMove(*table, cell.getCentre() + juce::Point<int>(3, 0));
  ui::pump(30);
  EXPECT_EQ(nb::clueShown(), (std::pair<std::string, std::string>{"Name", "The long name of the parameter."}));

  juce::TableHeaderComponent &header = table->getHeader();
  // Hidden columns are left out of the index because getColumnPosition counts visible columns.
  // Counting all of them would point at the wrong header.
  const auto at = header.getColumnPosition(header.getIndexOfColumnId((int)shortname->id, true)).getCentre();
  ui::mouseMove(header, at);
  ui::mouseMove(header, at + juce::Point<int>(2, 0));
  ui::pump(30);
  ASSERT_NE(c->getCaptionTracker(), nullptr);
  ASSERT_NE(c->getCaptionTracker()->getCaption(), nullptr);
  EXPECT_EQ(c->getCaptionTracker()->getCaption()->getText(), "The name shown where there is little room.");
  // Takes the pointer off the header, to the bottom of the table, before the window is torn down.
  ui::mouseMove(*table, {5, table->getHeight() - 2});
}

// Every column has its text in the program's clue file.
TEST_F(ParametersWindow, TheClueFileExplainsEveryColumn) {
  // ZEL_TEST_FIXTURES must be set, since the resources are found relative to it.
  const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read("zelclues.json", id, &d), KERR_NONE);
  long n = 0;
  t_atom *classes = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, sym("clues"), &n, &classes), KERR_NONE);
  // Collects the ids from the "paramswindow" entries. An entry counts only if it has both an id
  // and a text that is not empty, so a column with a blank explanation is reported as missing.
  std::set<std::string> keys;
  for (long i = 0; i < n; ++i) {
    auto *c = reinterpret_cast<t_dictionary *>(atom_getobj(&classes[i]));
    t_symbol *cls = nullptr;
    if (!c || dictionary_getsym(c, sym("class"), &cls) != KERR_NONE || cls != sym("paramswindow")) continue;
    long m = 0;
    t_atom *elements = nullptr;
    dictionary_getatoms(c, sym("elements"), &m, &elements);
    for (long k = 0; k < m; ++k) {
      t_symbol *key = nullptr, *text = nullptr;
      auto *e = reinterpret_cast<t_dictionary *>(atom_getobj(&elements[k]));
      if (e && dictionary_getsym(e, sym("id"), &key) == KERR_NONE && dictionary_getsym(e, sym("text"), &text) == KERR_NONE &&
          text && text->s_name[0])
        keys.insert(key->s_name);
    }
  }
  // The set holds copies of the names, so the dictionary can go before the window is opened.
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *p = hubPatcher("synth");
  t_object *dv = tp::param_hub_windata_dataview(tableOf(open(p)));
  for (t_atom_long i = 0, count = jdataview_getnumcolumns(dv); i < count; ++i) {
    t_symbol *column = jcolumn_getname(jdataview_getnthcolumn(dv, i));
    // The tool column is exempt from the check.
    if (column == sym("tool")) continue;
    EXPECT_TRUE(keys.count(column->s_name)) << column->s_name;
  }
}

// A client of the window: the notifications it hears.
struct Heard {
  t_object ob;
  // Borrowed from the fixture, so the listener has to be freed before the list goes.
  std::vector<std::string> *lines;
};

t_class *heardClass() {
  static t_class *c = [] {
    t_class *k = class_new("paramwindowheard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    // Writes down one line per notice: the message's name, and for "columnchanged" the column's
    // name after a space, as in "columnchanged parameter_zelval". Without a cell or a column name
    // the line is the bare message.
    class_addmethod(k, zel::asMethod(+[](Heard *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) -> void * {
                      std::string line = msg->s_name;
                      // The data view's cell notices name their column.
                      if (msg == gensym("columnchanged") && data)
                        if (t_symbol *col = jdataview_id2colname(sender, static_cast<t_celldesc *>(data)->column))
                          line += std::string(" ") + col->s_name;
                      x->lines->push_back(line);
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Adds listeners that note down what an object announces. A test attaches one with hear, makes a
// change, and counts the lines it caused.
class ParametersWindowHeard : public ParametersWindow {
 protected:
  void TearDown() override {
    // Listeners go before the base class frees the patchers, so the notices sent while those are
    // torn down find no freed listener.
    for (t_object *h : heard) freeobject(h);
    heard.clear();
    ParametersWindow::TearDown();
  }
  void hear(t_object *o) {
    auto *h = static_cast<Heard *>(object_alloc(heardClass()));
    // Set before the listener is attached, because a notice uses the pointer without checking it.
    h->lines = &lines;
    heard.push_back(&h->ob);
    object_attach_byptr_register(h, o, gensym("nobox"));
  }
  // Counts whole lines, so a column's name has to be given along with the message.
  long count(const std::string &line) const { return (long)std::count(lines.begin(), lines.end(), line); }
  std::vector<t_object *> heard;
  std::vector<std::string> lines;
};

TEST_F(ParametersWindowHeard, AValueChangeRedrawsTheTwoValueColumns) {
  t_object *p = hubPatcher("synth");
  t_param_object *r = record(p, "Volume");
  r->mmin = 0;
  r->mmax = 10;
  t_object *hub = parameter_get_hub_for_patcher(p, 0);
  // The record is gathered into the hub before the window opens, so that the hub follows its
  // value.
  object_method(hub, sym("gather"), (void *)0);
  object_method(hub, sym("swap"));
  t_object *dv = tp::param_hub_windata_dataview(tableOf(open(p)));
  ASSERT_NE(dv, nullptr);
  // This column is shown by hand so that both value columns are visible when the value changes.
  jcolumn_setvisible(jdataview_getnamedcolumn(dv, sym("parameter_treloval")), 1);
  settle();
  hear(dv);
  // Drops anything heard up to now, so that the counts below come from the value change alone.
  lines.clear();
  zel::parameters::param_object_parameter_settreloval(r, 0.5);
  settle();
  // Exactly one notice for each value column and none for the name: the change redraws two columns
  // and not the whole table.
  EXPECT_EQ(count("columnchanged parameter_treloval"), 1);
  EXPECT_EQ(count("columnchanged parameter_zelval"), 1);
  EXPECT_EQ(count("columnchanged parameter_longname"), 0);
}

// The snapshot toolbar item follows the patcher's autosave flag through the
// window, which only its own hub holder may set.
TEST_F(ParametersWindowHeard, TheAutosaveFlagOfThePatcherIsToldAndSetThroughTheWindow) {
  t_object *p = hubPatcher("synth");
  // The patcher is given the flag here, starting at 0, so that setting it to 1 is a real change.
  ASSERT_EQ(object_addattr_parse(p, "autosavesnapshot", sym("long"), 0, "0"), KERR_NONE);
  t_object *window = open(p);
  ASSERT_NE(window, nullptr);
  hear(window);
  // The request goes to the window, which passes it to the patcher; the patcher's change then
  // comes back as the notice counted below.
  object_method(window, sym("setautosavesnapshotstate"), (void *)1);
  settle();
  EXPECT_EQ(object_attr_getlong(p, sym("autosavesnapshot")), 1);
  EXPECT_EQ((long)(t_ptr_int)object_method(window, sym("getautosavesnapshotstate")), 1);
  EXPECT_EQ(count("updateautosavesnapshotstate"), 1);
  // Now the patcher is changed directly, behind the window's back. The notice is expected with no
  // settle in between, so the window must pass it on at once.
  object_attr_setlong(p, sym("autosavesnapshot"), 0);
  EXPECT_EQ(count("updateautosavesnapshotstate"), 2);
  EXPECT_EQ((long)(t_ptr_int)object_method(window, sym("getautosavesnapshotstate")), 0);
}

TEST_F(ParametersWindow, RevealInPatcherTingesTheBoxInItsWindow) {
  t_object *p = hubPatcher("synth");
  t_object *b = newobject_sprintf(p, "@zelclass filldemo @patching_rect 60 60 80 22");
  ASSERT_NE(b, nullptr);
  t_param_object *r = record(p, "Level");
  // Ties the record's owner to the box, which is what lets the command get from a parameter to the
  // box to show.
  object_obex_storeflags(r->owner, sym("#B"), b, 2);
  // The patcher needs a view on screen, for the command to mark the box in and for the test to
  // take pictures of.
  object_method(p, sym("vis"));
  settle();
  t_object *view = jpatcher_get_firstview(p);
  ASSERT_NE(view, nullptr);
  juce::Component *canvas = nullptr;
  object_method(view, sym("patchercomponent"), &canvas);
  ASSERT_NE(canvas, nullptr);
  juce::Component *top = canvas->getTopLevelComponent();
  t_object *table = tableOf(open(p));
  ASSERT_NE(table, nullptr);
  // Around the box, where the highlight grows past its edge.
  const juce::Rectangle<int> around =
      top->getLocalArea(canvas, juce::Rectangle<int>(54, 54, 92, 34)).getIntersection(top->getLocalBounds());
  // Taken after the Parameters window is open, so the two pictures differ by what the command
  // does. The area compared is the box, 60 60 80 22, grown by 6 on each side to 54 54 92 34.
  const juce::Image before = ui::snapshot(*top);
  t_atom a;
  // Item 0 of the tool menu is "Reveal in Patcher".
  atom_setlong(&a, 0);
  object_method(table, sym("tool_setvalue"), sym("tool"), r, (void *)1, &a);
  // The loop runs long enough for the highlight to be drawn, and the picture is taken before it is
  // expected to be gone.
  ui::pump(80);
  const juce::Image after = ui::snapshot(*top);
  long changed = 0;
  // At one pixel per unit the area has 92 x 34 = 3128 pixels, so more than 100 changed asks for a
  // visible mark without fixing its shape or colour. The area was cut to the window's bounds,
  // which keeps the reads inside both pictures.
  for (int y = around.getY(); y < around.getBottom(); ++y)
    for (int x = around.getX(); x < around.getRight(); ++x) changed += before.getPixelAt(x, y) != after.getPixelAt(x, y);
  EXPECT_GT(changed, 100) << "the box is highlighted";
}

}  // namespace
}  // namespace zel::test::parameters_window
