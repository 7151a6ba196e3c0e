// Declaring preferences and reaching them by key. A preference is an
// attribute of "zel" marked with "save"; the declaration routine gives it
// the attribute attributes the preferences window reads. Option
// preferences keep their value in a byte of their owner's: the binding from
// attribute to byte and notifier lives in a private table (an attribute
// attribute holding an address would let anyone who sets attribute
// attributes write any byte of the process), and every read and write of
// the byte is atomic.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "preferences/preferences_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::prefs {
namespace {

using zel::asMethod;

// Stays null until setOwner runs. While it is null preferences_class answers null, so
// preferences_define and preferences_defineoption return null without declaring anything.
t_object *g_owner = nullptr;

// The mutex guards the map, since option accessors may run on any thread. The key is the attribute
// object itself, so binding the same attribute again replaces its earlier byte and notifier.
struct Options {
  std::mutex lock;
  std::map<t_object *, OptionBinding> bindings;
};
// The function-local static is built on the first call, so use during another file's static
// initialisation still finds it constructed.
Options &options() {
  static Options o;
  return o;
}

std::vector<t_preferences_client> &clients() {
  static std::vector<t_preferences_client> list;
  return list;
}

void setAttrSymbol(t_class *c, const char *key, const char *name, const std::string &value) {
  t_atom a;
  atom_setsym(&a, gensym(value.c_str()));
  class_attr_addattr_atoms(c, key, name, ps_symbol, 0, 1, &a);
}

void setAttrLong(t_class *c, const char *key, const char *name, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  class_attr_addattr_atoms(c, key, name, ps_long, 0, 1, &a);
}

// Passes the attribute's value once through a new setter, then makes the
// new accessors the attribute's own.
void replaceAccessors(t_object *owner, t_object *attr, method get, method set) {
  // The old accessors are still in place here, so the value is read through the old getter before
  // the new setter receives it. Swapping first would make the new getter answer for a store that
  // has not been filled yet. Without an owner there is no value to carry over and only the
  // accessors change.
  if (set && owner) {
    long argc = 0;
    t_atom *argv = nullptr;
    if (object_attr_getvalueof(owner, static_cast<t_symbol *>(object_method(attr, ps_getname)), &argc,
                               &argv) == KERR_NONE)
      zel::invoke<t_zel_err>(set, owner, attr, argc, argv);
    sysmem_freeptr(argv);
  }
  // A getter passed without a setter is ignored: both accessors then stay as they were.
  if (set) object_method(attr, ps_setmethod, ps_set, set);
  if (set && get) object_method(attr, ps_setmethod, ps_get, get);
}

// Declaring a key twice is allowed. The second call refreshes the attribute attributes and perhaps
// the accessors, but the existing attribute keeps its type and attrflags, as those two arguments
// are used only when it is created.
t_object *define(t_class *c, t_object *owner, const char *key, const char *type, const char *label,
                 const char *style, const char *category, long attrflags, method get, method set, long flags) {
  if (!c || !key) return nullptr;
  t_object *attr = class_attr_get(c, gensym(key));
  if (attr) {
    preferences_addattrattrs(c, key, label, category, style, nullptr, nullptr, flags);
    replaceAccessors(owner, attr, get, set);
    return attr;
  }
  attr = attribute_new(key, gensym(type ? type : "atom"), attrflags, get, set);
  // The attribute must be in the class before preferences_addattrattrs runs, because that routine
  // returns at once for a key the class does not have.
  if (!attr || class_addattr(c, attr) != KERR_NONE) return nullptr;
  preferences_addattrattrs(c, key, label, category, style, nullptr, nullptr, flags);
  return attr;
}

// An attribute that already exists keeps its accessors; only its attribute attributes and, when
// option is not null, its binding are renewed.
t_object *defineOption(t_class *c, const char *key, const char *label, const char *category, char *option,
                       method notify, long flags) {
  if (!c || !key) return nullptr;
  t_object *attr = class_attr_get(c, gensym(key));
  if (!attr) {
    // Without an option the accessors find no byte and store nothing.
    attr = attribute_new(key, ps_char, 0, asMethod(preferences_attr_getoption),
                         asMethod(preferences_attr_setoption));
    if (!attr || class_addattr(c, attr) != KERR_NONE) return nullptr;
  }
  preferences_addattrattrs(c, key, label, category, "onoff", option, notify, flags);
  return attr;
}

}  // namespace

void setOwner(t_object *x) { g_owner = x; }
t_object *owner() { return g_owner; }

// Any failure, a null argc or argv included, is reported as KERR_OUTOFMEM. The count is set to 1
// only after the atom has been stored.
t_zel_err answerAtom(long *argc, t_atom **argv, const t_atom &value) {
  char allocated = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  **argv = value;
  *argc = 1;
  return KERR_NONE;
}

void bindOption(t_object *attr, char *option, method notify) {
  if (!attr || !option) return;
  std::lock_guard<std::mutex> hold(options().lock);
  options().bindings[attr] = OptionBinding{option, notify};
}

// The attribute itself is tried first, then the class attribute of the same name. That name lookup
// is finished before the lock is taken, so no object call runs while the mutex is held.
bool findOption(t_object *x, t_object *attr, OptionBinding &out) {
  t_object *shared = nullptr;
  if (x && attr)
    if (auto *name = static_cast<t_symbol *>(object_method(attr, ps_getname)))
      shared = class_attr_get(object_class(x), name);
  std::lock_guard<std::mutex> hold(options().lock);
  for (t_object *key : {attr, shared}) {
    auto it = key ? options().bindings.find(key) : options().bindings.end();
    if (it == options().bindings.end()) continue;
    // The binding is copied out, so the caller can use the byte and call the notifier after the
    // lock has been released.
    out = it->second;
    return true;
  }
  return false;
}

// Acquire here pairs with release in storeOption: a thread that sees a new byte also sees what the
// writer wrote before storing it.
char loadOption(const char *option) { return __atomic_load_n(option, __ATOMIC_ACQUIRE); }
void storeOption(char *option, char value) { __atomic_store_n(option, value, __ATOMIC_RELEASE); }


}  // namespace zel::prefs

using namespace zel::prefs;

extern "C" {

// A null label, category, style or option leaves that part as it was, so a repeated declaration
// can change just some of them.
void preferences_addattrattrs(t_class *c, const char *key, const char *label, const char *category,
                              const char *style, char *option, method notify, long flags) {
  if (!c || !key || !class_attr_get(c, gensym(key))) return;
  if (category) setAttrSymbol(c, key, "category", str_tr(category));
  // The label is one symbol holding the text itself: written as text it
  // takes quotes when it holds blanks, but the quotes are no part of it.
  if (label) setAttrSymbol(c, key, "label", str_tr(label));
  if (style) setAttrSymbol(c, key, "style", style);
  if (option) bindOption(class_attr_get(c, gensym(key)), option, notify);
  // The mark is written as 0 only where it already exists, which makes a formerly hidden
  // preference visible again without adding the mark to the others.
  if (flags & PREFERENCES_HIDDEN)
    setAttrLong(c, key, "invisible", 1);
  else if (class_attr_attr_get(c, gensym(key), ps_invisible))
    setAttrLong(c, key, "invisible", 0);
  // This mark is what the watcher checks before queueing a save, and what preferences_savetohandle
  // checks unless PREFERENCES_SAVE_ALL is given.
  if (!(flags & PREFERENCES_NOTSAVED)) setAttrLong(c, key, "save", 1);
}

// No owner is passed on, so when the attribute exists a new setter is installed without being
// given the current value.
t_object *preferences_class_define(t_class *c, const char *key, const char *type, const char *label,
                                   const char *style, const char *category, long attrflags, method get, method set,
                                   long flags) {
  return define(c, nullptr, key, type, label, style, category, attrflags, get, set, flags);
}

t_object *preferences_class_defineoption(t_class *c, const char *key, const char *label, const char *category,
                                         char *option, method notify, long flags) {
  return defineOption(c, key, label, category, option, notify, flags);
}

t_object *preferences_define(const char *key, const char *type, const char *label, const char *style,
                             const char *category, long attrflags, method get, method set, long flags) {
  return define(preferences_class(), owner(), key, type, label, style, category, attrflags, get, set, flags);
}

t_object *preferences_defineoption(const char *key, const char *label, const char *category, char *option,
                                   method notify, long flags) {
  return defineOption(preferences_class(), key, label, category, option, notify, flags);
}

t_zel_err preferences_attr_getoption(t_object *x, t_object *attr, long *argc, t_atom **argv) {
  OptionBinding b;
  if (!findOption(x, attr, b)) return KERR_GENERIC;
  t_atom a;
  // The cast keeps the answer within 0 to 255: a stored byte of 0xFF reads as 255, not -1, where
  // char is signed.
  atom_setlong(&a, (unsigned char)loadOption(b.option));
  return answerAtom(argc, argv, a);
}

t_zel_err preferences_attr_setoption(t_object *x, t_object *attr, long argc, t_atom *argv) {
  OptionBinding b;
  if (!findOption(x, attr, b)) return KERR_GENERIC;
  // An empty value leaves the byte alone and counts as success; the notifier is not called.
  if (argc < 1 || !argv) return KERR_NONE;
  // Only the low eight bits are kept, so 256 stores 0, 300 stores 44 and -1 reaches the notifier
  // as 255.
  auto value = (char)(atom_getlong(argv) & 0xff);
  storeOption(b.option, value);
  // Called after the store and outside the bindings lock, so the notifier can read the new value
  // or bind another option without deadlock.
  if (b.notify) zel::invoke(b.notify, attr, (t_atom_long)(unsigned char)value);
  return KERR_NONE;
}

// ---- by key

t_atom_long preferences_getlong(const char *key) { return object_attr_getlong(owner(), gensym(key)); }
t_zel_err preferences_setlong(const char *key, t_atom_long value) {
  return object_attr_setlong(owner(), gensym(key), value);
}
char preferences_getchar(const char *key) { return object_attr_getchar(owner(), gensym(key)); }
t_zel_err preferences_setchar(const char *key, char value) {
  return object_attr_setchar(owner(), gensym(key), value);
}
t_symbol *preferences_getsym(const char *key) { return object_attr_getsym(owner(), gensym(key)); }
t_zel_err preferences_setsym(const char *key, t_symbol *value) {
  return object_attr_setsym(owner(), gensym(key), value);
}
t_zel_err preferences_getatoms(const char *key, long *argc, t_atom **argv) {
  // Cleared first, so the caller never reads stale values if the lookup fails.
  if (argc) *argc = 0;
  if (argv) *argv = nullptr;
  return object_attr_getvalueof(owner(), gensym(key), argc, argv);
}
t_zel_err preferences_setatoms(const char *key, long argc, t_atom *argv) {
  return object_attr_setvalueof(owner(), gensym(key), argc, argv);
}
t_class *preferences_class(void) {
  t_object *x = owner();
  return x ? object_class(x) : nullptr;
}

// Answers from the dictionary kept from the start-up read, not from the attribute, so later
// changes do not show. It gives the first atom only, and -1 when no file was read or after
// shut-down has freed the dictionary.
t_zel_err preferences_getatomforkey(const char *key, t_atom *a) {
  t_object *sub = nullptr;
  t_dictionary *file = startupPreferences();
  if (!file || !key || !a || dictionary_getdictionary(file, ps_preferences, &sub) != KERR_NONE) return -1;
  auto *d = reinterpret_cast<t_dictionary *>(sub);
  long argc = 0;
  t_atom *argv = nullptr;
  if (dictionary_getatoms_ext(d, gensym(key), 1, &argc, &argv) != KERR_NONE || argc < 1) return -1;
  *a = argv[0];
  return KERR_NONE;
}

// ---- fonts

t_symbol *preferences_getdefaultfontname(void) { return ps_Arial; }
double preferences_getdefaultfontsize(void) { return 12; }
t_symbol *preferences_getsystemfontname(void) { return gensym("Lato Regular"); }
// Only the value 1 selects heavy or italic. Weight 1 with slant 0 gives "Lato Heavy", while weight
// 2 with slant 1 gives "Lato Italic".
t_symbol *preferences_getsystemfontname_style(long weight, long slant) {
  if (weight == 1 && slant == 1) return gensym("Lato Heavy Italic");
  if (weight == 1) return gensym("Lato Heavy");
  if (slant == 1) return gensym("Lato Italic");
  return gensym("Lato Regular");
}

// ---- clients

void preferences_addclient(t_preferences_client client) {
  // Duplicates are kept, so a client added twice is called twice for each event.
  if (client) clients().push_back(client);
}

}  // extern "C"

namespace zel::prefs {

void tellClients(long event, short path) {
  // A client may add another while being told.
  std::vector<t_preferences_client> now = clients();
  // Walking the copy matters because push_back may reallocate the list. A client added during this
  // pass first hears the next event.
  for (t_preferences_client c : now) c(event, path);
}

}  // namespace zel::prefs
