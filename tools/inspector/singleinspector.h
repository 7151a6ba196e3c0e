// Windows that inspect one object for as long as it lives: the preferences
// window of "zel" and the other windows an object customises through its
// "inspector_*" answers. One window per object; asking again brings it
// forward. Main thread only.
#pragma once

#include "zel/zel_types.h"

extern "C" {

typedef struct _singleinspector t_singleinspector;

// Registers "singleinspector" (with the font-panel client attributes) and
// makes its client table; jinspector_initclass calls it once.
void singleinspector_initclass(void);

// The object's single inspector, new or existing (its window is shown or
// brought forward); null when none can be made.
t_singleinspector *singleinspector_new(t_object *object);
// Opens the object's window and selects the row of the attribute (or none).
void singleinspector_show(t_object *object, t_symbol *row);
// The object's single inspector, or null.
t_singleinspector *singleinspector_forobject(t_object *object);

// The window rectangle for the object: x, y, width, height.
void singleinspector_getclientrect(t_object *object, double *rect);
void singleinspector_restorestate(t_singleinspector *x);
void singleinspector_resized(t_singleinspector *x);
// Copies the object's font to the panel fields; 1 when the attribute is a
// font attribute other than the chosen three.
long singleinspector_fontupdate(t_singleinspector *x, t_symbol *attr);
void singleinspector_setsearchbartext(t_singleinspector *x, t_symbol *text);

// Parts of the window, for the program's callers and tests.
t_object *singleinspector_getpatcher(t_singleinspector *x);
t_object *singleinspector_getinspector(t_singleinspector *x);
t_object *singleinspector_gettab(t_singleinspector *x);
// 1 and the rectangle when one is kept for the object.
long singleinspector_keptrect(t_object *object, double *rect);

}  // extern "C"
