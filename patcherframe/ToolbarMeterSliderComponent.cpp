/*
 * Polls the control object for two peak levels on a timer, draws them as columns, and turns mouse
 * positions into a gain. Meter and knob share one 0..127 scale through the same power law, so a
 * peak and a gain of equal strength sit at the same mark up to 0 dB. start() sets the control
 * object up, takes over its gain and then starts the timer; timerCallback feeds setLevels, and
 * slide sends the knob value back.
 */
#include "patcherframe/ToolbarMeterSliderComponent.h"

#include <cmath>

#include "patcherframe/ToolbarAudioPowerComponent.h"
#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

using zel::uikit::themeColour;

namespace {

// 0.5 / log10(1.27): the knob's 127 is +10 dB.
constexpr double kGainExponent = 4.816783015053441;
// Preset for both channels: by the level law it comes to about 0.8, which truncates to level 0.
constexpr double kSilenceDb = -200.0;

// NaN is caught first because converting it to int is undefined; other values are truncated, not
// rounded.
int clampKnob(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  return v >= 127 ? 127 : (int)v;
}

}  // namespace

// Knob 100 gives gain 1, and 127 gives 1.27 ^ K = 10 ^ 0.5, about 3.16.
double toolbarmeter_gainforknob(int knob) {
  return std::pow(juce::jlimit(0, 127, knob) / 100.0, kGainExponent);
}

int toolbarmeter_knobforgain(double gain) {
  if (!std::isfinite(gain) || gain <= 0) return 0;
  return clampKnob(100.0 * std::pow(gain, 1.0 / kGainExponent));
}

// 0 dB gives 100; +6 dB gives 115 and then 4 more, 119, so overload stands out at once. Minus
// infinity, the dB value of a zero peak, is not finite and gives 0.
int toolbarmeter_levelfordb(double db) {
  if (!std::isfinite(db)) return 0;
  const double v = 100.0 * std::pow(std::pow(10.0, db / 20.0), 1.0 / kGainExponent);
  return juce::jlimit(0, 127, clampKnob(v) + (db > 0 ? 4 : 0));
}

ToolbarMeterSliderComponent::~ToolbarMeterSliderComponent() { stopTimer(); }

bool ToolbarMeterSliderComponent::isLocal() const {
  return toolbaraudio_islocal(getCurrentPatcherView(), state() ? state()->owner : nullptr);
}

void ToolbarMeterSliderComponent::start() {
  if (control_) {
    object_method(control_, ps_setup);
    double gain = 0;
    // gain stays 0 if the message writes nothing, which puts the knob at the bottom.
    object_method(control_, ps_getgain, &gain);
    setValue(toolbarmeter_knobforgain(gain));
  }
  startTimer(timerMs);
}

void ToolbarMeterSliderComponent::enablementChanged() {
  if (isEnabled()) start();
  repaint();
}

void ToolbarMeterSliderComponent::setLevels(int l, int r) {
  l = juce::jlimit(0, 127, l);
  r = juce::jlimit(0, 127, r);
  // The timer calls this about 30 times a second, so unchanged levels must not cause a repaint.
  if (l == left_ && r == right_) return;
  left_ = l;
  right_ = r;
  repaint();
}

void ToolbarMeterSliderComponent::timerCallback() {
  if (!control_) return;
  double dbs[2] = {kSilenceDb, kSilenceDb};
  // A zero answer means no peaks to show, and the last levels stay.
  if (!(t_atom_long)object_method(control_, ps_peaks, dbs)) return;
  setLevels(toolbarmeter_levelfordb(dbs[0]), toolbarmeter_levelfordb(dbs[1]));
}

void ToolbarMeterSliderComponent::slide(const juce::MouseEvent &e) {
  if (e.mods.isRightButtonDown() || (e.mods.getRawFlags() & juce::ModifierKeys::superModifier) != 0 || !isEnabled())
    return;
  int v = 100;
  // A double click or an Alt click jumps to 100, unity gain. Otherwise the height counts: in a
  // control 100 high the travel is 84, so a click at y 50 gives 42 / 84 * 127, truncated to 63.
  if (e.getNumberOfClicks() < 2 && !e.mods.isAltDown()) {
    const int h = getHeight() - 2 * knobInset;
    const int y = juce::jlimit(knobInset, getHeight() - knobInset, e.y) - knobInset;
    v = h > 0 ? (int)((double)(h - y) / h * 127) : 0;
  }
  setValue(v);
  if (control_) object_method(control_, ps_setgain, (void *)(t_atom_long)getValue());
}

void ToolbarMeterSliderComponent::drawMeter(juce::Graphics &g, int level, juce::Rectangle<int> c, juce::Colour low,
                                            juce::Colour middle, juce::Colour high, juce::Colour background) {
  const int h = c.getHeight();
  if (h < 4) return;
  const double t100 = c.getY() + h - h * 100 / 127.0, t88 = c.getY() + h - h * 88 / 127.0;
  // With h = 128, level 100 gives 128 - 100 = 28, so segments from y 28 down are lit; level 0
  // gives 128 and lights none.
  const int litFrom = h - (int)(level * h / 127.0);
  for (int i = 0; i < h / 4; ++i) {
    const int ys = c.getY() + 4 * i;
    int litY = ys, litH = 4;
    // Below the 100 mark the first pixel row of a segment is a gap in the background colour, drawn
    // for unlit segments too; above it segments join into a solid bar.
    if (ys > t100) {
      g.setColour(background);
      g.fillRect(c.getX(), ys, c.getWidth(), 1);
      litY = ys + 1;
      litH = 3;
    }
    if (ys < litFrom) continue;
    g.setColour(ys <= t100 ? high : ys <= t88 ? middle : low);
    g.fillRect(c.getX(), litY, c.getWidth(), litH);
  }
}

void ToolbarMeterSliderComponent::paint(juce::Graphics &g) {
  // Rounded down to a multiple of 4 so that whole segments fill the column.
  const int w = getWidth(), h = getHeight() - getHeight() % 4;
  const bool active = windowLooksActive();
  const juce::Rectangle<int> l((int)(w / 2.0 - 9), 0, columnWidth, h), r((int)(w / 2.0 + 2), 0, columnWidth, h);
  g.setColour(themeColour(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive", juce::Colours::black));
  g.fillRect(l);
  g.fillRect(r);
  juce::Colour base = themeColour(isLocal() ? "local_audiocolor" : "audiocolor", juce::Colours::black);
  juce::Colour high = base.brighter(0.65f);
  if (!isEnabled()) {
    base = base.withSaturation(0).darker(0.4f);
    high = high.withSaturation(0).darker(0.4f);
  }
  const juce::Colour background =
      themeColour(active ? "toolbar_background_active" : "toolbar_background_inactive", juce::Colours::black);
  // low and middle get the same colour here, so only the part above 100 differs.
  drawMeter(g, left_, l, base, base, high, background);
  drawMeter(g, right_, r, base, base, high, background);
  if (!state() || !state()->owner) return;
  juce::Colour on, off;
  getEnabledColors(on, off);
  // The inverse of slide, with the same inset of 8 at both ends: in a control 143 high, 127 lands
  // at y 8 and 0 at y 135.
  const int cy = (int)((getHeight() - 16) / 127.0 * (127 - getValue()) + 8), cx = w / 2;
  g.setColour(juce::Colours::black.withAlpha(0.2f));
  g.fillEllipse((float)(cx - 3), (float)(cy - 3), 10.0f, 10.0f);
  g.setColour(off);
  g.fillEllipse((float)(cx - 5), (float)(cy - 5), 10.0f, 10.0f);
}
