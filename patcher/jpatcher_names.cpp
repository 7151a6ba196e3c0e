// Name resolution: scripting names (with the name.N form that reaches the
// N-th subpatcher of a "poly~"), box ids, paths of names or ids joined by
// the pattr separator, monikers, unique names and the name notices. Every
// failed look-up is null and posts nothing. Texts built here are cut to
// fit their buffers, never overflow them.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_names_internal.h"
#include "patcher/jpatchline_internal.h"
#include "patcher/patcher_attr_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

// The separator is the first character of the pattr separator "::".
constexpr char kSeparator = ':';
// Counts the leading global segment too; whatever follows the last allowed segment is dropped.
constexpr size_t kMaxSegments = 255;
constexpr size_t kSegmentChars = 511;
constexpr size_t kNameBuffer = 512;

// Null stands for a missing dictionary and a missing key alike, so callers can chain look-ups
// without checking each step.
t_symbol *dsym(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  return d && dictionary_getsym(d, sym(key), &s) == 0 ? s : nullptr;
}

t_dictionary *asDict(t_object *o) { return isDictionary(o) ? reinterpret_cast<t_dictionary *>(o) : nullptr; }

// A box that holds no separate object counts as its own object, so the result is null only when
// there is no box.
t_object *boxObject(t_object *box) {
  Box *b = box ? asBox(box) : nullptr;
  return b ? (b->object ? b->object : box) : nullptr;
}

bool isPoly(t_object *o) { return o && object_classname(o) == ps_poly_tilde; }

// The text before the last ".N" (N above 0, never the first character);
// false when there is none.
bool splitDotted(const char *name, std::string &base, long &n) {
  const size_t len = std::strlen(name);
  if (len < 2) return false;
  for (size_t i = len - 1; i > 0; --i) {
    if (name[i] != '.') continue;
    char *end = nullptr;
    const long v = std::strtol(name + i + 1, &end, 10);
    // The tail must be digits right to the end: "synth.3" gives "synth" and 3, "voice.1.2" gives
    // "voice.1" and 2, while "a.0" and "a.b" are refused.
    if (end == name + i + 1 || *end != '\0' || v <= 0) continue;
    base.assign(name, i);
    n = v;
    return true;
  }
  return false;
}

// The n-th (from 1) subpatcher of a "poly~" held by the box, else null.
t_object *polySub(t_object *box, long n) {
  t_object *o = boxObject(box);
  // Names count subpatchers from 1 and subpatcherOf from 0, so "synth.1" reaches index 0.
  return isPoly(o) ? subpatcherOf(o, n - 1) : nullptr;
}

// A patcher with no parent of its own may be held by a "poly~"; then the associated object is
// asked for the patcher it sits in. Each method is checked for before it is called, and any other
// host ends the climb with null.
t_object *parentForPath(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return nullptr;
  if (t_object *up = parentOf(x)) return up;
  auto *assoc = zgetfn(patcher, ps_getassoc) ? static_cast<t_object *>(object_method(patcher, ps_getassoc))
                                                 : nullptr;
  if (!isPoly(assoc) || !zgetfn(assoc, ps_parentpatcher)) return nullptr;
  t_object *parent = nullptr;
  object_method(assoc, ps_parentpatcher, &parent);
  return asPatcher(parent) ? parent : nullptr;
}

// Looks the name up in the registered marker table. The table's class is checked first because the
// cast to t_hashtab is not checked itself.
t_object *markerPatcher(t_symbol *name) {
  auto *tab = static_cast<t_object *>(object_findregistered(ps_nobox, ps___pattr_marker_tab));
  t_object *p = nullptr;
  if (!tab || !name || object_classname(tab) != ps_hashtab) return nullptr;
  return hashtab_lookup(reinterpret_cast<t_hashtab *>(tab), name, &p) == 0 ? p : nullptr;
}

// The patcher a box leads into: a dotted subpatcher, a patcher it holds,
// else its first subpatcher.
t_object *into(t_object *box, t_object *dotted) {
  if (dotted) return dotted;
  t_object *o = boxObject(box);
  if (asPatcher(o)) return o;
  return o ? subpatcherOf(o, 0) : nullptr;
}

bool hasAttr(t_object *o, t_symbol *name) { return o && object_attr_get(o, name) != nullptr; }

t_object *boxById(t_object *patcher, t_symbol *id) { return jpatcher_getboxfromid(patcher, id); }

// A missing outlet or inlet number reads as 0, but both box ids must resolve or there is no cord.
t_object *monikerCord(Patcher *x, t_dictionary *m) {
  t_object *b1 = boxById(&x->ob, dsym(m, "box1")), *b2 = boxById(&x->ob, dsym(m, "box2"));
  t_atom_long o = 0, i = 0;
  dictionary_getlong(m, ps_outletnum, &o);
  dictionary_getlong(m, ps_inletnum, &i);
  return b1 && b2 ? jpatcher_getpatchline(&x->ob, b1, (long)o, b2, (long)i) : nullptr;
}

bool sameKey(t_dictionary *a, t_dictionary *b, const char *key) {
  t_symbol *x = dsym(a, key), *y = dsym(b, key);
  // A key missing from both sides is not a match: two nulls are equal, so `x` is tested as well.
  return x && x == y;
}

bool sameLong(t_dictionary *a, t_dictionary *b, const char *key) {
  t_atom_long x = 0, y = 0;
  return dictionary_getlong(a, sym(key), &x) == 0 && dictionary_getlong(b, sym(key), &y) == 0 && x == y;
}

t_object *notifier() { return ps_hashvarname_notifier->s_thing; }

}  // namespace

t_symbol *uniqueName(t_symbol *name, bool (*taken)(t_symbol *, void *), void *arg) {
  if (!name || !taken(name, arg)) return name;
  // Room for "[N]" of any int: the base is cut first, so every candidate
  // differs from the last and the search ends.
  const std::string base = attrs::cutUtf8(name->s_name, kNameBuffer - 1 - 13);
  char text[kNameBuffer];
  for (long i = 1; i > 0; ++i) {
    std::snprintf(text, sizeof text, "%s[%ld]", base.c_str(), i);
    // With "osc" and "osc[1]" taken, the result is "osc[2]". A suffix already in the name is kept,
    // so a taken "osc[1]" is tried next as "osc[1][1]".
    if (!taken(gensym(text), arg)) return gensym(text);
  }
  return name;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_object *jpatcher_getnamedbox_ex(t_object *patcher, t_symbol *name, t_object **subpatcher) {
  if (subpatcher) *subpatcher = nullptr;
  if (!asPatcher(patcher) || !name) return nullptr;
  // The whole name is tried first, so a box really named "synth.2" wins over subpatcher 2 of
  // "synth".
  if (t_object *box = jpatcher_getnamedbox(patcher, name)) return box;
  std::string base;
  long n = 0;
  if (!splitDotted(name->s_name, base, n)) return nullptr;
  t_object *box = jpatcher_getnamedbox(patcher, gensym(base.c_str()));
  // The box is returned even when it holds no "poly~" or has no such subpatcher; the caller tells
  // these cases apart by the null in `subpatcher`.
  if (box && subpatcher) *subpatcher = polySub(box, n);
  return box;
}

// Splits a path into a null-ended array that the caller frees with sysmem_freeptr. A run of
// separators counts as one, so "::synth::gain" gives ps_global, "synth" and "gain" and returns 3.
// A null or empty name gives an array holding only the ending null and returns 0; a failed
// allocation also returns 0 but leaves `segments` null.
long jpatcher_namepath_symarray_new(const char *name, t_symbol ***segments) {
  if (!segments) return 0;
  *segments = nullptr;
  std::vector<t_symbol *> out;
  const char *p = name ? name : "";
  if (*p == kSeparator) out.push_back(ps_global);
  while (*p && out.size() < kMaxSegments) {
    while (*p == kSeparator) ++p;
    // Only separators were left, so a trailing "::" adds no empty segment.
    if (!*p) break;
    const char *start = p;
    while (*p && *p != kSeparator) ++p;
    std::string segment(start, (size_t)(p - start));
    out.push_back(gensym(attrs::cutUtf8(segment, kSegmentChars).c_str()));
  }
  auto *array = static_cast<t_symbol **>(sysmem_newptr((long)(sizeof(t_symbol *) * (out.size() + 1))));
  if (!array) return 0;
  for (size_t i = 0; i < out.size(); ++i) array[i] = out[i];
  array[out.size()] = nullptr;
  *segments = array;
  return (long)out.size();
}

// Walks the path with P as the current patcher. The loop takes every segment but the last, and the
// last is looked up after it. A path may end in a box, in an attribute (the box is returned and
// attrname is set) or in a patcher alone (null is returned and patcherout is set). attrname is
// written only for an attribute, so callers must clear it first.
t_object *jpatcher_resolvebox_symarray_ex(t_object *patcher, t_symbol **seg, t_symbol **attrname,
                                          t_object **patcherout) {
  if (patcherout) *patcherout = nullptr;
  if (!asPatcher(patcher) || !seg || !seg[0]) return nullptr;
  t_object *P = patcher;
  long i = 0;
  for (; seg[i] && seg[i + 1]; ++i) {
    t_symbol *s = seg[i];
    // Before the last position ps_parent means "go up" even if a box has that name; at the last
    // position a box of that name is found first.
    if (s == ps_parent) {
      if (!(P = parentForPath(P))) return nullptr;
      continue;
    }
    // The global segment counts only at the start, where the segment after it names a registered
    // patcher and not a box.
    if (s == ps_global && i == 0) {
      t_object *marked = markerPatcher(seg[1]);
      // A path of only the global segment and a name has no box to find, so the patcher is handed
      // back through patcherout.
      if (!seg[2]) {
        if (patcherout) *patcherout = marked;
        return nullptr;
      }
      if (!(P = marked)) return nullptr;
      // Steps over the patcher's name, which is already used; the loop's own step then moves on to
      // the segment after it.
      ++i;
      if (!seg[i + 1]) break;
      continue;
    }
    // Keeps the patcher that contains the box, since P moves inside the box below and an attribute
    // ending must report the container.
    t_object *found = P, *dotted = nullptr;
    t_object *B = jpatcher_getnamedbox_ex(P, s, &dotted);
    if (!B) return nullptr;
    P = into(B, dotted);
    if (!seg[i + 2]) {
      // The next segment is the last: an attribute of the box or its object.
      Patcher *inner = asPatcher(P);
      // In a patcher of the box namespace, a box named like the last segment wins over an
      // attribute of that name.
      const bool attrEnding = !inner || inner->classnamespace != ps_box || !jpatcher_getnamedbox(P, seg[i + 1]);
      if (attrEnding) {
        // If the box leads into such a patcher, the attribute is looked for on the box itself;
        // otherwise on the object it holds.
        t_object *owner = !inner || inner->classnamespace != ps_box ? boxObject(B) : B;
        if (hasAttr(owner, seg[i + 1])) {
          if (attrname) *attrname = seg[i + 1];
          if (patcherout) *patcherout = found;
          return B;
        }
      }
    }
    // Comes after the attribute test on purpose: a box with nothing inside cannot be entered, yet
    // "box::attribute" must still work on it.
    if (!P) return nullptr;
  }
  t_object *dotted = nullptr;
  if (t_object *box = jpatcher_getnamedbox_ex(P, seg[i], &dotted)) {
    if (patcherout) *patcherout = dotted ? dotted : P;
    return box;
  }
  // A path ending in ps_parent names a patcher, not a box. For two ps_parent segments the loop
  // climbs once and this line once more, giving the grandparent.
  if (seg[i] == ps_parent && patcherout) *patcherout = parentForPath(P);
  return nullptr;
}

t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *name, t_symbol **attrname, t_object **patcherout) {
  if (patcherout) *patcherout = nullptr;
  if (!asPatcher(patcher) || !name) return nullptr;
  // The unsplit name is tried first, so a box whose own name contains the separator can still be
  // found.
  if (t_object *box = jpatcher_getnamedbox(patcher, name)) {
    if (patcherout) *patcherout = patcher;
    return box;
  }
  t_symbol **seg = nullptr;
  jpatcher_namepath_symarray_new(name->s_name, &seg);
  t_object *box = jpatcher_resolvebox_symarray_ex(patcher, seg, attrname, patcherout);
  sysmem_freeptr(seg);
  return box;
}

t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *name, t_symbol **attrname) {
  return jpatcher_resolvebox_ex(patcher, name, attrname, nullptr);
}

t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *name, t_symbol **attrname) {
  return boxObject(jpatcher_resolvebox(patcher, name, attrname));
}

t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *name) {
  t_object *dotted = nullptr;
  t_object *box = jpatcher_getnamedbox_ex(patcher, name, &dotted);
  // A numbered subpatcher is already the answer; going on with the box would give its first
  // subpatcher instead.
  if (dotted) return dotted;
  if (!box) {
    t_symbol **seg = nullptr;
    jpatcher_namepath_symarray_new(name ? name->s_name : "", &seg);
    t_symbol *attr = nullptr;
    t_object *out = nullptr;
    box = jpatcher_resolvebox_symarray_ex(patcher, seg, &attr, &out);
    sysmem_freeptr(seg);
    // Without a box, `out` may still hold a patcher, from a path that ends in ps_parent or in a
    // marker name.
    if (!box) return out;
  }
  t_object *o = boxObject(box);
  return asPatcher(o) ? o : subpatcherOf(o, 0);
}

// Stricter than jpatcher_getnamedbox_ex: a dotted id whose subpatcher does not exist gives null,
// not the box alone.
t_object *jpatcher_getboxfromid_ex(t_object *patcher, t_symbol *id, t_object **subpatcher) {
  if (subpatcher) *subpatcher = nullptr;
  if (!asPatcher(patcher) || !id) return nullptr;
  if (t_object *box = boxById(patcher, id)) return box;
  std::string base;
  long n = 0;
  if (!splitDotted(id->s_name, base, n)) return nullptr;
  t_object *box = boxById(patcher, gensym(base.c_str()));
  t_object *sub = box ? polySub(box, n) : nullptr;
  if (!sub) return nullptr;
  if (subpatcher) *subpatcher = sub;
  return box;
}

// Every id but the last must lead into a patcher, dotted ids included; the last is looked up as a
// plain id, so "id.2" does not reach a subpatcher there.
t_object *jpatcher_resolvebox_boxpath_symarray(t_object *patcher, t_symbol **seg) {
  if (!asPatcher(patcher) || !seg || !seg[0]) return nullptr;
  t_object *P = patcher;
  long i = 0;
  for (; seg[i + 1]; ++i) {
    t_object *dotted = nullptr;
    t_object *box = jpatcher_getboxfromid_ex(P, seg[i], &dotted);
    if (!box || !(P = into(box, dotted))) return nullptr;
  }
  return boxById(P, seg[i]);
}

t_object *jpatcher_resolvebox_boxpath(t_object *patcher, t_symbol *path) {
  if (!asPatcher(patcher) || !path) return nullptr;
  if (t_object *box = boxById(patcher, path)) return box;
  t_symbol **seg = nullptr;
  jpatcher_namepath_symarray_new(path->s_name, &seg);
  t_object *box = jpatcher_resolvebox_boxpath_symarray(patcher, seg);
  sysmem_freeptr(seg);
  return box;
}

t_object *jpatcher_resolveobj_boxpath(t_object *patcher, t_symbol *path) {
  return boxObject(jpatcher_resolvebox_boxpath(patcher, path));
}

t_object *jpatcher_objectformoniker(t_object *patcher, t_object *moniker) {
  if (!moniker) return nullptr;
  t_dictionary *m = asDict(moniker);
  // An object that is not a dictionary is taken to be the target itself and handed back unchanged.
  if (!m) return moniker;
  Patcher *x = asPatcher(patcher);
  t_symbol *type = dsym(m, "type");
  // Patcher ids are looked up without `patcher`, so this type is resolved before the test that
  // refuses an invalid one.
  if (type == ps_jpatcher) return jpatcher_frompatcherid(dsym(m, "id"));
  if (!x) return nullptr;
  if (type == ps_jpatchline) return monikerCord(x, m);
  if (type != ps_jbox) return nullptr;
  t_object *box = boxById(patcher, dsym(m, "id"));
  t_atom_long first = 0;
  // The flag, written by jpatcher_monikerforobject, tells the object inside a box from the box, as
  // both are recorded under the same box id.
  if (box && dictionary_getlong(m, ps_isfirstin, &first) == 0 && first) return boxObject(box);
  return box;
}

t_object *jpatcher_monikerforobject(t_object *patcher, t_object *object) {
  if (!patcher || !object) return nullptr;
  // Undo records a moniker for every box and cord it touches: its few keys
  // take one block each, and, read-only, it takes no locks.
  t_dictionary *d = zel::dictionary::newReadonlyWithRoom(asPatchline(object) ? 5 : 2);
  if (!d) return nullptr;
  bool made = false;
  if (Patchline *l = asPatchline(object)) {
    t_symbol *b1 = jbox_get_id(l->box1), *b2 = jbox_get_id(l->box2);
    // A cord is described by its two ends, so it gets no moniker unless both boxes have an id.
    if (b1 && b2) {
      dictionary_appendsym(d, ps_type, ps_jpatchline);
      dictionary_appendsym(d, ps_box1, b1);
      dictionary_appendlong(d, ps_outletnum, l->outletnum);
      dictionary_appendsym(d, ps_box2, b2);
      dictionary_appendlong(d, ps_inletnum, l->inletnum);
      made = true;
    }
  } else if (Patcher *p = asPatcher(object)) {
    dictionary_appendsym(d, ps_type, ps_jpatcher);
    dictionary_appendsym(d, ps_id, p->patcherid);
    made = p->patcherid != nullptr;
  } else if (t_symbol *id = asBox(object) ? jbox_get_id(object) : nullptr) {
    dictionary_appendsym(d, ps_type, ps_jbox);
    dictionary_appendsym(d, ps_id, id);
    made = true;
  } else {
    t_object *box = nullptr;
    // Not a cord, patcher or box: the object is traced to the box that holds it, and the moniker
    // carries that box's id.
    if (object_obex_lookup(object, ps_pound_B, &box) == 0 && box && asBox(box) && jbox_get_id(box)) {
      dictionary_appendsym(d, ps_type, ps_jbox);
      dictionary_appendsym(d, ps_id, jbox_get_id(box));
      dictionary_appendlong(d, ps_isfirstin, 1);
      made = true;
    }
  }
  // Only a complete moniker leaves here, and it then belongs to the caller; a partly filled one is
  // freed below.
  if (made) return reinterpret_cast<t_object *>(d);
  freeobject(reinterpret_cast<t_object *>(d));
  return nullptr;
}

long jpatcher_comparemonikers(t_object *, t_object *a, t_object *b) {
  if (!a || !b) return 0;
  if (a == b) return 1;
  t_dictionary *x = asDict(a), *y = asDict(b);
  if (!x || !y || !sameKey(x, y, "type")) return 0;
  t_symbol *type = dsym(x, "type");
  if (type == ps_jbox) return sameKey(x, y, "id") ? 1 : 0;
  if (type == ps_jpatchline)
    return sameKey(x, y, "box1") && sameKey(x, y, "box2") && sameLong(x, y, "outletnum") && sameLong(x, y, "inletnum")
               ? 1
               : 0;
  // Other types, patcher monikers among them, match only when both arguments are the same pointer.
  return 0;
}

long jpatcher_compareboxatoms(t_object *, t_atom *a, t_atom *b) {
  if (!a || !b) return 0;
  if (a->a_type == atomtype_obj && b->a_type == atomtype_obj) {
    t_dictionary *x = asDict(static_cast<t_object *>(atom_getobj(a)));
    t_dictionary *y = asDict(static_cast<t_object *>(atom_getobj(b)));
    // Two monikers are compared by "id" alone, and a missing id never matches. Other objects are
    // compared by pointer.
    if (x && y) return sameKey(x, y, "id") ? 1 : 0;
    return atom_getobj(a) == atom_getobj(b) ? 1 : 0;
  }
  if (a->a_type == atomtype_sym && b->a_type == atomtype_sym) return atom_getsym(a) == atom_getsym(b) ? 1 : 0;
  // Mixed types never match, so an id symbol and a moniker for the same box count as different.
  return 0;
}

t_object *jpatcher_frompatcherid(t_symbol *id) { return jpatcher_getfromid(id); }

t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *atom) {
  if (!atom) return nullptr;
  if (atom->a_type == atomtype_obj) {
    t_object *o = jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(atom)));
    // Monikers of cords and patchers resolve too, but are turned away here. Unlike boxOfAtom, this
    // does not check which patcher the box belongs to.
    return o && asBox(o) ? o : nullptr;
  }
  return atom->a_type == atomtype_sym ? boxById(patcher, atom_getsym(atom)) : nullptr;
}

// The search covers the names in this patcher only, not those in its subpatchers. If `patcher` is
// not a patcher the name comes back unchanged.
t_symbol *jpatcher_uniqueboxname(t_object *patcher, t_symbol *name) {
  if (!asPatcher(patcher)) return name;
  return uniqueName(
      name, [](t_symbol *s, void *p) { return jpatcher_getnamedbox(static_cast<t_object *>(p), s) != nullptr; },
      patcher);
}

// The patcher's clients heard "varname_set" with the box when the name was
// stored (pvar reads the box), so only the name notifier hears it here.
void jpatcher_varname_set(t_object *, t_symbol *name) {
  if (t_object *n = notifier()) object_notify(n, ps_varname_set, name);
}

void jpatcher_varname_unset(t_object *, t_symbol *name) {
  if (t_object *n = notifier()) object_notify(n, ps_varname_unset, name);
}

}  // extern "C"
