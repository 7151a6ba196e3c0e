// XML property lists (a bundle's information list): a dictionary alternates
// <key> elements with values. String values of the top-level dictionary are
// kept, and those of dictionaries one level down; arrays, other values and
// anything deeper are skipped whole.

#include "kernel/sys/plist_internal.h"

#include <expat.h>

#include <memory>

#include "kernel/files/fileops_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/path_file.h"
#include "zel/sysfile.h"

namespace zel::plist {
namespace {

// Element depths: <plist> 1, the top dictionary 2, its keys and values 3,
// the keys and values of a dictionary among them 4.
constexpr int kTopEntries = 3;
constexpr int kNestedEntries = 4;

struct Reader {
  List *out;
  int depth = 0;
  bool inTopDict = false;
  Strings *nested = nullptr;  // the dictionary being read at depth 3, if any
  std::string text;           // character data of the element being read
  std::string topKey;         // the last key of the top dictionary
  std::string nestedKey;      // the last key of the nested dictionary
  bool collecting = false;
  bool bad = false;
};

bool isKeyOrString(const std::string &n) { return n == "key" || n == "string"; }

void XMLCALL start(void *data, const XML_Char *name, const XML_Char **) {
  auto *r = static_cast<Reader *>(data);
  ++r->depth;
  std::string n = name;
  if (r->depth == 1 && n != "plist") r->bad = true;
  if (r->depth == 2) r->inTopDict = n == "dict";
  if (r->inTopDict && r->depth == kTopEntries && n == "dict" && !r->topKey.empty()) {
    r->nested = &r->out->dictionaries[r->topKey];
    r->nestedKey.clear();
  }
  r->collecting = r->inTopDict && isKeyOrString(n) &&
                  (r->depth == kTopEntries || (r->depth == kNestedEntries && r->nested));
  r->text.clear();
}

// One entry of a dictionary's alternating keys and values.
void takeEntry(const std::string &element, const std::string &text, std::string &key, Strings &into) {
  if (element == "key") {
    key = text;
    return;
  }
  if (element == "string" && !key.empty()) into[key] = text;
  key.clear();
}

void XMLCALL end(void *data, const XML_Char *name) {
  auto *r = static_cast<Reader *>(data);
  if (r->inTopDict && r->depth == kNestedEntries && r->nested) {
    takeEntry(name, r->text, r->nestedKey, *r->nested);
  } else if (r->inTopDict && r->depth == kTopEntries) {
    r->nested = nullptr;
    takeEntry(name, r->text, r->topKey, r->out->strings);
  }
  r->collecting = false;
  --r->depth;
}

void XMLCALL characters(void *data, const XML_Char *s, int len) {
  auto *r = static_cast<Reader *>(data);
  if (r->collecting) r->text.append(s, (size_t)len);
}

struct CloseFile {
  void operator()(_filehandle *f) const { sysfile_close(f); }
};
using OpenFile = std::unique_ptr<_filehandle, CloseFile>;

// The file at a native path, open for reading through the file layer; null
// when it cannot be opened.
OpenFile openForReading(const std::string &path) {
  int fd = -1;
  if (zel::files::fileops::openFile(path, READ_PERM, &fd) != 0) return nullptr;
  OpenFile f(zel::sysfile::newDiskFile(fd, 0));
  if (!f) zel::sysfile::diskClose(fd);
  return f;
}

bool readText(const std::string &path, std::string &xml) {
  OpenFile f = openForReading(path);
  uint64_t size = 0;
  if (!f || sysfile_geteof_64(f.get(), &size) != 0 || size > kMaxListBytes) return false;
  xml.resize(size);
  t_ptr_size count = size;
  return sysfile_read(f.get(), &count, xml.data()) == 0 && count == size;
}

}  // namespace

bool read(const std::string &xml, List &out) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (!parser) return false;
  Reader r;
  r.out = &out;
  XML_SetUserData(parser, &r);
  XML_SetElementHandler(parser, start, end);
  XML_SetCharacterDataHandler(parser, characters);
  bool ok = XML_Parse(parser, xml.data(), (int)xml.size(), 1) == XML_STATUS_OK && !r.bad;
  XML_ParserFree(parser);
  return ok;
}

bool readFile(const std::string &path, List &out) {
  std::string xml;
  return readText(path, xml) && read(xml, out);
}

bool readTopLevelStrings(const std::string &xml, Strings &out) {
  List list;
  bool ok = read(xml, list);
  for (auto &entry : list.strings) out[entry.first] = entry.second;
  return ok;
}

bool readFile(const std::string &path, Strings &out) {
  List list;
  bool ok = readFile(path, list);
  for (auto &entry : list.strings) out[entry.first] = entry.second;
  return ok;
}

}  // namespace zel::plist
