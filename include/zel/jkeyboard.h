/* The modifier keys as the program's modifier bits (zel/keycodes.h). Main
   thread only. */
#ifndef ZEL_JKEYBOARD_H
#define ZEL_JKEYBOARD_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The modifier keys and mouse buttons held now; never has the repeat bit. */
ZEL_API long jkeyboard_getcurrentmodifiers(void);

ZEL_END_DECLS

#endif
