// What the framework's files share: its one-time set-up and the class
// set-ups it runs.
#ifndef RVX_INTERNAL_H
#define RVX_INTERNAL_H

#include "rvx/rvx.h"

namespace rvx {

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Pre-made symbols and the framework's own classes; runs once, safe to call
// from every entry point that needs them.
void setup();

t_symbol *spaceRuvex();
t_symbol *spaceNobox();

void attrOffsetInit();
void matrixInit();
void animInit();
void ruvexObjectInit();

// Kernel attribute flags for a framework flag word.
long kernelAttrFlags(long flags);

}  // namespace rvx

#endif
