/*
 * Collects styled runs and links into one attributed string, wraps it into a text layout, and maps
 * mouse points back through the layout's glyphs to links. Appending only changes the string, its
 * running length and its last character; relayout must follow before painting, link bounds or hit
 * tests reflect the new text. Links are kept as character ranges in the string, so the length
 * count has to stay in step with every append. A press stores the link under the mouse, and the
 * release compares against it before telling the listeners.
 */
#include "uikit/HypertextComponent.h"

#include <algorithm>
#include <vector>

namespace {

// Opening brackets are not in the set, so "see" followed by "(x)" gets a blank between them, while
// "see" followed by ")" does not.
bool isSeparator(juce::juce_wchar c) { return c != 0 && juce::String(":;\"'.,)!?/><&=").containsChar(c); }

// The layout gives blanks no glyphs, so a run's glyphs stand one for one
// for its other characters; when the counts disagree (a shaper that joins
// letters) the glyphs stand one for one for all its characters, or else the
// run is taken whole.
template <typename F>
void forEachGlyph(const juce::TextLayout &layout, const juce::String &all, F f) {
  // Indexing a UTF-8 string walks it from the front: note the blanks once.
  std::vector<bool> blank;
  blank.reserve((size_t)all.length());
  for (auto p = all.getCharPointer(); !p.isEmpty(); ++p) blank.push_back(juce::CharacterFunctions::isWhitespace(*p));
  for (int l = 0; l < layout.getNumLines(); ++l) {
    const juce::TextLayout::Line &line = layout.getLine(l);
    for (const juce::TextLayout::Run *run : line.runs) {
      const juce::Range<int> range = run->stringRange;
      std::vector<int> visible;
      // The bound by blank's size matters because clear empties the text but keeps the old layout,
      // whose ranges then reach past the string.
      for (int c = std::max(0, range.getStart()); c < range.getEnd() && c < (int)blank.size(); ++c)
        if (!blank[(size_t)c]) visible.push_back(c);
      // For a run "a bc" at 0 to 4, visible is {0, 2, 3}: three glyphs match it, so glyph 1 stands
      // for character 2. Four glyphs would match the range length instead, and two match neither,
      // so each of them reports the whole run.
      const bool byVisible = (int)visible.size() == run->glyphs.size();
      const bool oneForOne = run->glyphs.size() == range.getLength();
      for (int g = 0; g < run->glyphs.size(); ++g) {
        const juce::TextLayout::Glyph &glyph = run->glyphs.getReference(g);
        juce::Range<int> chars = range;
        if (byVisible)
          chars = {visible[(size_t)g], visible[(size_t)g] + 1};
        else if (oneForOne)
          chars = {range.getStart() + g, range.getStart() + g + 1};
        f(l, line, chars, glyph);
      }
    }
  }
}

}  // namespace

HypertextComponent::HypertextComponent(juce::Viewport *v) : juce::Component("hypertext"), viewport(v) {
  text.setWordWrap(juce::AttributedString::byWord);
  text.setLineSpacing(0.0f);
  text.setReadingDirection(juce::AttributedString::natural);
  text.setJustification(justification);
}

HypertextComponent::~HypertextComponent() = default;

// Decides the joint between the text so far and t. After "foo", " , bar" loses its blank and gives
// "foo, bar"; "bar" first gets a blank appended to the text. That blank is counted in length_ but
// is not part of the returned string. An empty t after a word also adds the blank and returns
// empty. Since lastCharacter already moves on to the end of the result, the caller must append
// exactly what is returned.
juce::String HypertextComponent::verifyText(const juce::String &t, const juce::Font &font, juce::Colour colour) {
  const juce::String trimmed = t.trimCharactersAtStart(" ");
  juce::String appended;
  if (lastCharacter == 0 || juce::CharacterFunctions::isWhitespace(lastCharacter)) {
    appended = trimmed;
  } else if (trimmed.isNotEmpty() && isSeparator(trimmed[0])) {
    appended = trimmed;
  } else {
    appended = t;
    if (t.isEmpty() || !(juce::CharacterFunctions::isWhitespace(t[0]) || isSeparator(t[0]))) {
      text.append(" ", font, colour);
      length_ += 1;
      lastCharacter = ' ';
    }
  }
  if (appended.isNotEmpty()) lastCharacter = appended.getLastCharacter();
  return appended;
}

juce::String HypertextComponent::appendText(const juce::String &t, const juce::Font &font, juce::Colour colour) {
  const juce::String appended = verifyText(t, font, colour);
  if (appended.isNotEmpty()) {
    text.append(appended, font, colour);
    length_ += appended.length();
  }
  return appended;
}

juce::String HypertextComponent::appendLink(const juce::String &t, const juce::String &target,
                                            const juce::String &tooltip, const juce::Font &font,
                                            juce::Colour colour) {
  const juce::String appended = appendText(t, font, colour);
  auto link = std::make_unique<Link>();
  link->text = t;
  link->target = target;
  link->tooltip = tooltip;
  // Counting back from the new length leaves out a blank put in before the link. After "see", the
  // link "docs" brings length_ to 8, so start is 4 and end is 7. If nothing was appended, end is
  // start - 1, which the lookups treat as a link without characters; it still takes an index.
  link->start = length_ - appended.length();
  link->end = link->start + appended.length() - 1;
  // Each link is its own heap object, so pointers held in pressedLink or handed out by getLink and
  // linkAt stay valid while the vector grows. They end with clear.
  links.push_back(std::move(link));
  return appended;
}

void HypertextComponent::clear() {
  text.clear();
  links.clear();
  // Points into links, which were just destroyed.
  pressedLink = nullptr;
  lastCharacter = 0;
  length_ = 0;
}

void HypertextComponent::setJustification(juce::Justification j) {
  if (j == justification) return;
  justification = j;
  relayout();
}

void HypertextComponent::setBorder(int x, int y) {
  borderX = x;
  borderY = y;
  relayout();
}

void HypertextComponent::addLinkListener(Listener *l) {
  if (l) linkListeners.add(l);  // the list refuses a second copy
}

void HypertextComponent::removeLinkListener(Listener *l) { linkListeners.remove(l); }

const HypertextComponent::Link *HypertextComponent::getLink(int index) const {
  return index >= 0 && index < (int)links.size() ? links[(size_t)index].get() : nullptr;
}

void HypertextComponent::build(float width) {
  text.setJustification(justification);
  // Borders wider than the view would make the width negative; one pixel is the least passed on.
  layout.createLayout(text, std::max(1.0f, width));
}

// With a viewport, the width comes from the viewport and the height from the text; without one,
// the component keeps its size and only the wrapping changes. The text is first wrapped at full
// width. If it is then too tall, it is wrapped again with the scroll bar's width taken off. For a
// viewport 300 wide and 200 high, a border of 10 and a bar of 8, text taller than 180 at width 280
// is wrapped again at 272, and the view becomes 292 wide.
void HypertextComponent::relayout() {
  // Sizing the view below calls resized, which would lay out once more.
  if (layingOut_) return;
  const juce::ScopedValueSetter<bool> busy(layingOut_, true);
  const int w = viewport ? viewport->getWidth() : getWidth();
  build((float)(w - 2 * borderX));
  if (viewport) {
    const int bar = viewport->getScrollBarThickness();
    if (2.0f * (float)borderY + layout.getHeight() > (float)viewport->getHeight()) {
      build((float)(w - 2 * borderX - bar));
      setSize(w - bar, (int)(2.0f * (float)borderY + layout.getHeight()));
    } else {
      setSize(w, (int)(2.0f * (float)borderY + layout.getHeight()));
    }
  }
  repaint();
}

void HypertextComponent::resized() { relayout(); }

void HypertextComponent::paint(juce::Graphics &g) {
  // The area has exactly the layout's size, so the text starts at the border corner whatever the
  // justification. getLinkBounds and linkAt add the same offset and must change together with
  // this.
  layout.draw(g, juce::Rectangle<float>((float)borderX, (float)borderY, layout.getWidth(), layout.getHeight()));
}

// Joins the boxes of the link's glyphs on the first line it appears on; a link that wraps gets no
// area for its later lines. The result is rounded outwards to whole pixels.
juce::Rectangle<int> HypertextComponent::getLinkBounds(int index) const {
  const Link *link = getLink(index);
  if (!link || link->end < link->start) return {};
  juce::Rectangle<float> area;
  int firstLine = -1;
  forEachGlyph(layout, text.getText(), [&](int l, const juce::TextLayout::Line &line, juce::Range<int> chars,
                           const juce::TextLayout::Glyph &glyph) {
    // The link's end is inclusive and juce::Range's is not, so a link from 4 to 7 is tested as 4
    // to 8.
    if (!chars.intersects({link->start, link->end + 1})) return;
    if (firstLine < 0) firstLine = l;
    if (l != firstLine) return;
    const float x = line.lineOrigin.x + glyph.anchor.x + (float)borderX;
    // The line origin lies on the baseline, hence the ascent taken off to reach the top.
    const float top = line.lineOrigin.y - line.ascent + (float)borderY;
    const juce::Rectangle<float> r(x, top, glyph.width, line.ascent + line.descent);
    area = area.isEmpty() ? r : area.getUnion(r);
  });
  return area.getSmallestIntegerContainer();
}

// Finds the line whose bounds hold the point, then the glyph on it that covers the x position. A
// point on the line that no glyph covers gives null. Where a glyph stands for its whole run, a
// link touching that run is hit, the earliest appended first.
const HypertextComponent::Link *HypertextComponent::linkAt(juce::Point<float> p) const {
  const Link *hit = nullptr;
  int lineOfPoint = -1;
  for (int l = 0; l < layout.getNumLines() && lineOfPoint < 0; ++l)
    if (layout.getLine(l).getLineBounds().translated((float)borderX, (float)borderY).contains(p)) lineOfPoint = l;
  if (lineOfPoint < 0) return nullptr;
  forEachGlyph(layout, text.getText(), [&](int l, const juce::TextLayout::Line &line, juce::Range<int> chars,
                           const juce::TextLayout::Glyph &glyph) {
    if (hit || l != lineOfPoint) return;
    const float x = line.lineOrigin.x + glyph.anchor.x + (float)borderX;
    // The right edge is excluded, so a point on the border of two adjoining glyphs belongs to the
    // second.
    if (p.x < x || p.x >= x + glyph.width) return;
    for (const auto &link : links)
      if (link->end >= link->start && chars.intersects({link->start, link->end + 1})) {
        hit = link.get();
        return;
      }
  });
  return hit;
}

void HypertextComponent::mouseDown(const juce::MouseEvent &e) {
  pressedLink = linkAt(e.position);
  if (pressedLink) setMouseCursor(juce::MouseCursor::PointingHandCursor);
  setTooltip({});
}

void HypertextComponent::mouseUp(const juce::MouseEvent &e) {
  const Link *pressed = pressedLink;
  // Cleared before the listeners run, since a listener may empty or delete this view.
  pressedLink = nullptr;
  if (!pressed || linkAt(e.position) != pressed) return;
  // A copy, because a listener that calls clear destroys the link. All listeners get this same
  // string by reference, so a change made by one is seen by the next. The checker ends the round
  // if a listener deletes the view.
  juce::String target = pressed->target;
  juce::Component::BailOutChecker checker(this);
  linkListeners.callChecked(checker, [this, &target](Listener &l) { l.linkClicked(this, target); });
}

void HypertextComponent::mouseMove(const juce::MouseEvent &e) {
  const Link *link = linkAt(e.position);
  // While a link is held, it stands in when no link lies under the mouse.
  if (!link) link = pressedLink;
  if (link) {
    setTooltip(link->tooltip);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
  } else {
    setMouseCursor(juce::MouseCursor::NormalCursor);
    setTooltip({});
  }
}

