// Reading a bundle's information list: the XML property list form, whose
// top-level dictionary alternates <key> elements with values. Only string
// values of the top level are kept; nested dictionaries and arrays are
// skipped whole.

#include <expat.h>

#include "kernel/files/bundle_internal.h"

namespace zel::bundle {
namespace {

struct Reader {
  std::map<std::string, std::string> *out;
  int depth = 0;          // element depth; the top dictionary's children are at 3
  bool inTopDict = false;
  std::string text;       // character data of the element being read
  std::string key;        // the last key of the top dictionary
  bool collecting = false;
  bool bad = false;
};

void XMLCALL start(void *data, const XML_Char *name, const XML_Char **) {
  auto *r = static_cast<Reader *>(data);
  ++r->depth;
  std::string n = name;
  if (r->depth == 1 && n != "plist") r->bad = true;
  if (r->depth == 2) r->inTopDict = n == "dict";
  r->collecting = r->inTopDict && r->depth == 3 && (n == "key" || n == "string");
  r->text.clear();
}

void XMLCALL end(void *data, const XML_Char *name) {
  auto *r = static_cast<Reader *>(data);
  if (r->inTopDict && r->depth == 3) {
    std::string n = name;
    if (n == "key") {
      r->key = r->text;
    } else {
      if (n == "string" && !r->key.empty()) (*r->out)[r->key] = r->text;
      r->key.clear();
    }
  }
  r->collecting = false;
  --r->depth;
}

void XMLCALL characters(void *data, const XML_Char *s, int len) {
  auto *r = static_cast<Reader *>(data);
  if (r->collecting) r->text.append(s, (size_t)len);
}

}  // namespace

bool readPropertyList(const std::string &xml, std::map<std::string, std::string> &out) {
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

}  // namespace zel::bundle
