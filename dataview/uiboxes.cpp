// See uiboxes.h.
#include "dataview/uiboxes.h"

#include <cstdio>

#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

// Writes one default size in two places, as the text of the "patching_rect" default (22 by 22
// gives "0. 0. 22 22") and as four float atoms in the class prototype, the latter only when a
// prototype exists.
void uibox_setdefaultsize(t_class *c, double width, double height) {
  if (!c) return;
  char text[64];
  std::snprintf(text, sizeof text, "0. 0. %g %g", width, height);
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, text);
  t_dictionary *proto = dictionary_prototypefromclass(c);
  if (!proto) return;
  t_atom r[4];
  atom_setfloat(r, 0);
  atom_setfloat(r + 1, 0);
  atom_setfloat(r + 2, width);
  atom_setfloat(r + 3, height);
  dictionary_appendatoms(proto, ps_rect, 4, r);
}
