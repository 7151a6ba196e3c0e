// "maketzdv": wraps a patcher file into a device document, the blocks
// "tzpf" (the device type), optionally "anno" (a text and its zero byte)
// and "ptch" (the file's bytes), every length 32-bit little-endian. The
// document is written beside its target and renamed into place, so a
// failed write leaves an older document whole; a source too large for the
// 32-bit length is refused.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/zelobj_documents.h"
#include "zel/filedialog.h"
#include "zel/host/files.h"
#include "zel/zel.h"

namespace zel::app {
namespace {

constexpr size_t kNameBytes = 2048;
constexpr uint64_t kLargestSource = UINT32_MAX;

using zel::files::fourcc;
const t_fourcc kSourceTypes[] = {fourcc("JSON"), fourcc("zelb"), fourcc("TEXT")};

struct TypeWord {
  const char *word;
  const char *type;
};
const TypeWord kTypeWords[] = {{"", "aaaa"},
                               {"audio", "aaaa"},
                               {"a", "aaaa"},
                               {"midi", "mmmm"},
                               {"m", "mmmm"},
                               {"instrument", "iiii"},
                               {"i", "iiii"},
                               {"notealgorithm_generator", "nagg"},
                               {"notealgorithm_transformation", "natt"}};

// The device type of the first atom, and whether it was a type word.
const char *deviceType(long argc, t_atom *argv, bool *word) {
  *word = true;
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return "aaaa";
  const char *first = atom_getsym(argv)->s_name;
  for (const TypeWord &t : kTypeWords)
    if (std::strcmp(first, t.word) == 0) return t.type;
  *word = false;
  return "aaaa";
}

void putTag(std::vector<char> &out, const char *tag) { out.insert(out.end(), tag, tag + 4); }

void putLength(std::vector<char> &out, uint32_t n) {
  for (int i = 0; i < 4; ++i) out.push_back((char)((n >> (8 * i)) & 0xFF));
}

// The source file's name and folder: given, located, or chosen.
bool findSource(long argc, t_atom *argv, long at, char *name, short *path) {
  if (argc > at + 1 && atom_gettype(argv + at) == atomtype_sym) {
    std::strncpy(name, atom_getsym(argv + at)->s_name, kNameBytes - 1);
    *path = (short)atom_getlong(argv + at + 1);
    return true;
  }
  t_fourcc type = 0;
  if (argc > at && atom_gettype(argv + at) == atomtype_sym && atom_getsym(argv + at)->s_name[0]) {
    std::strncpy(name, atom_getsym(argv + at)->s_name, kNameBytes - 1);
    if (locatefile_extended(name, path, &type, kSourceTypes, 3) == 0) return true;
    name[0] = 0;
  }
  return open_dialog(name, path, &type, kSourceTypes, 3) == 0;
}

// The document's bytes, or false (nothing to write).
bool buildDocument(const char *name, short path, const char *type, const char *annotation,
                   std::vector<char> &doc) {
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, READ_PERM) != 0 || !f) return false;
  uint64_t size = 0;
  bool ok = sysfile_geteof_64(f, &size) == 0 && size > 0;
  if (ok && size > kLargestSource) {
    object_error(nullptr, "maketzdv: %s: too large for a device document", name);
    ok = false;
  }
  if (ok) {
    putTag(doc, "tzpf");
    putLength(doc, 4);
    putTag(doc, type);
    if (annotation) {
      putTag(doc, "anno");
      putLength(doc, (uint32_t)std::strlen(annotation) + 1);
      doc.insert(doc.end(), annotation, annotation + std::strlen(annotation) + 1);
    }
    putTag(doc, "ptch");
    putLength(doc, (uint32_t)size);
    const size_t start = doc.size();
    doc.resize(start + size);
    t_ptr_size count = (t_ptr_size)size;
    ok = sysfile_read(f, &count, doc.data() + start) == 0 && (uint64_t)count == size;
  }
  sysfile_close(f);
  return ok;
}

std::string targetName(const char *source) {
  std::string out = source;
  const size_t dot = out.rfind('.');
  if (dot != std::string::npos) out.erase(dot);
  return out + ".tzdv";
}

}  // namespace

void zel_maketzdv(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  bool word = true;
  const char *type = deviceType(argc, argv, &word);
  const long at = word ? 1 : 0;
  char name[kNameBytes] = "";
  short path = 0;
  if (!findSource(argc, argv, at, name, &path) || !name[0]) return;
  const char *annotation = argc > at + 2 && atom_gettype(argv + at + 2) == atomtype_sym
                               ? atom_getsym(argv + at + 2)->s_name
                               : nullptr;
  std::vector<char> doc;
  if (!buildDocument(name, path, type, annotation, doc)) return;
  const std::string target = targetName(name);
  zel::files::Replacement out;
  if (out.open(target.c_str(), path) != 0 || !out.file()) {
    object_error(nullptr, "Could not open %s for writing", target.c_str());
    return;
  }
  t_ptr_size count = (t_ptr_size)doc.size();
  if (sysfile_write(out.file(), &count, doc.data()) != 0 || (size_t)count != doc.size() || out.commit() != 0)
    object_error(nullptr, "Could not open %s for writing", target.c_str());
}

}  // namespace zel::app
