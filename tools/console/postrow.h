// One console row and the table of existing posting objects.
//
// A row is made on the posting thread and owned by whoever holds it: the
// poster until it is queued, then the post queue, then the console model
// (or its pending partial line). Rows name their object by address and by
// the serial number the table gave that address; the object exists for the
// row only while the table holds the same serial, so a new object made at
// a freed one's address never inherits its rows.
#pragma once

#include <cstdint>

#include "zel/object.h"
#include "zel/zel_types.h"

namespace zel::console {

// A pointer that carries the object magic word (a living object).
inline bool valid(t_object *x) { return x && !object_isnogood(x); }

// Beside the kernel's kinds (post, error, warning, bug): a line posted on
// behalf of the object that the poster's "info" names; stored as a post.
constexpr long postkind_onbehalf = 4;

enum : unsigned {
  postflag_endline = 1,
  postflag_continue = 2,
  postflag_show = 4,
  postflag_sameobject = 8,
};

struct Postrow {
  t_object *object;       // null: no object, not an object, or not attached
  t_symbol *name;         // the empty symbol without a valid object
  t_object *device;       // "##plugdevice##" of the object's patcher
  t_symbol *devicename;   // null without a device
  char *text;             // owned, zero-terminated, no trailing line breaks (at first in the row's block)
  t_object *loop;         // the model's "loop" when the row was made
  int8_t kind;
  uint8_t flags;
  uint8_t shown;          // added to the model's visible rows
  t_atom_long badge;      // 0: no badge
  double time;            // logical time in milliseconds
  t_symbol *refclass;     // class of the "postreference" target; null without object
  uint64_t serial;        // the object's serial in the table
};

// A new row, its text in the same block (one allocation); null when memory
// runs out. May attach the global model to the object. Any thread.
Postrow *postrow_new(t_object *object, long kind, long flags, const char *text, t_atom_long badge,
                     t_object *loop);
// Frees the row and its text; null is ignored.
void postrow_free(Postrow *row);
// row's text becomes row's text, a space and other's text (other's text
// alone when row's is empty); false when memory runs out (nothing changes).
bool postrow_appendtext(Postrow *row, const Postrow *other);
// The row's object while it still exists, else null.
t_object *postrow_existingobject(const Postrow *row);

// ---- the table of existing posting objects (any thread) ----
// The serial of a posting object in the table, or 0 when it is not there.
uint64_t postingobjects_serial(t_object *object);
// Takes the object out of the table (it is being freed).
void postingobjects_remove(t_object *object);
// True when the object is in the table under that serial.
bool postingobjects_exists(t_object *object, uint64_t serial);

}  // namespace zel::console
