// What the editing layer takes from the built parts around it, in the one
// way it needs each (bodies in patcheredit_links.cpp). These are no least
// forms (those are in patcheredit_neighbours_internal.h); the seams let
// tests give labels and read the last texts:
//
//   element descriptions   the "transactions" texts of undo steps
//   UI toolkit             command labels from the command table
//   patcher view           selecting, scrolling, its attributes and text
//                          edits, through the view's attributes and messages
//   parameters             the top patcher's hub and records found by name
//   patcher model          the associated object, cord dictionaries, box
//                          rectangles with font scaling, sorting boxes by
//                          position, the next box, error bars
//   application shell      the "crashrecovery", auto-connect, paste and
//                          patching preferences of "zel"
//   workspace store        whether a restore with its flag set runs
//   Clue window            the text goes to the real window
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zel/zel.h"

namespace zel::patcheredit::links {

// ---- names ----
// The text of the key in the "transactions" table, else the key's own.
const char *localizedTransaction(t_symbol *key);
// The label of a menu command or a menu title; null when missing.
const char *commandLabel(t_symbol *command);
const char *menuLabel(t_symbol *menu);

// ---- patcher view ----
void view_selectbox(t_object *view, t_object *box);
// Whether the box's view in the view's canvas is selected (the view's
// "isboxselected"); false for a view without it.
bool view_isboxselected(t_object *view, t_object *box);
void view_selectline(t_object *view, t_object *cord);
void view_clearselection(t_object *view);

// ---- parameters ----
t_object *parameterHub(t_object *patcher);
t_object *parameterObject(t_object *patcher, t_symbol *name);

// ---- patcher model ----
t_object *patcherAssoc(t_object *patcher);
// For each cord (or cord moniker) a read-only {"patchline": entry}; the
// caller owns the atoms' dictionaries and frees the block. -1 when memory
// cannot be had; a count of 0 when nothing names a cord.
t_zel_err linesToDictionaries(t_object *patcher, long count, t_atom *cords, long *outcount, t_atom **out);
// The rectangle of an inlet or outlet relative to its box.
void ioPlacement(t_object *box, long index, bool outlet, double rect[4]);
bool boxRect(t_object *box, t_symbol *rectsym, double rect[4]);
t_zel_err setBoxRect(t_object *box, t_symbol *rectsym, const double rect[4]);
t_zel_err setBoxRectScaleFont(t_object *box, t_symbol *rectsym, const double rect[4]);
// Sorts box atoms in place by the x (y) of their rectangle.
void sortBoxesByX(t_object *patcher, t_symbol *rectsym, long count, t_atom *boxes);
void sortBoxesByY(t_object *patcher, t_symbol *rectsym, long count, t_atom *boxes);
// The box that follows in drawing order (null for the last).
t_object *nextBox(t_object *patcher, t_object *box);
void errorObtrusive(t_object *patcher, const char *text, t_symbol *identifier);

// ---- application shell ----
bool crashRecoveryOff();

// The patcher view, reached through its attributes and messages.
// Read from the view's attributes "presentation", "locked", "gridsnap",
// "selectedboxes" and "selectedlines"; the rest are the view's messages.
bool view_presentation(t_object *view);
bool view_locked(t_object *view);
bool view_gridsnap(t_object *view);
// "getvisiblecanvasrect" (view, t_rect *); false without an answer.
bool view_visiblecanvasrect(t_object *view, t_rect *rect);
// A new block of the view's selected boxes (cords); the caller frees it.
long view_selection(t_object *view, const char *attr, t_atom **out);
void view_scrollviewtoshow(t_object *view, const t_rect *rect);
void view_begineditbox(t_object *view, t_object *box);
// Hidden in a locked view when "hidden", in a presentation view when not
// in the presentation.
bool box_hiddenforview(t_object *box, t_object *view);

// The pointer in canvas coordinates: the global position through the
// view's "screen_to_canvas" (x, y in and out) when it has one.
void pointerOnCanvas(t_object *view, double *x, double *y);

// The application object's "autoconnectusesmouseposition" and
// "loadbangonpaste"; off without them.
bool autoconnectUsesMouse();
bool loadbangOnPaste();
bool patchingMechanics();
// The workspace store is restoring with its restore flag set.
bool insideWorkspaceRestore();

// The Clue window: the text goes to the real window (jclue_writetext, as
// system text); the test seam reads the last headline and text.
void clueWritetext(const char *headline, const char *text);

}  // namespace zel::patcheredit::links
