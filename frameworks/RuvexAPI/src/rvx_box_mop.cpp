// Matrix-operator groups of a box class and a 3D box's hot and cold inlets.
// A box's "rvx_matrix" reaches the engine object's own method when it has
// one; an engine object that is a matrix takes a copy of the named matrix
// and the box sends it on, as any matrix source does.
#include <mutex>
#include <unordered_map>

#include "rvx/rvx_box.h"
#include "rvx_box_internal.h"
#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/outlet.h"
#include "zel/symbol.h"

namespace {

// Guards g_adapt only, and is held just for the lookup or write, never while an engine object is
// called.
std::mutex g_lock;
// Each box's "adapt" mode, 1 until set; forgotten by zel_rvx_object_free.
std::unordered_map<void *, long> g_adapt;

// Uses find, so asking about a box that never set the mode adds no entry.
long adaptOf(void *box) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = g_adapt.find(box);
  return found == g_adapt.end() ? 1 : found->second;
}

t_object *engineOf(void *box) { return static_cast<t_object *>(zel_rvx_obex_rvxob_get(box)); }

// Symbols are unique per string, so comparing the pointers compares the class names. Null answers
// false, which lets callers pass a failed lookup straight in.
bool isMatrix(void *x) { return x && object_classname(x) == gensym("rvx_matrix"); }

// Only the matrix's name leaves the outlet, not its cells; a receiver finds the matrix by that
// name. Without a name or an outlet, nothing is sent.
void output(t_object *box) {
  t_symbol *name = rvx::boxEngineName(box);
  void *out = outlet_nth(box, 0);
  if (!name || name == gensym("") || !out) return;
  t_atom a;
  atom_setsym(&a, name);
  outlet_anything(out, gensym("rvx_matrix"), 1, &a);
}

void mopBang(t_object *box) { output(box); }

void mopMatrix(t_object *box, t_symbol *s, long count, t_atom *atoms) {
  t_object *engine = engineOf(box);
  if (!engine) return;
  // An engine object of another class gets the whole message as it came, and the box itself sends
  // nothing on.
  if (!isMatrix(engine)) {
    rvx_object_method_typed(engine, s, count, atoms, nullptr);
    return;
  }
  // Only a symbol as first atom names a source. A number or an empty message leaves src null and
  // ends in the error below, as does a name registered to something other than a matrix.
  t_symbol *name = count > 0 && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : nullptr;
  void *src = name ? rvx_object_findregistered(name) : nullptr;
  if (!isMatrix(src)) {
    object_error(box, "rvx_matrix: no matrix named %s", name ? name->s_name : "");
    return;
  }
  // The box was sent its own matrix: there is nothing to copy, so it goes straight out.
  if (src == engine) {
    output(box);
    return;
  }
  const t_zel_err done = adaptOf(box) ? rvx_mop_ioproc_copy_adapt(engine, src) : rvx_mop_ioproc_copy_trunc(engine, src);
  if (done != KERR_NONE) {
    object_error(box, "rvx_matrix: could not copy %s", name->s_name);
    return;
  }
  output(box);
}

void mopClear(t_object *box) {
  if (t_object *engine = engineOf(box)) object_method(engine, gensym("clear"));
}

t_zel_err adaptGet(t_object *box, t_object *, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc(count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*atoms, adaptOf(box));
  return KERR_NONE;
}

// The mode is stored as 0 or 1: an argument of 5 becomes 1, and no argument at all also means 1.
t_zel_err adaptSet(t_object *box, t_object *, long count, t_atom *atoms) {
  const long v = count > 0 && atoms ? (atom_getlong(atoms) ? 1 : 0) : 1;
  std::lock_guard<std::mutex> hold(g_lock);
  g_adapt[box] = v;
  return KERR_NONE;
}

// Bit index - 1 of the class's mask marks an inlet hot. With a mask of 5, inlets 1 and 3 are hot
// and inlet 2 is cold. Inlets above 31 and classes without a record read as cold, which also keeps
// the shift in range; for index 0 or below, *cold is left untouched.
void ob3dInletinfo(t_object *box, void *, long index, char *cold) {
  if (!cold || index <= 0) return;
  t_zel_rvx_classex *ex = zel_rvx_classex_get(object_class(box));
  const long hot = ex ? ex->inletinfo_hot : 0;
  *cold = index <= 31 && (hot & (1L << (index - 1))) ? 0 : 1;
}

bool has(t_class *c, t_symbol *s) { return class_getmethod_object(c, s) != nullptr; }

// A method the class already has wins, so a box class must add its own versions before it is
// wrapped. It also makes a second wrap harmless to the method table. Type 0 registers the method
// without argument types.
void addIfMissing(t_class *c, method fn, const char *selector, long type) {
  if (has(c, gensym(selector))) return;
  if (type)
    class_addmethod(c, fn, selector, type, 0);
  else
    class_addmethod(c, fn, selector, 0);
}

// With adapt, dst first takes over src's matrix info, and only then the cells; without it dst
// keeps its own info and frommatrix works within that.
t_zel_err copyInfo(void *dst, void *src, bool adapt) {
  if (!isMatrix(dst) || !isMatrix(src)) return KERR_BADPTR;
  if (adapt) {
    t_rvx_matrix_info info;
    // The methods' error codes come back as a pointer-sized value, so null means success and
    // anything else stops the copy before any cells are moved.
    if (rvx_object_method(src, gensym("getinfo"), &info) != nullptr) return KERR_GENERIC;
    if (rvx_object_method(dst, gensym("setinfo"), &info) != nullptr) return KERR_GENERIC;
  }
  return (t_zel_err)(t_ptr_int)rvx_object_method(dst, gensym("frommatrix"), src, nullptr);
}

}  // namespace

// Without this, a later box allocated at the same address would inherit the old box's mode.
void rvx::mopForget(void *box) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_adapt.erase(box);
}

extern "C" {

t_zel_err zel_rvx_class_mop_wrap(void *box_class, long flags) {
  auto *c = static_cast<t_class *>(box_class);
  if (!c) return KERR_BADPTR;
  // The record is shared by all boxes of the class, and wrapping again overwrites the flags.
  if (t_zel_rvx_classex *ex = rvx::classexMake(c)) ex->mop_flags = flags;
  if (!(flags & ZEL_RVX_MOP_NO_BANG)) addIfMissing(c, rvx::asMethod(mopBang), "bang", 0);
  if (!(flags & ZEL_RVX_MOP_NO_OUTPUTMATRIX)) addIfMissing(c, rvx::asMethod(mopBang), "outputmatrix", 0);
  if (!(flags & ZEL_RVX_MOP_NO_MATRIX)) addIfMissing(c, rvx::asMethod(mopMatrix), "rvx_matrix", atomtype_gimme);
  if (!(flags & ZEL_RVX_MOP_NO_CLEAR)) addIfMissing(c, rvx::asMethod(mopClear), "clear", 0);
  // When the attribute is left out, adaptSet is not attached and g_adapt gets no entry from it, so
  // mopMatrix goes on copying with adaptation.
  if (!(flags & ZEL_RVX_MOP_NO_ADAPT) && !class_attr_get(c, gensym("adapt"))) {
    t_object *a = attribute_new("adapt", gensym("long"), 0, rvx::asMethod(adaptGet), rvx::asMethod(adaptSet));
    if (a && class_addattr(c, a) == KERR_NONE) {
      // The inner quotes keep the label, which has spaces, one symbol when the string is parsed.
      class_attr_addattr_parse(c, "adapt", "label", gensym("symbol"), 0, "\"Adapt to Input\"");
      class_attr_addattr_parse(c, "adapt", "style", gensym("symbol"), 0, "onoff");
    }
  }
  return KERR_NONE;
}

t_zel_err rvx_mop_ioproc_copy_adapt(void *dst, void *src) { return copyInfo(dst, src, true); }

t_zel_err rvx_mop_ioproc_copy_trunc(void *dst, void *src) { return copyInfo(dst, src, false); }

t_zel_err rvx_mop_ioproc_copy_trunc_zero(void *dst, void *src) {
  // Checked here as well as in copyInfo, so that a bad source is refused before dst is cleared.
  if (!isMatrix(dst) || !isMatrix(src)) return KERR_BADPTR;
  object_method(dst, gensym("clear"));
  return copyInfo(dst, src, false);
}

// Compares function addresses, so only the three copy functions here are recognised; any other
// pointer, null included, still gets a symbol back rather than null.
t_symbol *rvx_mop_ioproc_tosym(void *ioproc) {
  if (ioproc == reinterpret_cast<void *>(&rvx_mop_ioproc_copy_adapt)) return gensym("adapt");
  if (ioproc == reinterpret_cast<void *>(&rvx_mop_ioproc_copy_trunc)) return gensym("trunc");
  if (ioproc == reinterpret_cast<void *>(&rvx_mop_ioproc_copy_trunc_zero)) return gensym("trunc_zero");
  return gensym("");
}

t_zel_err zel_rvx_class_wrap_ob3d_inletinfo(void *box_class, long hot) {
  auto *c = static_cast<t_class *>(box_class);
  if (!c) return KERR_BADPTR;
  // The mask belongs to the class, not to one box, and ob3dInletinfo reads it at each query, so a
  // later call changes the answer for existing boxes too.
  if (t_zel_rvx_classex *ex = rvx::classexMake(c)) ex->inletinfo_hot = hot;
  addIfMissing(c, rvx::asMethod(ob3dInletinfo), "inletinfo", atomtype_cant);
  return KERR_NONE;
}

}  // extern "C"
