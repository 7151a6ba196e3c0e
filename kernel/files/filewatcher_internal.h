// The file watcher's records, shared by the watcher (filewatcher.cpp) and
// its manager and clients (filewatchermanager.cpp).
#pragma once

#include "kernel/files/filewatch_internal.h"
#include "zel/clock.h"
#include "zel/filewatcher.h"
#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/path.h"

namespace zel::files::filewatch {

struct t_filewatcher {
  t_object ob;
  t_object *owner;
  short path;
  char name[MAX_PATH_CHARS];
  t_atom_long moddate;  // the file's date when last seen; 0 for a folder
  t_clock *clock;       // the debounce; runs on the main thread
  watch::Subscription *subscription;
  t_object *eventwatcher;  // the "fseventwatcher" plug-in object
  char started;
};

struct t_filewatchermanager {
  t_object ob;
  t_object *watcher;
  t_atom_long started;
  t_linklist *clients;
  t_linklist *pending;  // only while notifying
  t_symbol *key;
};

struct t_filewatcherclient {
  t_object ob;
  t_filewatchermanager *manager;
  t_object *owner;
  t_atom_long notifying;
};

// Registers the watcher, manager and client classes once.
void registerClasses();
void registerManagerClasses();
// The key of a file: "<path id>-<name>".
t_symbol *managerKey(short path, const char *name);
// Called by a change event on any thread: (re)sets the debounce.
void filewatcher_event(void *x);
// The delay between the last event of a burst and the notification.
constexpr double kDebounceMs = 1000.0;

}  // namespace zel::files::filewatch
