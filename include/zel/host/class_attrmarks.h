// What a saver asks of a class's attributes: which of them carry the marks
// that decide what an object writes ("save", "frozen", ...), recorded once
// per class in its table's order and made anew after any change of a mark.
#pragma once

#include <cstdint>

#include "zel/atom.h"
#include "zel/zel_types.h"

namespace zel::classes {

// One bit per recorded mark; a mark counts when present and not zero.
enum AttrMark : uint32_t {
  kMarkSave = 1u << 0,
  kMarkFrozen = 1u << 1,
  kMarkAutofrozen = 1u << 2,
  kMarkAttrAttrSave = 1u << 3,
  kMarkInstanceattr = 1u << 4,
  kMarkBogus = 1u << 5,
  // Present, whatever their values: what the default comparison asks first.
  kMarkHasDefault = 1u << 8,
  kMarkHasDefaultname = 1u << 9,
  kMarkHasStylealias = 1u << 10,
  // Without it the attribute has no dynamic-colour default to be at.
  kMarkHasDynamiccolorDefault = 1u << 11,
  // The default's value is in the record (a plain stored value, short).
  kMarkDefaultRecorded = 1u << 12,
  // The attribute's marks may read otherwise than last time (a getter or
  // hook of their own): ask the attribute itself.
  kMarkUnsure = 1u << 31,
};

// The recorded marks proper (not the presence bits): an entry without any
// of them is passed over by a walk that the record speaks for.
constexpr uint32_t kAnyRecordedMark =
    kMarkSave | kMarkFrozen | kMarkAutofrozen | kMarkAttrAttrSave | kMarkInstanceattr | kMarkBogus | kMarkUnsure;

// The most atoms of a default the record keeps (a colour, a rectangle).
constexpr long kRecordedDefaultAtoms = 4;

struct MarkedAttribute {
  t_symbol *name;
  t_object *attr;  // the class's own entry
  uint32_t marks;
  // The index of the next entry with any of kAnyRecordedMark (count at the end).
  long nextMarked;
  // With kMarkDefaultRecorded, the default as it was when the record was
  // made: a write to it is a change of a mark, which makes the record anew.
  long defaultCount;
  t_atom defaultAtoms[kRecordedDefaultAtoms];
};

struct AttrMarks {
  long count;
  const MarkedAttribute *attributes;  // in the class's table order
  // The class lists its attributes through a hook of its own, or lists
  // none: object_attr_getnames does not answer the table's names.
  bool listedOtherwise;
  // The index of the first entry with any of kAnyRecordedMark.
  long firstMarked;
};

// The record of x's class, made on first use and again after any change of
// a mark of any attribute, of an attribute's own table or of a class's
// table. It speaks for an object only under names its own table lacks.
// Stays readable while the class lives; null without memory or for a null x.
const AttrMarks *class_attrmarks(t_object *x);

// The bit of a mark recorded by its value, 0 for any other name.
uint32_t class_attrmark_bit(t_symbol *mark);

}  // namespace zel::classes
