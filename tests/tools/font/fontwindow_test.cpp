// The font window on X: what it publishes when the user picks, how it shows
// the targets' font, its layout, typing in its lists, its slider, its
// attributes and its colours; and a client window (the console) using it.

#include "tests/tools/font/font_testing.h"

#include "app/MainThreadEventHandler.h"
#include "tools/console/consoleview.h"
#include "tools/console/zelwindowcontroller.h"
#include "tools/console/zelwindowcontroller_internal.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "uikit/ZelTopLevelWindow.h"

namespace zel::test::font {
namespace {

// Starts each test with the font window on screen and its component in c. The window owns the
// component, so c must not be used once the base class has freed the window.
class FontWindow : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    jucefontpanel_show(1);
    drainMain();
    c = jucefontpanel_component();
    ASSERT_NE(c, nullptr);
    // The window system shows a window some time after the request, so the test handles events
    // until the component reports that it is showing.
    ASSERT_TRUE(ui::pumpUntil([&] { return c->isShowing(); }));
  }
  void TearDown() override {
    // The window is hidden first, because the base class goes on to destroy the panel and free the
    // window.
    jucefontpanel_show(0);
    FontTest::TearDown();
  }
  static std::string published(const char *attr) {
    t_symbol *s = object_attr_getsym(app(), gensym(attr));
    return s ? s->s_name : "";
  }
  // Clicks a row of a list as the user does.
  static void clickRow(FontPanelListBox &list, int row) {
    // Without the scroll a row outside the visible part would have a position beyond the list, and
    // the click would miss it.
    list.scrollToEnsureRowIsOnscreen(row);
    const juce::Rectangle<int> r = list.getRowPosition(row, true);
    ui::click(list, r.getCentre());
  }
  // Gives -1 when the text is not in the list. The comparison heeds upper and lower case.
  static int rowOf(StringArrayListBoxModel &m, const char *text) { return m.items.indexOf(text); }

  FontPanelComponent *c = nullptr;
};

TEST_F(FontWindow, PickingPublishesTheNameAndSize) {
  // Picking a family keeps the style chosen before, and the published name is family plus style. A
  // regular style is left out of the name, in whichever case it is written.
  struct Case {
    const char *style;
    const char *name;
  } cases[] = {{"Bold", "Liberation Sans Bold"}, {"Regular", "Liberation Sans"}, {"regular", "Liberation Sans"}};
  for (const Case &k : cases) {
    c->setSelection("DejaVu Sans", k.style, false, 12);
    // A marker value, so that a name left from the previous round cannot pass for the result of
    // this click.
    object_attr_setsym(app(), gensym("fontpanelfontname"), gensym("none"));
    const int row = rowOf(c->familyModel, "Liberation Sans");
    ASSERT_GE(row, 0);
    clickRow(*c->familyList, row);
    EXPECT_EQ(published("fontpanelfontname"), k.name) << k.style;
  }
  const int fourteen = rowOf(c->sizeModel, "14");
  clickRow(*c->sizeList, fourteen);
  EXPECT_EQ(object_attr_getfloat(app(), gensym("fontpanelfontsize")), 14);
  EXPECT_EQ(c->sizeField.getText(), "14");
  EXPECT_EQ(c->slider.getValue(), 14);
  clickRow(*c->typefaceList, rowOf(c->typefaceModel, "Bold"));
  EXPECT_EQ(published("fontpanelfontname"), "Liberation Sans Bold");
  ui::saveSnapshotIfAsked(*c, "fontwindow_selected");
  const juce::Image shot = ui::snapshot(*c);
  // The chosen family row is filled with the selection colour.
  const juce::Rectangle<int> r = c->getLocalArea(c->familyList.get(), c->familyList->getRowPosition(c->familyList->getSelectedRow(), true));
  // Taken 4 pixels in from the right edge and half-way down the row, away from the text at its
  // left. The row's position is first converted from the list's coordinates to those of the
  // component.
  EXPECT_EQ(shot.getPixelAt(r.getRight() - 4, r.getCentreY()), FontPanelColorProvider::getInstance()->selection);
}

TEST_F(FontWindow, MixedFamiliesShowNoFamilyAndPublishNothingUntilPicked) {
  ClientWindow *a = clientWindow("Liberation Sans", 12), *b = clientWindow("Liberation Mono", 12);
  // Targets that disagree clear the family selection. The counters below show that displaying this
  // state sends nothing back to the targets.
  handTargets({&a->ob, &b->ob}, &a->ob);
  EXPECT_EQ(c->familyList->getNumSelectedRows(), 0);
  EXPECT_TRUE(c->currentFamily.isEmpty());
  EXPECT_EQ(a->changes + b->changes, 0);
  EXPECT_EQ(fontOf(&b->ob), "Liberation Mono");
  clickRow(*c->familyList, rowOf(c->familyModel, "Liberation Sans"));
  EXPECT_EQ(fontOf(&b->ob), "Liberation Sans");
}

TEST_F(FontWindow, TheTargetsFontIsSelectedWithoutPublishing) {
  // The full name is split for display into the family "Liberation Sans" and the style "Bold". The
  // size 12.5 is not among the listed ones, so the field shows it while no row of the size list is
  // selected.
  ClientWindow *w = clientWindow("Liberation Sans Bold", 12.5);
  object_attr_setsym(app(), gensym("fontpanelfontname"), gensym("none"));
  handTargets({&w->ob}, &w->ob);
  EXPECT_EQ(c->familyList->getSelectedRow(), rowOf(c->familyModel, "Liberation Sans"))
      << c->currentFamily << "|" << c->currentStyle << "|" << c->familyModel.items[c->familyList->getSelectedRow()];
  EXPECT_EQ(c->typefaceList->getSelectedRow(), rowOf(c->typefaceModel, "Bold"));
  EXPECT_EQ(c->sizeField.getText(), "12.5");
  EXPECT_EQ(c->sizeList->getNumSelectedRows(), 0);
  EXPECT_EQ(published("fontpanelfontname"), "none");
  EXPECT_EQ(w->changes, 0);
}

TEST_F(FontWindow, ARefreshUpdatesAVisibleWindowFromTheTargets) {
  jucefontpanel_show(0);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c->isShowing(); }));
  ClientWindow *w = clientWindow("Liberation Mono", 24);
  handTargets({&w->ob}, &w->ob);
  // A hidden window does not follow new targets, and showing it again does not catch up either. It
  // takes the explicit refresh, after which the font also stands in the recent list.
  EXPECT_NE(c->currentFamily, "Liberation Mono");
  jucefontpanel_show(1);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->isShowing(); }));
  EXPECT_NE(c->currentFamily, "Liberation Mono");
  fontpanel_refresh();
  EXPECT_EQ(c->currentFamily, "Liberation Mono");
  EXPECT_EQ(c->sizeField.getText(), "24");
  EXPECT_EQ(names(fontpanel_getrecent(0)), (std::vector<std::string>{"Liberation Mono"}));
}

TEST_F(FontWindow, TheMainQueuesFirstRunUpdatesAVisibleWindowOnce) {
  jucefontpanel_show(0);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c->isShowing(); }));
  ClientWindow *w = clientWindow("Liberation Mono", 24);
  handTargets({&w->ob}, &w->ob);
  jucefontpanel_show(1);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->isShowing(); }));
  // A fresh handler, so the first handleEvent is the one that brings the window up to date with
  // targets set while it was hidden.
  zel::app::QueueHandler queue;
  queue.handleEvent();
  EXPECT_EQ(c->currentFamily, "Liberation Mono");
  // The target changes behind the panel's back: later runs leave the window alone.
  w->font.fontname = gensym("Lato");
  queue.handleEvent();
  EXPECT_EQ(c->currentFamily, "Liberation Mono");
}

TEST_F(FontWindow, TwoSizesShowNoSize) {
  ClientWindow *a = clientWindow("Liberation Sans", 12), *b = clientWindow("Liberation Sans", 18);
  // Starts from one target so that the field holds "12"; the empty text that follows is then a
  // real change and not the initial state. With no common size the slider drops to its minimum.
  handTargets({&a->ob}, &a->ob);
  ASSERT_EQ(c->sizeField.getText(), "12");
  handTargets({&a->ob, &b->ob}, &a->ob);
  EXPECT_EQ(c->sizeField.getText(), "");
  EXPECT_EQ(c->sizeList->getNumSelectedRows(), 0);
  EXPECT_EQ(c->slider.getValue(), c->slider.getMinimum());
}

TEST_F(FontWindow, SizeTexts) {
  // Whole sizes carry no decimals, others get one, and zero or less gives an empty text. 9.25 is
  // exact in binary and lies half-way between two tenths; it comes out as 9.2, not 9.3.
  const std::pair<float, const char *> cases[] = {{12, "12"}, {12.5f, "12.5"}, {0, ""}, {-3, ""}, {9.25f, "9.2"}};
  for (const auto &[size, text] : cases) EXPECT_EQ(FontPanelComponent::sizeText(size), text) << size;
}

TEST_F(FontWindow, TheFirstShowBuildsTheChildrenInOrderAt400By300) {
  EXPECT_EQ(c->getWidth(), 400);
  EXPECT_EQ(c->getHeight(), 300);
  // Child order matters in JUCE: later children are painted over earlier ones.
  const std::vector<juce::Component *> expected{&c->familyLabel, c->familyList.get(), &c->typefaceLabel,
                                                c->typefaceList.get(), &c->sizeLabel, &c->sizeField,
                                                c->sizeList.get(), &c->slider};
  std::vector<juce::Component *> children;
  for (int i = 0; i < c->getNumChildComponents(); ++i) children.push_back(c->getChildComponent(i));
  EXPECT_EQ(children, expected);
  EXPECT_EQ(c->familyLabel.getText(), "Family");
  EXPECT_EQ(c->sizeModel.items.joinIntoString(" "), "9 10 11 12 13 14 18 24 36 48 64 72 96 144 288");
}

TEST_F(FontWindow, LayoutFollowsTheColumns) {
  struct Case {
    int w, h;
  } cases[] = {{400, 300}, {620, 300}, {190, 40}};
  // Limits in the order family, typeface, size. The narrowest case, 190, is exactly the sum of the
  // minimums: 100 + 50 + 40.
  const int mins[] = {100, 50, 40}, maxs[] = {2000, 150, 100};
  for (const Case &k : cases) {
    c->setSize(k.w, k.h);
    const juce::Rectangle<int> family = c->familyList->getBounds(), typeface = c->typefaceList->getBounds();
    // The columns tile the width below the 26-pixel header, each within its limits.
    EXPECT_EQ(family.getX(), 0);
    EXPECT_EQ(family.getY(), 26);
    EXPECT_EQ(family.getHeight(), k.h - 26);
    EXPECT_EQ(typeface.getX(), family.getRight());
    // The size column takes what is left up to its maximum.
    const int sx = typeface.getRight(), sw = std::min(k.w - sx, 100), sh = k.h - 26;
    const int widths[] = {family.getWidth(), typeface.getWidth(), sw};
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(widths[i], mins[i]) << k.w << " column " << i;
      EXPECT_LE(widths[i], maxs[i]) << k.w << " column " << i;
    }
    EXPECT_EQ(c->familyLabel.getBounds(), juce::Rectangle<int>(4, 0, family.getWidth(), 26));
    EXPECT_EQ(c->typefaceLabel.getBounds(), juce::Rectangle<int>(typeface.getX() + 4, 0, typeface.getWidth(), 26));
    EXPECT_EQ(c->sizeLabel.getBounds(), juce::Rectangle<int>(sx + 4, 0, sw, 26));
    // The size field is up to 26 high, and up to 40 pixels at the right are kept for the slider,
    // inset by 10 on each side. At 190 by 40, e is 14 and m is 40: the size list shrinks to
    // nothing, and the slider is 20 wide with its height held at 0 instead of -20.
    const int e = std::min(sh, 26), m = std::min(sw, 40);
    EXPECT_EQ(c->sizeField.getBounds(), juce::Rectangle<int>(sx, 26, sw, e)) << k.w;
    EXPECT_EQ(c->sizeList->getBounds(), juce::Rectangle<int>(sx, 26 + e, sw - m, sh - e)) << k.w;
    EXPECT_EQ(c->slider.getBounds(),
              juce::Rectangle<int>(sx + sw - m + 10, 26 + e + 10, std::max(0, m - 20), std::max(0, sh - e - 20)))
        << k.w;
  }
  // At 400 the family column is the widest; the narrow and short case leaves
  // the slider no height at all.
  c->setSize(400, 300);
  EXPECT_GT(c->familyList->getWidth(), c->typefaceList->getWidth());
  c->setSize(190, 40);
  EXPECT_EQ(c->slider.getHeight(), 0);
  EXPECT_EQ(c->familyList->getWidth(), 100);
}

TEST_F(FontWindow, TypingInAListFindsFamiliesByTheirFirstLetters) {
  StringArrayListBoxModel model;
  model.items = juce::StringArray({"Arial", "Tahoma", "Times", "Timeless", "Trebuchet", "Verdana"});
  FontPanelListBox list("test", &model);
  list.setBounds(0, 0, 200, 300);
  list.updateContent();
  juce::int64 now = 10000;
  // The list asks this function for the time, so the test can move the clock by any number of
  // milliseconds without waiting.
  list.clock = [&] { return now; };
  list.selectRow(0);
  auto type = [&](char ch, juce::int64 advance) {
    now += advance;
    // A printable key must be reported as handled, whether or not it moves the selection.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(ch, 0, (juce::juce_wchar)ch)));
    return model.items[list.getSelectedRow()].toStdString();
  };
  EXPECT_EQ(type('t', 0), "Tahoma");
  EXPECT_EQ(type('i', 100), "Times");
  // The letters so far make "tim", which Times still matches when case is ignored, so the
  // selection does not move on to Timeless.
  EXPECT_EQ(type('M', 100), "Times");
  list.selectRow(0);
  EXPECT_EQ(type('t', 2000), "Tahoma");
  // The same letter typed again soon does not search for "tt" but steps to the next entry with
  // that letter: Tahoma, Times, Timeless.
  EXPECT_EQ(type('t', 100), "Times");
  EXPECT_EQ(type('t', 100), "Timeless");
  // Over a second later a new search starts from the current row.
  EXPECT_EQ(type('v', 1001), "Verdana");
  // The search begins at Verdana, the last row, and wraps round to the top to find Arial.
  EXPECT_EQ(type('a', 1001), "Arial");
  // Keys that print nothing are the list's own.
  list.selectRow(1);
  list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
  EXPECT_EQ(list.getSelectedRow(), 2);
  StringArrayListBoxModel none;
  // An empty model has no row to offer, and the search says so with -1.
  EXPECT_EQ(none.findNextRowClosestToString("t"), -1);
}

TEST_F(FontWindow, UpAndDownOnTheFocusedSliderStepByOne) {
  c->setSelection("Liberation Sans", "Regular", false, 20);
  c->slider.grabKeyboardFocus();
  // Focus arrives through the window system, so it has to be waited for before keys are sent.
  ASSERT_TRUE(ui::pumpUntil([&] { return c->slider.hasKeyboardFocus(false); }));
  ASSERT_TRUE(ui::keyPress(c->slider, juce::KeyPress(juce::KeyPress::upKey)));
  EXPECT_EQ(c->slider.getValue(), 21);
  ui::keyPress(c->slider, juce::KeyPress(juce::KeyPress::downKey));
  ui::keyPress(c->slider, juce::KeyPress(juce::KeyPress::downKey));
  // One step up and two down from 20: 21, 20, 19.
  EXPECT_EQ(c->slider.getValue(), 19);
  // Other keys are reported as not handled, which leaves them to be passed on.
  EXPECT_FALSE(c->slider.keyPressed(juce::KeyPress('x', 0, 'x')));
  // The size may be published after the slider has moved, so the test handles events until the
  // attribute holds 19.
  ASSERT_TRUE(ui::pumpUntil([&] { return object_attr_getfloat(app(), gensym("fontpanelfontsize")) == 19; }));
}

TEST_F(FontWindow, TheFixedWidthFilterOnAndOffShowsThePlainNamesAgain) {
  // A copy, taken before the filter changes the model's own array.
  const juce::StringArray all = c->familyModel.items;
  c->setFixedWidthOnly(true);
  EXPECT_TRUE(c->familyModel.items.contains("Liberation Mono"));
  EXPECT_TRUE(c->familyModel.items.contains("DejaVu Sans Mono"));
  EXPECT_FALSE(c->familyModel.items.contains("Liberation Sans"));
  c->setFixedWidthOnly(false);
  EXPECT_EQ(c->familyModel.items, all);
  for (const juce::String &f : c->familyModel.items) EXPECT_EQ(c->familyModel.display(f), f);
}

TEST_F(FontWindow, WindowrectAndTitle) {
  t_object *x = jucefontpanel_instance();
  const juce::Rectangle<int> before = c->getBounds();
  std::vector<t_atom> three{floatAtom(10), floatAtom(10), floatAtom(300)};
  // A rectangle needs four values; three are refused with an error, and the bounds stay as they
  // were.
  EXPECT_NE(object_attr_setvalueof(x, gensym("windowrect"), 3, three.data()), KERR_NONE);
  EXPECT_EQ(c->getBounds(), before);
  // Set on a component not on the desktop: the rounding shows in its bounds.
  jucefontpanel_show(0);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c->isShowing(); }));
  std::vector<t_atom> four{floatAtom(10.6), floatAtom(20.2), floatAtom(300.1), floatAtom(200.5)};
  ASSERT_EQ(object_attr_setvalueof(x, gensym("windowrect"), 4, four.data()), KERR_NONE);
  // The result is the smallest whole-pixel rectangle around the one given. The right edge is 10.6
  // + 300.1 = 310.7, which goes up to 311, and 311 - 10 = 301; the bottom edge 220.7 goes up to
  // 221, and 221 - 20 = 201.
  EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(10, 20, 301, 201));
  auto rect = [&] {
    std::vector<double> r(4);
    object_attr_getdouble_array(x, gensym("windowrect"), 4, r.data());
    return r;
  };
  EXPECT_EQ(rect(), (std::vector<double>{10, 20, 301, 201}));
  // Not on screen at x 0: a place the window can open at.
  c->setBounds(0, 0, 400, 300);
  EXPECT_EQ(rect(), (std::vector<double>{100, 100, 400, 300}));
  // An x of 0 alone does not bring in the substitute position: with y at 50 the bounds are
  // reported unchanged.
  c->setBounds(0, 50, 400, 300);
  EXPECT_EQ(rect(), (std::vector<double>{0, 50, 400, 300}));
  EXPECT_EQ(object_attr_getsym(x, gensym("title")), gensym("Fonts"));
  // The title can be read but not set: the attempt returns an error and the name remains.
  EXPECT_NE(object_attr_setsym(x, gensym("title"), gensym("Other")), KERR_NONE);
  EXPECT_EQ(object_attr_getsym(x, gensym("title")), gensym("Fonts"));
  auto *w = reinterpret_cast<t_jwind *>(jucefontpanel_window());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->window->getName(), "Fonts");
}

TEST_F(FontWindow, AColourThemeChangeRepaintsInTheNewColours) {
  const juce::Colour before = FontPanelColorProvider::getInstance()->background;
  t_jrgba green{0, 0.5, 0, 1};
  jcolor_setcolor(gensym("toolbar_background_active"), &green, nullptr);
  // The application reports its "colortheme" changed to every client.
  t_object *theme = attribute_new("colortheme", gensym("symbol"), 0, nullptr, nullptr);
  object_notify(app(), gensym("attr_modified"), theme);
  object_free(theme);
  const juce::Colour after = FontPanelColorProvider::getInstance()->background;
  EXPECT_NE(after, before);
  // The component 0.5 becomes 0.5 * 255 = 127.5, rounded to 128.
  EXPECT_EQ(after, juce::Colour(0, 128, 0));
  const juce::Image shot = ui::snapshot(*c);
  // Two pixels in from the bottom right corner no child covers the component, as the slider keeps
  // a margin of 10, so this pixel shows the background.
  EXPECT_EQ(shot.getPixelAt(c->getWidth() - 2, c->getHeight() - 2), after);
}

TEST_F(FontWindow, ThePatcherViewsCommandShowsTheWindowForItsSelection) {
  t_object *p = patcherWithBoxes({"Liberation Mono", "Liberation Mono"});
  t_object *v = viewOf(p);
  ASSERT_NE(v, nullptr);
  select(v, {box(p, "a"), box(p, "b")});
  jucefontpanel_show(0);
  ASSERT_TRUE(ui::pumpUntil([&] { return !c->isShowing(); }));
  t_atom result;
  // Set to 0 beforehand, so that the 1 checked below must have been written by the method.
  atom_setlong(&result, 0);
  object_method_typed(v, gensym("showfontpanel"), 0, nullptr, &result);
  EXPECT_EQ(atom_getlong(&result), 1);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->isShowing(); }));
  // The font window, once active, is no client: the view's boxes stay the targets.
  EXPECT_EQ(fontpanel_targets(), (std::vector<t_object *>{box(p, "a"), box(p, "b")}));
  EXPECT_EQ(c->currentFamily, "Liberation Mono");
  object_method_typed(v, gensym("hidefontpanel"), 0, nullptr, &result);
  EXPECT_TRUE(ui::pumpUntil([&] { return !c->isShowing(); }));
}

TEST_F(FontWindow, TheConsoleShowsItsFontAndTakesAChosenSize) {
  zel::console::zelwindowcontroller_showstandalone();
  drainMain();
  auto *console = zel::console::zelwindowcontroller_standalone();
  ASSERT_NE(console, nullptr);
  jucefontpanel_show(0);
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(&console->ob, gensym("showfontpanel"), 0, nullptr, &result);
  EXPECT_EQ(atom_getlong(&result), 1);
  ASSERT_TRUE(ui::pumpUntil([&] { return c->isShowing(); }));
  t_symbol *family = nullptr, *style = nullptr;
  // The window lists families, while the console keeps a full font name, so the name is split
  // before the comparison.
  jfont_normalizefontname(zel::console::zelwindowcontroller_fontname(), &family, &style);
  EXPECT_EQ(c->currentFamily, juce::String(family->s_name));
  clickRow(*c->sizeList, rowOf(c->sizeModel, "18"));
  // The chosen size must reach both the console window's own font and the value that the
  // controller reports for consoles.
  EXPECT_EQ(console->font.fontsize, 18);
  EXPECT_EQ(zel::console::zelwindowcontroller_fontsize(), 18);
  // The console is closed and its end waited for, so that no standalone console is left for a
  // later test. The console pointer must not be used from here on.
  if (t_object *window = zel::console::view::window(console->patcherview)) jwind_close(window);
  drainMain();
  EXPECT_TRUE(ui::pumpUntil([] { return zel::console::zelwindowcontroller_standalone() == nullptr; }));
}

}  // namespace
}  // namespace zel::test::font
