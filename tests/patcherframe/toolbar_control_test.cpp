// Toolbar controls: the shared base (values, colours, captions), the menu
// base, the title and the search field, in real toolbars of a frame.
#include <string>

#include "patcherframe/ToolbarSearchBarComponent.h"
#include "patcherframe/ToolbarTitleComponent.h"
#include "patcherframe/ToolbarViewZoomMenuComponent.h"
#include "tests/patcherframe/control_testing.h"
#include "zel/jcolor.h"
#include "zel/object_attr.h"
#include "zel/host/owner_methods.h"

namespace zel::test::frame {
namespace {

// Finds controls by their symbol and concrete type, so a test gets null, and stops at its
// assertion, when the toolbar holds no such control.
class ToolbarControls : public ControlTest {
 protected:
  ToolbarViewZoomMenuComponent *zoomMenu() {
    return controlOf<ToolbarViewZoomMenuComponent>(frame->getBottomToolbar(), "ctl_zoom");
  }
  // Without arguments this is the field in the top toolbar. A test whose definition puts the field
  // elsewhere passes both the toolbar and the symbol.
  ToolbarSearchBarComponent *searchField(PatcherToolbarComponent *t = nullptr, const char *symbol = "ctl_search") {
    return controlOf<ToolbarSearchBarComponent>(t ? t : frame->getTopToolbar(), symbol);
  }
  // One exactly matching pixel is enough. Blended edge pixels don't count, so the colour must fill
  // at least one pixel completely.
  static bool contains(const juce::Image &image, juce::Colour c) {
    for (int y = 0; y < image.getHeight(); ++y)
      for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, y) == c) return true;
    return false;
  }
  // Waits out the repaints of showing the window.
  static void quiet() { ui::pump(250); }
};

//==============================================================================
TEST_F(ToolbarControls, SetValueClampsAndRepaintsOnlyWhenTheValueChanges) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  // Attached before the quiet wait, so the paints of opening the window are counted early and
  // don't fall into a row's measurement.
  PaintProbe probe(*zoom);
  quiet();
  struct Row {
    int given, stored;
    bool repaints;
  };
  // The order of the rows matters, as each starts from the value the last one left. The menu
  // starts at 0, so -5 clamps to 0 and changes nothing; 300 clamps to 127 and repaints; 300 again
  // is still 127; 64 is a change.
  for (const Row r : {Row{-5, 0, false}, Row{300, 127, true}, Row{300, 127, false}, Row{64, 64, true}}) {
    SCOPED_TRACE(r.given);
    const int before = probe.paints;
    zoom->setValue(r.given);
    EXPECT_EQ(zoom->getValue(), r.stored);
    if (r.repaints)
      EXPECT_TRUE(ui::pumpUntil([&] { return probe.paints > before; }, 2000));
    else {
      // A repaint that must not happen can only be waited for, so the loop gets 150 ms to deliver
      // one.
      ui::pump(150);
      EXPECT_EQ(probe.paints, before);
    }
  }
}

TEST_F(ToolbarControls, AnInactiveWindowDrawsEveryControlInTheInactiveDisabledColour) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  juce::Colour on, off;
  zoom->getEnabledColors(on, off);
  EXPECT_EQ(on, colours::on);
  EXPECT_EQ(off, colours::off);
  EXPECT_TRUE(contains(zoom->createComponentSnapshot(zoom->getLocalBounds()), colours::off));
  ui::setInputFocus(0);
  ASSERT_TRUE(ui::pumpUntil([this] { return !window().isActiveWindow(); }, 5000));
  // Nothing else took the activation: no active non-floating window either.
  object_attr_setobj(gensym("zel")->s_thing, gensym("activenonfloatingwindow"), nullptr);
  ui::pump(50);
  zoom->setEnabled(true);  // the refresh disables it; enabled or not, the colour is the same
  zoom->getEnabledColors(on, off);
  EXPECT_EQ(on, colours::disabledInactive);
  EXPECT_EQ(off, colours::disabledInactive);
  const juce::Image shown = zoom->createComponentSnapshot(zoom->getLocalBounds());
  EXPECT_TRUE(contains(shown, colours::disabledInactive));
  // Finding the inactive colour isn't enough: a control that drew only some of its parts in it
  // would still show the usual colour here.
  EXPECT_FALSE(contains(shown, colours::off));
}

TEST_F(ToolbarControls, EnteringAndLeavingAControlShowsAndHidesTheItemsCaption) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  moveTo(*zoom, zoom->getLocalBounds().getCentre());
  ASSERT_TRUE(ui::pumpUntil([] { return !shownCaptions().empty(); }, 3000));
  EXPECT_EQ(shownCaptions()[0]->getText(), "Zoom");
  // Moving onto the canvas is what makes the pointer leave the control. The caption goes some time
  // later, hence the wait.
  moveTo(*canvas, {300, 200});
  EXPECT_TRUE(ui::pumpUntil([] { return shownCaptions().empty(); }, 3000));
}

//==============================================================================
// The menu base outside any toolbar draws in the inactive disabled colour.
TEST_F(ToolbarControls, AMenuWithNothingSelectedShowsItsTextAndAnEmptyTextOnlyTheArrow) {
  ToolbarMenuComponent menu(nullptr, nullptr, nullptr);
  menu.setSize(140, 34);
  menu.addItem("One", 1);
  menu.addItem("Two", 2);
  ASSERT_EQ(menu.getSelectedIndex(), -1);
  // Samples one pixel 4 rows above the arrow's tip, at column x. The tip lies 0.2 text heights
  // below the middle of the 34 pixel high menu: with a text height of 15 it is at 17 + 3 = 20, and
  // row 16 is read.
  auto arrowAt = [&](float x) {
    const juce::Image image = menu.createComponentSnapshot(menu.getLocalBounds());
    const float tip = 17.0f + 0.2f * menu.getTextHeight();
    return image.getPixelAt((int)x, (int)tip - 4) == colours::disabledInactive;
  };
  // Tells whether anything is drawn in the columns from "from" up to but not including "to", over
  // the full height. Any alpha above 0 counts, so faint edge pixels do too.
  auto inkIn = [&](int from, int to) {
    const juce::Image image = menu.createComponentSnapshot(menu.getLocalBounds());
    for (int y = 0; y < 34; ++y)
      for (int x = from; x < to; ++x)
        if (image.getPixelAt(x, y).getAlpha() > 0) return true;
    return false;
  };
  // An empty text has width 0, so the arrow stands at 8 + 0 + 8 = 16.
  EXPECT_TRUE(arrowAt(16)) << "the arrow 8 pixels right of the text inset";
  EXPECT_FALSE(inkIn(0, 12)) << "no text";
  EXPECT_FALSE(inkIn(21, 140)) << "nothing right of the arrow";
  menu.setText("Pick");
  EXPECT_EQ(menu.getShownText(), "Pick");
  // The arrow moves with the width of the text: a text 30 pixels wide would put it at 8 + 30 + 8 =
  // 46. The width must come from the menu's own font, or the sampled column misses the arrow.
  const float x = 8 + BasicMenu::menuFont().getStringWidthFloat("Pick") + 8;
  EXPECT_TRUE(arrowAt(x));
  EXPECT_TRUE(inkIn(8, 12)) << "the text from its inset";
  // The index counts from 0, so 1 is the second item. Its text takes the place of the one given to
  // setText.
  menu.setSelectedIndex(1);
  EXPECT_EQ(menu.getShownText(), "Two");
}

TEST_F(ToolbarControls, AContextClickOnAMenuControlOpensTheEditMenu) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  // Two gestures count as a context click: the right button, and the left button with the Super
  // key held.
  for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                           juce::ModifierKeys::superModifier)}) {
    // Emptied for each gesture, so that exactly one menu is expected every time.
    popups.clear();
    // JUCE keeps the modifiers in a global. Only the keys are put there, as the click supplies the
    // button, and they are reset right after it so that Super doesn't seem held in the next round
    // or test.
    juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    ui::click(*zoom, zoom->getLocalBounds().getCentre(), mods);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_FALSE(popups[0].empty());
    EXPECT_EQ(popups[0][0].text, "Remove Zoom from Toolbar");
  }
}

TEST_F(ToolbarControls, ChoosingTheSelectedItemAgainRunsTheChoiceAgain) {
  openWindow("ctlgroup");
  auto *zoom = zoomMenu();
  ASSERT_NE(zoom, nullptr);
  ASSERT_EQ(zoom->getShownText(), "100%");
  chooseText("100%");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The menu still shows 100% and has that item selected, so choosing it changes no selection.
    // The factor returns to 1.0 only if the choice runs all the same.
    view->zoomfactor = 2.0;  // behind the menu's back
    ui::click(*zoom, zoom->getLocalBounds().getCentre());
    // The popups add up over the rounds: one after the first, two after the second.
    ASSERT_EQ(popups.size(), (size_t)round + 1);
    EXPECT_EQ(view->zoomfactor, 1.0) << "the choice ran";
  }
  const auto &items = popups[0];
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[3].text, "100%");
  // Ids count from 1, so the item at index 3 has id 4. An id of 0 couldn't be told from a
  // dismissed menu.
  EXPECT_EQ(items[3].id, 4);
}

//==============================================================================
TEST_F(ToolbarControls, ATitleSplitsAtItsLastSpaceIntoBoldAndLight) {
  const juce::Font bold = ToolbarTitleComponent::interfaceFontWithStyle("Bold");
  struct Row {
    const char *title, *bold, *light;
    bool drawLight;
  };
  // The space stays with the bold part, so the light part starts at its own first letter. Only the
  // last space splits: "my big patch" gives "my big " and "patch". Without a space the whole title
  // is bold and no light part is drawn.
  for (const Row r : {Row{"Hello World", "Hello ", "World", true}, Row{"Hello", "Hello", "", false},
                      Row{"my big patch", "my big ", "patch", true}, Row{"", "", "", false}}) {
    SCOPED_TRACE(r.title);
    const auto p = ToolbarTitleComponent::splitTitle(r.title, bold, 300);
    EXPECT_EQ(p.bold, r.bold);
    EXPECT_EQ(p.light, r.light);
    EXPECT_EQ(p.drawLight, r.drawLight);
  }
  // The width is cut to a whole number before 4 is added: 43.7 gives 47. The light part then needs
  // 47 < width - 5, so a width of 52 leaves it out and 53 draws it.
  const int c = (int)bold.getStringWidthFloat("Hello ") + 4;
  EXPECT_EQ(ToolbarTitleComponent::splitTitle("Hello World", bold, 300).lightX, c);
  EXPECT_FALSE(ToolbarTitleComponent::splitTitle("Hello World", bold, c + 5).drawLight)
      << "the bold width + 4 is not below the width - 5";
  EXPECT_TRUE(ToolbarTitleComponent::splitTitle("Hello World", bold, c + 6).drawLight);
}

TEST_F(ToolbarControls, TheTitleFacesAreTheBoldAndLightFacesOfTheInterfaceFont) {
  for (const char *style : {"Bold", "Light"}) {
    SCOPED_TRACE(style);
    const juce::Font f = ToolbarTitleComponent::interfaceFontWithStyle(style);
    EXPECT_EQ(f.getHeight(), 16.0f);
    auto face = f.getTypefacePtr();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->getName().startsWith("Lato")) << face->getName();
    // Font systems differ in where they put the weight: a face may be named Lato with the style
    // Light, or carry Light in its name. Either is accepted.
    EXPECT_TRUE(face->getStyle().contains(style) || face->getName().contains(style))
        << face->getName() << " " << face->getStyle();
  }
}

TEST_F(ToolbarControls, TheTitleDrawsTheViewsTitleRepaintsOnItsChangeAndFollowsTheFocus) {
  view = nullptr;
  // The frame is made before the window opens, so that its view is there to take the title, and
  // the control finds the title already set.
  makeFrame("ctlgroup", true);
  view->title = gensym("Alpha Beta");
  openWindow("ctlgroup");
  auto *title = controlOf<ToolbarTitleComponent>(frame->getTopToolbar(), "ctl_title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getTitle(), "Alpha Beta");
  // Splits with the control's real width, so lightX is where the control itself should start the
  // last word. The check below makes sure that there is room for that word at all.
  const auto parts = ToolbarTitleComponent::splitTitle(
      "Alpha Beta", ToolbarTitleComponent::interfaceFontWithStyle("Bold"), title->getWidth());
  ASSERT_TRUE(parts.drawLight);
  const juce::Image image = title->createComponentSnapshot(title->getLocalBounds());
  bool lightInk = false;
  // Searches the 19 columns just right of lightX over the full height. One drawn pixel settles it,
  // and both loops stop there.
  for (int y = 0; y < image.getHeight() && !lightInk; ++y)
    for (int x = parts.lightX + 1; x < parts.lightX + 20 && !lightInk; ++x)
      lightInk = image.getPixelAt(x, y).getAlpha() > 0;
  EXPECT_TRUE(lightInk) << "the last word is drawn after the bold part";

  // The colour is asked for directly after the field is set, with no pump between, so it has to be
  // worked out from the view on each call.
  view->hasfocus = 0;
  EXPECT_EQ(title->getTextColour(), colours::off);
  view->hasfocus = 1;
  EXPECT_EQ(title->getTextColour(), colours::on);

  PaintProbe probe(*title);
  quiet();
  const int before = probe.paints;
  // The view's field and the patcher's attribute are set separately here. The field holds the text
  // the control draws; the attribute change is what tells the control to repaint.
  view->title = gensym("Alpha Gamma");
  object_attr_setsym(&patcher().ob, gensym("title"), gensym("Alpha Gamma"));
  EXPECT_TRUE(ui::pumpUntil([&] { return probe.paints > before; }, 2000)) << "the patcher's title change repaints";
}

//==============================================================================
// Owners of the search field: one with its own "performsearch", one with
// only a catch-all handler.
struct SearchOwner {
  t_object ob;
  std::vector<std::string> *searches;
};

t_class *g_searchOwner = nullptr, *g_anythingOwner = nullptr;

void ownerSearch(SearchOwner *o, t_symbol *text) { o->searches->push_back(text->s_name); }
// The prefix keeps messages that came through the catch-all apart from real searches in the shared
// list.
void ownerAnything(SearchOwner *o, t_symbol *s, long, t_atom *) { o->searches->push_back(std::string("any ") + s->s_name); }

class ToolbarSearch : public ToolbarControls {
 protected:
  void SetUp() override {
    ToolbarControls::SetUp();
    // SetUp runs before every test, but the class registry lasts as long as the process, so the
    // classes are made and registered only the first time.
    if (!g_searchOwner) {
      g_searchOwner = class_new("tbsearchowner", nullptr, nullptr, sizeof(SearchOwner), nullptr, 0);
      zel::class_addperformsearch(g_searchOwner, ownerSearch);
      class_register(gensym("nobox"), g_searchOwner);
      g_anythingOwner = class_new("tbanythingowner", nullptr, nullptr, sizeof(SearchOwner), nullptr, 0);
      // The cast drops the function's type, so the compiler can't check it. The signature has to
      // match what atomtype_gimme calls: object, message symbol, argument count and arguments.
      class_addmethod(g_anythingOwner, reinterpret_cast<method>(reinterpret_cast<void (*)()>(ownerAnything)),
                      "anything", atomtype_gimme, 0);
      class_register(gensym("nobox"), g_anythingOwner);
    }
  }
  SearchOwner *newOwner(t_class *c) {
    auto *o = static_cast<SearchOwner *>(object_alloc(c));
    // Must be set before the owner is given to a view, because both handlers write through this
    // pointer without checking it.
    o->searches = &searches;
    made.push_back(&o->ob);
    return o;
  }
  // A click into the field gives it the keyboard, as for a person.
  static void focus(ToolbarSearchBarComponent &f) {
    // A field that already has the keyboard isn't clicked again, as another click would move the
    // caret or drop a selection.
    if (f.getEditor().hasKeyboardFocus(true)) return;
    ui::click(f.getEditor(), f.getEditor().getLocalBounds().getCentre());
    ui::pump(20);
  }
  void type(ToolbarSearchBarComponent &f, const juce::String &text) {
    focus(f);
    // Goes through the text by code point, so an accented letter is entered as one character and
    // not as its UTF-8 bytes. The pump after each lets its change be reported by itself: typing
    // "ab" gives "a" and then "ab".
    for (juce::juce_wchar ch : juce::Array<juce::juce_wchar>(text.toUTF32().getAddress(), text.length())) {
      f.getEditor().insertTextAtCaret(juce::String::charToString(ch));
      ui::pump(30);
    }
  }
  void pressReturn(ToolbarSearchBarComponent &f) {
    focus(f);
    // Without the keyboard focus the Return would go elsewhere, and a test that expects no search
    // would pass for the wrong reason.
    EXPECT_TRUE(f.getEditor().hasKeyboardFocus(true));
    ui::keyPress(f.getEditor(), juce::KeyPress(juce::KeyPress::returnKey));
    ui::pump(50);
  }
  std::vector<std::string> searches;
};

TEST_F(ToolbarSearch, WithoutAnOwnerThatSearchesReturnOpensTheBrowserOnTheEncodedText) {
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  type(*f, juce::CharPointer_UTF8("a b\xc3\xa9"));
  EXPECT_TRUE(browserRequests().empty()) << "typing alone searches nothing";
  pressReturn(*f);
  // The encoding works on UTF-8 bytes: the space becomes %20, and the accented letter, two bytes
  // long, becomes %C3%A9.
  EXPECT_EQ(browserRequests(), (std::vector<std::string>{"unibrowser #search/a%20b%C3%A9"}));
}

TEST_F(ToolbarSearch, AnOwnerWithItsOwnSearchGetsEveryChangeAndReturn) {
  view = nullptr;
  makeFrame("ctlgroup", true);
  view->owner = &newOwner(g_searchOwner)->ob;
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  type(*f, "ab");
  pressReturn(*f);
  // The first two entries come from the typed characters, the third from Return, which searches
  // again although the text hasn't changed.
  EXPECT_EQ(searches, (std::vector<std::string>{"a", "ab", "ab"}));
  f->getEditor().setText({}, true);  // as the clear button does
  ui::pump(50);
  pressReturn(*f);
  EXPECT_EQ(searches, (std::vector<std::string>{"a", "ab", "ab", "", ""})) << "an empty text is searched too";
  EXPECT_TRUE(browserRequests().empty());
  // Detaches the owner, so the view no longer refers to it when the fixture is torn down.
  view->owner = nullptr;
}

TEST_F(ToolbarSearch, ACatchAllHandlerIsNoSearchOfTheOwnersOwn) {
  view = nullptr;
  makeFrame("ctlgroup", true);
  view->owner = &newOwner(g_anythingOwner)->ob;
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  type(*f, "x");
  EXPECT_TRUE(searches.empty());
  pressReturn(*f);
  EXPECT_TRUE(searches.empty());
  // Return falls back to the browser here, just as it does for a view that has no owner.
  EXPECT_EQ(browserRequests(), (std::vector<std::string>{"unibrowser #search/x"}));
  view->owner = nullptr;
}

TEST_F(ToolbarSearch, AnEmptyTextOnReturnStillSearches) {
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  pressReturn(*f);
  EXPECT_EQ(browserRequests(), (std::vector<std::string>{"unibrowser #search/"}));
}

TEST_F(ToolbarSearch, ALongTextIsEncodedWhole) {
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  const std::string spaces(600, ' ');
  // Set without a change message, so the one request counted below comes from Return.
  f->getEditor().setText(spaces, false);
  pressReturn(*f);
  std::string expected = "unibrowser #search/";
  // Each space takes three characters when encoded, so the 600 become 1800. A buffer sized for the
  // plain text would cut the request short.
  for (int i = 0; i < 600; ++i) expected += "%20";
  ASSERT_EQ(browserRequests().size(), 1u);
  EXPECT_EQ(browserRequests()[0], expected);
}

TEST_F(ToolbarSearch, TheFieldIs22PixelsHighCentredWithTheHintOfItsDefinition) {
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  // The halves are whole numbers: a control 34 high puts the field at 17 - 11 = 6, with 6 pixels
  // left below it. At a height of 35 it is still at 6 and the odd pixel goes below.
  EXPECT_EQ(f->getField().getBounds(), juce::Rectangle<int>(0, f->getHeight() / 2 - 11, f->getWidth(), 22));
  EXPECT_EQ(f->getEditor().getTextToShowWhenEmpty(), "Search here");
  EXPECT_TRUE(f->getField().hasClearButton());
}

TEST_F(ToolbarSearch, ADefinitionWithoutExtraGivesNoHint) {
  openWindow("ctlplain");
  auto *f = searchField(frame->getBottomToolbar(), "ctl_plainsearch");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->getEditor().getTextToShowWhenEmpty().isEmpty());
}

TEST_F(ToolbarSearch, AThemeColourChangeRecoloursTheField) {
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  auto &field = f->getField();
  // The colours are compared exactly, so the sampled point has to show bare background: 40 pixels
  // in from the right edge, at half height.
  const juce::Point<int> inside(field.getWidth() - 40, field.getHeight() / 2);
  auto background = [&] { return field.createComponentSnapshot(field.getLocalBounds()).getPixelAt(inside.x, inside.y); };
  EXPECT_EQ(background(), controlColours::searchBackground);
  const juce::Colour changed(0xff40a040);
  const t_jrgba c{changed.getFloatRed(), changed.getFloatGreen(), changed.getFloatBlue(), 1.0};
  ASSERT_EQ(jcolor_setcolor(gensym("toolbar_searchbar_background"), &c, nullptr), KERR_NONE);
  ui::pump(20);
  EXPECT_EQ(background(), changed);
  // The colour is shared by the whole process, so it is put back for the tests that expect the
  // usual background.
  const t_jrgba back{controlColours::searchBackground.getFloatRed(), controlColours::searchBackground.getFloatGreen(),
                     controlColours::searchBackground.getFloatBlue(), 1.0};
  jcolor_setcolor(gensym("toolbar_searchbar_background"), &back, nullptr);
}

TEST_F(ToolbarSearch, SetSearchTextFillsTheFieldWithoutSearching) {
  openWindow("ctlgroup");
  auto *f = searchField();
  ASSERT_NE(f, nullptr);
  // The text is sent as a message to the control's object, the way other code would reach the
  // field without knowing its component.
  object_method(f->getControlObject(), gensym("setsearchtext"), "found");
  ui::pump(50);
  EXPECT_EQ(f->getEditor().getText(), "found");
  EXPECT_TRUE(browserRequests().empty());
}

}  // namespace
}  // namespace zel::test::frame
