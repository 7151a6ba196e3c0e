/* What the inspector asks of attributes: whether one is shown, whether it
   is unique to its object, and setting one from a pasted dictionary. */
#ifndef ZEL_ATTR_INSPECT_H
#define ZEL_ATTR_INSPECT_H

#include "zel/dictionary.h"

ZEL_BEGIN_DECLS

/* 1 when a user may read the attribute and it has no "alias", is not
   invisible and is not a "dynamicattr"; 0 when there is no such attribute. */
ZEL_API long object_attr_inspectable(void *x, t_symbol *name);
/* 1 when the attribute's own "unique" is nonzero. */
ZEL_API long object_attr_unique(void *x, t_symbol *name);
/* Sets the attribute from the key named after it or from the first key
   whose value fits it; the setter's result, -1 when none fits or the
   attribute is null. */
ZEL_API t_zel_err dictionary_applyattributes(t_dictionary *d, t_object *x, t_symbol *attribute);

ZEL_END_DECLS

#endif
