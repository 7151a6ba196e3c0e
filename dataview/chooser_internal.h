// What the chooser's two files share (chooser.cpp: items, messages, rows;
// chooser_population.cpp: population and preview).
#pragma once

#include <string>

#include "dataview/chooser.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"

namespace zel::dataview::chooser {

extern t_class *g_class;
extern t_class *g_itemclass;
extern t_class *g_dragclass;

// Holds the item lock for its scope.
struct Lock {
  explicit Lock(t_chooser *c);
  ~Lock();
  Lock(const Lock &) = delete;
  Lock &operator=(const Lock &) = delete;
  t_chooser *x;
};

t_atom_long itemCount(t_chooser *x);
// One deferred rebuild of the rows.
void queueUpdate(t_chooser *x);
// A redraw now on the main thread, queued elsewhere.
void requestRedraw(t_chooser *x);
// With the lock held; no view update of its own.
void appendItemLocked(t_chooser *x, const char *text, short path);
void clearItems(t_chooser *x);
// The full text of name in the folder (the name itself when that fails).
std::string fullPath(short path, const char *name);
bool doSet(t_chooser *x, t_atom_long index);
void out(t_chooser *x, t_atom_long index, bool dbl);

// Row height and effective margin from the box's font.
double effectiveMargin(t_chooser *x, t_jfont *font);
void recomputeMetrics(t_chooser *x, bool rowHeightToo);

// Preview.
void initPreview(t_chooser *x);
void freePreview(t_chooser *x);
void drawPreview(t_chooser *x, t_jgraphics *g, bool current, double x0, double w, double h);
bool inPreviewButton(t_chooser *x, double px, double py);
void previewToggle(t_chooser *x, t_atom_long index);
void playerNotify(t_chooser *x, t_symbol *msg, void *sender);
void patchlineUpdate(t_chooser *x, t_object *cord, long type, t_object *src, long outletnum, t_object *dst,
                     long inletnum);
void linkPlayer(t_chooser *x, t_object *player);
void chooserPlay(t_chooser *x, t_atom_long index);
void chooserStop(t_chooser *x);
void chooserProgress(t_chooser *x, double value);

// The population attributes of the class.
void addPopulationAttributes(t_class *c);

}  // namespace zel::dataview::chooser
