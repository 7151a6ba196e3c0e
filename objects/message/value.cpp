// value (alias "v"): one stored message shared by every value of a name,
// kept in the name's bus. Storing sends nothing; "bang" sends what is
// stored. Invariant: the value holds one reference to its bus.

#include <cstddef>
#include <vector>

#include "objects/message/message_internal.h"
#include "objects/message/through.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Keeps one message in a bus looked up by name, so objects created with the same name store to and
// read from one place. The input handlers turn what arrives into atoms for through_store, with the
// selector of a symbol or worded message as the first atom. A bang has through_withvalue hand the
// stored atoms to sendStored, which rebuilds the message from them. The bus is taken at creation
// and given back when the object is freed.
struct t_value {
  t_object ob;
  t_through *bus;
  void *outlet;
};

// A field added before the bus must keep this offset equal in both structs, or the build stops
// here.
static_assert(offsetof(t_value, bus) == offsetof(t_bususer, bus), "the bus where the editor reads it");

t_class *g_class = nullptr;

void *valueNew(t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv->a_type != atomtype_sym) {
    // No object exists yet, so the error is posted on the one bound to ps_pound_B.
    object_error(static_cast<t_object *>(ps_pound_B->s_thing), "value: new: missing or bad arguments");
    return nullptr;
  }
  t_through *bus = through_new(argv->a_w.w_sym);
  if (!bus) return nullptr;
  auto *x = static_cast<t_value *>(object_alloc(g_class));
  if (!x) {
    // The bus was taken before the object, so this reference must be given back by hand.
    through_detach(bus);
    return nullptr;
  }
  x->bus = bus;
  x->outlet = outlet_new(x, nullptr);
  // Arguments after the name are stored at once: "value foo 1 2" stores 1 2. With the name alone
  // nothing is stored.
  if (argc > 1) through_store(bus, argc - 1, argv + 1);
  return x;
}

void valueFree(t_value *x) { through_detach(x->bus); }

// Three atoms foo 1 2 leave as the message foo with two arguments, 1 2 leaves as a list, and an
// empty store sends nothing. The last argument is the t_value that valueBang passed.
void sendStored(long count, t_atom *atoms, void *arg) {
  void *out = static_cast<t_value *>(arg)->outlet;
  if (count == 1)
    outletAtom(out, atoms);
  else if (count > 1 && atoms->a_type == atomtype_sym)
    outlet_anything(out, atoms->a_w.w_sym, (short)(count - 1), atoms + 1);
  else if (count > 1)
    outlet_list(out, nullptr, (short)count, atoms);
}

void valueBang(t_value *x) { through_withvalue(x->bus, sendStored, x); }

void valueInt(t_value *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  through_store(x->bus, 1, &a);
}

void valueFloat(t_value *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  through_store(x->bus, 1, &a);
}

void valueSymbol(t_value *x, t_symbol *s) {
  t_atom a[2];
  // Keeping the selector gives two atoms, so a later bang sends "symbol" with its word instead of
  // taking the single-atom path.
  atom_setsym(a, ps_symbol);
  atom_setsym(a + 1, s);
  through_store(x->bus, 2, a);
}

void valueList(t_value *x, t_symbol *, long argc, t_atom *argv) { through_store(x->bus, argc, argv); }

void valueAnything(t_value *x, t_symbol *s, long argc, t_atom *argv) {
  // The extra place is for the selector: foo 1 2 becomes three atoms.
  std::vector<t_atom> atoms((size_t)argc + 1);
  atom_setsym(&atoms[0], s);
  for (long i = 0; i < argc; ++i) atoms[(size_t)i + 1] = argv[i];
  through_store(x->bus, (long)atoms.size(), atoms.data());
}

void valueAssist(t_value *x, void *, long msg, long, char *dst) {
  if (msg == 2)
    assistf(dst, "Value Shared by All value %s Objects", x->bus->name->s_name);
  else
    assistf(dst, "%s", "int or float Sets Value, bang Causes Output");
}

}  // namespace

void value_initclass() {
  t_class *c = class_new("value", asMethod(valueNew), asMethod(valueFree), sizeof(t_value), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(valueBang), "bang", 0);
  class_addmethod(c, asMethod(valueInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(valueFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(valueSymbol), "symbol", atomtype_sym, 0);
  class_addmethod(c, asMethod(valueList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(valueAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(nothing), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(valueAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  class_alias(c, ps_v);
  g_class = c;
}

}  // namespace zel::message
