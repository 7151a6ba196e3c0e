// unpack: a list split into one outlet per element, the last element first.
// Invariant: element k owns outlet k and keeps the type its argument gave.

#include <vector>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

struct Element {
  t_atom value;
  short type;
  void *outlet;
};

struct t_unpack {
  t_object ob;
  long count;
  Element *elements;
};

t_class *g_class = nullptr;

Element elementFrom(const t_atom &arg) {
  Element e{arg, (short)arg.a_type, nullptr};
  if (arg.a_type == atomtype_sym) {
    t_symbol *s = arg.a_w.w_sym;
    if (s->s_name[0] == 'i' && !s->s_name[1]) atom_setlong(&e.value, 0);
    else if (s->s_name[0] == 'f' && !s->s_name[1]) atom_setfloat(&e.value, 0.0);
    e.type = (short)e.value.a_type;
  }
  return e;
}

const char *outletType(short type) {
  if (type == atomtype_long) return "int";
  if (type == atomtype_float) return "float";
  return nullptr;
}

void unpackFree(t_unpack *x) { sysmem_freeptr(x->elements); }

// Sends an atom as the element's type asks.
void sendAs(const Element &e, const t_atom &a) {
  switch (e.type) {
    case atomtype_long: zel::outlet::sendInt(e.outlet, longOf(&a)); break;
    case atomtype_float: zel::outlet::sendFloat(e.outlet, floatOf(&a)); break;
    default: outletAtom(e.outlet, &a); break;
  }
}

// Sends one element with the atom as its new last value; inside each
// sender's loop. An atom of the element's own type (the common case) needs
// no conversion: one test, then its sender.
inline __attribute__((always_inline)) void unpack_element(Element &e, const t_atom &a) {
  e.value = a;
  if (__builtin_expect(a.a_type != e.type, 0)) return sendAs(e, a);
  if (e.type == atomtype_float)
    zel::outlet::sendFloat(e.outlet, a.a_w.w_float);
  else if (e.type == atomtype_long)
    zel::outlet::sendInt(e.outlet, a.a_w.w_long);
  else
    outletAtom(e.outlet, &a);
}

// The elements are read once: they stay where they are for the object's
// life, so the loop walks two pointers down together.
void unpackList(t_unpack *x, t_symbol *, long argc, t_atom *argv) {
  long n = argc < x->count ? argc : x->count;
  Element *e = x->elements + n;
  for (const t_atom *a = argv + n; a != argv;) unpack_element(*--e, *--a);
}

void unpackInt(t_unpack *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  unpack_element(x->elements[0], a);
}

void unpackFloat(t_unpack *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  unpack_element(x->elements[0], a);
}

void unpackAnything(t_unpack *x, t_symbol *s, long argc, t_atom *argv) {
  long n = argc < x->count - 1 ? argc : x->count - 1;
  for (long k = n; k >= 1; --k) unpack_element(x->elements[k], argv[k - 1]);
  t_atom a;
  atom_setsym(&a, s);
  unpack_element(x->elements[0], a);
}

void unpackBang(t_unpack *x) {
  for (long k = x->count - 1; k >= 0; --k) {
    t_atom last = x->elements[k].value;
    unpack_element(x->elements[k], last);
  }
}

void unpackAssist(t_unpack *, void *, long msg, long arg, char *dst) {
  if (msg == 2)
    assistf(dst, "Element %ld of List", arg + 1);
  else
    assistf(dst, "List to be Unpacked");
}

}  // namespace

void *unpack_new(t_symbol *, long argc, t_atom *argv) {
  if (!g_class) return nullptr;
  std::vector<Element> elements;
  for (long i = 0; i < argc; ++i)
    if (isNumber(argv + i) || argv[i].a_type == atomtype_sym) elements.push_back(elementFrom(argv[i]));
  if (elements.empty()) elements.assign(2, Element{{atomtype_long, {0}}, atomtype_long, nullptr});
  auto *block = static_cast<Element *>(sysmem_newptr((long)(elements.size() * sizeof(Element))));
  if (!block) return nullptr;
  auto *x = static_cast<t_unpack *>(object_alloc(g_class));
  if (!x) {
    sysmem_freeptr(block);
    return nullptr;
  }
  x->count = (long)elements.size();
  x->elements = block;
  for (long k = 0; k < x->count; ++k) block[k] = elements[k];
  for (long k = x->count - 1; k >= 0; --k) block[k].outlet = outlet_new(x, outletType(block[k].type));
  return x;
}

void unpack_initclass() {
  t_class *c =
      class_new("unpack", asMethod(unpack_new), asMethod(unpackFree), sizeof(t_unpack), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(unpackBang), "bang", 0);
  class_addmethod(c, asMethod(unpackList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(unpackInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(unpackFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(unpackAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(unpackAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
