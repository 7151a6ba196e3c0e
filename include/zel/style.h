/* Named styles: the appearance attributes of boxes and patchers (fonts,
   justification, colours, fills) read along a chain: the object's own value,
   its named style and that style's parents, its patcher, the patcher's named
   style, the patcher's style-override object, then the global style
   "global". Styles live in a patcher's table, the library table or the two
   factory tables. Main thread only; a styled setter called elsewhere is
   deferred to the main thread. */
#ifndef ZEL_STYLE_H
#define ZEL_STYLE_H

#include "zel/class.h"
#include "zel/geometry.h"
#include "zel/zel_types.h"

struct _dictionary;
struct _hashtab;

ZEL_BEGIN_DECLS

/* A fill description: the content of a fill dictionary in a record. The
   first two fields are 0/1 flags (gradient, points given); the layout is the
   one the drawing code reads. */
typedef struct _fillspec {
  long type;
  long pointsgiven;
  t_pt pt1, pt2;
  double angle;
  double proportion;
  t_jrgba color1, color2;
  t_jrgba color;
  double autogradient;
} t_fillspec;

/* ---- styles and tables ---- */
/* Registers "inheritab" and "style", the tables and the global style; once. */
ZEL_API void style_initclass(void);
/* A new style of that name (parent empty, not multi), or null. */
ZEL_API t_object *style_new(t_symbol *name);
ZEL_API t_zel_err style_setvalueof(t_object *style, t_symbol *attr, t_symbol *classname, long count, t_atom *atoms);
/* -1 when the style does not define the attribute or holds nothing. */
ZEL_API t_zel_err style_getvalueof(t_object *style, t_symbol *key, t_symbol *name, t_symbol *classname, long *count,
                                   t_atom **atoms, t_object *reader);
ZEL_API t_object *style_lookup(t_object *x, t_symbol *name);
ZEL_API t_symbol *style_hash(t_object *context, t_symbol *name);
ZEL_API t_object *style_context(t_object *x);
ZEL_API struct _hashtab *style_gethashtab(t_object *x, long create);
/* The table takes the style; one stored under the same key is freed. */
ZEL_API void style_store(t_object *context, t_symbol *name, t_object *style);
/* The style is not freed. */
ZEL_API void style_remove(t_object *context, t_symbol *name, long flag);
/* Sorted names; the caller frees the array with sysmem_freeptr when count > 0. */
ZEL_API void style_getnames(t_object *x, long *count, t_symbol ***names);
ZEL_API void style_getfactorynames(long *count, t_symbol ***names);
ZEL_API t_object *style_getglobal(void);
ZEL_API void style_copy(void *unused, t_object *source, t_object *destination);
/* Copies the library or factory style into the context's table; the name
   handed back may carry a "-N" suffix. */
ZEL_API void style_merge(t_object *context, t_symbol **name);
ZEL_API long style_equal(t_object *a, t_object *b);
ZEL_API long style_color_equal(const t_atom *a, const t_atom *b);
ZEL_API void style_resetdefault(void);
ZEL_API void style_setdefaultvalue(t_symbol *attr, long count, t_atom *atoms);
ZEL_API void style_dump(t_object *style);
/* Refuses a file name with a path separator or "..". */
ZEL_API t_zel_err style_dumpcolors(t_object *x, t_symbol *filename);

/* ---- inheritance flags ---- */
ZEL_API long object_hasstyle(t_object *x);
ZEL_API long object_attr_getinherited(t_object *x, t_symbol *attr);
ZEL_API void object_attr_setinherited(t_object *x, t_symbol *attr, long inherited, long notify);
ZEL_API t_atom_long inheritab_getflags(t_object *x, t_symbol *attr);
ZEL_API void inheritab_setflag(t_object *x, t_symbol *attr, t_atom_long bits, long set, void *arg);
ZEL_API long object_attr_isstyleattr(t_object *x, t_symbol *attr);

/* ---- the styled accessors ---- */
ZEL_API t_zel_err object_style_getter(t_object *x, t_object *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err object_style_setter(t_object *x, t_object *attr, long count, t_atom *atoms);
ZEL_API void object_style_init(t_object *x);
ZEL_API void object_attr_style_process(t_object *x, struct _dictionary *d);
ZEL_API t_zel_err object_style_attr_setnamedstyle(t_object *x, t_symbol *name);
ZEL_API t_symbol *object_attr_attrname_forstylemap(t_object *x, t_symbol *stylename);
ZEL_API t_symbol *object_attr_stylemapname(t_object *x, t_symbol *attr);

/* ---- the class API ---- */
ZEL_API void class_attr_setstyle(t_class *c, const char *attrname);
ZEL_API void style_override_custom_accessor(t_class *c, const char *attrname, const char *which);
ZEL_API void class_attr_stylemap(t_class *c, const char *attrname, const char *stylename);
ZEL_API void class_addstyleattr(t_class *c);
ZEL_API void class_attr_style_alias(t_class *c, const char *target, const char *alias, long legacy);

/* ---- fills ---- */
ZEL_API void class_attr_setfill(t_class *c, const char *attrname, long flags);
ZEL_API long object_attr_getfill(t_object *x, t_symbol *attr);
/* 0, or -1 when the attribute holds no value. */
ZEL_API t_zel_err object_attr_getfillspec(t_object *x, t_symbol *attr, t_fillspec *fs);
ZEL_API t_zel_err object_attr_getfillcolor_atposition(t_object *x, t_symbol *attr, t_jrgba *color, double position);
ZEL_API void fillspec_fromdictionary(struct _dictionary *d, t_fillspec *fs);
ZEL_API void fillspec_setdictionary(const t_fillspec *fs, struct _dictionary *d);
ZEL_API void fillspec_anglefrompoints(double *angle, double x1, double y1, double x2, double y2);
ZEL_API void fillspec_pointsfromangle(t_pt *pt1, t_pt *pt2, double angle);
ZEL_API void fillspec_getfillcolor_atposition(const t_fillspec *fs, t_jrgba *color, double position);
ZEL_API t_zel_err object_style_setfillattribute(t_object *x, t_symbol *attr, t_symbol *key, long count,
                                                t_atom *atoms);
ZEL_API t_zel_err object_style_fill_setvalueof(t_object *x, t_symbol *attr, long count, t_atom *atoms);
ZEL_API t_zel_err object_style_fill_getvalueof(t_object *x, t_symbol *attr, long *count, t_atom **atoms);
ZEL_API void fill_appendtodictionary(struct _dictionary *fill, t_symbol *attr, struct _dictionary *d);
ZEL_API void fill_fromdictionary(t_object *x, t_symbol *attr, struct _dictionary *d, long legacycheck);
ZEL_API t_zel_err fill_jsave(t_object *x, struct _dictionary *d);

/* ---- patcher styles and style entries ---- */
ZEL_API void jpatcher_class_style_init(t_class *c);
ZEL_API void jpatcher_initstyle(t_object *patcher);
ZEL_API void jpatcher_style_attrchanged(t_object *patcher, t_symbol *attr);
ZEL_API void style_appendtodictionary(t_object *style, struct _dictionary *d);
ZEL_API t_object *style_fromdictionary(struct _dictionary *d);
ZEL_API void style_mergetopatcher(t_object *patcher, struct _dictionary *entry, long *conflict);
ZEL_API void style_applydifferences(t_object *patcher, t_object *box, t_symbol *name, struct _dictionary *entry);
ZEL_API void jpatcher_prepastestyles(t_object *patcher);
ZEL_API void jpatcher_postpastestyles(t_object *patcher);
ZEL_API void style_removeunused(t_object *patcher, long pasteonly);
ZEL_API void jpatcher_stylecolors_appendtodictionary(t_object *patcher, struct _dictionary *d);
ZEL_API void jpatcher_stylecolors_fromdictionary(t_object *patcher, struct _dictionary *d);
ZEL_API void style_defaultcolors_appendtodictionary(struct _dictionary *d);
ZEL_API void style_defaultcolors_fromdictionary(struct _dictionary *d);
/* Defines the document's "styles" in the patcher; sets *conflict when one
   differed from a style already in force (its entry is then kept in the
   conflicts table until jpatcher_styleconflicts_free). */
ZEL_API void jpatcher_definestylesfromdictionary(t_object *patcher, struct _dictionary *d, long *conflict);
/* The saved entry of a conflicting style name during a paste, or null. */
ZEL_API struct _dictionary *jpatcher_styleconflict_lookup(t_symbol *name);
ZEL_API void jpatcher_styleconflicts_free(void);
/* Writes "styles": the patcher's own styles, sorted by name. */
ZEL_API void jpatcher_boxstyles_appendtodictionary(t_object *patcher, struct _dictionary *d);
/* Writes "styles" for what the boxes (monikers or box-id symbols) use: each
   box's style and the parents found in the patcher's table; nothing when
   none exists. */
ZEL_API void jpatcher_relevant_boxstyles_appendtodictionary(t_object *patcher, long argc, t_atom *argv,
                                                            struct _dictionary *d);

/* ---- colour attributes that follow theme colours ---- */
/* 0, or -1 when the class has no such attribute or it is an alias. */
ZEL_API t_zel_err class_attr_dynamiccolor_init(t_class *c, const char *attrname, long options);
ZEL_API long object_attr_dynamiccolor_supported(t_object *x, t_symbol *attr);
ZEL_API long object_attr_dynamiccolor_geton(t_object *x, t_symbol *attr);
ZEL_API t_symbol *object_attr_dynamiccolor_getname(t_object *x, t_symbol *attr);
/* Nonzero when the value (one symbol) bound the attribute to a theme colour. */
ZEL_API long object_attr_dynamiccolor_setsym_setup(t_object *x, t_symbol *attr, long count, t_atom *atoms);
ZEL_API long object_attr_dynamiccolor_equalsdefault(t_object *x, t_symbol *attr);
/* The post-processing after the dictionary's attributes were applied: the
   saved colour or the theme binding wins, per attribute. */
ZEL_API void object_dynamiccolor_postprocess(t_object *x, struct _dictionary *d);
/* The default theme colour for the object (context -1 asks the object
   whether it is inside the host, 1 inside, 0 outside): null without one,
   the empty symbol when it does not follow by default. */
ZEL_API t_symbol *object_attr_dynamiccolor_getdefault_ext_plus(t_object *x, t_symbol *attr, long *hasdefault,
                                                               long *hostonly, long context);
/* The rest of the family: -1 for an attribute without a default theme
   colour, -4 when memory runs out. */
ZEL_API t_zel_err object_attr_dynamiccolor_seton(t_object *x, t_symbol *attr, long on);
ZEL_API t_zel_err object_attr_dynamiccolor_setname(t_object *x, t_symbol *attr, t_symbol *name);
ZEL_API t_zel_err object_attr_dynamiccolor_getregular(t_object *x, t_symbol *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err object_attr_dynamiccolor_setregular(t_object *x, t_symbol *attr, long count, t_atom *atoms);
ZEL_API t_zel_err object_attr_dynamiccolor_getregularrgba(t_object *x, t_symbol *attr, t_jrgba *c);
ZEL_API t_zel_err object_attr_dynamiccolor_setregularrgba(t_object *x, t_symbol *attr, const t_jrgba *c);
ZEL_API t_symbol *object_attr_dynamiccolor_gethumanname(t_object *x, t_symbol *attr);
ZEL_API t_zel_err object_attr_dynamiccolor_apply(t_object *x, t_symbol *attr);
/* One symbol binds and follows; other values become the regular colour. */
ZEL_API t_zel_err object_attr_dynamiccolor_setter_override(t_object *x, t_symbol *attr, long count, t_atom *atoms);
/* Regular colour, default name, 1; -1 without a default that follows. */
ZEL_API t_zel_err object_attr_dynamiccolor_getdefaultatoms(t_object *x, t_symbol *attr, long *count, t_atom **atoms);
/* The inspector's cell: 4 atoms without a default, value and "dynamiccolor"
   before binding, 12 once bound. */
ZEL_API t_zel_err object_attr_dynamiccolor_getatomsforinspector(t_object *x, t_symbol *attr, long *count,
                                                                t_atom **atoms);
ZEL_API t_symbol *dynamiccolor_humanname_to_colorname(t_symbol *label);
ZEL_API t_symbol *dynamiccolor_colorname_to_humanname(t_symbol *name);
ZEL_API void dynamiccolor_rgba_from_colorname(t_jrgba *c, t_symbol *name);
/* Before saved attribute-attributes are restored: the binding
   attribute-attributes of each saved attribute that has a default. */
ZEL_API void dynamiccolor_process_saved_attr_attributes(t_object *x, struct _dictionary *saved);

/* ---- the style library ---- */
ZEL_API void style_restorelibrary(void);
ZEL_API void style_loadstylesfromfolder(short path, long factory, long greenroom);
ZEL_API short style_getlibrarypath(void);
ZEL_API short style_prefslibrarypath(void);

/* ---- the style menu of a box ---- */
struct t_jpopupmenu;
/* A new popup menu (the caller shows and destroys it) of "No Style" and the
   local, library and factory styles, ids idBase | 1, 2000 + i, 4000 + i,
   6000 + i; null for a null object. checkedIndex is the entry showing the
   current style counting every entry from 0 (-1 none), checkedSection the
   1-based section holding it (0 none). */
ZEL_API struct t_jpopupmenu *style_getmenu(t_object *obj, t_symbol *current, int idBase, long *checkedIndex,
                                           long *checkedSection);
/* The style name of an id built with idBase 0: the empty symbol below 2000,
   a library style copied into the object's patcher first (its name may gain
   a numeric suffix); *name stays null for a negative id or an index the
   lists no longer hold. */
ZEL_API void style_handlemenu(t_object *obj, long id, t_symbol **name);
/* The name, or "name (based on parent)"; the text stays valid until the
   next call. */
ZEL_API void style_menutitle(t_object *obj, t_symbol *name, char **title);
/* The registration hook of the class "style": loads the style library. */
ZEL_API void boxstyle_register_editor(t_class *c);

ZEL_END_DECLS

#endif
