// What the style files share: the style and inheritance records, the tables,
// the default colour table and small atom helpers. Everything here runs on
// the main thread.
#pragma once

#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/style.h"
#include "zel/symbol.h"

namespace zel::styles {

struct Style {
  t_object ob;
  t_atom_long multi;
  t_symbol *name;
  t_symbol *parent;
  t_dictionary *values;  // { attribute: { class name or "default": value } }
  char pastemark;
  // Beyond the documented record: the extension store (the inheritab).
  void *obex;
};

struct Inheritab {
  t_object ob;
  t_hashtab *flags;  // attribute -> flag word (bit 1: defined / local)
  t_hashtab *fills;  // attribute -> the object's own fill dictionary
};

// The text of a patcher table key, "%p|||%s".
t_symbol *hashKey(t_object *context, t_symbol *name);
inline t_symbol *empty() { return ps_; }

t_class *styleClass();
Style *asStyle(t_object *x);
// The object's table, or null; made when asked and the object can keep one.
Inheritab *inheritabOf(t_object *x, bool create);

t_hashtab *libraryTable();
t_hashtab *factoryTable();
t_hashtab *greenroomTable();

// The default colour table, in its fixed order.
struct TableColour {
  const char *name;
  const char *label;
  const char *preview;  // null when none
  double rgba[4];
};
constexpr int kTableColours = 16;
const TableColour *colourTable();
// The defaults the global gradient and a new fill use.
extern const double kDefaultElement[4];
extern const double kDefaultBackground[4];

// A new fill dictionary: the default gradient (angle 270, proportion 0.39).
t_dictionary *defaultGradient();
// Stores four floats under the key.
void appendColour(t_dictionary *d, t_symbol *key, const double rgba[4]);
// Stores values read from another dictionary or a caller: one atom as a
// single value, several as a list (none, nothing), and their objects as clones, since a
// dictionary frees the objects of its values.
void appendCopy(t_dictionary *d, t_symbol *key, long count, const t_atom *atoms);

// An attribute's name.
t_symbol *attrNameOf(t_object *attr);
// The attribute-attribute symbol, or null.
t_symbol *attrAttrSym(t_object *attr, const char *which);
t_symbol *attrAttrSym(t_object *attr, t_symbol *which);
bool attrAttrFlag(t_object *attr, const char *which);
bool attrAttrFlag(t_object *attr, t_symbol *which);
// The kept or default accessor of an attribute object.
method keptGetter(t_object *attr);
method keptSetter(t_object *attr, bool *nullKept);
// Calls the attribute's kept getter (or its default) on the owner.
t_zel_err invokeGetter(t_object *owner, t_object *attr, long *count, t_atom **atoms);
t_zel_err object_attr_invoke_setter(t_object *owner, t_object *attr, long count, t_atom *atoms);

// One dictionary atom, or null.
t_dictionary *singleDictionary(long count, const t_atom *atoms);

// fill_fromdictionary without the object's attribute lock: for a patcher
// being read, which no other thread sees yet, so that reading a document
// makes no lock for every patcher it holds.
void fillFromDictionaryUnseen(t_object *x, t_symbol *attr, t_dictionary *d, long legacycheck);
// jpatcher_stylecolors_fromdictionary, with the fill's lock only when seen.
void stylecolorsFromDictionary(t_object *patcher, t_dictionary *d, bool seen);
// Values equal by count and atom_equal.
bool sameAtoms(long ac, const t_atom *a, long bc, const t_atom *b);
// Floats within the tolerance, other atoms by atom_equal.
bool closeAtoms(long ac, const t_atom *a, long bc, const t_atom *b, double tolerance);

// A copy of a dictionary with its keys sorted (recursively for sub-dictionaries).
t_dictionary *sortedClone(t_dictionary *d);

// Fills: true when the attribute carries "fill".
bool isFillAttr(t_object *x, t_symbol *attr);
t_zel_err fillDictionaryGetter(t_object *x, t_object *attr, long *count, t_atom **atoms);
// The style class's fill and colour attributes are made here.
void addFillAttributesToStyleClass(t_class *c);

// Calls fn(box) for every box of the patcher, back-most first.
void eachBoxOf(t_object *patcher, void (*fn)(t_object *box, void *arg), void *arg);
// The patcher's style-override object, or null.
t_object *styleOverrideOf(t_object *patcher);
bool isPatcher(t_object *x);

// Moves the shared folder's "Packages/Zel/styles" files into the library.
void migrateSharedStyles(short shared, short library);

}  // namespace zel::styles
