// The inspector windows' builders: a locked patcher without menus or scroll
// bars holding a view-selector tab box, a separator line under it and one
// "inspector" box filling the rest. They keep no state.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/inspector/inspector_internal.h"
#include "tools/inspector/tab.h"
#include "tools/toplevelpatcher.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/interface.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::inspector {
namespace {

// The makers are called in a fixed order: inspector_makepatcher gives the patcher,
// inspector_makeinspector puts the inspector box in it, and inspector_maketab adds the line and
// the tab box, taking the inspector as its drag callback's data. Boxes are described as a
// dictionary or as attribute text and handed to the patcher, and colours that follow a named
// colour are linked once the object exists. inspector_resized lays the same boxes out again from
// the view's current size, so its arithmetic has to stay in step with the two makers.
void patcherSize(t_object *patcher, double *w, double *h) {
  double r[4] = {0, 0, 0, 0};
  // The patcher's rect is x, y, width, height. The zeros stand if the attribute can't be read.
  object_attr_getdouble_array(patcher, ps_rect, 4, r);
  *w = r[2];
  *h = r[3];
}

void setRect(t_object *box, double x, double y, double w, double h) {
  // Callers pass boxes that may not exist, so a null box is skipped here.
  if (!box) return;
  t_atom a[4];
  atom_setfloat(a, x);
  atom_setfloat(a + 1, y);
  atom_setfloat(a + 2, w);
  atom_setfloat(a + 3, h);
  object_attr_setvalueof(box, ps_patching_rect, 4, a);
}

void appendFloats(t_dictionary *d, const char *key, const double *v, int n) {
  // Room for four atoms, so n must not exceed 4; the callers pass rectangles and colours.
  t_atom a[4];
  for (int i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  dictionary_appendatoms(d, gensym(key), n, a);
}

void appendColour(t_dictionary *d, const char *key, const t_jrgba *c) {
  // Without a colour the entry is opaque black: 0, 0, 0, 1.
  const double v[4] = {c ? c->red : 0, c ? c->green : 0, c ? c->blue : 0, c ? c->alpha : 1};
  appendFloats(d, key, v, 4);
}

void tabDrag(void *data, t_object *tabbox, t_symbol *name, double inset) {
  jinspector_tabdrag(static_cast<t_inspector *>(data), tabbox, name, inset);
}

// A name the tab box reads back as one symbol: quoted when it holds a
// blank, a quote or a separator.
std::string quoted(const char *name) {
  std::string s = name ? name : "";
  // A plain name goes through unchanged. An empty one must be quoted too, or it would vanish from
  // the text and shift the names after it.
  if (!s.empty() && s.find_first_of(" \t\"\\;,") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // Quotes and backslashes get a backslash in front, so a "b" becomes "a \"b\"" and is still
    // read as one symbol.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// The label holds a blank, so quoted() wraps it in the tab list. It differs from the plain name
// "All" that chooseFirstTab compares with, which is why that view is picked by index.
t_symbol *allTabName() {
  std::string name = str_tr("All");
  name += " \xE2\x96\xBE";
  return gensym(name.c_str());
}

}  // namespace zel::inspector

using namespace zel::inspector;

extern "C" {

t_object *inspector_makepatcher(t_object *controller, double *rect, t_symbol *toolbarword) {
  const double r[4] = {rect ? rect[0] : 0, rect ? rect[1] : 0, rect ? rect[2] : 0, rect ? rect[3] : 0};
  // Built as the attribute pairs the text would give; the translated title
  // goes in as one symbol, never through the parser.
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  appendFloats(d, "defrect", r, 4);
  dictionary_appendsym(d, ps_title, gensym_tr("inspector"));
  dictionary_appendlong(d, ps_presentation, 0);
  dictionary_appendlong(d, ps_noedit, 1);
  t_atom words[2];
  // A missing or empty word falls back to ps_inspector, so the toolbar id has two filled symbols
  // in either case.
  atom_setsym(words, toolbarword && *toolbarword->s_name ? toolbarword : ps_inspector);
  atom_setsym(words + 1, ps_inspector);
  dictionary_appendatoms(d, ps_toolbarid, 2, words);
  // The same symbol is given to the inspector box as its varname in inspector_makeinspector; the
  // two must stay equal for the focus to find the box.
  dictionary_appendsym(d, ps_defaultfocusbox, ps_insp);
  t_object *p = zel::tools::toplevelpatcher_new(d);
  // The dictionary belongs to this function and is freed whether or not the patcher was made.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  jcolor_linkcolor(p, ps_inspector_background, ps_locked_bgcolor);
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  t_atom a;
  // The window flag is sent first and exec after it, as two messages that reuse one atom.
  atom_setsym(&a, ps_nomenu);
  typedmess(p, ps_window, 1, &a);
  atom_setsym(&a, ps_exec);
  typedmess(p, ps_window, 1, &a);
  // From here the controller hears about the patcher, including its freeing, which
  // controllerNotify handles.
  if (controller) object_attach_byptr_register(controller, p, ps_nobox);
  return p;
}

t_inspector *inspector_makeinspector(t_object *controller, t_object *patcher, long count, t_atom *objects,
                                     t_jrgba *foreground, t_jrgba *background, double tabheight, long boxtarget,
                                     long attrnames) {
  if (!patcher) return nullptr;
  double w = 0, h = 0;
  patcherSize(patcher, &w, &h);
  // Atoms that hold no object, or a null one, are dropped, so the number of inspectees can be
  // smaller than count.
  std::vector<t_object *> inspected;
  for (long i = 0; objects && i < count; ++i)
    if (atom_gettype(objects + i) == atomtype_obj && atom_getobj(objects + i))
      inspected.push_back(static_cast<t_object *>(atom_getobj(objects + i)));
  t_dictionary *box = dictionary_new();
  dictionary_appendsym(box, ps_zelclass, ps_inspector);
  // The box starts under the tab and takes the remaining height: with a 500 by 400 patcher and a
  // tab height of 30 it is 0, 30, 500, 370.
  const double rect[4] = {0, tabheight, w, h - tabheight};
  appendFloats(box, "patching_rect", rect, 4);
  dictionary_appendlong(box, ps_autosize, 1);
  t_symbol *font = interface_preferences_getsystemfontname();
  dictionary_appendsym(box, ps_fontname, font ? font : systemfontsym());
  dictionary_appendfloat(box, ps_fontsize, 14.);
  dictionary_appendfloat(box, ps_rowheight, 24.);
  appendColour(box, "frgba", foreground);
  appendColour(box, "brgba", background);
  dictionary_appendlong(box, ps_boxtarget, boxtarget ? 1 : 0);
  dictionary_appendlong(box, ps_attrvisible, attrnames ? 1 : 0);
  // The objects travel through the dictionary as integers, in the same order and number as the
  // list given to jinspector_handover.
  std::vector<t_atom> addresses(inspected.size());
  for (size_t i = 0; i < inspected.size(); ++i) atom_setlong(&addresses[i], (t_atom_long)(t_ptr_int)inspected[i]);
  dictionary_appendatoms(box, ps_inspectees, (long)addresses.size(), addresses.empty() ? nullptr : addresses.data());
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, ps_box, reinterpret_cast<t_object *>(box));
  // Only this box may take these addresses; what it leaves unused goes back.
  jinspector_handover((long)inspected.size(), inspected.data());
  t_object *made = newobject_fromdictionary(patcher, outer);
  // This runs on success and on failure alike, before any return, so no address stays on offer
  // after the box has been made.
  jinspector_withdraw((long)inspected.size(), inspected.data());
  freeobject(reinterpret_cast<t_object *>(outer));
  // The class is checked before the cast, because a box of another class would be read with the
  // wrong layout.
  auto *x = made && object_classname(made) == ps_inspector ? reinterpret_cast<t_inspector *>(made) : nullptr;
  if (!x) {
    // A box of the wrong class is taken out of the patcher again, so a failed call leaves no stray
    // box.
    if (made) jpatcher_deleteobj(patcher, made);
    object_error(controller, "could not make inspector");
    return nullptr;
  }
  // This registration is what lets the controller clear its inspector pointer when the box is
  // freed by someone else.
  if (controller) object_attach_byptr_register(controller, x, ps_box);
  object_attr_setobj(x, ps_controller, controller);
  object_attr_setsym(x, ps_varname, ps_insp);
  return x;
}

t_object *inspector_maketab(t_object *controller, t_object *patcher, t_inspector *inspector, t_object **line,
                            const char *extra, double tabheight) {
  if (!patcher) return nullptr;
  double w = 0, h = 0;
  patcherSize(patcher, &w, &h);
  // The line is optional. It starts one unit above the tab's lower edge and is 2 high, so with a
  // tab height of 30 it covers 29 to 31.
  if (line) {
    *line = newobject_sprintf(patcher, "@zelclass trelo.line @patching_rect 0. %.2f %.2f 2.", tabheight - 1, w);
    if (*line) jcolor_linkcolor(*line, ps_toolbar_disabled_active, ps_linecolor);
  }
  t_symbol *common = nullptr;
  // Answered through the out pointer or as the result.
  if (controller && zgetfn(controller, ps_getcommontabname)) {
    void *answer = object_method(controller, ps_getcommontabname, &common);
    if (!common) common = static_cast<t_symbol *>(answer);
  }
  // The order fixes the view indexes used elsewhere: 0 Basic, 1 Layout or the controller's name, 2
  // Recent, 3 All.
  std::string tabs = quoted(str_tr("Basic")) + " " + quoted(common ? common->s_name : str_tr("Layout")) + " " +
                     quoted(str_tr("Recent")) + " " + quoted(allTabName()->s_name);
  if (tabs.size() > 511) tabs.resize(511);
  t_symbol *font = interface_preferences_getsystemfontname();
  const std::string annotationName = quoted(str_tr("View Selector"));
  const std::string annotation = quoted(str_tr("Use this tab to filter the attributes you are viewing"));
  char rect[96];
  std::snprintf(rect, sizeof rect, "@patching_rect 0. 0. %.2f %.2f", w, tabheight);
  // Translated texts are data: the whole text goes in as one "%s".
  std::string text = std::string("@zelclass tab ") + rect + " @fontsize 11.6 @fontname " +
                     quoted(font ? font->s_name : systemfontname()) + " @fontface bold @tabs " + tabs +
                     " @mode 1 @valign 1 @segmented 1 @colorselectedtext 1 @annotation_name " + annotationName +
                     " @annotation " + annotation;
  // Extra text is appended as it is, so the caller must pass complete attribute pairs with their
  // own quoting.
  if (extra && *extra) text += std::string(" ") + extra;
  t_object *tab = newobject_sprintf(patcher, "%s", text.c_str());
  if (!tab) return nullptr;
  jcolor_linkcolor(tab, ps_toolbar_enabled_off, ps_tabcolor);
  jcolor_linkcolor(tab, ps_inspector_tab, ps_htabcolor);
  // The inspector goes along as the callback's data, and tabDrag casts it back to t_inspector.
  if (zgetfn(tab, ps_setdragcallback))
    object_method(tab, ps_setdragcallback, reinterpret_cast<void *>(&tabDrag), inspector);
  return tab;
}

void inspector_resized(t_object *patcher, t_inspector *inspector, t_object *tab, t_object *line, double tabheight) {
  t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  t_rect r{0, 0, 0, 0};
  // The size comes from the first view, not from the patcher's stored rect. Without a view the
  // boxes keep their places.
  if (!view || patcherview_get_rect(view, &r) != KERR_NONE) return;
  setRect(tab, 0, 0, r.width, tabheight);
  setRect(line, 0, tabheight - 1, r.width, 2);
  setRect(inspector ? &inspector->box.ob : nullptr, 0, tabheight, r.width, r.height - tabheight);
}

}  // extern "C"
