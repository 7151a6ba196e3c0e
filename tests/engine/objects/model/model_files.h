// Small model files of our own, written into a test's folder: OBJ groups
// with a material file and a PNG texture, and glTF node trees (with a
// skinned bar and its animation) whose buffers are embedded as base64.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "zel/zel.h"

namespace modeltest {

// "<name>.obj" with one triangle per group, group g using material
// g % materials; "<name>.mtl" with those materials, the first textured by
// "checker.png" (written too, 2 x 2 pixels) when `texture` is set.
inline void writeObj(const zel::test::TempFolder &dir, const std::string &name, int groups, int materials,
                     bool texture) {
  std::string mtl;
  for (int m = 0; m < materials; ++m) {
    mtl += "newmtl mat" + std::to_string(m) + "\n";
    mtl += "Kd " + std::to_string(0.25 * (m + 1)) + " 0.5 0.75\nKs 0.1 0.2 0.3\nNs 12\n";
    if (m == 0 && texture) mtl += "map_Kd checker.png\n";
  }
  dir.write(name + ".mtl", mtl);
  std::string obj = "mtllib " + name + ".mtl\n";
  for (int g = 0; g < groups; ++g) {
    const std::string x0 = std::to_string(2 * g), x1 = std::to_string(2 * g + 1);
    obj += "v " + x0 + " 0 0\nv " + x1 + " 0 0\nv " + x0 + " 1 0\n";
  }
  obj += "vt 0 0\nvt 1 0\nvt 0 1\n";
  for (int g = 0; g < groups; ++g) {
    const int b = 3 * g;
    obj += "o group" + std::to_string(g) + "\nusemtl mat" + std::to_string(g % materials) + "\n";
    obj += "f " + std::to_string(b + 1) + "/1 " + std::to_string(b + 2) + "/2 " + std::to_string(b + 3) + "/3\n";
  }
  dir.write(name + ".obj", obj);
  if (texture) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        jgraphics_image_surface_set_pixel(s, x, y, t_jrgba{(x + y) % 2 ? 1.0 : 0.0, 0.0, 0.0, 1.0});
    short path = 0;
    char leaf[MAX_FILENAME_CHARS];
    path_frompathname(dir.path().c_str(), &path, leaf);
    jgraphics_image_surface_writepng(s, "checker.png", path, 72);
    jgraphics_surface_destroy(s);
  }
}

// A JSON string literal.
inline std::string jsonString(const std::string &s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct Buffer {
  std::string bytes;
  std::string views, accessors;
  int count = 0;
  // Adds floats or shorts as one accessor; its index.
  int add(const void *data, size_t size, int componentType, const char *type, int elements,
          const std::string &extra = "") {
    while (bytes.size() % 4) bytes += '\0';
    const size_t offset = bytes.size();
    bytes.append(static_cast<const char *>(data), size);
    if (count) {
      views += ",";
      accessors += ",";
    }
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(size) + "}";
    accessors += "{\"bufferView\":" + std::to_string(count) + ",\"componentType\":" + std::to_string(componentType) +
                 ",\"count\":" + std::to_string(elements) + ",\"type\":\"" + type + "\"" + extra + "}";
    return count++;
  }
  std::string uri() const {
    char *text = nullptr;
    int32_t length = 0;
    b64_encode_nonl(bytes.data(), (int32_t)bytes.size(), &text, &length);
    std::string code(text ? text : "", text ? (size_t)length : 0);
    while (!code.empty() && (code.back() == '\n' || code.back() == '\0')) code.pop_back();
    std::string out = "data:application/octet-stream;base64," + code;
    if (text) sysmem_freeptr(text);
    return out;
  }
};

inline const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
inline const char *kTriangleBounds = ",\"min\":[0,0,0],\"max\":[1,1,0]";

// A glTF node: its name and the indices of its children; node 0 is the
// scene's one root and carries a triangle.
struct Node {
  std::string name;
  std::vector<int> children;
};

inline std::string gltf(const std::vector<Node> &nodes) {
  Buffer b;
  const int pos = b.add(kTriangle, sizeof kTriangle, 5126, "VEC3", 3, kTriangleBounds);
  std::string n;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i) n += ",";
    n += "{\"name\":" + jsonString(nodes[i].name);
    if (i == 0) n += ",\"mesh\":0";
    if (!nodes[i].children.empty()) {
      n += ",\"children\":[";
      for (size_t c = 0; c < nodes[i].children.size(); ++c) n += (c ? "," : "") + std::to_string(nodes[i].children[c]);
      n += "]";
    }
    n += "}";
  }
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + n +
         "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(pos) +
         "}}]}],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) + ",\"uri\":\"" + b.uri() +
         "\"}],\"bufferViews\":[" + b.views + "],\"accessors\":[" + b.accessors + "]}";
}

// A root "bar" (a triangle skinned to two bones) and the bone chain
// "./arm" (at y 1) -> "hand", whose one animation "lift" moves "hand"
// from (0, 0, 0) at 0 s to (0, 2, 0) at 1 s.
// Without `inverse` the skin leaves out its (optional) inverse bind matrices.
inline std::string skinnedBar(bool inverse = true) {
  Buffer b;
  const int pos = b.add(kTriangle, sizeof kTriangle, 5126, "VEC3", 3, kTriangleBounds);
  const uint16_t joints[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  const int jt = b.add(joints, sizeof joints, 5123, "VEC4", 3);
  const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0};
  const int wt = b.add(weights, sizeof weights, 5126, "VEC4", 3);
  const float times[2] = {0, 1};
  const int in = b.add(times, sizeof times, 5126, "SCALAR", 2, ",\"min\":[0],\"max\":[1]");
  const float moves[6] = {0, 0, 0, 0, 2, 0};
  const int out = b.add(moves, sizeof moves, 5126, "VEC3", 2);
  // Inverse bind matrices: the arm's undoes its y 1, the hand's its y 1.
  float ibm[32] = {};
  for (int m = 0; m < 2; ++m) {
    for (int d = 0; d < 4; ++d) ibm[m * 16 + d * 5] = 1;
    ibm[m * 16 + 13] = -1;
  }
  const int ibmAccessor = b.add(ibm, sizeof ibm, 5126, "MAT4", 2);
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":["
         "{\"name\":\"bar\",\"children\":[1,3]},"
         "{\"name\":\"./arm\",\"translation\":[0,1,0],\"children\":[2]},"
         "{\"name\":\"hand\"},"
         "{\"name\":\"skin_holder\",\"mesh\":0,\"skin\":0}],"
         "\"skins\":[{\"joints\":[1,2]" +
         (inverse ? ",\"inverseBindMatrices\":" + std::to_string(ibmAccessor) : std::string()) + "}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
         std::to_string(pos) + ",\"JOINTS_0\":" + std::to_string(jt) + ",\"WEIGHTS_0\":" + std::to_string(wt) +
         "}}]}],"
         "\"animations\":[{\"name\":\"lift\",\"samplers\":[{\"input\":" +
         std::to_string(in) + ",\"output\":" + std::to_string(out) +
         ",\"interpolation\":\"LINEAR\"}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"translation\"}}]}],"
         "\"buffers\":[{\"byteLength\":" +
         std::to_string(b.bytes.size()) + ",\"uri\":\"" + b.uri() + "\"}],\"bufferViews\":[" + b.views +
         "],\"accessors\":[" + b.accessors + "]}";
}

// One indexed triangle mesh: `vertices` positions (and normals when asked)
// and `faces` triangles through every vertex; its node is the root
// "shape". Vertex i lies at (i / 10, i % 2, i / 100).
inline std::string indexedMesh(int vertices, int faces, bool normals) {
  Buffer b;
  std::vector<float> pos, nor;
  for (int i = 0; i < vertices; ++i) {
    pos.insert(pos.end(), {i / 10.f, (float)(i % 2), i / 100.f});
    nor.insert(nor.end(), {0.f, 0.f, 1.f});
  }
  std::vector<uint32_t> index;
  for (int f = 0; f < faces; ++f)
    index.insert(index.end(), {(uint32_t)((2 * f) % vertices), (uint32_t)((2 * f + 1) % vertices),
                               (uint32_t)((2 * f + 2) % vertices)});
  const std::string bounds = ",\"min\":[0,0,0],\"max\":[" + std::to_string((vertices - 1) / 10.f) + ",1," +
                             std::to_string((vertices - 1) / 100.f) + "]";
  const int p = b.add(pos.data(), pos.size() * sizeof(float), 5126, "VEC3", vertices, bounds);
  std::string attributes = "\"POSITION\":" + std::to_string(p);
  if (normals) attributes += ",\"NORMAL\":" + std::to_string(b.add(nor.data(), nor.size() * sizeof(float), 5126, "VEC3", vertices));
  const int ix = b.add(index.data(), index.size() * sizeof(uint32_t), 5125, "SCALAR", (int)index.size());
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"shape\","
         "\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{" +
         attributes + "},\"indices\":" + std::to_string(ix) + "}]}],\"buffers\":[{\"byteLength\":" +
         std::to_string(b.bytes.size()) + ",\"uri\":\"" + b.uri() + "\"}],\"bufferViews\":[" + b.views +
         "],\"accessors\":[" + b.accessors + "]}";
}

// One triangle mesh used by two nodes: "left" at x -1 and "right" at
// y 2, both children of the root "pair".
inline std::string sharedMesh() {
  Buffer b;
  const int pos = b.add(kTriangle, sizeof kTriangle, 5126, "VEC3", 3, kTriangleBounds);
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":["
         "{\"name\":\"pair\",\"children\":[1,2]},"
         "{\"name\":\"left\",\"mesh\":0,\"translation\":[-1,0,0]},"
         "{\"name\":\"right\",\"mesh\":0,\"translation\":[0,2,0]}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
         std::to_string(pos) + "}}]}],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) +
         ",\"uri\":\"" + b.uri() + "\"}],\"bufferViews\":[" + b.views + "],\"accessors\":[" + b.accessors + "]}";
}

// Four vertices, (1, 0, 0), (0, 1, 0), (0, 0, 1) and (1, 1, 1), skinned to
// the bones "a" (at y 1) and "b" (at x 2), children of the root "body",
// with identity inverse bind matrices: vertex 0 by a 0.25 and b 0.75,
// vertex 1 by a alone, vertex 2 by b alone, vertex 3 by no bone.
inline std::string twoBoneSkin() {
  Buffer b;
  const float pos[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  const int p = b.add(pos, sizeof pos, 5126, "VEC3", 4, ",\"min\":[0,0,0],\"max\":[1,1,1]");
  const uint16_t joints[16] = {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  const int jt = b.add(joints, sizeof joints, 5123, "VEC4", 4);
  const float weights[16] = {0.25f, 0.75f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  const int wt = b.add(weights, sizeof weights, 5126, "VEC4", 4);
  float ibm[32] = {};
  for (int m = 0; m < 2; ++m)
    for (int d = 0; d < 4; ++d) ibm[m * 16 + d * 5] = 1;
  const int ib = b.add(ibm, sizeof ibm, 5126, "MAT4", 2);
  const uint16_t index[6] = {0, 1, 2, 1, 2, 3};
  const int ix = b.add(index, sizeof index, 5123, "SCALAR", 6);
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":["
         "{\"name\":\"body\",\"children\":[1,2,3]},"
         "{\"name\":\"a\",\"translation\":[0,1,0]},"
         "{\"name\":\"b\",\"translation\":[2,0,0]},"
         "{\"name\":\"holder\",\"mesh\":0,\"skin\":0}],"
         "\"skins\":[{\"joints\":[1,2],\"inverseBindMatrices\":" +
         std::to_string(ib) + "}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
         ",\"JOINTS_0\":" + std::to_string(jt) + ",\"WEIGHTS_0\":" + std::to_string(wt) + "},\"indices\":" +
         std::to_string(ix) + "}]}],\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) + ",\"uri\":\"" +
         b.uri() + "\"}],\"bufferViews\":[" + b.views + "],\"accessors\":[" + b.accessors + "]}";
}

}  // namespace modeltest
