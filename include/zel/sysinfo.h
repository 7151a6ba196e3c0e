/* System information: the operating system, the machine and the process.
   Every text answer is a symbol or a buffer the library owns; nothing here
   needs freeing unless noted. Any thread. */
#ifndef ZEL_SYSINFO_H
#define ZEL_SYSINFO_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _atomarray;
struct _dictionary;

/* "Linux", the release and the machine, separated by blanks; rebuilt by
   each call in one process-wide buffer. */
ZEL_API const char *sysinfo_getosversionstring(void);
/* The first three numbers of the release. */
ZEL_API void sysinfo_getosversion(long *major, long *minor, long *bugfix);
ZEL_API void sysinfo_gestalt_get_sysvers(long *major, long *minor, long *bugfix);
/* The release as binary-coded decimal 0xMMmmpp. */
ZEL_API long sysinfo_gestalt_get_sysv(void);
ZEL_API t_symbol *sysinfo_gestalt_get_systemversion(void);
ZEL_API long sysinfo_gestalt_get_processorcount(void);
ZEL_API t_atom_ulong sysinfo_gestalt_get_physicalmemory(void);
ZEL_API t_symbol *sysinfo_gestalt_get_processname(void);
ZEL_API long sysinfo_gestalt_get_pid(void);
ZEL_API t_symbol *sysinfo_gestalt_get_hostname(void);
/* The arguments as a new atom array of string objects that it frees with
   itself (the caller frees the array), or null. */
ZEL_API struct _atomarray *sysinfo_gestalt_get_arguments(void);
/* The environment as a new dictionary (the caller frees it): under each
   variable's name the atoms its value parses into, a value with blanks
   kept whole as one symbol; null for an empty environment. */
ZEL_API struct _dictionary *sysinfo_gestalt_get_environment(void);
ZEL_API t_symbol *sysinfo_getappname(void);
/* "x64". */
ZEL_API const char *sysinfo_getarchitecture(void);

ZEL_END_DECLS

#endif
