// See inspector_neighbours_internal.h.
#include "tools/inspector/inspector_neighbours_internal.h"

#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::inspector::neighbours {

// Asks the controller only when it has a showheader method; a null answer hides the header, and no
// controller or method shows it.
bool controllerShowsHeader(t_object *controller) {
  if (!controller || !zgetfn(controller, gensym("showheader"))) return true;
  return object_method(controller, gensym("showheader")) != nullptr;
}

}  // namespace zel::inspector::neighbours
