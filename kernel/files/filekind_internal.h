// What the format table asks of file kinds, and the image surfaces the icons
// need of the 2-D graphics API (least form until it is built: no image ever
// loads). Not part of the host API.
#pragma once

#include "zel/filekind.h"

namespace zel::files::kind {

// Sets the kind's icon file (the kind is made when new).
void setIconFile(t_symbol *kind, t_symbol *iconfile);

// The image loaded from the file with one reference, or null.
void *imageSurfaceCreateReferenced(const char *name, short path);
void surfaceReference(void *surface);
void surfaceDestroy(void *surface);

}  // namespace zel::files::kind
