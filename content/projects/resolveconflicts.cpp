// The conflict window of a patcher read from a collective: "resolveconflicts"
// (one controller per patcher, kept in the patcher's extension store),
// "rcviewer" (the table box, the data view's client) and "rcpreferences"
// (the window's last rectangle, kept with the patcher). Row n stands for the
// n-th conflicting entry of the collective; the user's choice is the
// entry's merge action, which the collective's merge reads. Main thread only.

#include "content/projects/resolveconflicts_internal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zel/class_registration.h"
#include "zel/collective.h"
#include "zel/host/collective_entries.h"
#include "zel/host/content_links.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/owner_methods.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/loader.h"
#include "zel/obex.h"
#include "zel/outlet.h"
#include "zel/systime.h"
#include "zel/zel.h"
#include "zel/zelpatcher_interface.h"

namespace zel::projects::conflicts {
namespace {

using zel::asMethod;
using Links = zel::content::links::DataviewCalls;

// x, y, width and height of a first window. open starts from it and storedRect overwrites it, and
// windowRect falls back to it when the patcher gives no rectangle of four numbers.
constexpr t_rect kDefaultRect{200, 100, 660, 380};
constexpr t_atom_ulong kClassBoxFlags = boxflag_fontattr | boxflag_color;
constexpr t_atom_ulong kBoxFlags = 71;
constexpr long kMenuCell = 5, kMenuOptions = 5;  // an index menu drawn as a plain cell
constexpr long kUseDevice = XPCENTRY_MERGE_USECOLLECTIVE, kUseDisk = XPCENTRY_MERGE_USEDISK;
constexpr long kDateStyle = sysdateformat_relative;

// The table box. It owns dv, which freeViewer frees, but controller is a borrowed pointer: open
// sets it and letGoOfWindow clears it. While it is null, collOf gives no collective and the cells
// stay empty.
struct Viewer {
  t_jbox box;
  t_object *dv;
  double brgba[4];
  double frgba[4];
  double frgba2[4];
  double rowheight;
  t_object *controller;
};

// Ties one patcher to its conflict window. The controller frees the window and holds a counted
// reference on coll; viewer lives inside the window and owner is the patcher being resolved, so
// neither is freed from here.
struct Controller {
  t_object ob;
  t_object *patcher;  // the window's, owned
  t_object *viewer;
  t_object *owner;
  t_xpcoll *coll;
};

// Holds x, y, width and height in that order. It sits in the owner's store, so it outlives the
// controller and the next window opens where the last one was.
struct Prefs {
  t_object ob;
  double rect[4];
};

t_class *g_viewer = nullptr;
t_class *g_controller = nullptr;
t_class *g_prefs = nullptr;

// Translated once, when the classes are registered.
struct Texts {
  std::string choose, useDevice, useDisk, noAction, deviceMenu, diskMenu, newer, older, bytes, kb, mb, title;
};
Texts g_texts;

t_symbol *sym(const char *s) { return gensym(s); }
t_symbol *editorKey() { return sym("resolveconflicts_editor"); }
t_symbol *prefsKey() { return sym("resolveconflicts_editor_prefs"); }
bool is(t_symbol *column, const char *name) { return column && std::strcmp(column->s_name, name) == 0; }
const Links *links() { return zel::content::links::dataview_calls(); }

// The format must hold exactly one %s. The result is cut at 255 bytes.
std::string formatted(const std::string &format, const std::string &text) {
  char out[256];
  std::snprintf(out, sizeof out, format.c_str(), text.c_str());
  return out;
}

void translate() {
  Texts &t = g_texts;
  t.choose = str_tr("Choose...");
  t.useDevice = formatted("\xE2\x86\x90 %s", str_tr("Use Device Version"));
  t.useDisk = formatted("%s \xE2\x86\x92", str_tr("Use Disk Version"));
  t.noAction = str_tr("No Action");
  // The translated text goes in as an argument, not as the format, so its own %s survives. The
  // result is itself a format, which cellMenu later fills with the word for newer or older.
  t.deviceMenu = formatted("\xE2\x86\x90 %s", str_tr("Use (%s) Device Version"));
  t.diskMenu = formatted("%s \xE2\x86\x92", str_tr("Use (%s) Disk Version"));
  t.newer = str_tr("Newer");
  t.older = str_tr("Older");
  t.bytes = str_tr(" - %ld bytes");
  t.kb = str_tr(" - %ld KB");
  t.mb = str_tr(" - %ld MB");
  t.title = str_tr("%s Conflicts");
}

// ---- rows and entries

t_xpcentry *conflictAt(t_xpcoll *coll, long row) {
  if (!coll || row < 1) return nullptr;
  const long n = zel::collective::entryCount(coll);
  // Rows count conflicts from 1 and skip the other entries: with conflicts at entries 0, 3 and 4,
  // row 2 gives entry 3. Nothing is cached, so a row number holds only as long as the entries
  // before it keep their conflict state.
  for (long i = 0, seen = 0; i < n; ++i) {
    t_xpcentry *e = zel::collective::entryAt(coll, i);
    if (xpcentry_isconflict(e) && ++seen == row) return e;
  }
  return nullptr;
}

// The data view knows a row by a pointer, and here that pointer is the row number itself, so it
// must not be dereferenced. A null row becomes 0, which conflictAt turns away.
long rowNumber(void *row) { return (long)reinterpret_cast<t_ptr_int>(row); }
void *rowOf(long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

t_xpcoll *collOf(Viewer *v) {
  auto *c = v && v->controller ? reinterpret_cast<Controller *>(v->controller) : nullptr;
  return c ? c->coll : nullptr;
}

// The entry of a row, with its fields; null for a row beyond the conflicts.
t_xpcentry *entryOf(Viewer *v, void *row, zel::collective::EntryInfo *info) {
  t_xpcentry *e = conflictAt(collOf(v), rowNumber(row));
  if (!e || !zel::collective::entryInfo(e, info)) return nullptr;
  return e;
}

bool chosen(long action) { return action == kUseDevice || action == kUseDisk; }

// The index is the position in the menu that cellMenu builds and in the actions array of
// actionSetValue. The three orders must change together.
long menuIndex(long action) { return action == kUseDevice ? 1 : action == kUseDisk ? 2 : 0; }

// An action other than the two versions reads as the prompt to choose. The reference points into
// g_texts, so no copy is made.
const std::string &actionText(long action) {
  return action == kUseDevice ? g_texts.useDevice : action == kUseDisk ? g_texts.useDisk : g_texts.choose;
}

}  // namespace

// Copies at most size - 1 bytes and ends with a zero; a null text counts as empty. With size 4 and
// "ab" followed by a two-byte character, n starts at 3, which is that character's second byte, so
// it steps back to 2 and only "ab" is copied.
void copyCut(char *buffer, long size, const char *text) {
  if (!buffer || size < 1) return;
  if (!text) text = "";
  size_t n = std::strlen(text);
  if (n >= (size_t)size) {
    n = (size_t)size - 1;
    // Back to the first byte of the character the cut would split.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

std::string versionText(t_fourcc type, t_ptr_uint seconds, t_ptr_uint size) {
  // This function can be called from outside, before initClasses has run, so it fetches the texts
  // itself when they are still empty.
  if (g_texts.bytes.empty()) translate();
  t_datetime d{};
  systime_secondstodate(seconds, &d);
  char when[128] = "";
  sysdateformat_formatdatetime(&d, kDateStyle, nullptr, when, sizeof when);
  std::string out = when;
  // Entries of this type show their date alone, without a size.
  if (type == zel::files::fourcc("iLaX")) return out;
  char amount[64];
  // The unit changes at 1024 and at 1048576, and division drops the remainder: 1023 stays in
  // bytes, 1536 shows as 1 KB, 1048575 as 1023 KB and 1048576 as 1 MB. The casts to long match the
  // %ld in the formats.
  if (size <= 1023)
    std::snprintf(amount, sizeof amount, g_texts.bytes.c_str(), (long)size);
  else if (size <= 1048575)
    std::snprintf(amount, sizeof amount, g_texts.kb.c_str(), (long)(size / 1024));
  else
    std::snprintf(amount, sizeof amount, g_texts.mb.c_str(), (long)(size / 1048576));
  return out + amount;
}

namespace {

std::string deviceText(const zel::collective::EntryInfo &i) { return versionText(i.type, i.moddate, i.size); }
std::string diskText(const zel::collective::EntryInfo &i) { return versionText(i.type, i.diskmoddate, i.disksize); }

// ---- the table's questions

void cellText(Viewer *v, t_symbol *column, void *row, char *buffer, long size) {
  if (!buffer || size < 1) return;
  // Emptied first, so an unknown column or a row past the last conflict shows as blank instead of
  // leaving old bytes in the buffer.
  buffer[0] = 0;
  zel::collective::EntryInfo i{};
  t_xpcentry *e = entryOf(v, row, &i);
  if (!e) return;
  if (is(column, "name"))
    copyCut(buffer, size, i.name ? i.name->s_name : "");
  else if (is(column, "device"))
    copyCut(buffer, size, deviceText(i).c_str());
  else if (is(column, "disk"))
    copyCut(buffer, size, diskText(i).c_str());
  else if (is(column, "action"))
    copyCut(buffer, size, actionText(xpcentry_mergeaction(e)).c_str());
}

void cellMenu(Viewer *v, t_symbol *column, void *row, t_atom_long *count, t_atom *atoms, char **enabled,
              t_atom_long *) {
  if (!count) return;
  // count works both ways: it brings in the room in atoms and takes back the number written. It is
  // zeroed before the checks, so each early return means no menu.
  const t_atom_long room = *count;
  *count = 0;
  zel::collective::EntryInfo i{};
  if (!is(column, "action") || !atoms || room < 3 || !entryOf(v, row, &i)) return;
  char device[256], disk[256];
  // Each version is labelled by comparing the two dates: with a device date of 200 and a disk date
  // of 100, the device line says newer and the disk line older.
  std::snprintf(device, sizeof device, g_texts.deviceMenu.c_str(),
                (i.moddate > i.diskmoddate ? g_texts.newer : g_texts.older).c_str());
  std::snprintf(disk, sizeof disk, g_texts.diskMenu.c_str(),
                (i.diskmoddate > i.moddate ? g_texts.newer : g_texts.older).c_str());
  atom_setsym(&atoms[0], gensym(g_texts.noAction.c_str()));
  atom_setsym(&atoms[1], gensym(device));
  atom_setsym(&atoms[2], gensym(disk));
  *count = 3;
  // One byte per menu line, all set to 1. The block is handed over through enabled and is not
  // freed here; if it can't be allocated, the caller gets null and the three lines still stand.
  if (enabled) {
    *enabled = static_cast<char *>(sysmem_newptr(3));
    if (*enabled) std::memset(*enabled, 1, 3);
  }
}

// Gives the menu its current line as an index, with the same two-way count as cellMenu. Columns
// other than the action column return no value.
void cellValue(Viewer *v, t_symbol *column, void *row, t_atom_long *count, t_atom *out) {
  if (!count) return;
  const t_atom_long room = *count;
  *count = 0;
  zel::collective::EntryInfo i{};
  t_xpcentry *e = is(column, "action") && out && room >= 1 ? entryOf(v, row, &i) : nullptr;
  if (!e) return;
  atom_setlong(out, menuIndex(xpcentry_mergeaction(e)));
  *count = 1;
}

void cellTextColor(Viewer *v, t_symbol *column, void *row, t_jrgba *colour) {
  zel::collective::EntryInfo i{};
  t_xpcentry *e = is(column, "action") && colour ? entryOf(v, row, &i) : nullptr;
  // Red marks a row that still needs a choice. For other rows the colour is left as the caller set
  // it, so the table's normal colour applies.
  if (e && !chosen(xpcentry_mergeaction(e))) jrgba_set(colour, 1, 0, 0, 1);
}

void cellTextStyle(Viewer *v, t_symbol *column, void *row, t_atom_long *style, t_atom_long *) {
  zel::collective::EntryInfo i{};
  t_xpcentry *e = is(column, "action") && style ? entryOf(v, row, &i) : nullptr;
  // Uses the same test as cellTextColor, so the style and the red go away together once a version
  // is picked.
  if (e && !chosen(xpcentry_mergeaction(e))) *style = 1;
}

// Takes the menu line the user picked and writes it to the entry: 0 goes back to undecided, 1
// takes the device version and 2 the disk version. Other indexes change nothing.
void actionSetValue(Viewer *v, t_symbol *, void *row, long argc, t_atom *argv) {
  zel::collective::EntryInfo i{};
  t_xpcentry *e = argc >= 1 && argv ? entryOf(v, row, &i) : nullptr;
  if (!e) return;
  const t_atom_long index = atom_getlong(argv);
  const long actions[] = {XPCENTRY_MERGE_UNKNOWN, kUseDevice, kUseDisk};
  if (index < 0 || index > 2) return;
  xpcentry_setmergeaction(e, actions[index]);
  // The cell's text, colour and style all derive from the action just stored, so the row has to be
  // drawn again.
  if (const Links *l = links(); l && v->dv) l->jdataview_redrawrow(v->dv, row);
}

void actionComponent(Viewer *, t_symbol *, void *, t_atom_long *kind, t_atom_long *options, t_symbol **) {
  if (kind) *kind = kMenuCell;
  if (options) *options = kMenuOptions;
}

// Opens a file, or brings forward the window that shows it already.
void openVersion(const char *name, short path, t_fourcc type, bool disk) {
  auto *made = static_cast<t_object *>(fileload_unique(name, path, type, 1));
  if (!made) return;
  object_method(made, ps_vis);
  if (disk) zelpatcher_recent_add(name, path, type, 0);
}

// Both versions share the entry's name and type and differ in where they are opened: the
// collective's own volume or the disk path. A disk path of 0 opens nothing, and neither do the
// name and action columns.
void doubleClick(Viewer *v, t_symbol *column, void *row) {
  zel::collective::EntryInfo i{};
  t_xpcentry *e = entryOf(v, row, &i);
  if (!e || !i.name) return;
  if (is(column, "device"))
    openVersion(i.name->s_name, xpcoll_getvol(collOf(v)), i.type, false);
  else if (is(column, "disk") && i.diskpath)
    openVersion(i.name->s_name, i.diskpath, i.type, true);
}

// ---- the box

void newPatcherView(Viewer *v, t_object *pv) {
  // The table must be told of each view that shows the box, and freePatcherView undoes this.
  // Without dv both do nothing, which is why open calls buildTable before it shows the window.
  if (const Links *l = links(); l && v->dv) l->jdataview_patchervis(v->dv, pv, &v->box.ob);
}

void freePatcherView(Viewer *v, t_object *pv) {
  if (const Links *l = links(); l && v->dv) l->jdataview_patcherinvis(v->dv, pv);
}

long containerSizeChange(Viewer *v, double *width, double *height, long, long, double cw, double ch) {
  t_rect r{};
  if (jbox_get_patching_rect(&v->box.ob, &r) != KERR_NONE) return 1;
  // The box keeps its top left corner and stretches to the container's far edges: in a container
  // of 660 by 380, a box at 10, 20 becomes 650 by 360. The new size is stored in the box and also
  // handed back to the caller.
  t_pt size{cw - r.x, ch - r.y};
  jbox_set_patching_size(&v->box.ob, &size);
  if (width) *width = size.x;
  if (height) *height = size.y;
  return 1;
}

t_zel_err viewerNotify(Viewer *v, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&v->box.ob, s, msg, sender, data);
}

void setColour(double *out, double r, double g, double b, double a) {
  out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

void *newViewer(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *v = static_cast<Viewer *>(object_alloc(g_viewer));
  if (!v) return nullptr;
  if (jbox_new(&v->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&v->box.ob);
    return nullptr;
  }
  v->box.object = &v->box.ob;
  v->dv = v->controller = nullptr;
  // Defaults come before attr_dictionary_process, so values in the dictionary win. newViewerBox
  // passes a row height of 22, which replaces this 14.
  v->rowheight = 14;
  setColour(v->brgba, 1, 1, 1, 1);
  setColour(v->frgba, 0.96, 0.96, 0.96, 1);
  setColour(v->frgba2, 0.65, 0.67, 0.75, 1);
  attr_dictionary_process(v, d);
  jbox_ready(&v->box.ob);
  return v;
}

// The table goes before the box, because the box is the client the table puts its questions to.
void freeViewer(Viewer *v) {
  if (v->dv) freeobject(v->dv);
  v->dv = nullptr;
  jbox_free(&v->box.ob);
}

struct Column {
  const char *name, *label;
  t_atom_long width, minimum, maximum;
};

// Columns are added in this order. The names are the keys that cellText, cellMenu and doubleClick
// compare with, so renaming one here blanks its cells. The widths add up to 660, the width of the
// default window.
const Column kColumns[] = {
    {"name", "Name", 200, 35, 450},
    {"device", "Device Version", 160, 35, 250},
    {"action", "Action", 140, 35, 250},
    {"disk", "Disk Version", 160, 35, 250},
};

// The table, once the box knows its font; false without the data view.
bool buildTable(Viewer *v) {
  const Links *l = links();
  // A second call keeps the existing table and reports success. Without the data view's functions
  // there is no table, and the result is false.
  if (!l || v->dv) return v->dv != nullptr;
  t_object *dv = l->jdataview_new();
  if (!dv) return false;
  // Stored at once, so from here on freeViewer frees the table whatever happens later.
  v->dv = dv;
  l->jdataview_setclient(dv, &v->box.ob);
  l->jdataview_setautosizeright(dv, 1);
  l->jdataview_setautosizebottom(dv, 1);
  l->jdataview_setheight(dv, (t_atom_long)v->rowheight);
  l->jdataview_setfontname(dv, v->box.fontname);
  l->jdataview_setfontsize(dv, v->box.fontsize);
  l->jdataview_setdragenabled(dv, 0);
  l->jdataview_setcanselectmultiple(dv, 1);
  // Links each colour attribute of the table to a named interface colour. The first pair spells
  // out its type so that the bare braces after it can be read as pairs. jcolor_linkcolor takes the
  // colour's name before the attribute's.
  for (auto [attr, id] : {std::pair{"selectcolor", "inspector_selectedrow"},
                          {"rowcolor1", "inspector_background"},
                          {"rowcolor2", "refbar_stripe2"},
                          {"headertextcolor", "zelwindow_posttext"},
                          {"headerbgcolor", "inspector_header_background"},
                          {"headerlinecolor", "inspector_headerline"}})
    jcolor_linkcolor(dv, sym(id), sym(attr));
  l->jdataview_setautosizerightcolumn(dv, 1);
  for (const Column &k : kColumns) {
    t_jcolumn *c = l->jdataview_addcolumn(dv, sym(k.name), nullptr);
    if (!c) continue;
    l->jcolumn_setlabel(c, gensym_tr(k.label));
    l->jcolumn_setwidth(c, k.width);
    l->jcolumn_setminwidth(c, k.minimum);
    l->jcolumn_setmaxwidth(c, k.maximum);
    l->jcolumn_sethideable(c, 1);
    if (std::strcmp(k.name, "action") == 0) {
      // These message names must match the methods that initViewerClass adds, since the table
      // sends them to the box by name.
      l->jcolumn_setrowcomponentmsg(c, sym("action_rowcomponent"));
      l->jcolumn_setvaluemsg(c, sym("action_setvalue"), nullptr, nullptr);
      l->jcolumn_setcelltextcolormsg(c, sym("getcelltextcolor"));
      l->jcolumn_setcelltextstylemsg(c, sym("getcelltextstyle"));
    }
  }
  return true;
}

void addColour(t_class *c, const char *name, size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

void initViewerClass() {
  t_class *c = class_new("rcviewer", asMethod(newViewer), asMethod(freeViewer), sizeof(Viewer), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // Makes creation pass a dictionary, without which newViewer returns null.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kClassBoxFlags);
  // Methods added as atomtype_cant are called without argument checks, so each function's
  // parameters must match what the data view or the box passes.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(viewerNotify, "notify");
  cant(newPatcherView, "newpatcherview");
  cant(freePatcherView, "freepatcherview");
  cant(containerSizeChange, "containersizechange");
  cant(cellText, "getcelltext");
  cant(cellMenu, "getcellmenu");
  cant(cellValue, "getcellvalue");
  cant(cellTextColor, "getcelltextcolor");
  cant(cellTextStyle, "getcelltextstyle");
  cant(actionSetValue, "action_setvalue");
  cant(actionComponent, "action_rowcomponent");
  cant(doubleClick, "doubleclick");
  class_addattr(c, attr_offset_new("dv", ps_object, 0x202, nullptr, nullptr, (long)offsetof(Viewer, dv)));
  addColour(c, "brgba", offsetof(Viewer, brgba));
  addColour(c, "frgba", offsetof(Viewer, frgba));
  addColour(c, "frgba2", offsetof(Viewer, frgba2));
  class_addattr(c, attr_offset_new("rowheight", ps_float64, 0, nullptr, nullptr, (long)offsetof(Viewer, rowheight)));
  class_attr_addattr_parse(c, "rowheight", "default", ps_float64, 0, "14.");
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 200. 200.");
  class_register(ps_box, c);
  g_viewer = c;
}

// Compares the class before casting, so a null pointer or an object of another class gives null
// instead of being read as a Viewer.
Viewer *viewerCast(t_object *x) {
  return x && g_viewer && object_class(x) == g_viewer ? reinterpret_cast<Viewer *>(x) : nullptr;
}

// ---- the window's rectangle, kept with the owner

void initPrefsClass() {
  // The class is not registered under a name space; storeRect allocates its objects straight from
  // g_prefs.
  g_prefs = class_new("rcpreferences", nullptr, nullptr, sizeof(Prefs), nullptr, 0, 0);
}

// On false, rect is left untouched, so open keeps the default it filled in beforehand.
bool storedRect(t_object *owner, double *rect) {
  t_object *found = nullptr;
  if (object_obex_lookup(owner, prefsKey(), &found) != KERR_NONE || !found || object_class(found) != g_prefs)
    return false;
  std::memcpy(rect, reinterpret_cast<Prefs *>(found)->rect, sizeof(double) * 4);
  return true;
}

// Updates the stored object when there is one, and otherwise makes one and gives it to the owner's
// store. If the store refuses it, it is freed here and the rectangle is not kept.
void storeRect(t_object *owner, const double *rect) {
  t_object *found = nullptr;
  Prefs *p = nullptr;
  if (object_obex_lookup(owner, prefsKey(), &found) == KERR_NONE && found && object_class(found) == g_prefs) {
    p = reinterpret_cast<Prefs *>(found);
  } else {
    p = static_cast<Prefs *>(object_alloc(g_prefs));
    if (!p) return;
    // Freed with the owner.
    if (object_obex_store(owner, prefsKey(), &p->ob) != KERR_NONE) {
      freeobject(&p->ob);
      return;
    }
  }
  std::memcpy(p->rect, rect, sizeof(double) * 4);
}

// ---- the controller

t_object *dataview(Controller *x) {
  Viewer *v = viewerCast(x->viewer);
  return v ? v->dv : nullptr;
}

t_object *firstView(Controller *x) { return x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr; }

void refresh(Controller *x) {
  const Links *l = links();
  t_object *dv = dataview(x);
  if (!l || !dv) return;
  // Rows are bare numbers, so the table grows and shrinks at its end: going from 2 rows to 4 adds
  // 3 and 4, going from 5 to 3 deletes 5 and then 4. With an unchanged count the rows stay and are
  // redrawn, since their entries may have changed.
  const long want = xpcoll_numconflicts(x->coll);
  long have = (long)l->jdataview_getnumrows(dv);
  if (have == want) {
    for (long n = 1; n <= have; ++n) l->jdataview_redrawrow(dv, rowOf(n));
  }
  while (have < want) {
    ++have;
    l->jdataview_addrow(dv, rowOf(have));
    l->jdataview_showrow(dv, rowOf(have));
  }
  while (have > want) {
    l->jdataview_deleterow(dv, rowOf(have));
    --have;
  }
  l->jdataview_resort(dv);
}

std::vector<long> selectedRows(Controller *x) {
  std::vector<long> out;
  const Links *l = links();
  t_object *dv = dataview(x);
  // The array ends with a null pointer and must be freed here. The numbers are copied out first,
  // so callers have nothing to release.
  void **rows = l && dv ? l->jdataview_getselectedrowsforview(dv, nullptr) : nullptr;
  for (void **r = rows; r && *r; ++r) out.push_back(rowNumber(*r));
  if (rows) sysmem_freeptr(rows);
  return out;
}

// With several rows selected, the first one returned is revealed. An entry without a disk path has
// nothing to show and is passed over quietly.
t_zel_err revealInFinder(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  const std::vector<long> rows = selectedRows(x);
  zel::collective::EntryInfo i{};
  t_xpcentry *e = rows.empty() ? nullptr : conflictAt(x->coll, rows.front());
  if (!e || !zel::collective::entryInfo(e, &i) || !i.name || !i.diskpath) return KERR_NONE;
  auto *workspace = static_cast<t_object *>(object_new(ps_nobox, ps_workspace));
  if (!workspace) return KERR_NONE;
  // The path number is widened to pointer size because object_method passes its arguments untyped.
  object_method(workspace, ps_revealinfinder, reinterpret_cast<void *>(static_cast<t_ptr_int>(i.diskpath)),
                const_cast<char *>(i.name->s_name));
  freeobject(workspace);
  return KERR_NONE;
}

t_zel_err listConflicts(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  const long n = xpcoll_numconflicts(x->coll);
  for (long row = 1; row <= n; ++row) {
    zel::collective::EntryInfo i{};
    t_xpcentry *e = conflictAt(x->coll, row);
    if (!e || !zel::collective::entryInfo(e, &i)) continue;
    post("conflict %ld: %s: device (%s), disk (%s)", row, i.name ? i.name->s_name : "", deviceText(i).c_str(),
         diskText(i).c_str());
  }
  return KERR_NONE;
}

t_zel_err refreshConflicts(Controller *x, t_symbol *, long, t_atom *, t_atom *) {
  refresh(x);
  return KERR_NONE;
}

long alwaysEnabled(Controller *, t_symbol *) { return 1; }
long revealEnabled(Controller *x, t_symbol *) { return selectedRows(x).empty() ? 0 : 1; }

void *updateCommand(Controller *x, t_symbol *command, t_atom_long *flag) {
  if (flag) *flag = 1;
  // The answer comes from the enabler registered with each command in initControllerClass:
  // revealinfinder needs a selected row, while the other two are enabled at all times.
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(object_commandenabled(x, command)));
}

void windowRect(Controller *x, double *rect) {
  double r[4] = {kDefaultRect.x, kDefaultRect.y, kDefaultRect.width, kDefaultRect.height};
  t_atom *av = nullptr;
  long ac = 0;
  // The patcher allocates the atoms because av goes in as null, so they are freed below even when
  // there are fewer than four.
  if (x->patcher && object_attr_getvalueof(x->patcher, ps_rect, &ac, &av) == KERR_NONE && ac >= 4 && av)
    for (int k = 0; k < 4; ++k) r[k] = atom_getfloat(av + k);
  if (av) sysmem_freeptr(av);
  std::memcpy(rect, r, sizeof r);
}

void letGoOfWindow(Controller *x) {
  // The window's view asks its owner for its rectangle until it goes, which
  // may be after this controller.
  if (t_object *view = firstView(x); view && object_attr_getobj(view, ps_owner) == &x->ob)
    object_attr_setobj(view, ps_owner, nullptr);
  // Detaching comes before the pointers are cleared, because they are needed to name the objects.
  // Afterwards the end of the window or the box no longer reaches controllerNotify.
  if (x->viewer) object_detach_byptr(x, x->viewer);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  // The box may live on after the controller and still be asked for cell text; with a null
  // controller it answers with blanks.
  if (Viewer *v = viewerCast(x->viewer)) v->controller = nullptr;
  x->viewer = x->patcher = nullptr;
}

t_zel_err controllerNotify(Controller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (!sender || (msg != ps_free && msg != ps_willfree)) return KERR_NONE;
  if (sender == x->patcher) {
    // The rectangle is read while the window can still be asked for it, and stored with the owner
    // for the next open.
    if (x->owner) {
      double rect[4];
      windowRect(x, rect);
      storeRect(x->owner, rect);
    }
    // Clears x->patcher before the controller is freed. Otherwise freeController would free a
    // window that is already on its way out.
    letGoOfWindow(x);
    freeobject(&x->ob);
  } else if (sender == x->owner) {
    // The patcher is going, so its conflict window goes too: freeController closes it.
    freeobject(&x->ob);
  } else if (sender == x->viewer) {
    // Losing the box alone keeps the window and the controller; refresh and the commands then find
    // no table and do nothing with rows.
    object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
  }
  return KERR_NONE;
}

void *newController(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Controller *>(object_alloc(g_controller));
  if (!x) return nullptr;
  x->patcher = x->viewer = nullptr;
  x->owner = argc > 0 && argv && atom_gettype(argv) == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv))
                                                                     : nullptr;
  x->coll = argc > 1 && atom_gettype(argv + 1) == atomtype_obj ? static_cast<t_xpcoll *>(atom_getobj(argv + 1))
                                                                : nullptr;
  // Keeps the collective alive while the window shows its entries. freeController gives the
  // reference back.
  if (x->coll) xpcoll_reference(x->coll);
  return x;
}

void freeController(Controller *x) {
  if (x->owner) {
    t_object *stored = nullptr;
    // The entry is removed only if it is this controller, so one stored by another stays in place.
    if (object_obex_lookup(x->owner, editorKey(), &stored) == KERR_NONE && stored == &x->ob)
      object_obex_chuck(x->owner, editorKey());
    object_detach_byptr(x, x->owner);
    x->owner = nullptr;
  }
  // letGoOfWindow clears x->patcher, so the pointer is saved first. Letting go before freeing
  // keeps the window's own notification from coming back to a controller that is half torn down.
  t_object *window = x->patcher;
  letGoOfWindow(x);
  if (window) freeobject(window);
  if (x->coll) xpcoll_dereference(x->coll);
  x->coll = nullptr;
}

void initControllerClass() {
  t_class *c = class_new("resolveconflicts", asMethod(newController), asMethod(freeController), sizeof(Controller),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(controllerNotify), "notify", atomtype_cant, 0);
  zel::class_addupdatecommand(c, updateCommand);
  class_addcommand(c, asMethod(revealInFinder), asMethod(revealEnabled), nullptr, "revealinfinder");
  class_addcommand(c, asMethod(listConflicts), asMethod(alwaysEnabled), nullptr, "listconflicts");
  class_addcommand(c, asMethod(refreshConflicts), asMethod(alwaysEnabled), nullptr, "refreshconflicts");
  class_register(ps_nobox, c);
  g_controller = c;
}

void initClasses() {
  // g_controller doubles as the mark that the classes exist, so later calls return here.
  if (g_controller) return;
  translate();
  initViewerClass();
  initControllerClass();
  initPrefsClass();
}

// ---- the window

t_object *newWindowPatcher(const double *rect, t_symbol *title) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_atom place[4], colour[4];
  for (int k = 0; k < 4; ++k) atom_setfloat(&place[k], rect[k]);
  for (t_atom &a : colour) atom_setfloat(&a, 1);
  dictionary_appendatoms(d, ps_defrect, 4, place);
  // One value, whatever the name holds: never parsed as attribute text.
  dictionary_appendsym(d, ps_title, title);
  dictionary_appendatoms(d, ps_bgcolor, 4, colour);
  dictionary_appendlong(d, ps_presentation, 0);
  dictionary_appendlong(d, ps_noedit, 1);
  dictionary_appendsym(d, ps_toolbarid, sym("resolveconflictswindow"));
  t_atom a;
  atom_setobj(&a, d);
  // Made outside whatever patcher is being built now.
  t_object *building = ps_pound_P->s_thing;
  ps_pound_P->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  // Put back before the null check, so the patcher being built around this call gets its place
  // again even when the window could not be made.
  ps_pound_P->s_thing = building;
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  return p;
}

t_object *newViewerBox(t_object *patcher, const double *rect) {
  t_dictionary *wrapper = dictionary_new();
  t_dictionary *box = dictionary_new();
  if (!wrapper || !box) {
    if (wrapper) freeobject(reinterpret_cast<t_object *>(wrapper));
    if (box) freeobject(reinterpret_cast<t_object *>(box));
    return nullptr;
  }
  t_atom r[4];
  // The box starts in the corner and fills the stored window size. containerSizeChange keeps it
  // fitted from then on.
  atom_setfloat(&r[0], 0);
  atom_setfloat(&r[1], 0);
  atom_setfloat(&r[2], rect[2]);
  atom_setfloat(&r[3], rect[3]);
  dictionary_appendsym(box, ps_zelclass, sym("rcviewer"));
  dictionary_appendatoms(box, ps_patching_rect, 4, r);
  // The font's name is one value, blanks and all.
  dictionary_appendsym(box, ps_fontname, systemfontsym());
  dictionary_appendfloat(box, ps_fontsize, 14);
  dictionary_appendfloat(box, ps_rowheight, 22);
  dictionary_appenddictionary(wrapper, ps_box, reinterpret_cast<t_object *>(box));
  t_object *made = newobject_fromdictionary(patcher, wrapper);
  // The box dictionary became part of the wrapper when it was appended, so freeing the wrapper
  // covers both.
  freeobject(reinterpret_cast<t_object *>(wrapper));
  return made;
}

t_symbol *titleOf(t_object *owner) {
  t_symbol *name = object_attr_getsym(owner, ps_name);
  char title[512];
  std::snprintf(title, sizeof title, g_texts.title.c_str(), name ? name->s_name : "");
  return gensym(title);
}

Controller *open(t_object *owner) {
  auto *coll = static_cast<t_object *>(object_attr_getobj(owner, ps_collective));
  t_atom args[2];
  atom_setobj(&args[0], owner);
  atom_setobj(&args[1], coll);
  auto *x = static_cast<Controller *>(object_new_typed(ps_nobox, sym("resolveconflicts"), 2, args));
  if (!x) return nullptr;
  double rect[4] = {kDefaultRect.x, kDefaultRect.y, kDefaultRect.width, kDefaultRect.height};
  storedRect(owner, rect);
  x->patcher = newWindowPatcher(rect, titleOf(owner));
  if (!x->patcher) {
    // Nothing is attached or stored with the owner yet. Clearing it makes freeController skip the
    // lookup and the detach, while the reference on the collective is still given back.
    x->owner = nullptr;
    freeobject(&x->ob);
    return nullptr;
  }
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  x->viewer = newViewerBox(x->patcher, rect);
  if (Viewer *v = viewerCast(x->viewer)) {
    // Set before refresh adds rows, because the table reaches the collective through this pointer
    // when it asks for cell text.
    v->controller = &x->ob;
    buildTable(v);
    object_attach_byptr_register(x, x->viewer, ps_nobox);
  } else {
    x->viewer = nullptr;
    // The window still opens, but empty; refresh finds no table and returns.
    object_error(&x->ob, "could not make rcviewer");
  }
  object_attach_byptr_register(x, owner, ps_nobox);
  // The store never frees it: the controller goes when the owner tells it.
  object_obex_storeflags(owner, editorKey(), &x->ob, 2);
  object_method(x->patcher, ps_vis);
  // Done after the window is shown, when it has a view to ask. letGoOfWindow takes this link back.
  if (t_object *view = firstView(x)) object_attr_setobj(view, ps_owner, &x->ob);
  refresh(x);
  return x;
}

void resolveConflicts(t_object *patcher) {
  initClasses();
  if (!g_controller) return;
  t_object *found = nullptr;
  if (object_obex_lookup(patcher, editorKey(), &found) == KERR_NONE && found &&
      object_class(found) == g_controller) {
    auto *x = reinterpret_cast<Controller *>(found);
    // One controller per patcher: a repeated call brings its window forward instead of making a
    // second.
    if (x->patcher) object_method(x->patcher, ps_vis);
    return;
  }
  open(patcher);
}

void registerPatcherMethod(t_class *c) {
  if (c) class_addmethod(c, asMethod(resolveConflicts), "resolveconflicts", 0);
}

// The initialiser runs at load time for its side effect, so the hook is in place without a call
// from elsewhere. The value itself is not used.
[[maybe_unused]] const bool g_stored = [] {
  register_class_registration_hook("jpatcher", registerPatcherMethod);
  return true;
}();

}  // namespace

t_object *editorOf(t_object *patcher) {
  t_object *found = nullptr;
  if (!patcher || object_obex_lookup(patcher, editorKey(), &found) != KERR_NONE) return nullptr;
  return found && g_controller && object_class(found) == g_controller ? found : nullptr;
}

// Casts without a class check, as the next two functions do, so pass a controller from editorOf or
// null.
t_object *windowOf(t_object *controller) {
  return controller ? reinterpret_cast<Controller *>(controller)->patcher : nullptr;
}

t_object *viewerOf(t_object *controller) {
  return controller ? reinterpret_cast<Controller *>(controller)->viewer : nullptr;
}

t_object *dataviewOf(t_object *controller) {
  return controller ? dataview(reinterpret_cast<Controller *>(controller)) : nullptr;
}

}  // namespace zel::projects::conflicts
