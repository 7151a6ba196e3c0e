// What the framework's files share: its one-time set-up and the class
// set-ups it runs.
#ifndef RVX_INTERNAL_H
#define RVX_INTERNAL_H

#include <cstdarg>

#include "rvx/rvx.h"

namespace rvx {

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Calls that pass on "up to eight" variable arguments read all eight; the
// surplus words lie in the caller's frame, which AddressSanitizer flags.
__attribute__((no_sanitize("address"))) inline void readPointerArgs(va_list ap, void **out, int n) {
  for (int i = 0; i < n; ++i) out[i] = va_arg(ap, void *);
}

// Pre-made symbols and the framework's own classes; runs once, safe to call
// from every entry point that needs them.
void setup();

t_symbol *spaceRuvex();
t_symbol *spaceNobox();

void attrOffsetInit();
void matrixInit();
void scanwrapInit();
void animInit();
void pathInit();
void ruvexObjectInit();
void linklistInit();

// The framework list's function for the selector when x is a kernel list
// made by "rvx_linklist", else null.
method listMethod(void *x, t_symbol *s);

// Kernel attribute flags for a framework flag word.
long kernelAttrFlags(long flags);

// A wrapped box whose engine object changes from old to fresh (either may be
// null) stops listening to the old one and listens to the fresh one.
void boxEngineChanged(t_object *box, t_object *old, t_object *fresh);
// Around registering an engine object (perhaps under a new name, which
// tells its clients "free" and drops them): its listening boxes keep it and
// are attached to it again.
void engineRegistering(t_object *engine);
// kept: the registry answered the engine object itself.
void engineRegistered(t_object *engine, bool kept);

}  // namespace rvx

#endif
