// A node's state attributes reach the objects drawn in its scene: setting
// one stores it on the node, marks its override bit and copies it into
// every client (nested nodes too); clients that join later get the
// overridden values copied in at the node's next draw.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace vek::ob3d {
namespace {

// Ties an attribute name to its bit in override_mask. The row order is separate from the bit
// values: depth_write has the highest bit but stands before depth_clear.
struct Propagated {
  const char *name;
  long bit;
};
// In the order the override names are collected.
constexpr Propagated kPropagated[kPropagatedCount] = {
    {"color", 0x1},          {"smooth_shading", 0x2}, {"poly_mode", 0x4},          {"cull_face", 0x8},
    {"point_size", 0x10},    {"line_width", 0x20},    {"depth_enable", 0x40},      {"depth_write", 0x1000000},
    {"depth_clear", 0x80},   {"blend_mode", 0x100},   {"blend_enable", 0x200},     {"antialias", 0x400},
    {"two_sided", 0x800},    {"lighting_enable", 0x1000}, {"auto_material", 0x2000}, {"shininess", 0x4000},
    {"mat_ambient", 0x8000}, {"mat_diffuse", 0x10000}, {"mat_specular", 0x20000},  {"mat_emission", 0x40000},
    {"fog_params", 0x100000}, {"fog_color", 0x200000}, {"fog_density", 0x400000},  {"fog_range", 0x800000}};

// The attribute object is read as a t_attribute. Its name is what identifies the same attribute on
// objects of other classes.
t_symbol *nameOf(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : nullptr; }

bool isCamera(t_object *o) { return o && object_classname(o) == vs_rvx_gl_camera; }
bool isNode(t_object *o) {
  t_rvx_ob3d_class *c = o ? classRecord(o) : nullptr;
  return c && (c->flags & OB3D_NODE);
}

// The scene a node draws its clients in: the one of its own name.
t_rvx_gl_scenegraph *ownScene(t_object *node) {
  return rvx_gl_scenegraph_getscenegraph_if_exists(object_attr_getsym(node, vs_ctxname));
}

// A name outside the table has bit 0 and leaves the mask alone, as does an object without a
// record.
void setBit(t_object *x, t_symbol *name, bool on) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  const long bit = overrideBit(name);
  if (!r || !bit) return;
  if (on)
    r->override_mask |= bit;
  else
    r->override_mask &= ~bit;
}

using Setter = t_zel_err (*)(t_object *, t_object *, long, t_atom *);

// The draw thread may be drawing the scene: its list is copied under its
// lock, one list at a time, so nested scenes never hold two locks.
std::vector<t_object *> clientsOf(t_rvx_gl_scenegraph *sg) {
  return vek::scene::clientsOf(sg);
}

// The value goes into the child's record as stored (the child's own setter
// is not run), then the child's clients when it is a node.
// The scenes being walked, outermost first: a node drawing into a scene of
// its own chain is not walked again (its list is locked already).
using Path = std::vector<const t_rvx_gl_scenegraph *>;

void setChild(t_object *child, t_object *attr, long count, t_atom *atoms, Setter store, Path &path) {
  // Cameras keep their own values. The path length also bounds the recursion, besides the check
  // for scenes already on the path.
  if (isCamera(child) || (long)path.size() > kOb3dMaxNames) return;
  t_symbol *name = nameOf(attr);
  // The attribute is looked up again on the child by name. A child without it is skipped together
  // with everything below it.
  t_object *own = object_attr_get(child, name);
  if (!own || !rvx_ob3d_get_ob3d(child)) return;
  // The child's attribute object describes the child's field.
  store(child, own, count, atoms);
  // The child's setter was bypassed, so this touch is what reports the change on the child.
  object_attr_touch(child, name);
  if (!isNode(child)) return;
  // A nested node is marked as well, so that clients joining it later receive the value through
  // attr_overwrite_client_callback.
  setBit(child, name, true);
  t_rvx_gl_scenegraph *sg = ownScene(child);
  // The stop comes after the store. If scene A holds a node that draws scene B, and B holds a node
  // that draws A, the second node still gets the value and the bit, but A is not entered again.
  if (!sg || std::find(path.begin(), path.end(), sg) != path.end()) return;
  path.push_back(sg);
  for (t_object *c : clientsOf(sg)) setChild(c, attr, count, atoms, store, path);
  // Only scenes above the current one are barred. A scene reached through two separate branches is
  // walked once for each.
  path.pop_back();
}

t_zel_err propagate(t_object *x, t_object *attr, long count, t_atom *atoms, Setter store) {
  if (!x || !attr) return kVekInvp;
  t_symbol *name = nameOf(attr);
  // An empty value ends the override. It clears the node's bit only: the stored value stays, and
  // the clients and nested nodes keep what they were given.
  if (count < 1 || !atoms) {
    setBit(x, name, false);
    return kVekNone;
  }
  // Storing and marking come before the scene is looked up, so a node without a scene still keeps
  // the value for clients that join later.
  store(x, attr, count, atoms);
  setBit(x, name, true);
  t_rvx_gl_scenegraph *sg = ownScene(x);
  if (!sg) return kVekNone;
  // The path starts with the node's own scene, so a descendant that draws into it cannot restart
  // the walk.
  Path path{sg};
  for (t_object *c : clientsOf(sg)) setChild(c, attr, count, atoms, store, path);
  return kVekNone;
}

// Works on the node alone: the value is stored and the bit set, or the bit cleared when there is
// no value. No client is visited, so clients get the value only through the draw callback.
t_zel_err restore(t_object *x, t_object *attr, long count, t_atom *atoms, Setter store) {
  if (!x || !attr) return kVekInvp;
  const bool on = count > 0 && atoms;
  if (on) store(x, attr, count, atoms);
  setBit(x, nameOf(attr), on);
  return kVekNone;
}

}  // namespace

// gensym returns one symbol for each distinct text, so comparing pointers is enough. The result 0
// means the attribute is not propagated, and it changes nothing when a caller sets or clears it in
// a mask.
long overrideBit(t_symbol *name) {
  if (!name) return 0;
  for (const Propagated &p : kPropagated)
    if (name == gensym(p.name)) return p.bit;
  return 0;
}

const char *propagatedName(int index) {
  return index >= 0 && index < kPropagatedCount ? kPropagated[index].name : nullptr;
}

}  // namespace vek::ob3d

extern "C" {

// The four entry points differ in two choices: whether clients are walked, and whether the field
// is written as a single value or as an array. The store must suit the field, because it is also
// used on the children.
t_zel_err rvx_gl_propagate_setattr_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms) {
  return vek::ob3d::propagate(x, attr, count, atoms, vek::ob3d::offsetSet);
}
t_zel_err rvx_gl_propagate_setattr_array_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms) {
  return vek::ob3d::propagate(x, attr, count, atoms, vek::ob3d::arraySet);
}
t_zel_err rvx_gl_propagate_restore_setattr_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms) {
  return vek::ob3d::restore(x, attr, count, atoms, vek::ob3d::offsetSet);
}
t_zel_err rvx_gl_propagate_restore_setattr_array_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms) {
  return vek::ob3d::restore(x, attr, count, atoms, vek::ob3d::arraySet);
}

// Switches only the mask bit. No value is stored or copied to clients, and an unknown name
// succeeds without effect.
t_zel_err rvx_ob3d_set_override_attr(t_object *x, t_object *attr, long on) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r || !attr) return kVekInvp;
  const long bit = vek::ob3d::overrideBit(reinterpret_cast<t_attribute *>(attr)->name);
  if (on)
    r->override_mask |= bit;
  else
    r->override_mask &= ~bit;
  return kVekNone;
}

// names needs room for kPropagatedCount entries, since no size is passed. The result follows the
// table order: a mask of 0x1000080 gives depth_write and then depth_clear.
long rvx_gl_attr_names_from_override(t_object *x, t_symbol **names) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r || !names) return 0;
  long n = 0;
  for (int i = 0; i < vek::ob3d::kPropagatedCount; ++i) {
    const char *name = vek::ob3d::propagatedName(i);
    if (r->override_mask & vek::ob3d::overrideBit(gensym(name))) names[n++] = gensym(name);
  }
  return n;
}

// Called under the client-list lock by the node's draw for each client.
t_zel_err attr_overwrite_client_callback(t_object *client, t_object *node) {
  t_rvx_ob3d *cr = client ? rvx_ob3d_get_ob3d(client) : nullptr;
  // Only a dirty client is overwritten. destNameSet sets that flag when an object's first context
  // changes, which is how a newcomer picks up the node's values.
  if (!cr || !cr->dirty || vek::ob3d::isCamera(client) || !node) return kVekNone;
  t_symbol *names[vek::ob3d::kPropagatedCount];
  const long n = rvx_gl_attr_names_from_override(node, names);
  for (long i = 0; i < n; ++i) {
    // A client without the attribute is passed over, and the remaining names are still tried.
    if (!object_attr_get(client, names[i])) continue;
    long count = 0;
    t_atom *atoms = nullptr;
    // Unlike setChild, this goes through the client's own setter. The value is read from the node
    // afresh for each name.
    if (object_attr_getvalueof(node, names[i], &count, &atoms) == KERR_NONE && count > 0)
      object_attr_setvalueof(client, names[i], count, atoms);
    // The atoms start as null and are allocated by the read, so they are released here even when
    // the count was zero or the read failed.
    if (atoms) sysmem_freeptr(atoms);
    object_attr_touch(client, names[i]);
  }
  return kVekNone;
}

t_zel_err rvx_ob3d_attr_propagate_init(void *c, method setter, method array_setter) {
  using namespace vek::ob3d;
  auto *cls = static_cast<t_class *>(c);
  if (!cls) return kVekInvp;
  struct Decl {
    const char *name, *type;
    long size;  // 0: a single value
    long offset;
    const char *label, *style;
  };
  // The fog attributes share one block of seven floats: colour in 0 to 3, density in 4, range in 5
  // and 6. Setting fog_density therefore also changes fog_params[4], although each attribute has
  // its own override bit.
  const long fog = (long)offsetof(t_rvx_ob3d, fog_params);
#define OFF(f) ((long)offsetof(t_rvx_ob3d, f))
  // Holds the same names as kPropagated, and both tables are sized by kPropagatedCount. Too many
  // rows do not compile, but a missing row does and leaves a null name, so a new attribute needs
  // the count and both tables changed together.
  const Decl decls[kPropagatedCount] = {
      {"color", "float32", 4, OFF(color), nullptr, "rgba"},
      {"smooth_shading", "long", 0, OFF(smooth_shading), "Smooth Shading", "onoff"},
      {"poly_mode", "long", 2, OFF(poly_mode), "Poly Mode", nullptr},
      {"cull_face", "long", 0, OFF(cull_face), "Cull Face", "enumindex"},
      {"point_size", "float32", 0, OFF(point_size), "Point Size", nullptr},
      {"line_width", "float32", 0, OFF(line_width), "Line Width", nullptr},
      {"depth_enable", "long", 0, OFF(depth_enable), "Depth Enable", "onoff"},
      {"depth_write", "long", 0, OFF(depth_write), "Depth Write", "onoff"},
      {"depth_clear", "long", 0, OFF(depth_clear), "Depth Clear", "onoff"},
      {"blend_mode", "long", 2, OFF(blend_mode), "Blend Mode", nullptr},
      {"blend_enable", "long", 0, OFF(blend_enable), "Blend Enable", "onoff"},
      {"antialias", "long", 0, OFF(antialias), "Antialias", "onoff"},
      {"two_sided", "long", 0, OFF(two_sided), "Two Sided Lighting", "onoff"},
      {"lighting_enable", "long", 0, OFF(lighting_enable), "Lighting Enable", "onoff"},
      {"auto_material", "long", 0, OFF(auto_material), "Auto Material", "onoff"},
      {"shininess", "float32", 0, OFF(shininess), "Shininess", nullptr},
      {"mat_ambient", "float32", 4, OFF(mat_ambient), "Mat Ambient", "rgba"},
      {"mat_diffuse", "float32", 4, OFF(mat_diffuse), "Mat Diffuse", "rgba"},
      {"mat_specular", "float32", 4, OFF(mat_specular), "Mat Specular", "rgba"},
      {"mat_emission", "float32", 4, OFF(mat_emission), "Mat Emission", "rgba"},
      {"fog_params", "float32", 7, fog, "Fog Params", nullptr},
      {"fog_color", "float32", 4, fog, "Fog Color", "rgba"},
      {"fog_density", "float32", 0, fog + 4 * (long)sizeof(float), "Fog Density", nullptr},
      {"fog_range", "float32", 2, fog + 5 * (long)sizeof(float), "Fog Range", nullptr}};
#undef OFF
  for (const Decl &d : decls) {
    // The size picks the getter and setter pair. A size of 2, as for blend_mode, takes the array
    // pair, while 0 takes the single-value pair and is described below as one element.
    const bool array = d.size > 0;
    auto *attr = attribute_new(d.name, gensym(d.type), 0, vek::glMethod(array ? arrayGet : offsetGet),
                               array ? array_setter : setter);
    // Attributes added in earlier rounds stay on the class when this one cannot be made.
    if (!attr) return kVekOmem;
    describeField(attr, gensym(d.type), d.offset, array ? d.size : 1, 0);
    class_addattr(cls, attr);
    if (d.label) {
      // The quotes keep a label with spaces, such as Smooth Shading, together as one symbol when
      // the text is parsed.
      std::string quoted = std::string("\"") + d.label + "\"";
      class_attr_addattr_parse(cls, d.name, "label", vs_symbol, 0, quoted.c_str());
    }
    class_attr_addattr_parse(cls, d.name, "category", vs_symbol, 0, "OB3D");
    if (d.style) class_attr_addattr_parse(cls, d.name, "style", vs_symbol, 0, d.style);
  }
  // The stored number is an index into this list, so its order matters: 0 is Off, 1 Back, 2 Front
  // and 3 2Pass.
  class_attr_addattr_parse(cls, "cull_face", "enumvals", vs_atom, 0, "Off Back Front 2Pass");
  return kVekNone;
}

}  // extern "C"
