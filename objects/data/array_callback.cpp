// Operators whose decisions the patch answers: array.sort, array.filter,
// array.some/.every, array.map and array.reduce. Each sends elements out
// of its callback outlets and takes the answer that arrives in its right
// inlet during the send; when none arrives it waits, and a later answer
// (on any thread) resumes the operation on that thread.
//
// Each object has a recursive mutex of its own that guards the operation
// and is let go around every send, so the patch may answer, "cancel" or
// "bang" the same object from inside a send. Every operation has a
// generation number: a loop that finds it changed after a send stops, so
// an operation replaced or cancelled during a send sends nothing more.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "objects/data/array_ops_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

t_class *g_sort, *g_filter, *g_some, *g_map, *g_reduce;

// ---- what every operation shares

struct Node {
  t_atom *atom;
  Node *next;
  Node *prev;
};

// One operation's state; reset when it is discarded.
struct Run {
  bool running = false;
  bool awaiting = false;  // an answer for the element(s) last sent
  bool answered = false;  // that answer came
  t_atom_long response = -1;
  t_atom answer{};        // map, reduce: atomtype_nothing when none
  t_atomarray *copy = nullptr;
  long index = 0;
  std::vector<char> flags;       // filter, some, every
  std::vector<t_atom> results;   // map: the objects are owned
  // sort: the chain and the merge under way
  std::vector<Node> nodes;
  Node *list = nullptr, *tail = nullptr, *p = nullptr, *q = nullptr;
  long width = 1, psize = 0, qsize = 0, merges = 0;
  bool inPass = false, inMerge = false;
};

struct Engine {
  t_systhread_mutex mutex = nullptr;
  bool inCallback = false;
  unsigned long generation = 0;
  Run run;
};

void clearAnswer(t_atom &a) {
  if (t_object *o = objectOf(&a)) freeobject(o);
  atom_setobj(&a, nullptr);
  a.a_type = atomtype_nothing;
}

// Frees what the operation holds and starts a new generation.
void discard(Engine &e) {
  Run &r = e.run;
  if (r.copy) freeobject(reinterpret_cast<t_object *>(r.copy));
  for (t_atom &a : r.results) clearAnswer(a);
  clearAnswer(r.answer);
  r = Run();
  clearAnswer(r.answer);
  ++e.generation;
}

// The private copy of the left input, each object held; false without one.
bool takeCopy(t_object *x, Engine &e) {
  LockedArrays l(x, 1, 0);
  t_atomarray *in = l.in(0);
  if (!in) return false;
  discard(e);
  t_atomarray *copy = atomarray_new(0, nullptr);
  if (!copy) return false;
  appendHeld(copy, (long)in->count, in->atoms);
  atomarray_flags(copy, ATOMARRAY_FLAG_FREECHILDREN);
  e.run.copy = copy;
  e.run.running = true;
  return true;
}

// Runs the sends with the mutex let go; false when the operation was
// cancelled or replaced meanwhile (the caller then stops at once).
template <typename F>
bool sendUnlocked(Engine &e, F send) {
  unsigned long generation = e.generation;
  e.inCallback = true;
  systhread_mutex_unlock(e.mutex);
  send();
  systhread_mutex_lock(e.mutex);
  if (generation != e.generation) return false;
  e.inCallback = false;
  return true;
}

// An element ready to leave: its output form and the value held for it.
struct Prepared {
  t_atom atom;
  t_object *held = nullptr;
  explicit Prepared(const t_atom &element) { arrayobj_prep_atom_for_output(&element, &atom, &held, 0); }
  ~Prepared() {
    if (held) object_release(held);
  }
  Prepared(const Prepared &) = delete;
  Prepared &operator=(const Prepared &) = delete;
};

t_systhread_mutex newRecursiveMutex() {
  t_systhread_mutex m = nullptr;
  systhread_mutex_new(&m, SYSTHREAD_MUTEX_RECURSIVE);
  return m;
}

// Holds the engine's mutex for a scope.
class Hold {
 public:
  explicit Hold(Engine &e) : e_(e) { systhread_mutex_lock(e_.mutex); }
  ~Hold() { systhread_mutex_unlock(e_.mutex); }
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;

 private:
  Engine &e_;
};

// Frees an operation's engine, first letting go of what its run still holds.
void freeEngine(Engine *&e) {
  if (!e) return;
  {
    Hold h(*e);
    discard(*e);
  }
  systhread_mutex_free(e->mutex);
  delete e;
  e = nullptr;
}

// ---- array.sort

struct t_sort {
  t_object ob;
  void *compare1;
  void *compare2;
  t_atom_long simple;
  Engine *e;
};

void *sortNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_sort *>(object_alloc(g_sort));
  if (!x) return nullptr;
  x->e = new Engine;
  x->e->mutex = newRecursiveMutex();
  x->simple = 0;
  intin(x, 1);
  x->compare2 = outlet_new(x, nullptr);
  x->compare1 = outlet_new(x, nullptr);
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  attr_args_process(x, argc, argv);
  return x;
}

void sortFree(t_sort *x) {
  freeEngine(x->e);
}

void sortTake(Run &r, bool first) {
  Node *n = first ? r.p : r.q;
  if (first) {
    r.p = n->next;
    --r.psize;
  } else {
    r.q = n->next;
    --r.qsize;
  }
  if (r.tail)
    r.tail->next = n;
  else
    r.list = n;
  n->prev = r.tail;
  r.tail = n;
}

// Advances the merge sort until it needs the patch (true) or is done.
bool sortAdvance(Run &r) {
  for (;;) {
    if (!r.inPass) {
      r.p = r.list;
      r.list = r.tail = nullptr;
      r.merges = 0;
      r.inPass = true;
      r.inMerge = false;
    }
    if (!r.inMerge) {
      if (!r.p) {
        if (r.tail) r.tail->next = nullptr;
        r.inPass = false;
        if (r.merges <= 1) return false;
        r.width *= 2;
        continue;
      }
      ++r.merges;
      r.q = r.p;
      r.psize = 0;
      for (long i = 0; i < r.width && r.q; ++i) {
        ++r.psize;
        r.q = r.q->next;
      }
      r.qsize = r.width;
      r.inMerge = true;
    }
    while (r.psize > 0 || (r.qsize > 0 && r.q)) {
      if (r.psize == 0)
        sortTake(r, false);
      else if (r.qsize == 0 || !r.q)
        sortTake(r, true);
      else
        return true;
    }
    r.inMerge = false;
    r.p = r.q;
  }
}

// The chain's atoms into the output array, then sent; the state goes
// first, so answers during the send are not awaited.
void sortFinish(t_sort *x) {
  Engine &e = *x->e;
  {
    LockedArrays l(&x->ob);
    if (t_atomarray *out = l.out(0)) {
      atomarray_dispose_nolock(out);
      for (Node *n = e.run.list; n; n = n->next) appendHeld(out, 1, n->atom);
    }
  }
  discard(e);
  systhread_mutex_unlock(e.mutex);
  sendOutput(&x->ob, 0);
  systhread_mutex_lock(e.mutex);
}

// With the mutex held: from the current state until an answer is needed
// and has not come, or until done.
void sortRun(t_sort *x) {
  Engine &e = *x->e;
  Run &r = e.run;
  while (r.running) {
    if (r.awaiting) {
      if (!r.answered) return;
      sortTake(r, r.response == 0);
      r.awaiting = r.answered = false;
      r.response = -1;
    }
    if (!sortAdvance(r)) {
      sortFinish(x);
      return;
    }
    Prepared first(*r.p->atom), second(*r.q->atom);
    r.awaiting = true;
    r.answered = false;
    r.response = -1;
    bool same = sendUnlocked(e, [&] {
      sendElement(x->compare2, second.atom);
      sendElement(x->compare1, first.atom);
    });
    if (!same) return;
  }
}

// Ascending order of the simple mode: whether a goes before b.
long simpleBefore(const t_atom *a, const t_atom *b) {
  auto number = [](const t_atom *t) { return t->a_type == atomtype_long || t->a_type == atomtype_float; };
  auto value = [](const t_atom *t) { return t->a_type == atomtype_long ? (double)t->a_w.w_long : t->a_w.w_float; };
  auto text = [](const t_atom *t) -> const char * {
    if (t->a_type == atomtype_sym) return t->a_w.w_sym->s_name;
    t_object *o = objectOf(t);
    return o && isTextValue(o) ? textOf(t) : nullptr;
  };
  if (number(a)) return number(b) ? value(a) < value(b) : 0;
  const char *ta = text(a);
  if (!ta) return 0;
  if (number(b)) return 1;
  const char *tb = text(b);
  return tb && std::strcmp(ta, tb) < 0 ? 1 : 0;
}
long simpleAscending(void *a, void *b) {
  return simpleBefore(static_cast<const t_atom *>(a), static_cast<const t_atom *>(b));
}
long simpleDescending(void *a, void *b) {
  return !simpleBefore(static_cast<const t_atom *>(a), static_cast<const t_atom *>(b));
}

// Numbers, symbols and texts are totally ordered by the comparison: then a
// stable sort gives what the kernel's list sort gives (which puts equal
// elements of the second run first in ascending order, so reverses the
// order of equal elements, and keeps it in descending order), at a
// fraction of its cost. False when another object (or a NaN) is present.
bool sortSimply(Run &r, bool descending) {
  std::vector<t_atom *> order;
  order.reserve(r.nodes.size());
  for (Node &n : r.nodes) {
    const t_atom *a = n.atom;
    bool ok = a->a_type == atomtype_long || a->a_type == atomtype_sym ||
              (a->a_type == atomtype_float && !std::isnan(a->a_w.w_float)) ||
              (a->a_type == atomtype_obj && isTextValue(objectOf(a)));
    if (!ok) return false;
    order.push_back(n.atom);
  }
  if (descending) {
    std::stable_sort(order.begin(), order.end(), [](t_atom *a, t_atom *b) { return simpleBefore(b, a) != 0; });
  } else {
    std::reverse(order.begin(), order.end());
    std::stable_sort(order.begin(), order.end(), [](t_atom *a, t_atom *b) { return simpleBefore(a, b) != 0; });
  }
  for (size_t i = 0; i < order.size(); ++i) {
    r.nodes[i].atom = order[i];
    r.nodes[i].next = i + 1 < order.size() ? &r.nodes[i + 1] : nullptr;
  }
  return true;
}

void *sortBang(t_sort *x) {
  Engine &e = *x->e;
  Hold h(e);
  if (!takeCopy(&x->ob, e)) return nullptr;
  Run &r = e.run;
  long n = (long)r.copy->count;
  if (n == 0) {
    discard(e);
    return nullptr;
  }
  r.nodes.resize((size_t)n);
  for (long i = 0; i < n; ++i) {
    r.nodes[i].atom = &r.copy->atoms[i];
    r.nodes[i].next = i + 1 < n ? &r.nodes[i + 1] : nullptr;
    r.nodes[i].prev = i > 0 ? &r.nodes[i - 1] : nullptr;
  }
  r.list = &r.nodes[0];
  r.tail = &r.nodes[n - 1];
  if (x->simple == 0) {
    sortRun(x);
    return nullptr;
  }
  if (sortSimply(r, x->simple == 2)) {
    sortFinish(x);
    return nullptr;
  }
  t_linklist *chain = linklist_new();
  if (chain) {
    for (Node &node : r.nodes) linklist_append(chain, node.atom);
    linklist_sort(chain, x->simple == 2 ? simpleDescending : simpleAscending);
    struct Relink {
      Run *run;
      long i;
    } relink = {&r, 0};
    linklist_funall(chain, asMethod(+[](void *atom, Relink *k) {
                      if (k->i >= (long)k->run->nodes.size()) return;
                      Node &node = k->run->nodes[(size_t)k->i];
                      node.atom = static_cast<t_atom *>(atom);
                      node.next = k->i + 1 < (long)k->run->nodes.size() ? &node + 1 : nullptr;
                      ++k->i;
                    }),
                    &relink);
    linklist_chuck(chain);
  }
  sortFinish(x);
  return nullptr;
}

void sortIn1(t_sort *x, t_atom_long v) {
  Engine &e = *x->e;
  Hold h(e);
  Run &r = e.run;
  if (x->simple != 0 || !r.running || !r.awaiting || r.answered) return;
  r.response = v;
  r.answered = true;
  if (!e.inCallback) sortRun(x);
}

void sortCancel(t_sort *x) {
  Hold h(*x->e);
  discard(*x->e);
}

void sortAssist(t_sort *x, void *, long io, long index, char *s) {
  const char *inactive = x->simple ? " (inactive)" : "";
  if (io == 1)
    assistf(s, "%s", index == 0 ? "array in" : x->simple ? "disabled in simple sort mode" : "sort comparison response (0/1)");
  else if (index == 0)
    assistf(s, "sorted array out");
  else
    assistf(s, "sort comparison output %ld%s", index, inactive);
}

// ---- array.filter, array.some, array.every

struct t_filter {
  t_object ob;
  char mode;  // 0 filter, 1 some, 2 every
  void *indexOutlet;
  void *valueOutlet;
  void *resultOutlet;
  Engine *e;
};

void *filterNew(t_symbol *s, long, t_atom *) {
  bool test = s == ps_array_some || s == ps_array_every;
  auto *x = static_cast<t_filter *>(object_alloc(test ? g_some : g_filter));
  if (!x) return nullptr;
  x->mode = s == ps_array_every ? 2 : test ? 1 : 0;
  x->e = new Engine;
  x->e->mutex = newRecursiveMutex();
  intin(x, 1);
  x->indexOutlet = intout(x);
  x->valueOutlet = outlet_new(x, nullptr);
  x->resultOutlet = test ? intout(x) : nullptr;
  arrayobj_setupobject_direct(&x->ob, 1, test ? 0 : 1);
  if (!test) addScratchCache(&x->ob);
  return x;
}

void filterFree(t_filter *x) {
  freeEngine(x->e);
}

void filterFinish(t_filter *x) {
  Engine &e = *x->e;
  Run &r = e.run;
  long n = (long)r.flags.size(), passed = 0;
  for (char f : r.flags) passed += f ? 1 : 0;
  if (x->mode == 0) {
    LockedArrays l(&x->ob);
    t_atomarray *out = l.out(0);
    Scratch s(&x->ob, passed);
    t_atom *b = s.get();
    if (out && (b || passed == 0)) {
      long k = 0;
      for (long i = 0; i < n; ++i)
        if (r.flags[i]) b[k++] = r.copy->atoms[i];
      fillHeld(out, k, b);
    }
  }
  long result = x->mode == 1 ? (passed > 0) : (passed == n);
  discard(e);
  systhread_mutex_unlock(e.mutex);
  if (x->mode == 0)
    sendOutput(&x->ob, 0);
  else
    zel::outlet::sendInt(x->resultOutlet, result);
  systhread_mutex_lock(e.mutex);
}

void filterRun(t_filter *x) {
  Engine &e = *x->e;
  Run &r = e.run;
  while (r.running) {
    if (r.awaiting) {
      if (!r.answered) return;
      r.flags[r.index] = r.response != 0;
      ++r.index;
      r.awaiting = r.answered = false;
      r.response = -1;
    }
    if (r.index >= (long)r.flags.size()) {
      filterFinish(x);
      return;
    }
    Prepared element(r.copy->atoms[r.index]);
    long index = r.index;
    r.awaiting = true;
    if (!sendUnlocked(e, [&] {
          zel::outlet::sendInt(x->indexOutlet, index);
          sendElement(x->valueOutlet, element.atom);
        }))
      return;
  }
}

void *filterBang(t_filter *x) {
  Engine &e = *x->e;
  Hold h(e);
  if (!takeCopy(&x->ob, e)) return nullptr;
  e.run.flags.assign((size_t)e.run.copy->count, 0);
  filterRun(x);
  return nullptr;
}

void filterIn1(t_filter *x, t_atom_long v) {
  Engine &e = *x->e;
  Hold h(e);
  Run &r = e.run;
  if (!r.running || !r.awaiting || r.answered) return;
  r.response = v;
  r.answered = true;
  if (!e.inCallback) filterRun(x);
}

void filterCancel(t_filter *x) {
  Hold h(*x->e);
  discard(*x->e);
}

void filterAssist(t_filter *x, void *, long io, long index, char *s) {
  if (io == 1) {
    assistf(s, "%s", index == 0 ? "array in" : x->mode == 0 ? "filter inclusion response (0/1)" : "test response (0/1)");
    return;
  }
  static const char *const first[] = {"filtered array out", "some elements of input array pass test (0/1)",
                                      "every element of input array passes test (0/1)"};
  static const char *const rest[] = {"element value", "element index"};
  if (index == 0)
    assistf(s, "%s", first[x->mode % 3]);
  else if (index <= 2)
    assistf(s, "%s", rest[index - 1]);
}

void filterHelpname(t_filter *x, char *s) {
  std::snprintf(s, kAssistSize, "%s", x->mode == 2 ? "array.every" : x->mode == 1 ? "array.some" : "array.filter");
}

// ---- array.map, array.reduce

struct t_map {
  t_object ob;
  char reduce;
  void *proxy;
  void *indexOutlet;
  void *valueOutlet;
  void *accumOutlet;
  void *reducedOutlet;
  t_atom initial;
  Engine *e;
};

void *mapNew(t_symbol *s, long argc, t_atom *argv) {
  bool reduce = s == ps_array_reduce;
  auto *x = static_cast<t_map *>(object_alloc(reduce ? g_reduce : g_map));
  if (!x) return nullptr;
  x->reduce = reduce;
  x->e = new Engine;
  x->e->mutex = newRecursiveMutex();
  atom_setlong(&x->initial, 0);
  x->proxy = proxy_new(x, 1, nullptr);
  x->indexOutlet = intout(x);
  x->valueOutlet = outlet_new(x, nullptr);
  x->accumOutlet = reduce ? outlet_new(x, nullptr) : nullptr;
  x->reducedOutlet = reduce ? outlet_new(x, nullptr) : nullptr;
  arrayobj_setupobject_direct(&x->ob, 1, reduce ? 0 : 1);
  attr_args_process(x, argc, argv);
  return x;
}

void mapFree(t_map *x) {
  freeEngine(x->e);
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->proxy = nullptr;
}

// An answer of reduce (and "initial") made one atom; false for none.
bool reduceToOne(long count, const t_atom *atoms, t_atom *out) {
  if (count <= 0 || !atoms) return false;
  if (count == 1 && atoms[0].a_type == atomtype_obj) {
    t_symbol *name = reg_object_singlesymbyptr(atoms[0].a_w.w_obj);
    if (!name) return false;
    atom_setsym(out, name);
    return true;
  }
  if (count >= 2 && atoms[0].a_type == atomtype_sym && atoms[1].a_type == atomtype_sym) {
    if (t_symbol *name = reg_object_singlesym(atoms[0].a_w.w_sym, atoms[1].a_w.w_sym)) {
      atom_setsym(out, name);
      return true;
    }
  }
  if (atoms[0].a_type == atomtype_obj) return false;
  *out = atoms[0];
  return true;
}

// An answer of map made the element's result, which the results own.
t_atom mapResult(long count, const t_atom *atoms, long kind) {
  t_atom result;
  bool byName = kind == ARRAYOBJ_KIND_DICTIONARY || kind == ARRAYOBJ_KIND_ARRAY || kind == ARRAYOBJ_KIND_STRING;
  if (count == 1 && atoms && atoms[0].a_type == atomtype_obj) {
    t_object *copy = objectOf(&atoms[0]) ? object_clone(objectOf(&atoms[0])) : nullptr;
    atom_setobj(&result, copy);
    if (copy) return result;
  } else if (count == 1 && atoms && !byName) {
    return atoms[0];
  }
  t_atomarray *nested = atomarray_new(0, nullptr);
  atomarray_flags(nested, ATOMARRAY_FLAG_FREECHILDREN);
  if (count > 0 && atoms) atomarray_setatoms_clone(nested, count, const_cast<t_atom *>(atoms));
  atom_setobj(&result, nested);
  return result;
}

void mapFinish(t_map *x) {
  Engine &e = *x->e;
  Run &r = e.run;
  t_atom reduced = r.answer;
  bool hasReduced = !x->reduce ? false : reduced.a_type != atomtype_nothing;
  if (!x->reduce) {
    LockedArrays l(&x->ob);
    if (t_atomarray *out = l.out(0)) fillHeld(out, (long)r.results.size(), r.results.data());
  }
  discard(e);
  systhread_mutex_unlock(e.mutex);
  if (!x->reduce)
    sendOutput(&x->ob, 0);
  else if (hasReduced)
    outlet_atoms(x->reducedOutlet, 1, &reduced);
  systhread_mutex_lock(e.mutex);
}

void mapRun(t_map *x) {
  Engine &e = *x->e;
  Run &r = e.run;
  while (r.running) {
    if (!x->reduce && r.awaiting) {
      if (!r.answered) return;
      ++r.index;
      r.awaiting = r.answered = false;
    }
    if (r.index >= (long)r.copy->count) {
      mapFinish(x);
      return;
    }
    Prepared element(r.copy->atoms[r.index]);
    long index = r.index;
    if (!x->reduce) {
      r.awaiting = true;
      if (!sendUnlocked(e, [&] {
            zel::outlet::sendInt(x->indexOutlet, index);
            sendElement(x->valueOutlet, element.atom);
          }))
        return;
      continue;
    }
    // Reduce never waits: the accumulator is what answered the last step.
    t_atom accumulated = r.answer;
    atom_setobj(&r.answer, nullptr);
    r.answer.a_type = atomtype_nothing;
    t_atom initial = x->initial;
    r.awaiting = true;
    if (!sendUnlocked(e, [&] {
          zel::outlet::sendInt(x->indexOutlet, index);
          sendElement(x->valueOutlet, element.atom);
          if (accumulated.a_type != atomtype_nothing)
            sendElement(x->accumOutlet, accumulated);
          else
            outlet_atoms(x->accumOutlet, 1, &initial);
        }))
      return;
    ++r.index;
  }
}

void *mapBang(t_map *x) {
  Engine &e = *x->e;
  Hold h(e);
  if (!takeCopy(&x->ob, e)) return nullptr;
  Run &r = e.run;
  long n = (long)r.copy->count;
  if (x->reduce && n == 0) {
    discard(e);
    return nullptr;
  }
  if (!x->reduce) {
    r.results.resize((size_t)n);
    for (t_atom &a : r.results) atom_setlong(&a, 0);
  }
  mapRun(x);
  return nullptr;
}

t_atom_long mapAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_map *>(ob);
  if (currentInlet(&x->ob) != 1) return arrayobj_atomproc_default(&x->ob, count, atoms, kind);
  Engine &e = *x->e;
  Hold h(e);
  Run &r = e.run;
  if (!r.running) return 1;
  if (x->reduce) {
    // The last answer before the next step counts.
    t_atom one;
    if (reduceToOne(atoms ? count : 0, atoms, &one))
      r.answer = one;
    else
      clearAnswer(r.answer);
    return 1;
  }
  if (!r.awaiting || r.answered || r.index >= (long)r.results.size()) return 1;
  r.results[r.index] = mapResult(atoms ? count : 0, atoms, kind);
  r.answered = true;
  if (!e.inCallback) mapRun(x);
  return 1;
}

void mapCancel(t_map *x) {
  Hold h(*x->e);
  discard(*x->e);
}

void mapAssist(t_map *x, void *, long io, long index, char *s) {
  if (io == 1) {
    assistf(s, "%s", index == 0 ? "array in" : x->reduce ? "reduce response" : "map response");
    return;
  }
  static const char *const map[] = {"mapped array out", "element value", "element index"};
  static const char *const reduce[] = {"reduced value out", "accumulated value", "element value", "element index"};
  if (!x->reduce && index >= 0 && index < 3) assistf(s, "%s", map[index]);
  if (x->reduce && index >= 0 && index < 4) assistf(s, "%s", reduce[index]);
}

t_zel_err initialSet(t_map *x, void *, long argc, t_atom *argv) {
  t_atom one;
  if (reduceToOne(argv ? argc : 0, argv, &one))
    x->initial = one;
  else
    atom_setlong(&x->initial, 0);
  return KERR_NONE;
}

// A callback operator's class: one array inlet, the given outlets, and its
// "bang", "cancel" and "assist". Null when the class cannot be made.
t_class *callbackClass(const char *name, method make, method free, long size, long outlets, method bang,
                       method cancel, method assist) {
  t_class *c = bangOperatorClass(name, make, free, size, atomtype_gimme, 1, outlets, bang, assist);
  if (c) class_addmethod(c, cancel, "cancel", 0);
  return c;
}

}  // namespace

namespace zel::data {

void array_sort_init() {
  g_sort = callbackClass("array.sort", asMethod(sortNew), asMethod(sortFree), sizeof(t_sort), 1, asMethod(sortBang),
                         asMethod(sortCancel), asMethod(sortAssist));
  if (!g_sort) return;
  class_addmethod(g_sort, asMethod(sortIn1), "in1", atomtype_long, 0);
  t_object *simple = attr_offset_new("simple", ps_long, 0, nullptr, nullptr, offsetof(t_sort, simple));
  if (simple) attr_addfilter_clip(simple, 0, 2, 1, 1);
  class_addattr(g_sort, simple);
  attrText(g_sort, "simple", "style", "enumindex");
  class_attr_addattr_format(g_sort, "simple", "enumvals", ps_symbol, 0, "sss", ps_Off, ps_Ascending,
                            ps_Descending);
  attrLabel(g_sort, "simple", "Simple sorting mode");
  registerOperator(g_sort);
}

void array_filter_init() {
  g_filter = callbackClass("array.filter", asMethod(filterNew), asMethod(filterFree), sizeof(t_filter), 1,
                           asMethod(filterBang), asMethod(filterCancel), asMethod(filterAssist));
  if (g_filter) class_addmethod(g_filter, asMethod(filterIn1), "in1", atomtype_long, 0);
  registerOperator(g_filter);
  g_some = callbackClass("array.some", asMethod(filterNew), asMethod(filterFree), sizeof(t_filter), 0,
                         asMethod(filterBang), asMethod(filterCancel), asMethod(filterAssist));
  if (g_some) {
    class_addmethod(g_some, asMethod(filterIn1), "in1", atomtype_long, 0);
    class_addmethod(g_some, asMethod(filterHelpname), "helpname", atomtype_cant, 0);
  }
  registerOperator(g_some, {"array.every"});
}

void array_map_init() {
  g_map = callbackClass("array.map", asMethod(mapNew), asMethod(mapFree), sizeof(t_map), 1, asMethod(mapBang),
                        asMethod(mapCancel), asMethod(mapAssist));
  if (g_map) class_addmethod(g_map, asMethod(mapAtomproc), "atomproc", atomtype_cant, 0);
  registerOperator(g_map);
  g_reduce = callbackClass("array.reduce", asMethod(mapNew), asMethod(mapFree), sizeof(t_map), 0, asMethod(mapBang),
                           asMethod(mapCancel), asMethod(mapAssist));
  if (g_reduce) {
    class_addmethod(g_reduce, asMethod(mapAtomproc), "atomproc", atomtype_cant, 0);
    class_addattr(g_reduce,
                  attr_offset_new("initial", ps_atom, 0, nullptr, asMethod(initialSet), offsetof(t_map, initial)));
    attrLabel(g_reduce, "initial", "Initial Accumulator Value");
    class_attr_addattr_format(g_reduce, "initial", "default", ps_symbol, 0, "s", ps_0);
  }
  registerOperator(g_reduce);
}

}  // namespace zel::data
