/* Named counting semaphores, shared between processes. Names are those of
   the system's named semaphores (one word, no "/" inside). A semaphore
   stays until its name is created again or the system is restarted. */
#ifndef ZEL_SYSSEM_H
#define ZEL_SYSSEM_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _syssem *t_syssem;

/* Removes any semaphore of the name and makes a new one with the value,
   open to this user only. 0, or -1 (*sem null). flags are not used. */
ZEL_API long syssem_create(t_syssem *sem, const char *name, long flags, long value);
/* Opens an existing one: 0 or -1 (*sem null). */
ZEL_API long syssem_open(t_syssem *sem, const char *name);
/* 0 for null or success, -1 on failure. */
ZEL_API long syssem_close(t_syssem sem);
/* 0 on success; -1 on failure, for null, and for trywait at 0. */
ZEL_API long syssem_wait(t_syssem sem);
ZEL_API long syssem_trywait(t_syssem sem);
ZEL_API long syssem_post(t_syssem sem);

ZEL_END_DECLS

#endif
