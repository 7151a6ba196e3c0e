// Value types of attributes: the width of one stored element and the
// conversions between atoms and stored elements, shared by every attribute
// class; and the output step of the getter protocol.

#include <cstdint>
#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "zel/atom.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::attr {

// Compares symbol pointers, not names. The table is filled on the first call with the ps_ symbols
// as they are then, so they must be set up before it. A null or unlisted type gives Unknown.
Kind kindOf(const t_symbol *type) {
  struct Entry {
    t_symbol *type;
    Kind kind;
  };
  // Most offset attributes are flags: "char" is asked first.
  static const Entry kTable[] = {
      {ps_char, Kind::Char},      {ps_long, Kind::Long},          {ps_float64, Kind::Float64},
      {ps_symbol, Kind::Symbol},  {ps_atom, Kind::Atom},          {ps_float32, Kind::Float32},
      {ps_int32, Kind::Int32},    {ps_atom_long, Kind::AtomLong}, {ps_object, Kind::Object},
      {ps_pointer, Kind::Object}, {ps_filepath, Kind::Filepath},
  };
  if (!type) return Kind::Unknown;
  for (const Entry &e : kTable)
    if (e.type == type) return e.kind;
  return Kind::Unknown;
}

// These widths must match the types loadAtom reads, or neighbouring elements would overlap. Three
// float32 values take 12 bytes; three filepaths take 6.
size_t widthOf(Kind k) {
  switch (k) {
    case Kind::Char:
      return 1;
    case Kind::Filepath:
      return 2;
    case Kind::Int32:
    case Kind::Float32:
      return 4;
    case Kind::Long:
    case Kind::AtomLong:
    case Kind::Float64:
    case Kind::Symbol:
    case Kind::Object:
      return 8;
    case Kind::Atom:
      return sizeof(t_atom);
    case Kind::Unknown:
      return 0;
  }
  return 0;
}

namespace {

// Copies the bytes instead of casting the pointer, so src need not be aligned for T.
template <typename T>
T take(const void *src) {
  T v;
  std::memcpy(&v, src, sizeof v);
  return v;
}

}  // namespace

void loadAtom(Kind k, const void *src, t_atom *out) {
  switch (k) {
    case Kind::Char:
      // A char is read unsigned: byte 200 gives 200, not -56.
      atom_setlong(out, take<uint8_t>(src));
      return;
    case Kind::Long:
    case Kind::AtomLong:
      atom_setlong(out, take<t_atom_long>(src));
      return;
    case Kind::Int32:
      atom_setlong(out, take<int32_t>(src));
      return;
    case Kind::Float32:
      atom_setfloat(out, take<float>(src));
      return;
    case Kind::Float64:
      atom_setfloat(out, take<double>(src));
      return;
    case Kind::Symbol:
      atom_setsym(out, take<t_symbol *>(src));
      return;
    case Kind::Object:
      atom_setobj(out, take<t_object *>(src));
      return;
    case Kind::Atom:
      *out = take<t_atom>(src);
      return;
    case Kind::Filepath:
      // A filepath is read signed, so the bytes FF FF give -1.
      atom_setlong(out, take<int16_t>(src));
      return;
    case Kind::Unknown:
      atom_setlong(out, 0);
      return;
  }
}

// Picks the array a getter writes to and sets *n to the number of atoms to write. Null with
// KERR_NONE means there is nothing to write.
t_atom *outArray(long *count, t_atom **atoms, long available, long *n, t_zel_err *err) {
  *err = KERR_NONE;
  if (available < 0) available = 0;
  // A caller with both a count and an array has supplied room: the value is cut to fit. Room for 3
  // and 5 available gives 3.
  if (*count && *atoms) {
    *n = *count < available ? *count : available;
    if (*n < 0) *n = 0;
    *count = *n;
    return *n ? *atoms : nullptr;
  }
  *n = 0;
  *count = 0;
  *atoms = nullptr;
  if (available == 0) return nullptr;
  // No room was supplied, so the whole value gets a new block, which the caller must free.
  auto *block = static_cast<t_atom *>(sysmem_newptr(available * (t_ptr_size)sizeof(t_atom)));
  if (!block) {
    *err = KERR_OUTOFMEM;
    return nullptr;
  }
  *atoms = block;
  *count = *n = available;
  return block;
}

t_atom *OutStep::take(long available, long *n, t_zel_err *err) const {
  // Without grows, or when the value fits, the usual rule holds. With grows, room for 4 and 10
  // available goes on to a new block of 10.
  if (!grows || available <= *count) return outArray(count, atoms, available, n, err);
  // Longer than the room: the room stays the reader's, the value gets a block.
  long none = 0;
  // The empty count and null array make outArray allocate.
  t_atom *block = nullptr;
  t_atom *out = outArray(&none, &block, available, n, err);
  // On failure the reader's count and array are left as they were.
  if (!out) return nullptr;
  *atoms = block;
  *count = none;
  return out;
}

RoomGetter roomGetterOf(method f) {
  if (RoomGetter r = storedRoomGetter(f)) return r;
  return offsetRoomGetter(f);
}

}  // namespace zel::attr
