/* Entry points of retired facilities, kept so that old plug-ins that bind
   them by name still load. Each does nothing, answers a fixed value, says it
   is unsupported, or forwards to what replaced it; none keeps state.
   Arguments an entry ignores are not declared. */
#ifndef ZEL_LEGACY_H
#define ZEL_LEGACY_H

#include "zel/clock.h"
#include "zel/sysmem.h"

ZEL_BEGIN_DECLS

/* Movie images: a bug line each; -1, null, 0 or nothing as the name says. */
ZEL_API long qtimage_open(void);
ZEL_API long qtimage_getrect(void);
ZEL_API void *qti_extra_new(void);
ZEL_API void qti_extra_free(void);
ZEL_API long qti_extra_matrix_get(void);
ZEL_API long qti_extra_matrix_set(void);
ZEL_API long qti_extra_pixelformat_get(void);
ZEL_API long qti_extra_pixelformat_set(void);
ZEL_API long qti_extra_rect_get(void);
ZEL_API long qti_extra_rect_set(void);
ZEL_API long qti_extra_scalemode_get(void);
ZEL_API long qti_extra_scalemode_set(void);
ZEL_API long qti_extra_time_get(void);
ZEL_API long qti_extra_time_set(void);
ZEL_API long qti_extra_flags_get(void);
ZEL_API long qti_extra_flags_set(void);
ZEL_API long handle2tempfile(void);

/* Old drawing and loop hooks: a bug line each. */
ZEL_API void plug_setloopfun(void);
ZEL_API void CopyFromGWorld(void);
ZEL_API void GWorldFromPict(void);
ZEL_API void drawstr(void);

/* Handles under their old names. growhandle: 0, or -1 when resizing fails. */
ZEL_API int32_t growhandle(t_handle h, t_ptr_size size);
ZEL_API t_handle newhandle(t_ptr_size size);
ZEL_API void disposhandle(t_handle h);

ZEL_API int32_t rescopy(void);
ZEL_API void notify_free(void);
ZEL_API void inspector_open(void);
/* Posts the error "assist_string: function no longer supported". */
ZEL_API void assist_string(void);
/* A bug line; -1. Also what the application table's operation reaches. */
ZEL_API int32_t textpreferences_default(void);
/* Post "<name>: not supported!"; 0. */
ZEL_API long inisr_set(void);
ZEL_API long isr_set(void);
ZEL_API long clock_getextfmt(void);
ZEL_API long lockout_set(void);
ZEL_API void sched_suspend(void);
ZEL_API void sched_resume(void);
ZEL_API void post_displayrecent(void);
/* Stores 0 through both pointers (either may be null). */
ZEL_API void post_getpos(short *row, short *column);
ZEL_API void plug_init(void);
ZEL_API void plug_free(void);

/* Clocks under their old names. */
ZEL_API void clock_xdelay(t_clock *c, t_atom_long delay);
ZEL_API void clock_xset(t_clock *c, t_atom_long time);
ZEL_API void clock_xunset(t_clock *c);

ZEL_API void errorcount_set(void);
ZEL_API long errorcount_get(void);
/* The event serial number: raised by every pass of the main and system
   queues. */
ZEL_API t_atom_long serialno(void);
ZEL_API void helpstring(void);
/* Old text editor windows: an error each; null or nothing. */
ZEL_API void *ed_new(void);
ZEL_API void ed_settext(void);
ZEL_API void ed_vis(void);

ZEL_END_DECLS

#endif
