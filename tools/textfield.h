// The text field: the object ("textfield" in "nobox") that owns a box's
// visible text, its margins, wrapping and editing flags; it lays the text
// out with the box's font, measures it through a per-field cache, paints
// it into a view and fits its box around it. Main thread only.
#pragma once

#include "zel/geometry.h"
#include "zel/jfont.h"
#include "zel/textfield.h"
#include "zel/zel_types.h"

struct _dictionary;

// The layout cache and the em of its font, a block the field makes when it is
// first measured: the fields of a loaded patcher wait for a view to ask.
struct t_textfield_layout {
  t_jfont *font;  // nothing is cached while font is null
  t_atom_long whitespace;
  double wrapwidth, width, height;
  t_atom_long lines;
  double minwidth, minheight;
  double emwidth, emheight;  // kept across drops of the font
};

struct t_textfield {
  t_object ob;
  t_object *owner;
  char *text;  // owned, NUL-terminated UTF-8
  t_atom_long capacity;
  double textcolor[4];
  double textmargins[4];  // left, top, right, bottom
  t_symbol *emptytext;
  t_object *editview;
  t_textfield_layout *layout;  // null until first measured
  char editwhenunlocked, editonclick, selectallonedit, noactivate, readonly, wordwrap, useellipsis, autoscroll,
      wantsreturn, wantstab, autofixwidth, isediting, underline, dontsave, visible, ready, justification,
      ownertextcolor;
  // The extension store: every field registers itself, so it has one from
  // the start, kept here rather than in a container standing in for an inlet.
  struct _hashtab *obex;
};

// textfield_initclass, which registers the class, is in zel/textfield.h.
t_textfield *textfield_cast(t_object *x);

t_zel_err textfield_settext(t_object *tf, const char *text);
t_zel_err textfield_appendtext(t_object *tf, const char *text);
t_zel_err textfield_prependtext(t_object *tf, const char *text);
char *textfield_getptr(t_object *tf);
const char *textfield_getptr_forview(t_object *tf, t_object *view);
void textfield_getlayoutinfo(t_object *tf, long whitespace, double *width, double *height, t_atom_long *lines,
                             double *minwidth, double *minheight);
void textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double minwidth, double maxwidth);
void textfield_textchanged(t_object *tf);
void textfield_paint(t_object *tf, t_object *view);
void textfield_seteditview(t_object *tf, t_object *view);
// Drops the layout cache (the em is kept).
void textfield_dropcache(t_textfield *x);
// The layout cache to read: all zero while the field was never measured.
const t_textfield_layout &textfield_layout(const t_textfield *x);
