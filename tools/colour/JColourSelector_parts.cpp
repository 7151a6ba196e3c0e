// The parts of the colour selector: the saturation-and-brightness field and
// its ring, the hue strip and its arrows, the component sliders with their
// three text forms, the text buttons, the preview and the swatches.

#include <algorithm>
#include <cmath>

#include "tools/colour/JColourSelector.h"
#include "uikit/lookandfeels.h"
#include "uikit/theme.h"
#include "zel/jdrag.h"

namespace {

// Draws the selector's children and turns mouse and text input into colours. The field and the
// strip hold references to the selector's hue, saturation and brightness; a drag maps the pixel to
// a value and hands all three to the selector, whose update then calls back to move the markers.
// Sliders ask the selector for its display mode whenever they convert text. The preview and the
// swatches keep no colour of their own and fetch it at each paint.
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

const juce::Colour kCheckGrey(0xffdddddd);

}  // namespace

// ---- the saturation-and-brightness field ----

class JColourSpaceView::Marker : public juce::Component {
 public:
  Marker() { setInterceptsMouseClicks(false, false); }
  void paint(juce::Graphics &g) override {
    // A dark ring with a light one inside it, so the marker stands out on light and dark colours
    // alike.
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(1.0f, 1.0f, (float)getWidth() - 2.0f, (float)getHeight() - 2.0f, 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(2.0f, 2.0f, (float)getWidth() - 4.0f, (float)getHeight() - 4.0f, 1.0f);
  }
};

JColourSpaceView::JColourSpaceView(JColourSelector &owner, float &h, float &s, float &v, int edge)
    : owner_(owner), h_(h), s_(s), v_(v), marker_(std::make_unique<Marker>()), edge_(edge) {
  addAndMakeVisible(*marker_);
  setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

JColourSpaceView::~JColourSpaceView() = default;

void JColourSpaceView::paint(juce::Graphics &g) {
  const int w = getWidth() - 2 * edge_, h = getHeight() - 2 * edge_;
  if (w <= 0 || h <= 0) return;
  const auto clip = g.getClipBounds().getIntersection({edge_, edge_, w, h});
  if (clip.isEmpty()) return;
  // 2-by-2 cells from even coordinates, built as one image and drawn at once.
  const int x0 = clip.getX() & ~1, y0 = clip.getY() & ~1;
  // The image runs from the even start to the clip's end: a clip from 7 to 20 gives x0 = 6 and a
  // width of 14. Even starts keep the cells of a partial repaint in line with those already on
  // screen.
  const int iw = clip.getRight() - x0, ih = clip.getBottom() - y0;
  juce::Image cells(juce::Image::ARGB, iw, ih, false);
  {
    juce::Image::BitmapData pixels(cells, juce::Image::BitmapData::writeOnly);
    for (int y = y0; y < clip.getBottom(); y += 2) {
      // The even start can lie one pixel above the field: with an edge of 7 and y = 6 this is
      // slightly more than 1, and the clamp brings it back to 1.
      const float bright = clamp01(1.0f - (float)(y - edge_) / (float)h);
      for (int x = x0; x < clip.getRight(); x += 2) {
        const float sat = clamp01((float)(x - edge_) / (float)w);
        const juce::Colour c(h_, sat, bright, 1.0f);
        // Cells at the right and bottom are cut to the image. It was created uncleared, so the
        // cells together have to write every pixel.
        for (int dy = 0; dy < 2 && y + dy - y0 < ih; ++dy)
          for (int dx = 0; dx < 2 && x + dx - x0 < iw; ++dx) pixels.setPixelColour(x + dx - x0, y + dy - y0, c);
      }
    }
  }
  g.saveState();
  // Cuts off the column or row that rounding down added outside the clip.
  g.reduceClipRegion(clip);
  g.drawImageAt(cells, x0, y0);
  g.restoreState();
}

// The picture depends on the hue alone, so a change of saturation or brightness only has to move
// the marker.
void JColourSpaceView::updateIfNeeded() {
  if (lastHue_ != h_) {
    lastHue_ = h_;
    repaint();
  }
  resized();
}

// The marker's side is twice the edge, so its centre lies on the point that mouseDrag() maps back
// to the same values. With width 210, edge 5 and saturation 0.5, x is 200 * 0.5 = 100 and the
// centre 105; a press there gives (105 - 5) / 200 = 0.5.
void JColourSpaceView::resized() {
  const int side = 2 * edge_;
  const int x = juce::roundToInt((float)(getWidth() - side) * s_);
  const int y = juce::roundToInt((1.0f - v_) * (float)(getHeight() - side));
  marker_->setBounds(x, y, side, side);
}

void JColourSpaceView::mouseDown(const juce::MouseEvent &e) { mouseDrag(e); }

// Positions outside the field clamp to its border, so a drag may leave it. Unchanged values return
// early, which saves an update and a change message.
void JColourSpaceView::mouseDrag(const juce::MouseEvent &e) {
  const float sat = clamp01((float)(e.x - edge_) / (float)(getWidth() - 2 * edge_));
  const float bright = clamp01(1.0f - (float)(e.y - edge_) / (float)(getHeight() - 2 * edge_));
  if (sat == s_ && bright == v_) return;
  owner_.setHueSaturationBrightness(h_, sat, bright);
}

// ---- the hue strip ----

class JHueSelectorComp::Marker : public juce::Component {
 public:
  Marker() { setInterceptsMouseClicks(false, false); }
  void paint(juce::Graphics &g) override {
    const float w = (float)getWidth(), h = (float)getHeight();
    juce::Path p;
    // The tips stop at 30 and 70 per cent of the width, so the middle of the strip stays visible
    // between the arrows.
    p.addTriangle(1.0f, 1.0f, w * 0.3f, h * 0.5f, 1.0f, h - 1.0f);
    p.addTriangle(w - 1.0f, 1.0f, w * 0.7f, h * 0.5f, w - 1.0f, h - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(p);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(p, juce::PathStrokeType(1.2f));
  }
};

JHueSelectorComp::JHueSelectorComp(JColourSelector &owner, float &h, float &s, float &v, int edge)
    : owner_(owner), h_(h), s_(s), v_(v), marker_(std::make_unique<Marker>()), edge_(edge) {
  addAndMakeVisible(*marker_);
}

JHueSelectorComp::~JHueSelectorComp() = default;

void JHueSelectorComp::paint(juce::Graphics &g) {
  const int w = getWidth() - 2 * edge_, h = getHeight() - 2 * edge_;
  if (w <= 0 || h <= 0) return;
  const auto clip = g.getClipBounds();
  const int top = std::max(edge_, clip.getY()), bottom = std::min(getHeight() - edge_, clip.getBottom());
  for (int y = bottom - 1; y >= top; --y) {
    g.setColour(juce::Colour((float)(y - edge_) / (float)h, 1.0f, 1.0f, 1.0f));
    g.fillRect(edge_, y, w, 1);
  }
}

void JHueSelectorComp::resized() {
  const int side = 2 * edge_;
  marker_->setBounds(0, juce::roundToInt((float)(getHeight() - side) * h_), getWidth(), side);
}

void JHueSelectorComp::mouseDown(const juce::MouseEvent &e) { mouseDrag(e); }

// The lower end gives hue 1, the same red as 0. The selector keeps the value as given, so the
// arrows stay at the bottom instead of jumping to the top.
void JHueSelectorComp::mouseDrag(const juce::MouseEvent &e) {
  const float hue = clamp01((float)(e.y - edge_) / (float)(getHeight() - 2 * edge_));
  if (hue == h_) return;
  owner_.setHueSaturationBrightness(hue, s_, v_);
}

// ---- the component sliders ----

JColourComponentSlider::JColourComponentSlider(JColourSelector &owner, const juce::String &name)
    : juce::Slider(name), owner_(owner) {
  setRange(0.0, 255.0, 1.0);
}

// The value stays 0 to 255 and only the text changes: 200 reads "200", "0.78" or "C8" in modes 1,
// 2 and 3.
juce::String JColourComponentSlider::getTextFromValue(double value) {
  switch (owner_.getDisplayMode()) {
    case 1:
      return juce::String((int)value);
    case 2:
      return juce::String::formatted("%.2f", value / 255.0);
    case 3:
      return juce::String::toHexString((int)value).toUpperCase();
    default:
      return {};
  }
}

// Reverses getTextFromValue() in the current mode. In mode 2, "0.5" gives 127.5, which the
// slider's step of 1 rounds to 128.
double JColourComponentSlider::getValueFromText(const juce::String &text) {
  auto clampWhole = [](long long v) { return v > 255 ? 255.0 : v < 1 ? 0.0 : (double)v; };
  switch (owner_.getDisplayMode()) {
    case 1:
      return clampWhole(text.trim().getLargeIntValue());
    case 2:
      return std::clamp(text.trim().getDoubleValue(), 0.0, 1.0) * 255.0;
    case 3: {
      // The parser reads at most eight digits; a sign makes the text negative.
      const juce::String t = text.trim();
      // Tested before the filter below, which drops the sign and would read "-10" as hexadecimal
      // 10, that is 16.
      if (t.startsWithChar('-')) return 0.0;
      const juce::String digits = t.retainCharacters("0123456789abcdefABCDEF");
      if (digits.length() > 8) return 255.0;
      // Eight digits can exceed a signed int: FFFFFFFF parses as -1, and without the unsigned step
      // it would clamp to 0 instead of 255.
      return clampWhole((long long)(juce::uint32)digits.getHexValue32());
    }
    default:
      return 0.0;
  }
}

// ---- the text buttons ----

ColourTextButton::ColourTextButtonLookAndFeel::ColourTextButtonLookAndFeel()
    : application_(zel::uikit::newApplicationLookAndFeel()) {
  // The application's button colours, so the row looks like every other one.
  if (application_)
    for (int id : {(int)juce::TextButton::buttonColourId, (int)juce::TextButton::buttonOnColourId,
                   (int)juce::TextButton::textColourOffId, (int)juce::TextButton::textColourOnId,
                   (int)juce::ComboBox::outlineColourId})
      setColour(id, application_->findColour(id));
}

ColourTextButton::ColourTextButtonLookAndFeel::~ColourTextButtonLookAndFeel() = default;

juce::Font ColourTextButton::ColourTextButtonLookAndFeel::getTextButtonFont(juce::TextButton &, int) {
  return zel::uikit::interfaceFont(11.0f, juce::Font::bold);
}

void ColourTextButton::ColourTextButtonLookAndFeel::drawButtonBackground(juce::Graphics &g, juce::Button &b,
                                                                         const juce::Colour &background,
                                                                         bool highlighted, bool down) {
  // The application's buttons look the same on and off: a chosen mode or
  // store mode gets a light fill behind the outline.
  if (b.getToggleState()) {
    const auto area = b.getLocalBounds().toFloat().reduced(1.0f, 3.0f);
    g.setColour(zel::uikit::themeColour("zelwindow_posttext").withAlpha(0.3f));
    g.fillRoundedRectangle(area, area.getHeight() * 0.43f);
  }
  if (application_)
    application_->drawButtonBackground(g, b, background, highlighted, down);
  else
    juce::LookAndFeel_V4::drawButtonBackground(g, b, background, highlighted, down);
}

ColourTextButton::ColourTextButton(int id, const juce::String &text)
    : juce::TextButton(text), id_(id), look_(std::make_unique<ColourTextButtonLookAndFeel>()) {
  // This call takes no ownership: look_ owns the object, and the destructor detaches it before
  // that member is destroyed.
  setLookAndFeel(look_.get());
}

ColourTextButton::~ColourTextButton() { setLookAndFeel(nullptr); }

// ---- the preview ----

void ColourDisplayComp::paint(juce::Graphics &g) {
  const juce::Colour c = owner_.takenColour(owner_.getCurrentColour());
  // Laid over both check colours, an opaque colour hides the pattern and a transparent one lets it
  // show.
  g.fillCheckerBoard(getLocalBounds().toFloat(), 10.0f, 10.0f, kCheckGrey.overlaidWith(c),
                     juce::Colours::white.overlaidWith(c));
}

void ColourDisplayComp::mouseDrag(const juce::MouseEvent &e) {
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  // Mouse drag events can keep coming while a drag runs, and they must not start another.
  if (!container || container->isDragAndDropActive()) return;
  const juce::Colour c = owner_.takenColour(owner_.getCurrentColour());
  juce::Image image(juce::Image::ARGB, 16, 16, true);
  {
    juce::Graphics g(image);
    g.fillAll(c);
    g.setColour(juce::Colours::black);
    g.drawRect(0, 0, 16, 16, 1);
  }
  image.multiplyAllAlphas(0.9f);
  const char *description = jdrag_color_tostring(nullptr, 0, nullptr, 0, c.getRed() / 255.0, c.getGreen() / 255.0,
                                                 c.getBlue() / 255.0, c.getAlpha() / 255.0);
  const juce::Point<int> offset(-e.x, -e.y);
  container->startDragging(juce::String::fromUTF8(description ? description : ""), this,
                           juce::ScaledImage(image, 1.0), true, &offset);
}

// ---- the swatches ----

void SwatchComponent::paint(juce::Graphics &g) {
  const juce::Colour c = owner_.getSwatchColour(index_);
  int inset = 0;
  if (owner_.isInStoreMode() && hover_) {
    // The smaller fill leaves room for the outline that marks where the colour would be stored.
    inset = 2;
    g.setColour(juce::Colours::black);
    g.drawRect(getLocalBounds(), 1);
  }
  g.fillCheckerBoard(getLocalBounds().reduced(inset).toFloat(), 6.0f, 6.0f, kCheckGrey.overlaidWith(c),
                     juce::Colours::white.overlaidWith(c));
  if (hover_) {
    g.setColour(c.contrasting(1.0f));
    g.setFont(juce::Font(10.0f, juce::Font::bold));
    // Numbered from 1: the swatch with index 0 shows 1.
    g.drawSingleLineText(juce::String(index_ + 1), 3, 9);
  }
}

void SwatchComponent::mouseDown(const juce::MouseEvent &) { owner_.swatchPressed(*this); }

void SwatchComponent::mouseEnter(const juce::MouseEvent &) {
  hover_ = true;
  repaint();
}

void SwatchComponent::mouseExit(const juce::MouseEvent &) {
  hover_ = false;
  repaint();
}
