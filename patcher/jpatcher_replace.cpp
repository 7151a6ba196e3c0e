// The patcher's "replace": each named box gives way to a box made from the
// replacement dictionary's first "boxes" entry. The new box takes the old
// one's id, scripting name and place in the drawing order, and every cord
// of the old box is made again where the new box has that inlet or outlet,
// with the cord's look. The new boxes go to the new-object log.

#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "zel/parameter.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

struct Cord {
  t_symbol *source;  // box ids, one of them the replaced box's
  long outlet;
  t_symbol *destination;
  long inlet;
  t_dictionary *format;
};

// The "box" dictionary of the first entry of "boxes" (or d's own "box").
t_dictionary *replacementBox(t_dictionary *d) {
  long n = 0;
  t_atom *av = nullptr;
  t_object *entry = nullptr;
  if (dictionary_getatoms(d, ps_boxes, &n, &av) == KERR_NONE && n > 0 && av[0].a_type == atomtype_obj)
    entry = static_cast<t_object *>(atom_getobj(av));
  else
    entry = reinterpret_cast<t_object *>(d);
  if (!isDictionary(entry)) return nullptr;
  t_object *box = nullptr;
  if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), ps_box, &box) != KERR_NONE ||
      !isDictionary(box))
    return nullptr;
  return reinterpret_cast<t_dictionary *>(box);
}

// The old box's own settings, when the caller keeps them.
void keepAttributes(Box *b, t_dictionary *d) {
  for (const char *key : {"hint", "annotation", "hidden", "background", "ignoreclick"}) dictionary_deleteentry(d, sym(key));
  if (b->hint && *b->hint) dictionary_appendsym(d, ps_hint, gensym(b->hint));
  if (b->annotation && *b->annotation) dictionary_appendsym(d, ps_annotation, gensym(b->annotation));
  dictionary_appendlong(d, ps_hidden, b->hidden ? 1 : 0);
  dictionary_appendlong(d, ps_background, b->background ? 1 : 0);
  dictionary_appendlong(d, ps_ignoreclick, b->ignoreclick ? 1 : 0);
}

// The size of a rectangle entry; 0, 0 when there is none.
void rectSize(t_dictionary *d, const char *key, double &w, double &h) {
  long n = 0;
  t_atom *av = nullptr;
  w = h = 0;
  if (dictionary_getatoms(d, sym(key), &n, &av) == KERR_NONE && n >= 4) {
    w = atom_getfloat(av + 2);
    h = atom_getfloat(av + 3);
  }
}

// "<which>_rect" at the old box's place with the size, or only
// "<which>_position" when the size is zero in either member.
void placeAt(t_object *old, t_dictionary *d, const char *which, double w, double h) {
  const std::string position = std::string(which) + "_position", rect = std::string(which) + "_rect";
  double r[4];
  if (jbox_getrect(old, sym(rect.c_str()), r) != KERR_NONE) return;
  dictionary_deleteentry(d, sym(rect.c_str()));
  dictionary_deleteentry(d, sym(position.c_str()));
  t_atom at[4];
  atom_setfloat(at, r[0]);
  atom_setfloat(at + 1, r[1]);
  atom_setfloat(at + 2, w);
  atom_setfloat(at + 3, h);
  if (w != 0 && h != 0)
    dictionary_appendatoms(d, sym(rect.c_str()), 4, at);
  else
    dictionary_appendatoms(d, sym(position.c_str()), 2, at);
}

t_object *replaceOne(Patcher *x, t_object *old, t_dictionary *model, bool keep) {
  t_symbol *id = jbox_get_id(old);
  t_symbol *varname = jbox_get_varname(old);
  std::vector<Cord> cords;
  for (t_object *l = jpatcher_get_firstline(&x->ob); l; l = jpatchline_get_nextline(l)) {
    t_object *s = jpatchline_get_box1(l), *d = jpatchline_get_box2(l);
    if (s != old && d != old) continue;
    cords.push_back(Cord{jbox_get_id(s), jpatchline_get_outletnum(l), jbox_get_id(d), jpatchline_get_inletnum(l),
                         jpatchline_getformatting(l)});
  }
  t_object *next = jbox_get_nextobject(old);
  t_dictionary *d = dictionary_clone(model);
  if (!d) return nullptr;
  dictionary_deleteentry(d, ps_id);
  dictionary_appendsym(d, ps_id, id);
  if (varname && varname != empty() && !dictionary_hasentry(d, ps_varname))
    dictionary_appendsym(d, ps_varname, varname);
  if (keep) keepAttributes(asBox(old), d);
  dictionary_deleteentry(d, ps_orderbefore);
  dictionary_deleteentry(d, ps_orderfront);
  if (next)
    dictionary_appendsym(d, ps_orderbefore, jbox_get_id(next));
  else
    dictionary_appendlong(d, ps_orderfront, 1);
  // The new box goes where the old one was, with the replacement's size;
  // a replacement without a presentation size takes its patching size.
  double w = 0, h = 0, pw = 0, ph = 0;
  rectSize(d, "patching_rect", w, h);
  rectSize(d, "presentation_rect", pw, ph);
  if (pw == 0 && ph == 0) {
    pw = w;
    ph = h;
  }
  placeAt(old, d, "patching", w, h);
  if (asBox(old)->presentation) {
    placeAt(old, d, "presentation", pw, ph);
    dictionary_deleteentry(d, ps_presentation);
    dictionary_appendlong(d, ps_presentation, 1);
  } else {
    dictionary_deleteentry(d, ps_presentation);
    dictionary_deleteentry(d, ps_presentation_rect);
    dictionary_deleteentry(d, ps_presentation_position);
  }
  // The hub keeps the parameters of subpatchers that go, for the new box to
  // take over; what is not taken over is pruned afterwards.
  t_object *hub = ::parameter_get_hub_for_patcher(jpatcher_get_toppatcher(&x->ob), 0);
  t_object *held = jbox_get_object(old);
  const bool logged = hub && held && subpatcherOf(held, 0);
  if (logged) object_method(hub, ps_logdeletions);
  jpatcher_deleteobj(&x->ob, old);
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  t_object *made = nullptr;
  if (jpatcher_newobject(&x->ob, 1, &a, &rv) == KERR_NONE && rv.a_type == atomtype_obj)
    made = static_cast<t_object *>(atom_getobj(&rv));
  freeobject(reinterpret_cast<t_object *>(d));
  for (Cord &c : cords) {
    t_object *s = getboxfromid(x, c.source), *e = getboxfromid(x, c.destination);
    if (made && s && e) jpatcher_connectobj_withlineformat(&x->ob, s, c.outlet, e, c.inlet, c.format);
    if (c.format) freeobject(reinterpret_cast<t_object *>(c.format));
  }
  if (logged) object_method(hub, ps_prunedeletions);
  return made;
}

// (dictionary, [flags], boxes...): 0 when every box was replaced.
t_zel_err patcherReplace(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || argv[0].a_type != atomtype_obj) return KERR_GENERIC;
  auto *d = static_cast<t_object *>(atom_getobj(argv));
  if (!isDictionary(d)) return KERR_GENERIC;
  t_dictionary *model = replacementBox(reinterpret_cast<t_dictionary *>(d));
  if (!model) return KERR_GENERIC;
  long first = 1;
  bool keep = false;
  if (argv[1].a_type == atomtype_long) {
    keep = atom_getlong(argv + 1) != 0;
    ++first;
  }
  // Ids, since each replacement frees a box the list may name by pointer.
  std::vector<t_symbol *> ids;
  for (long i = first; i < argc; ++i) {
    t_object *b = jpatcher_boxfromatom(&x->ob, argv + i);
    if (!b && argv[i].a_type == atomtype_obj && asBox(static_cast<t_object *>(atom_getobj(argv + i))))
      b = static_cast<t_object *>(atom_getobj(argv + i));
    if (b && asBox(b) && asBox(b)->patcher == &x->ob) ids.push_back(jbox_get_id(b));
  }
  bool all = !ids.empty();
  for (t_symbol *id : ids) {
    t_object *old = getboxfromid(x, id);
    if (!old || !replaceOne(x, old, model, keep)) all = false;
  }
  return all ? KERR_NONE : KERR_GENERIC;
}

}  // namespace

// Plain, so that old documents' "#P" lines reach it.
void addReplaceMethod(t_class *c) { class_addmethod(c, asMethod(patcherReplace), "replace", atomtype_gimme, 0); }

}  // namespace zel::patcher
