// The inspector's start-up: the outside box classes, "inspector",
// "attreditor" and "symobj", the object lists' class, the recent lists and
// the preferences client that loads and saves them, and the inspector
// controller with its preferences and the patcher view's inspector
// messages, and the single-object inspector. Once.
#include "tools/inspector/inspectorcontroller_internal.h"
#include "tools/inspector/outside.h"
#include "tools/inspector/singleinspector.h"
#include "zel/objectlist.h"

extern "C" void jinspector_initclass(void) {
  static bool done = false;
  // The patcher view's class may come after a first call.
  zel::inspector::controller::addPatcherViewMethods();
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
  controller::initclass();
  singleinspector_initclass();
}
