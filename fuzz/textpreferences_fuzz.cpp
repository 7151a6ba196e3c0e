// Text preference files from outside, split into messages as reading them
// does. Whatever the text, every message offered names a plain receiver and
// selector and carries no separators, and each message is either offered or
// refused, never both and never lost.
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/obex_internal.h"
#include "kernel/files/textpreferences_internal.h"
#include "zel/binbuf.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace {

class Counting : public zel::DefaultZelcoreInterface {
 public:
  void object_poststring(t_object *, long kind, long, const char *) override {
    if (kind == postkind_error) ++errors;
  }
  long errors = 0;
};

bool separator(const t_atom &a) { return a.a_type == atomtype_semi || a.a_type == atomtype_comma; }

// Messages as the walk should find them: runs between separators after the
// receiver of each statement; a statement of a receiver alone is one.
long expectedMessages(t_binbuf *x) {
  zel::binbuf::Reader r(x);
  t_atom a;
  long count = 0, inStatement = 0, inMessage = 0;
  auto endStatement = [&] {
    if (inMessage > 0 || inStatement == 1) ++count;
    inStatement = inMessage = 0;
  };
  while (r.next(a)) {
    if (a.a_type == atomtype_semi) {
      endStatement();
    } else if (a.a_type == atomtype_comma && inStatement > 0) {
      if (inMessage > 0) ++count;
      inMessage = 0;
      ++inStatement;
    } else {
      if (inStatement > 0) ++inMessage;
      ++inStatement;
    }
  }
  endStatement();
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Counting console;
  static bool started = (zelcore_set_interface(&console), obex_init() == KERR_NONE);
  if (!started || size > (1 << 16)) return 0;
  t_binbuf *x = binbuf_new();
  std::string text(reinterpret_cast<const char *>(data), size);
  char *p = text.data();
  if (binbuf_text(x, &p, static_cast<t_atom_long>(size)) != 0) {
    freeobject(reinterpret_cast<t_object *>(x));
    return 0;
  }
  console.errors = 0;
  long offered = 0, taken = 0;
  zel::files::textpreferences_each(x, "fuzz", [&](t_symbol *receiver, t_symbol *selector, long argc, t_atom *argv) {
    if (!receiver || !selector || argc < 0) __builtin_trap();
    for (long i = 0; i < argc; ++i)
      if (separator(argv[i])) __builtin_trap();
    ++offered;
    const bool take = selector->s_name[0] == 'a';
    if (take) ++taken;
    return take;
  });
  // Every message offered and turned down, and every one that could not be
  // offered, is reported once.
  if (taken + console.errors != expectedMessages(x) || offered > expectedMessages(x)) __builtin_trap();
  freeobject(reinterpret_cast<t_object *>(x));
  return 0;
}
