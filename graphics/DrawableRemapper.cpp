/*
 * Recolouring works on a copy: createRemappedCopy clones the drawable, remapInternal walks the
 * clone's children, and each shape's fill and stroke fill pass through remapFill. That function
 * sends gradients to getRemappedGradient and looks solid colours up with entryFor, unless the
 * single colour takes precedence. A colour without an entry stays as it is. The map owns its
 * dictionaries, so setters free the entry they replace and the destructor frees the rest through
 * clear.
 */
#include "graphics/DrawableRemapper.h"

#include "graphics/jgraphics_fill_internal.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

constexpr double kDefaultFillSize = 100;  // the box a map entry's fill is built for

double sizeOf(t_dictionary *d, const char *key) {
  double v = kDefaultFillSize;
  return dictionary_getfloat(d, gensym(key), &v) == 0 ? v : kDefaultFillSize;
}

}  // namespace

DrawableRemapper::DrawableRemapper(juce::Drawable *drawable) : drawable_(drawable) {}

DrawableRemapper::~DrawableRemapper() { clear(); }

void DrawableRemapper::setSingleMapColor(juce::Colour colour) {
  single_ = true;
  singleColour_ = colour;
}

// Indexing the map inserts a null slot for a new key, so a non-null slot is an earlier entry to
// free. Alpha is part of the key: 0xFFFF0000 and 0x80FF0000 are separate entries.
void DrawableRemapper::setMapColor(juce::Colour from, juce::Colour to) {
  t_dictionary *d = dictionary_new();
  if (!d) return;
  const t_jrgba target = jrgba_from_juce_color(to);
  dictionary_appendjrgba(d, ps_color, &target);
  dictionary_appendsym(d, ps_type, ps_color);
  t_dictionary *&slot = map_[from.getARGB()];
  if (slot) object_free(slot);
  slot = d;
}

void DrawableRemapper::setMapFill(juce::Colour from, t_dictionary *fill) {
  if (!fill) return;
  t_dictionary *&slot = map_[from.getARGB()];
  // Setting the same dictionary again must not free it, or the slot would keep a dangling pointer.
  if (slot && slot != fill) object_free(slot);
  slot = fill;
}

void DrawableRemapper::clear() {
  for (auto &entry : map_) object_free(entry.second);
  map_.clear();
}

std::unique_ptr<juce::Drawable> DrawableRemapper::createRemappedCopy() const {
  if (!drawable_) return nullptr;
  std::unique_ptr<juce::Drawable> copy = drawable_->createCopy();
  remapInternal(copy.get());
  return copy;
}

void DrawableRemapper::remapInternal(juce::Drawable *drawable) const {
  if (!drawable) return;
  for (juce::Component *child : drawable->getChildren()) {
    if (auto *shape = dynamic_cast<juce::DrawableShape *>(child)) {
      shape->setFill(remapFill(shape->getFill()));
      shape->setStrokeFill(remapFill(shape->getStrokeFill()));
    } else {
      // A child that is not a Drawable casts to null, which the check at the top turns into a
      // no-op.
      remapInternal(dynamic_cast<juce::Drawable *>(child));
    }
  }
}

juce::ColourGradient DrawableRemapper::getRemappedGradient(const juce::ColourGradient &gradient) const {
  juce::ColourGradient result(gradient);
  for (int i = 0; i < result.getNumColours(); ++i) {
    t_dictionary *d = entryFor(result.getColour(i));
    if (!d) continue;
    // The stop's own colour is the default, so an entry without a plain colour leaves the stop
    // unchanged. Each stop is looked up once: with red to blue and blue to green, a red stop ends
    // blue.
    const t_jrgba own = jrgba_from_juce_color(result.getColour(i));
    t_jrgba c = own;
    dictionary_getdefjrgba(d, ps_color, &c, &own);
    result.setColour(i, juce_color_from_jrgba(&c));
  }
  return result;
}

juce::FillType DrawableRemapper::remapFill(const juce::FillType &fill) const {
  juce::FillType result(fill);
  if (fill.isGradient()) {
    *result.gradient = getRemappedGradient(*fill.gradient);
  } else if (fill.isColour()) {
    // A fully transparent colour skips the single colour but can still be changed by a map entry.
    if (single_ && fill.colour.getAlpha() != 0) {
      result.setColour(singleColour_);
    } else if (t_dictionary *d = entryFor(fill.colour)) {
      t_fillspec fill;
      zel::graphics::dictionaryFillspec(d, fill);
      jgraphics_filltype_from_fillspec(&fill, 0, 0, sizeOf(d, "width"), sizeOf(d, "height"), result);
    }
  }
  return result;
}

t_dictionary *DrawableRemapper::entryFor(juce::Colour colour) const {
  const auto it = map_.find(colour.getARGB());
  return it == map_.end() ? nullptr : it->second;
}
