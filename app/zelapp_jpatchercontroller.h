// The editing controller's service table: each operation forwards to the
// controller's function of the same name, so the patcher library and the
// parameter code make their snapshot, bank and mapping changes undoable.
#pragma once

#include "kernel/core/interface_defaults.h"

// Declares the overrides through which callers holding the interface reach the editing controller.
// Each takes the controller as its first argument, so one table object serves any number of
// controllers and stores nothing. Every declaration is marked override, so a signature that drifts
// from the base interface fails to compile instead of quietly leaving the default in force.
class zelapp_jpatchercontroller final : public zel::DefaultJpatchercontrollerInterface {
 public:
  // The six snapshot operations return nothing, so a caller cannot learn from the call itself
  // whether a change was made.
  void jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d, long a) override;
  void jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name, t_object *d) override;
  void jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name, long a) override;
  void jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name, long index) override;
  void jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1, t_symbol *s2, t_symbol *s3) override;
  void jpatchercontroller_autosavesnapshot(t_object *c, t_object *x, char flag) override;
  // Answers with a bool, although the controller function behind it returns a value that has to be
  // compared with zero.
  bool jpatchercontroller_insidetransaction(t_object *c) override;
  // Begin and end each report their own t_zel_err, so a caller can see a failed begin before it
  // makes any changes.
  t_zel_err jpatchercontroller_wrapper_begin(t_object *c, const char *name) override;
  t_zel_err jpatchercontroller_wrapper_end(t_object *c, long discard) override;
  // Of the four mapping operations this one alone returns no error code.
  void jpatchercontroller_mapping_state(t_object *c, t_object *d) override;
  t_zel_err jpatchercontroller_mapping_update(t_object *c, t_object *before, t_object *after) override;
  t_zel_err jpatchercontroller_mapping_delete(t_object *c, t_object *d, unsigned char flag) override;
  t_zel_err jpatchercontroller_mapping_create(t_object *c, t_object *d, unsigned char flag) override;
  t_zel_err jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index, t_symbol *s, long argc,
                                                      t_atom *argv) override;
  t_zel_err jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x, long index) override;
  t_zel_err jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index, t_symbol *s, long argc,
                                                       t_atom *argv) override;
};
