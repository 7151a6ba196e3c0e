// What the conflict window's tests and neighbours reach beside the
// patcher's "resolveconflicts" message. Main thread only.
#pragma once

#include <string>

#include "zel/zel.h"

namespace zel::projects::conflicts {

// Copies text into a buffer of size bytes, cut at a character boundary of
// UTF-8, always ended by a zero byte; nothing for a size below 1.
void copyCut(char *buffer, long size, const char *text);
// The date and time in the system's format, then the size (none for a
// plug-in file).
std::string versionText(t_fourcc type, t_ptr_uint seconds, t_ptr_uint size);

// The patcher's conflict window controller, or null.
t_object *editorOf(t_object *patcher);
// The controller's window patcher, table box and data view, or null.
t_object *windowOf(t_object *controller);
t_object *viewerOf(t_object *controller);
t_object *dataviewOf(t_object *controller);

}  // namespace zel::projects::conflicts
