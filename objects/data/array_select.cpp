// Operators that compare, select and reorder arrays: array.compare,
// .change, .index (.at), .shuffle (.scramble), .subarray (.sub, .slice),
// .remove, .union (.unique, .sect) and .indexmap.

#include <algorithm>

#include "objects/data/array_ops_internal.h"
#include "objects/message/random_xoshiro.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// Parameters such as an index, a pair of extents or an index list are set by creation arguments or
// the right inlets and stay until replaced. A bang then reads the left input with them, under a
// LockedArrays, and writes the result to the output array. Handlers that reorder or filter first
// collect plain copies of the atoms in a Scratch buffer; those copies own nothing, so they are
// passed to fillHeld or appendHeld while the locks are still held. Sending comes last, unlocked
// and from the right outlet to the left. The helpers setup and addOnoff carry the registration
// steps shared by the classes.
t_class *g_compare, *g_change, *g_index, *g_shuffle, *g_subarray, *g_remove, *g_union, *g_indexmap;

// Floats are cut towards zero, so -1.5 gives -1. Anything that isn't a number gives 0, so use
// isNumber first where that must be told from a real 0.
t_atom_long numberOf(const t_atom &a) {
  return a.a_type == atomtype_float ? (t_atom_long)a.a_w.w_float : a.a_type == atomtype_long ? a.a_w.w_long : 0;
}
bool isNumber(const t_atom &a) { return a.a_type == atomtype_long || a.a_type == atomtype_float; }

// ---- array.compare, array.change

struct t_compare {
  t_object ob;
  void *outlet;
  // Passed to the comparison, which then ignores the order of the elements.
  char unordered;
  // Set when created as array.change. The right input then holds the previous array, and the
  // integer reports a difference instead of equality.
  char change;
};

void *compareNew(t_symbol *s, long argc, t_atom *argv) {
  bool change = s == ps_array_change;
  auto *x = static_cast<t_compare *>(object_alloc(change ? g_change : g_compare));
  if (!x) return nullptr;
  x->change = change;
  x->unordered = 0;
  // Made before the array outlet so that it becomes the rightmost one, index 1 in compareAssist
  // for array.change.
  x->outlet = intout(x);
  arrayobj_setupobject_direct(&x->ob, 2, change ? 1 : 0);
  attr_args_process(x, argc, argv);
  return x;
}

void *compareBang(t_compare *x) {
  LockedArrays l(&x->ob);
  t_atomarray *left = l.in(0), *right = l.in(1), *out = l.out(0);
  // array.compare has no array outlet, so a null out is an error for array.change alone.
  if (!left || !right || (x->change && !out)) return nullptr;
  bool equal = dictionary_atoms_compare((long)left->count, left->atoms, (long)right->count, right->atoms,
                                        x->unordered) == 0;
  if (x->change) {
    // The output keeps the last changed array; an equal input leaves it alone.
    if (!equal) fillHeld(out, (long)left->count, left->atoms);
    // The next input is compared with this one.
    atomarray_rdunlock(right);
    atomarray_wrlock(right);
    fillHeld(right, (long)left->count, left->atoms);
    atomarray_wrunlock(right);
    atomarray_rdlock(right);
  }
  l.release();
  // Equal arrays give 1 from array.compare and 0 from array.change. Sending [1 2] twice to a new
  // array.change gives 1 with the array, then 0 without it.
  zel::outlet::sendInt(x->outlet, equal ? (x->change ? 0 : 1) : (x->change ? 1 : 0));
  if (x->change && !equal) sendOutput(&x->ob, 0);
  return nullptr;
}

void compareAssist(t_compare *x, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "array in");
  else if (!x->change)
    assistf(s, "1 if equivalent, 0 if different");
  else
    assistf(s, "%s", index == 0 ? "array out if changed" : "1 if different, 0 if equivalent");
}

// ---- array.index, array.at

struct t_index {
  t_object ob;
  void *outlet;
  // Counted from 0; negative values count from the end.
  t_atom_long index;
  char remainder;
};

void *indexNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_index *>(object_alloc(g_index));
  if (!x) return nullptr;
  // The arguments before the first attribute. An index is read only if there is one; otherwise it
  // is 0.
  long leading = attr_args_offset(argc, argv);
  x->index = leading > 0 ? numberOf(argv[0]) : 0;
  // On by default; set before the attributes are processed so that an argument can turn it off.
  x->remainder = 1;
  intin(x, 1);
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  addScratchCache(&x->ob);
  x->outlet = outlet_new(x, nullptr);
  attr_args_process(x, argc, argv);
  return x;
}

void *indexBang(t_index *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (!in || !out) return nullptr;
  long n = (long)in->count;
  // With four elements, -1 becomes 3 and -4 becomes 0, while -5 becomes -1 and is not found.
  // Indexes out of range are not clamped here, unlike in array.subarray.
  t_atom_long k = x->index < 0 ? x->index + n : x->index;
  bool found = k >= 0 && k < n;
  t_atom element;
  t_object *kept = nullptr;
  // kept is a hold that keeps the element's object alive after the locks are gone; it is released
  // at the end, once the element has been sent.
  if (found) arrayobj_prep_atom_for_output(&in->atoms[k], &element, &kept, 0);
  if (x->remainder) {
    Scratch s(&x->ob, n);
    if (t_atom *b = s.get()) {
      long m = 0;
      for (long i = 0; i < n; ++i)
        if (!found || i != k) b[m++] = in->atoms[i];
      fillHeld(out, m, b);
    }
  }
  l.release();
  if (x->remainder) sendOutput(&x->ob, 0);
  if (found) sendElement(x->outlet, element);
  if (kept) object_release(kept);
  return nullptr;
}

void indexIn1(t_index *x, t_atom_long v) { x->index = v; }

void indexAssist(t_index *, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "%s", index == 0 ? "array in" : "position in array to extract");
  else
    assistf(s, "%s", index == 0 ? "indexed element of the array" : "array with indexed element removed");
}

// ---- array.shuffle, array.scramble

struct t_shuffle {
  t_object ob;
  // Inlet that last received an array. shuffleBang takes its source from there, so a bang after
  // setting the right inlet shuffles that array.
  long lastInlet;
  uint64_t state[4];
  void *listOutlet;
  char scramble;
};

void *shuffleNew(t_symbol *s, long, t_atom *) {
  auto *x = static_cast<t_shuffle *>(object_alloc(g_shuffle));
  if (!x) return nullptr;
  x->scramble = s == ps_array_scramble;
  x->lastInlet = 0;
  zel::message::random_xoshiro256_seed(0, x->state);
  x->listOutlet = listout(x);
  arrayobj_setupobject_direct(&x->ob, 2, 1);
  addScratchCache(&x->ob);
  return x;
}

t_atom_long shuffleAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_shuffle *>(ob);
  // Recorded before the default handler is called, so the choice is already right when shuffleBang
  // runs.
  x->lastInlet = currentInlet(&x->ob) == 1 ? 1 : 0;
  return arrayobj_atomproc_default(&x->ob, count, atoms, kind);
}

void *shuffleBang(t_shuffle *x) {
  LockedArrays l(&x->ob);
  t_atomarray *src = l.in(x->lastInlet == 1 ? 1 : 0), *out = l.out(0);
  long n = src ? (long)src->count : 0;
  // Two halves: b[0] to b[n-1] hold the original indexes, b[n] to b[2n-1] the elements.
  Scratch s(&x->ob, 2 * n);
  t_atom *b = s.get();
  // With an empty source or no buffer nothing is sent. This test also has to come before the
  // remainder by n below.
  if (!out || n == 0 || !b) return nullptr;
  for (long i = 0; i < n; ++i) {
    atom_setlong(&b[i], i);
    b[n + i] = src->atoms[i];
  }
  for (long i = 0; i < n; ++i) {
    // The same pair is swapped in both halves, so index i always tells where output element i came
    // from. If a b c has its first and last swapped, the halves read 2 1 0 and c b a.
    long r = (long)(zel::message::random_xoshiro256_nextint(x->state) % (uint64_t)n);
    std::swap(b[i], b[r]);
    std::swap(b[n + i], b[n + r]);
  }
  fillHeld(out, n, b + n);
  l.release();
  // Sent after the release; this half of the buffer holds plain integers, which don't depend on
  // the source array any longer.
  outlet_list(x->listOutlet, nullptr, messageCount(n), b);
  sendOutput(&x->ob, 0);
  return nullptr;
}

void shuffleAssist(t_shuffle *, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "%s", index == 0 ? "array in (trigger output)" : "set array");
  else
    assistf(s, "%s", index == 0 ? "scrambled array out" : "reordered indexes list");
}

void shuffleHelpname(t_shuffle *x, char *s) {
  std::snprintf(s, kAssistSize, "%s", x->scramble ? "array.scramble" : "array.shuffle");
}

// ---- array.subarray, array.sub, array.slice

struct t_subarray {
  t_object ob;
  t_atom_long start;
  t_atom_long end;
  // Tells a given end from a missing one, since 0 is a valid end.
  char hasEnd;
  // Slice leaves out the element at end and never reverses; subarray includes it and runs
  // backwards if end lies before start.
  char slice;
};

// Takes up to two leading numbers and stops at the first atom that isn't one. The fields are reset
// first, so 2 alone means from index 2 to the last, and an empty list selects the whole array.
void setExtents(t_subarray *x, long count, const t_atom *atoms) {
  x->start = 0;
  x->end = 0;
  x->hasEnd = 0;
  long numbers = 0;
  while (numbers < count && numbers < 2 && isNumber(atoms[numbers])) ++numbers;
  if (numbers >= 1) x->start = numberOf(atoms[0]);
  if (numbers >= 2) {
    x->end = numberOf(atoms[1]);
    x->hasEnd = 1;
  }
}

void *subarrayNew(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<t_subarray *>(object_alloc(g_subarray));
  if (!x) return nullptr;
  x->slice = s == ps_array_slice;
  setExtents(x, attr_args_offset(argc, argv), argv);
  arrayobj_setupobject_direct(&x->ob, 2, 1);
  addScratchCache(&x->ob);
  return x;
}

t_atom_long subarrayAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_subarray *>(ob);
  if (currentInlet(&x->ob) != 1) return arrayobj_atomproc_default(&x->ob, count, atoms, kind);
  // Other kinds in the right inlet are ignored and keep the extents in force.
  if (kind != ARRAYOBJ_KIND_INT && kind != ARRAYOBJ_KIND_FLOAT && kind != ARRAYOBJ_KIND_LIST) return 1;
  // Holds the object mutex so that the three fields change together and subarrayBang doesn't see
  // half of a new pair.
  arrayobj_lock_direct(&x->ob, nullptr, 0, 0);
  setExtents(x, atoms ? count : 0, atoms);
  arrayobj_unlock(&x->ob, nullptr);
  return 1;
}

void *subarrayBang(t_subarray *x) {
  // One inlet and one outlet are enough: what comes in on the right is kept as extents, not as an
  // array.
  LockedArrays l(&x->ob, 1, 1);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (!in || !out) return nullptr;
  long n = (long)in->count;
  atomarray_dispose_nolock(out);
  if (n > 0) {
    // Beyond the end means the last element, and negative counts back but stops at the first. With
    // n = 5, a start of 9 gives 4, -2 gives 3 and -9 gives 0.
    long first = (long)std::min<t_atom_long>(x->start, n - 1);
    if (first < 0) first = n + std::max<long>(first, -n);
    long last = n - 1;
    if (x->hasEnd && !x->slice) {
      // An inclusive end, brought into range like the start. With n = 5, extents 1 3 select
      // indexes 1 to 3, and an end of -1 means the last element.
      last = (long)std::min<t_atom_long>(x->end, n - 1);
      if (last < 0) last = n + std::max<long>(last, -n);
    } else if (x->hasEnd) {
      t_atom_long t = x->end;
      // An exclusive end turned into the last index to copy. With n = 5, an end of 3 gives 2, -1
      // gives 3, and 0 means up to the last element. An end of -5 gives -1, so nothing is
      // selected.
      last = t == 0 ? n - 1 : t >= 1 ? (long)std::min<t_atom_long>(t, n) - 1 : n + (long)std::max<t_atom_long>(t, -n) - 1;
    }
    if (first <= last) {
      appendHeld(out, last - first + 1, in->atoms + first);
    } else if (!x->slice) {
      Scratch s(&x->ob, first - last + 1);
      if (t_atom *b = s.get()) {
        for (long i = first, k = 0; i >= last; --i) b[k++] = in->atoms[i];
        appendHeld(out, first - last + 1, b);
      }
    }
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void subarrayAssist(t_subarray *x, void *, long io, long index, char *s) {
  if (io == 1 && index == 0)
    assistf(s, "array in");
  else if (io == 1)
    assistf(s, "%s extents (0-based)", x->slice ? "slice" : "subarray");
  else
    assistf(s, "%s out", x->slice ? "sliced array" : "subarray");
}

void subarrayHelpname(t_subarray *x, char *s) {
  std::snprintf(s, kAssistSize, "%s", x->slice ? "array.slice" : "array.subarray");
}

// ---- array.remove

struct t_remove {
  t_object ob;
  t_atom_long start;
  t_atom_long end;
};

void *removeNew(t_atom_long start, t_atom_long end) {
  auto *x = static_cast<t_remove *>(object_alloc(g_remove));
  if (!x) return nullptr;
  x->start = start;
  x->end = end;
  // Inlets are made from right to left, so the one for the end comes first.
  intin(x, 2);
  intin(x, 1);
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

void *removeBang(t_remove *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (!in || !out) return nullptr;
  long n = (long)in->count;
  // A negative start passes the array through unchanged.
  if (x->start < 0 || n == 0) {
    fillHeld(out, n, in->atoms);
  } else {
    // A start past the end is clamped, so it removes the last element.
    long a = (long)std::min<t_atom_long>(x->start, n - 1);
    // An end of 0, also the value when the argument is left out, removes the start element alone.
    // A negative end reaches back to index 0. With n = 5 and start 3, an end of 0 removes index 3
    // and an end of -1 removes 0 to 3.
    long b = x->end > 0 ? (long)std::min<t_atom_long>(x->end, n - 1) : x->end == 0 ? a : 0;
    // Start and end may come in either order. For 1 3 and for 3 1 alike, five elements keep index
    // 0 through fillHeld and index 4 through appendHeld.
    long lo = std::min(a, b), hi = std::max(a, b);
    fillHeld(out, lo, in->atoms);
    appendHeld(out, n - hi - 1, in->atoms + hi + 1);
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void removeIn1(t_remove *x, t_atom_long v) { x->start = v; }
void removeIn2(t_remove *x, t_atom_long v) { x->end = v; }

void removeAssist(t_remove *, void *, long io, long index, char *s) {
  static const char *const inlets[] = {"array in", "remove start index (0-based, -1 = bypass)",
                                       "remove end index (0-based)"};
  if (io == 1 && index >= 0 && index < 3)
    assistf(s, "%s", inlets[index]);
  else if (io == 2)
    assistf(s, "array out");
}

// ---- array.union, array.unique, array.sect

struct t_union {
  t_object ob;
  char mode;  // 0 union, 1 unique, 2 sect
  // Holds on the objects named in the current output. Kept behind a pointer and created with new,
  // because object_alloc runs no C++ constructors for the struct; unionFree deletes it.
  HeldNames *names;
};

void *unionNew(t_symbol *s, long, t_atom *) {
  auto *x = static_cast<t_union *>(object_alloc(g_union));
  if (!x) return nullptr;
  x->mode = s == ps_array_unique ? 1 : s == ps_array_sect ? 2 : 0;
  x->names = new HeldNames;
  arrayobj_setupobject_direct(&x->ob, 2, 1);
  addScratchCache(&x->ob);
  return x;
}

void unionFree(t_union *x) { delete x->names; }

void *unionBang(t_union *x) {
  // Declared before l, so it is destroyed after it. The names of the previous result thus live
  // until the new one has been stored and sent.
  HeldNames previous;
  LockedArrays l(&x->ob);
  t_atomarray *left = l.in(0), *right = l.in(1), *out = l.out(0);
  if (!left || !right || !out) return nullptr;
  long nl = (long)left->count, nr = (long)right->count, kept = 0;
  // Done after the null checks, so an early return leaves the current holds untouched.
  previous.swap(*x->names);
  // Large enough for the union of two arrays without a common element, the longest result
  // possible.
  Scratch s(&x->ob, nl + nr);
  t_atom *b = s.get();
  auto present = [&](const t_atom &e) {
    for (long k = 0; k < kept; ++k)
      if (arrayobj_compare_atoms(&b[k], &e) == 0) return true;
    return false;
  };
  auto inRight = [&](const t_atom &e) {
    for (long k = 0; k < nr; ++k)
      if (arrayobj_compare_atoms(&e, &right->atoms[k]) == 0) return true;
    return false;
  };
  // Resolves a stored atom and keeps it if it passes the test against the right input and isn't in
  // the result yet. Repeats within one array are therefore dropped in the three modes too.
  auto take = [&](const t_atom &stored, bool test, bool wantInRight) {
    t_atom e;
    t_object *held = nullptr;
    arrayobj_prep_atom_for_output(&stored, &e, &held, 0);
    // The output names the value; it stays named until the next result.
    x->names->add(held);
    if (test && inRight(e) != wantInRight) return;
    if (!present(e)) b[kept++] = e;
  };
  if (b) {
    // For left 1 2 2 3 and right 2 4, union gives 1 2 3 4, unique gives 1 3 and sect gives 2.
    // Order follows the first appearance, left input first.
    for (long i = 0; i < nl; ++i) take(left->atoms[i], x->mode != 0, x->mode == 2);
    if (x->mode == 0)
      for (long i = 0; i < nr; ++i) take(right->atoms[i], false, false);
    fillHeld(out, kept, b);
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void unionAssist(t_union *, void *, long io, long, char *s) { assistf(s, "%s", io == 1 ? "array in" : "array out"); }

void unionHelpname(t_union *x, char *s) {
  static const char *const names[] = {"array.union", "array.unique", "array.sect"};
  std::snprintf(s, kAssistSize, "%s", names[x->mode % 3]);
}

// ---- array.indexmap

struct t_indexmap {
  t_object ob;
  void *proxy;
  t_atom_long count;
  t_atom *indices;
};

// Under the object mutex; an empty list keeps the old indices.
void setIndices(t_indexmap *x, long count, const t_atom *atoms) {
  if (count <= 0 || !atoms) return;
  // The new block is allocated and filled before the old one is freed, so a failed allocation
  // keeps the old indices working.
  auto *fresh = static_cast<t_atom *>(sysmem_newptr(count * (long)sizeof(t_atom)));
  if (!fresh) return;
  // Stored as integers whatever came in, which lets indexmapBang read w_long without checking the
  // type.
  for (long i = 0; i < count; ++i) atom_setlong(&fresh[i], numberOf(atoms[i]));
  if (x->indices) sysmem_freeptr(x->indices);
  x->indices = fresh;
  x->count = count;
}

void *indexmapNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_indexmap *>(object_alloc(g_indexmap));
  if (!x) return nullptr;
  x->count = 0;
  x->indices = nullptr;
  x->proxy = proxy_new(x, 1, nullptr);
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  addScratchCache(&x->ob);
  setIndices(x, attr_args_offset(argc, argv), argv);
  return x;
}

void indexmapFree(t_indexmap *x) {
  if (x->indices) sysmem_freeptr(x->indices);
  x->indices = nullptr;
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->proxy = nullptr;
}

void indexmapInput(t_indexmap *x, long count, t_atom *atoms, long kind) {
  // The left inlet carries data for the array; the right one replaces the indices without sending
  // anything.
  if (currentInlet(&x->ob) != 1) {
    arrayobj_setatoms(&x->ob, nullptr, count, atoms, kind);
    return;
  }
  // indexmapBang reads the list under its locks, so the old block must not be freed without the
  // object mutex.
  arrayobj_lock_direct(&x->ob, nullptr, 0, 0);
  setIndices(x, count, atoms);
  arrayobj_unlock(&x->ob, nullptr);
}

void indexmapInt(t_indexmap *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  indexmapInput(x, 1, &a, ARRAYOBJ_KIND_INT);
}
void indexmapFloat(t_indexmap *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  indexmapInput(x, 1, &a, ARRAYOBJ_KIND_FLOAT);
}
void indexmapList(t_indexmap *x, t_symbol *, long argc, t_atom *argv) {
  indexmapInput(x, argc, argv, ARRAYOBJ_KIND_LIST);
}

void *indexmapBang(t_indexmap *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (!in || !out) return nullptr;
  // With an empty input there is no element to point at, so m is 0 and the output is empty, as it
  // is when no indices were given.
  long n = (long)in->count, m = n > 0 ? (long)x->count : 0;
  Scratch s(&x->ob, m);
  t_atom *b = s.get();
  atomarray_dispose_nolock(out);
  if (b) {
    for (long i = 0; i < m; ++i) {
      t_atom_long v = x->indices[i].a_w.w_long;
      // Indices are clamped to the array and may repeat. For a b c, the indices 2 0 9 -1 give c a
      // c a.
      b[i] = in->atoms[v <= 0 ? 0 : std::min<t_atom_long>(v, n - 1)];
    }
    appendHeld(out, m, b);
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void indexmapAssist(t_indexmap *, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "%s", index == 0 ? "array in" : "indices list");
  else
    assistf(s, "array out");
}

// Creates a class with the handlers its callers have in common; helpname and atomproc are added
// when given. Returns null if the class could not be made, so callers test the result before
// adding more.
t_class *setup(const char *name, method ctor, method dtor, long size, short arg, long in, long out, long flags,
               method bang, method assist, method helpname = nullptr, method atomproc = nullptr, short arg2 = 0) {
  t_class *c = operatorClass(name, ctor, dtor, size, arg, arg2);
  if (!c) return nullptr;
  arrayobj_setupclass(c, in, out, flags);
  class_addmethod(c, bang, "bang", 0);
  class_addmethod(c, assist, "assist", atomtype_cant, 0);
  if (helpname) class_addmethod(c, helpname, "helpname", atomtype_cant, 0);
  if (atomproc) class_addmethod(c, atomproc, "atomproc", atomtype_cant, 0);
  return c;
}

// Adds a switch stored in a char at the given offset; the field must really be a char, as the
// attribute type is fixed.
void addOnoff(t_class *c, const char *name, long offset, const char *label) {
  class_addattr(c, attr_offset_new(name, ps_char, 0, nullptr, nullptr, offset));
  attrText(c, name, "style", "onoff");
  attrLabel(c, name, label);
}

}  // namespace

namespace zel::data {

void array_select_init() {
  // array.compare and array.change share the constructor and handlers but are separate classes,
  // since they differ in their number of array outlets. compareNew picks the class by name.
  g_compare = setup("array.compare", asMethod(compareNew), nullptr, sizeof(t_compare), atomtype_gimme, 2, 0, 0,
                    asMethod(compareBang), asMethod(compareAssist));
  if (g_compare) addOnoff(g_compare, "unordered", offsetof(t_compare, unordered), "Ignore Order");
  registerOperator(g_compare);
  g_change = setup("array.change", asMethod(compareNew), nullptr, sizeof(t_compare), atomtype_gimme, 2, 1, 0,
                   asMethod(compareBang), asMethod(compareAssist));
  if (g_change) addOnoff(g_change, "unordered", offsetof(t_compare, unordered), "Ignore Order");
  registerOperator(g_change);
  g_index = setup("array.index", asMethod(indexNew), nullptr, sizeof(t_index), atomtype_gimme, 1, 1, 0,
                  asMethod(indexBang), asMethod(indexAssist));
  if (g_index) {
    class_addmethod(g_index, asMethod(indexIn1), "in1", atomtype_long, 0);
    addOnoff(g_index, "remainder", offsetof(t_index, remainder), "Output remainder array");
  }
  registerOperator(g_index, {"array.at"});
  g_shuffle =
      setup("array.shuffle", asMethod(shuffleNew), nullptr, sizeof(t_shuffle), atomtype_gimme, 2, 1, 0,
            asMethod(shuffleBang), asMethod(shuffleAssist), asMethod(shuffleHelpname), asMethod(shuffleAtomproc));
  registerOperator(g_shuffle, {"array.scramble"});
  g_subarray =
      setup("array.subarray", asMethod(subarrayNew), nullptr, sizeof(t_subarray), atomtype_gimme, 2, 1, 0,
            asMethod(subarrayBang), asMethod(subarrayAssist), asMethod(subarrayHelpname), asMethod(subarrayAtomproc));
  registerOperator(g_subarray, {"array.sub", "array.slice"});
  // Both arguments are optional integers and arrive as 0 when left out, so a plain array.remove
  // takes away the first element.
  g_remove = setup("array.remove", asMethod(removeNew), nullptr, sizeof(t_remove), atomtype_deflong, 1, 1, 0,
                   asMethod(removeBang), asMethod(removeAssist), nullptr, nullptr, atomtype_deflong);
  if (g_remove) {
    class_addmethod(g_remove, asMethod(removeIn1), "in1", atomtype_long, 0);
    class_addmethod(g_remove, asMethod(removeIn2), "in2", atomtype_long, 0);
  }
  registerOperator(g_remove);
  g_union = setup("array.union", asMethod(unionNew), asMethod(unionFree), sizeof(t_union), atomtype_gimme, 2, 1, 0,
                  asMethod(unionBang), asMethod(unionAssist), asMethod(unionHelpname));
  registerOperator(g_union, {"array.unique", "array.sect"});
  // The three flags switch off the standard number and list input, because the handlers added
  // below must first ask which inlet was used.
  g_indexmap =
      setup("array.indexmap", asMethod(indexmapNew), asMethod(indexmapFree), sizeof(t_indexmap), atomtype_gimme, 1, 1,
            ARRAYOBJ_NO_INT | ARRAYOBJ_NO_FLOAT | ARRAYOBJ_NO_LIST, asMethod(indexmapBang), asMethod(indexmapAssist));
  if (g_indexmap) {
    class_addmethod(g_indexmap, asMethod(indexmapInt), "int", atomtype_long, 0);
    class_addmethod(g_indexmap, asMethod(indexmapFloat), "float", atomtype_float, 0);
    class_addmethod(g_indexmap, asMethod(indexmapList), "list", atomtype_gimme, 0);
  }
  registerOperator(g_indexmap);
}

}  // namespace zel::data
