// Colour conversions and arithmetic: a t_jrgba becomes an 8-bit JUCE colour
// (each channel clamped, scaled and rounded on its own), JUCE does the
// work, and the result comes back as byte / 255.

#include "graphics/jgraphics_internal.h"
#include "zel/host/graphics_links.h"

namespace {

juce::uint8 toByte(double v) { return (juce::uint8)juce::roundToIntAccurate(std::clamp(v, 0.0, 1.0) * 255.0); }

// Runs one JUCE colour operation between the two conversions, so even an operation that changes
// nothing brings 0.25 back as 64 / 255, about 0.251. A null colour gives transparent black and fn
// is not called.
template <typename Fn>
t_jrgba viaJuce(const t_jrgba *c, Fn fn) {
  if (!c) return {0, 0, 0, 0};
  return jrgba_from_juce_color(fn(juce_color_from_jrgba(c)));
}

}  // namespace

juce::Colour juce_color_from_jrgba(const t_jrgba *c) {
  if (!c) return {};
  return juce::Colour(toByte(c->red), toByte(c->green), toByte(c->blue), toByte(c->alpha));
}

t_jrgba jrgba_from_juce_color(juce::Colour c) {
  return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

// A failed lookup leaves out as it was, so a caller can preset a fallback there.
void jcolor_getjucecolor(t_symbol *name, juce::Colour &out) {
  t_jrgba on;
  if (zel::graphics::links::themecolor(name, &on, nullptr) == KERR_NONE) out = juce_color_from_jrgba(&on);
}

void jcolor_getjucecolors(t_symbol *name, juce::Colour &first, juce::Colour &second) {
  // A colour without an off variant leaves the off record as it is.
  t_jrgba on, off = {-1, -1, -1, -1};
  if (zel::graphics::links::themecolor(name, &on, &off) != KERR_NONE) return;
  first = juce_color_from_jrgba(&on);
  // Red still at -1 means the lookup wrote no off colour, and second then keeps the caller's
  // value.
  if (off.red >= 0) second = juce_color_from_jrgba(&off);
}

t_jrgba jgraphics_jrgba_brighter(const t_jrgba *c, double amount) {
  return viaJuce(c, [&](juce::Colour k) { return k.brighter((float)amount); });
}

t_jrgba jgraphics_jrgba_darker(const t_jrgba *c, double amount) {
  return viaJuce(c, [&](juce::Colour k) { return k.darker((float)amount); });
}

t_jrgba jgraphics_jrgba_contrasting(const t_jrgba *c, double amount) {
  return viaJuce(c, [&](juce::Colour k) { return k.contrasting((float)amount); });
}

t_jrgba jgraphics_jrgba_contrastwith(const t_jrgba *c1, const t_jrgba *c2) {
  if (!c1 || !c2) return {0, 0, 0, 0};
  return jrgba_from_juce_color(juce::Colour::contrasting(juce_color_from_jrgba(c1), juce_color_from_jrgba(c2)));
}

t_jrgba jgraphics_jrgba_overlay(const t_jrgba *base, const t_jrgba *over) {
  if (!base) return {0, 0, 0, 0};
  // With nothing to lay over, the base's own doubles come back, without the rounding to bytes that
  // the JUCE path brings.
  if (!over || over->alpha == 0) return *base;
  return jrgba_from_juce_color(juce_color_from_jrgba(base).overlaidWith(juce_color_from_jrgba(over)));
}

t_jrgba jgraphics_jrgba_interpolate(const t_jrgba *c1, const t_jrgba *c2, double proportion) {
  if (!c1 || !c2) return {0, 0, 0, 0};
  return jrgba_from_juce_color(
      juce_color_from_jrgba(c1).interpolatedWith(juce_color_from_jrgba(c2), (float)proportion));
}

// Any of the three outputs may be null to skip it; a null colour leaves them all unwritten.
void jgraphics_jrgba_gethsb(const t_jrgba *c, double *hue, double *saturation, double *brightness) {
  if (!c) return;
  float h = 0, s = 0, b = 0;
  juce_color_from_jrgba(c).getHSB(h, s, b);
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (brightness) *brightness = b;
}

t_jrgba jgraphics_jrgba_fromhsb(double hue, double saturation, double brightness, double alpha) {
  return jrgba_from_juce_color(juce::Colour::fromHSV((float)hue, (float)saturation, (float)brightness, (float)alpha));
}

// The sign picks the direction and JUCE gets the magnitude: -0.5 darkens by 0.5. Zero goes to
// darker with 0, which only rounds the channels to bytes.
void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount) {
  if (c) *c = amount > 0 ? jgraphics_jrgba_brighter(c, amount) : jgraphics_jrgba_darker(c, -amount);
}

// The text lives in one static buffer, so the next call overwrites it; copy it to keep it. Opaque
// red reads FFFF0000 with alpha, which comes first, and FF0000 without. A null colour gives an
// empty string.
const char *jgraphics_jrgba_tohexstring(const t_jrgba *c, long includealpha) {
  static char buffer[16];
  buffer[0] = 0;
  if (c) std::snprintf(buffer, sizeof buffer, "%s", juce_color_from_jrgba(c).toDisplayString(includealpha != 0).toRawUTF8());
  return buffer;
}

long jgraphics_round(double d) { return juce::roundToIntAccurate(d); }

double jgraphics_getfontscale() { return 1.0; }

void jgraphics_setscrollmultiplier(double) {}
