// What the patcher files share beyond the record (zel/host/jpatcher_record.h).
// A patcher owns its boxes and cords (both lists free nothing themselves:
// the patcher frees them in its own order) and references its views. The
// box names table and the id index hold references. Everything here runs on
// the main thread; notifications raised elsewhere are deferred to it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <cstdint>
#include <cstring>

#include "patcher/jbox_internal.h"
#include "patcher/jpatchline_internal.h"
#include "zel/host/jpatcher_record.h"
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

namespace zel::patcher {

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
// The neighbour before in the list (emptied elements skipped), or null.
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

// The parent by the chain: containing box, the associated object's
// "parentpatcher", the creator while it lives; else null.
t_object *parentOf(Patcher *x);
t_object *topOf(Patcher *x);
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
// The text stored for a first word, or null.
const char *substitute_find(t_symbol *name);
// Writes the saved attribute attributes of x under key, when there are any.
void appendSavedAttrAttributes(t_object *x, t_dictionary *d, t_symbol *key);
// Writes what an object box's object saves of its attributes (saved, frozen,
// saved attribute attributes), walking its attributes once.
void appendHeldObjectAttributes(t_object *held, t_dictionary *d);
// The names in x's own table of attributes, in its order (most objects have
// none), and whether a name is among them.
std::vector<t_symbol *> ownAttributeNames(t_object *x);
bool isOwnName(const std::vector<t_symbol *> &own, t_symbol *name);
}  // namespace zel::patcher
namespace zel::classes {
struct MarkedAttribute;
}
namespace zel::patcher {
// object_isdefaultattribute for x's attribute attr under name, told which of
// "stylealias", "defaultname" and "default" attr has (class_attrmarks bits).
// own: attr is x's own or its class's (not a held object's), so its value
// is read from it without a look-up.
// recorded: the default as the class's record keeps it (kMarkDefaultRecorded
// in present), read instead of the attribute's.
long isDefaultWithMarks(t_object *x, t_symbol *name, t_object *attr, uint32_t present, bool own,
                        const zel::classes::MarkedAttribute *recorded = nullptr);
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
