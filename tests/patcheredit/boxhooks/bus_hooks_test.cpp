// The editor's methods of send, receive and the bus: the entry that makes
// the other end beside the box (one undo step, the name kept as one symbol
// whatever it holds), and the bus's list of the boxes that use it, shown as
// a real popup menu.
#include <cstring>
#include <set>

#include "objects/message/through.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcheredit/boxhooks/boxhooks_testing.h"
#include "zel/jpopupmenu.h"
#include "zel/patcherview.h"
#include "uikit/jpopupmenu_internal.h"

namespace zel::test::boxhooks {
namespace {

using zel::message::t_bususer;

// The tests load JSON patchers, send boxes the editor's menu methods or the bus a dblclick, and
// read the outcome back from the patchers' box lists and the objects' bus pointers. The fixture's
// helpers do that reading: one finds the box that was made, the other names the bus an object is
// bound to. Tests of the popup must hand over their menu callback before dblclick is sent, since
// the opening menu is what triggers it. Undo state, selection and window visibility are read only
// after settle.
class BusHooks : public BoxHooks {
 protected:
  // The box of the patcher other than the one given, when there is one.
  static t_object *otherBox(t_object *patcher, t_object *box) {
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
      if (b != box) return b;
    return nullptr;
  }
  static std::string busOf(t_object *x) {
    auto *bus = x ? reinterpret_cast<t_bususer *>(x)->bus : nullptr;
    return bus ? bus->name->s_name : "<none>";
  }
};

TEST_F(BusHooks, AReceiveMakesItsSendBesideItAsOneUndoStep) {
  t_object *p = shownPatcher(objectBox("obj-1", "receive foo", 100, 100));
  ASSERT_NE(p, nullptr);
  // An empty history here is what lets the later check prove one step: if a single undo empties it
  // again, the choice added exactly one.
  ASSERT_EQ(jpatchercontroller_canundo(jpatcher_get_controller(p)), 0);
  t_object *r = objectOf(p, "obj-1");
  EXPECT_EQ(entries(r), std::vector<std::string>{"Create send foo"});
  choose(r, 0);
  ASSERT_EQ(boxCount(p), 2);
  t_object *made = otherBox(p, boxOf(p, "obj-1"));
  ASSERT_NE(made, nullptr);
  t_object *s = jbox_get_object(made);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(object_classname(s), gensym("send"));
  EXPECT_EQ(busOf(s), "foo");
  t_rect rect{};
  jbox_get_patching_rect(made, &rect);
  // One step, "insertobject", on top of the history; undoing it takes the
  // box away again.
  t_object *controller = jpatcher_get_controller(p);
  EXPECT_STREQ(jpatchercontroller_topundoname(controller), "insertobject");
  jpatchercontroller_undo(controller);
  settle();
  EXPECT_EQ(jpatchercontroller_canundo(controller), 0);
  EXPECT_EQ(boxCount(p), 1);
}

TEST_F(BusHooks, ASendMakesItsReceive) {
  t_object *p = shownPatcher(objectBox("obj-1", "send foo", 60, 200));
  ASSERT_NE(p, nullptr);
  t_object *s = objectOf(p, "obj-1");
  EXPECT_EQ(entries(s), std::vector<std::string>{"Create receive foo"});
  choose(s, 0);
  ASSERT_EQ(boxCount(p), 2);
  t_object *r = jbox_get_object(otherBox(p, boxOf(p, "obj-1")));
  EXPECT_EQ(object_classname(r), gensym("receive"));
  EXPECT_EQ(busOf(r), "foo");
}

TEST_F(BusHooks, ABoxWithoutABusOffersNothing) {
  t_object *p = shownPatcher(objectBox("obj-1", "receive", 60, 60));
  ASSERT_NE(p, nullptr);
  t_object *r = objectOf(p, "obj-1");
  EXPECT_TRUE(entries(r).empty());
  // Index 0 is chosen although the menu is empty, so the choosing method has to test for a bus
  // itself and not rely on the menu having had an entry.
  choose(r, 0);
  EXPECT_EQ(boxCount(p), 1);
}

TEST_F(BusHooks, ANameWithBlanksOrSeparatorsMakesOneBoxOfThatName) {
  for (const char *name : {"a b", "x;y", "p,q", "12", "semi ; colon", "back\\slash"}) {
    SCOPED_TRACE(name);
    t_object *p = shownPatcher(objectBox("obj-1", "receive", 60, 60));
    ASSERT_NE(p, nullptr);
    t_object *r = objectOf(p, "obj-1");
    t_atom a;
    atom_setsym(&a, gensym(name));
    // The name goes in as one symbol atom, not as box text, where "a b" would be read as two words
    // and "12" as a number. The box that is made must carry it through its own text and still
    // arrive at the same symbol.
    object_method_typed(r, gensym("set"), 1, &a, nullptr);
    ASSERT_EQ(busOf(r), name);
    ASSERT_EQ(entries(r), std::vector<std::string>{std::string("Create send ") + name});
    choose(r, 0);
    ASSERT_EQ(boxCount(p), 2);
    t_object *s = jbox_get_object(otherBox(p, boxOf(p, "obj-1")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(object_classname(s), gensym("send"));
    EXPECT_EQ(busOf(s), name);
  }
}

// Hover hook for the menu: out must point to a vector of exactly this pair type. Separators are
// dropped, so what is collected is real items only.
void record(void *out, const char *text, int id, bool, bool, bool separator, juce::Component *) {
  if (!separator) static_cast<std::vector<std::pair<std::string, int>> *>(out)->push_back({text ? text : "", id});
}

TEST_F(BusHooks, ABusUsedByThreeHundredBoxesListsTheFirst256AndRevealsTheChosenOne) {
  const char *classes[] = {"send", "receive", "value"};
  std::vector<t_object *> shown;
  for (int w = 0; w < 3; ++w) {
    std::string boxes;
    for (int i = 0; i < 100; ++i) {
      if (!boxes.empty()) boxes += ",";
      // Each patcher gets 34 send, 33 receive and 33 value boxes in a ten by ten grid; i = 57
      // lands at x 650, y 220.
      boxes += objectBox("obj-" + std::to_string(i + 1), std::string(classes[i % 3]) + " foo", 20 + (i % 10) * 90,
                         20 + (i / 10) * 40);
    }
    // Another bus, never listed.
    boxes += "," + objectBox("obj-other", "send bar", 20, 430);
    t_object *p = shownPatcher(boxes);
    ASSERT_NE(p, nullptr);
    jpatcher_set_title(p, gensym(("songs " + std::to_string(w + 1)).c_str()));
    shown.push_back(p);
  }
  t_symbol *titles[3];
  for (int w = 0; w < 3; ++w) titles[w] = object_attr_getsym(shown[(size_t)w], gensym("fulltitle"));
  zel::message::t_through *bus = zel::message::through_find(gensym("foo"));
  ASSERT_NE(bus, nullptr);

  // Down through the whole menu from wherever it starts: every id is seen,
  // then the walk wraps round; it stops on the first entry and takes it.
  std::vector<std::pair<std::string, int>> seen;
  whenMenuOpens([&](juce::Component &window) {
    ui::saveSnapshotIfAsked(window, "bus_list");
    JPopupMenuCallback::instance().set(record, &seen);
    // Item 1 may come by early, so the walk stops on it only after more than 256 records. Starting
    // at id 100, item 1 is record 158, which is passed over, and comes again as record 414. The
    // latest stop is record 512, within the 600 presses.
    for (int presses = 0; presses < 600; ++presses) {
      ui::keyPress(window, juce::KeyPress(juce::KeyPress::downKey));
      if (seen.size() > 256 && seen.back().second == 1) break;
    }
    // The hook is cleared before Return so that the last record stays the item taken, and so that
    // nothing writes to the local vector later.
    JPopupMenuCallback::instance().set(nullptr, nullptr);
    ui::keyPress(window, juce::KeyPress(juce::KeyPress::returnKey));
  });
  object_method(bus, gensym("dblclick"));
  std::set<int> ids;
  for (const auto &s : seen) ids.insert(s.second);
  // 256 distinct ids with lowest 1 and highest 256 leave no room for a gap.
  EXPECT_EQ(ids.size(), 256u);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 256);
  ASSERT_FALSE(seen.empty());
  ASSERT_EQ(seen.back().second, 1);
  const std::string text = seen.back().first;
  // "<class> <bus> (<fulltitle>)": which patcher and class the entry names.
  int which = -1;
  // No order of patchers in the list is assumed, so the owner is found by the end of the text.
  // With the full title "songs 2", "send foo (songs 2)" has 18 characters; less 7 and the 2
  // parentheses, the comparison starts at 9.
  for (int w = 0; w < 3; ++w)
    if (titles[w] && text.size() > std::string(titles[w]->s_name).size() &&
        text.compare(text.size() - std::strlen(titles[w]->s_name) - 2, std::string::npos,
                     std::string("(") + titles[w]->s_name + ")") == 0)
      which = w;
  ASSERT_GE(which, 0) << text;
  const std::string cls = text.substr(0, text.find(' '));
  EXPECT_EQ(text.substr(cls.size(), 5), " foo ");
  settle();
  t_object *view = jpatcher_get_firstview(shown[(size_t)which]);
  ASSERT_NE(view, nullptr);
  long selected = 0;
  // Boxes of one class in one patcher share the same entry text, so the check is for a single
  // selected box of the right class, not for a particular id.
  for (t_object *b = jpatcher_get_firstobject(shown[(size_t)which]); b; b = jbox_get_nextobject(b))
    if (patcherview_isboxselected(view, b)) {
      ++selected;
      EXPECT_EQ(object_classname(jbox_get_object(b)), gensym(cls.c_str()));
    }
  EXPECT_EQ(selected, 1);
  juce::Component *frame = nullptr;
  object_method(view, gensym("getcomponent"), &frame);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isShowing());
}

TEST_F(BusHooks, ABusNoBoxUsesShowsNoMenu) {
  t_object *p = shownPatcher(objectBox("obj-1", "send lonely", 60, 60));
  ASSERT_NE(p, nullptr);
  freeobject(boxOf(p, "obj-1"));
  // A value elsewhere keeps the bus alive without a box.
  t_atom a;
  atom_setsym(&a, gensym("lonely"));
  auto *v = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("value"), 1, &a));
  ASSERT_NE(v, nullptr);
  zel::message::t_through *bus = zel::message::through_find(gensym("lonely"));
  ASSERT_NE(bus, nullptr);
  bool opened = false;
  whenMenuOpens([&](juce::Component &) {
    opened = true;
    jpopupmenu_closeall();
  });
  object_method(bus, gensym("dblclick"));
  settle();
  EXPECT_FALSE(opened);
  // This object was created outside a patcher, so the test frees it itself.
  freeobject(v);
}

}  // namespace
}  // namespace zel::test::boxhooks
