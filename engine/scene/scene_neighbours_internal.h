// What the scene graph answers for the work that is still to come.
//
// Object lists: nothing adds a camera, light, pass, material or
// environment yet, so the lists stay empty: the camera look-ups find the
// current camera, an enabled camera of the list, else the root camera (none
// is made yet: `scenegraph_init_root_objects` leaves both root objects
// null); the light look-up finds the list's light or the root's default
// light (none); the light set-up addresses no light, the passes are not
// updated and there is no environment.
// Animators: none wait, so the check adds none; "add_animator" and
// "remove_animator" answer "EROR".
// Mouse dispatch: "do_ui", "get_uicam", "raytest_closest", "grab_uifocus",
// "release_uifocus" and "dirty_ui" answer "EROR" or null.
// Scene description: a dictionary with "name" alone.
#pragma once

#include "engine/core/gl_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

extern "C" {

inline t_object *rvx_gl_scenegraph_first_active_camera(t_rvx_gl_scenegraph *sg) {
  if (!sg) return nullptr;
  if (sg->current_camera) return sg->current_camera;
  vek::scene::ClientLock hold(sg);
  for (t_atom_long i = 0, n = linklist_getsize(sg->cameras); i < n; ++i) {
    auto *c = static_cast<t_object *>(linklist_getindex(sg->cameras, (long)i));
    if (c && object_attr_getlong(c, gensym("enable"))) return c;
  }
  return sg->root_camera;
}

inline t_object *rvx_gl_scenegraph_first_active_camera_recurse(t_rvx_gl_scenegraph *sg) {
  // A chain of nodes ends at a root or where a node draws into itself.
  for (int depth = 0; sg && depth < 64; ++depth) {
    if (t_object *c = rvx_gl_scenegraph_first_active_camera(sg)) return c;
    if (sg->owner_kind != SCENEGRAPH_OWNER_NODE) return nullptr;
    t_rvx_gl_scenegraph *up = vek::scene::parentOf(sg);
    if (up == sg) return nullptr;
    sg = up;
  }
  return nullptr;
}

inline long rvx_gl_scenegraph_camera_count(t_rvx_gl_scenegraph *sg) {
  if (!sg) return 0;
  vek::scene::ClientLock hold(sg);
  return (long)linklist_getsize(sg->cameras);
}

inline long rvx_gl_scenegraph_has_active_camera(t_rvx_gl_scenegraph *sg) {
  if (!sg) return 0;
  vek::scene::ClientLock hold(sg);
  for (t_atom_long i = 0, n = linklist_getsize(sg->cameras); i < n; ++i) {
    auto *c = static_cast<t_object *>(linklist_getindex(sg->cameras, (long)i));
    if (c && object_attr_getlong(c, gensym("enable"))) return 1;
  }
  return 0;
}

// Cameras have no viewports yet: the first active camera holds every point.
inline t_object *rvx_gl_scenegraph_get_camera_with_coord(t_rvx_gl_scenegraph *sg, long, long) {
  return rvx_gl_scenegraph_has_active_camera(sg) ? rvx_gl_scenegraph_first_active_camera(sg) : nullptr;
}

inline t_zel_err rvx_gl_scenegraph_update_cameras(t_rvx_gl_scenegraph *) { return KERR_NONE; }
inline t_zel_err rvx_gl_scenegraph_update_camera_nodes(t_rvx_gl_scenegraph *) { return KERR_NONE; }
inline t_zel_err rvx_gl_scenegraph_update_shadow_casters(t_rvx_gl_scenegraph *) { return KERR_NONE; }
inline void scenegraph_init_root_objects(t_rvx_gl_scenegraph *, t_object *) {}
inline void rvx_gl_scenegraph_update_passes(t_rvx_gl_scenegraph *) {}

// The light at the index of the first scene graph up the chain that has
// lights, else the root's default light.
inline t_object *rvx_gl_scenegraph_get_light(t_rvx_gl_scenegraph *sg, long index) {
  t_rvx_gl_scenegraph *at = sg;
  for (int depth = 0; at && depth < 64; ++depth) {
    {
      vek::scene::ClientLock hold(at);
      if (linklist_getsize(at->lights) > 0) return static_cast<t_object *>(linklist_getindex(at->lights, index));
    }
    if (!at->owner || at->owner_kind == SCENEGRAPH_OWNER_RENDER) break;
    t_rvx_gl_scenegraph *up = vek::scene::parentOf(at);
    if (!up || up == at) break;
    at = up;
  }
  t_rvx_gl_scenegraph *root = rvx_gl_scenegraph_get_root(sg);
  return root ? root->default_light : nullptr;
}

// No light objects yet: none is set up or switched.
inline long rvx_gl_scenegraph_setup_lights(t_rvx_gl_scenegraph *) { return 0; }
inline long rvx_gl_scenegraph_enable_lights(t_rvx_gl_scenegraph *) { return 0; }
inline long rvx_gl_scenegraph_disable_lights(t_rvx_gl_scenegraph *) { return 0; }
inline t_zel_err rvx_gl_scenegraph_setup_rendering(t_rvx_gl_scenegraph *) { return KERR_NONE; }
inline t_object *rvx_gl_scenegraph_get_environment(t_rvx_gl_scenegraph *) { return nullptr; }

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

inline t_dictionary *rvx_gl_scenegraph_getscenedict(t_rvx_gl_scenegraph *sg, long, t_atom *) {
  if (!sg) return nullptr;
  t_dictionary *d = dictionary_new();
  if (d) dictionary_appendsym(d, gensym("name"), sg->context_name ? sg->context_name : gensym(""));
  return d;
}

}  // extern "C"
