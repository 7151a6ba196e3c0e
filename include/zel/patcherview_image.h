/* Pictures of a patcher view: its canvas, a rectangle of it or the span of
   some boxes drawn into an image surface at a whole-number scale, and that
   picture written to a PNG file with its resolution. The caller destroys a
   surface answered here (jgraphics_surface_destroy). Main thread only. */
#ifndef ZEL_PATCHERVIEW_IMAGE_H
#define ZEL_PATCHERVIEW_IMAGE_H

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The canvas rectangle (the whole canvas when null or empty) drawn at the
   scale with the selection cleared; selectedonly hides unselected boxes and
   the cords that do not join two selected boxes, nofade draws boxes without
   their fade. Zoom, selection and hidden flags are as before afterwards.
   Null without a canvas, for a scale below 1 or a picture too large. */
ZEL_API t_jsurface *patcherview_dogetimage_ex(t_object *view, const t_rect *rect, long selectedonly, long nofade,
                                              double scale);
/* dpi below 1 takes the preference "export_dpi"; the scale is dpi / 72 in
   whole numbers, at least 1. An empty rectangle takes the span of the
   given boxes (count and boxes both given: selectedonly is then off) or
   of the view's selected boxes, else the whole canvas. */
ZEL_API t_jsurface *patcherview_getexportimagesurface_ex(t_object *view, long dpi, long count, t_atom *boxes,
                                                         long selectedonly, long nofade, t_rect rect);
/* Writes the picture (see above, no boxes given) as a PNG recording dpi.
   Without a file name the save dialog asks for one. An empty patcher
   posts "export image: nothing to do since patcher is empty". */
ZEL_API void patcherview_doexportimage(t_object *view, t_symbol *file, long dpi, t_rect rect);

ZEL_END_DECLS

#endif
