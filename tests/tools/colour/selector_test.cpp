// The colour selector as a person uses it: its layout for the option sets,
// the colours it takes in, the display-mode buttons and slider texts, drags
// in the field and the strip, storing into a swatch, moving a free selector,
// the preview's drag and what its parts paint.

#include <memory>

#include "tests/tools/colour/colour_testing.h"
#include "tools/colour/colourtools_testing.h"
#include "zel/jdrag.h"

namespace zel::test::colour {
namespace {

[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ColourEnvironment);

// The option bits used in this file add up to 31, and 27 is all of them except the 4 for the
// sliders. The alpha channel is bit 1, so kBoxOptions - 1 is the same selector without alpha.
constexpr int kBoxOptions = 27;

// Holds one selector at a time together with the parent it is shown in. The parent does not own
// its child, as JUCE components do not delete their children, so both are kept here as separate
// pointers.
class Selector : public ::testing::Test {
 protected:
  // Swatch colours are shared by all selectors in the process, so a colour stored by one test has
  // to be cleared before the next.
  void SetUp() override { zel::colour::swatches::resetForTesting(); }
  void TearDown() override {
    selector_.reset();
    host_.reset();
    drainMain();
  }
  // A selector on the desktop inside a plain parent (as in a patcher box).
  template <typename S = ColourSelectorWithSwatches>
  S &show(std::unique_ptr<S> s, juce::Rectangle<int> bounds = {100, 100, 300, 420}) {
    host_ = std::make_unique<juce::Component>();
    S &ref = *s;
    host_->addAndMakeVisible(ref);
    ref.setBounds(bounds.withPosition(0, 0));
    // The position given goes to the parent on the desktop, while the selector itself sits at (0,
    // 0) inside it. The parent is 40 pixels larger each way, which leaves a free selector room to
    // move.
    ui::showOnDesktop(*host_, bounds.expanded(0, 0).withSize(bounds.getWidth() + 40, bounds.getHeight() + 40));
    selector_ = std::move(s);
    return ref;
  }
  // A JUCE slider shows its value in a child label, so the text a person sees is read from there.
  // The result is empty if the slider has no such child.
  static juce::String sliderText(JColourComponentSlider &s) {
    for (auto *child : s.getChildren())
      if (auto *label = dynamic_cast<juce::Label *>(child)) return label->getText();
    return {};
  }
  std::unique_ptr<juce::Component> host_;
  std::unique_ptr<JColourSelector> selector_;
};

// ---- layout ----

struct LayoutCase {
  const char *name;
  int options, width, height;
  bool swatches;
  juce::Rectangle<int> space, hue, preview;
  int buttonsY;            // -1: none
  int firstSliderY, sliderHeight;  // -1: none
  int swatchY;             // -1: none
};

TEST_F(Selector, LayoutPlacesEachBandByTheOptions) {
  // The first row adds up as follows. Across, 4 + 247 + 4 + 41 + 4 = 300. Down, the field ends at
  // 38 + 192 = 230, the buttons start 4 below at 234 and end at 254, and the swatches start at
  // 264. In the second row four sliders at a pitch of 23 fill 300 to 392, and the buttons follow
  // at 396.
  const LayoutCase cases[] = {
      {"the box's selector", kBoxOptions, 300, 420, true, {4, 38, 247, 192}, {255, 38, 41, 192}, {8, 8, 284, 22},
       234, -1, 0, 264},
      {"every option, no swatches", 31, 300, 420, false, {4, 38, 247, 262}, {255, 38, 41, 262}, {8, 8, 284, 22},
       396, 300, 21, -1},
      {"colour space alone", 8, 200, 100, false, {4, 4, 162, 92}, {170, 4, 26, 92}, {}, -1, -1, 0, -1},
      {"sliders with alpha", 5, 300, 200, false, {}, {}, {}, -1, 4, 13, -1},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<JColourSelector> s = c.swatches ? std::make_unique<ColourSelectorWithSwatches>(c.options, 4, 7)
                                                    : std::make_unique<JColourSelector>(c.options, 4, 7);
    // JUCE lays the children out during this call when the size changes, so the bounds can be
    // checked at once without a window or a message loop.
    s->setSize(c.width, c.height);
    if (s->colourSpace()) {
      EXPECT_EQ(s->colourSpace()->getBounds(), c.space);
      EXPECT_EQ(s->hueSelector()->getBounds(), c.hue);
    } else {
      EXPECT_TRUE(c.space.isEmpty());
    }
    if (s->previewComponent())
      EXPECT_EQ(s->previewComponent()->getBounds(), c.preview);
    else
      EXPECT_TRUE(c.preview.isEmpty());
    if (c.buttonsY >= 0) {
      ASSERT_NE(s->button(1), nullptr);
      for (int id = 1; id <= 6; ++id) EXPECT_EQ(s->button(id)->getY(), c.buttonsY) << id;
      EXPECT_EQ(s->button(1)->getBounds(), juce::Rectangle<int>(8, c.buttonsY, 47, 20));
      EXPECT_EQ(s->button(6)->getBounds(), juce::Rectangle<int>(c.width - 58, c.buttonsY, 47, 20));
    } else {
      EXPECT_EQ(s->button(1), nullptr);
    }
    if (c.firstSliderY >= 0) {
      ASSERT_NE(s->slider(0), nullptr);
      EXPECT_EQ(s->slider(0)->getY(), c.firstSliderY);
      EXPECT_EQ(s->slider(0)->getHeight(), c.sliderHeight);
      // Each slider is followed by a gap of 2, so the pitch is 23 for sliders 21 high and 15 for
      // those 13 high.
      EXPECT_EQ(s->slider(1)->getY() - s->slider(0)->getY(), c.sliderHeight + 2);
    }
    if (c.swatchY >= 0) {
      // The grid has 7 rows of 8. Columns are 31 + 4 = 35 apart and rows 18 + 4 = 22, so swatch 8
      // opens the second row and swatch 55 closes the last. With the band at 264 that one ends at
      // 264 + 132 + 18 = 414, inside the height of 420.
      ASSERT_EQ(s->swatchComponents().size(), 56);
      EXPECT_EQ(s->swatchComponents()[0]->getBounds(), juce::Rectangle<int>(10, c.swatchY, 31, 18));
      EXPECT_EQ(s->swatchComponents()[1]->getX() - s->swatchComponents()[0]->getX(), 35);
      EXPECT_EQ(s->swatchComponents()[8]->getBounds(), juce::Rectangle<int>(10, c.swatchY + 22, 31, 18));
      EXPECT_EQ(s->swatchComponents()[55]->getBottom(), c.swatchY + 6 * 22 + 18);
    } else {
      EXPECT_TRUE(s->swatchComponents().isEmpty()) << "no swatch band";
    }
  }
}

// ---- colours taken in ----

TEST_F(Selector, WithoutTheAlphaOptionEveryColourTakenInIsOpaque) {
  // 27 - 1 clears the alpha bit and showSliders is added, which gives 30: everything but alpha.
  // That allows one selector to be fed from all three sources below.
  auto &s = show(std::make_unique<ColourSelectorWithSwatches>(JColourSelector::showSliders | (kBoxOptions - 1), 4, 7));
  s.setCurrentColour(juce::Colour(0x80336699));
  EXPECT_EQ(s.getCurrentColour(), juce::Colour(0xff336699)) << "from the owner";

  zel::colour::swatches::set(3, {1.0, 0.0, 0.0, 0.25});
  ui::click(*s.swatchComponents()[3], {5, 5});
  EXPECT_EQ(s.getCurrentColour(), juce::Colour(0xffff0000)) << "from a swatch";

  // The alpha slider is moved first, so that the following change of red reads all the sliders
  // while alpha stands at 10. Red 20 is hex 14, green and blue are still 0 from the swatch, and
  // alpha must come out as ff all the same. The synchronous notification applies each change
  // before the call returns.
  s.slider(3)->setValue(10, juce::sendNotificationSync);
  s.slider(0)->setValue(20, juce::sendNotificationSync);
  EXPECT_EQ(s.getCurrentColour(), juce::Colour(0xff140000)) << "from the sliders";

  JColourSelector alpha(JColourSelector::showAlphaChannel | JColourSelector::showSliders, 4, 7);
  alpha.setCurrentColour(juce::Colour(0x80336699));
  EXPECT_EQ(alpha.getCurrentColour(), juce::Colour(0x80336699)) << "the alpha option keeps it";
}

TEST_F(Selector, ThePreviewDragsOutTheOpaqueColour) {
  // JUCE looks for the drag container among the parents of the dragged component, so the plain
  // parent made by show() would not do here.
  struct DragHost : juce::Component, juce::DragAndDropContainer {};
  auto host = std::make_unique<DragHost>();
  auto *s = new ColourSelectorWithSwatches(kBoxOptions - 1, 4, 7);  // no alpha channel
  host->addAndMakeVisible(s);
  ui::showOnDesktop(*host, {100, 100, 300, 420});
  // An alpha of hex 40 is about a quarter. The selector has no alpha option, so the dragged colour
  // must not carry it.
  s->setCurrentColour(juce::Colour(0x4000ff00));
  auto &preview = *s->previewComponent();
  ui::mouseDown(preview, {20, 10});
  ui::mouseMove(preview, {40, 14}, juce::ModifierKeys::leftButtonModifier);
  ASSERT_TRUE(host->isDragAndDropActive());
  const juce::String description = host->getCurrentDragDescription().toString();
  _jdrag *drag = jdrag_fromstring(description.toRawUTF8());
  ASSERT_NE(drag, nullptr) << "the drag service's own token";
  ASSERT_EQ(jdrag_itemcount(drag), 1);
  long n = 0;
  t_atom *c = nullptr;
  ASSERT_EQ(object_attr_getvalueof(jdrag_getobject(drag, 0), sym("color"), &n, &c), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_DOUBLE_EQ(atom_getfloat(&c[1]), 1.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(&c[3]), 1.0) << "dragged out opaque";
  sysmem_freeptr(c);
  ui::mouseUp(preview, {40, 14});
  // The parent does not delete its children, so the selector is freed by hand while the parent
  // still exists.
  delete s;
}

// ---- display modes ----

TEST_F(Selector, ModeButtonsKeepOneModeAndChangeTheSliderTextsAtOnce) {
  const t_jrgba text = {0.9, 0.9, 0.9, 1};  // the theme's text colour draws the buttons
  // Registered before the selector is shown, because the brightness comparison further down
  // depends on this colour.
  jcolor_new(gensym("zelwindow_posttext"), &text, nullptr, 1, gensym("Text"), gensym("Zel Console"), gensym(""));
  auto &s = show(std::make_unique<JColourSelector>(JColourSelector::showSliders | JColourSelector::showButtonRow, 4, 7));
  s.setCurrentColour(juce::Colours::white);
  ui::pump(50);
  ASSERT_EQ(s.getDisplayMode(), 2);
  // The same red of 255 is shown as 1.00 in mode 2, FF in mode 3 and 255 in mode 1. Only the text
  // changes with the mode; the slider's value does not.
  EXPECT_EQ(sliderText(*s.slider(0)), "1.00");

  ui::click(*s.button(2), {5, 5});
  EXPECT_TRUE(s.button(2)->getToggleState()) << "a click on the active mode leaves it on";
  EXPECT_EQ(s.getDisplayMode(), 2);

  ui::click(*s.button(3), {5, 5});
  EXPECT_TRUE(s.button(3)->getToggleState());
  // Gives the window time to repaint, since the next check looks at pixels and not at the toggle
  // state.
  ui::pump(30);
  EXPECT_GT(pixel(*s.button(3), 4, 10).getBrightness(), pixel(*s.button(2), 4, 10).getBrightness() + 0.05f)
      << "the chosen mode looks on";
  EXPECT_FALSE(s.button(2)->getToggleState());
  EXPECT_EQ(s.getDisplayMode(), 3);
  EXPECT_EQ(sliderText(*s.slider(0)), "FF");

  ui::click(*s.button(1), {5, 5});
  EXPECT_FALSE(s.button(3)->getToggleState());
  EXPECT_EQ(sliderText(*s.slider(0)), "255");
  EXPECT_EQ(JColourSelector::sharedDisplayMode(), 1) << "new selectors start in it";
  // This selector has no button row and was never clicked, so the mode can only come from the
  // shared setting.
  JColourSelector later(JColourSelector::showSliders, 4, 7);
  EXPECT_EQ(later.getDisplayMode(), 1);
}

TEST_F(Selector, TypedSliderTextsAreClampedByMode) {
  auto &s = show(std::make_unique<JColourSelector>(JColourSelector::showSliders | JColourSelector::showButtonRow, 4, 7));
  struct Case {
    int mode;
    const char *text;
    double value;
  };
  // Whatever the mode, the result is on the slider's scale of 0 to 255. Mode 2 multiplies by 255
  // without rounding, so 0.5 gives 127.5. Mode 3 reads hex in either case: 80 is 128, and 1FF is
  // 511, which is cut to 255.
  const Case cases[] = {{1, "300", 255}, {1, "-4", 0}, {1, "128", 128}, {1, "0", 0},   {2, "1.5", 255},
                        {2, "-0.5", 0},  {2, "0.5", 127.5}, {3, "ff", 255}, {3, "1FF", 255}, {3, "80", 128},
                        {3, "-1", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " text " + c.text);
    // The text is read according to the current mode, so the mode is chosen first. The call below
    // only converts the text and does not move the slider.
    ui::click(*s.button(c.mode), {5, 5});
    EXPECT_DOUBLE_EQ(s.slider(0)->getValueFromText(c.text), c.value);
  }
}

// ---- drags ----

TEST_F(Selector, DragsInTheFieldAndTheStripSetClampedValuesWithOneMessageEach) {
  auto &s = show(std::make_unique<ColourSelectorWithSwatches>(kBoxOptions, 4, 7));
  // Counts the change messages. They arrive through the message loop, so each count below is read
  // only after pumping.
  ChangeCounter changes(s);
  auto &space = *s.colourSpace();  // 247 x 192, edge 7
  // The usable field is smaller than the component by the edge of 7 on each side: 247 - 14 = 233
  // wide and 192 - 14 = 178 high. The integer division gives 116, so saturation is 116 / 233,
  // about 0.498, and the top row means full brightness.
  ui::mouseDown(space, {7 + 233 / 2, 7});
  ui::pump(30);
  EXPECT_NEAR(s.getSaturation(), (233 / 2) / 233.0, 1e-4);
  EXPECT_FLOAT_EQ(s.getBrightness(), 1.0f);
  EXPECT_EQ(changes.count, 1);

  ui::mouseMove(space, {400, -50}, juce::ModifierKeys::leftButtonModifier);  // far outside
  ui::pump(30);
  EXPECT_FLOAT_EQ(s.getSaturation(), 1.0f);
  EXPECT_FLOAT_EQ(s.getBrightness(), 1.0f);
  EXPECT_EQ(changes.count, 2);
  // Both points clamp to the same upper right corner, so the colour stays the same and no further
  // message may follow.
  ui::mouseMove(space, {500, -80}, juce::ModifierKeys::leftButtonModifier);  // still clamped: no change
  ui::pump(30);
  EXPECT_EQ(changes.count, 2);
  ui::mouseUp(space, {500, -80});

  auto &hue = *s.hueSelector();
  // 89 is half of the usable 178, which gives a hue of 0.5.
  ui::mouseDown(hue, {20, 7 + 89});
  ui::pump(30);
  EXPECT_NEAR(s.getHue(), 0.5f, 1e-4);
  EXPECT_EQ(changes.count, 3);
  ui::mouseMove(hue, {20, 1000}, juce::ModifierKeys::leftButtonModifier);
  ui::pump(30);
  // Hue 1 looks the same as hue 0, but the value is kept at 1 so that the marker stays at the
  // bottom and does not jump to the top.
  EXPECT_FLOAT_EQ(s.getHue(), 1.0f);
  EXPECT_EQ(changes.count, 4);
  ui::mouseUp(hue, {20, 1000});

  s.setCurrentColour(juce::Colours::blue, true);
  ui::pump(30);
  EXPECT_EQ(changes.count, 4) << "a suppressed update sends nothing";
  s.setCurrentColour(juce::Colours::green);
  ui::pump(30);
  EXPECT_EQ(changes.count, 5);
}

TEST_F(Selector, StoreThenASwatchStoresTheColourThereAndEndsStoreMode) {
  auto &s = show(std::make_unique<ColourSelectorWithSwatches>(kBoxOptions, 4, 7));
  s.setCurrentColour(juce::Colour(0xff123456));
  ui::click(*s.button(4), {5, 5});
  ASSERT_TRUE(s.isInStoreMode());
  ASSERT_TRUE(s.button(4)->getToggleState());
  // In store mode a click on a swatch writes the current colour into it; otherwise the same click
  // would take the swatch's colour into the selector. Only one swatch is written before the mode
  // ends by itself.
  ui::click(*s.swatchComponents()[9], {5, 5});
  EXPECT_FALSE(s.isInStoreMode());
  EXPECT_FALSE(s.button(4)->getToggleState());
  EXPECT_EQ(s.getSwatchColour(9), juce::Colour(0xff123456));
  EXPECT_TRUE(zel::colour::swatches::changed()) << "written at quit";
  ui::pump(30);
  // The sample is taken low and to the right, away from the number in the upper left corner.
  EXPECT_TRUE(near(pixel(*s.swatchComponents()[9], 20, 15), juce::Colour(0xff123456)));
}

TEST_F(Selector, AnEmbeddedSelectorStaysWhereAFreeOneFollowsTheMouse) {
  for (bool embedded : {true, false}) {
    SCOPED_TRACE(embedded ? "embedded" : "free");
    auto &s = show(std::make_unique<ColourSelectorWithSwatches>(kBoxOptions, 4, 7));
    s.setEmbedded(embedded);
    const juce::Point<int> start = s.getPosition();
    // The gap between the buttons and the swatches is the selector's own.
    ui::mouseDown(s, {150, 259});
    ui::mouseMove(s, {170, 264}, juce::ModifierKeys::leftButtonModifier);
    ui::mouseUp(s, {170, 264});
    EXPECT_EQ(s.getPosition(), embedded ? start : start + juce::Point<int>(20, 5));
  }
}

// ---- pixels ----

TEST_F(Selector, PartsPaintTheColourSpaceStripMarkersAndSwatchNumbers) {
  auto &s = show(std::make_unique<ColourSelectorWithSwatches>(kBoxOptions, 4, 7));
  s.setCurrentColour(juce::Colour::fromHSV(2.0f / 3.0f, 0.5f, 0.5f, 1.0f));  // blue hue
  ui::pump(50);
  auto &space = *s.colourSpace();
  const juce::Image field = ui::snapshot(space);
  // The samples sit just inside the edge of 7. The usable width of 233 covers x from 7 to 239, and
  // the height of 178 covers y from 7 to 184.
  EXPECT_TRUE(near(field.getPixelAt(7, 7), juce::Colours::white)) << "no saturation, full brightness";
  EXPECT_TRUE(near(field.getPixelAt(239, 7), juce::Colour(0xff0000ff), 4)) << "full saturation of the hue";
  EXPECT_TRUE(near(field.getPixelAt(7, 183), juce::Colours::black, 6));
  EXPECT_TRUE(near(field.getPixelAt(239, 183), juce::Colours::black, 6));

  auto &hue = *s.hueSelector();  // 41 x 192
  const juce::Image strip = ui::snapshot(hue);
  EXPECT_TRUE(near(strip.getPixelAt(10, 7), juce::Colour(0xffff0000))) << "hue 0 at the top";
  EXPECT_TRUE(near(strip.getPixelAt(10, 184), juce::Colour(0xffff0000), 12)) << "hue 1 at the bottom";
  EXPECT_TRUE(near(strip.getPixelAt(10, 7 + 89), juce::Colour(0xff00ffff), 8)) << "cyan halfway";

  // The ring sits at saturation 0.5, brightness 0.5: dark and light circles.
  const int rx = juce::roundToInt((247 - 14) * s.getSaturation()), ry = juce::roundToInt(0.5f * (192 - 14));
  float darkest = 1.0f, lightest = 0.0f;
  // Going down from ry in the centre column crosses the top of the ring within four pixels. The
  // darkest and lightest values are collected because smoothing makes the exact row of each circle
  // uncertain.
  for (int y = ry; y < ry + 4; ++y) {
    darkest = std::min(darkest, field.getPixelAt(rx + 7, y).getBrightness());
    lightest = std::max(lightest, field.getPixelAt(rx + 7, y).getBrightness());
  }
  EXPECT_LT(darkest, 0.4f) << "the dark ring, darker than the field";
  EXPECT_GT(lightest, 0.7f) << "the light ring";
  EXPECT_NEAR(field.getPixelAt(rx + 7, ry + 7).getBrightness(), 0.5f, 0.05f) << "the field inside the ring";
  // The arrows of the strip at its hue, white inside.
  const int ay = juce::roundToInt((192 - 14) * s.getHue());
  EXPECT_GT(strip.getPixelAt(5, ay + 7).getRed(), 150) << "white over blue";
  EXPECT_LT(strip.getPixelAt(20, ay + 7).getRed(), 40) << "the strip between the arrows";

  auto &swatch = *s.swatchComponents()[0];  // black: its number is white
  EXPECT_TRUE(near(pixel(swatch, 5, 5), juce::Colours::black));
  ui::mouseMove(swatch, {15, 10});
  ui::pump(30);
  const juce::Image hovered = ui::snapshot(swatch);
  int light = 0;
  // Scans the upper left corner, where the number is drawn. A few bright pixels are enough,
  // because the exact shape of the digit depends on the font.
  for (int y = 0; y < 10; ++y)
    for (int x = 2; x < 10; ++x) light += hovered.getPixelAt(x, y).getBrightness() > 0.6f;
  EXPECT_GT(light, 3) << "the number 1 in the contrasting colour";
  ui::saveSnapshotIfAsked(*host_, "colour_selector");
}

}  // namespace
}  // namespace zel::test::colour
