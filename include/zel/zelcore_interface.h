/* Entries of the application's main service table: each calls the
   same-named operation of the table the application registered (a least-form
   table until then) with its own arguments and returns the operation's answer
   unchanged. The entries take no lock and run on the caller's thread; any
   thread may post. Kernel objects not built yet (dictionaries, boxes,
   patchers, lists) travel as t_object *, classes and other records as
   void *. */
#ifndef ZEL_ZELCORE_INTERFACE_H
#define ZEL_ZELCORE_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* True when the attribute reads its value through a style. */
ZEL_API bool zelcore_attribute_isstyleattr(t_object *attr);
/* Builds the class's prototype values from its attributes. */
ZEL_API t_zel_err zelcore_class_buildprototype(void *c);
/* A read-only copy of the class's prototype dictionary, or null. */
ZEL_API t_object *zelcore_class_cloneprototype(void *c);
/* Adds the parameter attributes to a parameter-enabled class. */
ZEL_API t_zel_err zelcore_class_parameter_init(void *c);
/* Adds to the dictionary the class defaults it lacks. */
ZEL_API t_zel_err zelcore_dictionary_copyunique_defaults(t_object *d, void *c);
/* The project of the current event context, or null; the top-level patcher it
   was found through goes to toppatcher. */
ZEL_API t_object *zelcore_event_getproject(t_object **toppatcher);
/* The result of loading a plug-in bundle; -1 when the file is no plug-in
   bundle. */
ZEL_API short zelcore_external_load(const char *name, short path, t_symbol *classname);
/* True when the object is a generic object box. */
ZEL_API bool zelcore_isnewex(t_object *x);
/* The object that the box holds. */
ZEL_API t_object *zelcore_jbox_get_object(t_object *box);
/* The type and folder the next load uses. */
ZEL_API void zelcore_loader_setpath(t_fourcc type, short path);
/* Drops one lock level of the overdrive setting. */
ZEL_API t_zel_err zelcore_zel_unlockoverdrive(t_object *x, long flag);
/* Removes the object's console rows (does nothing in this system). */
ZEL_API void zelcore_object_consolepurge(t_object *x);
/* Sets up the parameter state of a new object of a parameter-enabled class. */
ZEL_API t_zel_err zelcore_object_parameter_alloc(t_object *x);
/* Queues one console line of the given kind and flags from the object (null:
   none); any thread. */
ZEL_API void zelcore_object_poststring(t_object *x, long kind, long flags, const char *text);
/* The class information dictionary of the class's reference page, or null. */
ZEL_API t_object *zelcore_object_refpage_get_class_info_fromclassname(t_symbol *classname);
/* Shows the object in its patcher; the patcher view, or null. */
ZEL_API t_object *zelcore_object_reveal(t_object *x, long flag);
/* Shows an alert with the formatted text; off the main thread it is shown
   later. */
ZEL_API void zelcore_ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* Shows the formatted error as an error bar of the object's patcher, else as
   an error line of the object. */
ZEL_API void zelcore_object_error_obtrusive(t_object *x, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
/* Runs the package start-up that was postponed. */
ZEL_API void zelcore_packages_resume_startup(void);
/* Handles a package support folder (does nothing in this system). */
ZEL_API void zelcore_packages_handlesupportfolder(short path);
/* A new list of the folders of that kind in the enabled packages (a
   t_linklist the caller frees), or null when there are none. */
ZEL_API t_object *zelcore_packages_createsubpathlist(const char *kind, short lead);
/* Frees the global parameter tables at shut-down. */
ZEL_API void zelcore_parameter_free(void);
/* Routes an incoming MIDI event to the mapped parameters. */
ZEL_API void zelcore_parameter_map_global_midievent(void *event);
/* Redraws the watchpoint badges and list. */
ZEL_API void zelcore_wiretap_redraw(void);
/* Opens the console sidebar of the object's patcher, filtered to the object. */
ZEL_API void zelcore_zelwindow_showoutput(t_object *x);
/* A new message bubble, or null. */
ZEL_API void *zelcore_popup_new(void);
/* Frees a message bubble; null is ignored. */
ZEL_API void zelcore_popup_free(void *popup);
/* Shows the text in the bubble next to the object's box; any thread. */
ZEL_API void zelcore_popup_show(void *popup, t_object *x, const char *text);
/* Shows the stand-alone console window. */
ZEL_API void zelcore_zelwindowcontroller_showstandalone(void);
/* Makes the colour attribute follow a theme colour: 0, or -1 when the class
   has no such attribute. */
ZEL_API t_zel_err zelcore_class_attr_dynamiccolor_init(void *c, const char *attrname, int flags);
/* Applies the object's theme-colour bindings. */
ZEL_API void zelcore_object_dynamiccolor_postprocess(t_object *x, t_object *d);

ZEL_END_DECLS

#endif
