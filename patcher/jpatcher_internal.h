// The patcher record and what the patcher files share. A patcher owns its
// boxes and cords (both lists free nothing themselves: the patcher frees
// them in its own order) and references its views. The box names table and
// the id index hold references. Everything here runs on the main
// thread; notifications raised elsewhere are deferred to it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <cstdint>
#include <cstring>

#include "patcher/jbox_internal.h"
#include "patcher/jpatchline_internal.h"
#include "zel/attribute.h"
#include "zel/dictionary.h"
#include "zel/geometry.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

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

t_class *patcherClass();
t_class *boxClass();

// The box list's changes, each keeping the index from a box to its element
// so that finding, removing and placing a box next to another take a step
// instead of a walk. Every change to a patcher's box list goes through here.
namespace boxlist {
t_llelem *element(Patcher *x, t_object *box);
// True when the index knows the box in the list; false says nothing (the
// list's own search may still find it).
bool indexed(Patcher *x, t_object *box);
bool insertFirst(Patcher *x, t_object *box);
bool append(Patcher *x, t_object *box);
bool insertAt(Patcher *x, t_object *box, long index);
// Just before (after = false) or after the anchor; false when the anchor is
// not in the list.
bool insertBeside(Patcher *x, t_object *box, t_object *anchor, bool after);
void chuck(Patcher *x, t_object *box);
// The neighbours in the list (emptied elements skipped), or null.
t_object *next(Patcher *x, t_object *box);
t_object *prev(Patcher *x, t_object *box);
// Drops the indexes of boxes and cords; the patcher frees its lists itself.
void drop(Patcher *x);
}  // namespace boxlist

// The cord list through the same index (newest first).
namespace linelist {
bool insertFirst(Patcher *x, t_object *line);
void chuck(Patcher *x, t_object *line);
t_object *next(Patcher *x, t_object *line);
// The cords with the box at an end, in list order, without a walk of the
// list.
std::vector<Patchline *> at(Patcher *x, t_object *box);
}  // namespace linelist

namespace detail {
// The patcher class, once jpatcher_initclass has made it.
extern t_class *g_patcherClass;
}  // namespace detail

// The patcher x is, or null. Asked some thirty times per box loaded: inline,
// the class read in place (null for an object without methods).
inline Patcher *asPatcher(t_object *x) {
  t_class *c = detail::g_patcherClass;
  if (!x || !c || x->o_magic != OBJECT_MAGIC) return nullptr;
  return zel::classOf(x) == c ? reinterpret_cast<Patcher *>(x) : nullptr;
}
// A living kernel dictionary (a document, a box or cord entry).
bool isDictionary(t_object *o);

// Symbols by text, with a small per-thread cache keyed by the text's address:
// the patcher names most symbols through literals, and a hit is checked
// against the symbol's own text, so a reused buffer never gives a stale
// symbol. Texts that gensym rewrites by context ("---") always go to it.
inline t_symbol *sym(const char *text) {
  if (!text || text[0] == '-') return gensym(text);
  struct Slot {
    const char *text;
    t_symbol *symbol;
  };
  thread_local Slot cache[512];
  Slot &slot = cache[(reinterpret_cast<uintptr_t>(text) >> 2) & 511];
  if (slot.text == text && std::strcmp(slot.symbol->s_name, text) == 0) return slot.symbol;
  t_symbol *s = gensym(text);
  if (s) slot = {text, s};
  return s;
}
inline t_symbol *empty() { return ps_; }
inline t_symbol *attrName(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : nullptr; }

// The parent by the chain: containing box, the associated object's
// "parentpatcher", the creator while it lives; else null.
t_object *parentOf(Patcher *x);
t_object *topOf(Patcher *x);
// Puts the patcher into a box and watches the box, so that a freed box is
// never answered as the patcher's (null clears both).
void setHoldingBox(Patcher *x, t_object *box);
// The box while its watcher says it lives, else null.
t_object *liveHoldingBox(Patcher *x);
// A colour attribute as 4 float atoms: -1 for a null object or colour, or a
// value of another count; else the kernel's result.
t_zel_err getColourAttr(t_object *x, const char *name, t_jrgba *out);
t_zel_err setColourAttr(t_object *x, const char *name, const t_jrgba *c);
// Dismisses every obtrusive error (owners are told) and frees the list.
void clearObtrusiveErrors(Patcher *x);
// True under the runtime flag 4.
bool runtimeMode();
// True under the host flag 8: subpatchers never open a window.
bool dontShowSubpatchers();
// The live box of this patcher an atom names: a moniker object or a box id.
t_object *boxOfAtom(t_object *patcher, const t_atom *a);
// The subpatchers an object holds ("subpatcher" index 0, 1, ...), at most
// kMaxSubpatchers of them; a visit's non-zero answer stops and is returned.
constexpr long kMaxSubpatchers = 4096;
t_object *subpatcherOf(t_object *object, long index);
template <typename Visit>
long eachSubpatcherOf(t_object *object, Visit visit) {
  for (long i = 0; i < kMaxSubpatchers; ++i) {
    t_object *sub = subpatcherOf(object, i);
    if (!sub) return 0;
    if (long r = visit(sub)) return r;
  }
  return 0;
}

// Class set-up pieces, each in the file of its family.
void addAttributes(t_class *c);
void addQueryMethods(t_class *c);
void addWalkMethods(t_class *c);
void addNotifyMethods(t_class *c);
void initNotifierClass();
void initClassFactory();
t_hashtab *globalNames();
t_hashtab *idTable();
// Applies the defaults of the record (a new id, the old one removed).
void initDefaults(Patcher *x);
// The count of live patchers.
long instanceCount();

// Placeholder classes (jbogus.cpp).
t_class *bogusClass();
t_class *uiBogusClass();
// A "juibogus" box's copy of its saved dictionary, else null.
t_dictionary *uiBogusSaved(t_object *box);
// The object box "newobj" (jnewobj.cpp): its class, made once; a new box
// from a box dictionary (with its "zelclass" when the caller has read it);
// a placeholder's copy of its saved dictionary.
void initObjectBoxClass();
t_object *newObjectBox(Patcher *p, t_dictionary *d, t_symbol *knownClass = nullptr);
// The class registered in the space under the name, kept in *kept once
// found (a registered class is never taken out of its space); null, and
// asked again next time, while there is none.
t_class *registeredClass(std::atomic<t_class *> *kept, t_symbol *space, t_symbol *name);
t_dictionary *objectBoxSaved(t_object *box);
// The placeholder user-interface box's painting (juibogus_paint.cpp): its
// label, the label's font size in a w by h box (0: it does not fit), and
// the "paint" method.
std::string juibogusLabel(t_object *box);
double juibogusLabelSize(const std::string &label, double w, double h);
void juibogusPaint(t_object *box, t_object *view);
}  // namespace zel::patcher
extern "C" {
// Stores the text of the atoms as the whole text typed for a first word.
void substitute_set(t_symbol *name, long argc, t_atom *argv);
}
namespace zel::patcher {
// The text stored for a first word, or null.
const char *substitute_find(t_symbol *name);
// Writes the saved attribute attributes of x under key, when there are any.
void appendSavedAttrAttributes(t_object *x, t_dictionary *d, t_symbol *key);
// Nonzero while the document reader makes a patcher's boxes: the load owns
// the loadbang queue then, so a box's making leaves it alone.
long &documentReads();
// Creation and editing messages of the patcher (jpatcher_edit.cpp).
void addEditMethods(t_class *c);
// A cord between two boxes of the patcher: null when one end is missing or
// the four ends are taken.
t_object *connectBoxes(Patcher *x, t_object *source, long outlet, t_object *destination, long inlet);
// The cord with exactly these ends, else null.
t_object *lineBetween(Patcher *x, t_object *source, long outlet, t_object *destination, long inlet);
// The "script" message (jpatcher_script.cpp).
void addScriptMethods(t_class *c);
// The "replace" message (jpatcher_replace.cpp).
void addReplaceMethod(t_class *c);
// Frees the box after the cords that touch it.
void removeBox(Patcher *x, t_object *box);
// Several boxes and every cord at any of them, in one walk of the cords.
void removeBoxes(Patcher *x, const std::vector<t_object *> &boxes);
// The legacy box colour of index 0 to 15 (clamped), and the same table
// numbered 1 to 16 with white as number 1 (any other number gives 1).
t_jrgba legacyBoxColor(long index);
t_jrgba boxPaletteColor(long number);
// The redraw queue's task: pending box redraws become box notices.
void redrawQueued(Patcher *x);

// Loading, files and windows (jpatcher_load.cpp); writing (jpatcher_write.cpp).
void addLoadMethods(t_class *c);
void addWriteMethods(t_class *c);

// Walks the boxes: non-zero from fn stops and is returned. The list's walk
// guard keeps a box freed by fn from invalidating the walk.
long eachBox(Patcher *x, long (*fn)(Box *box, void *arg), void *arg);
// The boxes in order, copied, for walks that may free or add boxes.
std::vector<t_object *> boxObjects(Patcher *x);

}  // namespace zel::patcher

// ---- boxes, cords and views in their patcher ----
namespace zel::patcher {

// What the patcher reads and sets of its views, by attribute.
void view_set_locked(t_object *view, long locked);
long view_get_locked(t_object *view);
void view_set_presentation(t_object *view, long on);
long view_get_presentation(t_object *view);
bool view_get_rect(t_object *view, double rect[4]);
void view_set_rect(t_object *view, const double rect[4]);
double view_get_zoomfactor(t_object *view);
void view_set_zoomfactor(t_object *view, double zoom);
// The view's "viewownswindow" attribute, else its answer to the message.
bool view_ownswindow(t_object *view);

// Box list: a box goes in at index 0 (the back); unlinking leaves the list
// and the id table alone while the patcher frees its lists.
// False when the list could not grow: the caller still owns the box.
bool linkbox(Patcher *x, t_object *box);
void unlinkbox(Patcher *x, t_object *box);
// Cord list: the newest cord at index 0.
bool linkline(Patcher *x, t_object *line);
void unlinkline(Patcher *x, t_object *line);
// Views in the order they link; they hear "linkview" / "unlinkview".
void linkview(Patcher *x, t_object *view);
void unlinkview(Patcher *x, t_object *view);
// The name, or the first free "name[N]" (one this patcher holds counts as free).
t_symbol *uniqueglobalpatchername(Patcher *x, t_symbol *name);

// The preset capture buffer: the thing of "_preset" while a preset box
// stores a slot.
t_object *&preset_capture();
// Fills a "newobj"/"newex" box dictionary from legacy creation arguments:
// "text" from the arguments after x and y, "patching_rect" from x and y.
void jnewobj_stdargs(t_dictionary *d, t_symbol *classname, long argc, t_atom *argv);
// A box from its dictionary: a box class of that "zelclass" makes it, any
// other class is held by an object box ("newobj").
t_object *box_new(Patcher *x, t_dictionary *d);
// Keeps fix width and line counts until the patcher is first shown.
void boxtextinfo_store(t_object *box, const t_atom_long values[3]);
// A patcher document is being read (the loader published it).
bool loader_document();
// Adds each attribute of the table missing from d with its "legacydefault".
void addLegacyDefaults(t_object *box, t_object *table, t_dictionary *d);
// The box classes; the text field's class too, for boxes made before the
// ordered start-up registered it.
void initBoxClasses();

}  // namespace zel::patcher
