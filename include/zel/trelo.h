/* For the edition that runs as the engine behind the host application's
   devices: the host's major version and the device-type codes. */
#ifndef ZEL_TRELO_H
#define ZEL_TRELO_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The first two digits of the version text the host connection stores
   under the symbol "##TreloVersionString##": 0, or -1 without a number. */
ZEL_API long trelo_major_version(long *major);
/* True for the processing device types "aaaa", "iiii" and "mmmm". */
ZEL_API long is_processing_tzdv_type(t_fourcc type);
/* 1 "aaaa", 2 "mmmm", 3 "iiii", 4 "nagg", 5 "natt"; 0 for any other. */
ZEL_API t_fourcc tzdvtype_to_fourcharcode(long index);

ZEL_END_DECLS

#endif
