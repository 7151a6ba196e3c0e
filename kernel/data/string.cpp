// The kernel text object: creation, reading, the lock rule and the class.
// Every public operation takes the string's lock when locking is on (read
// lock for readers, write lock for writers) and releases what it took; the
// _nolock forms take nothing. Writers live in string_write.cpp.

#include "kernel/data/string_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <mutex>

#include "kernel/core/atom_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/records_internal.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::string {

#ifndef NDEBUG
namespace {
// The strings this thread holds for writing; a few at a time.
thread_local std::vector<const t_string *> t_writeLocked;
}  // namespace

void noteWriteLock(const t_string *x, bool held) {
  if (held) {
    t_writeLocked.push_back(x);
    return;
  }
  auto it = std::find(t_writeLocked.begin(), t_writeLocked.end(), x);
  if (it != t_writeLocked.end()) t_writeLocked.erase(it);
}

bool writeLockedHere(const t_string *x) {
  return std::find(t_writeLocked.begin(), t_writeLocked.end(), x) != t_writeLocked.end();
}
#endif

namespace {

using zel::asMethod;

t_symbol *symGetptr() {
  return ps_getptr;
}

t_symbol *symString() {
  return ps_string;
}

t_symbol *symGetvaluetext() {
  return ps_getvaluetext;
}

// Fills a fresh string with the first n bytes of text in a block of
// `capacity` bytes; leaves it without text when the block cannot be had.
void fill(t_string *x, const char *text, t_atom_long n, t_atom_long capacity) {
  auto *block = static_cast<char *>(sysmem_newptr(capacity));
  if (!block) return;
  std::memcpy(block, text, (size_t)n);
  block[n] = '\0';
  x->text = block;
  x->length = n;
  x->capacity = capacity;
}

// ---- what atom code borrows from strings and objects

t_symbol *hookClassname(t_object *x) {
  return atom_objectisliving(x) ? object_classname(x) : ps_;
}

void hookWithText(t_object *x, void (*use)(const char *text, void *ctx), void *ctx) {
  if (isKernelString(x)) {
    auto *s = reinterpret_cast<t_string *>(x);
    RwHold hold(lockOf(s), RwHold::Read);
    use(s->text ? s->text : "", ctx);
    return;
  }
  // The box class of the same name answers "getptr" too.
  auto *text = static_cast<const char *>(object_method(x, symGetptr()));
  use(text ? text : "", ctx);
}

t_object *hookStringNew(const char *text) {
  return reinterpret_cast<t_object *>(string_new_fromcstring(text, 0));
}

void hookFree(t_object *x) { freeobject(x); }

void hookGetvaluetext(t_object *x, long *count, char **text) {
  object_method(x, symGetvaluetext(), count, text);
}

// One of the lock calls on the string's lock while locking is on; the lock, or null.
t_systhread_rwlock lockCall(t_string *x, long (*call)(t_systhread_rwlock)) {
  if (!x || !lockingOn(x)) return nullptr;
  bool taking = call == systhread_rwlock_rdlock || call == systhread_rwlock_wrlock;
  if (taking) ZEL_STRING_ASSERT_NOT_WRITE_LOCKED(x);
  if (call == systhread_rwlock_wrunlock) noteWriteLock(x, false);
  call(x->lock);
  if (call == systhread_rwlock_wrlock) noteWriteLock(x, true);
  return x->lock;
}

void installAtomHooks() {
  t_atom_objecthooks hooks{};
  hooks.classname = hookClassname;
  hooks.string_withtext = hookWithText;
  hooks.string_new = hookStringNew;
  hooks.object_free = hookFree;
  hooks.getvaluetext = hookGetvaluetext;
  atom_setobjecthooks(&hooks);
}

}  // namespace

t_class *stringClass() {
  static t_class *const c = class_new("string", asMethod(string_new), asMethod(string_free),
                                      sizeof(t_string), nullptr, atomtype_cant, 0);
  return c;
}

t_string *newWithText(const char *text, t_atom_long n) {
  t_class *c = stringClass();
  auto *x = static_cast<t_string *>(sysmem_newptr((t_ptr_size)(sizeof(t_string) + (size_t)n + 1)));
  if (!x) return nullptr;
  zel::records::placeHeader(&x->ob, c);
  // As string_new_fromcstring: the text stops at a nul, the block keeps the size asked for.
  t_atom_long copied = n > 0 ? (t_atom_long)strnlen(text, (size_t)n) : 0;
  x->text = reinterpret_cast<char *>(x + 1);
  if (copied > 0) std::memcpy(x->text, text, (size_t)copied);
  x->text[copied] = '\0';
  x->length = copied;
  x->capacity = n + 1;
  x->flags = 0;
  x->lock = nullptr;
  return x;
}

void releaseText(t_string *x) {
  if (x->text != reinterpret_cast<char *>(x + 1)) sysmem_freeptr(x->text);
}

void freeOwned(t_object *o) {
  zel::object::freeKnown(o, stringClass(), [o] { string_free(reinterpret_cast<t_string *>(o)); });
}

bool isKernelString(const t_object *x) {
  return x && x->o_messlist && x->o_magic == OBJECT_MAGIC && object_class(const_cast<t_object *>(x)) == stringClass();
}

}  // namespace zel::string

using namespace zel::string;
using zel::asMethod;

extern "C" {

void string_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = stringClass();
    zel::classes::addCantMethods(c, {
        {"getptr", asMethod(string_getptr)},
        {"reserve", asMethod(string_reserve)},
        {"append", asMethod(string_append)},
        {"clear", asMethod(string_clear)},
        {"replace", asMethod(string_replace)},
        {"substitute", asMethod(string_substitute)},
        {"chop", asMethod(string_chop)},
        {"getvalueof", asMethod(string_getvalueof)},
        {"setvalueof", asMethod(string_setvalueof)},
        {"getvaluetext", asMethod(string_getvaluetext)},
        {"setvaluetext", asMethod(string_setvaluetext)},
        {"object_clone", asMethod(string_clone)},
        {"setptr", asMethod(string_setptr)},
        {"serializeblob", asMethod(string_serializeblob)},
        {"deserializeblob", asMethod(string_deserializeblob)},
    });
    class_register(ps_nobox, c);
  });
  // Atom tests replace the hooks with stand-ins; starting again puts ours back.
  installAtomHooks();
}

t_string *string_new(const char *text) { return string_new_fromcstring(text, 0); }

t_string *string_new_fromcstring(const char *text, t_atom_long n) {
  auto *x = static_cast<t_string *>(object_alloc(stringClass()));
  if (!x || !text) return x;
  // A count past the text's end stops at its nul, so the length always
  // matches the bytes held; the block keeps the size asked for.
  t_atom_long capacity = (n > 0 ? n : (t_atom_long)std::strlen(text)) + 1;
  t_atom_long copied = n > 0 ? (t_atom_long)strnlen(text, (size_t)n) : capacity - 1;
  fill(x, text, copied, capacity);
  return x;
}

t_string *string_new_lock(const char *text) {
  t_string *x = string_new(text);
  if (!x) return nullptr;
  x->flags |= kLocking;
  if (!x->lock) systhread_rwlock_new(&x->lock, SYSTHREAD_RWLOCK_NORMAL);
  return x;
}

void string_free(t_string *x) {
  if (!x) return;
  releaseText(x);
  x->text = nullptr;
  x->length = x->capacity = 0;
  if (x->lock) systhread_rwlock_free(x->lock);
  x->lock = nullptr;
}

t_string *string_clone(t_string *x) {
  if (!x) return nullptr;
  RwHold hold(lockOf(x), RwHold::Read);
  auto *copy = static_cast<t_string *>(object_alloc(object_class(x)));
  if (!copy) return nullptr;
  if (x->text) fill(copy, x->text, x->length, x->length + 1);
  copy->flags = x->flags;
  // A copy never shares the source's lock.
  copy->lock = nullptr;
  if (copy->flags & kLocking) systhread_rwlock_new(&copy->lock, SYSTHREAD_RWLOCK_NORMAL);
  return copy;
}

t_zel_err string_clone_to_existing(t_string *source, t_string *destination) {
  if (!source || !destination || source == destination) return KERR_GENERIC;
  RwHold hold(lockOf(source), RwHold::Read);
  if (!source->text) return KERR_GENERIC;
  string_replace(destination, source->text);
  return KERR_NONE;
}

const char *string_getptr(t_string *x) {
  if (!x) return nullptr;
  RwHold hold(lockOf(x), RwHold::Read);
  return x->text;
}

char *string_copycstr(t_string *x) {
  if (!x) return nullptr;
  RwHold hold(lockOf(x), RwHold::Read);
  t_atom_long n = x->text ? x->length : 0;
  auto *block = static_cast<char *>(sysmem_newptr(n + 1));
  if (!block) return nullptr;
  if (n) std::memcpy(block, x->text, (size_t)n);
  block[n] = '\0';
  return block;
}

t_zel_err string_getvalueof(t_string *x, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  atom_setparse(count, atoms, x->text ? x->text : "");
  return KERR_NONE;
}

t_zel_err string_getvaluetext(t_string *x, long *size, char **text) {
  if (!x || !size || !text) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  const char *src = x->text ? x->text : "";
  t_atom_long n = x->text ? x->length : 0;
  if (*size > 0 && *text) {
    t_atom_long keep = n < *size - 1 ? n : *size - 1;
    std::memcpy(*text, src, (size_t)keep);
    (*text)[keep] = '\0';
    return KERR_NONE;
  }
  auto *block = static_cast<char *>(sysmem_newptr(n + 1));
  *text = block;
  *size = block ? (long)(n + 1) : 0;
  if (block) {
    std::memcpy(block, src, (size_t)n);
    block[n] = '\0';
  }
  return KERR_NONE;
}

t_zel_err string_serializeblob(t_string *x, t_handle *blob) {
  if (!blob) return KERR_GENERIC;
  *blob = nullptr;
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  t_atom_long n = x->text ? x->length : 0;
  t_handle h = sysmem_newhandle(n + 1);
  if (!h) return KERR_GENERIC;
  if (n) std::memcpy(*h, x->text, (size_t)n);
  (*h)[n] = '\0';
  *blob = h;
  return KERR_NONE;
}

t_systhread_rwlock string_rdlock(t_string *x) { return lockCall(x, systhread_rwlock_rdlock); }

t_systhread_rwlock string_wrlock(t_string *x) { return lockCall(x, systhread_rwlock_wrlock); }

t_systhread_rwlock string_rdunlock(t_string *x) { return lockCall(x, systhread_rwlock_rdunlock); }

t_systhread_rwlock string_wrunlock(t_string *x) { return lockCall(x, systhread_rwlock_wrunlock); }

void string_toatom(t_atom *a) {
  if (!a || a->a_type != atomtype_obj) return;
  t_object *x = a->a_w.w_obj;
  // Every text a read document holds comes here once: the kernel's own
  // strings are read in place and end by the lean path (the atom held the
  // only reference); of another class of the name, the object is asked.
  const bool own = isKernelString(x);
  if (!own && (!x || !x->o_messlist || x->o_magic != OBJECT_MAGIC || object_classname(x) != symString())) return;
  auto *text = own ? string_getptr(reinterpret_cast<t_string *>(x))
                   : static_cast<const char *>(object_method(x, symGetptr()));
  t_symbol *s = gensym(text ? text : "");
  freeOwned(x);  // freeobject for any other class
  atom_setsym(a, s);
}

}  // extern "C"
