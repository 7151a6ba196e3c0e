/* The view object of a patcher ("patcherview", "nobox"): the functions that
   box and cord painters and other parts of the program call on a view.
   Main thread only. */
#ifndef ZEL_PATCHERVIEW_H
#define ZEL_PATCHERVIEW_H

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

struct _dictionary;

ZEL_BEGIN_DECLS

/* The drawing context of the paint in progress; null outside a paint and
   for a null view. */
ZEL_API t_jgraphics *patcherview_get_jgraphics(t_object *view);
/* Stores the context (null clears it): 0, or -1 for a null view. */
ZEL_API t_zel_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g);
/* The view whose canvas lies at the screen point, or null. */
ZEL_API t_object *patcherview_findpatcherview(int x, int y);
/* Hides the view (its window gets "invis"). */
ZEL_API void patcherview_invis(t_object *view);
/* Starts the user interface's JUCE side (look and feel, event contexts,
   tooltips) and stops it again; once each. */
ZEL_API void patcherview_initjuce(void);
ZEL_API void patcherview_uninitjuce(void);

/* Behind the application's "setmaxdeferredpaintrects": posts the limit and
   sets the desktop-wide limit of deferred paint rectangles. */
ZEL_API void zel_set_maxdeferredpaintrects(long n);
/* Behind "enablefontfallback": the program-wide font-fallback switch (0 or
   1; on at start). */
ZEL_API void zel_set_enablefontfallback(long flag);
ZEL_API long zel_get_enablefontfallback(void);
/* Behind "buffercordstoimage": whether canvases made from now on draw their
   cords into an image (0 or 1; off at start). */
ZEL_API void zel_set_buffercordstoimage(long flag);
ZEL_API long zel_get_buffercordstoimage(void);

/* ---- accessors: one view attribute each (0 or null for a null view;
   setters answer the kernel's result, -1 for a null view) ---- */
ZEL_API char patcherview_get_presentation(t_object *view);
ZEL_API t_zel_err patcherview_set_presentation(t_object *view, char on);
ZEL_API char patcherview_get_visible(t_object *view);
ZEL_API t_zel_err patcherview_set_visible(t_object *view, char on);
ZEL_API char patcherview_get_locked(t_object *view);
ZEL_API t_zel_err patcherview_set_locked(t_object *view, char on);
ZEL_API double patcherview_get_zoomfactor(t_object *view);
ZEL_API t_zel_err patcherview_set_zoomfactor(t_object *view, double zoom);
ZEL_API t_object *patcherview_get_nextview(t_object *view);
ZEL_API t_object *patcherview_get_patcher(t_object *view);
ZEL_API t_object *patcherview_get_topview(t_object *view);
/* "rect": -1 (output untouched) unless the value is 4 numbers. */
ZEL_API t_zel_err patcherview_get_rect(t_object *view, t_rect *out);
ZEL_API t_zel_err patcherview_set_rect(t_object *view, const t_rect *r);
/* Through the view's "canvastoscreen" and "screentocanvas"; the outputs
   stay as they were for a view without the method. */
ZEL_API void patcherview_canvas_to_screen(t_object *view, double x, double y, long *sx, long *sy);
ZEL_API void patcherview_screen_to_canvas(t_object *view, long x, long y, double *cx, double *cy);

/* ---- selection and box insertion */

/* 1 when the box's view in this view's canvas is selected, else 0 (also
   for a null box and a box the view does not show). */
ZEL_API long patcherview_isboxselected(t_object *view, t_object *box);
/* Boxes and cords are atoms naming them (object, scripting name or id);
   one that names nothing is skipped. In presentation boxes not shown in
   presentation are left out; cords have no such filter. */
ZEL_API void patcherview_addboxestoselection(t_object *view, long count, t_atom *boxes);
ZEL_API void patcherview_addlinestoselection(t_object *view, long count, t_atom *cords);
ZEL_API void patcherview_deselectall(t_object *view);
/* Tinges (tinge non-zero) or scrolls to the boxes; the kept tinge when
   tinge and keep are set, else null. actions may be null. */
ZEL_API t_object *patcherview_showboxes(t_object *view, long count, t_atom *boxes, t_atom *actions, long scroll,
                                        long animate, long tinge, long keep);
/* One box from a box dictionary as an undoable edit, its text editor to be
   opened; the caller keeps the dictionary. */
ZEL_API void patcherview_doinsert(t_object *view, struct _dictionary *box);
/* An object box at the canvas point with its editor open, holding the
   first atom's text (empty without atoms); the new box, or null. */
ZEL_API t_object *patcherview_inserttextobj_autocomplete(t_object *view, long count, t_atom *atoms, t_pt point,
                                                         long completion);

ZEL_END_DECLS

#endif
