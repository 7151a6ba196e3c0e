#include "tests/parameters/param_testing.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/core/object_method_internal.h"
#include "tests/support/temp_folder.h"
#include "zel/parameter_object.h"

using zel::parameters::t_param_object;

namespace zel::test {
namespace {

t_zel_err setValueof(Owner *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  x->value = atom_getfloat(av);
  ++x->sets;
  x->setter = pthread_self();
  if (x->report) object_notify(x, gensym("setvalueof"), nullptr);
  if (x->feedback) zel::parameters::param_object_parameter_treloval_setter(x->feedback, x->value + 1);
  return KERR_NONE;
}

t_zel_err getValueof(Owner *x, void *, long *ac, t_atom **av) {
  char made = 0;
  long n = x->listcount > 0 ? x->listcount : 1;
  if (atom_alloc_array(n, ac, av, &made) != 0) return KERR_GENERIC;
  if (x->listcount > 0)
    for (long i = 0; i < n; ++i) (*av)[i] = x->list[i];
  else
    atom_setfloat(*av, x->value);
  *ac = n;
  return KERR_NONE;
}

t_zel_err getvalueofMethod(Owner *x, long *ac, t_atom **av) { return getValueof(x, nullptr, ac, av); }
t_zel_err setvalueofMethod(Owner *x, long ac, t_atom *av) { return setValueof(x, nullptr, ac, av); }

void *ownerNotify(Owner *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (x->heard) x->heard->push_back(msg->s_name);
  return nullptr;
}

t_class *buildOwnerClass(const char *name, long flags) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(Owner), nullptr, 0);
  class_obexoffset_set(c, offsetof(Owner, store));
  class_addattr(c, attr_offset_new("valueof", gensym("float64"), 0, asMethod(getValueof), asMethod(setValueof),
                                   offsetof(Owner, value)));
  class_addattr(c, attr_offset_new("varname", gensym("symbol"), 0, nullptr, nullptr, offsetof(Owner, varname)));
  class_addattr(c, attr_offset_new("annotation", gensym("symbol"), 0, nullptr, nullptr, offsetof(Owner, annotation)));
  class_addattr(c, attr_offset_new("annotation_name", gensym("symbol"), 0, nullptr, nullptr,
                                   offsetof(Owner, annotation_name)));
  // Dummy parameter attributes, as parameter-enabled classes have them.
  class_addattr(c, attr_offset_new("_parameter_steps", gensym("long"), 0, nullptr, nullptr, offsetof(Owner, dummysteps)));
  class_addattr(c, attr_offset_new("_parameter_modmode", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(Owner, dummymodmode)));
  class_attr_addattr_parse(c, "_parameter_modmode", "enumenabled", gensym("atom"), 0, "1 1 1 1 1");
  class_addmethod(c, asMethod(getvalueofMethod), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(setvalueofMethod), "setvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(ownerNotify), "notify", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  c->flags |= flags | CLASS_FLAG_PARAMETER;  // as registering a box class with these methods does
  return c;
}

// ---- the parameter box ----

void *paramBoxNew(t_symbol *s, long, t_atom *) {
  t_class *c = class_findbyname(gensym("box"), s);
  auto *x = static_cast<ParamBox *>(c ? object_alloc(c) : nullptr);
  if (x) x->savestate = object_parameter_getenable_savestate();
  return x;
}

t_zel_err boxGetvalueof(ParamBox *x, long *ac, t_atom **av) {
  char made = 0;
  if (atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
  atom_setfloat(*av, x->answers ? x->answer : x->value);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err boxSetvalueof(ParamBox *x, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  x->value = atom_getfloat(av);
  ++x->sets;
  x->setter = pthread_self();
  std::snprintf(x->lastset, sizeof x->lastset, "%s", atomsText(ac, av).c_str());
  if (x->echo) object_attr_setfloat(x, gensym("valueof"), x->value);
  return KERR_NONE;
}

void boxInt(ParamBox *x, t_atom_long v) {
  x->value = (double)v;
  ++x->ints;
}
void boxFloat(ParamBox *x, double v) {
  x->value = v;
  ++x->floats;
}
double boxFloatPre(ParamBox *, double v) { return v * 2; }
void boxFloatPost(ParamBox *x, double v) {
  x->posted = v;
  ++x->posts;
}
void boxAnything(ParamBox *x, t_symbol *, long, t_atom *) { ++x->anythings; }
void boxBang(ParamBox *x) { ++x->anythings; }
void boxRaw(ParamBox *x) { ++x->anythings; }

t_class *buildBoxClass(const char *name, long size = sizeof(ParamBox), void (*more)(t_class *) = nullptr,
                       bool declare = true) {
  t_class *c = class_new(name, asMethod(paramBoxNew), nullptr, size, nullptr, atomtype_gimme, 0);
  class_obexoffset_set(c, offsetof(ParamBox, store));
  class_addmethod(c, asMethod(boxGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxSetvalueof), "setvalueof", atomtype_cant, 0);
  class_parameter_addmethod(c, asMethod(boxInt), "int", 0, atomtype_long, 0);
  class_parameter_addmethod(c, asMethod(boxFloat), "float", 3, asMethod(boxFloatPre), asMethod(boxFloatPost),
                            atomtype_float, 0);
  class_parameter_addmethod(c, asMethod(boxAnything), "set", 0, atomtype_gimme, 0);
  class_parameter_addmethod(c, asMethod(boxAnything), "list", 0, atomtype_gimme, 0);
  class_parameter_addmethod(c, asMethod(boxBang), "bang", 0, 0);
  class_parameter_addmethod(c, asMethod(boxRaw), "raw", 0x8000, 0);
  if (more) more(c);
  class_register(gensym("box"), c);
  // Its value is a number of its own: a Float parameter.
  t_parameter_mappable_info info{};
  if (declare) class_parameter_mappable(c, &info);
  return c;
}

t_class *g_early = nullptr;
t_class *g_earlier = nullptr;

}  // namespace

t_zel_err ParamConsole::class_parameter_init(void *c) { return ::class_parameter_init(static_cast<t_class *>(c)); }
t_zel_err ParamConsole::object_parameter_alloc(t_object *x) { return ::object_parameter_alloc(x); }

t_class *paramBoxClass() {
  static t_class *c = buildBoxClass("paramtestbox");
  return c;
}
t_class *earlyBoxClass() { return g_early; }
t_class *makeParamBoxClass(const char *name, long size, void (*more)(t_class *), bool declare) {
  return buildBoxClass(name, size, more, declare);
}
t_class *earlierBoxClass() { return g_earlier; }

t_class *deviceClass() {
  static t_class *c = [] {
    t_class *k = class_new("zft_device", nullptr, nullptr, sizeof(StandInDevice), nullptr, 0);
    class_addmethod(k, asMethod(+[](StandInDevice *x) {
                      ++x->gestures;
                      x->thread = pthread_self();
                    }),
                    "begingesture", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *standInPatcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("paramtestpatcher", nullptr, nullptr, sizeof(StandInPatcher), nullptr, 0);
    class_addmethod(k, asMethod(+[](StandInPatcher *x, t_object **out) -> void * {
                      if (out) *out = x->device;
                      return nullptr;
                    }),
                    "getplugdevice", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The editor edition's flags; a program of the runtime edition's tests
// gives its own.
__attribute__((weak)) uint32_t paramTestTargetFlags() { return ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2; }

void startParameters() {
  static bool started = [] {
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(paramTestTargetFlags());
    {
      ParamConsole forwarding;
      g_early = buildBoxClass("paramearlybox");
    }
    g_earlier = buildBoxClass("paramearlierbox");
    // The application's start-up runs these; the first starts the parameters.
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    return true;
  }();
  (void)started;
}

t_class *ownerClass() {
  static t_class *c = buildOwnerClass("paramtestowner", 0);
  return c;
}

t_class *referenceOwnerClass() {
  static t_class *c = buildOwnerClass("paramtestrefowner", CLASS_FLAG_VALUEREFERENCE);
  return c;
}

Owner *ParamTest::makeOwner(t_class *c) {
  auto *o = static_cast<Owner *>(object_alloc(c ? c : ownerClass()));
  o->varname = o->annotation = o->annotation_name = gensym("");
  owners_.push_back(o);
  return o;
}

t_param_object *ParamTest::make(Owner **owner, t_class *c) {
  Owner *o = owner && *owner ? *owner : makeOwner(c);
  if (owner) *owner = o;
  t_param_object *x = zel::parameters::param_object_new(&o->ob);
  if (x) records_.push_back(x);
  return x;
}

t_param_object *ParamTest::loaded(Owner **owner) {
  t_param_object *x = make(owner);
  x->loaded = 1;
  return x;
}

t_object *ParamTest::makePatcher() {
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  patchers_.push_back(p);
  return p;
}

ParamBox *ParamTest::makeBox(bool enable, t_class *c) {
  auto *x = static_cast<ParamBox *>(object_new_typed(gensym("box"), (c ? c : paramBoxClass())->name, 0, nullptr));
  if (!x) return nullptr;
  others_.insert(others_.begin(), &x->ob);
  if (enable) object_attr_setlong(x, gensym("parameter_enable"), 1);
  return x;
}

StandInDevice *ParamTest::putInHost(t_object *x) {
  auto *d = static_cast<StandInDevice *>(object_alloc(deviceClass()));
  auto *p = static_cast<StandInPatcher *>(object_alloc(standInPatcherClass()));
  p->device = &d->ob;
  object_obex_storeflags(x, gensym("#P"), &p->ob, 2);
  others_.push_back(&p->ob);
  others_.push_back(&d->ob);
  return d;
}

void ParamTest::TearDown() {
  for (t_object *o : others_) object_free(o);
  for (t_param_object *x : records_) object_free(x);
  for (Owner *o : owners_) object_free(o);
  for (t_object *p : patchers_) object_free(p);
}

void ParamTest::setAttr(t_param_object *x, const char *name, const std::string &text) {
  long count = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&count, &atoms, text.c_str());
  object_attr_setvalueof(x, gensym(name), count, atoms);
  sysmem_freeptr(atoms);
}

std::string ParamTest::getAttr(t_param_object *x, const char *name) {
  long count = 0;
  t_atom *atoms = nullptr;
  object_attr_getvalueof(x, gensym(name), &count, &atoms);
  std::string out = atomsText(count, atoms);
  sysmem_freeptr(atoms);
  return out;
}

t_param_object *ParamTest::record(void *x) {
  t_object *r = nullptr;
  object_obex_lookup(x, gensym("_parameter"), &r);
  return reinterpret_cast<t_param_object *>(r);
}

void ParamTest::setVia(void *x, const char *name, const std::string &text) {
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text.c_str());
  object_attr_attr_setvalueof(x, gensym("valueof"), gensym(name), n, atoms);
  sysmem_freeptr(atoms);
}

std::string ParamTest::getVia(void *x, const char *name) {
  long n = 0;
  t_atom *atoms = nullptr;
  object_attr_attr_getvalueof(x, gensym("valueof"), gensym(name), &n, &atoms);
  std::string out = atomsText(n, atoms);
  sysmem_freeptr(atoms);
  return out;
}

std::string atomsText(long count, const t_atom *atoms) {
  std::string out;
  for (long i = 0; i < count; ++i) {
    char buf[64];
    if (atoms[i].a_type == atomtype_long)
      std::snprintf(buf, sizeof buf, "%lld", (long long)atoms[i].a_w.w_long);
    else if (atoms[i].a_type == atomtype_float)
      std::snprintf(buf, sizeof buf, "%g", atoms[i].a_w.w_float);
    else if (atoms[i].a_type == atomtype_sym)
      std::snprintf(buf, sizeof buf, "%s", atoms[i].a_w.w_sym->s_name);
    else
      std::snprintf(buf, sizeof buf, "<obj>");
    if (!out.empty()) out += " ";
    out += buf;
  }
  return out;
}

}  // namespace zel::test
