// Least forms of the console window's neighbours (see
// console_neighbours_internal.h): search rows, the font panel's client
// window, popup menus, the clipboard and boxes from text.

#include <cstdarg>
#include <cstdio>

#include "tools/console/console_neighbours_internal.h"
#include "tools/console/postrow.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console::neighbours {

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

template <typename F>
method fn(F f) {
  return zel::asMethod(f);
}

}  // namespace

// ---- search rows ----

void searchrow_addcontrollermethods(t_class *c) {
  class_addmethod(c, fn(+[](t_object *) {}), "addsearchrow", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *, t_object *) {}), "insertsearchrow", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *) {}), "searchchanged", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *, t_object *) -> long { return -1; }), "deletesearchrow", atomtype_cant, 0);
}

void searchrow_layout(t_object *, double, double) {}

// ---- font panel ----

namespace {

long g_fontOffset = -1;

FontClient *fontOf(t_object *x) {
  return g_fontOffset < 0 ? nullptr : reinterpret_cast<FontClient *>(reinterpret_cast<char *>(x) + g_fontOffset);
}

t_zel_err fonttargetGet(t_object *x, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setobj(*argv, x);
  *argc = 1;
  return KERR_NONE;
}

long fontCommand(t_object *, t_symbol *, long, t_atom *, t_atom *) { return 0; }
long fontEnabler(t_object *, t_symbol *) { return 1; }

}  // namespace

void fontpanel_clientwindow_initclass(t_class *c, long offset) {
  g_fontOffset = offset;
  const long closed = attrflag_user_set_closed | attrflag_set_closed;
  class_addattr(c, attribute_new("fonttarget", ps_object, closed, fn(fonttargetGet), nullptr));
  class_addattr(c, attr_offset_new("fontname", ps_symbol, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontname)));
  class_addattr(c, attr_offset_new("fontface", ps_long, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontface)));
  class_addattr(c, attr_offset_new("fontsize", ps_float64, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontsize)));
  class_addattr(c, attr_offset_array_new("fontcolor", ps_float64, 4, 0, nullptr, nullptr,
                                         offset + (long)offsetof(FontClient, colorcount),
                                         offset + (long)offsetof(FontClient, fontcolor)));
  class_addattr(c, attr_offset_new("fontpanel_isclientwindow", ps_long, closed, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, isclientwindow)));
  class_addattr(c, attr_offset_new("fontpanel_isfixedwidth", ps_long, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, isfixedwidth)));
  class_addcommand(c, fn(fontCommand), fn(fontEnabler), nullptr, "showfontpanel");
  class_addcommand(c, fn(fontCommand), fn(fontEnabler), nullptr, "hidefontpanel");
}

void fontpanel_clientwindow_setfontinfo(t_object *x, FontClient *f, t_symbol *name, t_atom_long face, double size) {
  if (!f) f = fontOf(x);
  if (!f) return;
  f->target = x;
  f->isclientwindow = 1;
  if (name) f->fontname = name;
  f->fontface = face;
  if (size > 0) f->fontsize = size;
}

void fontpanel_clientwindow_getfontinfo(const FontClient *f, t_symbol **name, t_atom_long *face, double *size) {
  if (name) *name = f ? f->fontname : nullptr;
  if (face) *face = f ? f->fontface : 0;
  if (size) *size = f ? f->fontsize : 0;
}

// ---- popup menus ----

PopupChooser popupchooser;

void popupmenu_open(const std::vector<MenuItem> &items, juce::Rectangle<int> below, std::function<void(int)> chosen) {
  if (items.empty()) return;
  if (popupchooser) {
    if (const int id = popupchooser(items); id > 0) chosen(id);
    return;
  }
  juce::PopupMenu menu;
  for (const MenuItem &item : items) menu.addItem(item.id, item.text);
  menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(below), [chosen](int id) {
    if (id > 0) chosen(id);
  });
}

}  // namespace zel::console::neighbours
