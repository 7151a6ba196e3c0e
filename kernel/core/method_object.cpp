// "method_object": one method record held in an object, the value of a
// class's method-object table and of per-object method tables.

#include <cstdarg>
#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

// Keeps one t_messlist record inside an object, so that a method with its selector and argument
// types can be stored and passed like other objects. The two constructors fill the record from a
// variadic type list or from an existing record, and the accessors then read or replace its parts
// in place. They all allocate from the class that methodObjectClass builds on its first call;
// method_object_initclass adds the messages and registers that class.
struct t_method_object {
  t_object ob;
  t_messlist messlist;
};

constexpr int kMaxTypes = 7;

void *methodObjectFree(t_method_object *) { return nullptr; }

t_class *methodObjectClass() {
  static t_class *c = class_new("method_object", zel::asMethod(method_object_new), zel::asMethod(methodObjectFree),
                                sizeof(t_method_object), nullptr, atomtype_cant, 0);
  return c;
}

t_method_object *cast(t_object *x) { return reinterpret_cast<t_method_object *>(x); }

}  // namespace

void method_object_initclass(void) {
  using zel::asMethod;
  t_class *c = methodObjectClass();
  zel::classes::addCantMethods(c, {
                                      {"object_clone", asMethod(object_clone_generic)},
                                      {"getname", asMethod(method_object_getname)},
                                      {"setname", asMethod(method_object_setname)},
                                      {"getmesslist", asMethod(method_object_getmesslist)},
                                      {"setmesslist", asMethod(method_object_setmesslist)},
                                  });
  class_register(zel::classes::symNobox(), c);
}

extern "C" {

t_object *method_object_new(method m, const char *name, ...) {
  auto *x = static_cast<t_method_object *>(object_alloc(methodObjectClass()));
  // With a null method or name the type list is not read, and the object comes back with its
  // record as object_alloc left it.
  if (!x || !m || !name) return reinterpret_cast<t_object *>(x);
  x->messlist.selector = gensym(name);
  x->messlist.function = m;
  va_list ap;
  va_start(ap, name);
  // Types end at the first 0 or after seven: with exactly seven no terminator is read.
  for (int i = 0; i < kMaxTypes; ++i) {
    // Small integer types are promoted to int in a variadic call, so they must be fetched as int
    // and narrowed afterwards.
    int t = va_arg(ap, int);
    if (t == 0) break;
    x->messlist.argtypes[i] = (char)t;
  }
  va_end(ap);
  return &x->ob;
}

t_object *method_object_new_messlist(t_messlist *record) {
  auto *x = static_cast<t_method_object *>(object_alloc(methodObjectClass()));
  // The record is copied, so later changes to the caller's record do not reach this object.
  if (x && record) x->messlist = *record;
  return reinterpret_cast<t_object *>(x);
}

void method_object_free(t_object *) {}

t_symbol *method_object_getname(t_object *x) { return x ? cast(x)->messlist.selector : nullptr; }

void method_object_setname(t_object *x, t_symbol *name) {
  if (x) cast(x)->messlist.selector = name;
}

// The pointer leads into the object itself: writing through it changes the stored method, and it
// is valid only as long as the object.
t_messlist *method_object_getmesslist(t_object *x) { return x ? &cast(x)->messlist : nullptr; }

void method_object_setmesslist(t_object *x, t_messlist *record) {
  if (x && record) cast(x)->messlist = *record;
}

method method_object_getmethod(t_object *x) { return x ? cast(x)->messlist.function : nullptr; }

void method_object_setmethod(t_object *x, method m) {
  if (x) cast(x)->messlist.function = m;
}

}  // extern "C"
