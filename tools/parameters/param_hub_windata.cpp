// "param_hub_windata": the Parameters window's table. A data view client
// whose rows are parameter records (the row reference is the record) and
// whose 23 columns are parameter attributes. Cells read the records'
// attributes; edits go through the editing controller of the record's
// patcher as undoable attribute changes. Invariant: a row's record is
// alive: the table is a client of the hub and of every record it shows,
// and deletes the row at "param_remove" and at the record's "free".
#include "tools/parameters/param_hub_windata.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "dataview/jdataview.h"
#include "zel/host/param_object.h"
#include "zel/host/param_owner.h"
#include "zel/parameter_object.h"
#include "patcheredit/jpatchercontroller.h"
#include "tools/parameters/param_windows_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"

namespace zel::tools::parameters {
namespace {

using zel::parameters::t_param_object;
using zel::parameters::kBlob;
using zel::parameters::kFile;

// Presents parameter records as table rows, with the column list below deciding layout, cell kinds
// and message names. The data view calls back with a column symbol and a row reference, which
// recordOf checks before anything is read. Text and values come from the record's attributes
// through readAttr; edits pass through setValue to the patcher's controller. Changes reported to
// notify then redraw, enable or re-sort what they touch. The sort state is shared by all tables,
// while the disabled flag belongs to one table and affects drawing, editing and enabling alike.
constexpr t_atom_ulong kClassFlags = 8192;
// The cell kinds of the data view: check box, text, menu.
constexpr t_atom_long kCheck = 1, kText = 2, kMenu = 5;
constexpr t_atom_long kToolMenuOptions = 13;
constexpr t_atom_long kMaxWidth = 9999;

// The box must stay the first member, because the same pointer is used as the box object.
struct t_windata {
  t_jbox box;
  // Null when the data view could not be made, so notify and the public functions test it before
  // use.
  t_object *dv;
  double rowheight;
  // Nonzero switches off all rows and cells and makes setValue ignore edits.
  char disabled;
  // Zero limits numbers in cell texts to two decimals; cell values are not affected.
  char floatprecision;
  // While set, visibility changes reported by the data view are ignored.
  char initialising;
};

t_class *g_class = nullptr;

// One entry describes a column completely. Its name is also the attribute read from the record,
// except for "tool", and the stem of the column's messages.
struct Column {
  const char *name;
  const char *label;
  t_atom_long kind;
  t_atom_long width;  // 0: the data view's default
  // Fixed columns get their width as both minimum and maximum, so the user cannot resize them.
  bool fixed;
  bool shown;
  bool sortable;
  int hideable;  // -1: the data view's default
  // Decides whether an empty cell has the value 0 or an empty symbol, and whether most edits are
  // written as numbers.
  bool numeric;
};

// The order here is the order in which columns are added. The tool column must stay first, because
// rowComponent recognises it by comparing with entry 0.
const Column kColumns[] = {
    {"tool", "", kMenu, 21, true, true, false, 0, false},
    {"parameter_order", "#", kText, 30, false, true, true, 1, true},
    {"parameter_linknames", "L", kCheck, 20, true, false, false, 1, true},
    {"parameter_longname", "Name", kText, 100, false, true, true, -1, false},
    {"parameter_scriptname", "Scripting Name", kText, 100, false, false, true, 1, false},
    {"parameter_shortname", "Short Name", kText, 80, false, true, true, 1, false},
    {"parameter_type", "Type", kMenu, 50, false, true, true, 1, false},
    {"parameter_range", "Range", kText, 60, false, true, true, 1, false},
    {"parameter_modmode", "Mod Mode", kMenu, 80, false, false, true, 1, false},
    {"parameter_modrange", "Mod Range", kText, 80, false, false, true, 1, false},
    {"parameter_invisible", "Visibility", kMenu, 70, false, true, true, 1, false},
    {"parameter_unitstyle", "Unit Style", kMenu, 70, false, true, true, 1, false},
    {"parameter_units", "Custom Units", kText, 70, false, false, true, 1, false},
    {"parameter_exponent", "Exponent", kText, 60, false, false, true, 1, false},
    {"parameter_steps", "Steps", kText, 0, false, false, true, 1, true},
    {"parameter_speedlim", "Speedlim", kText, 0, false, false, true, 1, true},
    {"parameter_defer", "D", kCheck, 20, true, false, false, 1, true},
    {"parameter_annotation_name", "Info Title", kText, 100, false, false, true, 1, false},
    {"parameter_info", "Info", kText, 100, false, false, true, 1, false},
    {"parameter_initial_enable", "I", kCheck, 20, true, true, false, 1, true},
    {"parameter_initial", "Initial Value", kText, 80, false, true, true, 1, true},
    {"parameter_treloval", "Lin Value", kText, 70, false, false, true, 1, true},
    {"parameter_zelval", "Value", kText, 100, false, true, true, 1, true},
};

// The result points into the static list, so callers may keep it and compare its name by address.
// A null or unknown name gives null.
const Column *columnNamed(t_symbol *name) {
  for (const Column &c : kColumns)
    if (name && std::strcmp(c.name, name->s_name) == 0) return &c;
  return nullptr;
}

// The column's message: its name without "parameter_" and the suffix.
t_symbol *columnMessage(const char *name, const char *suffix) {
  // "parameter_range" with "_setvalue" gives "range_setvalue", while "tool" has no prefix to drop
  // and gives "tool_setvalue". Both column setup and class registration use this function, which
  // keeps the two sides equal.
  const char *stem = std::strncmp(name, "parameter_", 10) == 0 ? name + 10 : name;
  char text[96];
  std::snprintf(text, sizeof text, "%s%s", stem, suffix);
  return gensym(text);
}

// ---- names of the menu-like attributes ----

const char *const kTypeNames[] = {"Float", "Int", "Enum", "Blob", "File"};
// In these lists a name's position is the attribute's stored value, so reordering or inserting
// names would change the meaning of existing values.
const char *const kModModes[] = {"None", "Unipolar", "Bipolar", "Additive", "Absolute"};
const char *const kVisibilities[] = {"Automated and Stored", "Stored Only", "Hidden"};
const char *const kUnitStyles[] = {"Int",     "Float",    "Time (ms)", "Frequency (Hz)", "Loudness (dB)", "Percent (%)",
                                   "Pan",     "Semitone", "Midi Note", "Custom",         "Native (Type)"};

struct NameList {
  const char *const *names;
  long count;
};

// The names of a column shown by name, or an empty list.
NameList namesOf(t_symbol *column) {
  // The counts are written by hand and must follow the arrays' lengths.
  if (column == ps_parameter_type) return {kTypeNames, 5};
  if (column == ps_parameter_modmode) return {kModModes, 5};
  if (column == ps_parameter_invisible) return {kVisibilities, 3};
  if (column == ps_parameter_unitstyle) return {kUnitStyles, 11};
  return {nullptr, 0};
}

// The gate for every row reference: null, an object already gone and an object of another class
// all give null, and callers then treat the row as empty.
t_param_object *recordOf(void *row) {
  auto *o = static_cast<t_object *>(row);
  return o && !object_isnogood(o) && object_class(o) == zel::parameters::param_object_class()
             ? reinterpret_cast<t_param_object *>(o)
             : nullptr;
}

// The attribute's atoms, in a block the holder frees.
struct Atoms {
  // The destructor frees the block, so a holder must not be copied; two copies would free the same
  // atoms.
  long count = 0;
  t_atom *atoms = nullptr;
  ~Atoms() { sysmem_freeptr(atoms); }
};

void readAttr(t_param_object *r, t_symbol *attr, Atoms &out) {
  if (object_attr_getvalueof(r, attr, &out.count, &out.atoms) != KERR_NONE) out.count = 0;
  // After this, a count above zero means that the atoms can be read, and callers test just the
  // count.
  if (!out.atoms) out.count = 0;
}

// A name by the attribute's integer value, or "" outside the list.
const char *nameByValue(t_param_object *r, t_symbol *column) {
  NameList list = namesOf(column);
  Atoms a;
  readAttr(r, column, a);
  // A missing value becomes -1, which fails the range test and gives an empty text. For the mod
  // mode, 2 gives "Bipolar" and 5 gives "".
  const t_atom_long v = a.count > 0 ? atom_getlong(a.atoms) : -1;
  return v >= 0 && v < list.count ? list.names[v] : "";
}

// Which columns a Blob or File record shows, besides its type.
bool blobShows(const t_param_object *r, t_symbol *column, bool forValue) {
  // These six columns are shown for Blob and File records alike. A Blob adds its short name, and
  // its visibility for the text but not for the value.
  static const char *const kFileColumns[] = {"parameter_longname", "parameter_order", "parameter_linknames",
                                             "parameter_zelval", "parameter_initial_enable", "parameter_initial"};
  for (const char *c : kFileColumns)
    if (column == gensym(c)) return true;
  if (r->type != kBlob) return false;
  if (column == ps_parameter_shortname) return true;
  return !forValue && column == ps_parameter_invisible;
}

// The number of entries a dictionary value stands for; -1 when the atom
// is no dictionary.
long entriesOf(const t_param_object *r, const t_atom *a) {
  if (atom_gettype(a) != atomtype_obj) return -1;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  if (!o || object_classname(o) != ps_dictionary) return -1;
  auto *d = reinterpret_cast<t_dictionary *>(o);
  // A storage object's dictionary wraps its slots two levels down, so counting the top level would
  // give the wrong number. If either level is missing the answer is 0, not -1, since the atom is
  // still a dictionary.
  if (r->owner && object_classname(r->owner) == ps_pattrstorage) {
    t_dictionary *storage = nullptr, *slots = nullptr;
    if (dictionary_getdictionary(d, ps_pattrstorage, reinterpret_cast<t_object **>(&storage)) != KERR_NONE || !storage)
      return 0;
    if (dictionary_getdictionary(storage, ps_slots, reinterpret_cast<t_object **>(&slots)) != KERR_NONE || !slots)
      return 0;
    return (long)dictionary_getentrycount(slots);
  }
  return (long)dictionary_getentrycount(d);
}

void copyText(char *buf, long size, const char *text) {
  if (!buf || size <= 0) return;
  std::snprintf(buf, (size_t)size, "%s", text ? text : "");
}

void atomsText(t_windata *x, const Atoms &a, char *buf, long size) {
  char *text = nullptr;
  long length = 0;
  // The two-decimals flag is added when full float precision is off.
  const long flags = 1 | (x->floatprecision ? 0 : atomtext_twodecimals);
  if (a.count > 0 && atom_gettext(a.count, a.atoms, &length, &text, flags) == KERR_NONE && text)
    copyText(buf, size, text);
  else
    copyText(buf, size, "");
  // The text is allocated by the conversion and released here after it has been copied.
  sysmem_freeptr(text);
}

// ---- the client messages ----

void getCellText(t_windata *x, t_symbol *column, void *row, char *buf, long size) {
  // The buffer is emptied first, so each early return below leaves a blank cell.
  copyText(buf, size, "");
  t_param_object *r = recordOf(row);
  if (!r || !column || column == ps_tool) return;
  // The comparison relies on Blob and File having the highest type values. Such a record shows its
  // type even without an owner, and its other columns only with one.
  if (r->type >= kBlob) {
    if (column == ps_parameter_type) return copyText(buf, size, kTypeNames[r->type == kFile ? 4 : 3]);
    if (!r->owner || !blobShows(r, column, false)) return;
    if (column == ps_parameter_invisible) return copyText(buf, size, nameByValue(r, column));
  } else if (namesOf(column).count > 0) {
    // The remaining menu columns show the name for the stored number, so a mod mode of 1 reads
    // "Unipolar".
    return copyText(buf, size, nameByValue(r, column));
  }
  Atoms a;
  readAttr(r, column, a);
  if (a.count > 0 && atom_gettype(a.atoms) == atomtype_obj) {
    // An object atom may hold null, which reads "empty" and differs from a dictionary with nothing
    // in it, which reads "0 entries". An object that is no dictionary goes on to the plain
    // conversion.
    if (!atom_getobj(a.atoms)) return copyText(buf, size, "empty");
    const long n = entriesOf(r, a.atoms);
    if (n >= 0) {
      if (n == 1) return copyText(buf, size, "1 entry");
      return (void)std::snprintf(buf, (size_t)size, "%ld entries", n);
    }
  }
  atomsText(x, a, buf, size);
}

void getCellValue(t_windata *, t_symbol *column, void *row, t_atom_long *count, t_atom *out) {
  if (!count || !out) return;
  // The count gives the room on the way in; zero or less is taken as room for one atom.
  const t_atom_long room = *count > 0 ? *count : 1;
  *count = 0;
  t_param_object *r = recordOf(row);
  const Column *c = columnNamed(column);
  if (r && c) {
    NameList list = namesOf(column);
    // Menu columns return names instead of numbers. For Blob and File records only the type does
    // so; their other columns have to pass blobShows.
    if (list.count > 0 && (r->type < kBlob || column == ps_parameter_type)) {
      // A type outside 0 to 4 falls back to "Float", whereas an unknown number in another menu
      // column gives an empty name.
      const char *name =
          column == ps_parameter_type ? kTypeNames[r->type >= 0 && r->type <= 4 ? r->type : 0] : nameByValue(r, column);
      atom_setsym(out, gensym(name));
      *count = 1;
      return;
    }
    if (r->type < kBlob || (r->owner && blobShows(r, column, true))) {
      Atoms a;
      readAttr(r, column, a);
      const long n = entriesOf(r, a.atoms);
      if (a.count > 0 && n >= 0) {
        char text[48];
        // The plural is kept for one entry as well, so this value can differ from the cell's text.
        std::snprintf(text, sizeof text, "%ld entries", n);
        atom_setsym(out, gensym(text));
        *count = 1;
        return;
      }
      // A list longer than the room is cut, and the count reports what was actually written.
      for (long i = 0; i < a.count && i < room; ++i) out[i] = a.atoms[i];
      *count = a.count < room ? a.count : room;
    }
  }
  // Nothing was found, for a dead row or a column the record does not show, so one neutral atom is
  // returned: 0 for Steps, an empty symbol for Custom Units.
  if (*count == 0) {
    if (c && c->numeric)
      atom_setlong(out, 0);
    else
      atom_setsym(out, ps_empty);
    *count = 1;
  }
}

t_atom_long getCellEditable(t_windata *x, t_symbol *column, void *row) {
  t_param_object *r = recordOf(row);
  if (x->disabled || !r) return 0;
  // The record decides by column, for example after a change of type. getCellTextColor makes the
  // same test, so cells that cannot be edited are drawn in the disabled colour.
  return zel::parameters::param_object_display_enabled(r, column) ? 1 : 0;
}

void getCellTextColor(t_windata *x, t_symbol *column, void *row, t_jrgba *colour) {
  t_param_object *r = recordOf(row);
  if (!colour || !r) return;
  if (x->disabled || !zel::parameters::param_object_display_enabled(r, column))
    jcolor_getcolor(ps_inspector_disabled_text, colour, colour);
}

// The items of a menu column and which of them can be chosen, in a block
// the data view frees.
void getCellMenu(t_windata *, t_symbol *column, void *row, t_atom_long *count, t_atom *items, char **enabled,
                 t_atom_long *ticked) {
  if (ticked) *ticked = -1;
  t_param_object *r = recordOf(row);
  const t_atom_long room = count ? *count : 0;
  if (count) *count = 0;
  if (!r || !count || !items || !enabled) return;
  static const char *const kTool[] = {"Reveal in Patcher", "-", "Set to Initial Value", "Update Initial Value"};
  NameList list = column == ps_tool ? NameList{kTool, 4} : namesOf(column);
  // A list that does not fit is refused as a whole, leaving an empty menu instead of a shortened
  // one.
  if (list.count == 0 || list.count > room) return;
  // A record whose type cannot be changed gets no type menu at all.
  if (column == ps_parameter_type && r->type_enable == 0) return;
  if (column == ps_parameter_unitstyle) list.count = 11;
  char *flags = static_cast<char *>(sysmem_newptrclear(list.count));
  if (!flags) return;
  for (long i = 0; i < list.count; ++i) {
    atom_setsym(&items[i], gensym(list.names[i]));
    bool on = true;
    if (column == ps_tool) {
      // The separator stays off, and "Set to Initial Value" needs stored initial data. The other
      // two can be chosen.
      on = i == 0 || i == 3 || (i == 2 && r->initial);
    } else if (column == ps_parameter_type) {
      // With type_enable 1 the first three types can be chosen, with 2 also Blob, and with 3 only
      // Blob. File can never be picked.
      on = i < 3 ? r->type_enable != 3 : i == 3 ? r->type_enable > 1 : false;
    } else if (column == ps_parameter_modmode) {
      // A Float record may take every mode, an Int record only "None" and "Absolute", and other
      // types none.
      on = r->type == zel::parameters::kFloat || (r->type == zel::parameters::kInt && (i == 0 || i == 4));
    } else if (column == ps_parameter_invisible) {
      // Blob and File records cannot be automated, so the first choice is off for them.
      on = i != 0 || r->type < kBlob;
    }
    flags[i] = on ? 1 : 0;
  }
  *count = list.count;
  *enabled = flags;
}

void *getRowObject(t_windata *, void *row) { return row; }

// The Clue entries of the window are named after the columns. The data
// view only reads the texts handed out.
char *clueCategory() { return const_cast<char *>(ps_paramswindow->s_name); }
char *textOf(t_symbol *s) { return const_cast<char *>(s->s_name); }

void columnClue(t_windata *, t_jcolumn *c, void *, char **category, char **key, char *isclue) {
  if (!c || !c->name || !category || !key || !isclue) return;
  *category = clueCategory();
  *key = textOf(c->name);
  *isclue = 1;
}

void cellClue(t_windata *, t_symbol *column, void *, char **category, char **key, char *ismessage, char *usertext) {
  if (!column || !category || !key || !ismessage) return;
  *category = clueCategory();
  *key = textOf(column);
  *ismessage = 1;
  // An empty string tells the caller that no text was written into its buffer.
  if (usertext) *usertext = 0;
}

void rowComponent(t_windata *, t_symbol *column, void *, t_atom_long *type, t_atom_long *options, t_symbol **) {
  const Column *c = columnNamed(column);
  if (type) *type = c ? c->kind : kText;
  // The names are compared by address, which works because columnNamed returns an entry of the
  // same array.
  if (options) *options = c && c->name == kColumns[0].name ? kToolMenuOptions : 0;
}

// The data view calls the comparison without its client, so the kept sort
// direction is the program's (one sort runs at a time).
char g_sorted = 0;
// Zero means backwards, and any other value forwards.
char g_direction = 1;

void sortData(t_windata *, t_symbol *, t_jdv_sortrec *rec) {
  // A null record means that no sort is in force, and the direction returns to forwards.
  g_sorted = rec ? 1 : 0;
  g_direction = rec ? rec->direction : 1;
}

// Smaller order first, equal orders by long name in byte order; inverted
// when the kept direction is backwards.
long orderSort(void *a, void *b) {
  t_param_object *ra = recordOf(a), *rb = recordOf(b);
  if (!ra || !rb) return 0;
  // The answer is 1 when the first row comes before the second and otherwise 0, not a three-way
  // result. Orders 2 and 5 give 1; with equal orders "Attack" comes before "Decay". A missing long
  // name counts as empty text.
  long before = ra->order != rb->order
                    ? ra->order < rb->order
                    : std::strcmp(ra->longname ? ra->longname->s_name : "", rb->longname ? rb->longname->s_name : "") < 0;
  return g_sorted && g_direction == 0 ? !before : before;
}

// ---- edits ----

// The value an edit writes: what the column holds, menu texts turned into
// their position in the menu's list.
void editValue(t_symbol *column, long count, t_atom *argv, t_atom *out) {
  NameList list = namesOf(column);
  const Column *c = columnNamed(column);
  if (list.count > 0) {
    // The default applies when the text matches no name: "Native (Type)" for the unit style and
    // the first entry for other lists.
    t_atom_long v = column == ps_parameter_unitstyle ? 10 : 0;
    t_symbol *text = count > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
    for (long i = 0; text && i < list.count; ++i)
      if (std::strcmp(text->s_name, list.names[i]) == 0) v = i;
    // A whole number is taken as the position itself and overrides the text search.
    if (count > 0 && atom_gettype(argv) == atomtype_long) v = atom_getlong(argv);
    atom_setlong(out, v);
  } else if (c && c->numeric && column != ps_parameter_initial && column != ps_parameter_zelval) {
    // Order, Steps and the check boxes are written as integers. The other numeric columns that get
    // here, Lin Value and Speedlim, are written as floats.
    const bool integer = column == ps_parameter_order || column == ps_parameter_steps || c->kind == kCheck;
    if (integer)
      atom_setlong(out, count > 0 ? atom_getlong(argv) : 0);
    else
      atom_setfloat(out, count > 0 ? atom_getfloat(argv) : 0.0);
  } else if (column == ps_parameter_exponent) {
    // The exponent is a text column that is not marked numeric, yet its attribute is written as a
    // float.
    atom_setfloat(out, count > 0 ? atom_getfloat(argv) : 0.0);
  } else {
    // Custom Units ends up here, and so do the columns of takesAtoms when an edit carries no
    // atoms. Anything that is not a symbol becomes the empty default.
    atom_setsym(out, count > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : ps_);
  }
}

// These columns receive the edit's atoms unchanged, because a range or an initial value can
// consist of several atoms and editValue writes just one.
bool takesAtoms(t_symbol *column) {
  for (const char *c : {"parameter_longname", "parameter_scriptname", "parameter_shortname", "parameter_range",
                        "parameter_modrange", "parameter_annotation_name", "parameter_info", "parameter_initial",
                        "parameter_zelval"})
    if (column == gensym(c)) return true;
  return false;
}

// The item number is the position in getCellMenu's tool list, so the two must change together. The
// caller has already checked the owner. These actions work directly on the owner or the record and
// do not pass through the editing controller.
void runTool(t_param_object *r, long item) {
  t_object *box = nullptr, *patcher = nullptr;
  if (item == 0) {
    object_obex_lookup(r->owner, ps_pound_B, &box);
    object_obex_lookup(r->owner, ps_pound_P, &patcher);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!box || !view) return;
    // The view's "tinge": the boxes, no actions, scrolled to and animated.
    t_atom one;
    atom_setobj(&one, box);
    object_method(view, ps_tinge, (void *)(t_ptr_int)1, &one, nullptr, (void *)(t_ptr_int)1, (void *)(t_ptr_int)1,
                  (void *)(t_ptr_int)0);
  } else if (item == 2) {
    long n = 0;
    t_atom *a = nullptr;
    // Does nothing unless the initial value is enabled and holds at least one atom.
    if (!r->initial_enable || !r->initial || atomarray_getatoms(r->initial, &n, &a) != KERR_NONE || n <= 0) return;
    object_attr_setvalueof(r->owner, ps_valueof, n, a);
  } else if (item == 3) {
    // When the initial value is off, this choice only switches it on; otherwise the current value
    // is stored as the initial one.
    if (r->initial_enable)
      object_parameter_current_to_initial(r->owner);
    else
      object_attr_setlong(r, ps_parameter_initial_enable, 1);
  }
}

void setValue(t_windata *x, t_symbol *column, void *row, long count, t_atom *argv) {
  t_param_object *r = recordOf(row);
  if (!r || !r->owner || x->disabled || !column) return;
  // A click without an argument becomes -1, which matches no tool.
  if (column == ps_tool) return runTool(r, count > 0 ? (long)atom_getlong(argv) : -1);
  t_object *patcher = nullptr;
  object_obex_lookup(r->owner, ps_pound_P, &patcher);
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  // Without a patcher controller the edit is dropped, since there is nothing that could carry it
  // out.
  if (!controller) return;
  if (takesAtoms(column) && count > 0) {
    // The controller is given the record's long name, which for a rename is still the old one. The
    // new name travels in the atoms.
    jpatchercontroller_setparameterattr(controller, r->longname, column, count, argv);
    return;
  }
  t_atom one;
  editValue(column, count, argv, &one);
  jpatchercontroller_setparameterattr(controller, r->longname, column, 1, &one);
}

// ---- rows and notifications ----

void enableCells(t_windata *x, t_param_object *r) {
  static const char *const kCells[] = {
      "parameter_type",     "parameter_initial_enable", "parameter_initial",   "parameter_range",
      "parameter_unitstyle", "parameter_units",         "parameter_exponent",  "parameter_steps",
      "parameter_modmode",  "parameter_modrange",       "parameter_treloval",  "parameter_speedlim",
      "parameter_defer",    "parameter_linknames",      "parameter_invisible", "parameter_zelval",
      "parameter_annotation_name", "parameter_info"};
  // Applies the test of getCellEditable to each listed cell. The tool, order and three name
  // columns are not listed and get no switch of their own here.
  for (const char *c : kCells) {
    const bool on = !x->disabled && zel::parameters::param_object_display_enabled(r, gensym(c));
    jdataview_enablecell(x->dv, gensym(c), r, on ? 1 : 0);
  }
}

void addRow(t_windata *x, t_param_object *r) {
  jdataview_addrow(x->dv, r);
  // The table must be attached to each record it shows, or it would not hear the record's "free"
  // and the row would point to freed memory.
  object_attach_byptr_register(x, r, ps_nobox);
  // The row has to exist before it can be enabled. A record marked bogus stays off even while the
  // table is enabled.
  jdataview_enablerow(x->dv, r, !x->disabled && r->bogus == 0 ? 1 : 0);
  enableCells(x, r);
}

void removeRow(t_windata *x, t_object *record) {
  // Detaching first means that a record removed from the table sends it no further messages.
  object_detach_byptr(x, record);
  if (x->dv) jdataview_deleterow(x->dv, record);
}

void modified(t_windata *x, t_param_object *r, t_symbol *attr) {
  if (!attr) return;
  if (attr == ps_parameter_bogus) {
    jdataview_enablerow(x->dv, r, !x->disabled && r->bogus == 0 ? 1 : 0);
  } else if (attr == ps_parameter_linknames) {
    // The change shows in the long name's cell, so that cell is redrawn.
    jdataview_redrawcell(x->dv, ps_parameter_longname, r);
  } else if (attr == ps_parameter_type || attr == ps_parameter_modmode || attr == ps_parameter_initial_enable ||
             attr == ps_parameter_unitstyle || attr == ps_parameter_invisible) {
    // These attributes decide which other cells can be used, so all switches of the row are set
    // again.
    enableCells(x, r);
  } else if (jdataview_getnamedcolumn(x->dv, attr)) {
    jdataview_redrawcell(x->dv, attr, r);
  }
  const t_atom_long sort = jdataview_getsortcolumn(x->dv);
  // Sorting again is needed only when the changed attribute is the one sorted by; otherwise the
  // row order still holds.
  if (sort && jdataview_id2colname(x->dv, sort) == attr) jdataview_resort(x->dv);
}

void *notify(t_windata *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (!x->dv) return nullptr;
  if (msg == ps_param_add) {
    if (t_param_object *r = recordOf(data)) {
      addRow(x, r);
      jdataview_resort(x->dv);
    }
  } else if (msg == ps_param_remove) {
    // The record is not passed through recordOf, because a record being removed may fail that test
    // and its row would then stay.
    if (data) removeRow(x, static_cast<t_object *>(data));
  } else if (msg == ps_param_valuechanged) {
    // The message is handled without naming a record, so both value columns are redrawn for all
    // rows.
    jdataview_redrawcolumn(x->dv, ps_parameter_treloval);
    jdataview_redrawcolumn(x->dv, ps_parameter_zelval);
  } else if (msg == ps_param_modify) {
    // The data is an array of two pointers, first the record and then the symbol of the changed
    // attribute.
    auto **rec = static_cast<void **>(data);
    if (t_param_object *r = rec ? recordOf(rec[0]) : nullptr) modified(x, r, static_cast<t_symbol *>(rec[1]));
  } else if (msg == ps_free) {
    // A record going takes its row with it before any cell is asked again
    // (it may read as gone already, so any sender's row goes).
    removeRow(x, sender);
  } else if (msg == ps_visibilitychanged && sender == x->dv && !x->initialising) {
    // Cell and row switches are set again when the visible columns change, and then the table's
    // own listeners are told.
    param_hub_windata_enable_rows(&x->box.ob);
    object_notify(x, ps_visibilitychanged, nullptr);
  }
  return nullptr;
}

// ---- the box ----

void addColumns(t_windata *x) {
  for (const Column &c : kColumns) {
    // Columns that start hidden are added all the same, so the user can show them later.
    t_jcolumn *col = c.shown ? jdataview_addcolumn(x->dv, gensym(c.name), nullptr)
                             : jdataview_addcolumn_hidden(x->dv, gensym(c.name), nullptr);
    if (!col) continue;
    // An empty label would show the column's name: the tool column's is a blank.
    jcolumn_setlabel(col, c.label[0] ? gensym_tr(c.label) : ps_blank);
    // A width of 0, used for Steps and Speedlim, keeps the data view's default.
    if (c.width > 0) jcolumn_setwidth(col, c.width);
    if (c.fixed) {
      jcolumn_setminwidth(col, c.width);
      jcolumn_setmaxwidth(col, c.width);
    } else {
      jcolumn_setmaxwidth(col, kMaxWidth);
      if (c.name == std::string("parameter_annotation_name") || c.name == std::string("parameter_info"))
        jcolumn_setminwidth(col, 20);
      else if (c.width > 0 && c.width < col->minwidth)
        // The first width is one the user can come back to.
        jcolumn_setminwidth(col, c.width);
    }
    jcolumn_setsortable(col, c.sortable ? 1 : 0);
    if (c.hideable >= 0) jcolumn_sethideable(col, c.hideable);
    jcolumn_setnumeric(col, c.numeric ? 1 : 0);
    // The tool column and two of the narrow check box columns keep their width instead of growing
    // with their content.
    const bool fitsContent = c.name != std::string("tool") && c.name != std::string("parameter_linknames") &&
                             c.name != std::string("parameter_initial_enable");
    jcolumn_setautosize(col, fitsContent ? 1 : 0);
    // The order column sorts through orderSort, which settles equal numbers by name.
    if (c.name == std::string("parameter_order")) jcolumn_setcustomsort(col, ps_order_sort);
    if (c.name == std::string("tool") || c.name == std::string("parameter_zelval")) jcolumn_setdraggable(col, 0);
    if (c.name == std::string("tool")) jcolumn_setcustompaint(col, ps_tool_paint);
    // These two message names must be registered in the class for every column, as the init
    // function does from the same list.
    jcolumn_setrowcomponentmsg(col, columnMessage(c.name, "_rowcomponent"));
    jcolumn_setvaluemsg(col, columnMessage(c.name, "_setvalue"), nullptr, nullptr);
    jcolumn_setcellcluemsg(col, ps_cellclue);
    // Check boxes and the painted tool cell have no text to colour.
    if (c.kind != kCheck && c.name != std::string("tool")) jcolumn_setcelltextcolormsg(col, ps_getcelltextcolor);
  }
}

void initDataView(t_windata *x) {
  // The flag covers the whole setup, so columns being added or hidden do not count as visibility
  // changes. Both ways out clear it.
  x->initialising = 1;
  x->dv = jdataview_new();
  if (!x->dv) {
    x->initialising = 0;
    return;
  }
  jdataview_setclient(x->dv, &x->box.ob);
  jdataview_setautosizeright(x->dv, 1);
  jdataview_setautosizebottom(x->dv, 1);
  jdataview_setautosizerightcolumn(x->dv, 1);
  // The row height is read once here, so it has to be set before this runs.
  jdataview_setheight(x->dv, (t_atom_long)x->rowheight);
  jdataview_setcolumnheadercluemsg(x->dv, ps_columnclue);
  jdataview_setshowcolumnheadercaptions(x->dv, 1);
  param_windows_linkcolours(x->dv);
  addColumns(x);
  object_attach_byptr_register(x, x->dv, ps_nobox);
  x->initialising = 0;
}

void *windataNew(t_symbol *, long argc, t_atom *argv) {
  return param_windows_newtable<t_windata>(g_class, argc, argv, initDataView);
}

void selectedRow(t_windata *, void *row) {
  t_param_object *r = recordOf(row);
  if (!r || !r->owner) return;
  t_object *owner = r->owner;
  object_show_ifvisible(1, &owner, nullptr);
}

void toolPaint(t_windata *, t_object *pv, t_symbol *, void *row, long, long, double width, double height) {
  t_param_object *r = recordOf(row);
  t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
  if (!g || !r) return;
  // The circle is placed from the cell's smaller side. In an 18 by 21 cell d is 18, so it starts
  // at 1, is 13 wide and ends at 14, and the letter starts at 5, 11.
  const double d = width < height ? width : height;
  if (r->bogus)
    jgraphics_set_source_rgba(g, 0.5, 0.5, 0.5, 1);
  else
    jgraphics_set_source_rgba(g, 61 / 255.0, 164 / 255.0, 181 / 255.0, 1);
  jgraphics_ellipse(g, d / 2 - 8, d / 2 - 8, 13, 13);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 1, 1, 1, 1);
  jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_ITALIC, JGRAPHICS_FONT_WEIGHT_BOLD);
  jgraphics_set_font_size(g, 10);
  jgraphics_move_to(g, d / 2 - 4, d / 2 + 2);
  jgraphics_show_text(g, "p");
}

t_zel_err setDisabled(t_windata *x, void *, long argc, t_atom *argv) {
  // Any nonzero number is stored as 1, and a call without arguments enables the table.
  x->disabled = argc > 0 && atom_getlong(argv) ? 1 : 0;
  // Before the data view exists only the flag is stored; addRow takes it into account later.
  if (x->dv) {
    const t_atom_long rows = jdataview_getnumrows(x->dv);
    (void)rows;
    param_hub_windata_enable_rows(&x->box.ob);
  }
  return KERR_NONE;
}

t_windata *cast(t_object *table) {
  return table && g_class && object_class(table) == g_class ? reinterpret_cast<t_windata *>(table) : nullptr;
}

}  // namespace

t_object *param_hub_windata_dataview(t_object *table) {
  t_windata *x = cast(table);
  return x ? x->dv : nullptr;
}

void param_hub_windata_addrows(t_object *table, long count, t_object **records) {
  t_windata *x = cast(table);
  if (!x || !x->dv) return;
  // Entries that are not living records are skipped. Unlike "param_add", this does not sort again
  // after adding.
  for (long i = 0; i < count; ++i)
    if (t_param_object *r = recordOf(records[i])) addRow(x, r);
}

void param_hub_windata_enable_rows(t_object *table) {
  t_windata *x = cast(table);
  if (!x || !x->dv) return;
  t_jdv_section *s = jdataview_getnthsection(x->dv, 0);
  t_atom_long n = 0;
  // The array is a copy of the row references that this function must free. The rows themselves
  // are untouched.
  void **rows = s ? jdataview_section_getallrows(x->dv, s, &n) : nullptr;
  for (t_atom_long i = 0; rows && i < n; ++i) {
    if (t_param_object *r = recordOf(rows[i])) {
      jdataview_enablerow(x->dv, r, !x->disabled && r->bogus == 0 ? 1 : 0);
      enableCells(x, r);
    }
  }
  sysmem_freeptr(rows);
}

void param_hub_windata_set_initialising(t_object *table, bool on) {
  // A caller that switches this on must switch it off again, or visibility changes stay ignored.
  if (t_windata *x = cast(table)) x->initialising = on ? 1 : 0;
}

std::string param_hub_windata_celltext(t_object *table, t_symbol *column, t_object *record) {
  t_windata *x = cast(table);
  if (!x) return {};
  // The buffer needs no initial value, since getCellText empties it first. Texts longer than 511
  // bytes are cut.
  char text[512];
  getCellText(x, column, record, text, sizeof text);
  return text;
}

}  // namespace zel::tools::parameters

using namespace zel::tools::parameters;

extern "C" void param_hub_windata_initclass(void) {
  // A second call returns at once, because the class pointer is set when registration is complete.
  if (g_class) return;
  t_class *c = class_new("param_hub_windata", zel::asMethod(windataNew), zel::asMethod(param_windows_freetable<t_windata>),
                         sizeof(t_windata), nullptr, atomtype_gimme, 0);
  // Made only from its box dictionary.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kClassFlags);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, zel::asMethod(f), name, atomtype_cant, 0); };
  param_windows_addviewmethods<t_windata>(c);
  cant(notify, "notify");
  cant(getCellText, "getcelltext");
  cant(getCellValue, "getcellvalue");
  cant(getCellMenu, "getcellmenu");
  cant(getCellEditable, "getcelleditable");
  cant(getCellTextColor, "getcelltextcolor");
  cant(getRowObject, "getrowobject");
  cant(columnClue, "columnclue");
  cant(cellClue, "cellclue");
  cant(selectedRow, "selectedrow");
  cant(sortData, "sortdata");
  cant(orderSort, "order_sort");
  cant(toolPaint, "tool_paint");
  // Every column gets its own pair of message names, but all lead to the same two methods, which
  // tell the columns apart by the symbol passed in.
  for (const Column &col : kColumns) {
    class_addmethod(c, zel::asMethod(rowComponent), columnMessage(col.name, "_rowcomponent")->s_name, atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(setValue), columnMessage(col.name, "_setvalue")->s_name, atomtype_cant, 0);
  }
  class_addattr(c, attr_offset_new("rowheight", ps_float64, 0, nullptr, nullptr, (long)offsetof(t_windata, rowheight)));
  // This attribute has a setter because a change must reach the rows already shown. The others
  // just store their value.
  class_addattr(c, attr_offset_new("disabled", ps_char, 0, nullptr, zel::asMethod(setDisabled),
                                   (long)offsetof(t_windata, disabled)));
  class_addattr(
      c, attr_offset_new("floatprecision", ps_char, 0, nullptr, nullptr, (long)offsetof(t_windata, floatprecision)));
  class_register(ps_box, c);
  g_class = c;
}
