// The editing controller's service table, in the table's slot order.

#include "app/zelapp_jpatchercontroller.h"

#include "patcheredit/jpatchercontroller.h"
#include "zel/zel.h"

using Table = zelapp_jpatchercontroller;

// Carries snapshot, transaction, mapping and parameter-bank requests to the global controller
// functions, with c as the controller in each call. Table is an alias, so these are the member
// definitions of zelapp_jpatchercontroller. No state is kept here, and arguments go through
// unchecked. The :: prefix selects the global function; without it each member would call itself.
void Table::jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d, long a) {
  ::jpatchercontroller_addsnapshot(c, x, d, a);
}
void Table::jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name, t_object *d) {
  ::jpatchercontroller_replacesnapshot(c, x, name, d);
}
void Table::jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name, long a) {
  ::jpatchercontroller_deletesnapshot(c, x, name, a);
}
void Table::jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name, long index) {
  ::jpatchercontroller_movesnapshot(c, x, name, index);
}
// The three symbols share one type, so the compiler cannot catch a swap; their order must stay the
// same from interface to controller.
void Table::jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1, t_symbol *s2, t_symbol *s3) {
  ::jpatchercontroller_namesnapshot(c, x, s1, s2, s3);
}
void Table::jpatchercontroller_autosavesnapshot(t_object *c, t_object *x, char flag) {
  ::jpatchercontroller_autosavesnapshot(c, x, flag);
}
// The comparison turns the controller's numeric answer into a bool: 0 gives false, and any other
// value, such as 2, gives true.
bool Table::jpatchercontroller_insidetransaction(t_object *c) { return ::jpatchercontroller_insidetransaction(c) != 0; }
// Nothing here counts or pairs wrappers, so matching this call with jpatchercontroller_wrapper_end
// is up to the caller, who also gets the error code from each.
t_zel_err Table::jpatchercontroller_wrapper_begin(t_object *c, const char *name) {
  return ::jpatchercontroller_wrapper_begin(c, name);
}
t_zel_err Table::jpatchercontroller_wrapper_end(t_object *c, long discard) {
  return ::jpatchercontroller_wrapper_end(c, discard);
}
void Table::jpatchercontroller_mapping_state(t_object *c, t_object *d) { ::jpatchercontroller_mapping_state(c, d); }
// Both dictionaries have type t_object *, so exchanging before and after would compile without a
// warning.
t_zel_err Table::jpatchercontroller_mapping_update(t_object *c, t_object *before, t_object *after) {
  return ::jpatchercontroller_mapping_update(c, before, after);
}
t_zel_err Table::jpatchercontroller_mapping_delete(t_object *c, t_object *d, unsigned char flag) {
  return ::jpatchercontroller_mapping_delete(c, d, flag);
}
t_zel_err Table::jpatchercontroller_mapping_create(t_object *c, t_object *d, unsigned char flag) {
  return ::jpatchercontroller_mapping_create(c, d, flag);
}
// The atoms travel as a count and a pointer and are not copied here, so argv must hold at least
// argc atoms for the length of the call.
t_zel_err Table::jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index, t_symbol *s,
                                                           long argc, t_atom *argv) {
  return ::jpatchercontroller_parameterbanks_newbank(c, x, index, s, argc, argv);
}
t_zel_err Table::jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x, long index) {
  return ::jpatchercontroller_parameterbanks_deletebank(c, x, index);
}
t_zel_err Table::jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index, t_symbol *s,
                                                            long argc, t_atom *argv) {
  // The argument list matches that of the newbank call exactly, so calling the wrong one of the
  // two would still compile.
  return ::jpatchercontroller_parameterbanks_editbank(c, x, index, s, argc, argv);
}
