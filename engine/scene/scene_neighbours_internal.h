// What the scene graph answers for the work that is still to come.
//
// Animators: none wait, so the check adds none; "add_animator" and
// "remove_animator" answer "EROR".
// Mouse dispatch: "do_ui", "get_uicam", "raytest_closest", "grab_uifocus",
// "release_uifocus" and "dirty_ui" answer "EROR" or null.
#pragma once

#include "engine/core/gl_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

extern "C" {

inline void rvx_gl_scenegraph_check_animators(t_rvx_gl_scenegraph *) {}
inline t_zel_err rvx_gl_scenegraph_add_animator(t_rvx_gl_scenegraph *, t_object *) { return kVekEror; }
inline t_zel_err rvx_gl_scenegraph_remove_animator(t_rvx_gl_scenegraph *, t_object *) { return kVekEror; }

inline t_zel_err rvx_gl_scenegraph_do_ui(t_rvx_gl_scenegraph *, t_object *, t_symbol *, long, t_atom *) {
  return kVekEror;
}
inline t_object *rvx_gl_scenegraph_get_uicam(t_rvx_gl_scenegraph *) { return nullptr; }
inline t_object *rvx_gl_scenegraph_raytest_closest(t_rvx_gl_scenegraph *, float *, float *) { return nullptr; }
inline t_zel_err rvx_gl_scenegraph_grab_uifocus(t_rvx_gl_scenegraph *, t_object *) { return kVekEror; }
inline t_zel_err rvx_gl_scenegraph_release_uifocus(t_rvx_gl_scenegraph *, t_object *) { return kVekEror; }
inline t_zel_err rvx_gl_scenegraph_dirty_ui(t_rvx_gl_scenegraph *) { return kVekEror; }

}  // extern "C"
