// Windows that hand their own font to the font panel (the console, the text
// editor), the panel's commands on the patcher view, the application's
// "favoritefont", and the data view's font menus bound to the panel.

#include <map>

#include "zel/host/dataview_fontpanel.h"
#include "tools/font/fontpanel.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::font {

namespace {

std::map<t_class *, long> &offsets() {
  static std::map<t_class *, long> m;
  return m;
}

FontClient *fontOf(t_object *x) {
  auto it = offsets().find(object_class(x));
  return it == offsets().end() ? nullptr : reinterpret_cast<FontClient *>(reinterpret_cast<char *>(x) + it->second);
}

t_zel_err fonttargetGet(t_object *x, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setobj(*argv, x);
  *argc = 1;
  return KERR_NONE;
}

t_zel_err answerOne(t_object *, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*argv, 1);
  *argc = 1;
  return KERR_NONE;
}

// Hands the window's (or view's) "fonttarget" to the panel and shows it.
void showFor(t_object *client) {
  t_fontpanel *panel = fontpanel_getinstance();
  long n = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(client, ps_fonttarget, &n, &av) != KERR_NONE) n = 0;
  std::vector<t_object *> targets;
  for (long i = 0; i < n; ++i)
    if (atom_gettype(&av[i]) == atomtype_obj && atom_getobj(&av[i]))
      targets.push_back(static_cast<t_object *>(atom_getobj(&av[i])));
  sysmem_freeptr(av);
  object_method(panel, ps_set, (void *)(t_atom_long)targets.size(), targets.data(), client);
  object_method(panel, ps_show);
}

long showCommand(t_object *x, t_symbol *, long, t_atom *, t_atom *result) {
  showFor(x);
  if (result) atom_setlong(result, 1);
  return 1;
}

long hideCommand(t_object *, t_symbol *, long, t_atom *, t_atom *result) {
  object_method(fontpanel_getinstance(), ps_hide);
  if (result) atom_setlong(result, 1);
  return 1;
}

long enabled(t_object *, t_symbol *) { return 1; }

void addCommands(t_class *c) {
  class_addcommand(c, asMethod(showCommand), asMethod(enabled), nullptr, "showfontpanel");
  class_addcommand(c, asMethod(hideCommand), asMethod(enabled), nullptr, "hidefontpanel");
}

// The data view's font menus read the panel's lists.
std::vector<t_symbol *> recentNames(bool fixedWidthOnly) {
  return fontpanel_listnames(fontpanel_getrecent(fixedWidthOnly ? 1 : 0));
}
std::vector<t_symbol *> favoriteNames() { return fontpanel_listnames(fontpanel_getfavorites()); }
void addFavorite(t_symbol *name) { fontpanel_addfavorite(name); }
const zel::dataview::links::FontListsStandIn kLists{recentNames, favoriteNames, addFavorite};

void favoritefont(t_object *, t_symbol *name) { fontpanel_addfavorite(name); }

}  // namespace

// What the panel adds to classes it does not own, each once the class exists
// (the console may be set up by an early post, before the patcher view's
// class and the application object are made).
void fontpanel_addclasscommands() {
  static bool view = false, application = false, lists = false;
  // The patcher view is the usual client and has no other way to show the
  // window; it cannot see this folder, so the commands go onto its class.
  if (!view)
    if (t_class *c = class_findbyname(ps_nobox, ps_patcherview)) {
      addCommands(c);
      view = true;
    }
  if (!application)
    if (t_object *app = static_cast<t_object *>(ps_zel->s_thing)) {
      if (!zgetfn(app, ps_favoritefont))
        class_addmethod(object_class(app), asMethod(favoritefont), "favoritefont", atomtype_sym, 0);
      application = true;
    }
  if (!lists) {
    zel::dataview::links::setFontListsStandIn(&kLists);
    lists = true;
  }
}

void fontpanel_clientwindow_initclass(t_class *c, long offset) {
  fontpanel_initclass();
  fontpanel_addclasscommands();
  offsets()[c] = offset;
  const long closed = attrflag_user_set_closed | attrflag_set_closed;
  class_addattr(c, attribute_new("fonttarget", ps_object, closed, asMethod(fonttargetGet), nullptr));
  class_addattr(c, attr_offset_new("fontname", ps_symbol, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontname)));
  class_addattr(c, attr_offset_new("fontface", ps_long, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontface)));
  class_addattr(c, attr_offset_new("fontsize", ps_float64, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontsize)));
  class_addattr(c, attr_offset_array_new("fontcolor", ps_float64, 4, 0, nullptr, nullptr,
                                         offset + (long)offsetof(FontClient, colorcount),
                                         offset + (long)offsetof(FontClient, fontcolor)));
  class_addattr(c, attribute_new("fontpanel_isclientwindow", ps_long, closed, asMethod(answerOne), nullptr));
  class_addattr(c, attr_offset_new("fontpanel_isfixedwidth", ps_long, 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, isfixedwidth)));
  addCommands(c);
}

void fontpanel_clientwindow_setfontinfo(t_object *x, FontClient *f, t_symbol *name, t_atom_long face, double size) {
  if (!f) f = fontOf(x);
  if (!f) return;
  f->target = x;
  f->isclientwindow = 1;
  if (name) f->fontname = name;
  f->fontface = face;
  if (size > 0) f->fontsize = size;
  t_fontpanel *panel = fontpanel_getinstance();
  if (panel->targetcount == 1 && panel->targets[0] == x) fontpanel_platform_update(panel);
}

void fontpanel_clientwindow_getfontinfo(const FontClient *f, t_symbol **name, t_atom_long *face, double *size) {
  if (name) *name = f ? f->fontname : nullptr;
  if (face) *face = f ? f->fontface : 0;
  if (size) *size = f ? f->fontsize : 0;
}

}  // namespace zel::font
