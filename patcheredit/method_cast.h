// A typed function as the kernel's generic method pointer, for
// class_addmethod; what the exported headers offer in place of the
// kernel's own cast.
#pragma once

#include "zel/zel.h"

namespace zel::patcheredit {

template <typename F>
method asMethodOf(F fn) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(fn));
}

}  // namespace zel::patcheredit
