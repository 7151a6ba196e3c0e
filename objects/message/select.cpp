// select (also made as "sel" through the legacy creators): "bang" out of
// the outlet of the first value an input matches, or the input out of the
// rightmost (reject) outlet. Invariant: value k owns outlet k; there is
// always at least one value.

#include <cstddef>
#include <vector>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Tests input from the left inlet against a list of values and answers with one bang, or passes
// the input to reject. The single-item handlers call storeValue first, which consumes input from a
// right inlet as a new value; otherwise a test function asks matchNumber or matchSymbol for an
// index. selectList checks the inlet itself and calls the test functions directly. Two switches
// shape number matching: matchfloat compares as doubles with an optional tolerance, and loose
// compares truncated numbers.
struct t_select {
  t_object ob;
  void *reject;
  t_atom_long inletnum;
  void **proxies;  // inlets 1 .. count
  void **outlets;
  t_atom *values;
  long count;
  char loose;  // numbers also match by truncation
  char matchfloat;
  t_atom fuzzy;
  double epsilon;
};

t_class *g_class = nullptr;

void selectFree(t_select *x) {
  // select_new can give up with some arrays missing. The proxy array is allocated cleared, so
  // slots not yet filled are skipped.
  if (x->proxies)
    for (long k = 1; k <= x->count; ++k)
      if (x->proxies[k]) freeobject(static_cast<t_object *>(x->proxies[k]));
  sysmem_freeptr(x->proxies);
  sysmem_freeptr(x->outlets);
  sysmem_freeptr(x->values);
}

// A number in a right inlet sets its value; true when it came in one.
bool storeValue(t_select *x, const t_atom &value, bool number) {
  long in = (long)proxy_getinlet(&x->ob);
  if (in <= 0) return false;
  if (in <= x->count) {
    x->values[in - 1] = value;
    // One number stored this way turns on truncating comparison for all values of the box, and
    // nothing here turns it off again. Symbols leave it alone.
    if (number && !x->matchfloat) x->loose = 1;
  }
  return true;
}

bool floatMatches(t_select *x, double in, const t_atom &v) {
  double value = atom_getfloat(&v);
  // A tolerance of 0 means exact equality; otherwise a nonzero answer from fuzzy_floatcmp counts
  // as a match.
  return x->epsilon == 0 ? in == value : fuzzy_floatcmp(in, value, x->epsilon) != 0;
}

// The first matching value's index, or -1.
long matchNumber(t_select *x, bool isFloat, t_atom_long n, double f) {
  for (long k = 0; k < x->count; ++k) {
    const t_atom &v = x->values[k];
    // In this mode int input is compared as a double, and the truncating rules below are skipped.
    if (x->matchfloat) {
      if (floatMatches(x, isFloat ? f : (double)n, v)) return k;
      continue;
    }
    // A float is cut before it meets an int value, so 3.7 matches a stored 3 even when loose is
    // off.
    t_atom_long in = isFloat ? truncated(f) : n;
    if (v.a_type == atomtype_long && v.a_w.w_long == in) return k;
    if (v.a_type == atomtype_float) {
      // A float value needs the uncut input: 3.5 matches 3.5 but not 3.7. With loose on, the next
      // line compares 3 with 3, so 3.7 and the int 3 match as well.
      if (isFloat && v.a_w.w_float == f) return k;
      if (x->loose && truncated(v.a_w.w_float) == in) return k;
    }
  }
  return -1;
}

long matchSymbol(t_select *x, t_symbol *s) {
  for (long k = 0; k < x->count; ++k)
    if (x->values[k].a_type == atomtype_sym && x->values[k].a_w.w_sym == s) return k;
  return -1;
}

void testInt(t_select *x, t_atom_long n) {
  long k = matchNumber(x, false, n, 0.0);
  if (k >= 0) zel::outlet::sendBang(x->outlets[k]);
  else zel::outlet::sendInt(x->reject, n);
}

void testFloat(t_select *x, double f) {
  long k = matchNumber(x, true, 0, f);
  // The reject outlet gets f as it came in, not the truncated number used for matching.
  if (k >= 0) zel::outlet::sendBang(x->outlets[k]);
  else zel::outlet::sendFloat(x->reject, f);
}

void testSymbol(t_select *x, t_symbol *s) {
  long k = matchSymbol(x, s);
  if (k >= 0) {
    zel::outlet::sendBang(x->outlets[k]);
    return;
  }
  t_atom a;
  atom_setsym(&a, s);
  // Sent under the name symbol with s as its argument, whereas testAnything sends s itself as the
  // message name.
  outlet_anything(x->reject, ps_symbol, 1, &a);
}

void testAnything(t_select *x, t_symbol *s, long argc, t_atom *argv) {
  // The name alone decides; arguments play no part in the match and are dropped when it succeeds.
  long k = matchSymbol(x, s);
  if (k >= 0) zel::outlet::sendBang(x->outlets[k]);
  else outlet_anything(x->reject, s, (short)argc, argv);
}

void selectInt(t_select *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  if (!storeValue(x, a, true)) testInt(x, n);
}

void selectFloat(t_select *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  if (!storeValue(x, a, true)) testFloat(x, f);
}

void selectSymbol(t_select *x, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  if (!storeValue(x, a, false)) testSymbol(x, s);
}

// A bang is handled as the symbol bang, so it can be a match value and can be stored from a right
// inlet.
void selectBang(t_select *x) { selectSymbol(x, ps_bang); }

void selectAnything(t_select *x, t_symbol *s, long argc, t_atom *argv) {
  t_atom a;
  atom_setsym(&a, s);
  if (!storeValue(x, a, false)) testAnything(x, s, argc, argv);
}

// Sets the first value without a test or output, and without switching loose on. Index 0 exists
// because select_new guarantees a value.
void selectIn1(t_select *x, t_atom_long n) { atom_setlong(&x->values[0], n); }

void selectList(t_select *x, t_symbol *, long argc, t_atom *argv) {
  if (argc <= 0 || proxy_getinlet(&x->ob) != 0) return;
  // The second item replaces the first value before the first item is tested, so in loose mode the
  // list 5 5 always finds a match. Later items are not read.
  if (x->loose && argc >= 2) x->values[0] = argv[1];
  switch (argv->a_type) {
    case atomtype_long: testInt(x, argv->a_w.w_long); break;
    case atomtype_float: testFloat(x, argv->a_w.w_float); break;
    case atomtype_sym: testAnything(x, argv->a_w.w_sym, 0, nullptr); break;
    default: break;
  }
}

t_zel_err select_fuzzy_set(t_select *x, void *, long argc, t_atom *argv) {
  return setFuzzy(&x->fuzzy, &x->epsilon, argc, argv);
}

void selectAssist(t_select *x, void *, long msg, long arg, char *dst) {
  if (msg == 1) {
    if (arg == 0) {
      assistf(dst, "Value to be Tested");
    } else if (arg <= x->count) {
      long size = 0;
      char *text = nullptr;
      // With size 0 and a null pointer atom_gettext allocates the text, so it has to be freed
      // here.
      atom_gettext(1, &x->values[arg - 1], &size, &text, 0);
      assistf(dst, "Set Value (%s) to Match", text ? text : "");
      sysmem_freeptr(text);
    }
  } else if (arg >= 0 && arg < x->count) {
    assistf(dst, "bang if Input Matches %s", atom_string(&x->values[arg]));
  } else {
    assistf(dst, "Input if Input Doesn't Match");
  }
}

}  // namespace

void *select_new(t_symbol *, long argc, t_atom *argv) {
  // This constructor is also visible outside the file, so it can be called while the class is not
  // yet registered.
  if (!g_class) return nullptr;
  // Match values are the arguments before the first attribute; the rest is left for
  // attr_args_process.
  long n = attr_args_offset(argc, argv);
  std::vector<t_atom> values(argv, argv + (n > 0 ? n : 0));
  if (values.empty()) values.push_back(t_atom{atomtype_long, {0}});
  auto *x = static_cast<t_select *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->count = (long)values.size();
  // Tests the raw argument count: a box with attributes but no values still gets the default 0,
  // yet does not start loose.
  x->loose = argc == 0;
  atom_setfloat(&x->fuzzy, 0.0);
  // This block is not cleared, so the copy loop below must fill it before anything reads a value.
  x->values = static_cast<t_atom *>(sysmem_newptr(x->count * (long)sizeof(t_atom)));
  x->outlets = static_cast<void **>(sysmem_newptrclear(x->count * (long)sizeof(void *)));
  x->proxies = static_cast<void **>(sysmem_newptrclear((x->count + 1) * (long)sizeof(void *)));
  if (!x->values || !x->outlets || !x->proxies) {
    freeobject(&x->ob);
    return nullptr;
  }
  for (long k = 0; k < x->count; ++k) x->values[k] = values[k];
  // Created from high to low, and reject before the others, because Max adds each new inlet or
  // outlet on the left.
  for (long k = x->count; k >= 1; --k) x->proxies[k] = proxy_new(x, k, &x->inletnum);
  x->reject = outlet_new(x, nullptr);
  for (long k = x->count - 1; k >= 0; --k) x->outlets[k] = outlet_new(x, "bang");
  // Runs last so that typed attributes override the defaults set above, such as the fuzzy value of
  // 0.
  attr_args_process(x, argc, argv);
  return x;
}

void select_initclass() {
  t_class *c =
      class_new("select", asMethod(select_new), asMethod(selectFree), sizeof(t_select), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(selectBang), "bang", 0);
  class_addmethod(c, asMethod(selectInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(selectIn1), "in1", atomtype_long, 0);
  class_addmethod(c, asMethod(selectFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(selectList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(selectAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(selectSymbol), "symbol", atomtype_sym, 0);
  class_addmethod(c, asMethod(selectAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  addOnOffAttr(c, "matchfloat", offsetof(t_select, matchfloat), "Match Float Values");
  class_attr_addattr_parse(c, "matchfloat", "introduced", ps_symbol, 0, "8.3.0");
  // A second attribute name over the same field, so setting either one changes both.
  addOnOffAttr(c, "exact", offsetof(t_select, matchfloat), "Match Float Values");
  class_attr_addattr_parse(c, "exact", "alias", ps_symbol, 0, "matchfloat");
  addFuzzyAttr(c, offsetof(t_select, fuzzy), asMethod(select_fuzzy_set));
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
