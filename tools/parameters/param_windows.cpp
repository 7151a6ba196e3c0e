/*
 * Builds the hidden patcher behind a parameter window in two steps. One function packs the place,
 * title, background and toolbar into a dictionary, and another hands that dictionary to the
 * patcher class as its single creation argument, then locks the result and turns scrolling off. A
 * separate function colours a table's data view from the theme. Nothing is remembered between
 * calls, and a null from the first step may be passed straight to the second, which answers null.
 */
#include "tools/parameters/param_windows_internal.h"

#include <utility>

#include "zel/host/symbols.h"
#include "zel/jcolor.h"

namespace zel::tools::parameters {

t_dictionary *param_windows_attributes(const t_rect &rect, t_symbol *title, const t_jrgba &background,
                                       t_symbol *toolbarid) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_atom place[4], colour[4];
  atom_setfloat(&place[0], rect.x);
  atom_setfloat(&place[1], rect.y);
  atom_setfloat(&place[2], rect.width);
  atom_setfloat(&place[3], rect.height);
  atom_setfloat(&colour[0], background.red);
  atom_setfloat(&colour[1], background.green);
  atom_setfloat(&colour[2], background.blue);
  atom_setfloat(&colour[3], background.alpha);
  dictionary_appendatoms(d, ps_defrect, 4, place);
  dictionary_appendsym(d, ps_title, title);
  dictionary_appendatoms(d, ps_bgcolor, 4, colour);
  dictionary_appendlong(d, ps_presentation, 0);
  dictionary_appendlong(d, ps_noedit, 1);
  dictionary_appendsym(d, ps_toolbarid, toolbarid);
  return d;
}

t_object *param_windows_newpatcher(t_dictionary *attributes) {
  if (!attributes) return nullptr;
  t_atom a;
  atom_setobj(&a, attributes);
  // The symbol's binding is cleared while the patcher is created and put back before the null
  // check, so it is restored when creation fails too.
  t_object *building = ps_pound_P->s_thing;
  ps_pound_P->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  ps_pound_P->s_thing = building;
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  t_atom word;
  atom_setsym(&word, ps_nomenu);
  object_method_typed(p, ps_window, 1, &word, nullptr);
  atom_setsym(&word, ps_exec);
  object_method_typed(p, ps_window, 1, &word, nullptr);
  return p;
}

void param_windows_linkcolours(t_object *dataview) {
  for (auto [attr, theme] : {std::pair{"selectcolor", "inspector_selectedrow"},
                             {"rowcolor1", "inspector_background"},
                             {"rowcolor2", "refbar_stripe2"},
                             {"headertextcolor", "zelwindow_posttext"},
                             {"headerbgcolor", "inspector_header_background"},
                             {"headerlinecolor", "inspector_headerline"}}) {
    t_jrgba c{};
    // A theme colour that cannot be read leaves that attribute of the data view as it was.
    if (jcolor_getcolor(gensym(theme), &c, &c) == KERR_NONE) object_attr_setcolor(dataview, gensym(attr), &c);
  }
}

}  // namespace zel::tools::parameters
