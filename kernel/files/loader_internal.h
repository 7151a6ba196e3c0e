// What the loaders and the loadbang, pvar and opened objects share inside
// the kernel: the patcher operations they need, which the patcher library
// installs when it registers its classes (the kernel never calls up into
// it directly), and the loader state the loadbang queue reads.
#pragma once

#include "kernel/files/pathobject_internal.h"  // fourcc
#include "zel/class.h"
#include "zel/zel_types.h"

namespace zel::files::loader {

// Visits one patcher; non-zero stops the walk.
using PatcherVisit = long (*)(t_object *patcher, void *arg);

struct PatcherServices {
  // The box with that scripting name, or null.
  t_object *(*getnamedbox)(t_object *patcher, t_symbol *name);
  // The object the box holds, or null.
  t_object *(*boxobject)(t_object *box);
  // Visits the patcher and its sub-patchers (flag 2: sub-patchers first);
  // the patcher at which the visit stopped goes to *result.
  t_zel_err (*traverse)(t_object *patcher, PatcherVisit fn, void *arg, t_object **result, long flags);
  // Gives the parameters of the patcher and its sub-patchers their initial values.
  void (*loadbangparameter)(t_object *patcher);
  // Shows an error bar in the patcher's window.
  void (*errorobtrusive)(t_object *patcher, const char *text, const char *button, t_symbol *noshowkey);
  // Binds the extension-store prototype of the next patcher; the previous one.
  t_object *(*setnextobexprototype)(t_object *table);
  // "appversion"::"modernui" of a patcher dictionary (null: of the document
  // being loaded; 1 when none is).
  long (*dictionarymodernui)(t_object *dictionary);
  // Fills a newly registered class's prototype from its attribute defaults.
  t_zel_err (*buildprototype)(t_class *c);
};

// Null puts back the least form (no patcher: nothing found, nothing visited).
void setPatcherServices(const PatcherServices *services);
const PatcherServices &patcherServices();

// True while a low-level load is in progress.
bool inLoad();

// The depth of the application's handling of dropped or opened files.
long &dropDepth();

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

// Calls the window class's "iterate" with the visit function: the object
// of each top-level window is visited. Nothing without a window class.
void iterateWindows(PatcherVisit visit, void *arg);

// Patcher files loading inside one another on this thread: at most
// kMaxNesting deep (fewer when the stack runs short), and at most kMaxLoads
// files in one outermost load. A load that finds no room posts the error
// and is refused (ok() false).
constexpr long kMaxNesting = 256;
constexpr long kMaxLoads = 100000;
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
// Sets the files one load may bring in (0: kMaxLoads again).
void setLoadLimitForTests(long limit);

// The load depth: raised while a JSON patcher file loads.
long loadDepth();
// Whether a JSON cache exists (a bulk load's or an outermost load's).
bool jsonCacheExists();

// Forgets the loader state (recursion list, JSON cache, deprecated table,
// presets) for tests; each file of the loader forgets its own part.
void resetForTests();
void resetLowLoadForTests();
void resetJsonForTests();
void resetNewloadForTests();

}  // namespace zel::files::loader

namespace zel::files::loadbang {

// The suspension count (0 when not suspended).
long suspensionCount();
// Forgets the queue, flags and count for tests.
void resetForTests();

}  // namespace zel::files::loadbang

namespace zel::files::opened {

// The newest opened object, or null.
t_object *newest();
// Frees every opened object, for tests.
void resetForTests();

}  // namespace zel::files::opened
