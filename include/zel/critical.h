/* Critical regions: recursive locks, plus one process-wide global region
   (the global scheduler's) named by a null or (t_critical)-1 argument. */
#ifndef ZEL_CRITICAL_H
#define ZEL_CRITICAL_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _critical *t_critical;

/* Makes a recursive region; *x is null when it cannot be made. */
ZEL_API void critical_new(t_critical *x);
/* Null or (t_critical)-1 enter, leave or try the global region. */
ZEL_API void critical_enter(t_critical x);
ZEL_API void critical_exit(t_critical x);
/* 0 when entered. */
ZEL_API long critical_tryenter(t_critical x);
/* Null and the global region are ignored. */
ZEL_API void critical_free(t_critical x);

ZEL_END_DECLS

#endif
