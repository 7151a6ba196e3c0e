/* The whole host API: a plug-in includes only this header. */
#ifndef ZEL_ZEL_H
#define ZEL_ZEL_H

#include "zel/zel_api.h"
#include "zel/zel_types.h"
#include "zel/sysmem.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/commonsyms.h"
#include "zel/lockfreequeue.h"
#include "zel/fuzzy.h"
#include "zel/random.h"
#include "zel/systime.h"
#include "zel/zelcore_interface.h"
#include "zel/zelpatcher_interface.h"
#include "zel/interface.h"
#include "zel/path.h"

#endif
