// The framework calls the 3D-object base makes a dozen times per object per
// frame: a method call with a cached selector (against the kernel's own
// object_method), an offset attribute's get and set, a matrix product, and
// the world transform of a node under two parents after a change.
// Goals: the method call within twice object_method; the product below 20 ns.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "kernel/core/obex_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

namespace {

// Times single framework calls on a small class whose one integer field is reached by a method and
// by an attribute, then a matrix product and a chain of three nodes. On its first call makeThing
// sets up the class, and on each call it returns a new instance. The two "poke" benchmarks run the
// same method through different dispatchers, so their difference is the cost of dispatch.
struct Thing {
  t_object ob;
  t_atom_long value;
};

t_class *g_thing = nullptr;

void *thingNew() {
  auto *x = static_cast<Thing *>(rvx_object_alloc(g_thing));
  if (x) x->value = 0;
  return x;
}

void *thingPoke(Thing *x, void *v) {
  // The argument is an integer carried in a pointer, never an address: (void *)1 adds 1.
  x->value += (t_atom_long)(t_ptr_int)v;
  return nullptr;
}

Thing *makeThing() {
  static bool ready = [] {
    obex_init();
    g_thing = static_cast<t_class *>(rvx_class_new(gensym("rvxbench_thing"),
                                                   reinterpret_cast<method>(reinterpret_cast<void (*)()>(thingNew)),
                                                   nullptr, sizeof(Thing), 0L));
    rvx_class_addmethod(g_thing, reinterpret_cast<method>(reinterpret_cast<void (*)()>(thingPoke)), "poke",
                        RVX_METHOD_CANT, 0L);
    // The flags and the field's byte offset also travel as pointer-sized values. The offset ties
    // the attribute to value in Thing, so it must come from offsetof.
    rvx_class_addattr(g_thing, static_cast<t_object *>(rvx_object_new(
                                   gensym("rvx_attr_offset"), gensym("value"), gensym("long"),
                                   (void *)(long)RVX_ATTR_FLAGS, nullptr, nullptr, (void *)offsetof(Thing, value))));
    rvx_class_register(g_thing);
    return true;
  }();
  (void)ready;
  return static_cast<Thing *>(rvx_object_new(gensym("rvxbench_thing")));
}

void BM_RvxMethodImp(benchmark::State &state) {
  Thing *x = makeThing();
  t_symbol *poke = gensym("poke");
  // The selector is looked up before the loop, so gensym is not timed. Arguments that thingPoke
  // does not take are passed as null.
  for (auto _ : state) rvx_object_method_imp(x, poke, (void *)1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  benchmark::DoNotOptimize(x->value);
  rvx_object_free(x);
}
BENCHMARK(BM_RvxMethodImp);

void BM_KernelObjectMethod(benchmark::State &state) {
  Thing *x = makeThing();
  t_symbol *poke = gensym("poke");
  for (auto _ : state) object_method(x, poke, (void *)1);
  benchmark::DoNotOptimize(x->value);
  rvx_object_free(x);
}
BENCHMARK(BM_KernelObjectMethod);

void BM_RvxAttrGetSetLong(benchmark::State &state) {
  Thing *x = makeThing();
  t_symbol *value = gensym("value");
  for (auto _ : state) {
    // One pass is a get and a set, so the reported time covers both.
    rvx_attr_setlong(x, value, rvx_attr_getlong(x, value) + 1);
  }
  benchmark::DoNotOptimize(x->value);
  rvx_object_free(x);
}
BENCHMARK(BM_RvxAttrGetSetLong);

void BM_RvxMat4Mult(benchmark::State &state) {
  t_rvx_mat4 a, b, d;
  rvx_mat4_from_axisangle(&a, 0.3f, 0, 0, 1);
  rvx_mat4_identity(&b);
  rvx_mat4_set_translation(&b, 1, 2, 3);
  for (auto _ : state) {
    rvx_mat4_mult(&d, &a, &b);
    // Both operands stay the same, so this keeps the compiler from dropping the repeated product.
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_RvxMat4Mult);

void BM_RvxNodeWorldAfterChange(benchmark::State &state) {
  // Called for its one-time set-up, which runs obex_init before the nodes are made.
  makeThing();
  void *top = rvx_object_new(gensym("rvx_anim_node"));
  void *mid = rvx_object_new(gensym("rvx_anim_node"));
  void *leaf = rvx_object_new(gensym("rvx_anim_node"));
  // Nodes are linked by name: mid takes top's name as its "anim", and leaf takes mid's.
  rvx_attr_setsym(mid, gensym("anim"), rvx_attr_getsym(top, gensym("name")));
  rvx_attr_setsym(leaf, gensym("anim"), rvx_attr_getsym(mid, gensym("name")));
  float pos[3] = {0, 0, 0}, world[16];
  for (auto _ : state) {
    // Moving top before each read means leaf's world transform is asked for after a change two
    // levels up, not on an unchanged chain.
    pos[0] += 0.001f;
    rvx_attr_setfloat_array(top, gensym("position"), 3, pos);
    rvx_attr_getfloat_array(leaf, gensym("worldtransform"), 16, world);
    benchmark::DoNotOptimize(world);
  }
  // Children are freed before the parents they name.
  rvx_object_free(leaf);
  rvx_object_free(mid);
  rvx_object_free(top);
}
BENCHMARK(BM_RvxNodeWorldAfterChange);

}  // namespace
