/* Legacy box colours: the 16 colours old boxes and cords name by index
   (entry 0 is fixed; 1 to 15 may change and persist in "zelboxcolors.txt"
   in the settings folder), and the fixed 256-colour palette of old
   plug-ins. Components are 16-bit. Main thread only. */
#ifndef ZEL_BOXCOLOR_H
#define ZEL_BOXCOLOR_H

#include "zel/qd.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Reads "zelboxcolors.txt" from the settings folder when it is there; its
   lines reach "zel" as "boxcolor" messages (only those run). */
ZEL_API void boxcolor_init(void);
/* Sets entry 1 to 15 (any other index is ignored); with save non-zero the
   whole table is then written. */
ZEL_API void boxcolor_setcolor(long index, const t_qd_rgbcolor *color, long save);
/* Writes all 16 entries into the settings folder (nothing without one). */
ZEL_API void boxcolor_saveprefs(void);
/* Copies entry 0 to 15; any other index copies nothing and gives
   KERR_GENERIC. */
ZEL_API t_zel_err box_getcolor(void *ignored, long index, t_qd_rgbcolor *color);
/* Copies palette entry 0 to 255; any other index copies nothing and gives
   KERR_GENERIC. */
ZEL_API t_zel_err palette_getcolor(void *ignored, long index, t_qd_rgbcolor *color);
/* The lowest index whose entry equals the colour in all three components,
   else -1. */
ZEL_API long boxcolor_rgb2index(const t_qd_rgbcolor *color);

ZEL_END_DECLS

#endif
