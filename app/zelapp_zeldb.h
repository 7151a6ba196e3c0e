// The file database for the kernel: every operation forwards to the zeldb_
// functions (zel/zeldb.h), the one place a working file database would go.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_zeldb final : public zel::DefaultZeldbInterface {
 public:
  long zeldb_addfile(const char *path, long *id) override;
  long zeldb_addfolder(short path) override;
  void zeldb_enablenotifications(long on) override;
  void *zeldb_pathname_conform(const char *path, char *conformed) override;
  long zeldb_removefile(const char *path) override;
  void zeldb_removefolder(short path) override;
  void zeldb_transaction_start() override;
  void zeldb_transaction_end() override;
  void zeldb_update_setready(long ready) override;
  void zeldb_user_singleton_import(t_object *list) override;
  void zeldb_user_singleton_add(const char *path) override;
  void zeldb_user_singleton_remove(const char *path) override;
  long zeldb_user_singleton_exists(const char *path) override;
  void *zeldb_user_singleton_getall() override;
  t_object *zeldb_getlistener() override;
  long zeldb_search(t_object *query, t_object *result) override;
};
