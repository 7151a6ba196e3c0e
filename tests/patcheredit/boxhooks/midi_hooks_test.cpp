// The port chooser of the MIDI boxes: the context-menu entries of inputs and
// raw boxes and what choosing one makes the box hear, the double-click
// chooser as a real popup menu, and the boxes the hooks leave alone.
#include "tests/patcheredit/boxhooks/boxhooks_testing.h"
#include <algorithm>
#include <cstddef>

#include "tests/support/json_fixture.h"
#include "zel/host/method.h"
#include "zel/jpopupmenu.h"

namespace zel::test::boxhooks {
namespace {

class MidiHooks : public BoxHooks {
 protected:
  // A notein (or other text) at obj-1 whose left outlet goes to a recorder.
  t_object *recorded(const std::string &text) {
    t_object *p = shownPatcher(objectBox("obj-1", text, 40, 40) + "," + objectBox("obj-2", "bhrecord", 40, 120),
                               cord("obj-1", 0, "obj-2", 0));
    return p ? objectOf(p, "obj-1") : nullptr;
  }
  // The pitches heard after a note on each port: 60 on a, 61 on b.
  std::vector<std::string> hearsFromBothPorts() {
    heard();
    noteOn(0, 60);
    noteOn(1, 61);
    return heard();
  }
  static void message(t_object *x, const char *selector) { object_method_typed(x, gensym(selector), 0, nullptr, nullptr); }
  void doubleClickChoosing(t_object *x, const std::string &item) {
    bool found = false;
    whenMenuOpens([&](juce::Component &window) {
      found = pickItem(window, item);
      if (!found) jpopupmenu_closeall();
    });
    object_method(x, gensym("dblclick"));
    EXPECT_TRUE(found) << item;
  }
  void doubleClickCancelling(t_object *x) {
    whenMenuOpens([](juce::Component &window) { ui::keyPress(window, juce::KeyPress(juce::KeyPress::escapeKey)); });
    object_method(x, gensym("dblclick"));
  }
};

TEST_F(MidiHooks, ANoteinBoundToPortBOffersThePortsWithBChecked) {
  t_object *x = recorded("notein b");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(entries(x), (std::vector<std::string>{"-", "None", "-", "All Devices by Channel", "-", "Loop 1", "!Loop 2"}));
  EXPECT_EQ(hearsFromBothPorts(), (std::vector<std::string>{"61"}));
}

TEST_F(MidiHooks, EachEntryChosenSetsWhatTheNoteinHears) {
  struct Row {
    long index;
    const char *name;
    std::vector<std::string> hears;
    const char *checked;  // the entry then checked, "" for none
  } rows[] = {
      {1, "none", {}, "!None"},
      {3, "all", {"60", "61"}, "!All Devices by Channel"},
      {5, "Loop 1", {"60"}, "!Loop 1"},
      {6, "Loop 2", {"61"}, "!Loop 2"},
      // Past the ports: no port, never a read beyond the list.
      {7, "none", {}, "!None"},
      {1000, "none", {}, "!None"},
      {-3, "none", {}, "!None"},
  };
  t_object *x = recorded("notein b");
  ASSERT_NE(x, nullptr);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.index);
    choose(x, row.index);
    EXPECT_EQ(portName(x), row.name);
    EXPECT_EQ(hearsFromBothPorts(), row.hears);
    std::vector<std::string> now = entries(x);
    EXPECT_EQ(std::count(now.begin(), now.end(), std::string(row.checked)), 1);
    EXPECT_EQ(std::count_if(now.begin(), now.end(), [](const std::string &e) { return e[0] == '!'; }), 1);
  }
}

TEST_F(MidiHooks, ARawBoxHasNoAllDevicesEntryAndItsPortsStartAtThree) {
  t_object *p = shownPatcher(objectBox("obj-1", "midiin b", 40, 40));
  t_object *x = p ? objectOf(p, "obj-1") : nullptr;
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(entries(x), (std::vector<std::string>{"-", "None", "-", "Loop 1", "!Loop 2"}));
  choose(x, 3);
  EXPECT_EQ(portName(x), "Loop 1");
  choose(x, 4);
  EXPECT_EQ(portName(x), "Loop 2");
  // Index 3 is a port here, not "All Devices by Channel".
  choose(x, 1);
  EXPECT_EQ(portName(x), "none");
  EXPECT_EQ(entries(x), (std::vector<std::string>{"-", "!None", "-", "Loop 1", "Loop 2"}));
}

TEST_F(MidiHooks, DoubleClickShowsTheChooserAndBindsWhatIsPicked) {
  t_object *x = recorded("notein");
  ASSERT_NE(x, nullptr);
  message(x, "none");
  doubleClickChoosing(x, "Loop 2");
  ASSERT_EQ(choosersShown().size(), 1u);
  // No port and port mode 0: "None" is the current choice.
  EXPECT_EQ(choosersShown()[0].items,
            (std::vector<std::string>{"!None", "", "All Devices by Channel", "", "Loop 1", "Loop 2"}));
  EXPECT_EQ(portName(x), "Loop 2");
  EXPECT_EQ(hearsFromBothPorts(), (std::vector<std::string>{"61"}));

  doubleClickCancelling(x);
  ASSERT_EQ(choosersShown().size(), 2u);
  EXPECT_EQ(choosersShown()[1].items.back(), "!Loop 2");
  EXPECT_EQ(portName(x), "Loop 2");

  doubleClickChoosing(x, "All Devices by Channel");
  EXPECT_EQ(portName(x), "all");
  EXPECT_EQ(hearsFromBothPorts(), (std::vector<std::string>{"60", "61"}));

  doubleClickChoosing(x, "None");
  EXPECT_EQ(portName(x), "none");
  EXPECT_TRUE(hearsFromBothPorts().empty());
}

TEST_F(MidiHooks, TheRawChooserOffersNoAllItem) {
  t_object *p = shownPatcher(objectBox("obj-1", "midiout a", 40, 40));
  t_object *x = p ? objectOf(p, "obj-1") : nullptr;
  ASSERT_NE(x, nullptr);
  doubleClickChoosing(x, "Loop 2");
  ASSERT_EQ(choosersShown().size(), 1u);
  EXPECT_EQ(choosersShown()[0].items, (std::vector<std::string>{"None", "", "!Loop 1", "Loop 2"}));
  EXPECT_EQ(portName(x), "Loop 2");
  doubleClickChoosing(x, "None");
  EXPECT_EQ(portName(x), "none");
}

// A device host's plug interface: the box takes its ports from there.
struct Plug {
  t_object ob;
  t_atom_long plugcontext;
};

t_object *newPlug() {
  static t_class *c = [] {
    t_class *k = class_new("bhplug", nullptr, nullptr, sizeof(Plug), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Plug *) {}), "announcemidiin", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Plug *) -> void * { return nullptr; }), "midiinport", atomtype_cant, 0);
    class_addattr(k, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr, offsetof(Plug, plugcontext)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(MidiHooks, ABoxWithAPlugInterfaceIgnoresDoubleClickAndMenu) {
  t_object *p = shownPatcher("");
  ASSERT_NE(p, nullptr);
  t_object *plug = newPlug();
  object_obex_store(p, gensym("##pluginterface##"), plug);
  t_object *box = newObjectFromJson(p, objectBox("obj-1", "notein", 40, 40));
  t_object *x = box ? jbox_get_object(box) : nullptr;
  ASSERT_NE(x, nullptr);
  const std::string before = portName(x);
  object_method(x, gensym("dblclick"));
  EXPECT_TRUE(choosersShown().empty());
  EXPECT_TRUE(entries(x).empty());
  choose(x, 1);
  choose(x, 3);
  EXPECT_EQ(portName(x), before);
  freeobject(box);
  // The patcher owns what it stores: replacing the entry frees the plug.
  object_obex_store(p, gensym("##pluginterface##"), nullptr);
}

TEST_F(MidiHooks, MidiformatAndMidiparseKeepTheirPlaceholders) {
  t_object *p = shownPatcher(objectBox("obj-1", "midiformat", 40, 40) + "," + objectBox("obj-2", "midiparse", 40, 80) +
                             "," + objectBox("obj-3", "notein", 40, 120));
  ASSERT_NE(p, nullptr);
  for (const char *id : {"obj-1", "obj-2"}) {
    SCOPED_TRACE(id);
    t_object *x = objectOf(p, id);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(entries(x), std::vector<std::string>{"<untouched>"});
    object_method(x, gensym("dblclick"));
    EXPECT_TRUE(choosersShown().empty());
  }
  EXPECT_EQ(entries(objectOf(p, "obj-3")).size(), 7u);
}

}  // namespace
}  // namespace zel::test::boxhooks
