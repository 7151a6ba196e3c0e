// Device documents for tests, built by hand as the application's writer
// lays them out: blocks of a tag, a 32-bit little-endian length and data.
// Also a "devprobe" box that records, while it is made, what the device
// load context tells it.

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace zel::test {

inline std::string le32(uint32_t n) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = (char)((n >> (8 * i)) & 0xff);
  return out;
}

// One block; length overrides the data's own length when given.
inline std::string tzdvBlock(const std::string &tag, const std::string &data, int64_t length = -1) {
  return tag.substr(0, 4) + le32(length < 0 ? (uint32_t)data.size() : (uint32_t)length) + data;
}

// A document as the writer makes it: "tzpf", the annotation when given
// (with its zero byte), "ptch".
inline std::string tzdvDocument(const std::string &type, const std::string &patcher, const char *anno = nullptr) {
  std::string doc = tzdvBlock("tzpf", type);
  if (anno) doc += tzdvBlock("anno", std::string(anno) + '\0');
  return doc + tzdvBlock("ptch", patcher);
}

inline void writeBytes(const std::string &file, const std::string &bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What one devprobe saw while it was made.
struct DevSeen {
  std::string tag;
  long isDevicePatcher = -1;  // fileutils_is_lowload_tzdv of its patcher
  bool hasInfo = false;
  bool hasType = false;
  t_atom_long type = 0;
  t_symbol *name = nullptr;
  t_atom_long frozen = 0;
  t_object *collective = nullptr;
};

inline std::vector<DevSeen> &devSeen() {
  static std::vector<DevSeen> seen;
  return seen;
}

inline void *devprobeNew(t_symbol *, long argc, t_atom *argv);

inline t_class *devprobeClass() {
  static t_class *c = [] {
    t_class *k = class_new("devprobe", zel::asMethod(devprobeNew), nullptr, sizeof(t_object), nullptr, atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

inline void *devprobeNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_object *>(object_alloc(devprobeClass()));
  DevSeen s;
  s.tag = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(&argv[0])->s_name : "";
  s.isDevicePatcher = fileutils_is_lowload_tzdv(gensym("#P")->s_thing);
  if (t_dictionary *info = fileutils_get_tzdv_info()) {
    s.hasInfo = true;
    s.hasType = dictionary_getlong(info, gensym("tzdvtype"), &s.type) == 0;
    dictionary_getsym(info, gensym("name"), &s.name);
    dictionary_getlong(info, gensym("frozen"), &s.frozen);
    dictionary_getobject(info, gensym("collective"), &s.collective);
  }
  devSeen().push_back(s);
  return x;
}


// Writes a collective of one entry into the folder.
inline void writeCollective(const char *name, short folder, const char *entry, t_fourcc type,
                            const std::string &bytes, long flags) {
  t_xpcoll *x = nullptr;
  ASSERT_EQ(xpcoll_beginwrite(name, folder, &x), 0);
  t_handle h = sysmem_newhandle((t_ptr_size)bytes.size());
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  EXPECT_NE(xpcoll_addhandle(x, h, entry, type, 0, 0, flags, 0), nullptr);
  sysmem_freehandle(h);
  xpcoll_endwrite(x);
  xpcoll_free(x);
}

}  // namespace zel::test
