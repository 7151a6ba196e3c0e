// The framework's list class "rvx_linklist". Its constructor answers a
// kernel list, so the kernel's list calls (linklist_methodall_imp and kin)
// walk the object itself; the framework's object calls serve the list's
// messages from the table below. Elements are owned as objects.
#include <cstring>

#include "rvx_internal.h"
#include "zel/class.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

t_class *g_kernelList = nullptr;

void *listNew() { return linklist_new(); }

void *asResult(t_atom_long v) { return reinterpret_cast<void *>((t_ptr_int)v); }

void *listAppend(t_linklist *x, void *value) { return asResult(value ? linklist_append(x, value) : -1); }

void *listGetindex(t_linklist *x, long index) { return index < 0 ? nullptr : linklist_getindex(x, index); }

// Past the end appends; a negative index is refused and the element stays
// the caller's.
void *listInsertindex(t_linklist *x, void *value, long index) {
  if (!value || index < 0) return asResult(-1);
  return asResult(linklist_insertindex(x, value, index));
}

void *listDeleteindex(t_linklist *x, long index) {
  if (index < 0 || index >= linklist_getsize(x)) return asResult(-1);
  return asResult(linklist_deleteindex(x, index));
}

void *listChuckindex(t_linklist *x, long index) {
  if (index < 0 || index >= linklist_getsize(x)) return asResult(-1);
  return asResult(linklist_chuckindex(x, index));
}

void *listGetsize(t_linklist *x) { return asResult(linklist_getsize(x)); }

void *listClear(t_linklist *x) {
  linklist_clear(x);
  return nullptr;
}

void *listChuck(t_linklist *x) {
  linklist_chuck(x);
  return nullptr;
}

void *listFunall(t_linklist *x, method fn, void *arg) { return asResult(fn ? linklist_funall(x, fn, arg) : -1); }

struct Entry {
  const char *name;
  method fn;
  t_symbol *sym;
};

Entry g_methods[] = {
    {"append", rvx::asMethod(listAppend), nullptr},         {"getindex", rvx::asMethod(listGetindex), nullptr},
    {"insertindex", rvx::asMethod(listInsertindex), nullptr}, {"deleteindex", rvx::asMethod(listDeleteindex), nullptr},
    {"chuckindex", rvx::asMethod(listChuckindex), nullptr}, {"getsize", rvx::asMethod(listGetsize), nullptr},
    {"clear", rvx::asMethod(listClear), nullptr},           {"chuck", rvx::asMethod(listChuck), nullptr},
    {"funall", rvx::asMethod(listFunall), nullptr},
};

}  // namespace

namespace rvx {

void linklistInit() {
  if (t_linklist *probe = linklist_new()) {
    g_kernelList = object_class(probe);
    object_free(probe);
  }
  t_class *c = class_new("rvx_linklist", asMethod(listNew), nullptr, sizeof(t_object), nullptr, 0L);
  if (!c) return;
  for (Entry &e : g_methods) {
    e.sym = gensym(e.name);
    class_addmethod(c, e.fn, e.name, atomtype_cant, 0L);
  }
  class_register(spaceRuvex(), c);
}

method listMethod(void *x, t_symbol *s) {
  if (!x || !s || !g_kernelList || object_class(x) != g_kernelList) return nullptr;
  for (const Entry &e : g_methods)
    if (e.sym == s) return e.fn;
  return nullptr;
}

}  // namespace rvx
