// The box record and what the box files share. The record begins every
// object a patcher shows: a box class's own struct starts with it. Its
// header's inlet and outlet lists mirror the held object's (jbox_io), so a
// box with no held object has empty lists. Main thread only, except the
// text-field refresh and the dynamic-inlet brackets.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "zel/atombuf.h"
#include "zel/class.h"
#include "zel/host/jbox.h"
#include "zel/host/jbox_record.h"
#include "zel/host/object.h"
#include "zel/dictionary.h"
#include "zel/geometry.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace zel::patcher {

struct Patcher;

struct BoxReading;

// jbox_new in two steps, for a maker that has the patcher and the box
// dictionary at hand: clearBox empties the record, newBoxIn builds the box
// in that patcher from that dictionary (null for none) and leaves the
// newest object as the given one. With `read`, it tells the maker which
// keys the dictionary held as the box read it (nothing when it read a copy
// with the arguments replaced); a `read` given with classRead set brings the
// dictionary's "zelclass" as the maker read it.
void clearBox(Box *b);
t_zel_err newBoxIn(Box *b, t_atom_ulong flags, Patcher *patcher, t_dictionary *d, void *newest,
                   BoxReading *read = nullptr);

// ---- sub-family set-up, each in its file ----
void addBoxAttributes(t_class *c, t_atom_ulong flags);
void addGeometryMethods(t_class *c, t_atom_ulong flags);
void addIoMethods(t_class *c);
void addOrderMethods(t_class *c);

// ---- text and fonts (jbox_geometry.cpp) ----
// The box's justification (0 to 2, else 0) and its field's; a fresh field
// (made for the box a moment before) is not asked whether it is editing.
void setJustification(Box *b, long value, bool freshField);
void applyBoxTextInfo(Box *b, t_atom_long fixwidth, t_atom_long linecount, t_atom_long presentationlines);

// ---- geometry and font accessors of the box attributes ----
namespace geometry {
using Get = t_zel_err (*)(Box *, t_object *, long *, t_atom **);
t_zel_err setRectBoth(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err getPresentationRect(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err setPresentationRect(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err getPatchingRect(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err setPatchingRect(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setPositionBoth(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setPresentationPosition(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setPatchingPosition(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setSizeBoth(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err getPresentationSize(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err setPresentationSize(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err getPatchingSize(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err getPresentationPosition(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err getPatchingPosition(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err setPatchingSize(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setPresentation(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setFontname(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setFontface(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err setFontsizeAttr(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err getTextcolor(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err setTextcolor(Box *b, t_object *attr, long ac, t_atom *av);
t_zel_err getBoxatoms(Box *b, t_object *attr, long *ac, t_atom **av);
t_zel_err setTextjustification(Box *b, t_object *attr, long ac, t_atom *av);
}  // namespace geometry

// ---- the dictionary form (jbox_dictionary.cpp) ----
// The reading side of jbox_new: texts, "#n" arguments, the rectangle and the
// box attributes in their order; the late values after the text field; and
// jbox_ready's frozen attributes and saved attribute attributes.
// readBoxDictionary answers, as `replaced`, the copy it read when arguments
// were replaced (the caller reads on from it and frees it), else null; and
// which of the names it reads the dictionary and the class prototype hold,
// for the late values.
// The keys the reader tracks, one bit each, in the order it sets them; the
// reader's table in jbox_dictionary.cpp pairs each with its name.
enum class BoxKey : uint8_t {
  kPatchingRect, kPatchingPosition, kPresentation, kPresentationPosition, kHint, kHidden, kFontname, kFontface,
  kFontsize, kColor, kVarname, kBackground, kIgnoreclick, kBoxalpha, kAnnotation, kHinttrack, kNextfocus,
  kPrevfocus, kTextjustification, kTextcolor, kJspainterfile, kPresentationRect, kPrototypename,
  kInstanceAttributes, kFrozenBoxAttributes, kSavedAttributeAttributes, kFixwidth, kLinecount,
  kPresentationLinecount, kOrderbefore, kOrderfront, kDonewobj, kNoeval, kPatcher, kSave, kSave2, kBgcolor,
  kSavedObjectAttributes, kFrozenObjectAttributes, kSavedNewobjAttributeAttributes, kCount
};
static_assert((int)BoxKey::kCount <= 64, "one bit per key");

struct BoxReading {
  t_dictionary *replaced = nullptr;
  bool walked = false;  // false: the bits below say nothing
  uint64_t inDictionary = 0;
  uint64_t inPrototype = 0;
  // The class prototype the values fall back on (null for none), found once.
  t_dictionary *prototype = nullptr;
  // The dictionary's own "text" and, when it has one, its "zelclass", as the
  // reading found them (null for none); said only when textRead is.
  bool textRead = false;
  bool classRead = false;
  t_symbol *text = nullptr;
  t_symbol *zelclass = nullptr;
  // False only when the dictionary read is known to lack the key.
  bool holds(BoxKey key) const { return !walked || ((inDictionary >> (int)key) & 1); }
};
// zelclass: the dictionary's "zelclass" when the caller has read it already
// (null: the reader reads it).
BoxReading readBoxDictionary(Box *b, t_dictionary *d, t_symbol *zelclass = nullptr);
void readBoxDictionaryLate(Box *b, t_dictionary *d, const BoxReading &read);
void readyBoxDictionary(Box *b);
void addBoxDictionaryMethods(t_class *c);

// Takes an entry off the extension store and frees it.
void dropEntry(t_object *x, const char *key);

// ---- notifications to the patcher ----
void notifyPatcher(Box *b, t_symbol *message);
void notifyPatcher(Box *b, const char *message);

// Replaces a box's own text (hint, annotation) with a copy; the old one is
// freed. A failed copy keeps the old text.
void keepBoxText(char *&field, const char *text);

}  // namespace zel::patcher
