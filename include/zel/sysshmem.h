/* Named shared memory, mapped whole into the process. Names are those of
   the system's shared-memory objects (one word, no "/" inside). An object
   stays until its name is allocated again or the system is restarted. */
#ifndef ZEL_SYSSHMEM_H
#define ZEL_SYSSHMEM_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _sysshmem *t_sysshmem;

/* Mapping flags. */
enum { SYSSHMEM_READONLY = 1 };

/* With a size: removes any object of the name and makes a new one of that
   size, open to this user only; with size 0 opens an existing one. Maps it
   shared (read-only with SYSSHMEM_READONLY). 0, or -1 (*mem null). */
ZEL_API long sysshmem_alloc(t_sysshmem *mem, const char *name, t_ptr_size size, long flags);
ZEL_API long sysshmem_open(t_sysshmem *mem, const char *name, long flags);
/* Unmaps and frees the record: 0, -1 when a step failed or for null. */
ZEL_API long sysshmem_close(t_sysshmem mem);
/* The mapped size and address; 0 and null for null. */
ZEL_API t_ptr_size sysshmem_getsize(t_sysshmem mem);
ZEL_API void *sysshmem_getptr(t_sysshmem mem);

ZEL_END_DECLS

#endif
