// A light's shadow map: once per frame, before any client draws, the scene
// as its own camera sees it, each casting client writing its distance from
// the light and that distance squared into a float texture, then blurred in
// two one-dimensional passes. The light publishes the final texture's name
// and its camera's projection times view.
//
// A capture holds the light's capture lock, so the light's teardown waits
// for it; each client list is walked under its own mutex, a parent's before
// a node's.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstring>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/gl_light_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

namespace lt = vek::light;
using vek::scene::ClientLock;
using vek::scene::itemsOf;
// The cast checks nothing; the entry points below compare the class name before they use it.
t_rvx_gl_light_ob *lightOf(t_object *x) { return reinterpret_cast<t_rvx_gl_light_ob *>(x); }

// The shader descriptions. Their programs are GLSL 330 core whatever their
// "language" version says: that is what the engine compiles.
const char kCaster[] = R"(<ruvexshader name="shadow-caster">
<param name="far_clip_distance" type="float" default="100."/>
<param name="position" type="vec3" state="POSITION"/>
<param name="modelview_projection" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<param name="modelview" type="mat4" state="MODELVIEW_MATRIX"/>
<language name="glsl" version="1.2">
<bind param="far_clip_distance" program="fp"/>
<program name="vp" type="vertex"><![CDATA[#version 330 core
in vec3 position;
uniform mat4 modelview_projection;
uniform mat4 modelview;
out vec3 eye;
void main() {
  vec4 p = vec4(position, 1.0);
  gl_Position = modelview_projection * p;
  eye = (modelview * p).xyz;
}
]]></program>
<program name="fp" type="fragment"><![CDATA[#version 330 core
uniform float far_clip_distance;
in vec3 eye;
out vec4 frag;
void main() {
  float d = length(eye) / far_clip_distance;
  frag = vec4(d, d * d, 1.0, 1.0);
}
]]></program>
</language>
</ruvexshader>
)";

const char kCasterDirectional[] = R"(<ruvexshader name="shadow-caster">
<param name="position" type="vec3" state="POSITION"/>
<param name="modelview_projection" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<language name="glsl" version="1.2">
<program name="vp" type="vertex"><![CDATA[#version 330 core
in vec3 position;
uniform mat4 modelview_projection;
out vec4 clip;
void main() {
  gl_Position = modelview_projection * vec4(position, 1.0);
  clip = gl_Position;
}
]]></program>
<program name="fp" type="fragment"><![CDATA[#version 330 core
in vec4 clip;
out vec4 frag;
void main() {
  float d = clip.z * 0.5 + 0.5;
  frag = vec4(d, d * d, 1.0, 1.0);
}
]]></program>
</language>
</ruvexshader>
)";

// The seven weights add up to 1 (0.1752 + 2 * (0.1658 + 0.1403 + 0.1063)), so an even area of the
// map keeps its value. The default width of 0 puts all taps on one texel and leaves the image as
// it is.
const char kGaussBlur[] = R"(<ruvexshader name="gaussian">
<param name="width" type="vec2" default="0 0"/>
<param name="image" type="int" default="0"/>
<param name="position" type="vec3" state="POSITION"/>
<param name="texcoord" type="vec2" state="TEXCOORD"/>
<param name="modelview_projection" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<language name="glsl" version="1.0">
<bind param="width" program="vp"/>
<bind param="image" program="fp"/>
<program name="vp" type="vertex"><![CDATA[#version 330 core
in vec3 position;
in vec2 texcoord;
uniform mat4 modelview_projection;
uniform vec2 width;
out vec2 tc[7];
void main() {
  gl_Position = modelview_projection * vec4(position, 1.0);
  tc[0] = texcoord;
  tc[1] = texcoord + width;
  tc[2] = texcoord - width;
  tc[3] = texcoord + 2.0 * width;
  tc[4] = texcoord - 2.0 * width;
  tc[5] = texcoord + 3.0 * width;
  tc[6] = texcoord - 3.0 * width;
}
]]></program>
<program name="fp" type="fragment"><![CDATA[#version 330 core
uniform sampler2D image;
in vec2 tc[7];
out vec4 frag;
void main() {
  frag = 0.1752 * texture(image, tc[0])
       + 0.1658 * (texture(image, tc[1]) + texture(image, tc[2]))
       + 0.1403 * (texture(image, tc[3]) + texture(image, tc[4]))
       + 0.1063 * (texture(image, tc[5]) + texture(image, tc[6]));
}
]]></program>
</language>
</ruvexshader>
)";

// Counts the map textures made so far, to give each a name of its own.
long g_maps = 0;

t_object *outputOf(t_object *stage) {
  return stage ? static_cast<t_object *>(object_method(stage, vs_get_output)) : nullptr;
}

// A cleared map, and every lookup outside it, reads as the farthest
// distance.
void setShadowTexDefaults(t_object *texture) {
  if (!texture) return;
  const float white[4] = {1, 1, 1, 1};
  // The blur shader samples a sampler2D with offsets in normalized coordinates, so the map must
  // not be a rectangle texture.
  object_attr_setlong(texture, vs_rectangle, 0);
  object_attr_setfloat(texture, vs_anisotropy, 16);
  object_attr_setfloat_array(texture, vs_erase_color, 4, const_cast<float *>(white));
  object_attr_setsym(texture, vs_wrap, vs_clampborder);
  object_attr_setfloat_array(texture, vs_bordercolor, 4, const_cast<float *>(white));
}

// The textures that hold a map: the map and the outputs of both stages.
template <typename F>
void forMapTextures(t_rvx_gl_light_ob *x, F f) {
  // A stage may be null or have no output, so null entries are skipped. Defaults, size and type go
  // through here, which keeps the map and both blur outputs alike.
  for (t_object *t : {x->shadowtex, outputOf(x->blur[0]), outputOf(x->blur[1])})
    if (t) f(t);
}

// The shadow camera draws only when the light asks: it stays out of the
// camera list of the scene graph it would join.
void leaveCameraList(t_object *camera, t_symbol *context) {
  // The lookup does not create a scene graph; when the context has none, there is no list to
  // leave.
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(context))
    rvx_gl_scenegraph_remove_camera(sg, camera);
}

bool loaded(t_object *shader) { return shader && object_method(shader, vs_rxs_loaded); }

// ---- the casters

bool casts(t_object *o) {
  // An object casts only if its class takes part in both lighting and depth, and lighting, shadow
  // casting and the object itself are enabled. One with matrixoutput set is left out unless it is
  // a mesh.
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  if (!r || !r->class_record) return false;
  if (r->class_record->flags & (OB3D_SKIP_LIGHTING | OB3D_SKIP_DEPTH)) return false;
  if (r->matrixoutput && rvx_object_classname(o) != vs_rvx_gl_mesh) return false;
  return r->lighting_enable && r->shadow_caster && r->enable;
}

void drawCaster(t_object *o, t_rvx_gl_state *s, t_object *shader) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  // The pass flag and the state pointer are set for this one draw and cleared after it, so the
  // object's ordinary draw does not find them set.
  r->shadow_pass = 1;
  r->shadow_state = s;
  rvx_gl_state_push_matrix(s);
  // The node's world transform is fetched anew for each capture, because the map is made before
  // the clients draw. Without a node, the matrix already in the record is used.
  if (t_object *node = vek::ob3d::nodeInUse(r))
    object_attr_getfloat_array(node, vs_worldtransform, 16, r->model_matrix);
  t_rvx_mat4 m;
  std::memcpy(m.m, r->model_matrix, sizeof m.m);
  // The model matrix is multiplied onto the shadow camera's view, which the caller left on the
  // modelview stack. The push and pop around it let the next caster start from that view again.
  rvx_gl_state_mult_matrix(s, &m);
  rvx_gl_state_set_active_shader(s, shader);
  object_method(o, vs_drawraw);
  rvx_gl_state_clear_active_shader(s);
  rvx_gl_state_pop_matrix(s);
  r->shadow_pass = 0;
  r->shadow_state = nullptr;
}

// Draws the casters of one scene and descends into its nodes. The walk is shared by the whole
// recursion, and a scene it refuses to enter is skipped. The lock is held through the nested
// calls, so the scene's list stays locked while its objects draw.
void drawObjects(t_rvx_gl_scenegraph *sg, t_rvx_gl_state *s, t_object *shader, vek::scene::NodeWalk &walk) {
  if (!sg || !sg->clients) return;
  ClientLock hold(sg);
  for (t_object *o : itemsOf(sg->clients->draw_list)) {
    if (rvx_object_classname(o) == vs_rvx_gl_node) {
      // A disabled node takes everything below it out of the map, whatever the objects' own enable
      // says.
      if (!object_attr_getlong(o, vs_enable)) continue;
      t_rvx_gl_scenegraph *q = vek::scene::nodeScene(o);
      if (q && q->clients && walk.enter(q, o)) drawObjects(q, s, shader, walk);
      continue;
    }
    if (casts(o)) drawCaster(o, s, shader);
  }
}

// ---- the capture

void casterGl() {
  // Clockwise counts as front and front faces are culled, so the triangles that reach the map are
  // those wound counter-clockwise in window space.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);
}
// Sets the depth function, the winding and both switches to GL's initial values; what was set
// before the capture is not saved.
void restoreGl() {
  glDepthFunc(GL_LESS);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

// A map that cannot be made stays unmade: shadows go off, said once.
void shadowsFailed(t_rvx_gl_light_ob *x, t_rvx_gl_scenegraph *sg) {
  // The flag makes capture return early from now on, which is what limits the message to one.
  // Choosing a different shadowquality clears the flag.
  x->shadows = 0;
  x->shadow_failed = 1;
  rvx_gl_object_error(&x->ob, "rvx.gl.light: no shadow map of %ld x %ld (shadowquality %s), shadows are off",
                      (long)x->shadow_dim[0], (long)x->shadow_dim[1],
                      x->shadowquality ? x->shadowquality->s_name : "");
  rvx_gl_scenegraph_light_changed(sg, &x->ob);
}

void blur(t_rvx_gl_light_ob *x) {
  // The same blur amount decides in shadowTexOutName which texture is published, so the two tests
  // must be changed together. The negated comparison also turns away a NaN.
  if (!(x->shadowblur > 0) || !x->blur[0] || !x->blur[1]) return;
  // The width is in texture coordinates: a shadowblur of 0.5 gives 0.005, so the outermost tap
  // lies 0.015 away, about 7.7 texels on a 512 map.
  const float w = x->shadowblur * 0.01f;
  t_atom a[3];
  atom_setsym(a, vs_width);
  atom_setfloat(a + 1, w);
  atom_setfloat(a + 2, 0);
  object_method_typed(x->blur[0], vs_param, 3, a, nullptr);
  atom_setfloat(a + 1, 0);
  atom_setfloat(a + 2, w);
  object_method_typed(x->blur[1], vs_param, 3, a, nullptr);
  // The passes are chained by texture name: the first stage reads the map, the second reads the
  // first stage's output. The first must therefore draw before the second.
  atom_setsym(a, object_attr_getsym(x->shadowtex, vs_name));
  object_method_typed(x->blur[0], vs_rvx_gl_texture, 1, a, nullptr);
  object_method(x->blur[0], vs_draw);
  atom_setsym(a, object_attr_getsym(x->blur[0], vs_out_name));
  object_method_typed(x->blur[1], vs_rvx_gl_texture, 1, a, nullptr);
  object_method(x->blur[1], vs_draw);
}

// The caller holds the capture lock. Having nothing to capture is no error and returns kVekNone;
// kVekEror means that there is no drawing context or that the capture could not begin.
t_zel_err capture(t_rvx_gl_light_ob *x, t_rvx_gl_scenegraph *sg) {
  t_rvx_gl_drawinfo info;
  if (rvx_gl_drawinfo_setup(&x->ob, &info) != kVekNone) return kVekEror;
  if (!sg || !sg->clients || !x->shadowtex || x->shadow_failed) return kVekNone;
  {
    // The lock covers only the count and is released here; drawObjects takes it again for the
    // walk.
    ClientLock hold(sg);
    if (linklist_getsize(sg->clients->draw_list) == 0) return kVekNone;
  }
  t_rvx_gl_state *s = rvx_gl_scenegraph_get_state(sg);
  if (!s) return kVekNone;
  // Shaders are loaded at the first capture that has something to draw, when the drawing context
  // is known to be there. The load is tried again at each capture until both casters report
  // loaded.
  if (!loaded(x->caster) || !loaded(x->caster_directional)) lt::loadShadowShaders(x);
  // The shadow camera loads its own projection and modelview into the scene's state, so every way
  // out from here on has to pop them.
  rvx_gl_state_push_matrices(s);
  t_object *viewer = sg->current_camera ? sg->current_camera : rvx_gl_scenegraph_first_active_camera_recurse(sg);
  rvx_vek_light_setup_shadowcam(&x->ob, s, viewer);
  casterGl();
  t_symbol *name = object_attr_getsym(x->shadowtex, vs_name);
  if (rvx_gl_begincapture(&info, &name, 1) != kVekNone) {
    // The failed path undoes the GL settings and the matrices itself, since nothing below it runs.
    restoreGl();
    rvx_gl_state_pop_matrices(s);
    shadowsFailed(x, sg);
    return kVekEror;
  }
  rvx_gl_state_capturing(s, 1);
  t_object *shader = x->caster_directional;
  // Kinds other than directional store distance divided by shadowrange: with a range of 20, a
  // surface 5 away is written as 0.25 and 0.0625.
  if (lt::kindOf(x->type) != lt::Kind::Directional) {
    t_atom a[2];
    atom_setsym(a, vs_far_clip_distance);
    atom_setfloat(a + 1, x->shadowrange);
    object_method_typed(x->caster, vs_param, 2, a, nullptr);
    shader = x->caster;
  }
  // drawCaster pushes and multiplies whichever matrix is current, so the modelview has to be
  // selected before the walk.
  rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
  vek::scene::NodeWalk walk;
  // The top scene is entered before its nodes, so the walk knows of it from the start.
  walk.enter(sg);
  drawObjects(sg, s, shader, walk);
  rvx_gl_state_capturing(s, 0);
  rvx_gl_endcapture(&info, &name, 1);
  restoreGl();
  rvx_gl_state_pop_matrices(s);
  // Blurring samples the texture just rendered to, so it waits until the capture has ended and the
  // matrices are back.
  blur(x);
  return kVekNone;
}

}  // namespace

namespace vek::light {

// On false, the parts that were made stay in the record; freeShadowParts accepts such a
// half-filled set.
bool makeShadowParts(t_rvx_gl_light_ob *x, t_symbol *context) {
  x->shadowtex = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_texture, context));
  x->shadowcam = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_camera, context));
  x->caster = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_shader, &x->ob));
  x->caster_directional = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_shader, &x->ob));
  for (t_object *&stage : x->blur) stage = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_slab, context));
  if (!x->shadowtex || !x->shadowcam || !x->caster || !x->caster_directional || !x->blur[0] || !x->blur[1])
    return false;
  object_attr_setlong(x->shadowtex, vs_adapt, 0);
  const t_atom_long dim[2] = {x->shadow_dim[0], x->shadow_dim[1]};
  object_attr_setlong_array(x->shadowtex, vs_dim, 2, const_cast<t_atom_long *>(dim));
  object_attr_setsym(x->shadowtex, vs_type, vs_float16);
  // The counter is raised first, so the first map is u1_shadowmap. The blur and the capture find
  // the texture by this name.
  object_attr_setsym(x->shadowtex, vs_name, gensym(("u" + std::to_string(++g_maps) + "_shadowmap").c_str()));
  leaveCameraList(x->shadowcam, context);
  object_attr_setlong(x->shadowcam, vs_enable, 0);
  object_attr_setsym(x->shadowcam, vs_vp_mode, vs_absolute);
  const float viewport[4] = {0, 0, 512, 512};
  object_attr_setfloat_array(x->shadowcam, vs_viewport, 4, const_cast<float *>(viewport));
  // The square viewport gives the camera its aspect of 1.
  using CalcViewport = void *(*)(t_object *, double);
  // The method is called through its true signature because a double passed through a generic
  // method pointer could arrive in the wrong register.
  if (method m = object_method_direct_getmethod(x->shadowcam, vs_calc_viewport))
    reinterpret_cast<CalcViewport>(m)(x->shadowcam, 1.0);
  forMapTextures(x, setShadowTexDefaults);
  return true;
}

// Each pointer is cleared after its object is freed, so a second call finds nothing left to free.
void freeShadowParts(t_rvx_gl_light_ob *x) {
  for (t_object **part : {&x->caster, &x->caster_directional, &x->shadowtex, &x->shadowcam, &x->blur[0], &x->blur[1]}) {
    if (*part) object_free(*part);
    *part = nullptr;
  }
}

void loadShadowShaders(t_rvx_gl_light_ob *x) {
  for (t_object *stage : x->blur) {
    auto *shader = stage ? static_cast<t_object *>(object_method(stage, vs_get_shader)) : nullptr;
    if (!shader) continue;
    // The source is read into the stage's own shader before the stage is pointed at that shader by
    // name.
    object_method(shader, vs_readbuffer, kGaussBlur);
    object_attr_setsym(stage, vs_shader, object_attr_getsym(shader, vs_name));
  }
  if (x->caster) object_method(x->caster, vs_readbuffer, kCaster);
  if (x->caster_directional) object_method(x->caster_directional, vs_readbuffer, kCasterDirectional);
}

void applyShadowQuality(t_rvx_gl_light_ob *x, t_symbol *quality) {
  // Symbols are unique per text, so comparing pointers is enough. Setting the current value again
  // changes nothing and does not lift an earlier failure.
  if (!quality || quality == x->shadowquality) return;
  const Quality q = qualityOf(quality);
  x->shadowquality = quality;
  // shadow_dim also gives shadowView its texel size, so it has to change together with the
  // textures: "med-hi" sets 2048 in both places.
  x->shadow_dim[0] = x->shadow_dim[1] = q.size;
  x->shadow_failed = 0;
  const t_atom_long dim[2] = {q.size, q.size};
  forMapTextures(x, [&](t_object *t) {
    object_attr_setlong_array(t, vs_dim, 2, const_cast<t_atom_long *>(dim));
    object_attr_setsym(t, vs_type, gensym(q.type));
  });
}

void setShadowDrawto(t_rvx_gl_light_ob *x, t_symbol *name) {
  for (t_object *part : {x->blur[0], x->blur[1], x->caster, x->caster_directional, x->shadowcam, x->shadowtex}) {
    if (!part) continue;
    object_attr_setsym(part, vs_drawto, name);
    // A new drawto can put the camera into that scene's camera list, so it is removed after the
    // attribute is set, not before.
    if (part == x->shadowcam) leaveCameraList(part, name);
  }
}

void sendOutput(t_rvx_gl_light_ob *x, long argc, t_atom *argv) {
  if (!x->shadowtex) return;
  // The blur stages get the whole message, selector included; only the map texture has it split
  // into a name and values.
  for (t_object *stage : x->blur)
    if (stage) object_method_typed(stage, vs_sendoutput, argc, argv, nullptr);
  if (argc < 1 || !argv) return;
  t_symbol *selector = atom_getsym(argv);
  t_atom *values = argc > 1 ? argv + 1 : nullptr;
  // A selector that names an attribute of the texture sets it; any other is sent to the texture as
  // a message.
  if (object_attr_get(x->shadowtex, selector)) object_attr_setvalueof(x->shadowtex, selector, argc - 1, values);
  else object_method_typed(x->shadowtex, selector, argc - 1, values, nullptr);
}

t_symbol *shadowTexOutName(t_rvx_gl_light_ob *x) {
  if (x->shadowblur > 0 && x->blur[1]) return object_attr_getsym(x->blur[1], vs_out_name);
  return x->shadowtex ? object_attr_getsym(x->shadowtex, vs_name) : vs_empty;
}

}  // namespace vek::light

extern "C" {

// Takes no lock, because capture calls it while already holding the light's capture lock.
void rvx_vek_light_setup_shadowcam(t_object *light, t_rvx_gl_state *state, t_object *viewer) {
  if (!light || rvx_object_classname(light) != vs_rvx_gl_light) return;
  t_rvx_gl_light_ob *x = lightOf(light);
  t_object *cam = x->shadowcam;
  if (!cam) return;
  // Without a viewer, the shadow box is placed for a camera at (0, 0, 2) looking down -z with clip
  // planes at 0.1 and 100. A viewer that has no node keeps this position and direction but brings
  // its own clip planes.
  lt::Viewer v{100, 0.1f, {0, 0, 2}, {0, 0, -1}};
  if (viewer) {
    v.far_clip = (float)object_attr_getfloat(viewer, vs_far_clip);
    v.near_clip = (float)object_attr_getfloat(viewer, vs_near_clip);
    float q[4] = {0, 0, 0, 1};
    if (t_object *node = vek::ob3d::nodeInUse(rvx_ob3d_get_ob3d(viewer))) {
      object_attr_getfloat_array(node, vs_worldpos, 3, v.position);
      object_attr_getfloat_array(node, vs_worldquat, 4, q);
    }
    lt::worldDirection(q, v.direction);
  }
  // A light without a node is taken to stand at the origin, facing down -z.
  float p[3] = {0, 0, 0}, d[3], q[4] = {0, 0, 0, 1};
  if (t_object *node = x->ob3d ? vek::ob3d::nodeInUse(x->ob3d) : nullptr) {
    object_attr_getfloat_array(node, vs_worldpos, 3, p);
    object_attr_getfloat_array(node, vs_worldquat, 4, q);
  }
  lt::worldDirection(q, d);
  const lt::ShadowView sv = lt::shadowView(x, v, p, d, (long)x->shadow_dim[0]);
  object_attr_setfloat(cam, vs_far_clip, sv.far_clip);
  object_attr_setfloat(cam, vs_near_clip, sv.near_clip);
  const float none[2] = {0, 0};
  // The zero window replaces one left from a time when the light was directional.
  object_attr_setfloat_array(cam, vs_ortho_win, 2, const_cast<float *>(sv.ortho ? sv.ortho_win : none));
  if (!sv.ortho) object_attr_setfloat(cam, vs_lens_angle, sv.lens_angle);
  // The projection is loaded only after the clip planes, window and lens angle are set.
  object_method(cam, vs_set_projection, state);
  object_attr_setfloat_array(cam, vs_position, 3, const_cast<float *>(sv.position));
  object_attr_setfloat_array(cam, vs_quat, 4, const_cast<float *>(sv.quat));
  // The node is updated between the new pose and the modelview, so that the view is not taken from
  // the previous frame's transform.
  if (t_object *node = vek::ob3d::nodeInUse(rvx_ob3d_get_ob3d(cam))) object_method(node, vs_update_node);
  object_method(cam, vs_set_modelview, state);
}

t_zel_err rvx_vek_light_capture_shadowmap(t_object *light, t_rvx_gl_scenegraph *sg) {
  if (!light || rvx_object_classname(light) != vs_rvx_gl_light) return kVekInvp;
  t_rvx_gl_light_ob *x = lightOf(light);
  // The guard covers every return of capture. The mutex is not recursive, so nothing that runs
  // during a capture may ask for a capture of the same light.
  std::lock_guard<std::mutex> hold(*x->capture_lock);
  return capture(x, sg);
}

}  // extern "C"
