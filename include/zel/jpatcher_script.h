/* Boxes from text and the scripted replacement of boxes. */
#ifndef ZEL_JPATCHER_SCRIPT_H
#define ZEL_JPATCHER_SCRIPT_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A box from the text typed into an object box; null when the text does not
   parse or the patcher's "newobject" fails. */
ZEL_API t_object *newobject_fromboxtext(t_object *patcher, const char *text);
/* A box from printf-style attribute text that begins "@zelclass" and the
   class name; null when the patcher's "newobject" fails. The text is
   formatted whole, never cut. */
ZEL_API t_object *newobject_sprintf(t_object *patcher, const char *format, ...) __attribute__((format(printf, 2, 3)));
/* argv: a scripting name, then a creation message and its arguments. The
   named box gives way to what the message makes. Always 0. */
ZEL_API long jpatcher_script_replace(t_object *patcher, long argc, t_atom *argv);

/* The helpers of "script", shared by the patcher and thispatcher. */
/* Gives the box the scripting name, taking it away from any box that has it. */
ZEL_API void jpatcher_forceboxname(t_object *patcher, t_object *box, t_symbol *name);
/* 1 when argc is at least count and the first count atoms have the types
   (atomtype_long, atomtype_float, atomtype_sym) that follow, in
   order; 1 when count is 0 or less; else 0. */
ZEL_API long jpatcher_script_validate_args(long argc, t_atom *argv, long count, ...);
/* The n-th box (from 1) in box-list order whose object's class has the
   name; atoms: the class name, then n. Null when there is none. */
ZEL_API t_object *jpatcher_nthintobox(t_object *patcher, void *ignored, t_atom *atoms);
/* State of the per-box steps below (and of "script class"). */
typedef struct _jpatcher_intobox_state {
  t_symbol *classname;
  t_object *result; /* the box found, else null */
  long count;       /* nthintobox: boxes left to pass; classintobox: text atoms */
  t_atom *atoms;    /* classintobox: the text to match */
} t_jpatcher_intobox_state;
/* Per-box steps for jpatcher_iterate: 1 stops the walk at the box found. */
ZEL_API long jpatcher_nthintobox_iterfun(t_jpatcher_intobox_state *state, t_object *box);
ZEL_API long jpatcher_classintobox_iterfun(t_jpatcher_intobox_state *state, t_object *box);
/* Moves the box's "patching_rect" or "presentation_rect" by dx, dy. */
ZEL_API void jpatcher_movebox(t_object *patcher, t_object *box, t_symbol *rectname, double dx, double dy);
/* Sends a script's message: a symbol first is the selector; one number
   sends "int" or "float", several "list"; anything else sends nothing. */
ZEL_API void jpatcher_sendmessage(t_object *object, long argc, t_atom *argv);

ZEL_END_DECLS

#endif
