// Least forms of the console window's neighbours (see
// console_neighbours_internal.h): search rows, popup menus, the clipboard
// and boxes from text.

#include <cstdarg>
#include <cstdio>

#include "tools/console/console_neighbours_internal.h"
#include "tools/console/postrow.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console::neighbours {

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// Deduces the pointer type for asMethod; the unary plus at the calls below turns each captureless
// lambda into a plain function pointer first.
template <typename F>
method fn(F f) {
  return zel::asMethod(f);
}

}  // namespace

// ---- search rows ----

void searchrow_addcontrollermethods(t_class *c) {
  // The bodies are empty, so sending these messages to an object of the class changes nothing.
  // Each lambda still declares the object, and the row where one is passed, because atomtype_cant
  // methods receive their arguments untyped.
  class_addmethod(c, fn(+[](t_object *) {}), "addsearchrow", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *, t_object *) {}), "insertsearchrow", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *) {}), "searchchanged", atomtype_cant, 0);
  // Answers -1 whichever object it is given, and removes nothing.
  class_addmethod(c, fn(+[](t_object *, t_object *) -> long { return -1; }), "deletesearchrow", atomtype_cant, 0);
}

// Ignores the object and both numbers, so calling it at any time moves nothing.
void searchrow_layout(t_object *, double, double) {}

}  // namespace zel::console::neighbours
