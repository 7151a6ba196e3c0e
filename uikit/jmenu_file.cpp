// The interface definition file: its members are processed in the order
// commands, menus, menubar, controls, commandgroups, toolbars,
// toolbargroups, so each can refer to what came before; an element that
// is not an object is skipped. Names that vary by platform try "_runtime",
// "_runtime_mac", the key and "_mac", in that order: the file format's own
// suffixes, so files written for either platform read the same.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "zel/host/symbols.h"

namespace zel::uikit::menus {
namespace {

bool s_initialised = false;
// Holds the last "interface" dictionary read by jmenu_interface_fromjsonfile, which frees the one
// before it.
t_dictionary *s_jmenu_interface_dictionary = nullptr;
// Replaced only when a definition carries a menubar; null until then.
t_object *s_applicationbar = nullptr;

// Packs four characters with the first in the highest byte: "TEXT" becomes 0x54455854. The
// parameter is an array of exactly five chars, so a literal of any other length does not compile.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (t_fourcc)s[0] << 24 | (t_fourcc)s[1] << 16 | (t_fourcc)s[2] << 8 | (t_fourcc)s[3];
}

// Ignores case. For "Main.JSON" and ".json" the lengths are 9 and 5, so the comparison starts at
// offset 4. The length test comes first, because a name shorter than the suffix would give an
// offset before the string.
bool endsWith(const char *name, const char *suffix) {
  const size_t n = std::strlen(name), k = std::strlen(suffix);
  return n >= k && strcasecmp(name + n - k, suffix) == 0;
}

// Linux files carry no type code: a file the format table does not know
// is taken by its suffix.
bool readableType(const char *name, t_fourcc type) {
  if (type == fourcc("TEXT") || type == fourcc("JSON")) return true;
  // The suffix counts only when the type is 0; a file with some other known type is refused even
  // if it is named .json.
  return type == 0 && (endsWith(name, ".json") || endsWith(name, ".txt"));
}

// Gives null for an atom that holds no object or an object of another class, so callers can test
// the result instead of the atom's type.
t_dictionary *asDictionary(const t_atom &a) {
  if (a.a_type != atomtype_obj || !a.a_w.w_obj) return nullptr;
  return object_classname(a.a_w.w_obj) == ps_dictionary ? reinterpret_cast<t_dictionary *>(a.a_w.w_obj)
                                                            : nullptr;
}

// Calls build for the dictionaries found under the key, in array order. A missing key also takes
// the single-element branch, where dictionary_getatom fails and nothing is built.
template <typename F>
void eachRecord(t_dictionary *d, const char *key, F build) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (!dictionary_entryisatomarray(d, gensym(key))) {
    // A one-element array reads back as the element itself.
    t_atom one;
    if (dictionary_getatom(d, gensym(key), &one) == 0)
      if (t_dictionary *record = asDictionary(one)) build(record);
    return;
  }
  t_atomarray *array = nullptr;
  if (dictionary_getatomarray(d, gensym(key), reinterpret_cast<t_object **>(&array)) != 0 || !array) return;
  if (atomarray_getatoms(array, &count, &atoms) != 0) return;
  for (long i = 0; i < count; ++i)
    if (t_dictionary *record = asDictionary(atoms[i])) build(record);
}

}  // namespace

// Success needs both a zero return and a non-null symbol, otherwise the search goes on to the
// "_mac" name and then the default. A null dictionary gives the default at once.
t_symbol *readSym(t_dictionary *d, const char *key, t_symbol *dflt, bool variant) {
  t_symbol *s = nullptr;
  if (d && dictionary_getsym(d, gensym(key), &s) == 0 && s) return s;
  if (variant && d) {
    char buf[kSubmenuIdBytes];
    std::snprintf(buf, sizeof buf, "%s_mac", key);
    if (dictionary_getsym(d, gensym(buf), &s) == 0 && s) return s;
  }
  return dflt;
}

// Found or not is judged by the return code alone, so a stored 0 is returned as 0 and does not
// give way to the default.
t_atom_long readLong(t_dictionary *d, const char *key, t_atom_long dflt, bool variant) {
  t_atom_long v = 0;
  if (d && dictionary_getlong(d, gensym(key), &v) == 0) return v;
  if (variant && d) {
    char buf[kSubmenuIdBytes];
    std::snprintf(buf, sizeof buf, "%s_mac", key);
    if (dictionary_getlong(d, gensym(buf), &v) == 0) return v;
  }
  return dflt;
}

// For the key "items" this tries "items_runtime", "items_runtime_mac", "items" and "items_mac",
// and the first that yields a list wins. A name that is present but yields neither a list nor an
// atom does not end the search.
long jmenu_platform_getatomarray(t_dictionary *d, t_symbol *key, t_atomarray **out) {
  if (!d || !key) return -1;
  char runtime[kSubmenuIdBytes], runtimeMac[kTextBytes], mac[kTextBytes];
  std::snprintf(runtime, sizeof runtime, "%s_runtime", key->s_name);
  std::snprintf(runtimeMac, sizeof runtimeMac, "%s_mac", runtime);
  std::snprintf(mac, sizeof mac, "%s_mac", key->s_name);
  long err = -1;
  for (const char *k : {static_cast<const char *>(runtime), static_cast<const char *>(runtimeMac), key->s_name,
                        static_cast<const char *>(mac)}) {
    if (!dictionary_hasentry(d, gensym(k))) continue;
    t_object *array = nullptr;
    err = dictionary_getatomarray(d, gensym(k), &array);
    if (err == 0 && array) {
      if (out) *out = reinterpret_cast<t_atomarray *>(array);
      return 0;
    }
    // A one-element list is stored as its element: make it a list again.
    t_atom one;
    if (dictionary_getatom(d, gensym(k), &one) == 0) {
      t_atomarray *made = atomarray_new(1, &one);
      // The new list is stored back under the same key, so the caller gets a list held by the
      // dictionary, as in the branch above, and not one of its own to free.
      dictionary_appendatomarray(d, gensym(k), reinterpret_cast<t_object *>(made));
      if (out) *out = made;
      return 0;
    }
  }
  // err can be 0 here if the lookup succeeded but gave no array; turning that into -1 keeps a
  // failure from reading as success when out was not set.
  return err ? err : -1;
}

void jmenu_init() {
  if (s_initialised) return;
  // Set before the class set-up, so a call made again from within it returns at once.
  s_initialised = true;
  jmenu_command_classinit();
  jmenu_initclass();
  jtoolbar_initclasses();
  jmenu_pathinitclass();
  jm_initclass();
  for (const char *name : {"", "-", "zel", "number", "index", "name", "window", "helpmenu", "updatecommand",
                           "getassoc", "getptr", "owner", "<apple>", "preferences"})
    gensym(name);
}

// Builds the objects as a side effect and returns 0 whatever the records held, even for a null
// dictionary.
long jmenu_interface_fromdictionary(t_dictionary *d) {
  if (!d) return 0;
  eachRecord(d, "commands", [](t_dictionary *r) { jcommand_fromdictionary(r); });
  eachRecord(d, "menus", [](t_dictionary *r) { jmenu_fromdictionary(r); });
  t_dictionary *bar = nullptr;
  // A definition without a menubar leaves the earlier bar in place.
  if (dictionary_getdictionary(d, ps_menubar, reinterpret_cast<t_object **>(&bar)) == 0 && bar) {
    // A file read again replaces the bar it made before.
    if (s_applicationbar) freeobject(s_applicationbar);
    s_applicationbar = jmenubar_fromdictionary(bar, nullptr, ps_menus_runtime);
  }
  eachRecord(d, "controls", [](t_dictionary *r) { jcontrol_fromdictionary(r); });
  eachRecord(d, "commandgroups", [](t_dictionary *r) { jcommandgroup_fromdictionary(r); });
  eachRecord(d, "toolbars", [](t_dictionary *r) { jtoolbar_fromdictionary(r); });
  eachRecord(d, "toolbargroups", [](t_dictionary *r) { jtoolbargroup_fromdictionary(r); });
  return 0;
}

long jmenu_interface_fromjsonfile(const char *name, short path) {
  t_dictionary *outer = nullptr;
  const long err = (long)dictionary_read(name, path, &outer);
  // Whether a dictionary came back decides, not the error code: with no dictionary the result is
  // never 0, even if the read reported none.
  if (!outer) return err ? err : -1;
  t_dictionary *interface = nullptr;
  long result = err;
  if (dictionary_getdictionary(outer, ps_interface, reinterpret_cast<t_object **>(&interface)) == 0 &&
      interface) {
    jmenu_interface_fromdictionary(interface);
    // The earlier dictionary is freed only after the new one has been processed and just before
    // the pointer moves on.
    if (s_jmenu_interface_dictionary) object_free(s_jmenu_interface_dictionary);
    s_jmenu_interface_dictionary = interface;
    // Takes the entry out of outer without freeing it. This must come before outer is freed, or
    // the dictionary just kept would go with it.
    dictionary_chuckentry(outer, ps_interface);
    result = 0;
  }
  object_free(outer);
  return result;
}

// The pointer is borrowed and goes stale when another interface file is read, so fetch it again
// instead of keeping it.
t_dictionary *jmenu_interface_getdictionary() { return s_jmenu_interface_dictionary; }

t_object *jmenu_interface_getmenubar() { return s_applicationbar; }

}  // namespace zel::uikit::menus

using zel::uikit::menus::readableType;

// Entry point for a definition file. Returns -1 for a null or empty name or a file that cannot be
// found, and 0 without reading anything for a type that readableType refuses, so 0 does not prove
// that an interface was loaded.
extern "C" long jmenu_interface_fromfile(const char *name, short path) {
  using namespace zel::uikit::menus;
  // The classes must exist before any record is turned into an object.
  jmenu_init();
  char buf[kTextBytes];
  std::snprintf(buf, sizeof buf, "%s", name ? name : "");
  t_fileinfo info;
  if (!buf[0] || path_fileinfo(buf, path, &info) != 0) return -1;
  if (!readableType(buf, info.type)) return 0;
  return jmenu_interface_fromjsonfile(buf, path);
}
