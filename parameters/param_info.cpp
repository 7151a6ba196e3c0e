// Info ids: small numbers naming the parameter attributes for code that
// holds no symbols (object_parameter_setinfo, the class defaults kept in
// "##parameter_prototype##", the notifications of parameter-enabled
// objects). Dummy attributes: the "_parameter_" mirrors of the parameter
// attributes on every parameter-enabled class, which the inspector shows
// as the object's own and which are never saved as themselves.

#include <cstring>
#include <string>

#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/parameter.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"

namespace zel::parameters {
namespace {

// An id is the position in kIds, so entries can't be moved or removed: param_minmax.cpp passes 1,
// 6, 7 and 39 as bare numbers and relies on getting parameter_type, parameter_mmin, parameter_mmax
// and parameter_range. The null at 19 keeps the later ids in place.
constexpr long kLastId = 39;
// Index = id; null for an id without an entry.
const char *const kIds[kLastId + 1] = {
    "parameter_zelval", "parameter_type", "parameter_type_enable", "parameter_order", "parameter_longname",
    "parameter_shortname", "parameter_mmin", "parameter_mmax", "parameter_enum", "parameter_modmode",
    "parameter_modmin", "parameter_modmax", "parameter_initial_enable", "parameter_initial",
    "parameter_initial_editable", "parameter_unitstyle", "parameter_exponent", "parameter_steps",
    "parameter_speedlim", nullptr, "parameter_units", "parameter_info", "parameter_focus", "parameter_invisible",
    "parameter_automation_value", "parameter_automation_state", "parameter_clipmodulation_value",
    "parameter_dirty", "parameter_assignment_text_midi", "parameter_assignment_text_key",
    "parameter_assignment_text_macro", "parameter_learning_mode", "parameter_fileref_path",
    "parameter_fileref_displaypath", "parameter_fileref_displayname", "devicestatechanged", "parameter_defer",
    "parameter_mapping_index", "parameter_noblobcache", "parameter_range"};

// The two directions of the lookup are filled together by parameter_symtab_init. It assigns
// g_bySymbol last, so a non-null g_bySymbol means that g_byId is filled too.
t_symbol *g_byId[kLastId + 1];
t_hashtab *g_bySymbol = nullptr;

bool beginsWith(t_symbol *s, const char *prefix) {
  return s && std::strncmp(s->s_name, prefix, std::strlen(prefix)) == 0;
}

// The mirror holds no value of its own. Dropping the leading underscore gives the name of an
// attribute of the object's valueof attribute, so "_parameter_mmin" reads "parameter_mmin". The
// prefix check ensures that there is an underscore to drop.
t_zel_err dummyGet(t_object *x, t_object *attr, long *ac, t_atom **av) {
  t_symbol *name = static_cast<t_symbol *>(object_method(attr, ps_getname));
  if (!object_attr_get(x, ps_valueof) || !beginsWith(name, "_parameter_")) return KERR_GENERIC;
  return object_attr_attr_getvalueof(x, ps_valueof, gensym(name->s_name + 1), ac, av);
}

// Forwards to the valueof attribute by the same name rule as dummyGet. The dirty mark is left out
// while an event context is loading, when the record has a negative index and when the object is
// outside the host.
t_zel_err dummySet(t_object *x, t_object *attr, long ac, t_atom *av) {
  t_symbol *name = static_cast<t_symbol *>(object_method(attr, ps_getname));
  if (!object_attr_get(x, ps_valueof) || !beginsWith(name, "_parameter_")) return KERR_GENERIC;
  t_param_object *r = param_record_of(x);
  // An edit of a parameter the host automates marks it for the host to save.
  if (!(zel_target_flags_get() & 0x08) && !links::loading_eventcontext() && r && r->index >= 0 &&
      object_parameter_is_in_Trelo(x))
    object_attr_setlong(r, ps_parameter_dirty, 1);
  return object_attr_attr_setvalueof(x, ps_valueof, gensym(name->s_name + 1), ac, av);
}

t_zel_err annotationNameGet(t_object *x, t_object *, long *ac, t_atom **av) {
  t_param_object *r = param_record_of(x);
  char made = 0;
  if (atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
  atom_setsym(*av, r ? r->annotation_name : ps_);
  *ac = 1;
  return KERR_NONE;
}

// An object without a record accepts the value and drops it. An empty value resets the name to
// ps_.
t_zel_err annotationNameSet(t_object *x, t_object *, long ac, t_atom *av) {
  t_param_object *r = param_record_of(x);
  if (!r) return KERR_NONE;
  if (ac <= 0 || !av) {
    r->annotation_name = ps_;
    return KERR_NONE;
  }
  char *text = nullptr;
  long size = 0;
  // Several atoms are turned into one text, which becomes a single symbol. The text can be freed
  // at once because the symbol table keeps its own copy; a failed conversion leaves the old name
  // in place.
  if (atom_gettext(ac, av, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) {
    r->annotation_name = gensym(text);
    sysmem_freeptr(text);
  }
  return KERR_NONE;
}

// A null attribute and an absent attribute-attribute both read as 0, so callers can't tell
// "absent" from "off".
long attrAttrLong(t_object *attr, t_symbol *name) {
  return attr && object_attr_get(attr, name) ? object_attr_getlong(attr, name) : 0;
}

// The value is handed over as a finished symbol atom and not as text to parse, so a label of
// several words such as "Info View Title" stays one symbol.
void setAttrAttrSym(t_class *c, const char *attr, const char *name, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  class_attr_addattr_atoms(c, attr, name, ps_symbol, 0, 1, &a);
}

}  // namespace

// Later calls return at once. If the table can't be created, g_bySymbol stays null, the lookups
// keep reporting "unknown", and the next call tries again.
void parameter_symtab_init() {
  if (g_bySymbol) return;
  t_hashtab *table = hashtab_new(0);
  if (!table) return;
  hashtab_flags(table, 1);
  for (long id = 0; id <= kLastId; ++id) {
    g_byId[id] = kIds[id] ? gensym(kIds[id]) : nullptr;
    if (g_byId[id]) hashtab_storelong(table, g_byId[id], id);
  }
  g_bySymbol = table;
}

// Finds the parameter defaults inside the class's prototype dictionary. With make false a class
// that declared none gives null and is left unchanged. The result belongs to the class prototype,
// so callers must not free it.
t_dictionary *param_class_prototype(t_class *c, bool make) {
  t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
  if (!proto) return nullptr;
  t_object *found = nullptr;
  if (dictionary_getdictionary(proto, ps_hashparameter_prototype, &found) == KERR_NONE && found)
    return reinterpret_cast<t_dictionary *>(found);
  if (!make) return nullptr;
  t_dictionary *d = dictionary_new();
  if (d &&
      dictionary_appenddictionary(proto, ps_hashparameter_prototype, reinterpret_cast<t_object *>(d)) != KERR_NONE) {
    // The append failed, so the new dictionary still belongs to this function.
    object_free(d);
    return nullptr;
  }
  return d;
}

// Returns 0 both when the mirror was added and when the source attribute doesn't qualify for one;
// -1 means a missing class or source, or a failed clone or add.
long class_parameter_add_dummy_attr(t_class *c, t_class *attrclass, t_symbol *name) {
  t_object *source = attrclass ? class_attr_get(attrclass, name) : nullptr;
  if (!c || !source) return -1;
  long save = attrAttrLong(source, ps_save), invisible = attrAttrLong(source, ps_invisible),
       inspector = attrAttrLong(source, ps_inspector);
  // With save 1, invisible 1 and inspector 0 there is no mirror; inspector 1 gives one whatever
  // the other two say.
  if (!((save && !invisible) || inspector)) return 0;
  auto *dummy = static_cast<t_object *>(object_clone(source));
  if (!dummy) return -1;
  std::string dummyName = std::string("_") + name->s_name;
  object_method(dummy, ps_setname, gensym(dummyName.c_str()));
  object_method(dummy, ps_setmethod, ps_get, asMethod(dummyGet));
  object_method(dummy, ps_setmethod, ps_set, asMethod(dummySet));
  // The clone brought these along from the source. With "save" left on it, the mirror would be
  // written out beside the real attribute.
  object_deleteattr(dummy, ps_save);
  object_deleteattr(dummy, ps_default);
  if (class_addattr(c, dummy) != KERR_NONE) {
    object_free(dummy);
    return -1;
  }
  const char *n = dummyName.c_str();
  // Mirrors start hidden on the class; object_parameter_enable_dummy_attrs uncovers them object by
  // object.
  class_attr_addattr_parse(c, n, "invisible", ps_long, 0, "1");
  setAttrAttrSym(c, n, "category", gensym_tr("Parameter"));
  class_attr_addattr_parse(c, n, "hidefromquickref", ps_long, 0, "1");
  class_attr_addattr_parse(c, n, "nofreeze", ps_long, 0, "1");
  class_attr_addattr_parse(c, n, "dragdisabled", ps_long, 0, "1");
  return 0;
}

// The result of each single mirror is ignored, so one that fails doesn't keep the others from
// being added.
long class_parameter_dummy_attr_init(t_class *c) {
  t_class *ac = attr_param_class();
  if (!ac || !c) return -1;
  long count = 0;
  t_symbol **names = nullptr;
  class_attr_getnames(ac, &count, &names);
  for (long i = 0; i < count; ++i)
    if (beginsWith(names[i], "parameter_") && names[i] != ps_parameter_mapping_index)
      class_parameter_add_dummy_attr(c, ac, names[i]);
  sysmem_freeptr(names);
  // A class with an annotation_name of its own keeps its accessors and gets only the label and
  // "basic" below.
  if (!class_attr_get(c, ps_annotation_name)) {
    t_object *a = attribute_new("annotation_name", ps_symbol, 0, asMethod(annotationNameGet), asMethod(annotationNameSet));
    if (a && class_addattr(c, a) == KERR_NONE) {
      setAttrAttrSym(c, "annotation_name", "category", gensym_tr("Description"));
      setAttrAttrSym(c, "annotation_name", "default", ps_);
      class_attr_addattr_parse(c, "annotation_name", "save", ps_long, 0, "1");
      class_attr_addattr_parse(c, "annotation_name", "invisible", ps_long, 0, "1");
    } else if (a) {
      object_free(a);
    }
  }
  setAttrAttrSym(c, "annotation_name", "label", gensym_tr("Info View Title"));
  class_attr_addattr_parse(c, "annotation_name", "basic", ps_long, 0, "1");
  if (class_attr_get(c, ps_annotation)) {
    setAttrAttrSym(c, "annotation", "label", gensym_tr("Info View Text"));
    class_attr_addattr_parse(c, "annotation", "basic", ps_long, 0, "1");
  }
  return 0;
}

// Only uncovers, never hides: mirrors shown for an earlier parameter type stay visible unless
// object_parameter_disable_dummy_attrs runs in between.
void object_parameter_enable_dummy_attrs(t_object *x) {
  t_object *valueof = x ? object_attr_get(x, ps_valueof) : nullptr;
  t_param_object *r = param_record_of(x);
  if (valueof && r) {
    long count = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(valueof, &count, &names);
    bool inHost = object_parameter_is_in_Trelo(x) != 0;
    for (long i = 0; i < count; ++i) {
      t_symbol *n = names[i];
      if (!beginsWith(n, "parameter_") || n == ps_parameter_type || n == ps_parameter_initial ||
          n == ps_parameter_mappable)
        continue;
      t_object *aa = object_attr_get(valueof, n);
      // A blob with type_enable 0 shows just the attributes marked showforblob, and with
      // type_enable set it shows them all. A file goes by showforfile alone. Other types have no
      // such filter.
      bool qualifies = r->type == kBlob   ? (r->type_enable != 0 || attrAttrLong(aa, ps_showforblob))
                       : r->type == kFile ? attrAttrLong(aa, ps_showforfile) != 0
                                          : true;
      if (!qualifies) continue;
      if (attrAttrLong(aa, ps_showonlyinTrelo9) != 0 && !inHost) continue;
      std::string dummy = std::string("_") + n->s_name;
      t_symbol *d = gensym(dummy.c_str());
      // class_parameter_add_dummy_attr skips some attributes, so a name found on valueof need not
      // have a mirror here.
      if (object_attr_get(x, d)) object_attr_setinvisible(x, d, 0);
    }
    sysmem_freeptr(names);
  }
  if (x && object_attr_get(x, ps_annotation_name)) object_attr_setinvisible(x, ps_annotation_name, 0);
}

void object_parameter_disable_dummy_attrs(t_object *x) {
  if (!x) return;
  long count = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &count, &names);
  for (long i = 0; i < count; ++i)
    if (beginsWith(names[i], "_parameter_")) object_attr_setinvisible(x, names[i], 1);
  sysmem_freeptr(names);
  if (object_attr_get(x, ps_annotation_name)) object_attr_setinvisible(x, ps_annotation_name, 1);
}

}  // namespace zel::parameters

using namespace zel::parameters;

extern "C" {

// ps_ stands for "no such id": out of range, the gap at 19, or tables not yet filled. Callers
// compare with ps_ and not with null.
t_symbol *object_parameter_type2symbol(long id) {
  if (!g_bySymbol || id < 0 || id > kLastId || !g_byId[id]) return ps_;
  return g_byId[id];
}

long object_parameter_symbol2type(t_symbol *s) {
  t_atom_long id = -1;
  if (!g_bySymbol || !s || hashtab_lookuplong(g_bySymbol, s, &id) != KERR_NONE) return -1;
  return (long)id;
}

// Writes one attribute of an enabled parameter's record, chosen by id. An unknown id, an empty
// value or an object without an enabled parameter gives -1.
t_zel_err object_parameter_setinfo(t_object *x, long id, long count, t_atom *atoms) {
  if (id == kInfoDeviceState || !x || count <= 0 || !atoms) return -1;
  t_param_object *r = param_record_of(x);
  if (!r || !param_object_enabled(x)) return -1;
  t_symbol *name = object_parameter_type2symbol(id);
  if (name == ps_) return -1;
  t_object *attr = object_attr_get(r, name);
  if (!attr) return -1;
  // A protected attribute is no error to the caller: the value is dropped and 0 returned. The
  // presence of "readonly" is enough; its value isn't read.
  if (!object_attr_usercanset(r, name) || object_attr_get(attr, ps_readonly)) return 0;
  return object_attr_setvalueof(r, name, count, atoms);
}

// Needs parameter_symtab_init to have run, because without the tables every id resolves to ps_ and
// is refused.
t_zel_err class_parameter_setinfo(t_class *c, long id, long count, t_atom *atoms) {
  t_symbol *name = object_parameter_type2symbol(id);
  if (!c || name == ps_ || count <= 0 || !atoms) return -1;
  t_dictionary *d = param_class_prototype(c, true);
  if (!d) return -1;
  // The old entry goes first, so a repeated declaration replaces the default.
  dictionary_deleteentry(d, name);
  return count == 1 ? dictionary_appendatom(d, name, atoms) : dictionary_appendatoms(d, name, count, atoms);
}

t_zel_err class_parameter_getinfo(t_class *c, long id, long *count, t_atom **atoms) {
  t_symbol *name = object_parameter_type2symbol(id);
  if (!c || name == ps_ || !count || !atoms) return -1;
  t_dictionary *d = param_class_prototype(c, false);
  if (!d || !dictionary_hasentry(d, name)) return -1;
  return dictionary_copyatoms(d, name, count, atoms) == KERR_NONE ? 0 : -1;
}

}  // extern "C"
