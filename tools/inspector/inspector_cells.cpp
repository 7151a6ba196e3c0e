// What the inspector answers its data view about a cell: texts, values,
// menus, cell components, file types, colours, styles, clues and sorting.
// Every answer checks the column and gives nothing for one it does not
// serve.
#include <algorithm>
#include <cstring>
#include <string>

#include "dataview/jdataview.h"
#include "tools/inspector/inspector_internal.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/external.h"
#include "zel/filekind.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jclue.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::inspector {
namespace {

// Bit that valueComponent sets for an attribute the user cannot set and valueRowComponent adds for
// one that is disabled at the moment; it sits on top of whatever other flags the cell has.
constexpr t_atom_long kDisabled = 0x1000;
// Room assumed for a description. "getcelldescription" passes no size, so the caller's buffer must
// hold this many bytes, the closing zero included.
constexpr long kDescriptionSize = 2048;

t_attreditor *asRow(void *row) { return static_cast<t_attreditor *>(row); }
bool is(t_symbol *s, const char *name) { return s && s == gensym(name); }

// Copies at most size - 1 bytes, never ending inside a UTF-8 character.
void copyCut(char *buf, long size, const char *text) {
  if (!buf || size <= 0) return;
  size_t n = text ? std::strlen(text) : 0;
  // When text is too long, one byte is kept for the zero and the cut steps back while the first
  // byte left out is a continuation byte. With size 4 and "abé" (bytes 61 62 C3 A9), n starts at
  // 3, text[3] is A9, so n falls to 2 and buf gets "ab".
  if ((long)n >= size) {
    n = (size_t)size - 1;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
  }
  // A null text arrives here with n at 0, so memcpy never sees the null pointer and buf becomes an
  // empty string.
  if (n) std::memcpy(buf, text, n);
  buf[n] = 0;
}

// Owns a text that the attribute calls allocate, so that it is released on every way out, also
// when building the std::string throws.
struct Text {
  char *p = nullptr;
  ~Text() {
    if (p) sysmem_freeptr(p);
  }
};

// A frozen row shows its frozen value behind the label, as in "Size {12}". The value comes from
// the first object alone, and the braces stay empty when that object gives no text.
std::string nameText(t_attreditor *r) {
  std::string label = rowLabel(r)->s_name;
  if (!rowFrozen(r)) return label;
  Text frozen;
  long length = 0;
  object_attr_gettext_frozen(firstObject(r), r->name, 1, &length, &frozen.p);
  return label + " {" + (frozen.p ? frozen.p : "") + "}";
}

// Both getCellText and getCellTextLength build their answer here, so the length always describes
// the whole text before any cut. An unknown column gives an empty string.
std::string cellText(t_symbol *col, t_attreditor *r) {
  if (is(col, "name")) return nameText(r);
  // The leading underscore hides the name only in the displayed text; getCellValue still answers
  // the real symbol for the same cell.
  if (is(col, "attrname")) return r->name->s_name[0] == '_' ? str_tr("(hidden)") : r->name->s_name;
  if (is(col, "value")) {
    Text t;
    long length = 0;
    object_attr_gettext(firstObject(r), r->name, &length, &t.p);
    return t.p ? t.p : "";
  }
  return {};
}

void getCellText(t_inspector *, t_symbol *col, void *row, char *buf, long size) {
  if (!buf || size <= 0) return;
  copyCut(buf, size, row ? cellText(col, asRow(row)).c_str() : "");
}

// Counts bytes, not characters, and leaves out the closing zero: "é" gives 2, and getCellText
// needs a size of 3 to return it whole.
void getCellTextLength(t_inspector *, t_symbol *col, void *row, t_atom_long *length) {
  if (length) *length = row ? (t_atom_long)cellText(col, asRow(row)).size() : 0;
}

// The value for a colour cell: the fill dictionary (with its theme colour
// as a second atom or under "dynamiccolor"), or the inspector form.
// Never more atoms than the caller's room (its preset count).
void colourValue(t_attreditor *r, t_atom_long *count, t_atom *atoms) {
  // count goes both ways: it brings in the number of atoms that fit and takes out the number
  // written. The room must be read before count is reset.
  const t_atom_long room = *count;
  *count = 0;
  if (room < 1) return;
  t_object *o = firstObject(r);
  t_fillspec fs{};
  long n = 0;
  t_atom *a = nullptr;
  // A fill needs both the fill flag and a readable fillspec; if either is lacking, the colour is
  // answered as plain atoms further down.
  if (object_attr_getfill(o, r->name) && object_attr_getfillspec(o, r->name, &fs) == KERR_NONE) {
    t_dictionary *d = dictionary_new();
    if (!d) return;
    fillspec_setdictionary(&fs, d);
    *count = 1;
    atom_setobj(atoms, d);
    if (object_attr_dynamiccolor_getatomsforinspector(o, r->name, &n, &a) == KERR_NONE && a) {
      // A lone symbol is passed as a second atom if there is room for two. With room 1, or with
      // several atoms, the same data goes into the dictionary instead, so it isn't lost.
      if (n == 1 && atom_gettype(a) == atomtype_sym && room >= 2) {
        atoms[1] = a[0];
        *count = 2;
      } else if (n > 0) {
        dictionary_appendatoms(d, ps_dynamiccolor, n, a);
      }
      sysmem_freeptr(a);
    }
    // The cell does not free the dictionary: the row keeps it until the next answer.
    if (r->answered) freeobject(r->answered);
    // Each row holds one answered dictionary, so asking the same row again ends the life of the
    // one before. A caller that needs the earlier answer longer must copy it first.
    r->answered = reinterpret_cast<t_object *>(d);
    return;
  }
  if (object_attr_dynamiccolor_getatomsforinspector(o, r->name, &n, &a) == KERR_NONE && a) {
    // Two limits apply, the caller's room and 12 atoms. With room 4 and 12 atoms from the object,
    // the first 4 are copied.
    n = std::min<long>(n, (long)std::min<t_atom_long>(room, 12));
    std::copy(a, a + n, atoms);
    *count = n;
    sysmem_freeptr(a);
    return;
  }
  *count = 0;
}

// Answers raw atoms where getCellText answers text. On entry count must hold the room in atoms,
// and the two name columns need space for at least one atom.
void getCellValue(t_inspector *, t_symbol *col, void *row, t_atom_long *count, t_atom *atoms) {
  if (!count || !atoms || !row) return;
  t_attreditor *r = asRow(row);
  const t_atom_long room = *count;
  *count = 0;
  if (is(col, "name")) {
    atom_setsym(atoms, rowLabel(r));
    *count = 1;
  } else if (is(col, "attrname")) {
    atom_setsym(atoms, r->name);
    *count = 1;
  } else if (is(col, "value")) {
    if (rowEditorType(r) == ps_rgba) {
      *count = room;
      // count was set to 0 above, but colourValue reads its room from it, so the room is put back
      // just before the call.
      return colourValue(r, count, atoms);
    }
    long n = 0;
    t_atom *a = nullptr;
    if (object_attr_getvalueof(firstObject(r), r->name, &n, &a) == KERR_NONE && a) {
      // A negative room is treated as 0, which keeps the copy from running with an end before its
      // start.
      n = std::min<long>(n, (long)std::max<t_atom_long>(room, 0));
      std::copy(a, a + n, atoms);
      *count = n;
      sysmem_freeptr(a);
    }
  }
}

// Fills a value cell's menu from the attribute's "enumvals" on the first object: the items, a flag
// for each item telling whether it can be chosen, and the index of the current one. The flag array
// is allocated here and left to the caller.
void getCellMenu(t_inspector *, t_symbol *col, void *row, t_atom_long *count, t_atom *items, char **enabled,
                 t_atom_long *ticked) {
  if (!count || !items || !row) return;
  const t_atom_long room = *count;
  *count = 0;
  // -1 stands for no ticked item. It is set before the column is checked, so the later early
  // returns leave it in place.
  if (ticked) *ticked = -1;
  if (!is(col, "value")) return;
  t_attreditor *r = asRow(row);
  t_object *o = firstObject(r);
  long n = 0;
  t_atom *vals = nullptr;
  if (object_attr_attr_getvalueof(o, r->name, ps_enumvals, &n, &vals) != KERR_NONE || !vals) return;
  n = std::min<long>(n, (long)room);
  std::copy(vals, vals + n, items);
  // The atoms were copied by value into items, so the array itself can go at once.
  sysmem_freeptr(vals);
  *count = n;
  long en = 0;
  t_atom *ea = nullptr;
  // Items beyond the object's own flags count as enabled: 4 items with flags 1, 0 give 1, 0, 1, 1.
  // If the object offers no flags, the caller's pointer is left as it was; if the allocation
  // fails, it becomes null and the loop is skipped.
  if (enabled && object_attr_getenumenabled(o, r->name, &en, &ea) == KERR_NONE && ea && en > 0) {
    *enabled = static_cast<char *>(sysmem_newptr(n > 0 ? n : 1));
    for (long i = 0; *enabled && i < n; ++i) (*enabled)[i] = i < en ? (char)(atom_getlong(ea + i) != 0) : 1;
  }
  if (ea) sysmem_freeptr(ea);
  if (!ticked) return;
  t_symbol *type = rowEditorType(r);
  long vn = 0;
  t_atom *v = nullptr;
  if (object_attr_getvalueof(o, r->name, &vn, &v) != KERR_NONE || !v || vn < 1) return;
  // For "enumindex" the value is already the position in the menu. For "enum" and "fontsize" the
  // position has to be found by comparing the value with each item.
  if (type == ps_enumindex) {
    *ticked = atom_getlong(v);
  } else if (type == ps_enum || type == ps_fontsize) {
    for (long i = 0; i < n; ++i) {
      // The second test compares numbers as floats, so that an item stored as the integer 12
      // matches a value of 12.0. Symbols are kept out of it and match through atom_equal alone.
      const bool same = atom_equal(items + i, v) ||
                        (atom_gettype(v) != atomtype_sym && atom_gettype(items + i) != atomtype_sym &&
                         atom_getfloat(items + i) == atom_getfloat(v));
      if (same) {
        *ticked = i;
        // With duplicate items the first match is ticked.
        break;
      }
    }
  }
  sysmem_freeptr(v);
}

// Asks the first object, and only if it has the method; otherwise text is left untouched. The size
// is widened to a pointer-sized integer because the message passes its arguments untyped.
void getCellUnits(t_inspector *, t_symbol *col, void *row, char *text, long size) {
  if (!is(col, "value") || !row || !text) return;
  t_attreditor *r = asRow(row);
  if (t_object *o = firstObject(r); o && zgetfn(o, ps_getunitstext))
    object_method(o, ps_getunitstext, r->name, text, (void *)(t_ptr_int)size);
}

// Unlike the reading side, which asks the first object, a new unit goes to every object of the row
// that has the method.
void setCellUnits(t_inspector *, t_symbol *col, void *row, t_symbol *unit) {
  if (!is(col, "value") || !row) return;
  t_attreditor *r = asRow(row);
  for (t_atom_long i = 0; i < r->list->count; ++i)
    if (t_object *o = r->list->members[i]; o && zgetfn(o, ps_setunitsym))
      object_method(o, ps_setunitsym, r->name, unit);
}

// On success the array from the attribute call is passed on as it is, not copied or freed here, so
// releasing it falls to the caller. The outputs are cleared first, so any other outcome reads as
// no units.
void getCellUnitSyms(t_inspector *, t_symbol *col, void *row, t_atom_long *count, t_atom **units) {
  if (!count || !units) return;
  *count = 0;
  *units = nullptr;
  if (!is(col, "value") || !row) return;
  t_attreditor *r = asRow(row);
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_attr_getvalueof(firstObject(r), r->name, ps_units, &n, &a) == KERR_NONE && a) {
    *count = n;
    *units = a;
  }
}

// The row pointer is itself the object the view asks for, so no lookup is needed.
void *getRowObject(t_inspector *, void *row) { return row; }

// Selection changes go out as notices from the inspector, with the row as data, so that whoever is
// attached to it can follow them.
void selected(t_inspector *x, t_symbol *, void *row) { object_notify(x, ps_selectedrow, row); }
void unselected(t_inspector *x) { object_notify(x, ps_unselected, nullptr); }

void getCellFileTypes(t_inspector *, t_symbol *col, void *row, t_atom_long *count, t_fourcc **types,
                      t_atom_long *freeIt) {
  if (!count || !types || !freeIt) return;
  *count = 0;
  *types = nullptr;
  *freeIt = 0;
  if (!is(col, "value") || !row) return;
  t_attreditor *r = asRow(row);
  // valueComponent stores this kind when it chooses a file cell, which ties the answer here to the
  // one given for the cell's component.
  t_symbol *kind = r->filekind;
  if (!kind || kind == ps_) return;
  t_object *o = firstObject(r);
  // For "file" the inspected object decides: its "filetypemessage" names a message that fills the
  // three outputs itself. Without such a message the outputs keep the empty values set above.
  if (kind == ps_file) {
    t_symbol *msg = attrAttrSym(o, r->name, "filetypemessage");
    if (msg && msg != ps_ && zgetfn(o, msg)) object_method(o, msg, count, types, freeIt);
    return;
  }
  // One type code is allocated and freeIt is set, so the caller releases it.
  if (kind == ps_filefolder) {
    *types = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
    if (!*types) return;
    (*types)[0] = 0x666F6C64;
    *count = 1;
    *freeIt = 1;
    return;
  }
  // For other kinds the list may be shared or newly allocated; freeIt carries that difference, and
  // the caller may free the array only when it is 1.
  long n = 0;
  t_fourcc *kindTypes = nullptr;
  char allocated = 0;
  if (filekind_getfiletypes(kind, &n, &kindTypes, &allocated) == 0 && kindTypes && n > 0) {
    *types = kindTypes;
    *count = n;
    *freeIt = allocated ? 1 : 0;
  }
}

void getCellDescription(t_inspector *, t_symbol *, void *row, char *text) {
  if (text && row) copyCut(text, kDescriptionSize, rowLabel(asRow(row))->s_name);
}

// odd picks between the view's two stripe colours: nonzero takes rowcolor1, zero takes rowcolor2.
// Without a view the caller's colour stays unchanged.
void getCellColor(t_inspector *x, t_symbol *, void *, t_atom_long odd, t_jrgba *c) {
  if (!c) return;
  // A transparent background leaves the data view's striped rows.
  if (x->brgba.alpha > 0) {
    *c = x->brgba;
    return;
  }
  auto *dv = reinterpret_cast<t_jdataview *>(x->dv);
  if (dv) *c = odd ? dv->rowcolor1 : dv->rowcolor2;
}

t_symbol *getCellFilterVal(t_inspector *, t_symbol *, void *row) {
  return row ? attrAttrSym(firstObject(asRow(row)), asRow(row)->name, "filterval") : nullptr;
}

// The name is indented only while the "attrname" column is missing or hidden. With both columns
// shown, the attribute name gets level 1 and the name level 0.
long getCellIndentLevel(t_inspector *x, t_symbol *col, void *) {
  if (is(col, "attrname")) return 1;
  t_jcolumn *a = x->dv ? jdataview_getnamedcolumn(x->dv, ps_attrname) : nullptr;
  return is(col, "name") && !(a && jcolumn_getvisible(a)) ? 1 : 0;
}

// Only an instance attribute gets a component in the name column, since that is the kind whose
// name can be edited; all other names answer type 0 and stay plain.
void nameRowComponent(t_inspector *, t_symbol *, void *row, t_atom_long *type, t_atom_long *flags, t_symbol **) {
  if (!type || !flags || !row) return;
  t_attreditor *r = asRow(row);
  const bool instance = object_attr_instanceattr(firstObject(r), r->name) != 0;
  *type = instance ? 2 : 0;
  *flags = instance ? 1 : 0;
}

// A substring test, so one word covers a family of editor types. This makes the order of the tests
// in valueComponent matter.
bool contains(t_symbol *s, const char *part) { return std::strstr(s->s_name, part) != nullptr; }

// The value column's cell by editor type; the kind is 0 for none.
void valueComponent(t_attreditor *r, t_atom_long *type, t_atom_long *flags) {
  t_object *o = firstObject(r);
  t_symbol *et = rowEditorType(r);
  const bool onoff = et == ps_onoff;
  *type = 2;
  *flags = 0;
  // Comes before all type tests so that a read-only attribute can't get an editor. A toggle is
  // still drawn, an instance attribute keeps its text cell, and the rest have no component; all
  // carry the disabled bit.
  if (!object_attr_usercanset(o, r->name)) {
    *type = onoff ? 1 : object_attr_instanceattr(o, r->name) ? 2 : 0;
    *flags = kDisabled;
    return;
  }
  struct Fixed {
    const char *name;
    t_atom_long type, flags;
  };
  // Exact names come first, with type and flags side by side. The "rgba" entry goes with the
  // colour answer of getCellValue, and the two enum entries go with the menu of getCellMenu.
  static const Fixed fixed[] = {{"rgba", 4, 0}, {"onoff", 1, 0}, {"enum", 5, 8}, {"enumindex", 5, 9}};
  for (const Fixed &f : fixed)
    if (et == gensym(f.name)) {
      *type = f.type, *flags = f.flags;
      return;
    }
  // The options are separate bits on top of 10, so they combine freely: "nofontpanel" together
  // with "clearitem" gives 10 + 16 + 32 = 58.
  if (et == ps_font) {
    *type = 5;
    *flags = 10 | (attrAttrLong(o, r->name, "nofontpanel") ? 0x10 : 0) |
             (attrAttrLong(o, r->name, "clearitem") ? 0x20 : 0) |
             (object_attr_getlong(o, ps_fontpanel_isfixedwidth) ? 0x80 : 0);
    return;
  }
  if (et == ps_fontsize) return (void)(*flags = 2048);
  if (et == ps_text_onesymbol) return (void)(*flags = 1);
  // Must stay ahead of the test for "file", which would match these names too and give them the
  // wrong flags.
  if (contains(et, "fileclear")) {
    r->filekind = et;
    return (void)(*flags = 65545);
  }
  // The kind is kept on the row because getCellFileTypes later needs it to find the types to
  // offer.
  if (contains(et, "file") || contains(et, "patcher") || contains(et, "application")) {
    r->filekind = et;
    return (void)(*flags = 25);
  }
  // These names are reached only after the file tests, so a new entry containing "file", "patcher"
  // or "application" would never be matched here.
  static const Fixed texts[] = {{"text_large", 2, 72},
                                {"text_large_stringobject", 2, 17480},
                                {"text_large_stringobject_editable", 2, 16456},
                                {"time", 2, 128},
                                {"filtertext", 2, 8192},
                                {"pitch", 2, 32768},
                                {"style", 5, 72},
                                {"text_large_onesymbol", 2, 73},
                                {"scanbutton", 2, 132104}};
  for (const Fixed &f : texts)
    if (et == gensym(f.name)) {
      *type = f.type, *flags = f.flags;
      return;
    }
  // Whatever is left is a type 2 cell whose flags depend on the kind of number: 1 gives 512, 2
  // gives 256 and anything else 0.
  const long numeric = object_attr_numeric(o, r->name);
  *flags = numeric == 1 ? 512 : numeric == 2 ? 256 : 0;
}

void valueRowComponent(t_inspector *, t_symbol *, void *row, t_atom_long *type, t_atom_long *flags, t_symbol **) {
  if (!type || !flags || !row) return;
  t_attreditor *r = asRow(row);
  valueComponent(r, type, flags);
  // Being disabled is checked apart from being settable, as an attribute may allow editing in
  // general but be switched off now. An "enum" cell with flags 8 then answers 8 + 4096 = 4104.
  if (object_attr_getdisabled(firstObject(r), r->name)) *flags |= kDisabled;
}

void nameTextColor(t_inspector *, t_symbol *, void *row, t_jrgba *c) {
  if (!c || !row) return;
  t_attreditor *r = asRow(row);
  // Disabled wins over frozen, so a row that is both shows the disabled colour.
  if (object_attr_getdisabled(firstObject(r), r->name))
    *c = zel::uikit::themeRgba("inspector_disabled_text", *c);
  else if (rowFrozen(r))
    *c = zel::uikit::themeRgba("iceice", *c);
  else
    *c = zel::uikit::themeRgba("zelwindow_posttext", *c);
}

// An enabled value leaves c alone and so keeps the colour the caller brought.
void valueTextColor(t_inspector *, t_symbol *, void *row, t_jrgba *c) {
  if (c && row && object_attr_getdisabled(firstObject(asRow(row)), asRow(row)->name))
    *c = zel::uikit::themeRgba("inspector_disabled_text", *c);
}

// Any one of the three attribute properties is enough for the value to count as saved.
bool savedBy(t_object *o, t_symbol *name) {
  return attrAttrLong(o, name, "save") || attrAttrLong(o, name, "jboxattr") || attrAttrLong(o, name, "selfsave");
}

void nameTextStyle(t_inspector *x, t_symbol *, void *row, t_atom_long *style, t_atom_long *) {
  if (!style || !row) return;
  *style = 0;
  t_attreditor *r = asRow(row);
  // These rows keep the normal style whatever their objects save, so they must be ruled out before
  // the objects are checked.
  if (!x->showsaveable || rowFrozen(r) || objectlist_attr_isparam(r->list, r->name)) return;
  // One object that doesn't save the attribute marks the whole row: with three objects of which
  // one fails savedBy, the style is 2.
  for (t_atom_long i = 0; i < r->list->count; ++i)
    if (r->list->members[i] && !savedBy(r->list->members[i], r->name)) {
      *style = 2;
      return;
    }
}

// A double click on the name opens the editor of the value cell in the same row.
void doubleClick(t_inspector *x, t_symbol *col, void *row) {
  if (is(col, "name") && row && x->dv) jdataview_editcell(x->dv, ps_value, row);
}

// The sort record between "sortdata" calls.
t_jdv_sortrec *g_sort = nullptr;

// Keeps the pointer, not a copy, so the record must stay valid while nameSort may run. It is
// shared by all inspectors; each sort has to send its own record first.
void sortData(t_inspector *, t_symbol *, t_jdv_sortrec *rec) { g_sort = rec; }

// Answers 1 when a belongs before b. Without a record it sorts upwards and not by attribute name.
long nameSort(void *a, void *b) {
  const bool byName = g_sort && g_sort->column && g_sort->column->name == ps_attrname;
  const bool before = rowBefore(asRow(a), asRow(b), byName);
  // The reverse order swaps the arguments rather than negating the result. For two equal rows
  // rowBefore gives false both ways and the answer is 0; negation would claim that each comes
  // before the other and break the sort.
  if (g_sort && g_sort->direction == 0) return rowBefore(asRow(b), asRow(a), byName) ? 1 : 0;
  return before ? 1 : 0;
}

// The three client font answers describe the first inspected object alone, with null or 0 when
// nothing is inspected.
t_symbol *clientFontName(t_inspector *x) {
  t_object *o = objectlist_getfirst(x->inspectees);
  return o ? object_attr_getsym(o, ps_fontname) : nullptr;
}
double clientFontSize(t_inspector *x) {
  t_object *o = objectlist_getfirst(x->inspectees);
  return o ? object_attr_getfloat(o, ps_fontsize) : 0;
}
long clientFontFace(t_inspector *x) {
  t_object *o = objectlist_getfirst(x->inspectees);
  return o ? (long)object_attr_getlong(o, ps_fontface) : 0;
}

// Answers a pair of constant strings that needs no freeing. Columns other than the three named
// here leave all outputs as they were.
void columnHeaderClue(t_inspector *, t_jcolumn *c, void *, const char **text, const char **second, char *isClue) {
  if (!text || !second || !isClue || !c) return;
  t_symbol *n = jcolumn_getname(c);
  const char *clue = is(n, "attrname") ? "attrnameheader" : is(n, "name") ? "nameheader" : is(n, "value") ? "valueheader" : nullptr;
  if (!clue) return;
  *text = "inspector";
  *second = clue;
  *isClue = 1;
}

void cellClue(t_inspector *x, t_symbol *col, void *row, const char **title, const char **text, char *ismsg,
              char *user) {
  if (!title || !text || !row || is(col, "tool")) return;
  t_attreditor *r = asRow(row);
  const char *digest = nullptr;
  const long found = attreditor_cluefromobjref(r, title, text, &digest);
  if (ismsg) *ismsg = 0;
  if (user) *user = 0;
  // The clue class is asked only when the reference gave no description, and its answer is used
  // only if the body isn't empty; otherwise the default text remains.
  if (found != 0 && x->cluelookupattr && x->clueclass) {
    const char *headline = nullptr, *body = nullptr;
    if (jclue_getmessage(x->clueclass, r->name, &headline, &body) && body && *body) {
      // The strings are copied into the peer so that they outlive this call. Assigning may move
      // their storage, so title and text have to be taken again from the peer afterwards.
      x->peer->clueTitle = headline ? headline : *title;
      x->peer->clueText = body;
      *title = x->peer->clueTitle.c_str();
      *text = x->peer->clueText.c_str();
    }
  }
}

// Reports the first selected row, even if several are selected, and -1 rather than 0 for none. The
// array is freed, while the row it named lives on.
t_ptr_int getSelected(t_inspector *x) {
  void **rows = x->dv ? jdataview_getselectedrowsforview(x->dv, nullptr) : nullptr;
  void *first = rows ? rows[0] : nullptr;
  if (rows) sysmem_freeptr(rows);
  return first ? (t_ptr_int)first : -1;
}

// The caller gets its own array of the object pointers, so later changes to the inspector's list
// don't alter it. The objects themselves are not copied.
void getFontTarget(t_inspector *x, t_atom_long *count, t_object ***targets, void **third) {
  if (!count || !targets) return;
  *count = 0;
  *targets = nullptr;
  // Answered before the list is checked, so the view is known even when nothing is inspected.
  if (third) *third = askController(x, "getfontview");
  if (!x->inspectees || x->inspectees->count <= 0) return;
  *targets = static_cast<t_object **>(sysmem_newptr((long)(x->inspectees->count * (t_atom_long)sizeof(t_object *))));
  if (!*targets) return;
  std::copy(x->inspectees->members, x->inspectees->members + x->inspectees->count, *targets);
  *count = x->inspectees->count;
}

void cut(t_inspector *x) {
  if (x->dv) jdataview_cellcut(x->dv);
}
void copy(t_inspector *x) {
  if (x->dv) jdataview_cellcopy(x->dv);
}
void paste(t_inspector *x) {
  if (x->dv) jdataview_cellpaste(x->dv);
}
long textSelected(t_inspector *x) { return x->dv ? jdataview_iscelltextselected(x->dv, 1) : 0; }

// Passes the row's attribute name, not the row, on to the controller.
void fontMenuRow(t_inspector *x, void *row) {
  if (row) askController(x, "fontmenu_attrname", asRow(row)->name);
}

void selectViewMessage(t_inspector *x, long index) { jinspector_selectview(x, index); }
void selectCategoryMessage(t_inspector *x, t_symbol *name) { jinspector_selectcategory(x, name); }

}  // namespace

// Methods are bound by string, and asMethod drops their signatures, so a changed name or parameter
// list must be matched by whoever sends the message. The "name_" and "value_" prefixes tell which
// column a method serves.
void addCellMethods(t_class *c) {
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(getCellText, "getcelltext");
  cant(getCellTextLength, "getcelltextlength");
  cant(getCellUnits, "getcellunits");
  cant(setCellUnits, "setcellunits");
  cant(getCellUnitSyms, "getcellunitsyms");
  cant(getCellValue, "getcellvalue");
  cant(getCellMenu, "getcellmenu");
  cant(getRowObject, "getrowobject");
  cant(selected, "selected");
  cant(unselected, "unselected");
  cant(getCellFileTypes, "getcellfiletypes");
  cant(getCellDescription, "getcelldescription");
  cant(getCellColor, "getcellcolor");
  cant(getCellFilterVal, "getcellfilterval");
  cant(getCellIndentLevel, "getcellindentlevel");
  cant(nameRowComponent, "name_rowcomponent");
  cant(nameTextColor, "name_textcolor");
  cant(nameTextStyle, "name_textstyle");
  cant(doubleClick, "doubleclick");
  cant(valueRowComponent, "value_rowcomponent");
  cant(valueTextColor, "value_textcolor");
  cant(sortData, "sortdata");
  cant(nameSort, "name_sort");
  cant(clientFontSize, "clientfontsize");
  cant(clientFontName, "clientfontname");
  cant(clientFontFace, "clientfontface");
  cant(columnHeaderClue, "columnheaderclue");
  cant(cellClue, "cell_clue");
  cant(getSelected, "getselected");
  cant(getFontTarget, "getfonttarget");
  cant(cut, "cut");
  cant(copy, "copy");
  cant(paste, "paste");
  cant(textSelected, "textselected");
  cant(fontMenuRow, "fontmenu_row");
  cant(selectViewMessage, "selectview");
  cant(selectCategoryMessage, "selectcategory");
}

}  // namespace zel::inspector

using namespace zel::inspector;

// Looks up the attribute's description in the reference pages and returns 0 if there is one, else
// -1. The texts live in the inspector's peer, so the pointers handed out last only until the next
// clue for the same inspector.
extern "C" long attreditor_cluefromobjref(t_attreditor *r, const char **title, const char **description,
                                          const char **digest) {
  if (!r || !r->inspector || !r->inspector->peer) return -1;
  InspectorPeer &p = *r->inspector->peer;
  p.clueTitle = rowLabel(r)->s_name;
  // Set first, so every failed step of the lookup still leaves something to show.
  p.clueText = str_tr("No reference description available");
  p.clueDigest.clear();
  long found = -1;
  t_object *o = firstObject(r);
  // Attributes common to all boxes are looked up under the box class, not the class of the
  // inspected object.
  t_symbol *cls = r->boxattr ? ps_jbox : object_classname(o);
  auto *info = reinterpret_cast<t_dictionary *>(zelcore_object_refpage_get_class_info_fromclassname(cls));
  t_object *attrs = nullptr, *entry = nullptr;
  // Two levels down: the class's attributes, then the entry with this attribute's name. A missing
  // level skips the texts and keeps -1.
  if (info && dictionary_getdictionary(info, ps_attributes, &attrs) == KERR_NONE && attrs &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(attrs), r->name, &entry) == KERR_NONE && entry) {
    const char *d = nullptr;
    if (dictionary_getstring(reinterpret_cast<t_dictionary *>(entry), ps_description, &d) == KERR_NONE && d) {
      p.clueText = d;
      found = 0;
    }
    // A digest without a description is stored but doesn't change the result, so cellClue still
    // tries its clue class.
    if (dictionary_getstring(reinterpret_cast<t_dictionary *>(entry), ps_digest, &d) == KERR_NONE && d)
      p.clueDigest = d;
  }
  if (title) *title = p.clueTitle.c_str();
  if (description) *description = p.clueText.c_str();
  if (digest) *digest = p.clueDigest.c_str();
  return found;
}
