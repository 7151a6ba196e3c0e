// The draw methods of every drawable 3D object and the begin and end that
// pair around its class's own drawing.
#include <cstring>

#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {
bool named(t_symbol *s) { return s && s->s_name[0]; }

// An object without a class record counts as having no flags, so no renderer, node or skip
// exception applies to it.
long classFlags(const t_rvx_ob3d *r) { return r && r->class_record ? (long)r->class_record->flags : 0; }

// This object is the error object while it draws; the framework's is
// given back on every way out.
class ErrorObject {
 public:
  // The old error object is read in the initializer, before the body replaces it. The body reads r
  // directly, so callers test drawable first. A box is preferred as the place to report errors,
  // with the owner as fallback.
  explicit ErrorObject(t_rvx_ob3d *r) : saved_(zel_rvx_ob3d_geterrorob()) {
    zel_rvx_ob3d_seterrorob(r->box ? r->box : r->owner);
  }
  ~ErrorObject() { zel_rvx_ob3d_seterrorob(saved_); }

 private:
  t_object *saved_;
};

// The scene graph that is current while the object draws, given back after.
class CurrentScene {
 public:
  // Declare this before changing the current scene graph, since the value read here is the one put
  // back on every return.
  CurrentScene() : saved_(rvx_gl_scenegraph_getscenegraph(nullptr)) {}
  ~CurrentScene() { rvx_gl_scenegraph_set_current(saved_); }

 private:
  t_rvx_gl_scenegraph *saved_;
};

t_rvx_gl_state *stateOf(t_rvx_gl_scenegraph *sg) { return rvx_gl_scenegraph_get_state(sg); }

// The object's scene graph, after one poll of the waiting list when it has none.
t_rvx_gl_scenegraph *sceneOrPost(t_rvx_ob3d *r) {
  t_rvx_gl_scenegraph *sg = ob3d_get_scenegraph(r);
  if (!sg) {
    rvx_gl_ob3d_freelist_check();
    sg = ob3d_get_scenegraph(r);
  }
  if (!sg) rvx_gl_object_error(r->owner, "ob3d has no scenegraph");
  return sg;
}

bool drawable(t_rvx_ob3d *r) { return r && r->owner && r->enable; }

// The first draw through any of the three draw methods only sets drawn_once and reports nothing
// under its step name; each later draw reports.
void reportFromSecond(t_rvx_ob3d *r, const char *step) {
  if (r->drawn_once)
    rvx_gl_report_error(step);
  else
    r->drawn_once = 1;
}

t_zel_err classDraw(t_rvx_ob3d *r) { return (t_zel_err)(t_ptr_int)object_method(r->owner, vs_ob3d_draw); }

// Capture targets: the first named and registered capture object.
t_object *captureTarget(const t_rvx_ob3d *r) {
  // The first capture entry names the target object itself; the entries after it are the names
  // sent along as arguments.
  if (r->capture_count < 1 || !named(r->capture[0])) return nullptr;
  return static_cast<t_object *>(rvx_object_findregistered(r->capture[0]));
}

void captureMessage(t_rvx_ob3d *r, t_object *target, const char *message) {
  t_atom names[kOb3dMaxNames];
  long n = 0;
  // Starting at 1 leaves out the target's own name. With capture_count 3, capture[1] and
  // capture[2] become names[0] and names[1].
  for (long i = 1; i < r->capture_count && i < kOb3dMaxNames; ++i) atom_setsym(names + n++, r->capture[i]);
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(target, gensym(message), n, names, &result);
}

}  // namespace

extern "C" {

long rvx_gl_get_blend_mode(long index) {
  static const GLenum kFactors[] = {GL_ZERO,          GL_ONE,       GL_DST_COLOR, GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE};
  // Index 0 and anything outside 1 to 10 give GL_ZERO, so a bad index cannot read past the table.
  // For example, 6 gives GL_SRC_ALPHA and 11 gives GL_ZERO.
  return index >= 1 && index <= 10 ? (long)kFactors[index] : (long)GL_ZERO;
}

t_zel_err rvx_ob3d_draw(t_object *x) {
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  if (!r || (classFlags(r) & OB3D_RENDERER) || !drawable(r)) return kVekNone;
  ErrorObject errors(r);
  if (!r->render_ptr) rvx_gl_ob3d_activate_renderer(x);
  if (!r->render_ptr) {
    // With no renderer, an object in matrixoutput mode still runs its class drawing, but the
    // method answers an error in both cases.
    if (r->matrixoutput) classDraw(r);
    return kVekEror;
  }
  if ((t_zel_err)(t_ptr_int)object_method(r->render_ptr, vs_setup) != kVekNone) return kVekEror;
  CurrentScene current;
  rvx_gl_scenegraph_set_current(rvx_gl_scenegraph_getscenegraph_if_exists(r->drawto[0]));
  ob3d_do_rotatexyz(r);
  t_rvx_gl_state *state = nullptr;
  // In matrixoutput mode the begin and end pair is skipped: no matrices are pushed and no preamble
  // runs. The state is only told which object is drawing, and that mark is cleared after the class
  // draw.
  if (r->matrixoutput) {
    t_rvx_gl_scenegraph *sg = sceneOrPost(r);
    if (!sg) return kVekEror;
    state = stateOf(sg);
    if (state) state->current_ob3d = r;
  } else {
    if (t_object *node = vek::ob3d::nodeInUse(r)) object_method(node, vs_update, (void *)0);
    // When begin fails, neither the class draw nor the end runs, because the end would pop
    // matrices that begin may not have pushed.
    if (ob3d_draw_begin(r, 1) != kVekNone) return kVekEror;
  }
  classDraw(r);
  reportFromSecond(r, "rvx_ob3d_draw");
  if (r->matrixoutput) {
    if (state) state->current_ob3d = nullptr;
  } else {
    ob3d_draw_end(r);
  }
  return kVekNone;
}

// Draws with no begin or end, no renderer activation and no change of current scene graph, so the
// caller must have the GL state ready.
t_zel_err rvx_ob3d_drawraw(t_object *x) {
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  if (!drawable(r)) return kVekNone;
  ErrorObject errors(r);
  ob3d_do_rotatexyz(r);
  classDraw(r);
  reportFromSecond(r, "rvx_ob3d_drawraw");
  return kVekNone;
}

t_zel_err rvx_ob3d_drawimmediate(t_object *x) {
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  if (!drawable(r)) return kVekNone;
  ErrorObject errors(r);
  ob3d_do_rotatexyz(r);
  // Decided once and kept, so that begin and end stay matched even if the class's drawing changes
  // matrixoutput.
  const bool paired = !r->matrixoutput && !(classFlags(r) & OB3D_NODE);
  if (paired && ob3d_draw_begin(r, 0) != kVekNone) return kVekEror;
  classDraw(r);
  reportFromSecond(r, "rvx_ob3d_drawimmediate");
  if (paired) ob3d_draw_end(r);
  return kVekNone;
}

// The flags of this draw live in the pass it hands on: the class's own
// word is shared by every object of the class and is never written.
t_zel_err ob3d_draw_begin(t_rvx_ob3d *r, long setup_scene) {
  if (!r) return kVekInvp;
  t_rvx_gl_scenegraph *sg = ob3d_get_scenegraph(r);
  rvx_gl_report_error("ob3d_draw_begin");
  if (!sg) sg = sceneOrPost(r);
  if (!sg) return kVekEror;
  t_rvx_gl_state *state = stateOf(sg);
  if (!state) return kVekEror;
  state->current_ob3d = r;
  long flags = classFlags(r);
  bool setup = setup_scene != 0;
  if (setup) {
    t_rvx_gl_scenegraph *at = sg;
    // Looks for an active camera in this scene graph, then in its parents, stopping at a graph
    // owned by a render object or after 32 levels. The camera is stored on the object's own graph,
    // not on the one where it was found.
    for (int depth = 0; at && depth < kOb3dMaxNames; ++depth) {
      if (t_object *camera = rvx_gl_scenegraph_first_active_camera(at)) {
        sg->current_camera = camera;
        flags |= OB3D_ADD_CAMERA;
        break;
      }
      if (at->owner_kind == SCENEGRAPH_OWNER_RENDER) break;
      at = vek::scene::parentOf(at);
    }
  }
  // A node's scene graph that is capturing gets no scene set-up here, but keeps the camera and
  // camera flag found by the walk above.
  if (state->capturing && sg->owner_kind == SCENEGRAPH_OWNER_NODE) setup = false;
  // Needed for callers other than rvx_ob3d_draw, such as rvx_ob3d_drawimmediate, which do not
  // activate the renderer first.
  if (!r->render_ptr) rvx_gl_ob3d_activate_renderer(r->owner);
  if (!r->render_ptr) return kVekEror;
  if (setup) {
    flags |= OB3D_ADD_CAMERA;
    sg->current_camera = rvx_gl_scenegraph_first_active_camera(sg);
    rvx_gl_scenegraph_setup_rendering(sg);
    rvx_gl_report_error("rvx_gl_scenegraph_setup_rendering");
  }
  if (t_object *target = captureTarget(r)) {
    t_atom names[kOb3dMaxNames];
    long n = 0;
    for (long i = 1; i < r->capture_count && i < kOb3dMaxNames; ++i) atom_setsym(names + n++, r->capture[i]);
    t_atom result;
    // Preset to 0, so a target that writes no answer does not leave an undefined value to be read
    // as the error code.
    atom_setlong(&result, 0);
    object_method_typed(target, vs_begin_capture, n, names, &result);
    const t_zel_err err = (t_zel_err)atom_getlong(&result);
    if (err != kVekNone) return err;
  }
  // An object that inherits its transform draws in the matrices already in place. Otherwise both
  // stacks are pushed and modelview is left as the current mode. The end tests the same flag, so
  // it must not change between the two calls.
  if (!r->inherit[vek::ob3d::kInheritTransform]) {
    rvx_gl_state_matrix_mode(state, RVX_GL_PROJECTION);
    rvx_gl_state_push_matrix(state);
    rvx_gl_state_matrix_mode(state, RVX_GL_MODELVIEW);
    rvx_gl_state_push_matrix(state);
  }
  rvx_gl_state_draw_begin(state);
  vek::ob3d::preamble(r, flags);
  rvx_gl_report_error("ob3d_draw_begin preamble");
  return kVekNone;
}

// Runs the preamble with the class's own flags only, without the camera flag that begin may add
// for its draw.
t_zel_err ob3d_draw_preamble(t_rvx_ob3d *r) { return vek::ob3d::preamble(r, classFlags(r)); }

t_zel_err ob3d_draw_end(t_rvx_ob3d *r) {
  if (!r) return kVekInvp;
  t_rvx_gl_scenegraph *sg = ob3d_get_scenegraph(r);
  t_rvx_gl_state *state = stateOf(sg);
  if (!state) return kVekEror;
  const long flags = classFlags(r);
  rvx_gl_state_clear_active_shader(state);
  // True when the class asks for a default environment map and the object names no first texture;
  // then only unit 0 needs unbinding.
  const bool envDefault = (flags & OB3D_ENV_MAP_DEFAULT) && !(r->texture_count > 0 && named(r->texture[0]));
  if (envDefault) {
    if (state->textures[0]) rvx_gl_state_unbind_texture(state, 0);
  } else if (!(flags & OB3D_SKIP_TEXTURE) && !(r->shader_source & 6)) {
    // The units the texture pass bound: the node's source when it handed one down.
    const t_rvx_ob3d *source = r;
    if (sg->owner_kind == SCENEGRAPH_OWNER_NODE && sg->owner && object_classname(sg->owner) == vs_rvx_gl_node)
      if (const t_rvx_ob3d *handed = vek::ob3d::nodeTextureSource(sg->owner)) source = handed;
    // Goes from the highest unit down: a count of 3 unbinds 2, 1, 0, and a count of 0 unbinds
    // nothing.
    for (long i = source->texture_count - 1; i >= 0; --i) rvx_gl_state_unbind_texture(state, i);
  }
  // Back to filled polygons before the axes are drawn, so the object's polygon mode does not carry
  // over to them or to the next object.
  rvx_gl_state_polygon_mode(state, RVX_GL_FRONT_AND_BACK, RVX_GL_FILL);
  // Drawn before the pops below, while the object's own matrices are still in place.
  if (r->axes) ob3d_draw_axes(r, state);
  if (!r->inherit[vek::ob3d::kInheritTransform]) {
    // The copies must be taken before the pops, which discard these matrices.
    if (r->keep_matrices) {
      std::memcpy(r->saved_projection, rvx_gl_state_projection_matrix(state), sizeof r->saved_projection);
      std::memcpy(r->saved_modelview, rvx_gl_state_modelview_matrix(state), sizeof r->saved_modelview);
    }
    rvx_gl_state_matrix_mode(state, RVX_GL_PROJECTION);
    // A transform reset may have pushed a second projection on top of the one begin pushed. That
    // one goes first, then the pop below undoes begin's push.
    if (r->projection_pushed) rvx_gl_state_pop_matrix(state);
    rvx_gl_state_pop_matrix(state);
    rvx_gl_state_matrix_mode(state, RVX_GL_MODELVIEW);
    rvx_gl_state_pop_matrix(state);
  }
  // Cleared even when the transform is inherited, so the next draw does not pop for a push that
  // belonged to this one.
  r->projection_pushed = 0;
  if (t_object *target = captureTarget(r)) captureMessage(r, target, "end_capture");
  rvx_gl_state_draw_end(state);
  return kVekNone;
}

t_rvx_gl_state *rvx_ob3d_state_get(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  return r ? stateOf(ob3d_get_scenegraph(r)) : nullptr;
}

// Replaces the state pointer on the scene graph, so every object drawing in that graph sees the
// new state. The previous state is not released here.
t_zel_err rvx_ob3d_state_set(t_object *x, t_rvx_gl_state *state) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  t_rvx_gl_scenegraph *sg = r ? ob3d_get_scenegraph(r) : nullptr;
  if (!sg) return kVekEror;
  sg->state = state;
  return kVekNone;
}

// Begins the state of the object's scene graph, if it has one, and returns the graph, or null when
// the object has no 3D record. Pair it with rvx_ob3d_state_end, which takes no object.
t_rvx_gl_scenegraph *rvx_ob3d_state_begin(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  t_rvx_gl_scenegraph *sg = r ? ob3d_get_scenegraph(r) : nullptr;
  if (t_rvx_gl_state *state = stateOf(sg)) rvx_gl_state_begin(state);
  return sg;
}

t_zel_err rvx_ob3d_state_end(void) {
  rvx_gl_state_end();
  return kVekNone;
}

}  // extern "C"
