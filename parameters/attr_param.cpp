// The attribute class "attr_param": an object's "valueof" attribute whose
// attribute-attributes are the parameter attributes. Each accessor finds the
// owner's record and reads or writes it, so the record stays the one source
// of truth; the patcher saves the attribute-attributes marked "save" with
// the box. Also the rule of which of them the inspector shows, and the
// object's box path.

#include <cstdio>
#include <cstring>
#include <string>

#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_names.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::parameters {
namespace {

// Gives an object's value attribute the parameter settings as attributes of its own, with
// accessors that find the data in the owner's record, value or box. attr_param_init builds the
// class once from kRows, where getterOf and setterOf turn a row's choices into accessors; until
// then attr_param_new answers null. Setters that need the record look it up through
// param_record_of and do nothing when there is none. Scripting name and long name can be linked
// both ways, so linknamesSet and scriptnameSet call each other under a thread-local flag. The
// display rule reads the attribute-attributes back through the record's valueof attribute.
typedef t_attr_param A;
t_class *g_class = nullptr;

constexpr size_t kPathBytes = 2048;

// Answers the atom array to fill, or null when atom_alloc_array fails, which the two callers turn
// into KERR_GENERIC. Whoever reads the attribute frees the atoms, as linknamesSet does after
// scriptnameGet, so the made flag is not passed on.
t_atom *answer(long *ac, t_atom **av, long n) {
  char made = 0;
  return atom_alloc_array(n, ac, av, &made) == 0 ? *av : nullptr;
}

t_zel_err answerLong(long *ac, t_atom **av, t_atom_long v) {
  t_atom *a = answer(ac, av, 1);
  if (!a) return KERR_GENERIC;
  atom_setlong(a, v);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err answerSym(long *ac, t_atom **av, t_symbol *s) {
  t_atom *a = answer(ac, av, 1);
  if (!a) return KERR_GENERIC;
  atom_setsym(a, s);
  *ac = 1;
  return KERR_NONE;
}

// The record is looked up at each access instead of being kept as a pointer, so the attribute
// holds nothing stale when the owner's entry changes.
t_param_object *recordOf(A *x) { return x ? param_record_of(x->obj) : nullptr; }
// The attribute's name doubles as the name of the record's attribute. That lets one accessor serve
// many rows of kRows, and it means a forwarded row must be spelled as the record spells it.
t_symbol *nameOf(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, ps_getname)); }

// ---- the three families ----

t_zel_err forwardGet(A *x, t_object *attr, long *ac, t_atom **av) {
  t_param_object *r = recordOf(x);
  // ac and av stay as the caller set them, so a caller starts them at 0 and null to be able to
  // tell that nothing was answered.
  if (!r) return KERR_NONE;
  return object_attr_getvalueof(r, nameOf(attr), ac, av);
}

// Passes the list on whole, an empty one included, so the record decides what an empty list means.
// The typed setters below drop an empty list instead.
t_zel_err forwardSet(A *x, t_object *attr, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r) return KERR_NONE;
  return object_attr_setvalueof(r, nameOf(attr), ac, av);
}

// Takes the first atom only and converts it before the record sees it: the list 3 7 sets 3.
// Without an atom the record keeps its value and no error is reported.
t_zel_err typedLong(A *x, t_object *attr, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r || ac < 1 || !av) return KERR_NONE;
  return object_attr_setlong(r, nameOf(attr), atom_getlong(av));
}

t_zel_err typedFloat(A *x, t_object *attr, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r || ac < 1 || !av) return KERR_NONE;
  return object_attr_setfloat(r, nameOf(attr), atom_getfloat(av));
}

t_zel_err typedSym(A *x, t_object *attr, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r || ac < 1 || !av) return KERR_NONE;
  return object_attr_setsym(r, nameOf(attr), atom_getsym(av));
}

// ---- the attributes with rules of their own ----

t_zel_err zelvalGet(A *x, t_object *, long *ac, t_atom **av) {
  if (!x || !x->obj) return KERR_NONE;
  return object_attr_getvalueof(x->obj, ps_valueof, ac, av);
}

t_zel_err zelvalSet(A *x, t_object *, long ac, t_atom *av) {
  if (!x || !x->obj) return KERR_NONE;
  return object_attr_setvalueof(x->obj, ps_valueof, ac, av);
}

// Setting an initial value also switches parameter_initial_enable, which follows whether atoms
// were given. With the flag at 0, the value 64 turns it to 1, a later 70 leaves it alone, and an
// empty list turns it back to 0.
t_zel_err initialSet(A *x, t_object *, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r) return KERR_NONE;
  t_zel_err err = object_attr_setvalueof(r, ps_parameter_initial, ac, av);
  // When the record refuses the value the flag has to stay, or it would announce an initial value
  // that was not taken.
  if (err != KERR_NONE) return err;
  bool given = ac > 0 && av;
  if (given != (r->initial_enable != 0)) {
    r->initial_enable = given;
    object_attr_touch(r, ps_parameter_initial_enable);
  }
  return KERR_NONE;
}

t_zel_err linknamesGet(A *x, t_object *, long *ac, t_atom **av) {
  t_param_object *r = recordOf(x);
  return answerLong(ac, av, r ? r->linknames : 0);
}

t_zel_err scriptnameGet(A *x, t_object *, long *ac, t_atom **av);

// Stores the flag and, when it is on, makes the two names agree. A scripting name wins: with the
// box named dial and the long name Freq, the long name becomes dial. With no scripting name, the
// box is named Freq instead.
t_zel_err linknamesSet(A *x, t_object *, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r || ac < 1 || !av) return KERR_NONE;
  r->linknames = atom_getlong(av) != 0;
  // The scripting name's setter comes back here; a box that refuses the
  // name must not send it round again.
  static thread_local bool linking = false;
  if (!r->linknames || linking) return KERR_NONE;
  // Clears the flag on every way out of the function, an exception included. The flag belongs to
  // the thread and not to one attribute, so while one link is being made, linking for another
  // attribute on that thread is passed over too.
  struct Linking {
    Linking() { linking = true; }
    ~Linking() { linking = false; }
  } hold;
  long n = 0;
  t_atom *name = nullptr;
  scriptnameGet(x, nullptr, &n, &name);
  t_symbol *script = n > 0 ? atom_getsym(name) : ps_;
  sysmem_freeptr(name);
  t_atom a;
  if (script == ps_ || !script) {
    atom_setsym(&a, r->longname);
    if (r->longname != ps_) object_attr_setvalueof(&x->a.ob, ps_parameter_scriptname, 1, &a);
  } else if (script != r->longname) {
    atom_setsym(&a, script);
    object_attr_setvalueof(r, ps_parameter_longname, 1, &a);
  }
  return KERR_NONE;
}

t_zel_err typeGet(A *x, t_object *, long *ac, t_atom **av) {
  t_param_object *r = recordOf(x);
  return r ? answerLong(ac, av, r->type) : (t_zel_err)KERR_NONE;
}

t_zel_err typeSet(A *x, t_object *, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r || ac < 1 || !av) return KERR_NONE;
  t_atom_long type = atom_getlong(av);
  // The type can be changed while type_enable is 1 or 2. Types above kEnum need 2: with 1, kBlob
  // is dropped without an error and the record keeps its type.
  if (r->type_enable != 1 && r->type_enable != 2) return KERR_NONE;
  if (type > kEnum && r->type_enable != 2) return KERR_NONE;
  return object_attr_setlong(r, ps_parameter_type, type);
}

t_zel_err typeEnableGet(A *x, t_object *, long *ac, t_atom **av) {
  t_param_object *r = recordOf(x);
  return answerLong(ac, av, r ? r->type_enable : 2);
}

// Sets how the owner's _parameter_type attribute is offered: 1 shows it with three types, 2 shows
// it with Blob added, 0 and 3 hide it. The record is updated even when the owner has no such
// attribute.
t_zel_err typeEnableSet(A *x, t_object *, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r || !x->obj || ac < 1 || !av) return KERR_NONE;
  t_atom_long v = atom_getlong(av);
  t_atom_long old = r->type_enable;
  // v is still raw here and is clamped to 0 to 3 only when stored, yet the tests come out the
  // same: 7 acts as 3, hidden with Blob in the menu, and -4 acts as 0.
  bool shown = v == 1 || v == 2, wasShown = old == 1 || old == 2;
  bool blob = v >= 2, hadBlob = old >= 2;
  if (object_attr_get(x->obj, ps__parameter_type)) {
    object_attr_setinvisible(x->obj, ps__parameter_type, !shown);
    long n = 0;
    t_atom *items = nullptr;
    atom_setparse(&n, &items, blob ? "Float Int Enum Blob" : "Float Int Enum");
    object_attr_attr_setvalueof(x->obj, ps__parameter_type, ps_enumvals, n, items);
    sysmem_freeptr(items);
    if (shown != wasShown || blob != hadBlob) object_attr_setdisabled(x->obj, ps__parameter_type, !shown);
  }
  r->type_enable = (char)(v < 0 ? 0 : v > 3 ? 3 : v);
  object_attr_touch(r, ps_parameter_type_enable);
  return KERR_NONE;
}

// The value goes to the record's setter function and not through one of its attributes, so the
// notices are sent here, for this attribute and for parameter_zelval. A nonzero answer from the
// function ends the call without a notice.
t_zel_err trelovalSet(A *x, t_object *attr, long ac, t_atom *av) {
  t_param_object *r = recordOf(x);
  if (!r || ac < 1 || !av) return KERR_NONE;
  if (param_object_parameter_treloval_setter(r, atom_getfloat(av)) != 0) return KERR_NONE;
  object_notify(r, ps_attr_modified, attr);
  object_notify(r, ps_attr_modified, object_attr_get(r, ps_parameter_zelval));
  return KERR_NONE;
}

// The setting has no field of its own: it is the inspector attribute-attribute of
// parameter_initial, and it counts as 1 when that is missing. No record is needed.
t_zel_err initialEditableGet(A *x, t_object *, long *ac, t_atom **av) {
  t_object *initial = object_attr_get(&x->a.ob, ps_parameter_initial);
  t_atom_long v = 1;
  if (initial && object_attr_get(initial, ps_inspector)) v = object_attr_getlong(initial, ps_inspector);
  return answerLong(ac, av, v);
}

t_zel_err initialEditableSet(A *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  t_atom_long v = atom_getlong(av);
  t_object *initial = object_attr_get(&x->a.ob, ps_parameter_initial);
  if (initial) object_attr_setlong(initial, ps_inspector, v);
  if (x->obj && object_attr_get(x->obj, ps__parameter_initial)) {
    long hidden = object_attr_getinvisible(x->obj, ps__parameter_initial);
    if (v && hidden)
      object_attr_setinvisible(x->obj, ps__parameter_initial, 0);
    else if (!v && !hidden)
      object_attr_setinvisible(x->obj, ps__parameter_initial, 1);
  }
  return KERR_NONE;
}

t_object *boxOf(t_object *o) {
  t_object *box = nullptr;
  if (o) object_obex_lookup(o, ps_pound_B, &box);
  return box;
}

t_zel_err scriptnameGet(A *x, t_object *, long *ac, t_atom **av) {
  t_object *box = x ? boxOf(x->obj) : nullptr;
  t_symbol *s = box ? jbox_get_varname(box) : nullptr;
  return answerSym(ac, av, s ? s : ps_);
}

// With an atom, the box takes that name. With an empty list, a named box keeps its name and an
// unnamed one gets a unique name based on its class. Without a box this reports KERR_GENERIC,
// where the setters that lack a record report no error.
t_zel_err scriptnameSet(A *x, t_object *, long ac, t_atom *av) {
  t_object *box = x ? boxOf(x->obj) : nullptr;
  if (!box) return KERR_GENERIC;
  t_symbol *current = jbox_get_varname(box);
  if (!current) current = ps_;
  if (ac > 0 && av) {
    t_symbol *s = atom_getsym(av);
    if (s != current) jbox_set_varname(box, s);
  } else if (current == ps_) {
    t_symbol *base = object_classname(x->obj);
    // The help name replaces the class name only when the box holds the owner itself and the owner
    // answers helpname. The buffer starts empty, so a method that writes nothing leaves the class
    // name in use; one that writes has 256 bytes, the ending null included.
    if (t_object *held = jbox_get_object(box); held == x->obj && param_answers(x->obj, ps_helpname)) {
      char help[256] = "";
      object_method(x->obj, ps_helpname, help);
      if (help[0]) base = gensym(help);
    }
    t_symbol *unique = jpatcher_uniqueboxname(jbox_get_patcher(box), base);
    if (unique) jbox_set_varname(box, unique);
  }
  t_param_object *r = recordOf(x);
  // While linked, the long name has to follow the new scripting name. When linknamesSet itself
  // made this call, its linking flag is set and the nested call returns without touching the
  // names.
  if (r && r->linknames) {
    t_atom on;
    atom_setlong(&on, 1);
    linknamesSet(x, nullptr, 1, &on);
  }
  return KERR_NONE;
}

t_zel_err pathGet(A *x, t_object *, long *ac, t_atom **av) {
  return answerSym(ac, av, x ? param_box_path(x->obj) : ps_);
}

// Takes a write and drops it without an error. parameter_path uses it, since its value is derived
// from the boxes around the owner.
t_zel_err ignore(A *, t_object *, long, t_atom *) { return KERR_NONE; }

// ---- the table ----

enum class Get { Forward, Zelval, Linknames, Type, TypeEnable, InitialEditable, Scriptname, Path };
enum class Set { Forward, Long, Float, Sym, Zelval, Initial, Linknames, Type, TypeEnable, Treloval, InitialEditable,
                 Scriptname, Ignore };

struct Row {
  const char *name;
  const char *type;
  long size;  // atoms held, 0 for one
  const char *label;
  int order;  // 0 when none (and for the info title, which has 0)
  const char *attrs;  // "key=value;..." attribute-attributes
  const char *deflt;  // null for none
  Get get;
  Set set;
};

// Rows become attributes in this order. The menus of parameter_unitstyle and parameter_invisible
// have entries with spaces, which need quotes; attr_param_init adds them once the attributes
// exist.
const Row kRows[] = {
    {"parameter_order", "long", 0, "Order", 15, "save=1;disabled=0;showforblob=1;showforfile=1", "0", Get::Forward, Set::Long},
    {"parameter_linknames", "char", 0, "Link to Scripting Name", 20, "save=1;disabled=0;style=onoff", "0", Get::Linknames, Set::Linknames},
    {"parameter_longname", "symbol", 0, "Long Name", 25, "save=1;disabled=0;showforblob=1;showforfile=1;basic=1", nullptr, Get::Forward, Set::Forward},
    {"parameter_shortname", "symbol", 0, "Short Name", 30, "save=1;disabled=0;showforblob=1;basic=1", nullptr, Get::Forward, Set::Forward},
    {"parameter_index", "long", 0, nullptr, 0, "", nullptr, Get::Forward, Set::Long},
    {"parameter_path", "symbol", 0, nullptr, 0, "", nullptr, Get::Path, Set::Ignore},
    {"parameter_type", "long", 0, "Type", 35, "save=1;style=enumindex;enumvals=Float Int Enum;basic=1", nullptr, Get::Type, Set::Type},
    {"parameter_type_enable", "char", 0, nullptr, 0, "invisible=1", "1", Get::TypeEnable, Set::TypeEnable},
    {"parameter_mmin", "float64", 0, "Min", 40, "save=1;disabled=0;invisible=1", "0", Get::Forward, Set::Forward},
    {"parameter_mmax", "float64", 0, "Max", 45, "save=1;disabled=0;invisible=1", "127", Get::Forward, Set::Forward},
    {"parameter_zelval", "atom", 256, nullptr, 0, "", nullptr, Get::Zelval, Set::Zelval},
    {"parameter_enum", "atom", 256, "Enumeration Values", 0, "save=1;invisible=1", nullptr, Get::Forward, Set::Forward},
    {"parameter_range", "atom", 256, "Range/Enum", 50, "inspector=1;disabled=0;basic=1", nullptr, Get::Forward, Set::Forward},
    {"parameter_enum_icons", "atom", 256, "Enumeration Icons", 55, "save=1;disabled=1", nullptr, Get::Forward, Set::Forward},
    {"parameter_lmin", "float64", 0, nullptr, 0, "", nullptr, Get::Forward, Set::Float},
    {"parameter_lmax", "float64", 0, nullptr, 0, "", nullptr, Get::Forward, Set::Float},
    {"parameter_treloval", "float64", 0, nullptr, 0, "", nullptr, Get::Forward, Set::Treloval},
    {"parameter_modmode", "long", 0, "Clip Modulation Mode", 60, "save=1;disabled=0;style=enumindex;enumvals=None Unipolar Bipolar Additive Absolute", "0", Get::Forward, Set::Forward},
    {"parameter_modmin", "float64", 0, "Modulation Min", 65, "save=1;disabled=0;invisible=1", "0", Get::Forward, Set::Float},
    {"parameter_modmax", "float64", 0, "Modulation Max", 70, "save=1;disabled=0;invisible=1", "127", Get::Forward, Set::Float},
    {"parameter_modrange", "atom", 2, "Clip Modulation Range", 75, "inspector=1;disabled=1", nullptr, Get::Forward, Set::Forward},
    {"parameter_initial_enable", "char", 0, "Initial Enable", 80, "save=1;disabled=0;style=onoff;showforblob=1;showforfile=1;basic=1", "0", Get::Forward, Set::Long},
    {"parameter_initial", "atom", 256, "Initial Value", 85, "save=1;showforblob=1;showforfile=1;inspector=1;basic=1", nullptr, Get::Forward, Set::Initial},
    {"parameter_initial_editable", "char", 0, nullptr, 0, "inspector=0", "1", Get::InitialEditable, Set::InitialEditable},
    {"parameter_unitstyle", "long", 0, "Unit Style", 90, "save=1;disabled=0;style=enumindex;basic=1", "10", Get::Forward, Set::Long},
    {"parameter_units", "symbol", 0, "Custom Units", 95, "save=1;disabled=0", "", Get::Forward, Set::Forward},
    {"parameter_exponent", "float64", 0, "Exponent", 100, "save=1;disabled=0", "1", Get::Forward, Set::Float},
    {"parameter_steps", "long", 0, "Steps", 105, "save=1;disabled=0", "0", Get::Forward, Set::Long},
    {"parameter_speedlim", "float64", 0, "Update Limit (ms)", 110, "save=1;disabled=0", "1", Get::Forward, Set::Float},
    {"parameter_defer", "char", 0, "Defer Automation Output", 115, "save=1;disabled=0;style=onoff", "0", Get::Forward, Set::Long},
    {"parameter_invisible", "char", 0, "Parameter Visibility", 125, "save=1;disabled=0;style=enumindex;showforblob=1", "0", Get::Forward, Set::Long},
    {"parameter_info", "symbol", 0, "Info View Text", 120, "save=1;disabled=0;invisible=1", "", Get::Forward, Set::Sym},
    {"parameter_annotation_name", "symbol", 0, "Info View Title", -1, "save=1;disabled=0;invisible=1", "", Get::Forward, Set::Sym},
    {"parameter_scriptname", "symbol", 0, nullptr, 0, "invisible=1", nullptr, Get::Scriptname, Set::Scriptname},
    {"parameter_mapping_index", "long", 0, "Automapping Index", 130, "save=1;disabled=0;showonlyinTrelo9=1", "0", Get::Forward, Set::Long},
};

method getterOf(Get g) {
  switch (g) {
    case Get::Zelval: return asMethod(zelvalGet);
    case Get::Linknames: return asMethod(linknamesGet);
    case Get::Type: return asMethod(typeGet);
    case Get::TypeEnable: return asMethod(typeEnableGet);
    case Get::InitialEditable: return asMethod(initialEditableGet);
    case Get::Scriptname: return asMethod(scriptnameGet);
    case Get::Path: return asMethod(pathGet);
    case Get::Forward: break;
  }
  return asMethod(forwardGet);
}

method setterOf(Set s) {
  switch (s) {
    case Set::Long: return asMethod(typedLong);
    case Set::Float: return asMethod(typedFloat);
    case Set::Sym: return asMethod(typedSym);
    case Set::Zelval: return asMethod(zelvalSet);
    case Set::Initial: return asMethod(initialSet);
    case Set::Linknames: return asMethod(linknamesSet);
    case Set::Type: return asMethod(typeSet);
    case Set::TypeEnable: return asMethod(typeEnableSet);
    case Set::Treloval: return asMethod(trelovalSet);
    case Set::InitialEditable: return asMethod(initialEditableSet);
    case Set::Scriptname: return asMethod(scriptnameSet);
    case Set::Ignore: return asMethod(ignore);
    case Set::Forward: break;
  }
  return asMethod(forwardSet);
}

// The attribute-attribute's type: numbers are longs, the rest symbols or lists.
t_symbol *attrAttrType(const std::string &key) {
  // A new key in kRows whose value is text needs a case here, or its value is parsed as a long.
  if (key == "style" || key == "enumvals") return key == "style" ? ps_symbol : ps_atom;
  return ps_long;
}

void addAttrAttrs(t_class *c, const Row &r) {
  if (r.label) {
    t_atom a;
    atom_setsym(&a, gensym_tr(r.label));
    class_attr_addattr_atoms(c, r.name, "label", ps_symbol, 0, 1, &a);
  }
  if (r.order > 0) class_attr_addattr_parse(c, r.name, "order", ps_long, 0, std::to_string(r.order).c_str());
  // Zero in a row means no order at all, so a real order of 0 is written there as -1, as
  // parameter_annotation_name does.
  if (r.order < 0) class_attr_addattr_parse(c, r.name, "order", ps_long, 0, "0");
  std::string attrs = r.attrs;
  size_t at = 0;
  while (at < attrs.size()) {
    size_t end = attrs.find(';', at);
    // The last item has no semicolon behind it and runs to the end of the text. In
    // save=1;style=onoff the first item ends at 6, and the second starts at 7 and ends at 18.
    if (end == std::string::npos) end = attrs.size();
    std::string item = attrs.substr(at, end - at);
    size_t eq = item.find('=');
    if (eq != std::string::npos) {
      std::string key = item.substr(0, eq), value = item.substr(eq + 1);
      class_attr_addattr_parse(c, r.name, key.c_str(), attrAttrType(key), 0, value.c_str());
    }
    at = end + 1;
  }
  if (r.deflt) {
    t_symbol *type = gensym(r.type);
    if (type == ps_symbol) {
      t_atom a;
      atom_setsym(&a, gensym(r.deflt));
      class_attr_addattr_atoms(c, r.name, "default", type, 0, 1, &a);
    } else {
      class_attr_addattr_parse(c, r.name, "default", type, 0, r.deflt);
    }
  }
}

// The unit-style menu: each name with a space in double quotes.
std::string unitstyleItems() {
  // A name's position is the number stored: Int is 0, Custom 9 and Native (Type) 10, the default
  // in kRows. Changing the order would change what saved numbers mean. Without quotes, Time (ms)
  // would be read as two entries.
  static const char *const kNames[] = {"Int", "Float", "Time (ms)", "Frequency (Hz)", "Loudness (dB)", "Percent (%)",
                                       "Pan", "Semitone", "Midi Note", "Custom", "Native (Type)"};
  std::string out;
  for (const char *n : kNames) {
    if (!out.empty()) out += ' ';
    bool quote = std::strchr(n, ' ') != nullptr;
    if (quote) out += '"';
    out += n;
    if (quote) out += '"';
  }
  return out;
}

A *attrNew(t_symbol *, long, t_atom *) { return nullptr; }

void attrFree(A *x) { attr_object_delete(&x->a); }

// The generic copy gets its attribute part from attr_object_clone and then the same owner, so a
// clone reads and writes the same record as the original.
t_object *attrClone(A *x) {
  auto *copy = reinterpret_cast<A *>(object_clone_generic(&x->a.ob));
  if (!copy) return nullptr;
  attr_object_clone(&x->a, &copy->a);
  copy->obj = x->obj;
  return &copy->a.ob;
}

}  // namespace

t_class *attr_param_class() { return g_class; }

t_param_object *param_record_of(t_object *owner) {
  t_object *r = nullptr;
  if (!owner || object_obex_lookup(owner, ps__parameter, &r) != 0 || !r) return nullptr;
  // The class is tested before the cast, so an object of another class under that key counts as no
  // record.
  return object_class(r) == param_object_class() ? reinterpret_cast<t_param_object *>(r) : nullptr;
}

void attr_param_init() {
  if (g_class) return;
  t_class *c = class_new("attr_param", asMethod(attrNew), asMethod(attrFree), sizeof(A), nullptr, atomtype_cant, 0);
  if (!c) return;
  attr_setup_class(c);
  class_addmethod(c, asMethod(attrClone), "object_clone", atomtype_cant, 0);
  // The valueof attribute's own attribute-attributes.
  class_addattr(c, attribute_new_parse("invisible", ps_long, 0, "1"));
  {
    t_atom a;
    atom_setsym(&a, gensym_tr("Parameter Value"));
    class_addattr(c, attribute_new_atoms("label", ps_symbol, 0, 1, &a));
  }
  class_addattr(c, attribute_new_parse("save", ps_long, 0, "0"));
  t_object *category = nullptr;
  {
    t_atom a;
    atom_setsym(&a, gensym_tr("Parameter"));
    class_addattr(c, attribute_new_atoms("category", ps_symbol, 0, 1, &a));
    // The sticky below gets an object of its own, since the first one has been handed to the
    // class.
    category = attribute_new_atoms("category", ps_symbol, 0, 1, &a);
  }
  class_addattr(c, attribute_new_parse("default", ps_symbol, 0, "0"));
  class_addattr(c, attribute_new_parse("attr_attr_save", ps_long, 0, "1"));
  // Every parameter attribute is filed under "Parameter".
  if (category) class_sticky(c, ps_sticky_attr, ps_category, category);
  for (const Row &r : kRows) {
    t_symbol *type = gensym(r.type);
    t_object *attr = r.size > 0 ? attr_offset_array_new(r.name, type, r.size, 0, getterOf(r.get), setterOf(r.set), 0, 0)
                                : attr_offset_new(r.name, type, 0, getterOf(r.get), setterOf(r.set), 0);
    if (!attr) continue;
    class_addattr(c, attr);
    addAttrAttrs(c, r);
  }
  // Ends the filing; an attribute added to the class after this point does not get the category by
  // itself.
  class_sticky_clear(c, ps_sticky_attr, ps_category);
  std::string units = unitstyleItems();
  class_attr_addattr_parse(c, "parameter_unitstyle", "enumvals", ps_atom, 0, units.c_str());
  // An entry's position is the stored number, so the default 0 in kRows is Automated and Stored,
  // and 2 is Hidden.
  class_attr_addattr_parse(c, "parameter_invisible", "enumvals", ps_atom, 0,
                           "\"Automated and Stored\" \"Stored Only\" \"Hidden\"");
  class_register(ps_nobox, c);
  g_class = c;
}

// getter and setter serve the value attribute itself, not the settings in kRows. The owner is kept
// as given and its record is not looked up until an accessor runs, so the attribute can be made
// before the record.
t_object *attr_param_new(t_object *owner, t_symbol *name, t_symbol *type, long flags, method getter, method setter) {
  if (!g_class || !name) return nullptr;
  auto *x = static_cast<A *>(object_alloc(g_class));
  if (!x) return nullptr;
  attr_object_setup(&x->a, name->s_name, type, flags, getter, setter);
  x->obj = owner;
  return &x->a.ob;
}

// Decides in a fixed order: rules tied to one name, then the attribute's own flags, then the type.
// The first rule that settles it ends the call, so parameter_units, for example, never gets as far
// as the flags.
long param_object_display_enabled(t_param_object *x, t_symbol *name) {
  if (!x || !name || x->bogus != 0) return 0;
  if (name == ps_parameter_mapping_index) return 0;
  int32_t t = x->type;
  if (name == ps_parameter_type) return x->type_enable == 1 || x->type_enable == 2;
  if (name == ps_parameter_modmode) return t == kFloat || t == kInt;
  if (name == ps_parameter_info || name == ps_parameter_annotation_name) return t <= kEnum;
  if (name == ps_parameter_units) return t == kFloat || t == kInt || (t == kEnum && x->unitstyle == kUnitCustom);
  if (t_object *valueof = param_object_get_valueof(x)) {
    if (t_object *aa = object_attr_get(valueof, name)) {
      // The flags are looked up before they are read, because a missing one does not hide the
      // attribute. This matters for inspector, where a missing flag shows it and a present 0 hides
      // it.
      if (object_attr_get(aa, ps_invisible) && object_attr_getlong(aa, ps_invisible)) return 0;
      if (object_attr_get(aa, ps_inspector) && object_attr_getlong(aa, ps_inspector) == 0) return 0;
      if (object_attr_get(aa, ps_disabled) && object_attr_getlong(aa, ps_disabled)) return 0;
    }
  }
  // Types past kEnum show only names listed below. kFileNames holds for all of these types and
  // kBlob adds kBlobNames, so parameter_shortname shows for a blob but not for another type past
  // kEnum.
  if (t <= kEnum) return 1;
  static const char *const kFileNames[] = {"parameter_longname", "parameter_order", "parameter_linknames",
                                      "parameter_zelval", "parameter_initial_enable", "parameter_initial"};
  static const char *const kBlobNames[] = {"parameter_shortname", "parameter_invisible", "parameter_path"};
  bool shown = false;
  for (const char *n : kFileNames) shown = shown || name == gensym(n);
  if (t == kBlob)
    for (const char *n : kBlobNames) shown = shown || name == gensym(n);
  if (!shown) return 0;
  if (name == ps_parameter_initial || name == ps_parameter_zelval) {
    long n = 0;
    t_atom *atoms = nullptr;
    t_object *valueof = param_object_get_valueof(x);
    if (valueof) object_attr_getvalueof(valueof, name, &n, &atoms);
    // Has to be read before the atoms are freed. A value that starts with an object hides the
    // attribute; an empty value does not.
    bool object = n > 0 && atoms[0].a_type == atomtype_obj;
    sysmem_freeptr(atoms);
    if (object) return 0;
  }
  return 1;
}

// Builds the path from the inside out, putting the id of each enclosing patcher's box in front. An
// owner in box obj-3 inside the patcher of box obj-7 gives obj-7::obj-3, and obj-7.2::obj-3 when
// the associated object answers index 2. An error on the way is posted, and the inner levels
// gathered so far are still answered.
t_symbol *param_box_path(t_object *owner) {
  if (!owner) return ps_;
  t_object *own = boxOf(owner);
  t_symbol *id = own ? jbox_get_id(own) : nullptr;
  std::string path = id ? id->s_name : "";
  t_object *p = nullptr;
  object_obex_lookup(owner, ps_pound_P, &p);
  for (int depth = 0; p && depth < 256; ++depth) {
    t_object *box = jpatcher_get_box(p);
    t_object *assoc = nullptr;
    // A patcher without a box of its own is placed through the object associated with it, whose
    // box stands in for this level.
    if (!box) {
      assoc = static_cast<t_object *>(object_method(p, ps_getassoc));
      if (assoc && object_isnogood(assoc)) assoc = nullptr;
      box = boxOf(assoc);
    }
    if (!box) break;
    t_symbol *boxid = jbox_get_id(box);
    if (!boxid || boxid == ps_) {
      object_error(owner, "error constructing path for parameter object");
      break;
    }
    char level[kPathBytes];
    long index = assoc && param_answers(assoc, ps_getindex) ? (long)(t_ptr_int)object_method(assoc, ps_getindex, p) : 0;
    if (index > 0)
      std::snprintf(level, sizeof level, "%s.%ld::", boxid->s_name, index);
    else
      std::snprintf(level, sizeof level, "%s::", boxid->s_name);
    if (std::strlen(level) + path.size() >= kPathBytes) {
      // Too deep: the path keeps its innermost levels whole.
      object_error(owner, "error constructing path for parameter object");
      break;
    }
    path = level + path;
    p = jbox_get_patcher(box);
  }
  return gensym(path.c_str());
}

}  // namespace zel::parameters
