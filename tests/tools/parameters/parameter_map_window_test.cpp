// The Mappings window as the `mappings` box opens it: its title, its list
// box, the source type it starts on, the cells of MIDI and key mappings and
// edits that reach the table as undoable steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/zelapp_jpatchercontroller.h"
#include "dataview/DataViewComponent.h"
#include "dataview/LabelCustomComponent.h"
#include "dataview/jdataview.h"
#include "kernel/core/interface_defaults.h"
#include "parameters/mapping/parameter_map_internal.h"
#include "parameters/param_hub_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/patcheredit/param_edits_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_support.h"
#include "tests/tools/parameters/param_windows_testing.h"
#include "tools/inspector/outside.h"
#include "tools/parameters/parameter_map_window.h"
#include "uikit/jmenu_internal.h"
#include "uikit/ZelMenuModel.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/jpatcher_script.h"
#include "zel/parameter.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace zel::test::mappings_window {
namespace {

namespace ui = zel::test::ui;
namespace tp = zel::tools::parameters;

// Symbols are compared by pointer throughout these tests, which relies on gensym giving the same
// t_symbol for the same spelling.
t_symbol *sym(const char *s) { return gensym(s); }


using parameter_windows::Owner;
using parameter_windows::ownerClass;

// One mapping for tree() to create. The source name counts channels from zero while the cell's
// text counts them from one: "7.ctrl.1.chan.midi" is shown as "CC#7/2".
struct Mapping {
  const char *type;
  const char *srcname;
  const char *param;
  // Goes unchanged into the dictionary's "flags" entry. The tests here pass 2 with ctrl sources, 3
  // with notes and 1 with keys.
  long flags;
};

// Fixture holding one patcher tree and one window on its mapping table. A test calls tree() first
// and open() second, since open() hands the tree's table to the window. Tests that need several
// trees call TearDown() and SetUp() by hand between them, so both have to work repeatedly on the
// same fixture object.
class MappingsWindow : public dataview::UiBoxesTest {
 protected:
  // The controller table is installed before a patcher is made, because the undo checks go through
  // the controller of the patcher that tree() creates afterwards.
  void SetUp() override {
    UiBoxesTest::SetUp();
    set_jpatchercontroller_interface(&controllerTable);
    parameter_map_init();
    parameter_map_window_initclass();
    outside_initclass();
  }
  // Frees from the outside in: the window, then the patcher, then settle() runs work still queued
  // while the records and owners exist. Records go before the owners they were made on. Pointers
  // are nulled and vectors cleared so that a second call, by hand or by the test framework, frees
  // nothing twice.
  void TearDown() override {
    if (window) freeobject(window);
    window = nullptr;
    if (top) freeobject(top);
    top = nullptr;
    settle();
    for (auto *r : records) freeobject(&r->ob);
    for (Owner *o : owners) freeobject(&o->ob);
    records.clear();
    owners.clear();
    set_jpatchercontroller_interface(nullptr);
    UiBoxesTest::TearDown();
  }
  // A top patcher of the name with parameters and mappings.
  void tree(const char *name, const std::vector<const char *> &params, const std::vector<Mapping> &maps) {
    // The patcher bound to #P is set aside while the new one is made, so the new one is a top
    // patcher and not the child of whatever was being built. The old binding is put back right
    // after.
    t_object *building = gensym("#P")->s_thing;
    gensym("#P")->s_thing = nullptr;
    top = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    gensym("#P")->s_thing = building;
    object_attr_setsym(top, sym("name"), sym(name));
    t_object *hub = parameter_get_hub_for_patcher(top, 1);
    for (const char *p : params) {
      // The owner goes into the fixture's vector at once, and so does its record below, so that
      // TearDown() frees them wherever the test stops.
      auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
      owners.push_back(o);
      // An owner sits in no box, so its patcher is stored under #P by hand.
      object_obex_storeflags(o, sym("#P"), top, 2);
      auto *r = zel::parameters::param_object_new(&o->ob);
      records.push_back(r);
      // The names are set before the record is filed, because longname is the key that
      // param_hub_file gets. One string serves as both names, so a mapping's dstname is simply the
      // name given to tree().
      r->longname = r->shortname = sym(p);
      r->mmax = 127;
      r->loaded = 1;
      zel::parameters::param_hub_file(top, r->longname, r);
    }
    // Gather and swap come after the last record is filed and before the first mapping is made,
    // since the mappings name those parameters as their targets. A test that adds parameter boxes
    // later has to send the pair again.
    object_method(hub, sym("gather"), (void *)0);
    object_method(hub, sym("swap"));
    for (const Mapping &m : maps) {
      // The dictionary stays this loop's own: docreate_direct reads it and it is freed here. The
      // range 0 to 127 is what later tests count on, for example when typing 127 into "max" has to
      // count as no change.
      t_dictionary *d = dictionary_new();
      dictionary_appendsym(d, sym("srctype"), sym(m.type));
      dictionary_appendsym(d, sym("srcname"), sym(m.srcname));
      dictionary_appendsym(d, sym("dstname"), sym(m.param));
      dictionary_appendfloat(d, sym("min"), 0);
      dictionary_appendfloat(d, sym("max"), 127);
      dictionary_appendlong(d, sym("flags"), m.flags);
      // Zero means the mapping was made. Mappings made this way leave no undo step, which is why
      // tests can expect canundo to be 0 right after tree().
      EXPECT_EQ(parameter_map_docreate_direct(top, d), 0) << m.srcname;
      freeobject(reinterpret_cast<t_object *>(d));
    }
    settle();
  }
  // The table as the plain object that messages and notifications take, or null when the tree has
  // none. It is looked up at each call and not kept.
  t_object *table() const {
    t_parameter_map *m = zel::mapping::parameter_map_get(top, false);
    return m ? &m->ob : nullptr;
  }
  // Opens the window as the box does: a window of its own, filled.
  t_object *open() {
    // Kept in the fixture before anything else is done with it, so TearDown() frees it even if a
    // later step fails. The view is made before the table is asked to fill the window; the 0 gives
    // the view a window of its own, where the sidebar test passes 1. Settling and pumping then let
    // queued work and layout finish before cells are read.
    window = static_cast<t_object *>(object_new(gensym("nobox"), sym("parameter_map_window"), table()));
    if (!window) return nullptr;
    object_method(window, sym("makepatcherview"), (void *)0);
    object_method(table(), sym("updatewindow"), window);
    settle();
    ui::pump(50);
    return window;
  }
  // The viewer is written through the pointer, so starting from null makes an unanswered message
  // read as "no list".
  t_object *list() const {
    t_object *l = nullptr;
    object_method(window, sym("getviewer"), &l);
    return l;
  }
  t_object *dv() const { return tp::parameter_map_windata_dataview(list()); }
  // The object of the window patcher's box of that class, or null.
  t_object *boxOfClass(const char *cls) const {
    // The window's patcher is reached through its list box, and its boxes are walked from the
    // first; the first one whose object has the class is taken. Boxes without an object are passed
    // over.
    t_object *p = list() ? jbox_get_patcher(list()) : nullptr;
    for (t_object *b = p ? jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b))
      if (jbox_get_object(b) && object_classname(jbox_get_object(b)) == sym(cls)) return jbox_get_object(b);
    return nullptr;
  }
  static std::vector<double> rectOf(t_object *box) {
    // Filled with -1 so that a read that fails cannot pass for a rectangle: the expected ones hold
    // no negative number.
    double r[4] = {-1, -1, -1, -1};
    object_attr_getdouble_array(box, sym("patching_rect"), 4, r);
    return std::vector<double>(r, r + 4);
  }
  // The rows of the first section, in the order the view keeps them. The array belongs to the
  // caller and is freed here, but the rows themselves do not: a refresh replaces them, so a
  // pointer taken before an edit must not be used after it. Call this again instead.
  std::vector<t_parameter_mapinfo *> rows() const {
    std::vector<t_parameter_mapinfo *> out;
    t_atom_long n = 0;
    void **all = jdataview_section_getallrows(dv(), jdataview_getnthsection(dv(), 0), &n);
    for (t_atom_long i = 0; all && i < n; ++i) out.push_back(static_cast<t_parameter_mapinfo *>(all[i]));
    sysmem_freeptr(all);
    return out;
  }
  // Searches the rows shown and not the table, so a mapping that the current filter hides gives
  // null. Switch the filter first to find a row of the other type.
  t_parameter_mapinfo *rowFor(const char *param) const {
    for (t_parameter_mapinfo *r : rows())
      if (r->dstname == gensym(param)) return r;
    return nullptr;
  }
  // Asks the list for the text, without needing a cell on screen. The buffer's size is passed as a
  // pointer-sized value because object_method takes its arguments that way, and the empty start
  // makes an unanswered message give "".
  std::string text(const char *column, t_parameter_mapinfo *r) const {
    char buf[256] = "";
    object_method(list(), sym("getcelltext"), sym(column), r, buf, (void *)(t_ptr_int)sizeof buf);
    return buf;
  }
  // Sends the value as one atom straight to the list, past the cell's own editor. The waits let
  // the refresh and the re-selection run, after which r may have been replaced: look the row up
  // again before using it.
  void edit(const char *column, t_parameter_mapinfo *r, t_atom value) {
    object_method(list(), sym("map_setvalue"), sym(column), r, (void *)1, &value);
    settle();
    ui::pump(30);
  }
  static t_atom symbolAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  static t_atom floatAtom(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
  }
  t_object *controller() const { return jpatcher_get_controller(top); }

  t_object *top = nullptr;
  t_object *window = nullptr;
  std::vector<Owner *> owners;
  std::vector<zel::parameters::t_param_object *> records;
  // Registered by address in SetUp(), so it has to live as long as the registration does;
  // TearDown() clears that before the fixture goes.
  zelapp_jpatchercontroller controllerTable;
};

TEST_F(MappingsWindow, OpensTitledWithThePatchersNameAndItsListBelowTheSelector) {
  tree("synth", {"cutoff", "pad", "gate"},
       {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}, {"midi", "60.note.0.chan.midi", "pad", 3},
        {"key", "97.char.key", "gate", 1}});
  ASSERT_NE(open(), nullptr);
  int titled = 0;
  // Counting matches by exact title checks two things at once: zero means the window did not open
  // or carries another name, two that it opened twice.
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i); w && w->getName() == "Mappings in synth") {
      ++titled;
      ui::saveSnapshotIfAsked(*w, "mappings_window");
      // Keeps the window on screen for that many milliseconds so a person can look at it; with the
      // variable unset there is no wait.
      if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
    }
  EXPECT_EQ(titled, 1);
  ASSERT_NE(list(), nullptr);
  double r[4] = {0, 0, 0, 0};
  ASSERT_EQ(object_attr_getdouble_array(list(), sym("patching_rect"), 4, r), 4);
  // The list starts at 30, where the selector ends, and reaches 30 + 570 = 600.
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 30, 600, 570}));
  // Three mappings were made, but the window starts on MIDI, so the one for "gate" is left out.
  EXPECT_EQ(rows().size(), 2u) << "the MIDI mappings";
  EXPECT_EQ(jdataview_getnumcolumns(dv()), 11);
  ASSERT_NE(rowFor("cutoff"), nullptr);
  // tree() writes no "trigger" entry, so this is the text of a mapping's default trigger mode.
  EXPECT_EQ(text("trigger", rowFor("pad")), "Toggle");
}

TEST_F(MappingsWindow, TheSelectorAndItsSeparatorSpanTheWindowAboveTheList) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  t_object *tabs = boxOfClass("tab");
  t_object *line = boxOfClass("trelo.line");
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(rectOf(tabs), (std::vector<double>{0, 0, 600, 30}));
  // The line covers 29 to 31 and so lies across the edge at 30 between selector and list.
  EXPECT_EQ(rectOf(line), (std::vector<double>{0, 29, 600, 2}));
  long n = 0;
  // Null on entry, so the getter allocates the atoms and the test frees them below.
  t_atom *names = nullptr;
  ASSERT_EQ(object_attr_getvalueof(tabs, sym("tabs"), &n, &names), KERR_NONE);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(atom_getsym(names)->s_name, "MIDI");
  EXPECT_STREQ(atom_getsym(names + 1)->s_name, "Keyboard");
  sysmem_freeptr(names);
  EXPECT_EQ(object_attr_getsym(tabs, sym("activetabname")), sym("MIDI"));
  // The table's filter change moves the selector.
  object_method(window, sym("notify"), sym("nobox"), sym("updatefilter"), table(), sym("key"));
  // The selected tab and the window's filter are read separately, as a change has to reach both.
  EXPECT_EQ(object_attr_getsym(tabs, sym("activetabname")), sym("Keyboard"));
  EXPECT_EQ(tp::parameter_map_window_filter(window), sym("key"));
  // Only the table moves it.
  object_method(window, sym("notify"), sym("nobox"), sym("updatefilter"), tabs, sym("midi"));
  // This notification names "midi" but comes from the tab object. If the window ignored the
  // sender, the filter would be back on MIDI here.
  EXPECT_EQ(tp::parameter_map_window_filter(window), sym("key"));
  EXPECT_EQ(object_attr_getsym(tabs, sym("activetabname")), sym("Keyboard"));
}

TEST_F(MappingsWindow, ChoosingKeyboardShowsKeyMappingsAndMovesMappingModeToKeys) {
  tree("synth", {"cutoff", "gate"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}, {"key", "97.char.key", "gate", 1}});
  // Mapping mode is on for MIDI before the window opens, so that the change of tab below has a
  // mode to move. Zero means it was switched on.
  ASSERT_EQ(parameter_map_mappingenabled(top, sym("midi"), 1), 0);
  ASSERT_NE(open(), nullptr);
  t_object *tabs = boxOfClass("tab");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(object_attr_getsym(tabs, sym("activetabname")), sym("MIDI"));
  // Tabs count from zero: 1 is "Keyboard", 0 is "MIDI". The number goes to the tab object itself,
  // so what is tested is the path from the selector to the window, and not the table's
  // notification.
  object_method(tabs, sym("int"), (void *)(t_ptr_int)1);
  settle();
  ui::pump(30);
  EXPECT_EQ(tp::parameter_map_window_filter(window), sym("key"));
  ASSERT_EQ(rows().size(), 1u);
  // The one row could also be a leftover MIDI mapping, since the tree has one of each, so its type
  // is checked too.
  EXPECT_EQ(rows()[0]->srctype, sym("key"));
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i); w && w->getName() == "Mappings in synth") {
      ui::saveSnapshotIfAsked(*w, "mappings_window_keyboard");
      if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
    }
  t_symbol *mapped = nullptr;
  EXPECT_TRUE(parameter_map_ismapping(top, &mapped));
  EXPECT_EQ(mapped, sym("key"));
  // Back to MIDI: the MIDI rows, and mapping mode follows.
  object_method(tabs, sym("int"), (void *)(t_ptr_int)0);
  settle();
  EXPECT_EQ(tp::parameter_map_window_filter(window), sym("midi"));
  EXPECT_TRUE(parameter_map_ismapping(top, &mapped));
  EXPECT_EQ(mapped, sym("midi"));
  // The mode was switched on by this test and is switched off again before the tree is freed.
  parameter_map_mappingenabled(top, nullptr, 0);
}

// The title is a dictionary entry: words of a name never become
// attributes of the window's patcher.
TEST_F(MappingsWindow, ANameHoldingAttributeWordsOrQuotesStaysTheTitle) {
  // Reads the colour from the window's patcher, where an "@bgcolor" taken from the name would land
  // if the name were parsed as attributes.
  auto background = [&] {
    t_jrgba c{};
    object_attr_getjrgba(jbox_get_patcher(list()), sym("bgcolor"), &c);
    return std::vector<double>{c.red, c.green, c.blue, c.alpha};
  };
  tree("plain", {"cutoff"}, {});
  ASSERT_NE(open(), nullptr);
  const std::vector<double> plain = background();
  // Guards the comparison below: if the usual background were already opaque black, the name "x
  // @bgcolor 0 0 0 1" would seem harmless even if it had set the colour.
  ASSERT_NE(plain, (std::vector<double>{0, 0, 0, 1}));
  // The fixture holds one tree and one window, so the plain pair is freed before the next is made.
  // The loop ends on SetUp() as well, which leaves the framework's own TearDown() a fixture in its
  // starting state.
  TearDown();
  SetUp();
  // The first name holds an attribute with values, the second quotes and a second title, the third
  // separators and a backslash at the very end, where it could escape a closing quote.
  for (const char *name : {"x @bgcolor 0 0 0 1", "say \"hi\" @title other", "a; b, c \\"}) {
    SCOPED_TRACE(name);
    tree(name, {"cutoff"}, {});
    ASSERT_NE(open(), nullptr);
    int titled = 0;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
      if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i);
          w && w->getName().toStdString() == std::string("Mappings in ") + name)
        ++titled;
    EXPECT_EQ(titled, 1);
    EXPECT_EQ(background(), plain) << "the name set no colour";
    TearDown();
    SetUp();
  }
}

TEST_F(MappingsWindow, StartsOnTheMappedTypeOrOnKeysWhenOnlyKeysAreMapped) {
  struct Case {
    std::vector<Mapping> maps;
    const char *mapping;  // mapping mode's type, or null
    const char *filter;
  };
  // Mapping mode's type outranks what is mapped: the last tree has just a MIDI mapping and still
  // starts on keys. Without a mode, MIDI is chosen when it has mappings or when nothing is mapped,
  // and keys when they alone are.
  const Case cases[] = {
      {{{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}, {"key", "97.char.key", "gate", 1}}, nullptr, "midi"},
      {{{"key", "97.char.key", "gate", 1}}, nullptr, "key"},
      {{}, nullptr, "midi"},
      {{{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}}, "key", "key"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.filter);
    tree("synth", {"cutoff", "gate"}, c.maps);
    // Set before open(), because the case is about the type the window picks as it opens.
    if (c.mapping) {
      ASSERT_EQ(parameter_map_mappingenabled(top, sym(c.mapping), 1), 0);
    }
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(tp::parameter_map_window_filter(window), sym(c.filter));
    // In the last two cases no mapping matches the filter, so there is no row for this loop to
    // look at.
    for (t_parameter_mapinfo *r : rows()) EXPECT_EQ(r->srctype, sym(c.filter)) << "only the filter's rows show";
    if (c.mapping) parameter_map_mappingenabled(top, nullptr, 0);
    TearDown();
    SetUp();
  }
}

// Buttons have no curve and no steps; only controls that may send relative
// values have a relative mode.
TEST_F(MappingsWindow, CellsAControlCannotUseAreGreyAndNotEditable) {
  tree("synth", {"cutoff", "pad", "gate"},
       {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}, {"midi", "60.note.0.chan.midi", "pad", 3},
        {"key", "97.char.key", "gate", 1}});
  ASSERT_NE(open(), nullptr);
  // The disabled colour is asked for by name instead of written here as numbers, so the test holds
  // whatever value the colour has.
  t_jrgba grey{};
  ASSERT_EQ(jcolor_getcolor(sym("inspector_disabled_text"), &grey, &grey), KERR_NONE);
  struct Case {
    const char *param;
    const char *filter;
    const char *column;
    bool editable;
  };
  const Case cases[] = {
      {"cutoff", "midi", "relative", true}, {"cutoff", "midi", "exponent", true}, {"cutoff", "midi", "steps", true},
      {"pad", "midi", "exponent", false},   {"pad", "midi", "steps", false},      {"pad", "midi", "relative", true},
      {"gate", "key", "exponent", false},   {"gate", "key", "steps", false},      {"gate", "key", "relative", false},
      {"gate", "key", "source", true},      {"cutoff", "midi", "type", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.param) + " " + c.column);
    // rowFor() finds just the rows shown, so the filter moves to the case's type before the
    // lookup. Each pass sets it anew, so the order of the cases does not matter.
    object_method(window, sym("notify"), sym("nobox"), sym("updatefilter"), table(), sym(c.filter));
    t_parameter_mapinfo *r = rowFor(c.param);
    ASSERT_NE(r, nullptr);
    // The answer is an integer carried in object_method's pointer-sized result, hence the cast
    // back.
    EXPECT_EQ((long)(t_ptr_int)object_method(list(), sym("getcelleditable"), sym(c.column), r), c.editable ? 1 : 0);
    // Given a known value first, so that a column whose colour the list leaves alone is compared
    // with this and not with leftovers.
    t_jrgba colour{0.25, 0.5, 0.75, 1};
    object_method(list(), sym("getcelltextcolor"), sym(c.column), r, &colour);
    const bool greyed = colour.red == grey.red && colour.green == grey.green && colour.blue == grey.blue;
    // Grey goes with "not editable" in every column but "type", which cannot be edited and still
    // keeps its normal colour. So "exponent" for "pad" expects grey, "type" for "cutoff" does not.
    EXPECT_EQ(greyed, !c.editable && std::string(c.column) != "type");
  }
}

TEST_F(MappingsWindow, TypingASourceRelearnsTheMappingInOneStepAndABadOneLeavesIt) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  const std::string before = text("source", rowFor("cutoff"));
  // If the old text were "INVALID" already, finding it unchanged after the refused edit would
  // prove little.
  ASSERT_NE(before, "INVALID");
  // MIDI controller numbers end at 127, so 200 names no controller.
  edit("source", rowFor("cutoff"), symbolAtom("CC#200"));
  EXPECT_EQ(text("source", rowFor("cutoff")), before);
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0) << "a refused edit is no step";

  edit("source", rowFor("cutoff"), symbolAtom("CC#7/2"));
  ASSERT_NE(rowFor("cutoff"), nullptr);
  EXPECT_EQ(text("source", rowFor("cutoff")), "CC#7/2");
  // The text's channel 2 is stored as 1, as the source name counts from zero.
  EXPECT_EQ(rowFor("cutoff")->srcname, sym("7.ctrl.1.chan.midi"));
  ASSERT_EQ(jpatchercontroller_canundo(controller()), 1);
  EXPECT_EQ(jpatchercontroller_topundocategory(controller()), sym("parameter_map"));
  jpatchercontroller_undo(controller());
  settle();
  // A single undo brings the old source back and leaves nothing more to undo. A relearn recorded
  // as separate steps would fail one of these two checks.
  EXPECT_EQ(text("source", rowFor("cutoff")), before) << "one undo step";
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
}

// Texts that name no MIDI control leave the source as it was and record no
// step.
TEST_F(MappingsWindow, ASourceNoControlHasLeavesTheCell) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  const std::string before = text("source", rowFor("cutoff"));
  t_atom seven;
  atom_setlong(&seven, 7);
  // Numbers outside 0 to 127, a channel 0 where the text counts from 1, a third part and plain
  // words are refused. So are a long and a float atom: 7 is a valid controller number, but as a
  // bare number it is no source text.
  const t_atom refused[] = {symbolAtom("CC#200"), symbolAtom("CC#-1"),   symbolAtom("CC#7/0"),
                            symbolAtom("CC#7/321"), symbolAtom("CC#7/2/A"), symbolAtom("nonsense"),
                            symbolAtom(""),         seven,                  floatAtom(7.5)};
  for (const t_atom &a : refused) {
    // Atoms have no ready text for the trace, so the position in the array names the failing case.
    SCOPED_TRACE(&a - refused);
    edit("source", rowFor("cutoff"), a);
    ASSERT_NE(rowFor("cutoff"), nullptr);
    EXPECT_EQ(text("source", rowFor("cutoff")), before);
    // The stored source name is checked beside the cell's text, because a wrong name could still
    // be shown as the old text.
    EXPECT_EQ(rowFor("cutoff")->srcname, sym("7.ctrl.0.chan.midi"));
    EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
  }
}

TEST_F(MappingsWindow, NumberEditsAreStepsUnlessNothingChanges) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  // tree() gave the mapping a maximum of 127, so this writes what is there already and must not
  // record a step.
  edit("max", rowFor("cutoff"), floatAtom(127));
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0) << "the value it had";
  // NaN differs from every number, itself included, so a test for "has the value changed" alone
  // would let it through as a new value.
  edit("max", rowFor("cutoff"), floatAtom(std::nan("")));
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0) << "not a number";
  edit("max", rowFor("cutoff"), floatAtom(64));
  EXPECT_EQ(text("max", rowFor("cutoff")), "64.000");
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 1);
  t_atom mode;
  // Among the pickup modes 0 reads "Off" and 2 reads "Scale"; a later test has 3 read "INVALID".
  atom_setlong(&mode, 2);
  edit("pickup", rowFor("cutoff"), mode);
  EXPECT_EQ(text("pickup", rowFor("cutoff")), "Scale");
}

// The "On" check box switches the mapping; what is no finite number
// leaves it as it is.
TEST_F(MappingsWindow, TheOnCellSwitchesTheMappingAndIgnoresWhatIsNoNumber) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  // Reads the switch from the table itself, since a shown row could change without the edit
  // reaching it. A missing mapping gives -1, which matches neither expected value.
  auto stored = [&]() -> long {
    t_parameter_map *m = zel::mapping::parameter_map_get(top, false);
    for (const auto &type : *m->maps)
      if (type->srctype == sym("midi"))
        if (const t_parameter_mapinfo *r = type->param(sym("cutoff"))) return r->active ? 1 : 0;
    return -1;
  };
  ASSERT_EQ(text("active", rowFor("cutoff")), "1");
  t_atom off, on;
  atom_setlong(&off, 0);
  atom_setlong(&on, 1);
  struct Case {
    t_atom value;
    const char *shown;
  };
  // The order matters. The mapping is switched off first, so that NaN, infinity or the symbol "1",
  // if taken as "not zero", would switch it on and be noticed. The final 1 shows that the cell
  // still reacts after the ignored values.
  const Case cases[] = {{off, "0"},
                        {floatAtom(std::nan("")), "0"},
                        {floatAtom(INFINITY), "0"},
                        {symbolAtom("1"), "0"},
                        {on, "1"}};
  for (const Case &c : cases) {
    edit("active", rowFor("cutoff"), c.value);
    ASSERT_NE(rowFor("cutoff"), nullptr);
    EXPECT_EQ(text("active", rowFor("cutoff")), c.shown);
    EXPECT_EQ(stored(), c.shown[0] == '1' ? 1 : 0);
  }
}

TEST_F(MappingsWindow, TheEditedCellIsSelectedAgainAfterTheRowsAreReplaced) {
  tree("synth", {"cutoff", "reso"},
       {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}, {"midi", "8.ctrl.0.chan.midi", "reso", 2}});
  ASSERT_NE(open(), nullptr);
  // Valid just until the edit that uses it. The checks below look at the row now selected, which
  // is a new one.
  t_parameter_mapinfo *old = rowFor("reso");
  edit("min", old, floatAtom(5));
  settle();
  // Selection is kept for each view, so the window's view is needed to ask for it.
  t_object *view = static_cast<t_object *>(object_method(window, sym("getpatcherview")));
  ASSERT_NE(view, nullptr);
  // The array ends with a null entry and is the caller's to free. A row at 0 and null at 1
  // therefore mean exactly one selected row.
  void **selected = jdataview_getselectedrowsforview(dv(), view);
  ASSERT_NE(selected, nullptr);
  ASSERT_NE(selected[0], nullptr);
  EXPECT_EQ(static_cast<t_parameter_mapinfo *>(selected[0])->dstname, sym("reso"));
  // The new minimum shows that the selection is on the rebuilt row and not on a copy from before
  // the edit.
  EXPECT_EQ(static_cast<t_parameter_mapinfo *>(selected[0])->min, 5);
  EXPECT_EQ(selected[1], nullptr);
  sysmem_freeptr(selected);
}

// Mode numbers stored in a patcher or a mapping file are kept as read; the
// cell says when one is outside its menu.
TEST_F(MappingsWindow, AModeNumberOutsideItsMenuReadsInvalid) {
  // "reso" gets a parameter but no mapping here. Its mapping needs the mode entries that tree()
  // does not write, so it is made below from a dictionary of its own.
  tree("synth", {"cutoff", "reso"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, sym("srctype"), sym("midi"));
  dictionary_appendsym(d, sym("srcname"), sym("8.ctrl.0.chan.midi"));
  dictionary_appendsym(d, sym("dstname"), sym("reso"));
  dictionary_appendlong(d, sym("flags"), 2);
  // The three modes get numbers beyond their menus. Creation still has to succeed, since the
  // numbers are kept and just the cell's text reports them.
  dictionary_appendlong(d, sym("relative"), 9);
  dictionary_appendlong(d, sym("trigger"), 4);
  dictionary_appendlong(d, sym("pickup"), 3);
  ASSERT_EQ(parameter_map_docreate_direct(top, d), 0);
  freeobject(reinterpret_cast<t_object *>(d));
  settle();
  ASSERT_NE(open(), nullptr);
  struct Case {
    const char *param, *column, *shown;
  };
  const Case cases[] = {
      {"cutoff", "relative", "Off"},     {"cutoff", "trigger", "Toggle"},  {"cutoff", "pickup", "Off"},
      {"reso", "relative", "INVALID"},   {"reso", "trigger", "INVALID"},   {"reso", "pickup", "INVALID"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.param) + " " + c.column);
    ASSERT_NE(rowFor(c.param), nullptr);
    EXPECT_EQ(text(c.column, rowFor(c.param)), c.shown);
  }
}

// Re-selections wait for the main thread's queue: of two edits the later
// one's cell is selected, and a window closed before the queue runs takes
// its waiting copy with it.
TEST_F(MappingsWindow, TheLaterOfTwoQuickEditsIsSelectedAndAClosedWindowLeavesTheEdit) {
  tree("synth", {"cutoff", "reso"},
       {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}, {"midi", "8.ctrl.0.chan.midi", "reso", 2}});
  ASSERT_NE(open(), nullptr);
  t_atom five = floatAtom(5), six = floatAtom(6);
  // Sent directly and not through edit(), which would settle after each one. Without that wait
  // both re-selections are in the queue together when settle() runs.
  object_method(list(), sym("map_setvalue"), sym("min"), rowFor("cutoff"), (void *)1, &five);
  object_method(list(), sym("map_setvalue"), sym("min"), rowFor("reso"), (void *)1, &six);
  settle();
  ui::pump(30);
  t_object *view = static_cast<t_object *>(object_method(window, sym("getpatcherview")));
  void **selected = jdataview_getselectedrowsforview(dv(), view);
  ASSERT_NE(selected, nullptr);
  ASSERT_NE(selected[0], nullptr);
  // The earlier edit was to "cutoff", so finding "reso" alone shows that the second request
  // replaced the first instead of adding to it.
  EXPECT_EQ(static_cast<t_parameter_mapinfo *>(selected[0])->dstname, sym("reso"));
  EXPECT_EQ(selected[1], nullptr);
  sysmem_freeptr(selected);

  t_atom seven = floatAtom(7);
  object_method(list(), sym("map_setvalue"), sym("min"), rowFor("cutoff"), (void *)1, &seven);
  // The window goes while the re-selection for this edit is still waiting; the settle() after it
  // then runs the queue without a window. The pointer is cleared so TearDown() does not free it
  // again.
  freeobject(window);
  window = nullptr;
  settle();
  ui::pump(30);
  // rows() and text() need the window's list, so with the window gone the edit is looked up in the
  // table.
  t_parameter_map *m = zel::mapping::parameter_map_get(top, false);
  ASSERT_NE(m, nullptr);
  const t_parameter_mapinfo *stored = nullptr;
  for (const auto &type : *m->maps)
    if (type->srctype == sym("midi")) stored = type->param(sym("cutoff"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->min, 7) << "the edit stays with the table";
  EXPECT_EQ(jpatchercontroller_topundocategory(controller()), sym("parameter_map"));
}

// The rows shown are rebuilt from the table at each refresh: a mapping
// deleted elsewhere shows on no tab, and a re-selection still waiting for a
// mapping deleted meanwhile selects nothing.
TEST_F(MappingsWindow, EachRefreshRebuildsTheKeptRowsSoADeletedMappingShowsNowhere) {
  tree("synth", {"cutoff", "reso", "gate", "pad"},
       {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2},
        {"midi", "8.ctrl.0.chan.midi", "reso", 2},
        {"key", "97.char.key", "gate", 1},
        {"key", "98.char.key", "pad", 1}});
  ASSERT_NE(open(), nullptr);
  ASSERT_EQ(rows().size(), 2u);
  // Deletes through the table and not through the window, as a change made elsewhere would. Type,
  // source and parameter together pick out the mapping, so they have to repeat what tree() was
  // given.
  auto drop = [&](const char *type, const char *srcname, const char *param) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, sym("srctype"), sym(type));
    dictionary_appendsym(d, sym("srcname"), sym(srcname));
    dictionary_appendsym(d, sym("dstname"), sym(param));
    EXPECT_EQ(parameter_map_dodelete_direct(top, d), 0) << param;
    freeobject(reinterpret_cast<t_object *>(d));
  };
  // Switches the tab as the table does, by a notification with the table as sender; from another
  // sender the window would ignore it.
  auto filter = [&](const char *type) {
    object_method(window, sym("notify"), sym("nobox"), sym("updatefilter"), table(), sym(type));
  };
  drop("key", "97.char.key", "gate");
  settle();
  ui::pump(30);
  // The deleted mapping belongs to the tab not shown, so the visible count must not change.
  // Whether its row was dropped shows after the filter moves to keys.
  EXPECT_EQ(rows().size(), 2u) << "the MIDI rows stay";
  filter("key");
  ASSERT_EQ(rows().size(), 1u) << "the deleted key mapping is not kept for its tab";
  EXPECT_EQ(rows()[0]->dstname, sym("pad"));
  EXPECT_EQ(text("source", rows()[0]), text("source", rowFor("pad")));

  filter("midi");
  ASSERT_NE(rowFor("cutoff"), nullptr);
  t_atom five = floatAtom(5);
  // The edit leaves a re-selection waiting for "cutoff", and the mapping is deleted before
  // settle() lets the queue run.
  object_method(list(), sym("map_setvalue"), sym("min"), rowFor("cutoff"), (void *)1, &five);
  drop("midi", "7.ctrl.0.chan.midi", "cutoff");
  settle();
  ui::pump(30);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rowFor("cutoff"), nullptr);
  t_object *view = static_cast<t_object *>(object_method(window, sym("getpatcherview")));
  void **selected = jdataview_getselectedrowsforview(dv(), view);
  // No array and an array that starts with null both mean that nothing is selected.
  EXPECT_TRUE(!selected || !selected[0]) << "no row stands for the deleted mapping";
  sysmem_freeptr(selected);

  // The last mapping of every type goes: no rows are kept at all.
  drop("midi", "8.ctrl.0.chan.midi", "reso");
  drop("key", "98.char.key", "pad");
  settle();
  ui::pump(30);
  // Both tabs are checked, because rows kept from before the last deletion would come back when
  // the filter changes.
  EXPECT_TRUE(rows().empty());
  filter("key");
  EXPECT_TRUE(rows().empty());
}

TEST_F(MappingsWindow, RemovingMappingsIsOneStepAndUndoIsOnlyForMappingSteps) {
  tree("synth", {"cutoff", "reso", "drive"},
       {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2},
        {"midi", "8.ctrl.0.chan.midi", "reso", 2},
        {"midi", "9.ctrl.0.chan.midi", "drive", 2}});
  ASSERT_NE(open(), nullptr);
  // The mappings from tree() are no undo steps, so there is nothing to undo yet.
  EXPECT_EQ(object_commandenabled(window, sym("undo")), 0);
  t_object *view = static_cast<t_object *>(object_method(window, sym("getpatcherview")));
  // "removemap" works on the selected rows, so a cell of the row is selected first.
  jdataview_selectcellinview(dv(), view, sym("parameter"), rowFor("reso"));
  settle();
  t_atom rv;
  object_method_typed(window, sym("removemap"), 0, nullptr, &rv);
  settle();
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(rowFor("reso"), nullptr);
  EXPECT_EQ(object_commandenabled(window, sym("undo")), 1);
  object_method_typed(window, sym("removeallmaps"), 0, nullptr, &rv);
  settle();
  EXPECT_TRUE(rows().empty());
  object_method_typed(window, sym("undo"), 0, nullptr, &rv);
  settle();
  // The counts run 3, 2 after the single removal and 0 after removing all; one undo gives 2 and
  // the next 3. Had removing all been recorded row by row, this undo would bring back just one.
  EXPECT_EQ(rows().size(), 2u) << "removing all was one step";
  object_method_typed(window, sym("undo"), 0, nullptr, &rv);
  settle();
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(object_commandenabled(window, sym("redo")), 1);

  // A step of another kind disables undo here; redo stays for any step.
  t_object *box = newobject_sprintf(top, "@zelclass filldemo @patching_rect 10 10 40 20");
  ASSERT_NE(box, nullptr);
  t_atom boxes, rect[4];
  atom_setobj(&boxes, box);
  for (int i = 0; i < 4; ++i) atom_setfloat(&rect[i], 20 + i);
  // Moving a box through the controller records a step that has nothing to do with mappings. The
  // rectangle is 20, 21, 22, 23, one number per atom.
  jpatchercontroller_setattr(controller(), 1, &boxes, sym("patching_rect"), 0, 4, rect);
  settle();
  // Checked first so that a disabled undo below has one explanation left: there is a step on top,
  // but of the wrong category.
  ASSERT_EQ(jpatchercontroller_canundo(controller()), 1);
  ASSERT_NE(jpatchercontroller_topundocategory(controller()), sym("parameter_map"));
  EXPECT_EQ(object_commandenabled(window, sym("undo")), 0);
}

// Several selected rows go in one step; the rows of the other tab stay.
TEST_F(MappingsWindow, RemovingSelectedRowsIsOneStep) {
  tree("synth", {"cutoff", "reso", "drive", "gate"},
       {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2},
        {"midi", "8.ctrl.0.chan.midi", "reso", 2},
        {"midi", "9.ctrl.0.chan.midi", "drive", 2},
        {"key", "97.char.key", "gate", 1}});
  ASSERT_NE(open(), nullptr);
  // The 1 starts a new selection and the 0 on the next call adds to it, so "cutoff" and "drive"
  // are selected together and "reso" between them is not.
  jdataview_selectrow(dv(), rowFor("cutoff"), 1);
  jdataview_selectrow(dv(), rowFor("drive"), 0);
  settle();
  t_atom rv;
  object_method_typed(window, sym("removemap"), 0, nullptr, &rv);
  settle();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0]->dstname, sym("reso"));
  // The key mapping is on the hidden tab, so it is counted in the table and not among the rows.
  EXPECT_EQ(parameter_map_mapcount_forsource(top, sym("key")), 1);
  ASSERT_EQ(jpatchercontroller_canundo(controller()), 1);
  object_method_typed(window, sym("undo"), 0, nullptr, &rv);
  settle();
  // Both rows return with one undo and nothing is left to undo, so the two removals were recorded
  // together.
  EXPECT_EQ(rows().size(), 3u) << "one step";
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
}

// The `mappings` box opens the window of its tree, once.
TEST_F(MappingsWindow, TheMappingsBoxOpensTheTreesWindow) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  t_object *b = newobject_sprintf(top, "@zelclass newobj @text mappings @patching_rect 10 10 80 20");
  ASSERT_NE(b, nullptr);
  // The messages below go to the object inside the box, not to the box. The fixture's window
  // pointer stays null in this test, so TearDown() frees nothing but the tree.
  t_object *box = jbox_get_object(b);
  ASSERT_NE(box, nullptr);
  // Unlike the other title searches this one also asks for visibility, so a window that is hidden
  // but still exists does not count as open.
  auto titled = [] {
    int n = 0;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
      if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i); w && w->getName() == "Mappings in synth" && w->isVisible())
        ++n;
    return n;
  };
  // "open" as a message from a patch cord, a double click as the canvas
  // sends it.
  object_method_typed(box, sym("open"), 0, nullptr, nullptr);
  settle();
  ui::pump(50);
  EXPECT_EQ(titled(), 1);
  object_method(box, sym("dblclick"));
  settle();
  ui::pump(50);
  EXPECT_EQ(titled(), 1) << "the same window again";
}

// The window's toolbars and their commands are in the interface definitions.
TEST_F(MappingsWindow, TheInterfaceDefinitionsNameTheWindowsCommands) {
  // The interface folder is found relative to the fixtures folder, so the test depends on
  // ZEL_TEST_FIXTURES and on where the two folders lie.
  const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  jmenu_interface_fromfile("zelinterface.json", id);
  // These are the names the window answers to as messages and command queries, so a name changed
  // in the definitions alone would leave its menu item without effect.
  for (const char *command : {"removemap", "removeallmaps", "savemappings", "loadmappings", "titleenabler", "undo",
                              "redo", "closesidebar"}) {
    SCOPED_TRACE(command);
    EXPECT_NE(jcommand_lookup(sym(command)), nullptr);
  }
}


// ---- the window as a person uses it: its cells, its rows, its menus ----

// The window's only data view component.
DataViewComponent *componentOf(t_object *dv) {
  // Null without a data view or while no component shows it. Taking the first entry is enough
  // because the tests show one view at a time.
  t_linklist *all = dv ? reinterpret_cast<t_jdataview *>(dv)->components : nullptr;
  return all && linklist_getsize(all) > 0 ? static_cast<DataViewComponent *>(linklist_getindex(all, 0)) : nullptr;
}

// The same fixture with the menus loaded as well, for tests that work on real cell components and
// on the text of menu items.
class MappingsWindowInUse : public MappingsWindow {
 protected:
  void SetUp() override {
    MappingsWindow::SetUp();
    const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces";
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    // The menu system is set up before the definitions are read into it, and started after, once
    // the commands and menus they define are there.
    zel::uikit::menus::jmenu_init();
    ASSERT_EQ(jmenu_interface_fromfile("zelinterface.json", id), 0);
    jmenu_startup();
  }
  void TearDown() override {
    // The window and the tree go first, while the menus they report command states to still exist.
    MappingsWindow::TearDown();
    jm_shutdown();
  }
  // The label cell of the column in the row shown at that index.
  LabelCustomComponent *labelCell(const char *column, int row) {
    DataViewComponent *c = componentOf(dv());
    t_jcolumn *col = jdataview_getnamedcolumn(dv(), sym(column));
    if (!c || !col) return nullptr;
    auto *s = static_cast<t_jdv_section *>(jdataview_getnthsection(dv(), 0));
    return dynamic_cast<LabelCustomComponent *>(c->getSectionCellComponent(s, (int)col->id, row));
  }
  // Types the text into the cell's editor and leaves it with Return.
  void type(const char *column, int row, const char *text) {
    LabelCustomComponent *cell = labelCell(column, row);
    ASSERT_NE(cell, nullptr) << column;
    cell->edit();
    juce::TextEditor *editor = cell->getLabel().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    // With false the typed text is taken over and not thrown away.
    cell->getLabel().closeEditor(false);
    // The first settle() runs what the edit queued, the pump lets the components redraw, and the
    // last settle() catches work queued meanwhile.
    settle();
    ui::pump(50);
    settle();
  }
  // What the cell on screen displays, where text() gives what the list would answer. A test that
  // compares both notices a label that was not brought up to date.
  std::string shown(const char *column, int row) {
    LabelCustomComponent *cell = labelCell(column, row);
    return cell ? cell->getLabel().getText().toStdString() : "?";
  }
  // The text of the command's item as the menu bar shows it.
  static std::string itemText(const char *command) {
    _jcommand *c = jcommand_lookup(gensym(command));
    if (!c || !c->menus) return "?";
    for (_jmenu *m : *c->menus)
      for (_jmenuitem *item : *m->items)
        if (item->command == c && item->menu && item->menu->native)
          if (t_jm *shown = jm_getitem(item->menu->native, item->index)) return shown->text ? shown->text->s_name : "";
    return "?";
  }
};

// The source typed into the window's own cell editor.
TEST_F(MappingsWindowInUse, TypingIntoTheSourceCellRelearnsOrKeepsTheOldSource) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  const std::string before = shown("source", 0);
  ASSERT_EQ(before, text("source", rowFor("cutoff")));
  type("source", 0, "CC#200");
  // The editor had already put "CC#200" in place, so a refusal has to restore the label and not
  // just leave the table alone.
  EXPECT_EQ(shown("source", 0), before) << "a source that cannot be";
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
  type("source", 0, "CC#7/2");
  EXPECT_EQ(shown("source", 0), "CC#7/2");
  ASSERT_NE(rowFor("cutoff"), nullptr);
  EXPECT_EQ(rowFor("cutoff")->srcname, sym("7.ctrl.1.chan.midi"));
  EXPECT_TRUE(componentOf(dv())->getTable()->isRowSelected(0)) << "the edited row is selected again";
  jpatchercontroller_undo(controller());
  settle();
  ui::pump(50);
  EXPECT_EQ(shown("source", 0), before) << "one step";
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
}

// Numbers typed into the cells: the value it has and texts that are no
// finite number change nothing.
TEST_F(MappingsWindowInUse, TypingTheSameOrNoFiniteNumberIntoMaxChangesNothing) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  const std::string before = shown("max", 0);
  ASSERT_EQ(before, text("max", rowFor("cutoff")));
  // "127" is the value it has. "1e999" is too large for a double and becomes infinity. "64 80" and
  // "64abc" start with a number, so reading just the leading digits would wrongly set 64.
  for (const char *text : {"127", "inf", "nan", "-inf", "1e999", "64 80", "64abc"}) {
    SCOPED_TRACE(text);
    type("max", 0, text);
    EXPECT_EQ(shown("max", 0), before);
    EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
    EXPECT_EQ(rowFor("cutoff")->max, 127);
  }
  // 1e300 is a finite double, so the check for finite numbers lets it pass, but it fits no integer
  // and "steps" is one. It needs a range check of its own before the conversion.
  type("steps", 0, "1e300");
  EXPECT_EQ(rowFor("cutoff")->steps, 0) << "beyond the integers";
  EXPECT_EQ(shown("steps", 0), "0");
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
  type("max", 0, "100");
  EXPECT_EQ(shown("max", 0), "100.000");
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 1);
}

// A parameter typed into its cell: one of the tree's takes the mapping in
// one step; a name no parameter has leaves the cell as it was.
TEST_F(MappingsWindowInUse, TypingAParameterMovesTheMappingOrLeavesIt) {
  tree("synth", {"cutoff", "reso"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  ASSERT_EQ(shown("parameter", 0), "cutoff");
  // The second text begins with the name of a real parameter. The whole text has to match, or the
  // mapping would move to "reso" with the rest taken as an attribute.
  for (const char *name : {"nosuch", "reso @min 3"}) {
    SCOPED_TRACE(name);
    type("parameter", 0, name);
    EXPECT_EQ(shown("parameter", 0), "cutoff");
    EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
  }
  type("parameter", 0, "reso");
  EXPECT_EQ(shown("parameter", 0), "reso");
  EXPECT_EQ(rowFor("cutoff"), nullptr);
  ASSERT_NE(rowFor("reso"), nullptr);
  // The mapping keeps its source and changes its target, and the old target has no row left.
  EXPECT_EQ(rowFor("reso")->srcname, sym("7.ctrl.0.chan.midi")) << "the same source";
  jpatchercontroller_undo(controller());
  settle();
  ui::pump(50);
  EXPECT_EQ(shown("parameter", 0), "cutoff") << "one step";
}

TEST_F(MappingsWindowInUse, UndoCarriesTheStepsNameAndRedoStaysForAnyStep) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(object_commandenabled(window, sym("undo")), 0);
  EXPECT_EQ(itemText("undo"), "Undo");
  edit("max", rowFor("cutoff"), floatAtom(64));
  ASSERT_EQ(jpatchercontroller_topundocategory(controller()), sym("parameter_map"));
  // The step's name is read from the controller and not written here, so the test checks that the
  // menu shows it, whatever its wording.
  const std::string step = jpatchercontroller_topundoname(controller());
  ASSERT_FALSE(step.empty());
  EXPECT_EQ(object_commandenabled(window, sym("undo")), 1);
  EXPECT_EQ(itemText("undo"), "Undo " + step);
  t_atom rv;
  object_method_typed(window, sym("undo"), 0, nullptr, &rv);
  settle();
  EXPECT_EQ(text("max", rowFor("cutoff")), "127.000");
  EXPECT_EQ(object_commandenabled(window, sym("redo")), 1);
  EXPECT_EQ(itemText("redo"), "Redo " + std::string(jpatchercontroller_topredoname(controller())));

  // A step of another kind: undo is not the window's, redo still is.
  t_object *box = newobject_sprintf(top, "@zelclass filldemo @patching_rect 10 10 40 20");
  ASSERT_NE(box, nullptr);
  t_atom boxes, rect[4];
  atom_setobj(&boxes, box);
  for (int i = 0; i < 4; ++i) atom_setfloat(&rect[i], 20 + i);
  jpatchercontroller_setattr(controller(), 1, &boxes, sym("patching_rect"), 0, 4, rect);
  settle();
  EXPECT_EQ(object_commandenabled(window, sym("undo")), 0);
  // The step on top is no mapping step, so the item goes back to the bare word instead of offering
  // a step the window will not undo.
  EXPECT_EQ(itemText("undo"), "Undo");
  // Undone through the controller, because the window's own undo is disabled for this step. That
  // puts a foreign step on the redo side.
  jpatchercontroller_undo(controller());
  settle();
  ASSERT_NE(jpatchercontroller_topredocategory(controller()), sym("parameter_map"));
  EXPECT_EQ(object_commandenabled(window, sym("redo")), 1);
  EXPECT_EQ(itemText("redo"), "Redo");
  object_method_typed(window, sym("redo"), 0, nullptr, &rv);
  settle();
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(box, sym("patching_rect"), 4, r);
  // The box was made at 10 and moved to 20, so 20 shows that the move was done again.
  EXPECT_EQ(r[0], 20) << "the window's redo redid the other step";
}

// The title item is always enabled; its check mark says whether the
// window's view has the keyboard focus.
TEST_F(MappingsWindowInUse, TheTitleItemIsCheckedWhileTheViewHasTheFocus) {
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  // Starts from -1 so that a state that is not reported differs from both 0 and 1. The command
  // must be enabled in either state, so that is checked on each call.
  auto checked = [&] {
    EXPECT_EQ(object_commandenabled(window, sym("titleenabler")), 1);
    long state = -1;
    jmenu_command_getstate(sym("titleenabler"), &state);
    return state;
  };
  juce::TableListBox *table = componentOf(dv())->getTable();
  ASSERT_NE(table, nullptr);
  // The parameter's label: a menu cell would open its menu.
  t_jcolumn *name = jdataview_getnamedcolumn(dv(), sym("parameter"));
  ASSERT_NE(name, nullptr);
  ui::click(*table, table->getCellPosition((int)name->id, 0, true).getCentre());
  settle();
  table->grabKeyboardFocus();
  settle();
  // True counts focus in a child of the table, such as a cell, as focus in the table.
  ASSERT_TRUE(table->hasKeyboardFocus(true));
  EXPECT_EQ(checked(), 1);
  // A component outside the window that takes the focus away. It is placed at 900 on the desktop
  // and goes when the test ends.
  juce::TextEditor elsewhere;
  ui::showOnDesktop(elsewhere, {900, 40, 200, 30});
  elsewhere.grabKeyboardFocus();
  settle();
  ASSERT_TRUE(elsewhere.hasKeyboardFocus(false));
  EXPECT_EQ(checked(), 0);
}

// The file commands ask their dialogs; cancelled, nothing changes.
TEST_F(MappingsWindowInUse, SavingAndLoadingAskTheirDialogs) {
  // Stands in for the dialogs: it counts the calls and returns 1, which the commands take as
  // cancelled, so the test neither waits for a person nor touches a file.
  struct Dialogs : zel::DefaultDialogInterface {
    long opened = 0, saved = 0;
    short open_dialog(char *, short *, t_fourcc *, const t_fourcc *, short) override {
      ++opened;
      return 1;
    }
    short saveasdialog_extended(char *, short *, t_fourcc *, const t_fourcc *, short) override {
      ++saved;
      return 1;
    }
  } dialogs;
  tree("synth", {"cutoff"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}});
  ASSERT_NE(open(), nullptr);
  set_dialog_interface(&dialogs);
  EXPECT_EQ(object_commandenabled(window, sym("savemappings")), 1);
  EXPECT_EQ(object_commandenabled(window, sym("loadmappings")), 1);
  t_atom rv;
  object_method_typed(window, sym("savemappings"), 0, nullptr, &rv);
  settle();
  object_method_typed(window, sym("loadmappings"), 0, nullptr, &rv);
  settle();
  // The interface points to a local object, so it is taken out before the object goes and before
  // the checks.
  set_dialog_interface(nullptr);
  EXPECT_EQ(dialogs.saved, 1);
  EXPECT_EQ(dialogs.opened, 1);
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
}

// A click on a row in mapping mode gives its parameter's box the learning
// focus in the patcher's view.
TEST_F(MappingsWindowInUse, ClickingARowInMappingModeFocusesItsParameter) {
  zel::test::ParamForwardingConsole params;
  zel::test::edParamClass();
  // No parameters from tree() here: its owners sit in no box, and the learning focus is given to a
  // box. The parameters come from two real boxes instead.
  tree("synth", {}, {});
  t_object *cutoff = newObjectFromJson(top, zel::test::edParamBox("obj-1", "cutoff", 10, 10));
  t_object *reso = newObjectFromJson(top, zel::test::edParamBox("obj-2", "reso", 100, 10));
  ASSERT_NE(cutoff, nullptr);
  ASSERT_NE(reso, nullptr);
  t_object *hub = parameter_get_hub_for_patcher(top, 1);
  // The boxes were added after tree() had gathered, so the hub gathers and swaps again before
  // mappings name them.
  object_method(hub, sym("gather"), (void *)0);
  object_method(hub, sym("swap"));
  for (const char *m : {"cutoff", "reso"}) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, sym("srctype"), sym("midi"));
    dictionary_appendsym(d, sym("srcname"), sym(m[0] == 'c' ? "7.ctrl.0.chan.midi" : "8.ctrl.0.chan.midi"));
    dictionary_appendsym(d, sym("dstname"), sym(m));
    ASSERT_EQ(parameter_map_docreate_direct(top, d), 0);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  t_atom a;
  atom_setobj(&a, top);
  // The learning focus belongs to a view of the patcher, so the patcher needs one besides the
  // mappings window.
  auto *pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  ASSERT_NE(pv, nullptr);
  object_method(pv, sym("vis"));
  settle();
  ASSERT_EQ(parameter_map_mappingenabled(top, sym("midi"), 1), 0);
  ASSERT_NE(open(), nullptr);
  juce::TableListBox *table = componentOf(dv())->getTable();
  t_jcolumn *name = jdataview_getnamedcolumn(dv(), sym("parameter"));
  for (int row = 0; row < 2; ++row) {
    // The parameter is read from the cell, so the test does not depend on the order in which the
    // list sorts the two rows.
    const std::string param = shown("parameter", row);
    // The true gives the position relative to the table, which is the component that receives the
    // click.
    const juce::Rectangle<int> cell = table->getCellPosition((int)name->id, row, true);
    ui::click(*table, cell.getCentre());
    settle();
    t_object *focused = static_cast<t_object *>(object_method(pv, sym("getlearningfocusbox")));
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, param == "cutoff" ? cutoff : reso) << param;
  }
  parameter_map_mappingenabled(top, nullptr, 0);
  // This view is the test's own. It is freed here, before TearDown() frees the patcher it shows.
  freeobject(pv);
}

// The sidebar's form: a view without a window of its own, with the
// selector, the separator and the list as the window has them.
TEST_F(MappingsWindowInUse, TheSidebarsViewShowsTheSameTableWithoutAWindow) {
  tree("synth", {"cutoff", "gate"}, {{"midi", "7.ctrl.0.chan.midi", "cutoff", 2}, {"key", "97.char.key", "gate", 1}});
  // open() is not used: the window comes from the call under test and is kept in the fixture so
  // that TearDown() frees it.
  window = parameter_map_showmappings(top);
  ASSERT_NE(window, nullptr);
  auto *sidebar = static_cast<t_object *>(object_method(window, sym("makepatcherview"), (void *)1));
  ASSERT_NE(sidebar, nullptr);
  // open() sends "updatewindow" to fill its window. Nothing is sent here, so the rows have to be
  // there already.
  ASSERT_EQ(rows().size(), 1u) << "the rows it was filled with when made";
  EXPECT_EQ(rows()[0]->dstname, sym("cutoff"));
  EXPECT_EQ(object_method(window, sym("getpatcherview")), sidebar);
  EXPECT_EQ(object_attr_getsym(jbox_get_patcher(list()), sym("toolbarid")), sym("mappings"));
  settle();
  // Done before the holder is put on the desktop, while the view has no parent at all.
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    EXPECT_NE(juce::TopLevelWindow::getTopLevelWindow(i)->getName(), "Mappings in synth") << "no window of its own";
  ASSERT_NE(boxOfClass("tab"), nullptr);
  EXPECT_EQ(rectOf(boxOfClass("tab")), (std::vector<double>{0, 0, 600, 30}));
  EXPECT_EQ(rectOf(list()), (std::vector<double>{0, 30, 600, 570}));
  // Where the sidebar puts it, the list shows its rows.
  juce::Component *shownView = nullptr;
  object_method(sidebar, sym("getcomponent"), &shownView);
  ASSERT_NE(shownView, nullptr);
  // The holder plays the sidebar. A juce parent does not own its children, so it shows the view's
  // component without freeing it.
  juce::Component holder;
  holder.addAndMakeVisible(shownView);
  shownView->setBounds(0, 0, 600, 600);
  ui::showOnDesktop(holder, {40, 40, 600, 600});
  settle();
  ASSERT_NE(componentOf(dv()), nullptr);
  EXPECT_EQ(componentOf(dv())->getTable()->getNumRows(), 1);
  ui::saveSnapshotIfAsked(holder, "mappings_sidebar");
  // A second view replaces the first.
  holder.removeChildComponent(shownView);
  // The component was taken out of the holder first, as it belongs to the view now being replaced.
  // The first view's pointers are not used after this call.
  auto *again = static_cast<t_object *>(object_method(window, sym("makepatcherview"), (void *)1));
  ASSERT_NE(again, nullptr);
  int views = 0;
  for (t_object *v = jpatcher_get_firstview(jbox_get_patcher(list())); v; v = patcherview_get_nextview(v))
    ++views;
  // Two would mean that the first view was left on the patcher beside the second.
  EXPECT_EQ(views, 1);
}

}  // namespace
}  // namespace zel::test::mappings_window
