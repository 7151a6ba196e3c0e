// Feeds arbitrary bytes to the JSON reader. A parse either fails with
// nothing handed out or gives a dictionary or atom array; what it gives is
// written and read again, and must come back as the same text.
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/core/obex_internal.h"
#include "zel/atom.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace {

std::string written(const t_atom &value) {
  t_jsonwriter *w = jsonwriter_new();
  jsonwriter_writeatom(w, &value);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string text = h && *h ? *h : "";
  freeobject(reinterpret_cast<t_object *>(w));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = obex_init() == 0;
  if (!ready) __builtin_trap();
  t_jsonreader *r = jsonreader_new();
  t_atom value;
  value.a_type = atomtype_nothing;
  value.a_w.w_obj = nullptr;
  t_zel_err err = jsonreader_parse_len(r, reinterpret_cast<const char *>(data), (t_atom_long)size, &value);
  char message[256];
  jsonreader_errorstring(r, reinterpret_cast<const char *>(data), message);
  if (strnlen(message, sizeof message) >= sizeof message) __builtin_trap();
  if (err != 0 && value.a_type != atomtype_nothing) __builtin_trap();
  if (err == 0 && value.a_type == atomtype_obj) {
    std::string once = written(value);
    t_atom again;
    again.a_type = atomtype_nothing;
    if (jsonreader_parse(r, once.c_str(), &again) != 0 || again.a_type != atomtype_obj) __builtin_trap();
    if (written(again) != once) __builtin_trap();
    freeobject(again.a_w.w_obj);
    freeobject(value.a_w.w_obj);
  }
  freeobject(reinterpret_cast<t_object *>(r));
  return 0;
}
