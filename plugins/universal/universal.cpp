// "universal": one message to every object of a named class in the box's
// patcher, and with "descend" on in every subpatcher below it. The targets
// are collected first and delivered to after the walk, each watched, so a
// receiver that frees boxes (its own included) never leads the walk or the
// delivery into freed memory: a target freed meanwhile is skipped.

#include <vector>

#include "zel/zel.h"

namespace {

struct Universal {
  t_object ob;
  t_object *patcher;  // what "#P" held when the box was made
  char descend;
  char busy;          // set while delivering: messages that come back are ignored
};

t_class *g_class = nullptr;
t_common_symbols_table *g_syms = nullptr;

template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void *universal_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Universal *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->busy = 0;
  x->descend = 0;
  const long plain = attr_args_offset(argc, argv);
  if (plain > 0 && atom_getlong(argv) != 0) x->descend = 1;
  attr_args_process(x, argc, argv);
  x->patcher = gensym("#P")->s_thing;
  return x;
}

struct Collect {
  t_symbol *classname;
  bool any;
  t_object *self;
  std::vector<t_object *> *found;
};

long universal_doit_cb(Collect *c, t_object *obj) {
  if (obj == c->self) return 0;
  if (c->any || object_classname(obj) == c->classname) c->found->push_back(obj);
  return 0;
}

// The selector a message of these atoms takes, and where its arguments start.
void universal_typedmess(t_object *target, long count, t_atom *atoms) {
  if (count <= 0) return;
  switch (atom_gettype(atoms)) {
    case atomtype_sym:
      object_method_typed(target, atom_getsym(atoms), count - 1, atoms + 1, nullptr);
      break;
    case atomtype_float:
      object_method_typed(target, count == 1 ? g_syms->s_float : g_syms->s_list, count, atoms, nullptr);
      break;
    case atomtype_long:
      object_method_typed(target, count == 1 ? g_syms->s_int : g_syms->s_list, count, atoms, nullptr);
      break;
    default:
      break;
  }
}

// The box's own patcher: its object's "#P", or what was bound at making.
t_object *ownPatcher(Universal *x) {
  if (t_object *p = object_patcher(&x->ob)) return p;
  return x->patcher;
}

void deliver(Universal *x, t_symbol *classname, long argc, t_atom *argv) {
  if (argc <= 0 || x->busy) return;
  t_object *patcher = ownPatcher(x);
  if (!patcher) return;
  std::vector<t_object *> targets;
  Collect c{classname, classname == g_syms->s_anything, &x->ob, &targets};
  t_object *stopped = nullptr;
  object_method(patcher, gensym("iterate"), fn(universal_doit_cb), &c, (void *)(t_ptr_int)(x->descend ? 1 : 0),
                &stopped);
  if (targets.empty()) return;
  std::vector<t_object *> watchers;
  watchers.reserve(targets.size());
  for (t_object *t : targets) watchers.push_back(objectdeletionwatcher_new(t));
  t_object *self = objectdeletionwatcher_new(&x->ob);
  x->busy = 1;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (objectdeletionwatcher_wasobjectdeleted(self)) break;
    if (watchers[i] && objectdeletionwatcher_wasobjectdeleted(watchers[i])) continue;
    universal_typedmess(targets[i], argc, argv);
  }
  if (!objectdeletionwatcher_wasobjectdeleted(self)) x->busy = 0;
  for (t_object *w : watchers)
    if (w) objectdeletionwatcher_free(w);
  if (self) objectdeletionwatcher_free(self);
}

void universal_anything(Universal *x, t_symbol *s, long argc, t_atom *argv) { deliver(x, s, argc, argv); }

void universal_send(Universal *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || atom_gettype(argv) != atomtype_sym) return;
  deliver(x, atom_getsym(argv), argc - 1, argv + 1);
}

void universal_bang(Universal *) {}
void universal_int(Universal *, t_atom_long) {}
void universal_float(Universal *, double) {}
void universal_list(Universal *, t_symbol *, long, t_atom *) {}

// io is 1 for an inlet, 2 for an outlet.
void universal_assist(Universal *, void *, long io, long, char *text) {
  if (io == 1) strncpy_zero(text, "Class Name and Message", 512);
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  g_syms = common_symbols_gettable();
  t_class *c = class_new("universal", fn(universal_new), nullptr, sizeof(Universal), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  class_addmethod(c, fn(universal_bang), "bang", 0);
  class_addmethod(c, fn(universal_int), "int", atomtype_long, 0);
  class_addmethod(c, fn(universal_float), "float", atomtype_float, 0);
  class_addmethod(c, fn(universal_list), "list", atomtype_gimme, 0);
  class_addmethod(c, fn(universal_anything), "anything", atomtype_gimme, 0);
  class_addmethod(c, fn(universal_send), "send", atomtype_gimme, 0);
  class_addmethod(c, fn(universal_assist), "assist", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("descend", gensym("char"), 0, nullptr, nullptr, offsetof(Universal, descend)));
  class_attr_addattr_format(c, "descend", "style", gensym("symbol"), 0, "s", gensym("onoff"));
  class_attr_addattr_format(c, "descend", "label", gensym("symbol"), 0, "s", gensym_tr("Descend into Subpatchers"));
  class_attr_addattr_parse(c, "descend", "basic", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, "descend", "default", gensym("symbol"), 0, "0");
  // A changed "descend" is kept with the patcher.
  class_attr_addattr_parse(c, "descend", "save", gensym("long"), 0, "1");
  class_register(gensym("box"), c);
  g_class = c;
}
