// The exported desktop overlay functions over DesktopUIComponent. A window
// is the component itself; rectangles are checked before they move it.
#include <cmath>

#include "uikit/DesktopUIComponent.h"
#include "zel/jdesktopui.h"

namespace {

// Beyond this a coordinate is no screen's: the window stays as it was.
constexpr double kLargestCoordinate = 1 << 20;

DesktopUIComponent *windowOf(t_jdesktopui *x) { return reinterpret_cast<DesktopUIComponent *>(x); }

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= kLargestCoordinate; }

bool usable(const t_rect *r) {
  return r && usable(r->x) && usable(r->y) && usable(r->width) && usable(r->height) && r->width >= 0 &&
         r->height >= 0;
}

juce::Rectangle<int> pixels(const t_rect &r) {
  return {juce::roundToInt(r.x), juce::roundToInt(r.y), juce::roundToInt(r.width), juce::roundToInt(r.height)};
}

}  // namespace

extern "C" {

t_jdesktopui *jdesktopui_new(t_object *owner, long flags, const t_rect *rect) {
  JUCE_ASSERT_MESSAGE_THREAD
  auto *w = new DesktopUIComponent(owner, flags);
  if (usable(rect)) w->setBounds(pixels(*rect));
  return reinterpret_cast<t_jdesktopui *>(w);
}

void jdesktopui_destroy(t_jdesktopui *x) { delete windowOf(x); }

void jdesktopui_setvisible(t_jdesktopui *x, long visible) {
  if (x) windowOf(x)->setShown(visible != 0);
}

void jdesktopui_setalwaysontop(t_jdesktopui *x, long ontop) {
  if (x) windowOf(x)->setAlwaysOnTop(ontop != 0);
}

void jdesktopui_setrect(t_jdesktopui *x, const t_rect *rect) {
  if (x && usable(rect)) windowOf(x)->setBounds(pixels(*rect));
}

void jdesktopui_getrect(t_jdesktopui *x, t_rect *rect) {
  if (!rect) return;
  const juce::Rectangle<int> b = x ? windowOf(x)->getBounds() : juce::Rectangle<int>();
  *rect = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

void jdesktopui_setposition(t_jdesktopui *x, t_pt position) {
  if (x && usable(position.x) && usable(position.y))
    windowOf(x)->setTopLeftPosition(juce::roundToInt(position.x), juce::roundToInt(position.y));
}

void jdesktopui_setfadetimes(t_jdesktopui *x, long fadein, long fadeout) {
  if (x) windowOf(x)->setFadeTimes((uint32_t)std::max(0L, fadein), (uint32_t)std::max(0L, fadeout));
}

t_jgraphics *jdesktopui_get_jgraphics(t_jdesktopui *x) { return x ? windowOf(x)->getGraphics() : nullptr; }

void jdesktopui_redraw(t_jdesktopui *x) {
  if (x) windowOf(x)->repaint();
}

void jdesktopui_redrawrect(t_jdesktopui *x, const t_rect *rect) {
  if (x && usable(rect)) windowOf(x)->repaint(pixels(*rect));
}

}  // extern "C"

