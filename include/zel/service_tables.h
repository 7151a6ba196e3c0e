/* Handing the application's service tables to the kernel. The tables are
   C++ classes of the host (kernel/core/interfaces.h); here they are opaque.
   Main thread, before kernel start-up. */
#ifndef ZEL_SERVICE_TABLES_H
#define ZEL_SERVICE_TABLES_H

#include "zel/zel_api.h"

#ifdef __cplusplus
class zelcore_interface;
class zelpatcher_interface;
class interface_dialog;
class input_state_interface;
class interface_jboxview;
class interface_jed;
class interface_jfont;
class interface_jpatcher;
class interface_jpatchercontroller;
class interface_zeldb;
class interface_preferences;
class interface_project;
class interface_textfield;
class interface_wind;
class interface_xpcoll;
#else
typedef struct zelcore_interface zelcore_interface;
typedef struct zelpatcher_interface zelpatcher_interface;
typedef struct interface_dialog interface_dialog;
typedef struct input_state_interface input_state_interface;
typedef struct interface_jboxview interface_jboxview;
typedef struct interface_jed interface_jed;
typedef struct interface_jfont interface_jfont;
typedef struct interface_jpatcher interface_jpatcher;
typedef struct interface_jpatchercontroller interface_jpatchercontroller;
typedef struct interface_zeldb interface_zeldb;
typedef struct interface_preferences interface_preferences;
typedef struct interface_project interface_project;
typedef struct interface_textfield interface_textfield;
typedef struct interface_wind interface_wind;
typedef struct interface_xpcoll interface_xpcoll;
#endif

ZEL_BEGIN_DECLS

/* Setters: each stores one table pointer; the application calls all fifteen
   from register_zelcore_interface in this order. A null table puts the
   least-form table back. Main thread, before other threads read the tables. */
ZEL_API void zelcore_set_interface(zelcore_interface *table);
ZEL_API void zelpatcher_set_interface(zelpatcher_interface *table);
ZEL_API void set_dialog_interface(interface_dialog *table);
ZEL_API void set_input_state_interface(input_state_interface *table);
ZEL_API void set_jboxview_interface(interface_jboxview *table);
ZEL_API void set_jed_interface(interface_jed *table);
ZEL_API void set_jfont_interface(interface_jfont *table);
ZEL_API void set_jpatcher_interface(interface_jpatcher *table);
ZEL_API void set_jpatchercontroller_interface(interface_jpatchercontroller *table);
ZEL_API void set_zeldb_interface(interface_zeldb *table);
ZEL_API void set_preferences_interface(interface_preferences *table);
ZEL_API void set_project_interface(interface_project *table);
ZEL_API void set_textfield_interface(interface_textfield *table);
ZEL_API void set_wind_interface(interface_wind *table);
ZEL_API void set_xpcoll_interface(interface_xpcoll *table);
/* The program's first step: registerInterfaces with the kernel's setters. */
ZEL_API void register_zelcore_interface(void);

ZEL_END_DECLS

#endif
