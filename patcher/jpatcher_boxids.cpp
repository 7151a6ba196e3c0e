// Box ids and their cache, sorting boxes by position, scaling boxes, the
// legacy font of a patcher, box counts and lists, and the two background
// colour setters. The id index learns every box as it links and forgets it
// as it leaves (ids never change while a box is linked), so a look-up that
// misses is an answer and fresh ids never need a walk of the list.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "patcher/jpatcher_boxindex_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/fontinfo.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/obex.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

IdIndex *idsOf(Patcher *x) { return static_cast<IdIndex *>(x->boxids); }

IdIndex &idsMade(Patcher *x) {
  if (!x->boxids) x->boxids = new IdIndex;
  return *idsOf(x);
}

// An atom array filled by one walk of a list.
struct BoxFill {
  t_atom *out;
  long count;
  long room;
};

void fillBox(void *box, BoxFill *f) {
  if (box && f->count < f->room) atom_setobj(&f->out[f->count++], static_cast<t_object *>(box));
}

double edge(void *box, bool presentation, bool vertical) {
  Box *b = asBox(box);
  if (!b) return 0;
  const double *r = presentation ? b->presentation_rect : b->patching_rect;
  return vertical ? r[1] : r[0];
}

// Up to four atoms to a colour: a missing part is 0, a missing alpha 1.
void colourFromAtoms(long argc, t_atom *argv, t_jrgba *c) {
  double v[4] = {0, 0, 0, 1};
  for (long i = 0; argv && i < argc && i < 4; ++i) v[i] = atom_getfloat(argv + i);
  *c = t_jrgba{v[0], v[1], v[2], v[3]};
}

}  // namespace

bool idtaken(Patcher *x, t_symbol *id) { return x && x->boxids && id && idsOf(x)->find(id); }

t_symbol *newobjid(Patcher *x) {
  char id[512];
  for (;;) {
    const long n = (long)x->nextboxnumber++;
    if (x->boxidprefix && x->boxidprefix != empty())
      std::snprintf(id, sizeof id, "obj-%s-%ld", x->boxidprefix->s_name, n);
    else
      std::snprintf(id, sizeof id, "obj-%ld", n);
    t_symbol *s = gensym(id);
    // Ids never change once a box is linked, so the cache knows them all.
    if (!idtaken(x, s)) return s;
  }
}

t_object *getboxfromid(Patcher *x, t_symbol *id) {
  if (!x || !id || !x->boxids || !x->boxes) return nullptr;
  // Every linked box is in the index (ids never change once linked), so a
  // miss is an answer, not a reason to walk the boxes.
  return idsOf(x)->find(id);
}

void dropBoxIds(Patcher *x) {
  delete idsOf(x);
  x->boxids = nullptr;
}

t_zel_err setLockedBgcolor(Patcher *x, t_object *, long argc, t_atom *argv) {
  colourFromAtoms(argc, argv, &x->locked_bgcolor);
  jpatcher_patchernotify(&x->ob, ps_locked_bgcolor);
  object_notify(x, ps_locked_bgcolor, &x->locked_bgcolor);
  return KERR_NONE;
}

t_zel_err setEditingBgcolor(Patcher *x, t_object *, long argc, t_atom *argv) {
  colourFromAtoms(argc, argv, &x->editing_bgcolor);
  jpatcher_patchernotify(&x->ob, ps_bgcolor);
  return KERR_NONE;
}

void reserveBoxIds(Patcher *x, long more) {
  if (!x || !x->boxes || more <= 0) return;
  idsMade(x).reserve((size_t)(linklist_getsize(x->boxes) + more));
}

bool linkbox(Patcher *x, t_object *box) {
  if (!boxlist::insertFirst(x, box)) return false;
  Box *b = asBox(box);
  if (!b || !b->id || b->id == empty()) return true;
  idsMade(x).set(b->id, box);
  return true;
}

void unlinkbox(Patcher *x, t_object *box) {
  if (x->freeing) return;
  boxlist::chuck(x, box);
  Box *b = asBox(box);
  if (b && b->id && getboxfromid(x, b->id) == box) idsOf(x)->erase(b->id);
}

bool linkline(Patcher *x, t_object *line) { return linelist::insertFirst(x, line); }

void unlinkline(Patcher *x, t_object *line) {
  if (!x->freeing) linelist::chuck(x, line);
}

void linkview(Patcher *x, t_object *view) {
  if (!x->views || linklist_objptr2index(x->views, view) >= 0) return;
  linklist_append(x->views, view);
  object_notify(x, ps_linkview, view);
}

void unlinkview(Patcher *x, t_object *view) {
  if (!x->views || linklist_objptr2index(x->views, view) < 0) return;
  // Told while the view is still in place: closebang asks whether the
  // view going is the patcher's first.
  object_notify(x, ps_unlinkview, view);
  linklist_chuckobject(x->views, view);
}
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

long jpatcher_findboxfromid(void *box, void *id) {
  Box *b = asBox(static_cast<t_object *>(box));
  return b && b->id == id ? 1 : 0;
}

t_object *jpatcher_getboxfromid(t_object *patcher, t_symbol *id) { return getboxfromid(asPatcher(patcher), id); }

t_symbol *jpatcher_newobjid(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? newobjid(x) : nullptr;
}

// ---- order ----
long jbox_cmpfn_patching_rect_leftright(void *a, void *b) { return edge(a, false, false) <= edge(b, false, false); }
long jbox_cmpfn_patching_rect_rightleft(void *a, void *b) { return edge(a, false, false) > edge(b, false, false); }
long jbox_cmpfn_presentation_rect_leftright(void *a, void *b) { return edge(a, true, false) <= edge(b, true, false); }
long jbox_cmpfn_presentation_rect_rightleft(void *a, void *b) { return edge(a, true, false) > edge(b, true, false); }
long jbox_cmpfn_patching_rect_topbottom(void *a, void *b) { return edge(a, false, true) <= edge(b, false, true); }
long jbox_cmpfn_patching_rect_bottomtop(void *a, void *b) { return edge(a, false, true) > edge(b, false, true); }
long jbox_cmpfn_presentation_rect_topbottom(void *a, void *b) { return edge(a, true, true) <= edge(b, true, true); }
long jbox_cmpfn_presentation_rect_bottomtop(void *a, void *b) { return edge(a, true, true) > edge(b, true, true); }

long jpatcher_sortboxes(t_object *patcher, long count, t_atom *atoms, t_jbox_cmpfn cmp) {
  if (!patcher || !atoms || !cmp) return -1;
  if (count < 2) return 0;
  t_linklist *list = linklist_new();
  if (!list) return -1;
  linklist_flags(list, ownflag_reference);
  for (long i = 0; i < count; ++i)
    if (atoms[i].a_type == atomtype_obj && atom_getobj(&atoms[i])) linklist_append(list, atom_getobj(&atoms[i]));
  linklist_sort(list, cmp);
  // Written back in one walk; slots past the sorted boxes hold null.
  BoxFill fill{atoms, 0, count};
  linklist_funall(list, zel::asMethod(fillBox), &fill);
  for (long i = fill.count; i < count; ++i) atom_setobj(&atoms[i], nullptr);
  linklist_chuck(list);
  return 0;
}

long jpatcher_sortboxes_byxpos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count, t_atom *atoms) {
  const bool patching = rectname == ps_patching_rect;
  t_jbox_cmpfn cmp = patching ? (ascending ? jbox_cmpfn_patching_rect_leftright : jbox_cmpfn_patching_rect_rightleft)
                              : (ascending ? jbox_cmpfn_presentation_rect_leftright
                                           : jbox_cmpfn_presentation_rect_rightleft);
  return jpatcher_sortboxes(patcher, count, atoms, cmp);
}

long jpatcher_sortboxes_byypos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count, t_atom *atoms) {
  const bool patching = rectname == ps_patching_rect;
  t_jbox_cmpfn cmp = patching ? (ascending ? jbox_cmpfn_patching_rect_topbottom : jbox_cmpfn_patching_rect_bottomtop)
                              : (ascending ? jbox_cmpfn_presentation_rect_topbottom
                                           : jbox_cmpfn_presentation_rect_bottomtop);
  return jpatcher_sortboxes(patcher, count, atoms, cmp);
}

// ---- scaling ----
void jpatcher_scalebox(t_object *box, double factor) {
  for (const char *name : {"patching_rect", "presentation_rect"}) {
    t_rect r;
    if (object_attr_get_rect(box, gensym(name), &r) != 0) continue;
    r.x *= factor;
    r.y *= factor;
    r.width *= factor;
    r.height *= factor;
    object_attr_set_rect(box, gensym(name), &r);
  }
}

void jpatcher_scaleboxfont(t_object *box, double factor) { jbox_set_fontsize(box, jbox_get_fontsize(box) * factor); }

// ---- the legacy font ----
long jpatcher_getboxfont(t_object *patcher, short number, double *size, t_symbol **name) {
  Patcher *x = asPatcher(patcher);
  if (!x) return -1;
  const LegacyFont &f = x->legacyfont;
  if (f.number == -1) {
    if (name) *name = fontinfo_getname((short)number);
    return number;
  }
  if (size) *size = fontinfo_getsize((short)f.size);
  if (name) {
    if (f.number != 0 && f.number != -100)
      *name = f.name;
    else
      *name = f.name == empty() || !f.name ? fontinfo_getname((short)number) : f.name;
  }
  return 0;
}

// ---- counts and lists ----
t_object *jpatcher_getnthobject(t_object *patcher, long n) {
  Patcher *x = asPatcher(patcher);
  return x && x->boxes && n >= 0 ? static_cast<t_object *>(linklist_getindex(x->boxes, n)) : nullptr;
}

long jpatcher_getboxes(t_object *patcher, long *count, t_atom **atoms) {
  if (count) *count = 0;
  if (!count || !atoms) return -1;
  *atoms = nullptr;
  Patcher *x = asPatcher(patcher);
  const long n = x && x->boxes ? (long)linklist_getsize(x->boxes) : 0;
  if (n == 0) return 0;
  auto *out = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * n));
  if (!out) return -1;
  // One walk of the list: asking for each index would walk it again.
  BoxFill fill{out, 0, n};
  linklist_funall(x->boxes, zel::asMethod(fillBox), &fill);
  *atoms = out;
  *count = fill.count;
  return 0;
}

long jpatcher_countfgboxes(t_object *box, long *count) {
  Box *b = asBox(box);
  if (b && count && !b->background) ++*count;
  return 0;
}

long jpatcher_countbgboxes(t_object *box, long *count) {
  Box *b = asBox(box);
  if (b && count && b->background) ++*count;
  return 0;
}

void jpatcher_clearifunlocked(t_object *view, long *flag) {
  if (view && flag && !view_get_locked(view)) *flag = 0;
}

t_object *jpatcher_getjboxfromobj(t_object *patcher, t_object *object) {
  if (!object || object_isnogood(object)) return nullptr;
  t_object *box = nullptr;
  if (object_obex_lookup(object, ps_pound_B, &box) == 0 && asBox(box)) return box;
  // Objects without an extension store: the box of the patcher holding it.
  Patcher *p = asPatcher(patcher);
  if (!p) return nullptr;
  struct Find {
    t_object *object;
    Box *box;
  } find{object, nullptr};
  eachBox(
      p,
      [](Box *b, void *arg) -> long {
        auto *f = static_cast<Find *>(arg);
        if (&b->ob != f->object && b->object != f->object) return 0;
        f->box = b;
        return 1;
      },
      &find);
  return find.box ? &find.box->ob : nullptr;
}

long jpatcher_allowmod_fun(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (x && x->path == 0) x->editedabstraction = 1;
  return 0;
}

}  // extern "C"
