// The scan-wrap matrix operator "rvx_scanwrap": "matrix_calc" (input matrix,
// output matrix) gives the output the operator's dimensions (its own when
// "dim" is empty), plane count and type, and fills every cell from the
// input. Mode 3 wraps on every dimension: output index i reads input index
// i mod the input's size there; a dimension the input lacks reads index 0.
// Other modes are refused. The input's type must be the operator's; its
// planes beyond the output's are left out, missing ones read 0.
#include <cstddef>
#include <cstring>

#include "rvx/rvx.h"
#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace {

struct t_rvx_scanwrap {
  t_object ob;
  t_atom_long mode;
  t_atom_long dim[RVX_MATRIX_MAX_DIMCOUNT];
  t_atom_long dimcount;
  t_atom_long planecount;
  t_symbol *type;
};

t_class *g_class = nullptr;

void *scanwrapNew() {
  auto *x = static_cast<t_rvx_scanwrap *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->mode = 3;
  x->dimcount = 0;
  x->planecount = 4;
  x->type = gensym("char");
  return x;
}

bool isMatrix(void *m) { return m && object_classname(m) == gensym("rvx_matrix"); }

// Restores a matrix lock to the state it had.
struct LockHold {
  explicit LockHold(void *m) : m_(m), before_((long)(t_ptr_int)object_method(m, gensym("lock"), (void *)1)) {}
  ~LockHold() { object_method(m_, gensym("lock"), (void *)(t_ptr_int)before_); }
  LockHold(const LockHold &) = delete;
  LockHold &operator=(const LockHold &) = delete;
  void *m_;
  long before_;
};

struct Walk {
  const t_rvx_matrix_info *in, *out;
  const char *src;
  char *dst;
  long bytes;  // bytes of one cell copied
  long value;  // bytes of one value
};

void fill(const Walk &w, long d, const char *src, char *dst) {
  const long outSize = w.out->dim[d];
  const long inSize = d < w.in->dimcount ? w.in->dim[d] : 1;
  const long inStride = d < w.in->dimcount ? w.in->dimstride[d] : 0;
  for (long i = 0; i < outSize; ++i) {
    const char *s = src + (i % inSize) * inStride;
    char *o = dst + i * w.out->dimstride[d];
    if (d == 0) {
      std::memcpy(o, s, (size_t)w.bytes);
      if (w.bytes < w.out->dimstride[0]) std::memset(o + w.bytes, 0, (size_t)(w.out->planecount * w.value - w.bytes));
    } else {
      fill(w, d - 1, s, o);
    }
  }
}

t_zel_err scanwrapCalc(t_rvx_scanwrap *x, void *in, void *out) {
  if (!isMatrix(in) || !isMatrix(out)) return KERR_BADPTR;
  if (x->mode != 3) return RVX_ERR_EROR;
  LockHold inLock(in), outLock(out);
  t_rvx_matrix_info inInfo, outInfo;
  object_method(in, gensym("getinfo"), &inInfo);
  object_method(out, gensym("getinfo"), &outInfo);
  if (inInfo.type != x->type) return RVX_ERR_EROR;
  if (x->dimcount > 0) {
    outInfo.dimcount = (long)x->dimcount;
    for (long d = 0; d < outInfo.dimcount; ++d) outInfo.dim[d] = (long)x->dim[d];
  }
  outInfo.planecount = (long)x->planecount;
  outInfo.type = x->type;
  if (object_method(out, gensym("setinfo"), &outInfo) != nullptr) return RVX_ERR_EROR;
  object_method(out, gensym("getinfo"), &outInfo);
  char *src = nullptr, *dst = nullptr;
  object_method(in, gensym("getdata"), &src);
  object_method(out, gensym("getdata"), &dst);
  if (!src || !dst) return KERR_BADPTR;
  const long value = rvx_matrix_typesize(x->type);
  const long planes = inInfo.planecount < outInfo.planecount ? inInfo.planecount : outInfo.planecount;
  const Walk w = {&inInfo, &outInfo, src, dst, planes * value, value};
  fill(w, outInfo.dimcount - 1, src, dst);
  return KERR_NONE;
}

}  // namespace

namespace rvx {

void scanwrapInit() {
  using rvx::asMethod;
  t_class *c = class_new("rvx_scanwrap", asMethod(scanwrapNew), nullptr, sizeof(t_rvx_scanwrap), nullptr, 0L);
  if (!c) return;
  const long flags = kernelAttrFlags(RVX_ATTR_FLAGS);
  class_addattr(c, attr_offset_new("mode", gensym("long"), flags, nullptr, nullptr, offsetof(t_rvx_scanwrap, mode)));
  class_addattr(c, attr_offset_array_new("dim", gensym("long"), RVX_MATRIX_MAX_DIMCOUNT, flags, nullptr, nullptr,
                                         offsetof(t_rvx_scanwrap, dimcount), offsetof(t_rvx_scanwrap, dim)));
  class_addattr(c, attr_offset_new("planecount", gensym("long"), flags, nullptr, nullptr,
                                   offsetof(t_rvx_scanwrap, planecount)));
  class_addattr(c, attr_offset_new("type", gensym("symbol"), flags, nullptr, nullptr, offsetof(t_rvx_scanwrap, type)));
  class_addmethod(c, asMethod(scanwrapCalc), "matrix_calc", atomtype_cant, 0L);
  class_register(spaceRuvex(), c);
  g_class = c;
}

}  // namespace rvx
