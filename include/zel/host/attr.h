// What the patcher's styles and the application ask of attribute objects
// beyond the public API: the style getters and the offset of an offset
// attribute (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/zel_types.h"

// 1 when the attribute reads through one of the style getters.
long attribute_isstyleattr(t_object *attr);
// The same for the attribute an object answers under name, found by the
// caller; the style names themselves ("style", "parentstyle") never are.
long attribute_isstyleattr_named(t_object *attr, t_symbol *name);
// The patcher layer names its two style getters here (null clears them).
void attribute_setstylegetters(method style_getter, method filldictionary_getter);

namespace zel::attr {

// The byte offset inside the owner of an offset or offset-array attribute;
// -1 for any other attribute.
long offsetOf(const t_object *attr);

}  // namespace zel::attr
