// The generic accessors of the attributes stored in the 3D-object record.
// The record is found through the class record, never by a message, and
// the field through a description kept per attribute object.
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"

namespace vek::ob3d {
namespace {

// Other stands for a type with no known storage: it reads as 0, and writeOne leaves the field
// alone.
enum class Kind { Char, Long, Float32, Float64, Symbol, Object, Atom, Other };

// offset and countoffset are bytes from the start of the 3D-object record, while size counts
// elements.
struct Field {
  Kind kind;
  long offset;
  long size;
  long countoffset;  // 0: the array always holds size elements
};

// Accessors read the table under a shared lock and may run side by side; describeField takes it
// alone.
std::shared_mutex g_fields_lock;
std::unordered_map<const t_object *, Field> g_fields;

// Types are compared as symbol pointers, which works because equal names share one symbol.
Kind kindOf(t_symbol *type) {
  if (type == vs_char) return Kind::Char;
  if (type == vs_long) return Kind::Long;
  if (type == vs_float32) return Kind::Float32;
  if (type == vs_float64) return Kind::Float64;
  if (type == vs_symbol) return Kind::Symbol;
  if (type == vs_object || type == vs_obj) return Kind::Object;
  if (type == vs_atom) return Kind::Atom;
  return Kind::Other;
}

// The default covers long, float64, symbol and object, each 8 bytes here. The result is also the
// step between array elements, so a new kind of another width needs its own case.
long elementBytes(Kind k) {
  switch (k) {
    case Kind::Char: return 1;
    case Kind::Float32: return 4;
    case Kind::Atom: return (long)sizeof(t_atom);
    default: return 8;
  }
}

// Hands out a copy, so the lock is already released while the accessor works on the record.
bool fieldOf(const t_object *attr, Field *out) {
  std::shared_lock<std::shared_mutex> hold(g_fields_lock);
  auto it = g_fields.find(attr);
  if (it == g_fields.end()) return false;
  *out = it->second;
  return true;
}

void readOne(Kind k, const char *p, t_atom *a) {
  switch (k) {
    // Read as unsigned, so a stored byte of 200 comes back as 200 and not as -56.
    case Kind::Char: atom_setlong(a, *reinterpret_cast<const unsigned char *>(p)); break;
    case Kind::Long: atom_setlong(a, *reinterpret_cast<const t_atom_long *>(p)); break;
    case Kind::Float32: atom_setfloat(a, *reinterpret_cast<const float *>(p)); break;
    case Kind::Float64: atom_setfloat(a, *reinterpret_cast<const double *>(p)); break;
    case Kind::Symbol: {
      t_symbol *s = *reinterpret_cast<t_symbol *const *>(p);
      atom_setsym(a, s ? s : vs_empty);
      break;
    }
    case Kind::Object: atom_setobj(a, *reinterpret_cast<void *const *>(p)); break;
    case Kind::Atom: *a = *reinterpret_cast<const t_atom *>(p); break;
    default: atom_setlong(a, 0); break;
  }
}

void writeOne(Kind k, char *p, const t_atom *a) {
  switch (k) {
    // Only the low byte is kept: 255 stays 255, and 256 is stored as 0.
    case Kind::Char: *reinterpret_cast<unsigned char *>(p) = (unsigned char)atom_getlong(a); break;
    case Kind::Long: *reinterpret_cast<t_atom_long *>(p) = atom_getlong(a); break;
    case Kind::Float32: *reinterpret_cast<float *>(p) = (float)atom_getfloat(a); break;
    case Kind::Float64: *reinterpret_cast<double *>(p) = atom_getfloat(a); break;
    case Kind::Symbol: {
      t_symbol *s = atom_getsym(a);
      *reinterpret_cast<t_symbol **>(p) = s ? s : vs_empty;
      break;
    }
    case Kind::Object: *reinterpret_cast<void **>(p) = atom_getobj(a); break;
    case Kind::Atom: *reinterpret_cast<t_atom *>(p) = *a; break;
    default: break;
  }
}

// A cleared symbol becomes the empty symbol, not null, so code that reads the field directly finds
// a valid symbol.
void clearOne(Kind k, char *p) {
  if (k == Kind::Symbol)
    *reinterpret_cast<t_symbol **>(p) = vs_empty;
  else
    std::memset(p, 0, (size_t)elementBytes(k));
}

// The caller's array when it gave one, else a new block of n atoms.
t_zel_err atomsFor(long n, long *count, t_atom **atoms, long *fill) {
  // With the caller's own array, fill is cut to its room: a field of 16 read into 4 atoms gives
  // the first 4. A new block has room for at least one atom even when n is 0, so the caller still
  // gets a block to free.
  if (*count > 0 && *atoms) {
    *fill = n < *count ? n : *count;
    return kVekNone;
  }
  *atoms = static_cast<t_atom *>(sysmem_newptr((n > 0 ? n : 1) * (long)sizeof(t_atom)));
  if (!*atoms) {
    *count = 0;
    return kVekOmem;
  }
  *fill = n;
  return kVekNone;
}

}  // namespace

t_rvx_ob3d_class *classRecord(void *x) {
  if (!x) return nullptr;
  method m = object_getmethod(x, vs_this_is_the_rvx_class3d);
  if (!m || m == vek::glMethod(method_false) || m == vek::glMethod(rvx_method_false)) return nullptr;
  return reinterpret_cast<t_rvx_ob3d_class *>(m);
}

// Must run before the attribute is used, since the accessors answer kVekEror for one that is not
// in the table. Describing it again replaces the entry.
void describeField(t_object *attr, t_symbol *type, long offset, long size, long countoffset) {
  if (!attr) return;
  std::unique_lock<std::shared_mutex> hold(g_fields_lock);
  g_fields[attr] = Field{kindOf(type), offset, size, countoffset};
}

t_zel_err offsetGet(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  if (!x || !attr || !count || !atoms) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  Field f;
  if (!r || !fieldOf(attr, &f)) return kVekEror;
  long fill = 0;
  t_zel_err err = atomsFor(1, count, atoms, &fill);
  if (err != kVekNone) return err;
  readOne(f.kind, reinterpret_cast<const char *>(r) + f.offset, *atoms);
  *count = 1;
  return kVekNone;
}

t_zel_err offsetSet(t_object *x, t_object *attr, long count, t_atom *atoms) {
  if (!x || !attr) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  Field f;
  if (!r || !fieldOf(attr, &f)) return kVekEror;
  // Setting with no values succeeds and keeps the old one, whereas arraySet takes it as an empty
  // array.
  if (count < 1 || !atoms) return kVekNone;
  writeOne(f.kind, reinterpret_cast<char *>(r) + f.offset, atoms);
  return kVekNone;
}

t_zel_err arrayGet(t_object *x, t_object *attr, long *count, t_atom **atoms) {
  if (!x || !attr || !count || !atoms) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  Field f;
  if (!r || !fieldOf(attr, &f)) return kVekEror;
  const char *base = reinterpret_cast<const char *>(r);
  long n = f.size;
  // With a count field the number of elements in use comes from the record; without one all size
  // elements are returned.
  if (f.countoffset) {
    n = (long)*reinterpret_cast<const t_atom_long *>(base + f.countoffset);
    // A count beyond the array is never trusted.
    if (n < 0) n = 0;
    // For an array of 4, a stored count of 9 gives 4, and one of -1 has already become 0.
    if (n > f.size) n = f.size;
  }
  long fill = 0;
  t_zel_err err = atomsFor(n, count, atoms, &fill);
  if (err != kVekNone) return err;
  const long step = elementBytes(f.kind);
  for (long i = 0; i < fill; ++i) readOne(f.kind, base + f.offset + i * step, *atoms + i);
  *count = fill;
  return kVekNone;
}

// Extra atoms are dropped. For an array of 4, two atoms fill the first two elements; with a count
// field the count becomes 2 and the rest keep their old content, without one the last two are
// cleared. Six atoms store four.
t_zel_err arraySet(t_object *x, t_object *attr, long count, t_atom *atoms) {
  if (!x || !attr) return kVekInvp;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  Field f;
  if (!r || !fieldOf(attr, &f)) return kVekEror;
  // A null array is taken as no values, so the loop below does not touch it.
  if (!atoms) count = 0;
  if (count < 0) count = 0;
  char *base = reinterpret_cast<char *>(r);
  const long n = count < f.size ? count : f.size;
  const long step = elementBytes(f.kind);
  for (long i = 0; i < n; ++i) writeOne(f.kind, base + f.offset + i * step, atoms + i);
  if (f.countoffset) {
    // The stored count is what was stored, never more than the array holds.
    *reinterpret_cast<t_atom_long *>(base + f.countoffset) = n;
  } else {
    for (long i = n; i < f.size; ++i) clearOne(f.kind, base + f.offset + i * step);
  }
  return kVekNone;
}

}  // namespace vek::ob3d

extern "C" {

// An object atom gives its object directly, a symbol is looked up among the registered names, and
// numbers or a null atom give null.
t_object *rvx_atom_getnamed_obj(const t_atom *a) {
  if (!a) return nullptr;
  if (atom_gettype(a) == atomtype_obj) return static_cast<t_object *>(atom_getobj(a));
  if (atom_gettype(a) == atomtype_sym) return static_cast<t_object *>(rvx_object_findregistered(atom_getsym(a)));
  return nullptr;
}

}  // extern "C"
