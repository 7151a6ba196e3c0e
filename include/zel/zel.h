/* The whole host API: a plug-in includes only this header. */
#ifndef ZEL_ZEL_H
#define ZEL_ZEL_H

#include "zel/zel_api.h"
#include "zel/zel_types.h"

/* Families, in alphabetical order. */
#include "zel/atom.h"
#include "zel/atom_format.h"
#include "zel/atom_text.h"
#include "zel/attribute.h"
#include "zel/b64.h"
#include "zel/charset.h"
#include "zel/class.h"
#include "zel/commonsyms.h"
#include "zel/compression.h"
#include "zel/critical.h"
#include "zel/fifo.h"
#include "zel/fuzzy.h"
#include "zel/hashtab.h"
#include "zel/interface.h"
#include "zel/linklist.h"
#include "zel/lockfreequeue.h"
#include "zel/md5.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/quickmap.h"
#include "zel/random.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"
#include "zel/systime.h"
#include "zel/typedmess.h"
#include "zel/zelcore_interface.h"
#include "zel/zellogger.h"
#include "zel/zelpatcher_interface.h"

#endif
