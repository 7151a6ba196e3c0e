// Attribute arguments: after a constructor's own arguments, each "@name"
// atom opens a group of values that is sent to the object as the message
// name (which reaches the setter and notifies). "@" alone is an ordinary
// value. Counts are taken as 16-bit values, as message lists carry them.

#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "zel/atom.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

void copyName(const char *text, void *ctx) {
  auto *name = static_cast<t_symbol **>(ctx);
  *name = text && text[0] == '@' && text[1] ? gensym(text + 1) : nullptr;
}

// The attribute name an "@name" atom opens, or null.
t_symbol *groupName(const t_atom *a, bool strings) {
  if (a->a_type == atomtype_sym) {
    const t_symbol *s = a->a_w.w_sym;
    return s && s->s_name[0] == '@' && s->s_name[1] ? gensym(s->s_name + 1) : nullptr;
  }
  if (!strings) return nullptr;
  t_object *string = atom_stringobject(a);
  auto read = atom_objecthooks().string_withtext;
  if (!string || !read) return nullptr;
  t_symbol *name = nullptr;
  read(string, copyName, &name);
  return name;
}

void sendGroup(void *x, t_symbol *name, long count, t_atom *values) {
  t_object *attr = object_attr_get(x, name);
  if (attr && object_method(attr, ps_usercanset)) {
    object_method(x, name, (void *)(t_ptr_int)count, values);
    return;
  }
  object_error(static_cast<t_object *>(x), "\"%s\" is not a valid attribute argument", name->s_name);
}

}  // namespace

extern "C" {

long attr_args_offset(long count, t_atom *atoms) {
  long n = (short)count;
  if (n <= 0 || !atoms) return n;
  for (long i = 0; i < n; ++i)
    if (groupName(&atoms[i], true)) return i;
  return n;
}

void attr_args_process(void *x, long count, t_atom *atoms) { attr_args_process_flags(x, count, atoms, 0); }

void attr_args_process_flags(void *x, long count, t_atom *atoms, long flags) {
  long n = (short)count;
  if (!x || !atoms || n <= 0) return;
  long i = attr_args_offset(n, atoms);
  while (i < n) {
    t_symbol *name = groupName(&atoms[i], true);
    long first = i + 1, end = first;
    while (end < n && !groupName(&atoms[end], true)) ++end;
    long values = end - first;
    if (values > 0 || end < n || (flags & 1)) sendGroup(x, name, values, values ? &atoms[first] : nullptr);
    i = end;
  }
}

}  // extern "C"
