// What the box-side files share.
#ifndef RVX_BOX_INTERNAL_H
#define RVX_BOX_INTERNAL_H

#include "rvx/rvx_box.h"

namespace rvx {

// The box class's record, made on first need (null only when out of
// memory); it lives as long as the process.
t_zel_rvx_classex *classexMake(void *box_class);
// The name the box's engine object goes by: its "name" attribute, else the
// name it is registered under; null without one.
t_symbol *boxEngineName(void *box);
// A box's wrapper state going: the mop mode, queued usurping calls and
// cord counts kept for it are forgotten.
void mopForget(void *box);
void usurpForget(void *box);
void cordsForget(void *box);

}  // namespace rvx

#endif
