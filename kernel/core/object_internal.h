// Object lifetime hooks for other kernel files and for tests.
#pragma once

#include "zel/class.h"

namespace zel::object {

// The class whose construction through a superclass is in progress on the
// calling thread (object_alloc then makes an instance of it), or null.
t_class *&inheritanceClass();

// Test hook: while on, the blocks of freed objects are kept (magic word
// cleared) instead of released, so that tests can show how message paths
// treat a freed object. releaseHeldBlocks frees the kept blocks.
void holdFreedBlocks(bool on);
void releaseHeldBlocks();

}  // namespace zel::object
