// The console model "zelwindow": a registered "nobox" object that owns the
// post queue, receives the queued rows on the main thread, joins partial
// lines, keeps the rows in arrival order with their counts and tables, and
// tells its clients "add", "clear" and "zelwindow_updated". One global
// model, bound to "__zelwindow__", is made once (whichever thread posts
// first) and lives until zelwindow_shutdown; viewer boxes may own private
// ones. Everything but posting runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include <juce_core/juce_core.h>

#include "tools/console/Postqueue.h"
#include "tools/console/postrow.h"
#include "zel/hashtab.h"
#include "zel/qelem.h"

namespace zel::console {

struct ZelwindowState {
  explicit ZelwindowState(int capacity) : queue(capacity) {}

  std::vector<Postrow *> rows;  // oldest first; the model owns them
  Postqueue queue;
  t_object *sysqelem = nullptr;  // drains while message tracing is on
  t_qelem *drain = nullptr;
  t_qelem *update = nullptr;
  std::atomic<bool> triggered{false};  // the drain is set and has not started yet
  std::atomic<bool> overflowPending{false};
  t_object *overflowObject = nullptr;  // of the first row that did not fit
  uint64_t overflowSerial = 0;
  Postrow *pending = nullptr;  // the open partial line, shown or not
  t_hashtab *classes = nullptr;   // reference class -> rows
  t_hashtab *patchers = nullptr;  // named patcher -> 1
  t_hashtab *objects = nullptr;   // posting object -> 1
  std::atomic<t_atom_long> errors{0};
  std::atomic<t_atom_long> warnings{0};
  t_atom_long reportedRows = 0;
  t_atom_long reportedErrors = 0;
  t_atom_long reportedWarnings = 0;
};

struct t_zelwindow {
  t_object ob;
  ZelwindowState *state;  // owned
  t_object *loop;         // the "loop" attribute
};

// ---- class, global model, life cycle ----
// Makes the global model once (any thread); the class registrations run on
// the main thread, at once there, else queued for it. Nothing after
// zelwindow_shutdown.
void zelwindow_initclass();
// The global model, or null before it is made and after shut-down.
t_object *zelwindow_global();
t_zelwindow *zelwindow_new();
// The class destructor.
void zelwindow_free(t_zelwindow *x);
// Frees the global model and writes what the log writer holds; later posts
// reach only the log and standard error.
void zelwindow_shutdown();
// True once zelwindow_shutdown has begun.
bool zelwindow_isshutdown();
// True while a console window can show the global model's rows: its classes
// are registered (on the main thread) and it has not shut down.
bool zelwindow_canshow();
// Held shared by posters while they use the global model, alone by shut-down.
std::shared_mutex &zelwindow_globallock();
// Shows the stand-alone console when "zelatstartup" is set.
void zelwindow_mayshow();
// Set at class initialisation when the host application is version 11 or later.
bool zelwindow_hostversion11();

// ---- posting (any thread) and the drain (main thread) ----
void zelwindow_poststring(t_zelwindow *x, t_object *object, long kind, long flags, const char *text);
void zelwindow_qfn(t_zelwindow *x);
void zelwindow_pvqfn(t_zelwindow *x);
void zelwindow_notifyoverflow(t_zelwindow *x);
// A new queue capacity (at least 10000): the waiting rows reach the model
// first. False when refused or out of memory (nothing changes).
bool zelwindow_setqueuesize(t_zelwindow *x, long capacity);

// ---- rows (main thread) ----
// The add-rows step over the dequeued rows (the model takes them); true when
// the visible rows changed.
bool zelwindow_addrows(t_zelwindow *x, Postrow **rows, long count);
void zelwindow_add(t_zelwindow *x, Postrow *row);
// Deletes the rows the model holds (others are skipped), then tells "clear".
void zelwindow_delete(t_zelwindow *x, Postrow *const *rows, long count);
// "name: text\n" per row ("text\n" without a name).
juce::String zelwindow_gettext(Postrow *const *rows, long count);

// ---- methods, also reached with object_method ----
void zelwindow_getsize(t_zelwindow *x, t_atom_long *size);
void zelwindow_getdata(t_zelwindow *x, t_atom_long index, Postrow **row, t_object **object, t_object **loop,
                       const char **name, const char **text, long *kind);
void zelwindow_clear(t_zelwindow *x);
void zelwindow_getalltext(t_zelwindow *x, t_handle text);

// ---- files dropped on a console window ----
// The opener of dropped files: the application's dropload, handed over at
// program load (app/dropload.cpp); until then a drop opens nothing.
struct AppCalls {
  short (*dropload)(const char *name, short path);
};
// Answers the table it replaces (tests put it back).
const AppCalls *set_app_calls(const AppCalls *calls);

}  // namespace zel::console
