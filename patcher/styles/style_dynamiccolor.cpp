// Colour attributes that follow theme colours. A class names, per colour
// attribute, its default theme colour ("dynamiccolor_default"); each object
// keeps a binding record per attribute in its extension store under
// "dynamiccolor". Sending a colour attribute a theme colour's name makes it
// follow; sending a colour stops it. The record keeps names, never colour
// objects: the colour is looked up by id at every change.

#include <cmath>
#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "patcher/styles/style_internal.h"
#include "zel/class.h"
#include "zel/jcolor.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::styles {
namespace {

constexpr t_atom_ulong kClassDynamic = 1ull << 24;
constexpr t_atom_ulong kClassBindAll = 1ull << 25;
constexpr t_atom_ulong kClassHostOnly = 1ull << 26;

struct Record {
  char on;
  t_symbol *name;
  t_jrgba regular;
  int32_t fillkind;  // -1 none, 0 solid, 1 gradient
};

t_hashtab *bindings(t_object *x, bool create) {
  t_object *found = nullptr;
  object_obex_lookup(x, sym("dynamiccolor"), &found);
  if (found || !create) return reinterpret_cast<t_hashtab *>(found);
  t_hashtab *made = hashtab_new(0);
  if (!made) return nullptr;
  hashtab_flags(made, ownflag_memory);
  if (object_obex_store(x, sym("dynamiccolor"), reinterpret_cast<t_object *>(made)) != KERR_NONE) {
    freeobject(reinterpret_cast<t_object *>(made));
    return nullptr;
  }
  return made;
}

t_symbol *classDefault(t_object *x, t_symbol *attr) {
  t_class *c = object_class(x);
  t_object *a = c ? class_attr_get(c, attr) : nullptr;
  return a && object_attr_get(a, sym("dynamiccolor_default")) ? object_attr_getsym(a, sym("dynamiccolor_default"))
                                                             : nullptr;
}

// Colours that styles and themes already drive have no dynamic default.
bool isGlobalStyleAttr(t_symbol *name) {
  if (!name || !styleClass()) return false;
  return class_attr_get(styleClass(), name) || !std::strncmp(name->s_name, "bgfillcolor_", 12);
}

t_symbol *effectiveDefault(t_object *x, t_symbol *attr) {
  t_symbol *d = classDefault(x, attr);
  if (!d) return nullptr;
  t_class *c = object_class(x);
  auto *hostOnly = static_cast<t_hashtab *>(class_extra_lookup(c, sym("dynamiccolor_treloonly")));
  t_atom_long v = 0;
  if (hostOnly && hashtab_lookuplong(hostOnly, attr, &v) == KERR_NONE) return empty();
  return isGlobalStyleAttr(d) ? empty() : d;
}

Record *recordOf(t_object *x, t_symbol *attr, bool create) {
  t_hashtab *list = bindings(x, create);
  if (!list) return nullptr;
  t_object *found = nullptr;
  hashtab_lookup(list, attr, &found);
  if (found || !create) return reinterpret_cast<Record *>(found);
  auto *r = static_cast<Record *>(sysmem_newptrclear(sizeof(Record)));
  if (!r) return nullptr;
  t_symbol *d = effectiveDefault(x, attr);
  r->on = d && d != empty();
  r->name = r->on ? d : empty();
  r->fillkind = -1;
  if (r->on) jcolor_getcolor(r->name, &r->regular, nullptr);
  hashtab_storeflags(list, attr, reinterpret_cast<t_object *>(r), ownflag_memory);
  return r;
}

t_symbol *colourName(t_symbol *name) {
  if (jcolor_lookup(name)) return name;
  if (t_object *c = jcolor_lookup_label(name)) return jcolor_getid(c);
  return name;
}

bool sameAsTheme(t_symbol *name, long count, const t_atom *atoms) {
  t_jrgba c;
  if (count < 3 || !atoms || jcolor_getcolor(name, &c, nullptr) != KERR_NONE) return false;
  const double want[4] = {c.red, c.green, c.blue, c.alpha};
  constexpr double kTolerance = 1.0 / (1 << 23);
  for (long i = 0; i < 4 && i < count; ++i)
    if (std::fabs(atom_getfloat(atoms + i) - want[i]) >= kTolerance) return false;
  return true;
}

}  // namespace
}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

t_zel_err class_attr_dynamiccolor_init(t_class *c, const char *attrname, long options) {
  t_object *attr = c && attrname ? class_attr_get(c, sym(attrname)) : nullptr;
  if (!attr) return KERR_GENERIC;
  if (object_attr_get(attr, sym("alias"))) {
    object_deleteattr(attr, sym("dynamiccolor_default"));
    return KERR_GENERIC;
  }
  c->flags |= kClassDynamic;
  if (options == 1) c->flags |= kClassBindAll;
  if (options == 2) {
    c->flags |= kClassHostOnly;
    auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, sym("dynamiccolor_treloonly")));
    if (!table && (table = hashtab_new(0))) class_extra_store(c, sym("dynamiccolor_treloonly"), reinterpret_cast<t_object *>(table));
    if (table) hashtab_storelong(table, sym(attrname), 1);
  }
  class_attr_addattr_format(c, attrname, "attr_attr_save", sym("long"), 0, "l", (t_atom_long)1);
  return KERR_NONE;
}

long object_attr_dynamiccolor_supported(t_object *x, t_symbol *attr) { return classDefault(x, attr) ? 1 : 0; }

long object_attr_dynamiccolor_geton(t_object *x, t_symbol *attr) {
  Record *r = recordOf(x, attr, false);
  return r && r->on ? 1 : 0;
}

t_symbol *object_attr_dynamiccolor_getname(t_object *x, t_symbol *attr) {
  Record *r = recordOf(x, attr, false);
  return r ? r->name : nullptr;
}

long object_attr_dynamiccolor_setsym_setup(t_object *x, t_symbol *attr, long count, t_atom *atoms) {
  if (!x || !attr || !classDefault(x, attr)) return 0;
  if (count == 1 && atoms && atom_gettype(atoms) == atomtype_sym) {
    Record *r = recordOf(x, attr, true);
    if (!r) return 0;
    t_symbol *name = colourName(atom_getsym(atoms));
    if (r->name && r->name != name) jcolor_unlinkcolor_fromdynamic(x, r->name, attr);
    if (name == empty()) {
      r->on = 0;
      return 1;
    }
    r->on = 1;
    r->name = name;
    jcolor_linkcolor_fromdynamic(x, name, attr);
    return 1;
  }
  // A colour other than the bound one ends the following; the caller then
  // stores it. The bound colour itself arrives whenever the theme applies it.
  if (Record *r = recordOf(x, attr, false); r && r->on && !sameAsTheme(r->name, count, atoms)) {
    r->on = 0;
    jcolor_unlinkcolor_fromdynamic(x, r->name, attr);
    for (long i = 0; i < 4 && i < count; ++i) (&r->regular.red)[i] = atom_getfloat(atoms + i);
  }
  return 0;
}

long object_attr_dynamiccolor_equalsdefault(t_object *x, t_symbol *attr) {
  t_symbol *d = effectiveDefault(x, attr);
  if (!d || d == empty()) return 0;
  Record *r = recordOf(x, attr, false);
  return r && r->on && r->name == d ? 1 : 0;
}

void object_dynamiccolor_postprocess(t_object *x, struct _dictionary *) {
  if (!x || !(object_class(x)->flags & kClassDynamic)) return;
  t_hashtab *list = bindings(x, false);
  if (!list) return;
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(list, &n, &keys);
  for (long i = 0; i < n; ++i)
    if (Record *r = recordOf(x, keys[i], false); r && r->on) jcolor_linkcolor_fromdynamic(x, r->name, keys[i]);
  sysmem_freeptr(keys);
}

}  // extern "C"
