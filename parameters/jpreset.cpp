// The preset box: its slot records, the store routes (storage object,
// include outlet, capture outlet, the whole patcher), recall and clear.

#include <cstdarg>
#include <cstring>
#include <vector>

#include "parameters/jpreset_internal.h"
#include "zel/host/jbox.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/fileformat.h"
#include "zel/jgraphics.h"
#include "zel/jpatcher_names.h"
#include "zel/preset.h"
#include "zel/style.h"

namespace zel::presets {

// Keeps numbered snapshots of other objects' states and sends them back on recall. A slot is a
// flat atom list of items: length, object, class name, message and arguments, where the length
// counts itself. jpreset_store fills a slot either by having objects report through preset_store,
// preset_set or preset_int into a shared buffer, or by reading their attributes; jpreset_execute
// walks the items and sends the messages. While pattrstorage names a box that can be found, store,
// recall and clear go to its object instead. Objects in slots are watched, so that deleting one
// blanks its items.
void jpreset_initfiles(t_class *c);
void jpreset_initdrawing(t_class *c);
void jpreset_tosaveformat(t_jpreset *x, long n, t_atom *atoms);
void jpreset_fromsaveformat(t_jpreset *x, t_preobj *slot);
void jpreset_convert_cb(t_jpreset *x, t_preobj *slot);

namespace {

t_class *g_class = nullptr;
t_class *g_preobj = nullptr;
t_class *g_vpreset = nullptr;

// ---- slot records ----

void preobjAppend(t_preobj *x, t_object *o, t_symbol *selector, long count, t_atom *atoms) {
  if (!x->data || count < 0) return;
  t_atom head[4];
  // The length counts the four head atoms, so one argument makes an item of 5. eachItem steps by
  // this number to find the next item.
  atom_setlong(head, count + 4);
  atom_setobj(head + 1, o);
  atom_setsym(head + 2, o ? object_classname(o) : ps_bracket_invalid);
  atom_setsym(head + 3, selector ? selector : ps_);
  atomarray_appendatoms(x->data, 4, head);
  if (count > 0 && atoms) atomarray_appendatoms(x->data, count, atoms);
}

void *preobj_new() {
  auto *x = static_cast<t_preobj *>(object_alloc(g_preobj));
  if (!x) return nullptr;
  x->stored = 0;
  t_atom zero;
  atom_setlong(&zero, 0);
  // A fresh record holds a single 0. eachItem stops at a length below 1, so this reads as no
  // items, and items appended behind the 0 would not be reached. That is why jpreset_store clears
  // the array and vpreset_append replaces it first.
  x->data = atomarray_new(1, &zero);
  return x;
}

void preobj_free(t_preobj *x) {
  if (x->data) object_free(x->data);
  x->data = nullptr;
}

void vpreset_free(t_vpreset *x) {
  // The symbol still points at this record when no preset box has taken it over. Left that way,
  // the next jpreset_new would read freed memory.
  if (ps_pound_X->s_thing == &x->ob) ps_pound_X->s_thing = nullptr;
  if (x->slots) object_free(x->slots);
  x->slots = nullptr;
}

// Answers slot n, counted from 1, and adds empty slots up to it: a list of 2 asked for slot 5 gets
// 3 more and answers the one at index 4. A number outside 1 to kMaxSlots gives null and adds
// nothing.
t_preobj *growTo(t_linklist *slots, t_atom_long n) {
  if (!slots || n < 1 || n > kMaxSlots) return nullptr;
  while (linklist_getsize(slots) < n) {
    auto *s = static_cast<t_preobj *>(preobj_new());
    if (!s) return nullptr;
    linklist_append(slots, s);
  }
  return static_cast<t_preobj *>(linklist_getindex(slots, (long)n - 1));
}

void vpreset_append(t_vpreset *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  const t_atom_long n = atom_getlong(argv);
  t_preobj *slot = growTo(x->slots, n);
  if (!slot || !slot->data) return;
  slot->stored = 1;
  // The first argument is the slot number and the second is not used, so seven arguments give five
  // atoms of item data.
  const long rest = argc > 2 ? argc - 2 : 0;
  if (atomarray_getsize(slot->data) < 2)
    atomarray_setatoms(slot->data, rest, rest ? argv + 2 : nullptr);
  else if (rest)
    atomarray_appendatoms(slot->data, rest, argv + 2);
}

// Runs from jpreset_initclass and from vpreset_new, whichever comes first, and does its work once.
// preobj_new needs g_preobj to be set by then.
void makeSlotClasses() {
  if (g_preobj) return;
  g_preobj = class_new("preobj", zel::asMethod(preobj_new), zel::asMethod(preobj_free), sizeof(t_preobj), nullptr, 0);
  class_addmethod(g_preobj, zel::asMethod(preobjAppend), "append", atomtype_cant, 0);
  g_vpreset = class_new("vpreset", zel::asMethod(vpreset_new), zel::asMethod(vpreset_free), sizeof(t_vpreset),
                        nullptr, atomtype_deflong, 0);
  class_addmethod(g_vpreset, zel::asMethod(vpreset_append), "append", atomtype_gimme, 0);
}

// ---- deletion watchers ----

bool isObject(const t_atom &a) {
  return a.a_type == atomtype_obj && a.a_w.w_obj && a.a_w.w_obj->o_magic == OBJECT_MAGIC;
}

// Walks the items of a slot's atoms; stops at a length below 1 or one
// running past the end.
template <class F>
void eachItem(long n, t_atom *atoms, F &&f) {
  // f gets an item's start and length. With items of 5 and 6 atoms it is called for 0 and 5, and
  // the walk ends at 11. An atom that is not a long where a length belongs counts as 0 and ends
  // the walk.
  for (long b = 0; b < n;) {
    const t_atom_long len = atoms[b].a_type == atomtype_long ? atoms[b].a_w.w_long : 0;
    if (len < 1 || len > n - b) return;
    f(b, len);
    b += (long)len;
  }
}

// Items naming an object that is being freed lose their object, so that
// nothing reads freed memory later.
void forget(t_jpreset *x, t_object *gone) {
  if (!x->watchers || !x->watchers->erase(gone)) return;
  for (t_atom_long i = 1; i <= jpreset_slotcount(x); ++i) {
    t_preobj *s = jpreset_slot(x, i);
    long n = 0;
    t_atom *atoms = nullptr;
    if (!s || !s->data || atomarray_getatoms(s->data, &n, &atoms) != KERR_NONE) continue;
    eachItem(n, atoms, [&](long b, t_atom_long len) {
      // Only the object atom is blanked. The item keeps its length, so the items behind it are
      // still found, and jpreset_execute passes over it because isObject fails.
      if (len > 1 && atoms[b + 1].a_type == atomtype_obj && atoms[b + 1].a_w.w_obj == gone)
        atom_setobj(atoms + b + 1, nullptr);
    });
  }
}

// Registers for notices from the objects in the slot, once per object however many items name it,
// and skips the preset box itself. forget depends on this to learn that an object is being freed.
void watchSlot(t_jpreset *x, t_preobj *s) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!x->watchers || !s || !s->data || atomarray_getatoms(s->data, &n, &atoms) != KERR_NONE) return;
  eachItem(n, atoms, [&](long b, t_atom_long len) {
    if (len < 2 || !isObject(atoms[b + 1])) return;
    t_object *o = atoms[b + 1].a_w.w_obj;
    if (o == &x->box.ob || x->watchers->count(o)) return;
    t_symbol *space = object_namespace(o);
    if (!space || space == ps_) space = ps_nobox;
    if (object_attach_byptr_register(x, o, space) == KERR_NONE) x->watchers->insert(o);
  });
}

// The patcher holding the box: its obex "#P", else the box's own link.
t_object *ownerPatcher(t_jpreset *x) {
  t_object *p = nullptr;
  if (object_obex_lookup(x, ps_pound_P, &p) == KERR_NONE && p) return p;
  return jbox_get_patcher(&x->box.ob);
}

// ---- storage object ----

long attach(t_jpreset *x, t_symbol *name);

void detach(t_jpreset *x) {
  if (!x->pattrstorage || x->pattrstorage == ps_) return;
  t_object *patcher = ownerPatcher(x);
  // The box is found through the old name, so this has to come before the name is reset.
  if (t_object *box = patcher ? jpatcher_resolvebox(patcher, x->pattrstorage, nullptr) : nullptr)
    object_detach_byptr(x, box);
  x->pattrstorage = ps_;
  x->storage = nullptr;
  // A recall walks a slot's atoms with busy set, so the slots must not be emptied under it.
  if (x->busy) return;
  for (t_atom_long i = 1; i <= jpreset_slotcount(x); ++i) {
    t_preobj *s = jpreset_slot(x, i);
    if (s && s->data) object_method(s->data, ps_clear);
    if (s) s->stored = 0;
  }
  x->current = 0;
  jbox_redraw(&x->box.ob);
}

// Answers 0 once the named box is found, even if the box holds no object, so callers still test
// storage. On -1 the name and the storage pointer are left as they were.
long attach(t_jpreset *x, t_symbol *name) {
  t_object *patcher = ownerPatcher(x);
  t_object *box = patcher && name ? jpatcher_resolvebox(patcher, name, nullptr) : nullptr;
  if (!box) return -1;
  object_attach_byptr_register(x, box, ps_box);
  x->pattrstorage = name;
  x->storage = jbox_get_object(box);
  if (!x->storage) return 0;
  long count = 0;
  t_atom *atoms = nullptr;
  if (zgetfn(x->storage, ps_usedslotlist) &&
      (t_atom_long)object_method(x->storage, ps_usedslotlist, &count, &atoms) == 0 && atoms) {
    for (long i = 0; i < count; ++i) {
      const t_atom_long b = atom_getlong(atoms + i);
      // A slot number beyond the box's limit is skipped, as a store would be.
      if (b < 1 || b > kMaxSlots) continue;
      // Only the mark is set, which lets jpreset_int accept the number; the contents stay with the
      // storage object.
      if (t_preobj *s = growTo(x->slots, b)) s->stored = 1;
    }
  }
  if (atoms) sysmem_freeptr(atoms);
  return 0;
}

}  // namespace

// Whether the storage object is there (attaching when needed); detaches
// when the name is empty.
bool jpreset_storage(t_jpreset *x) {
  if (!x->pattrstorage || x->pattrstorage == ps_) {
    detach(x);
    return false;
  }
  return x->storage || attach(x, x->pattrstorage) == 0;
}

namespace {

// An argument that is not a symbol counts as an empty name, which only detaches. The old link goes
// first, because detach finds the old box by the name still in pattrstorage.
void psto(t_jpreset *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = argc > 0 && argv[0].a_type == atomtype_sym ? argv[0].a_w.w_sym : ps_;
  detach(x);
  if (name != ps_) {
    // Kept also when no box carries the name: stores and recalls fall back
    // to the own slots and attach as soon as such a box exists.
    x->pattrstorage = name;
    x->storage = nullptr;
    if (ownerPatcher(x)) attach(x, name);
  }
  object_notify(x, ps_attr_modified, object_attr_get(x, ps_pattrstorage));
  jbox_redraw(&x->box.ob);
}

t_zel_err setPattrstorage(t_jpreset *x, t_object *, long argc, t_atom *argv) {
  // The change is put off to the low-priority queue, so pattrstorage still has its old value when
  // this returns. psto looks the box up by name when it runs.
  defer_low(x, zel::asMethod(psto), nullptr, (short)argc, argv);
  return KERR_NONE;
}

// ---- the collection buffer ----

struct Request {
  t_binbuf *buffer;
  // What ps__preset pointed at before, so that a request made inside another gives the outer
  // buffer back at its end.
  t_object *previous;
};

Request beginRequest(t_preobj *slot) {
  Request r{binbuf_new(), ps__preset->s_thing};
  // From here until endRequest, preset_store, preset_set and preset_int write into this buffer.
  // With no buffer set they do nothing.
  ps__preset->s_thing = reinterpret_cast<t_object *>(r.buffer);
  ps__presetobj->s_thing = &slot->ob;
  return r;
}

// Each beginRequest needs this call after it. Otherwise the shared symbol would go on pointing at
// the buffer, and later reports would land there.
void endRequest(t_jpreset *x, Request &r, t_preobj *slot) {
  t_atom *items = nullptr;
  const long n = r.buffer ? jpreset_convertbinbuf(r.buffer, &items) : 0;
  if (n > 0 && slot->data) atomarray_appendatoms(slot->data, n, items);
  if (items) sysmem_freeptr(items);
  ps__presetobj->s_thing = nullptr;
  ps__preset->s_thing = r.previous;
  if (r.buffer) object_free(r.buffer);
  (void)x;
}

bool outletConnected(void *outlet) {
  return outlet && outlet_get(outlet) != nullptr;
}

// Makes one item per attribute, with the attribute's name as the message, so a recall sends the
// object that name with the stored values.
void captureObject(t_jpreset *x, t_object *o, t_preobj *s) {
  if (!o || o->o_magic != OBJECT_MAGIC || !s->data) return;
  t_linklist *names = nullptr;
  long flags = 0;
  if (!class_is_ui(object_class(o))) flags |= 1;
  if (x->paramonly) flags |= 2;
  object_getattrlist(o, flags, &names);
  if (!names) return;
  const t_atom_long total = linklist_getsize(names);
  for (t_atom_long i = 0; i < total; ++i) {
    auto *name = static_cast<t_symbol *>(linklist_getindex(names, (long)i));
    long count = 0;
    t_atom *values = nullptr;
    if (!name || object_attr_getvalueof(o, name, &count, &values) != KERR_NONE || count < 1 || !values) {
      if (values) sysmem_freeptr(values);
      continue;
    }
    // A symbol made unique at run time cannot be found again by its name later, so an attribute
    // whose value starts with one is not stored.
    if (values[0].a_type == atomtype_sym && symbol_is_unique(values[0].a_w.w_sym)) {
      sysmem_freeptr(values);
      continue;
    }
    t_atom fixed[128];
    // fixed holds 128 atoms: 124 values and the 4 head atoms fill it exactly, and 125 values or
    // more go to the heap.
    t_atom *item = count < 125 ? fixed : static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * (count + 4)));
    if (item) {
      atom_setlong(item, count + 4);
      atom_setobj(item + 1, o);
      atom_setsym(item + 2, object_classname(o));
      atom_setsym(item + 3, name);
      std::memcpy(item + 4, values, sizeof(t_atom) * count);
      atomarray_appendatoms(s->data, count + 4, item);
      if (item != fixed) sysmem_freeptr(item);
    }
    sysmem_freeptr(values);
  }
  linklist_chuck(names);
}

// ---- messages ----

void jpreset_bang(t_jpreset *x) {
  if (x->current) jpreset_execute(x, x->current);
}

void jpreset_int(t_jpreset *x, t_atom_long n) {
  t_preobj *s = jpreset_slot(x, n);
  // A slot that is not marked stored is still accepted while a store is pending on it as the
  // pressed one.
  const bool pendingStore = x->storepending && x->pressed == n;
  if (!((s && s->stored) || pendingStore)) return;
  jpreset_execute(x, n);
  // Sent after the recall, so whatever listens to this outlet finds the objects already set. A
  // bang recalls without sending the number.
  outlet_int(x->outlets[kRecallOutlet], n);
}

void jpreset_float(t_jpreset *x, double f) { jpreset_int(x, (t_atom_long)f); }
void jpreset_list(t_jpreset *x, t_symbol *, long, t_atom *) { jpreset_bang(x); }
void jpreset_storemsg(t_jpreset *x, t_atom_long n) { jpreset_store(x, n); }

void jpreset_clear(t_jpreset *x, t_atom_long n) {
  if (n < -1 || n > kMaxSlots || x->busy) return;
  // 0 has to become a real slot number here, because jpreset_doclear takes 0 and below as all
  // slots. With slot 3 current, 0 clears slot 3 only; with none current it means slot 1. A -1 goes
  // through unchanged and clears them all.
  if (n == 0) {
    if (!x->current) x->current = 1;
    n = x->current;
  }
  jpreset_doclear(x, n);
  if (n == -1 || n == x->current) x->current = 0;
  jbox_redraw(&x->box.ob);
}

void jpreset_clearall(t_jpreset *x) {
  if (x->busy) return;
  jpreset_doclear(x, -1);
  x->current = 0;
  jbox_redraw(&x->box.ob);
}

void jpreset_loadbang(t_jpreset *x) { jpreset_resolve(x); }

t_zel_err jpreset_notify(t_jpreset *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender == x) return jbox_notify(&x->box.ob, s, msg, sender, data);
  if (msg == ps_free) forget(x, static_cast<t_object *>(sender));
  if (x->pattrstorage && x->pattrstorage != ps_ && msg == ps_slot_modified && x->storage &&
      jbox_get_object(static_cast<t_object *>(sender)) == x->storage) {
    // detach resets pattrstorage, so the name is kept aside for attaching again. The round trip
    // rereads which slots the storage object has.
    t_symbol *name = x->pattrstorage;
    detach(x);
    attach(x, name);
  } else if (msg == ps_free && x->storage &&
             (sender == x->storage || jbox_get_object(static_cast<t_object *>(sender)) == x->storage)) {
    object_detach_byptr(x, sender);
    // The name stays in pattrstorage, so the next store, recall or clear tries to attach again.
    x->storage = nullptr;
  }
  return KERR_NONE;
}

// Keeps capture in step with the cords from the capture outlet: kind 1 adds the target, 0 takes it
// out without freeing it.
void jpreset_patchlineupdate(t_jpreset *x, t_object *, long kind, t_object *src, long outlet, t_object *dst, long) {
  if (src != &x->box.ob || outlet != kCaptureOutlet || !dst) return;
  if (kind == 1)
    linklist_append(x->capture, dst);
  else if (kind == 0)
    linklist_chuckobject(x->capture, dst);
}

void *jpreset_new(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d || !g_class) return nullptr;
  auto *x = static_cast<t_jpreset *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->watchers = new std::set<t_object *>();
  // If jbox_new fails, freeobject leads to jpreset_free, which tests these pointers, so they are
  // set beforehand.
  x->slots = nullptr;
  x->capture = nullptr;
  if (jbox_new(&x->box.ob, 0x1004f, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  for (int i = 4; i >= 0; --i)
    x->outlets[i] = outlet_new(&x->box.ob, i == kIncludeOutlet || i == kExcludeOutlet ? "preset"
                                            : i == kCaptureOutlet                   ? nullptr
                                                                                    : "int");
  x->legacypending = x->savedpending = 0;
  x->writeslot = 0;
  x->filetype = ps_;
  x->capture = linklist_new();
  linklist_flags(x->capture, ownflag_reference);
  // A legacy record made while an old document was read hands its slots over.
  t_object *record = ps_pound_X->s_thing;
  if (record && record->o_magic == OBJECT_MAGIC && object_classname(record) == ps_vpreset) {
    auto *v = reinterpret_cast<t_vpreset *>(record);
    x->slots = v->slots;
    // Has to be cleared before the record is freed, or vpreset_free would take the slots with it.
    v->slots = nullptr;
    object_free(record);
    // The items are converted later by jpreset_resolve, at loadbang or at the first recall.
    x->legacypending = 1;
    if (ps_pound_X->s_thing == record) ps_pound_X->s_thing = nullptr;
  } else {
    x->slots = linklist_new();
  }
  x->pattrstorage = ps_;
  x->storage = nullptr;
  x->spacing = 4;
  x->margin = 4;
  x->bubblesize = 8;
  x->embed = 1;
  x->paramonly = 0;
  x->busy = x->storepending = 0;
  x->current = x->pressed = x->modifiers = x->hover = 0;
  jbox_processlegacydefaults(&x->box.ob, d, 0);
  attr_dictionary_process(x, d);
  // Cleared again, so that nothing set off by the dictionary leaves the box hovered, busy or with
  // a current slot.
  x->hover = 0;
  x->busy = x->storepending = 0;
  x->current = x->pressed = 0;
  jbox_ready(&x->box.ob);
  return x;
}

void jpreset_free(t_jpreset *x) {
  if (x->pattrstorage && x->pattrstorage != ps_) {
    t_object *patcher = ownerPatcher(x);
    if (t_object *box = patcher ? jpatcher_resolvebox(patcher, x->pattrstorage, nullptr) : nullptr)
      object_detach_byptr(x, box);
  }
  if (x->slots) object_free(x->slots);
  x->slots = nullptr;
  jbox_free(&x->box.ob);
  if (x->capture) linklist_chuck(x->capture);
  x->capture = nullptr;
  if (x->watchers) {
    for (t_object *o : *x->watchers) object_detach_byptr(x, o);
    delete x->watchers;
    x->watchers = nullptr;
  }
}

void obsolete(t_class *c, const char *name) {
  class_addattr(c, attribute_new(name, ps_atom, 0, zel::asMethod(object_attr_obsolete_getter),
                                 zel::asMethod(object_attr_obsolete_setter)));
  class_attr_addattr_parse(c, name, "obsolete", ps_long, 0, "1");
  class_attr_addattr_parse(c, name, "invisible", ps_long, 0, "1");
}

}  // namespace

t_preobj *jpreset_slot(t_jpreset *x, t_atom_long n) {
  if (!x || !x->slots || n < 1 || n > linklist_getsize(x->slots)) return nullptr;
  return static_cast<t_preobj *>(linklist_getindex(x->slots, (long)n - 1));
}

t_atom_long jpreset_slotcount(t_jpreset *x) { return x && x->slots ? linklist_getsize(x->slots) : 0; }

t_preobj *jpreset_growslots(t_jpreset *x, t_atom_long n) { return growTo(x->slots, n); }

void jpreset_watch(t_jpreset *x, t_preobj *slot) { watchSlot(x, slot); }


void jpreset_resolve(t_jpreset *x) {
  if (x->legacypending) {
    // The flag goes first, so the slots are converted once and a later call does not convert them
    // again.
    x->legacypending = 0;
    for (t_atom_long i = 1; i <= jpreset_slotcount(x); ++i) {
      t_preobj *s = jpreset_slot(x, i);
      if (s && s->stored) {
        jpreset_convert_cb(x, s);
        watchSlot(x, s);
      }
    }
  } else if (x->savedpending) {
    x->savedpending = 0;
    for (t_atom_long i = 1; i <= jpreset_slotcount(x); ++i) {
      t_preobj *s = jpreset_slot(x, i);
      if (s && s->stored && s->data) {
        jpreset_fromsaveformat(x, s);
        watchSlot(x, s);
      }
    }
  }
}

// Tries the routes in order: the named storage object, then the include and capture outlets, then
// the whole patcher. If the name cannot be resolved, the box's own slot is filled. A number of 0
// means the current slot, or slot 1 when there is none; another number leaves current as it is.
void jpreset_store(t_jpreset *x, t_atom_long n) {
  if (n < 0 || n > kMaxSlots || x->busy) return;
  if (n == 0) {
    if (!x->current) x->current = 1;
    n = x->current;
  }
  t_preobj *s = growTo(x->slots, n);
  if (!s) return;
  // This also removes the starting 0, so the first item's length lands at position 0, where a walk
  // begins.
  if (s->data) object_method(s->data, ps_clear);
  if (x->pattrstorage && x->pattrstorage != ps_) {
    if (x->storage || attach(x, x->pattrstorage) == 0) {
      t_atom a;
      atom_setlong(&a, n);
      if (x->storage) object_method_typed(x->storage, ps_store, 1, &a, nullptr);
      s->stored = 1;
      jbox_redraw(&x->box.ob);
      return;
    }
  } else {
    detach(x);
  }
  const bool include = outletConnected(x->outlets[kIncludeOutlet]);
  const bool capture = outletConnected(x->outlets[kCaptureOutlet]);
  if (include || capture) {
    if (include) {
      Request r = beginRequest(s);
      outlet_anything(x->outlets[kIncludeOutlet], ps_preset, 0, nullptr);
      endRequest(x, r, s);
    }
    if (capture) {
      const t_atom_long total = linklist_getsize(x->capture);
      for (t_atom_long i = 0; i < total; ++i) {
        auto *o = static_cast<t_object *>(linklist_getindex(x->capture, (long)i));
        if (o && outlet_connected(x->outlets[kCaptureOutlet], o)) captureObject(x, o, s);
      }
    }
  } else {
    t_object *patcher = ownerPatcher(x);
    const bool exclude = outletConnected(x->outlets[kExcludeOutlet]);
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
      // Left out are boxes of class newobj, the preset box itself, patchers, objects without a
      // preset method and those connected to the exclude outlet.
      if (object_classname(b) == ps_newobj) continue;
      t_object *o = jbox_get_object(b);
      if (!o || o == &x->box.ob || jpatcher_is_patcher(o)) continue;
      method m = zgetfn(o, ps_preset);
      if (!m) continue;
      if (exclude && outlet_connected(x->outlets[kExcludeOutlet], o)) continue;
      Request r = beginRequest(s);
      zel::invoke<void>(m, o);
      endRequest(x, r, s);
    }
  }
  // Comes after the last append, since it looks only at the items already in the slot.
  watchSlot(x, s);
  s->stored = 1;
  jbox_redraw(&x->box.ob);
}

void jpreset_execute(t_jpreset *x, t_atom_long n) {
  jpreset_resolve(x);
  t_preobj *s = jpreset_slot(x, n);
  if (n <= 0 || x->busy || !s || !s->data) return;
  if (x->pattrstorage && x->pattrstorage != ps_) {
    if (x->storage || attach(x, x->pattrstorage) == 0) {
      if (x->storage) object_method(x->storage, ps_int, (void *)(t_ptr_int)n);
      x->current = n;
      jbox_redraw(&x->box.ob);
      return;
    }
  } else {
    detach(x);
  }
  long count = 0;
  t_atom *atoms = nullptr;
  if (atomarray_getatoms(s->data, &count, &atoms) == KERR_NONE && count >= 2) {
    // atoms points into the slot's array for the whole walk. A message sent from it can come back
    // to this box, and busy makes jpreset_store, jpreset_clear and a nested recall refuse, so they
    // leave the array alone.
    x->busy = 1;
    eachItem(count, atoms, [&](long b, t_atom_long len) {
      if (len < 4 || !isObject(atoms[b + 1]) || atoms[b + 2].a_type != atomtype_sym ||
          atoms[b + 3].a_type != atomtype_sym)
        return;
      t_object *o = atoms[b + 1].a_w.w_obj;
      t_symbol *cls = atoms[b + 2].a_w.w_sym;
      bool same = cls == object_classname(o);
      if (!same && object_attr_get(o, ps_realclass)) same = object_attr_getsym(o, ps_realclass) == cls;
      // An item of 5, object, class, int and 64 sends int with the single argument 64. The class
      // has to match first, by name or through realclass, so an object of another class gets
      // nothing.
      if (same) object_method_typed(o, atoms[b + 3].a_w.w_sym, (long)len - 4, atoms + b + 4, nullptr);
    });
    x->busy = 0;
  }
  x->current = n;
  jbox_redraw(&x->box.ob);
}

// Takes 0 and below as all slots. It neither tests busy nor changes current; jpreset_clear and
// jpreset_clearall see to both.
void jpreset_doclear(t_jpreset *x, t_atom_long n) {
  if (x->pattrstorage && x->pattrstorage != ps_) {
    if (x->storage || attach(x, x->pattrstorage) == 0) {
      t_atom a;
      atom_setlong(&a, n);
      // Sent without an argument when all slots are meant. The marks here stay as they are until
      // the storage object sends slot_modified and jpreset_notify rereads them.
      if (x->storage) object_method_typed(x->storage, ps_delete, n <= 0 ? 0 : 1, n <= 0 ? nullptr : &a, nullptr);
      jbox_redraw(&x->box.ob);
      return;
    }
  } else {
    detach(x);
  }
  if (n <= 0) {
    for (t_atom_long i = 1; i <= jpreset_slotcount(x); ++i) {
      t_preobj *s = jpreset_slot(x, i);
      if (s && s->data) {
        object_method(s->data, ps_clear);
        s->stored = 0;
      }
    }
  } else {
    t_preobj *s = jpreset_slot(x, n);
    if (!s || !s->data) return;
    object_method(s->data, ps_clear);
    s->stored = 0;
  }
  jbox_redraw(&x->box.ob);
}

void *vpreset_new(t_atom_long) {
  makeSlotClasses();
  auto *x = static_cast<t_vpreset *>(object_alloc(g_vpreset));
  if (!x) return nullptr;
  x->slots = linklist_new();
  // jpreset_new looks here for a record whose slots it can take over.
  ps_pound_X->s_thing = &x->ob;
  return x;
}

// Turns messages ended by semicolons into items led by their length. For a b ; c ; the block
// becomes 3 a b 2 c and the answer is 5. Atoms behind the last semicolon are not counted. The
// caller frees the block, also when the answer is 0.
long jpreset_convertbinbuf(t_binbuf *b, t_atom **out) {
  *out = nullptr;
  t_atom_long type = 0, value = 0;
  t_atom a;
  long atoms = 0, semis = 0;
  while (binbuf_getatom(b, &type, &value, &a) == 0) {
    ++atoms;
    if (a.a_type == atomtype_semi) ++semis;
  }
  if (!atoms) return 0;
  auto *block = static_cast<t_atom *>(sysmem_newptrclear((long)sizeof(t_atom) * (atoms + semis + 1)));
  if (!block) return 0;
  // These two carry the read position, so setting them to 0 starts the second pass at the front.
  type = value = 0;
  long c = 1, h = 0;
  while (binbuf_getatom(b, &type, &value, &a) == 0) {
    if (a.a_type == atomtype_semi) {
      atom_setlong(block + h, c - h);
      h = c++;
    } else {
      block[c++] = a;
    }
  }
  *out = block;
  // The atoms up to the last semicolon's length position.
  return h;
}

t_class *jpreset_class() { return g_class; }

void jpreset_initclass() {
  if (g_class) return;
  makeSlotClasses();
  t_class *c = class_new("preset", zel::asMethod(jpreset_new), zel::asMethod(jpreset_free), sizeof(t_jpreset),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, boxflag_fontattr);
  for (const char *f : {"fontname", "fontsize", "fontface"}) class_attr_setstyle(c, f);
  class_addmethod(c, zel::asMethod(jpreset_bang), "bang", 0);
  class_addmethod(c, zel::asMethod(jpreset_int), "int", atomtype_long, 0);
  class_addmethod(c, zel::asMethod(jpreset_float), "float", atomtype_float, 0);
  class_addmethod(c, zel::asMethod(jpreset_list), "list", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(jpreset_storemsg), "store", atomtype_long, 0);
  class_addmethod(c, zel::asMethod(jpreset_clear), "clear", atomtype_long, 0);
  class_addmethod(c, zel::asMethod(jpreset_clearall), "clearall", 0);
  class_addmethod(c, zel::asMethod(jpreset_loadbang), "loadbang", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_patchlineupdate), "patchlineupdate", atomtype_cant, 0);

  class_addattr(c, attr_offset_new("pattrstorage", ps_symbol, 0, nullptr, zel::asMethod(setPattrstorage),
                                   offsetof(t_jpreset, pattrstorage)));
  class_attr_addattr_parse(c, "pattrstorage", "label", ps_symbol, 0, "Pattrstorage");
  class_addattr(c, attr_offset_new("paramonly", ps_char, 0, nullptr, nullptr, offsetof(t_jpreset, paramonly)));
  class_attr_addattr_parse(c, "paramonly", "style", ps_symbol, 0, "onoff");
  class_attr_addattr_parse(c, "paramonly", "label", ps_symbol, 0, "\"Capture Only Object Parameters\"");
  class_attr_addattr_parse(c, "paramonly", "default", ps_atom, 0, "0");
  class_attr_addattr_parse(c, "paramonly", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "paramonly", "category", ps_symbol, 0, "Behavior");
  class_attr_addattr_parse(c, "paramonly", "basic", ps_long, 0, "1");
  for (const char *name : {"active2", "bordercolor", "circlecolor", "clicked1", "clicked2", "margin", "showtrack",
                           "spacing", "stored2"})
    obsolete(c, name);
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 100. 40.");
  jpreset_initfiles(c);
  jpreset_initdrawing(c);
  if (class_attr_get(c, ps_style)) class_attr_addattr_parse(c, "style", "introduced", ps_symbol, 0, "7.0.0");
  // Preset files are JSON dictionaries under their own suffix.
  if (fileformat_suffixtotype(ps_dot_zelpresets) == 0)
    fileformat_add(ps_dot_zelpresets, ps_JSON, 0, gensym("Zel presets"), nullptr);
  class_register(ps_box, c);
  // Set last, since jpreset_new answers null until the class is complete.
  g_class = c;
}

}  // namespace zel::presets

// ---- the exported calls ----

namespace {

t_binbuf *collecting() { return reinterpret_cast<t_binbuf *>(ps__preset->s_thing); }

void collectThree(t_object *obj, t_symbol *selector, t_atom_long value) {
  t_binbuf *b = collecting();
  if (!b) return;
  t_atom a[4];
  atom_setobj(a, obj);
  atom_setsym(a + 1, obj ? object_classname(obj) : ps_);
  atom_setsym(a + 2, selector);
  atom_setlong(a + 3, value);
  binbuf_insert(b, nullptr, 4, a);
}

}  // namespace

extern "C" {

// Builds one message from the letters of fmt. The object, its class name and the message have to
// come first, in that order, or jpreset_execute passes over the item; the format ossl gives an
// item of 5 with its length.
void preset_store(const char *fmt, ...) {
  t_binbuf *b = collecting();
  if (!b || !fmt) return;
  std::vector<t_atom> atoms;
  va_list ap;
  va_start(ap, fmt);
  for (const char *p = fmt; *p; ++p) {
    t_atom a;
    switch (*p) {
      case 'o': atom_setobj(&a, va_arg(ap, t_object *)); break;
      case 's': atom_setsym(&a, va_arg(ap, t_symbol *)); break;
      // Reads an int, so the caller has to pass an int here and not a wider type.
      case 'l': atom_setlong(&a, (t_atom_long)va_arg(ap, int)); break;
      case 'f': atom_setfloat(&a, (double)(float)va_arg(ap, double)); break;
      // An unknown letter adds no atom and takes no argument, so the arguments behind it still
      // line up.
      default: continue;
    }
    atoms.push_back(a);
  }
  va_end(ap);
  if (!atoms.empty()) binbuf_insert(b, nullptr, (long)atoms.size(), atoms.data());
}

void preset_set(t_object *obj, t_atom_long value) { collectThree(obj, ps_set, value); }
void preset_int(t_object *obj, t_atom_long value) { collectThree(obj, ps_int, value); }

}  // extern "C"
