// Recolours a drawable by a colour map, so that icons follow the theme.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>

#include "zel/dictionary.h"

/** Replaces the colours of a drawable's solid fills, strokes and gradient
    stops. The map's key is a source colour's 8-bit ARGB, its value a fill
    description dictionary ({"color": r g b a, "type": "color"}) that the
    remapper owns. A single colour, when set, replaces every solid colour
    that is not fully transparent (gradients keep to the map). */
class DrawableRemapper {
 public:
  /** The drawable is not owned and may be null. */
  explicit DrawableRemapper(juce::Drawable *drawable);
  ~DrawableRemapper();

  void setDrawable(juce::Drawable *drawable) { drawable_ = drawable; }
  void setSingleMapColor(juce::Colour colour);
  /** Replaces an earlier entry for the same colour. */
  void setMapColor(juce::Colour from, juce::Colour to);
  /** Maps a colour to a fill description dictionary, which the remapper
      takes (and frees); replaces an earlier entry for the same colour. */
  void setMapFill(juce::Colour from, t_dictionary *fill);
  /** Empties the map; the single colour stays. */
  void clear();

  /** A recoloured copy of the drawable, or null when there is none. */
  std::unique_ptr<juce::Drawable> createRemappedCopy() const;
  /** Recolours a drawable tree in place. */
  void remapInternal(juce::Drawable *drawable) const;
  juce::ColourGradient getRemappedGradient(const juce::ColourGradient &gradient) const;

 private:
  juce::FillType remapFill(const juce::FillType &fill) const;
  t_dictionary *entryFor(juce::Colour colour) const;

  juce::Drawable *drawable_;
  std::map<uint32_t, t_dictionary *> map_;
  bool single_ = false;
  juce::Colour singleColour_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawableRemapper)
};
