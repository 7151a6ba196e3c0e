// Character data of text, comment and CDATA nodes: each edit builds the new
// data in a fresh block and then lets the old one go, so a failed
// allocation leaves the node as it was. Offsets are clamped to 0 .. length
// (to length - 1 for substrings), so no edit reads or writes outside the
// data.

#include <algorithm>
#include <cstring>
#include <string>

#include "texteditor/xml/xmltree_internal.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::xml {
namespace {

long clampOffset(const t_xmltree_charnode *x, long offset) {
  return std::clamp<long>(offset, 0, long(x->length));
}

std::string dataOf(const t_xmltree_charnode *x) {
  return x->data ? std::string(x->data, size_t(x->length)) : std::string();
}

t_zel_err replaceRange(t_xmltree_charnode *x, long offset, long count, const char *text) {
  if (!x) return -1;
  std::string s = dataOf(x);
  offset = clampOffset(x, offset);
  const long removed = std::clamp<long>(count, 0, long(s.size()) - offset);
  s.replace(size_t(offset), size_t(removed), text ? text : "");
  setData(x, s.data(), s.size());
  return 0;
}

}  // namespace

void setData(t_xmltree_charnode *x, const char *text, size_t length) {
  auto *block = static_cast<char *>(sysmem_newptr(length + 1));
  if (!block) return;
  if (length) std::memcpy(block, text, length);
  block[length] = 0;
  sysmem_freeptr(x->data);
  x->data = block;
  x->length = t_atom_long(length);
}

}  // namespace zel::xml

using namespace zel::xml;

extern "C" {

t_zel_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text) {
  return x ? replaceRange(x, long(x->length), 0, text) : -1;
}

t_zel_err xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *text) {
  return replaceRange(x, offset, 0, text);
}

t_zel_err xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count) {
  return replaceRange(x, offset, count, nullptr);
}

t_zel_err xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *text) {
  return replaceRange(x, offset, count, text);
}

char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count) {
  if (!x || !x->data || x->length <= 0) return nullptr;
  offset = std::clamp<long>(offset, 0, long(x->length) - 1);
  const long n = std::clamp<long>(count, 0, long(x->length) - offset);
  auto *out = static_cast<char *>(sysmem_newptr(size_t(n) + 1));
  if (!out) return nullptr;
  if (n) std::memcpy(out, x->data + offset, size_t(n));
  out[n] = 0;
  return out;
}

}  // extern "C"
