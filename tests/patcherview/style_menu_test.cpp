// The style menu of a box: its entries, the checked entry and section, the
// names chosen ids give back and the titles of styles with a parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/styles/style_internal.h"
#include "tests/patcherview/canvas_testing.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/hashtab.h"
#include "zel/object_attr.h"
#include "zel/style.h"

namespace {

using zel::test::canvas::CanvasTest;

class StyleMenu : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    p = patcher();
    b = box(p, 20, 20, 60, 20);
  }
  // The three helpers fill the three places that the menu lists: the styles of this patcher, the
  // library when no patcher is given, and the factory table, which is written to directly.
  void local(const char *name, const char *parent = nullptr) { style_store(p, gensym(name), made(name, parent)); }
  void library(const char *name, const char *parent = nullptr) { style_store(nullptr, gensym(name), made(name, parent)); }
  void factory(const char *name) { hashtab_store(zel::styles::factoryTable(), gensym(name), made(name)); }
  // The parent is set by name only, so it need not exist: "lib2" is based on a "base" that these
  // tests never store.
  static t_object *made(const char *name, const char *parent = nullptr) {
    t_object *s = style_new(gensym(name));
    if (parent) object_attr_setsym(s, gensym("parentstyle"), gensym(parent));
    return s;
  }
  // Each entry: "-", "[header]", "text", "text *" when ticked.
  static std::vector<std::string> entries(t_jpopupmenu *m) {
    std::vector<std::string> out;
    for (juce::PopupMenu::MenuItemIterator it(*m); it.next();) {
      auto &i = it.getItem();
      if (i.isSeparator)
        out.push_back("-");
      else if (i.isSectionHeader)
        out.push_back("[" + i.text.toStdString() + "]");
      else
        out.push_back(i.text.toStdString() + (i.isTicked ? " *" : ""));
    }
    return out;
  }
  static std::vector<int> ids(t_jpopupmenu *m) {
    std::vector<int> out;
    // The iterator starts before the first entry, so next() has to be called before getItem().
    for (juce::PopupMenu::MenuItemIterator it(*m); it.next();)
      if (!it.getItem().isSeparator && !it.getItem().isSectionHeader) out.push_back(it.getItem().itemID);
    // Separators and headers cannot be chosen, so their ids are left out.
    return out;
  }
  t_object *p = nullptr, *b = nullptr;
};

TEST_F(StyleMenu, LocalLibraryAndFactoryStylesEachGetASectionAfterNoStyle) {
  local("alpha");
  local("beta", "alpha");
  library("lib1");
  library("lib2", "base");
  library("lib3");
  for (const char *f : {"f1", "f2", "f3", "f4", "f5"}) factory(f);
  long index = 0, section = 0;
  // The third argument is a base that is combined with the id of every entry, which lets a caller
  // tell these entries from others in a larger menu.
  t_jpopupmenu *m = style_getmenu(b, gensym("f2"), 0x100000, &index, &section);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(entries(m), (std::vector<std::string>{"No Style", "-", "[Local Styles:]", "alpha", "beta (based on alpha)",
                                                  "[Library Styles:]", "lib1", "lib2 (based on base)", "lib3",
                                                  "[Factory Styles:]", "f1", "f2 *", "f3", "f4", "f5"}));
  // The index counts every row, separators and headers too. "No Style" is 0, the separator 1, the
  // local header 2 with its two styles at 3 and 4, the library header 5 with three styles at 6 to
  // 8, the factory header 9, "f1" 10 and "f2" 11.
  EXPECT_EQ(index, 11);
  EXPECT_EQ(section, 3);
  // "No Style" has id 1. Local styles count up from 2000, library styles from 4000 and factory
  // styles from 6000, each with the base added.
  EXPECT_EQ(ids(m), (std::vector<int>{0x100001, 0x100000 | 2000, 0x100000 | 2001, 0x100000 | 4000, 0x100000 | 4001,
                                      0x100000 | 4002, 0x100000 | 6000, 0x100000 | 6001, 0x100000 | 6002,
                                      0x100000 | 6003, 0x100000 | 6004}));
  jpopupmenu_destroy(m);

  m = style_getmenu(b, gensym("beta"), 0, &index, &section);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(section, 1);
  jpopupmenu_destroy(m);
  m = style_getmenu(b, gensym(""), 0, &index, &section);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(section, 0);
  EXPECT_EQ(entries(m).front(), "No Style *");
  jpopupmenu_destroy(m);
}

TEST_F(StyleMenu, OnlyFactoryStylesStartWithNoStyleThemselves) {
  for (const char *f : {"f1", "f2"}) factory(f);
  long index = 0, section = 0;
  t_jpopupmenu *m = style_getmenu(b, gensym("f1"), 0, &index, &section);
  EXPECT_EQ(entries(m), (std::vector<std::string>{"No Style", "-", "[Factory Styles:]", "f1 *", "f2"}));
  EXPECT_EQ(index, 3);
  // Sections are numbered by what the menu shows, so the factory styles are section 1 here,
  // although they were section 3 with all three kinds present.
  EXPECT_EQ(section, 1);
  jpopupmenu_destroy(m);
  // Without a box there is no menu. The index becomes -1 and the section 0, so no values from the
  // call before remain.
  EXPECT_EQ(style_getmenu(nullptr, gensym("f1"), 0, &index, &section), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(section, 0);
}

TEST_F(StyleMenu, ChosenIdsGiveNamesAndALibraryStyleIsCopiedUnderAFreeName) {
  local("alpha");
  local("shared");
  // The local "shared" differs from the library's.
  t_atom red[4];
  atom_setfloat(red, 1), atom_setfloat(red + 1, 0), atom_setfloat(red + 2, 0), atom_setfloat(red + 3, 1);
  // The local style gets a colour that the library one lacks. Because of this difference the
  // library's "shared" cannot pass for the local one and needs a name of its own.
  style_setvalueof(style_lookup(p, gensym("shared")), gensym("bgcolor"), gensym("comment"), 4, red);
  library("lib1");
  library("shared");
  factory("f1");
  struct Case {
    long id;
    const char *name;  // null: left null
  };
  // Ids from 0 up to 1999 mean no style, and from 2000 on the offset picks the entry: 2001 - 2000
  // = 1 is the second local style, "shared". An offset past the end of its kind, or a negative id,
  // gives nothing. The order matters: 2002 is tried before 4000, because choosing a library style
  // adds a style to the patcher.
  for (const Case &c : std::vector<Case>{{1, ""}, {0, ""}, {1999, ""}, {2000, "alpha"}, {2001, "shared"},
                                         {2002, nullptr}, {4000, "lib1"}, {4001, "shared-1"}, {4002, nullptr},
                                         {6000, "f1"}, {6001, nullptr}, {-1, nullptr}}) {
    SCOPED_TRACE(c.id);
    // Reset for each case, so a name that the call leaves alone is seen as null and not as the
    // name from the case before.
    t_symbol *name = nullptr;
    style_handlemenu(b, c.id, &name);
    if (!c.name) {
      EXPECT_EQ(name, nullptr);
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name->s_name, c.name);
    }
  }
  EXPECT_NE(style_lookup(p, gensym("shared-1")), nullptr) << "the copy is in the patcher";
  EXPECT_NE(style_lookup(p, gensym("lib1")), nullptr);
}

TEST_F(StyleMenu, TheTitleOfAStyleWithAParentNamesIt) {
  local("plain");
  // The parent is itself a local style here, and the title names it in the same form as the menu
  // entries do.
  local("child", "plain");
  char *title = nullptr;
  style_menutitle(b, gensym("plain"), &title);
  EXPECT_STREQ(title, "plain");
  style_menutitle(b, gensym("child"), &title);
  EXPECT_STREQ(title, "child (based on plain)");
}

}  // namespace
