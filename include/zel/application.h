/* The program's start: the application main, and the start-up steps of the
   application object and of the built-in object classes. Main thread. */
#ifndef ZEL_APPLICATION_H
#define ZEL_APPLICATION_H

#include <stdint.h>

#include "zel/class.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The program's entry: installs the application factory and runs JUCE's
   application main; the kernel starts with the target flags. */
ZEL_API int zel_application_main(int argc, char **argv, uint32_t targetflags);
/* Start-up: the class, the instance and its names (see zelobj.cpp); the
   program's early start-up calls m_obj_init once. */
ZEL_API void m_obj_init(void);
/* Registers the built-in message and data classes in their fixed order;
   later calls do nothing. Main thread, after zel_core_init. */
ZEL_API void zel_internals_init(void);
/* Registers the MIDI classes, then installs the scheduler's MIDI input
   hooks; part of zel_internals_init. */
ZEL_API void zel_internals_midi_init(void);
/* Adds the legacy creator methods to the class of "#N" (a class-
   registration hook; the kernel calls it). */
ZEL_API void qnew_register_internals(t_class *c);

ZEL_END_DECLS

#endif
