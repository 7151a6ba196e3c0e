// The box "fpviewer": holds the window's data view and is its client. Each
// row is a slot number; every cell reads the slot through the window object
// ("owner"), every edit goes through its slot store, which refuses the
// read-only slots.
#include "app/filepreferences_internal.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "dataview/jdataview.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jdataview.h"
#include "zel/jgraphics_color.h"
#include "zel/searchpath.h"

namespace zel::app::filepreferences {
namespace {

using zel::asMethod;

// Component types that textComponent and checkComponent answer; kPlain is what a slot that can't
// be edited gets.
constexpr t_atom_long kPlain = 0, kCheckBox = 1, kText = 2;
constexpr t_atom_long kNameOptions = 1, kPathOptions = 25;  // 25: with a button choosing a folder
constexpr t_atom_ulong kClassBoxFlags = boxflag_fontattr | boxflag_color;
constexpr t_atom_ulong kBoxFlags = 71;

// Null until fpviewer_initclass has registered the class, so until then viewerCast answers null
// for every object.
t_class *g_class = nullptr;
// Set as the last step of newViewer and cleared by freeViewer when that same box goes, so
// lastViewer never hands out a freed box. Not an owning pointer.
t_fpviewer *g_last = nullptr;

// The name is the column's identifier in the data view and also the stem of its message names; the
// label is only what the header shows, passed through gensym_tr when translated is set.
struct Column {
  const char *name, *label;
  t_atom_long width, minimum, maximum;
  bool numeric, hideable, translated;
};

// Columns are added in this order. Except for "slot", each name needs a "_rowcomponent" and a
// "_setvalue" method in fpviewer_initclass, and a branch in cellText or cellValue that supplies
// its content.
const Column kColumns[] = {
    {"slot", "#", 35, 20, 100, true, false, false},
    {"name", "Name", 120, 35, 250, false, true, true},
    {"path", "Path", 350, 35, 1000, false, false, true},
    {"recursive", "Subfolders", 60, 20, 100, true, false, true},
    {"includeincollective", "Embedded", 60, 20, 100, true, false, true},
};

// Until the owner is a window object this is null, and the cell methods then answer empty content
// and ignore edits.
t_filepreferences *windowOf(t_fpviewer *v) { return v ? windowCast(v->owner) : nullptr; }

// The window and slot of a row; null for a row no slot stands for.
t_filepreferences *cellOwner(t_fpviewer *v, void *row, long *slot) {
  t_filepreferences *w = windowOf(v);
  *slot = rowSlot(row);
  // Slots count from 1, so a null row, which converts to 0, is refused here. There is no upper
  // limit check: a slot number beyond the last one goes on to the slot store.
  return w && *slot >= 1 ? w : nullptr;
}

// Builds a per-column message name: "path" and "_setvalue" give "path_setvalue". The result has to
// match a name registered in fpviewer_initclass letter for letter. The longest,
// "includeincollective_rowcomponent", has 32 characters and fits the buffer.
t_symbol *message(const char *column, const char *suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%s", column, suffix);
  return gensym(text);
}

// ---- cells

void cellText(t_fpviewer *v, t_symbol *column, void *row, char *buf, long size) {
  if (!buf || size < 1) return;
  // Emptied before any lookup, so every early return and every column without text leaves a valid
  // empty string.
  buf[0] = 0;
  long slot = 0;
  t_filepreferences *w = cellOwner(v, row, &slot);
  if (!w || !column) return;
  // snprintf cuts a long text to the buffer's size minus one.
  if (column == ps_name)
    std::snprintf(buf, (size_t)size, "%s", slotName(w, slot)->s_name);
  else if (column == ps_path)
    std::snprintf(buf, (size_t)size, "%s", slotPath(w, slot)->s_name);
  else if (column == ps_slot)
    std::snprintf(buf, (size_t)size, "%ld", slot);
}

// The count works both ways: on entry it is the room in out, on return the number of atoms
// written. It is zeroed first, so each early return reports no value.
void cellValue(t_fpviewer *v, t_symbol *column, void *row, t_atom_long *count, t_atom *out) {
  if (!count) return;
  const t_atom_long room = *count;
  *count = 0;
  long slot = 0;
  t_filepreferences *w = cellOwner(v, row, &slot);
  if (!w || !out || room < 1) return;
  bool written = true;
  if (column == ps_slot) {
    atom_setlong(out, slot);
  } else if (column == ps_recursive) {
    const long flags = slotFlags(w, slot, &written);
    // When a provider wrote no flags, Subfolders shows as on, whereas Embedded below shows as off.
    atom_setlong(out, written ? (flags & PATH_SLOT_SUBFOLDERS) : 1);
  } else if (column == ps_includeincollective) {
    const long flags = slotFlags(w, slot, &written);
    atom_setlong(out, written && (flags & PATH_SLOT_COLLECTIVE) ? 1 : 0);
  } else {
    // Name and path end here with a count of 0; their content comes from cellText.
    return;
  }
  *count = 1;
}

// Writes the colour only for the path of a slot whose folder is not valid, which turns it red. In
// all other cases the caller's colour stays as it was.
void cellTextColor(t_fpviewer *v, t_symbol *column, void *row, t_jrgba *colour) {
  long slot = 0;
  t_filepreferences *w = cellOwner(v, row, &slot);
  if (!w || !colour || column != ps_path) return;
  if (!slotValid(w, slot)) jrgba_set(colour, 0.8, 0, 0, 1);
}

void cellFileTypes(t_fpviewer *, t_symbol *column, void *, t_atom_long *count, t_fourcc **types,
                   t_atom_long *freeit) {
  // Static because the caller receives a pointer to it that must outlive this call; the 0 in
  // freeit says that it must not be freed.
  static t_fourcc folders[1] = {('f' << 24) | ('o' << 16) | ('l' << 8) | 'd'};
  const bool path = column == ps_path;
  if (count) *count = path ? 1 : 0;
  if (types) *types = path ? folders : nullptr;
  if (freeit) *freeit = 0;
}

void textColor(t_fpviewer *v, t_jrgba *colour) {
  if (colour) *colour = v->textcolor;
}

// A symbol's text for the clue answers, which the asker only reads.
char *text(t_symbol *s) { return const_cast<char *>(s->s_name); }

void columnClue(t_fpviewer *, t_jcolumn *c, void *, char **group, char **id, char *isclue) {
  if (!c || !jcolumn_getname(c) || !group || !id) return;
  *group = text(ps_filepreferenceswindow);
  *id = text(jcolumn_getname(c));
  if (isclue) *isclue = 1;
}

void cellClue(t_fpviewer *, t_symbol *column, void *, char **group, char **id, char *ismessage, char *usertext) {
  if (!column || !group || !id) return;
  *group = text(ps_filepreferenceswindow);
  *id = text(column);
  if (ismessage) *ismessage = 1;
  if (usertext) *usertext = 0;
}

// ---- row components and edits

void textComponent(t_fpviewer *v, t_symbol *column, void *row, t_atom_long *type, t_atom_long *options,
                   t_symbol **) {
  // Serves both the name and the path column. A read-only slot, or a row without a slot, becomes
  // plain text with no options, so no editor is offered.
  long slot = 0;
  t_filepreferences *w = cellOwner(v, row, &slot);
  const bool editable = w && !slotReadOnly(w, slot);
  if (type) *type = editable ? kText : kPlain;
  if (options) *options = editable ? (column == ps_path ? kPathOptions : kNameOptions) : 0;
}

// Read-only slots get a check box as well; a click on one is turned down later, when setSlotFlags
// refuses the change in flagSetValue.
void checkComponent(t_fpviewer *, t_symbol *, void *, t_atom_long *type, t_atom_long *options, t_symbol **) {
  if (type) *type = kCheckBox;
  if (options) *options = 0;
}

// Turns an edit's first atom into a symbol. A number is converted to its text first, so an integer
// 12 becomes the symbol "12". Null for no arguments or a failed conversion, and the setters then
// store nothing.
t_symbol *symbolValue(long argc, t_atom *argv) {
  if (argc < 1 || !argv) return nullptr;
  if (atom_gettype(argv) == atomtype_sym) return atom_getsym(argv);
  char text[64];
  long size = sizeof text;
  char *out = text;
  if (atom_gettext(1, argv, &size, &out, 0) != KERR_NONE) return nullptr;
  return gensym(text);
}

void nameSetValue(t_fpviewer *v, t_symbol *, void *row, long argc, t_atom *argv) {
  long slot = 0;
  t_filepreferences *w = cellOwner(v, row, &slot);
  t_symbol *name = symbolValue(argc, argv);
  // afterEdit runs only when the store took the name, so a refused edit doesn't refresh the rows.
  if (w && name && setSlotName(w, slot, name)) afterEdit(w);
}

void pathSetValue(t_fpviewer *v, t_symbol *, void *row, long argc, t_atom *argv) {
  long slot = 0;
  t_filepreferences *w = cellOwner(v, row, &slot);
  t_symbol *path = symbolValue(argc, argv);
  if (w && path && setSlotPath(w, slot, path)) afterEdit(w);
}

void flagSetValue(t_fpviewer *v, void *row, long argc, t_atom *argv, long bit) {
  long slot = 0;
  t_filepreferences *w = cellOwner(v, row, &slot);
  if (!w || argc < 1 || !argv) return;
  const long old = slotFlags(w, slot);
  // Replaces one bit and keeps the others. If bit were 4 and old 6, unticking would give 0 | 2 = 2
  // and ticking 4 | 2 = 6.
  const long flags = (atom_getlong(argv) ? bit : 0) | (old & ~bit);
  if (!setSlotFlags(w, slot, flags)) return;
  // An embedded slot has its Subfolders cell disabled, and clearing Embedded enables it again.
  // This comes after the store accepted the flags, so a refused edit leaves the cell as it was.
  if (bit == PATH_SLOT_COLLECTIVE && v->dv)
    jdataview_enablecell(v->dv, ps_recursive, row, (flags & PATH_SLOT_COLLECTIVE) ? 0 : 1);
  afterEdit(w);
}

void recursiveSetValue(t_fpviewer *v, t_symbol *, void *row, long argc, t_atom *argv) {
  flagSetValue(v, row, argc, argv, PATH_SLOT_SUBFOLDERS);
}

void embeddedSetValue(t_fpviewer *v, t_symbol *, void *row, long argc, t_atom *argv) {
  flagSetValue(v, row, argc, argv, PATH_SLOT_COLLECTIVE);
}

// Selecting and unselecting both lead here, so the window object hears of every selection change
// the data view reports. Without an owner nothing is sent.
void refreshOwner(t_fpviewer *v) {
  if (v->owner) object_method(v->owner, ps_refreshcommands);
}
void selected(t_fpviewer *v, t_symbol *, void *) { refreshOwner(v); }
void unselected(t_fpviewer *v) { refreshOwner(v); }
// Registered so that the data view's message finds a method; a double click has no effect of its
// own.
void doubleClick(t_fpviewer *, t_symbol *, void *) {}

// ---- the box

void newPatcherView(t_fpviewer *v, t_object *pv) {
  // The data view is null until fpviewer_builddataview has run, so a patcher view may come or go
  // before there is anything to tell.
  if (v->dv) jdataview_patchervis(v->dv, pv, &v->box.ob);
}

void freePatcherView(t_fpviewer *v, t_object *pv) {
  if (v->dv) jdataview_patcherinvis(v->dv, pv);
}

long containerSizeChange(t_fpviewer *v, double *w, double *h, long, long, double cw, double ch) {
  return jdataview_containersizechange(&v->box.ob, w, h, 1, 1, cw, ch);
}

t_zel_err notify(t_fpviewer *v, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&v->box.ob, s, msg, sender, data);
}

// The colours are kept as four doubles in the order red, green, blue, alpha, the layout addColour
// registers; this and colourOf convert to and from t_jrgba.
void setColour(double *out, const t_jrgba &c) {
  out[0] = c.red, out[1] = c.green, out[2] = c.blue, out[3] = c.alpha;
}

t_jrgba colourOf(const double *c) { return t_jrgba{c[0], c[1], c[2], c[3]}; }

t_jrgba theme(const char *id, t_jrgba fallback) {
  t_jrgba c = fallback;
  // The lookup writes into c, so the fallback is assigned again on failure in case c was touched.
  if (jcolor_getcolor(gensym(id), &c, &c) != KERR_NONE) c = fallback;
  return c;
}

void *newViewer(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *v = static_cast<t_fpviewer *>(object_alloc(g_class));
  if (!v) return nullptr;
  if (jbox_new(&v->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&v->box.ob);
    return nullptr;
  }
  v->box.object = &v->box.ob;
  // The defaults from here on must come before attr_dictionary_process, which overwrites them with
  // whatever the dictionary holds; after it they would wipe out the given values.
  v->dv = v->owner = nullptr;
  v->rowheight = 14;
  setColour(v->brgba, {1, 1, 1, 1});
  setColour(v->frgba, {0.95, 0.95, 0.95, 1});
  setColour(v->frgba2, {0.7, 0.8, 1, 1});
  v->textcolor = {0, 0, 0, 1};
  attr_dictionary_process(v, d);
  jbox_ready(&v->box.ob);
  g_last = v;
  return v;
}

void freeViewer(t_fpviewer *v) {
  if (g_last == v) g_last = nullptr;
  // The data view goes first, while the box that is its client still exists.
  if (v->dv) freeobject(v->dv);
  v->dv = nullptr;
  jbox_free(&v->box.ob);
}

void addColour(t_class *c, const char *name, size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

}  // namespace

t_fpviewer *viewerCast(t_object *x) {
  return x && g_class && object_class(x) == g_class ? reinterpret_cast<t_fpviewer *>(x) : nullptr;
}

// Works once per box: a later call returns true, keeps the existing view and ignores embedded. A
// null box gives false.
bool fpviewer_builddataview(t_fpviewer *v, bool embedded) {
  if (!v || v->dv) return v && v->dv;
  // Each theme colour replaces the box's own, which remains only when the lookup fails. The
  // selection colour must be settled before it is copied to the data view below.
  setColour(v->brgba, theme("inspector_background", colourOf(v->brgba)));
  setColour(v->frgba, theme("refbar_stripe2", colourOf(v->frgba)));
  v->textcolor = theme("zelwindow_posttext", v->textcolor);
  setColour(v->frgba2, theme("inspector_selectedrow", colourOf(v->frgba2)));
  t_object *dv = jdataview_new();
  if (!dv) return false;
  v->dv = dv;
  jdataview_setclient(dv, &v->box.ob);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 1);
  // The cast drops the fraction: a row height of 14.9 becomes 14.
  jdataview_setheight(dv, (t_atom_long)v->rowheight);
  jdataview_setfontname(dv, v->box.fontname);
  jdataview_setfontsize(dv, v->box.fontsize);
  t_jrgba selection = colourOf(v->frgba2);
  jdataview_setselectcolor(dv, &selection);
  jdataview_setdragenabled(dv, 0);
  jdataview_setcanselectmultiple(dv, 1);
  jdataview_setcolumnheadercluemsg(dv, ps_columnclue);
  for (const Column &k : kColumns) {
    // Comparing with a string_view compares the characters; two plain char pointers would compare
    // addresses. Without embedded the window has four columns.
    if (k.name == std::string_view("includeincollective") && !embedded) continue;
    t_jcolumn *c = jdataview_addcolumn(dv, gensym(k.name), nullptr);
    // A column that can't be made is left out and the others are still added.
    if (!c) continue;
    jcolumn_setlabel(c, k.translated ? gensym_tr(k.label) : gensym(k.label));
    jcolumn_setwidth(c, k.width);
    jcolumn_setminwidth(c, k.minimum);
    jcolumn_setmaxwidth(c, k.maximum);
    jcolumn_setnumeric(c, k.numeric ? 1 : 0);
    jcolumn_sethideable(c, k.hideable ? 1 : 0);
    jcolumn_setcellcluemsg(c, ps_cellclue);
    // The slot number gets neither message, so it is shown but can't be edited.
    if (k.name != std::string_view("slot")) {
      jcolumn_setrowcomponentmsg(c, message(k.name, "_rowcomponent"));
      jcolumn_setvaluemsg(c, message(k.name, "_setvalue"), nullptr, nullptr);
    }
    if (k.name == std::string_view("path")) jcolumn_setcelltextcolormsg(c, ps_getcelltextcolor);
  }
  // Ties the data view's own colour attributes to theme colours by name, whereas the calls to
  // theme above copy values into the box.
  for (auto [attr, id] : {std::pair{"selectcolor", "inspector_selectedrow"},
                          {"rowcolor1", "inspector_background"},
                          {"rowcolor2", "refbar_stripe2"},
                          {"headertextcolor", "zelwindow_posttext"},
                          {"headerbgcolor", "inspector_header_background"},
                          {"headerlinecolor", "inspector_headerline"}})
    jcolor_linkcolor(dv, gensym(id), gensym(attr));
  jdataview_setautosizerightcolumn(dv, 1);
  return true;
}

void fpviewer_initclass() {
  // g_class is set only at the very end, so repeated calls do nothing, while a failed class_new
  // leaves it null and a later call can try again.
  if (g_class) return;
  t_class *c = class_new("fpviewer", asMethod(newViewer), asMethod(freeViewer), sizeof(t_fpviewer), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kClassBoxFlags);
  // Methods added as atomtype_cant have no argument types checked, so each function's parameter
  // list must match exactly what the sender passes.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  cant(newPatcherView, "newpatcherview");
  cant(freePatcherView, "freepatcherview");
  cant(containerSizeChange, "containersizechange");
  cant(cellText, "getcelltext");
  cant(cellValue, "getcellvalue");
  cant(cellTextColor, "getcelltextcolor");
  cant(cellFileTypes, "getcellfiletypes");
  cant(columnClue, "columnclue");
  cant(cellClue, "cellclue");
  cant(textColor, "textcolor");
  cant(textComponent, "name_rowcomponent");
  cant(textComponent, "path_rowcomponent");
  cant(checkComponent, "recursive_rowcomponent");
  cant(checkComponent, "includeincollective_rowcomponent");
  cant(nameSetValue, "name_setvalue");
  cant(pathSetValue, "path_setvalue");
  cant(recursiveSetValue, "recursive_setvalue");
  cant(embeddedSetValue, "includeincollective_setvalue");
  cant(doubleClick, "doubleclick");
  cant(selected, "selected");
  cant(unselected, "unselected");
  class_addattr(c, attr_offset_new("dv", ps_object, 0x202, nullptr, nullptr, (long)offsetof(t_fpviewer, dv)));
  addColour(c, "brgba", offsetof(t_fpviewer, brgba));
  addColour(c, "frgba", offsetof(t_fpviewer, frgba));
  addColour(c, "frgba2", offsetof(t_fpviewer, frgba2));
  class_addattr(c,
                attr_offset_new("rowheight", ps_float64, 0, nullptr, nullptr, (long)offsetof(t_fpviewer, rowheight)));
  // Same value as the row height set in newViewer; change the two together.
  class_attr_addattr_parse(c, "rowheight", "default", ps_float64, 0, "14.");
  class_addattr(c, attr_offset_new("owner", ps_object, 0x200, nullptr, nullptr, (long)offsetof(t_fpviewer, owner)));
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 200. 200.");
  class_register(ps_box, c);
  g_class = c;
}

t_object *lastViewer() { return g_last ? &g_last->box.ob : nullptr; }

}  // namespace zel::app::filepreferences
