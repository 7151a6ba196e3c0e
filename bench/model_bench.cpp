// The model object's costs: reading a model of 100 meshes and 100,000
// triangles (generated here as OBJ text) with Assimp's import and the
// scene build, the scene build alone from the kept import, and the
// animator's update of 50 bones (one animation moving each bone of a
// chain, with the world matrices of every node after it); the skinning
// and upload of a 10,000-vertex mesh with four weights a vertex over 30
// bones, as every draw does it, and the draw of an unskinned 100-mesh
// model into an off-screen frame.
// Anchor: models are loaded while a patch runs and animated every frame;
// skinned models are skinned on the processor at every draw.
// Targets: the scene build (excluding Assimp's import) within 100 ms, the
// bone update within 0.2 ms, the skinning within 1 ms a draw, and no
// buffer rebuild in an unchanged draw (the "rebuilds" counter). Run under
// xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/gl_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/model/model_internal.h"
#include "frameworks/RuvexAPI/boxes/model/model_bundle_internal.h"
#include "zel/application.h"

namespace {

// Set once by ready() and used for every model path, so ready() must have returned true before
// writeFile or readModel is called.
std::string g_folder;

bool ready() {
  // The setup runs on the first call only and its result is kept: after a failure every later
  // benchmark is skipped too, without a second attempt.
  static bool ok = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-model-bench-XXXXXX");
    m_obj_init();
    ext_main(nullptr);
    vekstatus_initgl();
    if (!rvx_class_findbyname(gensym("rvx_gl_model")) || !rvxmodel::registerClasses()) return false;
    char folder[] = "/tmp/zel-model-bench-files-XXXXXX";
    if (!mkdtemp(folder)) return false;
    g_folder = folder;
    return true;
  }();
  return ok;
}

bool writeFile(const std::string &name, const std::string &text) {
  FILE *f = std::fopen((g_folder + "/" + name).c_str(), "wb");
  if (!f) return false;
  // Writes by size, not up to a terminator, because grid.bin is full of zero bytes.
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return true;
}

// 100 groups of 1,000 triangles: a strip of 1,002 vertices each.
std::string bigObj() {
  std::string obj;
  // Reserved ahead: the text comes to between 3 and 4 MB, so the appends never have to move it.
  obj.reserve(8 << 20);
  char line[96];
  // OBJ counts vertices from 1 and across the whole file, not per group, so the base moves on by
  // 1,002 after each group: 1, 1003, 2005.
  long base = 1;
  for (int g = 0; g < 100; ++g) {
    for (int v = 0; v < 1002; ++v) {
      // Vertices zigzag between two rows: 0 to 3 land on (0,0), (0,1), (1,0) and (1,1). The group
      // number is the z coordinate, which puts each strip in a plane of its own.
      std::snprintf(line, sizeof line, "v %d %d %d\n", v / 2, v % 2, g);
      obj += line;
    }
    std::snprintf(line, sizeof line, "o g%d\n", g);
    obj += line;
    for (int t = 0; t < 1000; ++t) {
      // Each triangle shares two vertices with the one before. The last of the first group is 1000
      // 1001 1002, so 1,000 triangles use all 1,002 vertices and reach into no other group.
      std::snprintf(line, sizeof line, "f %ld %ld %ld\n", base + t, base + t + 1, base + t + 2);
      obj += line;
    }
    base += 1002;
  }
  return obj;
}

std::string base64(const std::string &bytes) {
  char *text = nullptr;
  int32_t length = 0;
  b64_encode_nonl(bytes.data(), (int32_t)bytes.size(), &text, &length);
  // The encoder's text is copied before it is released, and a null result gives an empty string.
  // Trailing line ends and zero bytes then come off, since the text is placed inside a JSON
  // string.
  std::string out(text ? text : "", text ? (size_t)length : 0);
  if (text) sysmem_freeptr(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\0')) out.pop_back();
  return out;
}

// A triangle skinned to a chain of 50 bones, and one animation with a
// translation channel for each bone.
std::string fiftyBones() {
  constexpr int kBones = 50;
  std::string bytes;
  // Appends a block and returns the offset where it starts. There is no padding here: every block
  // is a multiple of four bytes long, so the offsets come out aligned as 0, 36, 60, 108, 3308 and
  // 3316.
  auto add = [&](const void *p, size_t n) {
    const size_t at = bytes.size();
    bytes.append(static_cast<const char *>(p), n);
    return at;
  };
  const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Four joint slots for each of three vertices, all naming joint 0, and the weights below give
  // the first slot everything. The other 49 bones move no vertex; they are there to be animated.
  const uint16_t joints[12] = {0};
  const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // Becomes one identity matrix per bone: d * 5 hits elements 0, 5, 10 and 15, the diagonal.
  float ibm[16 * kBones] = {};
  for (int b = 0; b < kBones; ++b)
    for (int d = 0; d < 4; ++d) ibm[b * 16 + d * 5] = 1;
  // Two keys, at 0 and 1 second, between which a bone moves from the origin to (0, 1, 0). All
  // fifty channels share this one pair of arrays through sampler 0.
  const float times[2] = {0, 1};
  const float moves[6] = {0, 0, 0, 0, 1, 0};
  // A braced list is evaluated left to right, so the blocks lie in the buffer in the order
  // written. The JSON refers to them by that position, and len must list them in the same order.
  const size_t o[6] = {add(tri, sizeof tri),         add(joints, sizeof joints), add(weights, sizeof weights),
                       add(ibm, sizeof ibm),         add(times, sizeof times),   add(moves, sizeof moves)};
  const size_t len[6] = {sizeof tri, sizeof joints, sizeof weights, sizeof ibm, sizeof times, sizeof moves};
  std::string views, nodes = "{\"name\":\"holder\",\"mesh\":0,\"skin\":0},", jointList, channels, samplers;
  for (int i = 0; i < 6; ++i)
    views += std::string(i ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(o[i]) +
             ",\"byteLength\":" + std::to_string(len[i]) + "}";
  // The mesh holder is node 0, so bone b is node b + 1 and its child node b + 2: bone 0 is node 1
  // with child 2. The last bone gets neither a child nor a trailing comma, which JSON would not
  // allow.
  for (int b = 0; b < kBones; ++b) {
    nodes += "{\"name\":\"bone" + std::to_string(b) + "\",\"translation\":[0,1,0]" +
             (b + 1 < kBones ? ",\"children\":[" + std::to_string(b + 2) + "]" : std::string()) + "}" +
             (b + 1 < kBones ? "," : "");
    jointList += std::string(b ? "," : "") + std::to_string(b + 1);
    channels += std::string(b ? "," : "") + "{\"sampler\":0,\"target\":{\"node\":" + std::to_string(b + 1) +
                ",\"path\":\"translation\"}}";
  }
  // The scene lists nodes 0 and 1 as roots, the holder and the first bone; the other bones hang
  // below that one. Accessor i reads buffer view i, so the inverse bind matrices are 3, the key
  // times 4 and the key values 5. Moving a block in the buffer means renumbering these.
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" + nodes +
         "],\"skins\":[{\"joints\":[" + jointList +
         "],\"inverseBindMatrices\":3}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,"
         "\"JOINTS_0\":1,\"WEIGHTS_0\":2}}]}],\"animations\":[{\"name\":\"wave\",\"samplers\":[{\"input\":4,"
         "\"output\":5}],\"channels\":[" +
         channels + "]}],\"buffers\":[{\"byteLength\":" + std::to_string(bytes.size()) +
         ",\"uri\":\"data:application/octet-stream;base64," + base64(bytes) + "\"}],\"bufferViews\":[" + views +
         "],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],"
         "\"max\":[1,1,0]},{\"bufferView\":1,\"componentType\":5123,\"count\":3,\"type\":\"VEC4\"},"
         "{\"bufferView\":2,\"componentType\":5126,\"count\":3,\"type\":\"VEC4\"},"
         "{\"bufferView\":3,\"componentType\":5126,\"count\":" + std::to_string(kBones) + ",\"type\":\"MAT4\"},"
         "{\"bufferView\":4,\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\",\"min\":[0],\"max\":[1]},"
         "{\"bufferView\":5,\"componentType\":5126,\"count\":2,\"type\":\"VEC3\"}]}";
}

// The typed "read", its answer dropped.
void read(t_rvx_gl_model *x, t_atom *file) {
  // Starts as a plain integer, so the type test below reads a defined value even if the call
  // stores no answer.
  t_atom rv;
  atom_setlong(&rv, 0);
  object_method_typed(x, gensym("read"), 1, file, &rv);
  // An answer that is an object is released here; otherwise each pass of a timed loop would leave
  // one behind.
  if (atom_gettype(&rv) == atomtype_obj) object_free(atom_getobj(&rv));
}

// Returns null only when the object cannot be made. A failed read still returns the object, so
// callers look at the built flag or the group count themselves. The caller frees it.
t_rvx_gl_model *readModel(const std::string &file) {
  auto *x = static_cast<t_rvx_gl_model *>(rvx_object_new(gensym("rvx_gl_model"), gensym("")));
  if (!x) return nullptr;
  t_atom a;
  atom_setsym(&a, gensym((g_folder + "/" + file).c_str()));
  read(x, &a);
  return x;
}

void BM_ReadAndBuild100Meshes100kTriangles(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  // The library may call a benchmark function several times while it settles on an iteration
  // count; the static keeps the file from being generated again each time.
  static const bool written = writeFile("big.obj", bigObj());
  if (!written) return state.SkipWithError("cannot write the model");
  t_rvx_gl_model *x = readModel("big.obj");
  if (!x) return state.SkipWithError("no model");
  t_atom a;
  atom_setsym(&a, gensym((g_folder + "/big.obj").c_str()));
  // The object has already read the file once, so every timed read replaces a loaded model instead
  // of filling an empty object.
  for (auto _ : state) read(x, &a);
  if (x->scene.numgroups != 100) state.SkipWithError("the model did not build its 100 groups");
  object_free(x);
}
BENCHMARK(BM_ReadAndBuild100Meshes100kTriangles)->Unit(benchmark::kMillisecond);

void BM_SceneBuild100Meshes(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  static const bool written = writeFile("big.obj", bigObj());
  if (!written) return state.SkipWithError("cannot write the model");
  t_rvx_gl_model *x = readModel("big.obj");
  if (!x || !x->built) return state.SkipWithError("no model");
  for (auto _ : state) {
    // Each build has to start without a scene, so the old one is unloaded first, and the measured
    // time includes that unloading.
    model_unload_scene(x);
    model_load_scene(x);
  }
  if (x->scene.numgroups != 100) state.SkipWithError("the model did not build its 100 groups");
  object_free(x);
}
BENCHMARK(BM_SceneBuild100Meshes)->Unit(benchmark::kMillisecond);

void BM_AnimatorUpdate50Bones(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  static const bool written = writeFile("bones.gltf", fiftyBones());
  if (!written) return state.SkipWithError("cannot write the model");
  t_rvx_gl_model *x = readModel("bones.gltf");
  if (!x || !x->built || !x->scene.hasbones) return state.SkipWithError("no skinned model");
  t_atom at[2];
  atom_setlong(at, 0);
  double t = 0;
  for (auto _ : state) {
    // The time climbs by 0.01 to about 1 and then drops to 0, so it covers the span of the
    // animation's keys and differs from the previous pass at every update.
    t = t >= 1 ? 0 : t + 0.01;
    atom_setfloat(at + 1, t);
    object_method_typed(x, gensym("animtime"), 2, at, nullptr);
  }
  object_free(x);
}
BENCHMARK(BM_AnimatorUpdate50Bones)->Unit(benchmark::kMicrosecond);

// A grid of 100 x 100 vertices in two triangles a cell, each vertex
// weighted 0.25 by four of a chain of 30 bones; the buffer in a file of
// its own.
std::string skinnedGrid() {
  constexpr int kSide = 100, kVertices = kSide * kSide, kBones = 30;
  std::string bytes;
  // Like the helper in fiftyBones, but it first pads to a multiple of four, the alignment glTF
  // asks of the floats and 32-bit indices stored here. With the present sizes no padding is added;
  // a block of odd length would need it.
  auto add = [&](const void *p, size_t n) {
    while (bytes.size() % 4) bytes += '\0';
    const size_t at = bytes.size();
    bytes.append(static_cast<const char *>(p), n);
    return at;
  };
  std::vector<float> pos;
  std::vector<uint16_t> joints;
  std::vector<float> weights;
  for (int v = 0; v < kVertices; ++v) {
    pos.insert(pos.end(), {(float)(v % kSide) / kSide, (float)(v / kSide) / kSide, 0.f});
    for (int j = 0; j < 4; ++j) {
      // The offsets 0, 7, 14 and 21 stay distinct modulo 30, so a vertex never names the same bone
      // twice: vertex 25 gets bones 25, 2, 9 and 16. The four weights of 0.25 add up to 1.
      joints.push_back((uint16_t)((v + j * 7) % kBones));
      weights.push_back(0.25f);
    }
  }
  std::vector<uint32_t> index;
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      // The lower corner of a cell. Cell 0 gives triangles 0 1 100 and 1 101 100, both wound the
      // same way. The loops stop one short of the side, so the largest index is 9,999; 99 x 99
      // cells make 19,602 triangles.
      const uint32_t a = (uint32_t)(y * kSide + x);
      index.insert(index.end(), {a, a + 1, a + kSide, a + 1, a + kSide + 1, a + kSide});
    }
  std::vector<float> ibm(16 * kBones, 0.f);
  for (int b = 0; b < kBones; ++b)
    for (int d = 0; d < 4; ++d) ibm[(size_t)(b * 16 + d * 5)] = 1;
  const size_t o[5] = {add(pos.data(), pos.size() * 4), add(joints.data(), joints.size() * 2),
                       add(weights.data(), weights.size() * 4), add(ibm.data(), ibm.size() * 4),
                       add(index.data(), index.size() * 4)};
  const size_t len[5] = {pos.size() * 4, joints.size() * 2, weights.size() * 4, ibm.size() * 4, index.size() * 4};
  // The model text names this file by a relative address, so it has to lie in the same folder as
  // grid.gltf.
  if (!writeFile("grid.bin", bytes)) return "";
  std::string views, nodes = "{\"name\":\"holder\",\"mesh\":0,\"skin\":0},", jointList;
  for (int i = 0; i < 5; ++i)
    views += std::string(i ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(o[i]) +
             ",\"byteLength\":" + std::to_string(len[i]) + "}";
  for (int b = 0; b < kBones; ++b) {
    // Bones sit 0.01 apart, so the chain of 30 spans about 0.3 of a grid that is nearly 1 high.
    // Node numbers are shifted by one for the holder, as in fiftyBones.
    nodes += "{\"name\":\"bone" + std::to_string(b) + "\",\"translation\":[0,0.01,0]" +
             (b + 1 < kBones ? ",\"children\":[" + std::to_string(b + 2) + "]" : std::string()) + "}" +
             (b + 1 < kBones ? "," : "");
    jointList += std::string(b ? "," : "") + std::to_string(b + 1);
  }
  const std::string n = std::to_string(kVertices);
  // Positions, joints and weights must all give the same count, one entry per vertex. The index
  // accessor declares 32-bit integers and has to change together with the element type of the
  // index vector.
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" + nodes +
         "],\"skins\":[{\"joints\":[" + jointList +
         "],\"inverseBindMatrices\":3}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,"
         "\"JOINTS_0\":1,\"WEIGHTS_0\":2},\"indices\":4}]}],\"buffers\":[{\"byteLength\":" +
         std::to_string(bytes.size()) + ",\"uri\":\"grid.bin\"}],\"bufferViews\":[" + views +
         "],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" + n +
         ",\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,1,0]},{\"bufferView\":1,\"componentType\":5123,\"count\":" + n +
         ",\"type\":\"VEC4\"},{\"bufferView\":2,\"componentType\":5126,\"count\":" + n +
         ",\"type\":\"VEC4\"},{\"bufferView\":3,\"componentType\":5126,\"count\":" + std::to_string(kBones) +
         ",\"type\":\"MAT4\"},{\"bufferView\":4,\"componentType\":5125,\"count\":" + std::to_string(index.size()) +
         ",\"type\":\"SCALAR\"}]}";
}

void BM_SkinAndUpload10kVertices30Bones(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  static const bool written = writeFile("grid.gltf", skinnedGrid());
  if (!written) return state.SkipWithError("cannot write the model");
  t_rvx_gl_model *x = readModel("grid.gltf");
  if (!x || !x->built || x->scene.numgroups < 1) return state.SkipWithError("no skinned model");
  t_rvx_gl_model_mesh *m = x->meshes[0];
  // Checks the mesh as imported, not as written, so that the time reported really belongs to
  // 10,000 vertices and 30 bones. The null tests come first because the later ones read through
  // those pointers.
  if (!m || !m->aimesh || m->aimesh->mNumVertices != 10000 || linklist_getsize(m->bonenames) != 30)
    return state.SkipWithError("the mesh is not 10,000 vertices over 30 bones");
  for (auto _ : state) {
    // Skinning comes before the resubmit, so that the upload carries the positions of this pass.
    // Both are called directly, which leaves the rest of a draw out of the time.
    rvx_gl_model_mesh_doskinning(m, x->scene.nodetable, x->invxform);
    rvx_gl_model_resubmit_buffers(m);
    benchmark::DoNotOptimize(m->skinpos[0]);
  }
  object_free(x);
}
BENCHMARK(BM_SkinAndUpload10kVertices30Bones)->Unit(benchmark::kMicrosecond);

void BM_Draw100UnskinnedMeshes(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no engine");
  if (rvx_gl_available() != 1) return state.SkipWithError("no GLX display");
  static const bool written = writeFile("big.obj", bigObj());
  if (!written) return state.SkipWithError("cannot write the model");
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dimcount = 2;
  info.dim[0] = 64;
  info.dim[1] = 48;
  auto *frame = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  // The frame must be registered before the renderer and the model are made, as both are given its
  // name. The pointer that registration returns replaces the old one and is what gets freed later.
  frame = frame ? static_cast<t_object *>(rvx_object_register(frame, gensym("model_bench_frame"))) : nullptr;
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("model_bench_frame")));
  // A non-null answer from setup counts as failure. Either object may be null at this point, so
  // each is tested before it is freed.
  if (!frame || !render || object_method(render, gensym("setup")) != nullptr) {
    if (render) object_free(render);
    if (frame) object_free(frame);
    return state.SkipWithError("no off-screen frame");
  }
  auto *x = static_cast<t_rvx_gl_model *>(rvx_object_new(gensym("rvx_gl_model"), gensym("model_bench_frame")));
  t_atom a;
  atom_setsym(&a, gensym((g_folder + "/big.obj").c_str()));
  if (x) read(x, &a);
  if (!x || x->scene.numgroups != 100) {
    if (x) object_free(x);
    object_free(render);
    object_free(frame);
    return state.SkipWithError("the model did not build its 100 groups");
  }
  // One untimed frame lets the first draw build its buffers before the build count is taken;
  // otherwise that work would show up as a rebuild.
  object_method(render, gensym("erase"));
  object_method(render, gensym("draw"));
  const long builds = x->meshes[0]->builds;
  for (auto _ : state) {
    object_method(render, gensym("erase"));
    object_method(render, gensym("draw"));
  }
  // The difference over the whole loop, not per draw, and for the first mesh only. It stays 0 as
  // long as unchanged draws keep that mesh's buffers.
  state.counters["rebuilds"] = (double)(x->meshes[0]->builds - builds);
  // The model goes first, then the renderer, then the frame both were given by name; the failure
  // paths above keep the same order.
  object_free(x);
  object_free(render);
  object_free(frame);
}
BENCHMARK(BM_Draw100UnskinnedMeshes)->Unit(benchmark::kMillisecond);

}  // namespace
