// Parameter banks: the hub's list of bank records, its dictionary form,
// the rules that keep it dense and its slots valid, and the edits, applied
// directly in the runtime edition and handed to the patcher's editing
// controller (as undoable steps) otherwise.

#include "parameters/param_banks_internal.h"

#include <cstdio>
#include <cstring>

#include "parameters/param_hub_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"

namespace zel::parameters {
namespace {

// Each bank is an index, a name and eight slots of parameter names, a dash marking an empty slot;
// the hub keeps them in one list that param_banks_getbanks builds on first use. New and edited
// records pass param_banks_verify_info before they reach the list, and inserting or deleting
// renumbers the rest so that indexes run from 0 without gaps. The plain edits change the list
// themselves in the runtime and otherwise go through a controller; the _fromcontroller forms
// change the list in both cases and tell the banks window. The device and the window hear of
// changes later, through a deferred param_banks_do_bankschanged.
t_symbol *dash() { return ps_dash; }

t_param_hub *H(t_object *hub) { return param_hub_cast(hub); }

bool direct() { return (zel_target_flags_get() & ZEL_TARGET_RUNTIME) != 0; }

std::vector<t_param_bank *> banksOf(t_linklist *list) { return param_hub_items<t_param_bank>(list); }

// Matches the index field, not the position in the list, so it also works while the list is being
// filled or renumbered.
t_param_bank *findBank(t_linklist *list, t_atom_long index) {
  for (t_param_bank *b : banksOf(list))
    if (b && b->index == index) return b;
  return nullptr;
}

// Comes from sysmem because the list is flagged ownflag_memory and frees its records that way.
// Cleared memory means null slots and a placeholder flag of 0.
t_param_bank *newRecord() { return static_cast<t_param_bank *>(sysmem_newptrclear(sizeof(t_param_bank))); }

// Fills a gap in the numbering. The flag set here lets param_banks_newbank_impl replace the record
// later instead of pushing it up by one.
t_param_bank *placeholder(t_atom_long index) {
  t_param_bank *b = newRecord();
  if (!b) return nullptr;
  b->index = index;
  b->name = ps_;
  for (t_symbol *&s : b->slots) s = dash();
  b->placeholder = 1;
  return b;
}

// A number becomes a symbol of its text, so a parameter named with digits can still be found. Text
// that cannot be made gives the empty symbol, which verification turns into a dash.
t_symbol *atomName(const t_atom *a) {
  if (atom_gettype(a) == atomtype_sym) return atom_getsym(a);
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(1, a, &size, &text, 0) != KERR_NONE || !text) return ps_;
  t_symbol *s = gensym(text);
  sysmem_freeptr(text);
  return s;
}

// The record of a new bank: a negative index means the end of the list.
t_param_bank *param_banks_newbank_info(t_linklist *list, t_atom_long index, t_symbol *name, long count,
                                       t_atom *atoms) {
  t_param_bank *b = newRecord();
  if (!b) return nullptr;
  // With banks 0, 1 and 2 in the list, a negative index gives 3, the next free one; this relies on
  // the numbering being dense.
  b->index = index < 0 ? linklist_getsize(list) : index;
  b->name = name ? name : ps_;
  for (long i = 0; i < 8; ++i) b->slots[i] = i < count && atoms ? atomName(atoms + i) : dash();
  return b;
}

// A parameter of the hub by long name (deleted records are not).
t_param_object *namedParameter(t_param_hub *x, t_symbol *name) {
  // Without a patcher there is no registry, so each name then counts as not found. The class check
  // comes before the cast because the registry is only known to hold objects.
  t_hashtab *h = x->patcher ? param_hub_registry(x->patcher) : nullptr;
  t_object *r = nullptr;
  if (!h || hashtab_lookup(h, name, &r) != 0 || !r || object_class(r) != param_object_class()) return nullptr;
  auto *p = reinterpret_cast<t_param_object *>(r);
  return p->bogus == 2 || p->bogus == 3 ? nullptr : p;
}

// Only an index outside 0 to kMaxParameterBanks - 1 refuses the record. A slot that names a
// missing parameter, or one whose type lies above kEnum, is reported and emptied, and the rest of
// the bank is kept. The record is changed in place, so editors pass a copy.
bool param_banks_verify_info(t_param_hub *x, t_object *sender, t_param_bank *b) {
  if (b->index < 0 || b->index >= kMaxParameterBanks) {
    object_error(sender, "bad index for parameter bank");
    return false;
  }
  if (!b->name) b->name = ps_;
  for (t_symbol *&s : b->slots) {
    if (!s || s == ps_) s = dash();
    if (s == dash()) continue;
    t_param_object *r = namedParameter(x, s);
    if (r && r->type <= kEnum) continue;
    if (r)
      object_post(sender, "parameter '%s' cannot be automated (nor in a bank)", s->s_name);
    else
      object_post(sender, "parameter '%s' not found", s->s_name);
    s = dash();
  }
  // A record that passes counts as a real bank from here on, so editing a placeholder makes it
  // one, and a later new bank at its index shifts it instead of replacing it.
  b->placeholder = 0;
  return true;
}

// Gives ascending order, which the gap filling in param_banks_appendandsort depends on.
long sortByIndex(void *a, void *b) {
  return static_cast<t_param_bank *>(a)->index <= static_cast<t_param_bank *>(b)->index;
}

// Takes over the record and fills the gap its index may open. Adding index 4 to banks 0 and 1 puts
// placeholders 2 and 3 before it.
void param_banks_appendandsort(t_linklist *list, t_param_bank *b) {
  linklist_append(list, b);
  linklist_sort(list, sortByIndex);
  std::vector<t_param_bank *> all = banksOf(list);
  // Indexes are distinct here, so a last index one below the size proves there are no gaps: 0, 1,
  // 2 has size 3 and 2 + 1 = 3.
  if (all.empty() || all.back()->index + 1 == (t_atom_long)all.size()) return;
  t_atom_long expected = 0;
  // The loop walks the copied vector, so inserting into the list does not disturb it. For 0, 1, 4
  // the expected index is 2 on reaching 4, and two placeholders are inserted before it moves on to
  // 5.
  for (t_param_bank *each : all) {
    while (each->index > expected) {
      if (t_param_bank *p = placeholder(expected)) linklist_insertbeforeobjptr(list, p, each);
      ++expected;
    }
    expected = each->index + 1;
  }
}

// Adds a bank in one of three ways, depending on what already has its index: nothing, a
// placeholder or a real bank. The list owns the record afterwards; a refused one is freed here. It
// does not announce the change, which is left to the callers.
long param_banks_newbank_impl(t_param_hub *x, t_object *sender, t_linklist *list, t_atom_long index, t_symbol *name,
                              long count, t_atom *atoms) {
  if (!list || !name) return -1;
  t_param_bank *b = param_banks_newbank_info(list, index, name, count, atoms);
  if (!b) return -1;
  if (!param_banks_verify_info(x, sender, b)) {
    sysmem_freeptr(b);
    return -1;
  }
  t_param_bank *at = findBank(list, b->index);
  if (!at) {
    param_banks_appendandsort(list, b);
  } else if (at->placeholder) {
    // The placeholder gives up its place without any renumbering, and its memory is released here
    // once the list no longer points to it.
    linklist_substitute(list, at, b);
    sysmem_freeptr(at);
  } else {
    // A real bank is never overwritten: the new one goes before it and the others from that index
    // up move by one. Inserting at 1 among 0, 1, 2 turns the old 1 and 2 into 2 and 3; the new
    // record is left out of the count.
    linklist_insertbeforeobjptr(list, b, at);
    for (t_param_bank *each : banksOf(list))
      if (each != b && each->index >= b->index) ++each->index;
  }
  return 0;
}

long param_banks_deletebank_impl(t_object *sender, t_linklist *list, t_atom_long index) {
  if (!list || index < 0) return -1;
  t_param_bank *b = findBank(list, index);
  if (!b) {
    if (index == 0)
      object_post(sender, "cannot delete Best of Bank");
    else
      object_post(sender, "cannot delete missing bank %d", (int)index);
    return -1;
  }
  // The list owns its records, so this also frees the bank, and b must not be used below. The
  // banks above then close the gap: deleting 1 from 0, 1, 2, 3 turns 2 and 3 into 1 and 2.
  linklist_deleteobject(list, b);
  for (t_param_bank *each : banksOf(list))
    if (each->index > index) --each->index;
  return 0;
}

// Names the type that arrived in place of the expected one, for the error texts below. The
// expected type itself reads "unknown", since it never leads to an error.
const char *typeName(const t_atom *a, bool forInt) {
  switch (atom_gettype(a)) {
    case atomtype_long: return forInt ? "unknown" : "int";
    case atomtype_float: return "float";
    case atomtype_sym: return forInt ? "symbol" : "unknown";
    default: return "unknown";
  }
}

// Changes only what the arguments mention: a dash as name keeps the old name, and slots not
// addressed keep their parameters. The type of the first atom chooses between a plain list of
// names and index/name pairs.
void param_banks_editbank_parseparams(t_param_bank *b, t_atom_long index, t_symbol *name, long count,
                                      t_atom *atoms) {
  b->index = index;
  if (name != dash()) b->name = name;
  if (count <= 0 || !atoms) return;
  if (atom_gettype(atoms) == atomtype_sym) {
    // Names fill the slots from 0, and atoms of other types are skipped without using up a slot:
    // "a 5 b" sets slot 0 to a and slot 1 to b.
    for (long i = 0, slot = 0; i < count && slot < 8; ++i)
      if (atom_gettype(atoms + i) == atomtype_sym) b->slots[slot++] = atom_getsym(atoms + i);
    return;
  }
  // Pairs address single slots: "2 cutoff 5 gain" changes slots 2 and 5 only. A bad pair ends the
  // loop, and the pairs before it stay written in the record.
  for (long i = 0; i < count; i += 2) {
    if (i + 1 >= count) {
      error("edit bank: incorrect number of arguments, expected a multiple of 2 (index/name pairs)");
      return;
    }
    if (atom_gettype(atoms + i) != atomtype_long) {
      error("edit bank: bad argument, expected int, got %s", typeName(atoms + i, true));
      return;
    }
    if (atom_gettype(atoms + i + 1) != atomtype_sym) {
      error("edit bank: bad argument, expected symbol, got %s", typeName(atoms + i + 1, false));
      return;
    }
    t_atom_long slot = atom_getlong(atoms + i);
    if (slot < 0 || slot > 7) {
      error("edit bank: bad argument, index must be between 0 and %d", 7);
      return;
    }
    b->slots[slot] = atom_getsym(atoms + i + 1);
  }
}

// Stores the record over the bank of its index, or adds a copy of it.
void storeBank(t_linklist *list, const t_param_bank *b) {
  if (t_param_bank *at = findBank(list, b->index)) {
    *at = *b;
    return;
  }
  if (t_param_bank *copy = newRecord()) {
    *copy = *b;
    param_banks_appendandsort(list, copy);
  }
}

// Queued at low priority, so the edit in progress finishes before anyone is told. Each call queues
// its own notice.
void announce(t_param_hub *x) {
  defer_low(x, asMethod(+[](t_param_hub *h, t_symbol *, long, t_atom *) { param_banks_do_bankschanged(&h->ob); }),
            nullptr, 0, nullptr);
}

// Unlike announce, this reaches the window at once. The index is widened to pointer size because
// object_method passes its arguments that way.
void tellWindow(t_param_hub *x, const char *message, t_atom_long index, t_param_bank *b) {
  if (!x->bankswindow) return;
  object_method(x->bankswindow, gensym(message), (void *)(t_ptr_int)index, b);
}

// The controller that carries out an edit: the sender's patcher's, else
// (when allowed) the hub's patcher's.
t_object *controllerFor(t_param_hub *x, t_object *sender, bool hubPatcher) {
  t_object *patcher = nullptr;
  // A given sender decides alone: if it has no patcher, the result is null and the hub's patcher
  // is not tried.
  if (sender)
    object_obex_lookup(sender, ps_pound_P, &patcher);
  else if (hubPatcher)
    patcher = x->patcher;
  return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

long result(t_zel_err e) { return e == KERR_NONE ? 0 : -1; }

// Edits a copy of the bank with that index and stores it: -1 when there is
// none or the copy is refused.
long editImpl(t_param_hub *x, t_object *sender, t_linklist *list, t_atom_long index, t_symbol *name, long count,
              t_atom *atoms) {
  t_param_bank *at = findBank(list, index);
  if (!at) {
    object_post(sender, "cannot edit missing bank %d", (int)index);
    return -1;
  }
  // Working on a copy leaves the stored bank untouched if verification refuses the edit.
  t_param_bank copy = *at;
  // A null name is passed as a dash, which the parser reads as "keep the name".
  param_banks_editbank_parseparams(&copy, index, name ? name : dash(), count, atoms);
  if (!param_banks_verify_info(x, sender, &copy)) return -1;
  storeBank(list, &copy);
  return 0;
}

// These wrappers give the functions below the shape of object messages: the hub comes first as its
// struct, and numbers return cast to a pointer.
void *getBankCountM(t_param_hub *x) { return (void *)(t_ptr_int)param_banks_getbankcount(&x->ob); }
void *getBankNameM(t_param_hub *x, t_atom_long index) { return param_banks_getbankname(&x->ob, index); }
void *getBankParametersM(t_param_hub *x, t_atom_long index, long count, int32_t *out) {
  param_banks_getbankparameters(&x->ob, index, count, out);
  return nullptr;
}
void *getBankParamNamesM(t_param_hub *x, t_atom_long index, long count, t_atom *out) {
  param_banks_getbankparamnames(&x->ob, index, count, out);
  return nullptr;
}
void *newBankM(t_param_hub *x, t_object *sender, t_atom_long index, t_symbol *name, long count, t_atom *atoms) {
  return (void *)(t_ptr_int)param_banks_newbank(&x->ob, sender, index, name, count, atoms);
}
void *editBankM(t_param_hub *x, t_object *sender, t_atom_long index, t_symbol *name, long count, t_atom *atoms) {
  return (void *)(t_ptr_int)param_banks_editbank(&x->ob, sender, index, name, count, atoms);
}
void *deleteBankM(t_param_hub *x, t_object *sender, t_atom_long index) {
  return (void *)(t_ptr_int)param_banks_deletebank(&x->ob, sender, index);
}

}  // namespace

void param_banks_init() {}

// Builds the list at the first request, from the saved dictionary in the hub's state if there is
// one, else from the parameters' mapping indexes. x->banks is set before filling because both
// fillers work on that field; they do not call back into this function.
t_linklist *param_banks_getbanks(t_object *hub) {
  t_param_hub *x = H(hub);
  if (!x) return nullptr;
  if (!x->banks) {
    x->banks = linklist_new();
    if (!x->banks) return nullptr;
    linklist_flags(x->banks, ownflag_memory);
    t_object *saved = nullptr;
    if (x->state && dictionary_getdictionary(x->state, ps_parameterbanks, &saved) == 0 && saved)
      param_banks_fromdictionary(hub, reinterpret_cast<t_dictionary *>(saved));
    else
      param_banks_fromautomapping_index(hub);
  }
  return x->banks;
}

// Frees the records with the list. The pointer is cleared, so a later param_banks_getbanks would
// build the banks afresh.
void param_banks_free(t_object *hub) {
  t_param_hub *x = H(hub);
  if (!x || !x->banks) return;
  object_free(x->banks);
  x->banks = nullptr;
}

// Replaces all banks. A null or empty dictionary leaves an empty list and announces nothing.
void param_banks_fromdictionary(t_object *hub, t_dictionary *d) {
  t_param_hub *x = H(hub);
  if (!x) return;
  if (x->banks) {
    linklist_clear(x->banks);
    if (x->bankswindow) object_method(x->bankswindow, ps_clear);
  } else {
    // A dictionary replaces the banks: nothing is made up before it.
    x->banks = linklist_new();
    if (!x->banks) return;
    linklist_flags(x->banks, ownflag_memory);
  }
  long n = 0;
  t_symbol **keys = nullptr;
  if (!d || dictionary_getkeys_ordered(d, &n, &keys) != KERR_NONE || n <= 0) {
    if (keys) dictionary_freekeys(d, n, keys);
    return;
  }
  // Entries may come in any order: index 2 first creates placeholders 0 and 1, which entries 0 and
  // 1 then replace. Of two entries with the same index, the later takes it and pushes the earlier
  // one up. An entry without index, name or parameters is skipped.
  for (long i = 0; i < n; ++i) {
    t_object *sub = nullptr;
    if (dictionary_getdictionary(d, keys[i], &sub) != 0 || !sub) continue;
    auto *e = reinterpret_cast<t_dictionary *>(sub);
    t_atom_long index = 0;
    t_symbol *name = nullptr;
    long count = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getlong(e, ps_index, &index) != 0 || dictionary_getsym(e, ps_name, &name) != 0 ||
        dictionary_getatoms(e, ps_parameters, &count, &atoms) != 0)
      continue;
    // A stored negative index would mean "at the end": refused like any
    // index outside the banks.
    if (index < 0) {
      error("bad index for parameter bank");
      continue;
    }
    param_banks_newbank_impl(x, nullptr, x->banks, index, name, count, atoms);
  }
  dictionary_freekeys(d, n, keys);
  announce(x);
}

// Groups parameters by mapping index, which counts from 1, eight to a bank. Without a current
// parameter set the list stays empty.
void param_banks_fromautomapping_index(t_object *hub) {
  t_param_hub *x = H(hub);
  ParamSet *s = x ? param_hub_current(x) : nullptr;
  if (!s || !x->banks) return;
  std::vector<t_param_object *> all = param_hub_items(s->list);
  t_atom_long highest = 0;
  // Mapping indexes beyond the last possible bank are ignored, so no group gets an index that
  // verification would refuse.
  for (t_param_object *r : all)
    if (r && r->mapping_index > highest && r->mapping_index <= 8 * kMaxParameterBanks) highest = r->mapping_index;
  // Rounds up to whole banks: a highest index of 10 gives 17 / 8 = 2. With nothing mapped there is
  // still one empty bank.
  t_atom_long groups = highest > 0 ? (highest + 7) / 8 : 1;
  for (t_atom_long k = 0; k < groups; ++k) {
    t_atom slots[8];
    for (t_atom &a : slots) atom_setsym(&a, ps_);
    for (t_param_object *r : all) {
      if (!r) continue;
      t_atom_long m = r->mapping_index;
      // Mapping index 10 falls in group k = 1, which covers 9 to 16, and lands in slot 10 - 8 - 1
      // = 1. If two parameters share an index, the later in the list wins.
      if (m >= 8 * k + 1 && m <= 8 * k + 8) atom_setsym(&slots[m - 8 * k - 1], r->longname);
    }
    if (param_banks_newbank_impl(x, nullptr, x->banks, k, ps_, 8, slots) == 0) announce(x);
  }
}

// The caller owns the dictionary returned. Placeholders are written like other banks and without
// their flag, so they come back as real banks when read again.
t_dictionary *param_banks_todictionary(t_object *hub) {
  t_dictionary *d = dictionary_new();
  t_linklist *list = param_banks_getbanks(hub);
  if (!d) return nullptr;
  for (t_param_bank *b : banksOf(list)) {
    t_dictionary *e = dictionary_new();
    if (!e) continue;
    dictionary_appendlong(e, ps_index, b->index);
    dictionary_appendsym(e, ps_name, b->name ? b->name : ps_);
    t_atom slots[8];
    for (int i = 0; i < 8; ++i) atom_setsym(&slots[i], b->slots[i] ? b->slots[i] : dash());
    dictionary_appendatoms(e, ps_parameters, 8, slots);
    char key[32];
    // The key only keeps entries apart; param_banks_fromdictionary takes the index from the entry
    // itself.
    std::snprintf(key, sizeof key, "%ld", (long)b->index);
    dictionary_appenddictionary(d, gensym(key), reinterpret_cast<t_object *>(e));
  }
  return d;
}

t_zel_err param_banks_state_set(t_object *hub, t_object *, long count, t_atom *atoms) {
  t_object *o = count > 0 && atoms && atom_gettype(atoms) == atomtype_obj ? static_cast<t_object *>(atom_getobj(atoms)) : nullptr;
  if (!o || object_classname(o) != ps_dictionary || !H(hub)) return -1;
  param_banks_fromdictionary(hub, reinterpret_cast<t_dictionary *>(o));
  // Needed for an empty dictionary, after which param_banks_fromdictionary returns without
  // announcing.
  announce(H(hub));
  return KERR_NONE;
}

t_zel_err param_banks_state_get(t_object *hub, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  char allocated = 0;
  if (atom_alloc(count, atoms, &allocated) != KERR_NONE) return -4;
  // Each read builds a new dictionary, which passes to the caller inside the atom.
  atom_setobj(*atoms, param_banks_todictionary(hub));
  return KERR_NONE;
}

// A negative index appends, but a null name is refused. Outside the runtime the list is not
// touched here, and nothing is announced: the result only tells whether the controller accepted
// the step.
long param_banks_newbank(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name, long count,
                         t_atom *atoms) {
  t_param_hub *x = H(hub);
  if (!x || !name) return -1;
  if (!direct()) {
    t_object *c = controllerFor(x, sender, true);
    return c ? result(interface_jpatchercontroller_parameterbanks_newbank(c, hub, (long)index, name, count, atoms))
             : -1;
  }
  long r = param_banks_newbank_impl(x, sender, param_banks_getbanks(hub), index, name, count, atoms);
  if (r == 0) announce(x);
  return r;
}

long param_banks_editbank(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name, long count,
                          t_atom *atoms) {
  t_param_hub *x = H(hub);
  if (!x || index < 0) return -1;
  if (!direct()) {
    // Unlike a new or deleted bank, this edit does not fall back on the hub's patcher, so outside
    // the runtime a null sender gives -1.
    t_object *c = controllerFor(x, sender, false);
    return c ? result(interface_jpatchercontroller_parameterbanks_editbank(c, hub, (long)index, name, count, atoms))
             : -1;
  }
  long r = editImpl(x, sender, param_banks_getbanks(hub), index, name, count, atoms);
  if (r == 0) announce(x);
  return r;
}

// Takes a whole record instead of arguments; it still goes through the controller outside the
// runtime. There, all eight slots are sent as symbols, so empty ones travel as dashes. In the
// runtime a copy is stored, and a bank that does not exist yet is added, where
// param_banks_editbank would refuse. The caller keeps its record.
long param_banks_editbank_direct(t_object *hub, t_object *sender, const t_param_bank *bank) {
  t_param_hub *x = H(hub);
  if (!x || !bank) return -1;
  if (!direct()) {
    t_object *c = controllerFor(x, sender, true);
    if (!c) return -1;
    t_atom slots[8];
    for (int i = 0; i < 8; ++i) atom_setsym(&slots[i], bank->slots[i] ? bank->slots[i] : dash());
    return result(
        interface_jpatchercontroller_parameterbanks_editbank(c, hub, (long)bank->index, bank->name, 8, slots));
  }
  t_param_bank copy = *bank;
  if (!param_banks_verify_info(x, sender, &copy)) return -1;
  t_linklist *list = param_banks_getbanks(hub);
  if (!list) return -1;
  storeBank(list, &copy);
  announce(x);
  return 0;
}

long param_banks_deletebank(t_object *hub, t_object *sender, t_atom_long index) {
  t_param_hub *x = H(hub);
  if (!x || index < 0) return -1;
  if (!direct()) {
    t_object *c = controllerFor(x, sender, true);
    return c ? result(interface_jpatchercontroller_parameterbanks_deletebank(c, hub, (long)index)) : -1;
  }
  long r = param_banks_deletebank_impl(sender, param_banks_getbanks(hub), index);
  if (r == 0) announce(x);
  return r;
}

long param_banks_newbank_fromcontroller(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name,
                                        long count, t_atom *atoms) {
  t_param_hub *x = H(hub);
  t_linklist *list = param_banks_getbanks(hub);
  if (!x || !list) return -1;
  long r = param_banks_newbank_impl(x, sender, list, index, name, count, atoms);
  if (r != 0) return r;
  // An appended bank is the last one by now: with three banks before, the size is 4 and the new
  // index 3. The window is given this final index, not the negative one.
  t_atom_long at = index < 0 ? linklist_getsize(list) - 1 : index;
  tellWindow(x, "newbank", at, findBank(list, at));
  announce(x);
  return 0;
}

long param_banks_editbank_fromcontroller(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name,
                                         long count, t_atom *atoms) {
  t_param_hub *x = H(hub);
  t_linklist *list = param_banks_getbanks(hub);
  if (!x || !list || index < 0) return -1;
  long r = editImpl(x, sender, list, index, name, count, atoms);
  if (r != 0) return r;
  tellWindow(x, "editbank", index, findBank(list, index));
  announce(x);
  return 0;
}

long param_banks_deletebank_fromcontroller(t_object *hub, t_object *sender, t_atom_long index) {
  t_param_hub *x = H(hub);
  t_linklist *list = param_banks_getbanks(hub);
  if (!x || !list) return -1;
  long r = param_banks_deletebank_impl(sender, list, index);
  if (r != 0) return r;
  // The list is already one shorter: deleting 3 of four banks leaves size 3, so the index still
  // passes. No record is sent because it has been freed.
  if (index <= linklist_getsize(list)) tellWindow(x, "deletebank", index, nullptr);
  announce(x);
  return 0;
}

// Counts placeholders too, and builds the banks if nobody has asked for them yet.
t_atom_long param_banks_getbankcount(t_object *hub) {
  t_linklist *list = param_banks_getbanks(hub);
  return list ? linklist_getsize(list) : 0;
}

// A negative index reads bank 0; a missing bank has the empty name.
t_symbol *param_banks_getbankname(t_object *hub, t_atom_long index) {
  t_param_bank *b = findBank(param_banks_getbanks(hub), index < 0 ? 0 : index);
  return b && b->name ? b->name : ps_;
}

// Writes count entries, so out must have room for them all. Entries for empty slots, a missing
// bank or positions past the eighth are -1.
void param_banks_getbankparameters(t_object *hub, t_atom_long index, long count, int32_t *out) {
  if (!out || count <= 0) return;
  t_param_bank *b = findBank(param_banks_getbanks(hub), index < 0 ? 0 : index);
  for (long i = 0; i < count; ++i) {
    t_symbol *s = b && i < 8 ? b->slots[i] : nullptr;
    out[i] = s && s != dash() ? (int32_t)param_hub_get_param_index(hub, s) : -1;
  }
}

// Same rules as param_banks_getbankparameters, with a dash in place of -1.
void param_banks_getbankparamnames(t_object *hub, t_atom_long index, long count, t_atom *out) {
  if (!out || count <= 0) return;
  t_param_bank *b = findBank(param_banks_getbanks(hub), index < 0 ? 0 : index);
  for (long i = 0; i < count; ++i) atom_setsym(out + i, b && i < 8 && b->slots[i] ? b->slots[i] : dash());
}

// Runs from the queue filled by announce. The window receives the hub's own list, not a copy, so
// it must not free it.
void param_banks_do_bankschanged(t_object *hub) {
  t_param_hub *x = H(hub);
  if (!x) return;
  if (x->plugdevice) object_method(x->plugdevice, ps_bankschanged);
  if (x->bankswindow) object_method(x->bankswindow, ps_addsomerows, x->banks);
}

void param_banks_methods(t_class *c) {
  // atomtype_cant marks messages that take C arguments and are sent from code, not typed in a
  // patcher.
  class_addmethod(c, asMethod(getBankCountM), "getbankcount", atomtype_cant, 0);
  class_addmethod(c, asMethod(getBankNameM), "getbankname", atomtype_cant, 0);
  class_addmethod(c, asMethod(getBankParametersM), "getbankparameters", atomtype_cant, 0);
  class_addmethod(c, asMethod(getBankParamNamesM), "getbankparamnames", atomtype_cant, 0);
  class_addmethod(c, asMethod(newBankM), "newbank", atomtype_cant, 0);
  class_addmethod(c, asMethod(editBankM), "editbank", atomtype_cant, 0);
  class_addmethod(c, asMethod(deleteBankM), "deletebank", atomtype_cant, 0);
  // With both accessors given, reading and writing the attribute convert from and to the bank list
  // instead of touching the state field at that offset.
  class_addattr(c, attr_offset_new("parameterbanks_state", ps_object, 0, asMethod(param_banks_state_get),
                                   asMethod(param_banks_state_set), (long)offsetof(t_param_hub, state)));
  class_attr_addattr_parse(c, "parameterbanks_state", "invisible", ps_long, 0, "1");
}

}  // namespace zel::parameters
