// The loader "rvx_gl_model_assimp": imports a model file with Assimp and
// keeps the import until the next "read"; "load_scene" makes the node
// records of the model's scene from it and "unload_scene" frees them.
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "model_bundle_internal.h"

namespace rvxmodel {

namespace {

// Imports a model file, builds the scene's node records from it and answers requests for matrices,
// materials and textures. "read" keeps the import in the importer, and "load_scene" walks its node
// tree into records, world matrices, bounds and a fitting matrix. "getinvxform" then brings the
// nodes up to date: animator first, bindings next, world matrices last. The loader's vector owns
// the node records, while the scene record's table and the child lists merely point at them. The
// records in turn point into the import, so they are freed before it is replaced.
template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_symbol *sym(const char *s) { return gensym(s); }

constexpr t_zel_err kEror = (t_zel_err)(('E' << 24) | ('R' << 16) | ('O' << 8) | 'R');
// Deeper node trees than this are refused rather than walked.
constexpr long kMaxDepth = 256;

// Allocated by rvx_object_alloc without C++ constructors, hence the pointers to C++ objects made
// in loaderNew and deleted in loaderFree.
struct Loader {
  t_object ob;
  t_object *model;
  Assimp::Importer *importer;
  const aiScene *scene;  // the importer's
  std::string *folder;   // of the imported file
  t_atom_long gen_normals, gen_tangents, fix_normals, optimize, find_instances;
  float smoothing_angle;
  t_atom_long normalize;
  // The scene record points straight at this array, so the loader has to outlive the record's use
  // of it, and a recomputed matrix shows there at once.
  float normmatrix[16];
  // Owner of all node records, parents before their children.
  std::vector<t_rvx_gl_model_node *> *nodes;
  t_rvx_gl_model_scene *record;
  std::map<std::string, t_object *> *textures;  // by file, for one scene build
};

void *g_class = nullptr;

t_symbol *modelNameOf(Loader *x) {
  t_symbol *s = x->model ? object_attr_getsym(x->model, sym("name")) : nullptr;
  return s ? s : sym("");
}

// Frees the imported scene, after which ainode, material and animation pointers taken from it are
// dead. Callers run freeNodes first.
void dropImport(Loader *x) {
  if (x->importer) x->importer->FreeScene();
  x->scene = nullptr;
}

// Frees the records from the flat list, not by walking the tree. linklist_chuck drops a child list
// without its items, which have their own turn in this loop; freeing the items too would free them
// twice. The texture map just forgets its pointers, the textures themselves are not freed here.
void freeNodes(Loader *x) {
  if (x->nodes) {
    for (t_rvx_gl_model_node *n : *x->nodes) {
      if (n->children) linklist_chuck(n->children);
      sysmem_freeptr(n);
    }
    x->nodes->clear();
  }
  if (x->textures) x->textures->clear();
}

void *loaderNew(t_object *model) {
  auto *x = static_cast<Loader *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->model = model;
  x->scene = nullptr;
  x->record = nullptr;
  x->gen_normals = 1;
  x->gen_tangents = 0;
  x->fix_normals = 0;
  x->optimize = 0;
  x->find_instances = 0;
  x->smoothing_angle = 45.f;
  x->normalize = 1;
  // Makes the matrix valid before any scene has been loaded.
  identity(x->normmatrix);
  try {
    x->importer = new Assimp::Importer();
    x->folder = new std::string();
    x->nodes = new std::vector<t_rvx_gl_model_node *>();
    x->textures = new std::map<std::string, t_object *>();
  } catch (...) {
    x->importer = nullptr;
  }
  if (!x->importer || !x->folder || !x->nodes || !x->textures) {
    // Runs loaderFree on a partly built object, so that function tests or deletes pointers that
    // may be null.
    object_free(x);
    return nullptr;
  }
  return x;
}

// The record's name table and name list are not freed here; that is done by "unload_scene".
void loaderFree(Loader *x) {
  freeNodes(x);
  dropImport(x);
  delete x->importer;
  delete x->folder;
  delete x->nodes;
  delete x->textures;
  x->importer = nullptr;
  x->folder = nullptr;
  x->nodes = nullptr;
  x->textures = nullptr;
}

// The file by name in the search path, or an absolute path as it is.
bool locate(const char *given, std::string &full) {
  if (!given || !*given) return false;
  // Existence isn't checked for an absolute path; a missing file shows up as the importer's error
  // in loaderRead.
  if (given[0] == '/') {
    full = given;
    return true;
  }
  // The search wants a writable buffer, so the name is copied, and one longer than the buffer is
  // cut.
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", given);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return false;
  char out[MAX_PATH_CHARS];
  if (path_toabsolutesystempath(path, name, out) != 0) return false;
  full = out;
  return true;
}

// Assimp's glTF import dereferences a skin's missing inverse bind matrices
// (optional in the format): such a file is refused before the import.
bool skinsHaveInverseBindMatrices(const std::string &full) {
  FILE *f = std::fopen(full.c_str(), "rb");
  // True here means that this check has no objection. A file that can't be opened is left for the
  // importer to report.
  if (!f) return true;
  std::string bytes;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  std::fclose(f);
  std::string json;
  // Binary glTF has a 12-byte header, then the first chunk's length at byte 12, its type at 16 and
  // its data at 20. A chunk of 100 bytes therefore needs a file of at least 120.
  if (bytes.size() >= 20 && bytes.compare(0, 4, "glTF") == 0) {
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    // Comparing with the size less 20 can't overflow, whatever length the file claims. A damaged
    // container passes this check and goes to the importer.
    if (bytes.compare(16, 4, "JSON") != 0 || length > bytes.size() - 20) return true;
    json = bytes.substr(20, length);
  } else {
    const size_t start = bytes.find_first_not_of(" \t\r\n");
    // Other formats leave here without a JSON parse: the text has to open with a brace and mention
    // skins.
    if (start == std::string::npos || bytes[start] != '{' || bytes.find("\"skins\"") == std::string::npos) return true;
    json = bytes;
  }
  t_jsonreader *reader = jsonreader_new();
  // Without a reader the question can't be answered, and the file is refused.
  if (!reader) return false;
  t_atom result;
  atom_setlong(&result, 0);
  const bool parsed = jsonreader_parse_len(reader, json.data(), (t_atom_long)json.size(), &result) == 0;
  object_free(reader);  // jsonreader_free is only its destructor
  if (!parsed || atom_gettype(&result) != atomtype_obj) return true;
  auto *d = static_cast<t_dictionary *>(atom_getobj(&result));
  bool ok = true;
  t_object *skins = nullptr;
  if (d && dictionary_getatomarray(d, sym("skins"), &skins) == KERR_NONE && skins) {
    long count = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(skins), &count, &atoms);
    for (long i = 0; i < count && ok; ++i) {
      // An entry that is not a dictionary counts as a skin without matrices.
      auto *skin = atom_gettype(atoms + i) == atomtype_obj ? static_cast<t_dictionary *>(atom_getobj(atoms + i)) : nullptr;
      if (!skin || !dictionary_hasentry(skin, sym("inverseBindMatrices"))) ok = false;
    }
  }
  // The skins array belongs to this dictionary, so it is released after the loop has finished with
  // the atoms.
  if (d) object_free(d);
  return ok;
}

// Replaces the kept import. The old one goes even when the new file fails, so a failed read leaves
// no scene behind. A scene record still loaded is not updated here: unload it before and load it
// again after. slot, when given, has room for two atoms, the name and 1 or 0.
t_ptr_int loaderRead(Loader *x, t_symbol *, long argc, t_atom *argv, t_atom *slot) {
  t_symbol *given = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : sym("");
  freeNodes(x);
  dropImport(x);
  std::string full;
  bool ok = false;
  try {
    // full doubles as the sign that the file was found: it stays empty when locate fails, which
    // leads to the last branch.
    if (locate(given->s_name, full) && !skinsHaveInverseBindMatrices(full)) {
      rvx_object_error(x->model, "rvx.gl.model: can't read %s: a skin has no inverse bind matrices", given->s_name);
    } else if (!full.empty()) {
      // Triangulated faces and shared vertices are asked for whatever the options say; the rest
      // follows the attributes as they stand at this moment.
      unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;
      if (x->gen_normals) flags |= aiProcess_GenSmoothNormals;
      if (x->gen_tangents) flags |= aiProcess_CalcTangentSpace;
      if (x->fix_normals) flags |= aiProcess_FixInfacingNormals;
      if (x->optimize) flags |= aiProcess_OptimizeMeshes;
      if (x->find_instances) flags |= aiProcess_FindInstances;
      // Has to be set before ReadFile, because the normals are generated during that call.
      x->importer->SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, x->smoothing_angle);
      x->scene = x->importer->ReadFile(full, flags);
      // ReadFile can return a scene flagged incomplete, for instance one without meshes; it is
      // refused like a failed import.
      ok = x->scene && x->scene->mRootNode && !(x->scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE);
      if (!ok) {
        rvx_object_error(x->model, "rvx.gl.model: can't read %s: %s", given->s_name, x->importer->GetErrorString());
        dropImport(x);
      } else {
        // Keeps the folder for texture lookup: "/models/cat/cat.obj" gives "/models/cat". For
        // "/cat.obj" it is empty, and besideModel's added slash still makes a path from the root.
        const size_t slash = full.rfind('/');
        *x->folder = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
      }
    } else {
      rvx_object_error(x->model, "rvx.gl.model: can't find file %s", given->s_name);
    }
  } catch (...) {
    dropImport(x);
    ok = false;
  }
  if (slot) {
    atom_setsym(slot, given);
    atom_setlong(slot + 1, ok ? 1 : 0);
  }
  return ok ? 0 : (t_ptr_int)kEror;
}

// Makes a record for the node, then for its subtree. Below the depth limit, or without memory, it
// answers null and that branch is left out while the rest of the tree goes on.
t_rvx_gl_model_node *makeNode(Loader *x, const aiNode *ai, t_rvx_gl_model_node *parent, t_symbol *model, long depth) {
  if (!ai || depth > kMaxDepth) return nullptr;
  auto *n = static_cast<t_rvx_gl_model_node *>(sysmem_newptrclear(sizeof(t_rvx_gl_model_node)));
  if (!n) return nullptr;
  // Entered in the owning list before the children are made, so freeNodes finds it even if an
  // exception ends the walk.
  x->nodes->push_back(n);
  n->name = modelName(model, ai->mName.C_Str());
  n->ainode = const_cast<aiNode *>(ai);
  n->parent = parent;
  n->animenable = 1;
  n->children = linklist_new();
  // Marks the items as plain data, so that freeing the list doesn't try to free them as objects.
  if (n->children) linklist_flags(n->children, ownflag_data);
  fromAssimp(ai->mTransformation, n->localmatrix);
  // The pose that "nodereset" goes back to, until "nodesetinitial" replaces it.
  std::memcpy(n->initialmatrix, n->localmatrix, sizeof n->localmatrix);
  t_rvx_gl_model_scene *r = x->record;
  hashtab_store(r->nodetable, n->name, reinterpret_cast<t_object *>(n));
  linklist_append(r->nodenames, n->name);
  for (unsigned c = 0; ai->mChildren && c < ai->mNumChildren; ++c)
    if (t_rvx_gl_model_node *child = makeNode(x, ai->mChildren[c], n, model, depth + 1))
      if (n->children) linklist_append(n->children, child);
  return n;
}

// Bounds of every mesh vertex under the world matrices of the nodes using it.
void bounds(Loader *x, float lo[3], float hi[3]) {
  // Starts with an inside-out box, so the first vertex sets both ends. If there is no vertex it
  // stays inside out, which is how makeNormalisation knows.
  for (int i = 0; i < 3; ++i) {
    lo[i] = FLT_MAX;
    hi[i] = -FLT_MAX;
  }
  const aiScene *s = x->scene;
  // Goes by nodes, not meshes: a mesh used by two nodes counts at both places, one used by none
  // doesn't count. The world matrices must be up to date.
  for (t_rvx_gl_model_node *n : *x->nodes) {
    const aiNode *ai = n->ainode;
    for (unsigned k = 0; k < ai->mNumMeshes; ++k) {
      const unsigned index = ai->mMeshes[k];
      if (index >= s->mNumMeshes || !s->mMeshes[index]) continue;
      const aiMesh *mesh = s->mMeshes[index];
      for (unsigned v = 0; mesh->mVertices && v < mesh->mNumVertices; ++v) {
        const aiVector3D &p = mesh->mVertices[v];
        const float *w = n->worldmatrix;
        // Column-order product with the point, the translation being in elements 12 to 14.
        const float q[3] = {w[0] * p.x + w[4] * p.y + w[8] * p.z + w[12], w[1] * p.x + w[5] * p.y + w[9] * p.z + w[13],
                            w[2] * p.x + w[6] * p.y + w[10] * p.z + w[14]};
        for (int i = 0; i < 3; ++i) {
          if (q[i] < lo[i]) lo[i] = q[i];
          if (q[i] > hi[i]) hi[i] = q[i];
        }
      }
    }
  }
}

// Fits the model into a box from -1 to 1 about the origin, with one scale for all axes to keep its
// proportions. If x runs from -1 to 3 and is the longest side, the scale is 2 / 4 = 0.5 and the
// shift -0.5, so -1 stays -1 and 3 becomes 1.
void makeNormalisation(Loader *x) {
  identity(x->normmatrix);
  if (!x->normalize) return;
  float lo[3], hi[3];
  bounds(x, lo, hi);
  if (lo[0] > hi[0]) return;
  float extent = 0.f;
  for (int i = 0; i < 3; ++i) extent = std::fmax(extent, hi[i] - lo[i]);
  // Written as a negation so that NaN is caught too. A single point or an infinite extent keeps
  // the identity.
  if (!(extent > 0.f) || !std::isfinite(extent)) return;
  const float scale = 2.f / extent;
  for (int i = 0; i < 3; ++i) {
    // Elements 0, 5 and 10 are the diagonal.
    x->normmatrix[i * 5] = scale;
    x->normmatrix[12 + i] = -(lo[i] + hi[i]) * 0.5f * scale;
  }
}

// Fills the record in an order that matters: the tables before makeNode, which stores into them;
// updateWorld before the bounds, which read world matrices; r->scene last, as other methods take
// it to mean that the scene is ready.
void *loaderLoadScene(Loader *x, t_rvx_gl_model_scene *r, long normalize, long verbose) {
  if (!r) return nullptr;
  try {
    freeNodes(x);
    x->record = r;
    x->normalize = normalize;
    r->normmatrix = x->normmatrix;
    // Without an import the record gets its matrix pointer and nothing else.
    if (!x->scene) return nullptr;
    r->nodetable = hashtab_new(0);
    r->nodenames = linklist_new();
    if (!r->nodetable || !r->nodenames) return nullptr;
    // The table and the name list don't own what they hold: freeing them leaves the node records
    // to freeNodes.
    hashtab_flags(r->nodetable, ownflag_data);
    linklist_flags(r->nodenames, ownflag_data);
    t_symbol *model = modelNameOf(x);
    r->root = makeNode(x, x->scene->mRootNode, nullptr, model, 0);
    updateWorld(r->root);
    // One group for each imported mesh, not for each node that uses it.
    r->numgroups = x->scene->mMeshes ? (t_atom_long)x->scene->mNumMeshes : 0;
    r->hasbones = 0;
    for (unsigned i = 0; i < (unsigned)r->numgroups; ++i)
      if (x->scene->mMeshes[i] && x->scene->mMeshes[i]->mNumBones > 0) r->hasbones = 1;
    makeNormalisation(x);
    r->scene = x->scene;
    if (verbose)
      rvx_object_post(x->model, "rvx.gl.model: %ld groups, %ld nodes", (long)r->numgroups, (long)x->nodes->size());
  } catch (...) {
    // Marks the half-built scene as not loaded; the nodes made so far stay listed for the next
    // freeNodes.
    r->scene = nullptr;
  }
  return nullptr;
}

// The import is kept, so "load_scene" can follow again without another "read".
void *loaderUnloadScene(Loader *x) {
  t_rvx_gl_model_scene *r = x->record;
  if (r) {
    if (r->nodetable) object_free(r->nodetable);
    if (r->nodenames) object_free(r->nodenames);
    r->nodetable = nullptr;
    r->nodenames = nullptr;
    r->root = nullptr;
  }
  freeNodes(x);
  x->record = nullptr;
  return nullptr;
}

// With a scene loaded the matrix is made anew from the nodes' present world matrices, so an
// animated model is fitted to its current pose. Otherwise just the flag is stored.
void *loaderNormalize(Loader *x, long v) {
  x->normalize = v;
  if (x->record && x->record->scene) makeNormalisation(x);
  return nullptr;
}

// Accepts the full or the imported name: for a model "cat", both "cat_head" and "head" find the
// same node. The full name is tried first.
t_rvx_gl_model_node *findNode(Loader *x, t_symbol *name) {
  if (!x->record || !x->record->nodetable || !name) return nullptr;
  t_object *found = nullptr;
  if (hashtab_lookup(x->record->nodetable, name, &found) == KERR_NONE && found)
    return reinterpret_cast<t_rvx_gl_model_node *>(found);
  // The imported name alone.
  if (hashtab_lookup(x->record->nodetable, modelName(modelNameOf(x), name->s_name), &found) == KERR_NONE && found)
    return reinterpret_cast<t_rvx_gl_model_node *>(found);
  return nullptr;
}

// Bound nodes take their animation node's transform as their own.
void followBindings(Loader *x) {
  // The bound object's world transform is stored as this node's local matrix, so the parent's
  // world matrix still applies on top of it. An object not found at the moment leaves the node's
  // matrix alone.
  for (t_rvx_gl_model_node *n : *x->nodes) {
    if (!n->animnode || !*n->animnode->s_name) continue;
    auto *anim = static_cast<t_object *>(object_findregistered(sym("nobox"), n->animnode));
    if (!anim) continue;
    long count = 0;
    t_atom *atoms = nullptr;
    // The values come back in memory allocated for the caller, which is why they are freed below
    // even when the count is not 16.
    if (object_attr_getvalueof(anim, sym("worldtransform"), &count, &atoms) == KERR_NONE && count == 16 && atoms)
      for (int i = 0; i < 16; ++i) n->localmatrix[i] = (float)atom_getfloat(atoms + i);
    if (atoms) sysmem_freeptr(atoms);
  }
}

// Brings the scene up to the present before it answers. Bindings are followed after the animator
// has written its poses, so a bound node overrides its animation; the world matrices come last to
// take in both. out is filled even if the update throws.
void *loaderGetinvxform(Loader *x, float *out) {
  try {
    if (x->record && x->record->scene) {
      if (x->record->reserved) animatorUpdate(reinterpret_cast<t_object *>(x->record->reserved));
      followBindings(x);
      updateWorld(x->record->root);
    }
  } catch (...) {
  }
  if (out) {
    if (x->normalize)
      std::memcpy(out, x->normmatrix, sizeof x->normmatrix);
    else
      identity(out);
  }
  return nullptr;
}

void *loaderGetmtlmode(Loader *, long flags) { return (void *)flags; }

// key, type and index come from one AI_MATKEY macro, which expands to all three. A colour the
// material lacks leaves the object's attribute at its own default.
void setColor(t_object *o, const char *attr, const aiMaterial *m, const char *key, unsigned type, unsigned index) {
  aiColor4D c(0.f, 0.f, 0.f, 1.f);
  if (aiGetMaterialColor(m, key, type, index, &c) != AI_SUCCESS) return;
  t_atom a[4];
  atom_setfloat(a, c.r);
  atom_setfloat(a + 1, c.g);
  atom_setfloat(a + 2, c.b);
  atom_setfloat(a + 3, c.a);
  object_attr_setvalueof(o, sym(attr), 4, a);
}

// Makes the colours object for one material and hands it over in mat->material, null if it can't
// be made. Without an imported material the object keeps its defaults.
void *loaderMatBuild(Loader *x, t_rvx_gl_model_mat *mat) {
  if (!mat) return nullptr;
  try {
    t_symbol *drawto = x->model ? object_attr_getsym(x->model, sym("drawto")) : nullptr;
    auto *o = static_cast<t_object *>(rvx_object_new(sym("rvx_gl_model_colors"), drawto ? drawto : sym("")));
    mat->material = o;
    mat->wrapper = 0;
    const aiMaterial *m = mat->aimaterial;
    if (!o || !m) return nullptr;
    setColor(o, "mat_diffuse", m, AI_MATKEY_COLOR_DIFFUSE);
    setColor(o, "mat_specular", m, AI_MATKEY_COLOR_SPECULAR);
    setColor(o, "mat_ambient", m, AI_MATKEY_COLOR_AMBIENT);
    setColor(o, "mat_emission", m, AI_MATKEY_COLOR_EMISSIVE);
    float shininess = 0.f;
    if (aiGetMaterialFloat(m, AI_MATKEY_SHININESS, &shininess) == AI_SUCCESS) {
      t_atom a;
      atom_setfloat(&a, shininess);
      object_attr_setvalueof(o, sym("shininess"), 1, &a);
    }
  } catch (...) {
  }
  return nullptr;
}

// A texture file's place: inside the model's folder. A path that would
// leave it is taken by its last part.
std::string besideModel(Loader *x, const std::string &given) {
  std::string rel = given;
  // Files written on Windows may use backslashes; they are turned first so that the tests below
  // see one kind of separator.
  for (char &c : rel)
    if (c == '\\') c = '/';
  // "textures/wood.png" stays as it is, while "../maps/wood.png" becomes "wood.png". Two dots
  // anywhere count, even inside a name.
  const bool leaves = rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos;
  if (leaves) {
    const size_t slash = rel.rfind('/');
    rel = slash == std::string::npos ? rel : rel.substr(slash + 1);
  }
  // Nothing usable is left of paths such as "maps/" after "..", or a lone ".."; the empty answer
  // means no texture.
  if (rel.empty() || rel == "..") return std::string();
  return *x->folder + "/" + rel;
}

// A 4-plane char matrix (A R G B) of the surface, uploaded to the texture.
void upload(t_object *tex, t_jsurface *s) {
  const int w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
  // The limit is 2^26 pixels, so 8192 x 8192 still passes. Widening before the product keeps it
  // from overflowing int.
  if (w < 1 || h < 1 || (long)w * h > (1L << 26)) return;
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_char;
  info.planecount = 4;
  info.dimcount = 2;
  info.dim[0] = w;
  info.dim[1] = h;
  auto *m = static_cast<t_object *>(rvx_object_new(sym("rvx_matrix"), &info));
  if (!m) return;
  // Asked again after creation because rows may be padded: the row step below has to be the
  // matrix's own dimstride, not w * 4.
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  for (int y = 0; data && y < h; ++y)
    for (int c = 0; c < w; ++c) {
      t_jrgba p;
      jgraphics_image_surface_get_pixel(s, c, y, &p);
      auto *cell = reinterpret_cast<unsigned char *>(data + y * info.dimstride[1] + c * 4);
      // The surface gives values from 0 to 1, which are scaled and rounded: 0.5 becomes 128. Alpha
      // goes first to match the A R G B plane order.
      cell[0] = (unsigned char)std::lround(p.alpha * 255.0);
      cell[1] = (unsigned char)std::lround(p.red * 255.0);
      cell[2] = (unsigned char)std::lround(p.green * 255.0);
      cell[3] = (unsigned char)std::lround(p.blue * 255.0);
    }
  t_atom a;
  atom_setobj(&a, m);
  object_method_typed(tex, sym("rvx_matrix"), 1, &a, nullptr);
  object_free(m);
}

// Splits the path because the image reader takes a folder's path id and a bare file name. The path
// must contain a slash, which besideModel sees to.
t_jsurface *decodeFile(const std::string &file) {
  const size_t slash = file.rfind('/');
  char name[MAX_PATH_CHARS];
  short path = 0;
  if (path_frompathname(file.substr(0, slash).c_str(), &path, name) != 0) return nullptr;
  return jgraphics_image_surface_create_from_file(file.substr(slash + 1).c_str(), path);
}

// Resolves references such as "*3" to the scene's texture 3. The whole rest must be a number
// within the table, so "*" and "*3x" are refused.
t_jsurface *decodeEmbedded(const aiScene *scene, const char *ref) {
  if (!scene || !ref || ref[0] != '*') return nullptr;
  char *end = nullptr;
  const long index = std::strtol(ref + 1, &end, 10);
  if (end == ref + 1 || *end || index < 0 || !scene->mTextures || (unsigned long)index >= scene->mNumTextures)
    return nullptr;
  const aiTexture *t = scene->mTextures[index];
  // Only compressed images (height 0, width the byte count) are decoded.
  if (!t || !t->pcData || t->mHeight != 0 || t->mWidth == 0) return nullptr;
  return jgraphics_image_surface_create_from_filedata(t->pcData, t->mWidth);
}

// Makes the texture for one of seven material slots, numbered in the order of kTypes, from the
// first texture of that type. Null means none is named or it can't be read.
void *loaderCreateMeshTexture(Loader *x, const aiMaterial *m, long slot, t_symbol *drawto, long) {
  static const aiTextureType kTypes[7] = {aiTextureType_DIFFUSE,  aiTextureType_SPECULAR, aiTextureType_AMBIENT,
                                          aiTextureType_EMISSIVE, aiTextureType_HEIGHT,   aiTextureType_NORMALS,
                                          aiTextureType_SHININESS};
  if (!m || slot < 0 || slot > 6) return nullptr;
  try {
    aiString ref;
    if (aiGetMaterialTextureCount(m, kTypes[slot]) < 1 ||
        aiGetMaterialTexture(m, kTypes[slot], 0, &ref, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != AI_SUCCESS)
      return nullptr;
    const std::string given = ref.C_Str();
    const bool embedded = !given.empty() && given[0] == '*';
    const std::string key = embedded ? given : besideModel(x, given);
    if (key.empty()) return nullptr;
    // Materials that name the same file share one texture object. The map lasts until freeNodes,
    // so a newly loaded scene makes its textures again.
    auto known = x->textures->find(key);
    if (known != x->textures->end()) return known->second;
    t_jsurface *surface = embedded ? decodeEmbedded(x->scene, given.c_str()) : decodeFile(key);
    if (!surface) {
      rvx_object_error(x->model, "rvx.gl.model: can't read texture %s", given.c_str());
      return nullptr;
    }
    auto *tex = static_cast<t_object *>(rvx_object_new(sym("rvx_gl_texture"), drawto ? drawto : sym("")));
    if (tex) {
      const size_t slash = key.rfind('/');
      const std::string base = slash == std::string::npos ? key : key.substr(slash + 1);
      object_attr_setsym(tex, sym("name"), modelName(modelNameOf(x), base.c_str()));
      upload(tex, surface);
      (*x->textures)[key] = tex;
    }
    // Reached whether or not the texture object could be made, so the decoded image is released
    // either way.
    jgraphics_surface_destroy(surface);
    return tex;
  } catch (...) {
    return nullptr;
  }
}

void *loaderMatTexInit(Loader *, t_rvx_gl_model_mat *) { return nullptr; }

void *loaderAimat4(Loader *, const aiMatrix4x4 *m, float *out) {
  if (m && out) fromAssimp(*m, out);
  return nullptr;
}

void *loaderUpdateunitnode(Loader *, long) { return nullptr; }

// The first atom names the node. The world matrices are computed again after any message, so a
// changed local matrix reaches the children at once.
void *loaderNodemessage(Loader *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return nullptr;
  t_rvx_gl_model_node *n = findNode(x, atom_getsym(argv));
  if (!n) return nullptr;
  if (s == sym("nodebind")) {
    // A "nodebind" without a name unbinds; the node then keeps the last matrix it took from the
    // binding.
    n->animnode = argc > 1 && atom_gettype(argv + 1) == atomtype_sym ? atom_getsym(argv + 1) : nullptr;
  } else if (s == sym("nodereset")) {
    // The binding has to go as well, or the next "getinvxform" would overwrite the restored
    // matrix.
    n->animnode = nullptr;
    std::memcpy(n->localmatrix, n->initialmatrix, sizeof n->localmatrix);
  } else if (s == sym("nodesetinitial")) {
    std::memcpy(n->initialmatrix, n->localmatrix, sizeof n->localmatrix);
  } else if (s == sym("nodeanimenable")) {
    n->animenable = argc > 1 ? (long)atom_getlong(argv + 1) : 1;
  }
  if (x->record) updateWorld(x->record->root);
  return nullptr;
}

}  // namespace

void identity(float *m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.f : 0.f;
}

// b acts first on a point, then a. The product is built in a local array, so out may be the same
// matrix as a or b.
void multiply(const float *a, const float *b, float *out) {
  float r[16];
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0.f;
      for (int k = 0; k < 4; ++k) v += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = v;
    }
  std::memcpy(out, r, sizeof r);
}

// Assimp stores rows, so this transposes: the translation a4, b4, c4 lands in elements 12, 13 and
// 14.
void fromAssimp(const aiMatrix4x4 &m, float *out) {
  const float rows[4][4] = {{m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4},
                            {m.d1, m.d2, m.d3, m.d4}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[c * 4 + r] = rows[r][c];
}

// For a model "cat", "./Body" becomes "cat_Body". Nodes, channels and textures are all named
// through here, which is what lets lookups by name match. Names are cut at RVX_MODEL_NAME_MAX, so
// long ones that differ only past that point become the same.
t_symbol *modelName(t_symbol *model, const char *imported) {
  if (!imported) imported = "";
  if (std::strlen(imported) >= 3 && imported[0] == '.' && imported[1] == '/') imported += 2;
  char name[RVX_MODEL_NAME_MAX];
  std::snprintf(name, sizeof name, "%s_%s", model ? model->s_name : "", imported);
  return gensym(name);
}

namespace {
// Goes from parent to children, since a child's matrix needs its parent's finished world matrix.
// The depth limit is the one makeNode builds to.
void world(t_rvx_gl_model_node *n, const float *parent, long depth) {
  if (!n || depth > kMaxDepth) return;
  if (parent)
    multiply(parent, n->localmatrix, n->worldmatrix);
  else
    std::memcpy(n->worldmatrix, n->localmatrix, sizeof n->worldmatrix);
  for (int i = 0; i < 3; ++i) n->worldpos[i] = n->worldmatrix[12 + i];
  const long count = n->children ? (long)linklist_getsize(n->children) : 0;
  for (long c = 0; c < count; ++c)
    world(static_cast<t_rvx_gl_model_node *>(linklist_getindex(n->children, c)), n->worldmatrix, depth + 1);
}
}  // namespace

void updateWorld(t_rvx_gl_model_node *root) { world(root, nullptr, 0); }

bool registerLoader() {
  if (g_class) return true;
  // RVX_METHOD_CANT as the argument type hands loaderNew its model pointer as it is, not as atoms.
  void *c = rvx_class_new(sym("rvx_gl_model_assimp"), asMethod(loaderNew), asMethod(loaderFree), sizeof(Loader),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return false;
  struct M {
    const char *name;
    method fn;
  };
  // The casts drop the argument types, so these names form a contract with the callers: a changed
  // signature has to be changed there too.
  const M methods[] = {
      {"read", asMethod(loaderRead)},
      {"load_scene", asMethod(loaderLoadScene)},
      {"unload_scene", asMethod(loaderUnloadScene)},
      {"normalize", asMethod(loaderNormalize)},
      {"getinvxform", asMethod(loaderGetinvxform)},
      {"getmtlmode", asMethod(loaderGetmtlmode)},
      {"mat_build", asMethod(loaderMatBuild)},
      {"create_mesh_texture", asMethod(loaderCreateMeshTexture)},
      {"mat_tex_init", asMethod(loaderMatTexInit)},
      {"aimat4_to_rvxmat4", asMethod(loaderAimat4)},
      {"updateunitnode", asMethod(loaderUpdateunitnode)},
      {"nodemessage", asMethod(loaderNodemessage)},
  };
  for (const M &m : methods) rvx_class_addmethod(c, m.fn, m.name, RVX_METHOD_CANT, 0L);
  struct A {
    const char *name, *type;
    long offset;
  };
  // The attributes are stored straight into the fields, without a setter, so a new value has no
  // effect on the present import and counts from the next "read".
  const A attrs[] = {{"gen_normals", "long", (long)offsetof(Loader, gen_normals)},
                     {"gen_tangents", "long", (long)offsetof(Loader, gen_tangents)},
                     {"fix_normals", "long", (long)offsetof(Loader, fix_normals)},
                     {"optimize", "long", (long)offsetof(Loader, optimize)},
                     {"find_instances", "long", (long)offsetof(Loader, find_instances)},
                     {"smoothing_angle", "float32", (long)offsetof(Loader, smoothing_angle)}};
  for (const A &a : attrs)
    rvx_class_addattr(c, attr_offset_new(a.name, sym(a.type), RVX_ATTR_FLAGS, nullptr, nullptr, a.offset));
  rvx_class_register(c);
  // Set last, so a failed attempt can be repeated and a finished one is not made twice.
  g_class = c;
  return true;
}

}  // namespace rvxmodel
