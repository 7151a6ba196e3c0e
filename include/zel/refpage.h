/* Class documentation for plug-ins: the class-information look-ups (null
   in this system: no class carries documentation) and the two method flags
   that decide which methods a reference lists. Main thread only. */
#ifndef ZEL_REFPAGE_H
#define ZEL_REFPAGE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Flags of object_refpage_method_is_undocumented: list the methods the
   multichannel wrapper adds, and the snapshot methods. */
enum { REFPAGE_FLAG_QVWRAPPER = 0x200, REFPAGE_FLAG_SNAPSHOT = 0x400 };

/* The class information of a class or object, or null. */
ZEL_API t_object *object_refpage_get_class_info(t_object *x, ...);
ZEL_API t_object *object_refpage_get_class_info_fromclassname(t_symbol *classname);
/* True when the method object's "groupreference" is nonzero. */
ZEL_API long object_refpage_method_is_groupreference(t_object *x, t_object *methodobject);
/* True when a reference leaves the method out: "undocumented" or
   "obsolete" set, a wrapper method without REFPAGE_FLAG_QVWRAPPER, a
   snapshot method without REFPAGE_FLAG_SNAPSHOT, or one whose
   "undocumentedfor" lists the object's help name. */
ZEL_API long object_refpage_method_is_undocumented(t_object *x, t_object *methodobject, long flags);

ZEL_END_DECLS

#endif
