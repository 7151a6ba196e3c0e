// The object lifetime's test seam. Included by tests and by object.cpp only.
#pragma once

namespace zel::object {

// While on, the blocks of freed objects are kept (magic word cleared)
// instead of released, so that tests can show how message paths treat a
// freed object. releaseHeldBlocks frees the kept blocks.
void holdFreedBlocks(bool on);
void releaseHeldBlocks();

}  // namespace zel::object
