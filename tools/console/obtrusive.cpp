// Obtrusive errors (an error bar in the object's patcher window, else an
// error line) and the console sidebar filtered to one object.

#include <cstdio>

#include "tools/console/console_links_internal.h"
#include "tools/console/reveal.h"
#include "zel/host/console.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::console {

namespace {

// The object criterion of the console's search rows.
constexpr long kCriterionObject = 3;

// Tries x as a box first, then the box that x keeps under ps_pound_B; null when neither leads to a
// patcher.
t_object *patcherForError(t_object *x) {
  if (!valid(x)) return nullptr;
  if (t_object *patcher = jbox_get_patcher(x)) return patcher;
  t_object *box = nullptr;
  if (object_obex_lookup(x, ps_pound_B, &box) != 0) return nullptr;
  return jbox_get_patcher(box);
}

}  // namespace

// The argument list is read once, either by the plain error line or by the formatting below;
// reading it on both paths would need a va_copy.
void object_error_obtrusive_va(t_object *object, const char *format, va_list args) {
  if (!format) return;
  t_object *patcher = patcherForError(object);
  if (!patcher) {
    object_post_va(object, postkind_error, format, args);
    return;
  }
  // A longer message is cut to kPostLineBytes - 1 characters and a zero. After a formatting error
  // the buffer's content is not defined, so it is made empty.
  char text[kPostLineBytes];
  if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
  jpatcher_error_obtrusive(patcher, object, text, nullptr, nullptr, nullptr);
}

// Walks from the object to its patcher, the first view, the sidebar's console object and that
// one's owner, the controller; a missing link ends the call silently.
void zelwindow_showoutput(t_object *object) {
  t_object *patcher = nullptr;
  if (!valid(object) || object_obex_lookup(object, ps_pound_P, &patcher) != 0) return;
  t_object *view = jpatcher_get_firstview(patcher);
  if (!view) return;
  auto *console = static_cast<t_object *>(object_method(view, ps_keepopenzelsidebar));
  if (!valid(console)) return;
  auto *controller = static_cast<t_object *>(object_attr_getobj(console, ps_owner));
  if (controller) zelwindowcontroller_filter_helper(controller, kCriterionObject, object);
}

}  // namespace zel::console

// The C entry with variable arguments; the list stays open until the inner call has returned.
extern "C" void object_error_obtrusive(t_object *x, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  zel::console::object_error_obtrusive_va(x, fmt, args);
  va_end(args);
}
