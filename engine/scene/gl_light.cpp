// The light object "rvx_gl_light": one light source of the scene graph of
// its drawing context. It draws nothing; while enabled it is in that scene
// graph's light list, which numbers the lights into the GL state's eight
// light slots each frame, and with "shadows" on it renders a shadow map
// before any client draws (gl_light_shadow.cpp).
//
// Its "direction" and "lookat" are kept in step with its animation node:
// whatever turns the node reads both back.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/gl_light_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/external.h"

namespace {

using vek::glMethod;
namespace lt = vek::light;

// Defines the light class: creation, attributes, messages and registration, with the shadow work
// and the loading of GL slots left to vek::light. rvx_gl_light_init has to run first, since it
// stores the class that lightNew allocates from. Setters and filters change the record and keep
// the scene graph's light list in step, while orientation goes to the animation node and is read
// back from it. The slot messages take a slot number and the scene graph being lit, and act on
// that graph's GL state. The pose they load comes from the node in world space.
void *g_class = nullptr;
// The cast back from t_object holds only while that header sits at the very start of the record.
t_rvx_gl_light_ob *lightOf(t_object *x) { return reinterpret_cast<t_rvx_gl_light_ob *>(x); }
t_symbol *attrName(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : vs_empty; }
bool hasValues(long count, const t_atom *atoms) { return count > 0 && atoms; }

// Null while the light has no ob3d, so callers test the result before they use it.
t_object *animNode(t_rvx_gl_light_ob *x) { return x->ob3d ? vek::ob3d::nodeInUse(x->ob3d) : nullptr; }
t_rvx_gl_scenegraph *sceneOf(t_rvx_gl_light_ob *x) { return rvx_gl_scenegraph_getscenegraph_fromptr(&x->ob); }

// ---- creation and destruction

void setDefaults(t_rvx_gl_light_ob *x) {
  // Writes the fields directly, not through the attributes, so it can run before the ob3d exists
  // and tells no scene graph. The shadow quality is not among them: lightNew applies it once the
  // shadow parts are made.
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  std::memcpy(x->ambient, black, sizeof black);
  std::memcpy(x->diffuse, white, sizeof white);
  std::memcpy(x->specular, white, sizeof white);
  x->spot_angle = 90;
  x->spot_falloff = 0;
  x->atten_const = 1;
  x->atten_linear = x->atten_quad = 0;
  x->shadowrange = 50;
  x->shadows = 0;
  x->shadowblur = 0.2f;
  x->shadow_dim[0] = x->shadow_dim[1] = 512;
  x->type = vs_directional;
}

void *lightNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_light_ob *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  t_symbol *name = context ? context : vs_empty;
  // lightFree tests these pointers, so they are nulled before the first failure that can lead to
  // object_free.
  x->ob3d = nullptr;
  x->params = x->shadowtex = x->shadowcam = x->caster = x->caster_directional = nullptr;
  x->blur[0] = x->blur[1] = nullptr;
  x->shadowquality = nullptr;
  x->shadow_failed = 0;
  // The lock must exist before any failure path, because lightFree takes it without a null test.
  x->capture_lock = new std::mutex();
  setDefaults(x);
  if (!rvx_ob3d_new(&x->ob, name) || !x->ob3d) {
    object_free(x);
    return nullptr;
  }
  const float position[3] = {1, 1, 1}, direction[3] = {-1, -1, -1};
  // Position and direction go through the attributes, not into the fields, so that the setters
  // carry them to the node.
  object_attr_setfloat_array(x, vs_position, 3, const_cast<float *>(position));
  object_attr_setfloat_array(x, vs_direction, 3, const_cast<float *>(direction));
  // The origin lies on the light's line of sight: from (1,1,1), one step of (-1,-1,-1) ends at
  // (0,0,0).
  x->lookat[0] = x->lookat[1] = x->lookat[2] = 0;
  if (t_object *node = animNode(x)) object_method(node, vs_update);
  x->params = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_material_shader));
  if (!x->params || !lt::makeShadowParts(x, name)) {
    object_free(x);
    return nullptr;
  }
  // Comes last because it needs the parts that makeShadowParts has just built.
  lt::applyShadowQuality(x, vs_med);
  return x;
}

void lightFree(t_rvx_gl_light_ob *x) {
  // The light leaves the list first, so the scene graph can no longer reach it there while its
  // parts are being freed.
  if (x->ob3d)
    if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_remove_light(sg, &x->ob);
  {
    // A capture in progress on the draw thread ends before its parts go.
    std::lock_guard<std::mutex> hold(*x->capture_lock);
    if (x->params) object_free(x->params);
    x->params = nullptr;
    lt::freeShadowParts(x);
  }
  // The inner block has released the lock by now; a mutex must not be destroyed while it is held.
  // The ob3d goes last, since finding the scene graph above depends on it.
  delete x->capture_lock;
  x->capture_lock = nullptr;
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

// ---- attributes

using vek::scene::answer;

// A null symbol is answered as the empty one, so the atom always holds a usable symbol.
t_zel_err answerSym(long *count, t_atom **atoms, t_symbol *s) {
  t_atom *a = answer(count, atoms, 1);
  if (!a) return kVekOmem;
  atom_setsym(a, s ? s : vs_empty);
  return kVekNone;
}

t_zel_err shadowTexOutNameGet(t_rvx_gl_light_ob *x, t_object *, long *count, t_atom **atoms) {
  return answerSym(count, atoms, lt::shadowTexOutName(x));
}

t_zel_err shadowCamOutNameGet(t_rvx_gl_light_ob *x, t_object *, long *count, t_atom **atoms) {
  return answerSym(count, atoms, x->shadowcam ? object_attr_getsym(x->shadowcam, vs_name) : vs_empty);
}

t_zel_err viewprojGet(t_rvx_gl_light_ob *x, t_object *, long *count, t_atom **atoms) {
  t_atom *a = answer(count, atoms, 16);
  if (!a) return kVekOmem;
  // The identity matrix is the answer when there is no shadow camera.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (x->shadowcam) object_attr_getfloat_array(x->shadowcam, vs_viewproj_matrix, 16, m);
  for (int i = 0; i < 16; ++i) atom_setfloat(a + i, m[i]);
  return kVekNone;
}

// "type" and "shadows": only a new value is stored, and it makes the scene
// graph's materials regenerate.
t_zel_err typeSet(t_rvx_gl_light_ob *x, t_object *, long count, t_atom *atoms) {
  // A value that is not a symbol is ignored without an error.
  if (!hasValues(count, atoms) || atom_gettype(atoms) != atomtype_sym) return kVekNone;
  t_symbol *type = atom_getsym(atoms);
  // Symbols are interned, so equal names have equal pointers and no string comparison is needed.
  if (type == x->type) return kVekNone;
  // Stored before the scene graph is told, so that whatever regenerates in response reads the new
  // type.
  x->type = type;
  if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_light_changed(sg, &x->ob);
  return kVekNone;
}

t_zel_err shadowsSet(t_rvx_gl_light_ob *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  // Any nonzero value becomes 1, so setting 5 while shadows are already on counts as no change and
  // regenerates nothing.
  const t_atom_long on = atom_getlong(atoms) ? 1 : 0;
  if (on == x->shadows) return kVekNone;
  x->shadows = on;
  // A new try for a map that could not be made.
  if (on) x->shadow_failed = 0;
  if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_light_changed(sg, &x->ob);
  return kVekNone;
}

t_zel_err shadowQualitySet(t_rvx_gl_light_ob *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms) || atom_gettype(atoms) != atomtype_sym) return kVekNone;
  lt::applyShadowQuality(x, atom_getsym(atoms));
  return kVekNone;
}

// The orientation: "direction" and "lookat" turn the node; whatever turned
// it, the two not being set are read back from it and their observers told.
// It runs after the value reached the node (a set filter would run before).
void readBack(t_rvx_gl_light_ob *x, t_symbol *set) {
  // Without a node there is nothing to read, and both fields keep their values. Setting
  // "direction" refreshes only "lookat" and the other way round, whereas a change through
  // "rotate", "rotatexyz" or "quat" refreshes both.
  t_object *node = animNode(x);
  if (!node) return;
  if (set != vs_direction) {
    object_attr_getfloat_array(node, vs_direction, 3, x->direction);
    rvx_attr_user_touch(x, vs_direction);
  }
  if (set != vs_lookat) {
    object_attr_getfloat_array(node, vs_lookat, 3, x->lookat);
    rvx_attr_user_touch(x, vs_lookat);
  }
}

// One setter serves all five orientation attributes and tells them apart by the attribute's name.
t_zel_err rvx_gl_light_node_attr_filter(t_rvx_gl_light_ob *x, t_object *attr, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  t_symbol *name = attrName(attr);
  t_zel_err err = kVekNone;
  if (name == vs_direction || name == vs_lookat) {
    float *field = name == vs_direction ? x->direction : x->lookat;
    // At most three values are copied, the size of the field. With fewer, the remaining components
    // keep their old values: two atoms leave field[2] alone.
    for (long i = 0; i < count && i < 3; ++i) field[i] = (float)atom_getfloat(atoms + i);
    if (t_object *node = animNode(x)) object_method_typed(node, name, count, atoms, nullptr);
  } else if (name == vs_rotatexyz) {
    err = rvx_ob3d_rotatexyz_set(&x->ob, attr, count, atoms);
  } else {
    // Reached by "rotate" and "quat", which only the node stores; the light has no field for them
    // here.
    err = vek::ob3d::nodeAttrSet(&x->ob, attr, count, atoms);
  }
  // Has to follow all three branches, because it reads what the node made of the new value.
  readBack(x, name);
  return err;
}

t_zel_err layerFilter(t_rvx_gl_light_ob *x, t_object *, long, t_atom *) {
  if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_resort_lights(sg);
  return kVekNone;
}

t_zel_err enableFilter(t_rvx_gl_light_ob *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  t_rvx_gl_scenegraph *sg = sceneOf(x);
  if (!sg) return kVekNone;
  // Decides by the incoming atom and not by x->ob3d->enable, since a filter runs before the new
  // value is stored.
  if (atom_getlong(atoms)) rvx_gl_scenegraph_add_light(sg, &x->ob);
  else rvx_gl_scenegraph_remove_light(sg, &x->ob);
  return kVekNone;
}

// The parts follow the new context. The light leaves the list of the scene
// graph it is leaving: that list would otherwise keep it past its free.
t_zel_err drawtoFilter(t_rvx_gl_light_ob *x, t_object *, long count, t_atom *atoms) {
  // A missing value or one that is not a symbol counts as the empty name.
  t_symbol *name = hasValues(count, atoms) && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : vs_empty;
  // drawto[0] still holds the old name at this point, so sceneOf finds the graph being left.
  // Setting the same name again keeps the light in its list; after a real change, mDestChanged
  // adds it to the new one.
  if (x->ob3d && name != x->ob3d->drawto[0])
    if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_remove_light(sg, &x->ob);
  lt::setShadowDrawto(x, name);
  return kVekNone;
}

// ---- messages

void *mNothing(t_rvx_gl_light_ob *) { return nullptr; }

void *mDestChanged(t_rvx_gl_light_ob *x) {
  // Only an enabled light joins the list, but the shadow shaders are loaded for the new context
  // either way, so that enabling it later needs no reload here.
  if (x->ob3d && x->ob3d->enable)
    if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_add_light(sg, &x->ob);
  lt::loadShadowShaders(x);
  return nullptr;
}

void *mDestClosing(t_rvx_gl_light_ob *x) {
  // Only the list entry goes. The shadow parts stay with the light, and mDestChanged puts an
  // enabled light back when a destination returns.
  if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_remove_light(sg, &x->ob);
  return nullptr;
}

// The state to load: the one of the scene graph being lit (the lights of a
// parent light a node's scene too), else the light's own.
t_rvx_gl_state *stateFor(t_rvx_gl_light_ob *x, t_rvx_gl_scenegraph *lit) {
  t_rvx_gl_scenegraph *sg = lit ? lit : sceneOf(x);
  // Null when there is neither a graph being lit nor one of the light's own.
  return sg ? rvx_gl_scenegraph_get_state(sg) : nullptr;
}

void worldPose(t_rvx_gl_light_ob *x, float position[3], float direction[3]) {
  // Without a node the light sits at the origin with the identity rotation. With one, the world
  // values are read, not the local ones, so the transforms of parent nodes count.
  float q[4] = {0, 0, 0, 1};
  position[0] = position[1] = position[2] = 0;
  if (t_object *node = animNode(x)) {
    object_attr_getfloat_array(node, vs_worldpos, 3, position);
    object_attr_getfloat_array(node, vs_worldquat, 4, q);
  }
  lt::worldDirection(q, direction);
}

void *mSetupLight(t_rvx_gl_light_ob *x, void *slot, t_rvx_gl_scenegraph *lit) {
  float p[3], d[3];
  worldPose(x, p, d);
  // The slot number travels as a pointer-sized message argument and is turned back into an integer
  // here.
  lt::loadSlot(x, stateFor(x, lit), (long)(t_ptr_int)slot, p, d);
  return nullptr;
}

void *switchSlot(t_rvx_gl_light_ob *x, void *slot, t_rvx_gl_scenegraph *lit, bool on) {
  const long s = (long)(t_ptr_int)slot;
  t_rvx_gl_state *state = stateFor(x, lit);
  // The slot is added to RVX_GL_LIGHT0, so it must stay within 0 to 7: slot 3 gives RVX_GL_LIGHT0
  // + 3, while 8 would run past the eight lights into some other constant.
  if (!state || s < 0 || s > 7) return nullptr;
  if (on) rvx_gl_state_enable(state, RVX_GL_LIGHT0 + s);
  else rvx_gl_state_disable(state, RVX_GL_LIGHT0 + s);
  return nullptr;
}
void *mEnableLight(t_rvx_gl_light_ob *x, void *slot, t_rvx_gl_scenegraph *lit) {
  return switchSlot(x, slot, lit, true);
}
void *mDisableLight(t_rvx_gl_light_ob *x, void *slot, t_rvx_gl_scenegraph *lit) {
  return switchSlot(x, slot, lit, false);
}

void *mCapture(t_rvx_gl_light_ob *x, t_rvx_gl_scenegraph *sg) {
  // The integer result is packed into the pointer that a message returns; the caller has to
  // convert it back.
  return (void *)(t_ptr_int)rvx_vek_light_capture_shadowmap(&x->ob, sg);
}

t_zel_err mParam(t_rvx_gl_light_ob *x, t_symbol *, long argc, t_atom *argv) {
  // The light keeps no parameters itself. This message and the two below pass through to the
  // material shader object in params.
  if (!x->params) return kVekEror;
  return (t_zel_err)object_method_typed(x->params, vs_set_param, argc, argv, nullptr);
}
void *mGetParams(t_rvx_gl_light_ob *x) { return x->params ? object_method(x->params, vs_get_params) : nullptr; }
void *mSetParams(t_rvx_gl_light_ob *x, void *table) {
  // Here the pointer carries an error code, whereas mGetParams answers null when there is no
  // shader object.
  return x->params ? object_method(x->params, vs_set_params, table) : (void *)(t_ptr_int)kVekEror;
}
t_zel_err mSendOutput(t_rvx_gl_light_ob *x, t_symbol *, long argc, t_atom *argv) {
  lt::sendOutput(x, argc, argv);
  return kVekNone;
}
void *mRegister(t_rvx_gl_light_ob *x, t_symbol *name) { return rvx_object_register(x, name); }

// ---- class set-up

void describe(t_class *c, const char *name, const char *label) {
  // The added quotes keep a label of several words together: Spot Angle would otherwise be parsed
  // as two values.
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + label + "\"").c_str());
}
void mark(t_class *c, const char *name, const char *what, const char *value = "1") {
  // The type follows the kind of mark: a list of atoms for "enumvals", a symbol for "style", and a
  // long for the rest, such as "basic", for which the default value "1" is meant.
  const char *type = !std::strcmp(what, "enumvals") ? "atom" : !std::strcmp(what, "style") ? "symbol" : "long";
  class_attr_addattr_parse(c, name, what, gensym(type), 0, value);
}
void addAttr(t_class *c, t_object *a) {
  // An attribute that could not be created is left out, and the class set-up carries on.
  if (a) class_addattr(c, a);
}
t_object *offsetAttr(const char *name, const char *type, long flags, method set, long offset) {
  // Numbers are cast to pointer width because they go through an untyped argument list, which
  // converts nothing by itself.
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)flags, nullptr,
                                                (void *)set, (void *)offset));
}
t_object *arrayAttr(const char *name, const char *type, long size, method set, long offset) {
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset_array, gensym(name), gensym(type), (void *)size,
                                                (void *)(long)RVX_ATTR_FLAGS, nullptr, (void *)set, (void *)0L,
                                                (void *)offset));
}

// Byte offsets into the record let the generic attribute objects read and write the fields
// directly. A field renamed in the record must be renamed here too.
#define OFF(f) ((long)offsetof(t_rvx_gl_light_ob, f))
constexpr long kVisible = RVX_ATTR_FLAGS;
constexpr long kReadonly = 0x8040200;
constexpr long kHidden = 0x300;

void addAttributes(t_class *c) {
  // The same function goes to "direction" and "lookat" below and to the three inherited attributes
  // near the end.
  const method orient = glMethod(rvx_gl_light_node_attr_filter);
  addAttr(c, offsetAttr("type", "symbol", kVisible, glMethod(typeSet), OFF(type)));
  describe(c, "type", "Type");
  mark(c, "type", "style", "enum");
  mark(c, "type", "enumvals", "point directional spot hemisphere");
  mark(c, "type", "basic");
  addAttr(c, arrayAttr("direction", "float32", 3, orient, OFF(direction)));
  describe(c, "direction", "Direction");
  addAttr(c, arrayAttr("lookat", "float32", 3, orient, OFF(lookat)));
  describe(c, "lookat", "Lookat");
  const struct {
    const char *name, *label;
    long offset;
  } colours[] = {{"ambient", "Ambient", OFF(ambient)}, {"diffuse", "Diffuse", OFF(diffuse)},
                 {"specular", "Specular", OFF(specular)}};
  for (const auto &k : colours) {
    // No setter is given, so a new colour goes straight into the record and the scene graph is not
    // notified, unlike with "type" and "shadows".
    addAttr(c, arrayAttr(k.name, "float32", 4, nullptr, k.offset));
    describe(c, k.name, k.label);
    mark(c, k.name, "style", "rgba");
    mark(c, k.name, "basic");
  }
  const struct {
    const char *name, *label;
    long offset;
  } values[] = {{"spot_angle", "Spot Angle", OFF(spot_angle)},        {"spot_falloff", "Spot Faloff", OFF(spot_falloff)},
                {"atten_const", "Atten Constant", OFF(atten_const)},  {"atten_linear", "Atten Linear", OFF(atten_linear)},
                {"atten_quad", "Atten Quadratic", OFF(atten_quad)},   {"shadowrange", "Shadow Range", OFF(shadowrange)},
                {"shadowblur", "Shadow Blur", OFF(shadowblur)}};
  for (const auto &k : values) {
    // These are also stored without a setter, so this class does no range check on them.
    addAttr(c, offsetAttr(k.name, "float32", kVisible, nullptr, k.offset));
    describe(c, k.name, k.label);
  }
  addAttr(c, offsetAttr("shadows", "long", kVisible, glMethod(shadowsSet), OFF(shadows)));
  describe(c, "shadows", "Shadows");
  mark(c, "shadows", "style", "onoff");
  addAttr(c, offsetAttr("shadowquality", "symbol", kVisible, glMethod(shadowQualitySet), OFF(shadowquality)));
  describe(c, "shadowquality", "Shadow Quality");
  mark(c, "shadowquality", "style", "enum");
  mark(c, "shadowquality", "enumvals", "lo med-lo med med-hi hi");
  // This attribute, "viewproj_matrix" and "shadowcamoutname" have a getter and no setter or field
  // offset: their value is worked out each time it is asked for.
  addAttr(c, attribute_new("shadowtexoutname", vs_symbol, kReadonly, glMethod(shadowTexOutNameGet), nullptr));
  describe(c, "shadowtexoutname", "Shadow Tex Out Name");
  addAttr(c, attribute_new("viewproj_matrix", vs_float32, kReadonly, glMethod(viewprojGet), nullptr));
  describe(c, "viewproj_matrix", "View Proj Matrix");
  addAttr(c, attribute_new("shadowcamoutname", vs_symbol, kHidden, glMethod(shadowCamOutNameGet), nullptr));
  for (const char *name : {"shadows", "shadowrange", "shadowblur", "shadowquality", "shadowtexoutname", "viewproj_matrix"})
    class_attr_addattr_parse(c, name, "introduced", vs_symbol, 0, "7.0.0");
  class_attr_addattr_parse(c, "layer", "category", vs_symbol, 0, "rvx.gl.light");
  // These attributes are not added here but looked up on the class, so rvx_ob3d_setup has to run
  // before this function. One that is not found is skipped.
  for (const char *name : {"rotate", "rotatexyz", "quat"})
    if (t_object *a = class_attr_get(c, gensym(name))) object_method(a, vs_setmethod, vs_set, orient);
  // These three keep their own storage and setter. The filter only adds the light's reaction,
  // which for "enable" and "drawto" depends on running before the store.
  if (t_object *a = class_attr_get(c, vs_layer)) attr_addfilterset_proc(a, glMethod(layerFilter));
  if (t_object *a = class_attr_get(c, vs_enable)) attr_addfilterset_proc(a, glMethod(enableFilter));
  if (t_object *a = class_attr_get(c, vs_drawto)) attr_addfilterset_proc(a, glMethod(drawtoFilter));
}

void addMethods(void *c) {
  auto *cls = static_cast<t_class *>(c);
  // The sticky attribute applies to every method added until it is cleared, so only "param" is
  // marked undocumented. A method added between the two calls would be marked as well.
  class_sticky(cls, vs_sticky_method, vs_undocumented, attribute_new_parse("undocumented", vs_long, 0, "1"));
  rvx_class_addmethod(c, glMethod(mParam), "param", RVX_METHOD_GIMME, 0L);
  class_sticky_clear(cls, vs_sticky_method, nullptr);
  rvx_class_addmethod(c, glMethod(mSendOutput), "sendoutput", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mGetParams), "get_params", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetParams), "set_params", RVX_METHOD_CANT, 0L);
  // The light answers the draw message with a method that does nothing, as it has no geometry of
  // its own.
  rvx_class_addmethod(c, glMethod(mNothing), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mSetupLight), "setup_light", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mEnableLight), "enable_light", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDisableLight), "disable_light", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mCapture), "capture_shadowmap", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_light_init(void) {
  // Comes before everything else because the class set-up below uses the vs_ symbols.
  vek::symbolsInit();
  // Repeated calls are harmless: the class is built once.
  if (g_class) return kVekNone;
  void *c = rvx_class_new(vs_rvx_gl_light, glMethod(lightNew), glMethod(lightFree), sizeof(t_rvx_gl_light_ob),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  // A failure up to here leaves g_class null, so a later call tries again from the start.
  if (!rvx_ob3d_setup(c, OFF(ob3d), 0x147BE)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  addMethods(c);
  rvx_ob3d_attr_propagate_init(c, glMethod(rvx_gl_propagate_restore_setattr_ob3d),
                               glMethod(rvx_gl_propagate_restore_setattr_array_ob3d));
  rvx_class_register(c);
  // Set only after registration, so a non-null g_class means that the class is complete.
  g_class = c;
  return kVekNone;
}

void *rvx_vek_light_setup_light(t_object *light, long slot) {
  // The class name is checked before lightOf casts the pointer, so null or an object of another
  // class is turned away without touching its fields.
  if (!light || !g_class || rvx_object_classname(light) != vs_rvx_gl_light) return nullptr;
  // No graph is passed, so stateFor falls back to the light's own scene graph.
  return mSetupLight(lightOf(light), (void *)(t_ptr_int)slot, nullptr);
}

}  // extern "C"
