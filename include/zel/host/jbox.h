// The box operations the patcher library offers the rest of the program but
// not plug-ins (never included by plug-ins or by zel/zel.h): what a box
// holds and shows, its scripting name and stacking order, its geometry and
// text, its inlets and outlets and what they may connect to. Main thread
// only.
#pragma once

#include "zel/dictionary.h"
#include "zel/jbox.h"
#include "zel/zel_types.h"

extern "C" {
// With C linkage the symbol carries no parameter types, so a caller built against a different
// parameter list still links. Change a signature here together with its definition and its
// callers.
t_object *jbox_getobject(t_object *box);
t_symbol *jbox_getclassname(t_object *box);
long jbox_hiddenforview(t_object *box, t_object *view);
long jbox_intersectspt(t_object *box, t_symbol *rectname, double x, double y);
void jbox_getdrawparams(t_object *box, t_object *view, t_jboxdrawparams *params);
long jbox_containsbpatcher(t_object *box);
long jbox_containsvsttilde(t_object *box);
long jbox_containszeltilde(t_object *box);
void jbox_redrawpeers(t_object *box);
void jbox_swapme(t_object *box, t_dictionary *d);
t_object *jbox_get_jboxview(t_object *box);

// scripting name and stacking order
t_zel_err jbox_setname(t_object *box, t_symbol *name);
t_zel_err jbox_bringtofront(t_object *box);
t_zel_err jbox_sendtoback(t_object *box);
t_zel_err jbox_bringforward(t_object *box);
t_zel_err jbox_sendbackward(t_object *box);
long jbox_canmoveforward(t_object *box);
long jbox_canmovebackward(t_object *box);
t_zel_err jbox_orderafter(t_object *box, t_object *other);
t_zel_err jbox_orderbefore(t_object *box, t_object *other);
t_zel_err jbox_orderincrement(t_object *box);
t_zel_err jbox_orderdecrement(t_object *box);
t_zel_err jbox_setbackground(t_object *box, long on);

// geometry and text
t_zel_err jbox_setrect(t_object *box, t_symbol *name, double x, double y, double width, double height);
// The [4] does not bind the compiler, since the parameter is a plain double pointer. The caller
// must supply room for four doubles.
t_zel_err jbox_getrect(t_object *box, t_symbol *name, double rect[4]);
t_zel_err jbox_setrect_fromatoms(t_object *box, t_symbol *name, long argc, t_atom *argv);
// Unlike the rectangle of jbox_setrect_scalefontsize, this one is not const, so keep a copy if the
// requested size is still needed after the call.
void jbox_checksize(t_object *box, t_symbol *name, double rect[4]);
void jbox_setrect_scalefontsize(t_object *box, t_symbol *name, const double rect[4]);
void jbox_settext(t_object *box, const char *text);
void jbox_updatetextfield_lock(t_object *box, long lock, void *mutex);
void jbox_settextjustification(t_object *box, long value);
void jbox_setfontsize(t_object *box, double size);
void jbox_fontchanged(t_object *box, t_symbol *attrname);
void jbox_bfixwidth(t_object *box, t_symbol *s, long argc, t_atom *argv);
void jbox_reline(t_object *box, t_symbol *name, long linecount);
void jbox_setpresentation(t_object *box, long on);

// inlets and outlets
void jbox_io(t_object *box);
void jbox_setinlet(t_object *box, t_object *object);
void jbox_iosetup(t_object *box, t_object *object);
long jbox_numinlets(t_object *box);
long jbox_numoutlets(t_object *box);
// Takes the inlet itself, not its number. As the type is void *, an outlet passed here by mistake
// compiles without a warning.
long jbox_getinletindex(t_object *box, void *inlet);
long jbox_getoutletindex(t_object *box, void *outlet);
// The index alone is ambiguous, so the last argument picks the side: index 1 with outlet 0 means
// an inlet, and index 1 with outlet 1 means an outlet.
t_zel_err jbox_ioplacement(t_object *box, t_object *view, long index, double rect[4], double *value, long outlet);
long jbox_io_isconnected(t_object *box, long index, long outlet);
void jbox_dynlet_begin(t_object *box);
void jbox_dynlet_end(t_object *box);
void jbox_dynlet_update(t_object *box);
void jbox_sort_outlet(t_object *box, void *outlet);
void jbox_moveinlet(t_object *box, void *inlet);
void jbox_moveoutlet(t_object *box, void *outlet);
void jbox_inlet(t_object *box, void *inlet);
void jbox_outlet(t_object *box, void *outlet);
// The box arrives inside an atom, not as a plain object pointer as in the calls above.
void jbox_updatelineifattachedtoinlet(t_object *cord, void *, void *, t_atom *box);
void jbox_updatelineifattachedtooutlet(t_object *cord, void *, void *, t_atom *box);
// The boxes come inlet side first but the indices outlet side first. To test outlet 2 of box a
// against inlet 0 of box b, pass (b, a, 2, 0); swapped arguments still compile.
long jbox_outletcanconnecttoinlet(t_object *inletbox, t_object *outletbox, long outletindex, long inletindex);
long jbox_outletcanconnect(t_object *inletbox, t_object *outletbox, long outletindex);
// Here the outlet's box comes first, the reverse of the two calls above.
long jbox_inletcanconnect(t_object *outletbox, t_object *inletbox, long inletindex);
}
