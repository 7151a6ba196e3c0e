// What the editing layer takes from the built parts around it (see
// patcheredit_links_internal.h).

#include "patcheredit/patcheredit_links_internal.h"

#include "zel/host/patcher_access.h"
#include "zel/attr_dirty.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"

#include "zel/parameter_object.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "zel/host/jbox.h"
#include "zel/host/jmenu.h"
#include "zel/jmenu.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/jpatchline.h"
#include "zel/localize.h"

namespace zel::patcheredit::links {
namespace {

// One table serves commands and menus alike, so a label set under a symbol answers for both. It is
// built at first use, which lets it be filled at any point of start-up.
std::map<t_symbol *, std::string> &labels() {
  static std::map<t_symbol *, std::string> table;
  return table;
}

// The text belongs to the table: the pointer holds only until setLabel changes or erases that
// name.
const char *labelOf(t_symbol *name) {
  auto it = name ? labels().find(name) : labels().end();
  return it == labels().end() ? nullptr : it->second.c_str();
}

// An object that is gone or has no such method is passed over silently. Its validity is tested
// first, because the method look-up already reads the object.
void sendIfUnderstood(t_object *x, const char *message, t_object *arg) {
  if (x && !object_isnogood(x) && zgetfn(x, gensym(message))) object_method(x, gensym(message), arg);
}

double rectCoordinate(t_object *patcher, t_symbol *rectsym, t_atom *a, int index) {
  double r[4] = {0, 0, 0, 0};
  // When no box is found, r keeps its zeros, so such an atom sorts as if it stood at 0.
  boxRect(jpatcher_boxfromatom(patcher, a), rectsym, r);
  return r[index];
}

void sortBy(t_object *patcher, t_symbol *rectsym, long count, t_atom *boxes, int index) {
  if (count <= 1 || !boxes) return;
  // The sort is stable: boxes with equal coordinates keep their order, so sorting by y and then by
  // x leaves boxes of equal x ordered by y.
  std::stable_sort(boxes, boxes + count, [&](const t_atom &a, const t_atom &b) {
    return rectCoordinate(patcher, rectsym, const_cast<t_atom *>(&a), index) <
           rectCoordinate(patcher, rectsym, const_cast<t_atom *>(&b), index);
  });
}

}  // namespace

// ---- names ----
const char *localizedTransaction(t_symbol *key) {
  const char *text = "";
  if (!key) return text;
  ::localize_lookupstring(ps_transactions, key, &text);
  return text;
}
const char *commandLabel(t_symbol *command) {
  // A label given through setLabel goes before the one in the command table, and erasing it brings
  // the table's label back.
  if (const char *label = labelOf(command)) return label;
  _jcommand *c = command ? jcommand_lookup(command) : nullptr;
  return c && c->label ? c->label->s_name : nullptr;
}
const char *menuLabel(t_symbol *menu) { return labelOf(menu); }

void setLabel(t_symbol *name, const char *label) {
  if (!name) return;
  if (label)
    labels()[name] = label;
  else
    labels().erase(name);
}

// ---- patcher view ----
void view_selectbox(t_object *view, t_object *box) { sendIfUnderstood(view, "selectbox", box); }

bool view_isboxselected(t_object *view, t_object *box) {
  return view && box && zgetfn(view, ps_isboxselected) && object_method(view, ps_isboxselected, box) != nullptr;
}
void view_selectline(t_object *view, t_object *cord) { sendIfUnderstood(view, "selectline", cord); }

void view_clearselection(t_object *view) {
  if (!view || object_isnogood(view)) return;
  // Writing both attributes with no atoms empties the selection of boxes and that of cords.
  object_attr_setvalueof(view, ps_selectedboxes, 0, nullptr);
  object_attr_setvalueof(view, ps_selectedlines, 0, nullptr);
}

// ---- parameters ----
t_object *parameterHub(t_object *patcher) {
  // The hub is asked of the top patcher, so every patcher nested under it gets the same one.
  t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
  if (!top || !zgetfn(top, ps_gethub)) return nullptr;
  return static_cast<t_object *>(object_method(top, ps_gethub));
}

t_object *parameterObject(t_object *patcher, t_symbol *name) {
  return patcher && name ? object_parameter_get_param_object(patcher, name) : nullptr;
}

// ---- patcher model ----

t_object *patcherAssoc(t_object *patcher) {
  t_object *assoc = zel::patcher::assocOf(patcher);
  return assoc && !object_isnogood(assoc) ? assoc : nullptr;
}

t_zel_err linesToDictionaries(t_object *patcher, long count, t_atom *cords, long *outcount, t_atom **out) {
  *outcount = 0;
  *out = nullptr;
  if (count <= 0 || !cords) return 0;
  // The block has room for every atom, though some may be skipped. Three atoms of which one names
  // no cord give a block of three with the first two filled and a count of 2.
  auto *atoms = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * count));
  if (!atoms) return -1;
  long n = 0;
  for (long i = 0; i < count; ++i) {
    t_object *cord = cords[i].a_type == atomtype_obj
                         ? jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(&cords[i])))
                         : nullptr;
    if (!cord || object_isnogood(cord) || object_classname(cord) != ps_jpatchline) continue;
    t_dictionary *entry = dictionary_new();
    t_dictionary *outer = dictionary_new();
    // If either dictionary cannot be made, the other is freed and the cord is left out. The call
    // still succeeds, so the count can be lower than the number of cords given.
    if (!entry || !outer) {
      if (entry) freeobject(reinterpret_cast<t_object *>(entry));
      if (outer) freeobject(reinterpret_cast<t_object *>(outer));
      continue;
    }
    object_method(cord, ps_appendtodictionary, entry);
    dictionary_appenddictionary(outer, ps_patchline, reinterpret_cast<t_object *>(entry));
    // Only the outer dictionary goes into the atom; the cord's entry is reached through it.
    atom_setobj(&atoms[n++], outer);
  }
  // Without a single cord the block is freed here, and the caller sees a null block, a count of 0
  // and no error.
  if (!n) {
    sysmem_freeptr(atoms);
    return 0;
  }
  *outcount = n;
  *out = atoms;
  return 0;
}

void ioPlacement(t_object *box, long index, bool outlet, double rect[4]) {
  jbox_ioplacement(box, nullptr, index, rect, nullptr, outlet ? 1 : 0);
}

bool boxRect(t_object *box, t_symbol *rectsym, double rect[4]) {
  if (!box || !rectsym) return false;
  // A box's two rectangles are read from its record, as their getters do;
  // the attribute machinery costs more than the filters that ask.
  const bool patching = rectsym == ps_patching_rect;
  if (const t_jbox *b = patching || rectsym == ps_presentation_rect ? zel::patcher::asBox(box) : nullptr) {
    std::copy_n(zel::patcher::rectShown(b, !patching), 4, rect);
    return true;
  }
  // Other rectangle names, and objects without a box record, take this way; fewer than four values
  // count as failure.
  return object_attr_getdouble_array(box, rectsym, 4, rect) == 4;
}

t_zel_err setBoxRect(t_object *box, t_symbol *rectsym, const double rect[4]) {
  return object_attr_setdouble_array(box, rectsym, 4, rect);
}

t_zel_err setBoxRectScaleFont(t_object *box, t_symbol *rectsym, const double rect[4]) {
  double old[4];
  // The old rectangle has to be read before the new one is written. A height of 0 would divide by
  // zero, and a box without a font size just gets its rectangle.
  if (boxRect(box, rectsym, old) && old[3] > 0 && object_attr_get(box, ps_fontsize)) {
    const double size = object_attr_getfloat(box, ps_fontsize);
    // The size follows the height: a font size of 12 in a box going from 20 to 30 high becomes 18.
    if (size > 0) object_attr_setfloat(box, ps_fontsize, size * rect[3] / old[3]);
  }
  // The rectangle is written after the font size, so it has the last word should the new size have
  // altered the box.
  return setBoxRect(box, rectsym, rect);
}

void sortBoxesByX(t_object *patcher, t_symbol *rectsym, long count, t_atom *boxes) {
  sortBy(patcher, rectsym, count, boxes, 0);
}
void sortBoxesByY(t_object *patcher, t_symbol *rectsym, long count, t_atom *boxes) {
  sortBy(patcher, rectsym, count, boxes, 1);
}

t_object *nextBox(t_object *patcher, t_object *box) {
  return zel::patcher::nextBox(patcher, box);
}

std::pair<std::string, t_symbol *> &errorBarRecord() {
  static std::pair<std::string, t_symbol *> last;
  return last;
}

// The reference is to the live record, so its contents change with the next errorObtrusive.
const std::pair<std::string, t_symbol *> &lastErrorBar() { return errorBarRecord(); }

void errorObtrusive(t_object *patcher, const char *text, t_symbol *identifier) {
  // A string cannot be built from a null pointer, so a null text is recorded as empty, while the
  // call below still gets the null.
  errorBarRecord() = {text ? text : "", identifier};
  jpatcher_error_obtrusive(patcher, nullptr, text, nullptr, nullptr, identifier);
}

// ---- application shell ----
bool crashRecoveryOff() {
  t_object *app = ps_zel->s_thing;
  // Without the application object or the attribute, crash recovery counts as on.
  if (!app || object_isnogood(app) || !object_attr_get(app, ps_crashrecovery)) return false;
  return object_attr_getsym(app, ps_crashrecovery) == ps_Never;
}

}  // namespace zel::patcheredit::links

namespace zel::patcheredit::links {

// The patcher view read through its attributes and messages, as the
// editing layer may not include the view's folder.
bool view_presentation(t_object *view) {
  // A missing or dead view reads as not being in presentation, so callers fall back to the
  // patching rectangle.
  return view && !object_isnogood(view) && object_attr_getlong(view, ps_presentation) != 0;
}
bool view_locked(t_object *view) {
  return view && !object_isnogood(view) && object_attr_getlong(view, ps_locked) != 0;
}
bool view_gridsnap(t_object *view) {
  return view && !object_isnogood(view) && object_attr_getlong(view, ps_gridsnap) != 0;
}

bool view_visiblecanvasrect(t_object *view, t_rect *rect) {
  if (!view || !rect || object_isnogood(view) || !zgetfn(view, ps_getvisiblecanvasrect)) return false;
  // The result says that the view knows the message, not that it changed the rectangle; when false
  // is returned the rectangle is untouched.
  object_method(view, ps_getvisiblecanvasrect, rect);
  return true;
}

long view_selection(t_object *view, const char *attr, t_atom **out) {
  *out = nullptr;
  if (!view || object_isnogood(view)) return 0;
  long n = 0;
  t_atom *av = nullptr;
  // An empty selection is treated like a failed read: any block is freed here and *out stays null,
  // so the caller has something to free only when the count is above 0.
  if (object_attr_getvalueof(view, gensym(attr), &n, &av) != KERR_NONE || n <= 0) {
    sysmem_freeptr(av);
    return 0;
  }
  *out = av;
  return n;
}

void view_scrollviewtoshow(t_object *view, const t_rect *rect) {
  if (view && !object_isnogood(view) && zgetfn(view, ps_scrollviewtoshow))
    object_method(view, ps_scrollviewtoshow, rect, (void *)1);
}

// The view's message takes atoms naming the box.
void view_begineditbox(t_object *view, t_object *box) {
  if (!view || !box || object_isnogood(view) || !zgetfn(view, ps_begineditbox)) return;
  t_atom a;
  atom_setobj(&a, box);
  object_method_typed(view, ps_begineditbox, 1, &a, nullptr);
}

bool box_hiddenforview(t_object *box, t_object *view) {
  if (!box || !view) return false;
  // The two rules are separate. A box outside the presentation is hidden in a presentation view
  // even when that is unlocked, while the box's own hidden flag counts only in a locked view.
  if (view_presentation(view) && !object_attr_getlong(box, ps_presentation)) return true;
  return view_locked(view) && jbox_get_hidden(box);
}

}  // namespace zel::patcheredit::links

#include "patcheredit/editlinks_testing.h"
#include "zel/host/symbols.h"
#include "zel/jmouse.h"
#include "zel/zelworkspace.h"
#include "zel/jclue.h"

namespace zel::patcheredit::links {

void pointerOnCanvas(t_object *view, double *x, double *y) {
  int sx = 0, sy = 0;
  jmouse_getposition_global(&sx, &sy);
  *x = sx;
  *y = sy;
  // Without a view that can convert them, the values stay in global screen coordinates.
  if (view && !object_isnogood(view) && zgetfn(view, ps_screen_to_canvas))
    object_method(view, ps_screen_to_canvas, x, y);
}

namespace {
bool appFlag(const char *name) {
  t_object *app = ps_zel->s_thing;
  // An attribute the application object lacks reads as off, the same as a missing object.
  if (!app || object_isnogood(app) || !object_attr_get(app, gensym(name))) return false;
  return object_attr_getlong(app, gensym(name)) != 0;
}
}  // namespace

bool autoconnectUsesMouse() { return appFlag("autoconnectusesmouseposition"); }
bool loadbangOnPaste() { return appFlag("loadbangonpaste"); }
bool patchingMechanics() { return appFlag("patchingmechanics"); }

bool insideWorkspaceRestore() {
  t_zelworkspace *store = zelworkspace_getglobal();
  char flag = 0;
  // The flag starts at 0, and all three must hold: a store, a restore under way, and its flag set.
  return store && zelworkspace_inside_restore(store, &flag) && flag;
}

}  // namespace zel::patcheredit::links

namespace zel::patcheredit::links {

namespace {
std::pair<std::string, std::string> &clueText() {
  static std::pair<std::string, std::string> last;
  return last;
}
}  // namespace

void clueWritetext(const char *headline, const char *text) {
  // The texts are recorded before they go to the window, with null kept as empty; clueLastText
  // returns a copy, which later calls do not change.
  clueText() = {headline ? headline : "", text ? text : ""};
  ::jclue_writetext(0, headline, text);
}
std::pair<std::string, std::string> clueLastText() { return clueText(); }

}  // namespace zel::patcheredit::links

