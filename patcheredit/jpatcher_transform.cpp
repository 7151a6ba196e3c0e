// A patcher shown in a box: the transforms of its box into a bpatcher or
// into an embedded subpatcher, and the context menu the box's view shows
// for it (open the original abstraction, or a new patcher or view of it).

#include <cstdio>
#include <string>

#include "zel/host/patcher_access.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/loader.h"
#include "zel/object_attr.h"

namespace {

// Turns a patcher that sits in a box into a dictionary describing it as a bpatcher or as an
// embedded subpatcher, and runs the box's context menu for it. The exported functions go through
// boxedPatcher first, so the helpers they call can read the box without testing it. The menu uses
// one function for two steps: a call with item 0 fills in the labels, and a call with the chosen
// number acts. Both steps work out the case from the patcher's present state.
t_object *boxedPatcher(t_object *o) {
  t_object *x = o && object_classname(o) == ps_jpatcher ? o : nullptr;
  return x && jpatcher_get_box(x) ? x : nullptr;
}

// Gives an empty string when the box has no text field or the field hands out no text; otherwise
// the text is copied and no longer depends on the field.
std::string boxText(t_object *x) {
  t_object *field = static_cast<t_object *>(object_attr_getobj(jpatcher_get_box(x), ps_textfield));
  char *text = nullptr;
  long size = 0;
  if (field) object_method(field, ps_gettextptr, &text, &size);
  return text ? text : "";
}

// The patcher's name without the brackets a shown name may carry.
std::string plainName(t_object *x) {
  std::string name = jpatcher_get_name(x) ? jpatcher_get_name(x)->s_name : "";
  // "[mixer]" becomes "mixer". Both brackets must be there, and the length test keeps a lone "["
  // from being cut.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  return name;
}

bool uneditedAbstraction(t_object *x) { return zel::patcher::isAbstraction(x) && !zel::patcher::editedAbstraction(x); }

// The keys go in one by one: a name holding quotes or " @" stays a name.
t_dictionary *toBpatcher(t_object *x) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, ps_zelclass, ps_bpatcher);
  // A patcher with a path is referred to by its name alone; one without has no file to be found
  // by, so its contents go into the dictionary.
  if (zel::patcher::pathOf(x)) {
    dictionary_appendsym(d, ps_name, jpatcher_get_name(x) ? jpatcher_get_name(x) : ps_);
  } else {
    dictionary_appendlong(d, ps_embed, 1);
    jpatcher_appendtodictionary(x, d);
  }
  long count = 0;
  t_atom *atoms = nullptr;
  const std::string text = boxText(x);
  // The first word is the object's own name and is left out: "voice 3 0.5" parses to three atoms,
  // and args gets 3 and 0.5. A single word writes no args.
  if (!text.empty() && atom_setparse(&count, &atoms, text.c_str()) == KERR_NONE && count > 1)
    dictionary_appendatoms(d, ps_args, count - 1, atoms + 1);
  if (atoms) sysmem_freeptr(atoms);
  return d;
}

t_dictionary *toSubpatcher(t_object *x) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, ps_zelclass, ps_newobj);
  dictionary_appendsym(d, ps_text, gensym(("patcher " + boxText(x)).c_str()));
  // The contents are written here whether or not the patcher has a file, unlike in toBpatcher.
  jpatcher_appendtodictionary(x, d);
  return d;
}

void transformToBpatcher(t_object *patcher, t_dictionary **out) {
  if (out) *out = jpatcher_transform_tobpatcher(patcher);
}
void transformToSubpatcher(t_object *patcher, t_dictionary **out) {
  if (out) *out = jpatcher_transform_tosubpatcher(patcher);
}
void subpatcherEnable(t_object *patcher, char *out) {
  if (out) *out = object_attr_getlong(patcher, ps_vol) != 0;
}

void openOriginal(t_object *x) {
  if (zel::patcher::fileNameOf(x)) fileload(zel::patcher::fileNameOf(x)->s_name, zel::patcher::pathOf(x));
}

void newPatcherWithContents(t_object *x) {
  t_object *fresh = jpatcher_newdefault();
  // Stays null when no patcher was made, so the test below covers both failures.
  t_dictionary *d = fresh ? dictionary_new() : nullptr;
  if (!d) return;
  object_method(x, ps_appendtodictionary, d);
  if (t_object *controller = static_cast<t_object *>(object_attr_getobj(fresh, ps_controller)))
    jpatchercontroller_pastefromdictionary(controller, d, 0);
  // The dictionary only carries the contents from one patcher to the other and is freed after the
  // paste.
  object_free(d);
}

void newView(t_object *x) {
  t_atom a;
  atom_setobj(&a, x);
  if (t_object *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 1, &a)))
    object_method(view, ps_vis);
}

}  // namespace

extern "C" {

t_dictionary *jpatcher_transform_tobpatcher(t_object *patcher) {
  t_object *x = boxedPatcher(patcher);
  return x ? toBpatcher(x) : nullptr;
}

t_dictionary *jpatcher_transform_tosubpatcher(t_object *patcher) {
  t_object *x = boxedPatcher(patcher);
  return x ? toSubpatcher(x) : nullptr;
}

void jpatcher_contextmenu(t_object *patcher, long *item, t_symbol **labels) {
  t_object *x = boxedPatcher(patcher);
  if (!x || !item) return;
  const bool shownInBox = object_attr_getlong(jpatcher_get_box(x), ps_viewvisibility) != 0;
  // Item 0 asks what can be offered. The number of labels comes back in item, which stays 0 when
  // there is nothing to offer.
  if (*item == 0) {
    if (!labels) return;
    char text[512];
    if (uneditedAbstraction(x)) {
      std::snprintf(text, sizeof text, "Open Original \"%s\"", plainName(x).c_str());
      labels[0] = gensym(text);
      *item = 1;
    } else if (shownInBox) {
      std::snprintf(text, sizeof text, "New Patcher With Contents of %s", plainName(x).c_str());
      labels[0] = gensym(text);
      std::snprintf(text, sizeof text, "New View of %s", plainName(x).c_str());
      // The caller's array needs room for two labels in this case.
      labels[1] = gensym(text);
      *item = 2;
    }
    return;
  }
  // The cases are tested in the same order as for the labels, so a number means what its label
  // said. For an unedited abstraction, whatever non-zero item comes in opens the original.
  if (uneditedAbstraction(x)) {
    openOriginal(x);
  } else if (shownInBox) {
    if (*item == 2) newView(x);
    if (*item == 1) newPatcherWithContents(x);
  }
}

}  // extern "C"

void jpatcher_editor_addboxed(t_class *c) {
  class_addmethod(c, zel::asMethod(transformToBpatcher), "transform_tobpatcher", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(transformToSubpatcher), "transform_tosubpatcher", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(subpatcherEnable), "transfprm_subpatcher_enable", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpatcher_contextmenu), "contextmenu", atomtype_cant, 0);
}
