// What an inspector row shows of an attribute: its editor type (the cell
// it is edited with), its value or frozen value as text, and whether the
// frozen value still equals the value.
#include <cstring>
#include <memory>

#include "tools/inspector/inspector_internal.h"
#include "zel/atom.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {
namespace {

// Turns an attribute into what its row shows: a symbol naming the editor, and text in a block
// handed to the caller. Frozen values take a short path, while live ones may be worded by the
// object they hold or formatted by editor type. Fetched atom arrays are held in this struct so
// that each return path releases them.
struct Atoms {
  long count = 0;
  t_atom *atoms = nullptr;
  ~Atoms() {
    if (atoms) sysmem_freeptr(atoms);
  }
};

// A new block holding the text and its terminator.
char *copyText(const char *s, long *length) {
  // A null string is treated as empty and still yields a one-byte block, so null means only that
  // the allocation failed.
  const size_t n = s ? std::strlen(s) : 0;
  auto *out = static_cast<char *>(sysmem_newptr((long)n + 1));
  if (!out) return nullptr;
  if (n) std::memcpy(out, s, n);
  out[n] = 0;
  if (length) *length = (long)n;
  return out;
}

char *atomsText(long count, t_atom *atoms, long flags, long *length) {
  if (count <= 0 || !atoms) return copyText("", length);
  char *text = nullptr;
  long size = 0;
  // A failed conversion gives empty text instead of an error, so the caller gets a block of its
  // own either way.
  if (atom_gettext(count, atoms, &size, &text, flags) != KERR_NONE || !text) return copyText("", length);
  if (length) *length = (long)std::strlen(text);
  return text;
}

}  // namespace

t_symbol *attrAttrSym(t_object *o, t_symbol *name, const char *attrattr) {
  return o ? object_attr_attr_getsym(o, name, gensym(attrattr)) : nullptr;
}

t_atom_long attrAttrLong(t_object *o, t_symbol *name, const char *attrattr) {
  return o ? object_attr_attr_getlong(o, name, gensym(attrattr)) : 0;
}

}  // namespace zel::inspector

using namespace zel::inspector;

extern "C" {

t_symbol *object_attr_geteditortype(t_object *x, t_symbol *name) {
  t_object *attr = x && name ? object_attr_get(x, name) : nullptr;
  if (!attr) return ps_text;
  t_symbol *style = attrAttrSym(x, name, "style");
  if (style && style != ps_) {
    // The style attribute outranks the value's type, except that an enum on one of the two font
    // size names gets the font size editor.
    if (style == ps_enum && (name == ps_fontsize || name == ps_default_fontsize)) return ps_fontsize;
    return style;
  }
  const auto size = (t_atom_long)(t_ptr_int)object_method(attr, ps_getsize);
  // Checked before the type: without a style, a float64 attribute of size 4 is edited as text, one
  // of size 1 as a flonum.
  if (size > 1) return ps_text;
  auto *type = static_cast<t_symbol *>(object_method(attr, ps_gettype));
  if (type == ps_float32 || type == ps_float64) return ps_flonum;
  if (type == ps_char || type == ps_long) return ps_number;
  if (type == ps_text_onesymbol) return ps_text_onesymbol;
  return ps_text;
}

t_zel_err object_attr_gettext_frozen(t_object *x, t_symbol *name, long frozen, long *length, char **text) {
  if (!text) return KERR_GENERIC;
  *text = nullptr;
  if (length) *length = 0;
  Atoms v;
  if (frozen) {
    // An attribute without a readable frozen value shows as empty text, and the call still
    // succeeds.
    if (object_attr_getvalueof_frozen(x, name, 1, &v.count, &v.atoms) != KERR_NONE) v.count = 0;
    *text = atomsText(v.count, v.atoms, 65, length);
    return KERR_NONE;
  }
  if (!x || !name || object_attr_getvalueof(x, name, &v.count, &v.atoms) != KERR_NONE || v.count <= 0 || !v.atoms) {
    *text = copyText("", length);
    return KERR_NONE;
  }
  // Only the first atom is examined. An object that has its own text method words the value
  // itself, and if it gives nothing the atoms are formatted below.
  if (atom_gettype(v.atoms) == atomtype_obj) {
    auto *o = static_cast<t_object *>(atom_getobj(v.atoms));
    char *given = nullptr;
    if (o && zgetfn(o, ps_getattrtext)) object_method(o, ps_getattrtext, &given);
    if (given) {
      *text = given;
      if (length) *length = (long)std::strlen(given);
      return KERR_NONE;
    }
  }
  t_symbol *type = object_attr_geteditortype(x, name);
  // The two one-symbol editors add flag 2 to the usual 1.
  const long flags = type == ps_text_large_onesymbol || type == ps_text_onesymbol ? 3 : 1;
  *text = atomsText(v.count, v.atoms, flags, length);
  return KERR_NONE;
}

t_zel_err object_attr_gettext(t_object *x, t_symbol *name, long *length, char **text) {
  return object_attr_gettext_frozen(x, name, 0, length, text);
}

long frozen_comparevalue(t_object *x, t_symbol *name) {
  Atoms frozen, now;
  // A value that cannot be read, frozen or current, counts as different. Two readable values with
  // no atoms count as equal.
  if (object_attr_getvalueof_frozen(x, name, 1, &frozen.count, &frozen.atoms) != KERR_NONE) return 0;
  if (object_attr_getvalueof(x, name, &now.count, &now.atoms) != KERR_NONE) return 0;
  if (frozen.count != now.count) return 0;
  for (long i = 0; i < now.count; ++i)
    if (!atom_equal(frozen.atoms + i, now.atoms + i)) return 0;
  return 1;
}

}  // extern "C"
