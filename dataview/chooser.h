// "chooser": a one-column list of text items in a patcher box, drawn row by
// row through its own data view, picked by mouse, keys or messages and sent
// out as index and text (or a file path). Items come from messages, the
// saved "items" attribute, a named dictionary, or a folder, collection or
// file kind; a linked player previews a row's file. Also registers the
// "nobox" classes "chooseritem" and "chooserdrag".
//
// The item list is guarded by its own lock because messages may arrive on
// the scheduler's thread; the data view is only touched on the main thread.
#pragma once

#include <string>
#include <vector>

#include "zel/clock.h"
#include "zel/dictionary.h"
#include "zel/filetypelist.h"
#include "zel/jbox.h"
#include "zel/geometry.h"
#include "zel/qelem.h"
#include "zel/systhread.h"
#include "zel/zelstring.h"

struct t_chooseritem {
  t_object ob;
  t_string *text;
  short path;  // 0: the item has no folder of its own
};

struct t_chooser;

struct t_chooserdrag {
  t_object ob;
  long row;  // index, 0-based
  t_chooser *owner;
  t_symbol *dragrole;
};

struct t_chooser {
  t_jbox box;
  std::vector<t_chooseritem *> *items;
  t_systhread_mutex lock;
  t_object *dataview;
  t_atom_long selected;
  char setting;
  char focus;
  double lastselecttime;
  double lastrowheight;
  t_atom_long margin;
  double effmargin;
  char marginflag;

  t_jrgba bgcolor, stripecolor, textcolor, selectioncolor;
  char useselectioncolor;
  t_atom_long headerheight;
  t_symbol *headerlabel;
  char preview;
  char enabledrag;
  char selectedclick;
  char multiselect;
  char keynavigate;
  char autopopulate;
  t_atom_long prefix_mode;
  t_symbol *prefix;
  t_symbol *collection;
  t_symbol *filekind;
  t_symbol *filtertext;
  t_atom_long depth;
  char showdotfiles;
  char factorycontent;
  t_filetypelist types;
  short prefixpath;

  void *outlets[6];  // by number

  // Preview.
  t_object *player;
  long playerkind;  // 1 rvx movies, 2 movies, 3 any other
  t_symbol *loadmsg;
  char playstate;
  t_atom_long playingindex;
  double progress;
  t_clock *pollclock;
  t_qelem *pollqelem;

  t_object *listening;  // the patcher it is a box listener of
  char constructing;
};

extern "C" void chooser_initclass(void);

// The most rows multiple selection sends out.
constexpr long kChooserMaxSelection = 1024;

// The query text of the box's collection or file kind ("" for neither).
std::string chooser_query(t_chooser *x);
// Runs the population now; the number of items found.
long chooser_dopopulate(t_chooser *x, bool report);
