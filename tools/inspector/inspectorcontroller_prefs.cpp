// The inspector's preferences on "zel" (category "Inspector", hidden and
// saved) and what the inspector adds to the patcher view: the "inspector"
// message and the "dialog" command. The view's own folder cannot reach the
// tools, so the class gets them here.
#include <cstring>

#include "patcherframe/PatcherFrameComponent.h"
#include "zel/host/patcherview.h"
#include "tools/inspector/inspectorcontroller_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::inspector::controller {
namespace {

constexpr double kSmallestSide = 50;

using zel::asMethod;

t_zel_err answer(long *argc, t_atom **argv, long count, const t_atom *values) {
  char made = 0;
  if (!argc || !argv || atom_alloc_array(count, argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  for (long i = 0; i < count; ++i) (*argv)[i] = values[i];
  *argc = count;
  return KERR_NONE;
}

bool isNumber(const t_atom *a) { return atom_gettype(a) == atomtype_long || atom_gettype(a) == atomtype_float; }

t_zel_err rectGet(t_object *, t_object *, long *argc, t_atom **argv) {
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, settings().rect[i]);
  return answer(argc, argv, 4, a);
}

t_zel_err rectSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 4 || !argv) return KERR_GENERIC;
  for (int i = 0; i < 4; ++i)
    if (!isNumber(argv + i)) return KERR_GENERIC;
  double r[4];
  for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(argv + i);
  // A zero size means "none saved"; a tiny one is refused.
  if ((r[2] != 0 || r[3] != 0) && (r[2] < kSmallestSide || r[3] < kSmallestSide)) return KERR_GENERIC;
  for (int i = 0; i < 4; ++i) settings().rect[i] = r[i];
  return KERR_NONE;
}

t_zel_err longAnswer(long *argc, t_atom **argv, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return answer(argc, argv, 1, &a);
}

t_zel_err tabGet(t_object *, t_object *, long *argc, t_atom **argv) { return longAnswer(argc, argv, settings().lasttab); }
t_zel_err tabSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || !isNumber(argv)) return KERR_GENERIC;
  const t_atom_long v = atom_getlong(argv);
  if (v < -1 || v > 4) return KERR_GENERIC;
  settings().lasttab = v;
  return KERR_NONE;
}

t_zel_err showattrsGet(t_object *, t_object *, long *argc, t_atom **argv) {
  return longAnswer(argc, argv, settings().showattrs);
}
t_zel_err showattrsSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || !isNumber(argv)) return KERR_GENERIC;
  settings().showattrs = atom_getlong(argv) ? 1 : 0;
  return KERR_NONE;
}

t_zel_err showheaderGet(t_object *, t_object *, long *argc, t_atom **argv) {
  return longAnswer(argc, argv, settings().showheader);
}
t_zel_err showheaderSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || !isNumber(argv)) return KERR_GENERIC;
  settings().showheader = atom_getlong(argv) ? 1 : 0;
  return KERR_NONE;
}

struct Preference {
  const char *key, *type, *label, *style;
  t_zel_err (*get)(t_object *, t_object *, long *, t_atom **);
  t_zel_err (*set)(t_object *, t_object *, long, t_atom *);
};

const Preference kPreferences[] = {
    {"inspectorwindow_rect", "atom", "Inspector Location", "rect", rectGet, rectSet},
    {"inspector_tab", "long", "Inspector Tab", nullptr, tabGet, tabSet},
    {"inspector_showattrs", "long", "Inspector Show Attribute Names", nullptr, showattrsGet, showattrsSet},
    {"inspector_showcolumnheader", "long", "Inspector Show Column Header", nullptr, showheaderGet, showheaderSet},
};

// ---- the patcher view's side

// A view in a window frame opens the sidebar there (the frame makes its
// drawer on demand); an inspector's own view opens the stand-alone window.
bool hasFrameDrawer(t_object *view) {
  t_object *owner = view ? static_cast<t_object *>(object_attr_getobj(view, ps_owner)) : nullptr;
  if (isController(owner)) return false;
  t_object *root = view && zgetfn(view, ps_rootpatcherview)
                       ? static_cast<t_object *>(object_method(view, ps_rootpatcherview))
                       : nullptr;
  void *frame = nullptr;
  if (root && zgetfn(root, ps_getframecomponent)) object_method(root, ps_getframecomponent, &frame);
  return frame != nullptr;
}

t_zel_err viewInspector(t_object *view, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (argc > 0) {
    t_inspectorcontroller *x = inspectorcontroller_setup(view, argc, argv, 1);
    if (!x) return KERR_NONE;
    inspectorcontroller_vis(x, 0);
    // Showing checks the selection, which need not hold these boxes.
    inspectorcontroller_setup(view, argc, argv, 1);
    inspectorcontroller_resized(x);
  } else {
    inspectorcontroller_open(view, 0, 1);
  }
  return KERR_NONE;
}

t_patcherview *rootView(t_object *view) {
  t_object *root =
      zgetfn(view, ps_rootpatcherview) ? static_cast<t_object *>(object_method(view, ps_rootpatcherview)) : nullptr;
  return zel::patcherview::asView(root ? root : view);
}

// Whether the window's sidebar is open on its inspector.
bool sidebarShowsInspector(t_object *view) {
  t_patcherview *root = rootView(view);
  if (!root || !root->frame || !root->frame->isDrawerOpen()) return false;
  t_object *holder = zgetfn(view, ps_getholder) ? static_cast<t_object *>(object_method(view, ps_getholder)) : nullptr;
  t_inspectorcontroller *x = holder ? inspectorcontroller_forholder(holder) : nullptr;
  return x && x->patcherview && patcherview_get_visible(x->patcherview);
}

// The command opens the inspector and, given again while the sidebar shows
// it, closes the sidebar: the way in is also the way out.
t_zel_err viewDialog(t_object *view, t_symbol *, long, t_atom *, t_atom *result) {
  const bool sidebar = hasFrameDrawer(view);
  if (sidebar && sidebarShowsInspector(view))
    zel::patcherview::patcherview_closedrawer(rootView(view));
  else
    inspectorcontroller_open(view, 0, sidebar ? 1 : 0);
  if (result) atom_setlong(result, 1);
  return KERR_NONE;
}

// Closes the drawer of the view's window (the tool sidebars' "closesidebar").
// Code sends it without arguments, the sidebars' close button as a command
// with the item's id, which is not needed here.
void viewCloseSidebar(t_object *view, t_atom_long) {
  if (t_patcherview *v = rootView(view)) zel::patcherview::patcherview_closedrawer(v);
}

long viewDialogEnabler(t_object *view, t_symbol *) {
  return view && zgetfn(view, ps_getholder) && object_method(view, ps_getholder) ? 1 : 0;
}

}  // namespace

t_zel_err preferenceGet(const char *key, long *argc, t_atom **argv) {
  for (const Preference &p : kPreferences)
    if (!std::strcmp(p.key, key)) return p.get(nullptr, nullptr, argc, argv);
  return KERR_GENERIC;
}

t_zel_err preferenceSet(const char *key, long argc, t_atom *argv) {
  for (const Preference &p : kPreferences)
    if (!std::strcmp(p.key, key)) return p.set(nullptr, nullptr, argc, argv);
  return KERR_GENERIC;
}

void definePreferences() {
  for (const Preference &p : kPreferences)
    preferences_define(p.key, p.type, p.label, p.style, "Inspector", 0, asMethod(p.get), asMethod(p.set),
                       PREFERENCES_HIDDEN);
}

void addPatcherViewMethods() {
  static bool done = false;
  t_class *c = done ? nullptr : class_findbyname(ps_nobox, ps_patcherview);
  if (!c) return;
  done = true;
  class_addmethod(c, asMethod(viewInspector), "inspector", atomtype_gimmeback, 0);
  class_addcommand(c, asMethod(viewDialog), asMethod(viewDialogEnabler), nullptr, "dialog");
  // The view has no "closesidebar" of its own yet.
  if (!class_getmethod_object(c, ps_closesidebar)) class_addmethod(c, asMethod(viewCloseSidebar), "closesidebar", atomtype_deflong, 0);
}

}  // namespace zel::inspector::controller
