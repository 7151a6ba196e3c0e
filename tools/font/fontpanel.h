// The font panel: the one object that joins a font chooser (the font window)
// with the objects whose font is being edited, its targets. Choices come
// back through the application object's "fontpanelfontname",
// "fontpanelfontsize", "fontpanelfontface" and "fontpanelfontcolor"; box
// targets take them as one undoable edit per patcher. Main thread only.
#pragma once

#include <iterator>
#include <vector>

#include "zel/class.h"
#include "zel/zel_types.h"

struct _dictionary;

namespace zel::font {

// The sizes the font menus offer, smallest first.
inline constexpr int kFontMenuSizes[] = {9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288};
inline constexpr double kSmallestMenuSize = kFontMenuSizes[0];
inline constexpr double kLargestMenuSize = kFontMenuSizes[std::size(kFontMenuSizes) - 1];

// The font a client window shows; the window keeps one in its record at the
// offset given to fontpanel_clientwindow_initclass.
struct FontClient {
  t_object *target;
  t_symbol *fontname;
  t_atom_long fontface;
  double fontsize;
  long colorcount;
  double fontcolor[4];
  t_atom_long isclientwindow;
  t_atom_long isfixedwidth;
};

struct t_fontpanel {
  t_object ob;
  t_object **targets;  // owned array; each target is attached to
  t_atom_long targetcount;
  t_object *client;
  struct _dictionary *recent;
  struct _dictionary *fixedrecent;  // filtered copy, replaced at each request
  struct _dictionary *favorites;
  char dragging;
  char targetschanged;
};

void fontpanel_initclass();
t_fontpanel *fontpanel_getinstance();
// Frees the singleton (tests; the program keeps it to the end).
void fontpanel_destroy();

// The targets as the panel holds them.
std::vector<t_object *> fontpanel_targets();
// Replaces the targets by the objects of the atoms (same objects in the same
// order: nothing).
void fontpanel_copytargets(t_fontpanel *x, long count, t_atom *atoms);
// Follows a new client (fetch: take its "fonttarget").
void fontpanel_setview(t_fontpanel *x, t_object *client, bool fetch);
// Sets a font attribute on every target; true when some target changed.
bool fontpanel_setattr(t_fontpanel *x, t_symbol *attr, long count, t_atom *values);
void fontpanel_platform_update(t_fontpanel *x);

struct TargetFontInfo {
  t_symbol *name = nullptr;
  t_atom_long face = 0;
  double size = 0;
  t_atom_long fixedwidth = 0;
  double color[4] = {0, 0, 0, 1};
  long mixed = 0;  // 1 name, 2 face, 4 size differ among the targets
};
TargetFontInfo fontpanel_gettargetfontinfo(t_fontpanel *x);

// ---- font lists ----
void fontpanel_addrecent(t_fontpanel *x, t_symbol *name);
// Reads both lists from the settings folder (empty when unreadable).
void fontpanel_readlists(t_fontpanel *x);
// Writes both lists; the file layer's error, 0 when written or no folder.
t_zel_err fontpanel_writelists(t_fontpanel *x);
// Keys of a list, oldest first.
std::vector<t_symbol *> fontpanel_listnames(struct _dictionary *d);

// ---- client windows ----
void fontpanel_clientwindow_initclass(t_class *c, long offset);
// "showfontpanel" and "hidefontpanel" on the patcher view's class and
// "favoritefont" on the application's, each once its class exists.
void fontpanel_addclasscommands();
// f may be null: the record at the class's offset.
void fontpanel_clientwindow_setfontinfo(t_object *x, FontClient *f, t_symbol *name, t_atom_long face, double size);
void fontpanel_clientwindow_getfontinfo(const FontClient *f, t_symbol **name, t_atom_long *face, double *size);
t_symbol *fontpanel_enforce_fixedwidth(t_symbol *name);

}  // namespace zel::font

extern "C" {
// When a chooser is visible, updates it from the targets.
void fontpanel_refresh(void);
// Writes both font lists to the settings folder (at quit).
void fontpanel_shutdown(void);
// With 0 the recent list itself; otherwise a copy holding only the names of
// fixed-width fonts. The copy belongs to the panel and is freed by the next
// call with a non-zero flag: use it at once, never keep it.
struct _dictionary *fontpanel_getrecent(long fixedwidthonly);
struct _dictionary *fontpanel_getfavorites(void);
// Appends a non-empty name not yet in the favourites.
void fontpanel_addfavorite(t_symbol *name);
}
