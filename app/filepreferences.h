// The File Preferences window: the search-path slots of the application (or
// of a slot provider such as a project) as rows of a data view. The window
// object "filepreferences" owns a locked patcher holding one "fpviewer" box,
// the data view's client. Main thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

/** Registers "filepreferences" and "fpviewer"; once. */
void filepreferences_initclass(void);
/** Refreshes the rows of the application-wide window when it is open. */
void filepreferences_update(void);

}  // extern "C"

namespace zel::app::filepreferences {

/** The message "filepreferences" of "zel": makes the application-wide
    window once (editor editions only) and shows it. */
void zel_filepreferences(t_object *x, t_symbol *s, long argc, t_atom *argv);

/** The application-wide window object, null until first asked for. */
t_object *applicationWindow();
/** A window object's patcher, its "fpviewer" box and the box's data view;
    null when there is none. */
t_object *patcherOf(t_object *window);
t_object *viewerOf(t_object *window);
t_object *dataviewOf(t_object *window);
/** The most recently made "fpviewer" still alive, or null. */
t_object *lastViewer();

}  // namespace zel::app::filepreferences
