/* The clipboard of the toolkit: text and images on the system clipboard
   (X11 CLIPBOARD), and a private clipboard for patchers whose contents must
   not leave the program. While a patcher context is set, text put by a
   patcher whose associated object answers "nosave" non-zero stays in the
   private clipboard of the patcher's class name space, and reading in that
   context gives it back until something else is copied. Main thread only. */
#ifndef ZEL_SYSTEMCLIP_H
#define ZEL_SYSTEMCLIP_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _jsurface;

/* The context is one pointer, not a stack: the end clears it whatever
   patcher is given. */
ZEL_API void systemclip_beginpatchercontext(t_object *patcher);
ZEL_API void systemclip_endpatchercontext(t_object *patcher);
/* Not supported: -1, nothing changes. */
ZEL_API t_zel_err systemclip_clear(void);
/* The text as UTF-8 into the handle (resized, zero-terminated) and its
   length (without the zero) into length; either may be null. 0 when a
   handle was given, else -1. */
ZEL_API t_zel_err systemclip_gettext(t_ptr_size *length, t_handle handle);
/* length bytes of UTF-8 (an empty text for null). 0, or the result of
   resizing the private text block. */
ZEL_API t_zel_err systemclip_puttext(const char *text, t_ptr_size length);
/* As systemclip_puttext, always on the system clipboard. 0. */
ZEL_API t_zel_err systemclip_puttext_open(const char *text, t_ptr_size length);
/* 0 when the system clipboard holds an image, else -1; with out given, a
   new surface of the image (reference count 1, the caller releases). */
ZEL_API t_zel_err systemclip_getimage(struct _jsurface **out);
/* The system clipboard's change count: it moves whenever the clipboard's
   owner changes (another program copies) and at every put of ours. */
ZEL_API t_atom_long systemclip_changenumber(void);
/* The private put count of the context's private clipboard when it has
   one, else systemclip_changenumber. */
ZEL_API t_atom_long systemclip_privatechangenumber(void);
/* A new private clipboard stored under the key (replacing an older one). */
ZEL_API t_object *privateclip_new(t_symbol *key);
ZEL_API void privateclip_free(t_object *clip);

ZEL_END_DECLS

#endif
