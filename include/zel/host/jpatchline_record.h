// The patch cord record: its ends, its mid-points and the drawing state the
// view layer keeps in it. The patcher library's (patcher/ and its tests)
// alone: the rest of the program goes through zel/host/patcher_access.h.
// Never included by plug-ins. Main thread only.
#pragma once

#include "zel/host/patcher_access.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/zel_types.h"

namespace zel::patcher {

// The mid-point block: a header followed by capacity (x, y) pairs.
struct Trail {
  t_atom_long count;
  t_atom_long capacity;
  double *points() { return reinterpret_cast<double *>(this + 1); }
};

struct Patchline {
  t_object ob;
  t_object *patcher;
  t_object *box1;
  t_atom_long outletnum;
  t_object *box2;
  t_atom_long inletnum;
  void *outlet;
  t_object *inlet;
  t_atom_ulong wpflags;
  t_atom_long wpid;
  t_object *wiretap;
  Trail *trail;
  CordDrawing *drawing;  // null until made (drawingFor)
  void *paintfn;         // the paint-method record; null: base painting
  t_atom_long mark;
  t_jrgba color;
  char disabled;
  char connected;
  char straightstart;
  char straightend;
  char hidden;
  char probing;       // a value probe is open
  char probecounter;  // 0..31, phase of the probe stripes
  char owncolor;
  char pulsate;
  char editactive;
  double straightthresh;
  t_symbol *paintmethod;
  t_atom_long order;
  t_atom_long messagemark;
};

// The cord when x is one, else null.
Patchline *asPatchline(t_object *x);
inline Patchline *asPatchline(void *x) { return asPatchline(static_cast<t_object *>(x)); }

// The cord's drawing state to read: all zero while it has none.
const CordDrawing &drawingOf(const Patchline *x);
// The same to write, made on first use; null without memory.
CordDrawing *drawingFor(Patchline *x);

}  // namespace zel::patcher
