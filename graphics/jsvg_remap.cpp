// Remap objects: a recolouring of one SVG. The remap keeps its own copy of
// the SVG's drawable, so destroying the SVG first leaves it sound; an SVG
// never changes after it is made, so the copy draws the same.

#include "graphics/DrawableRemapper.h"
#include "graphics/jgraphics_internal.h"
#include "graphics/jsvg_internal.h"
#include "zel/sysmem.h"

struct _jsvg_remap {
  juce::Drawable *copy;
  DrawableRemapper *remapper;
};

t_jsvg_remap *jsvg_remap_create(t_jsvg *svg) {
  auto *remap = static_cast<t_jsvg_remap *>(sysmem_newptr(sizeof(t_jsvg_remap)));
  if (!remap) return nullptr;
  remap->copy = svg && svg->drawable ? svg->drawable->createCopy().release() : nullptr;
  remap->remapper = new DrawableRemapper(remap->copy);
  return remap;
}

void jsvg_remap_destroy(t_jsvg_remap *remap) {
  if (!remap) return;
  delete remap->remapper;
  delete remap->copy;
  sysmem_freeptr(remap);
}

void jsvg_remap_addcolor(t_jsvg_remap *remap, const t_jrgba *from, const t_jrgba *to) {
  if (remap && from && to) remap->remapper->setMapColor(juce_color_from_jrgba(from), juce_color_from_jrgba(to));
}

void jsvg_remap_addsinglecolor(t_jsvg_remap *remap, const t_jrgba *color) {
  if (remap && color) remap->remapper->setSingleMapColor(juce_color_from_jrgba(color));
}

void jsvg_remap_perform(t_jsvg_remap *remap, t_jsvg **out) {
  if (remap && out) *out = jsvg_from_drawable(remap->remapper->createRemappedCopy());
}
