// Expression texts from outside (a box's text, a plug-in's formula): the
// compiler must refuse or accept any bytes without crashing or leaking, and
// whatever compiles must evaluate, with the inlets holding numbers and a
// table name, to one of the three value types or a posted failure.
#include <cstdint>
#include <string>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/obex_internal.h"
#include "objects/message/expr_internal.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

// Posts would only slow the run down.
class Quiet : public zel::DefaultZelcoreInterface {
 public:
  void object_poststring(t_object *, long, long, const char *) override {}
};

// Longer texts add nothing the parser has not seen, only time.
constexpr size_t kMaxText = 4096;

void fillSlots(zel::expr::t_expr *x) {
  using namespace zel::expr;
  for (int k = 0; k < kSlots; ++k) {
    ExValue &s = x->slots[k];
    if (s.type == kIntVar) s.v.i = k - 4;
    else if (s.type == kFloatVar) s.v.f = 0.5 * (k - 4);
    else if (s.type == kSymVar) s.v.s = k % 2 ? gensym("t") : nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Quiet quiet;
  static bool started = (zelcore_set_interface(&quiet), obex_init() == KERR_NONE &&
                                                            (zel::message::expr_initclass(), true));
  if (!started || size > kMaxText) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  zel::expr::t_expr *x = zel::expr::expr_alloc();
  if (!x) __builtin_trap();
  if (zel::expr::ex_new(x, text.c_str()) == 0) {
    if (!x->tokens) __builtin_trap();
    fillSlots(x);
    zel::expr::ExValue r;
    if (zel::expr::ex_eval(x, x->tokens, &r) && r.type != zel::expr::kInt && r.type != zel::expr::kFloat &&
        r.type != zel::expr::kSym)
      __builtin_trap();
  } else if (x->tokens) {
    __builtin_trap();
  }
  freeobject(&x->ob);
  return 0;
}
