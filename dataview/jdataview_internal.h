// The data view's records: the model "jdataview", its columns "jcolumn",
// its row sections, the cell descriptor of cell notifications and the sort
// record. Only the data view's own files and the on-screen component read
// these fields; everyone else goes through the functions of jdataview.h.
#pragma once

#include "dataview/indexmap_internal.h"
#include "zel/hashtab.h"
#include "zel/geometry.h"
#include "zel/linklist.h"
#include "zel/qelem.h"
#include "zel/zel_types.h"

namespace juce {
class Image;
}

struct _jcolumn;

// One section of rows: what its header shows and its rows in display order.
typedef struct _jdv_section {
  t_symbol *name;
  char open;
  char headervisible;
  t_indexmap *rows;
  void *clientdata;
  juce::Image *icon;
} t_jdv_section;

// The argument of the cell notifications.
typedef struct _celldesc {
  t_atom_long row;     // index within the section; -1 for every row
  t_atom_long column;  // column id; -1 for every column
  t_jdv_section *section;
  t_atom_long value;  // enable state, or the column count when scrolling
} t_celldesc;

typedef struct _jdataview {
  t_object ob;
  t_linklist *components;  // DataViewComponent pointers, not owned
  t_object *client;
  t_hashtab *nametable;  // name -> column
  t_hashtab *idtable;    // id (as a key) -> column
  t_linklist *columns;   // model order; owns them
  t_atom_long numcolumns;
  double rowheight;
  t_jrgba rowcolor1;
  t_jrgba rowcolor2;
  t_jrgba selectcolor;
  t_jrgba bordercolor;
  char bordercolorset;
  char canselectmultiple;
  char cancopy;
  char canpaste;
  char autosizeright;
  char autosizebottom;
  char dragenabled;
  t_symbol *fontname;
  double fontsize;
  t_symbol *columnheadercluemsg;
  char autosizerightcolumn;
  char customselectcolor;
  t_qelem *redrawqelem;
  double columnheaderheight;
  char drawgrid;
  t_atom_long rowinsettop;
  t_atom_long rowinsetbottom;
  t_atom_long borderthickness;
  char keyfocusable;
  char usegradient;
  char inchange;
  char showvertscroll;
  char showhorizscroll;
  char scrollbarsset;
  char overridefocus;
  char usesystemfont;
  struct _jcolumn *searchcolumn;
  struct _jcolumn *returnkeycolumn;
  t_linklist *navcache;
  char usecharheightfont;
  t_linklist *sections;  // of t_jdv_section; owns them
  char paintcellseparator;
  struct _jcolumn *pendingsortcolumn;
  char headersolidcolor;
  t_jrgba headerbgcolor;
  t_jrgba headertextcolor;
  t_object *context;
  char drawheadertopline;
  char drawheaderbottomline;
  t_jrgba headerlinecolor;
  char showcolumnheadercaptions;
  char nonotify;
} t_jdataview;

typedef struct _jcolumn {
  t_object ob;
  t_symbol *name;
  t_jdataview *dataview;
  int id;
  t_atom_long width;
  t_atom_long maxwidth;
  t_atom_long minwidth;
  char autosize;
  t_symbol *label;
  t_symbol *customsort;
  char overridesort;
  t_symbol *custompaint;
  t_symbol *valuemsg;
  t_symbol *beginchangemsg;
  t_symbol *endchangemsg;
  t_symbol *rowcomponentmsg;
  char sortable;
  t_atom_long initiallysorted;
  t_atom_long sortdirection;
  char checkbox;
  char hideable;
  char hidden;
  char numeric;
  char draggable;
  char showinfobutton;
  void *reference;
  double indentspacing;
  t_symbol *insertbefore;
  t_symbol *cellcluemsg;
  t_symbol *celltextcolormsg;
  t_symbol *celltextstylemsg;
  t_symbol *cellclickmsg;
} t_jcolumn;

// Filled at the start of each sort and read by the comparison functions;
// clients' comparisons get a pointer to it with "sortdata".
typedef struct _jdv_sortrec {
  t_jcolumn *column;
  char direction;  // 1 forwards, 0 backwards
  t_object *client;
  t_jdataview *dataview;
} t_jdv_sortrec;

// A notification on its way to the components.
typedef struct _jdv_notifier {
  t_jdataview *dataview;
  t_symbol *name;
  void *arg;
} t_jdv_notifier;

// One row of the type-ahead cache.
typedef struct _ncentry {
  char text[32];
  void *row;
} t_ncentry;

extern t_jdv_sortrec s_jdataview_psr;
