// "obex_tester" and "obex_tester_subclass": the kernel's live example of the
// object model. Every kind of method argument, offset, array and custom-
// accessor attributes with sticky attributes of attributes, a dictionary
// constructor and a subclass with super calls; the methods only report what
// they received, to the console and (where marked) the log.

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/atom_format.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/class_super.h"
#include "zel/dictionary.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_attr.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systimer.h"

namespace {

using zel::asMethod;

// The class's flags: 0x4 marks a dictionary constructor.
constexpr t_atom_ulong kTesterFlags = 0x6;
constexpr long kArraySize = 4;
// Iterations of the "task" method's busy loop.
constexpr long kTaskSteps = 100000000;

struct Tester {
  t_object ob;
  t_hashtab *obex;
  t_atom_long attrchar;
  t_atom_long attrint;
  float attrfloat;
  t_symbol *attrsym;
  t_atom_long attrintarray[kArraySize];
  t_atom attratomarray[kArraySize];
};

struct Subtester {
  Tester base;
  t_atom_long anotherattrint;
};

t_class *g_tester = nullptr;
t_class *g_subtester = nullptr;

// Posts to the console and writes the same line to the log.
template <typename... A>
void both(const char *format, A... args) {
  post(format, args...);
  char line[512];
  std::snprintf(line, sizeof line, format, args...);
  cpost("%s\n", line);
}

}  // namespace

extern "C" {

void obex_tester_free(Tester *) {}

t_zel_err obex_tester_getattrchar(Tester *x, t_object *, long *count, t_atom **atoms) {
  char allocated = 0;
  if (atom_alloc(count, atoms, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*atoms, (unsigned char)(x->attrchar & 0xff));
  *count = 1;
  return KERR_NONE;
}

t_zel_err obex_tester_attrchar(Tester *x, t_object *, long count, t_atom *atoms) {
  if (count > 0 && atoms) x->attrchar = atom_getlong(atoms);
  return KERR_NONE;
}

void obex_tester_cant(Tester *) { both("obex tester CANT"); }

void obex_tester_gimme(Tester *, t_symbol *, long argc, t_atom *) { post("obex tester gimme: ac %d", (int)argc); }

t_zel_err obex_tester_gimmeback(Tester *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  t_atom_long v = argc > 0 && argv ? atom_getlong(argv) : 0;
  post("obex tester gimmeback av = %d", (int)v);
  if (rv) atom_setlong(rv, argc > 0 ? v * v : -1);
  return KERR_NONE;
}

void obex_tester_bang(Tester *) { both("obex tester bang"); }
void obex_tester_int(Tester *, t_atom_long n) { both("obex tester int %lld", (long long)n); }
void obex_tester_float(Tester *, double f) { both("obex tester float %f", f); }
void obex_tester_symbol(Tester *, t_symbol *s) { both("obex tester symbol %s", s ? s->s_name : ""); }
void obex_tester_anything(Tester *, t_symbol *s, long, t_atom *) {
  post("obex tester anything: %s", s ? s->s_name : "");
}

void obex_tester_task(Tester *, t_symbol *, long, t_atom *) {
  both("obex tester starting backgroundtask");
  double start = systimer_gettime();
  double v = 0.74;
  for (long i = 0; i < kTaskSteps; ++i) v = std::hypot(std::sin(v), std::cos(v));
  both("obex tester finished backgroundtask result=%f time=%f", v, systimer_gettime() - start);
}

void obex_tester_complete(Tester *x, t_symbol *, long, t_atom *) {
  both("obex tester backgroundtask COMPLETE");
  freeobject(&x->ob);
}

void obex_tester_notify(Tester *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  both("obex tester NOTIFY: sender=%s, msg=%s, class=%s, obj=%p, data=%x", s ? s->s_name : "",
       msg ? msg->s_name : "", sender ? object_classname(sender)->s_name : "", (void *)x,
       (unsigned)(t_ptr_uint)data);
}

void *obex_tester_new(t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj) return nullptr;
  auto *d = static_cast<t_object *>(atom_getobj(argv));
  if (!d || object_classname(d) != ps_dictionary) return nullptr;
  auto *x = static_cast<Tester *>(object_alloc(g_tester));
  if (!x) return nullptr;
  x->attrsym = ps_;
  for (long i = 0; i < kArraySize; ++i) x->attrintarray[i] = 10 * i;
  attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(d));
  return x;
}

void obex_tester_subclass_int(Subtester *x, t_atom_long n) {
  both("SUBCLASS int %lld", (long long)n);
  post("SUBCLASS calling super int");
  object_super_method(&x->base.ob, ps_int, (void *)(t_ptr_int)n);
  post("SUBCLASS calling fakebang");
  object_this_method(&x->base.ob, ps_fakebang);
}

void *obex_tester_subclass_new(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<Subtester *>(
      class_super_construct_imp(g_subtester, s, (void *)(t_ptr_int)argc, argv, nullptr, nullptr, nullptr, nullptr,
                                nullptr));
  if (x) x->anotherattrint = 93;
  return x;
}

}  // extern "C"

namespace {

void addOffsetAttr(t_class *c, const char *name, const char *type, size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, (long)offset));
}

// A method attribute of value 1 for the methods added next.
void stickyMethodAttr(t_class *c, const char *name) {
  class_sticky(c, ps_sticky_method, gensym(name), attribute_new_parse(name, ps_long, 0, "1"));
}

void setSticky(t_class *c, const char *name, const char *value) {
  class_sticky(c, ps_sticky_attr, gensym(name), attribute_new_parse(name, ps_symbol, 0, value));
}

void buildTester() {
  t_class *c = class_new("obex_tester", asMethod(obex_tester_new), asMethod(obex_tester_free), sizeof(Tester),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_obexoffset_set(c, offsetof(Tester, obex));
  c->flags |= kTesterFlags;

  stickyMethodAttr(c, "documentable");
  class_addmethod(c, asMethod(obex_tester_cant), "cant", atomtype_cant, 0);
  class_sticky_clear(c, ps_sticky_method, nullptr);
  class_addmethod(c, asMethod(obex_tester_gimme), "gimme", atomtype_gimme, 0);
  class_addmethod(c, asMethod(obex_tester_gimmeback), "gimmeback", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(obex_tester_bang), "bang", 0);
  class_addmethod(c, asMethod(obex_tester_int), "int", atomtype_deflong, 0);
  class_addmethod(c, asMethod(obex_tester_float), "float", atomtype_deffloat, 0);
  class_addmethod(c, asMethod(obex_tester_symbol), "symbol", atomtype_defsym, 0);
  class_addmethod(c, asMethod(obex_tester_anything), "anything", atomtype_gimme, 0);
  stickyMethodAttr(c, "undocumented");
  stickyMethodAttr(c, "obsolete");
  class_addmethod(c, asMethod(obex_tester_anything), "myhiddenmess", atomtype_gimme, 0);
  class_sticky_clear(c, ps_sticky_method, nullptr);
  class_addmethod(c, asMethod(obex_tester_task), "task", atomtype_gimme, 0);
  class_addmethod(c, asMethod(obex_tester_complete), "complete", atomtype_gimme, 0);
  class_addmethod(c, asMethod(obex_tester_notify), "notify", atomtype_cant, 0);

  setSticky(c, "category", "group1");
  setSticky(c, "anotherthing", "\"so damn sticky\"");
  addOffsetAttr(c, "attrchar", "char", offsetof(Tester, attrchar));
  if (t_object *a = class_attr_get(c, ps_attrchar)) {
    object_method(a, ps_setmethod, ps_get, asMethod(obex_tester_getattrchar));
    object_method(a, ps_setmethod, ps_set, asMethod(obex_tester_attrchar));
  }
  class_attr_addattr_parse(c, "attrchar", "default", ps_atom, 0, "5");
  class_attr_addattr_parse(c, "attrchar", "save", ps_long, 0, "1");
  addOffsetAttr(c, "attrint", "long", offsetof(Tester, attrint));
  class_attr_addattr_parse(c, "attrint", "save", ps_long, 0, "1");
  class_sticky_clear(c, ps_sticky_attr, ps_category);
  setSticky(c, "category", "group2");
  addOffsetAttr(c, "attrfloat", "float32", offsetof(Tester, attrfloat));
  class_attr_addattr_parse(c, "attrfloat", "default", ps_atom, 0, "27.");
  addOffsetAttr(c, "attrsym", "symbol", offsetof(Tester, attrsym));
  class_sticky_clear(c, ps_sticky_attr, ps_category);
  class_addattr(c, attr_offset_array_new("attrintarray", ps_long, kArraySize, 0, nullptr, nullptr, 0,
                                         (long)offsetof(Tester, attrintarray)));
  class_sticky_clear(c, ps_sticky_attr, nullptr);
  class_addattr(c, attr_offset_array_new("attratomarray", ps_atom, kArraySize, 0, nullptr, nullptr, 0,
                                         (long)offsetof(Tester, attratomarray)));
  class_attr_addattr_parse(c, "attratomarray", "default", ps_atom, 0, "wacky 2 39. stuff");
  static const double kSquiggles[] = {1., 2., 3., 4.};
  class_attr_addattr_format(c, "attratomarray", "squigglestuff", ps_atom, 0, "cDsp", 0, 4, kSquiggles,
                            ps_five, "6 seven 8.");
  class_register(ps_nobox, c);
  g_tester = c;
}

void buildSubtester() {
  t_class *c = class_new("obex_tester_subclass", asMethod(obex_tester_subclass_new), nullptr, sizeof(Subtester),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_subclass(g_tester, c);
  class_addmethod(c, asMethod(obex_tester_bang), "fakebang", 0);
  // Typed, so the number reaches the method (untyped it would read junk).
  class_addmethod(c, asMethod(obex_tester_subclass_int), "int", atomtype_long, 0);
  class_addattr(c, attr_offset_new("anotherattrint", ps_long, 0, nullptr, nullptr,
                                   (long)offsetof(Subtester, anotherattrint)));
  class_register(ps_nobox, c);
  g_subtester = c;
}

}  // namespace

void obex_tester_init() {
  if (g_tester) return;
  buildTester();
  if (g_tester) buildSubtester();
}
