/* Projects: the "project" object (name space "nobox") with its items filed
   by category, its ".zelproj" file, loading, new projects, clones, the
   default projects folders and the project the current event runs for.
   Main thread only. */
#ifndef ZEL_PROJECTS_H
#define ZEL_PROJECTS_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Creation flags of project_new. */
enum { PROJECT_FLAG_NOOPENONLOAD = 1, PROJECT_FLAG_NOFILEDATABASE = 2 };

/* Registers the class and builds the category table. 0. */
ZEL_API long project_init(void);
/* Removes empty default folders and frees the category table. */
ZEL_API void project_shutdown(void);

/* A project of the name in the folder (0x7fff: none of its own), or null. */
ZEL_API t_object *project_new(t_symbol *name, short folder, long flags);
ZEL_API void project_free(t_object *x);
/* The open project of the file (sent "vis"), else a new one; null when the
   file does not lie in its project folder. */
ZEL_API t_object *project_load(const char *filename, short folder);
/* A new project folder name (buffer of 2048 bytes, may be rewritten) in
   the parent; replace deletes an existing folder of that name. */
ZEL_API t_object *project_newatpath(char *name, short parent, long flags, long replace);
/* Asks for a name and folder; null when cancelled. */
ZEL_API t_object *project_newfrommenu(void);
/* A copy of the project's folder under the new name in the folder (0: the
   default projects folder), opened as a new project the caller owns. */
ZEL_API t_object *project_clone(t_object *x, t_symbol *name, short folder);

/* The project as a new dictionary the caller frees, or null. */
ZEL_API t_dictionary *project_serialize(t_object *x);
ZEL_API void project_deserialize(t_object *x, t_dictionary *d);
ZEL_API t_dictionary *project_serialize_contents(t_object *x, long exporting);
ZEL_API t_dictionary *project_serialize_searchpath(t_object *x);
ZEL_API void project_deserialize_contents(t_object *x, t_dictionary *d);
ZEL_API void project_deserialize_searchpath(t_object *x, t_dictionary *d);
ZEL_API void project_setup_itemdict(t_object *x);
/* The string under the key in form C, in a new block the caller frees;
   null when missing or not a string. */
ZEL_API char *project_dictionary_getconformedstring(t_dictionary *d, t_symbol *key);

ZEL_API short project_getprojectfolder_impl(t_object *x, long allowdevpath);
/* The project folder's name into buffer (512 bytes); its length. */
ZEL_API long project_getprojectfoldername(t_object *x, char *buffer);
ZEL_API short project_get_defaultpath(t_object *x);
ZEL_API short project_getdefaultpotentialvol(long device);
/* The default folder's text into buffer (MAX_PATH_CHARS bytes). */
ZEL_API void project_getdefaultpotentialpath(char *buffer, long device);
/* The preference's setter: text (MAX_PATH_CHARS bytes) is changed in place. */
ZEL_API void project_setdefaultpotentialpath(char *text, long device);

/* The project the current event runs for, or null; toppatcher (may be
   null) gets the last top patcher seen. */
ZEL_API t_object *event_getproject(t_object **toppatcher);

/* The file as the project finds it: 0 when found. */
ZEL_API short project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                        const t_fourcc *typelist, long count, long flags);
ZEL_API t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d);
ZEL_API t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher);
/* Organising: sorts the project folder's files into the category folders
   (force: files that are not items too); 1 when files moved. */
ZEL_API long project_organize(t_object *x, long force);
/* With "autoorganize" on an organise pass, else the folder watchers go. */
ZEL_API void project_organize_setup(t_object *x, long force);
/* consolidate 1: every item's file into the project; 0: project copies out
   where the file is found outside. archive 1: a ".zelzip" of a consolidated
   copy (a device: a zip of the frozen device). 0, or -1 on failure. */
ZEL_API long project_consolidate(t_object *x, long consolidate, long archive);
/* Unpacks a ".zelzip" archive into a fresh folder of the default projects
   folder; the project loaded from it when "openzelzip" of "zel" is on, else
   null. */
ZEL_API t_object *project_unpack(const char *filename, short folder);

/* Device projects: the project a device document carries. */
ZEL_API long project_embed_in_existing_patcher(t_object *x, t_object *patcher);
/* The host's device object (or the "##tzdv##" entry, flag set to 1). */
ZEL_API t_object *project_get_device(t_object *x, long *flag);
ZEL_API long project_is_device(t_object *x);
ZEL_API long project_is_frozendevice(t_object *x, t_object **collective);
/* True when the device runs in the host application. */
ZEL_API long project_is_in_Trelo(t_object *x);
/* Stores the development path (null: "."); writemarker makes
   ".tzdv_devpath" in the folder it names. */
ZEL_API void project_set_devpath(t_object *x, const char *text, long writemarker);
/* The development folder, or 0. */
ZEL_API short project_get_devpath(t_object *x);
/* Exports the project's one top-level patcher as a device document. 0, or
   -1. */
ZEL_API long project_do_exporttzdv(t_object *x);
/* The device's header with its patcher as the frozen device (named frozen,
   in the temporary folder), zipped into archive in folder. 0, or -1. */
ZEL_API long project_freezedevice_and_ziptofile(t_object *x, const char *frozen, short folder,
                                                const char *archive);
/* The package folder of that name inside the current project, 0 when none. */
ZEL_API short project_getpackagepath(const char *name);

/* Dependency lists: everything a top-level patcher needs elsewhere (nobox
   classes "dependencylist" and "dependency"). Flag bits of a record: */
enum { DEPENDENCY_FLAG_EXPLICIT = 1, DEPENDENCY_FLAG_FROMONLYFOLDER = 2 };
ZEL_API void dependencylist_initclass(void);
ZEL_API void dependency_initclass(void);
/* A list gathered for the patcher (null: an empty list object); freed
   with object_free, which frees its records. */
ZEL_API t_object *dependencylist_new(t_object *patcher);
ZEL_API t_object *dependency_new(t_symbol *name, t_fourcc type);
/* A record's file modification time (seconds) and size when it was made. */
ZEL_API void dependency_getdatesandsize(t_object *dependency, t_ptr_uint *modtime, t_ptr_uint *size);
/* The class name of a plug-in record whose file is named otherwise, else
   null. */
ZEL_API t_symbol *dependency_getclassname(t_object *dependency);

/* Items: 1 when the file was added (out, may be null, gets the item). */
ZEL_API long project_add_file(t_object *x, const char *filename, short folder, t_symbol *before, void **item);
/* The category folder (made when missing), or 0. */
ZEL_API short project_getpathforcategory(t_object *x, void *category);
/* Copies the file into its category folder; out (may be null) gets it. */
ZEL_API void project_copylocalfile(t_object *x, void *category, const char *filename, short folder, short *out);
/* Moves the item before the one now at index: 0, or -1. */
ZEL_API long project_reorderitem(t_object *x, void *category, t_symbol *name, long index);
/* A new file from the save dialog, into the category (may be null), from
   the template patcher (may be null). */
ZEL_API void project_do_add_newfile(t_object *x, void *category, t_object *templatepatcher);
/* Opens the item (show: sent "vis"); nonzero when opened or brought to
   front. */
ZEL_API long project_open_dataspec_vis(t_object *x, void *item, long show);
ZEL_API long project_open_dataspec(t_object *x, void *item);
/* The open document of the patcher item of that name, opened when needed. */
ZEL_API t_object *project_open_patcher(t_object *x, t_symbol *name, long show);

/* The project window asks the project by message (all called directly,
   the category being an entry that "getcategoryreference" gave).
   "getimplicititemsforcategoryitem" answers object atoms, each pointing to
   one pair below; the caller frees each pair and the array with
   sysmem_freeptr. "getitempathname" answers a text in one buffer shared by
   every project: copy it before the next call. */
typedef struct _project_itempair {
  void *category;
  t_symbol *name;
} t_project_itempair;

ZEL_END_DECLS

#endif
