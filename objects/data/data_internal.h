// What the data objects share: the method cast and the helpers the array
// box, the wrapper and the conversions call across files.
#pragma once

#include <cstdio>

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::data {

using zel::asMethod;

// The size of the buffer assistance methods are handed.
constexpr size_t kAssistSize = 500;

template <typename... A>
inline void assistf(char *dst, const char *fmt, A... args) {
  if (dst) std::snprintf(dst, kAssistSize, fmt, args...);
}

inline t_object *objectOf(const t_atom *a) {
  return a && a->a_type == atomtype_obj ? static_cast<t_object *>(a->a_w.w_obj) : nullptr;
}
inline bool isClass(t_object *o, t_symbol *name) { return o && object_classname(o) == name; }
inline bool isArrayValue(t_object *o) { return isClass(o, ps_atomarray); }
inline bool isDictionaryValue(t_object *o) { return isClass(o, ps_dictionary); }
// A kernel text: class "string" in "nobox" (the box class of that name
// lives in "box").
bool isTextValue(t_object *o);

// The array of an "array" box or "arraywrap" (null for any other object).
t_atomarray *arrayOfObject(t_object *x);
// "size" touched and "modified" sent, after a change of the value.
void valueChanged(t_object *x);
// A text atom's bytes: a symbol's name or a nested text's text; null for
// other atoms. The text's read lock is not held: for short reads only.
const char *textOf(const t_atom *a);

void arraywrap_initclass();

}  // namespace zel::data
