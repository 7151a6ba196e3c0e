// The setup window's table model and the port menus of MIDI objects, over
// the loopback driver's ports: cell texts, values and menus, cell edits,
// rows that follow deleted and changed ports, the chooser and the
// context-menu items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/sys/midi_testing.h"

namespace {

using zel::test::MidiWorld;

// Drives the table model by the messages its window would send, so cells are read and edited
// without one being clicked. The viewer exists only after sysmidi_setup, which is why SetUp asks
// for it last.
class MidiSetup : public MidiWorld {
 protected:
  void SetUp() override {
    MidiWorld::SetUp();
    sysmidi_ui_initclass();
    sysmidi_setup();
    viewer = zel::midi::setupViewer();
    ASSERT_NE(viewer, nullptr);
  }
  void TearDown() override {
    // The popup function is shared by the whole process, so a test's replacement is taken out
    // again here.
    zel::midi::setPortPopup(nullptr);
    MidiWorld::TearDown();
  }
  // Fetches the rows anew on each call, because deleted and changed ports alter the list. An index
  // past the end gives null.
  t_object *row(long direction, size_t index) {
    std::vector<t_object *> rows = zel::midi::setupRows(direction);
    return index < rows.size() ? rows[index] : nullptr;
  }
  // The buffer's size goes along as a pointer-sized argument. Since the buffer starts empty, a
  // cell that writes nothing reads as an empty string.
  std::string text(const char *column, t_object *r) {
    char buffer[64] = "";
    object_method(viewer, gensym("getcelltext"), gensym(column), r, buffer, (void *)(t_ptr_int)sizeof buffer);
    return buffer;
  }
  // Pairs each item's text with whether it can be chosen. The viewer allocates the two parallel
  // arrays and the caller has to free both.
  std::vector<std::pair<std::string, bool>> menu(const char *column, t_object *r) {
    long n = 0;
    t_atom *items = nullptr;
    char *on = nullptr;
    object_method(viewer, gensym("getcellmenu"), gensym(column), r, &n, &items, &on);
    std::vector<std::pair<std::string, bool>> out;
    for (long i = 0; i < n; ++i) out.emplace_back(atom_getsym(items + i)->s_name, on[i] != 0);
    sysmem_freeptr(items);
    sysmem_freeptr(on);
    return out;
  }
  // The value is the index of a menu item, not the setting itself, and it travels as an atom
  // passed by address.
  void setValue(const char *message, t_object *r, t_atom_long value) {
    t_atom a = L(value);
    object_method(viewer, gensym(message), r, &a);
  }
  std::vector<std::string> items(long flags, t_midiportinfo *current, long direction) {
    long n = 0;
    t_symbol **list = nullptr;
    sysmidi_listportitems(flags, current, direction, &n, &list);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(list[i]->s_name);
    // Only the array is the caller's to free; the symbols in it are not.
    sysmem_freeptr(list);
    return out;
  }
  t_midiportinfo *in(const char *name) { return sysmidi_nametoport(gensym(name), 1); }

  t_object *viewer = nullptr;
};

TEST_F(MidiSetup, EveryVisiblePortHasARowInItsSection) {
  EXPECT_EQ(zel::midi::setupRows(1).size(), 2u);
  EXPECT_EQ(zel::midi::setupRows(0).size(), 2u);
  EXPECT_EQ(text("name", row(1, 1)), "Loop 2");
}

TEST_F(MidiSetup, CellTextsAndValues) {
  in("Loop 1")->channeloffset = 32;
  in("Loop 2")->abbreviation = 2;
  EXPECT_EQ(text("abbrev", row(1, 0)), "-") << "no abbreviation";
  EXPECT_EQ(text("abbrev", row(1, 1)), "b");
  EXPECT_EQ(text("offset", row(1, 0)), "32");
  long has = 0;
  t_atom value;
  object_method(viewer, gensym("getcellvalue"), gensym("offset"), row(1, 0), &has, &value);
  EXPECT_EQ(has, 1);
  // The offset menu goes in steps of 16 from 0, so an offset of 32 is item 2.
  EXPECT_EQ(atom_getlong(&value), 2) << "the offset menu's item";
  object_method(viewer, gensym("getcellvalue"), gensym("name"), row(1, 0), &has, &value);
  EXPECT_EQ(has, 0);
}

TEST_F(MidiSetup, TheLetterMenuOffersOnlyLettersFreeInTheRowsDirection) {
  in("Loop 2")->abbreviation = 2;
  in("Loop 1")->abbreviation = 4;
  // The same port name has an input and an output with separate abbreviations; only inputs may
  // block letters in an input's row.
  sysmidi_nametoport(gensym("Loop 1"), 0)->abbreviation = 3;
  std::vector<std::pair<std::string, bool>> m = menu("abbrev", row(1, 1));
  // One item for no abbreviation and 26 letters, so an item's index equals the abbreviation number
  // it stands for.
  ASSERT_EQ(m.size(), 27u);
  EXPECT_EQ(m[0], std::make_pair(std::string("_"), true));
  EXPECT_EQ(m[2], std::make_pair(std::string("b"), false)) << "its own letter";
  EXPECT_EQ(m[4], std::make_pair(std::string("d"), false)) << "another input's";
  EXPECT_EQ(m[3], std::make_pair(std::string("c"), true)) << "an output's letter stays free";
  EXPECT_EQ(m[26], std::make_pair(std::string("z"), true));
  std::vector<std::pair<std::string, bool>> offsets = menu("offset", row(1, 1));
  ASSERT_EQ(offsets.size(), 20u);
  // The last of the 20 items is 19 * 16 = 304.
  EXPECT_EQ(offsets[19], std::make_pair(std::string("304"), true));
}

TEST_F(MidiSetup, EditingCellsChangesThePorts) {
  // Item 3 sets an offset of 3 * 16 = 48.
  setValue("offset_setvalue", row(1, 0), 3);
  EXPECT_EQ(in("Loop 1")->channeloffset, 48);
  EXPECT_EQ(text("offset", row(1, 0)), "48");
  setValue("abbrev_setvalue", row(1, 0), 26);
  EXPECT_EQ(text("abbrev", row(1, 0)), "z");
  // The last letter is item 26, so 27 is the first index past the menu and must leave the port
  // alone.
  setValue("abbrev_setvalue", row(1, 0), 27);
  EXPECT_EQ(in("Loop 1")->abbreviation, 26) << "no such item";
  setValue("enable_setvalue", row(1, 0), 0);
  EXPECT_FALSE(in("Loop 1")->enabled);
  EXPECT_EQ(count("enables"), 1);
  setValue("mapping_setvalue", row(0, 1), 1);
  EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
}

TEST_F(MidiSetup, RowsFollowDeletedAndChangedPorts) {
  send("deleteinport", {S("Loop 1")});
  ASSERT_EQ(zel::midi::setupRows(1).size(), 1u);
  EXPECT_EQ(text("name", row(1, 0)), "Loop 2");
  sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Late"), loop, 1, 1);
  // The mark is set before the notification below, so the rebuild meets a port that is still
  // listed but already marked.
  sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Hidden"), loop, 1, 1)->deleted = 1;
  object_method(sm(), gensym("notify"), gensym("nobox"), gensym("driverchanged"), loop, nullptr);
  ASSERT_EQ(zel::midi::setupRows(1).size(), 2u) << "rebuilt; a port marked deleted gets no row";
  EXPECT_EQ(text("name", row(1, 1)), "Late");
}

TEST_F(MidiSetup, TheChooserChecksAllDevicesOrThePort) {
  // Flag 2 adds the item None and flag 4 makes it the checked one, even when a port is passed, as
  // the last row shows. Without flag 4 a null port means all devices, whose wording depends on the
  // class.
  struct Row {
    const char *classname;
    long flags;
    t_midiportinfo *current;
    std::string checked;
  } rows[] = {
      {"midiin", 0, nullptr, "All Devices by Channel"},
      {"sysexin", 0, nullptr, "All Devices"},
      {"midiin", 2 | 4, nullptr, "None"},
      {"midiin", 2, nullptr, "All Devices by Channel"},
      {"midiin", 0, in("Loop 2"), "Loop 2"},
      {"midiin", 2 | 4, in("Loop 2"), "None"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.checked + " " + r.classname);
    zel::midi::PortMenu m = zel::midi::buildPortMenu(gensym(r.classname), r.flags, r.current, 1);
    // The checked item is counted from 1, so 0 would mean that none is checked and the index below
    // takes off 1.
    ASSERT_GT(m.checked, 0);
    EXPECT_EQ(m.items[(size_t)m.checked - 1], r.checked);
  }
  in("Loop 1")->enabled = 0;
  // Flag 1 leaves out the item for all devices, so only the ports remain. A disabled port is still
  // listed, with a note after its name.
  zel::midi::PortMenu m = zel::midi::buildPortMenu(gensym("midiin"), 1, nullptr, 1);
  EXPECT_EQ(m.items, (std::vector<std::string>{"Loop 1 (disabled)", "Loop 2"}));
}

// Takes the place of the user's choice in the popup: the item counted from 1, or 0 for a menu
// closed without choosing.
long g_pick = 0;
long pick(const zel::midi::PortMenu &) { return g_pick; }

TEST_F(MidiSetup, TheChoiceSetsThePort) {
  zel::midi::setPortPopup(pick);
  t_midiportinfo *port = in("Loop 1");
  g_pick = 0;
  EXPECT_EQ(sysmidi_inputdialog(gensym("midiin"), 2, &port), 0);
  EXPECT_EQ(port, in("Loop 1")) << "nothing chosen leaves the port";
  g_pick = 1;
  // None and all devices both leave a null port, so the result is what tells them apart: -1 here
  // and 1 for all devices.
  EXPECT_EQ(sysmidi_inputdialog(gensym("midiin"), 2, &port), -1);
  EXPECT_EQ(port, nullptr);
  g_pick = 6;  // None, -, All, -, Loop 1, Loop 2
  EXPECT_EQ(sysmidi_inputdialog(gensym("midiin"), 2, &port), 1);
  EXPECT_EQ(port, in("Loop 2"));
  g_pick = 3;
  EXPECT_EQ(sysmidi_inputdialog(gensym("midiin"), 2, &port), 1);
  EXPECT_EQ(port, nullptr) << "all devices";
  g_pick = 2;
  EXPECT_EQ(sysmidi_outputdialog(gensym("midiout"), 2, &port), 0) << "a separator chooses nothing";
}

TEST_F(MidiSetup, ContextMenuItemsMarkTheCurrentChoice) {
  // The port is only marked, not removed, so this shows that the list itself passes over marked
  // ports.
  in("Loop 2")->deleted = 1;
  EXPECT_EQ(items(0, nullptr, 1), (std::vector<std::string>{"-", "!All Devices by Channel", "-", "Loop 1"}));
  EXPECT_EQ(items(2 | 4, nullptr, 1),
            (std::vector<std::string>{"-", "!None", "-", "All Devices by Channel", "-", "Loop 1"}));
  // The current port is an input while the list is of outputs, so no item gets the exclamation
  // mark. Both outputs appear, as the mark set above is on the input only.
  EXPECT_EQ(items(1 | 2, in("Loop 1"), 0), (std::vector<std::string>{"-", "None", "-", "Loop 1", "Loop 2"}));
  EXPECT_EQ(items(1, in("Loop 1"), 1), (std::vector<std::string>{"-", "!Loop 1"}));
  in("Loop 1")->deleted = 1;
  // With the last input marked, even the item for all devices and the separators are left out.
  EXPECT_EQ(items(0, nullptr, 1), std::vector<std::string>{}) << "nothing without ports";
}

}  // namespace
