/* Pop-up bubbles next to an object's box: a popper shows one bubble at a time
   and reuses it while it is open. popup_show may be called on any thread;
   the bubble appears on the main thread. */
#ifndef ZEL_POPUP_H
#define ZEL_POPUP_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A new popper, freed with popup_free. */
ZEL_API void *popup_new(void);
/* Frees the popper and its bubble; null is ignored. Off the main thread the
   deletion is handed to the main thread and nothing more is shown. */
ZEL_API void popup_free(void *popper);
/* Shows the text next to the box of the object, when that box is in a
   visible patcher; nothing otherwise. The object must outlive the popper
   or be freed after popup_free. */
ZEL_API void popup_show(void *popper, t_object *x, const char *text);

ZEL_END_DECLS

#endif
