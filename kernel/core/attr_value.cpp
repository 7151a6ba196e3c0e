// Value types of attributes: the width of one stored element and the
// conversions between atoms and stored elements, shared by every attribute
// class; and the output step of the getter protocol.

#include <cstdint>
#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/core/attr_internal.h"
#include "zel/atom.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::attr {

const Symbols &syms() {
  static const Symbols s = [] {
    Symbols k{};
    k.empty = gensym("");
    k.atom = gensym("atom");
    k.symbol = gensym("symbol");
    k.nobox = gensym("nobox");
    k.get = gensym("get");
    k.set = gensym("set");
    k.get_ext = gensym("get_ext");
    k.set_ext = gensym("set_ext");
    k.get_default = gensym("get_default");
    k.set_default = gensym("set_default");
    k.getmethod = gensym("getmethod");
    k.getname = gensym("getname");
    k.gettype = gensym("gettype");
    k.getsize = gensym("getsize");
    k.getflags = gensym("getflags");
    k.setflags = gensym("setflags");
    k.canget = gensym("canget");
    k.canset = gensym("canset");
    k.usercanget = gensym("usercanget");
    k.usercanset = gensym("usercanset");
    k.filter = gensym("filter");
    k.filterget = gensym("filterget");
    k.filterset = gensym("filterset");
    k.object_clone = gensym("object_clone");
    k.attributes = gensym("attributes");
    k.attr_modified = gensym("attr_modified");
    k.attr_added = gensym("attr_added");
    k.attr_deleted = gensym("attr_deleted");
    k.attr_get = gensym("attr_get");
    k.attr_gettarget = gensym("attr_gettarget");
    k.attr_getnames = gensym("attr_getnames");
    k.frozen = gensym("frozen");
    k.freezevalue = gensym("freezevalue");
    k.typedfun = gensym("typedfun");
    return k;
  }();
  return s;
}

Kind kindOf(const t_symbol *type) {
  struct Entry {
    t_symbol *type;
    Kind kind;
  };
  static const Entry kTable[] = {
      {gensym("long"), Kind::Long},       {gensym("float64"), Kind::Float64},
      {gensym("symbol"), Kind::Symbol},   {gensym("atom"), Kind::Atom},
      {gensym("char"), Kind::Char},       {gensym("float32"), Kind::Float32},
      {gensym("int32"), Kind::Int32},     {gensym("atom_long"), Kind::AtomLong},
      {gensym("object"), Kind::Object},   {gensym("pointer"), Kind::Object},
      {gensym("filepath"), Kind::Filepath},
  };
  if (!type) return Kind::Unknown;
  for (const Entry &e : kTable)
    if (e.type == type) return e.kind;
  return Kind::Unknown;
}

size_t widthOf(Kind k) {
  switch (k) {
    case Kind::Char: return 1;
    case Kind::Filepath: return 2;
    case Kind::Int32:
    case Kind::Float32: return 4;
    case Kind::Long:
    case Kind::AtomLong:
    case Kind::Float64:
    case Kind::Symbol:
    case Kind::Object: return 8;
    case Kind::Atom: return sizeof(t_atom);
    case Kind::Unknown: return 0;
  }
  return 0;
}

void storeAtom(Kind k, void *dst, const t_atom *a) {
  t_atom zero;
  if (!a) {
    atom_setlong(&zero, 0);
    a = &zero;
  }
  switch (k) {
    case Kind::Char: {
      auto v = (uint8_t)atom_getlong(a);
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Long:
    case Kind::AtomLong: {
      t_atom_long v = atom_getlong(a);
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Int32: {
      auto v = (int32_t)(uint32_t)atom_getlong(a);
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Float32: {
      auto v = (float)atom_getfloat(a);
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Float64: {
      double v = atom_getfloat(a);
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Symbol: {
      t_symbol *v = atom_getsym(a);
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Object: {
      t_object *v = a->a_type == atomtype_obj ? a->a_w.w_obj : nullptr;
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Atom:
      std::memcpy(dst, a, sizeof(t_atom));
      return;
    case Kind::Filepath: {
      auto v = (int16_t)(uint16_t)atom_getlong(a);
      std::memcpy(dst, &v, sizeof v);
      return;
    }
    case Kind::Unknown:
      return;
  }
}

void loadAtom(Kind k, const void *src, t_atom *out) {
  switch (k) {
    case Kind::Char: {
      uint8_t v;
      std::memcpy(&v, src, sizeof v);
      atom_setlong(out, v);
      return;
    }
    case Kind::Long:
    case Kind::AtomLong: {
      t_atom_long v;
      std::memcpy(&v, src, sizeof v);
      atom_setlong(out, v);
      return;
    }
    case Kind::Int32: {
      int32_t v;
      std::memcpy(&v, src, sizeof v);
      atom_setlong(out, v);
      return;
    }
    case Kind::Float32: {
      float v;
      std::memcpy(&v, src, sizeof v);
      atom_setfloat(out, v);
      return;
    }
    case Kind::Float64: {
      double v;
      std::memcpy(&v, src, sizeof v);
      atom_setfloat(out, v);
      return;
    }
    case Kind::Symbol: {
      t_symbol *v;
      std::memcpy(&v, src, sizeof v);
      atom_setsym(out, v);
      return;
    }
    case Kind::Object: {
      t_object *v;
      std::memcpy(&v, src, sizeof v);
      atom_setobj(out, v);
      return;
    }
    case Kind::Atom:
      std::memcpy(out, src, sizeof(t_atom));
      return;
    case Kind::Filepath: {
      int16_t v;
      std::memcpy(&v, src, sizeof v);
      atom_setlong(out, v);
      return;
    }
    case Kind::Unknown:
      atom_setlong(out, 0);
      return;
  }
}

t_atom *outArray(long *count, t_atom **atoms, long available, long *n, t_zel_err *err) {
  *err = KERR_NONE;
  if (available < 0) available = 0;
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
  auto *block = static_cast<t_atom *>(sysmem_newptr(available * (t_ptr_size)sizeof(t_atom)));
  if (!block) {
    *err = KERR_OUTOFMEM;
    return nullptr;
  }
  *atoms = block;
  *count = *n = available;
  return block;
}

}  // namespace zel::attr
