// The locked box's context menu as the toolkit's popup receives it: the
// parameter items, then the box's own, each choice handed back to the one
// that gave it, and never more than 256 items.
#include <optional>
#include <string>
#include <vector>

#include "patcheredit/jbox_contextmenu.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "uikit/ZelMenuModel.h"

namespace zel::test {
namespace {

namespace nb = zel::patcheredit::neighbours;

// What the menu box adds and what it was told.
struct MenuScript {
  std::vector<std::string> add;  // the names it adds (as many as the room takes)
  std::optional<long> claimed;   // the count it reports; none: what it added
  long room = -1;                // the room it was given
  std::vector<long> chosen;      // the choices handed back
  std::vector<std::string> chosenNames;
};
MenuScript &script() {
  static MenuScript s;
  return s;
}

struct MenuBox {
  t_jbox box;
  char parameter_enable;
};

t_class *menuBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "ctxmenubox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<MenuBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          if (jbox_new(&x->box.ob, boxflag_growboth, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](MenuBox *x) { jbox_free(&x->box.ob); }), sizeof(MenuBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_growboth);
    class_addattr(k, attr_offset_new("parameter_enable", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(MenuBox, parameter_enable)));
    class_addmethod(k, zel::asMethod(+[](MenuBox *, long *count, t_symbol **names, long room) {
                      MenuScript &s = script();
                      if (*count != 0) {
                        s.chosen.push_back(*count);
                        s.chosenNames.push_back(names[*count - 1]->s_name);
                        return;
                      }
                      s.room = room;
                      long n = 0;
                      for (const std::string &name : s.add)
                        if (n < room) names[n++] = gensym(name.c_str());
                      *count = s.claimed ? *s.claimed : n;
                    }),
                    "locked_contextmenu", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// One entry the popup showed.
struct Shown {
  std::string text;
  int id;
  bool ticked, enabled, separator;
};

class BoxContextMenu : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    menuBoxClass();
    script() = MenuScript{};
    nb::setParameterMenu({});
    nb::parameterMenuActions().clear();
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
    jm_setpopuphandler(nullptr);
    nb::setParameterMenu({});
    EditTest::TearDown();
  }
  t_object *menuBox(bool parameter) {
    t_object *p = patcherOf({box("ctxmenubox", "", "obj-1", R"(,"patching_rect":[10,10,40,40])")});
    t_object *b = p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
    if (b) reinterpret_cast<MenuBox *>(b)->parameter_enable = parameter ? 1 : 0;
    return b;
  }
  long open(t_object *b) {
    using Fn = t_atom_long (*)(t_object *, t_object *, long, double, double);
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(zgetfn(b, gensym("boxcontextmenu"))));
    return fn ? (long)fn(b, nullptr, 0, 5, 5) : -1;
  }
  int popups_ = 0;
  int choose_ = 0;
  std::vector<Shown> shown_;
};

TEST_F(BoxContextMenu, WithNoItemsThereIsNoMenu) {
  const struct {
    const char *what;
    bool parameter, parameterItems;
  } rows[] = {{"parameter off, no items", false, false},
              {"parameter off, its items unasked", false, true},
              {"parameter on, without items", true, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    nb::setParameterMenu(row.parameterItems ? std::vector<nb::ParameterMenuItem>{{"Reset", "", false}}
                                            : std::vector<nb::ParameterMenuItem>{});
    popups_ = 0;
    t_object *b = menuBox(row.parameter);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(open(b), 0);
    EXPECT_EQ(popups_, 0);
    EXPECT_EQ(script().room, 256) << "the box's method was asked, with the whole room";
  }
}

TEST_F(BoxContextMenu, ParameterItemsComeFirstAndEachChoiceGoesBackToItsGiver) {
  nb::setParameterMenu({{"Reset", "", false}, {"Automate", "", true}});
  script().add = {"Alpha", "---", "Beta"};
  t_object *b = menuBox(true);
  ASSERT_NE(b, nullptr);
  const struct {
    int choose;
    std::vector<long> box, parameter;
    std::vector<std::string> names;
  } rows[] = {{5, {3}, {}, {"Beta"}}, {3, {1}, {}, {"Alpha"}}, {2, {}, {1}, {}}, {0, {}, {}, {}}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.choose);
    script().chosen.clear();
    script().chosenNames.clear();
    nb::parameterMenuActions().clear();
    choose_ = row.choose;
    EXPECT_EQ(open(b), 5);
    ASSERT_EQ(shown_.size(), 5u);
    const Shown want[] = {{"Reset", 1, false, true, false},
                          {"Automate", 2, true, true, false},
                          {"Alpha", 3, false, true, false},
                          {"", 0, false, true, true},
                          {"Beta", 5, false, true, false}};
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shown_[i].separator, want[i].separator);
      if (want[i].separator) continue;
      EXPECT_EQ(shown_[i].text, want[i].text);
      EXPECT_EQ(shown_[i].id, want[i].id);
      EXPECT_EQ(shown_[i].ticked, want[i].ticked);
      EXPECT_TRUE(shown_[i].enabled);
    }
    EXPECT_EQ(script().chosen, row.box);
    EXPECT_EQ(script().chosenNames, row.names);
    EXPECT_EQ(nb::parameterMenuActions(), row.parameter);
  }
  EXPECT_EQ(script().room, 254);
}

TEST_F(BoxContextMenu, TheBoxGetsOnlyTheRoomLeftAndIsCutThere) {
  std::vector<nb::ParameterMenuItem> many;
  for (int i = 0; i < 250; ++i) many.push_back({"p" + std::to_string(i), "", false});
  nb::setParameterMenu(many);
  for (int i = 0; i < 20; ++i) script().add.push_back("b" + std::to_string(i));
  const struct {
    const char *what;
    std::optional<long> claimed;
    long total;
  } rows[] = {{"fills the room", {}, 256}, {"claims more than the room", 20, 256}, {"claims less than zero", -5, 250}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    script().claimed = row.claimed;
    t_object *b = menuBox(true);
    ASSERT_NE(b, nullptr);
    zel::patcheredit::BoxMenu menu;
    EXPECT_EQ(zel::patcheredit::boxmenu_fill(b, menu), row.total);
    EXPECT_EQ(script().room, 6);
    EXPECT_EQ(menu.parameterCount, 250);
    EXPECT_EQ(std::string(menu.names[menu.count - 1]->s_name), row.total == 256 ? "b5" : "p249");
    // A choice past the menu goes to no one.
    script().chosen.clear();
    nb::parameterMenuActions().clear();
    zel::patcheredit::boxmenu_choose(b, menu, 257);
    EXPECT_TRUE(script().chosen.empty());
    EXPECT_TRUE(nb::parameterMenuActions().empty());
  }
}

TEST_F(BoxContextMenu, AClassMenuAddedBeforeTheHookStays) {
  static bool asked = false;
  t_class *k = class_new("ctxownmenu", nullptr, nullptr, sizeof(MenuBox), nullptr, 0);
  class_addmethod(k, zel::asMethod(+[](t_object *, t_object *, long, double, double) -> t_atom_long {
                    asked = true;
                    return 9;
                  }),
                  "boxcontextmenu", atomtype_cant, 0);
  jbox_initclass(k, boxflag_growboth);
  using Fn = t_atom_long (*)(t_object *, t_object *, long, double, double);
  t_messlist *own = class_mess(k, gensym("boxcontextmenu"));
  ASSERT_NE(own, nullptr);
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(own->function));
  EXPECT_EQ(fn(nullptr, nullptr, 0, 0, 0), 9);
  EXPECT_TRUE(asked);
  // Every other box class gets the menu.
  EXPECT_NE(class_mess(menuBoxClass(), gensym("boxcontextmenu")), nullptr);
}

}  // namespace
}  // namespace zel::test
