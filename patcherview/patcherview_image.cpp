// Pictures of a view for image export: the canvas drawn at a whole-number
// scale into an image surface, and that surface written as a PNG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/host/jgraphics.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherViewport.h"
#include "patcherview/patcherview_internal.h"
#include "zel/post.h"
#include "zel/filedialog.h"
#include "zel/interface.h"
#include "zel/jgraphics_surface.h"
#include "zel/jpatcher.h"
#include "zel/path.h"
#include "zel/patcherview_image.h"
#include "zel/preferences.h"
#include "zel/sysmem.h"

namespace zel::patcherview {
namespace {

// A picture larger than this (each side, and in all) is refused: at 300
// dots per inch a large canvas would ask for gigabytes.
constexpr double kMaxImageSide = 16384;
// This comes to 67,108,864 pixels. A square at the side limit would hold four times as many, so
// both limits are needed; 16384 by 4096 is just allowed.
constexpr double kMaxImagePixels = 64.0 * 1024 * 1024;

// The first character lands in the highest byte, so 'PNG ' gives 0x504E4720. Going through
// unsigned char keeps a negative character from spilling into the higher bytes.
constexpr t_fourcc fourcc(char a, char b, char c, char d) {
  return ((t_fourcc)(unsigned char)a << 24) | ((t_fourcc)(unsigned char)b << 16) |
         ((t_fourcc)(unsigned char)c << 8) | (t_fourcc)(unsigned char)d;
}

// A resolution below 1 means that none was given: the preference decides, and 72 serves when that
// is below 1 too.
long exportDpi(long dpi) {
  if (dpi >= 1) return dpi;
  const t_atom_long pref = preferences_getlong("export_dpi");
  return pref >= 1 ? (long)pref : 72;
}

// The size in pixels of the picture at the scale, before any drawing.
juce::Rectangle<double> pictureSize(PatcherComponent *c, const t_rect *rect, double scale) {
  // A given rectangle is in canvas units and needs only the scale.
  if (rect && rect->width > 0 && rect->height > 0) return {0, 0, rect->width * scale, rect->height * scale};
  const double zoom = c->getZoomFactor() > 0 ? c->getZoomFactor() : 1.0;
  const auto b = c->getContentComponent()->getLocalBounds();
  // The content's bounds include the present zoom, which is divided out first: 1600 pixels at zoom
  // 2 are 800 units, and 2400 pixels at scale 3.
  return {0, 0, b.getWidth() / zoom * scale, b.getHeight() / zoom * scale};
}

}  // namespace
}  // namespace zel::patcherview

using namespace zel::patcherview;

// Zooms the live canvas to the scale, takes the snapshot and puts the view back. The caller owns
// the surface returned; null means that no picture could be made.
extern "C" t_jsurface *patcherview_dogetimage_ex(t_object *view, const t_rect *rect, long selectedonly, long nofade,
                                                 double scale) {
  t_patcherview *x = asView(view);
  if (!x || !x->canvas) return nullptr;
  // The finite test is needed because a scale that is not a number would pass each of the
  // comparisons, here and in the size limits.
  if (!std::isfinite(scale) || scale <= 0) return nullptr;
  PatcherComponent *c = x->canvas;
  const auto size = pictureSize(c, rect, scale);
  if (size.getWidth() > kMaxImageSide || size.getHeight() > kMaxImageSide ||
      size.getWidth() * size.getHeight() > kMaxImagePixels) {
    object_error(nullptr, "export image: a picture of %.0f x %.0f pixels is too large", size.getWidth(),
                 size.getHeight());
    return nullptr;
  }

  PatcherViewport *vp = c->getViewport();
  const double zoom = c->getZoomFactor();
  // During a smooth scroll the present position is only a point on the way, so the target is
  // remembered and restored instead.
  const bool animating = vp && vp->isSmoothScrolling();
  const juce::Point<int> position = !vp ? juce::Point<int>() : animating ? vp->getSmoothScrollTarget()
                                                                         : vp->getViewPosition();
  juce::Image shot;
  // The zoom and the scroll position come back on every path.
  try {
    c->ZoomTo(scale);
    shot = c->createPatcherSnapshot(rect, selectedonly != 0, nofade != 0);
  } catch (...) {
    shot = {};
  }
  // The zoom comes back before the position, because the position was taken in content pixels at
  // that zoom.
  c->ZoomTo(zoom);
  if (vp) {
    if (animating)
      vp->setSmoothScrollTarget(position);
    else
      vp->setViewPosition(position);
  }
  return shot.isValid() ? jgraphics_image_surface_create_from_juce_image(shot) : nullptr;
}

extern "C" t_jsurface *patcherview_getexportimagesurface_ex(t_object *view, long dpi, long count, t_atom *boxes,
                                                            long selectedonly, long nofade, t_rect rect) {
  t_patcherview *x = asView(view);
  if (!x || !x->canvas) return nullptr;
  dpi = exportDpi(dpi);
  // A usable rectangle is taken as it is. Otherwise the span of the given boxes is used, or that
  // of the selection when no boxes are given.
  if (rect.width <= 0 || rect.height <= 0) {
    rect = t_rect{0, 0, 0, 0};
    t_atom *fetched = nullptr;
    if (count > 0 && boxes) {
      // The caller named the boxes, so the selection no longer limits what is drawn.
      selectedonly = 0;
    } else {
      count = 0;
      x->canvas->getSelectedBoxes(&count, &fetched);
      boxes = fetched;
    }
    // With no boxes at all the rectangle stays empty, and the picture's size is then taken from
    // the whole content.
    if (count > 0 && boxes) jpatcher_boxspan(x->patcher, view, count, boxes, &rect);
    // Only the list fetched here is released; one passed in remains the caller's.
    if (fetched) sysmem_freeptr(fetched);
  }
  // Whole numbers only, as the resolution steps are; never 0.
  const double scale = std::max(1L, dpi / 72);
  // The division drops the remainder: 300 dots per inch give scale 4, 150 give 2, and 50 give 0,
  // which is raised to 1.
  return patcherview_dogetimage_ex(view, &rect, selectedonly, nofade, scale);
}

extern "C" void patcherview_doexportimage(t_object *view, t_symbol *file, long dpi, t_rect rect) {
  t_patcherview *x = asView(view);
  if (!x) return;
  dpi = exportDpi(dpi);
  if (!x->patcher || !jpatcher_get_firstobject(x->patcher)) {
    object_post(nullptr, "export image: nothing to do since patcher is empty");
    return;
  }
  // Drawn before a name is asked for, so a picture that is refused ends the export without a
  // dialog.
  t_jsurface *surface = patcherview_getexportimagesurface_ex(view, dpi, 0, nullptr, 0, 0, rect);
  if (!surface) return;
  interface_dialog_setkey(fourcc('e', 'x', 'p', 'i'));
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  bool chosen = false;
  if (file && file->s_name[0]) {
    // A file name that cannot be resolved ends in an error and does not fall back to the dialog.
    if (path_frompotentialpathname(file->s_name, &path, name) == 0)
      chosen = true;
    else
      object_error(nullptr, "export image: cannot write %s", file->s_name);
  } else {
    t_symbol *title = jpatcher_get_name(x->patcher);
    std::snprintf(name, sizeof name, "%s.png", title && title->s_name[0] ? title->s_name : "Untitled");
    t_symbol *filepath = jpatcher_get_filepath(x->patcher);
    char ignored[MAX_PATH_CHARS] = "";
    // Only the folder of the patcher's file is wanted. Its name goes into a separate buffer, so
    // the suggested one ending in .png stays intact.
    if (filepath && filepath->s_name[0]) path_frompotentialpathname(filepath->s_name, &path, ignored);
    t_fourcc types[1] = {fourcc('P', 'N', 'G', ' ')};
    t_fourcc type = types[0];
    chosen = interface_saveasdialog_extended(name, &path, &type, types, 1) == 0;
  }
  if (chosen && jgraphics_image_surface_writepng(surface, name, path, dpi) != 0)
    object_error(nullptr, "export image: could not write %s", name);
  // Reached with or without a chosen file, so a cancelled dialog or a failed write also releases
  // the surface.
  jgraphics_surface_destroy(surface);
}
