// random: a pseudo-random integer or float in [low, high) on "bang", from
// the object's own xoshiro256+ generator or, in "classic" mode, from the
// kernel's shared one. Invariant: low's value is never above high's.

#include <cstddef>

#include "objects/message/message_internal.h"
#include "objects/message/random_xoshiro.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// The bounds stay atoms so that each keeps its integer or float type; creation looks at those
// types, and randomBang converts them when it draws.
struct t_random {
  t_object ob;
  void *outlet;
  uint64_t state[4];
  char classic;
  char floatoutput;
  t_atom range[2];  // low, high
  void *proxy;
  t_atom_long seed;
  char attrSeeded;  // a creation attribute set "seed"
};

// Set at the end of random_initclass and read by randomNew to allocate objects.
t_class *g_class = nullptr;

// Keeps the two bounds as the atoms they were, the smaller value first.
void setRange(t_random *x, const t_atom &a, const t_atom &b) {
  // Compared as floats so that mixed types can be ordered: 10 and 2.5 are stored as 2.5, 10. Equal
  // bounds keep their order.
  bool swapped = atom_getfloat(&b) < atom_getfloat(&a);
  x->range[0] = swapped ? b : a;
  x->range[1] = swapped ? a : b;
}

// Seeds the object's own state and also the kernel's shared generator, so the numbers drawn by
// other "classic" objects change as well. The field keeps the seed the generator reports as used,
// which may differ from the one asked for.
void seedWith(t_random *x, t_atom_long seed) {
  uint64_t used = random_xoshiro256_seed((uint64_t)seed, x->state);
  rand_setseed((int32_t)used);
  x->seed = (t_atom_long)used;
}

void *randomNew(t_symbol *, long argc, t_atom *argv) {
  long n = attr_args_offset(argc, argv);
  auto *x = static_cast<t_random *>(object_alloc(g_class));
  if (!x) return nullptr;
  t_atom low, high;
  atom_setlong(&low, 0);
  atom_setlong(&high, 1);
  if (n > 0 && isNumber(argv)) {
    high = argv[0];
    // A zero bound would leave an empty range, so it becomes 1 of the same type. A negative
    // argument is kept and ordered by setRange: -5 gives the range from -5 up to 0.
    if (atom_getfloat(&high) == 0) {
      if (high.a_type == atomtype_float) atom_setfloat(&high, 1.0);
      else atom_setlong(&high, 1);
    }
  }
  setRange(x, low, high);
  t_atom_long seed = n > 1 ? atom_getlong(argv + 1) : 0;
  x->proxy = proxy_new(x, 1, nullptr);
  x->outlet = outlet_new(x, nullptr);
  attr_args_process(x, argc, argv);
  // Checked after the attributes are processed, so a float bound from "@range" turns on float
  // output just as a float argument does.
  if (x->range[0].a_type == atomtype_float || x->range[1].a_type == atomtype_float) x->floatoutput = 1;
  // A seed given as a creation attribute stands unless an argument names one.
  if (n > 1 || !x->attrSeeded) seedWith(x, seed);
  return x;
}

void randomFree(t_random *x) {
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
}

// Float output draws from the object's own generator even when "classic" is on. With bounds 2 and
// 6, a draw of 0.25 gives 4 * 0.25 + 2 = 3.
void randomBang(t_random *x) {
  if (x->floatoutput) {
    double u = random_xoshiro256_nextdouble_unipolar(x->state);
    double low = atom_getfloat(&x->range[0]), high = atom_getfloat(&x->range[1]);
    zel::outlet::sendFloat(x->outlet, (high - low) * u + low);
    return;
  }
  t_atom_long low = atom_getlong(&x->range[0]), high = atom_getlong(&x->range[1]);
  // The width is taken in unsigned arithmetic, so bounds far apart cannot overflow. With low -3
  // and high 4 the width is 7, and a draw of 16 gives -3 + 16 % 7 = -1.
  uint64_t d = (uint64_t)high - (uint64_t)low;
  // Float bounds can meet once cut to integers: 0.2 and 0.8 both become 0. A width of 1 then
  // avoids a division by zero and always yields low.
  if (high <= low) d = 1;
  uint64_t r = x->classic ? (uint64_t)rerand() : random_xoshiro256_nextint(x->state);
  zel::outlet::sendInt(x->outlet, (t_atom_long)((uint64_t)low + r % d));
}

bool rightInlet(t_random *x) { return proxy_getinlet(&x->ob) == 1; }

// A number in the left inlet is ignored. Below 2 the upper bound becomes 1, which keeps low under
// high without setRange; the touch announces the change, since the fields are written directly.
void randomInt(t_random *x, t_atom_long n) {
  if (!rightInlet(x)) return;
  atom_setlong(&x->range[0], 0);
  atom_setlong(&x->range[1], n < 2 ? 1 : n);
  object_attr_touch(x, ps_range);
}

void randomFloat(t_random *x, double f) {
  if (!rightInlet(x)) return;
  atom_setfloat(&x->range[0], 0.0);
  atom_setfloat(&x->range[1], f > 0 ? f : 1.0);
  object_attr_touch(x, ps_range);
}

// Sent through the attribute, so the setter orders the bounds and listeners are told. Lists
// shorter than two are ignored.
void randomList(t_random *x, t_symbol *, long argc, t_atom *argv) {
  if (argc >= 2 && rightInlet(x)) object_attr_setvalueof(x, ps_range, argc, argv);
}

t_zel_err random_attr_range_set(t_random *x, void *, long argc, t_atom *argv) {
  if (argc < 2 || !argv) return KERR_GENERIC;
  setRange(x, argv[0], argv[1]);
  return KERR_NONE;
}

t_zel_err random_attr_range_get(t_random *x, void *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_GENERIC;
  // Without a buffer from the caller, one is allocated and handed over; a buffer passed in must
  // have room for two atoms.
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(2 * (long)sizeof(t_atom)));
    if (!*argv) {
      *argc = 0;
      return KERR_OUTOFMEM;
    }
  }
  *argc = 2;
  if (x->floatoutput) {
    atom_setfloat(*argv, atom_getfloat(&x->range[0]));
    atom_setfloat(*argv + 1, atom_getfloat(&x->range[1]));
  } else {
    t_atom_long low = atom_getlong(&x->range[0]), high = atom_getlong(&x->range[1]);
    atom_setlong(*argv, low);
    // Reports the range that randomBang really uses: bounds 0.2 and 0.8 read as 0 and 1, matching
    // its width of 1.
    atom_setlong(*argv + 1, high == low ? high + 1 : high);
  }
  return KERR_NONE;
}

t_zel_err random_attr_seed_set(t_random *x, void *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_GENERIC;
  seedWith(x, atom_getlong(argv));
  // Read at the end of randomNew, where it keeps the default seed from replacing this one.
  x->attrSeeded = 1;
  return KERR_NONE;
}

void randomAssist(t_random *, void *, long msg, long arg, char *dst) {
  if (msg == 2) assistf(dst, " Random Number Output");
  else assistf(dst, "%s", arg == 0 ? " Causes Random Number Output" : " Set the Random Number Range");
}

}  // namespace

void random_initclass() {
  t_class *c =
      class_new("random", asMethod(randomNew), asMethod(randomFree), sizeof(t_random), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(randomBang), "bang", 0);
  class_addmethod(c, asMethod(randomInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(randomFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(randomList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(randomAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  addOnOffAttr(c, "classic", offsetof(t_random, classic), "Use Bad Old Random Number Generator");
  addOnOffAttr(c, "floatoutput", offsetof(t_random, floatoutput), "Generate Floating-Point Values");
  class_addattr(c, attr_offset_array_new("range", ps_atom, 2, 0, asMethod(random_attr_range_get),
                                         asMethod(random_attr_range_set), 0, offsetof(t_random, range)));
  setAttrLabel(c, "range", "Range of Generated Values");
  class_addattr(
      c, attr_offset_new("seed", ps_atom_long, 0, nullptr, asMethod(random_attr_seed_set), offsetof(t_random, seed)));
  setAttrLabel(c, "seed", "Random Seed");
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
