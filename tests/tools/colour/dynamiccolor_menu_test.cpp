// The theme-colour menu of the host API: item ids across categories, id
// bits, the tick of the current colour, decoding ids back to labels, and the
// colour icons' pixels.

#include "tests/tools/colour/colour_testing.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/dynamiccolor_menu.h"

namespace zel::test::colour {
namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test, so nothing
// here deletes it. The variable exists to run this registration during static initialisation,
// ahead of RUN_ALL_TESTS.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

struct Item {
  int id;
  std::string text;
  bool ticked;
  bool header;
  bool hasIcon;
};

// Copies the entries into plain records so that a test can compare them without touching JUCE
// types. Section headers are returned as entries too, so a caller that checks ids has to filter
// them out. The iterator stays on the top level and does not enter submenus.
std::vector<Item> items(t_jpopupmenu *menu) {
  std::vector<Item> out;
  for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();) {
    const auto &i = it.getItem();
    out.push_back({i.itemID, i.text.toStdString(), i.isTicked, i.isSectionHeader, i.image != nullptr});
  }
  return out;
}

class ThemeMenu : public ::testing::Test {
 protected:
  // Runs before each test and registers the same five names again. The expected ids have room for
  // exactly five entries, so a repeated registration must not add a second one.
  void SetUp() override {
    // Two categories of 3 and 2 labels; the labels sort within each.
    add("testcolour_a", "Alpha One", "Patching", {1, 0, 0, 1});
    add("testcolour_b", "Beta Two", "Patching", {0, 1, 0, 1});
    add("testcolour_c", "Gamma Three", "Patching", {0, 0, 1, 1});
    add("testcolour_d", "Delta", "Toolbar", {1, 1, 0, 1});
    add("testcolour_e", "Epsilon", "Toolbar", {0, 1, 1, 0.5});
  }
  static void add(const char *id, const char *label, const char *category, t_jrgba on) {
    jcolor_new(gensym(id), &on, nullptr, 1, gensym(label), gensym(category), gensym("essential"));
  }
  t_object *context() { return reinterpret_cast<t_object *>(&context_); }
  t_object context_{};
};

TEST_F(ThemeMenu, ItemsAreNumberedAcrossCategoriesSkippingOneIdPerHeader) {
  for (char shortform : {0, 1}) {
    SCOPED_TRACE(shortform ? "short form" : "full form");
    // 99 matches neither expected result, so the checks below pass only if the call wrote both
    // outputs.
    long index = 99, found = 99;
    t_jpopupmenu *menu = dynamiccolor_getmenu(context(), gensym("testcolour_d"), 0, &index, &found, shortform);
    ASSERT_NE(menu, nullptr);
    std::vector<int> ids;
    std::vector<std::string> headers;
    for (const Item &i : items(menu)) {
      if (i.header) {
        headers.push_back(i.text);
        continue;
      }
      ids.push_back(i.id);
      EXPECT_TRUE(i.hasIcon) << i.text;
      EXPECT_EQ(i.ticked, i.text == "Delta") << i.text;
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"Patching", "Toolbar"}));
    // Patching takes 1 to 3, the Toolbar header uses up 4 without showing it, and Delta and
    // Epsilon get 5 and 6. The reported index of the current colour is therefore an item id, 5 for
    // Delta, and not its position among the colours, which would be 4.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(index, 5);
    EXPECT_EQ(found, 1);
    jpopupmenu_destroy(menu);
  }
}

TEST_F(ThemeMenu, IdBitsAreAddedToItemsButNotToTheReportedIndex) {
  long index = 0, found = 0;
  t_jpopupmenu *menu = dynamiccolor_getmenu(context(), gensym("testcolour_b"), 256, &index, &found, 0);
  ASSERT_NE(menu, nullptr);
  std::vector<int> ids;
  std::vector<std::string> texts;
  for (const Item &i : items(menu))
    if (!i.header) {
      ids.push_back(i.id);
      texts.push_back(i.text);
    }
  // Each id is the plain number plus 256: Alpha One is 1 + 256 = 257 and Delta is 5 + 256 = 261,
  // with the header's gap now at 260. The index for Beta Two stays at 2.
  EXPECT_EQ(ids, (std::vector<int>{257, 258, 259, 261, 262}));
  EXPECT_EQ(texts, (std::vector<std::string>{"Alpha One", "Beta Two", "Gamma Three", "Delta", "Epsilon"}));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(found, 1);
  jpopupmenu_destroy(menu);
}

TEST_F(ThemeMenu, AnUnknownCurrentColourOrANullContext) {
  long index = 7, found = 7;
  t_jpopupmenu *menu = dynamiccolor_getmenu(context(), gensym("no_such_colour"), 0, &index, &found, 0);
  ASSERT_NE(menu, nullptr);
  // The menu is still built for an unknown name; -1 and a cleared found flag replace the start
  // values of 7.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(found, 0);
  for (const Item &i : items(menu)) EXPECT_FALSE(i.ticked) << i.text;
  jpopupmenu_destroy(menu);

  index = 7;
  found = 7;
  EXPECT_EQ(dynamiccolor_getmenu(nullptr, gensym("testcolour_a"), 0, &index, &found, 0), nullptr);
  EXPECT_EQ(index, 7) << "a null context leaves the outputs";
  EXPECT_EQ(found, 7);
}

TEST_F(ThemeMenu, DecodingAnIdGivesItsLabel) {
  // 4 is the gap left by the Toolbar header, 7 lies past the last item, and 0 and -3 lie before
  // the first. These four give the empty symbol and not a null pointer, which is why out starts as
  // null and is checked first. Unlike building the menu, decoding works with a null context.
  const std::pair<long, const char *> cases[] = {{1, "Alpha One"}, {3, "Gamma Three"}, {4, ""}, {5, "Delta"},
                                                 {6, "Epsilon"},   {7, ""},            {0, ""}, {-3, ""}};
  for (char shortform : {0, 1})
    for (const auto &[id, label] : cases) {
      SCOPED_TRACE(std::to_string(id));
      t_symbol *out = nullptr;
      dynamiccolor_handlemenu(nullptr, id, &out, shortform);
      ASSERT_NE(out, nullptr);
      EXPECT_STREQ(out->s_name, label);
    }
}

TEST_F(ThemeMenu, IconsArePlainOrSplitAlongTheDiagonal) {
  const t_jrgba opaque = {1, 0, 0, 1}, half = {0, 0, 1, 0.5};
  t_jsurface *plain = dynamiccolor_makecoloricon(&opaque);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(plain), 12);
  EXPECT_EQ(jgraphics_image_surface_get_height(plain), 12);
  // The points cover both halves and the area near the diagonal, since an opaque colour must fill
  // the whole icon evenly.
  for (auto [x, y] : {std::pair{1, 1}, {10, 10}, {10, 1}, {1, 10}, {6, 6}}) {
    t_jrgba p;
    jgraphics_image_surface_get_pixel(plain, x, y, &p);
    EXPECT_NEAR(p.red, 1.0, 0.01) << x << "," << y;
    EXPECT_NEAR(p.alpha, 1.0, 0.01) << x << "," << y;
  }
  jgraphics_surface_destroy(plain);

  t_jsurface *split = dynamiccolor_makecoloricon(&half);
  t_jrgba upperLeft, lowerRight;
  // On a 12 by 12 icon the dividing diagonal runs where x + y is about 11. (2, 2) sums to 4 and
  // (9, 9) to 18, so the two samples lie well inside opposite halves.
  jgraphics_image_surface_get_pixel(split, 2, 2, &upperLeft);
  jgraphics_image_surface_get_pixel(split, 9, 9, &lowerRight);
  EXPECT_NEAR(upperLeft.alpha, 1.0, 0.01) << "upper left at full alpha";
  EXPECT_NEAR(upperLeft.blue, 1.0, 0.01);
  EXPECT_NEAR(lowerRight.alpha, 0.5, 0.02) << "lower right shows the transparency";
  jgraphics_surface_destroy(split);
}

}  // namespace
}  // namespace zel::test::colour
