/* Theme colours: process-wide named colours (an id, an on colour, an optional
   off colour, a label, a category and a visibility) read by drawing code at
   every paint. Every change is announced with "color_modified" (data: the id
   symbol) to the clients of the id table bound to "jcolor_id2color". Main
   thread only. */
#ifndef ZEL_JCOLOR_H
#define ZEL_JCOLOR_H

#include "zel/geometry.h"
#include "zel/zel_types.h"

struct _dictionary;

ZEL_BEGIN_DECLS

/* ---- colour records ---- */
ZEL_API void jrgba_to_atoms(const t_jrgba *c, t_atom *atoms);
/* 0, or -1 when count < 3; integers are taken as they are; alpha 1 for 3. */
ZEL_API t_zel_err atoms_to_jrgba(long count, const t_atom *atoms, t_jrgba *c);
ZEL_API void jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha);
ZEL_API void jrgba_copy(t_jrgba *dst, const t_jrgba *src);
/* 1 only when both exist and all four parts are exactly equal. */
ZEL_API long jrgba_compare(const t_jrgba *a, const t_jrgba *b);

/* ---- theme colours ---- */
ZEL_API void jcolor_initclass(void);
ZEL_API void jcolorlistener_initclass(void);
/* The new colour; one of the same id is replaced and freed. */
ZEL_API t_object *jcolor_new(t_symbol *id, const t_jrgba *on, const t_jrgba *off, t_atom_long flags, t_symbol *label,
                             t_symbol *category, t_symbol *visibility);
ZEL_API t_object *jcolor_newnotify(t_symbol *id, const t_jrgba *on, const t_jrgba *off, t_atom_long flags,
                                   t_symbol *label, t_symbol *category, t_symbol *visibility);
ZEL_API t_object *jcolor_lookup(t_symbol *id);
ZEL_API t_object *jcolor_lookup_label(t_symbol *label);
/* The colour's id, label (null when none), category and visibility. */
ZEL_API t_symbol *jcolor_getid(t_object *color);
ZEL_API t_symbol *jcolor_getlabel(t_object *color);
ZEL_API t_symbol *jcolor_getcategory(t_object *color);
ZEL_API t_symbol *jcolor_getvisibility(t_object *color);
ZEL_API t_atom_long jcolor_getflags(t_object *color);
/* 0, or -1 for an unknown id; the off record is filled only for a colour
   with an off variant. */
ZEL_API t_zel_err jcolor_getcolor(t_symbol *id, t_jrgba *on, t_jrgba *off);
ZEL_API t_zel_err jcolor_setcolor(t_symbol *id, const t_jrgba *on, const t_jrgba *off);
/* A new array the caller frees with sysmem_freeptr. */
ZEL_API void jcolor_getnames(long *count, t_symbol ***ids);
ZEL_API void jcolor_linkcolor(t_object *x, t_symbol *id, t_symbol *attr);
ZEL_API void jcolor_linkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attr);
ZEL_API void jcolor_unlinkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attr);
ZEL_API void jcolor_fromdictionary(struct _dictionary *d, long create);
ZEL_API t_zel_err jcolor_loadtheme(const char *filename, short path, long flags);
ZEL_API t_zel_err jcolor_interface_fromfile(const char *filename, short path);
/* 0, or -1 when there is no colour. The file is written beside its target
   and renamed over it. */
ZEL_API t_zel_err jcolor_savetheme(const char *filename, short path, long flags);
/* Owned by the caller; null when there is no colour. Flag 2: with
   "styledefaults"; flag 4: without the "Zel Theme Colors" colours. */
ZEL_API struct _dictionary *jcolor_create_current_theme_dictionary(long flags);
ZEL_API void jcolor_initthemes(short interfaces);
/* The theme names joined by blanks, a block the caller frees; null when none. */
ZEL_API void jcolor_theme_getenumstring(char **out);
/* Category -> { label -> id }, or null when there is no colour. */
ZEL_API struct _dictionary *jcolor_get_categorized_labels(long essentialonly);
/* The current theme name ("default" after discovery); setting it only
   stores the name (loading a theme is "loadtheme" of zel). */
ZEL_API t_symbol *jcolor_gettheme(void);
ZEL_API void jcolor_settheme(t_symbol *name);

/* ---- the theme preferences of zel */
ZEL_API void jcolor_theme_initpreferences(void);
ZEL_API t_zel_err jcolor_attr_gettheme(t_object *x, t_object *attr, long *argc, t_atom **argv);
ZEL_API t_zel_err jcolor_attr_settheme(t_object *x, t_object *attr, long argc, t_atom *argv);
ZEL_API t_zel_err jcolor_attr_getfollowtrelotheme(t_object *x, t_object *attr, long *argc, t_atom **argv);
/* Stores the setting; 2 or more loads "followtrelotheme.zeltheme" from the
   settings folder and sends "refresh" to zel. */
ZEL_API t_zel_err jcolor_attr_setfollowtrelotheme(t_object *x, t_object *attr, long argc, t_atom *argv);

/* ---- the box "themecolor" */
ZEL_API void themecolor_initclass(void);

ZEL_END_DECLS

#endif
