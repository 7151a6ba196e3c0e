/* Class-registration hooks: another layer adds methods and attributes to a
   kernel class by name, before the kernel starts (from a static
   initialiser). A class's set-up runs the hooks of its name after adding its
   own methods and before registering. The table is complete before any
   class is set up, so it takes no lock. */
#ifndef ZEL_CLASS_REGISTRATION_H
#define ZEL_CLASS_REGISTRATION_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

typedef void (*t_class_registration_hook)(t_class *c);

/* Appends the hook to those of the class name; hooks run in the order added,
   a hook added twice runs twice. */
ZEL_API void register_class_registration_hook(const char *name, t_class_registration_hook hook);
/* Runs the hooks stored under the class's own name on it. */
ZEL_API void run_class_registration(t_class *c);
/* Runs the hooks stored under name on the class ("jbox" for box classes). */
ZEL_API void run_class_registration_with_name(t_class *c, const char *name);

ZEL_END_DECLS

#endif
