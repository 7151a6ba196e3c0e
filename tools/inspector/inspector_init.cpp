// The inspector's start-up: the outside box classes, "inspector",
// "attreditor" and "symobj", the object lists' class, the recent lists and
// the preferences client that loads and saves them. Once.
#include "tools/inspector/inspector_internal.h"
#include "tools/inspector/outside.h"
#include "zel/objectlist.h"

extern "C" void jinspector_initclass(void) {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace zel::inspector;
  outside_initclass();
  // The lists' class is made with the first list.
  if (t_objectlist *probe = objectlist_new(0, nullptr)) freeobject(&probe->ob);
  attreditor_initclass();
  symobj_initclass();
  inspector_initclass();
  recent_init();
}
