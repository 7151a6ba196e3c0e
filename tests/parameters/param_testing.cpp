#include "tests/parameters/param_testing.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/core/object_method_internal.h"
#include "tests/support/temp_folder.h"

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

}  // namespace

void startParameters() {
  static bool started = [] {
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    jpatcher_initclass();
    parameter_init();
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

void ParamTest::TearDown() {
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
