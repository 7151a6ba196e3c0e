// The least form of the preference attributes of "zel": the few that the
// timing messages and the support report read, each a front for the setting
// it names (no value of their own, none saved). The preferences proper
// replace this hook and keep these names.

#include <cmath>

#include "app/app_neighbours_internal.h"
#include "app/zelobj_internal.h"
#include "kernel/core/object_method_internal.h"

namespace zel::app::neighbours {
namespace {

using zel::asMethod;

t_symbol *sym(const char *s) { return gensym(s); }

std::atomic<t_atom_long> g_eventProbing{0};
std::atomic<t_symbol *> g_videoEngine{nullptr}, g_gfxEngine{nullptr}, g_vstscan{nullptr};

t_zel_err answerOne(long *argc, t_atom **argv, t_atom value) {
  char allocated = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  **argv = value;
  *argc = 1;
  return KERR_NONE;
}
t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
t_atom floatAtom(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
t_atom symAtom(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s ? s : sym(""));
  return a;
}
bool first(long argc, t_atom *argv) { return argc > 0 && argv; }

// ---- one getter and setter pair per preference

t_zel_err getOverdrive(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerOne(argc, argv, longAtom(overdrive().wanted.load()));
}
t_zel_err setOverdrive(t_object *, t_object *, long argc, t_atom *argv) {
  if (first(argc, argv)) overdriveChanged(atom_getlong(argv) != 0);
  return KERR_NONE;
}
t_zel_err getRefreshRate(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerOne(argc, argv, floatAtom(refreshRate()));
}
t_zel_err setRefresh(t_object *, t_object *, long argc, t_atom *argv) {
  if (first(argc, argv)) setRefreshRate(atom_getfloat(argv));
  return KERR_NONE;
}
t_zel_err getInterval(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerOne(argc, argv, floatAtom(timerInterval()));
}
t_zel_err setInterval(t_object *, t_object *, long argc, t_atom *argv) {
  if (first(argc, argv)) setTimerInterval(atom_getfloat(argv));
  return KERR_NONE;
}
t_zel_err getSlop(t_object *, t_object *, long *argc, t_atom **argv) {
  double slop = 0;
  sched_setslop(&slop, -1);
  return answerOne(argc, argv, floatAtom(slop));
}
t_zel_err setSlop(t_object *, t_object *, long argc, t_atom *argv) {
  if (first(argc, argv)) sched_setslop(nullptr, atom_getfloat(argv));
  return KERR_NONE;
}

template <long (*Throttle)(long, long *)>
t_zel_err getThrottle(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerOne(argc, argv, longAtom(Throttle(-1, nullptr)));
}
template <long (*Throttle)(long, long *)>
t_zel_err setThrottle(t_object *, t_object *, long argc, t_atom *argv) {
  if (first(argc, argv)) Throttle((long)atom_getlong(argv), nullptr);
  return KERR_NONE;
}

t_zel_err getProbing(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerOne(argc, argv, longAtom(g_eventProbing.load()));
}
t_zel_err setProbing(t_object *, t_object *, long argc, t_atom *argv) {
  if (first(argc, argv)) g_eventProbing.store(atom_getlong(argv));
  return KERR_NONE;
}

template <std::atomic<t_symbol *> *Value>
t_zel_err getSymbol(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerOne(argc, argv, symAtom(Value->load()));
}
template <std::atomic<t_symbol *> *Value>
t_zel_err setSymbol(t_object *, t_object *, long argc, t_atom *argv) {
  if (first(argc, argv)) Value->store(atom_getsym(argv));
  return KERR_NONE;
}

struct PrefRow {
  const char *name;
  const char *type;
  method get;
  method set;
};

}  // namespace

void preferencesZelclass(t_class *c) {
  const PrefRow rows[] = {
      {"overdrive", "char", asMethod(getOverdrive), asMethod(setOverdrive)},
      {"refreshrate", "float64", asMethod(getRefreshRate), asMethod(setRefresh)},
      {"setinterval", "float64", asMethod(getInterval), asMethod(setInterval)},
      {"setslop", "float64", asMethod(getSlop), asMethod(setSlop)},
      {"setpollthrottle", "long", asMethod(getThrottle<sched_setpollthrottle>),
       asMethod(setThrottle<sched_setpollthrottle>)},
      {"setqueuethrottle", "long", asMethod(getThrottle<sched_setqueuethrottle>),
       asMethod(setThrottle<sched_setqueuethrottle>)},
      {"setsysqelemthrottle", "long", asMethod(getThrottle<sysqelem_setthrottle>),
       asMethod(setThrottle<sysqelem_setthrottle>)},
      {"eventprobing", "long", asMethod(getProbing), asMethod(setProbing)},
      {"videoengine", "symbol", asMethod(getSymbol<&g_videoEngine>), asMethod(setSymbol<&g_videoEngine>)},
      {"gfxengine", "symbol", asMethod(getSymbol<&g_gfxEngine>), asMethod(setSymbol<&g_gfxEngine>)},
      {"vstscan", "symbol", asMethod(getSymbol<&g_vstscan>), asMethod(setSymbol<&g_vstscan>)},
  };
  for (const PrefRow &r : rows) class_addattr(c, attribute_new(r.name, sym(r.type), 0, r.get, r.set));
}

}  // namespace zel::app::neighbours
