// The model's mesh records: a group's GPU geometry, its chunk for matrix
// output, its bones, and the skinning done on the processor at each draw.
// Every index read from the file is checked against the mesh's own counts:
// a face or a weight naming a vertex the mesh does not have is skipped.
#include <assimp/scene.h>

#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/model/model_internal.h"
#include "rvx/rvx_math.h"

namespace {

// Each list tells setView which part of the geometry a buffer fills. The lists are passed on
// without a length and end in 0.
const int32_t kPositionTags[] = {2, 22, 0};
const int32_t kTexcoordTags[] = {3, 22, 0};
const int32_t kNormalTags[] = {4, 22, 0};
const int32_t kTangentTags[] = {9, 22, 0};
const int32_t kIndexTags[] = {6, 18, 0};

void identity(float *m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.f : 0.f;
}

// A face gives a triangle only with three indices, all of them vertices of
// the mesh; further indices are left out.
bool usableFace(const aiFace &f, unsigned vertices) {
  // buildBuffers, buildChunk and skinChunk share this test, so they skip faces by one rule. With 4
  // vertices, a face 0 2 3 passes and 0 2 4 does not; a quad 0 1 2 3 yields only the triangle 0 1
  // 2.
  if (f.mNumIndices < 3 || !f.mIndices) return false;
  for (unsigned k = 0; k < 3; ++k)
    if (f.mIndices[k] >= vertices) return false;
  return true;
}

// The record lives only for this call, and the data stays the caller's: buildBuffers frees its
// index array right after handing it over.
void setView(t_rvx_gl_geometry *g, const int32_t *tags, int64_t bytes, void *data) {
  t_rvx_gl_buffer_data record{};
  rvx_gl_buffer_data_create_tagged(&record, tags, bytes, data);
  t_rvx_gl_buffer_data *records[1] = {&record};
  object_method(g, vs_setdata, (void *)1, records);
  rvx_gl_buffer_data_destroy_tagged(&record);
}

// Clearing the pointers along with the count keeps the three in step and makes a second call
// harmless.
void releaseSkin(t_rvx_gl_model_mesh *m) {
  if (m->skinpos) sysmem_freeptr(m->skinpos);
  if (m->skinnormal) sysmem_freeptr(m->skinnormal);
  m->skinpos = m->skinnormal = nullptr;
  m->skinvertices = 0;
}

// The copy relies on aiVector3D being three packed floats. With n at 0 one float is still
// allocated, so a null result means the allocation failed. The caller owns the memory.
float *copyOf(const aiVector3D *v, unsigned n) {
  auto *out = static_cast<float *>(sysmem_newptr((t_ptr_size)(n ? n * 3 * sizeof(float) : sizeof(float))));
  if (out && v && n) std::memcpy(out, v, n * 3 * sizeof(float));
  return out;
}

// An existing geometry is reused and its views are set again; rvx_gl_model_mesh_rebuild_buffers
// drops it first to get a new one. The GPU starts with the imported pose, and skinpos and
// skinnormal start as copies of it.
void buildBuffers(t_rvx_gl_model_mesh *m) {
  const aiMesh *mesh = m->aimesh;
  if (!mesh) return;
  if (!m->geometry) m->geometry = static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry));
  if (!m->geometry) return;
  ++m->builds;
  // Without positions n is 0, so usableFace refuses each face and the index view goes out with no
  // bytes.
  const unsigned n = mesh->mVertices ? mesh->mNumVertices : 0;
  const int64_t bytes = (int64_t)n * 3 * (int64_t)sizeof(float);
  setView(m->geometry, kPositionTags, bytes, mesh->mVertices);
  releaseSkin(m);
  m->skinpos = copyOf(mesh->mVertices, n);
  m->skinvertices = m->skinpos ? (long)n : 0;
  if (mesh->mTextureCoords[0]) setView(m->geometry, kTexcoordTags, bytes, mesh->mTextureCoords[0]);
  if (mesh->mNormals && n) {
    setView(m->geometry, kNormalTags, bytes, mesh->mNormals);
    m->skinnormal = copyOf(mesh->mNormals, n);
    // Dropping the positions too keeps a null skinnormal meaning "no normals" and turns skinning
    // off for this group, since the skinning functions need skinpos.
    if (!m->skinnormal) releaseSkin(m);
  }
  if (mesh->mTangents && n) setView(m->geometry, kTangentTags, bytes, mesh->mTangents);
  const unsigned faces = mesh->mFaces ? mesh->mNumFaces : 0;
  // There is room for at least one triangle, so a mesh without faces does not look like a failed
  // allocation.
  auto *index = static_cast<uint32_t *>(sysmem_newptr((t_ptr_size)((faces ? faces : 1) * 3 * sizeof(uint32_t))));
  if (!index) return;
  int64_t count = 0;
  for (unsigned f = 0; f < faces; ++f) {
    if (!usableFace(mesh->mFaces[f], n)) continue;
    for (unsigned k = 0; k < 3; ++k) index[count++] = mesh->mFaces[f].mIndices[k];
  }
  // The size follows the indices written, not the face count: 10 faces with 2 refused give 24
  // indices, 96 bytes.
  setView(m->geometry, kIndexTags, count * (int64_t)sizeof(uint32_t), index);
  sysmem_freeptr(index);
}

// A borrowed window on a chunk's vertex matrix. The stride is in bytes, hence the char pointer.
// at() checks no range, so callers compare with count first and give up when data is null.
struct Cells {
  char *data = nullptr;
  long stride = 0, count = 0;
  float *at(long i) const { return reinterpret_cast<float *>(data + i * stride); }
};

Cells cellsOf(t_rvx_glchunk *c) {
  Cells out;
  if (!c || !c->m_vertex) return out;
  t_rvx_matrix_info info;
  object_method(c->m_vertex, _rvx_sym_getinfo, &info);
  object_method(c->m_vertex, _rvx_sym_getdata, &out.data);
  out.stride = (long)info.dimstride[0];
  out.count = (long)info.dim[0];
  // The callers write floats 0 to 7 of a cell, so fewer planes or another type make the matrix
  // unusable; stride and count stay set, and only data tells.
  if (info.planecount < 8 || info.type != _rvx_sym_float32) out.data = nullptr;
  return out;
}

// Only the scale on the diagonal and the translation are used; other terms of the matrix are
// ignored. With mx[0] at 0.5 and mx[12] at -1, an x of 4 becomes 1.
void placeNormalized(float *cell, const float *p, long on, const float *mx) {
  if (on) {
    cell[0] = p[0] * mx[0] + mx[12];
    cell[1] = p[1] * mx[5] + mx[13];
    cell[2] = p[2] * mx[10] + mx[14];
  } else {
    cell[0] = p[0];
    cell[1] = p[1];
    cell[2] = p[2];
  }
}

void buildChunk(t_rvx_gl_model_mesh *m, long normalize, const float *mx) {
  const aiMesh *mesh = m->aimesh;
  // The flag and the matrix are kept because skinChunk places the skinned positions with them at
  // later draws. A null mx leaves the stored matrix as it was, identity for a new record.
  m->normalize = normalize;
  if (mx) std::memcpy(m->normmatrix, mx, sizeof m->normmatrix);
  if (!mesh) return;
  const unsigned faces = mesh->mFaces ? mesh->mNumFaces : 0;
  // A mesh without faces has no cells to hand out: no chunk, and nothing lacks.
  if (faces == 0) return;
  // Sized for three corners of each face, refused ones included. Cells are filled without gaps, so
  // 10 faces with 2 refused fill the first 24 of 30.
  t_rvx_glchunk *c = rvx_glchunk_new(vs_triangles, 8, (long)faces * 3, 0);
  Cells cells = cellsOf(c);
  if (!c || !cells.data) {
    if (c) rvx_glchunk_delete(c);
    rvx_gl_object_error(m->ob3d ? ob3d_rvxob_get(m->ob3d) : nullptr, "rvx.gl.model: out of memory.");
    return;
  }
  const unsigned n = mesh->mNumVertices;
  const aiVector3D *uv = mesh->mTextureCoords[0];
  long next = 0;
  for (unsigned f = 0; f < faces && next + 3 <= cells.count; ++f) {
    const aiFace &face = mesh->mFaces[f];
    if (!usableFace(face, n)) continue;
    for (unsigned k = 0; k < 3; ++k) {
      const unsigned v = face.mIndices[k];
      float *cell = cells.at(next++);
      const float zero[3] = {0, 0, 0};
      const float *p = mesh->mVertices ? &mesh->mVertices[v].x : zero;
      placeNormalized(cell, p, normalize, m->normmatrix);
      if (uv) {
        cell[3] = uv[v].x;
        cell[4] = uv[v].y;
      }
      if (mesh->mNormals) {
        cell[5] = mesh->mNormals[v].x;
        cell[6] = mesh->mNormals[v].y;
        cell[7] = mesh->mNormals[v].z;
      }
    }
  }
  m->chunk = c;
}

// Walks the faces in buildChunk's order with the same test, so a corner lands in the cell it had
// at build time. Only positions and normals are rewritten; texture coordinates stay.
void skinChunk(t_rvx_gl_model_mesh *m) {
  const aiMesh *mesh = m->aimesh;
  Cells cells = cellsOf(m->chunk);
  if (!mesh || !cells.data || !m->skinpos) return;
  const unsigned n = (unsigned)m->skinvertices;
  const unsigned faces = mesh->mFaces ? mesh->mNumFaces : 0;
  long next = 0;
  for (unsigned f = 0; f < faces && next + 3 <= cells.count; ++f) {
    const aiFace &face = mesh->mFaces[f];
    if (!usableFace(face, n)) continue;
    for (unsigned k = 0; k < 3; ++k) {
      const unsigned v = face.mIndices[k];
      float *cell = cells.at(next++);
      placeNormalized(cell, m->skinpos + v * 3, m->normalize, m->normmatrix);
      if (m->skinnormal) std::memcpy(cell + 5, m->skinnormal + v * 3, 3 * sizeof(float));
    }
  }
}

void buildBones(t_rvx_gl_model_mesh *m, t_rvx_gl_model_node *root, t_symbol *model) {
  const aiMesh *mesh = m->aimesh;
  if (!mesh || !mesh->mBones) return;
  for (unsigned b = 0; b < mesh->mNumBones; ++b) {
    aiBone *bone = mesh->mBones[b];
    if (!bone || bone->mName.length == 0) continue;
    // The bone goes through the same naming rule as the imported nodes, which lets
    // find_node_with_name match the two by symbol.
    t_symbol *name = rvx_gl_model_name(model, bone->mName.C_Str());
    auto *rec = static_cast<t_rvx_gl_model_bone *>(rvx_object_new(vs_rvx_gl_model_bone, name));
    if (!rec) continue;
    t_rvx_gl_model_node *node = find_node_with_name(root, name);
    // A second bone of one name would leave the first unreachable in the table.
    if (!node || hashtab_lookup(m->bones, name, nullptr) == KERR_NONE) {
      // The record is not in the table yet, so it must be freed here.
      object_free(rec);
      continue;
    }
    rec->ainode = node->ainode;
    rec->aibone = bone;
    // Without a loader the offset keeps the identity that boneNew gave it.
    if (m->loader) rvx_object_method(m->loader, vs_aimat4_to_rvxmat4, &bone->mOffsetMatrix, rec->offset);
    std::memcpy(rec->skin, rec->offset, sizeof rec->skin);
    rvx_mat3_from_mat4(reinterpret_cast<t_rvx_mat3 *>(rec->normal), reinterpret_cast<const t_rvx_mat4 *>(rec->skin));
    // The table now owns the bone. Its name joins bonenames only here, so the list holds just the
    // bones made, in mesh order.
    hashtab_store(m->bones, name, &rec->ob);
    linklist_append(m->bonenames, name);
  }
}

}  // namespace

extern "C" {

t_rvx_gl_model_node *find_node_with_name(t_rvx_gl_model_node *node, t_symbol *name) {
  if (!node) return nullptr;
  // Symbols are unique for a text, so comparing pointers is enough. The search goes depth first, a
  // node before its children, and the first match wins.
  if (node->name == name) return node;
  const long n = node->children ? (long)linklist_getsize(node->children) : 0;
  for (long i = 0; i < n; ++i)
    if (t_rvx_gl_model_node *found =
            find_node_with_name(static_cast<t_rvx_gl_model_node *>(linklist_getindex(node->children, i)), name))
      return found;
  return nullptr;
}

t_rvx_gl_model_mesh *rvx_gl_model_mesh_new(t_rvx_ob3d *ob3d, t_object *loader) {
  auto *m = static_cast<t_rvx_gl_model_mesh *>(rvx_getbytes(sizeof(t_rvx_gl_model_mesh)));
  if (!m) return nullptr;
  // Zeroed fields let rvx_gl_model_mesh_free release a record that is only partly built, as the
  // check at the end requires.
  std::memset(m, 0, sizeof *m);
  m->ob3d = ob3d;
  m->loader = loader;
  m->texturenames = linklist_new();
  m->instances = linklist_new();
  m->bones = hashtab_new(0);
  m->bonenames = linklist_new();
  m->indexcache = rvx_gl_cache_new(1, 1, GL_UNSIGNED_INT);
  m->tangentcache = rvx_gl_cache_new(1, 1, GL_FLOAT);
  m->bitangentcache = rvx_gl_cache_new(1, 1, GL_FLOAT);
  bool vbos = true;
  // The assignment stands before "&& vbos", so each slot is still filled after an earlier one has
  // failed.
  for (t_object *&v : m->vbo) vbos = (v = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_vbo))) && vbos;
  if (m->texturenames) linklist_flags(m->texturenames, ownflag_data);
  if (m->instances) linklist_flags(m->instances, ownflag_data);
  if (m->bonenames) linklist_flags(m->bonenames, ownflag_data);
  // Normalizing with an identity matrix changes no position, so these defaults are neutral until
  // buildChunk stores the model's values.
  m->normalize = 1;
  identity(m->normmatrix);
  identity(m->prevmodelview);
  if (!m->texturenames || !m->instances || !m->bones || !m->bonenames || !m->indexcache || !m->tangentcache ||
      !m->bitangentcache || !vbos) {
    rvx_gl_model_mesh_free(m);
    return nullptr;
  }
  return m;
}

void rvx_gl_model_mesh_free(t_rvx_gl_model_mesh *m) {
  if (!m) return;
  // The caches and the other parts are tested one by one because the constructor may hand over an
  // incomplete record. The object, loader, imported mesh and material are only borrowed and are
  // left alone.
  for (t_rvx_gl_cache *c : {m->indexcache, m->tangentcache, m->bitangentcache})
    if (c) rvx_gl_cache_free(c);
  for (t_object *v : m->vbo)
    if (v) object_free(v);
  if (m->texturenames) object_free(m->texturenames);
  if (m->instances) object_free(m->instances);
  releaseSkin(m);
  if (m->bones) object_free(m->bones);  // frees the bones
  if (m->bonenames) object_free(m->bonenames);
  if (m->geometry) rvx_gl_geometry_free(m->geometry);
  rvx_freebytes(m, sizeof *m);
}

void rvx_gl_model_mesh_build_groups(t_rvx_gl_model_mesh **meshes, long count, const aiScene *scene,
                                    t_rvx_gl_model_node *root, t_symbol *model, long normalize,
                                    const float *normmatrix) {
  if (!meshes || !scene || !scene->mMeshes) return;
  t_rvx_gl_model_mesh *previous = nullptr;
  // Records beyond the scene's mesh count keep a null aimesh, which the other functions test for.
  for (long i = 0; i < count && i < (long)scene->mNumMeshes; ++i) {
    t_rvx_gl_model_mesh *m = meshes[i];
    if (!m) continue;
    m->aimesh = scene->mMeshes[i];
    buildBuffers(m);
    buildChunk(m, normalize, normmatrix);
    // Groups without a chunk are passed over: if group 1 of three has no faces, group 0's chunk
    // links straight to group 2's.
    if (previous && previous->chunk && m->chunk) previous->chunk->next_chunk = m->chunk;
    if (m->chunk) previous = m;
    buildBones(m, root, model);
  }
}

void rvx_gl_model_mesh_rebuild_buffers(t_rvx_gl_model_mesh *m) {
  if (!m) return;
  if (m->geometry) rvx_gl_geometry_free(m->geometry);
  // buildBuffers creates a geometry only when this is null. The rebuild also resets the skinned
  // copies to the imported pose.
  m->geometry = nullptr;
  buildBuffers(m);
}

// Sends the result of rvx_gl_model_mesh_doskinning to the GPU, so it belongs after that call.
// Indices and texture coordinates do not change with the pose and are not sent again.
void rvx_gl_model_resubmit_buffers(t_rvx_gl_model_mesh *m) {
  if (!m || !m->geometry || !m->skinpos || !m->aimesh) return;
  const int64_t bytes = (int64_t)m->skinvertices * 3 * (int64_t)sizeof(float);
  setView(m->geometry, kPositionTags, bytes, m->skinpos);
  if (m->aimesh->mNormals && m->skinnormal) setView(m->geometry, kNormalTags, bytes, m->skinnormal);
}

void rvx_gl_model_mesh_doskinning(t_rvx_gl_model_mesh *m, t_hashtab *nodetable, const float *invxform) {
  const aiMesh *mesh = m ? m->aimesh : nullptr;
  // Leaving before the arrays are cleared keeps the imported pose for a mesh without bones.
  if (!mesh || mesh->mNumBones == 0 || !m->skinpos || !mesh->mVertices) return;
  const unsigned n = (unsigned)m->skinvertices;
  // The bones add their shares, so the sums must start at zero. A vertex weighted 0.75 and 0.25
  // whose bones move x to 4 and 8 ends at 3 + 2 = 5.
  std::memset(m->skinpos, 0, (size_t)n * 3 * sizeof(float));
  if (m->skinnormal) std::memset(m->skinnormal, 0, (size_t)n * 3 * sizeof(float));
  const long bones = (long)linklist_getsize(m->bonenames);
  for (long b = 0; b < bones; ++b) {
    auto *name = static_cast<t_symbol *>(linklist_getindex(m->bonenames, b));
    t_object *found = nullptr;
    if (hashtab_lookup(m->bones, name, &found) != KERR_NONE || !found) continue;
    auto *bone = reinterpret_cast<t_rvx_gl_model_bone *>(found);
    auto *skin = reinterpret_cast<t_rvx_mat4 *>(bone->skin);
    // The fallback when the node table has no entry for this bone: the offset alone then serves as
    // the skin matrix.
    std::memcpy(bone->skin, bone->offset, sizeof bone->skin);
    t_object *node = nullptr;
    if (nodetable && hashtab_lookup(nodetable, name, &node) == KERR_NONE && node) {
      t_rvx_mat4 world;
      // Works on a copy, so applying invxform does not alter the node's own world matrix.
      std::memcpy(world.m, reinterpret_cast<t_rvx_gl_model_node *>(node)->worldmatrix, sizeof world.m);
      if (invxform) {
        t_rvx_mat4 w0;
        std::memcpy(w0.m, invxform, sizeof w0.m);
        rvx_mat4_mult(&world, &w0, &world);
      }
      // The offset applies first, taking the vertex into the bone's space, then the node's world
      // matrix and last invxform.
      rvx_mat4_mult(skin, &world, reinterpret_cast<const t_rvx_mat4 *>(bone->offset));
    }
    auto *normal = reinterpret_cast<t_rvx_mat3 *>(bone->normal);
    // Normals use a 3x3 matrix, so the bone's translation does not shift them.
    rvx_mat3_from_mat4(normal, skin);
    const aiBone *ai = bone->aibone;
    if (!ai || !ai->mWeights) continue;
    for (unsigned w = 0; w < ai->mNumWeights; ++w) {
      const unsigned v = ai->mWeights[w].mVertexId;
      if (v >= n) continue;  // a weight past the mesh's vertices
      const float weight = ai->mWeights[w].mWeight;
      // Reads the imported vertex, not the last skinned one, so each pass starts from the same
      // pose and errors do not build up.
      t_rvx_vec3 p{mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z}, q;
      rvx_mat4_mult_vec3_pos(&q, skin, &p);
      float *out = m->skinpos + v * 3;
      out[0] += weight * q.x;
      out[1] += weight * q.y;
      out[2] += weight * q.z;
      if (m->skinnormal && mesh->mNormals) {
        t_rvx_vec3 a{mesh->mNormals[v].x, mesh->mNormals[v].y, mesh->mNormals[v].z}, r;
        rvx_mat3_mult_vec3(&r, normal, &a);
        float *o = m->skinnormal + v * 3;
        o[0] += weight * r.x;
        o[1] += weight * r.y;
        o[2] += weight * r.z;
      }
    }
  }
}

void rvx_gl_model_mesh_drawchunk(t_rvx_gl_model_mesh *m) {
  if (!m || !m->chunk) return;
  t_rvx_glchunk *next = m->chunk->next_chunk;
  // The link is cut so that only this group's chunk goes out, and it is put back below even when
  // drawing fails.
  m->chunk->next_chunk = nullptr;
  if (m->aimesh && m->aimesh->mNumBones > 0) skinChunk(m);
  // For kind 'c' the model and the state are null; an observer must rely on the mesh record alone.
  if (rvx_gl_model_draw_observer) rvx_gl_model_draw_observer(nullptr, m, nullptr, 'c');
  if (rvx_ob3d_draw_chunk(m->ob3d, m->chunk) != kVekNone)
    rvx_gl_object_error(m->ob3d ? ob3d_rvxob_get(m->ob3d) : nullptr, "rvx.gl.model: error drawing chunk.");
  m->chunk->next_chunk = next;
}

}  // extern "C"
