// The console's links to the parts around it (see console_links_internal.h).

#include "tools/console/console_links_internal.h"

#include <utility>

#include "tools/console/postrow.h"
#include "tools/console/zelwindow.h"

#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console::links {

namespace {

const AppCalls *g_app = nullptr;

// The lowest values the console's preferences accept, and their defaults.
constexpr long kQueueSize = 10000;
constexpr long kDequeueSize = 128;

// The drain reads its chunk size at every pass: the names are made once.
long preference(t_symbol *name, long lowest) {
  t_object *app = ps_zel->s_thing;
  if (!valid(app) || !object_attr_get(app, name)) return lowest;
  const long value = (long)object_attr_getlong(app, name);
  return value < lowest ? lowest : value;
}

}  // namespace

long queuesize() {
  return preference(ps_zelwindow_queuesize, kQueueSize);
}

long dequeuesize() {
  return preference(ps_zelwindow_dequeuesize, kDequeueSize);
}

t_object *jpatcher_getnthview(t_object *patcher, long index) {
  if (!valid(patcher)) return nullptr;
  if (zgetfn(patcher, ps_getnthview))
    return static_cast<t_object *>(object_method(patcher, ps_getnthview, (void *)(t_ptr_int)index));
  return index == 0 ? jpatcher_get_firstview(patcher) : nullptr;
}

// The patcher answers its associated object; a later patcher may write it
// to the out-argument instead, and either form is read.
t_object *jpatcher_getassoc(t_object *patcher) {
  if (!valid(patcher) || !zgetfn(patcher, ps_getassoc)) return nullptr;
  t_object *out = nullptr;
  auto *answer = static_cast<t_object *>(object_method(patcher, ps_getassoc, &out));
  return out ? out : answer;
}

}  // namespace zel::console::links

const zel::console::AppCalls *zel::console::set_app_calls(const AppCalls *calls) {
  return std::exchange(links::g_app, calls);
}

bool zel::console::links::dropload(const char *name, short path) {
  if (!g_app) return false;
  g_app->dropload(name, path);
  return true;
}
