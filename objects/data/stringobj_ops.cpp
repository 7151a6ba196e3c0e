// The record and registration helpers of the "string." operators and
// "array.join", and the input helpers several of them share.

#include <cstring>
#include <map>
#include <mutex>

#include "objects/data/stringobj_ops.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

using namespace zel::data;
using namespace zel::data::text;

namespace zel::data::text {

namespace {

// Builds operator classes and their objects around one table from class symbol to class. opClass
// creates a class, sets up its text inputs and outputs and enters it under its name and aliases;
// finish then adds the methods and registers it. A constructor later hands a class symbol to
// opAlloc, so a name has to be in the table before an object can be made from it. The input
// helpers replace or empty an inlet's stored text, and leave everything as it was when the inlet
// record is missing.
std::map<t_symbol *, t_class *> &classes() {
  static std::map<t_symbol *, t_class *> m;
  return m;
}

}  // namespace

t_class *opClass(const OpClass &op) {
  // An argument type of 0 is a class without arguments.
  t_class *c = class_new(op.name, op.ctor, op.dtor, sizeof(t_strop), nullptr, op.argtype, 0);
  if (!c) return nullptr;
  stringobj_setupclass(c, op.in, op.out, op.flags);
  classes()[gensym(op.name)] = c;
  for (const char *alias : op.aliases) classes()[gensym(alias)] = c;
  return c;
}

t_class *opClassNamed(t_symbol *name) {
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : it->second;
}

t_strop *opAlloc(t_symbol *classname) {
  t_class *c = opClassNamed(classname);
  return c ? static_cast<t_strop *>(object_alloc(c)) : nullptr;
}

t_strop *numberOpAlloc(t_symbol *classname, t_atom_long n, long outs) {
  t_strop *x = opAlloc(classname);
  if (!x) return nullptr;
  x->a = n;
  intin(x, 1);
  stringobj_setupobject_direct(&x->ob, 1, outs);
  return x;
}

void opClassRegister(t_class *c, std::initializer_list<const char *> names) {
  for (const char *n : names) classes()[gensym(n)] = c;
}

void finish(t_class *c, std::initializer_list<Extra> methods, std::initializer_list<const char *> aliases) {
  // A class that class_new could not make arrives from opClass as null and is skipped here.
  if (!c) return;
  for (const Extra &e : methods) {
    if (e.type == kNoArgs)
      class_addmethod(c, e.m, e.name, 0);
    else
      class_addmethod(c, e.m, e.name, e.type, 0);
  }
  class_register(ps_box, c);
  for (const char *a : aliases) class_alias(c, gensym(a));
}

void opIn1(t_strop *x, t_atom_long n) { x->a = n; }
void opIn2(t_strop *x, t_atom_long n) { x->b = n; }

t_symbol *charSymbol(const char *p, long bytes) { return gensym(std::string(p, (size_t)bytes).c_str()); }

void setInput(t_object *x, long i, long argc, t_atom *argv) {
  if (t_stringobj_inlet *r = inletRecord(x, i))
    if (argc > 0) string_replace(r->string, render(argc, argv).c_str());
}

void clearInput(t_strop *x, long i) {
  t_systhread_mutex m = objectMutex(&x->ob);
  if (m) systhread_mutex_lock(m);
  if (t_stringobj_inlet *r = inletRecord(&x->ob, i)) string_clear(r->string);
  if (m) systhread_mutex_unlock(m);
}

void setInputText(t_object *x, long i, const std::string &text) {
  if (t_stringobj_inlet *r = inletRecord(x, i)) string_replace(r->string, text.c_str());
}

void *modeNew(t_symbol *s, const char *one, const char *two, long in, long out) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // Symbols are interned, so comparing pointers compares names. two may be null for a family with
  // one special form; a name that matches neither gets mode 0.
  x->mode = s == gensym(one) ? 1 : two && s == gensym(two) ? 2 : 0;
  stringobj_setupobject_direct(&x->ob, in, out);
  return x;
}

}  // namespace zel::data::text
