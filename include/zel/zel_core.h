/* Kernel start-up and shut-down, the target flags, quit tasks and two
   byte-order helpers. The application brings the kernel up with one call,
   after handing it its service tables, and takes it down as the last step
   of its shut-down; quit tasks run near the end of that shut-down. */
#ifndef ZEL_ZEL_CORE_H
#define ZEL_ZEL_CORE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Target flags: 0x01 and 0x20 editor, 0x02 runtime application, 0x04
   runtime, 0x08 host edition, 0x10 not a bundle. */
enum {
  ZEL_TARGET_EDITOR = 0x01,
  ZEL_TARGET_RUNTIMEAPP = 0x02,
  ZEL_TARGET_RUNTIME = 0x04,
  ZEL_TARGET_HOSTEDITION = 0x08,
  ZEL_TARGET_NOTBUNDLE = 0x10,
  ZEL_TARGET_EDITOR2 = 0x20
};

/* Brings the kernel up, its steps logged in order; flags are ORed into the
   target flags. Once, on the main thread. */
ZEL_API void zel_core_init(uint32_t flags);
/* The program's command line, which zel_core_init hands to the log (its
   "--log <level>" switch). Kept by pointer: the parameters must stay alive
   until zel_core_init has run. Call before it, on the main thread. */
ZEL_API void zel_core_setarguments(int count, const char *const *parameters);
/* Stops the timer thread, logs "Zel is quitting" and closes the log. */
ZEL_API void zel_core_deinit(void);
ZEL_API uint32_t zel_target_flags_get(void);

/* Adds a task run by quittask_exec, newest first; no duplicate check. */
ZEL_API void quittask_install(method fn, void *arg);
/* Removes the newest task with the function (any argument). */
ZEL_API void quittask_remove(method fn);
/* Removes the newest task with the function and the argument. */
ZEL_API void quittask_remove2(method fn, void *arg);
/* Runs and removes every task, newest first; tasks a task installs run in
   the same pass. Main thread, during shut-down. */
ZEL_API void quittask_exec(void);

/* Reverses the bytes of the one 32-bit or 64-bit value in place. */
ZEL_API void byteorder_swap_pointer_32(void *p);
ZEL_API void byteorder_swap_pointer_64(void *p);

ZEL_END_DECLS

#endif
