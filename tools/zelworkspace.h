// The workspace store: one global "zelworkspace" object that keeps data of
// open patchers by client name for the run of the program (nothing on
// disk), counts nested restores and hears the quit sequence. Main thread.
//
// Data keys are "zelworkspacedata-<name>" cut to 127 characters, the stored
// form: two names that agree in their first 127 characters share one entry.
#pragma once

#include "zel/zel_types.h"

struct _dictionary;
struct _linklist;

struct t_zelworkspace {
  t_object ob;
  struct _dictionary *data;  // owned
  struct _linklist *clients;  // elements not owned; nothing fills it
  long restorecount;
  char restoremark;
  char quitting;
};

// The store, made with its class on first use and kept in the extension
// store of "zel" under "workspace"; a quit task frees it.
t_zelworkspace *zelworkspace_getglobal();
char zelworkspace_inside_restore(t_zelworkspace *x, char *mark);
// Never below 0: an unpaired end leaves the count at 0.
void zelworkspace_set_inside_restore(t_zelworkspace *x, long flag);
t_zel_err zelworkspace_addclient(t_zelworkspace *x, t_object *client);
void zelworkspace_notifychange(t_zelworkspace *x, t_object *client);
void zelworkspace_removeclient(t_zelworkspace *x, t_object *client);
void zelworkspace_removeclient_sync(t_zelworkspace *x, t_object *client);
long zelworkspace_hasclient(t_zelworkspace *x, t_object *object);
// The store takes the dictionary; an earlier one of that name is freed.
t_zel_err zelworkspace_adddata(t_zelworkspace *x, t_symbol *name, struct _dictionary *d);
// The stored dictionary itself, not a copy.
t_zel_err zelworkspace_getdata(t_zelworkspace *x, t_symbol *name, struct _dictionary **d);
void zelworkspace_removedata(t_zelworkspace *x, t_symbol *name);
void zelworkspace_notifymightquit(t_zelworkspace *x);
void zelworkspace_notifywillquit(t_zelworkspace *x);
void zelworkspace_notifyquitcancelled(t_zelworkspace *x);
