// The workspace store: one global "zelworkspace" object that keeps data of
// open patchers by client name for the run of the program (nothing on
// disk), counts nested restores and hears the quit sequence. Main thread.
//
// Data keys are "zelworkspacedata-<name>" cut to 127 characters, the stored
// form: two names that agree in their first 127 characters share one entry.
// The functions are in zel/zelworkspace.h.
#pragma once

#include "zel/zel_types.h"
#include "zel/zelworkspace.h"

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

