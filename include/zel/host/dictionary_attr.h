// Storing an object's attribute value in a dictionary when the caller has
// found the attribute already (a saver walking a class's record of marks);
// never included by plug-ins or by zel/zel.h.
#pragma once

#include "zel/dictionary_access.h"

namespace zel::dictionary {

// dictionary_appendattribute_frozen with the attribute x answers for
// `attribute` from its own table or its class's (null: looked up here).
t_zel_err appendAttributeOf(t_dictionary *d, t_symbol *key, t_symbol *attribute, long frozen, t_object *x,
                            t_object *attr);

}  // namespace zel::dictionary
