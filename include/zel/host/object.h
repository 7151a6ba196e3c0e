// The object's class as the kernel keeps it, for the patcher, the editors
// and the application (never included by plug-ins or by zel/zel.h), which
// ask it of nearly every object they touch.
#pragma once

#include "zel/class.h"
#include "zel/object.h"

namespace zel {

// The class of an object with methods, from the header record before the one
// its method pointer points at. No checks.
inline t_class *classRecordOf(const void *x) {
  auto *records = static_cast<t_messlist *>(static_cast<const t_object *>(x)->o_messlist);
  return reinterpret_cast<t_class *>(records[-1].selector);
}

// object_class inline: null for null or for an object without methods.
inline t_class *classOf(const void *x) {
  auto *ob = static_cast<const t_object *>(x);
  return ob && ob->o_messlist ? classRecordOf(ob) : nullptr;
}

}  // namespace zel
