// Boxes from their dictionaries: a box class named by "zelclass" makes its
// own box, anything else is held by an object box ("newobj"); what a box
// keeps aside until its patcher is first shown, the legacy defaults of a
// document's boxes, and the box-list functions of the host API.

#include <atomic>
#include <cstring>

#include "zel/host/boxtextfield.h"
#include "zel/host/symbols.h"
#include "zel/textfield.h"
#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/style.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary_access.h"
#include "zel/loader.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_bulk.h"
#include "zel/jpatchline.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/outlet.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"
#include "zel/post.h"
#include "zel/typedmess.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

t_symbol *dictSym(t_dictionary *d, t_symbol *key) {
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, key, &s) != 0 || !s) return empty();
  return s;
}

// A box class makes its own box: (patcher, dictionary), or for a
// dictionary-constructor class the dictionary with "#P".
t_object *newClassBox(Patcher *p, t_class *c, t_dictionary *d) {
  t_atom args[2];
  atom_setobj(args, p);
  atom_setobj(args + 1, d);
  if (!(c->flags & CLASS_FLAG_NEWDICTIONARY))
    return static_cast<t_object *>(object_new_typed(ps_box, c->name, 2, args));
  t_dictionary *copy = dictionary_clone(d);
  if (!copy) return nullptr;
  dictionary_appendobject(copy, ps_pound_P, &p->ob);
  atom_setobj(args, copy);
  auto *box = static_cast<t_object *>(object_new_typed(ps_box, c->name, 1, args));
  dictionary_chuckentry(copy, ps_pound_P);
  freeobject(reinterpret_cast<t_object *>(copy));
  return box;
}

// Applies what a box kept aside while its patcher was never shown.
long showDeferredBox(Box *b, void *) {
  if (!(b->state & kStateLayoutDeferred)) return 0;
  b->state &= ~kStateLayoutDeferred;
  t_object *info = nullptr;
  if (object_obex_lookup(&b->ob, ps_boxtextinfo, &info) == 0 && info) {
    t_atom_long v[3] = {0, 0, 0};
    long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(info), &n, &av);
    for (long k = 0; k < n && k < 3; ++k) v[k] = atom_getlong(av + k);
    applyBoxTextInfo(b, v[0], v[1], v[2]);
    dropEntry(&b->ob, "boxtextinfo");
  }
  jbox_validaterects(&b->ob);
  return 0;
}

}  // namespace

t_object *box_new(Patcher *x, t_dictionary *d) {
  t_symbol *zelclass = dictSym(d, ps_zelclass);
  t_class *c = zelclass != empty() ? class_findbyname(ps_box, zelclass) : nullptr;
  // A box class may have no box flags; it is an interface class all the same.
  if (c && c != boxClass() && ((c->flags & CLASS_FLAG_UI) || boxClassFlags(c) != 0)) return newClassBox(x, c, d);
  return newObjectBox(x, d);
}

void boxtextinfo_store(t_object *box, const t_atom_long values[3]) {
  t_atom a[3];
  for (int i = 0; i < 3; ++i) atom_setlong(a + i, values[i]);
  if (t_atomarray *info = atomarray_new(3, a)) object_obex_store(box, ps_boxtextinfo, reinterpret_cast<t_object *>(info));
}

bool loader_document() { return ps_hashloader_appversion->s_thing != nullptr; }

void addLegacyDefaults(t_object *box, t_object *table, t_dictionary *d) {
  long count = 0;
  t_symbol **names = nullptr;
  if (hashtab_getkeys(reinterpret_cast<t_hashtab *>(table), &count, &names) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    if (dictionary_hasentry(d, names[i])) continue;
    long n = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(box, names[i], ps_legacydefault, &n, &av) == KERR_NONE && n > 0)
      dictionary_appendatoms(d, names[i], n, av);
    sysmem_freeptr(av);
  }
  sysmem_freeptr(names);
}

void initBoxClasses() {
  if (boxClass()) return;
  initTextfieldClass();
  jbogus_initclass();
  jpatchline_initclass();
  initObjectBoxClass();
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_object *jbox_get_object(t_object *box) {
  Box *b = asBox(box);
  return b ? b->object : nullptr;
}

t_dictionary *jbox_get_saveddictionary(t_object *box) {
  Box *b = asBox(box);
  if (!b) return nullptr;
  return object_class(box) == boxClass() ? objectBoxSaved(box) : uiBogusSaved(box);
}

t_symbol *jbox_get_varname(t_object *box) {
  Box *b = asBox(box);
  return b ? b->varname : nullptr;
}

void jbox_set_varname(t_object *box, t_symbol *name) { jbox_setname(box, name); }

t_zel_err jpatcher_linkbox(t_object *patcher, t_object *box) {
  Patcher *p = asPatcher(patcher);
  return p && linkbox(p, box) ? KERR_NONE : KERR_GENERIC;
}

void jpatcher_unlinkbox(t_object *patcher, t_object *box) {
  if (Patcher *p = asPatcher(patcher)) unlinkbox(p, box);
}


t_symbol *jpatcher_get_default_fontname(t_object *patcher) {
  Patcher *p = asPatcher(patcher);
  return p && p->fontname ? p->fontname : empty();
}

float jpatcher_get_default_fontsize(t_object *patcher) {
  Patcher *p = asPatcher(patcher);
  return p ? (float)p->fontsize : 0.f;
}

long jpatcher_get_default_fontface(t_object *patcher) {
  Patcher *p = asPatcher(patcher);
  return p ? (long)p->fontface : 0;
}

void jpatcher_update_boxes_before_vis(t_object *patcher) {
  Patcher *p = asPatcher(patcher);
  if (!p) return;
  // A cord between two boxes that change size is refreshed (and its views
  // told) once, when all are done, not once per end.
  const bool own = !p->bulkupdate && p->lines && linklist_getsize(p->lines) > 0;
  if (own) jpatcher_beginbulkupdate(patcher);
  eachBox(p, showDeferredBox, nullptr);
  if (own) jpatcher_finishbulkupdate(patcher);
}

}  // extern "C"
