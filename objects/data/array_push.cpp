// Small stateful operators: array.wrap makes whatever arrives one nested
// element; array.push (and .unshift, .pop, .shift) keeps an array between
// messages in its output array and adds to or takes from it; array.stream
// (and .tuplewise) keeps a sliding window of the latest elements.

#include <cstdlib>
#include <vector>

#include "objects/data/array_ops_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// Atoms that arrive reach an atomproc handler or a number method, which notes the inlet and passes
// them on to the shared array-object code; a bang handler then works on the stored input. The bang
// handlers take a LockedArrays, change the output array and release the locks before they send. In
// push and stream the output array is also the memory between messages, so the left input is
// emptied once used, or the next bang would add it again. One class serves a whole family of
// names, and its constructor tells them apart by the symbol it was created with.
t_class *g_wrap, *g_push, *g_stream;

// The input's read lock traded for its write lock while it is emptied;
// the object mutex stays held.
void emptyLockedInput(t_atomarray *in) {
  // The read lock is held again on return, so the caller's lock state is as it was. The contents
  // are gone, though: a count or atom pointer taken from this array before the call must not be
  // used after it.
  if (!in) return;
  atomarray_rdunlock(in);
  atomarray_wrlock(in);
  atomarray_dispose_nolock(in);
  atomarray_wrunlock(in);
  atomarray_rdlock(in);
}

// ---- array.wrap

struct t_wrap {
  t_object ob;
};

void *wrapNew() {
  auto *x = static_cast<t_wrap *>(object_alloc(g_wrap));
  if (x) arrayobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

// Packs the arriving atoms into a new array and passes that on as a single atom. The list 1 2 3
// comes in with count 3 and goes on with count 1, the one atom being the array [1 2 3]. With count
// 0 an empty nested array is still passed on, so nothing in becomes one empty element.
t_atom_long wrapAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_wrap *>(ob);
  t_atomarray *wrapped = atomarray_new(0, nullptr);
  if (!wrapped) return 0;
  // The array is filled with clones, so it has to free them itself when it goes; this flag makes
  // it do so.
  atomarray_flags(wrapped, ATOMARRAY_FLAG_FREECHILDREN);
  if (count > 0 && atoms) atomarray_setatoms_clone(wrapped, count, atoms);
  t_atom one;
  atom_setobj(&one, wrapped);
  t_atom_long r = arrayobj_atomproc_default(&x->ob, 1, &one, kind);
  // Gives up the reference made by atomarray_new above, now that the default handler has returned.
  freeobject(reinterpret_cast<t_object *>(wrapped));
  return r;
}

void *wrapBang(t_wrap *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (in && out) fillHeld(out, (long)in->count, in->atoms);
  // Released before sending, because whatever receives the output may send straight back into this
  // object.
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void wrapAssist(t_wrap *, void *, long io, long, char *s) { assistf(s, "%s", io == 1 ? "array in" : "wrapped array out"); }

// ---- array.push, array.pop, array.unshift, array.shift

enum PushMode : char { kPush = 0, kPop = 1, kUnshift = 2, kShift = 3 };

struct t_push {
  t_object ob;
  // One of the PushMode values, set once in pushNew; pushVerb and pushHelpname use it as a table
  // index, so their tables must keep the order of the enum.
  char mode;
  // When set, what is pushed goes in as one nested array instead of element by element.
  char wrapmode;
  // The right input has changed since the last bang and must replace the kept array before
  // anything is added or taken.
  char pending;
  // The latest arrival came in the right inlet. It is set and cleared as the opposite of
  // leftReceived, except after a bang, when both are 0.
  char rightLast;
  // The left inlet has delivered something since the last bang. A bare bang finds it 0 and so adds
  // nothing.
  char leftReceived;
  void *elementOutlet;
  void *emptyOutlet;
};

// True for the two modes that remove an element. These have two extra outlets, and take no array
// in the left inlet.
bool takesOut(const t_push *x) { return x->mode == kPop || x->mode == kShift; }

void *pushNew(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<t_push *>(object_alloc(g_push));
  if (!x) return nullptr;
  // A name that matches none of the three tests, array.push among them, gives kPush.
  x->mode = s == ps_array_pop ? kPop : s == ps_array_unshift ? kUnshift : s == ps_array_shift ? kShift : kPush;
  x->wrapmode = 0;
  x->pending = x->rightLast = x->leftReceived = 0;
  arrayobj_setupobject_direct(&x->ob, 2, 1);
  addScratchCache(&x->ob);
  // Outlets are made from right to left, so this order gives the indexes pushAssist expects: 0 for
  // the empty bang, 1 for the element, 2 for the array.
  x->elementOutlet = takesOut(x) ? outlet_new(x, nullptr) : nullptr;
  x->emptyOutlet = takesOut(x) ? bangout(x) : nullptr;
  attr_args_process(x, argc, argv);
  // Nothing is wrapped when elements are taken out, so the attribute is hidden for pop and shift.
  if (takesOut(x)) object_attr_setinvisible(x, ps_wrapmode, 1);
  return x;
}

t_atom_long pushAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_push *>(ob);
  // The flags are set before the default handler is called, so that they already describe this
  // message when pushBang runs. An arrival on the right cancels one waiting on the left: the new
  // array replaces the kept one and nothing is added to it.
  if (currentInlet(&x->ob) == 1) {
    x->pending = 1;
    x->rightLast = 1;
    x->leftReceived = 0;
  } else {
    x->rightLast = 0;
    x->leftReceived = 1;
    if (x->mode == kPop) {
      object_warn(&x->ob, "only accepts bang or 'clear' in left inlet");
      return 0;
    }
    if (x->mode == kShift) return 0;
  }
  // With wrapmode on this step is skipped, since pushBang wraps the left input itself and the
  // array would end up nested twice.
  if (kind == ARRAYOBJ_KIND_ARRAY && !x->wrapmode) {
    // A named array is one nested element.
    t_atomarray *named = atomarray_new(count > 0 && atoms ? count : 0, atoms);
    if (!named) return 0;
    t_atom one;
    atom_setobj(&one, named);
    t_atom_long r = arrayobj_atomproc_default(&x->ob, 1, &one, kind);
    freeobject(reinterpret_cast<t_object *>(named));
    return r;
  }
  return arrayobj_atomproc_default(&x->ob, count, atoms, kind);
}

bool sameObjectIn(t_object *o, long count, const t_atom *atoms) {
  for (long i = 0; i < count; ++i)
    if (objectOf(&atoms[i]) == o) return true;
  return false;
}

// The kept array becomes the right input, with named values and objects
// copied (the kept array owns what it holds).
void applyRight(t_object *x, t_atomarray *kept, t_atomarray *right) {
  // Emptied first, so an empty right input, or a failed scratch allocation below, leaves the kept
  // array empty.
  atomarray_dispose_nolock(kept);
  long n = right ? (long)right->count : 0;
  if (n == 0) return;
  Scratch s(x, n);
  t_atom *b = s.get();
  if (!b) return;
  // The conversion may yield fewer or other atoms than it was given, so the loop and the append go
  // by m, not n.
  long m = dictobj_convertatoms_impl(n, right->atoms, b, 1);
  for (long i = 0; i < m; ++i) {
    t_object *o = objectOf(&b[i]);
    // An object that is not among the right input's own atoms was made by the conversion and can
    // be handed over as it is. One that is still shared has to be cloned, or at least retained if
    // cloning fails, because both arrays will give up their hold on it.
    if (!o || !sameObjectIn(o, n, right->atoms)) continue;
    t_object *copy = static_cast<t_object *>(object_clone(o));
    if (copy)
      atom_setobj(&b[i], copy);
    else
      object_retain(o);
  }
  atomarray_appendatoms_nolock(kept, m, b);
}

// Applies a waiting right input, then takes or adds elements, then sends. With [9] kept, 1 2 sent
// to the right and then 3 to the left, the kept array becomes [1 2] and then [1 2 3]. In the other
// order the result is just [1 2].
void *pushBang(t_push *x) {
  LockedArrays l(&x->ob);
  t_atomarray *left = l.in(0), *right = l.in(1), *kept = l.out(0);
  if (!left || !right || !kept) return nullptr;
  bool add = x->leftReceived != 0;
  if (x->pending) {
    if (x->rightLast) add = false;
    applyRight(&x->ob, kept, right);
    x->pending = 0;
  }
  // Read after applyRight, so it describes the array this bang really works on.
  bool taken = false, wasEmpty = kept->count == 0;
  t_atom element;
  if (takesOut(x) && !wasEmpty) {
    long at = x->mode == kPop ? (long)kept->count - 1 : 0;
    element = kept->atoms[at];
    // The last argument 0 removes the slot without freeing its object. The hold passes to element
    // and is given up after sending. Popping [5 6 7] uses index 2, sends 7 and keeps [5 6].
    atomarray_deleteindex_nolock(kept, at, 0);
    taken = true;
  }
  if (!takesOut(x) && add) {
    t_atom *added = nullptr;
    long n = 0;
    t_atom nested;
    if (x->wrapmode) {
      t_atomarray *a = atomarray_new(0, nullptr);
      if (a) {
        atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
        // An empty left input still gives n = 1 here, so an empty nested array is pushed; without
        // wrapmode an empty input adds nothing.
        if (left->count > 0) atomarray_setatoms_clone(a, (long)left->count, left->atoms);
        atom_setobj(&nested, a);
        added = &nested;
        n = 1;
      }
    } else if (left->count > 0) {
      cloneatoms((long)left->count, left->atoms, &n, &added);
    }
    if (n > 0 && added) {
      if (x->mode == kUnshift)
        atomarray_prependatoms_nolock(kept, n, added);
      else
        atomarray_appendatoms_nolock(kept, n, added);
    }
    // Frees just the block from cloneatoms; the objects in it now belong to the kept array. The
    // address of nested is on the stack and must not be freed.
    if (added && added != &nested) sysmem_freeptr(added);
  }
  emptyLockedInput(left);
  x->rightLast = 0;
  x->leftReceived = 0;
  l.release();
  sendOutput(&x->ob, 0);
  if (taken) {
    outlet_atoms_ext(x->elementOutlet, 1, &element, 1);
    if (t_object *o = objectOf(&element)) freeobject(o);
  } else if (takesOut(x) && wasEmpty) {
    zel::outlet::sendBang(x->emptyOutlet);
  }
  return nullptr;
}

void pushClear(t_push *x) {
  arrayobj_lock_direct(&x->ob, nullptr, 0, 0);
  // Just the object mutex is held here, not the arrays' own locks, hence atomarray_dispose instead
  // of the _nolock form used in the bang handlers.
  if (t_arrayobj_inlet *r = inletRecord(&x->ob, 1)) atomarray_dispose(r->array);
  if (t_arrayobj_outlet *r = outletRecord(&x->ob, 0)) atomarray_dispose(r->array);
  // Leaves the state as if an empty array had come in on the right: the next bang applies that,
  // and a later left input is added to an empty array.
  x->pending = 1;
  x->rightLast = 1;
  x->leftReceived = 0;
  arrayobj_unlock(&x->ob, nullptr);
}

const char *pushVerb(const t_push *x) {
  static const char *const verbs[] = {"pushed", "popped", "unshifted", "shifted"};
  return verbs[x->mode & 3];
}

void pushAssist(t_push *x, void *, long io, long index, char *s) {
  if (io == 1) {
    assistf(s, "%s", index == 0 && takesOut(x) ? "bang, 'clear' in" : "array in");
  } else if (!takesOut(x)) {
    assistf(s, "%s array out", pushVerb(x));
  } else if (index == 0) {
    assistf(s, "array is empty bang");
  } else {
    assistf(s, index == 1 ? "%s element" : "%s array out", pushVerb(x));
  }
}

void pushHelpname(t_push *x, char *s) {
  static const char *const names[] = {"array.push", "array.pop", "array.unshift", "array.shift"};
  std::snprintf(s, kAssistSize, "%s", names[x->mode & 3]);
}

// ---- array.stream, array.tuplewise

struct t_stream {
  t_object ob;
  // The size gives the window's length and the sign its direction. Positive appends and drops from
  // the front; negative prepends and drops from the back.
  t_atom_long length;
  void *proxy;
  void *fullOutlet;
  void *indexOutlet;
  // Number of the next full window, counted from 0 since the last clear; used by tuplewise.
  t_atom_long index;
  char tuplewise;
};

void *streamNew(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<t_stream *>(object_alloc(g_stream));
  if (!x) return nullptr;
  x->tuplewise = s == ps_array_tuplewise;
  // A float length is cut towards zero, so 3.7 gives 3. A missing or non-numeric argument gives 0,
  // a window that holds nothing and counts as full.
  x->length = argc > 0 && argv[0].a_type == atomtype_long ? argv[0].a_w.w_long
              : argc > 0 && argv[0].a_type == atomtype_float ? (t_atom_long)argv[0].a_w.w_float
                                                              : 0;
  x->index = 0;
  x->proxy = proxy_new(x, 1, nullptr);
  // Made before the array outlet so that it lies to its right, index 1 in streamAssist.
  x->fullOutlet = x->tuplewise ? nullptr : intout(x);
  x->indexOutlet = x->tuplewise ? intout(x) : nullptr;
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

void streamFree(t_stream *x) {
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->proxy = nullptr;
}

long windowSize(const t_stream *x) { return (long)std::llabs((long long)x->length); }

// What follows a change of the window, sent with no lock held.
void streamReport(t_stream *x, bool full) {
  if (!x->tuplewise)
    zel::outlet::sendInt(x->fullOutlet, full ? 1 : 0);
  else if (full)
    zel::outlet::sendInt(x->indexOutlet, x->index++);
  // The array goes last, so the flag or index has already arrived at the receiver when the array
  // does.
  if (full) sendOutput(&x->ob, 0);
}

void *streamBang(t_stream *x) {
  std::vector<t_atom> arrived;
  {
    LockedArrays l(&x->ob);
    t_atomarray *in = l.in(0), *window = l.out(0);
    if (!in || !window) return nullptr;
    // A bang with no new elements reports the window as it stands and changes nothing.
    if (in->count == 0) {
      bool full = (long)window->count >= windowSize(x);
      l.release();
      streamReport(x, full);
      return nullptr;
    }
    // The input is consumed; each element's hold passes to the window.
    for (t_atom_long i = 0; i < in->count; ++i) {
      // Retained before the input is emptied, as that would otherwise free the objects the copied
      // atoms point to.
      if (t_object *o = objectOf(&in->atoms[i])) object_retain(o);
      arrived.push_back(in->atoms[i]);
    }
    emptyLockedInput(in);
  }
  // The lock is taken anew for each element so that every step can be reported unlocked. With
  // length 3 and [1 2] in the window, 3 4 gives two outputs, [1 2 3] and then [2 3 4].
  for (t_atom &e : arrived) {
    LockedArrays l(&x->ob);
    t_atomarray *window = l.out(0);
    if (!window) {
      // No window will take over the hold made above, so it is given back here.
      if (t_object *o = objectOf(&e)) object_release(o);
      continue;
    }
    // Read again in each round, because a receiver may have changed the length while the previous
    // window was being sent.
    long limit = windowSize(x);
    if (x->length < 0) {
      atomarray_prependatoms_nolock(window, 1, &e);
      while ((long)window->count > limit) atomarray_deleteindex_nolock(window, (long)window->count - 1, 1);
    } else {
      atomarray_appendatoms_nolock(window, 1, &e);
      while ((long)window->count > limit) atomarray_deleteindex_nolock(window, 0, 1);
    }
    bool full = (long)window->count >= limit;
    l.release();
    streamReport(x, full);
  }
  return nullptr;
}

void streamClear(t_stream *x) {
  {
    LockedArrays l(&x->ob);
    if (t_atomarray *window = l.out(0)) atomarray_dispose_nolock(window);
    if (x->tuplewise) x->index = 0;
  }
  if (!x->tuplewise) zel::outlet::sendInt(x->fullOutlet, 0);
}

void streamNumber(t_stream *x, t_atom_long v, const t_atom &a, long kind) {
  // The old window is dropped with the old length, so filling starts again from nothing and a
  // window of the new size is built from new elements.
  if (currentInlet(&x->ob) == 1) {
    x->length = v;
    streamClear(x);
    return;
  }
  arrayobj_setatoms(&x->ob, nullptr, 1, const_cast<t_atom *>(&a), kind);
}

void streamInt(t_stream *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  streamNumber(x, v, a, ARRAYOBJ_KIND_INT);
}

void streamFloat(t_stream *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  // The atom keeps the full float for use as an element; the cut value serves as a length.
  streamNumber(x, (t_atom_long)v, a, ARRAYOBJ_KIND_FLOAT);
}

void streamAssist(t_stream *x, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "%s", index == 0 ? "array in" : "length in");
  else if (index == 0)
    assistf(s, "streamed array out");
  else if (x->tuplewise)
    assistf(s, "0-based output index since the last clear message was received");
  else
    assistf(s, "1 if %ld elements are defined", windowSize(x));
}

void streamHelpname(t_stream *x, char *s) {
  std::snprintf(s, kAssistSize, "%s", x->tuplewise ? "array.tuplewise" : "array.stream");
}

}  // namespace

namespace zel::data {

void array_wrap_init() {
  g_wrap = operatorClass("array.wrap", asMethod(wrapNew), nullptr, sizeof(t_wrap));
  if (g_wrap) {
    arrayobj_setupclass(g_wrap, 1, 1, 0);
    class_addmethod(g_wrap, asMethod(wrapBang), "bang", 0);
    // Replaces the default atomproc, so arriving atoms go through wrapAtomproc first. The
    // atomtype_cant type keeps patches from sending the message themselves.
    class_addmethod(g_wrap, asMethod(wrapAtomproc), "atomproc", atomtype_cant, 0);
    class_addmethod(g_wrap, asMethod(wrapAssist), "assist", atomtype_cant, 0);
  }
  registerOperator(g_wrap);
}

void array_push_init() {
  g_push = operatorClass("array.push", asMethod(pushNew), nullptr, sizeof(t_push), atomtype_gimme);
  if (g_push) {
    arrayobj_setupclass(g_push, 2, 1, 0);
    class_addmethod(g_push, asMethod(pushClear), "clear", 0);
    class_addmethod(g_push, asMethod(pushBang), "bang", 0);
    class_addmethod(g_push, asMethod(pushAtomproc), "atomproc", atomtype_cant, 0);
    class_addmethod(g_push, asMethod(pushAssist), "assist", atomtype_cant, 0);
    class_addmethod(g_push, asMethod(pushHelpname), "helpname", atomtype_cant, 0);
    class_addattr(g_push, attr_offset_new("wrapmode", ps_char, 0, nullptr, nullptr, offsetof(t_push, wrapmode)));
    attrText(g_push, "wrapmode", "style", "onoff");
    attrLabel(g_push, "wrapmode", "Wrap elements in array");
  }
  // The other three names create objects of the same class; pushNew picks the mode from the name
  // used.
  registerOperator(g_push, {"array.pop", "array.shift", "array.unshift"});
}

void array_stream_init() {
  g_stream = operatorClass("array.stream", asMethod(streamNew), asMethod(streamFree), sizeof(t_stream), atomtype_gimme);
  if (g_stream) {
    // The flags turn off the standard int and float handling, because streamInt and streamFloat
    // must look at the inlet to tell an element from a length.
    arrayobj_setupclass(g_stream, 1, 1, ARRAYOBJ_NO_INT | ARRAYOBJ_NO_FLOAT);
    class_addmethod(g_stream, asMethod(streamClear), "clear", 0);
    class_addmethod(g_stream, asMethod(streamBang), "bang", 0);
    class_addmethod(g_stream, asMethod(streamInt), "int", atomtype_long, 0);
    class_addmethod(g_stream, asMethod(streamFloat), "float", atomtype_float, 0);
    class_addmethod(g_stream, asMethod(streamAssist), "assist", atomtype_cant, 0);
    class_addmethod(g_stream, asMethod(streamHelpname), "helpname", atomtype_cant, 0);
  }
  registerOperator(g_stream, {"array.tuplewise"});
}

}  // namespace zel::data
