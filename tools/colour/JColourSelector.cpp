// The colour selector's own layout, state and user actions; its field, strip,
// sliders, buttons, preview and swatches are in JColourSelector_parts.cpp.
// Invariant: h, s and v always describe the current colour, except while the
// field or the strip sets them directly (they then make the colour from them).

#include "tools/colour/JColourSelector.h"

#include <algorithm>
#include <cmath>

#include "uikit/theme.h"
#include "zel/jcolor.h"

namespace {

// The mode every new selector starts in; a choice in any selector changes it.
int g_displayMode = 2;

// The order fixes the slider indices: update() and sliderValueChanged() take 0 to 2 as red, green
// and blue and 3 as alpha.
constexpr const char *kSliderNames[4] = {"red", "green", "blue", "alpha"};

}  // namespace

int JColourSelector::sharedDisplayMode() { return g_displayMode; }

JColourSelector::JColourSelector(int options, int edgeGap, int gap)
    : colour_(juce::Colours::white), options_(options), edgeGap_(edgeGap), displayMode_(g_displayMode) {
  colour_.getHSB(h_, s_, v_);
  if (options_ & showSliders) {
    for (int i = 0; i < 4; ++i) {
      sliders_[i] = new JColourComponentSlider(*this, juce::translate(kSliderNames[i]));
      addAndMakeVisible(sliders_[i]);
      sliders_[i]->addListener(this);
    }
    sliders_[3]->setVisible((options_ & showAlphaChannel) != 0);
  }
  if (options_ & showColourSpace) {
    colourSpace_ = new JColourSpaceView(*this, h_, s_, v_, gap);
    hueSelector_ = new JHueSelectorComp(*this, h_, s_, v_, gap);
    addAndMakeVisible(colourSpace_);
    addAndMakeVisible(hueSelector_);
  }
  if (options_ & showButtonRow) {
    const juce::String texts[6] = {"0-255", "0-1", "hex", juce::translate("store"), "load", "save"};
    for (int i = 0; i < 6; ++i) {
      buttons_[i] = new ColourTextButton(i + 1, texts[i]);
      buttons_[i]->setClickingTogglesState(i < 4);
      addAndMakeVisible(buttons_[i]);
      buttons_[i]->addListener(this);
    }
    // Notifies synchronously, so buttonClicked() runs inside the constructor, turns the other mode
    // buttons off and refreshes the slider texts. The sliders and all six buttons must therefore
    // exist by now.
    if (displayMode_ >= 1 && displayMode_ <= 3)
      buttons_[displayMode_ - 1]->setToggleState(true, juce::sendNotificationSync);
  }
  if (options_ & showPreview) {
    preview_ = new ColourDisplayComp(*this);
    addAndMakeVisible(preview_);
  }
  update();
}

JColourSelector::~JColourSelector() {
  dispatchPendingMessages();
  // The array owns the swatches, and deleting them also takes them out of the child list, so
  // deleteAllChildren() does not delete them a second time.
  swatchComponents_.clear();
  deleteAllChildren();
}

juce::Colour JColourSelector::takenColour(juce::Colour c) const {
  return (options_ & showAlphaChannel) ? c : c.withAlpha((juce::uint8)255);
}

// An equal colour returns early, which ends the loop with the sliders: update() sets them, and
// their later callback arrives here with the same colour. The hue, saturation and brightness then
// stay as they were, even where the colour alone could not give them back.
void JColourSelector::setCurrentColour(juce::Colour c, bool suppressChange) {
  const juce::Colour taken = takenColour(c);
  if (taken == colour_) return;
  colour_ = taken;
  colour_.getHSB(h_, s_, v_);
  suppressChange_ = suppressChange;
  update();
}

// Keeps the given values instead of deriving them again from the colour. At brightness 0 the
// colour is black whatever the hue, and getHSB() would return hue 0, sending the strip's arrows to
// the top.
void JColourSelector::setHueSaturationBrightness(float h, float s, float v) {
  h_ = h;
  s_ = s;
  v_ = v;
  setColourFromHsv();
  update();
}

void JColourSelector::setColourFromHsv() { colour_ = juce::Colour(h_, s_, v_, colour_.getFloatAlpha()); }

void JColourSelector::update() {
  if (options_ & showSliders) {
    const juce::uint8 parts[4] = {colour_.getRed(), colour_.getGreen(), colour_.getBlue(), colour_.getAlpha()};
    // Asynchronous, so all four sliders hold their new values before sliderValueChanged() reads
    // them. Going from white to 10, 20, 30, a synchronous call after the first slider would take
    // 10, 255, 255 as the colour.
    for (int i = 0; i < 4; ++i) sliders_[i]->setValue(parts[i], juce::sendNotificationAsync);
  }
  if (options_ & showColourSpace) {
    colourSpace_->updateIfNeeded();
    hueSelector_->updateIfNeeded();
  }
  if (options_ & showPreview) repaint(0, edgeGap_, getWidth(), topSpace_ - edgeGap_);
  if (!suppressChange_) sendChangeMessage();
  // Cleared after each update, so a suppressed change silences one update and no later one.
  suppressChange_ = false;
}

// ---- layout ----

void JColourSelector::resized() {
  const int W = getWidth(), H = getHeight(), E = edgeGap_;
  const int N = getNumSwatches();
  const int n = (options_ & showAlphaChannel) ? 4 : 3;
  // Rounds up to whole rows of eight, 22 pixels each: 56 swatches give 63 / 8 = 7 rows, and with
  // an edge gap of 4 the band is 7 * 22 + 8 = 162.
  const int swatchBand = N == 0 ? 0 : (N + 7) / 8 * 22 + 2 * E;
  const int sliderBand = (options_ & showSliders) ? std::min(proportionOfHeight(0.3f), 22 * n + E) : 0;
  const int buttonBand = (options_ & showButtonRow) ? E + 20 : 0;
  topSpace_ = (options_ & showPreview) ? std::min(proportionOfHeight(0.2f), 2 * E + 30) : E;

  int y = topSpace_;
  if (options_ & showColourSpace) {
    const int hueWidth = std::min(proportionOfWidth(0.15f), 50);
    colourSpace_->setBounds(E, topSpace_, W - hueWidth - E - 4, H - topSpace_ - sliderBand - buttonBand - E - swatchBand);
    const int hx = colourSpace_->getRight() + 4;
    hueSelector_->setBounds(hx, topSpace_, W - E - hx, colourSpace_->getHeight());
    // The field takes the height the other bands leave, and y becomes its lower edge. At 300 by
    // 420 with all parts shown, a gap of 4 and 56 swatches, it is 420 - 38 - 92 - 24 - 4 - 162 =
    // 100 high, so y is 138.
    y = H - sliderBand - buttonBand - E - swatchBand;
  }
  if (options_ & showSliders) {
    const int step = std::max(4, sliderBand / n);
    for (int i = 0; i < n; ++i) {
      sliders_[i]->setBounds(proportionOfWidth(0.2f), y, proportionOfWidth(0.72f), step - 2);
      y += step;
    }
  }
  if (options_ & showButtonRow) {
    y += E;
    const int xs[6] = {2 * E, 2 * E + 50, 2 * E + 90, W - 2 * E - 150, W - 2 * E - 100, W - 2 * E - 50};
    const int widths[6] = {47, 37, 37, 47, 47, 47};
    for (int i = 0; i < 6; ++i) buttons_[i]->setBounds(xs[i], y, widths[i], 20);
    y += E + 20;
  }
  if (options_ & showPreview) preview_->setBounds(2 * E, 2 * E, W - 4 * E, topSpace_ - 4 * E);
  if (N > 0) layoutSwatches(y + E, N);
}

int JColourSelector::layoutSwatches(int y, int numSwatches) {
  const int cellWidth = (getWidth() - 16) / 8;
  // Components are rebuilt only when the count changes; an ordinary resize just moves them.
  if (swatchComponents_.size() != numSwatches) {
    swatchComponents_.clear();
    for (int i = 0; i < numSwatches; ++i) addAndMakeVisible(swatchComponents_.add(new SwatchComponent(*this, i)));
  }
  int x = 8;
  for (int i = 0; i < numSwatches; ++i) {
    swatchComponents_[i]->setBounds(x + 2, y + 2, cellWidth - 4, 18);
    x += cellWidth;
    if ((i + 1) % 8 == 0) {
      x = 8;
      y += 22;
    }
  }
  return y;
}

// ---- painting ----

void JColourSelector::paint(juce::Graphics &g) {
  g.fillAll(zel::uikit::truncatedThemeColour("toolbar_background_active"));
  if (options_ & showSliders) {
    g.setColour(zel::uikit::themeColour("zelwindow_posttext"));
    g.setFont(zel::uikit::interfaceFont(11.0f));
    for (int i = 3; i >= 0; --i) {
      const JColourComponentSlider *sl = sliders_[i];
      if (!sl->isVisible()) continue;
      g.drawText(sl->getName() + ":", 0, sl->getY(), sl->getX() - 8, sl->getHeight(),
                 juce::Justification::centredRight, false);
    }
  }
  if (!embedded_) {
    g.setColour(juce::Colours::black);
    g.drawRect(getLocalBounds(), 1);
  }
}

// ---- user actions ----

void JColourSelector::sliderValueChanged(juce::Slider *) {
  if (!(options_ & showSliders)) return;
  auto part = [this](int i) { return (juce::uint8)(int)sliders_[i]->getValue(); };
  setCurrentColour(juce::Colour(part(0), part(1), part(2), part(3)));
}

void JColourSelector::swatchPressed(SwatchComponent &swatch) {
  if (storeMode_) {
    // Store mode lasts for one press. The synchronous toggle below runs buttonClicked(), which
    // sets the flag to false again and repaints.
    storeMode_ = false;
    if (buttons_[store - 1]) buttons_[store - 1]->setToggleState(false, juce::sendNotificationSync);
    setSwatchColour(swatch.getIndex(), takenColour(colour_));
    swatch.repaint();
    return;
  }
  setCurrentColour(getSwatchColour(swatch.getIndex()));
}

void JColourSelector::buttonClicked(juce::Button *b) {
  auto *button = dynamic_cast<ColourTextButton *>(b);
  if (!button) return;
  const int id = button->getId();
  const bool on = button->getToggleState();
  if (id >= range255 && id <= hex) {
    if (!on) {
      // One mode is always chosen: a click on the active one keeps it.
      button->setToggleState(true, juce::dontSendNotification);
      return;
    }
    // Silent on purpose: with a notification, each button turned off would reach buttonClicked()
    // with its state off and switch itself back on.
    for (int other = range255; other <= hex; ++other)
      if (other != id) buttons_[other - 1]->setToggleState(false, juce::dontSendNotification);
    // Other open selectors keep their own mode; the shared value only sets where the next new one
    // starts.
    displayMode_ = g_displayMode = id;
    if (options_ & showSliders)
      for (auto *sl : sliders_) sl->updateText();
  } else if (id == store) {
    storeMode_ = on;
    if (!on) repaint();
  } else if (id == load) {
    loadSwatches();
  } else if (id == save) {
    saveSwatches();
  }
}

// Drags are measured from this position: pressed at 100, 50 and moved by 30, -10, the selector
// goes to 130, 40 however many drag events arrive.
void JColourSelector::mouseDown(const juce::MouseEvent &) { dragOrigin_ = getPosition(); }

void JColourSelector::mouseDrag(const juce::MouseEvent &e) {
  if (embedded_) return;
  // Screen positions: the component moves under the mouse while it drags.
  setTopLeftPosition(dragOrigin_ + (e.getScreenPosition() - e.getMouseDownScreenPosition()));
}
