/* Fonts: a family, a slant (0 normal, 1 italic), a weight (0 normal,
   1 bold), a size in points and an underline flag, measured and drawn with
   the installed typefaces. Fonts are reference counted; every accessor
   accepts a null font (getters answer 0, the empty symbol or 1.0). Main
   thread only. */
#ifndef ZEL_JFONT_H
#define ZEL_JFONT_H

#include "zel/zel_api.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jfont t_jfont;

/* Ascent, descent and height of a font; the two advance maxima are 0. */
typedef struct _jgraphics_font_extents {
  double ascent, descent, height, max_x_advance, max_y_advance;
} t_jgraphics_font_extents;

enum { JGRAPHICS_FONT_SLANT_NORMAL = 0, JGRAPHICS_FONT_SLANT_ITALIC = 1 };
enum { JGRAPHICS_FONT_WEIGHT_NORMAL = 0, JGRAPHICS_FONT_WEIGHT_BOLD = 1 };

/* A null or empty family keeps the default typeface; any non-zero slant or
   weight gives italic or bold. Count 1. */
ZEL_API t_jfont *jfont_create(const char *family, long slant, long weight, double size);
/* Null is ignored. */
ZEL_API t_jfont *jfont_reference(t_jfont *font);
ZEL_API void jfont_destroy(t_jfont *font);
/* A legacy font number ("Courier" when it names nothing); the size is the
   low 16 bits of size, signed. */
ZEL_API t_jfont *jfont_create_from_zelfont(short number, long size);
/* From a box's "fontname", "fontsize" and "fontface"; null for a null box. */
ZEL_API t_jfont *jbox_createfont(t_object *box);
ZEL_API long jbox_get_font_slant(t_object *box);
ZEL_API long jbox_get_font_weight(t_object *box);
ZEL_API void jbox_fontface_to_weight_slant(t_object *box, t_atom_long *weight, t_atom_long *slant);

ZEL_API void jfont_set_family(t_jfont *font, t_symbol *family);
/* The family asked for, even where another typeface draws it. */
ZEL_API t_symbol *jfont_get_family(t_jfont *font);
/* Italic or bold exactly when the value is 1. */
ZEL_API void jfont_set_slant(t_jfont *font, long slant);
ZEL_API long jfont_get_slant(t_jfont *font);
ZEL_API void jfont_set_weight(t_jfont *font, long weight);
ZEL_API long jfont_get_weight(t_jfont *font);
ZEL_API void jfont_set_font_size(t_jfont *font, double size);
ZEL_API double jfont_get_font_size(t_jfont *font);
ZEL_API void jfont_set_underline(t_jfont *font, long underline);
ZEL_API long jfont_get_underline(t_jfont *font);
ZEL_API long jfont_isequalto(t_jfont *a, t_jfont *b);
/* Line height per point of size; 1.0 for a null font. */
ZEL_API double jfont_get_heighttocharheightratio(t_jfont *font);

/* Height is the line height, whatever the text; width the text's width. */
ZEL_API void jfont_text_measure(t_jfont *font, const char *text, double *width, double *height);
/* Null font or extents are ignored. */
ZEL_API void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents);
ZEL_API void jfont_get_em_dimensions(t_jfont *font, double *width, double *height);
/* Shortens text in place, ending in "…", so that it fits width pixels;
   size is the buffer's capacity in bytes. A text that fits, or a width
   narrower than the ellipsis, is left as it is. */
ZEL_API void jfont_ellipsifytext(t_jfont *font, char *text, long size, double width);

/* Every family and style ("Family" for a regular style, else "Family
   Style"), in an array the caller frees with sysmem_freeptr. 0, or -1
   with a zero count and a null array. */
ZEL_API t_zel_err jfont_getfontlist(t_atom_long *count, t_symbol ***names);
/* The family and style the platform draws the name with. */
ZEL_API void jfont_normalizefontname(t_symbol *name, t_symbol **family, t_symbol **style);
ZEL_API long jfont_isfixedwidth(const char *family);
/* Owned by the program; valid until it ends. */
ZEL_API const char *jfont_get_default_fixedwidth_name(void);
/* With a null dest, remembers the platform's default sans name; otherwise
   copies it, NUL-terminated, into size bytes. */
ZEL_API void jfont_copy_juce_platform_fontname(char *dest, long size);

ZEL_API long jgraphics_system_canantialiastexttotransparentbg(void);
/* No longer supported: each posts an error. */
ZEL_API void jgraphics_setdebugrepaints(long onoff);
ZEL_API void jgraphics_setcoalescerepaintrectangles(long onoff);
ZEL_API void jgraphics_settriggerrepaintsfrommainthread(long onoff);

ZEL_END_DECLS

#endif
