// The editing controller's transactions and wrappers.

#include "app/zelapp_jpatchercontroller.h"

#include "patcheredit/jpatchercontroller.h"
#include "zel/zel.h"

bool zelapp_jpatchercontroller::jpatchercontroller_insidetransaction(t_object *c) {
  return ::jpatchercontroller_insidetransaction(c) != 0;
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_wrapper_begin(t_object *c, const char *name) {
  return ::jpatchercontroller_wrapper_begin(c, name);
}
t_zel_err zelapp_jpatchercontroller::jpatchercontroller_wrapper_end(t_object *c, long discard) {
  return ::jpatchercontroller_wrapper_end(c, discard);
}
