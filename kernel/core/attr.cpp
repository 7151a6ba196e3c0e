// The methods every attribute class shares: names and types, accessors and
// their method types, permissions, filters, get and set through the filters,
// the value as text and as a template of dollar atoms; the building blocks
// of attribute classes; the typed setter; and attr_init, which makes the
// kernel's six attribute classes. A filter is any object with a "filter"
// method, called as filter(filter, "filter", count, atoms, owner, attr) to
// change the atoms in place.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::attr {
namespace {

using zel::asMethod;
using zel::invoke;

// A set through a set filter works on a stack copy of at most this many
// atoms, so that filtering never allocates.
constexpr long kFilterAtoms = 256;
// "getformat" gives at most this many dollar atoms: $1 to $9.
constexpr long kFormatAtoms = 9;
// Above this size "getformat" asks the value for its real count.
constexpr long kFormatFetchAbove = 4;

// Null until attribute_setstylegetters runs. The two getters are only compared with an attribute's
// getter, not called from here.
std::atomic<method> g_styleGetter{nullptr};
std::atomic<method> g_fillGetter{nullptr};

bool living(const t_object *x) { return x && x->o_messlist && x->o_magic == OBJECT_MAGIC; }

t_object *extAccessor(t_attribute *x, t_symbol *key) {
  t_object *f = nullptr;
  object_obex_lookup(x, key, &f);
  return f;
}

// The selector goes in twice: the first picks the method, the second is the filter method's own
// first argument. The count is widened to pointer size because it travels as an untyped argument.
void runFilter(t_object *filter, void *owner, t_attribute *x, long count, t_atom *atoms) {
  object_method(filter, ps_filter, ps_filter, (void *)(t_ptr_int)count, atoms, owner, x);
}

// Without a getter the caller's count and atoms stay as they were, so they must hold valid values
// before the call.
t_zel_err callGetter(method getter, void *owner, t_attribute *x, long *count, t_atom **atoms) {
  return getter ? invoke<t_zel_err>(getter, owner, x, count, atoms) : (t_zel_err)KERR_GENERIC;
}

// The filtered copy goes to the setter; the caller's atoms stay untouched.
t_zel_err filteredSet(method setter, void *owner, t_attribute *x, long count, t_atom *atoms) {
  t_atom copy[kFilterAtoms];
  // A count of 300 becomes 256, and a negative count or null atoms become 0. The filter and the
  // setter still run with zero atoms.
  long n = atoms ? std::min(std::max(count, 0L), kFilterAtoms) : 0;
  if (n) std::memcpy(copy, atoms, (size_t)n * sizeof(t_atom));
  // n goes in by value, so a filter can change the atoms but not how many reach the setter.
  runFilter(x->filterset, owner, x, n, copy);
  return setter ? invoke<t_zel_err>(setter, owner, x, n, copy) : (t_zel_err)KERR_GENERIC;
}

// Handed out by getMethod in place of the plain getter, so a caller that fetches the accessor and
// calls it directly still gets filtered atoms. The filter runs whatever the getter returned, and
// the getter's result is what comes back.
t_zel_err getWrapper(void *owner, t_attribute *x, long *count, t_atom **atoms) {
  if (!x || !x->filterget) return KERR_BADPTR;
  t_zel_err err = callGetter(x->get, owner, x, count, atoms);
  runFilter(x->filterget, owner, x, *count, *atoms);
  return err;
}

t_zel_err setWrapper(void *owner, t_attribute *x, long count, t_atom *atoms) {
  return attr_filterset_wrap_method(owner, x, count, atoms, x ? x->set : nullptr);
}

void freeFilter(t_object *f) {
  if (living(f)) freeobject(f);
}

// ---- shared methods (argument type atomtype_cant)

t_symbol *getName(t_attribute *x) { return x ? x->name : ps_; }
t_symbol *getType(t_attribute *x) { return x ? x->type : ps_; }

// The filter slots are looked at on each request. A caller that keeps the returned pointer while a
// filter is added or removed goes on using the accessor of the earlier state.
method getMethod(t_attribute *x, t_symbol *s) {
  if (!x) return nullptr;
  if (s == ps_get) return x->filterget ? asMethod(getWrapper) : x->get;
  if (s == ps_set) return x->filterset ? asMethod(setWrapper) : x->set;
  // The extended accessors are function pointers stored under their selector among the attribute's
  // own objects, hence the cast back from an object pointer.
  if (s == ps_get_ext || s == ps_set_ext) return reinterpret_cast<method>(extAccessor(x, s));
  return nullptr;
}

// The order decides when several bits are set: the low-priority variant wins over its plain form,
// and usurp over defer. With both defer and usurp_low set the answer is usurp_low; with none it is
// a plain gimme.
long methodTypeOf(t_atom_long flags, t_atom_long defer, t_atom_long usurp, t_atom_long defer_low,
                  t_atom_long usurp_low) {
  if (flags & usurp_low) return atomtype_usurp_low;
  if (flags & usurp) return atomtype_usurp;
  if (flags & defer_low) return atomtype_defer_low;
  if (flags & defer) return atomtype_defer;
  return atomtype_gimme;
}

long getMethodType(t_attribute *x, t_symbol *s) {
  if (!x) return atomtype_gimme;
  t_atom_long f = flagsOf(x);
  if (s == ps_get)
    return methodTypeOf(f, attrflag_get_defer, attrflag_get_usurp, attrflag_get_defer_low, attrflag_get_usurp_low);
  if (s == ps_set)
    return methodTypeOf(f, attrflag_set_defer, attrflag_set_usurp, attrflag_set_defer_low, attrflag_set_usurp_low);
  return atomtype_gimme;
}

// The bits mean "closed", so flags of 0 leave an attribute open in all four ways. A null attribute
// counts as closed.
long openUnless(t_attribute *x, t_atom_long bit) { return x && !(flagsOf(x) & bit) ? 1 : 0; }
long canGet(t_attribute *x) { return openUnless(x, attrflag_get_closed); }
long canSet(t_attribute *x) { return openUnless(x, attrflag_set_closed); }
long userCanGet(t_attribute *x) { return openUnless(x, attrflag_user_get_closed); }
long userCanSet(t_attribute *x) { return openUnless(x, attrflag_user_set_closed); }

// method_false in answer to the lookup means that the object has no usable "filter" method. A null
// filter is not refused, because installing null is how a filter is removed.
bool refusedFilter(t_object *filter) {
  return filter && object_getmethod(filter, ps_filter) == asMethod(method_false);
}

t_zel_err filterGet(t_attribute *x, t_object *filter) {
  if (!x) return KERR_BADPTR;
  if (refusedFilter(filter)) return KERR_GENERIC;
  // A replaced get filter is freed like a replaced set filter: nothing
  // else holds it, so keeping it would only leak it.
  t_object *old = x->filterget;
  x->filterget = filter;
  // One object may serve as both filters, so the old one is freed only when the set slot does not
  // hold it too.
  if (old && old != filter && old != x->filterset) freeFilter(old);
  return KERR_NONE;
}

t_zel_err filterSet(t_attribute *x, t_object *filter) {
  if (!x) return KERR_BADPTR;
  if (refusedFilter(filter)) return KERR_GENERIC;
  // Installing the filter already in place must not free it.
  t_object *old = x->filterset;
  // The slot is changed before the old filter is freed, so the attribute does not point at a
  // filter that is being freed.
  x->filterset = filter;
  if (old && old != filter && old != x->filterget) freeFilter(old);
  return KERR_NONE;
}

t_object *getFilterSet(t_attribute *x) { return x ? x->filterset : nullptr; }

// The getter's own error is dropped: once the pointers pass the check the result is KERR_NONE, and
// the caller must judge by the count and atoms. It calls x->get and not the wrapper, or the filter
// would run twice.
t_zel_err getValue(t_attribute *x, void *owner, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return KERR_BADPTR;
  callGetter(x->get, owner, x, count, atoms);
  if (x->filterget) runFilter(x->filterget, owner, x, *count, *atoms);
  return KERR_NONE;
}

// The setter's result is dropped here too, and an attribute without a setter accepts the value
// silently. A set filter limits the value to the first 256 atoms; without one the caller's atoms
// go to the setter directly and in full.
t_zel_err setValue(t_attribute *x, void *owner, long count, t_atom *atoms) {
  if (!x) return KERR_BADPTR;
  if (x->filterset)
    filteredSet(x->set, owner, x, count, atoms);
  else if (x->set)
    invoke<t_zel_err>(x->set, owner, x, count, atoms);
  return KERR_NONE;
}

t_zel_err setName(t_attribute *x, t_symbol *s) {
  if (!x) return KERR_BADPTR;
  x->name = s ? s : ps_;
  return KERR_NONE;
}

t_symbol *normalType(t_symbol *type) { return type && type != ps_ ? type : ps_atom; }

t_zel_err setType(t_attribute *x, t_symbol *s) {
  if (!x) return KERR_BADPTR;
  x->type = normalType(s);
  return KERR_NONE;
}

t_zel_err setMethod(t_attribute *x, t_symbol *s, method f) {
  if (!x) return KERR_BADPTR;
  if (s == ps_get) {
    // A null function asks the attribute itself for its default, so each attribute class can
    // supply its own.
    x->get = f ? f : reinterpret_cast<method>(object_method(x, ps_get_default));
  } else if (s == ps_set) {
    x->set = f ? f : reinterpret_cast<method>(object_method(x, ps_set_default));
  } else if (s == ps_get_ext || s == ps_set_ext) {
    // The stored pointer is a function and not an object; the reference flag keeps the attribute
    // from freeing it as one.
    object_obex_storeflags(x, s, reinterpret_cast<t_object *>(f), ownflag_reference);
  }
  return KERR_NONE;
}

t_zel_err setFlags(t_attribute *x, t_atom_long flags) {
  if (!x) return KERR_BADPTR;
  __atomic_store_n(&x->flags, flags, __ATOMIC_RELEASE);
  return KERR_NONE;
}

t_atom_long getFlags(t_attribute *x) { return x ? flagsOf(x) : 0; }

// ---- the value as text ("gettext")

bool textualType(Kind k) {
  return k == Kind::Long || k == Kind::Int32 || k == Kind::AtomLong || k == Kind::Char || k == Kind::Symbol ||
         k == Kind::Float32 || k == Kind::Float64 || k == Kind::Atom;
}

// The width comes from the lead byte alone: 0xC3 gives 2, 0xE2 gives 3. Bytes that fit no range
// count as one, so the walk moves on.
size_t utf8Width(unsigned char b) {
  if (b >= 0xF0 && b <= 0xF7) return 4;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xC0 && b <= 0xDF) return 2;
  return 1;
}

// The byte length of the first maxchars characters, and whether the text
// holds more; a continuation byte where a character should start ends it.
size_t cutCharacters(const char *text, long maxchars, bool *cut) {
  size_t pos = 0;
  long chars = 0;
  *cut = false;
  while (text[pos]) {
    auto b = (unsigned char)text[pos];
    if ((b & 0xC0) == 0x80) break;
    // Tested only while text remains, so a text of exactly maxchars characters is not marked as
    // cut. With a limit of 2, "aéb" stops at byte 3, after one byte for a and two for é, and is
    // cut.
    if (chars == maxchars) {
      *cut = true;
      return pos;
    }
    // The test for the end of the text keeps a character with missing bytes from carrying pos past
    // the terminator.
    for (size_t i = utf8Width(b); i > 0 && text[pos]; --i) ++pos;
    ++chars;
  }
  return pos;
}

// size counts the terminator, and what does not fit is dropped. With size 8, "hello" and an
// ellipsis, room is 7, the text takes 5 and only the first 2 bytes of the ellipsis follow.
void copyWithEllipsis(char *dst, long size, const char *src, size_t length, bool ellipsis) {
  if (size <= 0) return;
  size_t room = (size_t)size - 1;
  size_t n = std::min(length, room);
  std::memcpy(dst, src, n);
  dst[n] = 0;
  if (!ellipsis) return;
  static const char kMore[] = " ...";
  size_t more = std::min(room - n, sizeof kMore - 1);
  std::memcpy(dst + n, kMore, more);
  dst[n + more] = 0;
  if (more < sizeof kMore - 1) dst[size - 1] = 0;
}

// With *text null or *size 0 a new block is made, which the caller frees with sysmem_freeptr;
// otherwise the caller's block of *size bytes is filled and *size stays. A value that is empty or
// has no text form leaves both untouched and still gives KERR_NONE.
t_zel_err getText(t_attribute *x, void *owner, long *size, char **text, long maxvalues, long maxchars, long flags) {
  if (!x || !owner || !size || !text) return KERR_GENERIC;
  Kind k = kindOf(x->type);
  long count = 0;
  t_atom *atoms = nullptr;
  getValue(x, owner, &count, &atoms);
  if (count > 0 && atoms && textualType(k)) {
    long n = count;
    // maxvalues limits numbers and characters only; symbols and mixed atoms are shortened by
    // maxchars alone.
    if (k != Kind::Symbol && k != Kind::Atom && maxvalues > 0) n = std::min(count, maxvalues);
    long length = 0;
    char *made = nullptr;
    atom_gettext(n, atoms, &length, &made, flags);
    if (made) {
      bool cut = false;
      size_t bytes = std::strlen(made);
      if (maxchars > 0) bytes = cutCharacters(made, maxchars, &cut);
      bool ellipsis = cut || n < count;
      if (!*text || *size == 0) {
        // One byte for the terminator and four for the ellipsis, so a block made here never cuts
        // its text.
        long need = (long)bytes + 1 + (ellipsis ? 4 : 0);
        *text = static_cast<char *>(sysmem_newptr(need));
        *size = *text ? need : 0;
      }
      if (*text) copyWithEllipsis(*text, *size, made, bytes, ellipsis);
      sysmem_freeptr(made);
    }
  }
  // The getter was given null atoms, so the block it made belongs to this call.
  sysmem_freeptr(atoms);
  return KERR_NONE;
}

// ---- a template of dollar atoms ("getformat")

t_zel_err getFormat(t_attribute *x, void *owner, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return KERR_BADPTR;
  long n = (long)(t_ptr_int)object_method(x, ps_getsize);
  // A large declared size may be only the room for a varying value. If the size is 32 and the
  // value holds 3 atoms, n becomes 3 and the template is $1 $2 $3; an empty value leaves the
  // declared size.
  if (n > kFormatFetchAbove) {
    long have = 0;
    t_atom *value = nullptr;
    getValue(x, owner, &have, &value);
    if (have > 0 && value) n = have;
    sysmem_freeptr(value);
  }
  // At least one atom is given even for size 0, and at most nine.
  long m = std::max(1L, std::min(n, kFormatAtoms));
  // A caller's block is filled only up to its own count: with room for 2 and a template of 3, it
  // gets $1 $2 and the count stays 2.
  if (*count == 0 || !*atoms) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(m * (t_ptr_size)sizeof(t_atom)));
    if (!*atoms) {
      *count = 0;
      return KERR_OUTOFMEM;
    }
    *count = m;
  } else if (*count >= m) {
    *count = m;
  }
  for (long i = 0; i < *count; ++i) {
    (*atoms)[i].a_type = atomtype_dollar;
    (*atoms)[i].a_w.w_long = i + 1;
  }
  return KERR_NONE;
}

// ---- cloning the attribute's own attributes

void *cloneOwnAttribute(t_hashtab_entry *entry, t_object *copy) {
  // The copy gets its own clone, so the two attributes do not share one object that both would
  // free. An attribute that gives no clone is left out.
  if (entry && entry->value) {
    if (t_object *clone = object_clone(entry->value)) object_addattr(copy, clone);
  }
  return nullptr;
}

// Guards attr_init only. The class getters below read g_classes without it, so attr_init must have
// finished before they are used.
std::mutex g_initLock;
bool g_initDone = false;
t_class *g_classes[6] = {};

}  // namespace

// The indexes must match the order of the makers in attr_init.
t_class *storedClass() { return g_classes[0]; }
t_class *threadSpecificClass() { return g_classes[1]; }
t_class *offsetClass() { return g_classes[2]; }
t_class *offsetArrayClass() { return g_classes[3]; }
t_class *clipClass() { return g_classes[4]; }
t_class *procClass() { return g_classes[5]; }

namespace {

// Compares the function itself, so a class that puts its own "getmethod" in place of the shared
// one is asked through object_method.
bool answersKernelGetMethod(t_object *attr) {
  t_messlist *m = object_mess(attr, ps_getmethod);
  return m && m->function == asMethod(getMethod);
}

// Every attribute get and set asks: the answer is kept in the attribute's
// class record under its method version, so a class whose methods change
// is asked again (a record is made cleared, so no class finds another's).
bool kernelGetMethod(t_object *attr) {
  t_class *c = zel::classes::fromObject(attr);
  if (knownKernelGetMethod(c)) return true;
  // Per-object methods may answer in the class's place: nothing is kept.
  if (c->flags & CLASS_FLAG_OBJECT_METHOD) return answersKernelGetMethod(attr);
  zel::classes::ClassRecord *r = zel::classes::recordOf(c);
  // Read before asking, so if the methods change in between, the answer is filed under the old
  // version. The one added keeps version 0 apart from a cleared record: it is stored as 1.
  const uint32_t version = __atomic_load_n(&r->version, __ATOMIC_ACQUIRE) + 1;
  const bool kernel = answersKernelGetMethod(attr);
  // Only a yes is kept; a class with its own "getmethod" is looked up again at each call.
  if (kernel) __atomic_store_n(&r->kernelGetMethodAt, version, __ATOMIC_RELEASE);
  return kernel;
}

}  // namespace

method accessorOfAsked(t_object *attr, t_symbol *selector) {
  if (!living(attr)) return nullptr;
  // When the answer is the kernel's own, it is read from the record
  // without a call through object_method.
  if (kernelGetMethod(attr)) return getMethod(reinterpret_cast<t_attribute *>(attr), selector);
  return reinterpret_cast<method>(object_method(attr, ps_getmethod, selector));
}

bool isAttribute(const t_object *x) {
  // "class_attribute" is the marker method that attr_setup_class adds; its presence is the answer,
  // and it is not called.
  return living(x) && class_fastmess(zel::classes::fromObject(x), ps_class_attribute) != nullptr;
}

}  // namespace zel::attr

using namespace zel::attr;
using zel::asMethod;

// The type is stored as given, without the change of null or empty to the atom type that "settype"
// makes. The filters are set to null because attr_object_delete and the filter setters free what
// these slots hold.
void attr_object_setup(t_attribute *x, const char *name, t_symbol *type, long flags, method getter, method setter) {
  if (!x) return;
  x->name = gensym(name);
  x->type = type;
  x->flags = flags;
  x->get = getter;
  x->set = setter;
  x->filterget = nullptr;
  x->filterset = nullptr;
}

void attr_object_delete(t_attribute *x) {
  if (!x) return;
  t_object *get = x->filterget, *set = x->filterset;
  // Both slots are emptied first, so nothing reaches a filter through the attribute while it is
  // freed. An object serving as both filters is freed once.
  x->filterget = x->filterset = nullptr;
  freeFilter(get);
  if (set != get) freeFilter(set);
}

// Filters are cloned because each attribute frees its own; the extended accessors are functions
// and are shared. Name, type, flags, getter and setter are not copied here, so the caller must
// have set them.
void attr_object_clone(t_attribute *src, t_attribute *copy) {
  if (!src || !copy) return;
  copy->filterget = src->filterget ? object_clone(src->filterget) : nullptr;
  copy->filterset = src->filterset ? object_clone(src->filterset) : nullptr;
  for (t_symbol *key : {ps_get_ext, ps_set_ext}) {
    if (t_object *f = extAccessor(src, key)) object_obex_storeflags(copy, key, f, ownflag_reference);
  }
  t_object *own = nullptr;
  if (object_obex_lookup(src, ps_attributes, &own) == KERR_NONE && own)
    hashtab_funall(reinterpret_cast<t_hashtab *>(own), asMethod(cloneOwnAttribute), copy);
}

void attr_setup_class(t_class *c) {
  // These methods are called with plain C arguments and no type check, so a changed signature must
  // be matched by every caller that goes through object_method.
  zel::classes::addCantMethods(c, {
                                      {"getname", asMethod(getName)},
                                      {"gettype", asMethod(getType)},
                                      {"getmethod", asMethod(getMethod)},
                                      {"getmethodtype", asMethod(getMethodType)},
                                      {"canget", asMethod(canGet)},
                                      {"canset", asMethod(canSet)},
                                      {"usercanget", asMethod(userCanGet)},
                                      {"usercanset", asMethod(userCanSet)},
                                      {"filterget", asMethod(filterGet)},
                                      {"filterset", asMethod(filterSet)},
                                      {"get_filterset", asMethod(getFilterSet)},
                                      {"get", asMethod(getValue)},
                                      {"set", asMethod(setValue)},
                                      {"gettext", asMethod(getText)},
                                      {"setname", asMethod(setName)},
                                      {"settype", asMethod(setType)},
                                      {"setmethod", asMethod(setMethod)},
                                      {"setflags", asMethod(setFlags)},
                                      {"getflags", asMethod(getFlags)},
                                      {"getformat", asMethod(getFormat)},
                                      {"class_attribute", asMethod(method_true)},
                                  });
}

// The setter is a separate argument, so a caller can send filtered atoms to a function other than
// x->set. Without a set filter nothing is set and KERR_BADPTR comes back.
t_zel_err attr_filterset_wrap_method(void *owner, t_attribute *x, long count, t_atom *atoms, method setter) {
  if (!x || !x->filterset) return KERR_BADPTR;
  return filteredSet(setter, owner, x, count, atoms);
}

void attribute_setstylegetters(method style_getter, method filldictionary_getter) {
  g_styleGetter.store(style_getter);
  g_fillGetter.store(filldictionary_getter);
}

long attribute_isstyleattr(t_object *attr) {
  if (!attr) return 0;
  method getter = accessorOf(attr, ps_get);
  // The style getters are null until they are registered; without this test an attribute with no
  // getter would match them.
  if (!getter) return 0;
  return getter == g_styleGetter.load() || getter == g_fillGetter.load() ? 1 : 0;
}

long attribute_isstyleattr_named(t_object *attr, t_symbol *name) {
  // These two names are never reported as style attributes, whatever their getter.
  if (!name || name == ps_style || name == ps_parentstyle) return 0;
  return attribute_isstyleattr(attr);
}

t_zel_err attr_init(void) {
  // Held until all six classes are made, so a second caller waits and then finds the work done.
  std::lock_guard<std::mutex> hold(g_initLock);
  if (g_initDone) return KERR_NONE;
  t_class *(*const makers[6])() = {makeStoredClass,      makeThreadSpecificClass, makeOffsetClass,
                                   makeOffsetArrayClass, makeClipClass,           makeProcClass};
  for (int i = 0; i < 6; ++i) {
    // The clip filter's own attributes are offset attributes, so each class
    // is usable as soon as it is made.
    g_classes[i] = makers[i]();
    if (g_classes[i]) class_register(ps_nobox, g_classes[i]);
  }
  // Typed dispatch sends "get<name>" and attribute names here.
  zel::dispatch::setAttributeMessageFunctions(asMethod(object_attr_getdump), asMethod(object_attr_setvalueof));
  g_initDone = true;
  return KERR_NONE;
}

extern "C" {

t_zel_err attr_typedfun_set(void *owner, t_object *attr, long count, t_atom *atoms) {
  if (!attr) return KERR_BADPTR;
  t_atom found;
  long n = 1;
  // Offers the getter a one-atom block on the stack. If it puts a block of its own in ap instead,
  // that block is freed below, after the object pointer has been read from it.
  t_atom *ap = &found;
  atom_setlong(&found, 0);
  t_zel_err err = object_attr_getvalueof_imp(attr, ps_typedfun, &n, &ap, 0);
  t_object *mo = err == KERR_NONE && n > 0 && ap ? static_cast<t_object *>(atom_getobj(ap)) : nullptr;
  if (ap != &found) sysmem_freeptr(ap);
  t_messlist *record =
      living(mo) && object_classname(mo) == ps_method_object ? method_object_getmesslist(mo) : nullptr;
  if (!record || !record->function) {
    object_error(nullptr, "attr_typedfun_set: no method object");
    return KERR_NONE;
  }
  char first = record->argtypes[0];
  // These methods take the selector, count and atoms as they are. The range test relies on the
  // defer and usurp codes being consecutive.
  if (first == atomtype_gimme || (first >= atomtype_defer && first <= atomtype_usurp_low))
    zel::invoke(record->function, owner, record->selector, count, atoms);
  else if (first != atomtype_cant && first != atomtype_gimmeback)
    typedmess_fun(static_cast<t_object *>(owner), record, record->selector, count, atoms);
  return KERR_NONE;
}

}  // extern "C"
