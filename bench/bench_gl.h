// The engine benchmarks' frame: the kernel and the engine started once, and
// an off-screen render of 64 x 48 under a context name for the objects to
// draw into. Run under xvfb-run.
#pragma once

#include "bench/bench_support.h"
#include "engine/core/gl_internal.h"
#include "engine/core/vek_internal.h"
#include "rvx/rvx.h"
#include "zel/application.h"

namespace zel_bench {

// The render of the context, set up, drawing into a matrix of the size;
// null without a GL display.
inline t_object *startOffscreenRender(const char *context, const char *scratchHome, long width = 64, long height = 48) {
  startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, scratchHome);
  m_obj_init();
  ext_main(nullptr);
  if (vekstatus_initgl() != KERR_NONE || !rvx_gl_available()) return nullptr;
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dimcount = 2;
  info.dim[0] = width;
  info.dim[1] = height;
  auto *matrix = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!matrix) return nullptr;
  rvx_object_register(matrix, gensym(context));
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(context)));
  if (!render || object_method(render, gensym("setup")) != nullptr) return nullptr;
  return render;
}

}  // namespace zel_bench
