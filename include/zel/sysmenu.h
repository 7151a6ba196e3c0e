/* The native menu layer of the host API: each call goes to the low-level
   menu of the same role. Main thread only. */
#ifndef ZEL_SYSMENU_H
#define ZEL_SYSMENU_H

#include <stddef.h>

#include "zel/zel_types.h"

struct _jmenu;
#ifdef __cplusplus
struct t_jm;
class ZelMenuModel;
#else
typedef struct t_jm t_jm;
typedef struct ZelMenuModel ZelMenuModel;
#endif

ZEL_BEGIN_DECLS

ZEL_API void sysmenu_init(void); /* start-up step; nothing to do */
ZEL_API t_jm *sysmenu_new(void *ignored, const char *title);
ZEL_API void sysmenu_dispose(t_jm *menu);
/* A text ending in "/" and one key (and not starting with a digit) keeps its
   shortcut suffix; any other is set as the item's text, a leading "-" of a
   longer text kept from reading as a separator by a blank in front, an empty
   text stored as one blank. The setter's result. */
ZEL_API long sysmenu_appenditem(t_jm *menu, const char *text);
ZEL_API void sysmenu_appendseparator(t_jm *menu);
ZEL_API void sysmenu_appendrawitem(t_jm *menu, const char *text);
ZEL_API long sysmenu_itemcount(t_jm *menu);
ZEL_API void sysmenu_settext(t_jm *menu, long index, const char *text);
/* Copies at most size bytes, NUL included. */
ZEL_API void sysmenu_gettext(t_jm *menu, long index, char *buffer, size_t size);
ZEL_API void sysmenu_gettitle(t_jm *menu, char *buffer, size_t size);
ZEL_API short sysmenu_getid(t_jm *menu);
ZEL_API void sysmenu_setitem(t_jm *menu, long index, long enable);
ZEL_API void sysmenu_checkitem(t_jm *menu, long index, long check);
ZEL_API void sysmenu_setheader(t_jm *menu, long index, long header);
ZEL_API long sysmenu_getcheck(t_jm *menu, long index, short *out);
ZEL_API short sysmenu_gethelp(void); /* -1: no help menu */
ZEL_API void sysmenu_deleteitem(t_jm *menu, long index);
ZEL_API void sysmenu_deleteallitems(t_jm *menu);
ZEL_API void sysmenu_cmdid_set(t_jm *menu, long index, long id);
ZEL_API void sysmenu_assignsubmenu(t_jm *menu, long index, t_jm *submenu);
ZEL_API void sysmenu_setreference(t_jm *menu, long typecode, struct _jmenu *reference);
ZEL_API void sysmenu_insert(t_jm *menu, long position);
/* Does nothing: submenus are attached with sysmenu_assignsubmenu. */
ZEL_API void sysmenu_insertsubmenu(t_jm *menu);
/* Does nothing (the low-level copy is not built). */
ZEL_API void sysmenu_copyitems(t_jm *from, long first, long count, t_jm *to, long position);
ZEL_API ZelMenuModel *sysmenu_getbar(void);
ZEL_API void sysmenu_setbar(ZelMenuModel *model);
ZEL_API void sysmenu_clearbar(void);
ZEL_API void sysmenu_destroybar(ZelMenuModel *model);
ZEL_API void sysmenu_update(void);
ZEL_API void sysmenu_shutdown(void);
/* Kinds 1 and 2 register a key press; others do nothing. */
ZEL_API void sysmenu_setshortcut(t_jm *menu, long id, long index, long kind, long key, long modifiers,
                                 long function);
/* The chosen command id, 0 for none. */
ZEL_API long sysmenu_cmdid_popup(t_jm *menu, long top, long left, long marked);

ZEL_END_DECLS

#endif
