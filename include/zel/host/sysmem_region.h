// Regions of the kernel allocator, shared with the host's upper layers
// (never included by plug-ins or by zel/zel.h): while a Region lives on a
// thread (and is open), the blocks the thread makes of up to 64 kB are
// carved in order from shared chunks of 2 MB instead of each being a system
// allocation: for a tree of records made at once and mostly freed at once,
// such as a document read or the records of a large edit. The blocks keep
// their header and are freed one by one like any other, from any thread; a
// chunk goes back when the last block carved from it is freed (and the
// thread that carves from it, which keeps it for its next region, lets it
// go or ends), so a block kept longer keeps its chunk. Regions nest; in a
// build under a sanitizer they never open.
#pragma once

namespace zel::sysmem {

class Region {
 public:
  explicit Region(bool open = true) noexcept;
  ~Region();
  Region(const Region &) = delete;
  Region &operator=(const Region &) = delete;

 private:
  bool open_;
};

// Blocks the thread makes while one lives are system allocations again,
// though a Region lives: for records kept for good, which would keep the
// chunk they were carved from.
class OutsideRegion {
 public:
  OutsideRegion() noexcept;
  ~OutsideRegion();
  OutsideRegion(const OutsideRegion &) = delete;
  OutsideRegion &operator=(const OutsideRegion &) = delete;
};

}  // namespace zel::sysmem
