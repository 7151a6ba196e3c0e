// What the document loader and the tests share of device documents and the
// standalone collective.
#pragma once

#include "zel/zel_types.h"

struct _dictionary;

namespace zel::files::device {

// The "tzdv" case of lowload_type: the device's patcher, or null.
t_object *load(const char *name, short path);

// The information dictionary of the innermost loading context (class 8)
// with one of the codes (code2 0: only code), or null.
struct _dictionary *innermostInfo(t_atom_long code, t_atom_long code2 = 0);

}  // namespace zel::files::device

namespace zel::files::single {

// The collective single_checkappforfiles opened, or null.
t_object *collective();

}  // namespace zel::files::single
