// Matrices: the info record's size rules and the classes "rvx_matrix" and
// "rvx_matrix_wrapper". A matrix's info always describes its block: a new
// layout is allocated first and committed only when the block exists.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Rows start on 16-byte boundaries, what vector loads of a row want.
constexpr long kRowAlign = 16;

// The matrix's lock: held by one thread at a time, which may lock again
// without waiting. The block is replaced or freed only under it, so a
// reader that holds it (the draw thread) never sees its cells go.
struct MatrixLock {
  // Does the blocking, while owner records who is inside, so that acquire and release can tell a
  // nested call of the holder from another thread.
  std::mutex mutex;
  std::atomic<const void *> owner{nullptr};
};

// Its address, not its value, is what counts: each running thread has its own copy, so the pointer
// in MatrixLock::owner identifies the holder.
thread_local const char t_threadToken = 0;

struct t_rvx_matrix {
  t_object ob;
  // Describes the block in data as laid out by rvx_matrix_info_calcsize. commitInfo writes the two
  // together.
  t_rvx_matrix_info info;
  char *data;
  MatrixLock *lock;
};

// Reliable without the mutex: no other thread stores this thread's token, so a match can't appear
// or vanish while the question is asked.
bool heldHere(const t_rvx_matrix *x) { return x->lock->owner.load(std::memory_order_acquire) == &t_threadToken; }

// Answers true when this thread held the lock already.
bool acquire(t_rvx_matrix *x) {
  // No count of nested locks is kept, so a second acquire changes nothing and the first release
  // ends the hold. Callers use the answer to leave the release to the outermost one.
  if (heldHere(x)) return true;
  x->lock->mutex.lock();
  x->lock->owner.store(&t_threadToken, std::memory_order_release);
  return false;
}

void release(t_rvx_matrix *x) {
  // A release from a thread that isn't the holder is ignored, since unlocking a std::mutex held by
  // another thread is undefined.
  if (!heldHere(x)) return;
  // Cleared while the mutex is still held. After the unlock, this store could wipe out the token
  // of the next holder.
  x->lock->owner.store(nullptr, std::memory_order_release);
  x->lock->mutex.unlock();
}

// Holds the lock for a scope unless this thread held it before.
class Hold {
 public:
  explicit Hold(t_rvx_matrix *x) : x_(x), before_(acquire(x)) {}
  ~Hold() {
    if (!before_) release(x_);
  }
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;

 private:
  t_rvx_matrix *x_;
  bool before_;
};

struct t_rvx_matrix_wrapper {
  t_object ob;
  t_object *matrix;
};

t_class *g_matrix = nullptr;

bool checkedMul(long a, long b, long *out) { return !__builtin_mul_overflow(a, b, out); }

void copyCommon(const t_rvx_matrix_info &dst, char *dstData, const t_rvx_matrix_info &src, const char *srcData);

// keep: the cells the old and new layouts share are copied over.
t_zel_err commitInfo(t_rvx_matrix *x, const t_rvx_matrix_info &wanted, bool keep = false) {
  t_rvx_matrix_info info = wanted;
  // Works on a copy, so a refused layout leaves x->info and the block as they were. It also fills
  // in the strides and size that the comparison below relies on.
  if (rvx_matrix_info_calcsize(&info) != KERR_NONE) {
    error("rvx_matrix: refused matrix layout (dimensions 1 to %ld in 1 to %d dimensions, 1 to %d planes, "
          "at most %ld bytes)",
          (long)RVX_MATRIX_MAX_DIM, RVX_MATRIX_MAX_DIMCOUNT, RVX_MATRIX_MAX_PLANES, (long)RVX_MATRIX_MAX_BYTES);
    return KERR_GENERIC;
  }
  // Testing x->data first matters for a new matrix, whose info hasn't been set yet. Equal layouts
  // keep their block and cells: switching the packed flag on a 4x4 "char" matrix of 4 planes
  // leaves rows of 16 bytes, so only the info is stored.
  bool same = x->data && info.size == x->info.size && info.dimcount == x->info.dimcount &&
              info.type == x->info.type && info.planecount == x->info.planecount &&
              std::equal(info.dim, info.dim + info.dimcount, x->info.dim) &&
              std::equal(info.dimstride, info.dimstride + info.dimcount, x->info.dimstride);
  if (same) {
    x->info = info;
    return KERR_NONE;
  }
  // The block comes zeroed, so cells and planes that copyCommon doesn't reach read as 0, as does
  // everything when keep is false.
  auto *block = static_cast<char *>(sysmem_newptrclear(info.size));
  if (!block) {
    error("rvx_matrix: out of memory for %ld bytes", info.size);
    return KERR_OUTOFMEM;
  }
  // Taken after the allocation, so a reader holding the lock delays only the swap. If this thread
  // locked the matrix earlier, it stays locked on return.
  Hold hold(x);
  // The old info and block are still needed here, so the copy has to come before the free and both
  // assignments.
  if (keep && x->data) copyCommon(info, block, x->info, x->data);
  if (x->data) sysmem_freeptr(x->data);
  x->data = block;
  x->info = info;
  return KERR_NONE;
}

// Keeps the matrix's own flags, whatever the caller's record says; matrixSetinfoEx takes them from
// the record. Either way a changed layout starts with zeroed cells, while an unchanged one keeps
// its contents.
t_zel_err matrixSetinfo(t_rvx_matrix *x, const t_rvx_matrix_info *info) {
  if (!info) return KERR_BADPTR;
  t_rvx_matrix_info wanted = *info;
  wanted.flags = x->info.flags;
  return commitInfo(x, wanted);
}

t_zel_err matrixSetinfoEx(t_rvx_matrix *x, const t_rvx_matrix_info *info) {
  if (!info) return KERR_BADPTR;
  return commitInfo(x, *info);
}

t_zel_err matrixGetinfo(t_rvx_matrix *x, t_rvx_matrix_info *info) {
  if (!info) return KERR_BADPTR;
  *info = x->info;
  return KERR_NONE;
}

// Hands out the live block, not a copy. A later change of layout frees it, so the pointer is good
// only while the lock is held or the layout stays put.
void *matrixGetdata(t_rvx_matrix *x, char **data) {
  if (data) *data = x->data;
  return x->data;
}

// 1 takes the lock (waiting while another thread holds it), 0 lets it go;
// the answer is the state this thread saw before.
void *matrixLock(t_rvx_matrix *x, long state) {
  // Nested users can pass the answer back to restore the state: the outer lock returns 0 and the
  // inner one 1, so the inner restore keeps the lock and the outer one releases it.
  long before;
  if (state) {
    before = acquire(x) ? 1 : 0;
  } else {
    // The answer is also 1 when another thread holds the lock, but the release that follows then
    // does nothing.
    before = heldHere(x) ? 1 : x->lock->owner.load(std::memory_order_acquire) != nullptr;
    release(x);
  }
  return reinterpret_cast<void *>(before);
}

t_zel_err matrixClear(t_rvx_matrix *x) {
  if (x->data) std::memset(x->data, 0, x->info.size);
  return KERR_NONE;
}

// One value as a double in the floating range of its type ("char" 0..1).
double readValue(const char *p, t_symbol *type) {
  // Only "char" is scaled: 255 reads as 1.0, while a "long" 255 stays 255.0. The last return
  // serves float64, the one type left after the tests.
  if (type == _rvx_sym_char) return *reinterpret_cast<const unsigned char *>(p) / 255.0;
  if (type == _rvx_sym_long) return *reinterpret_cast<const int32_t *>(p);
  if (type == _rvx_sym_float32) return *reinterpret_cast<const float *>(p);
  return *reinterpret_cast<const double *>(p);
}

// Inverse of readValue. fromChar undoes the 0..1 scaling when the target is "long": "char" 200 is
// read as 0.784 and stored as 200 again. Other sources aren't scaled, and the cast to "long" drops
// the fraction, so 2.7 becomes 2.
void writeValue(char *p, t_symbol *type, double v, bool fromChar) {
  if (type == _rvx_sym_char) {
    // Values outside 0..1 saturate, so a "long" 3 copied to "char" becomes 255.
    double scaled = std::round(std::clamp(v, 0.0, 1.0) * 255.0);
    *reinterpret_cast<unsigned char *>(p) = (unsigned char)scaled;
  } else if (type == _rvx_sym_long) {
    double whole = fromChar ? std::round(v * 255.0) : v;
    *reinterpret_cast<int32_t *>(p) = (int32_t)std::clamp(whole, -2147483648.0, 2147483647.0);
  } else if (type == _rvx_sym_float32) {
    *reinterpret_cast<float *>(p) = (float)v;
  } else {
    *reinterpret_cast<double *>(p) = v;
  }
}

struct CopyJob {
  const t_rvx_matrix_info *dst, *src;
  char *dstData;
  const char *srcData;
  long span[RVX_MATRIX_MAX_DIMCOUNT];  // cells of the overlap in each dimension of dst
  long planes[RVX_MATRIX_MAX_PLANES];  // source plane per destination plane, -1 none
};

// Recurses from the outermost dimension down to 0, where the cells of one row are copied plane by
// plane. The spans must already be limited to both layouts, as no bounds are checked here.
void copyCells(const CopyJob &job, int dim, char *d, const char *s) {
  if (dim == 0) {
    long dcell = job.dst->dimstride[0], scell = job.src->dimstride[0];
    long dsize = rvx_matrix_typesize(job.dst->type), ssize = rvx_matrix_typesize(job.src->type);
    bool fromChar = job.src->type == _rvx_sym_char;
    for (long i = 0; i < job.span[0]; ++i, d += dcell, s += scell)
      for (long p = 0; p < job.dst->planecount; ++p) {
        long sp = job.planes[p];
        // A plane without a source keeps what the destination already holds.
        if (sp < 0) continue;
        // Equal types are copied as bytes, which avoids a round trip through double and its
        // scaling.
        if (job.dst->type == job.src->type)
          std::memcpy(d + p * dsize, s + sp * ssize, dsize);
        else
          writeValue(d + p * dsize, job.dst->type, readValue(s + sp * ssize, job.src->type), fromChar);
      }
    return;
  }
  long dstride = job.dst->dimstride[dim];
  // A dimension the source lacks has a span of 1, so a stride of 0 is enough to stay on its only
  // slice.
  long sstride = dim < job.src->dimcount ? job.src->dimstride[dim] : 0;
  for (long i = 0; i < job.span[dim]; ++i) copyCells(job, dim - 1, d + i * dstride, s + i * sstride);
}

// Copies the region both matrices share, without scaling or resizing; cells outside it keep their
// values. With a 1-dimensional source of 3 cells and a 4x4 target, the spans are 3 and 1, so only
// the first three cells of the first row change. planemap, if given, needs one entry per
// destination plane: {1, 0} swaps two planes, and an index outside the source skips that plane.
t_zel_err matrixFrommatrix(t_rvx_matrix *x, t_rvx_matrix *src, const long *planemap) {
  if (!src || !x->data || !src->data || !rvx_matrix_typesize(src->info.type)) return KERR_BADPTR;
  if (object_classname(src) != gensym("rvx_matrix")) return KERR_GENERIC;
  CopyJob job = {&x->info, &src->info, x->data, src->data, {}, {}};
  for (long i = 0; i < x->info.dimcount; ++i)
    job.span[i] = std::min(x->info.dim[i], i < src->info.dimcount ? src->info.dim[i] : 1L);
  for (long p = 0; p < x->info.planecount; ++p) {
    long sp = planemap ? planemap[p] : p;
    job.planes[p] = sp >= 0 && sp < src->info.planecount ? sp : -1;
  }
  copyCells(job, (int)x->info.dimcount - 1, x->data, src->data);
  return KERR_NONE;
}

// The same overlap copy with planes matched by number, but working on bare infos and blocks, so
// commitInfo can fill a block that doesn't belong to the matrix yet.
void copyCommon(const t_rvx_matrix_info &dst, char *dstData, const t_rvx_matrix_info &src, const char *srcData) {
  CopyJob job = {&dst, &src, dstData, srcData, {}, {}};
  for (long i = 0; i < dst.dimcount; ++i) job.span[i] = std::min(dst.dim[i], i < src.dimcount ? src.dim[i] : 1L);
  for (long p = 0; p < dst.planecount; ++p) job.planes[p] = p < src.planecount ? p : -1;
  copyCells(job, (int)dst.dimcount - 1, dstData, srcData);
}

// One value of the type, from a double as a patcher gives it ("char" 0..255).
void writeRaw(char *p, t_symbol *type, double v) {
  if (type == _rvx_sym_char)
    *reinterpret_cast<unsigned char *>(p) = (unsigned char)std::clamp(std::round(v), 0.0, 255.0);
  else
    writeValue(p, type, v, false);
}

void fillCells(const t_rvx_matrix_info &info, int dim, char *d, long plane, double v) {
  long size = rvx_matrix_typesize(info.type);
  if (dim == 0) {
    // Room for the widest type, float64. The value is converted once per row and then copied into
    // each cell.
    char first[8];
    writeRaw(first, info.type, v);
    for (long i = 0; i < info.dim[0]; ++i) std::memcpy(d + i * info.dimstride[0] + plane * size, first, size);
    return;
  }
  for (long i = 0; i < info.dim[dim]; ++i) fillCells(info, dim - 1, d + i * info.dimstride[dim], plane, v);
}

// "fillplane" plane value: every cell's value in that plane; a plane
// outside the matrix is refused.
t_zel_err matrixFillplane(t_rvx_matrix *x, t_symbol *, long count, t_atom *atoms, t_atom *) {
  if (count < 2 || !atoms || !x->data) return RVX_ERR_EROR;
  t_atom_long plane = atom_getlong(atoms);
  if (plane < 0 || plane >= x->info.planecount) {
    error("rvx_matrix: fillplane: no plane %lld in a matrix of %ld planes", (long long)plane, x->info.planecount);
    return RVX_ERR_EROR;
  }
  fillCells(x->info, (int)x->info.dimcount - 1, x->data, (long)plane, atom_getfloat(atoms + 1));
  return KERR_NONE;
}

void *matrixIsMatrix(t_rvx_matrix *) { return reinterpret_cast<void *>(1); }

t_zel_err dimGet(t_rvx_matrix *x, void *, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc_array(x->info.dimcount, count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  for (long i = 0; i < x->info.dimcount; ++i) atom_setlong(*atoms + i, x->info.dim[i]);
  *count = x->info.dimcount;
  return KERR_NONE;
}

// The new dimensions keep the cells of the region old and new share.
t_zel_err dimSet(t_rvx_matrix *x, void *, long count, t_atom *atoms) {
  if (count < 1 || count > RVX_MATRIX_MAX_DIMCOUNT || !atoms) return RVX_ERR_EROR;
  t_rvx_matrix_info info = x->info;
  info.dimcount = count;
  for (long i = 0; i < count; ++i) {
    t_atom_long d = atom_getlong(atoms + i);
    if (d < 1 || d > RVX_MATRIX_MAX_DIM) return RVX_ERR_EROR;
    info.dim[i] = (long)d;
  }
  return commitInfo(x, info, true) == KERR_NONE ? (t_zel_err)KERR_NONE : (t_zel_err)RVX_ERR_EROR;
}

t_zel_err typeGet(t_rvx_matrix *x, void *, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc(count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*atoms, x->info.type);
  *count = 1;
  return KERR_NONE;
}

// An unknown type symbol is refused by commitInfo. A real change of type goes through
// matrixSetinfo, which doesn't ask to keep cells, so the matrix ends up zeroed rather than
// converted.
t_zel_err typeSet(t_rvx_matrix *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  t_rvx_matrix_info info = x->info;
  info.type = atom_getsym(atoms);
  return matrixSetinfo(x, &info);
}

t_zel_err planesGet(t_rvx_matrix *x, void *, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc(count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*atoms, x->info.planecount);
  *count = 1;
  return KERR_NONE;
}

t_zel_err planesSet(t_rvx_matrix *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  t_rvx_matrix_info info = x->info;
  info.planecount = (long)atom_getlong(atoms);
  return matrixSetinfo(x, &info);
}

void *matrixNew(const t_rvx_matrix_info *info) {
  auto *x = static_cast<t_rvx_matrix *>(object_alloc(g_matrix));
  if (!x) return nullptr;
  // Set before anything can fail, because matrixFree and commitInfo both test these pointers.
  x->data = nullptr;
  x->lock = new (std::nothrow) MatrixLock;
  if (!x->lock) {
    object_free(x);
    return nullptr;
  }
  t_rvx_matrix_info start;
  rvx_matrix_info_default(&start);
  // The caller's record replaces the default entirely, flags included; its strides and size are
  // worked out again in commitInfo.
  if (info) start = *info;
  if (commitInfo(x, start) != KERR_NONE) {
    object_free(x);
    return nullptr;
  }
  return x;
}

// Waits for a reader holding the lock before the block goes.
void matrixFree(t_rvx_matrix *x) {
  // The lock is null when matrixNew failed to create it, and then there is no block either.
  if (!x->lock) return;
  acquire(x);
  if (x->data) sysmem_freeptr(x->data);
  x->data = nullptr;
  // The mutex must be unlocked before it is deleted, as destroying a locked std::mutex is
  // undefined.
  release(x);
  delete x->lock;
  x->lock = nullptr;
}

// The wrapper owns a matrix of its own, built here and freed in wrapperFree. wrapperGetmatrix
// lends it out without giving up ownership.
void *wrapperNew(const t_rvx_matrix_info *info) {
  t_class *c = class_findbyname(rvx::spaceRuvex(), gensym("rvx_matrix_wrapper"));
  auto *x = static_cast<t_rvx_matrix_wrapper *>(object_alloc(c));
  if (!x) return nullptr;
  x->matrix = static_cast<t_object *>(matrixNew(info));
  if (!x->matrix) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void wrapperFree(t_rvx_matrix_wrapper *x) {
  if (x->matrix) object_free(x->matrix);
  x->matrix = nullptr;
}

void *wrapperGetmatrix(t_rvx_matrix_wrapper *x) { return x->matrix; }

void addAttr(t_class *c, const char *name, t_symbol *type, method get, method set) {
  if (t_object *a = attribute_new(name, type, rvx::kernelAttrFlags(RVX_ATTR_FLAGS), get, set)) class_addattr(c, a);
}

}  // namespace

namespace rvx {

void matrixInit() {
  using rvx::asMethod;
  t_class *c = class_new("rvx_matrix", asMethod(matrixNew), asMethod(matrixFree), sizeof(t_rvx_matrix), nullptr,
                         atomtype_cant, 0L);
  if (!c) return;
  class_addmethod(c, asMethod(matrixLock), "lock", atomtype_cant, 0L);
  class_addmethod(c, asMethod(matrixGetinfo), "getinfo", atomtype_cant, 0L);
  class_addmethod(c, asMethod(matrixSetinfo), "setinfo", atomtype_cant, 0L);
  class_addmethod(c, asMethod(matrixSetinfoEx), "setinfo_ex", atomtype_cant, 0L);
  class_addmethod(c, asMethod(matrixGetdata), "getdata", atomtype_cant, 0L);
  class_addmethod(c, asMethod(matrixFrommatrix), "frommatrix", atomtype_cant, 0L);
  class_addmethod(c, asMethod(matrixClear), "clear", 0L);
  class_addmethod(c, asMethod(matrixFillplane), "fillplane", atomtype_gimmeback, 0L);
  class_addmethod(c, asMethod(matrixIsMatrix), "class_rvx_matrix", atomtype_cant, 0L);
  addAttr(c, "dim", gensym("long"), asMethod(dimGet), asMethod(dimSet));
  addAttr(c, "type", gensym("symbol"), asMethod(typeGet), asMethod(typeSet));
  addAttr(c, "planecount", gensym("long"), asMethod(planesGet), asMethod(planesSet));
  class_register(spaceRuvex(), c);
  // matrixNew allocates from this class, also when called by wrapperNew, so the matrix class is
  // set up before the wrapper class.
  g_matrix = c;

  c = class_new("rvx_matrix_wrapper", asMethod(wrapperNew), asMethod(wrapperFree), sizeof(t_rvx_matrix_wrapper),
                nullptr, atomtype_cant, 0L);
  if (!c) return;
  class_addmethod(c, asMethod(wrapperGetmatrix), "getmatrix", atomtype_cant, 0L);
  class_register(spaceRuvex(), c);
}

}  // namespace rvx

extern "C" {

// Bytes per value; 0 means the symbol is no matrix type, which callers use as their validity test.
long rvx_matrix_typesize(t_symbol *type) {
  rvx::setup();
  if (type == _rvx_sym_char) return 1;
  if (type == _rvx_sym_long || type == _rvx_sym_float32) return 4;
  if (type == _rvx_sym_float64) return 8;
  return 0;
}

// Four "char" planes in 4x4 cells, not packed: a cell takes 4 bytes, a row 16 and the block 64.
t_zel_err rvx_matrix_info_default(t_rvx_matrix_info *info) {
  if (!info) return KERR_BADPTR;
  rvx::setup();
  std::memset(info, 0, sizeof *info);
  info->type = _rvx_sym_char;
  info->dimcount = 2;
  info->dim[0] = info->dim[1] = 4;
  info->planecount = 4;
  rvx_matrix_info_calcsize(info);
  return KERR_NONE;
}

// Derives strides and size from type, planes, dimensions and flags. For 3x2 cells of 4 "char"
// planes, a cell takes 12 / 3 = 4 bytes, a row of 12 is padded to 16, and the size is 32; packed,
// the row stays 12 and the size is 24. On failure the record is left untouched.
t_zel_err rvx_matrix_info_calcsize(t_rvx_matrix_info *info) {
  if (!info) return KERR_BADPTR;
  long typesize = rvx_matrix_typesize(info->type);
  long n = info->dimcount;
  if (!typesize || n < 1 || n > RVX_MATRIX_MAX_DIMCOUNT) return KERR_GENERIC;
  if (info->planecount < 1 || info->planecount > RVX_MATRIX_MAX_PLANES) return KERR_GENERIC;
  for (long i = 0; i < n; ++i)
    if (info->dim[i] < 1 || info->dim[i] > RVX_MATRIX_MAX_DIM) return KERR_GENERIC;
  long strides[RVX_MATRIX_MAX_DIMCOUNT] = {};
  strides[0] = info->planecount * typesize;
  long row = 0;
  if (!checkedMul(strides[0], info->dim[0], &row)) return KERR_GENERIC;
  if (!(info->flags & RVX_MATRIX_FLAG_PACKED)) {
    // Checked before rounding up, so that adding kRowAlign - 1 can't overflow.
    if (row > RVX_MATRIX_MAX_BYTES) return KERR_GENERIC;
    row = (row + kRowAlign - 1) / kRowAlign * kRowAlign;
  }
  long size = row;
  if (n > 1) {
    strides[1] = row;
    for (long i = 2; i < n; ++i)
      if (!checkedMul(strides[i - 1], info->dim[i - 1], &strides[i]) || strides[i] > RVX_MATRIX_MAX_BYTES)
        return KERR_GENERIC;
    if (!checkedMul(strides[n - 1], info->dim[n - 1], &size)) return KERR_GENERIC;
  }
  if (size > RVX_MATRIX_MAX_BYTES) return KERR_GENERIC;
  std::copy(strides, strides + RVX_MATRIX_MAX_DIMCOUNT, info->dimstride);
  // Unused dimensions are zeroed, so leftovers from a layout with more dimensions don't linger.
  for (long i = n; i < RVX_MATRIX_MAX_DIMCOUNT; ++i) info->dim[i] = 0;
  info->size = size;
  return KERR_NONE;
}

// Compares type, planes and dimensions only. Strides and flags are ignored, so a packed and a
// padded matrix can match while their bytes lie differently.
long rvx_matrix_info_equal_matrix_structure(const t_rvx_matrix_info *a, const t_rvx_matrix_info *b) {
  if (!a || !b) return 0;
  if (a->type != b->type || a->planecount != b->planecount || a->dimcount != b->dimcount) return 0;
  if (a->dimcount < 0 || a->dimcount > RVX_MATRIX_MAX_DIMCOUNT) return 0;
  return std::equal(a->dim, a->dim + a->dimcount, b->dim) ? 1 : 0;
}

t_zel_err rvx_matrix_info_uniform_dim(const t_rvx_matrix_info *a, t_rvx_matrix_info *b) {
  if (!a || !b) return KERR_BADPTR;
  if (a->dimcount < 1 || a->dimcount > RVX_MATRIX_MAX_DIMCOUNT) return KERR_GENERIC;
  // b takes a's dimensions but keeps its own type, planes and flags. The work is done on a copy,
  // so b changes only if the result is a valid layout.
  t_rvx_matrix_info r = *b;
  r.dimcount = a->dimcount;
  std::copy(a->dim, a->dim + a->dimcount, r.dim);
  if (rvx_matrix_info_calcsize(&r) != KERR_NONE) return KERR_GENERIC;
  *b = r;
  return KERR_NONE;
}

}  // extern "C"
