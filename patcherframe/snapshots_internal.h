// What the snapshot classes share: the edit context in which the snapshot
// list of an object records a change as an undoable step, the messages
// they send to a snapshot object, and the list view box's fields.
#pragma once

#include <cstdint>

#include "patcherframe/snapshots.h"
#include "zel/atom.h"
#include "zel/eventcontext.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

class SnapshotListViewComponent;

namespace zel::patcherframe {

// Open for the length of a take, add, delete, move or rename.
class SnapshotEditContext {
 public:
  explicit SnapshotEditContext(t_object *object) {
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CODE_SNAPSHOT, 0, object);
  }
  ~SnapshotEditContext() { eventcontext_end(); }
  SnapshotEditContext(const SnapshotEditContext &) = delete;
  SnapshotEditContext &operator=(const SnapshotEditContext &) = delete;
};

// A message answered with a number (0 when the object does not answer).
inline t_atom_long snapshotAsk(t_object *o, const char *message) {
  return o ? (t_atom_long)(intptr_t)object_method(o, gensym(message)) : 0;
}
inline t_atom_long snapshotAsk(t_object *o, const char *message, t_atom_long index) {
  return o ? (t_atom_long)(intptr_t)object_method(o, gensym(message), (void *)(intptr_t)index) : 0;
}
inline t_symbol *snapshotName(t_object *o, t_atom_long index) {
  return o ? static_cast<t_symbol *>(object_method(o, ps_getsnapshotname, (void *)(intptr_t)index)) : nullptr;
}
// Sends the message with one long atom.
void snapshotSendLong(t_object *o, const char *message, t_atom_long value);
// Shows the snapshot's file in the file manager when the object gives a
// file that exists.
void snapshotReveal(t_object *o, t_atom_long index);
// The row menu's pop-up now.
SnapshotMenuPopup snapshots_menupopup();

}  // namespace zel::patcherframe

struct t_snapshotlistview {
  t_jbox box;
  t_symbol *fontname;
  double scrollpos;
  t_object *owner;
  t_object *refobject;
  char focused;
  t_atom_long rowtoedit;
  t_atom_long draggedrow;
  t_atom_long insertionindex;
  t_atom_long lastselectedrow;
  SnapshotListViewComponent *component;  // the latest view's; the view owns it
};
