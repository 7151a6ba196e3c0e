// The preferences file and the settings-folder dictionaries. A file is
// always built beside its target and renamed over it, so a failed write
// leaves the old file whole. Reading keeps unknown keys as hidden saved
// attributes (so a newer program's settings survive a run of this one)
// and drops the obsolete ones for good.

#include <cstring>

#include "preferences/preferences_internal.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"

namespace zel::prefs {
namespace {

const char *const kObsolete[] = {"fallback_fontname", "objectpalette_bgcolor", "setmixerasyncmode",
                                 "politeautocompletion"};

bool obsolete(t_symbol *key) {
  for (const char *o : kObsolete)
    if (key == gensym(o)) return true;
  return false;
}

bool saved(t_object *attr) { return attr && object_attr_get(attr, ps_save) && object_attr_getlong(attr, ps_save); }

bool sameAtoms(long n1, const t_atom *a1, long n2, const t_atom *a2) {
  if (n1 != n2) return false;
  for (long i = 0; i < n1; ++i)
    if (a1[i].a_type != a2[i].a_type || std::memcmp(&a1[i].a_w, &a2[i].a_w, sizeof a1[i].a_w) != 0) return false;
  return true;
}

// True when the attribute's value is the class prototype's.
bool asPrototype(t_object *x, t_symbol *name) {
  t_dictionary *proto = dictionary_prototypefromclass(object_class(x));
  long n1 = 0, n2 = 0;
  t_atom *a1 = nullptr, *a2 = nullptr;
  if (!proto || dictionary_getatoms(proto, name, &n1, &a1) != KERR_NONE) return false;
  if (object_attr_getvalueof(x, name, &n2, &a2) != KERR_NONE) return false;
  bool same = sameAtoms(n1, a1, n2, a2);
  sysmem_freeptr(a2);
  return same;
}

void appendAttributes(t_object *x, t_dictionary *inner, long flags) {
  long count = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(x, &count, &names) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    if (!(flags & PREFERENCES_SAVE_ALL) && !saved(object_attr_get(x, names[i]))) continue;
    if ((flags & PREFERENCES_SAVE_NONDEFAULT) && asPrototype(x, names[i])) continue;
    dictionary_appendattribute(inner, names[i], names[i], x);
  }
  sysmem_freeptr(names);
}

// An attribute for a key nothing declared: it stores whatever it is given,
// is written back and is never shown.
void addUnknown(t_object *x, t_symbol *key) {
  t_object *attr = attribute_new(key->s_name, ps_, 0, nullptr, nullptr);
  if (!attr) return;
  const bool application = owner() && x == owner();
  if (application) {
    if (class_addattr(object_class(x), attr) != KERR_NONE) return;
    class_attr_addattr_parse(object_class(x), key->s_name, "save", ps_long, 0, "1");
    class_attr_addattr_parse(object_class(x), key->s_name, "invisible", ps_long, 0, "1");
  } else {
    if (object_addattr(x, attr) != KERR_NONE) return;
    object_attr_addattr_parse(x, key->s_name, "save", ps_long, 0, "1");
    object_attr_addattr_parse(x, key->s_name, "invisible", ps_long, 0, "1");
  }
}

void applyKey(t_object *x, t_dictionary *keyed, t_symbol *key) {
  if (obsolete(key)) return;
  const bool application = owner() && x == owner();
  const bool known = application ? class_attr_get(object_class(x), key) != nullptr : object_attr_get(x, key) != nullptr;
  if (!known) addUnknown(x, key);
  dictionary_getattribute(keyed, key, key, x);
}

}  // namespace

short settingsFolder() {
  short path = 0;
  return preferences_path(nullptr, 1, &path) == 0 ? path : 0;
}

t_zel_err writeText(t_handle text, const char *filename, short path) {
  zel::files::Replacement file;
  if (short created = file.open(filename, path)) {
    error("error %d writing %s", created, filename);
    return created;
  }
  // Unchanged settings (the usual case at quit: every change was saved when
  // made) are not written again, so the quit does not wait for the disk.
  t_zel_err err = sysfile_writetextfile(file.file(), text, TEXT_LB_NATIVE);
  if (!err) err = file.commitIfChanged();
  if (err) error("error %d writing %s", (int)err, filename);
  return err;
}

}  // namespace zel::prefs

using namespace zel::prefs;

extern "C" {

t_zel_err preferences_savetohandle(t_object *x, t_symbol *key, t_handle *h, long flags) {
  if (!h) return KERR_BADPTR;
  *h = nullptr;
  if (!x || !key) return KERR_BADPTR;
  t_dictionary *outer = dictionary_new(), *inner = dictionary_new();
  if (!outer || !inner) {
    if (outer) object_free(outer);
    if (inner) object_free(inner);
    return KERR_OUTOFMEM;
  }
  dictionary_appenddictionary(outer, key, reinterpret_cast<t_object *>(inner));
  appendAttributes(x, inner, flags);
  t_zel_err err = dictionary_serializeblob(outer, h);
  object_free(outer);
  if (err != KERR_NONE && *h) {
    sysmem_freehandle(*h);
    *h = nullptr;
  }
  return err;
}

short preferences_restore(t_object *x, const char *filename, t_symbol *key, short path, t_dictionary **file,
                          t_dictionary **keyed) {
  if (file) *file = nullptr;
  if (keyed) *keyed = nullptr;
  t_dictionary *read = nullptr;
  if (!x || !filename || !key || dictionary_read(filename, path, &read) != KERR_NONE || !read) return -1;
  t_object *sub = nullptr;
  if (dictionary_getdictionary(read, key, &sub) != KERR_NONE || !sub) {
    object_free(read);
    return -1;
  }
  auto *inner = reinterpret_cast<t_dictionary *>(sub);
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(inner, &count, &keys) == KERR_NONE) {
    for (long i = 0; i < count; ++i) applyKey(x, inner, keys[i]);
    sysmem_freeptr(keys);
  }
  if (file)
    *file = read;
  else
    object_free(read);
  if (keyed) *keyed = file ? inner : nullptr;
  return 0;
}

t_zel_err preferences_writedictionary(t_dictionary *d, const char *filename) {
  short path = settingsFolder();
  if (!path) return KERR_GENERIC;
  return dictionary_write(d, filename, path);
}

t_zel_err preferences_readdictionary(const char *filename, t_dictionary **d) {
  if (d) *d = nullptr;
  short path = settingsFolder();
  if (!path) return KERR_GENERIC;
  return dictionary_read(filename, path, d);
}

}  // extern "C"
