// What the benchmark programs share: the method cast, starting the kernel
// once, and making a box from its text.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/core/object_method_internal.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace zel_bench {

using zel::asMethod;

// Starts the kernel once per program with logging off. With scratchHome (a
// mkdtemp pattern) HOME and XDG_DATA_HOME point at a fresh folder, so no
// user files are read or written. classes, when given, sets up the classes
// the benchmark needs after the core; internals adds the internal objects.
inline void startKernel(uint32_t targets, const char *scratchHome = nullptr, void (*classes)() = nullptr,
                        bool internals = true) {
  static bool started = [&] {
    if (scratchHome) {
      std::string dir = scratchHome;
      if (mkdtemp(&dir[0])) {
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
      }
    }
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(targets);
    if (classes) classes();
    if (internals) zel_internals_init();
    return true;
  }();
  (void)started;
}

// The runtime's kernel with the patcher class and the internal objects.
inline void startRuntime() {
  startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, nullptr, [] { jpatcher_initclass(); });
}

// The runtime's kernel in a scratch home (a mkdtemp pattern) with the
// patcher, loadbang and pvar classes and the internal objects.
inline void startRuntimeInHome(const char *scratchHome) {
  startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, scratchHome, [] {
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
  });
}

// A box of the class called name with the arguments given.
inline t_object *makeBox(const char *name, long argc, t_atom *argv) {
  return static_cast<t_object *>(object_new_typed(gensym("box"), gensym(name), argc, argv));
}

// A box of the class called name, its arguments parsed from args.
inline t_object *makeBox(const char *name, const char *args = "") {
  long argc = 0;
  t_atom *argv = nullptr;
  atom_setparse(&argc, &argv, args);
  t_object *x = makeBox(name, argc, argv);
  sysmem_freeptr(argv);
  return x;
}
inline t_object *makeBox(const char *name, const std::string &args) { return makeBox(name, args.c_str()); }

}  // namespace zel_bench
