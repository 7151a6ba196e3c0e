// The colour pop-up opened on a colour well: its window's size and place,
// the boxes and cords it builds, colours chosen, pasted and copied, the
// gradient and Fixed/Dynamic modes, palettes, and its end with its owner.

#include "tests/tools/colour/well_testing.h"
#include "tools/colour/colourtools_testing.h"
#include "zel/atomarray.h"
#include "zel/simpleprefs.h"
#include "zel/systemclip.h"

namespace zel::test::colour {
namespace {

[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

using namespace zel::colour;

// The id of the menu item the next menu reports as chosen; 0 means that the menu was dismissed.
long g_answer = 0;
std::vector<std::string> g_menuTexts;
std::vector<bool> g_menuDisabled;

// Takes the place of showing a menu, which would wait for a user. It notes the text and enabled
// state of each top-level item, replacing the notes of the previous menu, then returns the
// prepared answer. The two lists share their indexes.
long answerMenu(const char *, void *menu) {
  g_menuTexts.clear();
  g_menuDisabled.clear();
  for (juce::PopupMenu::MenuItemIterator it(*static_cast<juce::PopupMenu *>(menu)); it.next();) {
    g_menuTexts.push_back(it.getItem().text.toStdString());
    g_menuDisabled.push_back(!it.getItem().isEnabled);
  }
  return g_answer;
}

class Popup : public WellTest {
 protected:
  // The answer is reset to 0, so a menu that a test has not prepared for chooses nothing.
  void SetUp() override {
    WellTest::SetUp();
    colorpopup_setmenuanswer_for_testing(answerMenu);
    g_answer = 0;
  }
  // The pop-up goes before the base fixture takes down the well and view it was opened on. Asking
  // for the current one, not a saved pointer, also works when a test has already freed it.
  void TearDown() override {
    if (colorpopup_current()) freeobject(&colorpopup_current()->ob);
    WellTest::TearDown();
  }
  // A pop-up on the well with these flags, shown for an owner rectangle.
  t_colorpopup *open(long flags, t_rect owner = {300, 300, 30, 30}, t_atom_long offset = 0) {
    // The offset and flags travel through object_new as pointer-sized arguments, hence the casts.
    // The offset is the gap between the owner rectangle and the pop-up below it.
    auto *p = static_cast<t_colorpopup *>(object_new(gensym("nobox"), gensym("colorpopup"), &well_->box.ob,
                                                     (void *)offset, (void *)flags));
    if (!p) return nullptr;
    // "show" takes the view twice, then x, y, width and height of the owner rectangle, in that
    // order.
    t_atom a[6];
    atom_setobj(a, view_);
    atom_setobj(a + 1, view_);
    atom_setfloat(a + 2, owner.x);
    atom_setfloat(a + 3, owner.y);
    atom_setfloat(a + 4, owner.width);
    atom_setfloat(a + 5, owner.height);
    object_method_typed(p, gensym("show"), 6, a, nullptr);
    drainMain();
    return p;
  }
  static t_rect rectOf(t_object *box) {
    t_rect r = {0, 0, 0, 0};
    jbox_get_patching_rect(box, &r);
    return r;
  }
  static std::string textOf(t_object *box) {
    t_symbol *s = object_attr_getsym(box, gensym("text"));
    return s ? s->s_name : "";
  }
  // The grid tells of a chosen cell showing this colour.
  static void choose(t_colorpopup *p, const t_jrgba &c, const char *message = "colorchosen") {
    // Eleven atoms describe a cell: the same colour twice, in 0 to 3 and 4 to 7, then the
    // variation's name and two numbers. The grid is given as the sender, because the pop-up tells
    // its boxes apart by it. The list belongs to this helper, which frees it once the message has
    // returned.
    t_atom info[11];
    jrgba_to_atoms(&c, info);
    jrgba_to_atoms(&c, info + 4);
    atom_setsym(info + 8, gensym("mix with black"));
    atom_setlong(info + 9, 0);
    atom_setfloat(info + 10, 0);
    t_atomarray *list = atomarray_new(11, info);
    object_method(p, gensym("notify"), gensym("box"), gensym(message), p->grid, list);
    freeobject(reinterpret_cast<t_object *>(list));
  }
  t_jrgba ownerColour(const char *name) {
    t_jrgba c = {0, 0, 0, 0};
    object_attr_getjrgba(well_, gensym(name), &c);
    return c;
  }
  void putClipboard(const std::string &text) { systemclip_puttext(text.c_str(), text.size()); }
  t_colorwell *well_ = nullptr;
};

TEST_F(Popup, TheWindowsSizeAndTheGridFollowTheFlags) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  // Each flag adds a strip above the grid: 39 for 1, 26 for 8 and 26 for 16. All three give 91, so
  // the height is 247 + 91 = 338 and the grid starts at 164 + 91 = 255. What lies from the grid's
  // top down stays 83 high in every row.
  struct Case {
    long flags;
    double height, gridY;
  } cases[] = {{0, 247, 164}, {1 | 8 | 16, 338, 164 + 91}, {8, 273, 190}, {1, 286, 203}};
  for (const Case &c : cases) {
    t_colorpopup *p = open(c.flags);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->window, nullptr);
    EXPECT_EQ(p->window->getWidth(), 204) << c.flags;
    EXPECT_EQ(p->window->getHeight(), (int)c.height) << c.flags;
    EXPECT_DOUBLE_EQ(rectOf(p->grid).y, c.gridY) << c.flags;
    EXPECT_TRUE(p->window->isShowing());
    freeobject(&p->ob);
  }
}

TEST_F(Popup, ItOpensUnderTheOwnerAndStaysOnTheDisplay) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  const double right = area.getRight(), bottom = area.getBottom(), left = area.getX();
  // The pop-up is 204 wide and centred on its owner: 300 + 15 - 102 = 213. With too little room
  // below, it sits directly above the owner, without the gap of 4. Near the right or left edge, x
  // is held at right - 204 or left, so the whole width stays on the display.
  struct Case {
    t_rect owner;
    double x, y;
  } cases[] = {
      {{300, 300, 30, 30}, 300 + 15 - 102, 330 + 4},
      {{300, bottom - 40, 30, 30}, 300 + 15 - 102, bottom - 40 - 247},
      {{right - 20, 300, 20, 20}, right - 204, 320 + 4},
      {{left + 2, 300, 20, 20}, left, 320 + 4},
  };
  for (const Case &c : cases) {
    t_colorpopup *p = open(0, c.owner, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->placed.x, c.x) << c.owner.x << " " << c.owner.y;
    EXPECT_DOUBLE_EQ(p->placed.y, c.y) << c.owner.x << " " << c.owner.y;
    EXPECT_EQ(p->window->getScreenPosition(), juce::Point<int>((int)c.x, (int)c.y));
    freeobject(&p->ob);
  }
  // "updateviewrect" places it again by the same rule.
  t_colorpopup *p = open(0, {300, 300, 30, 30}, 4);
  // Unlike "show", this message has no views in front, so the rectangle starts at atom 0.
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, (double[]){right - 20, 300, 20, 20}[i]);
  object_method_typed(p, gensym("updateviewrect"), 4, a, nullptr);
  EXPECT_DOUBLE_EQ(p->placed.x, right - 204);
}

TEST_F(Popup, TheBoxesAreBuiltWithTheirRectanglesAndTexts) {
  well_ = makeWell(R"("captiontext":"Fill")");
  ASSERT_NE(well_, nullptr);
  t_colorpopup *p = open(1 | 8 | 16);
  ASSERT_NE(p, nullptr);
  // The heights of the three strips for flags 1, 8 and 16. Boxes of the plain pop-up move down by
  // all of it, while those inside the strips have offsets of their own, such as 39 + 26 for the
  // gradient's controls.
  const double k = 39 + 26 + 26;
  // A label and the click area that serves it share one rectangle: the comment shows the text and
  // the clickscreen takes the mouse. Moving one without the other would make clicks miss the text.
  struct Row {
    t_object *box;
    const char *cls;
    t_rect rect;
  } rows[] = {
      {p->brightness, "sw2", {3, 4 + k, 198, 32}},       {p->field, "sw3", {3, 38 + k, 198, 54}},
      {p->variationlabel, "comment", {3, 94 + k, 122, 14}}, {p->variationarea, "clickscreen", {3, 94 + k, 122, 14}},
      {p->variation, "sw4", {3, 114 + k, 198, 30}},     {p->opacitylabel, "comment", {3, 143 + k, 38, 14}},
      {p->opacity, "slider", {50, 148 + k, 105, 12}},   {p->opacityvalue, "comment", {159, 143 + k, 41, 14}},
      {p->hexlabel, "comment", {172, 92 + k, 26, 14}},  {p->hexarea, "clickscreen", {172, 92 + k, 26, 14}},
      {p->grid, "sw5", {3, 164 + k, 198, 58}},          {p->nextlabel, "comment", {20, 224 + k, 16, 14}},
      {p->nextarea, "clickscreen", {20, 224 + k, 16, 14}}, {p->previouslabel, "comment", {3, 224 + k, 16, 14}},
      {p->previousarea, "clickscreen", {3, 224 + k, 16, 14}}, {p->palettelabel, "comment", {45, 224 + k, 118, 14}},
      {p->palettearea, "clickscreen", {45, 224 + k, 118, 14}}, {p->rainbow, "svgcolor", {7, 16, 16, 16}},
      {p->caption, "comment", {35, 2, 165, 18}},        {p->modearea, "clickscreen", {3, 7 + 39 + 26, 93, 20}},
      {p->modelabel, "comment", {3, 7 + 39 + 26, 93, 20}}, {p->colour1icon, "svgcolor", {120, 72, 16, 16}},
      {p->colour2icon, "svgcolor", {154, 72, 16, 16}},  {p->editicon, "svgcolor", {178, 72, 17, 17}},
      {p->editor, "filldemo", {3, 29 + 65, 198, 198}},  {p->anglelabel, "comment", {3, 229 + 65, 98, 14}},
      {p->blendlabel, "comment", {98, 229 + 65, 100, 14}}, {p->tab, "tab", {0, 44, 204, 22}},
      {p->picklabel, "comment", {5, 74, 194, 26}},      {p->themepanel, "panel", {5, 96, 194, 100}},
      {p->themearea, "clickscreen", {5, 74, 194, 26}},
  };
  for (const Row &r : rows) {
    ASSERT_NE(r.box, nullptr) << r.cls << " at " << r.rect.x << "," << r.rect.y;
    // Symbols from gensym are unique for each text, so comparing the pointers compares the class
    // names.
    EXPECT_EQ(object_classname(jbox_get_object(r.box)), gensym(r.cls));
    const t_rect got = rectOf(r.box);
    EXPECT_DOUBLE_EQ(got.x, r.rect.x) << r.cls;
    EXPECT_DOUBLE_EQ(got.y, r.rect.y) << r.cls;
    EXPECT_DOUBLE_EQ(got.width, r.rect.width) << r.cls;
    EXPECT_DOUBLE_EQ(got.height, r.rect.height) << r.cls;
  }
  EXPECT_EQ(textOf(p->caption), "Fill");
  EXPECT_EQ(textOf(p->variationlabel), "mix with black   \xE2\x96\xBE");
  // Clicks on an area reach the pop-up through this attribute; without it the label's menu would
  // not open.
  EXPECT_EQ(object_attr_getobj(p->variationarea, gensym("listener")), &p->ob);
  // The grid's colour feeds brightness, field and variation, brightness feeds the field, and the
  // field feeds the variation, whose outlet 1 returns to the grid. Each cord here ends in inlet 0.
  struct Cord {
    t_object *from;
    long outlet;
    t_object *to;
  } cords[] = {{p->grid, 0, p->brightness},  {p->grid, 0, p->field},      {p->grid, 0, p->variation},
               {p->grid, 1, p->opacity},     {p->brightness, 0, p->field}, {p->field, 0, p->variation},
               {p->variation, 1, p->grid},   {p->opacity, 0, p->grid}};
  for (const Cord &c : cords) {
    t_object *line = jpatcher_getpatchline(p->patcher, c.from, c.outlet, c.to, 0);
    ASSERT_NE(line, nullptr) << object_classname(c.from)->s_name << " " << c.outlet << " -> "
                             << object_classname(c.to)->s_name;
    EXPECT_TRUE(object_attr_getlong(line, gensym("hidden")));
  }
  EXPECT_TRUE(object_attr_getlong(p->patcher, gensym("locked")));
}

TEST_F(Popup, ASecondPopupFreesTheFirstAndAReshowPlacesAgain) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  t_colorpopup *first = open(0);
  ASSERT_NE(first, nullptr);
  // Watches the first pop-up so that its "free" can be counted; after the second one opens, the
  // pointer is no longer read.
  listen(&first->ob);
  // A second "show" of the open pop-up keeps it and places it again.
  t_atom a[6];
  // The owner's x is now 500 where it was 300, so the new place, 500 + 15 - 102 = 413, cannot be
  // left over from the first "show".
  atom_setobj(a, view_);
  atom_setobj(a + 1, view_);
  for (int i = 0; i < 4; ++i) atom_setfloat(a + 2 + i, (double[]){500, 300, 30, 30}[i]);
  object_method_typed(first, gensym("show"), 6, a, nullptr);
  EXPECT_EQ(colorpopup_current(), first);
  EXPECT_DOUBLE_EQ(first->placed.x, 500 + 15 - 102);
  EXPECT_EQ(heardCount("free"), 0);
  t_colorpopup *second = open(0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(heardCount("free"), 1);
  EXPECT_EQ(colorpopup_current(), second);
}

TEST_F(Popup, AChosenColourGoesToTheOwnerUnlessThePopupIsBusy) {
  well_ = makeWell(R"("color":[0,0,0,1])");
  ASSERT_NE(well_, nullptr);
  listen(&well_->box.ob);
  t_colorpopup *p = open(0);
  ASSERT_NE(p, nullptr);
  // The alpha of 0.5 has to appear in two more places: as "50%" in the text and as 50 on the
  // slider, which counts in percent.
  choose(p, {1, 0.5, 0, 0.5});
  EXPECT_DOUBLE_EQ(ownerColour("color").green, 0.5);
  EXPECT_EQ(heardCount("colorchange"), 1);
  EXPECT_EQ(textOf(p->opacityvalue), "50%");
  long n = 0;
  // With a null pointer passed in, "getvalueof" allocates the atoms, and the caller frees them.
  t_atom *v = nullptr;
  object_method(p->opacity, gensym("getvalueof"), &n, &v);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(v), 50);
  sysmem_freeptr(v);
  // While busy is set, a message from the grid must not reach the owner. The refused colour is
  // pure blue, so the owner's blue staying 0 shows that nothing was stored.
  p->busy = 1;
  choose(p, {0, 0, 1, 1});
  p->busy = 0;
  EXPECT_DOUBLE_EQ(ownerColour("color").blue, 0);
}

TEST_F(Popup, AClickInTheGridThroughTheWindowChoosesItsColour) {
  well_ = makeWell(R"("color":[0,0,0,1])");
  ASSERT_NE(well_, nullptr);
  // The first host palette has a colour in every cell.
  long host = -1;
  const auto names = colorpopup_getpalettenames();
  for (size_t i = 0; i < names.size(); ++i)
    if (std::string(names[i]->s_name).find("Trelo Colors") == 0 && host < 0) host = (long)i;
  ASSERT_GE(host, 0);
  // Chosen before the pop-up opens, so the grid is built with this palette. The choice outlives
  // the pop-up, which is why the test goes back to palette 0 at its end.
  colorpopup_selectpalette(host);
  t_colorpopup *p = open(0);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return p->window->isShowing(); }));
  const t_rect g = rectOf(p->grid);
  // The patcher's coordinates serve as window coordinates here. A point 5 pixels inside the grid
  // falls in the first cell, which is 198 / 10 = 19.8 wide.
  ui::click(*p->window, {(int)(g.x + 5), (int)(g.y + 5)});
  drainMain();
  long n = 0;
  t_atom *info = nullptr;
  ASSERT_EQ(object_method(p->grid, gensym("getcolorinfo"), (void *)0, &n, &info), nullptr);
  // Atoms 4 to 6 hold the red, green and blue the cell shows; alpha is taken as 1.
  const t_jrgba want = {atom_getfloat(info + 4), atom_getfloat(info + 5), atom_getfloat(info + 6), 1};
  sysmem_freeptr(info);
  EXPECT_TRUE(near(colourOf(ownerColour("color")), colourOf(want)));
  ui::saveSnapshotIfAsked(*p->window, "colorpopup_plain");
  colorpopup_selectpalette(0);
}

TEST_F(Popup, AGradientChoosesColourOneOrTwoAndEditsTheGradientItself) {
  well_ = makeWell(R"("isfillattr":1,"filltype":1,"color1":[1,0,0,1],"color2":[0,0,1,1],"proportion":0.25,"angle":30)");
  ASSERT_NE(well_, nullptr);
  t_colorpopup *p = open(8);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->filltype, 1);
  choose(p, {0, 1, 0, 1});
  EXPECT_DOUBLE_EQ(ownerColour("color1").green, 1);
  // The target decides where a chosen colour goes: 0 is color1, 1 is color2 and 2 is the gradient
  // editor. A click on an icon is imitated by the notification its box would send.
  object_method(p, gensym("notify"), gensym("box"), gensym("mouseup"), p->colour2icon, nullptr);
  EXPECT_EQ(p->target, 1);
  choose(p, {1, 1, 0, 1});
  EXPECT_DOUBLE_EQ(ownerColour("color2").red, 1);
  object_method(p, gensym("notify"), gensym("box"), gensym("mouseup"), p->editicon, nullptr);
  EXPECT_EQ(p->target, 2);
  EXPECT_TRUE(jbox_get_hidden(p->grid));
  EXPECT_TRUE(jbox_get_hidden(p->brightness));
  EXPECT_FALSE(jbox_get_hidden(p->editor));
  EXPECT_EQ(textOf(p->blendlabel), "Blend Point: 25.0%");
  EXPECT_EQ(textOf(p->anglelabel), "Angle: 30.0\xC2\xB0");
  // With target 2 a choice must be dropped. Had it been stored, one of the two colours would now
  // have 0.3 in the channel checked.
  choose(p, {0.3, 0.3, 0.3, 1});
  EXPECT_DOUBLE_EQ(ownerColour("color1").green, 1) << "nothing is stored while the gradient is edited";
  EXPECT_DOUBLE_EQ(ownerColour("color2").red, 1);
  ui::saveSnapshotIfAsked(*p->window, "colorpopup_gradient");
}

TEST_F(Popup, TheOpacitySliderShowsItsValueAndWrapsOneTransaction) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  listen(&well_->box.ob);
  t_colorpopup *p = open(0);
  ASSERT_NE(p, nullptr);
  t_atom v;
  atom_setlong(&v, 37);
  object_method_typed(p->opacity, gensym("set"), 1, &v, nullptr);
  // The test sends "modified" itself after setting the slider. This refreshes the text but must
  // open no transaction, as the count of 1 after the mouse-down shows.
  object_method(p, gensym("notify"), gensym("box"), gensym("modified"), p->opacity, nullptr);
  EXPECT_EQ(textOf(p->opacityvalue), "37%");
  object_method(p, gensym("notify"), gensym("box"), gensym("slider_mousedown"), p->opacity, nullptr);
  object_method(p, gensym("notify"), gensym("box"), gensym("slider_mouseup"), p->opacity, nullptr);
  EXPECT_EQ(heardCount("colorwell_begintransaction"), 1);
  EXPECT_EQ(heardCount("colorwell_endtransaction"), 1);
}

TEST_F(Popup, TheHexMenuCopiesAndOffersPasteOnlyForText) {
  // The green is 128/255, so it reads 80 in hexadecimal and 0.502 in the float text.
  well_ = makeWell(R"("color":[1,0.5019607843,0,1])");
  ASSERT_NE(well_, nullptr);
  t_colorpopup *p = open(0);
  ASSERT_NE(p, nullptr);
  putClipboard("");
  // The clipboard's state is cached, so it is reset after each change made here; otherwise the
  // menu could still show Paste as it was before.
  zel::patcheredit::clipboardResetCaches();
  g_answer = 1;
  object_method(p, gensym("clickscreen_mousedown"), p->hexarea, view_, nullptr, nullptr);
  // The item at index 3 is Paste. The list was taken as the menu opened, before the copy, so it
  // still reflects the empty clipboard.
  ASSERT_EQ(g_menuTexts.size(), 4u);
  EXPECT_EQ(g_menuTexts[0], "Copy Hex Value (ff8000)");
  EXPECT_EQ(g_menuTexts[1], "Copy Float Values (1.000 0.502 0.000 1.000)");
  EXPECT_TRUE(g_menuDisabled[3]) << "an empty clipboard pastes nothing";
  t_ptr_size size = 0;
  t_handle h = sysmem_newhandle(0);
  systemclip_gettext(&size, h);
  // The clipboard text has a length but no promised terminator, so the handle is terminated before
  // it is compared as a C string.
  sysmem_nullterminatehandle(h);
  EXPECT_STREQ(*h, "ff8000");
  g_answer = 2;
  zel::patcheredit::clipboardResetCaches();
  object_method(p, gensym("clickscreen_mousedown"), p->hexarea, view_, nullptr, nullptr);
  EXPECT_FALSE(g_menuDisabled[3]) << "text on the clipboard";
  systemclip_gettext(&size, h);
  sysmem_nullterminatehandle(h);
  EXPECT_STREQ(*h, "1.000 0.502 0.000 1.000");
  sysmem_freehandle(h);
}

TEST_F(Popup, PastedTextsAreReadAsFloatsOrHexadecimal) {
  well_ = makeWell(R"("color":[0.1,0.1,0.1,1])");
  ASSERT_NE(well_, nullptr);
  t_colorpopup *p = open(0);
  ASSERT_NE(p, nullptr);
  // Several numbers are read as floats, held between 0 and 1, with alpha 1 when it is missing:
  // "0.5 0.25 2" gives blue 1. A single word is hexadecimal, so "12" is 0x12 = 18 and gives a blue
  // of 18/255. Text that fits neither form leaves the colour alone.
  struct Case {
    const char *text;
    bool changes;
    t_jrgba want;
  } cases[] = {
      {"0.5 0.25 2", true, {0.5, 0.25, 1, 1}},
      {"ff8000", true, {1, 128 / 255.0, 0, 1}},
      {"0x00ff00", true, {0, 1, 0, 1}},
      {"12", true, {0, 0, 0x12 / 255.0, 1}},
      {"0.2 -1 0.3 0.4", true, {0.2, 0, 0.3, 0.4}},
      {"#ff0000", false, {}},
      {"", false, {}},
      {"   ", false, {}},
  };
  for (const Case &c : cases) {
    const t_jrgba base = {0.1, 0.1, 0.1, 1};
    object_attr_setjrgba(well_, gensym("color"), &base);
    // The pop-up keeps its own copy of the colour, so both are put back; otherwise a row could
    // start from the result of the row before it.
    p->colour = base;
    putClipboard(c.text);
    colorpopup_paste(p);
    const t_jrgba got = ownerColour("color");
    const t_jrgba want = c.changes ? c.want : base;
    EXPECT_NEAR(got.red, want.red, 1e-9) << "'" << c.text << "'";
    EXPECT_NEAR(got.green, want.green, 1e-9) << "'" << c.text << "'";
    EXPECT_NEAR(got.blue, want.blue, 1e-9) << "'" << c.text << "'";
    EXPECT_NEAR(got.alpha, want.alpha, 1e-9) << "'" << c.text << "'";
  }
}

TEST_F(Popup, TheFloatTextStaysWithinItsBuffer) {
  const double huge = 1e300, nan = std::nan("");
  // Written out in full, 1e300 has 301 digits before the point, far more than 64 characters for
  // one channel alone. The infinite-looking and not-a-number inputs must still give a short text.
  const std::string text = colorpopup_floattext({huge, -huge, nan, huge});
  EXPECT_LT(text.size(), 64u);
  EXPECT_EQ(std::string(colorpopup_floattext({0.5, 0.25, 0, 1})), "0.500 0.250 0.000 1.000");
}

TEST_F(Popup, TheFixedTabTheFirstTimeSwitchesToAGradientWithFlag32) {
  well_ = makeWell(R"("isfillattr":1,"filltype":0,"dynamiccolor_enable":1,"dynamiccolor_on":1,"dynamiccolor":"inspector_tab")");
  ASSERT_NE(well_, nullptr);
  t_colorpopup *p = open(8 | 16 | 32);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->dynamic) << "the owner follows a theme colour";
  EXPECT_FALSE(jbox_get_hidden(p->picklabel));
  EXPECT_FALSE(jbox_get_hidden(p->themepanel));
  EXPECT_TRUE(jbox_get_hidden(p->rainbow));
  ui::saveSnapshotIfAsked(*p->window, "colorpopup_dynamic");
  // Tab 0 is Fixed and tab 1 is Dynamic. Setting the attribute switches the mode, and with flag 32
  // the first change to Fixed also writes fill type 1 to the owner.
  object_attr_setlong(p->tab, gensym("activetab"), 0);
  EXPECT_FALSE(p->dynamic);
  EXPECT_EQ(p->filltype, 1);
  EXPECT_EQ(object_attr_getlong(well_, gensym("filltype")), 1);
  object_attr_setlong(p->tab, gensym("activetab"), 1);
  // Changed while the pop-up is in Dynamic mode, so a second forced gradient would show up as 1 on
  // returning to Fixed.
  object_attr_setlong(well_, gensym("filltype"), 0);
  object_attr_setlong(p->tab, gensym("activetab"), 0);
  EXPECT_EQ(p->filltype, 0) << "later the owner's fill type holds";
}

TEST_F(Popup, AThemeColourChoiceSetsTheOwnersColour) {
  well_ = makeWell(R"("dynamiccolor_enable":1)");
  ASSERT_NE(well_, nullptr);
  listen(&well_->box.ob);
  t_colorpopup *p = open(16);
  ASSERT_NE(p, nullptr);
  object_attr_setlong(p->tab, gensym("activetab"), 1);
  ASSERT_TRUE(p->dynamic);
  // The first opening is dismissed and serves to show that the menu has items. It must notify
  // nothing, since exactly one "colorchange_dynamic" is expected later.
  g_answer = 0;
  object_method(p, gensym("clickscreen_mousedown"), p->themearea, view_, nullptr, nullptr);
  ASSERT_FALSE(g_menuTexts.empty());
  // The first item that names a colour.
  long id = 0;
  t_symbol *label = nullptr;
  // Tries the ids one by one. An item with an empty label is set back to null so the search goes
  // on, and the limit ends it if no colour is found. On success id holds the matching item, which
  // then becomes the menu's answer.
  for (long i = 1; i < 400 && !label; ++i) {
    dynamiccolor_handlemenu(nullptr, i, &label, 1);
    if (label && !label->s_name[0]) label = nullptr;
    id = i;
  }
  ASSERT_NE(label, nullptr);
  t_symbol *name = dynamiccolor_humanname_to_colorname(label);
  g_answer = id;
  object_method(p, gensym("clickscreen_mousedown"), p->themearea, view_, nullptr, nullptr);
  t_jrgba value = {0, 0, 0, 0};
  dynamiccolor_rgba_from_colorname(&value, name);
  EXPECT_TRUE(near(colourOf(ownerColour("color")), colourOf(value)));
  EXPECT_EQ(object_attr_getsym(well_, gensym("dynamiccolor")), name);
  EXPECT_EQ(heardCount("colorchange_dynamic"), 1);
  EXPECT_EQ(textOf(p->picklabel), std::string(label->s_name) + "   \xE2\x96\xBE");
}

TEST_F(Popup, PalettesStepAndAStoredCellIsSavedWhenThePopupGoes) {
  well_ = makeWell(R"("color":[0.25,0.5,0.75,1])");
  ASSERT_NE(well_, nullptr);
  colorpopup_selectpalette(0);
  t_colorpopup *p = open(0);
  ASSERT_NE(p, nullptr);
  // Copied into a string because stepping to the next palette changes the current name.
  const std::string first = colorpopup_currentname()->s_name;
  EXPECT_EQ(textOf(p->palettelabel), first + "  \xE2\x96\xBE");
  object_method(p, gensym("clickscreen_mouseup"), p->nextarea, view_, nullptr, nullptr);
  EXPECT_EQ(colorpopup_currentindex(), 1);
  EXPECT_EQ(textOf(p->palettelabel), std::string(colorpopup_currentname()->s_name) + "  \xE2\x96\xBE");
  object_method(p, gensym("clickscreen_mouseup"), p->previousarea, view_, nullptr, nullptr);
  EXPECT_EQ(colorpopup_currentindex(), 0);
  // Alt-click on cell 2 of the first user palette through the window.
  t_dictionary *prefs = simpleprefs_dictionary();
  ASSERT_NE(prefs, nullptr);
  // Removes any entry saved earlier, so finding one at the end proves that this pop-up wrote it.
  dictionary_deleteentry(prefs, gensym("userpalettes"));
  ASSERT_TRUE(ui::pumpUntil([&] { return p->window->isShowing(); }));
  const t_rect g = rectOf(p->grid);
  // The keyboard's Alt is held while the button goes down.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  // The grid has ten columns, so 2.5 * 198 / 10 = 49.5 is the middle of cell 2, counted from 0.
  ui::click(*p->window, {(int)(g.x + 2.5 * g.width / 10), (int)(g.y + 5)},
            juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  drainMain();
  EXPECT_TRUE(p->paletteschanged);
  // The stored cell has so far just set paletteschanged; freeing the pop-up is what writes the
  // user palettes to the preferences.
  freeobject(&p->ob);
  EXPECT_TRUE(dictionary_hasentry(prefs, gensym("userpalettes")));
}

TEST_F(Popup, AnOwnerFreedWithItsPopupOpenTakesThePopupWithIt) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  // The well does not know this pop-up, as with a data view's hidden well.
  t_colorpopup *p = open(0);
  ASSERT_NE(p, nullptr);
  // The view and then the patcher are freed by hand, and the well goes with its patcher. The
  // pointers are cleared so that the teardown does not free them again.
  freeobject(view_);
  view_ = nullptr;
  freeobject(patcher_);
  patcher_ = nullptr;
  well_ = nullptr;
  EXPECT_EQ(colorpopup_current(), nullptr);
}

}  // namespace
}  // namespace zel::test::colour
