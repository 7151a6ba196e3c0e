/* Text in a drawing context (one line at the current point) and text
   layouts: text, font, box, justification and flags laid out once into
   glyphs that are measured and drawn into any context. Text is UTF-8.
   Null layouts are ignored. Main thread only. */
#ifndef ZEL_JTEXTLAYOUT_H
#define ZEL_JTEXTLAYOUT_H

#include "zel/geometry.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/zel_api.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jtextlayout t_jtextlayout;

/* Justification bits; 36 centres both ways. */
enum {
  JGRAPHICS_TEXT_JUSTIFICATION_LEFT = 1,
  JGRAPHICS_TEXT_JUSTIFICATION_RIGHT = 2,
  JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED = 4,
  JGRAPHICS_TEXT_JUSTIFICATION_TOP = 8,
  JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM = 16,
  JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED = 32,
  JGRAPHICS_TEXT_JUSTIFICATION_HJUSTIFIED = 64,
  JGRAPHICS_TEXT_JUSTIFICATION_CENTERED = 36
};
/* 1: one line cut at the width; 2 (with 1): the cut line ends in "…". */
enum { JGRAPHICS_TEXTLAYOUT_NOWRAP = 1, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS = 3 };

/* The context's font, and one line of text drawn or outlined at the
   current point, which then moves right by the text's width. */
ZEL_API void jgraphics_select_font_face(t_jgraphics *g, const char *family, long slant, long weight);
/* The font's look is copied; no reference is kept. */
ZEL_API void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font);
ZEL_API void jgraphics_set_font_size(t_jgraphics *g, double size);
ZEL_API void jgraphics_set_underline(t_jgraphics *g, long underline);
ZEL_API void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents);
ZEL_API void jgraphics_text_measure(t_jgraphics *g, const char *text, double *width, double *height);
ZEL_API void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *text, double wrapwidth,
                                                long includewhitespace, double *width, double *height,
                                                t_atom_long *numlines);
ZEL_API void jgraphics_show_text(t_jgraphics *g, const char *text);
ZEL_API void jgraphics_text_path(t_jgraphics *g, const char *text);

/* The box of the text wrapped at wrapwidth; 0 gives 0, 0 and 0 lines. */
ZEL_API void jfont_text_measuretext_wrapped(t_jfont *font, const char *text, double wrapwidth,
                                            long includewhitespace, double *width, double *height,
                                            t_atom_long *numlines);

/* An empty layout drawing in opaque black; withbgcolor ignores both of its
   arguments. */
ZEL_API t_jtextlayout *jtextlayout_create(void);
ZEL_API t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, const t_jrgba *bgcolor);
ZEL_API void jtextlayout_destroy(t_jtextlayout *layout);
/* Replaces the glyphs; a width or height of 0 leaves the layout empty. The
   font may be destroyed afterwards. */
ZEL_API void jtextlayout_set(t_jtextlayout *layout, const char *text, t_jfont *font, double x, double y,
                             double width, double height, int justification, int flags);
/* One unwrapped line, baseline starting at (0, 0). */
ZEL_API void jtextlayout_settext(t_jtextlayout *layout, const char *text, t_jfont *font);
ZEL_API void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color);
/* Leaves the context's source as it was. */
ZEL_API void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g);
/* A count of -1 measures to the last glyph. */
ZEL_API void jtextlayout_measuretext(t_jtextlayout *layout, long firstchar, long count, long includewhitespace,
                                     double *width, double *height, t_atom_long *numlines);
ZEL_API t_atom_long jtextlayout_getnumchars(t_jtextlayout *layout);
/* 0, or -1 (nothing written) for a null argument or an index outside the
   glyphs. */
ZEL_API t_zel_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect);
ZEL_API t_zel_err jtextlayout_getchar(t_jtextlayout *layout, long index, t_atom_long *out);
/* The caller owns the path. */
ZEL_API t_jpath *jtextlayout_createpath(t_jtextlayout *layout);

ZEL_END_DECLS

#endif
