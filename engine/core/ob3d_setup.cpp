// Making a class a 3D class: the class record, then the shared methods and
// attributes in their fixed order, each group left out by its flag.
#include <initializer_list>
#include <string>

#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

using vek::glMethod;

namespace vek::ob3d {
namespace {

using R = t_rvx_ob3d;
#define OFF(field) ((long)offsetof(R, field))

// The framework's 0x2 refuses a patcher's set; the kernel's bit is 0x200.
long kernelFlags(long flags) { return (flags & 0x2) ? ((flags & ~0x2L) | 0x200) : flags; }

constexpr long kVisible = RVX_ATTR_FLAGS;
constexpr long kHidden = RVX_ATTR_HIDDEN;
constexpr long kReadonly = RVX_ATTR_READONLY;

void *getOffset(t_object *x) { return (void *)(t_ptr_int)rvx_ob3d_get_offset(x); }
void *getRecord(t_object *x) { return rvx_ob3d_get(x); }
void *getState(t_object *x) { return rvx_ob3d_state_get(x); }
void *chunkNotify(t_object *x) { return rvx_ob3d_chunk_notify(x); }
void *calcBounds(t_object *x, t_rvx_glchunk *chunk, void *cache) {
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  return (void *)(t_ptr_int)(r ? rvx_ob3d_calcbounds(r, chunk, cache) : kVekInvp);
}
void *worldToScreen(t_object *x, const float *in, float *out) {
  return (void *)(t_ptr_int)rvx_ob3d_world_to_screen(x, in, out);
}
void *screenToWorld(t_object *x, const float *in, float *out) {
  return (void *)(t_ptr_int)rvx_ob3d_screen_to_world(x, in, out);
}
// The chunk put out last: the transformed copy under matrix output 2.
void *getChunk(t_object *x, void **out) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return (void *)(t_ptr_int)kVekEror;
  if (out) *out = r->matrixoutput == 2 && r->transformed_chunk ? r->transformed_chunk : r->chunk;
  return nullptr;
}

void *draw(t_object *x) { return (void *)(t_ptr_int)rvx_ob3d_draw(x); }
void *drawraw(t_object *x) { return (void *)(t_ptr_int)rvx_ob3d_drawraw(x); }
void *drawimmediate(t_object *x) { return (void *)(t_ptr_int)rvx_ob3d_drawimmediate(x); }

void *attach(t_object *x, t_object *box, void *outlet) {
  t_rvx_ob3d *r = rvx_ob3d_get(x);
  if (!r) return nullptr;
  r->name = object_attr_getsym(x, vs_name);
  if (r->name && r->name->s_name[0]) rvx_object_attach(r->name, box);
  r->outlet = outlet;
  r->box = box;
  return nullptr;
}

void *doUi(t_object *x, void *a, void *b) {
  t_rvx_ob3d *r = rvx_ob3d_get(x);
  if (!r) return nullptr;
  r->ui_values[0] = a;
  r->ui_values[1] = b;
  if (r->owner) object_method(r->owner, vs_ob3d_ui, a, b);
  return nullptr;
}

void *renderPtrSet(t_object *x, t_object *render) {
  if (t_rvx_ob3d *r = rvx_ob3d_get(x)) r->render_ptr = render;
  return nullptr;
}
void *renderPtrGet(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get(x);
  return r ? r->render_ptr : nullptr;
}
void *getPatcher(t_object *x) {
  t_rvx_ob3d *r = rvx_ob3d_get(x);
  return r ? r->patcher : nullptr;
}
void *releaseImplicit(t_object *x) {
  rvx_ob3d_release_implicit(x);
  return nullptr;
}

// Stored and view accessors that need more than a field.
t_zel_err scalefactorGet(t_object *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return kVekInvp;
  double v = 1;
  if (t_object *view = rvx_ob3d_get_contextview(x)) v = object_attr_getfloat(view, vs_scalefactor);
  if (!(*count > 0 && *atoms)) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*atoms) {
      *count = 0;
      return kVekOmem;
    }
  }
  atom_setfloat(*atoms, v);
  *count = 1;
  return kVekNone;
}

t_zel_err glColorGet(t_object *x, t_object *, long *count, t_atom **atoms) {
  return object_attr_getvalueof(x, vs_color, count, atoms);
}
t_zel_err shininessSet(t_object *x, t_object *attr, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return offsetSet(x, attr, count, atoms);
  double v = atom_getfloat(atoms);
  t_atom a;
  atom_setfloat(&a, v < 0 ? 0 : v > 255 ? 255 : v);
  return offsetSet(x, attr, 1, &a);
}

// One shared attribute being declared; its presentation is added as it goes.
class Decl {
 public:
  Decl(t_class *c, const char *name, t_object *attr) : c_(c), name_(name), ok_(attr != nullptr) {
    if (ok_) ok_ = class_addattr(c, attr) == KERR_NONE;
  }
  Decl &label(const char *text) {
    if (ok_) class_attr_addattr_parse(c_, name_, "label", vs_symbol, 0, quoted(text).c_str());
    return *this;
  }
  Decl &category() {
    if (ok_) class_attr_addattr_parse(c_, name_, "category", vs_symbol, 0, "OB3D");
    return *this;
  }
  Decl &style(const char *text) {
    if (ok_) class_attr_addattr_parse(c_, name_, "style", vs_symbol, 0, text);
    return *this;
  }
  Decl &enumvals(const char *text) {
    if (ok_) class_attr_addattr_parse(c_, name_, "enumvals", vs_atom, 0, text);
    return *this;
  }
  Decl &basic() { return mark("basic"); }
  Decl &invisible() { return mark("invisible"); }
  Decl &obsolete() { return mark("obsolete").mark("invisible"); }
  Decl &mark(const char *what) {
    if (ok_) class_attr_addattr_parse(c_, name_, what, vs_long, 0, "1");
    return *this;
  }
  t_object *attr() const { return ok_ ? class_attr_get(c_, gensym(name_)) : nullptr; }

 private:
  static std::string quoted(const char *text) { return std::string("\"") + text + "\""; }
  t_class *c_;
  const char *name_;
  bool ok_;
};

t_object *make(const char *name, const char *type, long flags, method get, method set) {
  return attribute_new(name, gensym(type), kernelFlags(flags), get, set);
}

// A field of the record read and written by the generic accessors.
Decl stored(t_class *c, const char *name, const char *type, long offset, long flags = kVisible,
            method set = nullptr) {
  t_object *a = make(name, type, flags, glMethod(offsetGet), set ? set : glMethod(offsetSet));
  describeField(a, gensym(type), offset, 1, 0);
  return Decl(c, name, a);
}
Decl storedArray(t_class *c, const char *name, const char *type, long size, long offset, long countoffset = 0,
                 long flags = kVisible, method set = nullptr) {
  t_object *a = make(name, type, flags, glMethod(arrayGet), set ? set : glMethod(arraySet));
  describeField(a, gensym(type), offset, size, countoffset);
  return Decl(c, name, a);
}
Decl custom(t_class *c, const char *name, const char *type, method get, method set, long flags = kVisible) {
  return Decl(c, name, make(name, type, flags, get, set));
}

// A fog part: a view of the fog parameters, described as a field so that
// a node can store into it.
Decl fogPart(t_class *c, const char *name, long from, long size, method get, method set) {
  t_object *a = make(name, "float32", kVisible, get, set);
  describeField(a, vs_float32, OFF(fog_params) + from * (long)sizeof(float), size, 0);
  return Decl(c, name, a);
}

// Marks an attribute obsolete and invisible, making a stand-in first when
// the class has none of that name.
void obsoleteAttr(t_class *c, const char *name) {
  if (!class_attr_get(c, gensym(name)))
    class_addattr(
        c, make(name, "atom", kVisible, glMethod(object_attr_obsolete_getter), glMethod(object_attr_obsolete_setter)));
  class_attr_addattr_parse(c, name, "obsolete", vs_long, 0, "1");
  class_attr_addattr_parse(c, name, "invisible", vs_long, 0, "1");
}

// Method attributes are given while the method is added (the class's
// method objects are made then), through the kernel's sticky attributes.
void addMethod(t_class *c, method fn, const char *name, long type, std::initializer_list<const char *> marks = {}) {
  for (const char *what : marks)
    class_sticky(c, vs_sticky_method, gensym(what), attribute_new_parse(what, vs_long, 0, "1"));
  rvx_class_addmethod(c, fn, name, type, 0L);
  if (marks.size()) class_sticky_clear(c, vs_sticky_method, nullptr);
}

void addMethods(t_class *c, t_rvx_ob3d_class *record, long flags) {
  const bool node = flags & OB3D_NODE;
  rvx_class_addmethod(c, glMethod(record), "this_is_the_rvx_class3d", (long)RVX_METHOD_CANT, 0L);
  addMethod(c, glMethod(getOffset), "ob3d_get_offset", RVX_METHOD_CANT);
  addMethod(c, glMethod(getRecord), "ob3d_get", RVX_METHOD_CANT);
  addMethod(c, glMethod(attach), "ob3d_attach", RVX_METHOD_CANT);
  addMethod(c, glMethod(chunkNotify), "ob3d_chunk_notify", RVX_METHOD_CANT);
  addMethod(c, glMethod(draw), "draw", RVX_METHOD_PUBLIC, {"groupreference"});
  addMethod(c, glMethod(drawraw), "drawraw", RVX_METHOD_PUBLIC, {"groupreference"});
  addMethod(c, glMethod(drawimmediate), "drawimmediate", RVX_METHOD_PUBLIC, {"groupreference"});
  if (!(flags & OB3D_SKIP_LIGHTING)) {
    addMethod(c, glMethod(rvx_ob3d_import_material), "import_material", RVX_METHOD_PUBLIC, {"groupreference"});
    addMethod(c, glMethod(rvx_ob3d_export_material), "export_material", RVX_METHOD_PUBLIC, {"groupreference"});
  }
  if (node || !(flags & (OB3D_SKIP_TEXTURE | OB3D_SKIP_TEXTURE_METHOD)))
    addMethod(c, glMethod(rvx_ob3d_rvx_gl_texture), "rvx_gl_texture", RVX_METHOD_PUBLIC, {"groupreference"});
  addMethod(c, glMethod(doUi), "do_ob3d_ui", RVX_METHOD_CANT);
  addMethod(c, glMethod(renderPtrSet), "render_ptr", RVX_METHOD_CANT);
  addMethod(c, glMethod(renderPtrGet), "get_render_ptr", RVX_METHOD_CANT);
  addMethod(c, glMethod(getState), "get_state", RVX_METHOD_CANT);
  if (!(flags & OB3D_SKIP_SHADER)) {
    addMethod(c, glMethod(rvx_ob3d_get_vek_shader), "get_vek_shader", RVX_METHOD_PUBLIC, {"undocumented"});
    addMethod(c, glMethod(rvx_ob3d_get_vek_shader), "get_shader", RVX_METHOD_PUBLIC, {"groupreference"});
    addMethod(c, glMethod(rvx_ob3d_edclose), "edclose", RVX_METHOD_CANT);
    addMethod(c, glMethod(rvx_ob3d_edsave), "edsave", RVX_METHOD_CANT);
  }
  addMethod(c, glMethod(getChunk), "get_chunk", RVX_METHOD_CANT);
  addMethod(c, glMethod(getPatcher), "getpatcher", RVX_METHOD_CANT);
  addMethod(c, glMethod(releaseImplicit), "release_implicit", RVX_METHOD_CANT);
  if (!(flags & OB3D_SKIP_BOUNDS)) addMethod(c, glMethod(calcBounds), "calcbounds", RVX_METHOD_CANT);
  if (!(flags & OB3D_RENDERER)) {
    static const char *const anims[] = {"anim_move", "anim_turn", "anim_grow", "anim_reset", "update_node"};
    for (const char *name : anims) {
      if (flags & OB3D_HIDE_TRANSFORM)
        addMethod(c, glMethod(animate), name, RVX_METHOD_PUBLIC, {"groupreference", "obsolete", "invisible"});
      else
        addMethod(c, glMethod(animate), name, RVX_METHOD_PUBLIC, {"groupreference"});
    }
    addMethod(c, glMethod(animResetToInternal), "anim_resettointernal", RVX_METHOD_CANT);
  }
  addMethod(c, glMethod(worldToScreen), "world_to_screen", RVX_METHOD_CANT);
  addMethod(c, glMethod(screenToWorld), "screen_to_world", RVX_METHOD_CANT);
}

void addAttributes(t_class *c, long flags) {
  const bool renderer = flags & OB3D_RENDERER;
  const bool hideTransform = flags & OB3D_HIDE_TRANSFORM;
  custom(c, "scalefactor", "float32", glMethod(scalefactorGet), nullptr, kHidden | 0x2);
  if (!renderer) {
    storedArray(c, "drawto", "symbol", kOb3dMaxNames, OFF(drawto), OFF(drawto_count), kVisible, glMethod(destNameSet))
        .label("Drawto")
        .category()
        .basic();
    stored(c, "layer", "long", OFF(layer), kVisible, glMethod(rvx_ob3d_layer_set)).label("Layer").category().basic();
    stored(c, "animmode", "symbol", OFF(animmode)).label("Anim Mode").category().style("enum").enumvals(
        "local parent world");
    custom(c, "anim", "symbol", glMethod(animGet), glMethod(animSet)).label("Anim").category();
    stored(c, "filterclass", "symbol", OFF(filterclass), kVisible, glMethod(rvx_ob3d_filterclass_set))
        .label("Filterclass")
        .category();
    if (hideTransform) {
      obsoleteAttr(c, "animmode");
      obsoleteAttr(c, "anim");
      obsoleteAttr(c, "filterclass");
    }
  } else {
    stored(c, "rotate_order", "symbol", OFF(rotate_order)).label("Rotate Order").style("enum").enumvals(
        "auto xyz xzy yxz yzx zxy zyx");
    custom(c, "anim", "symbol", glMethod(animGet), glMethod(animSet), kHidden);
  }
  if (flags & OB3D_ADD_CAMERA) {
    storedArray(c, "camera", "float32", 3, OFF(camera), 0, kVisible, glMethod(rvx_ob3d_camera_attr_set))
        .label("Camera")
        .basic();
    storedArray(c, "lookat", "float32", 3, OFF(lookat), 0, kVisible, glMethod(rvx_ob3d_camera_attr_set))
        .label("Lookat");
    storedArray(c, "up", "float32", 3, OFF(up), 0, kVisible, glMethod(rvx_ob3d_camera_attr_set)).label("Up");
    stored(c, "lens_angle", "float32", OFF(lens_angle), kVisible, glMethod(rvx_ob3d_camera_attr_set))
        .label("Lens Angle");
    stored(c, "near_clip", "float32", OFF(near_clip), kVisible, glMethod(rvx_ob3d_camera_attr_set)).label("Near Clip");
    stored(c, "far_clip", "float32", OFF(far_clip), kVisible, glMethod(rvx_ob3d_camera_attr_set)).label("Far Clip");
    stored(c, "ortho", "long", OFF(ortho), kVisible, glMethod(rvx_ob3d_camera_attr_set))
        .label("Ortho")
        .category()
        .style("enumindex")
        .enumvals("\"Off (Perspective)\" \"Orthographic (Lens Angle)\" \"Orthographic (No Lens Angle)\"");
  }
  stored(c, "apply_transform", "long", OFF(apply_transform), kHidden).label("Apply Transform");
  stored(c, "enable", "long", OFF(enable), kVisible, glMethod(enableSet))
      .label("Enable")
      .category()
      .style("onoff")
      .basic();
  storedArray(c, "dest_dim", "long", 2, OFF(dest_dim)).label("Dest Dim").category();
  obsoleteAttr(c, "dest_dim");
  custom(c, "position", "float32", glMethod(nodeAttrGet), glMethod(nodeAttrSet)).label("Position").category().basic();
  custom(c, "anchor", "float32", glMethod(nodeAttrGet), glMethod(nodeAttrSet)).label("Anchor").category();
  if (hideTransform) {
    obsoleteAttr(c, "position");
    obsoleteAttr(c, "anchor");
  }
  if (!(flags & OB3D_SKIP_ROTATE_SCALE)) {
    custom(c, "quat", "float32", glMethod(nodeAttrGet), glMethod(nodeAttrSet)).label("Quat").category();
    custom(c, "rotate", "float32", glMethod(nodeAttrGet), glMethod(nodeAttrSet)).label("Rotate").category().basic();
    custom(c, "rotatexyz", "float32", glMethod(nodeAttrGet), glMethod(rvx_ob3d_rotatexyz_set))
        .label("Rotate XYZ")
        .category();
    custom(c, "scale", "float32", glMethod(nodeAttrGet), glMethod(nodeAttrSet)).label("Scale").category().basic();
    stored(c, "viewalign", "long", OFF(viewalign)).label("View Align").category().style("onoff");
    stored(c, "transform_reset", "long", OFF(transform_reset))
        .label("Transform Reset")
        .category()
        .style("enumindex")
        .enumvals("Off \"Orthographic (Aspect Preserve)\" \"Orthographic (Normalize Both Axes)\" "
                  "\"Perspective (Aspect Preserve)\" \"Perspective (Normalize Both Axes)\"");
  }
  if (!(flags & OB3D_SKIP_COLOR)) {
    custom(c, "gl_color", "float32", glMethod(glColorGet), glMethod(rvx_ob3d_attr_gl_color_set))
        .label("Color")
        .category()
        .style("rgba")
        .basic();
    storedArray(c, "color", "float32", 4, OFF(color), 0, kVisible, glMethod(rvx_ob3d_attr_color_set)).invisible();
    storedArray(c, "aux_color", "float32", 4, OFF(aux_color)).label("Aux Color").category().style("rgba");
    stored(c, "smooth_shading", "long", OFF(smooth_shading)).label("Smooth Shading").category().style("onoff");
  }
  if (!(flags & OB3D_SKIP_POLY)) {
    storedArray(c, "poly_mode", "long", 2, OFF(poly_mode)).label("Poly Mode").category();
    stored(c, "cull_face", "long", OFF(cull_face)).label("Cull Face").category().style("enumindex").enumvals(
        "Off Back Front 2Pass");
    stored(c, "point_size", "float32", OFF(point_size)).label("Point Size").category();
    stored(c, "point_mode", "symbol", OFF(point_mode)).label("Point Drawing Mode").category().style("enum").enumvals(
        "square circle square_depth circle_depth user_shader");
    stored(c, "line_width", "float32", OFF(line_width)).label("Line Width").category();
  }
  if (!(flags & OB3D_SKIP_DEPTH)) {
    stored(c, "depth_enable", "long", OFF(depth_enable)).label("Depth Enable").category().style("onoff").basic();
    stored(c, "depth_write", "long", OFF(depth_write)).label("Depth Write").category().style("onoff");
    if (class_nameget(c) != vs_rvx_gl_render)
      stored(c, "depth_clear", "long", OFF(depth_clear)).label("Depth Clear").category().style("onoff");
  }
  if (!(flags & OB3D_SKIP_BLEND)) {
    storedArray(c, "blend_mode", "long", 2, OFF(blend_mode), 0, kVisible, glMethod(rvx_ob3d_blend_mode_set))
        .label("Blend Mode")
        .category();
    stored(c, "blend_enable", "long", OFF(blend_enable)).label("Blend Enable").category().style("onoff").basic();
    stored(c, "blend", "symbol", OFF(blend), kVisible, glMethod(rvx_ob3d_blend_set))
        .label("Blend")
        .category()
        .style("enum")
        .enumvals("add multiply screen exclusion colorblend alphablend coloradd alphaadd")
        .basic();
  }
  if (!(flags & OB3D_SKIP_ANTIALIAS))
    stored(c, "antialias", "long", OFF(antialias)).label("Antialias").category().style("onoff");
  if (!(flags & OB3D_SKIP_FOG)) {
    stored(c, "fog", "long", OFF(fog)).label("Fog").category().style("onoff");
    storedArray(c, "fog_params", "float32", 7, OFF(fog_params)).label("Fog Params").category();
    fogPart(c, "fog_color", 0, 4, glMethod(rvx_ob3d_attr_fog_color_get), glMethod(rvx_ob3d_attr_fog_color_set))
        .label("Fog Color")
        .category()
        .style("rgba");
    fogPart(c, "fog_range", 5, 2, glMethod(rvx_ob3d_attr_fog_range_get), glMethod(rvx_ob3d_attr_fog_range_set))
        .label("Fog Range")
        .category();
    fogPart(c, "fog_density", 4, 1, glMethod(rvx_ob3d_attr_fog_density_get), glMethod(rvx_ob3d_attr_fog_density_set))
        .label("Fog Density")
        .category();
  }
  if (flags & OB3D_ADD_LIGHTS) {
    storedArray(c, "light_global_ambient", "float32", 4, OFF(light_global_ambient))
        .label("Light Global Ambient")
        .style("rgba");
    storedArray(c, "light_ambient", "float32", 4, OFF(light_ambient), 0, kVisible, glMethod(rvx_ob3d_light_attr_set))
        .label("Light Ambient")
        .style("rgba");
    storedArray(c, "light_diffuse", "float32", 4, OFF(light_diffuse), 0, kVisible, glMethod(rvx_ob3d_light_attr_set))
        .label("Light Diffuse")
        .style("rgba")
        .basic();
    storedArray(c, "light_specular", "float32", 4, OFF(light_specular), 0, kVisible, glMethod(rvx_ob3d_light_attr_set))
        .label("Light Specular")
        .style("rgba")
        .basic();
    storedArray(c, "light_position", "float32", 4, OFF(light_position), 0, kVisible, glMethod(rvx_ob3d_light_attr_set))
        .label("Light Position")
        .basic();
  }
  if (!(flags & OB3D_SKIP_LIGHTING)) {
    stored(c, "two_sided", "long", OFF(two_sided)).label("Two Sided Lighting").category().style("onoff");
    stored(c, "lighting_enable", "long", OFF(lighting_enable)).label("Lighting Enable").category().style("onoff");
    stored(c, "shadow_caster", "long", OFF(shadow_caster)).label("Shadow Caster").category().style("onoff");
    stored(c, "auto_material", "long", OFF(auto_material)).label("Auto Material").category().style("onoff");
    stored(c, "shininess", "float32", OFF(shininess), kVisible, glMethod(shininessSet)).label("Shininess").category();
    storedArray(c, "mat_ambient", "float32", 4, OFF(mat_ambient)).label("Mat Ambient").category().style("rgba");
    storedArray(c, "mat_diffuse", "float32", 4, OFF(mat_diffuse)).label("Mat Diffuse").category().style("rgba");
    storedArray(c, "mat_specular", "float32", 4, OFF(mat_specular)).label("Mat Specular").category().style("rgba");
    storedArray(c, "mat_emission", "float32", 4, OFF(mat_emission)).label("Mat Emission").category().style("rgba");
    stored(c, "matfile", "symbol", OFF(matfile), kVisible, glMethod(rvx_ob3d_setattr_matfile))
        .label("Mat File")
        .category();
  }
  const bool skipTexture = flags & OB3D_SKIP_TEXTURE;
  if (!skipTexture || (flags & OB3D_NODE))
    storedArray(c, "texture", "symbol", kOb3dMaxNames, OFF(texture), OFF(texture_count), kVisible,
                glMethod(rvx_ob3d_texture_set))
        .label("Texture")
        .category();
  if (!skipTexture) {
    storedArray(c, "capture", "symbol", kOb3dMaxNames, OFF(capture), OFF(capture_count), kVisible,
                glMethod(rvx_ob3d_capture_set))
        .label("Capture")
        .category();
    stored(c, "tex_map", "long", OFF(tex_map)).label("Tex Map").category().style("enumindex").enumvals(
        "Off \"Object Plane\" \"Sphere Map\" \"Eye Plane\"");
    storedArray(c, "tex_plane_s", "float32", 4, OFF(tex_plane_s)).label("Tex Plane S").category();
    storedArray(c, "tex_plane_t", "float32", 4, OFF(tex_plane_t)).label("Tex Plane T").category();
    stored(c, "texrotate", "float32", OFF(texrotate), kVisible, glMethod(rvx_ob3d_texgenparam_set))
        .label("Tex Rotate")
        .category();
    storedArray(c, "texzoom", "float32", 2, OFF(texzoom), 0, kVisible, glMethod(rvx_ob3d_texgenparam_set))
        .label("Tex Zoom")
        .category();
    storedArray(c, "texanchor", "float32", 2, OFF(texanchor), 0, kVisible, glMethod(rvx_ob3d_texgenparam_set))
        .label("Tex Anchor")
        .category();
  }
  stored(c, "axes", "long", OFF(axes)).label("Axes").category().style("onoff");
  if (hideTransform) obsoleteAttr(c, "axes");
  if (!(flags & OB3D_SKIP_SHADER)) {
    stored(c, "shader", "symbol", OFF(shader), kVisible, glMethod(rvx_ob3d_shader_set)).label("Shader").category();
    stored(c, "material", "symbol", OFF(material), kVisible, glMethod(rvx_ob3d_material_set))
        .label("Material")
        .category();
  }
  static const char *const inherits[8][2] = {
      {"inherit_poly", "Inherit Poly"},         {"inherit_depth", "Inherit Depth"},
      {"inherit_fog", "Inherit Fog"},           {"inherit_color", "Inherit Color"},
      {"inherit_texture", "Inherit Texture"},   {"inherit_material", "Inherit Material"},
      {"inherit_transform", "Inherit Transform"}, {"inherit_all", "Inherit All"}};
  for (int i = 0; i < 8; ++i) {
    stored(c, inherits[i][0], "long", OFF(inherit) + i * (long)sizeof(t_atom_long))
        .label(inherits[i][1])
        .category()
        .style("onoff");
    obsoleteAttr(c, inherits[i][0]);
  }
  if (!(flags & OB3D_SKIP_MATRIXOUTPUT))
    stored(c, "matrixoutput", "long", OFF(matrixoutput)).label("Matrix Output").category().style("enumindex").enumvals(
        "Off On \"On With Transform\"");
  if (flags & OB3D_SKIP_BOUNDS) obsoleteAttr(c, "matrixoutput");
  if (!(flags & OB3D_SKIP_AUTOMATIC))
    stored(c, "automatic", "long", OFF(automatic)).label("Automatic").category().style("onoff");
  stored(c, "name", "symbol", OFF(name), kVisible, glMethod(rvx_ob3d_name_set)).label("Name").category();
  if (!(flags & OB3D_SKIP_BOUNDS)) {
    stored(c, "boundcalc", "long", OFF(boundcalc), kVisible, glMethod(rvx_ob3d_boundcalc_set))
        .label("Bound Calc")
        .category()
        .style("onoff");
    storedArray(c, "bounds", "float32", 6, OFF(bounds), 0, kVisible, glMethod(rvx_ob3d_bounds_set))
        .label("Bounds")
        .category();
    storedArray(c, "aabb", "float32", 6, OFF(aabb), 0, kHidden).label("AABB").category();
    stored(c, "drawbounds", "long", OFF(drawbounds)).label("Draw Bounds").category().style("onoff");
  }
  stored(c, "override", "long", OFF(override_mask), kHidden);
  stored(c, "implicit_context", "long", OFF(implicit_context), kHidden);
}

}  // namespace
}  // namespace vek::ob3d

extern "C" t_rvx_ob3d_class *rvx_ob3d_setup(void *c, long slot, long flags) {
  using namespace vek::ob3d;
  auto *cls = static_cast<t_class *>(c);
  if (!cls) return nullptr;
  auto *record = static_cast<t_rvx_ob3d_class *>(sysmem_newptrclear(sizeof(t_rvx_ob3d_class)));
  if (!record) {
    stored(cls, "override", "long", OFF(override_mask), 0x300);
    stored(cls, "implicit_context", "long", OFF(implicit_context), 0x300);
    return nullptr;
  }
  record->slot = slot;
  record->flags = flags;
  addMethods(cls, record, flags);
  addAttributes(cls, flags);
  return record;
}
