// The framework of the text family: input methods that turn any message into
// one text for the class's "stringproc" (through "atomproc"), per-object
// input texts and registered output texts, and the object mutex with the
// texts' own locks (object mutex, then inputs in inlet order, then outputs
// in outlet order). The texts' write locks are not recursive, so a bang
// fills its outputs with the _nolock writers, and nothing here sends while
// it holds a lock.

#include <algorithm>
#include <cstring>

#include "kernel/data/string_internal.h"
#include "objects/data/stringobj_internal.h"

using namespace zel::data;
using namespace zel::data::text;

namespace zel::data::text {

const Symbols &tsyms() {
  static const Symbols s = {gensym("stringobj_incount"), gensym("stringobj_outcount"), gensym("stringobj_inlets"),
                            gensym("stringobj_outlets"), gensym("stringobj_freefn"),   gensym("stringproc"),
                            gensym("dictproc"),          gensym("arrayproc"),          gensym("length"),
                            gensym("stringwrap"),        gensym("helpname")};
  return s;
}

namespace {

t_linklist *records(t_object *x, t_symbol *key) {
  t_object *list = nullptr;
  if (x) object_obex_lookup(x, key, &list);
  return reinterpret_cast<t_linklist *>(list);
}

long classCount(t_object *x, t_symbol *key) {
  t_class *c = x ? object_class(x) : nullptr;
  return c ? (long)(intptr_t)class_extra_lookup(c, key) : 0;
}

}  // namespace

t_stringobj_inlet *inletRecord(t_object *x, long index) {
  t_linklist *l = records(x, tsyms().inlets);
  if (!l || index < 0 || index >= (long)linklist_getsize(l)) return nullptr;
  return static_cast<t_stringobj_inlet *>(linklist_getindex(l, index));
}

t_stringobj_outlet *outletRecord(t_object *x, long index) {
  t_linklist *l = records(x, tsyms().outlets);
  if (!l || index < 0 || index >= (long)linklist_getsize(l)) return nullptr;
  return static_cast<t_stringobj_outlet *>(linklist_getindex(l, index));
}

long inletCount(t_object *x) {
  t_linklist *l = records(x, tsyms().inlets);
  return l ? (long)linklist_getsize(l) : 0;
}

long outletCount(t_object *x) {
  t_linklist *l = records(x, tsyms().outlets);
  return l ? (long)linklist_getsize(l) : 0;
}

long classIncount(t_object *x) { return classCount(x, tsyms().incount); }
long classOutcount(t_object *x) { return classCount(x, tsyms().outcount); }

t_systhread_mutex objectMutex(t_object *x) {
  t_object *m = nullptr;
  if (x) object_obex_lookup(x, syms().lock, &m);
  return reinterpret_cast<t_systhread_mutex>(m);
}

Locked::Locked(t_object *x) : x_(x), slots_(fixed_) {
  base_ = stringobj_lockrecord_outbase(x);
  size_ = stringobj_lockrecord_size(x);
  if (size_ > STRINGOBJ_LOCK_SLOTS) {
    slots_ = static_cast<t_string **>(sysmem_newptrclear(size_ * (long)sizeof(t_string *)));
    if (!slots_) {
      // Without room for every output, lock what the fixed record holds.
      slots_ = fixed_;
      size_ = STRINGOBJ_LOCK_SLOTS;
      base_ = std::min<long>(base_, STRINGOBJ_LOCK_OUTBASE);
    }
  }
  // Classes that store no counts (string.passcmp) lock all their records.
  long in = classIncount(x), out = classOutcount(x);
  if (in == 0 && out == 0) {
    in = inletCount(x);
    out = outletCount(x);
  }
  stringobj_lock_direct(x, slots_, std::min(in, base_), std::min(out, size_ - base_));
}

void Locked::unlock() {
  if (!held_) return;
  held_ = false;
  stringobj_unlock(x_, slots_);
  if (slots_ != fixed_) sysmem_freeptr(slots_);
  slots_ = fixed_;
}

const char *Locked::text(long i) const {
  // The read lock is held already; taking it again could wait on a writer.
  t_string *s = in(i);
  return s ? s->text : nullptr;
}

void Locked::replaceInput(long i, const char *text) {
  t_string *s = in(i);
  if (!s) return;
  string_rdunlock(s);
  string_replace(s, text);
  string_rdlock(s);
}

void sendOutput(t_object *x, long i) {
  if (t_stringobj_outlet *r = outletRecord(x, i))
    if (r->outlet && r->name) outlet_string(r->outlet, r->name);
}

std::string render(long count, const t_atom *atoms) {
  if (count <= 0 || !atoms) return std::string();
  long size = 0;
  char *text = nullptr;
  atom_gettext(count, atoms, &size, &text, 0x182);
  std::string s = text && size > 0 ? text : "";
  if (text) sysmem_freeptr(text);
  return s;
}

long charLength(const char *p) {
  if (!p || !*p) return 0;
  long n = charset_utf8_char_bytelength(p);
  if (n <= 0) return 1;
  // A sequence cut short by the nul ends at the nul.
  for (long k = 1; k < n; ++k)
    if (!p[k]) return k;
  return n;
}

void charStarts(const char *text, std::vector<size_t> &starts) {
  starts.clear();
  size_t i = 0;
  if (text) {
    // Counting stops at a byte that cannot start a character.
    while (text[i] && charset_utf8_char_bytelength(text + i) > 0) {
      starts.push_back(i);
      i += (size_t)charLength(text + i);
    }
  }
  starts.push_back(i);
}

}  // namespace zel::data::text

namespace {

t_class *g_inletClass = nullptr;
t_class *g_outletClass = nullptr;

using AtomProc = t_atom_long (*)(t_object *, long, t_atom *, long);
using StringProc = t_atom_long (*)(t_object *, const char *);
using ValueProc = void (*)(t_object *, t_object *);

// The class's hook of that name, as the function type its callers use.
template <typename F>
F hookOf(t_object *x, t_symbol *name) {
  if (t_class *c = x ? object_class(x) : nullptr)
    if (t_object *m = class_getmethod_object(c, name))
      if (method f = method_object_getmethod(m)) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f));
  return nullptr;
}

// The input path's empty text: "emptystring" becomes an object atom of it,
// which renders as nothing. Never written to.
t_string *sharedEmpty() {
  static t_string *const s = string_new("");
  return s;
}

void stringobj_int(t_object *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  stringobj_setatoms(x, nullptr, 1, &a, STRINGOBJ_KIND_INT);
}

void stringobj_float(t_object *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  stringobj_setatoms(x, nullptr, 1, &a, STRINGOBJ_KIND_FLOAT);
}

void stringobj_list(t_object *x, t_symbol *, long argc, t_atom *argv) {
  stringobj_setatoms(x, nullptr, argc, argv, STRINGOBJ_KIND_LIST);
}

void stringobj_anything(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  stringobj_setatoms(x, s, argc, argv, s ? STRINGOBJ_KIND_ANYTHING : STRINGOBJ_KIND_LIST);
}

// "dictionary" or "array" naming a registered value: the value, held, to
// the class's hook; nothing without a hook or a value.
void valueToHook(t_object *x, t_symbol *s, long argc, t_atom *argv, t_symbol *space, t_symbol *hook) {
  auto proc = hookOf<ValueProc>(x, hook);
  if (!proc) return;
  t_symbol *name = nullptr;
  if (argc == 1 && argv && argv->a_type == atomtype_sym)
    name = argv->a_w.w_sym;
  else if (s && std::strncmp(s->s_name, "obj:", 4) == 0)
    name = s;
  if (!name) return;
  auto *v = static_cast<t_object *>(object_findregistered(space, name));
  if (!v || object_retain(v) != KERR_NONE) return;
  proc(x, v);
  object_release(v);
}

void stringobj_dictionary(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  valueToHook(x, s, argc, argv, syms().dictionary, tsyms().dictproc);
}

void stringobj_arrayobj(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  valueToHook(x, s, argc, argv, syms().array, tsyms().arrayproc);
}

void stringobj_stringobj(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  if (s == syms().string && argc == 1 && argv && argv->a_type == atomtype_sym)
    if (t_object *v = stringobj_findregistered_retain(argv->a_w.w_sym)) {
      t_atom a;
      atom_setobj(&a, v);
      stringobj_setatoms(x, nullptr, 1, &a, STRINGOBJ_KIND_STRING);
      stringobj_release(v);
      return;
    }
  stringobj_setatoms(x, nullptr, argc, argv, STRINGOBJ_KIND_STRING);
}

void *stringobj_inlet_new_c(t_object *owner, t_atom_long index) { return stringobj_inlet_new(owner, index); }
void *stringobj_outlet_new_c(t_object *owner, t_atom_long index) { return stringobj_outlet_new(owner, index); }

}  // namespace

extern "C" {

void stringobj_support_init(void) {
  static const bool inited = [] {
    for (const char *s : {"array", "stringobj_incount", "stringobj_inlets", "stringobj_outcount",
                          "stringobj_outlets", "stringobj_freefn", "atomproc", "dictproc", "arrayproc",
                          "stringproc"})
      gensym(s);
    g_inletClass = class_new("stringobj_inlet", fn(stringobj_inlet_new_c), fn(stringobj_inlet_free),
                             sizeof(t_stringobj_inlet), nullptr, atomtype_cant, 0);
    if (g_inletClass) class_register(syms().nobox, g_inletClass);
    g_outletClass = class_new("stringobj_outlet", fn(stringobj_outlet_new_c), fn(stringobj_outlet_free),
                              sizeof(t_stringobj_outlet), nullptr, atomtype_cant, 0);
    if (g_outletClass) class_register(syms().nobox, g_outletClass);
    tsyms();
    return true;
  }();
  (void)inited;
}

void stringobj_setupclass(t_class *c, long in, long out, long flags) {
  if (!c) return;
  stringobj_support_init();
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  struct Input {
    long bit;
    method m;
    const char *name;
    short type;
  } inputs[] = {
      {STRINGOBJ_NO_INT, fn(stringobj_int), "int", atomtype_long},
      {STRINGOBJ_NO_FLOAT, fn(stringobj_float), "float", atomtype_float},
      {STRINGOBJ_NO_LIST, fn(stringobj_list), "list", atomtype_gimme},
      {STRINGOBJ_NO_ANYTHING, fn(stringobj_anything), "anything", atomtype_gimme},
      {STRINGOBJ_NO_DICTIONARY, fn(stringobj_dictionary), "dictionary", atomtype_gimme},
      {STRINGOBJ_NO_ARRAY, fn(stringobj_arrayobj), "array", atomtype_gimme},
      {STRINGOBJ_NO_STRING, fn(stringobj_stringobj), "string", atomtype_gimme},
      {STRINGOBJ_NO_INLETINFO, fn(stdinletinfo), "inletinfo", atomtype_cant},
  };
  for (const Input &i : inputs) {
    bool refused = (i.bit == STRINGOBJ_NO_DICTIONARY && (flags & STRINGOBJ_REFUSE_DICTIONARY)) ||
                   (i.bit == STRINGOBJ_NO_ARRAY && (flags & STRINGOBJ_REFUSE_ARRAY));
    if (refused) {
      class_addmethod(c, fn(stringobj_method_unsupported), i.name, atomtype_gimme, 0);
      if (t_object *m = class_getmethod_object(c, gensym(i.name)))
        object_addattr(m, attribute_new_long("undocumented", syms().long_, 0, 1));
    } else if (!(flags & i.bit)) {
      class_addmethod(c, i.m, i.name, i.type, 0);
    }
  }
  if (in > 0) class_extra_storeflags(c, tsyms().incount, reinterpret_cast<t_object *>((intptr_t)in), 2);
  if (out > 0) class_extra_storeflags(c, tsyms().outcount, reinterpret_cast<t_object *>((intptr_t)out), 2);
  if (c->destructor != fn(stringobj_freeobject)) {
    class_extra_storeflags(c, tsyms().freefn, reinterpret_cast<t_object *>(c->destructor), 2);
    c->destructor = fn(stringobj_freeobject);
  }
}

void stringobj_setupobject_direct(t_object *x, long in, long out) {
  if (!x) return;
  stringobj_support_init();
  for (int which = 0; which < 2; ++which) {
    long n = which == 0 ? in : out;
    if (n <= 0) continue;
    t_linklist *list = linklist_new();
    if (!list) continue;
    for (long i = n - 1; i >= 0; --i) {
      void *rec = which == 0 ? stringobj_inlet_new(x, i) : stringobj_outlet_new(x, i);
      if (rec) linklist_insertindex(list, rec, 0);
    }
    object_obex_store(x, which == 0 ? tsyms().inlets : tsyms().outlets, reinterpret_cast<t_object *>(list));
  }
  t_systhread_mutex m = nullptr;
  if (!objectMutex(x) && systhread_mutex_new(&m, 0) == 0 && m)
    object_obex_storeflags(x, syms().lock, reinterpret_cast<t_object *>(m), 2);
}

void *stringobj_inlet_new(t_object *owner, t_atom_long index) {
  stringobj_support_init();
  auto *r = static_cast<t_stringobj_inlet *>(object_alloc(g_inletClass));
  if (!r) return nullptr;
  r->owner = owner;
  r->index = index < 0 ? 0 : index;
  r->string = string_new_lock("");
  r->proxy = r->index > 0 ? proxy_new(owner, r->index, nullptr) : nullptr;
  if (!r->string || (r->index > 0 && !r->proxy)) {
    freeobject(&r->ob);
    return nullptr;
  }
  return r;
}

void stringobj_inlet_free(t_stringobj_inlet *x) {
  if (x->string) freeobject(reinterpret_cast<t_object *>(x->string));
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->string = nullptr;
  x->proxy = nullptr;
}

void *stringobj_outlet_new(t_object *owner, t_atom_long index) {
  stringobj_support_init();
  auto *r = static_cast<t_stringobj_outlet *>(object_alloc(g_outletClass));
  if (!r) return nullptr;
  r->owner = owner;
  r->index = index < 0 ? 0 : index;
  r->name = symbol_unique();
  if (t_string *s = string_new_lock("")) {
    auto *got = (t_object *)object_register(gensym("string"), r->name, reinterpret_cast<t_object *>(s));
    r->string = reinterpret_cast<t_string *>(got);
    if (!got) freeobject(reinterpret_cast<t_object *>(s));
  }
  r->outlet = outlet_new(owner, nullptr);
  if (!r->string || !r->outlet) {
    freeobject(&r->ob);
    return nullptr;
  }
  return r;
}

void stringobj_outlet_free(t_stringobj_outlet *x) {
  if (x->string) object_release(reinterpret_cast<t_object *>(x->string));
  x->string = nullptr;
}

long stringobj_lockrecord_outbase(t_object *x) {
  return std::max<long>(STRINGOBJ_LOCK_OUTBASE, x ? inletCount(x) : 0);
}

long stringobj_lockrecord_size(t_object *x) {
  return std::max<long>(STRINGOBJ_LOCK_SLOTS, stringobj_lockrecord_outbase(x) + (x ? outletCount(x) : 0));
}

t_zel_err stringobj_lock_direct(t_object *x, t_string **record, long in, long out) {
  if (!x) return KERR_GENERIC;
  if (t_systhread_mutex m = objectMutex(x)) systhread_mutex_lock(m);
  if (!record) return KERR_NONE;
  long base = stringobj_lockrecord_outbase(x);
  in = std::min<long>(in, inletCount(x));
  out = std::min<long>(out, outletCount(x));
  for (long i = 0; i < in; ++i) {
    t_stringobj_inlet *r = inletRecord(x, i);
    if (!r || !r->string) continue;
    string_rdlock(r->string);
    record[i] = r->string;
  }
  for (long i = 0; i < out; ++i) {
    t_stringobj_outlet *r = outletRecord(x, i);
    if (!r || !r->string) continue;
    string_wrlock(r->string);
    record[base + i] = r->string;
  }
  return KERR_NONE;
}

void stringobj_unlock(t_object *x, t_string **record) {
  if (!x) return;
  long base = stringobj_lockrecord_outbase(x);
  long size = stringobj_lockrecord_size(x);
  if (t_systhread_mutex m = objectMutex(x)) systhread_mutex_unlock(m);
  if (!record) return;
  // Only what the lock filled is non-null: the record came in zeroed.
  for (long i = 0; i < size; ++i) {
    if (!record[i]) continue;
    if (i < base)
      string_rdunlock(record[i]);
    else
      string_wrunlock(record[i]);
    record[i] = nullptr;
  }
}

t_atom_long stringobj_setatoms(t_object *x, t_symbol *s, long count, t_atom *atoms, long kind) {
  if (!x) return -1;
  auto proc = hookOf<AtomProc>(x, syms().atomproc);
  if (!proc) proc = stringobj_atomproc_default;
  gensym("emptystring");
  t_string *empty = sharedEmpty();
  if (count < 0 || !atoms) count = 0;
  long n = count + (s ? 1 : 0);
  if (n == 0) return -1;
  auto *block = static_cast<t_atom *>(sysmem_newptr(n * (long)sizeof(t_atom)));
  if (!block) return -1;
  long k = 0;
  if (s) atom_setsym(&block[k++], s);
  for (long i = 0; i < count; ++i) block[k++] = atoms[i];
  for (long i = 0; i < n; ++i)
    if (block[i].a_type == atomtype_sym && block[i].a_w.w_sym == syms().emptystring && empty)
      atom_setobj(&block[i], empty);
  proc(x, n, block, kind);
  sysmem_freeptr(block);
  return 0;
}

t_atom_long stringobj_atomproc_default(t_object *x, long count, t_atom *atoms, long) {
  long size = 0;
  char *text = nullptr;
  if (count > 0 && atoms) atom_gettext(count, atoms, &size, &text, 0x182);
  auto proc = hookOf<StringProc>(x, tsyms().stringproc);
  if (!proc) proc = stringobj_stringproc_default;
  t_atom_long result = proc(x, text && size > 0 ? text : "");
  if (text) sysmem_freeptr(text);
  return result;
}

t_atom_long stringobj_stringproc_default(t_object *x, const char *text) {
  long inlet = (long)proxy_getinlet(x);
  t_stringobj_inlet *r = inletRecord(x, inlet);
  t_systhread_mutex m = objectMutex(x);
  if (m) systhread_mutex_lock(m);
  if (r && r->string) string_replace(r->string, text);
  if (m) systhread_mutex_unlock(m);
  if (!r) return 0;
  if (inlet != 0) return 1;
  method bang = object_getmethod(x, syms().bang);
  if (!bang || bang == fn(method_false)) return 0;
  return (t_atom_long)(intptr_t)bang(x);
}

void stringobj_method_unsupported(t_object *x, t_symbol *s, long, t_atom *) {
  object_warn(x, "doesn't understand '%s'", s ? s->s_name : "");
}

void stringobj_freeobject(t_object *x) {
  if (t_class *c = object_class(x)) {
    auto own = reinterpret_cast<method>(class_extra_lookup(c, tsyms().freefn));
    if (own && own != fn(stringobj_freeobject)) own(x);
  }
  if (t_systhread_mutex m = objectMutex(x)) {
    object_obex_chuck(x, syms().lock);
    systhread_mutex_free(m);
  }
}

t_atom_long stringobj_indexof_impl(const char *text, const char *pattern, t_atom_long start) {
  if (!text || !pattern || start < 0) return -1;
  std::vector<size_t> t, p;
  charStarts(text, t);
  charStarts(pattern, p);
  long n = (long)t.size() - 1, m = (long)p.size() - 1;
  if (start >= n || m == 0) return -1;
  for (long pos = (long)start; pos + m <= n; ++pos) {
    bool match = true;
    for (long k = 0; k < m && match; ++k) {
      size_t tl = t[pos + k + 1] - t[pos + k], pl = p[k + 1] - p[k];
      match = tl == pl && std::memcmp(text + t[pos + k], pattern + p[k], tl) == 0;
    }
    if (match) return pos;
  }
  return -1;
}

void string_internals_init(void) {
  static bool done = false;
  if (done) return;
  done = true;
  gensym("emptystring");
  internalsFirstHalf();
  internalsSecondHalf();
}

}  // extern "C"
