// The filter classes and their installers. "attr_filter_clip" scales and
// clips numbers in place and is configured through seven offset attributes
// of its own ("type", "scale", "min", "max", "usescale", "usemin",
// "usemax"); "attr_filter_proc" hands the atoms to a function.

#include <cstddef>

#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::attr {
namespace {

using zel::asMethod;
using zel::invoke;

// Builds small filter objects that an attribute runs over its atoms, either to scale and clip
// numbers or to call a supplied function. The exported functions go through installClip or
// installProc, which make a filter by class name, configure it while nothing else refers to it,
// and then send it to the attribute under the filterset or filterget symbol. Both classes must
// therefore exist before an installer is called. When a filter runs, it edits the atom array it is
// given, so the caller sees the result in the same array.
struct t_attr_filter_clip {
  t_object ob;
  t_symbol *type;
  double scale;
  double min;
  double max;
  char usescale;
  char usemin;
  char usemax;
};

struct t_attr_filter_proc {
  t_object ob;
  method proc;
};

// A fresh filter clips float64 values to 0 through 1 without scaling. installClip replaces the
// limits and both clip flags, but leaves scale and usescale at these defaults for unscaled
// filters.
t_attr_filter_clip *clipNew() {
  t_class *c = clipClass();
  auto *x = c ? static_cast<t_attr_filter_clip *>(object_alloc(c)) : nullptr;
  if (!x) return nullptr;
  x->type = ps_float64;
  x->scale = 1.0;
  x->min = 0.0;
  x->max = 1.0;
  x->usescale = 0;
  x->usemin = 1;
  x->usemax = 1;
  return x;
}

// Nothing is released because the fields are numbers, a symbol and a function pointer, none of
// which the filter owns.
void *filterFree(t_object *) { return nullptr; }

// Scaling comes before clipping, so the limits apply to the scaled value. With scale 0.5 and max
// 10, an atom of 30 becomes 15 and then 10.
t_zel_err clipFilter(t_attr_filter_clip *x, t_symbol *, long count, t_atom *atoms, void *, void *) {
  if (!x) return KERR_BADPTR;
  Kind k = kindOf(x->type);
  bool integer = k == Kind::Char || k == Kind::Long || k == Kind::Int32 || k == Kind::AtomLong;
  bool real = k == Kind::Float32 || k == Kind::Float64;
  // A type that is not numeric, or a null array, counts as success and leaves the atoms as they
  // were.
  if ((!integer && !real) || !atoms) return KERR_NONE;
  for (long i = 0; i < count; ++i) {
    double v = atom_getfloat(&atoms[i]);
    if (x->usescale) v *= x->scale;
    // The lower limit is applied first, so max wins when the limits cross: with min 10 and max 5,
    // a value of 7 becomes 10 and then 5.
    if (x->usemin && x->min > v) v = x->min;
    if (x->usemax && v > x->max) v = x->max;
    // The cast drops the fraction after clipping, so 2.7 is written as 2 and -2.7 as -2.
    if (integer)
      atom_setlong(&atoms[i], (t_atom_long)v);
    else
      atom_setfloat(&atoms[i], v);
  }
  return KERR_NONE;
}

t_attr_filter_proc *procNew(method proc) {
  t_class *c = procClass();
  auto *x = c ? static_cast<t_attr_filter_proc *>(object_alloc(c)) : nullptr;
  if (x) x->proc = proc;
  return x;
}

// The function gets owner, attribute, count and atoms, without the symbol, and its result is
// returned as the filter's own. A filter holding a null function answers KERR_BADPTR.
t_zel_err procFilter(t_attr_filter_proc *x, t_symbol *, long count, t_atom *atoms, void *owner, void *attr) {
  if (!x || !owner || !attr || !x->proc) return KERR_BADPTR;
  return invoke<t_zel_err>(x->proc, owner, attr, count, atoms);
}

t_zel_err procSet(t_attr_filter_proc *x, method proc) {
  if (x) x->proc = proc;
  return KERR_NONE;
}

method procGet(t_attr_filter_proc *x) { return x ? x->proc : nullptr; }

// ---- installers

t_object *makeFilter(const char *classname, void *arg) {
  // Calls the registered constructor directly, so an unregistered class or one without a
  // constructor gives null, which the installers turn into KERR_GENERIC.
  t_class *c = class_findbyname(ps_nobox, gensym(classname));
  if (!c || !c->constructor || !c->constructor->function) return nullptr;
  return invoke<t_object *>(c->constructor->function, arg);
}

void setNumber(t_object *filter, const char *name, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  object_attr_setvalueof_imp(filter, gensym(name), 1, &a, 0);
}

// The flags set this way are char attributes, and storing a char keeps only the low eight bits: 1
// stays 1, but 256 would become 0.
void setInteger(t_object *filter, const char *name, long v) {
  t_atom a;
  atom_setlong(&a, v);
  object_attr_setvalueof_imp(filter, gensym(name), 1, &a, 0);
}

struct ClipSettings {
  bool scaled;
  double scale, min, max;
  long usemin, usemax;
};

t_zel_err installClip(t_object *attr, const ClipSettings &s, t_symbol *which) {
  if (!attr) return KERR_GENERIC;
  t_object *filter = makeFilter("attr_filter_clip", nullptr);
  if (!filter) return KERR_GENERIC;
  t_atom type;
  // The filter's type is read from the attribute once, here. It decides whether clipFilter writes
  // integers or floats, or leaves the atoms alone.
  atom_setsym(&type, static_cast<t_symbol *>(object_method(attr, ps_gettype)));
  object_attr_setvalueof_imp(filter, ps_type, 1, &type, 0);
  if (s.scaled) setNumber(filter, "scale", s.scale);
  setNumber(filter, "min", s.min);
  setNumber(filter, "max", s.max);
  setInteger(filter, "usemin", s.usemin);
  setInteger(filter, "usemax", s.usemax);
  if (s.scaled) setInteger(filter, "usescale", 1);
  // The filter is handed over only after all its settings are in place, so the attribute never
  // receives one that still has the default limits.
  object_method(attr, which, filter);
  return KERR_NONE;
}

t_zel_err installProc(t_object *attr, method proc, t_symbol *which) {
  if (!attr) return KERR_GENERIC;
  t_object *filter = makeFilter("attr_filter_proc", reinterpret_cast<void *>(proc));
  if (!filter) return KERR_GENERIC;
  object_method(attr, which, filter);
  return KERR_NONE;
}

// Seven offset attributes over the clip filter's own fields.
void addClipAttributes(t_class *c) {
  struct Field {
    const char *name;
    const char *type;
    size_t offset;
  };
  const Field fields[] = {
      {"type", "symbol", offsetof(t_attr_filter_clip, type)},
      {"scale", "float64", offsetof(t_attr_filter_clip, scale)},
      {"min", "float64", offsetof(t_attr_filter_clip, min)},
      {"max", "float64", offsetof(t_attr_filter_clip, max)},
      {"usescale", "char", offsetof(t_attr_filter_clip, usescale)},
      {"usemin", "char", offsetof(t_attr_filter_clip, usemin)},
      {"usemax", "char", offsetof(t_attr_filter_clip, usemax)},
  };
  // Each type name must match the width of its field, since the offset setter writes that many
  // bytes at the offset. The offset class has to be made before this runs, because attr_offset_new
  // returns null without it.
  for (const Field &f : fields)
    class_addattr(c, attr_offset_new(f.name, gensym(f.type), 0, nullptr, nullptr, (long)f.offset));
}

}  // namespace

t_class *makeClipClass() {
  t_class *c =
      newAttributeClass("attr_filter_clip", asMethod(clipNew), asMethod(filterFree), sizeof(t_attr_filter_clip), false,
                        {
                            {"filter", asMethod(clipFilter)},
                            {"object_clone", asMethod(object_clone_generic)},
                        });
  if (c) addClipAttributes(c);
  return c;
}

t_class *makeProcClass() {
  return newAttributeClass("attr_filter_proc", asMethod(procNew), asMethod(filterFree), sizeof(t_attr_filter_proc),
                           false,
                           {
                               {"filter", asMethod(procFilter)},
                               {"setproc", asMethod(procSet)},
                               {"getproc", asMethod(procGet)},
                               {"object_clone", asMethod(object_clone_generic)},
                           });
}

}  // namespace zel::attr

using namespace zel::attr;

extern "C" {

t_zel_err attr_addfilterset_clip(t_object *attr, double min, double max, long usemin, long usemax) {
  return installClip(attr, {false, 1.0, min, max, usemin, usemax}, ps_filterset);
}

t_zel_err attr_addfilterset_clip_scale(t_object *attr, double scale, double min, double max, long usemin, long usemax) {
  return installClip(attr, {true, scale, min, max, usemin, usemax}, ps_filterset);
}

t_zel_err attr_addfilterget_clip(t_object *attr, double min, double max, long usemin, long usemax) {
  return installClip(attr, {false, 1.0, min, max, usemin, usemax}, ps_filterget);
}

t_zel_err attr_addfilterget_clip_scale(t_object *attr, double scale, double min, double max, long usemin, long usemax) {
  return installClip(attr, {true, scale, min, max, usemin, usemax}, ps_filterget);
}

t_zel_err attr_addfilter_clip(t_object *attr, double min, double max, long usemin, long usemax) {
  return attr_addfilterset_clip(attr, min, max, usemin, usemax);
}

// The set filter scales and clips, and the get filter multiplies by the inverse with both limits
// off. With scale 0.5 and max 10, writing 12 stores 6 and reads back 12, while writing 30 stores
// 10 and reads back 20.
t_zel_err attr_addfilter_clip_scale(t_object *attr, double scale, double min, double max, long usemin, long usemax) {
  if (attr_addfilterset_clip_scale(attr, scale, min, max, usemin, usemax) != KERR_NONE) return KERR_GENERIC;
  return attr_addfilterget_clip_scale(attr, 1.0 / scale, 0.0, 0.0, 0, 0);
}

t_zel_err attr_addfilterset_proc(t_object *attr, method proc) { return installProc(attr, proc, ps_filterset); }

t_zel_err attr_addfilterget_proc(t_object *attr, method proc) { return installProc(attr, proc, ps_filterget); }

}  // extern "C"
