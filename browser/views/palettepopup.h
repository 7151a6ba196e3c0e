// "palettepopup": object classes as a grid of icons in up to six
// categories, in a window of its own or as a pop-up below a toolbar button;
// releasing the mouse on an icon asks the owner view to insert that class
// at its centre ("insertincenter"). "objectsearch": placeholder rows of the
// results protocol for a typed search text. Main thread only.
#pragma once

#include <vector>

#include "zel/dictionary.h"
#include "zel/qelem.h"
#include "zel/jbox.h"

constexpr int kPaletteCategories = 6;

struct t_palettepopup {
  t_jbox box;
  t_object *patcher;  // the palette window's, attached
  t_object *view;     // attached
  t_object *title, *digest, *separator, *underline;
  t_object *labels[kPaletteCategories];
  t_object *clickareas[kPaletteCategories];
  double labelx[kPaletteCategories], labelw[kPaletteCategories];
  std::vector<t_object *> *icons;  // kPaletteCategories lists of icon boxes (the patcher's)
  t_object *ownerview;
  t_dictionary *categories;  // not owned
  long count, current, most;
  long rows, columns;
  double width, height;
  t_symbol *toolbarcmd;
  t_sysqelem *release;
};

struct t_objectsearch {
  t_object ob;
  t_object *patcher, *view;
  t_object *results;
  t_symbol *text;
};

extern "C" {
void palettepopup_initclass(void);
void objectsearch_initclass(void);
// Gives the palette its owner view and categories (the caller keeps the
// dictionary alive while the palette is open) and opens it: with a toolbar
// command as a pop-up below that toolbar item, else as a window.
void palettepopup_open(t_object *palette, t_object *ownerview, t_dictionary *categories, t_symbol *toolbarcmd);
// The toolbar command of a patcher window: opens a pop-up of the object
// table's palette categories for the view below the command's item, or
// closes the one it opened. 1 when one opened.
long palettepopup_show(t_object *ownerview, t_symbol *command);
// The palette the toolbar command opened for the view, or null.
t_object *palettepopup_find(t_object *ownerview);
}

namespace zel::views {
// The category last chosen, for the program's life.
long paletteRememberedCategory();
}  // namespace zel::views
