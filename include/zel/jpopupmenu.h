/* Popup menus: made, filled, styled and shown at a point, below or above a
   rectangle or near a box. Every show function runs the menu's own modal
   loop and answers the chosen item id, 0 when the menu was dismissed or
   closed by jpopupmenu_closeall. Main thread only. */
#ifndef ZEL_JPOPUPMENU_H
#define ZEL_JPOPUPMENU_H

#include "zel/geometry.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct t_jpopupmenu t_jpopupmenu;
struct _jfont;
struct _jsurface;

ZEL_API t_jpopupmenu *jpopupmenu_create(void);
/* Null is ignored; owned submenus go first, in the order they were added. */
ZEL_API void jpopupmenu_destroy(t_jpopupmenu *menu);
/* Removes the items; owned submenus stay owned. */
ZEL_API void jpopupmenu_clear(t_jpopupmenu *menu);
/* Style 1 (themed, bold interface font, 10.5 for size 0) or 2 (compact
   face, 9.5 for size 0, colours kept); a non-zero margin also sets the line
   height factor 1.4. Other styles change nothing. */
ZEL_API void jpopupmenu_setstandardstyle(t_jpopupmenu *menu, long style, int margin, double size);
/* A colour whose alpha is 0 leaves its slot; components are clamped to 0..1. */
ZEL_API void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba background, t_jrgba highlightedtext,
                                  t_jrgba highlightedbackground);
ZEL_API void jpopupmenu_setfont(t_jpopupmenu *menu, struct _jfont *font);
/* The least width of every item; 0 for none. */
ZEL_API void jpopupmenu_setfixedwidth(t_jpopupmenu *menu, int width);
ZEL_API void jpopupmenu_additem(t_jpopupmenu *menu, int itemid, const char *utf8text, t_jrgba *textcolor,
                                int checked, int disabled, struct _jsurface *icon);
/* drawable points to a juce::Drawable pointer (copied); the shortcut's last
   character is shown with the command key, and triggers nothing. */
ZEL_API void jpopupmenu_additemwithshortcut(t_jpopupmenu *menu, int itemid, const char *utf8text,
                                            t_jrgba *textcolor, int checked, int disabled,
                                            struct _jsurface *icon, void *drawable, const char *shortcut);
ZEL_API void jpopupmenu_addseparator(t_jpopupmenu *menu);
ZEL_API void jpopupmenu_addseperator(t_jpopupmenu *menu);
/* The submenu is copied; the owned form also keeps (and later destroys) it. */
ZEL_API void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu, int disabled);
ZEL_API void jpopupmenu_addsubmenu_owned(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu,
                                         int disabled);
/* The object answers "createitemcomponent" (menu, component pointer
   address, flag address) and "gettitle" (text pointer address). */
ZEL_API void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, int itemid, t_object *owner);
/* Low 32 bits flags (bit 0: zoom with the view), high 32 the default item. */
ZEL_API t_atom_long jpopupmenu_default_options(void);

ZEL_API int jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, int defitemid);
ZEL_API int jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view, int defitemid);
ZEL_API int jpopupmenu_popup_nearbox_with_options(t_jpopupmenu *menu, t_object *box, t_object *view,
                                                  t_atom_long options);
ZEL_API int jpopupmenu_popup_belowrect(t_jpopupmenu *menu, t_rect rect, int defitemid);
/* compact sets line height factor 1.3 and margin 5, kept by the menu. */
ZEL_API int jpopupmenu_popup_leftofpt(t_jpopupmenu *menu, int defitemid, int compact, t_pt screen);
ZEL_API int jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, int offset,
                                      int defitemid);
ZEL_API void jpopupmenu_closeall(void);

ZEL_END_DECLS

#endif
