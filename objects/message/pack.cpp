// pack (alias "list"): the values of several inlets combined into one list.
// Invariant: one slot per inlet, each keeping the type its argument gave it
// for life; only the leftmost inlet sends.

#include <vector>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/proxy.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

struct t_pack {
  t_object ob;
  short count;
  t_atom *slots;
  void **proxies;  // inlets 1 .. count-1
  void *outlet;
};

t_class *g_class = nullptr;

t_atom slotFrom(const t_atom &arg) {
  t_atom slot = arg;
  if (arg.a_type == atomtype_sym) {
    t_symbol *s = arg.a_w.w_sym;
    if (s->s_name[0] == 'i' && !s->s_name[1]) atom_setlong(&slot, 0);
    else if (s->s_name[0] == 'f' && !s->s_name[1]) atom_setfloat(&slot, 0.0);
  }
  return slot;
}

void *packNew(t_symbol *, long argc, t_atom *argv) {
  std::vector<t_atom> slots;
  for (long i = 0; i < argc; ++i)
    if (isNumber(argv + i) || argv[i].a_type == atomtype_sym) slots.push_back(slotFrom(argv[i]));
  if (slots.empty()) slots.assign(2, t_atom{atomtype_long, {0}});
  if (slots.size() > 32767) slots.resize(32767);
  auto *x = static_cast<t_pack *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->count = (short)slots.size();
  x->slots = static_cast<t_atom *>(sysmem_newptr(x->count * (long)sizeof(t_atom)));
  x->proxies = static_cast<void **>(sysmem_newptrclear(x->count * (long)sizeof(void *)));
  if (!x->slots || !x->proxies) {
    freeobject(&x->ob);
    return nullptr;
  }
  for (short k = 0; k < x->count; ++k) x->slots[k] = slots[k];
  for (short k = x->count - 1; k >= 1; --k) x->proxies[k] = proxy_new(x, k, nullptr);
  x->outlet = outlet_new(x, nullptr);
  return x;
}

void packFree(t_pack *x) {
  if (x->proxies)
    for (short k = 1; k < x->count; ++k)
      if (x->proxies[k]) freeobject(static_cast<t_object *>(x->proxies[k]));
  sysmem_freeptr(x->proxies);
  sysmem_freeptr(x->slots);
}

// A value of another type than the slot's, converted to the slot's type.
void convert(t_atom &slot, const t_atom &value) {
  switch (slot.a_type) {
    case atomtype_long: slot.a_w.w_long = longOf(&value); break;
    case atomtype_float: slot.a_w.w_float = floatOf(&value); break;
    default: slot.a_w.w_sym = value.a_type == atomtype_sym ? value.a_w.w_sym : ps_; break;
  }
}

// Stores a value converted to the slot's type; a value of the slot's own
// type (the common case) is taken as it is, with one test.
inline void store(t_atom &slot, const t_atom &value) {
  if (__builtin_expect(slot.a_type == value.a_type, 1))
    slot.a_w = value.a_w;
  else
    convert(slot, value);
}

// The slot of an inlet number: a negative number reads as too large, so
// that one comparison serves both ends.
inline long slotIndex(t_pack *x, t_atom_long in) {
  return (unsigned long)in < (unsigned long)x->count ? (long)in : 0;
}

long inletOf(t_pack *x) { return slotIndex(x, proxy_getinlet(&x->ob)); }

void output(t_pack *x) {
  if (x->slots[0].a_type == atomtype_sym)
    outlet_anything(x->outlet, x->slots[0].a_w.w_sym, x->count - 1, x->slots + 1);
  else
    outlet_list(x->outlet, nullptr, x->count, x->slots);
}

// A single value as an atom, and its word stored into a slot of its type.
inline t_atom atomOf(t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}
inline t_atom atomOf(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}
inline t_atom atomOf(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}
constexpr short typeOf(t_atom_long) { return atomtype_long; }
constexpr short typeOf(double) { return atomtype_float; }
constexpr short typeOf(t_symbol *) { return atomtype_sym; }
inline void setWord(t_atom *slot, t_atom_long n) { slot->a_w.w_long = n; }
inline void setWord(t_atom *slot, double f) { slot->a_w.w_float = f; }
inline void setWord(t_atom *slot, t_symbol *s) { slot->a_w.w_sym = s; }

// A single value stored into its slot, then sent when the slot is the
// first. The slot's own type and the common answer of which inlet keep
// every call off the road but the output's, and the value in its register;
// a conversion and the walk behind the question leave the road.
template <typename V>
__attribute__((noinline)) void storeConverted(t_pack *x, t_atom *slot, V v) {
  convert(*slot, atomOf(v));
  if (slot == x->slots) output(x);
}

template <typename V>
inline void storeAt(t_pack *x, t_atom *slot, V v) {
  if (__builtin_expect(slot->a_type != typeOf(v), 0)) return storeConverted(x, slot, v);
  setWord(slot, v);
  if (slot == x->slots) output(x);
}

template <typename V>
__attribute__((noinline)) void storeAsked(t_pack *x, V v) {
  storeAt(x, x->slots + inletOf(x), v);
}

template <typename V>
inline void storeOne(t_pack *x, V v) {
  t_atom_long in;
  if (__builtin_expect(!zel::proxy::inletFromWord(&x->ob, &in), 0)) return storeAsked(x, v);
  storeAt(x, x->slots + slotIndex(x, in), v);
}

void packInt(t_pack *x, t_atom_long n) { storeOne(x, n); }

void packFloat(t_pack *x, double f) { storeOne(x, f); }

void packSymbol(t_pack *x, t_symbol *s) { storeOne(x, s); }

// Stores atoms from the slot of the inlet on; the inlet number.
long storeFrom(t_pack *x, long first, long argc, t_atom *argv) {
  for (long i = 0; i < argc && first + i < x->count; ++i) store(x->slots[first + i], argv[i]);
  return first;
}

void packList(t_pack *x, t_symbol *, long argc, t_atom *argv) {
  if (storeFrom(x, inletOf(x), argc, argv) == 0) output(x);
}

void packSet(t_pack *x, t_symbol *, long argc, t_atom *argv) { storeFrom(x, inletOf(x), argc, argv); }

void packAnything(t_pack *x, t_symbol *s, long argc, t_atom *argv) {
  if (s == ps_list) {
    packList(x, s, argc, argv);
    return;
  }
  long in = inletOf(x);
  storeFrom(x, in + 1, argc, argv);
  store(x->slots[in], atomOf(s));
  if (in == 0) output(x);
}

void packBang(t_pack *x) {
  if (inletOf(x) == 0) output(x);
}

void packNth(t_pack *x, t_atom_long n) {
  if (n < 1 || n > x->count) return;
  outletAtom(x->outlet, &x->slots[n - 1]);
}

void packSend(t_pack *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv->a_type != atomtype_sym) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return;
  }
  if (inletOf(x) != 0) return;
  t_object *target = argv->a_w.w_sym->s_thing;
  if (!target || object_isnogood(target)) return;
  if (x->slots[0].a_type == atomtype_sym)
    typedmess(target, x->slots[0].a_w.w_sym, x->count - 1, x->slots + 1);
  else
    typedmess(target, ps_list, x->count, x->slots);
}

// One entry for the preset being stored: the object, its class name, "list"
// and every slot, in a buffer as large as the slots need.
void packPreset(t_pack *x) {
  t_binbuf *buffer = presetCaptureBuffer();
  if (!buffer) return;
  std::vector<t_atom> entry((size_t)x->count + 3);
  atom_setobj(&entry[0], x);
  atom_setsym(&entry[1], object_classname(x));
  atom_setsym(&entry[2], ps_list);
  for (short k = 0; k < x->count; ++k) entry[k + 3] = x->slots[k];
  binbuf_insert(buffer, nullptr, (long)entry.size(), entry.data());
}

const char *typeName(const t_atom &slot) {
  switch (slot.a_type) {
    case atomtype_long: return "int";
    case atomtype_float: return "float";
    case atomtype_sym: return "symbol";
    default: return "???";
  }
}

void packAssist(t_pack *x, void *, long msg, long arg, char *dst) {
  if (msg == 2) {
    assistf(dst, "Combined list from Inputs");
  } else if (arg >= 0 && arg < x->count) {
    if (arg == 0)
      assistf(dst, "%s to be Element 1 In List, Causes Output", typeName(x->slots[0]));
    else
      assistf(dst, "%s to be Element %ld In List", typeName(x->slots[arg]), arg + 1);
  }
}

}  // namespace

void pack_initclass() {
  t_class *c = class_new("pack", asMethod(packNew), asMethod(packFree), sizeof(t_pack), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(packBang), "bang", 0);
  class_addmethod(c, asMethod(packInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(packFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(packSymbol), "symbol", atomtype_sym, 0);
  class_addmethod(c, asMethod(packList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(packSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(packAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(packNth), "nth", atomtype_long, 0);
  class_addmethod(c, asMethod(packSend), "send", atomtype_gimme, 0);
  class_addmethod(c, asMethod(packPreset), "preset", 0);
  class_addmethod(c, asMethod(packAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_register(ps_box, c);
  class_alias(c, ps_list);
  g_class = c;
}

}  // namespace zel::message
