// Old-style class definitions. c_setup pushes a definition record (method
// entries in a handle, the class being built, aliases, the loader's creator
// record, the file's path id, where to store the handle); the definition
// calls fill it; c_install turns it into a registered class whose method
// records are the old-style handle: record 0 holds the class, then the
// methods in the order they were added, then a record with a null selector.
// Definitions nest through their previous pointer; all of this runs on the
// main thread, so the current-definition pointer is not locked.

#include "kernel/core/oldstyle_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/hashtab.h"
#include "zel/oldstyle.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::asMethod;
using zel::classes::ClassRecord;
using zel::classes::stripPluginSuffix;

// Method entries grow by this many records (the first block holds as many).
constexpr t_atom_long kEntriesStep = 10;
constexpr int kMaxConstructorTypes = 6;
constexpr short kFirstInletMethod = 1;
constexpr short kLastInletMethod = 9;
// The creation object's constructors start at this record.
constexpr t_atom_long kFirstCreatorRecord = 3;

struct AliasNode {
  t_symbol *name;
  AliasNode *next;
};

struct Definition {
  t_handle entries;
  ClassRecord klass;
  t_atom_long capacity;
  t_atom_long count;
  AliasNode *aliases;
  t_messlist *creator;
  short volume;
  t_messlist **output;
  Definition *previous;
  t_atom_long refused;
};

Definition *g_current = nullptr;

t_class *building(Definition *d) { return &d->klass.c; }

const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

t_messlist *entries(Definition *d) { return reinterpret_cast<t_messlist *>(*d->entries); }

bool grow(Definition *d) {
  if (d->count < d->capacity) return true;
  t_ptr_size bytes = (t_ptr_size)((d->count + kEntriesStep) * (t_atom_long)sizeof(t_messlist));
  if (!d->entries || sysmem_resizehandle(d->entries, bytes) != KERR_NONE) {
    error("out of memory while creating a class");
    return false;
  }
  d->capacity += kEntriesStep;
  return true;
}

void appendEntry(t_symbol *selector, method f, const char *types) {
  Definition *d = g_current;
  if (!d || !grow(d)) return;
  t_messlist &m = entries(d)[d->count++];
  m.selector = selector;
  m.function = f;
  std::memcpy(m.argtypes, types, 8);
}

void appendOneType(method f, const char *selector, char type) {
  char types[8] = {type, 0, 0, 0, 0, 0, 0, 0};
  appendEntry(gensym(selector), f, types);
}

void appendInletMethod(method f, short n, const char *prefix, char type) {
  if (n < kFirstInletMethod || n > kLastInletMethod) {
    object_error(nullptr, "inlet method out of range");
    n = kFirstInletMethod;
  }
  char selector[4];
  std::snprintf(selector, sizeof selector, "%s%d", prefix, (int)n);
  appendOneType(f, selector, type);
}

void clearClass(Definition *d) {
  t_class *c = building(d);
  sysmem_freeptr(c->constructor);
  t_symbol *name = c->name, *file = c->file_name;
  std::memset(&d->klass, 0, sizeof d->klass);
  c->name = name;
  c->file_name = file;
}

t_messlist *copyRecord(const t_messlist &m) {
  auto *copy = static_cast<t_messlist *>(sysmem_newptr(sizeof(t_messlist)));
  if (copy) *copy = m;
  return copy;
}

// A copy of the class record under another name, registered as an alias.
void registerAlias(t_class *c, t_symbol *name, t_symbol *space) {
  auto *copy = static_cast<ClassRecord *>(sysmem_newptr(sizeof(ClassRecord)));
  if (!copy) return;
  *copy = *reinterpret_cast<ClassRecord *>(c);
  copy->c.name = name;
  copy->c.flags |= CLASS_FLAG_ALIAS;
  if (class_doregister(space, &copy->c) != KERR_NONE) sysmem_freeptr(copy);
}

void registerAliases(Definition *d, t_class *c, t_symbol *space) {
  for (AliasNode *a = d->aliases; a; a = a->next) registerAlias(c, a->name, space);
}

// No handle asked for: a plug-in that registered its class itself gets the
// aliases of its definition for the class its file name names.
void aliasRegisteredClass(Definition *d) {
  t_symbol *file = building(d)->file_name;
  if (!file) return;
  if (t_symbol *stripped = stripPluginSuffix(file)) file = stripped;
  t_symbol *space = zel::classes::symBox();
  t_class *c = class_getifloaded(space, file);
  if (!c) {
    space = zel::classes::symNobox();
    c = class_getifloaded(space, file);
  }
  if (c) registerAliases(d, c, space);
}

ClassRecord *newClassRecord() {
  auto *r = static_cast<ClassRecord *>(sysmem_newptrclear(sizeof(ClassRecord)));
  if (!r) r = static_cast<ClassRecord *>(sysmem_newptrclear(sizeof(ClassRecord)));
  if (!r) error("out of memory while creating a class");
  return r;
}

// The handle: record 0 holds the class, then the entries, then the end.
t_messlist *makeHandle(Definition *d, t_class *c) {
  auto *handle = static_cast<t_messlist *>(sysmem_newptrclear((d->count + 2) * (t_ptr_size)sizeof(t_messlist)));
  if (!handle) return nullptr;
  handle[0].selector = reinterpret_cast<t_symbol *>(c);
  if (d->count > 0) std::memcpy(handle + 1, entries(d), (size_t)d->count * sizeof(t_messlist));
  return handle;
}

// A constructor of the creation object named after the class makes the
// class a box class built by that constructor.
void takeLegacyCreator(t_class *c) {
  t_object *creator = zel::dispatch::creationObject();
  if (!creator || !c->name) return;
  t_class *cc = zel::classes::fromObject(creator);
  if (!cc->methods) return;
  for (t_atom_long i = kFirstCreatorRecord; i < cc->method_count && cc->methods[i].selector; ++i) {
    if (cc->methods[i].selector != c->name) continue;
    t_messlist *copy = copyRecord(cc->methods[i]);
    if (!copy) return;
    sysmem_freeptr(c->constructor);
    c->constructor = copy;
    c->flags |= CLASS_FLAG_BOX;
    return;
  }
}

void install(Definition *d, t_messlist **out) {
  if (!out) {
    aliasRegisteredClass(d);
    return;
  }
  ClassRecord *r = newClassRecord();
  if (!r) return;
  *r = d->klass;
  building(d)->constructor = nullptr;  // now the new record's
  t_class *c = &r->c;
  if ((c->flags & CLASS_FLAG_BOX) || d->volume) {
    char gimme[8] = {atomtype_gimme, 0, 0, 0, 0, 0, 0, 0};
    appendEntry(ps_sendbox, asMethod(object_sendbox), gimme);
  }
  t_messlist *handle = makeHandle(d, c);
  if (!handle) {
    error("out of memory while creating a class");
    sysmem_freeptr(c->constructor);
    sysmem_freeptr(r);
    return;
  }
  *out = handle;
  c->methods = handle;
  c->method_count = d->count + 2;
  r->capacity = c->method_count;
  r->retired = nullptr;
  if (!c->constructor) c->constructor = copyRecord(handle[0]);
  if (d->volume) {
    class_setpath(c, d->volume);
    c->flags |= CLASS_FLAG_BOX;
    check_alias(text(c->file_name), text(c->name));
  } else {
    takeLegacyCreator(c);
  }
  t_symbol *space = (c->flags & CLASS_FLAG_BOX) ? zel::classes::symBox() : zel::classes::symNobox();
  // A class without a name can be found by nobody; it is only kept.
  if (c->name) class_doregister(space, c);
  registerAliases(d, c, space);
}

void endDefinition(Definition *d) {
  for (AliasNode *a = d->aliases; a;) {
    AliasNode *next = a->next;
    sysmem_freeptr(a);
    a = next;
  }
  g_current = d->previous;
  sysmem_freeptr(building(d)->constructor);
  if (d->entries) sysmem_freehandle(d->entries);
  sysmem_freeptr(d);
}

void addAlias(t_symbol *name) {
  if (!g_current || !name) return;
  auto *node = static_cast<AliasNode *>(sysmem_newptr(sizeof(AliasNode)));
  if (!node) return;
  node->name = name;
  node->next = g_current->aliases;
  g_current->aliases = node;
}

}  // namespace

namespace zel::oldstyle {

t_symbol *currentFileName() { return g_current ? building(g_current)->file_name : nullptr; }

short currentVolume() { return g_current ? g_current->volume : 0; }

void markCurrentAsBox() {
  if (g_current) building(g_current)->flags |= CLASS_FLAG_BOX;
}

}  // namespace zel::oldstyle

void c_setup(t_messlist *creator, t_symbol *name, short volume, t_symbol *filename) {
  auto *d = static_cast<Definition *>(sysmem_newptrclear(sizeof(Definition)));
  if (!d) return;
  d->entries = sysmem_newhandleclear(kEntriesStep * (t_ptr_size)sizeof(t_messlist));
  d->capacity = d->entries ? kEntriesStep : 0;
  building(d)->name = name;
  building(d)->file_name = filename;
  d->creator = creator;
  d->volume = volume;
  d->previous = g_current;
  g_current = d;
}

void c_new(t_symbol *name, method destructor, long size, short shortheader, short noinlet) {
  Definition *d = g_current;
  if (!d) return;
  clearClass(d);
  t_class *c = building(d);
  c->name = c->file_name = name;
  c->destructor = destructor;
  c->instance_size = size;
  c->short_header = shortheader ? 1 : 0;
  c->no_inlet = noinlet ? 1 : 0;
}

void c_addmess(method f, t_symbol *selector, ...) {
  char types[8];
  va_list ap;
  va_start(ap, selector);
  zel::classes::readMethodTypes(types, ap, false);
  va_end(ap);
  appendEntry(selector, f, types);
}

void c_install(t_messlist **location) {
  Definition *d = g_current;
  if (!d) return;
  if (!d->refused) install(d, location ? location : d->output);
  endDefinition(d);
}

void check_alias(const char *filename, const char *classname) {
  if (!filename || !classname || std::strcmp(filename, classname) == 0) return;
  t_symbol *file = gensym(filename);
  if (t_symbol *stripped = stripPluginSuffix(file)) file = stripped;
  if (std::strcmp(file->s_name, classname) != 0) addAlias(file);
}

extern "C" {

void setup(t_messlist **ident, method makefun, method freefun, long size, method menufun, int type, ...) {
  Definition *d = g_current;
  if (!d) return;
  if (menufun) {
    error("%s: old user interface objects not supported", text(building(d)->name));
    d->refused = 1;
    return;
  }
  if (!d->creator) {
    bug("extern class install: no newmess defined");
    return;
  }
  t_messlist *creator = d->creator;
  creator->function = makefun;
  std::memset(creator->argtypes, 0, 8);
  creator->argtypes[0] = (char)type;
  va_list ap;
  va_start(ap, type);
  for (int i = 1; i < kMaxConstructorTypes && creator->argtypes[i - 1] != 0; ++i)
    creator->argtypes[i] = (char)va_arg(ap, int);
  va_end(ap);
  clearClass(d);
  t_class *c = building(d);
  c->destructor = freefun;
  c->instance_size = size;
  c->flags = CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES;
  c->constructor = copyRecord(*creator);
  d->output = ident;
}

void addmess(method f, const char *selector, ...) {
  char types[8];
  va_list ap;
  va_start(ap, selector);
  zel::classes::readMethodTypes(types, ap, false);
  va_end(ap);
  appendEntry(gensym(selector), f, types);
}

void addbang(method f) { appendOneType(f, "bang", atomtype_nothing); }

void addint(method f) { appendOneType(f, "int", atomtype_long); }

void addfloat(method f) { appendOneType(f, "float", atomtype_float); }

void addinx(method f, short n) { appendInletMethod(f, n, "in", atomtype_long); }

void addftx(method f, short n) { appendInletMethod(f, n, "ft", atomtype_float); }

void class_setname(const char *classname, const char *filename) {
  if (!g_current) return;
  building(g_current)->name = gensym(classname);
  building(g_current)->file_name = gensym(filename);
}

void class_noinlet(t_messlist *handle) {
  if (handle && handle[0].selector) reinterpret_cast<t_class *>(handle[0].selector)->no_inlet = 1;
}

void class_setnoinlet(t_class *c) {
  if (c) c->no_inlet = 1;
}

void alias(const char *name) {
  if (name) addAlias(gensym(name));
}

}  // extern "C"
