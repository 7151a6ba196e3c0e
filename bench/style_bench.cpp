// Costs views pay at every paint: a box's "bgcolor" that it inherits four
// levels up (its style, that style's parent, its patcher, the global
// style), beside a direct read of an offset attribute; a theme colour by
// id beside the hash table look-up under it; and loading a theme of 200
// colours while 1,000 attributes follow them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "patcher/jbox_internal.h"
#include "patcher/styles/style_internal.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/zel.h"
#include "zel/style.h"

namespace {

// Builds a small world of one patcher, two styles and 200 theme colours, then times how attribute
// and colour reads find their value in it. The box type has two colour attributes of the same
// shape: "bgcolor" takes part in styles and "plain" does not, so the same read loop over both
// shows the cost of inheritance. world() must run before a benchmark touches the kernel, because
// its first call starts the core and registers the box class. The theme benchmark adds 1,000 boxes
// bound to those colours and frees them when done. The box member has to stay first, as pointers
// to this struct are also used as pointers to its t_object.
struct StyledBox {
  zel::patcher::Box box;
  double bgcolor[4];
  double plain[4];
};

t_class *boxClass() {
  static t_class *c = [] {
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    jpatcher_initclass();
    // The class is looked up by the name it was created under, which works because registration
    // below happens before an instance is made. The unary plus turns the captureless lambda into a
    // plain function pointer.
    auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
      auto *x = static_cast<StyledBox *>(object_alloc(class_findbyname(gensym("box"), s)));
      if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) return nullptr;
      // The box's object pointer is set before jbox_ready, so it is in place when the box is
      // declared ready.
      x->box.object = &x->box.ob;
      jbox_ready(&x->box.ob);
      return x;
    };
    t_class *k = class_new("stylebenchbox", zel::asMethod(make),
                           zel::asMethod(+[](StyledBox *x) { jbox_free(&x->box.ob); }), sizeof(StyledBox), nullptr,
                           atomtype_gimme, 0);
    jbox_initclass(k, 0);
    // Four doubles stored in the struct at this offset, with a setter that takes colour values.
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr,
                                           zel::asMethod(jgraphics_attr_setrgba), 0, offsetof(StyledBox, bgcolor)));
    class_attr_addattr_format(k, "bgcolor", "style", gensym("symbol"), 0, "s", gensym("rgba"));
    // This mark makes "bgcolor" follow styles; "plain" below lacks it and serves as the baseline.
    class_attr_setstyle(k, "bgcolor");
    class_addattr(k, attr_offset_array_new("plain", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(StyledBox, plain)));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Has no destructor, so what it makes lives until the process ends and can be shared by the
// benchmarks.
struct World {
  t_object *patcher;
  t_object *box;
  World() {
    // Has to come first: it starts the kernel and registers the class that the box below is made
    // from.
    boxClass();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    t_object *child = style_new(gensym("benchchild"));
    // The parent is linked by name, so it can be set before that style is stored. The child goes
    // into the patcher and the parent under a null patcher, which puts them on different levels of
    // the search.
    zel::styles::asStyle(child)->parent = gensym("benchparent");
    style_store(patcher, gensym("benchchild"), child);
    style_store(nullptr, gensym("benchparent"), style_new(gensym("benchparent")));
    t_atom args[2];
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("style"), gensym("benchchild"));
    atom_setobj(args, patcher);
    atom_setobj(args + 1, d);
    box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("stylebenchbox"), 2, args));
    for (int i = 0; i < 200; ++i) {
      // Red tells the colours apart: number 117 gets 117 / 200 = 0.585.
      const t_jrgba c{i / 200.0, 0.5, 0.5, 1};
      jcolor_new(gensym(("bench_colour_" + std::to_string(i)).c_str()), &c, nullptr, 1, nullptr, nullptr, nullptr);
    }
  }
};

// Built on the first call, which the benchmarks make before their timed loops.
World &world() {
  static World w;
  return w;
}

void readColour(benchmark::State &state, const char *attr) {
  t_object *box = world().box;
  t_atom buf[4];
  for (auto _ : state) {
    // The count and the pointer are passed by address, so both are set again for every read. With
    // n at 4 and a at buf, the call is offered room for the four components. The gensym inside the
    // loop is timed for both attributes alike.
    long n = 4;
    t_atom *a = buf;
    object_attr_getvalueof(box, gensym(attr), &n, &a);
    benchmark::DoNotOptimize(a[0]);
  }
}

void BM_OffsetColourRead(benchmark::State &state) { readColour(state, "plain"); }
BENCHMARK(BM_OffsetColourRead);

void BM_InheritedBgcolorFourLevelsUp(benchmark::State &state) { readColour(state, "bgcolor"); }
BENCHMARK(BM_InheritedBgcolorFourLevelsUp);

void BM_HashtabLookup(benchmark::State &state) {
  world();
  t_hashtab *table = hashtab_new(0);
  // Holds 200 keys, as many as the theme has bench colours, so the two look-ups can be compared.
  for (int i = 0; i < 200; ++i) hashtab_storelong(table, gensym(("k" + std::to_string(i)).c_str()), i);
  t_symbol *key = gensym("k117");
  for (auto _ : state) {
    t_atom_long v = 0;
    hashtab_lookuplong(table, key, &v);
    benchmark::DoNotOptimize(v);
  }
  freeobject(reinterpret_cast<t_object *>(table));
}
BENCHMARK(BM_HashtabLookup);

void BM_ThemeColourById(benchmark::State &state) {
  world();
  // Interned outside the loop, so the symbol look-up is not part of the figure.
  t_symbol *id = gensym("bench_colour_117");
  for (auto _ : state) {
    t_jrgba c;
    jcolor_getcolor(id, &c, nullptr);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_ThemeColourById);

void BM_LoadThemeOf200With1000Bound(benchmark::State &state) {
  World &w = world();
  std::vector<t_object *> boxes;
  t_atom args[2];
  atom_setobj(args, w.patcher);
  for (int i = 0; i < 1000; ++i) {
    t_dictionary *d = dictionary_new();
    atom_setobj(args + 1, d);
    auto *b = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("stylebenchbox"), 2, args));
    // With i % 200, five boxes follow one colour: boxes 0, 200, 400, 600 and 800 are linked to
    // bench_colour_0.
    jcolor_linkcolor(b, gensym(("bench_colour_" + std::to_string(i % 200)).c_str()), gensym("plain"));
    boxes.push_back(b);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  std::vector<t_dictionary *> entries;
  for (int i = 0; i < 200; ++i) {
    t_dictionary *e = dictionary_new();
    // The ids are those World created, so loading an entry addresses colours that boxes are linked
    // to.
    dictionary_appendsym(e, gensym("id"), gensym(("bench_colour_" + std::to_string(i)).c_str()));
    t_atom c[4];
    for (int k = 0; k < 4; ++k) atom_setfloat(c + k, 0.25);
    dictionary_appendatoms(e, gensym("oncolor"), 4, c);
    entries.push_back(e);
  }
  // One iteration is a whole theme of 200 entries. The dictionaries are built beforehand and
  // reused, so they are freed only after the loop.
  for (auto _ : state)
    for (t_dictionary *e : entries) jcolor_fromdictionary(e, 0);
  for (t_dictionary *e : entries) freeobject(reinterpret_cast<t_object *>(e));
  for (t_object *b : boxes) freeobject(b);
}
BENCHMARK(BM_LoadThemeOf200With1000Bound)->Unit(benchmark::kMillisecond);

}  // namespace
