/* The whole host API: a plug-in includes only this header. */
#ifndef ZEL_ZEL_H
#define ZEL_ZEL_H

#include "zel/zel_api.h"
#include "zel/zel_types.h"
#include "zel/sysmem.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/linklist.h"
#include "zel/hashtab.h"
#include "zel/fifo.h"
#include "zel/quickmap.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/typedmess.h"

#endif
