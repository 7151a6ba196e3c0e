// A scene graph described as a dictionary: its cameras, lights, materials,
// passes, drawable objects and nested nodes, each under its name, with its
// transform and, on request, its attribute values. Describing changes
// nothing: a node without a scene graph gets an empty entry, and a node
// reached again through its own scene is described once.
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/attr_dirty.h"

namespace {
bool named(t_symbol *s) { return s && s->s_name[0]; }

void appendFloats(t_dictionary *d, t_symbol *key, long count, const float *v) {
  std::vector<t_atom> atoms((size_t)count);
  for (long i = 0; i < count; ++i) atom_setfloat(&atoms[(size_t)i], v[i]);
  dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(atomarray_new(count, atoms.data())));
}

// Never null, so it can serve as a dictionary key; an object without a name goes under the empty
// symbol.
t_symbol *nameOf(t_object *o) {
  t_symbol *name = object_attr_getsym(o, vs_name);
  return name ? name : vs_empty;
}

}  // namespace

extern "C" {

void scenegraph_clientob_writetransformtodict(t_object *o, t_dictionary *d) {
  static const struct {
    const char *name;
    long count;
  } kKeys[] = {{"position", 3}, {"quat", 4}, {"rotatexyz", 3}, {"scale", 3}};
  for (const auto &k : kKeys) {
    // Sized for the longest row of the table, the four values of quat. A longer attribute needs a
    // larger buffer.
    float v[4];
    // An attribute the object does not have yields no values, and its key is left out.
    const long n = (long)object_attr_getfloat_array(o, gensym(k.name), k.count, v);
    if (n > 0) appendFloats(d, gensym(k.name), n, v);
  }
  t_symbol *anim = object_attr_getsym(o, vs_anim);
  // The "anim" attribute holds a name, so the animating node is looked up among the registered
  // objects. Its world matrix is added only if that node exists.
  auto *node = named(anim) ? static_cast<t_object *>(rvx_object_findregistered(anim)) : nullptr;
  if (!node) return;
  float m[16];
  const long n = (long)object_attr_getfloat_array(node, vs_worldtransform, 16, m);
  if (n > 0) appendFloats(d, vs_worldtransform, n, m);
}

void scenegraph_clientob_writeattrs(t_object *o, t_object *box, t_dictionary *d, long modified_attrs) {
  long count = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(o, &count, &names) != KERR_NONE || !names) return;
  for (long i = 0; i < count; ++i) {
    t_symbol *name = names[i];
    if (!object_attr_usercanget(o, name) || !object_attr_get(o, name)) continue;
    // Changes are tracked on the box, not on the object itself. Without a box the filter does not
    // apply and every readable attribute is written.
    if (modified_attrs && box && !object_attr_getdirty(box, name)) continue;
    // Reset in each round, so the array freed at the end of the last one is not handed in again.
    long n = 0;
    t_atom *atoms = nullptr;
    if (object_attr_getvalueof(o, name, &n, &atoms) == KERR_NONE && n > 0 && atoms)
      dictionary_appendatomarray(d, name, reinterpret_cast<t_object *>(atomarray_new(n, atoms)));
    if (atoms) sysmem_freeptr(atoms);
  }
  sysmem_freeptr(names);
}

// Serves both the typed sections and "objects". The flag that is set tells which typed section is
// being filled; in "objects" none is set.
void scenegraph_get_clientobdict(t_object *o, description_flags *req) {
  static t_symbol *s_camera = vs_rvx_gl_camera, *s_light = vs_rvx_gl_light, *s_material = vs_rvx_gl_material,
                  *s_pass = vs_rvx_gl_pass, *s_node = vs_rvx_gl_node;
  t_symbol *cls = rvx_object_classname(o);
  // In "objects" this drops cameras, lights, materials and passes, which have sections of their
  // own. Nodes are always left to scenegraph_get_subnodedict.
  if ((cls == s_camera && !req->cameras) || (cls == s_light && !req->lights) ||
      (cls == s_material && !req->materials) || (cls == s_pass && !req->passes) || cls == s_node)
    return;
  t_object *box = nullptr;
  // Unless internal objects are asked for, only objects with a box are described, and under the
  // box's class name. With internal set, box stays null, so modified_attrs then filters nothing.
  if (!req->internal) {
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
    box = r ? r->box : nullptr;
    if (!box) return;
    cls = object_classname(box);
  }
  t_dictionary *entry = dictionary_new();
  if (!entry) return;
  // The typed sections already tell the class by their key, so it is written only under "objects".
  if (!req->cameras && !req->lights && !req->materials && !req->passes) dictionary_appendsym(entry, vs_classname, cls);
  if (!req->modified_attrs) scenegraph_clientob_writetransformtodict(o, entry);
  if (req->modified_attrs || req->all_attrs) scenegraph_clientob_writeattrs(o, box, entry, req->modified_attrs);
  dictionary_appenddictionary(req->dict, nameOf(o), reinterpret_cast<t_object *>(entry));
}

void scenegraph_get_description(t_rvx_gl_scenegraph *sg, description_flags *req);

void scenegraph_get_subnodedict(t_object *node, description_flags *req) {
  t_dictionary *entry = dictionary_new();
  if (!entry) return;
  scenegraph_clientob_writetransformtodict(node, entry);
  t_dictionary *prev = req->dict;
  t_rvx_gl_scenegraph *own = vek::scene::nodeScene(node);
  // The walk admits a scene only once. If node A's scene holds node B and B leads back to A's
  // scene, B still gets its entry and transform but no contents, and the recursion ends.
  if (own && req->walk->enter(own, node)) {
    req->dict = entry;
    scenegraph_get_description(own, req);
  }
  // The nested description wrote into entry; the target must be the outer dictionary again before
  // the next node is handled.
  req->dict = prev;
  dictionary_appenddictionary(prev, nameOf(node), reinterpret_cast<t_object *>(entry));
}

void scenegraph_get_description(t_rvx_gl_scenegraph *sg, description_flags *req) {
  if (!sg) return;
  // Held for the whole description, nested scenes included, so the lists cannot change between
  // sections.
  vek::scene::ClientLock hold(sg);
  t_dictionary *prev = req->dict;
  static const struct {
    const char *key;
    t_linklist *t_rvx_gl_scenegraph::*list;
    bool description_flags::*flag;
  } kTyped[] = {{"cameras", &t_rvx_gl_scenegraph::cameras, &description_flags::cameras},
                {"lights", &t_rvx_gl_scenegraph::lights, &description_flags::lights},
                {"materials", &t_rvx_gl_scenegraph::materials, &description_flags::materials},
                {"passes", &t_rvx_gl_scenegraph::passes, &description_flags::passes}};
  // Redirects req->dict to a new dictionary while the members are written, then puts it back. An
  // empty list produces no key at all.
  auto section = [&](const char *key, const std::vector<t_object *> &members, auto step) {
    if (members.empty()) return;
    t_dictionary *sub = dictionary_new();
    if (!sub) return;
    req->dict = sub;
    for (t_object *o : members) step(o);
    req->dict = prev;
    dictionary_appenddictionary(prev, gensym(key), reinterpret_cast<t_object *>(sub));
  };
  for (const auto &t : kTyped) {
    req->*t.flag = true;
    section(t.key, vek::scene::itemsOf(sg->*t.list), [&](t_object *o) { scenegraph_get_clientobdict(o, req); });
    // Must be off again before "objects" and "nodes" run, or the members of this type would be
    // written there as well.
    req->*t.flag = false;
  }
  if (sg->clients) {
    section("objects", vek::scene::clientsOf(sg), [&](t_object *o) { scenegraph_get_clientobdict(o, req); });
    section("nodes", vek::scene::itemsOf(sg->clients->nodes), [&](t_object *n) { scenegraph_get_subnodedict(n, req); });
  }
  req->dict = prev;
}

// Atoms that are not symbols and unknown words are ignored. A null scene graph gives a dictionary
// holding only an empty name.
t_dictionary *rvx_gl_scenegraph_getscenedict(t_rvx_gl_scenegraph *sg, long count, t_atom *atoms) {
  description_flags req{};
  for (long i = 0; atoms && i < count; ++i) {
    if (atom_gettype(atoms + i) != atomtype_sym) continue;
    t_symbol *s = atom_getsym(atoms + i);
    if (s == vs_internal)
      req.internal = true;
    else if (s == vs_modified_attrs)
      req.modified_attrs = true;
    else if (s == vs_all_attrs)
      req.all_attrs = true;
  }
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, vs_name, sg && sg->context_name ? sg->context_name : vs_empty);
  req.dict = d;
  vek::scene::NodeWalk walk;
  req.walk = &walk;
  // The starting scene is entered first, so a nested node that leads back to it is not expanded.
  if (sg && walk.enter(sg)) scenegraph_get_description(sg, &req);
  return d;
}

}  // extern "C"

namespace vek::scene {

void *answerSceneDict(t_dictionary **kept, t_rvx_gl_scenegraph *sg, long count, t_atom *atoms, t_atom *result) {
  t_dictionary *d = sg ? rvx_gl_scenegraph_getscenedict(sg, count, atoms) : nullptr;
  if (!d) return nullptr;
  // The previous answer is released only once a new one exists; when none can be made, *kept stays
  // as it was.
  if (*kept) object_free(*kept);
  *kept = d;
  t_symbol *name = rvx_symbol_unique();
  dictobj_register(reinterpret_cast<t_object *>(d), &name);
  // The caller receives the pair "dictionary" and the fresh name, by which the registered
  // dictionary can be found. It stays valid until the next successful call with the same kept
  // slot.
  if (result) {
    t_atom pair[2];
    atom_setsym(pair, vs_dictionary);
    atom_setsym(pair + 1, name);
    atom_setobj(result, atomarray_new(2, pair));
  }
  return (void *)1;
}

}  // namespace vek::scene
