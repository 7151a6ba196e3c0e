// The parameter banks window as a person opens it from a hub: its place
// and title, a row per bank with the bank's name or its number, slot menus
// of the hub's parameters, and edits that reach the hub as stored banks.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/zelapp_jpatchercontroller.h"
#include "dataview/jdataview.h"
#include "parameters/param_banks_internal.h"
#include "parameters/param_hub_internal.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/ui_support.h"
#include "tests/tools/parameters/param_windows_testing.h"
#include "tools/parameters/param_banks_window.h"
#include "tools/parameters/param_hub_window.h"
#include "zel/jcolor.h"
#include "zel/parameter.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace zel::test::banks_window {
namespace {

namespace ui = zel::test::ui;
namespace tp = zel::tools::parameters;
using zel::parameters::t_param_bank;
using zel::parameters::t_param_hub;

// Symbols are interned by gensym, so equal texts give the same pointer.
t_symbol *sym(const char *s) { return gensym(s); }


using parameter_windows::Owner;
using parameter_windows::ownerClass;

// Each test starts from a patcher named "synth" whose hub holds four parameters. A test loads
// banks with setBanks, opens the window with open, sends messages to the window or its table,
// calls settle so deferred work runs, and reads the result back through column. Rows are pointers
// to t_param_bank, which row hands to the edit messages.
class BanksWindow : public dataview::UiBoxesTest {
 protected:
  void SetUp() override {
    UiBoxesTest::SetUp();
    // Bank edits are steps of the editing controller, as in the program.
    set_jpatchercontroller_interface(&controllerTable);
    param_hub_window_initclass();
    // The saved rectangle outlives a window and a test, and
    // ClosingElsewhereOpensTheNextWindowThere changes it. Setting it here keeps the expected 50,
    // 100, 1050, 300 independent of the order the tests run in.
    tp::param_banks_window_set_saved_rect(t_rect{50, 100, 1050, 300});
    // The "#P" symbol carries the patcher under construction. It is cleared while the top patcher
    // is made, so the new patcher gets no parent from it, and put back afterwards.
    t_object *building = gensym("#P")->s_thing;
    gensym("#P")->s_thing = nullptr;
    top = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    gensym("#P")->s_thing = building;
    object_attr_setsym(top, sym("name"), sym("synth"));
    hub = parameter_get_hub_for_patcher(top, 1);
    for (const char *name : {"cutoff", "reso", "drive", "mix"}) {
      auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
      owners.push_back(o);
      object_obex_storeflags(o, sym("#P"), top, 2);
      auto *r = zel::parameters::param_object_new(&o->ob);
      records.push_back(r);
      // The names are set before param_hub_file, which takes the long name as the key to file the
      // record under.
      r->longname = r->shortname = sym(name);
      r->loaded = 1;
      zel::parameters::param_hub_file(top, r->longname, r);
    }
    // The order is gather, then swap. The hub window's tests use the same pair to make a hub drop
    // a deleted record.
    object_method(hub, sym("gather"), (void *)0);
    object_method(hub, sym("swap"));
  }
  // The patcher goes first, while the records and owners its hub knows still exist. Then settle
  // runs the work that left behind, and records are freed before the owners they were made for.
  // The controller interface is unset last because freeing the patcher may still need it. The
  // check on top serves the test that frees the patcher itself.
  void TearDown() override {
    if (top) freeobject(top);
    settle();
    for (auto *r : records) freeobject(&r->ob);
    for (Owner *o : owners) freeobject(&o->ob);
    set_jpatchercontroller_interface(nullptr);
    UiBoxesTest::TearDown();
  }
  // The banks from their saved form: "name slot1 ... slot8" per bank.
  void setBanks(const std::vector<std::vector<std::string>> &banks) {
    t_dictionary *d = dictionary_new();
    for (size_t i = 0; i < banks.size(); ++i) {
      t_dictionary *b = dictionary_new();
      // Index and dictionary key are both the position in the list, so these banks have no gaps.
      dictionary_appendlong(b, sym("index"), (t_atom_long)i);
      dictionary_appendsym(b, sym("name"), sym(banks[i][0].c_str()));
      std::vector<t_atom> slots(8);
      // The first string of a bank is its name, so slot k reads entry k + 1 and missing slots
      // become "-". For {"fx", "drive", "mix"}, k = 0 gives "drive", k = 1 gives "mix", and k = 2
      // fails 3 < 3 and gives "-". A bank needs at least its name, even if empty, and names past
      // the eighth slot are ignored.
      for (size_t k = 0; k < 8; ++k) atom_setsym(&slots[k], sym(k + 1 < banks[i].size() ? banks[i][k + 1].c_str() : "-"));
      dictionary_appendatoms(b, sym("parameters"), 8, slots.data());
      dictionary_appenddictionary(d, sym(std::to_string(i).c_str()), reinterpret_cast<t_object *>(b));
    }
    zel::parameters::param_banks_fromdictionary(hub, d);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  // The window is read from the hub's own field after the deferred opening has run, so a window
  // that did not open comes back as null. With a window already open the result is that same one.
  t_object *open() {
    object_method(hub, sym("showbankswindow"));
    settle();
    ui::pump(50);
    return zel::parameters::param_hub_cast(hub)->bankswindow;
  }
  // The table comes back through the pointer argument, not as the return value, and stays null if
  // nothing fills it in.
  static t_object *tableOf(t_object *w) {
    t_object *t = nullptr;
    object_method(w, sym("getviewer"), &t);
    return t;
  }
  static t_object *viewOf(t_object *w) { return static_cast<t_object *>(object_method(w, sym("getpatcherview"))); }
  // The rows' texts in the column, in order.
  static std::vector<std::string> column(t_object *table, const char *name) {
    // The text is what getcelltext gives for display, not the stored field: a bank stored with an
    // empty name reads "Bank 1". The array of rows belongs to the caller and is freed here. A null
    // array gives an empty list.
    t_object *dv = tp::param_banks_windata_dataview(table);
    std::vector<std::string> out;
    t_atom_long n = 0;
    void **rows = jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n);
    for (t_atom_long i = 0; rows && i < n; ++i) {
      char text[256] = "";
      object_method(table, sym("getcelltext"), sym(name), rows[i], text, (void *)(t_ptr_int)sizeof text);
      out.push_back(text);
    }
    sysmem_freeptr(rows);
    return out;
  }
  // Gives null for an index past the last row. Freeing the array leaves the bank it pointed to
  // alone, but the bank is the hub's, so the tests ask for the row again after an edit instead of
  // keeping the pointer.
  static void *row(t_object *table, long i) {
    t_object *dv = tp::param_banks_windata_dataview(table);
    t_atom_long n = 0;
    void **rows = jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n);
    void *r = rows && i < n ? rows[i] : nullptr;
    sysmem_freeptr(rows);
    return r;
  }

  // Set to null by a test that frees the patcher itself, so TearDown does not free it twice.
  t_object *top = nullptr;
  t_object *hub = nullptr;
  std::vector<Owner *> owners;
  std::vector<zel::parameters::t_param_object *> records;
  // Registered by address in SetUp, so it has to live as long as the fixture and be unregistered
  // before it goes.
  zelapp_jpatchercontroller controllerTable;
};

using Texts = std::vector<std::string>;

TEST_F(BanksWindow, OpensAtItsPlaceTitledWithThePatchersNameAndShowsEachBank) {
  setBanks({{"", "cutoff"}, {"fx", "drive", "mix"}});
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  t_rect r{};
  ASSERT_EQ(patcherview_get_rect(viewOf(w), &r), KERR_NONE);
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 100);
  EXPECT_EQ(r.width, 1050);
  EXPECT_EQ(r.height, 300);
  int titled = 0;
  // Counting over all top-level windows makes a second window with the same title fail the test,
  // not just a missing one.
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *tw = juce::TopLevelWindow::getTopLevelWindow(i); tw && tw->getName() == "Parameter Banks in synth") {
      ++titled;
      ui::saveSnapshotIfAsked(*tw, "banks_window");
    }
  EXPECT_EQ(titled, 1);
  t_object *table = tableOf(w);
  // The first bank has no name and shows its number, index 0 plus one. The second shows its own
  // name.
  EXPECT_EQ(column(table, "bankname"), (Texts{"Bank 1", "fx"}));
  EXPECT_EQ(column(table, "param1"), (Texts{"cutoff", "drive"}));
  // Both banks name fewer than three parameters, so their third slot holds the "-" that setBanks
  // filled in.
  EXPECT_EQ(column(table, "param3"), (Texts{"-", "-"}));
  EXPECT_EQ(open(), w) << "a second show raises the same window";
}

TEST_F(BanksWindow, ChoosingTheEmptyItemEmptiesTheSlotAndARefusedEditLeavesTheNextOneWorking) {
  setBanks({{"main", "cutoff", "reso"}});
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  t_object *table = tableOf(w);
  t_atom a;
  // The menu's empty item is "--", while an empty slot is stored and shown as "-".
  atom_setsym(&a, sym("--"));
  object_method(table, sym("banks_setvalue"), sym("param2"), row(table, 0), (void *)1, &a);
  settle();
  ui::pump(30);
  EXPECT_EQ(column(table, "param2"), (Texts{"-"}));
  // A bank the hub refuses (an index beyond what it keeps), then a good edit.
  t_param_bank bogus = *static_cast<t_param_bank *>(row(table, 0));
  bogus.index = zel::parameters::kMaxParameterBanks + 5;
  object_method(table, sym("banks_setvalue"), sym("bankname"), &bogus, (void *)1, &a);
  atom_setsym(&a, sym("lead"));
  object_method(table, sym("banks_setvalue"), sym("bankname"), row(table, 0), (void *)1, &a);
  settle();
  ui::pump(30);
  // One row named "lead" shows both things at once: the refused edit added no bank and set no
  // name, and the next edit went through.
  EXPECT_EQ(column(table, "bankname"), (Texts{"lead"}));
}

// The hub goes with its patcher while the window is open: the window shows
// none of the freed banks from that moment, paints, and closes.
TEST_F(BanksWindow, FreeingTheHubEmptiesTheOpenWindowAndClosesIt) {
  setBanks({{"main", "cutoff"}, {"fx", "drive"}});
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  t_object *table = tableOf(w);
  ASSERT_EQ(column(table, "bankname").size(), 2u);
  // Besides counting the windows, this paints each one it finds through snapshot, which would
  // reach a freed bank if the table still held its row.
  auto windows = [] {
    int n = 0;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
      if (auto *tw = juce::TopLevelWindow::getTopLevelWindow(i); tw && tw->getName() == "Parameter Banks in synth") {
        ++n;
        ui::snapshot(*tw);
      }
    return n;
  };
  // The member is nulled as the patcher is freed, so TearDown skips it. There is no settle before
  // the next two checks: the rows must be gone at once, while the window itself closes later, in
  // deferred work. That is why table can still be used here.
  freeobject(std::exchange(top, nullptr));
  EXPECT_EQ(column(table, "bankname"), Texts{}) << "before the window closes";
  EXPECT_EQ(windows(), 1) << "painted once more, with no rows";
  settle();
  ui::pump(30);
  EXPECT_EQ(windows(), 0);
}

TEST_F(BanksWindow, ClosingElsewhereOpensTheNextWindowThere) {
  setBanks({{"main"}});
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  // The order is x, y, width, height.
  const double moved[4] = {140, 160, 600, 220};
  object_attr_setdouble_array(viewOf(w), sym("rect"), 4, moved);
  settle();
  // Freeing the patcher shown in the view closes the window. The settle before it lets the new
  // rectangle take effect first.
  freeobject(patcherview_get_patcher(viewOf(w)));
  settle();
  ui::pump(30);
  // The hub must forget the closed window, or the next open would return a dangling pointer.
  EXPECT_EQ(zel::parameters::param_hub_cast(hub)->bankswindow, nullptr);
  t_object *again = open();
  ASSERT_NE(again, nullptr);
  t_rect r{};
  patcherview_get_rect(viewOf(again), &r);
  EXPECT_EQ(r.x, 140);
  EXPECT_EQ(r.y, 160);
  EXPECT_EQ(r.width, 600);
}

}  // namespace
}  // namespace zel::test::banks_window

namespace zel::test::banks_window {
namespace {

TEST_F(BanksWindow, ASlotsMenuListsTheParametersAfterTheEmptyItem) {
  setBanks({{"main"}});
  t_object *table = tableOf(open());
  ASSERT_NE(table, nullptr);
  t_atom items[600];
  // The count goes in as the room in the array, 600 items, and comes out as the number filled in.
  t_atom_long count = 600, ticked = -1;
  char *flags = nullptr;
  object_method(table, sym("getcellmenu"), sym("param1"), row(table, 0), &count, items, &flags, &ticked);
  std::vector<std::string> names;
  for (t_atom_long i = 0; i < count; ++i) names.push_back(atom_getsym(&items[i])->s_name);
  sysmem_freeptr(flags);
  // The parameters are in alphabetical order, not the order they were filed in, which was cutoff,
  // reso, drive, mix.
  EXPECT_EQ(names, (Texts{"--", "cutoff", "drive", "mix", "reso"}));
}

TEST_F(BanksWindow, AddBankAfterTheSelectedBankMovesTheFollowingBanksUp) {
  setBanks({{"one"}, {"two"}, {"three"}});
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  t_object *table = tableOf(w);
  t_object *dv = tp::param_banks_windata_dataview(table);
  // Selects "two" at index 1, so the new bank goes in at index 2 and "three" moves to index 3. The
  // new bank has no name and shows its number, "Bank 3", while "three" keeps its own name.
  jdataview_selectcellinview(dv, viewOf(w), sym("bankname"), row(table, 1));
  settle();
  t_atom rv;
  object_method_typed(w, sym("addbank"), 0, nullptr, &rv);
  settle();
  ui::pump(30);
  EXPECT_EQ(column(table, "bankname"), (Texts{"one", "two", "Bank 3", "three"}));
}

}  // namespace
}  // namespace zel::test::banks_window

namespace zel::test::banks_window {
namespace {

TEST_F(BanksWindow, RemoveBankDeletesTheSelectedBankAndNeedsASelection) {
  setBanks({{"one"}, {"two"}, {"three"}});
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  t_object *table = tableOf(w);
  // Removing needs a selected row; adding is offered with or without one.
  EXPECT_EQ(object_commandenabled(w, sym("removebank")), 0) << "nothing selected";
  EXPECT_EQ(object_commandenabled(w, sym("addbank")), 1);
  jdataview_selectcellinview(tp::param_banks_windata_dataview(table), viewOf(w), sym("bankname"), row(table, 1));
  settle();
  EXPECT_EQ(object_commandenabled(w, sym("removebank")), 1);
  t_atom rv;
  object_method_typed(w, sym("removebank"), 0, nullptr, &rv);
  settle();
  ui::pump(30);
  EXPECT_EQ(column(table, "bankname"), (Texts{"one", "three"}));
  // The hub's count is checked too, so that a row merely hidden by the table would not pass.
  EXPECT_EQ(zel::parameters::param_banks_getbankcount(hub), 2);
}

// A bank stored past a gap leaves a placeholder in the gap: shown in the
// disabled text colour until it is edited into a bank of its own.
TEST_F(BanksWindow, APlaceholderBankIsGreyUntilItIsEdited) {
  t_dictionary *d = dictionary_new();
  // Indices 0 and 2 leave index 1 unfilled. The hub makes the placeholder there, which reads "Bank
  // 2" because it has no name.
  for (auto [index, name] : {std::pair<long, const char *>{0, "one"}, {2, "three"}}) {
    t_dictionary *b = dictionary_new();
    dictionary_appendlong(b, sym("index"), index);
    dictionary_appendsym(b, sym("name"), sym(name));
    std::vector<t_atom> slots(8);
    for (t_atom &a : slots) atom_setsym(&a, sym("-"));
    dictionary_appendatoms(b, sym("parameters"), 8, slots.data());
    dictionary_appenddictionary(d, sym(std::to_string(index).c_str()), reinterpret_cast<t_object *>(b));
  }
  zel::parameters::param_banks_fromdictionary(hub, d);
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  t_object *table = tableOf(w);
  EXPECT_EQ(column(table, "bankname"), (Texts{"one", "Bank 2", "three"}));
  t_jrgba disabled{};
  ASSERT_EQ(jcolor_getcolor(sym("inspector_disabled_text"), &disabled, &disabled), KERR_NONE);
  auto colour = [&](long i) {
    // The colour goes in filled with a marker standing for the default. A cell that wants the
    // default leaves it untouched, so getting the marker back means no colour was chosen.
    t_jrgba c{0.25, 0.5, 0.75, 1};
    object_method(table, sym("getcelltextcolor"), sym("bankname"), row(table, i), &c);
    return c;
  };
  auto same = [](t_jrgba a, t_jrgba b) {
    // Exact comparison works because the values are copied, not computed, and 0.25, 0.5 and 0.75
    // are exact in binary.
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
  };
  EXPECT_TRUE(same(colour(1), disabled));
  EXPECT_TRUE(same(colour(0), t_jrgba{0.25, 0.5, 0.75, 1})) << "a real bank keeps the default colour";
  EXPECT_TRUE(static_cast<t_param_bank *>(row(table, 1))->placeholder);

  // Giving the placeholder a name is the edit that turns it into a bank, which clears its flag and
  // its grey text.
  t_atom a;
  atom_setsym(&a, sym("two"));
  object_method(table, sym("banks_setvalue"), sym("bankname"), row(table, 1), (void *)1, &a);
  settle();
  ui::pump(30);
  EXPECT_EQ(column(table, "bankname"), (Texts{"one", "two", "three"}));
  EXPECT_FALSE(static_cast<t_param_bank *>(row(table, 1))->placeholder);
  EXPECT_TRUE(same(colour(1), t_jrgba{0.25, 0.5, 0.75, 1}));
}

// The window's undo and redo are the hub patcher's, through its first view.
TEST_F(BanksWindow, UndoAndRedoAreThoseOfTheHubPatchersView) {
  setBanks({{"main", "cutoff"}});
  t_object *w = open();
  ASSERT_NE(w, nullptr);
  t_object *table = tableOf(w);
  // Undo goes through the patcher's first view, so without one the command is disabled. Sending
  // "vis" below gives the patcher that view.
  EXPECT_EQ(object_commandenabled(w, sym("undo")), 0) << "the patcher has no view";
  object_method(top, sym("vis"));
  settle();
  ASSERT_NE(jpatcher_get_firstview(top), nullptr);
  t_atom a;
  atom_setsym(&a, sym("lead"));
  object_method(table, sym("banks_setvalue"), sym("bankname"), row(table, 0), (void *)1, &a);
  settle();
  ASSERT_EQ(column(table, "bankname"), (Texts{"lead"}));
  EXPECT_EQ(object_commandenabled(w, sym("undo")), 1);
  EXPECT_EQ(object_commandenabled(w, sym("redo")), 0);
  t_atom rv;
  object_method_typed(w, sym("undo"), 0, nullptr, &rv);
  settle();
  ui::pump(30);
  EXPECT_EQ(column(table, "bankname"), (Texts{"main"}));
  // Undoing the edit is what makes redo available; before it, redo was disabled.
  EXPECT_EQ(object_commandenabled(w, sym("redo")), 1);
  object_method_typed(w, sym("redo"), 0, nullptr, &rv);
  settle();
  ui::pump(30);
  EXPECT_EQ(column(table, "bankname"), (Texts{"lead"}));
}

}  // namespace
}  // namespace zel::test::banks_window
