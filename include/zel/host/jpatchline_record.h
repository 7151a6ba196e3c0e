// The patch cord record as the rest of the program reads it: its ends,
// its mid-points and the drawing state the view layer keeps in it. Never
// included by plug-ins. Main thread only.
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

// The drawing state, kept by the view layer in a block of the cord's own,
// made when the cord is first drawn, routed or animated: the cords of a
// loaded patcher have none until a view shows them.
struct CordDrawing {
  void *paths[2];          // the cached path and stroked path
  double curveused;        // curve amount the cached path was built with
  t_atom_long curvedused;  // 1 when it was built curved
  double bounds[4];        // the cached path's bounds, margin included
  void *routedata;         // obstacle lists while routing
  void *animation;         // the running animation record, or null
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

// The largest inlet or outlet index a saved cord may make a placeholder
// grow to: a damaged document could otherwise ask for any number.
constexpr t_atom_long kMaxPlaceholderIndex = 4096;

// The cord when x is one, else null.
Patchline *asPatchline(t_object *x);
inline Patchline *asPatchline(void *x) { return asPatchline(static_cast<t_object *>(x)); }

// The cord's drawing state to read: all zero while it has none.
const CordDrawing &drawingOf(const Patchline *x);
// The same to write, made on first use; null without memory.
CordDrawing *drawingFor(Patchline *x);

}  // namespace zel::patcher
