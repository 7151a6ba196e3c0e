/* Packages: the package table built from the package roots, the kind
   folders of every enabled package, their enable states, the Extras menus
   and package entries of file-usage lists. Main thread only. */
#ifndef ZEL_PACKAGES_H
#define ZEL_PACKAGES_H

#include "zel/binbuf.h"
#include "zel/dictionary.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _jmenu;
struct _jcommand;

/* ---- Start-up and the table ---- */
ZEL_API void packages_startup(void);
/* -1 once packages have started; else postpones start-up and answers 0. */
ZEL_API long packages_suspend_startup(void);
ZEL_API void packages_resume_startup(void);
ZEL_API void packages_path_build(void);
ZEL_API void packages_settranslation(t_symbol *name, short folder);
/* 1 when unknown. */
ZEL_API long packages_getenable(t_symbol *name);
/* The chosen domain, 0 when none. */
ZEL_API long packages_getactivedomain(t_symbol *name);
/* The table's spelling of the name, or the empty symbol. */
ZEL_API t_symbol *packages_verifypackagename(t_symbol *name);
ZEL_API short packages_getpackagepath_caseinsensitive(const char *name);
ZEL_API short packages_getpackagepath(const char *name);
ZEL_API void packages_registerquoxtargets(const char *version, void (*callback)(const char *path));
/* A new dictionary the caller frees; with flags, names map to versions. */
ZEL_API t_dictionary *packages_cloneinfo(long flags);
ZEL_API long packages_hasupdates(void);
ZEL_API void *packages_getserverpackages(void);
ZEL_API void packages_handlesupportfolder(short path);
/* Loads the start-up items of a folder and its sub-folders. */
ZEL_API void startup_doload(short path);

/* ---- Kind folders ---- */
/* A new list of path ids (as pointers) the caller frees. */
ZEL_API t_linklist *packages_createsubpathlist(const char *kind, short lead);
/* Always 0; the list and the dictionary go to the caller when asked for. */
ZEL_API long packages_getsubpathcontents(const char *kind, const char *extension, short lead,
                                         t_linklist **list, t_dictionary **contents);
/* The kind-folder names that enter the search path, ended by null. */
ZEL_API const char *const *packages_getsearchpaths(void);

/* ---- Enable states ---- */
/* state 1 enables, 0 disables, -1 forgets. */
ZEL_API void packages_enablepackage_internal(t_symbol *name, long state, long notify);
/* 1 when a restart is needed, 0, or -1 without a preference dictionary. */
ZEL_API long packages_setactivedomain(t_symbol *name, long domain);
ZEL_API void packages_rebuild(long notify);
ZEL_API t_symbol *packages_getlogicalname(t_symbol *name);

/* ---- Install, removal and backup ---- */
/* Installs the archive or folder entry of folder into the package install
   folder: 0 installed, 1 deferred to the next start, -1 failed. */
ZEL_API long packages_unpack(short folder, const char *entry, long replace, long mark);
/* 0 removed, 1 scheduled for the next start, -1 refused or failed. */
ZEL_API long packages_removepackage(t_symbol *name);
ZEL_API void packages_unpack_defertorestart(short folder, const char *archive, t_symbol *name);
/* Moves the package folder name of folder to "Packages (removed)" and zips
   it there on a thread of its own. */
ZEL_API void packages_backup_package(short folder, const char *name);
/* 1 when a file of the installed package is newer than its install. */
ZEL_API long packages_ismodified(t_symbol *name);
/* 1 when a kind folder of the package holds externals or Java archives. */
ZEL_API long packages_needsrestart(short folder);
/* The descriptor (the caller frees it) of the folder name of folder, or of
   its first subfolder that has one; *outpath gets the folder that held it. */
ZEL_API t_dictionary *packages_getpackageinfo_fromfolder(short folder, const char *name, short *outpath);
/* The descriptor of an archive (platform path); topfolder (512 bytes) gets
   the name of its first folder entry, *toplevel 1 when the descriptor is
   the archive's own "package-info.json". */
ZEL_API t_dictionary *packages_getpackageinfo_fromzelpack(const char *archive, char *topfolder, long *toplevel);

/* ---- Extras and file usage ---- */
ZEL_API void extras_enumerate(struct _jmenu *menu, struct _jcommand *command);
ZEL_API void extras_packages_enumerate(struct _jmenu *menu, struct _jcommand *command);
/* 0 to show the file: its name holds ".zelpat". */
ZEL_API long extras_filter(long type, const char *name, short path);
/* Opens the file behind an item of either Extras menu. */
ZEL_API void extras_openfile(long id);
ZEL_API void fileusage_addpackage(t_binbuf *list, const char *name, t_object *parts);

ZEL_END_DECLS

#endif
