// The debug channel object "zeldebug": one instance bound to the name
// "zeldebug", whose "enabledebug" switches the lifetime counters on; each
// counter becomes an "atom" attribute of the instance the first time it is
// published, so attached clients hear every value through "attr_modified".

#include <cstddef>
#include <mutex>

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"
#include "zel/zeldebug.h"

namespace {

struct t_zeldebug {
  t_object ob;
  char enabledebug;
};

t_class *g_class = nullptr;
t_zeldebug *g_instance = nullptr;
// Channels are added from any thread that makes or frees patchers.
std::mutex g_addLock;

void zeldebugFree(t_zeldebug *) {}

}  // namespace

extern "C" {

t_zel_err zeldebug_setatoms(t_zeldebug *x, t_symbol *channel, long count, t_atom *atoms);

void *zeldebug_new(void) {
  if (!g_class) {
    t_class *c = class_new("zeldebug", zel::asMethod(zeldebug_new), zel::asMethod(zeldebugFree), sizeof(t_zeldebug),
                           nullptr, 0);
    if (!c) return nullptr;
    class_addattr(c, attr_offset_new("enabledebug", ps_char, 0, nullptr, nullptr, offsetof(t_zeldebug, enabledebug)));
    class_addmethod(c, zel::asMethod(zeldebug_setatoms), "setatoms", atomtype_cant, 0);
    class_register(ps_nobox, c);
    g_class = c;
  }
  if (g_instance) return g_instance;
  auto *x = static_cast<t_zeldebug *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->enabledebug = 0;
  object_register_unique(ps_nobox, symbol_unique(), x);
  ps_zeldebug->s_thing = &x->ob;
  g_instance = x;
  return x;
}

t_zel_err zeldebug_setatoms(t_zeldebug *x, t_symbol *channel, long count, t_atom *atoms) {
  if (!g_class || !x || !channel || !x->enabledebug) return -1;
  {
    std::lock_guard<std::mutex> hold(g_addLock);
    if (!object_attr_get(&x->ob, channel)) {
      t_object *attr = attribute_new(channel->s_name, ps_atom, 0, nullptr, nullptr);
      if (!attr) return -1;
      if (t_zel_err err = object_addattr(&x->ob, attr)) return err;
    }
  }
  return object_attr_setvalueof(&x->ob, channel, count, atoms);
}

}  // extern "C"
