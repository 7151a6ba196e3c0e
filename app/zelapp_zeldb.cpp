// The file database for the kernel.

#include "app/zelapp_zeldb.h"

#include "zel/zel.h"

// Passes file database requests straight to the global zeldb_ functions and returns their answers
// unchanged. No state, locking or argument test is added, so those functions alone decide what a
// null path or an unknown file means. The leading :: on the calls selects the global function;
// without it a member would call itself.
long zelapp_zeldb::zeldb_addfile(const char *path, long *id) { return ::zeldb_addfile(path, id); }
long zelapp_zeldb::zeldb_addfolder(short path) { return ::zeldb_addfolder(path); }
void zelapp_zeldb::zeldb_enablenotifications(long on) { ::zeldb_enablenotifications(on); }
void *zelapp_zeldb::zeldb_pathname_conform(const char *path, char *conformed) {
  return ::zeldb_pathname_conform(path, conformed);
}
long zelapp_zeldb::zeldb_removefile(const char *path) { return ::zeldb_removefile(path); }
void zelapp_zeldb::zeldb_removefolder(short path) { ::zeldb_removefolder(path); }
// Nothing here counts or pairs transactions, so a caller that starts one must also end it, on its
// error paths too.
void zelapp_zeldb::zeldb_transaction_start() { ::zeldb_transaction_start(); }
void zelapp_zeldb::zeldb_transaction_end() { ::zeldb_transaction_end(); }
void zelapp_zeldb::zeldb_update_setready(long ready) { ::zeldb_update_setready(ready); }
void zelapp_zeldb::zeldb_user_singleton_import(t_object *list) { ::zeldb_user_singleton_import(list); }
void zelapp_zeldb::zeldb_user_singleton_add(const char *path) { ::zeldb_user_singleton_add(path); }
void zelapp_zeldb::zeldb_user_singleton_remove(const char *path) { ::zeldb_user_singleton_remove(path); }
long zelapp_zeldb::zeldb_user_singleton_exists(const char *path) { return ::zeldb_user_singleton_exists(path); }
void *zelapp_zeldb::zeldb_user_singleton_getall() { return ::zeldb_user_singleton_getall(); }
t_object *zelapp_zeldb::zeldb_getlistener() { return ::zeldb_getlistener(); }
// Both objects must really be dictionaries, as the casts check nothing.
long zelapp_zeldb::zeldb_search(t_object *query, t_object *result) {
  return ::zeldb_search(reinterpret_cast<t_dictionary *>(query), reinterpret_cast<t_dictionary *>(result));
}
