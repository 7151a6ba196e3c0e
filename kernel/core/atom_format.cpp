// Format converters between variable arguments and atoms, and the copies
// between atoms and plain arrays. The builder gathers into the caller's
// array or a stack buffer of its own and allocates only the final block;
// sources that make atoms of their own (text, values, attributes) are read
// into a second stack buffer. No shared state.

#include "zel/atom_format.h"

#include <algorithm>
#include <cstring>

#include "kernel/core/atom_format_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "zel/atom.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Room of the builder's own buffer and of the source buffer: what the
// message-list readers hand out at most at once.
constexpr long kFormatAtoms = 2048;

t_symbol *nullText() {
  return ps_bracket_NULL;
}

t_symbol *textSym(const char *text) { return text ? gensym(text) : nullText(); }

// Where built atoms go, and how many more fit.
struct Builder {
  t_atom *out;
  long room;
  long n;

  bool full() const { return n >= room; }
  t_atom *next() { return n < room ? &out[n++] : nullptr; }
  long left() const { return room - n; }
};

// The count is cut to the room left before the loop, so make can store through next() without a
// null check. With 2047 of 2048 places used and count 5, one value is added and four are dropped
// without an error.
template <typename T, typename Make>
void appendArray(Builder &b, int count, const T *values, Make make) {
  if (!values || count < 1) return;
  long k = std::min((long)count, b.left());
  for (long i = 0; i < k; ++i) make(b.next(), values[i]);
}

void appendAtoms(Builder &b, long count, const t_atom *atoms) {
  long k = atoms ? std::min(count, b.left()) : 0;
  for (long i = 0; i < k; ++i) *b.next() = atoms[i];
}

// Appends what a source put in the buffer, or in a block of its own when it
// did not use the buffer.
void appendSource(Builder &b, long count, t_atom *got, t_atom *buffer) {
  appendAtoms(b, count, got);
  // Freed after the copy, since the atoms are read out of that block. The pointer comparison keeps
  // the stack buffer from being passed to sysmem_freeptr.
  if (got && got != buffer) sysmem_freeptr(got);
}

// A message list's atoms, at most a source buffer's worth; a longer list is
// read into a block of its own and cut.
void appendList(Builder &b, struct binbuf *list, t_atom *buffer) {
  // n goes in as the room offered and comes out as the number read. For 3000 atoms the first call
  // fails, the second gets a zero count and a null pointer and so allocates, and the first 2048
  // are appended.
  long n = kFormatAtoms;
  t_atom *got = buffer;
  if (atom_setbinbuf(&n, &got, list) != KERR_NONE) {
    n = 0;
    got = nullptr;
    if (atom_setbinbuf(&n, &got, list) != KERR_NONE) return;
  }
  appendSource(b, std::min(n, kFormatAtoms), got, buffer);
}

}  // namespace

// One case per format letter: the letters are one table, read in one pass,
// and each consumes its own arguments from the list.
t_zel_err atom_setformat_va(long *count, t_atom **atoms, const char *format, va_list ap) {
  // Both are read as well as written: they tell whether the caller brings an array, so they must
  // be set before the call, for example to 0 and null to get a block.
  if (!count || !atoms) return KERR_BADPTR;
  if (*count < 0 && *atoms) {
    *count = 0;
    return KERR_NONE;
  }
  bool callers = *count > 0 && *atoms;
  // own gathers the result and source receives what one letter reads. A source fills its buffer
  // from the start, so sharing one would overwrite the atoms of earlier letters.
  t_atom own[kFormatAtoms];
  t_atom source[kFormatAtoms];
  Builder b{callers ? *atoms : own, callers ? *count : kFormatAtoms, 0};
  // Testing full() before each letter lets the one-atom cases store through next() unchecked. It
  // also ends the pass early: an array of 2 with format "lll" takes two ints, leaves the third
  // argument unread and returns KERR_NONE.
  for (const char *p = format; p && *p && !b.full(); ++p) {
    switch (*p) {
      case 'c':
      case 'l':
        // Both letters take an int, because a char passed through a variable argument list arrives
        // as one. A wider integer has to go with 'x', or va_arg would read it with the wrong type.
        atom_setlong(b.next(), va_arg(ap, int));
        break;
      case 'x':
        atom_setlong(b.next(), va_arg(ap, t_atom_long));
        break;
      case 'f':
      case 'd':
        atom_setfloat(b.next(), va_arg(ap, double));
        break;
      case 's':
        atom_setsym(b.next(), va_arg(ap, t_symbol *));
        break;
      case 'z':
        atom_setsym(b.next(), textSym(va_arg(ap, const char *)));
        break;
      case 'o':
        atom_setobj(b.next(), va_arg(ap, void *));
        break;
      case 'a': {
        const t_atom *a = va_arg(ap, const t_atom *);
        // The place is taken before the pointer is tested, so a null atom still yields one atom,
        // the long 0, and the atoms after it keep their positions.
        t_atom *dst = b.next();
        if (a)
          *dst = *a;
        else
          atom_setlong(dst, 0);
        break;
      }
      case 'b':
        appendList(b, va_arg(ap, struct binbuf *), source);
        break;
      case 'p': {
        long n = kFormatAtoms;
        t_atom *got = source;
        atom_setparse(&n, &got, va_arg(ap, const char *));
        appendSource(b, n, got, source);
        break;
      }
      case 'v': {
        void *x = va_arg(ap, void *);
        long n = kFormatAtoms;
        t_atom *got = source;
        atom_setobjval(&n, &got, x);
        appendSource(b, n, got, source);
        break;
      }
      case '@': {
        auto *name = va_arg(ap, t_symbol *);
        void *x = va_arg(ap, void *);
        long n = kFormatAtoms;
        t_atom *got = source;
        // On failure n may still hold the 2048 offered, and appending that many would copy stack
        // atoms that were not written. With 0 nothing is added, and appendSource still frees a
        // block if got points to one.
        if (object_attr_getvalueof_imp(x, name, &n, &got, 0) != KERR_NONE) n = 0;
        appendSource(b, n, got, source);
        break;
      }
      case 'A': {
        int n = va_arg(ap, int);
        const t_atom *values = va_arg(ap, const t_atom *);
        if (n >= 1) appendAtoms(b, n, values);
        break;
      }
      case 'C': {
        // The length is read in a statement of its own, here and for the other array letters: C++
        // does not fix the order of evaluating call arguments, so two va_arg reads in one call
        // could swap.
        int n = va_arg(ap, int);
        // Read as unsigned, so a byte of 200 becomes the long 200 and not -56.
        appendArray(b, n, va_arg(ap, const unsigned char *), [](t_atom *a, unsigned char v) { atom_setlong(a, v); });
        break;
      }
      case 'L':
        // The warning does not change the result: the letter is then read as 'X', so the array
        // must hold t_atom_long elements and not the int that 'l' takes.
        post("atom_setformat: warning! 'L' is ambiguous!");
        [[fallthrough]];
      case 'X': {
        int n = va_arg(ap, int);
        appendArray(b, n, va_arg(ap, const t_atom_long *), [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
        break;
      }
      case 'F': {
        int n = va_arg(ap, int);
        appendArray(b, n, va_arg(ap, const float *), [](t_atom *a, float v) { atom_setfloat(a, v); });
        break;
      }
      case 'D': {
        int n = va_arg(ap, int);
        appendArray(b, n, va_arg(ap, const double *), [](t_atom *a, double v) { atom_setfloat(a, v); });
        break;
      }
      case 'S': {
        int n = va_arg(ap, int);
        appendArray(b, n, va_arg(ap, t_symbol *const *), [](t_atom *a, t_symbol *v) { atom_setsym(a, v); });
        break;
      }
      case 'O': {
        int n = va_arg(ap, int);
        appendArray(b, n, va_arg(ap, void *const *), [](t_atom *a, void *v) { atom_setobj(a, v); });
        break;
      }
      case 'Z': {
        int n = va_arg(ap, int);
        const char *const *texts = va_arg(ap, const char *const *);
        // Unlike appendArray, which adds nothing for a null array, this adds the null text k
        // times: a count of 3 and no array still makes three atoms, if there is room.
        long k = n < 1 ? 0 : std::min((long)n, b.left());
        for (long i = 0; i < k; ++i) atom_setsym(b.next(), textSym(texts ? texts[i] : nullptr));
        break;
      }
      default:
        break;
    }
  }
  *count = b.n;
  // A caller's array already holds the atoms, and with none made *atoms is left as it was. Past
  // this line b.out is own and b.n is at least 1.
  if (callers || b.n == 0) return KERR_NONE;
  // The atoms must leave the stack before the return. The block has room for b.n atoms, not the
  // 2048 of own, and belongs to the caller.
  auto *block = static_cast<t_atom *>(sysmem_newptr(b.n * (t_ptr_size)sizeof(t_atom)));
  if (!block) {
    *atoms = nullptr;
    *count = 0;
    return KERR_OUTOFMEM;
  }
  std::memcpy(block, own, (size_t)b.n * sizeof(t_atom));
  *atoms = block;
  return KERR_NONE;
}

namespace {

// Reads count atoms into an array through the per-atom conversion of the
// matching lower-case letter; a null destination consumes without storing.
template <typename T, typename Read>
long readArray(long left, const t_atom *atoms, int count, T *values, Read read) {
  // count comes from the argument list and may be zero, negative or more than what remains. The
  // result is how far the caller moves on in the atoms: with 3 left and a length of 8 it is 3.
  long k = std::min((long)count, left);
  if (k < 1) return 0;
  if (values)
    for (long i = 0; i < k; ++i) values[i] = read(&atoms[i]);
  return k;
}

char readChar(const t_atom *a) { return (char)(unsigned char)atom_getlong(a); }
t_atom_long readLong(const t_atom *a) { return atom_getlong(a); }
float readFloat(const t_atom *a) { return (float)atom_getfloat(a); }
double readDouble(const t_atom *a) { return atom_getfloat(a); }
t_symbol *readSym(const t_atom *a) { return atom_getsym(a); }
const char *readText(const t_atom *a) { return atom_getsym(a)->s_name; }
// The tag is tested before the word is read as a pointer, so a number or a symbol gives null and
// not an address made of its bits.
void *readObj(const t_atom *a) { return a->a_type == atomtype_obj ? a->a_w.w_obj : nullptr; }
t_atom readAtom(const t_atom *a) { return *a; }

}  // namespace

// One case per format letter, as in atom_setformat_va.
t_zel_err atom_getformat_va(long count, t_atom *atoms, const char *format, va_list ap) {
  // With no atoms the call succeeds without writing to a destination, so callers need to give
  // their variables defaults first.
  if (count <= 0 || !atoms) return KERR_NONE;
  long i = 0;
  // Ends when the letters or the atoms run out. Two atoms with "lfs" store the long and the float;
  // the symbol's variable keeps its value, and the result is still KERR_NONE.
  for (const char *p = format; p && *p && i < count; ++p) {
    const t_atom *a = &atoms[i];
    long left = count - i;
    switch (*p) {
      case 'c': {
        char *d = va_arg(ap, char *);
        // A null destination skips one atom: the argument is consumed and i still advances, so
        // later letters stay matched to their atoms.
        if (d) *d = readChar(a);
        ++i;
        break;
      }
      case 'l':
      case 'x': {
        t_atom_long *d = va_arg(ap, t_atom_long *);
        if (d) *d = readLong(a);
        ++i;
        break;
      }
      case 'f': {
        float *d = va_arg(ap, float *);
        if (d) *d = readFloat(a);
        ++i;
        break;
      }
      case 'd': {
        double *d = va_arg(ap, double *);
        if (d) *d = readDouble(a);
        ++i;
        break;
      }
      case 's': {
        t_symbol **d = va_arg(ap, t_symbol **);
        if (d) *d = readSym(a);
        ++i;
        break;
      }
      case 'z': {
        const char **d = va_arg(ap, const char **);
        if (d) *d = readText(a);
        ++i;
        break;
      }
      case 'o': {
        void **d = va_arg(ap, void **);
        if (d) *d = readObj(a);
        ++i;
        break;
      }
      case 'a': {
        t_atom *d = va_arg(ap, t_atom *);
        if (d) *d = *a;
        ++i;
        break;
      }
      case 'C': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, char *), readChar);
        break;
      }
      case 'L':
        post("atom_getformat: warning! 'L' is ambiguous!");
        [[fallthrough]];
      case 'X': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, t_atom_long *), readLong);
        break;
      }
      case 'F': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, float *), readFloat);
        break;
      }
      case 'D': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, double *), readDouble);
        break;
      }
      case 'S': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, t_symbol **), readSym);
        break;
      }
      case 'O': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, void **), readObj);
        break;
      }
      case 'Z': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, const char **), readText);
        break;
      }
      case 'A': {
        int n = va_arg(ap, int);
        i += readArray(left, a, n, va_arg(ap, t_atom *), readAtom);
        break;
      }
      // An unknown letter takes neither an argument nor an atom, so spaces in a format have no
      // effect.
      default:
        break;
    }
  }
  return KERR_NONE;
}

namespace {

// Writes min(count, n) atoms; -1 when not every value fitted.
template <typename T, typename Make>
t_zel_err fillAtoms(long count, t_atom *atoms, long n, const T *values, Make make) {
  // Room for 3 atoms and 5 values writes 3 and returns KERR_GENERIC; room for 5 and 3 values
  // writes 3, leaves the last two atoms alone and returns KERR_NONE.
  if (atoms && values && count >= 1 && n >= 1)
    for (long i = 0; i < std::min(count, n); ++i) make(&atoms[i], values[i]);
  return count < n ? KERR_GENERIC : KERR_NONE;
}

// Reads min(count, n) values; -1 when not every atom was read.
template <typename T, typename Read>
t_zel_err fillValues(long count, const t_atom *atoms, long n, T *values, Read read) {
  // Here n is the room and count the supply, the reverse of fillAtoms: 5 atoms into 3 places reads
  // 3 and returns KERR_GENERIC, while 2 atoms into 3 places succeeds and leaves the third value
  // unchanged.
  if (atoms && values && count >= 1 && n >= 1)
    for (long i = 0; i < std::min(count, n); ++i) values[i] = read(&atoms[i]);
  return n < count ? KERR_GENERIC : KERR_NONE;
}

}  // namespace

extern "C" {

t_zel_err atom_setformat(long *count, t_atom **atoms, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_zel_err err = atom_setformat_va(count, atoms, format, ap);
  va_end(ap);
  return err;
}

t_zel_err atom_getformat(long count, t_atom *atoms, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_zel_err err = atom_getformat_va(count, atoms, format, ap);
  va_end(ap);
  return err;
}

t_zel_err atom_setattrval(long *count, t_atom **atoms, t_symbol *attrname, void *x) {
  if (!count || !atoms) return KERR_BADPTR;
  return object_attr_getvalueof_imp(x, attrname, count, atoms, 0);
}

t_zel_err atom_setobjval(long *count, t_atom **atoms, void *x) {
  if (!count || !atoms) return KERR_BADPTR;
  return (t_zel_err)(t_ptr_int)object_method(x, ps_getvalueof, count, atoms);
}

t_zel_err atom_setchar_array(long count, t_atom *atoms, long n, const unsigned char *values) {
  return fillAtoms(count, atoms, n, values, [](t_atom *a, unsigned char v) { atom_setlong(a, v); });
}
t_zel_err atom_setlong_array(long count, t_atom *atoms, long n, const t_atom_long *values) {
  return fillAtoms(count, atoms, n, values, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}
t_zel_err atom_setfloat_array(long count, t_atom *atoms, long n, const float *values) {
  return fillAtoms(count, atoms, n, values, [](t_atom *a, float v) { atom_setfloat(a, v); });
}
t_zel_err atom_setdouble_array(long count, t_atom *atoms, long n, const double *values) {
  return fillAtoms(count, atoms, n, values, [](t_atom *a, double v) { atom_setfloat(a, v); });
}
t_zel_err atom_setsym_array(long count, t_atom *atoms, long n, t_symbol *const *values) {
  return fillAtoms(count, atoms, n, values, [](t_atom *a, t_symbol *v) { atom_setsym(a, v); });
}
t_zel_err atom_setobj_array(long count, t_atom *atoms, long n, void *const *values) {
  return fillAtoms(count, atoms, n, values, [](t_atom *a, void *v) { atom_setobj(a, v); });
}
t_zel_err atom_setatom_array(long count, t_atom *atoms, long n, const t_atom *values) {
  return fillAtoms(count, atoms, n, values, [](t_atom *a, const t_atom &v) { *a = v; });
}

t_zel_err atom_getchar_array(long count, const t_atom *atoms, long n, unsigned char *values) {
  // readChar may return a negative char where char is signed; the cast restores the byte, so 200
  // read as -56 comes out as 200.
  return fillValues(count, atoms, n, values, [](const t_atom *a) { return (unsigned char)readChar(a); });
}
t_zel_err atom_getlong_array(long count, const t_atom *atoms, long n, t_atom_long *values) {
  // Shares its reader with the 'x' and 'X' letters of atom_getformat_va, so a change to readLong
  // alters both. The other getters here share theirs in the same way.
  return fillValues(count, atoms, n, values, readLong);
}
t_zel_err atom_getfloat_array(long count, const t_atom *atoms, long n, float *values) {
  return fillValues(count, atoms, n, values, readFloat);
}
t_zel_err atom_getdouble_array(long count, const t_atom *atoms, long n, double *values) {
  return fillValues(count, atoms, n, values, readDouble);
}
t_zel_err atom_getsym_array(long count, const t_atom *atoms, long n, t_symbol **values) {
  return fillValues(count, atoms, n, values, readSym);
}
t_zel_err atom_getobj_array(long count, const t_atom *atoms, long n, void **values) {
  return fillValues(count, atoms, n, values, readObj);
}
t_zel_err atom_getatom_array(long count, const t_atom *atoms, long n, t_atom *values) {
  return fillValues(count, atoms, n, values, readAtom);
}

}  // extern "C"
