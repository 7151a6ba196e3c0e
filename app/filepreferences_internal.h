// What the window object and its "fpviewer" box share: their records and
// the slot store, which reads and writes a slot through the provider when
// the window has one and through the path layer's slots (list 1) when not.
// A slot is numbered from 1 and is the data view's row reference.
#pragma once

#include "app/filepreferences.h"
#include "zel/jbox.h"

namespace zel::app::filepreferences {

struct t_filepreferences {
  t_object ob;
  t_object *patcher;  // the window's patcher, null until first shown
  t_object *viewer;   // the "fpviewer" box
  t_object *owner;    // the slot provider, or null
  t_symbol *title;
  char showincludeincollective;
};

struct t_fpviewer {
  t_jbox box;
  t_object *dv;
  double brgba[4];   // rows
  double frgba[4];   // stripes
  double frgba2[4];  // selection
  double rowheight;
  t_object *owner;   // the window object
  t_jrgba textcolor;
};

// The window object behind an object, or null when it is none.
t_filepreferences *windowCast(t_object *x);

inline void *slotRow(long slot) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(slot)); }
inline long rowSlot(void *row) { return static_cast<long>(reinterpret_cast<t_ptr_int>(row)); }

// ---- the slot store
long slotCount(t_filepreferences *x);
bool slotReadOnly(t_filepreferences *x, long slot);
t_symbol *slotName(t_filepreferences *x, long slot);
// "<none>" for an empty slot.
t_symbol *slotPath(t_filepreferences *x, long slot);
// The flags; *written false when a provider wrote nothing.
long slotFlags(t_filepreferences *x, long slot, bool *written = nullptr);
// 0 when the provider reports the slot's folder as not valid; 1 otherwise.
bool slotValid(t_filepreferences *x, long slot);
// Each refuses a read-only slot and answers whether it stored anything.
bool setSlotName(t_filepreferences *x, long slot, t_symbol *name);
bool setSlotPath(t_filepreferences *x, long slot, t_symbol *path);
bool setSlotFlags(t_filepreferences *x, long slot, long flags);

// ---- rows
void updatePaths(t_filepreferences *x);
// After an edit: the rows follow at once unless the path layer's update
// call brings them.
void afterEdit(t_filepreferences *x);

// ---- the box
void fpviewer_initclass();
// Builds the box's data view with the window's columns; false when it
// cannot be made.
bool fpviewer_builddataview(t_fpviewer *v, bool embedded);
t_fpviewer *viewerCast(t_object *x);

}  // namespace zel::app::filepreferences
