/* The calls through which an object answering "preset" hands its state to
   the preset box storing a slot. Outside a store they do nothing. */
#ifndef ZEL_PRESET_H
#define ZEL_PRESET_H

#include "zel/zel_api.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* One message built from fmt: "o" object, "s" symbol, "l" integer (taken
   as 32 bits), "f" float (a double, kept at single precision); other
   characters are skipped. */
ZEL_API void preset_store(const char *fmt, ...);
/* [object, its class name, "set", value] */
ZEL_API void preset_set(t_object *obj, t_atom_long value);
/* [object, its class name, "int", value] */
ZEL_API void preset_int(t_object *obj, t_atom_long value);

ZEL_END_DECLS

#endif
