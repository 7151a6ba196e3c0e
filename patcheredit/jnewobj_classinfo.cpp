// The object box's class information for its completion list. Everything
// is read from the class-information dictionary of the class in the box's
// name space; without one the texts are null and there are no records.
// Texts handed out point into that dictionary, except the description and
// the digest, which are copies the caller frees; record arrays come from
// the kernel allocator and the caller frees them.
#include "patcheredit/jnewobj_classinfo.h"

#include <cstring>
#include <vector>

#include "patcheredit/patcheredit_links_internal.h"
#include "patcheredit/patcheredit_neighbours_internal.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/nametab.h"

namespace nb = zel::patcheredit::links;

namespace zel::patcheredit {
namespace {

// The text under a key, or null when the key is missing.
const char *textAt(t_dictionary *d, const char *key) {
  const char *text = nullptr;
  return d && dictionary_getstring(d, gensym(key), &text) == KERR_NONE ? text : nullptr;
}

t_dictionary *subDictionary(t_dictionary *d, t_symbol *key) {
  t_object *sub = nullptr;
  if (!d || dictionary_getdictionary(d, key, &sub) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(sub);
}

// A copy the caller frees, or null.
char *copyOf(const char *text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  auto *made = static_cast<char *>(sysmem_newptr((t_ptr_size)(n + 1)));
  if (made) std::memcpy(made, text, n + 1);
  return made;
}

// The keys of a sub-dictionary in their order; the caller frees them.
struct OrderedKeys {
  long count = 0;
  t_symbol **keys = nullptr;
  explicit OrderedKeys(t_dictionary *d) {
    if (!d || dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE) count = 0;
  }
  ~OrderedKeys() { sysmem_freeptr(keys); }
  OrderedKeys(const OrderedKeys &) = delete;
  OrderedKeys &operator=(const OrderedKeys &) = delete;
};

template <typename Record>
long deliver(const std::vector<Record> &made, long *count, Record **records) {
  if (made.empty()) return 0;
  auto *out = static_cast<Record *>(sysmem_newptr((t_ptr_size)(made.size() * sizeof(Record))));
  if (!out) return 0;
  std::memcpy(out, made.data(), made.size() * sizeof(Record));
  *records = out;
  *count = (long)made.size();
  return *count;
}

t_newobj_arginfo argumentRecord(t_dictionary *args, t_symbol *name) {
  t_newobj_arginfo r{};
  r.name = name;
  t_dictionary *d = subDictionary(args, name);
  r.optional = 1;
  if (!d) return r;
  r.fullname = textAt(d, "fullname");
  r.type = textAt(d, "type");
  r.digest = textAt(d, "digest");
  r.description = textAt(d, "description");
  t_atom_long optional = 0;
  dictionary_getdeflong(d, ps_optional, &optional, 0);
  r.optional = optional;
  return r;
}

// An attribute whose "set" is present and 0 is not listed.
bool listed(t_dictionary *d) {
  t_atom_long set = 1;
  return !d || dictionary_getdeflong(d, ps_set, &set, 1) != KERR_NONE || set != 0;
}

t_newobj_attrinfo attributeRecord(t_dictionary *d, t_symbol *name) {
  t_newobj_attrinfo r{};
  r.name = name;
  r.type = textAt(d, "type");
  r.description = textAt(d, "description");
  r.digest = textAt(d, "digest");
  dictionary_getdeflong(d, ps_size, &r.size, 0);
  r.defaultvalue = textAt(d, "default_value");
  return r;
}

t_dictionary *infoOfBox(t_object *box, t_symbol *name) { return classInformation(objectBoxNamespace(box), name); }

// ---- the methods

char *getdescription(t_object *x, t_symbol *name, void *, char **text) {
  t_dictionary *info = infoOfBox(x, name);
  const char *found = textAt(info, "description_xml");
  if (!found) found = textAt(info, "description");
  char *made = copyOf(found);
  if (text) *text = made;
  return made;
}

// The digest of the class, else of the class that the name table's file
// for the name defines.
const char *digestFor(t_object *box, t_symbol *name) {
  if (const char *digest = textAt(infoOfBox(box, name), "digest")) return digest;
  char file[512];
  if (!name || !nametab_filename(file, name) || !file[0]) return nullptr;
  t_symbol *fileClass = nullptr;
  nametab_objectname(file, &fileClass);
  return fileClass && fileClass != name ? textAt(infoOfBox(box, fileClass), "digest") : nullptr;
}

void getnametextandicon(t_object *x, t_symbol *name, t_symbol *kind, char **text, void **icon) {
  if (text) *text = copyOf(digestFor(x, name));
  if (icon) *icon = filekind_nametoicon(kind);
}

long getargumentinfo(t_object *x, t_symbol *name, long *count, t_newobj_arginfo **records) {
  if (!count || !records) return 0;
  *count = 0;
  *records = nullptr;
  t_symbol *space = objectBoxNamespace(x);
  if (t_class *c = name ? class_findbyname_casefree(space, name) : nullptr; c && class_is_ui(c)) {
    *count = 1;
    return 1;
  }
  t_dictionary *info = classInformation(space, name);
  if (!info) return 0;
  t_dictionary *args = subDictionary(info, ps_objargs);
  const OrderedKeys keys(args);
  std::vector<t_newobj_arginfo> made;
  made.reserve((size_t)keys.count);
  for (long i = 0; i < keys.count; ++i) made.push_back(argumentRecord(args, keys.keys[i]));
  return deliver(made, count, records);
}

long getattributeinfo(t_object *x, t_symbol *name, long *count, t_newobj_attrinfo **records) {
  if (!count || !records) return 0;
  *count = 0;
  *records = nullptr;
  t_dictionary *attrs = subDictionary(infoOfBox(x, name), ps_attributes);
  const OrderedKeys keys(attrs);
  std::vector<t_newobj_attrinfo> made;
  made.reserve((size_t)keys.count);
  for (long i = 0; i < keys.count; ++i) {
    t_dictionary *d = subDictionary(attrs, keys.keys[i]);
    if (listed(d)) made.push_back(attributeRecord(d, keys.keys[i]));
  }
  return deliver(made, count, records);
}

}  // namespace

t_symbol *objectBoxNamespace(t_object *box) {
  t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
  t_symbol *space = patcher ? object_attr_getsym(patcher, ps_classnamespace) : nullptr;
  return space && space->s_name[0] ? space : ps_box;
}

t_dictionary *classInformation(t_symbol *space, t_symbol *name) {
  return reinterpret_cast<t_dictionary *>(neighbours::classInfoInNamespace(name, space));
}

void addObjectBoxClassInformation(t_class *c) {
  class_addmethod(c, zel::asMethod(getdescription), "getdescription", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getnametextandicon), "getnametextandicon", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getargumentinfo), "getargumentinfo", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getattributeinfo), "getattributeinfo", atomtype_cant, 0);
}

}  // namespace zel::patcheredit
