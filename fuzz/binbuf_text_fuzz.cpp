// Message-list text from outside (UTF-8 or Mac Roman): parsing must never
// fail for lack of reason, and once rendered, the text must read back as
// atoms that render to the very same text. Dollar symbols are written
// without quotes, so one holding white space (only an unclosed quote makes
// one) reads back split; from then on the text must stay the same. Box text
// buffers read and render the same input. Nothing is evaluated: the input
// could name any bound object.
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

bool hasWhite(const char *t) {
  for (; *t; ++t)
    if (*t == ' ' || (*t >= 9 && *t <= 13)) return true;
  return false;
}

// The text parsed and rendered again; *split when a dollar symbol of it
// holds white space.
std::string parsedAndRendered(const std::string &text, bool *split) {
  t_binbuf *x = binbuf_new();
  std::string copy = text;
  char *p = copy.data();
  if (binbuf_text(x, &p, (t_atom_long)copy.size()) != 0) __builtin_trap();
  std::string out = rendered(x);
  *split = false;
  zel::binbuf::Reader r(x);
  t_atom a;
  while (r.next(a))
    if (a.a_type == atomtype_dollsym && a.a_w.w_sym && hasWhite(a.a_w.w_sym->s_name)) *split = true;
  freeobject(reinterpret_cast<t_object *>(x));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Quiet quiet;
  static bool started = (zelcore_set_interface(&quiet), obex_init() == KERR_NONE);
  if (!started || size > (1 << 16)) return 0;
  const std::string input(reinterpret_cast<const char *>(data), size);

  bool split = false, again = false;
  std::string once = parsedAndRendered(input, &split);
  if (split) once = parsedAndRendered(once, &again);
  if (parsedAndRendered(once, &again) != once) __builtin_trap();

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
