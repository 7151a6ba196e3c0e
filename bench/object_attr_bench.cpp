// Costs of reading and writing an attribute by name: an offset attribute
// of the class (the commonest kind), the same field through custom
// accessors and a stored-value attribute of the object's own, with 0, 10
// and 1000 attached clients that hear every write.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/zel.h"

namespace {

// Times object_attr_getlong and object_attr_setlong on one Bench object through three routes: a
// field at an offset, the same field behind accessors, and an attribute added to the object
// itself. newBench makes the object, Clients surrounds it with listeners whose notify method does
// nothing, and getLong or setLong runs the loop for the attribute name it is given. Both classes
// are registered once, on first use.
struct Bench {
  t_object ob;
  t_hashtab *store;
  t_atom_long value;
};

t_zel_err customGet(Bench *x, t_object *, long *count, t_atom **atoms) {
  return atom_setformat(count, atoms, "x", x->value);
}

// An empty list leaves the value alone and still reports success; atoms after the first are
// ignored.
t_zel_err customSet(Bench *x, t_object *, long count, t_atom *atoms) {
  if (count > 0 && atoms) x->value = atom_getlong(atoms);
  return KERR_NONE;
}

t_zel_err ignoreNotify(t_object *, t_symbol *, t_symbol *, void *, void *) { return KERR_NONE; }

t_class *benchClass() {
  static t_class *c = [] {
    obex_init();
    t_class *k = class_new("attrbench", nullptr, nullptr, sizeof(Bench), nullptr, 0);
    class_obexoffset_set(k, offsetof(Bench, store));
    class_addattr(k, attr_offset_new("offset", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Bench, value)));
    // Shares its storage with "offset", so the two attributes differ in the route taken and not in
    // the data.
    class_addattr(k, attr_offset_new("custom", gensym("long"), 0, zel::asMethod(customGet), zel::asMethod(customSet),
                                     (long)offsetof(Bench, value)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("attrbenchlistener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(ignoreNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// "stored" is added to this one object, not to its class, so every new Bench needs the call again.
Bench *newBench() {
  auto *x = static_cast<Bench *>(object_alloc(benchClass()));
  object_addattr_parse(x, "stored", gensym("long"), 0, "0");
  return x;
}

// Attaches range(0) clients, so a write pays for the notification walk.
class Clients {
 public:
  // The Bench is borrowed and must outlive this object, while the clients made here are owned.
  // With n = 0 nothing is attached at all.
  Clients(Bench *x, long n) : x_(x) {
    for (long i = 0; i < n; ++i) {
      auto *client = static_cast<t_object *>(object_alloc(listenerClass()));
      object_attach_byptr_register(client, x, gensym("nobox"));
      clients_.push_back(client);
    }
  }
  ~Clients() {
    for (t_object *client : clients_) {
      // Detaching comes before freeing, so that x_ is not left with a client that is gone.
      object_detach_byptr(client, x_);
      freeobject(client);
    }
  }

 private:
  Bench *x_;
  std::vector<t_object *> clients_;
};

void getLong(benchmark::State &state, const char *name) {
  Bench *x = newBench();
  {
    // The inner block ends the clients' life before the Bench is freed; without it their
    // destructor would detach from a freed object.
    Clients clients(x, state.range(0));
    t_symbol *s = gensym(name);
    for (auto _ : state) benchmark::DoNotOptimize(object_attr_getlong(x, s));
  }
  freeobject(&x->ob);
}

void setLong(benchmark::State &state, const char *name) {
  Bench *x = newBench();
  {
    Clients clients(x, state.range(0));
    t_symbol *s = gensym(name);
    t_atom_long i = 0;
    // Counting up gives 1, 2, 3 and so on, so no write repeats the value of the one before.
    for (auto _ : state) benchmark::DoNotOptimize(object_attr_setlong(x, s, ++i));
  }
  freeobject(&x->ob);
}

void BM_GetLongAtOffset(benchmark::State &state) { getLong(state, "offset"); }
void BM_SetLongAtOffset(benchmark::State &state) { setLong(state, "offset"); }
void BM_GetLongThroughAccessors(benchmark::State &state) { getLong(state, "custom"); }
void BM_SetLongThroughAccessors(benchmark::State &state) { setLong(state, "custom"); }
void BM_GetLongStored(benchmark::State &state) { getLong(state, "stored"); }
void BM_SetLongStored(benchmark::State &state) { setLong(state, "stored"); }

BENCHMARK(BM_GetLongAtOffset)->Arg(0)->Arg(10)->Arg(1000);
BENCHMARK(BM_SetLongAtOffset)->Arg(0)->Arg(10)->Arg(1000);
// The accessor route runs without clients only, which leaves the cost of the route itself to
// compare with the other Arg(0) rows.
BENCHMARK(BM_GetLongThroughAccessors)->Arg(0);
BENCHMARK(BM_SetLongThroughAccessors)->Arg(0);
BENCHMARK(BM_GetLongStored)->Arg(0)->Arg(10)->Arg(1000);
BENCHMARK(BM_SetLongStored)->Arg(0)->Arg(10)->Arg(1000);

}  // namespace
