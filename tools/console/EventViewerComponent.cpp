/*
 * Shows the model's rows in a list box and paints them. The component is the list box's own model:
 * the list asks it for row and line counts, and it forwards those questions, and the mouse,
 * selection and drop events, to the event-viewer model. Line counts depend on the width, so the
 * model must learn a new width before the list lays itself out again. Painting must use the same
 * margins and column widths as the model's line counting, or text would wrap differently from the
 * height reserved for it.
 */
#include "tools/console/EventViewerComponent.h"

#include <cmath>

namespace zel::console {

namespace {
const juce::Colour kBadgeColour(95, 173, 210);
}  // namespace

// The model is used through a plain pointer and never deleted here, so it must not be null and
// must outlive the component.
EventViewerComponent::EventViewerComponent(EventViewerModel *m) : listBox("eventviewer", this), model(m) {
  // A provisional width, so that updateData can count lines; resized replaces it with the real
  // one.
  model->setDestinationWidth(500);
  listBox.setLineHeight(stripeHeight());
  listBox.setMultipleSelectionEnabled(true);
  juce::Colour background;
  model->getBackgroundColor(background);
  listBox.setColour(juce::IrregularListBox::backgroundColourId, background);
  addAndMakeVisible(listBox);
  model->updateData();
  refresh();
  startTimer(kAgePeriodMs);
}

EventViewerComponent::~EventViewerComponent() { stopTimer(); }

// Height of a one-line row, cut to whole pixels: a font height of 13.5 gives 20. The list's line
// height and the empty stripes both use it, and paintListBoxItem computes the same value as R.
int EventViewerComponent::stripeHeight() const { return (int)(model->getFont().getHeight() * 1.5f); }

void EventViewerComponent::refresh() {
  // Row numbers may mean other rows after an update, so the old hover is dropped until the mouse
  // moves again.
  hoveredRow_ = -1;
  // Comes before updateContent, since the list then asks for line counts. The last row is
  // repainted as well because it can change without the number of rows changing.
  model->recalculateLastRow();
  listBox.updateContent();
  const int n = getNumRows();
  if (n > 0) listBox.repaintRow(n - 1);
}

void EventViewerComponent::resized() {
  listBox.setBounds(getLocalBounds());
  // The rows' heights follow the width, so the list is laid out again once
  // the model knows it.
  model->setDestinationWidth(listBox.getVisibleRowWidth());
  listBox.updateContent();
}

int EventViewerComponent::getNumRows() {
  int n = 0;
  model->getNumRows(n);
  return n;
}

int EventViewerComponent::getLinesForRow(int row) { return model->getLinesForRow(row); }

void EventViewerComponent::drawTitleColumn(int row, juce::Graphics &g, const juce::String &text, int baseline,
                                           const juce::Font &bold, juce::Colour, float &x) {
  if (text.isEmpty()) return;
  const juce::String shown = text + eventviewer_separator();
  const float width = bold.getStringWidthFloat(shown);
  // Tests just the column's right edge. With the device at 10..60 and the name at 60..120, a mouse
  // at 80 lights up the name alone, while one at 30 lights up both.
  const bool hovered = row == hoveredRow_ && mouseX_ >= 0 && x + width > (float)mouseX_;
  juce::Colour colour;
  model->getObjectTextColor(row, hovered, colour);
  g.setColour(colour);
  g.setFont(bold);
  g.drawSingleLineText(shown, (int)std::lround(x), baseline);
  x += width;
}

void EventViewerComponent::paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) {
  const juce::Font font = model->getFont();
  const juce::Font bold = font.withStyle(juce::Font::bold);
  const float L = font.getHeight();
  const int R = (int)(L * 1.5f);
  const int baseline = (int)std::lround(font.getAscent() + (R - L) / 2.0f);
  float x = 10;

  juce::Colour background;
  if (selected)
    model->getSelectedBackgroundRowColor(row, background);
  else
    model->getBackgroundRowColor(row, background);
  g.setColour(background);
  g.fillRect(0, 0, w, h);

  juce::String device, name, text;
  model->getDataForRow(row, device, name, text);
  t_atom_long badge = 0;
  model->getBadgeForRow(row, badge);

  if (badge != 0) {
    const juce::String number(badge);
    const float n = font.getStringWidthFloat(number);
    // At least as wide as the badge is high, so a short number sits in a circle and a longer one
    // in an ellipse.
    const float badgeWidth = std::max(n + 4, 0.7f * R);
    g.setColour(kBadgeColour);
    g.fillEllipse(8, 0.15f * R, badgeWidth, 0.7f * R);
    g.setColour(juce::Colours::white);
    g.setFont(bold);
    g.drawSingleLineText(number, 8 + (int)std::lround((badgeWidth - n) / 2), baseline);
    // The badge starts at 8 and leaves a gap of 7. Seen from the usual start of 10 it takes
    // badgeWidth + 5, the amount the model adds to the title width.
    x = badgeWidth + 15;
  }

  if (model->getShowTimes()) {
    const float T = model->getTimeStampWidth();
    const juce::Rectangle<float> box(x - 4, 0.05f * R, T + 10, 0.9f * R);
    g.setColour(background.withBrightness(background.getBrightness() * 0.9f));
    g.fillRoundedRectangle(box, 9);
    juce::Colour colour;
    model->getObjectTextColor(row, row == hoveredRow_, colour);
    g.setColour(colour);
    g.setFont(font);
    g.drawSingleLineText(model->getTimeStampForRow(row), (int)std::lround(box.getCentreX()), baseline,
                         juce::Justification::horizontallyCentred);
    // The box ends at x + T + 6, which leaves 6 pixels before the next column. The 12 is also what
    // calculateRowLines reserves.
    x += T + 12;
  }

  drawTitleColumn(row, g, device, baseline, bold, {}, x);
  drawTitleColumn(row, g, name, baseline, bold, {}, x);

  juce::Colour textColour;
  model->getTextRowColor(row, textColour);
  g.setColour(textColour);
  juce::GlyphArrangement glyphs;
  // Spreads the lines over the row's height less 0.2 * R. With L 16 and R 24, one line (h 24) gets
  // 3.2, and three lines (h 72) get 6.4, a step of 22.4 per line.
  const float leading = h > 0 ? R * (h - 0.2f * R) / h - L : 0.0f;
  glyphs.addJustifiedText(font, text, x, (float)baseline, std::max(1.0f, w - (x + 5)), juce::Justification::left,
                          leading);
  glyphs.draw(g);
}

void EventViewerComponent::paintBackground(juce::Graphics &g, int, int, int width, int height) {
  const int S = stripeHeight();
  // A height of zero would keep y from advancing and the loop below from ending.
  if (S <= 0) return;
  const int n = getNumRows();
  long long lines = 0;
  for (int i = 0; i < n; ++i) lines += model->getLinesForRow(i);
  const juce::Viewport *vp = listBox.getViewport();
  // The stripes start below the last row, in the list's coordinates.
  int y = (int)(lines * S) - (vp ? vp->getViewPositionY() : 0);
  for (int next = n; y < height; y += S, ++next) {
    // Stripes above the visible area are skipped but still counted in next, so the alternating
    // colours stay put while scrolling.
    if (y + S <= 0) continue;
    juce::Colour c;
    model->getBackgroundRowColor(next, c);
    g.setColour(c);
    g.fillRect(0, y, width, S);
  }
}

void EventViewerComponent::listBoxItemClicked(int row, const juce::MouseEvent &e) { model->rowClicked(row, e); }

void EventViewerComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent &) {
  model->rowDoubleClicked(row);
}

void EventViewerComponent::listBoxItemMouseMoved(int row, const juce::MouseEvent &e) {
  const auto p = e.getPosition();
  // The position matters as well as the row, because the highlight depends on which title column
  // the mouse is in.
  if (row == hoveredRow_ && p.x == mouseX_ && p.y == mouseY_) return;
  const int previous = hoveredRow_;
  hoveredRow_ = row;
  mouseX_ = p.x;
  mouseY_ = p.y;
  // When the mouse stays in one row, this call repaints it and the next is skipped; on a change of
  // row both the old and the new one are redrawn.
  if (previous >= 0) listBox.repaintRow(previous);
  if (row != previous && row >= 0) listBox.repaintRow(row);
  model->mouseIsOverRow(row);
}

void EventViewerComponent::selectedRowsChanged(int) { model->selectionChanged(); }

void EventViewerComponent::filesDropped(const juce::StringArray &files, int, int) { model->openFiles(files); }

void EventViewerComponent::timerCallback() {
  // Ages change with time alone, so the visible texts are redrawn on each tick, but only while
  // they are shown.
  if (model->getShowTimes()) repaint();
}

}  // namespace zel::console
