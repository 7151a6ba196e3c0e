// Calling stored methods, for the host's own C++ layers (never included by
// plug-ins or by zel/zel.h). Every method is kept as the one generic pointer
// type `method` and called with the arguments its caller has; the callee
// declares and reads only what it takes (the x86-64 calling convention makes
// this sound). Clang's function-type sanitizer would flag each such call, so
// every call of a stored function goes through invoke, which is exempt.
#pragma once

#include <cstdarg>

#include "zel/zel_types.h"

#if defined(__clang__)
#define ZEL_NO_SANITIZE_FUNCTION __attribute__((no_sanitize("function")))
#else
#define ZEL_NO_SANITIZE_FUNCTION
#endif

// Functions that pass on "up to eight" variable arguments read all eight,
// whatever the caller gave: the surplus words are never used by the callee,
// but reading them touches the caller's frame, which AddressSanitizer flags.
#define ZEL_NO_SANITIZE_ADDRESS __attribute__((no_sanitize("address")))

namespace zel {

template <typename R = void *, typename F, typename... A>
ZEL_NO_SANITIZE_FUNCTION inline R invoke(F f, A... args) {
  using Target = R (*)(A...);
  return reinterpret_cast<Target>(reinterpret_cast<void (*)()>(f))(args...);
}

// Reads n pointer-sized variable arguments.
ZEL_NO_SANITIZE_ADDRESS inline void readPointerArgs(va_list ap, void **out, int n) {
  for (int i = 0; i < n; ++i) out[i] = va_arg(ap, void *);
}

// Any function as the generic method type (through void (*)(), which every
// compiler accepts without a cast warning).
template <typename F>
inline method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

}  // namespace zel

// object_getmethod, but null where that gives method_false.
method my_object_getmethod(void *x, t_symbol *s);
