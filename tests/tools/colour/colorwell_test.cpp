// The colour well in a patcher window: clicks that open and close its
// pop-up, what its component draws, the notifications it sends its
// clients, the panel's change callback, and refused input.

#include "tests/tools/colour/well_testing.h"

namespace zel::test::colour {
namespace {

// Puts a colour well in a patcher window and drives it with simulated mouse input, object
// messages, attributes and direct calls to its proxy callback. Results are read from the well's
// own fields, from pixels of its painted component and from the notifications heard after
// listen(). The pop-up is a single program-wide object reached through colorpopup_current(), so
// the fixture frees it after each test. The well belongs to its patcher and goes when the patcher
// is freed.
[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

using zel::colour::colorpopup_current;

class Well : public WellTest {
 protected:
  void click(juce::Point<int> p = {15, 15}) {
    ui::click(*well_->component, p);
    // Runs the queued main-thread work, so that what the click set off has happened before the
    // caller checks it.
    drainMain();
  }
  void TearDown() override {
    // Done before the base class takes down the view and patcher, so no test starts with the
    // pop-up of the one before.
    if (colorpopup_current()) freeobject(&colorpopup_current()->ob);
    WellTest::TearDown();
  }
  // Not owned here: it dangles once the patcher is freed.
  t_colorwell *well_ = nullptr;
};

TEST_F(Well, AClickOpensThePopupAndASecondClosesIt) {
  well_ = makeWell(R"("color":[1,0,0,1])");
  ASSERT_NE(well_, nullptr);
  listen(&well_->box.ob);
  click();
  ASSERT_NE(well_->popup, nullptr);
  EXPECT_EQ(&colorpopup_current()->ob, well_->popup);
  // The count is cumulative, so it stays at 1 through the close and the ignored click and reaches
  // 2 only on the second opening.
  EXPECT_EQ(heardCount("popupshowing"), 1);
  EXPECT_TRUE(well_->component->isActive());
  click();
  EXPECT_EQ(well_->popup, nullptr);
  EXPECT_EQ(colorpopup_current(), nullptr);
  // Within 500 ms of the close the click does nothing.
  click();
  EXPECT_EQ(well_->popup, nullptr);
  EXPECT_EQ(heardCount("popupshowing"), 1);
  // Later, it opens again.
  well_->popupclosetime -= 600;
  // Moving the recorded close time back by 600 ms puts it past the 500 ms limit without a real
  // wait.
  click();
  EXPECT_NE(well_->popup, nullptr);
  EXPECT_EQ(heardCount("popupshowing"), 2);
}

TEST_F(Well, TheCloseTimeIsOfTheMonotonicClock) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  click();
  click();
  const double hires = juce::Time::getMillisecondCounterHiRes();
  // Both values are milliseconds of the same counter. A wall-clock time, counted from 1970, would
  // miss the 2000 ms margin by far.
  EXPECT_NEAR(well_->popupclosetime, hires, 2000);
}

TEST_F(Well, LabelAndColourAttributeNameAreOneValue) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  EXPECT_EQ(object_attr_getsym(well_, gensym("label")), gensym("color"));
  // Set through one name and read through the other, then the reverse, so a copy kept on either
  // side would show.
  object_attr_setsym(well_, gensym("label"), gensym("bgcolor"));
  EXPECT_EQ(object_attr_getsym(well_, gensym("colorattrname")), gensym("bgcolor"));
  object_attr_setsym(well_, gensym("colorattrname"), gensym("textcolor"));
  EXPECT_EQ(object_attr_getsym(well_, gensym("label")), gensym("textcolor"));
}

TEST_F(Well, TheDiscShowsTheColourAndDarkensOnlyWhenPressedLeftOfTheRightThird) {
  well_ = makeWell(R"("color":[0.2,0.6,0.9,1])", 20, 20, 60);
  ASSERT_NE(well_, nullptr);
  ColorWellComponent &c = *well_->component;
  const juce::Colour want = colourOf({0.2, 0.6, 0.9, 1});
  EXPECT_TRUE(near(pixel(c, 30, 30), want)) << pixel(c, 30, 30).toDisplayString(true);
  EXPECT_EQ(pixel(c, 1, 1).getAlpha(), 0) << "outside the disc";
  // The well is 60 wide, so its right third starts at x = 40: 55 lies inside it, and the later
  // press at 10 lies left of it.
  ui::mouseDown(c, {55, 30});
  EXPECT_TRUE(near(pixel(c, 30, 30), want)) << "pressed in the right third";
  ui::mouseUp(c, {55, 30});
  drainMain();
  if (colorpopup_current()) freeobject(&colorpopup_current()->ob);
  // A close time of zero takes the next press out of the 500 ms in which clicks are ignored after
  // a close.
  well_->popupclosetime = 0;
  ui::mouseDown(c, {10, 30});
  EXPECT_TRUE(near(pixel(c, 30, 30), want.darker(0.5f))) << pixel(c, 30, 30).toDisplayString(true);
  ui::mouseUp(c, {10, 30});
}

TEST_F(Well, ADisabledWellDrawsTheDisabledThemeColour) {
  well_ = makeWell(R"("color":[0.2,0.6,0.9,1],"enable":0)", 20, 20, 60);
  ASSERT_NE(well_, nullptr);
  t_jrgba theme = {0, 0, 0, 1};
  // The expected colour is read from the theme in force, so the test holds whatever that theme's
  // value is.
  ASSERT_EQ(jcolor_getcolor(gensym("toolbar_disabled_inactive"), &theme, nullptr), 0);
  EXPECT_TRUE(near(pixel(*well_->component, 30, 30), colourOf(theme)));
}

TEST_F(Well, ATranslucentColourInThePictureIsSplitOverBlackAndOverWhite) {
  // The picture's black square fills 10..90 of its 100 within (3, 3, s - 6, s - 6).
  for (double side : {106.0, 40.0}) {
    SCOPED_TRACE(side);
    // The fixture frees only the last view and patcher, so the second round must free those of the
    // first. Both pointers are then cleared, or a failure in makeWell could lead TearDown to free
    // them again.
    if (view_) freeobject(view_);
    if (patcher_) freeobject(patcher_);
    view_ = patcher_ = nullptr;
    well_ = makeWell(R"("color":[1,0,0,0.5],"preview":"default","bgcolor":[0.2,0.2,0.2,1])", 20, 20, side);
    ASSERT_NE(well_, nullptr);
    ColorWellComponent &c = *well_->component;
    // Maps a fraction of the picture to a pixel: at side 106, 0.25 gives 3 + 100 * 0.25 = 28; at
    // side 40 it gives 3 + 34 * 0.25 = 11.5, cut to 11.
    auto at = [&](double u) { return (int)(3 + (side - 6) * u); };
    const juce::Colour red = colourOf({1, 0, 0, 0.5});
    // Half-transparent red becomes a dark red over black and a pink over white. The upper sample
    // must match the first and the lower sample the second.
    const juce::Colour overBlack = juce::Colours::black.overlaidWith(red), overWhite = juce::Colours::white.overlaidWith(red);
    EXPECT_TRUE(near(pixel(c, at(0.5), at(0.25)), overBlack, 4)) << pixel(c, at(0.5), at(0.25)).toDisplayString(true);
    EXPECT_TRUE(near(pixel(c, at(0.5), at(0.75)), overWhite, 4)) << pixel(c, at(0.5), at(0.75)).toDisplayString(true);
    // The white frame takes the background's contrast.
    EXPECT_TRUE(near(pixel(c, at(0.04), at(0.5)), juce::Colour::fromFloatRGBA(0.2f, 0.2f, 0.2f, 1.f).contrasting(0.6f), 4))
        << pixel(c, at(0.04), at(0.5)).toDisplayString(true);
    // Pressing does not darken the split.
    ui::mouseDown(c, {at(0.1), at(0.5)});
    // The press at 0.1 is in the left part, where a plain disc would darken.
    EXPECT_TRUE(near(pixel(c, at(0.5), at(0.25)), overBlack, 4));
    ui::mouseUp(c, {1000, 1000});
  }
}

TEST_F(Well, UpdatecolorSendsTheFillAndLeavesTheThemeColour) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  listen(&well_->box.ob);
  // The flag travels as a pointer-sized argument, since object_method passes untyped values.
  object_method(well_, gensym("enabledynamiccolor"), gensym("toolbar_enabled_off"), (void *)1);
  EXPECT_EQ(object_attr_getlong(well_, gensym("dynamiccolor_on")), 1);
  t_jrgba c = {0.1, 0.2, 0.3, 1};
  object_method(well_, gensym("updatecolor"), &c);
  EXPECT_EQ(heardCount("colorchange"), 1);
  // Setting a plain colour ends the following of the theme colour that was switched on above.
  EXPECT_EQ(object_attr_getlong(well_, gensym("dynamiccolor_on")), 0);
  t_jrgba now = {0, 0, 0, 0};
  object_attr_getjrgba(well_, gensym("color"), &now);
  EXPECT_DOUBLE_EQ(now.blue, 0.3);
  // A theme colour it already follows sends nothing; another one is told.
  object_method(well_, gensym("updatecolor_dynamic"), gensym("inspector_tab"));
  EXPECT_EQ(heardCount("colorchange_dynamic"), 1);
  object_method(well_, gensym("updatecolor_dynamic"), gensym("inspector_tab"));
  // The count is still 1 because the second call names the theme colour the well already follows.
  EXPECT_EQ(heardCount("colorchange_dynamic"), 1);
}

TEST_F(Well, ThePanelsChangesBecomeTransactionsAndThePickerColour) {
  jdialog_setsuppress(0);
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  listen(&well_->box.ob);
  t_jrgba c = {0.5, 0.5, 0.5, 1};
  object_method(well_, gensym("picker"), (void *)1, &c);
  ASSERT_NE(well_->proxy, nullptr);
  auto *proxy = well_->proxy;
  const t_jrgba picked = {0.25, 0.75, 0.5, 1};
  // The test plays the panel's part by calling the callback itself, in the order begin, end,
  // detached.
  proxy->callback(proxy->clientdata, zel::colour::kProxyBegin, &picked);
  EXPECT_EQ(heardCount("colorwell_begintransaction"), 1);
  t_jrgba p = {0, 0, 0, 0};
  object_attr_getjrgba(well_, gensym("pickercolor"), &p);
  EXPECT_DOUBLE_EQ(p.green, 0.75);
  proxy->callback(proxy->clientdata, zel::colour::kProxyEnd, nullptr);
  EXPECT_EQ(heardCount("colorwell_endtransaction"), 1);
  // Ending a transaction leaves the well active; only detaching makes it inactive and clears its
  // proxy.
  EXPECT_TRUE(well_->component->isActive());
  proxy->callback(proxy->clientdata, zel::colour::kProxyDetached, nullptr);
  EXPECT_EQ(heardCount("colorwell_stop"), 1);
  EXPECT_FALSE(well_->component->isActive());
  EXPECT_EQ(well_->proxy, nullptr);
}

TEST_F(Well, DynamiccolorWithFewerThanSixAtomsChangesNothing) {
  well_ = makeWell(R"("color":[1,0,0,1])");
  ASSERT_NE(well_, nullptr);
  // Four colour components, then the theme colour's name, then the on flag.
  t_atom a[6];
  atom_setfloat(a, 0);
  atom_setfloat(a + 1, 1);
  atom_setfloat(a + 2, 0);
  atom_setfloat(a + 3, 1);
  atom_setsym(a + 4, gensym("inspector_tab"));
  atom_setlong(a + 5, 1);
  // The first four atoms alone would make a valid green, yet the short list must be refused whole:
  // red stays 1.
  object_method_typed(well_, gensym("dynamiccolor"), 5, a, nullptr);
  t_jrgba now = {0, 0, 0, 0};
  object_attr_getjrgba(well_, gensym("color"), &now);
  EXPECT_DOUBLE_EQ(now.red, 1);
  EXPECT_EQ(object_attr_getsym(well_, gensym("dynamiccolor")), gensym(""));
  object_method_typed(well_, gensym("dynamiccolor"), 6, a, nullptr);
  object_attr_getjrgba(well_, gensym("color"), &now);
  EXPECT_DOUBLE_EQ(now.green, 1);
  EXPECT_EQ(object_attr_getsym(well_, gensym("dynamiccolor")), gensym("inspector_tab"));
  EXPECT_EQ(object_attr_getlong(well_, gensym("dynamiccolor_on")), 1);
}

TEST_F(Well, OnlyADraggableWellStartsADrag) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  EXPECT_TRUE(well_->component->getDragSourceDescription().toString().isEmpty());
  object_attr_setlong(well_, gensym("draggable"), 1);
  const juce::String token = well_->component->getDragSourceDescription().toString();
  ASSERT_TRUE(token.isNotEmpty());
  // The description is text that stands for a drag object; turning it back shows that the drag
  // carries this well's box.
  _jdrag *drag = jdrag_fromstring(token.toRawUTF8());
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(jdrag_getobject(drag, 0), &well_->box.ob);
}

// A caption that records what it is asked to show.
std::vector<std::string> &captionShows() {
  static std::vector<std::string> s;
  return s;
}

TEST_F(Well, AWellWithoutCaptionTextShowsNoCaption) {
  // A registered class lasts as long as the program, so a repeated run must not register it again.
  if (!class_findbyname(gensym("nobox"), gensym("caption"))) {
    // Only a lambda without captures converts to a function pointer, so the constructor looks its
    // class up by name instead of capturing k.
    t_class *k = class_new("caption", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("nobox"), gensym("caption")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, t_object *, const t_rect *, t_symbol *text) {
                      captionShows().push_back(text ? text->s_name : "");
                    }),
                    "show", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *) {}), "hide", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
  }
  // The list is static and would otherwise keep captions from an earlier run.
  captionShows().clear();
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  ui::mouseMove(*well_->component, {10, 10});
  object_method(well_, gensym("showcaption"));
  EXPECT_TRUE(captionShows().empty());
  object_attr_setsym(well_, gensym("captiontext"), gensym("Fill Colour"));
  object_method(well_, gensym("showcaption"));
  ASSERT_EQ(captionShows().size(), 1u);
  EXPECT_EQ(captionShows()[0], "Fill Colour");
}

TEST_F(Well, MovingTheViewPlacesThePopupAgainOnlyWhenTheLeftEdgeChanged) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  click();
  auto *popup = colorpopup_current();
  ASSERT_NE(popup, nullptr);
  // A copy, since popup->placed itself changes when the pop-up is placed again.
  const t_rect first = popup->placed;
  t_object *rect = object_attr_get(view_, gensym("rect"));
  ASSERT_NE(rect, nullptr);
  // The well moves down only: no new placement.
  t_rect down = {20, 60, 30, 30};
  jbox_set_patching_rect(&well_->box.ob, &down);
  // Sends by hand the notice that the view's rect attribute changed, which is what makes the well
  // check its position.
  object_notify(view_, gensym("attr_modified"), rect);
  EXPECT_DOUBLE_EQ(popup->placed.y, first.y);
  // It moves right: placed again under it.
  t_rect moved = {80, 60, 30, 30};
  jbox_set_patching_rect(&well_->box.ob, &moved);
  object_notify(view_, gensym("attr_modified"), rect);
  EXPECT_DOUBLE_EQ(popup->placed.x, first.x + 60);
  // The well started at (20, 20), so x moves by 80 - 20 = 60. The y of 60 - 20 = 40 includes the
  // earlier downward move, which had been passed over.
  EXPECT_DOUBLE_EQ(popup->placed.y, first.y + 40);
}

TEST_F(Well, FreeingTheWellFreesItsPopup) {
  well_ = makeWell("");
  ASSERT_NE(well_, nullptr);
  click();
  ASSERT_NE(colorpopup_current(), nullptr);
  freeobject(view_);
  // Cleared, as is patcher_ below, so that TearDown does not free them a second time.
  view_ = nullptr;
  freeobject(patcher_);
  patcher_ = nullptr;
  EXPECT_EQ(colorpopup_current(), nullptr);
}

}  // namespace
}  // namespace zel::test::colour
