#include "patcheredit/jbox_quickref.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "zel/host/object_attr.h"
#include "zel/host/jbox.h"
#include "zel/host/jpatcher.h"
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "zel/atom.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"

namespace zel::patcheredit {
namespace {

// How far above the box the new one goes.
constexpr double kAbove = 30;
// New-object flags: front, select, clear of others; edited boxes are not
// selected.
constexpr long kFlagsSelected = 48, kFlagsEdited = 32;
// At most this many "$" placeholders in a message box's text.
constexpr long kMostArguments = 5;

// The owner of a patcher outside the box name space handles the request.
bool ownerTakes(t_object *patcher, t_object *box, t_object *view, t_symbol *name) {
  if (object_attr_getsym(patcher, ps_classnamespace) == ps_box) return false;
  auto *assoc = zgetfn(patcher, ps_getassoc) ? static_cast<t_object *>(object_method(patcher, ps_getassoc))
                                                 : nullptr;
  if (!assoc || !zgetfn(assoc, ps_quickref_attribute)) return false;
  t_atom a[3];
  atom_setobj(a, view);
  atom_setsym(a + 1, name);
  atom_setobj(a + 2, box);
  object_method_typed(assoc, ps_quickref_attribute, 3, a, nullptr);
  return true;
}

t_pt placeFor(t_object *patcher, t_object *box, t_object *view, long inlet) {
  t_rect r{0, 0, 0, 0};
  jbox_get_rect_for_view(box, view, &r);
  double x = r.x, y = r.y - kAbove;
  if (inlet > 0) {
    double io[4] = {0, 0, 0, 0};
    if (jbox_ioplacement(box, view, inlet, io, nullptr, 0) == KERR_NONE)
      x = std::max(x, r.x + io[0] - object_attr_getfloat(patcher, ps_inletinset));
  }
  if (view && zgetfn(view, ps_quantizetozoom)) object_method(view, ps_quantizetozoom, &x, &y);
  if (view && object_attr_getlong(view, ps_gridsnap)) jpatcher_snappointtogrid(patcher, nullptr, &y);
  if (object_attr_getlong(patcher, ps_integercoordinates)) y = std::round(y);
  return {x, y};
}

// The number of a method's arguments: the leading argument types of its
// record in the object's own method table, at most five; one when the
// object has no such table or no such method there.
long argumentCount(t_object *o, t_symbol *name) {
  t_object *table = nullptr, *m = nullptr;
  if (!o || object_obex_lookup(o, ps_methods, &table) != KERR_NONE || !table) return 1;
  if (hashtab_lookup(reinterpret_cast<t_hashtab *>(table), name, &m) != KERR_NONE || !m) return 1;
  const t_messlist *record = method_object_getmesslist(m);
  if (!record) return 1;
  long n = 0;
  while (n < kMostArguments && record->argtypes[n]) ++n;
  return n;
}

// The message box text: the name alone, or quoted with "$1".. placeholders
// so that it stays one symbol.
std::string messageText(t_object *o, t_symbol *name) {
  const long n = argumentCount(o, name);
  if (n == 0) return name->s_name;
  std::string text = "\"";
  if (name != ps_anything) text += std::string(name->s_name) + " ";
  for (long i = 1; i <= n; ++i) text += "$" + std::to_string(i) + (i < n ? " " : "");
  return text + "\"";
}

// The attribute's value as text: its "getformat" atoms ("$1" without).
std::string formatText(t_object *owner, t_object *attr, t_symbol *name) {
  long count = 0;
  t_atom *atoms = nullptr;
  void *target = object_attr_gettarget(owner, name);
  object_method(attr, ps_getformat, target, &count, &atoms);
  std::string out;
  char *text = nullptr;
  long size = 0;
  if (count > 0 && atoms && atom_gettext(count, atoms, &size, &text, 0) == KERR_NONE && text) out = text;
  sysmem_freeptr(text);
  sysmem_freeptr(atoms);
  return out.empty() ? "$1" : out;
}

struct Planned {
  t_dictionary *dictionary;
  std::string editText;  // as the editor shows it; empty when not edited
};

// An attribute box for an attribute of the box's object (prefix "") or of
// the box itself (prefix "sendbox ").
Planned attributeBox(t_object *owner, t_object *attr, t_symbol *name, const char *prefix, t_pt at) {
  t_symbol *used = name;
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_attr_getvalueof(owner, name, ps_msgattrname, &n, &a) == KERR_NONE && n > 0 &&
      atom_gettype(a) == atomtype_sym && atom_getsym(a)->s_name[0])
    used = atom_getsym(a);
  sysmem_freeptr(a);
  const std::string text = std::string(prefix) + used->s_name + " " + formatText(owner, attr, name);
  return {dictionary_sprintf("@zelclass attrui @patching_position %.6f %.6f @attr %s", at.x, at.y, used->s_name),
          text};
}

Planned plan(t_object *box, t_symbol *name, t_pt at) {
  const char *fixed = name == ps_bang ? "button" : name == ps_int ? "number" : name == ps_float ? "flonum"
                                                                                                          : nullptr;
  if (fixed)
    return {dictionary_sprintf("@zelclass %s @patching_position %.6f %.6f", fixed, at.x, at.y), {}};
  t_object *o = jbox_get_object(box);
  if (t_object *attr = o ? object_attr_get(o, name) : nullptr) return attributeBox(o, attr, name, "", at);
  if (t_object *attr = object_attr_get(box, name)) return attributeBox(box, attr, name, "sendbox ", at);
  const std::string text = messageText(o, name);
  const bool quoted = text.size() >= 2 && text.front() == '"';
  return {dictionary_sprintf("@zelclass message @patching_position %.6f %.6f @text %s", at.x, at.y, text.c_str()),
          quoted ? text.substr(1, text.size() - 2) : text};
}

t_object *makeBox(t_object *controller, t_object *patcher, t_object *view, t_dictionary *d, bool edited) {
  t_dictionary *entry = dictionary_new();
  if (!entry) return nullptr;
  dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(d));
  t_atom a;
  atom_setobj(&a, entry);
  jpatchercontroller_setpatcherview(controller, view);
  jpatchercontroller_setkeepnewobjects(controller, 1);
  jpatchercontroller_newobjects(controller, edited ? kFlagsEdited : kFlagsSelected, 1, &a);
  long count = 0;
  t_atom *made = nullptr;
  t_object *box = nullptr;
  if (jpatcher_getnewobjects(patcher, &count, &made) == 0 && count > 0 && made)
    box = static_cast<t_object *>(atom_getobj(made));
  sysmem_freeptr(made);
  jpatchercontroller_setkeepnewobjects(controller, 0);
  jpatcher_endlognewobjects(patcher);
  jpatchercontroller_setpatcherview(controller, nullptr);
  dictionary_chuckentry(entry, ps_box);
  freeobject(reinterpret_cast<t_object *>(entry));
  return box;
}

// Opens the new box's editor with the caret at the end of its text and the
// text from the first placeholder on selected.
void editNewBox(t_object *view, t_object *made, const std::string &text) {
  if (!view || !zgetfn(view, ps_begineditbox)) return;
  t_atom a[2];
  atom_setobj(a, made);
  object_method_typed(view, ps_begineditbox, 1, a, nullptr);
  atom_setlong(a, (t_atom_long)text.size());
  object_method_typed(view, ps_seteditboxcaretposition, 1, a, nullptr);
  const size_t dollar = text.find('$');
  atom_setlong(a, (t_atom_long)(dollar == std::string::npos ? text.size() : dollar));
  atom_setlong(a + 1, (t_atom_long)text.size());
  object_method_typed(view, ps_seteditboxhighlightedregion, 2, a, nullptr);
}

}  // namespace
}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

t_object *jbox_quickref_makeobject(t_object *box, t_object *view, long inlet, t_symbol *name) {
  t_object *patcher = box && name ? jbox_get_patcher(box) : nullptr;
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!controller || ownerTakes(patcher, box, view, name)) return nullptr;
  Planned p = plan(box, name, placeFor(patcher, box, view, inlet));
  if (!p.dictionary) return nullptr;
  jpatchercontroller_begintransaction_localized(controller, ps_insertobject);
  t_object *made = makeBox(controller, patcher, view, p.dictionary, !p.editText.empty());
  if (made) {
    jpatchercontroller_connectobjects(controller, made, 0, box, inlet, ps_connect);
    if (!p.editText.empty()) editNewBox(view, made, p.editText);
  }
  jpatchercontroller_endtransaction(controller);
  freeobject(reinterpret_cast<t_object *>(p.dictionary));
  return made;
}

}  // extern "C"
