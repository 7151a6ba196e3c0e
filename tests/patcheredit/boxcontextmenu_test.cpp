// The locked box's context menu as the toolkit's popup receives it: the
// parameter items, then the box's own, each choice handed back to the one
// that gave it, and never more than 256 items.
#include <optional>
#include <string>
#include <vector>

#include "patcheredit/jbox_contextmenu.h"
#include "tests/patcheredit/param_edits_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "uikit/ZelMenuModel.h"
#include "zel/parameter.h"

namespace zel::test {
namespace {

// What the menu box adds and what it was told.
struct MenuScript {
  std::vector<std::string> add;  // the names it adds (as many as the room takes)
  std::optional<long> claimed;   // the count it reports; none: what it added
  long room = -1;                // the room it was given
  std::vector<long> chosen;      // the choices handed back
  // Runs parallel to chosen: entry i is the name found in the menu's array for choice i.
  std::vector<std::string> chosenNames;
  // The host device's items for a parameter, and what it was asked.
  struct Item {
    std::string name, shortcut;
    bool checked;
  };
  std::vector<Item> device;
  std::vector<long> deviceAskedFor;  // the parameter indexes asked
  std::vector<std::pair<long, long>> actions;  // (parameter index, item)
};
MenuScript &script() {
  // Shared by the class methods, which cannot capture anything, and by the tests. SetUp replaces
  // it with an empty script.
  static MenuScript s;
  return s;
}

// The box's own items, as the script says.
void addLockedMenu(t_class *k) {
  // One method serves two calls, told apart by *count: zero asks it to fill names, and any other
  // value reports the item chosen, counted from 1.
  class_addmethod(k, zel::asMethod(+[](t_object *, long *count, t_symbol **names, long room) {
                    MenuScript &s = script();
                    if (*count != 0) {
                      s.chosen.push_back(*count);
                      // Relies on the array still holding the names from the fill. With "Alpha",
                      // "---", "Beta", choice 3 reads names[2], "Beta".
                      s.chosenNames.push_back(names[*count - 1]->s_name);
                      return;
                    }
                    s.room = room;
                    long n = 0;
                    // Names beyond the room are dropped, but the count reported can be set apart
                    // from the number written, so a test can make the box claim too many or fewer
                    // than none.
                    for (const std::string &name : s.add)
                      if (n < room) names[n++] = gensym(name.c_str());
                    *count = s.claimed ? *s.claimed : n;
                  }),
                  "locked_contextmenu", atomtype_cant, 0);
}

struct MenuBox {
  // Must come first, because the allocated object is used both as a MenuBox and as a box.
  t_jbox box;
  char parameter_enable;
};

// The host's device: it fills the menu's three arrays for a parameter and
// hears the item chosen.
t_class *deviceClass() {
  static t_class *c = [] {
    // It has no constructor or destructor: paramBox allocates instances directly and TearDown
    // frees them.
    t_class *k = class_new("ctxdevice", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, t_ptr_int index, long *count, t_symbol **names,
                                         t_symbol **shortcuts, char *checks) {
                      MenuScript &s = script();
                      s.deviceAskedFor.push_back((long)index);
                      long n = 0;
                      // The three arrays are filled in step, one slot per item. No room is passed
                      // in, so a script must keep its items within the menu; the largest here has
                      // 250.
                      for (const MenuScript::Item &item : s.device) {
                        names[n] = gensym(item.name.c_str());
                        // A null shortcut stands for an item that has none.
                        shortcuts[n] = item.shortcut.empty() ? nullptr : gensym(item.shortcut.c_str());
                        checks[n++] = item.checked ? 1 : 0;
                      }
                      *count = n;
                    }),
                    "contextmenu_items", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, t_ptr_int index, void *item) {
                      // The item arrives as a number carried in a pointer and counts from 0,
                      // unlike the box's own choices, which count from 1.
                      script().actions.push_back({(long)index, (long)(t_ptr_int)item});
                    }),
                    "contextmenu_action", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// An object box's object holding a real parameter, with items of its own.
t_class *paramObjectClass() {
  static t_class *c = [] {
    t_class *k = class_new("ctxparam", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("ctxparam")));
                           }),
                           nullptr, sizeof(EdParam), nullptr, atomtype_gimme, 0);
    // Tells the class where in EdParam its obex storage lies.
    class_obexoffset_set(k, offsetof(EdParam, store));
    addValueOfMethods(k);
    addLockedMenu(k);
    class_register(gensym("box"), k);
    t_parameter_mappable_info info{};
    info.flags = 4;
    class_parameter_mappable(k, &info);
    return k;
  }();
  return c;
}

t_class *menuBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "ctxmenubox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<MenuBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          // If the box part cannot be set up, the half-made object is freed and null reports the
          // failure.
          if (jbox_new(&x->box.ob, boxflag_growboth, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          // A user-interface box is its own object, so the box points back at itself. This is set
          // before jbox_ready declares the box complete.
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](MenuBox *x) { jbox_free(&x->box.ob); }), sizeof(MenuBox), nullptr, atomtype_gimme, 0);
    // The box part of the class is set up before the class is registered and can be instantiated.
    jbox_initclass(k, boxflag_growboth);
    class_addattr(k, attr_offset_new("parameter_enable", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(MenuBox, parameter_enable)));
    addLockedMenu(k);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// One entry the popup showed.
struct Shown {
  // Held as copies, because the popup's menu is only on loan to the handler while it runs.
  std::string text;
  int id;
  bool ticked, enabled, separator;
};

class BoxContextMenu : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    menuBoxClass();
    paramObjectClass();
    // Clears items and records left by the previous test, since the script outlives the fixture.
    script() = MenuScript{};
    // Stands in for the real popup: it counts the call, copies the entries and returns choose_ as
    // the id picked, with 0 meaning dismissed. Only the latest menu is kept.
    jm_setpopuphandler([this](const juce::PopupMenu &m) {
      ++popups_;
      shown_.clear();
      for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
        const auto &item = it.getItem();
        shown_.push_back({item.text.toStdString(), item.itemID, item.isTicked, item.isEnabled, item.isSeparator});
      }
      return choose_;
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to be removed before the fixture goes away.
    jm_setpopuphandler(nullptr);
    // Each paramBox call added one device to this list, and the fixture frees them all here.
    for (t_object *d : devices_) object_free(d);
    EditTest::TearDown();
  }
  // A user-interface box with items of its own and no parameter.
  t_object *menuBox() {
    t_object *p = patcherOf({box("ctxmenubox", "", "obj-1", R"(,"patching_rect":[10,10,40,40])")});
    return p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
  }
  // An object box whose object is a parameter (enabled or not) of a patcher
  // inside the host, gathered so that the parameter has its host index.
  t_object *paramBox(bool enabled) {
    // The enabled flag is written into the object's saved attributes, so the parameter is already
    // on or off when the patcher is built.
    t_object *p = patcherOf({R"({"box":{"zelclass":"newobj","text":"ctxparam","id":"obj-1",)"
                             R"("patching_rect":[10,10,50,20],"saved_object_attributes":{"parameter_enable":)" +
                             std::string(enabled ? "1" : "0") +
                             R"(},"saved_attribute_attributes":{"valueof":{"parameter_longname":"knob"}}}})"});
    if (!p) return nullptr;
    loadbang_dequeue();
    t_object *device = static_cast<t_object *>(object_alloc(deviceClass()));
    devices_.push_back(device);
    // The device is attached to the patcher before the hub gathers its parameters, so it is there
    // when the host index is settled.
    object_obex_storeflags(p, gensym("##plugdevice##"), device, 2);
    if (t_object *hub = parameter_get_hub_for_patcher(p, 0)) {
      // Gather comes first and swap second.
      object_method(hub, gensym("gather"), (void *)0);
      object_method(hub, gensym("swap"));
    }
    return jpatcher_getboxfromid(p, gensym("obj-1"));
  }
  // Calls the box's menu method and returns the number of items in the menu. A box without the
  // method gives -1, which keeps that case apart from 0, an empty menu.
  long open(t_object *b) {
    using Fn = t_atom_long (*)(t_object *, t_object *, long, double, double);
    // The method takes doubles, so it is called through a pointer of its exact type.
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(zgetfn(b, gensym("boxcontextmenu"))));
    return fn ? (long)fn(b, nullptr, 0, 5, 5) : -1;
  }
  int popups_ = 0;
  int choose_ = 0;
  std::vector<Shown> shown_;
  std::vector<t_object *> devices_;
  ParamForwardingConsole params_;
};

TEST_F(BoxContextMenu, WithNoItemsThereIsNoMenu) {
  const struct {
    const char *what;
    bool parameterBox, enabled, deviceItems;
  } rows[] = {{"no parameter, no items", false, false, false},
              {"parameter off, the device's items unasked", true, false, true},
              {"parameter on, the device without items", true, true, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    script() = MenuScript{};
    // Gives the device an item that would show up if it were asked, so the empty menu proves that
    // a disabled parameter is left alone.
    if (row.deviceItems) script().device = {{"Reset", "", false}};
    popups_ = 0;
    t_object *b = row.parameterBox ? paramBox(row.enabled) : menuBox();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(open(b), 0);
    EXPECT_EQ(popups_, 0);
    // No parameter item takes a place in any of the three rows, so the box is offered all 256.
    EXPECT_EQ(script().room, 256) << "the box's method was asked, with the whole room";
    if (row.parameterBox && !row.enabled) EXPECT_TRUE(script().deviceAskedFor.empty());
  }
}

TEST_F(BoxContextMenu, ParameterItemsComeFirstAndEachChoiceGoesBackToItsGiver) {
  // Two device items and three from the box give a menu of 5, in that order.
  script().device = {{"Reset", "", false}, {"Automate", "", true}};
  script().add = {"Alpha", "---", "Beta"};
  t_object *b = paramBox(true);
  ASSERT_NE(b, nullptr);
  const struct {
    int choose;
    std::vector<long> box;
    std::vector<std::pair<long, long>> parameter;
    std::vector<std::string> names;
  } rows[] = {{5, {3}, {}, {"Beta"}}, {3, {1}, {}, {"Alpha"}}, {2, {}, {{0, 1}}, {}}, {0, {}, {}, {}}};
  // Ids count through the whole menu. Choice 5 less the 2 parameter items is the box's item 3,
  // "Beta"; choice 3 is its item 1; choice 2 is the device's item 1, counted from 0; and 0 reaches
  // neither.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.choose);
    script().chosen.clear();
    script().chosenNames.clear();
    script().actions.clear();
    script().deviceAskedFor.clear();
    choose_ = row.choose;
    // The return value is the size of the menu, separator included, whatever was chosen.
    EXPECT_EQ(open(b), 5);
    // The device is asked for the parameter of host index 0.
    EXPECT_EQ(script().deviceAskedFor, std::vector<long>{0});
    ASSERT_EQ(shown_.size(), 5u);
    const Shown want[] = {{"Reset", 1, false, true, false},
                          {"Automate", 2, true, true, false},
                          {"Alpha", 3, false, true, false},
                          {"", 0, false, true, true},
                          {"Beta", 5, false, true, false}};
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shown_[i].separator, want[i].separator);
      // "---" becomes a separator, whose text and id are not compared. It still uses up a
      // position, which is why "Beta" has id 5 and not 4.
      if (want[i].separator) continue;
      EXPECT_EQ(shown_[i].text, want[i].text);
      EXPECT_EQ(shown_[i].id, want[i].id);
      EXPECT_EQ(shown_[i].ticked, want[i].ticked);
      EXPECT_TRUE(shown_[i].enabled);
    }
    EXPECT_EQ(script().chosen, row.box);
    EXPECT_EQ(script().chosenNames, row.names);
    EXPECT_EQ(script().actions, row.parameter);
  }
  // The two parameter items came off the limit: 256 - 2 = 254.
  EXPECT_EQ(script().room, 254);
}

TEST_F(BoxContextMenu, TheBoxGetsOnlyTheRoomLeftAndIsCutThere) {
  // 250 parameter items leave room for 6, while the box has 20 names to give, so only b0 to b5
  // fit.
  for (int i = 0; i < 250; ++i) script().device.push_back({"p" + std::to_string(i), "", false});
  for (int i = 0; i < 20; ++i) script().add.push_back("b" + std::to_string(i));
  const struct {
    const char *what;
    std::optional<long> claimed;
    long total;
  } rows[] = {{"fills the room", {}, 256}, {"claims more than the room", 20, 256}, {"claims less than zero", -5, 250}};
  // The reported count is held between 0 and the room: 20 becomes 6, for a total of 256, and -5
  // becomes 0, leaving 250.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    script().claimed = row.claimed;
    t_object *b = paramBox(true);
    ASSERT_NE(b, nullptr);
    zel::patcheredit::BoxMenu menu;
    // Fills the menu without a popup, so its names and counts can be inspected directly.
    EXPECT_EQ(zel::patcheredit::boxmenu_fill(b, menu), row.total);
    EXPECT_EQ(script().room, 6);
    EXPECT_EQ(menu.parameterCount, 250);
    // The last entry shows where the cut fell: b5 in slot 255 when the room is full, p249 in slot
    // 249 when the box adds nothing.
    EXPECT_EQ(std::string(menu.names[menu.count - 1]->s_name), row.total == 256 ? "b5" : "p249");
    // A choice past the menu goes to no one.
    script().chosen.clear();
    script().actions.clear();
    // 257 is one past the largest menu possible, so it is out of range in every row.
    zel::patcheredit::boxmenu_choose(b, menu, 257);
    EXPECT_TRUE(script().chosen.empty());
    EXPECT_TRUE(script().actions.empty());
  }
}

TEST_F(BoxContextMenu, AClassMenuAddedBeforeTheHookStays) {
  // Static so that the method, which can capture nothing, is able to set it.
  static bool asked = false;
  t_class *k = class_new("ctxownmenu", nullptr, nullptr, sizeof(MenuBox), nullptr, 0);
  class_addmethod(k, zel::asMethod(+[](t_object *, t_object *, long, double, double) -> t_atom_long {
                    asked = true;
                    return 9;
                  }),
                  "boxcontextmenu", atomtype_cant, 0);
  // Runs after the class has added its own menu method, which is the order under test: setting up
  // the box part must not replace a method that is already there.
  jbox_initclass(k, boxflag_growboth);
  using Fn = t_atom_long (*)(t_object *, t_object *, long, double, double);
  t_messlist *own = class_mess(k, gensym("boxcontextmenu"));
  ASSERT_NE(own, nullptr);
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(own->function));
  // The method ignores its arguments, so nulls will do. The 9 identifies it as the class's own.
  EXPECT_EQ(fn(nullptr, nullptr, 0, 0, 0), 9);
  EXPECT_TRUE(asked);
  // Every other box class gets the menu.
  EXPECT_NE(class_mess(menuBoxClass(), gensym("boxcontextmenu")), nullptr);
  // This class is never registered, so the test frees it itself.
  class_free(k);
}

}  // namespace
}  // namespace zel::test
