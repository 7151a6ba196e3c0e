// The colour palettes the colour pop-up steps through: three user palettes
// kept in the simple preferences, the palettes of the "palettes" folders
// (patcher files and palette files), the host colour palettes and the
// global style's colours. The list is built once and palettes are never
// removed; the current palette outlives every pop-up. Main thread only.
#pragma once

#include <vector>

#include "zel/dictionary.h"
#include "zel/geometry.h"
#include "zel/jpopupmenu.h"
#include "zel/zel_types.h"

namespace zel::colour {

// Cells of every palette the program makes.
constexpr long kPaletteCells = 30;

// ---- building the list ----
// Once: user palettes, folder palettes, host colour palettes, style palette.
void colorpopup_initpalettes();
void colorpopup_adduserpalettes();
void colorpopup_readpalettesfromfolder(short path);
// Appends the colour-list palette of a patcher file; nothing when the file
// cannot be read (one console line) or is too large to be a palette.
void colorpopup_readpalette(const char *filename, short path);
void colorpopup_createdefaultpalettes();
void colorpopup_setstylecolors(t_object *style, t_dictionary *palette);
// "label" and 30 empty cells.
void colorpopup_initpalette(t_dictionary *palette, t_symbol *name);
t_dictionary *colorpopup_inituserpalettes();

// ---- the list ----
long colorpopup_palettecount();
// Null outside the list.
t_dictionary *colorpopup_getpalette(long index);
// "label", else "filename", else the empty symbol.
t_symbol *colorpopup_palettename(t_dictionary *palette);
std::vector<t_symbol *> colorpopup_getpalettenames();
bool colorpopup_isreadonly(t_dictionary *palette);
// The user palette dictionary ("palettes": the three user palettes).
t_dictionary *colorpopup_userpalettes();

// ---- cells ----
// Sets the cell's colorinfo to (colour, colour, "mix with black", 0, 0.0);
// nothing when the palette has no such cell.
void colorpopup_store(t_dictionary *palette, long cell, const t_jrgba &colour);
// The swatch grid's answer for a cell stored into the current palette: a
// non-empty list becomes the cell's colorinfo, an empty one empties it.
// False when nothing was stored (read-only palette, no such cell).
bool colorpopup_storecolorinfo(long cell, long count, t_atom *atoms);
// A copy of the user palette dictionary into the simple preferences.
void colorpopup_saveuserpalettes();

// ---- the current palette ----
long colorpopup_currentindex();
t_symbol *colorpopup_currentname();
void colorpopup_selectpalette(long index);
// False at the last (next) or the first (previous) palette.
bool colorpopup_nextpalette();
bool colorpopup_previouspalette();
// The palette menu: ids 1..n the palettes, n + 1 "Import...", n + 2
// "Export %s..." (only for a palette that is not read-only).
t_jpopupmenu *colorpopup_palettemenu();
// Acts on a chosen id: a palette becomes current, n + 1 imports, n + 2
// exports. False for an id that does nothing.
bool colorpopup_handlepalettemenu(long id);

// ---- files ----
// Appends a palette file read as JSON; false when it holds no "usercolors".
bool colorpopup_importpalettefile(const char *filename, short path);
// Writes a copy of the current palette labelled by the file's name.
t_zel_err colorpopup_exportpalettefile(const char *filename, short path);
void colorpopup_importpalette();
void colorpopup_exportpalette();

// Registers the palette file kind (".zelpalette", "zlPL").
void colorpopup_registerfileformat();

}  // namespace zel::colour
