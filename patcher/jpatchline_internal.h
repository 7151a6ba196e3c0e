// The patch cord record and what the cord files share. A cord joins outlet
// outletnum of box1 to inlet inletnum of box2 of one patcher; while both
// ends are attached and it is not disabled it owns one kernel connection.
// connected is 1 only while outlet and inlet are both set. The end points
// are never stored: they come from the boxes' inlet and outlet placement.
// Main thread only.
#pragma once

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
  void *context;           // private context the path is built in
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

t_class *patchlineClass();
// The cord when x is one, else null.
Patchline *asPatchline(t_object *x);
inline Patchline *asPatchline(void *x) { return asPatchline(static_cast<t_object *>(x)); }

// The cord's drawing state to read: all zero while it has none.
const CordDrawing &drawingOf(const Patchline *x);
// The same to write, made on first use; null without memory.
CordDrawing *drawingFor(Patchline *x);

// Geometry (jpatchline_geometry.cpp).
void addGeometryMessages(t_class *c);
// Makes room for max(n, 10) points; false when memory runs out.
bool allocTrail(Patchline *x, t_atom_long n);
void freeTrail(Patchline *x);

// A cord from atoms (patcher, source, outlet, destination, inlet); null
// when the class refuses it.
t_object *newCord(t_object *patcher, t_object *source, long outlet, t_object *destination, long inlet);

// Refreshes a cord after box moved (or, markedOnly, when an end carries
// the patcher's current mark): indexes, order, straight ends, views.
void refreshCord(Patchline *l, t_object *box, bool markedOnly);

// The patcher's cord colour: its "patchlinecolor", else its default.
t_jrgba patcherCordColor(t_object *patcher);

}  // namespace zel::patcher
