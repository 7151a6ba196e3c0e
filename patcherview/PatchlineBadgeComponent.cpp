// The cord's badges: the watchpoint or disabled badge and the channel-count
// badge, both at the middle of the cord's longest segment.
#include <cmath>
#include <limits>

#include "zel/host/jgraphics.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "patcherview/patcherview_links_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/theme.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/host/wiretap.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace nb = zel::patcherview::neighbours;

// Shared by the whole class and filled from the theme each time a badge is built. lookFor() reads
// them, so existing badges also take up the colours loaded by the newest one.
juce::Colour PatchlineBadgeComponent::monitorColour, PatchlineBadgeComponent::breakColour,
    PatchlineBadgeComponent::postColour, PatchlineBadgeComponent::disabledColour;

namespace {

// Dark grey of the text on a badge without flags.
const juce::Colour kPlainText(0xff555555);

// The distance along the flattened path of the path point nearest to p.
float distanceAlong(const juce::Path &path, juce::Point<float> p) {
  // Curves are walked as short straight lines. For a path (0,0), (10,0), (10,10) and the point
  // (12,5), the second line is nearest, at (10,5), so the result is 10 + 5 = 15. On equal
  // distances the earlier line wins, and an empty path gives 0.
  juce::PathFlatteningIterator it(path);
  float along = 0, best = std::numeric_limits<float>::max(), bestAlong = 0;
  while (it.next()) {
    const juce::Line<float> seg(it.x1, it.y1, it.x2, it.y2);
    juce::Point<float> nearest;
    const float d = seg.getDistanceFromPoint(p, nearest);
    if (d < best) {
      best = d;
      bestAlong = along + seg.getStart().getDistanceFrom(nearest);
    }
    along += seg.getLength();
  }
  return bestAlong;
}

}  // namespace

// Works from its arguments and the shared colours alone, so a look can be computed without a cord;
// currentLook() gathers the arguments from the live one.
PatchlineBadgeComponent::Look PatchlineBadgeComponent::lookFor(bool disabled, bool hiddenAndLocked, bool tracing,
                                                               bool locked, bool watched, long number, long flags) {
  Look look;
  // A locked patcher shows badges only while tracing, except that of a disabled cord, which stays.
  // A hidden cord in a locked patcher shows none, even when disabled or traced.
  if (hiddenAndLocked || (!tracing && locked && !disabled)) {
    look.visible = false;
    return look;
  }
  if (disabled) {
    look.text = "x";
    // A disabled cord ignores its watchpoint's flags, so that the choices below depend on disabled
    // alone.
    flags = 0;
  } else if (watched) {
    // A number of -1 means there is none to show: the badge keeps its flag colours but has no
    // text.
    if (number != -1) look.text = juce::String((juce::int64)number);
  } else {
    flags = 0;
  }
  look.alpha = tracing ? 1.f : 0.4f;
  // An empty or one-character text gets the larger font; "12" already gets the smaller one.
  look.fontHeight = look.text.length() < 2 ? 14.f : 12.f;
  // The test is for exactly these two flags. With FLAG_POST set as well it fails, and the next
  // branch gives a plain disc in breakColour.
  if (!disabled && flags == (FLAG_MONITOR | FLAG_BREAK)) {
    look.outer = monitorColour;
    look.inner = breakColour;
    look.hasInner = true;
  } else if (disabled || (flags & FLAG_BREAK)) {
    look.outer = breakColour;
  } else if ((flags & FLAG_MONITOR) && (flags & FLAG_POST)) {
    look.outer = postColour;
  } else if (flags & FLAG_MONITOR) {
    look.outer = monitorColour;
  } else {
    // Reached by badges that are not disabled and have neither the monitor nor the break flag;
    // disabled cords have taken breakColour above. FLAG_POST by itself also ends here.
    look.outer = disabledColour;
  }
  look.textColour = disabled || flags != 0 ? juce::Colours::white : kPlainText;
  return look;
}

PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent *cord)
    : ZoomableComponent(cord->getZoomController()), cord_(cord) {
  monitorColour = zel::uikit::themeColour("patchline_badge_monitor", juce::Colour(0xff80a680));
  breakColour = zel::uikit::themeColour("patchline_badge_break", juce::Colour(0xff99737f));
  postColour = zel::uikit::themeColour("patchline_badge_post", juce::Colour(0xff4cbfb2));
  disabledColour = zel::uikit::themeColour("patchline_badge_disabled", juce::Colour(0xff4ca6b2));
  shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
  // The component keeps only a pointer to the effect, so the destructor takes it off again before
  // shadow_ goes.
  setComponentEffect(&shadow_);
  // Clicks fall through to whatever lies beneath the badge.
  setInterceptsMouseClicks(false, false);
  // A change of the cord moves the badge through changeListenerCallback(). The destructor must
  // undo this, or the cord would call a deleted badge.
  cord_->addChangeListener(this);
}

PatchlineBadgeComponent::~PatchlineBadgeComponent() {
  cord_->removeChangeListener(this);
  setComponentEffect(nullptr);
}

void PatchlineBadgeComponent::changeListenerCallback(juce::ChangeBroadcaster *) { updateComponentBounds(); }

// Centres the disc on the middle of the longest segment: for (0,0) to (100,40) that is (50,20),
// and the corner lies half of size_ up and left of it. The bounds reach two units past the disc to
// the right and below. The call also refreshes pathPosition_, which therefore is as current as the
// last bounds query.
void PatchlineBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  double x1, y1, x2, y2;
  cord_->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  x = cx - size_ / 2;
  y = cy - size_ / 2;
  width = height = size_ + 2;
  if (t_jpath *p = jpatchline_getpath(cord_->getObject()))
    pathPosition_ = distanceAlong(jgraphics_juce_path_from_path(p), {(float)cx, (float)cy});
}

PatchlineBadgeComponent::Look PatchlineBadgeComponent::currentLook() {
  t_object *cord = cord_->getObject();
  const bool locked = cord_->getCanvas().getLocked();
  const bool disabled = object_attr_getchar(cord, ps_disabled) != 0;
  t_object *tap = jpatchline_get_wiretap(cord);
  // Without a watchpoint the number is -1, the value lookFor() takes as no number.
  const long number = tap ? ::wiretap_get_id(tap) : -1;
  const long flags = tap ? ::wiretap_get_flags(tap) : 0;
  return lookFor(disabled, locked && jpatchline_get_hidden(cord), zel::msgdebug::tracing(), locked, tap != nullptr,
                 number, flags);
}

void PatchlineBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  // The look is worked out on each paint and not stored, so a change of lock, tracing or flags
  // needs only a repaint to show.
  const Look look = currentLook();
  if (!look.visible) return;
  const juce::Rectangle<float> circle(0, 0, size_, size_);
  g.setColour(look.outer.withMultipliedAlpha(look.alpha));
  g.fillPath([&] {
    juce::Path p;
    p.addEllipse(circle);
    return p;
  }(), t);
  if (look.hasInner) {
    juce::Path p;
    // The inner disc has 60% of the width and the same centre: for a size of 20 it starts at 4 and
    // is 12 wide.
    p.addEllipse(0.2f * size_, 0.2f * size_, 0.6f * size_, 0.6f * size_);
    g.setColour(look.inner.withMultipliedAlpha(look.alpha));
    g.fillPath(p, t);
  }
  if (look.text.isEmpty()) return;
  juce::GlyphArrangement glyphs;
  // The text is laid out in unzoomed units and scaled by t when drawn, so it keeps its place in
  // the disc at any zoom.
  glyphs.addFittedText(juce::Font("Arial", 1.f, juce::Font::bold).withPointHeight(look.fontHeight), look.text, 0, 0,
                       size_, size_, juce::Justification::centred, 1);
  g.setColour(look.textColour.withMultipliedAlpha(look.alpha));
  glyphs.draw(g, t);
}

// ---- the channel count

juce::String PatchlineInfoBadgeComponent::getText() const {
  // The text is the first atom of the cord's channels attribute, and stays empty if the query
  // fails or returns no atoms. The atom array belongs to the caller and is freed on both paths.
  long ac = 0;
  t_atom *av = nullptr;
  juce::String text;
  if (object_attr_getvalueof(cord_->getObject(), ps_channels, &ac, &av) == KERR_NONE && ac > 0)
    text = juce::String((juce::int64)atom_getlong(av));
  sysmem_freeptr(av);
  return text;
}

float PatchlineInfoBadgeComponent::fontHeightFor(const juce::String &text) {
  // Three or more digits get the smallest size: "8" is set at 14, "16" at 12 and "128" at 10
  // points.
  return text.length() <= 1 ? 14.f : text.length() == 2 ? 12.f : 10.f;
}

juce::Colour PatchlineInfoBadgeComponent::getFillColour() const {
  t_jrgba c{0, 0, 0, 1};
  object_attr_getjrgba(cord_->getObject(), ps_paintcolor, &c);
  // Taking the cord's own paint colour ties the badge to its cord; the darker shade sets it off
  // from the line beneath.
  return juce_color_from_jrgba(&c).darker(0.2f);
}

void PatchlineInfoBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  // A hidden cord is not drawn in a locked patcher, so its channel count is left out too.
  if (cord_->getCanvas().getLocked() && jpatchline_get_hidden(cord_->getObject())) return;
  const juce::String text = getText();
  juce::Path square;
  square.addRoundedRectangle(0.f, 0.f, size_, size_, 4.f);
  g.setColour(getFillColour());
  g.fillPath(square, t);
  juce::GlyphArrangement glyphs;
  glyphs.addFittedText(juce::Font("Arial", 1.f, juce::Font::bold).withPointHeight(fontHeightFor(text)), text, 0, 0,
                       size_, size_, juce::Justification::centred, 1);
  g.setColour(juce::Colours::white);
  glyphs.draw(g, t);
}
