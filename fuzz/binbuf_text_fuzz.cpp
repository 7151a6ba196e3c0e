// Message-list text from outside (UTF-8 or Mac Roman): parsing must never
// fail for lack of reason, and once rendered, the text must read back as
// atoms that render to the very same text. Box text buffers read and
// render the same input. Nothing is evaluated: the input could name any
// bound object.
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/obex_internal.h"
#include "zel/atombuf.h"
#include "zel/binbuf.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace {

// Posts would only slow the run down.
class Quiet : public zel::DefaultZelcoreInterface {
 public:
  void object_poststring(t_object *, long, long, const char *) override {}
};

std::string rendered(t_binbuf *x) {
  t_handle h = sysmem_newhandle(0);
  t_ptr_size size = 0;
  if (binbuf_totext(x, h, &size) != 0) __builtin_trap();
  std::string text(*h, (size_t)size);
  sysmem_freehandle(h);
  return text;
}

std::string parsedAndRendered(const std::string &text) {
  t_binbuf *x = binbuf_new();
  std::string copy = text;
  char *p = copy.data();
  if (binbuf_text(x, &p, (t_atom_long)copy.size()) != 0) __builtin_trap();
  std::string out = rendered(x);
  freeobject(reinterpret_cast<t_object *>(x));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Quiet quiet;
  static bool started = (zelcore_set_interface(&quiet), obex_init() == KERR_NONE);
  if (!started || size > (1 << 16)) return 0;
  const std::string input(reinterpret_cast<const char *>(data), size);

  const std::string once = parsedAndRendered(input);
  if (parsedAndRendered(once) != once) __builtin_trap();

  t_binbuf *added = binbuf_new();
  std::string copy = input;
  char *p = copy.data();
  if (binbuf_addtext(added, &p, (t_atom_long)copy.size()) != 0) __builtin_trap();
  freeobject(reinterpret_cast<t_object *>(added));

  t_atombuf *box = atombuf_new(0, nullptr);
  copy = input;
  p = copy.data();
  if (atombuf_text(&box, &p, (t_atom_long)copy.size()) != KERR_NONE) __builtin_trap();
  atombuf_set(box, 0, 0);
  t_handle h = sysmem_newhandle(0);
  t_ptr_size n = 0;
  if (atombuf_totext(box, h, &n) != 0) __builtin_trap();
  sysmem_freehandle(h);
  atombuf_free(box);
  return 0;
}
