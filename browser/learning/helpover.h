// The help overlay: a speech-bubble popup under a box of a patcher that
// explains the operator the box stands for (its name as a link, a short
// description, a button to the operator documentation), or the operator's
// own help patcher when one is in the search path. "helpover" (nobox) is
// made by name with (owner view, prefix, box, operator name, description);
// "helpoverui" is its bubble. Main thread only; every freeing is deferred
// out of the handler that causes it.
#pragma once

#include <string>

#include "zel/zel_types.h"

extern "C" {

// Registers "helpover" (nobox) and "helpoverui" (box).
void helpover_initclass(void);

}  // extern "C"

namespace zel::learning {

// The popup's height for the description's line count (at least 2 are
// counted) at a line height; it is always 200 wide.
double helpover_popupheight(long lines, double lineheight);
// The description without its markup tags; unchanged when it is not
// well-formed or holds a document type or an entity definition.
std::string helpover_strip_tags(const char *description);
// The markup box's text for an operator and description, at most 4095
// bytes, never cut inside an entity, a tag or a UTF-8 character.
std::string helpover_markuptext(const char *name, const char *description);
// The operator document of a module ("rvx", "dsp", anything else).
const char *helpover_document(t_symbol *module);
// The overlay's popup view (null while it has none) and its parts:
// "patcher", "markup", "button", "background", "mark".
t_object *helpover_view(t_object *overlay);
t_object *helpover_part(t_object *overlay, const char *part);

}  // namespace zel::learning
