// What a patch costs per object per frame when it drives thousands of engine
// objects through their boxes: a "position" message and an attribute set,
// each through a wrapped box and against the engine object's own.
// Goal: the box adds at most 0.5 us to the engine's own setter.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "kernel/core/obex_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

namespace {

// Times one "position" message and one float attribute set on an engine object, sent either
// straight to it or to a box wrapping it. On its first call makeBox sets up both classes, and on
// each call it makes a box whose constructor creates the engine object and binds it. The position
// and scale helpers pick the target from a flag, so both variants of a pair run the same loop and
// differ only in what the box adds. Each benchmark frees its box, and the box frees the engine
// object.
template <typename F>
method m(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

struct Solid {
  t_object ob;
  double position[3];
  double scale;
};
void *g_solid = nullptr;

void *solidNew() { return rvx_object_alloc(g_solid); }
void solidPosition(Solid *x, t_symbol *, long count, t_atom *atoms) {
  // Stores at most three coordinates: a count of 2 leaves the third as it was, and a count of 0
  // changes nothing.
  for (long i = 0; i < 3 && i < count; ++i) x->position[i] = atom_getfloat(atoms + i);
}

struct Box {
  t_object ob;
  void *obex;
  t_object *engine;
};
t_class *g_box = nullptr;

void *boxNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Box *>(zel_rvx_object_alloc(g_box, "rvxboxbench_solid"));
  if (!x) return nullptr;
  // The box is returned even if this yields null, which is why boxFree and both benchmarks test
  // engine before using it.
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxboxbench_solid")));
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  return x;
}
void boxFree(Box *x) {
  // The engine object goes first, while the box that holds its pointer can still be read.
  if (x->engine) object_free(x->engine);
  zel_rvx_object_free(x);
}

Box *makeBox() {
  // A static initialiser runs once per process, so later calls skip the registration and only make
  // a box.
  static bool ready = [] {
    obex_init();
    g_solid = rvx_class_new(gensym("rvxboxbench_solid"), m(solidNew), nullptr, sizeof(Solid), 0L);
    rvx_class_addmethod(g_solid, m(solidPosition), "position", RVX_METHOD_PUBLIC, 0L);
    class_addattr(static_cast<t_class *>(g_solid), attr_offset_new("scale", gensym("float64"), RVX_ATTR_FLAGS,
                                                                   nullptr, nullptr, offsetof(Solid, scale)));
    rvx_class_register(g_solid);
    g_box = class_new("rvxboxbench", m(boxNew), m(boxFree), sizeof(Box), nullptr, atomtype_gimme, 0);
    zel_rvx_class_obex_setup(g_box, offsetof(Box, obex));
    // The wrap takes g_solid, so the engine class has to be complete by now.
    zel_rvx_class_wrap_standard(g_box, g_solid, 0);
    zel_rvx_class_ob3d_wrap(g_box);
    class_register(gensym("box"), g_box);
    return true;
  }();
  (void)ready;
  return static_cast<Box *>(object_new_typed(gensym("box"), gensym("rvxboxbench"), 0, nullptr));
}

void position(benchmark::State &state, bool throughBox) {
  Box *x = makeBox();
  if (!x || !x->engine) {
    state.SkipWithError("no box");
    return;
  }
  t_atom xyz[3];
  atom_setfloat(xyz, 0.5);
  atom_setfloat(xyz + 1, -1.);
  atom_setfloat(xyz + 2, 2.);
  t_symbol *s = gensym("position");
  void *to = throughBox ? static_cast<void *>(x) : static_cast<void *>(x->engine);
  for (auto _ : state) object_method_typed(to, s, 3, xyz, nullptr);
  benchmark::DoNotOptimize(reinterpret_cast<Solid *>(x->engine)->position[2]);
  object_free(x);
}
void BM_PositionOnTheEngineObject(benchmark::State &state) { position(state, false); }
void BM_PositionThroughTheBox(benchmark::State &state) { position(state, true); }
BENCHMARK(BM_PositionOnTheEngineObject);
BENCHMARK(BM_PositionThroughTheBox);

void scale(benchmark::State &state, bool throughBox) {
  Box *x = makeBox();
  if (!x || !x->engine) {
    state.SkipWithError("no box");
    return;
  }
  t_symbol *s = gensym("scale");
  void *to = throughBox ? static_cast<void *>(x) : static_cast<void *>(x->engine);
  double v = 0;
  // The value rises 1, 2, 3 and so on, so no set repeats the one before it.
  for (auto _ : state) object_attr_setfloat(to, s, v += 1);
  benchmark::DoNotOptimize(reinterpret_cast<Solid *>(x->engine)->scale);
  object_free(x);
}
void BM_AttributeOnTheEngineObject(benchmark::State &state) { scale(state, false); }
void BM_AttributeThroughTheBox(benchmark::State &state) { scale(state, true); }
BENCHMARK(BM_AttributeOnTheEngineObject);
BENCHMARK(BM_AttributeThroughTheBox);

}  // namespace
