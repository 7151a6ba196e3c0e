/* The box base: the record that begins every object a patcher shows. A box
   class calls jbox_initclass once with its box flags; each instance calls
   jbox_new first in its constructor, jbox_ready last, and jbox_free from its
   destructor. Main thread only, except the jbox_updatetextfield forms (any
   thread, under the caller's lock) and the dynamic-inlet brackets. */
#ifndef ZEL_JBOX_H
#define ZEL_JBOX_H

#include "zel/class.h"
#include "zel/geometry.h"
#include "zel/zel_types.h"

struct _dictionary;

ZEL_BEGIN_DECLS

/* Box flags, given to jbox_initclass (class-wide) and jbox_new (instance). */
enum {
  boxflag_drawfirstin = 0x1,
  boxflag_nodrawbox = 0x2,
  boxflag_drawinlast = 0x4,
  boxflag_nogrow = 0x10,
  boxflag_growy = 0x20,
  boxflag_growboth = 0x40,
  boxflag_ignoreclick = 0x80,
  boxflag_hilite = 0x100,
  boxflag_background = 0x200,
  boxflag_textfield = 0x800,
  boxflag_mousedragdelta = 0x1000,
  boxflag_color = 0x2000,
  boxflag_textatoms = 0x4000,
  boxflag_drawiolocked = 0x8000,
  boxflag_drawbackground = 0x10000,
  boxflag_inspectbox = 0x20000,
  boxflag_fontattr = 0x40000,
  boxflag_fixwidth = 0x80000,
  boxflag_textjustification = 0x200000,
  boxflag_legacycolor = 0x400000,
  boxflag_containedview = 0x800000,
  boxflag_multitouch = 0x4000000
};

/* The drawing parameters of a box (jbox_getdrawparams). */
typedef struct _jboxdrawparams {
  float d_inletheight;
  float d_inletvoffset;
  float d_outletheight;
  float d_outletvoffset;
  float d_thickness; /* left as the caller set it */
  float d_cornersize;
  float d_borderthickness; /* 0 for a box that draws no border */
  t_jrgba d_bordercolor;
  t_jrgba d_boxfillcolor;
} t_jboxdrawparams;

/* The box record that begins every box class's struct; its fields are frozen. */
typedef struct _jbox {
  t_object ob;
  void *obex;
  t_object *patcher;
  double patching_rect[4];
  double presentation_rect[4];
  t_symbol *varname;
  t_symbol *id;
  t_object *object;     /* the held object; null for a box that is its own object */
  t_object *textfield;  /* owned */
  t_symbol *fontname;
  double fontsize;
  char *hint;  /* owned, null when never set */
  t_jrgba color;
  struct atombuf *textatoms;  /* owned */
  t_atom_long marks;
  char redrawlevel;
  char hidden;
  char canhilite;
  char background;
  char ignoreclick;
  char bogus;
  char drawfirstin;
  char drawborder;
  char growy;
  char growboth;
  char nogrow;
  char drawinlast;
  char paintoverchildren;
  char mousedragdelta;
  char presentation;
  char drawiolocked;
  char dragover;
  char drawbackground;
  char fontface;
  char *annotation;  /* owned, null when never set */
  char opaque;
  char useimagebuffer;
  char inspectbox;
  char editactive;
  t_symbol *prototypename;
  char objectboxtext;
  char state; /* 1 ready, 2 layout deferred, 4 rectangles being revalidated */
  char textjustification;
} t_jbox;

/* ---- life cycle ---- */
/* Adds the box attributes and messages to a class; once, before it registers. */
ZEL_API t_zel_err jbox_initclass(t_class *c, t_atom_ulong flags);
/* Initialises the box part of a fresh object. Arguments: (patcher[, box
   dictionary]) or, for a dictionary-constructor class, one dictionary atom
   whose "#P" is the patcher. 0, or -1 when no patcher is found (the box is
   then unusable and the constructor should fail). */
ZEL_API t_zel_err jbox_new(t_object *box, t_atom_ulong flags, long argc, t_atom *argv);
/* Finishes a box after its class set its own fields: announces "newobject". */
ZEL_API void jbox_ready(t_object *box);
/* Releases what jbox_new made and unlinks the box; the destructor calls it. */
ZEL_API void jbox_free(t_object *box);
/* The box's "notify" method; classes pass on what they do not handle. */
ZEL_API t_zel_err jbox_notify(t_object *box, t_symbol *s, t_symbol *msg, void *sender, void *data);

/* ---- redraw, focus, captions ---- */
ZEL_API void jbox_redraw(t_object *box);
ZEL_API void jbox_redrawcontents(t_object *box);
ZEL_API void jbox_grabfocus(t_object *box);
ZEL_API void jbox_show_caption(t_object *box);
ZEL_API void jbox_hide_caption(t_object *box);

/* ---- queries ---- */
ZEL_API long jbox_isdefaultattribute(t_object *box, t_symbol *name);
/* The ids of the boxes from the top patcher down, joined by "::" (a box of
   a multi-instance holder adds ".N"); the id alone at the top. */
ZEL_API t_symbol *jbox_get_boxpath(t_object *box);
/* Adds the "legacydefault" values of missing attributes to a dictionary
   read from an old document; flag 1 forces it. */
ZEL_API void jbox_processlegacydefaults(t_object *box, struct _dictionary *d, long flags);
/* The patcher that holds the box. */
ZEL_API t_object *jbox_get_patcher(t_object *box);

/* ---- geometry and text ---- */
/* Re-applies the size rules to the rectangles (unless layout is deferred). */
ZEL_API void jbox_validaterects(t_object *box);
/* Print the box's text atoms into its text field: directly, under the
   mutex (lockmutex), or inside the scheduler's timer critical region (safe
   with flag 1). The text field itself is updated on the main thread. */
ZEL_API void jbox_updatetextfield(t_object *box);
ZEL_API void jbox_updatetextfield_lockmutex(t_object *box, void *mutex);
ZEL_API void jbox_updatetextfield_safe(t_object *box, long lock);

/* ---- inlets and outlets ---- */
/* Box inlet n (the held object or a proxy), null when out of range. */
ZEL_API void *jbox_getinlet(t_object *box, long n);
/* Outlet n, null when out of range or for a null box. */
ZEL_API void *jbox_getoutlet(t_object *box, long n);

/* ---- accessors: each reads or writes the attribute of its name through
   the kernel's attribute calls; null objects give 0 or -1 ---- */
/* 4 values (rectangles) or 2 (points and sizes): -1 for a null argument or
   a value of another count, the kernel's error when the read fails. */
ZEL_API t_zel_err object_attr_get_rect(t_object *x, t_symbol *name, t_rect *out);
ZEL_API t_zel_err object_attr_set_rect(t_object *x, t_symbol *name, const t_rect *r);
ZEL_API void object_attr_set_xywh(t_object *x, t_symbol *name, double px, double py, double width, double height);
ZEL_API t_zel_err object_attr_getpt(t_object *x, t_symbol *name, t_pt *out);
ZEL_API t_zel_err object_attr_setpt(t_object *x, t_symbol *name, const t_pt *pt);
ZEL_API t_zel_err object_attr_getsize(t_object *x, t_symbol *name, t_pt *out);
ZEL_API t_zel_err object_attr_setsize(t_object *x, t_symbol *name, const t_pt *size);
ZEL_API char jbox_get_hidden(t_object *box);
ZEL_API t_zel_err jbox_set_hidden(t_object *box, char hidden);
ZEL_API char jbox_get_background(t_object *box);
ZEL_API t_zel_err jbox_set_background(t_object *box, char on);
ZEL_API double jbox_get_fontsize(t_object *box);
ZEL_API t_zel_err jbox_set_fontsize(t_object *box, double size);
ZEL_API t_symbol *jbox_get_fontname(t_object *box);
ZEL_API t_symbol *jbox_get_zelclass(t_object *box);
ZEL_API t_object *jbox_get_nextobject(t_object *box);
ZEL_API t_object *jbox_get_prevobject(t_object *box);
ZEL_API t_zel_err jbox_get_patching_rect(t_object *box, t_rect *out);
ZEL_API t_zel_err jbox_set_patching_rect(t_object *box, const t_rect *r);
ZEL_API t_zel_err jbox_get_presentation_rect(t_object *box, t_rect *out);
ZEL_API t_zel_err jbox_set_presentation_rect(t_object *box, const t_rect *r);
/* "presentation_rect", then (when that succeeded) "patching_rect". */
ZEL_API t_zel_err jbox_set_rect(t_object *box, const t_rect *r);
ZEL_API char jbox_get_canhilite(t_object *box);
ZEL_API char jbox_get_ignoreclick(t_object *box);
ZEL_API t_zel_err jbox_set_ignoreclick(t_object *box, char v);
ZEL_API char jbox_get_drawfirstin(t_object *box);
ZEL_API char jbox_get_outline(t_object *box);
ZEL_API t_zel_err jbox_set_outline(t_object *box, char v);
ZEL_API char jbox_get_growy(t_object *box);
ZEL_API char jbox_get_growboth(t_object *box);
ZEL_API char jbox_get_nogrow(t_object *box);
ZEL_API char jbox_get_drawinlast(t_object *box);
ZEL_API char jbox_get_mousedragdelta(t_object *box);
ZEL_API t_zel_err jbox_set_mousedragdelta(t_object *box, char v);
ZEL_API char jbox_get_presentation(t_object *box);
ZEL_API t_zel_err jbox_set_fontname(t_object *box, t_symbol *name);
ZEL_API t_symbol *jbox_get_hint(t_object *box);
ZEL_API t_object *jbox_get_textfield(t_object *box);
/* "color": -1 for a null colour or a value that is not 4 numbers. */
ZEL_API t_zel_err jbox_get_color(t_object *box, t_jrgba *out);
ZEL_API t_zel_err jbox_set_color(t_object *box, const t_jrgba *c);
/* Points and sizes: 2 values; the getters answer -1 for any other count. */
ZEL_API t_zel_err jbox_set_patching_position(t_object *box, const t_pt *p);
ZEL_API t_zel_err jbox_set_presentation_position(t_object *box, const t_pt *p);
ZEL_API t_zel_err jbox_set_patching_size(t_object *box, const t_pt *size);
ZEL_API t_zel_err jbox_set_presentation_size(t_object *box, const t_pt *size);
ZEL_API t_zel_err jbox_get_patching_position(t_object *box, double *x, double *y);
ZEL_API t_zel_err jbox_get_presentation_position(t_object *box, double *x, double *y);
ZEL_API t_zel_err jbox_get_patching_size(t_object *box, double *width, double *height);
ZEL_API t_zel_err jbox_get_presentation_size(t_object *box, double *width, double *height);
/* The rectangle a view shows: "presentation_rect" in a presentation view for
   a box in the presentation, else "patching_rect" (also without a view). */
ZEL_API t_symbol *jbox_rectname_for_view(t_object *box, t_object *view);
ZEL_API t_zel_err jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *out);
ZEL_API t_zel_err jbox_set_rect_for_view(t_object *box, t_object *view, const t_rect *r);
ZEL_API t_zel_err jbox_get_rect_for_sym(t_object *box, t_symbol *name, t_rect *out);
ZEL_API t_zel_err jbox_set_rect_for_sym(t_object *box, t_symbol *name, const t_rect *r);
/* The presentation value, then (when that succeeded) the patching one. */
ZEL_API t_zel_err jbox_set_position(t_object *box, const t_pt *p);
ZEL_API t_zel_err jbox_set_size(t_object *box, const t_pt *size);
/* The box's own texts: never null (a shared empty text); setting copies. */
ZEL_API const char *jbox_get_hintstring(t_object *box);
ZEL_API void jbox_set_hintstring(t_object *box, const char *text);
ZEL_API const char *jbox_get_annotation(t_object *box);
ZEL_API void jbox_set_annotation(t_object *box, const char *text);
/* Obsolete: they post that they are no longer supported. */
ZEL_API long jbox_get_hinttrack(void);
ZEL_API t_zel_err jbox_set_hinttrack(t_object *box, char flag);
/* 1 when the object answers "understands" for the selector. */
ZEL_API long jbox_get_understanding(t_object *object, t_symbol *selector);
/* The object's "autocompletion" result, null when it has none. */
ZEL_API void *jbox_get_autocompletion(t_object *object);
ZEL_API void jbox_set_prototypename(t_object *box, t_symbol *name);

/* ---- box layers ----
   A named picture of a box cached per patcher view. In a paint method:
   jbox_start_layer; when it answers a context, draw into it (box units)
   and jbox_end_layer; then jbox_paint_layer at the box position. */
struct _jgraphics;
/* A context to draw the layer with, or null when the cached layer is still
   good (or no surface could be made). Width or height 0 takes the box's. */
ZEL_API struct _jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width,
                                            double height);
/* Ends the drawing; 0, or -1 without an open context. */
ZEL_API t_zel_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name);
/* Draws the layer into the view's paint context at x, y; 0 or -1. */
ZEL_API t_zel_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y);
/* Marks the layer (null name: all the box's layers) invalid in the view, or
   in every view of the box's patcher when view is null. */
ZEL_API t_zel_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name);
ZEL_API t_zel_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name);

ZEL_END_DECLS

#endif
