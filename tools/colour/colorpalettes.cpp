// The colour palettes (see colorpalettes.h). Palette files, palette
// patchers and the simple preferences are outside input: every entry is
// checked for its kind before it is read, cells that are not dictionaries
// become empty cells and a colorinfo that is not 11 well-typed atoms is
// dropped, so later readers of a cell never look past its atoms.

#include "tools/colour/colorpalettes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/colour/colourtools_testing.h"
#include "zel/atom.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/fileformat.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/packages.h"
#include "zel/parameter.h"
#include "zel/path.h"
#include "zel/path_folder.h"
#include "zel/post.h"
#include "zel/simpleprefs.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::colour {

namespace {

// A palette patcher holds a few dozen boxes; a file this large is not one,
// and reading it whole would hold up the start-up.
constexpr t_ptr_uint kMaxPalettePatcherBytes = 4 * 1024 * 1024;
// Layout of a colorinfo: atoms 0 to 3 and 4 to 7 are two colours of four numbers each, atom 8 is a
// symbol, atoms 9 and 10 are numbers. colorpopup_store writes this layout and validColorInfo
// checks it.
constexpr long kColorInfoAtoms = 11;
// Packs the characters z, l, P, L into one number with z in the highest byte; the file dialogs and
// the suffix lookup compare against this value.
constexpr t_fourcc kPaletteType = (t_fourcc)'z' << 24 | (t_fourcc)'l' << 16 | (t_fourcc)'P' << 8 | (t_fourcc)'L';

// The list (user palettes are owned by g_user), never destroyed: a static
// destructor would drop the palettes unfreed at exit.
std::vector<t_dictionary *> &g_palettes = *new std::vector<t_dictionary *>;
// Owns the user palettes through its "palettes" entry; g_palettes holds plain pointers to the same
// objects. Freeing it therefore leaves those list entries dangling unless the list is emptied too.
t_dictionary *g_user = nullptr;
long g_current = 0;
// Name of the palette at g_current, taken when it was selected. Null before the list is built,
// which colorpopup_currentname turns into the empty symbol.
t_symbol *g_currentName = nullptr;
bool g_built = false;

bool isNumber(const t_atom &a) { return atom_gettype(&a) == atomtype_long || atom_gettype(&a) == atomtype_float; }

t_dictionary *asDictionary(const t_atom &a) {
  if (atom_gettype(&a) != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(&a));
  // The class name is tested before the cast, because an atom of object type may hold any kind of
  // object.
  return o && object_classname(o) == ps_dictionary ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

bool validColorInfo(long count, const t_atom *atoms) {
  // Eleven is the minimum: further atoms are let through unchecked, and readers that keep to the
  // layout do not reach them.
  if (count < kColorInfoAtoms || !atoms) return false;
  for (int i = 0; i < 8; ++i)
    if (!isNumber(atoms[i])) return false;
  return atom_gettype(&atoms[8]) == atomtype_sym && isNumber(atoms[9]) && isNumber(atoms[10]);
}

// The cells as dictionaries; a cell that is no dictionary becomes empty and
// a colorinfo that cannot be read is dropped.
void cleanCells(t_dictionary *palette) {
  long n = 0;
  t_atom *cells = nullptr;
  if (dictionary_getatoms(palette, ps_usercolors, &n, &cells) != KERR_NONE || !cells) return;
  std::vector<t_atom> fresh((size_t)n);
  for (long i = 0; i < n; ++i) {
    t_dictionary *cell = asDictionary(cells[i]);
    // Works on clones, so the fresh array does not depend on objects that belong to the entry
    // deleted below.
    t_dictionary *copy = cell ? dictionary_clone(cell) : dictionary_new();
    long k = 0;
    t_atom *info = nullptr;
    if (copy && dictionary_hasentry(copy, ps_colorinfo) &&
        (dictionary_getatoms(copy, ps_colorinfo, &k, &info) != KERR_NONE || !validColorInfo(k, info)))
      dictionary_deleteentry(copy, ps_colorinfo);
    // There is one dictionary for each old cell, even when cloning failed, so cells keep their
    // index.
    atom_setobj(&fresh[i], copy ? copy : dictionary_new());
  }
  // The old array may be read only up to here; from now on the palette holds the cleaned cells
  // under the same key.
  dictionary_deleteentry(palette, ps_usercolors);
  dictionary_appendatoms(palette, ps_usercolors, n, fresh.data());
}

// Gives null for a missing palette, an index outside the cells, or a palette without "usercolors",
// such as those read from patchers, which keep a flat "colors" list instead. The result still
// belongs to the palette.
t_dictionary *cellAt(t_dictionary *palette, long index) {
  long n = 0;
  t_atom *cells = nullptr;
  if (!palette || index < 0 || dictionary_getatoms(palette, ps_usercolors, &n, &cells) != KERR_NONE) return nullptr;
  return index < n && cells ? asDictionary(cells[index]) : nullptr;
}

// Each cell gets a dictionary of its own; one shared by all would make a colour stored in one cell
// appear in every other.
void appendNewCells(t_dictionary *palette) {
  t_atom cells[kPaletteCells];
  for (t_atom &a : cells) atom_setobj(&a, dictionary_new());
  dictionary_appendatoms(palette, ps_usercolors, kPaletteCells, cells);
}

// ---- palette patchers ----

t_jrgba boxColour(t_dictionary *box) {
  long n = 0;
  t_atom *parts = nullptr;
  // White is the answer for a background that cannot be read. The box still counts as a colour, so
  // the ones after it keep their places.
  t_jrgba c = {1, 1, 1, 1};
  if (dictionary_getatoms(box, ps_bgcolor, &n, &parts) != KERR_NONE || n < 3 || !parts) return c;
  for (long i = 0; i < n && i < 4; ++i)
    if (!isNumber(parts[i])) return c;
  atoms_to_jrgba(n, parts, &c);
  return c;
}

// The colours and the label of a palette patcher's boxes.
void readBoxes(t_dictionary *patcher, std::vector<t_atom> &colours, t_symbol *&label) {
  long n = 0;
  t_atom *boxes = nullptr;
  if (dictionary_getatoms(patcher, ps_boxes, &n, &boxes) != KERR_NONE || !boxes) return;
  for (long i = 0; i < n; ++i) {
    t_dictionary *entry = asDictionary(boxes[i]);
    t_object *inner = nullptr;
    if (!entry || dictionary_getdictionary(entry, ps_box, &inner) != KERR_NONE || !inner) continue;
    auto *box = reinterpret_cast<t_dictionary *>(inner);
    if (dictionary_hasentry(box, ps_bgcolor)) {
      const t_jrgba c = boxColour(box);
      t_atom parts[4];
      jrgba_to_atoms(&c, parts);
      colours.insert(colours.end(), parts, parts + 4);
      continue;
    }
    t_symbol *varname = nullptr;
    if (dictionary_getsym(box, ps_varname, &varname) != KERR_NONE || varname != ps_label) continue;
    t_symbol *text = nullptr;
    // A label box without text still yields a label, a unique symbol, so the palette does not fall
    // back to its file name.
    label = dictionary_getsym(box, ps_text, &text) == KERR_NONE && text && text->s_name[0] ? text : symbol_unique();
  }
}

}  // namespace

// ---- building the list ----

void colorpopup_initpalette(t_dictionary *palette, t_symbol *name) {
  // Replaces the label and all cells, so whatever the palette held in them is lost. The old
  // entries go first so that each key exists once.
  if (!palette) return;
  dictionary_deleteentry(palette, ps_label);
  dictionary_appendsym(palette, ps_label, name);
  dictionary_deleteentry(palette, ps_usercolors);
  appendNewCells(palette);
}

t_dictionary *colorpopup_inituserpalettes() {
  t_dictionary *user = dictionary_new();
  t_atom palettes[3];
  for (int i = 0; i < 3; ++i) {
    t_dictionary *p = dictionary_new();
    char name[64];
    // Counts from 1 for display: index 0 is user palette 1 and index 2 is user palette 3.
    std::snprintf(name, sizeof name, gensym_tr("user palette %ld")->s_name, (long)(i + 1));
    colorpopup_initpalette(p, gensym(name));
    atom_setobj(&palettes[i], p);
  }
  dictionary_appendatoms(user, ps_palettes, 3, palettes);
  return user;
}

void colorpopup_adduserpalettes() {
  t_object *stored = nullptr;
  t_dictionary *prefs = simpleprefs_dictionary();
  // The stored entry belongs to the preferences, so it is cloned; edits then stay out of the
  // preferences until colorpopup_saveuserpalettes.
  if (prefs && dictionary_getdictionary(prefs, ps_userpalettes, &stored) == KERR_NONE && stored)
    g_user = dictionary_clone(reinterpret_cast<t_dictionary *>(stored));
  if (!g_user) g_user = colorpopup_inituserpalettes();
  long n = 0;
  t_atom *palettes = nullptr;
  if (dictionary_getatoms(g_user, ps_palettes, &n, &palettes) != KERR_NONE || !palettes) return;
  for (long i = 0; i < n; ++i)
    if (t_dictionary *p = asDictionary(palettes[i])) {
      // Cleans in place, so the pointer pushed next stays the one g_user owns.
      cleanCells(p);
      g_palettes.push_back(p);
    }
}

void colorpopup_readpalette(const char *filename, short path) {
  t_ptr_uint size = 0;
  // The size is tested before the file is read, since reading is the costly part. A file whose
  // size cannot be had goes on to dictionary_read, which reports its own failure.
  if (path_getfilesize(filename, path, &size) == 0 && size > kMaxPalettePatcherBytes) {
    error("colorpopup: palette %s skipped: larger than a palette patcher can be", filename);
    return;
  }
  t_dictionary *file = nullptr;
  if (dictionary_read(filename, path, &file) != KERR_NONE || !file) {
    error("colorpopup: palette %s skipped: it cannot be read", filename);
    return;
  }
  t_object *patcher = nullptr;
  std::vector<t_atom> colours;
  t_symbol *label = nullptr;
  if (dictionary_getdictionary(file, ps_patcher, &patcher) == KERR_NONE && patcher)
    readBoxes(reinterpret_cast<t_dictionary *>(patcher), colours, label);
  // The colours were copied into the vector and the label is a symbol, so nothing below needs the
  // file any more.
  object_free(file);
  t_dictionary *palette = dictionary_new();
  if (label) dictionary_appendsym(palette, ps_label, label);
  dictionary_appendatoms(palette, ps_colors, (long)colours.size(), colours.data());
  // Four atoms make one colour: three coloured boxes give 12 atoms and a count of 3.
  dictionary_appendlong(palette, ps_count, (t_atom_long)(colours.size() / 4));
  dictionary_appendsym(palette, ps_filename, gensym(filename));
  dictionary_appendlong(palette, ps_readonly, 1);
  g_palettes.push_back(palette);
}

void colorpopup_readpalettesfromfolder(short path) {
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(folder, &type, name, 0)) {
    // The two suffixes part after ".zelpa", so a ".zelpalette" name does not match the first test.
    // The match may be anywhere in the name.
    if (std::strstr(name, ".zelpat"))
      colorpopup_readpalette(name, path);
    else if (std::strstr(name, ".zelpalette"))
      colorpopup_importpalettefile(name, path);
  }
  path_closefolder(folder);
}

void colorpopup_setstylecolors(t_object *style, t_dictionary *palette) {
  if (!style || !palette) return;
  long n = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(style, &n, &names) != KERR_NONE) return;
  long cell = 0;
  for (long i = 0; i < n; ++i) {
    long k = 0;
    t_atom *kind = nullptr;
    // An attribute counts as a colour when its own "style" attribute is the symbol rgba. The
    // answer is worked out before the buffer holding it is released below.
    const bool rgba = object_attr_attr_getvalueof(style, names[i], ps_style, &k, &kind) == KERR_NONE && k > 0 &&
                      atom_gettype(kind) == atomtype_sym && atom_getsym(kind) == ps_rgba;
    sysmem_freeptr(kind);
    if (!rgba) continue;
    t_jrgba c;
    if (object_attr_getjrgba(style, names[i], &c) != KERR_NONE) continue;
    // The cell number moves on only for colours that could be read, so the cells fill without
    // gaps. Once the cells run out, colorpopup_store finds none and does nothing.
    colorpopup_store(palette, cell++, c);
  }
  sysmem_freeptr(names);
}

void colorpopup_createdefaultpalettes() {
  const long n = trelo_default_color_count();
  // One palette per started group of kPaletteCells colours. If a palette had 10 cells, 25 colours
  // would make three palettes, the last with 5 colours and 5 transparent fillers.
  for (long k = 0; k * kPaletteCells < n; ++k) {
    t_dictionary *palette = dictionary_new();
    char label[128];
    std::snprintf(label, sizeof label, gensym_tr("Trelo Colors %d")->s_name, (int)k);
    dictionary_appendsym(palette, ps_label, gensym(label));
    dictionary_appendlong(palette, ps_count, kPaletteCells);
    std::vector<t_atom> colours;
    for (long i = k * kPaletteCells; i < (k + 1) * kPaletteCells; ++i) {
      const t_jrgba c = i < n ? trelo_default_color_rgba(i) : t_jrgba{0, 0, 0, 0};
      t_atom parts[4];
      jrgba_to_atoms(&c, parts);
      colours.insert(colours.end(), parts, parts + 4);
    }
    dictionary_appendatoms(palette, ps_colors, (long)colours.size(), colours.data());
    dictionary_appendlong(palette, ps_readonly, 1);
    g_palettes.push_back(palette);
  }
  t_dictionary *style = dictionary_new();
  colorpopup_initpalette(style, gensym("Style Colors"));
  dictionary_appendlong(style, ps_readonly, 1);
  // Must follow colorpopup_initpalette, which makes the cells these colours are stored in. The
  // read-only mark does not hinder this, as colorpopup_store does not look at it.
  colorpopup_setstylecolors(style_getglobal(), style);
  g_palettes.push_back(style);
}

void colorpopup_initpalettes() {
  if (g_built) return;
  // Set before the work starts, so the list is built once even if a step fails; only the reset for
  // testing clears it.
  g_built = true;
  colorpopup_registerfileformat();
  // The order of these steps is the order of the palettes: user palettes first, then those from
  // the package folders, then the built-in ones. Index 0, made current below, is thus the first
  // user palette if there is one.
  colorpopup_adduserpalettes();
  if (t_linklist *folders = packages_createsubpathlist("palettes", 1)) {
    const long n = (long)linklist_getsize(folders);
    for (long i = 0; i < n; ++i)
      if (short path = (short)(t_atom_long)linklist_getindex(folders, i)) colorpopup_readpalettesfromfolder(path);
    object_free(folders);
  }
  colorpopup_createdefaultpalettes();
  g_current = 0;
  g_currentName = colorpopup_palettename(colorpopup_getpalette(0));
}

// ---- the list ----

long colorpopup_palettecount() { return (long)g_palettes.size(); }

t_dictionary *colorpopup_getpalette(long index) {
  return index >= 0 && index < (long)g_palettes.size() ? g_palettes[(size_t)index] : nullptr;
}

// Falls back from the label to the file name and then to the empty symbol, so callers can read
// s_name without a null test.
t_symbol *colorpopup_palettename(t_dictionary *palette) {
  t_symbol *name = nullptr;
  if (palette && dictionary_getsym(palette, ps_label, &name) == KERR_NONE && name) return name;
  if (palette && dictionary_getsym(palette, ps_filename, &name) == KERR_NONE && name) return name;
  return ps_;
}

std::vector<t_symbol *> colorpopup_getpalettenames() {
  std::vector<t_symbol *> names;
  for (t_dictionary *p : g_palettes) names.push_back(colorpopup_palettename(p));
  return names;
}

bool colorpopup_isreadonly(t_dictionary *palette) {
  t_atom_long readonly = 0;
  return palette && dictionary_getlong(palette, ps_readonly, &readonly) == KERR_NONE && readonly != 0;
}

t_dictionary *colorpopup_userpalettes() { return g_user; }

// ---- cells ----

void colorpopup_store(t_dictionary *palette, long index, const t_jrgba &colour) {
  t_dictionary *cell = cellAt(palette, index);
  if (!cell) return;
  t_atom info[kColorInfoAtoms];
  // The same colour goes into both colour slots, atoms 0 to 3 and 4 to 7.
  jrgba_to_atoms(&colour, info);
  jrgba_to_atoms(&colour, info + 4);
  atom_setsym(&info[8], gensym("mix with black"));
  atom_setlong(&info[9], 0);
  atom_setfloat(&info[10], 0.0);
  // The entry is removed before the new one is added, so a cell holds one colorinfo. Cells outside
  // the palette were already turned away above.
  dictionary_deleteentry(cell, ps_colorinfo);
  dictionary_appendatoms(cell, ps_colorinfo, kColorInfoAtoms, info);
}

bool colorpopup_storecolorinfo(long index, long count, t_atom *atoms) {
  t_dictionary *palette = colorpopup_getpalette(g_current);
  if (!palette || colorpopup_isreadonly(palette)) return false;
  t_dictionary *cell = cellAt(palette, index);
  if (!cell) return false;
  // Checked before anything is deleted, so a refused colorinfo leaves the cell as it was. A count
  // of 0 or less skips the check and empties the cell.
  if (count > 0 && !validColorInfo(count, atoms)) return false;
  dictionary_deleteentry(cell, ps_colorinfo);
  if (count > 0) dictionary_appendatoms(cell, ps_colorinfo, count, atoms);
  return true;
}

void colorpopup_saveuserpalettes() {
  t_dictionary *prefs = simpleprefs_dictionary();
  if (!prefs || !g_user) return;
  // The preferences get a copy of their own, so g_user stays the one that is edited and freed
  // here. Cloning before the delete keeps the stored palettes when the copy cannot be made.
  t_dictionary *copy = dictionary_clone(g_user);
  if (!copy) return;
  dictionary_deleteentry(prefs, ps_userpalettes);
  dictionary_appenddictionary(prefs, ps_userpalettes, reinterpret_cast<t_object *>(copy));
}

// ---- the current palette ----

long colorpopup_currentindex() { return g_current; }
t_symbol *colorpopup_currentname() { return g_currentName ? g_currentName : ps_; }

// An index outside the list changes nothing; otherwise index and name are updated together.
void colorpopup_selectpalette(long index) {
  t_dictionary *palette = colorpopup_getpalette(index);
  if (!palette) return;
  g_current = index;
  g_currentName = colorpopup_palettename(palette);
}

bool colorpopup_nextpalette() {
  // Stops at the last palette instead of wrapping round; the result tells whether the palette
  // changed.
  if (g_current + 1 >= colorpopup_palettecount()) return false;
  colorpopup_selectpalette(g_current + 1);
  return true;
}

bool colorpopup_previouspalette() {
  if (g_current <= 0) return false;
  colorpopup_selectpalette(g_current - 1);
  return true;
}

t_jpopupmenu *colorpopup_palettemenu() {
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  const long n = colorpopup_palettecount();
  t_symbol *current = colorpopup_currentname();
  for (long i = 0; i < n; ++i) {
    t_symbol *name = colorpopup_palettename(g_palettes[(size_t)i]);
    // Item ids are the list index plus 1. With five palettes, ids 1 to 5 select, 6 imports and 7
    // exports; colorpopup_handlepalettemenu relies on the same numbering.
    jpopupmenu_additem(menu, (int)(i + 1), name->s_name, nullptr, name == current ? 1 : 0, 0, nullptr);
  }
  jpopupmenu_addseparator(menu);
  jpopupmenu_additem(menu, (int)(n + 1), gensym_tr("Import...")->s_name, nullptr, 0, 0, nullptr);
  t_dictionary *palette = colorpopup_getpalette(g_current);
  if (palette && !colorpopup_isreadonly(palette)) {
    char text[512];
    std::snprintf(text, sizeof text, gensym_tr("Export %s...")->s_name, colorpopup_palettename(palette)->s_name);
    jpopupmenu_additem(menu, (int)(n + 2), text, nullptr, 0, 0, nullptr);
  }
  return menu;
}

// Takes the count afresh, so the list must not have changed since the menu was made: one palette
// more would shift the import and export ids.
bool colorpopup_handlepalettemenu(long id) {
  const long n = colorpopup_palettecount();
  if (id >= 1 && id <= n) {
    colorpopup_selectpalette(id - 1);
    return true;
  }
  if (id == n + 1) {
    colorpopup_importpalette();
    return true;
  }
  t_dictionary *palette = colorpopup_getpalette(g_current);
  // Repeats the condition under which the menu offers the export, so the id is refused when the
  // current palette is missing or read-only.
  if (id == n + 2 && palette && !colorpopup_isreadonly(palette)) {
    colorpopup_exportpalette();
    return true;
  }
  return false;
}

// ---- files ----

bool colorpopup_importpalettefile(const char *filename, short path) {
  t_dictionary *d = nullptr;
  if (dictionary_read(filename, path, &d) != KERR_NONE || !d) return false;
  long n = 0;
  t_atom *cells = nullptr;
  // A file without "usercolors" is no palette and is freed here. After this point the list takes
  // over the dictionary, so it must not be freed by the caller.
  if (dictionary_getatoms(d, ps_usercolors, &n, &cells) != KERR_NONE) {
    object_free(d);
    return false;
  }
  cleanCells(d);
  g_palettes.push_back(d);
  return true;
}

t_zel_err colorpopup_exportpalettefile(const char *filename, short path) {
  t_dictionary *palette = colorpopup_getpalette(g_current);
  if (!palette || !filename) return -1;
  t_dictionary *copy = dictionary_clone(palette);
  if (!copy) return -1;
  char suffix[512] = "", base[512] = "";
  fileformat_divide(filename, suffix, base);
  // Only the copy is renamed, to the file name without its suffix: exporting to "warm.zelpalette"
  // stores the label "warm", while the palette in the list keeps its own.
  dictionary_deleteentry(copy, ps_label);
  dictionary_appendsym(copy, ps_label, gensym(base[0] ? base : filename));
  const t_zel_err err = dictionary_write(copy, filename, path);
  object_free(copy);
  return err;
}

void colorpopup_importpalette() {
  char name[512] = "";
  short path = 0;
  t_fourcc type = kPaletteType;
  if (interface_open_dialog(name, &path, &type, &kPaletteType, 1) != 0 || path == 0) return;
  colorpopup_importpalettefile(name, path);
}

void colorpopup_exportpalette() {
  char name[512];
  std::snprintf(name, sizeof name, "%s", gensym_tr("untitled")->s_name);
  short path = 0;
  t_fourcc type = kPaletteType;
  if (interface_saveasdialog_extended(name, &path, &type, &kPaletteType, 1) != 0) return;
  colorpopup_exportpalettefile(name, path);
}

void colorpopup_registerfileformat() {
  // Skips the registration when the suffix already leads to this type, so a repeated call adds no
  // second entry.
  if (fileformat_suffixtotype(ps_dot_zelpalette) == kPaletteType) return;
  fileformat_add(ps_dot_zelpalette, ps_zlPL, 0, gensym("Zel colour palette"), nullptr);
}

void colorpopup_resetpalettes_for_testing() {
  for (t_dictionary *p : g_palettes) {
    bool user = false;
    long n = 0;
    t_atom *palettes = nullptr;
    if (g_user && dictionary_getatoms(g_user, ps_palettes, &n, &palettes) == KERR_NONE)
      for (long i = 0; i < n; ++i) user = user || asDictionary(palettes[i]) == p;
    // User palettes are freed with g_user below, and freeing them here too would free them twice.
    // The test reads g_user, so this loop has to run before it is released.
    if (!user) object_free(p);
  }
  g_palettes.clear();
  if (g_user) object_free(g_user);
  g_user = nullptr;
  g_current = 0;
  g_currentName = nullptr;
  g_built = false;
}

}  // namespace zel::colour
