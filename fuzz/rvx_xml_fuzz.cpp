// Reads arbitrary bytes as an XML document with the matrix framework's
// reader: it refuses the document with an error or builds a tree, and the
// float-array attribute form never writes past the caller's count.
#include <cstdint>

#include "rvx/rvx.h"

namespace {

constexpr long kCount = 3;
constexpr float kGuard = -12345.f;

struct Probe {
  t_rvx_xml_element *el;
};

void probeAttribute(t_rvx_xml_attribute *a, void *arg) {
  auto *p = static_cast<Probe *>(arg);
  float values[kCount + 1];
  values[kCount] = kGuard;
  long found = rvx_xml_element_getattribute_float_array(p->el, a->name->s_name, kCount, values);
  if (found < 0 || values[kCount] != kGuard) __builtin_trap();
  if (rvx_xml_element_getattribute(p->el, a->name->s_name) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_zel_err err = KERR_NONE;
  t_rvx_xml_document *doc = rvx_xml_document_read_buffer(reinterpret_cast<const char *>(data), (long)size, &err);
  if (!doc) {
    if (err == KERR_NONE) __builtin_trap();
    return 0;
  }
  t_rvx_xml_element *root = rvx_xml_document_getroot(doc);
  if (!root) __builtin_trap();
  long n = 0;
  t_rvx_xml_element **list = rvx_xml_document_getelementsbytagname(doc, rvx_xml_element_getname(root)->s_name, &n);
  if (n < 1 || list[0] != root) __builtin_trap();
  for (long i = 0; i < n; ++i) {
    Probe p = {list[i]};
    rvx_xml_element_attributes_funall(list[i], probeAttribute, &p);
  }
  rvx_disposeptr(list);
  rvx_xml_document_free(doc);
  return 0;
}
