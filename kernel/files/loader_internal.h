// What the loaders and the loadbang, pvar and opened objects share inside
// the kernel: the patcher operations they need, which the patcher library
// installs when it registers its classes (the kernel never calls up into
// it directly), and the loader state the loadbang queue reads.
#pragma once

#include "kernel/files/pathobject_internal.h"  // fourcc
#include "zel/class.h"
#include "zel/host/files.h"
#include "zel/zel_types.h"

namespace zel::files::loader {

// The kernel's low-memory flag: raised when memory ran short, read and
// cleared by the loader.
short &memIsLow();

// Whether the object has a method for the selector.
bool hasMethod(void *x, t_symbol *selector);
// Whether the first 256 bytes of the file hold the quoted key "patcher".
bool looksLikeJsonPatcher(const char *name, short path);
// Starts a new recursion list (an old one is discarded).
void freshRecursionList();
// The outermost-load steps shared by every low-level load: the queue is
// cleared (unless suspended) and the in-load flag set; at the end the flag
// is cleared and, unless suspended, loadbang sent to what was made.
void beginOutermostLoad();
void endOutermostLoad(void *made);

// Patcher files loading inside one another on this thread: at most
// kMaxNesting deep (fewer when the stack runs short), and at most kMaxLoads
// files in one outermost load. A load that finds no room posts the error
// and is refused (ok() false).
constexpr long kMaxNesting = 256;
constexpr long kMaxLoads = 10000;
class NestedLoad {
 public:
  explicit NestedLoad(const char *name);
  ~NestedLoad();
  NestedLoad(const NestedLoad &) = delete;
  NestedLoad &operator=(const NestedLoad &) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The load depth: raised while a JSON patcher file loads.
long loadDepth();
// Whether a JSON cache exists (a bulk load's or an outermost load's).
bool jsonCacheExists();

}  // namespace zel::files::loader

namespace zel::files::loadbang {

// The suspension count (0 when not suspended).
long suspensionCount();

}  // namespace zel::files::loadbang

namespace zel::files::opened {

// The newest opened object, or null.
t_object *newest();

}  // namespace zel::files::opened
