/*
 * Draws the transport from answers the control gives by message during each paint, keeping no
 * state of its own. The layers depend on their order: the full ring, the lit beat over it, spokes
 * in the background colour that cut both into segments, and the mark on top. A click sends the
 * opposite of the state just asked for and repaints.
 */
#include "patcherframe/ToolbarTransportComponent.h"

#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

using zel::uikit::themeColour;

namespace {

t_atom_long ask(t_object *control, const char *message) {
  // Starts at 0, so without a control the transport reads as stopped.
  t_atom_long v = 0;
  if (control) object_method(control, gensym(message), &v);
  return v;
}

}  // namespace

bool ToolbarTransportComponent::isRunning() const { return ask(control_, "getstate") != 0; }

// The floor of 1 also protects paint, which divides the circle by this number.
long ToolbarTransportComponent::getNumerator() const { return (long)juce::jmax<t_atom_long>(1, ask(control_, "getnum")); }

long ToolbarTransportComponent::getBeat() const { return (long)ask(control_, "getbeat"); }

void ToolbarTransportComponent::mouseDown(const juce::MouseEvent &e) {
  const bool other = e.mods.isRightButtonDown() || e.mods.isAltDown() ||
                     (e.mods.getRawFlags() & juce::ModifierKeys::superModifier) != 0;
  if (other || !control_) return;
  object_method(control_, ps_setstate, (void *)(t_atom_long)(isRunning() ? 0 : 1));
  repaint();
}

void ToolbarTransportComponent::paint(juce::Graphics &g) {
  const float cx = getWidth() / 2.0f, cy = getHeight() / 2.0f;
  const bool active = windowLooksActive();
  const bool running = isRunning();
  const long n = getNumerator();
  juce::Colour on, off;
  getEnabledColors(on, off);
  const juce::PathStrokeType stroke(ringStroke);
  juce::Path ring;
  ring.addCentredArc(cx, cy, ringRadius, ringRadius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
  g.setColour(themeColour(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive", juce::Colours::black));
  g.strokePath(ring, stroke);
  if (running) {
    const long k = getBeat();
    // JUCE measures arc angles clockwise from the top. With 4 beats, beat 2 runs from one to two
    // quarter turns, that is from the right to the bottom.
    const float step = juce::MathConstants<float>::twoPi / (float)n;
    juce::Path beat;
    beat.addCentredArc(cx, cy, ringRadius, ringRadius, 0.0f, (float)(k - 1) * step, (float)k * step, true);
    g.setColour(off);
    g.strokePath(beat, stroke);
  }
  g.setColour(themeColour(active ? "toolbar_background_active" : "toolbar_background_inactive", juce::Colours::black));
  for (long i = 0; i < n; ++i) {
    // Sine for x and minus cosine for y follow the same clockwise angles as the arc, so the spokes
    // land on the beat edges. They are longer than the ring's outer radius of 9.5 + 1.75 = 11.25
    // and so cut right through it.
    const float a = juce::MathConstants<float>::twoPi * (float)i / (float)n;
    g.drawLine(cx, cy, cx + spokeLength * std::sin(a), cy - spokeLength * std::cos(a), spokeWidth);
  }
  // The offsets below count from the ring's top left corner, whose centre lies at 9.5; the pause
  // bars span 5.5 to 13.5 both ways, evenly around it.
  const float x0 = cx - ringRadius, y0 = cy - ringRadius;
  g.setColour(off);
  if (running) {
    g.fillRect(x0 + 5.5f, y0 + 5.5f, 2.5f, 8.0f);
    g.fillRect(x0 + 11.0f, y0 + 5.5f, 2.5f, 8.0f);
  } else {
    juce::Path play;
    play.addTriangle(x0 + 7.0f, y0 + 5.5f, x0 + 14.0f, y0 + 9.5f, x0 + 7.0f, y0 + 13.5f);
    g.fillPath(play);
  }
}
