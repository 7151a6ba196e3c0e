// The object box's transform "Changed Attributes to Arguments": the
// attributes the user changed on the box's object become "@name value"
// arguments of its text, and the caller remakes the box from that text.

#include <cctype>
#include <string>

#include "zel/host/patcher_access.h"
#include "zel/atom.h"
#include "zel/attr_dirty.h"
#include "zel/class_registration.h"
#include "zel/class_super.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace {

enum class Kind { kOrdinary, kMatrix, kGl };

std::string boxText(t_object *box) {
  t_object *field = jbox_get_textfield(box);
  char *text = nullptr;
  long size = 0;
  if (field) object_method(field, ps_gettextptr, &text, &size);
  return text ? text : "";
}

// The text before its first "@word" outside quotes, without the blanks
// that led up to it.
std::string classPart(const std::string &text) {
  bool quoted = false;
  size_t cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && quoted) {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '@' && !quoted && (i == 0 || std::isspace((unsigned char)text[i - 1]))) {
      cut = i;
      break;
    }
  }
  std::string out = text.substr(0, cut);
  while (!out.empty() && std::isspace((unsigned char)out.back())) out.pop_back();
  return out;
}

bool hasEntry(t_dictionary *d, t_symbol *key) { return dictionary_hasentry(d, key) != 0; }

// Replaces the entry with the attribute's current value when it has one
// that is not the empty symbol.
bool takeCurrent(t_object *o, t_symbol *name, t_dictionary *d) {
  long n = 0;
  t_atom *value = nullptr;
  bool taken = false;
  if (object_attr_getvalueof(o, name, &n, &value) == KERR_NONE && n > 0 &&
      !(atom_gettype(value) == atomtype_sym && atom_getsym(value) == ps_)) {
    dictionary_deleteentry(d, name);
    dictionary_appendatoms(d, name, n, value);
    taken = true;
  }
  sysmem_freeptr(value);
  return taken;
}

// A GL object keeps one form of its rotation: "rotatexyz".
void consolidateRotation(t_object *o, t_dictionary *d) {
  dictionary_deleteentry(d, ps_rotate);
  dictionary_deleteentry(d, ps_quat);
  // The rotation was changed in one of its forms: keep it in the form the
  // object answers for all three, or it would be lost.
  takeCurrent(o, ps_rotatexyz, d);
}

std::string valueText(t_dictionary *d, t_symbol *key) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, key, &n, &atoms) != KERR_NONE || n <= 0) return "";
  char *text = nullptr;
  long size = 0;
  // Symbols that read as numbers stay symbols; blanks, commas, semicolons
  // and "$" are quoted or escaped so the text reads back as these atoms.
  if (atom_gettext(n, atoms, &size, &text, atomtext_quotenumbers) != KERR_NONE || !text) return "";
  std::string out = text;
  sysmem_freeptr(text);
  return out;
}

void transformChangedAttrs(t_object *box, t_symbol *, t_dictionary **result) {
  // A placeholder holds no object of its own.
  t_object *o = box && !jbox_get_bogus(box) ? jbox_get_object(box) : nullptr;
  const std::string text = o ? boxText(box) : "";
  if (!o || text.empty() || !result) return;
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text.c_str());
  t_dictionary *d = dictionary_new();
  if (n > 0) attr_args_dictionary(d, n, atoms);
  const Kind kind = text.rfind("rvx.gl.", 0) == 0 ? Kind::kGl : text.rfind("rvx.", 0) == 0 ? Kind::kMatrix : Kind::kOrdinary;
  sysmem_freeptr(atoms);

  long count = 0;
  t_symbol **names = nullptr;
  bool rotation = false;
  if (object_attr_getnames(o, &count, &names) == KERR_NONE) {
    for (long i = 0; i < count; ++i) {
      t_symbol *name = names[i];
      if (!object_attr_usercanset(o, name)) continue;
      if (kind == Kind::kGl && (name == ps_boundcalc || name == ps_bounds)) continue;
      if (object_attr_getinvisible(o, name)) continue;
      if (!hasEntry(d, name) && !object_attr_getdirty(o, name) && !object_attr_attr_getlong(o, name, ps_frozen))
        continue;
      if (!takeCurrent(o, name, d)) continue;
      if (kind == Kind::kGl && (name == ps_rotate || name == ps_rotatexyz || name == ps_quat)) rotation = true;
    }
  }
  sysmem_freeptr(names);
  if (rotation) consolidateRotation(o, d);

  // No fixed buffer: every attribute the user changed reaches the text.
  std::string out = classPart(text);
  long keys = 0;
  t_symbol **order = nullptr;
  if (dictionary_getkeys_ordered(d, &keys, &order) == KERR_NONE) {
    for (long i = 0; i < keys; ++i) out += std::string(" @") + order[i]->s_name + " " + valueText(d, order[i]);
    dictionary_freekeys(d, keys, order);
  }
  freeobject(reinterpret_cast<t_object *>(d));

  t_dictionary *made = dictionary_new();
  dictionary_appendsym(made, ps_zelclass, ps_newobj);
  dictionary_appendstring(made, ps_text, out.c_str());
  *result = made;
}

void transformChangedAttrsEnable(t_object *box, char *enabled) {
  if (!enabled) return;
  t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
  // Code-export patchers make their own text from their boxes.
  *enabled = zel::patcher::isPatcher(patcher) && zel::patcher::classNamespaceOf(patcher) == ps_quox ? 0 : 1;
}

void addTransform(t_class *c) {
  class_addtransform(c, zel::asMethod(transformChangedAttrs), "transform_changedattrs", "transform_changedattrs_enable",
                     "Changed Attributes to Arguments", nullptr);
  class_addmethod(c, zel::asMethod(transformChangedAttrsEnable), "transform_changedattrs_enable", atomtype_cant, 0);
}

[[maybe_unused]] const bool g_hooked = [] {
  register_class_registration_hook("newobj", addTransform);
  return true;
}();

}  // namespace
