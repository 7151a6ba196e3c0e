// The model object "rvx_gl_model". It parses no file itself: the loader
// imports the file and fills the scene record; the model builds its
// groups, materials, textures and bone chains from it, answers questions
// about them, and hands animation and node messages on.
#include <assimp/scene.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/model/model_internal.h"

namespace {

using vek::glMethod;

// Turns an imported scene into drawable groups with their materials, textures, skeleton and
// animator, and routes messages to the part that handles them. A read first drops the old scene,
// then has the loader import the file, and model_load_scene builds the rest from the record the
// loader fills. Setters and messages that change the look mostly just raise the rebuild flag.
// Users count groups from 1 while the mesh array counts from 0. model_unload_scene undoes a whole
// or partial load, and its order matters because the parts point into one another.
void *g_class = nullptr;

// Upper limit for the names gathered in one answer to gettexnames, getnodenames or getbonenames.
constexpr long kMaxNames = 1024;

void identity(float *m) {
  // In a 4 by 4 matrix stored as 16 floats the diagonal lies at 0, 5, 10 and 15, the multiples of
  // 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.f : 0.f;
}

// Falls back to the empty symbol, so callers can pass the name on without a null test.
t_symbol *modelName(t_rvx_gl_model *x) {
  t_symbol *s = object_attr_getsym(x, vs_name);
  return s ? s : vs_empty;
}

// Takes the first drawing destination; an object without one gives the empty symbol.
t_symbol *drawtoName(t_rvx_gl_model *x) { return x->ob3d && x->ob3d->drawto[0] ? x->ob3d->drawto[0] : vs_empty; }

// Zeroes the scene record but carries the normmatrix pointer over, so it lasts from one load to
// the next. What the other fields point to must have been released before.
void clearScene(t_rvx_gl_model *x) {
  float *norm = x->scene.normmatrix;
  std::memset(&x->scene, 0, sizeof x->scene);
  x->scene.normmatrix = norm;
}

// Returns atoms as one atomarray in rv. With no atoms, or if the array can't be made, rv stays
// untouched.
void answer(t_atom *rv, long n, t_atom *atoms) {
  if (!rv || n < 1) return;
  if (t_atomarray *a = atomarray_new(n, atoms)) atom_setobj(rv, a);
}

// Drops a list and nulls the caller's pointer, so that a second call does nothing. Owning is true
// for the materials and textures, which the model made or took over, and false for the skeleton,
// whose nodes belong to the scene.
void freeList(t_linklist *&l, bool owning) {
  if (!l) return;
  if (owning)
    object_free(l);
  else
    linklist_chuck(l);
  l = nullptr;
}

// Takes a group index from 0, so callers subtract 1 from the user's number. Null stands for a bad
// index, a missing mesh or a group without material.
t_rvx_gl_model_mat *groupMaterial(t_rvx_gl_model *x, long group) {
  if (!x->meshes || group < 0 || group >= (long)x->scene.numgroups || !x->meshes[group]) return nullptr;
  return x->meshes[group]->material;
}

// ---- scene build

void buildSkeleton(t_rvx_gl_model *x, t_rvx_gl_model_node *node) {
  // Walks the node tree. For each mesh with bones that a node carries, it marks the chain of nodes
  // above each bone and collects the chain's top node in x->skeleton.
  if (!node) return;
  const aiNode *ai = node->ainode;
  const aiScene *scene = x->scene.scene;
  for (unsigned i = 0; ai && scene && i < ai->mNumMeshes; ++i) {
    const unsigned k = ai->mMeshes[i];
    // The index comes from the file, so it is checked against both the imported scene and the
    // model's own groups.
    if (k >= scene->mNumMeshes || k >= (unsigned)x->scene.numgroups || !x->meshes[k]) continue;
    const aiMesh *mesh = scene->mMeshes[k];
    if (!mesh || mesh->mNumBones == 0) continue;
    t_rvx_gl_model_mesh *m = x->meshes[k];
    const long n = (long)linklist_getsize(m->bonenames);
    for (long b = 0; b < n; ++b) {
      auto *name = static_cast<t_symbol *>(linklist_getindex(m->bonenames, b));
      t_object *found = nullptr, *bone = nullptr;
      // A bone is tied to a node by its name alone; a bone without a node of that name is skipped.
      if (!x->scene.nodetable || hashtab_lookup(x->scene.nodetable, name, &found) != KERR_NONE || !found) continue;
      if (hashtab_lookup(m->bones, name, &bone) != KERR_NONE || !bone) continue;
      auto *B = reinterpret_cast<t_rvx_gl_model_node *>(found);
      B->aibone = reinterpret_cast<t_rvx_gl_model_bone *>(bone)->aibone;
      t_rvx_gl_model_node *top = B;
      // The walk stops below the mesh's node or that node's parent. Example: the mesh node hangs
      // under P, and P also holds hips, spine and chest in a chain. For the bone chest the walk
      // marks chest, spine and hips and leaves hips as top. If the bone is itself one of the two
      // stop nodes, it becomes top without being marked.
      if (B != node && B != node->parent) {
        for (t_rvx_gl_model_node *walk = B; walk && walk != node && walk != node->parent; walk = walk->parent) {
          // Nodes between a bone and the top are marked too, even if no mesh names them as bones;
          // getbonenames lists them all.
          walk->isbone = 1;
          top = walk;
        }
      }
      // Many bones lead to the same top node, which must appear once.
      if (linklist_objptr2index(x->skeleton, top) < 0) linklist_append(x->skeleton, top);
    }
  }
  const long children = node->children ? (long)linklist_getsize(node->children) : 0;
  for (long c = 0; c < children; ++c)
    buildSkeleton(x, static_cast<t_rvx_gl_model_node *>(linklist_getindex(node->children, c)));
}

// Gives each group the names of the nodes that place it. A mesh used by two nodes gets two
// entries, one per instance.
void attachNodes(t_rvx_gl_model *x, t_rvx_gl_model_node *node) {
  if (!node) return;
  const aiNode *ai = node->ainode;
  for (unsigned i = 0; ai && i < ai->mNumMeshes; ++i) {
    const unsigned k = ai->mMeshes[i];
    if (k < (unsigned)x->scene.numgroups && x->meshes[k]) linklist_append(x->meshes[k]->instances, node->name);
  }
  const long children = node->children ? (long)linklist_getsize(node->children) : 0;
  for (long c = 0; c < children; ++c)
    attachNodes(x, static_cast<t_rvx_gl_model_node *>(linklist_getindex(node->children, c)));
}

// Fills in what the groups need beyond their geometry. The meshes must already be built, since a
// group's material is found through its aimesh.
void initGroups(t_rvx_gl_model *x, t_symbol *drawto) {
  const aiScene *scene = x->scene.scene;
  t_symbol *name = modelName(x);
  for (unsigned i = 0; scene->mMaterials && i < scene->mNumMaterials; ++i) {
    auto *m = static_cast<t_rvx_gl_model_mat *>(rvx_object_new(vs_rvx_gl_model_mat, name, (long)i));
    if (!m) continue;
    // Set before mat_build, so the loader receives the wrapper with its imported material already
    // in place.
    m->aimaterial = scene->mMaterials[i];
    linklist_append(x->materials, m);
    rvx_object_method(x->loader, vs_mat_build, m);
  }
  const long materials = (long)linklist_getsize(x->materials);
  for (long g = 0; g < (long)x->scene.numgroups; ++g) {
    t_rvx_gl_model_mesh *mesh = x->meshes[g];
    if (!mesh || !mesh->aimesh) continue;
    // An index from the file past the material list leaves the group without one.
    const long index = (long)mesh->aimesh->mMaterialIndex;
    if (index < 0 || index >= materials) continue;
    mesh->material = static_cast<t_rvx_gl_model_mat *>(linklist_getindex(x->materials, index));
    if (!mesh->material) continue;
    // Asks the loader for a texture in each of the slots 0 to 6; an empty answer means that the
    // slot is unused.
    for (long slot = 0; slot < 7; ++slot) {
      auto *tex = static_cast<t_object *>(rvx_object_method(x->loader, vs_create_mesh_texture,
                                                            (void *)mesh->material->aimaterial, (void *)slot, drawto,
                                                            (void *)(long)mesh->material->wrapper));
      if (!tex) continue;
      mesh->filetextures = 1;
      linklist_append(mesh->texturenames, object_attr_getsym(tex, vs_name));
      // Slots and groups can share a texture. The list frees its items when the scene is unloaded,
      // so a second entry would free the texture twice. The name list of the mesh above still gets
      // an entry for each slot.
      if (linklist_objptr2index(x->textures, tex) < 0) linklist_append(x->textures, tex);
    }
  }
  // Runs in a second pass, when the textures of all groups exist.
  for (long i = 0; i < materials; ++i)
    rvx_object_method(x->loader, vs_mat_tex_init, linklist_getindex(x->materials, i));
  if (x->scene.hasbones) {
    x->skeleton = linklist_new();
    if (x->skeleton) {
      // The list refers to nodes owned by the scene and must not free them.
      linklist_flags(x->skeleton, ownflag_data);
      buildSkeleton(x, x->scene.root);
    }
  }
  x->numanimations = (t_atom_long)scene->mNumAnimations;
  x->animator = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_model_animator));
  if (x->animator) {
    // The animator gets the address of the scene record, so it has to be freed before that record
    // is cleared.
    rvx_object_method(x->animator, vs_build, &x->scene, x, (void *)(long)x->animblendmode);
  }
  attachNodes(x, x->scene.root);
}

void doReadNotify(t_rvx_gl_model *x, t_symbol *, short argc, t_atom *argv) {
  if (argc >= 2) object_notify(x, vs_read, argv);
}

t_zel_err mRead(t_rvx_gl_model *x, t_symbol *s, long argc, t_atom *argv);

// ---- attribute setters

t_zel_err fileSet(t_rvx_gl_model *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekNone;
  // The argument is not stored here; the field is emptied and the request goes on to mRead.
  x->file = vs_empty;
  return mRead(x, vs_read, argc, argv);
}

t_zel_err matlmodeSet(t_rvx_gl_model *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekNone;
  x->material_mode = atom_getlong(argv);
  x->rebuild = 1;
  // 3 is the fourth entry of the enumvals in addAttributes, the one for a Ruvex material, and this
  // mode switches lighting on.
  if (x->material_mode == 3) object_attr_setlong(x, vs_lighting_enable, 1);
  return kVekNone;
}

t_zel_err drawgroupSet(t_rvx_gl_model *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekNone;
  t_atom_long v = atom_getlong(argv);
  // Values are limited while groups exist: with 3 groups, -2 becomes 0 and 7 becomes 3. Before a
  // load the value is kept as given, so it can be set ahead of the file; mGetCache limits it again
  // on use.
  if (x->scene.numgroups > 0) {
    if (v < 1) v = 0;
    if (v > x->scene.numgroups) v = x->scene.numgroups;
  }
  if (v != x->drawgroup) x->drawgroup = v;
  return kVekNone;
}

t_zel_err normalizeSet(t_rvx_gl_model *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekNone;
  const t_atom_long v = atom_getlong(argv);
  // An unchanged value returns before the rebuild flag is raised and the loader is told.
  if (v == x->normalize) return kVekNone;
  x->rebuild = 1;
  x->normalize = v;
  if (x->loader) rvx_object_method(x->loader, vs_normalize, (void *)(long)v);
  return kVekNone;
}

t_zel_err animblendmodeSet(t_rvx_gl_model *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekNone;
  // Kept in the model as well, because each load makes a new animator that is built with this
  // value.
  x->animblendmode = atom_getlong(argv);
  if (x->animator) object_attr_setlong(x->animator, vs_animblendmode, x->animblendmode);
  return kVekNone;
}

t_symbol *attrName(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, vs_getname)); }

// One getter serves all the import options. The values live in the loader, which is asked under
// the attribute's own name, so both must use the same name. Without a loader the answer is 0.
t_zel_err loaderFlagGet(t_rvx_gl_model *x, t_object *attr, long *argc, t_atom **argv) {
  if (!x->loader) {
    char allocated = 0;
    if (atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
    atom_setlong(*argv, 0);
    *argc = 1;
    return kVekNone;
  }
  return object_attr_getvalueof(x->loader, attrName(attr), argc, argv);
}

t_zel_err loaderFlagSet(t_rvx_gl_model *x, t_object *attr, long argc, t_atom *argv) {
  if (!x->loader || argc < 1 || !argv) return kVekNone;
  return object_attr_setvalueof(x->loader, attrName(attr), argc, argv);
}

// Setter for the attributes that report on the scene; it rejects every value.
t_zel_err refuseSet(t_rvx_gl_model *, t_object *, long, t_atom *) { return kVekEror; }

t_zel_err drawtoFilter(t_rvx_gl_model *x, t_object *, long argc, t_atom *argv) {
  // A value that is not a symbol counts as the empty name.
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : vs_empty;
  // Before a build there is nothing to update, as initGroups reads the destination itself. The
  // same name again would cost a needless rebuild.
  if (!x->built || name == drawtoName(x)) return kVekNone;
  const long n = x->textures ? (long)linklist_getsize(x->textures) : 0;
  // Textures and materials are objects of their own that were given the old destination when made,
  // so each is told the new one.
  for (long i = 0; i < n; ++i) object_attr_setsym(linklist_getindex(x->textures, i), vs_drawto, name);
  const long m = x->materials ? (long)linklist_getsize(x->materials) : 0;
  for (long i = 0; i < m; ++i) set_material_drawto(static_cast<t_rvx_gl_model_mat *>(linklist_getindex(x->materials, i)), name);
  x->rebuild = 1;
  x->drawto_changed = 1;
  return kVekNone;
}

t_zel_err nameFilter(t_rvx_gl_model *x, t_object *, long, t_atom *) {
  // Materials and groups were made under the old name, so the built scene is dropped.
  if (x->built) model_unload_scene(x);
  return kVekNone;
}

// ---- messages

void *mDraw(t_rvx_gl_model *x) { return (void *)(t_ptr_int)rvx_gl_model_draw(x); }

// The destination is still there, so the scene stays and just the drawing data is renewed; compare
// mDestClosing, which unloads it.
void *mDestChanged(t_rvx_gl_model *x) {
  x->rebuild = 1;
  return nullptr;
}

void *mDestClosing(t_rvx_gl_model *x) {
  if (x->built) model_unload_scene(x);
  return nullptr;
}

t_zel_err mRebuild(t_rvx_gl_model *x, t_symbol *, long, t_atom *) {
  x->rebuild = 1;
  return kVekNone;
}

void *mRegister(t_rvx_gl_model *x, t_symbol *name) { return rvx_object_register(x, name); }

// Loads a file in place of the current one. x->read becomes 1 just when the loader reports
// success, and the scene is built right after that.
t_zel_err mRead(t_rvx_gl_model *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->built) model_unload_scene(x);
  x->read = 0;
  t_atom slot[2];
  // Preset to an empty name and 0, so that listeners get a well-formed pair even if there is no
  // loader.
  atom_setsym(slot, vs_empty);
  atom_setlong(slot + 1, 0);
  if (x->loader) {
    const auto err = (t_zel_err)(t_ptr_int)rvx_object_method(x->loader, vs_read, s, (void *)argc, argv, slot);
    if (err == kVekNone) {
      x->read = 1;
      model_load_scene(x);
    }
  }
  // With defer_set_file the notice goes through the low-priority queue and reaches listeners after
  // this call has returned.
  if (x->defer_set_file)
    defer_low(x, glMethod(doReadNotify), vs_read, 2, slot);
  else
    object_notify(x, vs_read, slot);
  return kVekNone;
}

t_zel_err mReadTyped(t_rvx_gl_model *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  t_atom use[2];
  // At most two arguments are passed on; with none, an empty name is sent. The first of them is
  // echoed in the answer.
  long n = 1;
  if (argc < 1 || !argv) {
    atom_setsym(use, vs_empty);
  } else {
    use[0] = argv[0];
    if (argc > 1) {
      use[1] = argv[1];
      n = 2;
    }
  }
  const t_zel_err err = mRead(x, s, n, use);
  t_atom out[2];
  out[0] = use[0];
  atom_setlong(out + 1, err == kVekNone ? 1 : 0);
  answer(rv, 2, out);
  return kVekNone;
}

// Drops the scene but keeps the object and its loader, so a later read works as usual.
t_zel_err mDispose(t_rvx_gl_model *x, t_symbol *, long, t_atom *) {
  if (x->built) model_unload_scene(x);
  x->read = 0;
  return kVekNone;
}

// Names a texture for one group. "texgroup 2 wood" sets it on meshes[1]; "texgroup 2" alone clears
// it again. Without arguments the message just asks for a rebuild.
t_zel_err mTexgroup(t_rvx_gl_model *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) {
    x->rebuild = 1;
    return kVekNone;
  }
  if (!x->read || !x->meshes) {
    rvx_object_error(x, "rvx.gl.model: texgroup requires loaded model");
    return kVekNone;
  }
  const t_atom_long group = atom_getlong(argv);
  if (group >= 1 && group <= x->scene.numgroups) {
    t_rvx_gl_model_mesh *m = x->meshes[group - 1];
    if (m) m->texture = argc > 1 && atom_gettype(argv + 1) == atomtype_sym ? atom_getsym(argv + 1) : nullptr;
  } else {
    rvx_object_error(x, "rvx.gl.model: non-existent group %d", (int)group);
  }
  x->rebuild = 1;
  return kVekNone;
}

t_zel_err mGettexnames(t_rvx_gl_model *x, t_symbol *, long, t_atom *, t_atom *rv) {
  const long n = x->textures ? (long)linklist_getsize(x->textures) : 0;
  // A model without textures leaves rv untouched.
  if (n < 1) return kVekNone;
  std::vector<t_atom> names;
  for (long i = 0; i < n && i < kMaxNames; ++i) {
    t_atom a;
    atom_setsym(&a, object_attr_getsym(linklist_getindex(x->textures, i), vs_name));
    names.push_back(a);
  }
  answer(rv, (long)names.size(), names.data());
  return kVekNone;
}

// Expects a texture name, a message and that message's arguments.
void *mSendtexture(t_rvx_gl_model *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !argv || !x->textures || linklist_getsize(x->textures) < 1) return nullptr;
  t_symbol *name = atom_getsym(argv);
  auto *tex = static_cast<t_object *>(rvx_object_findregistered(name));
  // The name may belong to any registered object, so it must also be in this model's own list
  // before the message is sent.
  if (tex && linklist_objptr2index(x->textures, tex) >= 0) {
    t_atom result;
    atom_setlong(&result, 0);
    // With just a name and a message nothing is left over, and a null pointer is passed with a
    // count of 0.
    return (void *)(t_ptr_int)object_method_typed(tex, atom_getsym(argv + 1), argc - 2, argc > 2 ? argv + 2 : nullptr,
                                                 &result);
  }
  rvx_object_error(x, "can't find file texture %s", name->s_name);
  return (void *)(t_ptr_int)kVekEror;
}

// Expects a group from 1, a message and its arguments. A group that is out of range or has no
// material is skipped without an error.
t_zel_err mSendmaterial(t_rvx_gl_model *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !argv || !x->built) return kVekNone;
  const t_atom_long group = atom_getlong(argv);
  if (group < 1 || group > x->scene.numgroups) return kVekNone;
  t_rvx_gl_model_mat *m = groupMaterial(x, (long)group - 1);
  if (!m || !m->material) return kVekNone;
  t_symbol *s = atom_getsym(argv + 1);
  // The four short color names get the prefix the material uses, so diffuse is sent as
  // mat_diffuse; other messages pass unchanged.
  for (const char *plain : {"diffuse", "specular", "ambient", "emission"})
    if (s == gensym(plain)) s = gensym((std::string("mat_") + plain).c_str());
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(m->material, s, argc - 2, argc > 2 ? argv + 2 : nullptr, &result);
  return kVekNone;
}

// One handler serves all the anim messages; s says which one arrived, and the animator sorts them
// out.
t_zel_err mAnimmessage(t_rvx_gl_model *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->animator) rvx_object_method(x->animator, vs_animmessage, s, (void *)argc, argv);
  return kVekNone;
}

t_zel_err mNodemessage(t_rvx_gl_model *x, t_symbol *s, long argc, t_atom *argv) {
  // Nodes exist just while a scene is built, so earlier messages are dropped.
  if (argc >= 1 && argv && x->built && x->loader) rvx_object_method(x->loader, vs_nodemessage, s, (void *)argc, argv);
  return kVekNone;
}

t_zel_err mGetanimnames(t_rvx_gl_model *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  if (x->animator) rvx_object_method(x->animator, vs_getanimnames, s, (void *)argc, argv, rv);
  return kVekNone;
}

// Serves getnodenames and getbonenames, told apart by s. For bones a node must carry the isbone
// mark that buildSkeleton set.
t_zel_err mGetnodenames(t_rvx_gl_model *x, t_symbol *s, long, t_atom *, t_atom *rv) {
  if (!x->built || !x->scene.nodenames || linklist_getsize(x->scene.nodenames) < 1) return kVekNone;
  const bool bones = s == vs_getbonenames;
  std::vector<t_atom> names;
  const long n = (long)linklist_getsize(x->scene.nodenames);
  // The limit counts positions in the node list, not names kept, so bones after the first 1024
  // nodes are not listed.
  for (long i = 0; i < n && i < kMaxNames; ++i) {
    auto *name = static_cast<t_symbol *>(linklist_getindex(x->scene.nodenames, i));
    if (!name) continue;
    if (bones) {
      t_object *node = nullptr;
      if (!x->scene.nodetable || hashtab_lookup(x->scene.nodetable, name, &node) != KERR_NONE || !node ||
          !reinterpret_cast<t_rvx_gl_model_node *>(node)->isbone)
        continue;
    }
    t_atom a;
    atom_setsym(&a, name);
    names.push_back(a);
  }
  if (!names.empty()) answer(rv, (long)names.size(), names.data());
  return kVekNone;
}

void *mGetCache(t_rvx_gl_model *x, t_symbol *name) {
  if (!x->built || !x->meshes || x->scene.numgroups < 1 || !name) return nullptr;
  // Draw groups 0 and 1 both mean index 0. With 3 groups a drawgroup of 5 gives 4, which the next
  // line lowers to 2.
  long g = x->drawgroup >= 2 ? (long)x->drawgroup - 1 : 0;
  if (g >= (long)x->scene.numgroups) g = (long)x->scene.numgroups - 1;
  t_rvx_gl_model_mesh *m = x->meshes[g];
  if (!m) return nullptr;
  // Both spellings of each name are accepted; any other name gives null.
  if (name == vs_tangent || name == vs_TANGENT) return m->tangentcache;
  if (name == vs_bitangent || name == vs_BITANGENT) return m->bitangentcache;
  return nullptr;
}

void *mGetGeometry(t_rvx_gl_model *x) { return rvx_gl_model_get_geometry(x); }

void *mGetMeshxform(t_rvx_gl_model *x, float *out) {
  rvx_gl_model_get_meshxform(x, out);
  return nullptr;
}

// Describes a group's material and answers with the word dictionary and a dictionary's name.
// Without an argument the current draw group is used, and since group 0 is not a single group, it
// gets no answer.
t_zel_err mGetmaterialDict(t_rvx_gl_model *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  const t_atom_long group = argc > 0 && argv ? atom_getlong(argv) : x->drawgroup;
  if (x->scene.numgroups < 1 || group < 1 || group > x->scene.numgroups) return kVekNone;
  t_rvx_gl_model_mat *m = groupMaterial(x, (long)group - 1);
  if (!m || !m->material || !m->dict) return kVekNone;
  auto *d = static_cast<t_dictionary *>(object_method(m->material, vs_get_description, vs_empty));
  if (!d) return kVekNone;
  // The material's own description comes first, then the wrapper adds its part to the same
  // dictionary.
  rvx_gl_model_mat_write_dict(m, d);
  // Copied into the wrapper's lasting dictionary, because the answer carries its name and d is
  // freed below.
  dictionary_clone_to_existing(d, m->dict);
  t_atom out[2];
  atom_setsym(out, vs_dictionary);
  atom_setsym(out + 1, m->dictname);
  answer(rv, 2, out);
  object_free(d);
  return kVekNone;
}

// The animator returns the name of a dictionary, which is answered in the same form as in
// mGetmaterialDict.
t_zel_err mGetanimDict(t_rvx_gl_model *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  if (!x->animator) return kVekNone;
  auto *name = static_cast<t_symbol *>(rvx_object_method(x->animator, vs_getanim_dict, s, (void *)argc, argv));
  if (!name) return kVekNone;
  t_atom out[2];
  atom_setsym(out, vs_dictionary);
  atom_setsym(out + 1, name);
  answer(rv, 2, out);
  return kVekNone;
}

// A name from the model file inside a quoted atom: quotes and backslashes
// escaped, so that it stays one atom and adds no attribute to the box.
// Plain names stay as they are.
std::string quoted(const std::string &s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Makes one box per node and connects it to its parent's box. px and py are shared by the whole
// walk: py grows with each box and px is set back after the children. A root at 20, 20 has its
// first child at 50, 45, and if that one is a leaf, the next child stands at 50, 70.
void nodeBoxes(t_rvx_gl_model *x, t_rvx_gl_model_node *node, t_object *parent, long &px, long &py) {
  if (!node || !x->patcher) return;
  const std::string name = node->name ? node->name->s_name : "";
  // Names free of spaces, quotes and the characters listed here go in unquoted; an empty name is
  // quoted so that it still counts as a value.
  const bool plain = !name.empty() && name.find_first_of(" \t\r\n\"\\,;$@{}[]") == std::string::npos;
  // A special name is quoted twice, once as the value of @name and once with the whole box text.
  // For my arm the inner text is "my arm", and the outer pass escapes those quotes.
  const std::string text = quoted("rvx.anim.node @name " + (plain ? name : quoted(name)));
  t_object *box = newobject_sprintf(x->patcher, "@zelclass newobj @text %s @patching_position %ld %ld", text.c_str(),
                                    px, py);
  // "bfixwidth" takes atoms: a plain call would leave its count and array
  // to whatever the registers held.
  if (box) object_method_typed(box, vs_bfixwidth, 0, nullptr, nullptr);
  node->clipboard = 1;
  // If a box could not be made, its children are still created but stay without a connection.
  if (box && parent) {
    t_atom a[4];
    atom_setobj(a, parent);
    atom_setlong(a + 1, 0);
    atom_setobj(a + 2, box);
    atom_setlong(a + 3, 0);
    object_method_typed(x->patcher, vs_connect, 4, a, nullptr);
  }
  py += 25;
  px += 30;
  const long n = node->children ? (long)linklist_getsize(node->children) : 0;
  for (long i = 0; i < n; ++i)
    nodeBoxes(x, static_cast<t_rvx_gl_model_node *>(linklist_getindex(node->children, i)), box, px, py);
  px -= 30;
}

// Builds the boxes in a temporary patcher, writes that to a dictionary and hands the dictionary to
// the clipboard. The patcher is freed at the end, so nothing remains but the clipboard's content.
t_zel_err mCopynodes(t_rvx_gl_model *x, t_symbol *, long, t_atom *) {
  if (!x->built || !x->scene.root) return kVekNone;
  // Any patcher still held is freed first, so that the pointer is not overwritten while in use.
  if (x->patcher) object_free(x->patcher);
  x->patcher = static_cast<t_object *>(object_new(vs_nobox, vs_jpatcher, 0L, nullptr));
  if (!x->patcher) return kVekEror;
  long px = 20, py = 20;
  nodeBoxes(x, x->scene.root, nullptr, px, py);
  t_dictionary *d = dictionary_new();
  if (d) {
    // Has to follow nodeBoxes, since the dictionary takes what the patcher holds at this moment.
    object_method(x->patcher, vs_appendtodictionary, d);
    if (t_object *clip = static_cast<t_object *>(object_new(vs_nobox, vs_clipboard))) {
      object_method(clip, vs_fromdictionary, d);
      object_free(clip);
    }
    object_free(d);
  }
  object_free(x->patcher);
  x->patcher = nullptr;
  return kVekNone;
}

// ---- class

void *modelNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_model *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  x->loader = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_model_assimp, x));
  // The first attempt fails while the loader's class is not registered. If the box can't be made
  // either, the model lives on without a loader, which is why the other methods test x->loader.
  if (!x->loader) {
    // Making a box of the bundle registers the loader class.
    if (auto *box = static_cast<t_object *>(newinstance(vs_rvx_gl_model_dotted, 0, nullptr))) {
      object_free(box);
      x->loader = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_model_assimp, x));
      // The box was made, yet the loader still can't be, so the new object is given up.
      if (!x->loader) {
        object_free(x);
        return nullptr;
      }
    }
  }
  clearScene(x);
  x->file = vs_empty;
  x->material_mode = 1;
  x->verbose = 0;
  x->normalize = 1;
  x->animblendmode = 0;
  x->drawgroup = 0;
  x->numanimations = 0;
  // Starts as the identity, so it has no effect until it is replaced.
  identity(x->invxform);
  return x;
}

void modelFree(t_rvx_gl_model *x) {
  // Comes first, because unloading needs the drawing context held through ob3d and sends a message
  // to the loader; both are released further down.
  model_unload_scene(x);
  if (x->patcher) object_free(x->patcher);
  x->patcher = nullptr;
  if (x->ob3d) rvx_ob3d_free(&x->ob);
  if (x->loader) object_free(x->loader);
  x->loader = nullptr;
}

void label(t_class *c, const char *name, const char *text) {
  // Wrapped in quotes, so that a label with spaces such as Material Mode is parsed as one value.
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}

void style(t_class *c, const char *name, const char *text) {
  class_attr_addattr_parse(c, name, "style", vs_symbol, 0, text);
}

void addAttributes(t_class *c) {
  // One row per attribute that is stored in the model itself. A null setter means the value is
  // written straight to the field at offset, without a rebuild.
  struct A {
    const char *name, *type;
    method setter;
    long offset;
    const char *label;
  };
  const A attrs[] = {
      {"file", "symbol", glMethod(fileSet), (long)offsetof(t_rvx_gl_model, file), "File"},
      {"verbose", "long", nullptr, (long)offsetof(t_rvx_gl_model, verbose), "Verbose"},
      {"material_mode", "long", glMethod(matlmodeSet), (long)offsetof(t_rvx_gl_model, material_mode), "Material Mode"},
      {"drawgroup", "long", glMethod(drawgroupSet), (long)offsetof(t_rvx_gl_model, drawgroup), "Draw Group"},
      {"normalize", "long", glMethod(normalizeSet), (long)offsetof(t_rvx_gl_model, normalize), "Normalize"},
      {"animblendmode", "long", glMethod(animblendmodeSet), (long)offsetof(t_rvx_gl_model, animblendmode),
       "Anim Blend Mode"},
      {"nodeaxes", "long", nullptr, (long)offsetof(t_rvx_gl_model, nodeaxes), "Node Axes"},
      {"drawskeleton", "long", nullptr, (long)offsetof(t_rvx_gl_model, drawskeleton), "Draw Skeleton"},
  };
  for (const A &a : attrs) {
    class_addattr(c, attr_offset_new(a.name, gensym(a.type), RVX_ATTR_FLAGS, nullptr, a.setter, a.offset));
    label(c, a.name, a.label);
  }
  for (const char *name : {"verbose", "normalize", "nodeaxes", "drawskeleton"}) style(c, name, "onoff");
  style(c, "material_mode", "enumindex");
  // The stored number is the position in this list, counted from 0, so reordering it would change
  // saved values and break the test for 3 in matlmodeSet.
  class_attr_addattr_parse(c, "material_mode", "enumvals", vs_atom, 0,
                           "\"Ignore (Inherit Colors From OB3D)\" \"Diffuse (Use Diffuse Only)\" "
                           "\"All (Use All Color Values)\" \"RMTL (Use Ruvex Material)\"");
  style(c, "animblendmode", "enumindex");
  // Average is stored as 0, which modelNew sets, and Cumulative as 1.
  class_attr_addattr_parse(c, "animblendmode", "enumvals", vs_atom, 0, "Average Cumulative");

  struct F {
    const char *name, *type, *label;
  };
  // These options have no offset, as their values live in the loader; the get and set pair passes
  // them through by name.
  const F flags[] = {{"gen_normals", "long", "Gen Normals"},     {"gen_tangents", "long", "Gen Tangents"},
                     {"fix_normals", "long", "Fix Normals"},     {"optimize", "long", "Optimize"},
                     {"find_instances", "long", "Find Instances"}, {"smoothing_angle", "float32", "Smoothing Angle"}};
  for (const F &f : flags) {
    class_addattr(
        c, attribute_new(f.name, gensym(f.type), RVX_ATTR_FLAGS, glMethod(loaderFlagGet), glMethod(loaderFlagSet)));
    label(c, f.name, f.label);
    // Whole-number options are shown as switches; smoothing_angle is a float and keeps the default
    // style.
    if (std::strcmp(f.type, "long") == 0) style(c, f.name, "onoff");
  }

  // Read straight from the model's fields, the first two from the scene record, so they drop to 0
  // when that is cleared.
  const A readonly[] = {
      {"numgroups", "long", nullptr, (long)offsetof(t_rvx_gl_model, scene.numgroups), "Num Groups"},
      {"hasbones", "long", nullptr, (long)offsetof(t_rvx_gl_model, scene.hasbones), "Has Bones"},
      {"numanimations", "long", nullptr, (long)offsetof(t_rvx_gl_model, numanimations), "Num Animations"},
  };
  for (const A &a : readonly) {
    class_addattr(c, attr_offset_new(a.name, gensym(a.type), RVX_ATTR_FLAGS | RVX_ATTR_SET_OPAQUE_USER, nullptr,
                                     glMethod(refuseSet), a.offset));
    label(c, a.name, a.label);
  }
  class_addattr(
      c, attr_offset_new("defer_set_file", vs_long, 0x300, nullptr, nullptr, offsetof(t_rvx_gl_model, defer_set_file)));
  class_addattr(
      c, attr_offset_new("multiple_draw", vs_long, 0x300, nullptr, nullptr, offsetof(t_rvx_gl_model, multiple_draw)));

  // These two attributes are not added here, so the class must have gone through rvx_ob3d_setup
  // before; one that is not found is skipped.
  if (t_object *a = class_attr_get(c, vs_drawto)) attr_addfilterset_proc(a, glMethod(drawtoFilter));
  if (t_object *a = class_attr_get(c, vs_name)) attr_addfilterset_proc(a, glMethod(nameFilter));
}

// The kind given here must fit the handler's signature. Public messages take the symbol, count and
// atoms; the GIMMEBACK kind adds rv for the answer; the CANT kind has C arguments of its own and
// is meant for calls from code.
void addMethods(void *c) {
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRebuild), "rebuild_geometry", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mReadTyped), "read", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mDispose), "dispose", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mTexgroup), "texgroup", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mGettexnames), "gettexnames", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mSendtexture), "sendtexture", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mSendmaterial), "sendmaterial", RVX_METHOD_PUBLIC, 0L);
  for (const char *s : {"animenable", "animweight", "animrate", "animtime", "animloop", "animlooppoints", "animreset"})
    rvx_class_addmethod(c, glMethod(mAnimmessage), s, RVX_METHOD_PUBLIC, 0L);
  for (const char *s : {"nodebind", "nodereset", "nodesetinitial", "nodeanimenable"})
    rvx_class_addmethod(c, glMethod(mNodemessage), s, RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mGetanimnames), "getanimnames", RVX_METHOD_GIMMEBACK, 0L);
  // The same handler is registered under both names and tells them apart by the symbol it
  // receives.
  rvx_class_addmethod(c, glMethod(mGetnodenames), "getnodenames", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mGetnodenames), "getbonenames", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mGetCache), "get_cache", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetMeshxform), "get_meshxform", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetmaterialDict), "getmaterial_dict", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mGetanimDict), "getanim_dict", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mCopynodes), "copynodestoclipboard", RVX_METHOD_PUBLIC, 0L);
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_model_init(void) {
  // Runs first, since the class name used below is one of these symbols.
  vek::symbolsInit();
  if (g_class) return kVekNone;
  void *c = rvx_class_new(vs_rvx_gl_model, glMethod(modelNew), glMethod(modelFree), sizeof(t_rvx_gl_model),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_model, ob3d), 0)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  addMethods(c);
  rvx_class_register(c);
  // Set once the class is registered; modelNew allocates from it, and a second call of this
  // function returns early because of it.
  g_class = c;
  if (rvx_gl_geometry_init() != kVekNone || rvx_gl_vbo_init() != kVekNone) return kVekEror;
  return rvx_gl_model_mesh_init();
}

// Builds the scene from the file the loader has already imported, so a successful read must come
// before it. It returns early on failure with the lists freed, so x->built stays 0.
void model_load_scene(t_rvx_gl_model *x) {
  if (!x || !x->loader) return;
  if (x->built) model_unload_scene(x);
  x->textures = linklist_new();
  x->materials = linklist_new();
  if (!x->textures || !x->materials) {
    // freeList accepts null, so it does not matter which of the two lists could not be made.
    freeList(x->textures, true);
    freeList(x->materials, true);
    return;
  }
  rvx_object_method(x->loader, vs_load_scene, &x->scene, (void *)(long)x->normalize, (void *)(long)x->verbose);
  // The loader fills the record in place; a null scene means that there is nothing to build.
  if (!x->scene.scene) {
    freeList(x->textures, true);
    freeList(x->materials, true);
    clearScene(x);
    return;
  }
  const long groups = (long)x->scene.numgroups;
  // A file without groups has no mesh array, but its materials and animator are still made.
  if (groups > 0) {
    x->meshes = static_cast<t_rvx_gl_model_mesh **>(rvx_getbytes((t_ptr_size)(groups * (long)sizeof(void *))));
    if (!x->meshes) {
      rvx_object_error(x, "rvx.gl.model: out of memory.");
      x->built = 1;
      model_unload_scene(x);
      return;
    }
    for (long i = 0; i < groups; ++i) x->meshes[i] = rvx_gl_model_mesh_new(x->ob3d, x->loader);
    rvx_gl_model_mesh_build_groups(x->meshes, groups, x->scene.scene, x->scene.root, modelName(x),
                                   (long)x->normalize, x->scene.normmatrix);
  }
  // Needs the finished groups, because it reads each one's imported mesh to find the material and
  // attaches node names to them.
  initGroups(x, drawtoName(x));
  x->drawto_changed = 1;
  x->rebuild = 1;
  // Set at the end, since the filters and messages take it as a sign that lists, groups and
  // animator are complete.
  x->built = 1;
}

// Releases everything a load made and leaves the record empty. It does not look at x->built, so it
// also cleans up after a load that stopped halfway, and each part is tested before it is freed.
void model_unload_scene(t_rvx_gl_model *x) {
  if (!x) return;
  if (x->meshes) {
    // GPU data goes with the object's own context current.
    t_rvx_gl_context *previous = rvx_gl_get_context();
    // False if the object has no drawing part or its context can't be made current; the GL names
    // are then forgotten instead of deleted.
    const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
    // The chunks are chained; each goes alone.
    for (long i = 0; i < (long)x->scene.numgroups; ++i) {
      t_rvx_gl_model_mesh *m = x->meshes[i];
      if (!m || !m->chunk) continue;
      m->chunk->next_chunk = nullptr;
      rvx_glchunk_delete(m->chunk);
      // Cleared so that rvx_gl_model_mesh_free does not meet a chunk that is already gone.
      m->chunk = nullptr;
    }
    for (long i = 0; i < (long)x->scene.numgroups; ++i) {
      // Without the context its GL names are not ours to delete.
      if (!current && x->meshes[i] && x->meshes[i]->geometry) rvx_gl_geometry_forget_names(x->meshes[i]->geometry);
      rvx_gl_model_mesh_free(x->meshes[i]);
    }
    // The size is worked out from numgroups, so the count may be reset just after this.
    rvx_freebytes(x->meshes, (t_ptr_size)(x->scene.numgroups * (long)sizeof(void *)));
    // Gives the caller back the context that was current on entry.
    if (current) rvx_gl_set_context(previous);
  }
  x->meshes = nullptr;
  x->scene.numgroups = 0;
  // Materials and textures go after the groups, which hold pointers to their materials.
  freeList(x->materials, true);
  freeList(x->textures, true);
  // Only the list goes here; its nodes are still needed until the loader has unloaded the scene.
  freeList(x->skeleton, false);
  // Freed before the loader unloads and the record is cleared, because the animator was built on
  // the address of that record.
  if (x->animator) object_free(x->animator);
  x->animator = nullptr;
  // Sent before clearScene, so the record is still filled while the loader lets go of its data.
  if (x->loader) rvx_object_method(x->loader, vs_unload_scene);
  clearScene(x);
  x->built = 0;
}

}  // extern "C"
