// The patcher record, the patcher an object is, its boxes in order and the
// box that holds it. The patcher library's (patcher/ and its tests) alone:
// the rest of the program goes through zel/host/patcher_access.h. Never
// included by plug-ins. Everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "zel/attribute.h"
#include "zel/dictionary.h"
#include "zel/geometry.h"
#include "zel/hashtab.h"
#include "zel/host/jbox_record.h"
#include "zel/host/object.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/symbol.h"

struct _xpcoll;

namespace zel::patcher {

// The loader's part of the record: a name and three numbers; the first
// number becomes -1 when a legacy build ends.
struct LoadRecord {
  t_symbol *name;
  t_atom_long state;
  t_atom_long a;
  t_atom_long b;
};

// The legacy font record: name, number (-1 none) and size index.
struct LegacyFont {
  t_symbol *name;
  short number;
  double size;
  t_atom_long words[2];
};

struct Patcher {
  t_object ob;
  void *obex;
  t_linklist *boxes;  // back-most first
  t_linklist *lines;  // newest first
  t_linklist *views;
  t_atom_long visibleviews;
  t_object *box;
  t_object *boxwatcher;  // tells whether box was freed (setHoldingBox)
  t_atom_long loadbangserial;
  t_object *nextloadbang;
  double defrect[4];
  t_symbol *title;
  t_symbol *name;
  t_symbol *filename;
  short path;
  t_atom_long nextboxnumber;
  t_jrgba locked_bgcolor;
  t_object *controller;
  void *redrawqueue;
  t_hashtab *boxnames;
  t_dictionary *pastecontext;
  t_linklist *newobjectlog;
  t_object *creatorpatcher;  // cleared when the creator frees (weak)
  t_object *creatorbox;
  t_object *lastnewobject;
  LoadRecord *loadrecord;
  t_object *lastline;
  t_atom_long hiddencreation;
  double offset[2];
  t_linklist *pendinginvocations;
  unsigned char freeing;
  char locked;
  char noedit;
  char abstraction;
  char cansave;
  char bglocked;
  char compiled;
  char freed;
  t_object *assoc;
  double gridsize[2];
  double scale;
  double fontscale;
  double inlettargetwidth;
  double inletscaleratio;
  double viewvalues[16];
  t_jrgba locked_iocolor;
  t_jrgba unlocked_iocolor;
  int32_t boxanimatetime;
  char presentation;
  char enablehscroll;
  char enablevscroll;
  char openinpresentation;
  char toolbarvisible;
  t_symbol *toolbarid;
  t_symbol *fontname;
  double fontsize;
  int32_t fontface;
  t_symbol *globalpatchername;
  t_symbol *patcherid;
  struct _xpcoll *collective;
  t_symbol *defaultfocusbox;
  t_jrgba editing_bgcolor;
  t_jrgba default_plcolor;
  char editedabstraction;
  char dragging;
  char gridonopen;
  char gridsnaponopen;
  char importing;
  char imported;
  char visited;
  char save_frozen_text;
  char bulkupdate;
  char outletsdisabled;
  double inletinset;
  t_jrgba default_sigplcolor;
  t_jrgba default_matrixplcolor;
  t_symbol *sourcefilename;
  t_linklist *obtrusiveerrors;
  t_object *savingview;
  double openrect[4];
  t_linklist *boxlisteners;
  t_atom_long fileversion;
  t_atom_long markmask;
  t_object *dspchain;
  double zoomfactor;
  double devicewidth;
  double deviceheight;
  t_object *filewatcher;
  t_symbol *classnamespace;
  char showrootpatcherontab;
  t_object *tab;
  char lockededit;
  char statusbarvisible;
  double viewvalues2[12];
  t_object *project;
  char ownsproject;
  char showcpuusage;
  t_symbol *description;
  t_symbol *digest;
  t_symbol *tags;
  t_object *saver;
  short savepath;
  char ishelpfile;
  char constructing;
  char newviewdisabled;
  char workspacedisabled;
  t_dictionary *snippetinfo;
  char textjustification;
  char isolateaudio;
  char lefttoolbarpinned;
  char toptoolbarpinned;
  char righttoolbarpinned;
  char bottomtoolbarpinned;
  char toolbars_unpinned_last_save;
  char tallnewobj;
  char objectsnaponopen;
  t_symbol *subpatcher_template;
  void *boxids;  // linked boxes by id (jpatcher_boxids.cpp), null before the first
  t_jrgba default_multichannelplcolor;
  t_object *styleoverride;
  char helpsidebarclosed;
  char assistshowspatchername;
  t_symbol *boxidprefix;
  char enabletransparentbgwithtitlebar;
  char integercoordinates;
  // Beyond the documented record: the snapshot list, the legacy line
  // count, the creation arguments and whether a window was asked for.
  t_object *snapshots;
  t_atom_long linecount;
  long argc;
  t_atom *argv;
  char visible;
  void *boxelements;  // each linked box's and cord's list element (jpatcher_boxlist.cpp)
  // The style colours of the default colour table (locked and editing
  // backgrounds use their own fields above) and the background fill.
  t_jrgba stylecolors[16];
  t_jrgba bgfillcolor;
  LegacyFont legacyfont;
  char afterhidden;  // the member after the hide-new-boxes flag
  char closing;      // set before the owner hears "pclose"
  t_symbol *editorclass;
  // The cord-drawing parameters, fixed when the patcher is made.
  char outlinedcords;
  double curveamount;
  double cordwidth;
  double outlinewidth;
  double outlinecontrast;
  void *mixerownerqueue;  // made on the first "makemixerpatcherowner"
  // The editor's toolbar changes of this patcher's window: symbols in
  // insertion order, made on first use.
  t_linklist *toolbaradditions;
  t_linklist *toolbarexclusions;
  // The renames recorded in pastecontext: every cord end of a paste asks
  // for one, and most pastes rename nothing.
  t_atom_long pasterenames;
  // The tab entries shown on this patcher's window, in box order; made by
  // the first entry added, freed when only the root entry would remain.
  // Entries are referenced, not owned.
  t_linklist *tabs;
};

// The patcher x is, or null. Asked some thirty times per box loaded: inline,
// the class read in place (null for an object without methods).
inline Patcher *asPatcher(t_object *x) {
  return isPatcher(x) ? reinterpret_cast<Patcher *>(x) : nullptr;
}
// Puts the patcher into a box and watches the box, so that a freed box is
// never answered as the patcher's (null clears both).
void setHoldingBox(Patcher *x, t_object *box);
// Walks the boxes: non-zero from fn stops and is returned. The list's walk
// guard keeps a box freed by fn from invalidating the walk.
long eachBox(Patcher *x, long (*fn)(Box *box, void *arg), void *arg);

namespace boxlist {
// The neighbours in the list (emptied elements skipped), or null.
t_object *next(Patcher *x, t_object *box);
}  // namespace boxlist

}  // namespace zel::patcher
