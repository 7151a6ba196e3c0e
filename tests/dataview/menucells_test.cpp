// Menu cells: the plain, index and font menus a person sees, what a choice
// sends to the client, and menus the client gives too long or with a tick
// outside its items.
#include "dataview/cellmenu.h"
#include "dataview/MenuCustomComponent.h"
#include "dataview/cellmenu_testing.h"
#include "tests/dataview/value_cells_testing.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/jcolor.h"
#include "tests/support/ui_support.h"
#include "zel/style.h"

namespace zel::test::dataview {
namespace {

// One line per item: "-" for a separator, "#text" for a header, else
// "id text" with " ticked" / " disabled".
std::vector<std::string> linesOf(const juce::PopupMenu &menu) {
  std::vector<std::string> out;
  // The iterator stays on the top level and does not enter submenus. Separators and headers are
  // told apart first, as they are not choices and their ids would mean nothing here.
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
    const auto &item = it.getItem();
    if (item.isSeparator) out.push_back("-");
    else if (item.isSectionHeader) out.push_back("#" + item.text.toStdString());
    else
      out.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " ticked" : "") +
                    (item.isEnabled ? "" : " disabled"));
  }
  return out;
}

// Lets tests choose from a menu without one on screen: a hook receives the finished menu and its
// options and returns an item id as the person's choice.
class MenuCells : public ValueCells {
 protected:
  void SetUp() override {
    ValueCells::SetUp();
    // Every opening is counted and its items and target area are kept, replacing those of the
    // opening before. Tests set answer before they open the menu.
    zel::dataview::setCellMenuHook([this](const juce::PopupMenu &m, const juce::PopupMenu::Options &o) {
      ++shown;
      lines = linesOf(m);
      target = o.getTargetScreenArea();
      return answer;
    });
  }
  // Replaces the whole item list that the test client offers; a "-" in it comes out as a
  // separator.
  void setMenu(std::initializer_list<const char *> items) {
    menu.clear();
    for (const char *i : items) {
      t_atom a;
      atom_setsym(&a, gensym(i));
      menu.push_back(a);
    }
  }
  MenuCustomComponent *shownMenu(long flags) {
    DataViewComponent *c = shownWith(5, flags);
    return cellOf<MenuCustomComponent>(c, 0);
  }
  // An answer of 0 stands for a menu closed without a choice.
  int shown = 0, answer = 0;
  std::vector<std::string> lines;
  juce::Rectangle<int> target;
};

TEST_F(MenuCells, APlainMenuShowsItsItemsAndSendsTheChoiceInsideNotices) {
  ValueRow *r = addRow("r");
  // The value is a list of atoms: one is added and filled in place, before the list can grow again
  // and move it.
  atom_setsym(&(r->value.emplace_back()), gensym("a"));
  setMenu({"a", "-", "b"});
  MenuCustomComponent *cell = shownMenu(0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->shownText(), "a");
  answer = 0;
  // Drops what the client heard while the cell was being set up, so that only the click counts.
  clog.clear();
  ui::click(*cell, {10, 5});
  EXPECT_EQ(shown, 1);
  // Ids are positions plus one and the separator uses one up, so "b" at position 2 has id 3.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 a", "-", "3 b"}));
  // The menu opened but nothing was chosen, so not even the begin and end notices go out.
  EXPECT_TRUE(said({"begin", "end", "value"}).empty());

  answer = 3;
  cell->returnKeyPressed();
  EXPECT_EQ(said({"begin", "end", "value"}), (std::vector<std::string>{"begin", "value b", "end"}));
  // Without a tick the menu opens at the cell's bottom-left corner.
  EXPECT_EQ(target, juce::Rectangle<int>(cell->getScreenX(), cell->getScreenBounds().getBottom(), 1, 1));
}

// Items and the chosen value read as their names, spaces and all, and the
// choice is sent as the item's own symbol.
TEST_F(MenuCells, NamesWithSpacesAreShownAsTheyRead) {
  ValueRow *r = addRow("r");
  atom_setsym(&(r->value.emplace_back()), gensym("Stored Only"));
  setMenu({"Automated and Stored", "Stored Only"});
  MenuCustomComponent *cell = shownMenu(0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->shownText(), "Stored Only");
  answer = 1;
  clog.clear();
  ui::click(*cell, {10, 5});
  EXPECT_EQ(lines, (std::vector<std::string>{"1 Automated and Stored", "2 Stored Only"}));
  EXPECT_EQ(said({"value"}), (std::vector<std::string>{"value Automated and Stored"}));
}

TEST_F(MenuCells, AStyleMenuOffersTheContextsStylesTicksTheCurrentAndSendsTheChosenName) {
  ValueRow *r = addRow("r");
  atom_setsym(&(r->value.emplace_back()), gensym("s2"));
  // A patcher serves as the context: the styles stored in it are the ones the menu lists.
  auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  for (const char *n : {"s1", "s2"}) style_store(patcher, gensym(n), style_new(gensym(n)));
  jdataview_setcontext(v, patcher);
  // The flag 0x40 makes this a style menu, so no client items are set.
  MenuCustomComponent *cell = shownMenu(0x40);
  ASSERT_NE(cell, nullptr);
  answer = 2000;
  clog.clear();
  cell->returnKeyPressed();
  // The local styles are numbered from 2000, apart from "No Style" with id 1. The tick follows the
  // cell's value, s2.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 No Style", "-", "#Local Styles:", "2000 s1", "2001 s2 ticked"}));
  EXPECT_EQ(said({"value"}), (std::vector<std::string>{"value s1"}));
  // "No Style" sends the empty name.
  answer = 1;
  clog.clear();
  cell->returnKeyPressed();
  EXPECT_EQ(said({"value"}), (std::vector<std::string>{"value "}));
  // The view lets go of the patcher before it is freed, so it holds no pointer to a dead object.
  jdataview_setcontext(v, nullptr);
  freeobject(patcher);
}

TEST_F(MenuCells, CellMenusAreDarkMenusWithTheInspectorsHeaderColour) {
  t_jrgba header, text;
  ASSERT_EQ(jcolor_getcolor(gensym("inspector_menuheader"), &header, nullptr), KERR_NONE);
  ASSERT_EQ(jcolor_getcolor(gensym("menu_text"), &text, nullptr), KERR_NONE);
  // The look is reached by reference through the menu, so the menu has to stay alive while colours
  // are read.
  const auto menu = zel::dataview::newCellMenu();
  auto &lf = menu->look().lookAndFeel();
  EXPECT_EQ(lf.findColour(juce::PopupMenu::headerTextColourId), jpopupmenu_colour(header));
  // The dark style takes theme colours truncated to bytes.
  const auto byte = [](double v) { return (juce::uint8)(v * 255); };
  EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId),
            juce::Colour(byte(text.red), byte(text.green), byte(text.blue), (float)text.alpha));
}

TEST_F(MenuCells, AMenuOfOneItemNeverOpens) {
  addRow("r");
  setMenu({"only"});
  MenuCustomComponent *cell = shownMenu(0);
  ASSERT_NE(cell, nullptr);
  // With a single item there is nothing to choose: the hook is not called and the client hears
  // nothing.
  cell->returnKeyPressed();
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(said({"begin", "end", "value"}).empty());
}

TEST_F(MenuCells, AnIndexMenuPaintsTheChosenItemAndSendsPositions) {
  ValueRow *r = addRow("r");
  atom_setlong(&(r->value.emplace_back()), 2);
  setMenu({"low", "mid", "high"});
  // The client's tick counts from 0, so 2 marks "high", which has id 3 in the menu.
  vc->ticked = 2;
  MenuCustomComponent *cell = shownMenu(0x1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getChosenIndex(), 2);
  EXPECT_EQ(cell->shownText(), "high");
  answer = 1;
  cell->returnKeyPressed();
  EXPECT_EQ(lines, (std::vector<std::string>{"1 low", "2 mid", "3 high ticked"}));
  // Id 1 goes out as position 0: an index menu sends the place of the item and not its name.
  EXPECT_EQ(said({"begin", "end", "value"}), (std::vector<std::string>{"begin", "value 0", "end"}));
  // With a tick the menu lies so that the ticked item covers the cell.
  const int item = zel::dataview::standardMenuItemHeight();
  // Two items lie above the ticked one, so the target starts two item heights, and 2 pixels more,
  // above the cell.
  EXPECT_EQ(target.getY(), cell->getScreenY() - 2 * item - 2);
  EXPECT_EQ(target.getWidth(), cell->getWidth());
  // An index past the items shows no text.
  atom_setlong(&r->value[0], 3);
  // Three items have positions 0 to 2, so 3 is the first one outside.
  cell->setState();
  EXPECT_EQ(cell->shownText(), "");
}

TEST_F(MenuCells, ClientItemsStayInsideTheRoomAndATickOutsideThemIsIgnored) {
  addRow("r");
  setMenu({"x", "y"});
  // Both numbers exceed the 512 places offered to the client: the claimed count is cut to 512, and
  // a tick at 600 matches no item.
  vc->ticked = 600;
  vc->claimedCount = 100000;  // more than the room: only the room is read
  MenuCustomComponent *cell = shownMenu(0);
  ASSERT_NE(cell, nullptr);
  cell->returnKeyPressed();
  EXPECT_EQ(clog.front(), "getcellmenu 512");
  EXPECT_EQ(lines.size(), 512u);
  for (const auto &l : lines) EXPECT_EQ(l.find("ticked"), std::string::npos);
  // A tick past the items is ignored, and a disabled flag disables its item.
  vc->claimedCount = 0;
  vc->ticked = 7;
  // One flag per item, in order: the 0 disables "y". With the claimed count back at 0 the menu has
  // the two real items again.
  enabled = {1, 0};
  cell->returnKeyPressed();
  EXPECT_EQ(lines, (std::vector<std::string>{"1 x", "2 y disabled"}));
}

class FontMenus : public MenuCells {
 protected:
  void SetUp() override {
    MenuCells::SetUp();
    // Out of alphabetical order, so that the expected lines show the sorting.
    lists.recent = {gensym("Times"), gensym("Courier"), gensym("Arial")};
    lists.fixedRecent = {gensym("Courier")};
    // The lists are handed over by address, so a test can still change them, as one does with the
    // favourites.
    bindFontLists(&lists);
  }
  void TearDown() override {
    // The panel is taken out of use before it is freed, and the base fixture is torn down last.
    zel::dataview::links::setFontPanelInstance(nullptr);
    if (panel) freeobject(panel);
    MenuCells::TearDown();
  }
  MenuCustomComponent *withFont(const char *font, long flags) {
    ValueRow *r = addRow("row");
    atom_setsym(&(r->value.emplace_back()), gensym(font));
    return shownMenu(flags);
  }
  FontLists lists;
  t_object *panel = nullptr;
};

TEST_F(FontMenus, RecentFontsComeSortedAfterShowAndClearAndTheCurrentCanBeAdded) {
  // The flag 0x20 adds "Clear", which takes id 2 and moves the recent fonts up to start at 3;
  // without it they start at 2.
  MenuCustomComponent *cell = withFont("Helvetica", 0x2 | 0x20);
  ASSERT_NE(cell, nullptr);
  answer = 4;
  clog.clear();
  cell->returnKeyPressed();
  EXPECT_EQ(lines, (std::vector<std::string>{"1 Show Fonts", "2 Clear", "-", "#Recently Used:", "3 Arial", "4 Courier",
                                             "5 Times", "2000 Add Helvetica to Favorites"}));
  // The client is told the row before the begin notice, so it knows which one the value is for.
  EXPECT_EQ(said({"begin", "end", "value", "fontmenu_row"}),
            (std::vector<std::string>{"fontmenu_row row", "begin", "value Courier", "end"}));

  // "Clear" sends the empty symbol, "Add" adds the font and sends nothing.
  clog.clear();
  answer = 2;
  cell->returnKeyPressed();
  EXPECT_EQ(said({"value"}), (std::vector<std::string>{"value "}));
  clog.clear();
  answer = 2000;
  cell->returnKeyPressed();
  EXPECT_EQ(lists.added, (std::vector<std::string>{"Helvetica"}));
  // Adding a favourite is still a choice, so begin and end are sent with no value between them.
  EXPECT_EQ(said({"begin", "end", "value"}), (std::vector<std::string>{"begin", "end"}));
}

TEST_F(FontMenus, ShowFontsPointsThePanelAtTheClientAndSendsNoValue) {
  std::vector<std::string> panelLog;
  panel = newFontPanel(&panelLog);
  zel::dataview::links::setFontPanelInstance(panel);
  MenuCustomComponent *cell = withFont("Arial", 0x2);
  ASSERT_NE(cell, nullptr);
  // Id 1 is "Show Fonts".
  answer = 1;
  clog.clear();
  cell->returnKeyPressed();
  EXPECT_EQ(said({"begin", "end", "value"}), (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(panelLog, (std::vector<std::string>{"panel set 1 targets", "panel show"}));
  // The current font is ticked and the menu's tick lies over the cell.
  EXPECT_EQ(lines[3], "2 Arial ticked");
}

TEST_F(FontMenus, NoAddItemForAFavouriteOrTheEmptyFontAndFixedWidthListsOnlyThose) {
  // Given unsorted; the menu sorts them and numbers them from 1000, so Times is 1001 in each case.
  lists.favorites = {gensym("Times"), gensym("Gill Sans")};
  struct {
    const char *font;
    long flags;
    std::vector<std::string> want;
  } cases[] = {
      {"Times", 0x2, {"1 Show Fonts", "-", "#Recently Used:", "2 Arial", "3 Courier", "4 Times ticked", "-",
                      "#Favorites:", "1000 Gill Sans", "1001 Times"}},
      {"", 0x2 | 0x10, {"1 Show Fonts disabled", "-", "#Recently Used:", "2 Arial", "3 Courier", "4 Times", "-",
                        "#Favorites:", "1000 Gill Sans", "1001 Times", "-"}},
      {"Optima", 0x2 | 0x80, {"1 Show Fonts", "-", "#Recently Used:", "2 Courier", "-", "#Favorites:",
                              "1000 Gill Sans", "1001 Times", "-", "2000 Add Optima to Favorites"}},
  };
  // Times is among the recent fonts and the favourites, but is ticked only as a recent one. The
  // flag 0x80 narrows the recent fonts to Courier and leaves the favourites as they are.
  for (const auto &k : cases) {
    SCOPED_TRACE(k.font);
    // Empties the view, so that the row added by withFont is the only one in each round.
    valueRows.clear();
    jdataview_clear(v);
    MenuCustomComponent *cell = withFont(k.font, k.flags);
    ASSERT_NE(cell, nullptr);
    answer = 1001;
    clog.clear();
    cell->returnKeyPressed();
    EXPECT_EQ(lines, k.want);
    EXPECT_EQ(said({"value"}), (std::vector<std::string>{"value Times"}));
  }
}

}  // namespace
}  // namespace zel::test::dataview
