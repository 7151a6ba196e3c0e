// Functions as the generic method type, and calls through it: the one cast
// the engine makes between its own function types and method.
#pragma once

#include "zel/zel_types.h"

namespace vek {

// Any function as a method (through void (*)(), which every compiler
// accepts without a cast warning).
template <typename F>
method glMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}
// Calls a stored method with the arguments given: the callee takes its own
// record type first, so clang's function-type check would flag a plain call
// through the generic pointer (the x86-64 convention makes the call sound).
template <typename R = void *, typename... A>
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
inline R invoke(method f, A... args) {
  return reinterpret_cast<R (*)(A...)>(reinterpret_cast<void (*)()>(f))(args...);
}

}  // namespace vek
