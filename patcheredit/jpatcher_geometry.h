// Queries over the boxes and cords of one patcher for the canvas and the
// controller: snapping points to boxes, the nearest box, filters of box
// lists, stacking order, the next box in a direction, the span of boxes
// and cord hit tests. None of them changes the patcher. A box list is a
// count and an atom array of boxes; filters work in place, keeping order.
#pragma once

#include "zel/zel.h"

extern "C" {

t_object *jpatcher_snappointtoobject(t_object *patcher, t_object *view, double *x, double *y, long count,
                                     t_atom *boxes, double tolerance, long excludecount, t_atom *exclude,
                                     long kind);
t_zel_err jpatcher_nearestbox(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **out,
                              double x, double y);
t_zel_err jpatcher_rectintersectsboxrect(t_object *patcher, const t_rect *rect, t_symbol *rectsym, long *count,
                                         t_atom *boxes);
t_zel_err jpatcher_snapobjecttoconnection(t_object *patcher, t_object *box, long excludecount, t_atom *exclude,
                                          long mode, long keepall, double tolerance, long *index, double *nearx,
                                          double *neary, long *inletside, double *farx, double *fary);
t_zel_err jpatcher_outletcanconnect(t_object *patcher, t_object *box, long outlet, long *count, t_atom *boxes);
t_zel_err jpatcher_inletcanconnect(t_object *patcher, t_object *box, long inlet, long *count, t_atom *boxes);
t_zel_err jpatcher_boxverticalposition(t_object *patcher, long above, long usetop, long *count, t_atom *boxes,
                                       double y);
// Keeps the boxes with an inlet (outlet) that can take a cord from (give
// one to) the other box's iolet and whose centre lies strictly on the
// reference point's side of both lines (x1, y1, x2, y2 each).
t_zel_err jpatcher_hasconnectableinletbetweenlines(t_object *patcher, t_object *view, t_object *other, long outlet,
                                                   long *count, t_atom *boxes, double refx, double refy,
                                                   const double line1[4], const double line2[4]);
t_zel_err jpatcher_hasconnectableoutletbetweenlines(t_object *patcher, t_object *view, t_object *other, long inlet,
                                                    long *count, t_atom *boxes, double refx, double refy,
                                                    const double line1[4], const double line2[4]);
// op 0 equal, 1 greater or equal, -1 less (single values).
t_zel_err jpatcher_queryattr(t_object *patcher, t_symbol *attr, long op, long negate, long valuecount,
                             t_atom *values, long *count, t_atom *boxes);
t_zel_err jpatcher_understands(t_object *patcher, t_symbol *selector, long *count, t_atom *boxes);
t_zel_err jpatcher_sortboxes_byzorder(t_object *patcher, long frontfirst, long count, t_atom *boxes);
// direction 1 up, 2 down, 3 left, 4 right.
t_zel_err jpatcher_findnextbox(t_object *patcher, t_object *view, t_object *from, long direction, long count,
                               t_atom *boxes, t_object **out);
t_zel_err jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *boxes, t_rect *out);
t_zel_err jpatcher_hittest_line(t_object *patcher, t_object *view, t_object **cord, long *part, double x,
                                double y);

}  // extern "C"
