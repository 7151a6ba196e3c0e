// The patcher class: its set-up, creation and freeing, and the parent
// chain. Creation binds "#P" to the new patcher and leaves it bound; every
// list and table exists before any attribute is set. Freeing runs in a
// fixed order: cords, then boxes from the back, each out of its list before
// it is freed; views are told "free" and left alone. The creator patcher is
// held weakly: the patcher attaches to it and forgets it when it frees.

#include <cstdio>

#include "zel/host/files.h"
#include "patcher/jpatcher_internal.h"
#include "zel/defaults.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/style.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcher/jpatcher_script_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/collective.h"
#include "zel/eventcontext.h"
#include "zel/interface.h"
#include "zel/jpatcher_document.h"
#include "zel/loadbang.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/qelem.h"
#include "zel/sched.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"
#include "zel/zeldebug.h"

namespace zel::patcher {

// Stays null until jpatcher_initclass has built the class and both tables. After that a set
// pointer makes a second call return at once; a failed makeClass leaves it null.
t_class *detail::g_patcherClass = nullptr;

namespace {

using zel::asMethod;

long g_instances = 0;
// The bytes of live patchers, kept while the debug channel is on.
long long g_bytes = 0;
// Callers change g_instances first, so the count sent out is already the new one. The sign is 1
// from jpatcher_new and -1 from jpatcher_free, and moves the byte total by the size of one record.
void publishCounts(long sign) {
  if (!zeldebug_isenabled()) return;
  g_bytes += sign * (long long)sizeof(Patcher);
  zeldebug_setformat(ps_jpatcher_instances, "x", (long long)g_instances);
  zeldebug_setformat(ps_jpatcher_bytecount, "x", g_bytes);
}
// Global patcher names and patcher ids; both hold references.
t_hashtab *g_names = nullptr;
t_hashtab *g_ids = nullptr;
constexpr long kTableSlots = 497;
// Target flag 8: subpatchers never open their window.
bool g_dontshowsubpatchers = false;

// Marks a table entry that applyPrototype copies into the table a top-level patcher keeps for its
// children. Entries without this bit stop at the patcher that took them.
constexpr long kPrototypeInheritFlag = 0x200;

// The prototype table a new patcher takes and what this call must undo.
struct Prototype {
  t_hashtab *table = nullptr;
  // The table was made by takePrototype and has to be freed by releasePrototype.
  bool owned = false;
  // The table was borrowed from the global symbol and has to go back there. This and owned exclude
  // each other: one needs a table that was found, the other needs that none was.
  bool tookNext = false;
};

// With a creator, its extension store is the one place searched, and a table waiting on the global
// symbol stays there. Without a creator the waiting table is taken. If neither gives a table, a
// new empty one stands in.
Prototype takePrototype(t_object *creator) {
  Prototype p;
  t_object *found = nullptr;
  if (creator) {
    object_obex_lookup(creator, ps_hashobexprototype, &found);
  } else if ((found = ps_hashnextobexprototype->s_thing)) {
    // The symbol is empty while the patcher is being made, so a top-level patcher created
    // meanwhile cannot pick up the same table.
    ps_hashnextobexprototype->s_thing = nullptr;
    p.tookNext = true;
  }
  p.table = reinterpret_cast<t_hashtab *>(found);
  if (!p.table) {
    p.table = hashtab_new(0);
    p.owned = true;
  }
  return p;
}

// A table found in the creator's store matches neither test and is left alone. A table put back on
// the symbol has lost its collective entry, because applyPrototype removes it.
void releasePrototype(const Prototype &p) {
  if (p.tookNext) ps_hashnextobexprototype->s_thing = reinterpret_cast<t_object *>(p.table);
  if (p.owned && p.table) freeobject(reinterpret_cast<t_object *>(p.table));
}

// Entries of the table reach the patcher's extension store as references;
// a top-level patcher hands the inheritable ones on to its children.
void applyPrototype(Patcher *x, const Prototype &p, t_object *creator) {
  t_object *coll = nullptr;
  if (hashtab_lookup(p.table, ps_collective, &coll) == 0 && coll) {
    // This count belongs to x->collective and is given back in jpatcher_free.
    xpcoll_reference(reinterpret_cast<t_xpcoll *>(coll));
    x->collective = reinterpret_cast<t_xpcoll *>(coll);
    // The loader's callers still look for it in the extension store.
    object_obex_storeflags(x, ps_collective, coll, ownflag_reference);
    // Taken out before the loop below, which would otherwise store it a second time and could hand
    // it on to the children.
    hashtab_chuckkey(p.table, ps_collective);
  }
  // Only a patcher without a creator builds a new table for its children; one with a creator
  // passes on the table it was given.
  t_hashtab *inherited = creator ? nullptr : hashtab_new(0);
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(p.table, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_object *value = nullptr;
    long flags = 0;
    if (hashtab_lookupflags(p.table, keys[i], &value, &flags) != 0) continue;
    object_obex_storeflags(x, keys[i], value, ownflag_reference);
    if (inherited && (flags & kPrototypeInheritFlag)) hashtab_storeflags(inherited, keys[i], value, ownflag_reference);
  }
  // The key array is the caller's to free; the symbols in it are not.
  sysmem_freeptr(keys);
  // The top-level patcher's store owns the new table. A child stores its creator's table by
  // reference instead. A table made by takePrototype is skipped there, since releasePrototype
  // frees it and the store would keep a dead pointer.
  if (inherited) {
    // A store that could not take the table leaves it to us.
    if (object_obex_store(x, ps_hashobexprototype, reinterpret_cast<t_object *>(inherited)) != 0)
      freeobject(reinterpret_cast<t_object *>(inherited));
  } else if (!p.owned)
    object_obex_storeflags(x, ps_hashobexprototype, reinterpret_cast<t_object *>(p.table), ownflag_reference);
}

// The scheduler comes from the creator and stays the creator's; true with
// the scheduler that was current before.
bool takeScheduler(Patcher *x, t_object *creator, t_scheduler **previous) {
  // On a false return *previous has not been written, so the caller may restore the scheduler only
  // after a true one.
  t_object *s = nullptr;
  if (!creator || object_obex_lookup(creator, ps_pound_S, &s) != 0 || !s) return false;
  object_obex_storeflags(x, ps_pound_S, s, ownflag_reference);
  *previous = scheduler_set(reinterpret_cast<t_scheduler *>(s));
  return true;
}

// On false, whatever was made so far stays in the record for jpatcher_free, and jpatcher_new skips
// reading the contents but still does its closing steps.
bool makeLists(Patcher *x) {
  x->boxes = linklist_new();
  x->lines = linklist_new();
  x->views = linklist_new();
  x->boxnames = hashtab_new(0);
  if (!x->boxes || !x->lines || !x->views || !x->boxnames) return false;
  // The containers hold references: dropping one must not free the boxes, cords or views in it.
  // freeContents frees boxes and cords itself.
  for (t_linklist *l : {x->boxes, x->lines, x->views}) linklist_flags(l, ownflag_reference);
  hashtab_flags(x->boxnames, ownflag_reference);
  x->loadrecord = static_cast<LoadRecord *>(sysmem_newptrclear(sizeof(LoadRecord)));
  if (!x->loadrecord) return false;
  x->loadrecord->name = empty();
  x->loadrecord->state = -1;
  x->redrawqueue = qelem_new(x, asMethod(redrawQueued));
  x->controller = neighbours::controller_new(&x->ob);
  x->classnamespace = ps_box;
  return true;
}

// Gives the dictionary when the first atom is one, else null, which sends readContents to the
// creation numbers. The dictionary is borrowed and is not freed here.
t_dictionary *documentOf(long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(&argv[0]));
  return o && object_classname(o) == ps_dictionary ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The values at the start mean hidden and locked; they stand when the patcher is created without
// arguments.
struct Opening {
  t_atom_long visible = 0;
  t_atom_long locked = 1;
};

// Step 11: the document, or the legacy creation numbers.
Opening readContents(Patcher *x, t_dictionary *d, long argc, t_atom *argv, t_object *creator) {
  Opening open;
  if (d) {
    jpatcher_fromdictionary(&x->ob, d);
    dictionary_getlong(d, ps_visible, &open.visible);
    dictionary_getlong(d, ps_locked, &open.locked);
    x->imported = 0;
    return open;
  }
  if (argc <= 0) return open;
  // The numbers are four for the rectangle, then locked, then visible. For example 100 80 700 500
  // 0 1 gives defrect 100 80 700 500, unlocked and visible. A shorter list leaves the remaining
  // values as they were.
  for (long i = 0; i < argc && i < 4; ++i) x->defrect[i] = atom_getfloat(&argv[i]);
  if (argc > 4) open.locked = atom_getlong(&argv[4]);
  if (argc > 5) open.visible = atom_getlong(&argv[5]);
  x->importing = x->imported = 1;
  if (!creator) x->path = path_getdefault();
  return open;
}

// An object in the extension store can define the attributes in the patcher's place. It may have
// come in with the prototype table, so applyPrototype has to run earlier. The dictionary passed on
// is null for a patcher made from numbers.
void defineAttributes(Patcher *x, t_dictionary *d) {
  t_object *definer = nullptr;
  object_obex_lookup(x, ps_hashattributedefiner, &definer);
  t_object *to = definer ? definer : &x->ob;
  if (zgetfn(to, ps_defineattributes)) object_method(to, ps_defineattributes, x, d);
}

void applyOpening(Patcher *x, const Opening &open, bool topLevelLoad) {
  // Going through the attribute runs setLocked, so a runtime target or a patcher that may not be
  // edited can refuse the unlocking.
  object_attr_setchar(x, ps_locked, open.locked ? 1 : 0);
  if (x->openinpresentation) object_attr_setchar(x, ps_presentation, 1);
  if (!open.visible || g_dontshowsubpatchers || ps_inhibit_subpatcher_vis->s_thing) return;
  // Unless this is an outermost top-level load, the workspace is switched off just while the
  // window is shown; the patcher's own setting then returns.
  const char was = x->workspacedisabled;
  if (!topLevelLoad) x->workspacedisabled = 1;
  visPatcher(x, 1);
  x->workspacedisabled = was;
}

// Takes three things from its surroundings: the prototype table, the current scheduler and the
// event context. Past registration there is no early return, so these are given back even when
// makeLists fails. A new step that returns early would have to undo them itself.
void *jpatcher_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Patcher *>(object_alloc(detail::g_patcherClass));
  if (!x) return nullptr;
  // These are set here because initDefaults is skipped when a dictionary is read.
  x->outlinedcords = 1;
  x->curveamount = 0.3;
  x->cordwidth = 3.0;
  x->outlinewidth = 0.5;
  x->outlinecontrast = 0.4;
  // A failed registration has freed the object.
  if (!object_register(ps_nobox, symbol_unique(), x)) return nullptr;
  // Has to be read before "#P" is bound to the new patcher below, or the patcher would become its
  // own creator. Something other than a patcher in "#P" counts as no creator.
  t_object *creator = asPatcher(ps_pound_P->s_thing) ? ps_pound_P->s_thing : nullptr;
  x->creatorpatcher = creator;
  x->creatorbox = ps_pound_B->s_thing;
  if (creator) object_attach_byptr(x, creator);
  ps_pound_P->s_thing = &x->ob;
  t_dictionary *d = documentOf(argc, argv);
  x->constructing = 1;
  Prototype proto = takePrototype(creator);

  bool opened = false;
  // Patchers made inside a running load find the context open and leave it alone. So opened is
  // true just for the outermost one, which is also the one that closes it.
  if (!eventcontext_insideclass(EVENTCONTEXT_CLASS_LOADING)) {
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_CONSTRUCTION, 0, &x->ob);
    opened = true;
  }
  t_scheduler *previous = nullptr;
  const bool tookScheduler = takeScheduler(x, creator, &previous);

  if (makeLists(x)) {
    // Reading a dictionary gives the defaults itself.
    if (!d) initDefaults(x);
    jpatcher_initstyle(&x->ob);
    if (creator) x->boxidprefix = asPatcher(creator)->boxidprefix;
    // Runs before the contents are read, so the collective and the other store entries are in
    // place by then.
    applyPrototype(x, proto, creator);
    const bool topLevelLoad = !creator && opened;
    if (topLevelLoad) jpatcher_init_snapshotlist(&x->ob, d);
    Opening open = readContents(x, d, argc, argv, creator);
    defineAttributes(x, d);
    applyOpening(x, open, topLevelLoad);
    // The loader's queue holds every patcher until its loadbang.
    loadbang_queueobject(&x->ob);
    object_attach_byptr(x, x);
    jpatcher_defaults_attach(&x->ob);
  }

  // Undone in the reverse order of taking.
  if (tookScheduler) scheduler_set(previous);
  if (opened) eventcontext_end();
  x->constructing = 0;
  ++g_instances;
  publishCounts(1);
  interface_jpatcher_workspace_zft_restore(&x->ob, nullptr);
  releasePrototype(proto);
  return x;
}

// Step 3 of freeing: cords first, then the boxes from the back.
void freeContents(Patcher *x) {
  // Both loops take index 0 again and again instead of counting up, so they still work if freeing
  // one item takes others out of the list.
  x->freeing = 1;
  if (x->lines) {
    while (auto *line = static_cast<t_object *>(linklist_getindex(x->lines, 0))) {
      linklist_chuckindex(x->lines, 0);
      freeobject(line);
    }
    freeobject(reinterpret_cast<t_object *>(x->lines));
    // Cleared before the boxes go, so code reached while a box is freed finds no cord list instead
    // of a freed one.
    x->lines = nullptr;
  }
  boxlist::drop(x);
  if (x->boxes) {
    while (auto *box = static_cast<t_object *>(linklist_getindex(x->boxes, 0))) {
      linklist_chuckindex(x->boxes, 0);
      freeobject(box);
    }
    freeobject(reinterpret_cast<t_object *>(x->boxes));
  }
  x->lines = x->boxes = nullptr;
  boxlist::drop(x);
  if (x->boxnames) hashtab_chuck(x->boxnames);
  x->boxnames = nullptr;
  dropBoxIds(x);
  x->freeing = 0;
}

// The global name is removed only if the table still gives this patcher for it; an entry held by
// another patcher stays.
void forgetNames(Patcher *x) {
  t_object *held = nullptr;
  if (x->globalpatchername && x->globalpatchername != empty() && globalNames() &&
      hashtab_lookup(globalNames(), x->globalpatchername, &held) == 0 && held == &x->ob)
    hashtab_chuckkey(globalNames(), x->globalpatchername);
  if (x->patcherid && idTable()) hashtab_chuckkey(idTable(), x->patcherid);
}

// The free bang and the "free" notification come while boxes, cords and the view list still exist.
// The controller, the collective and the queue elements go after the contents, so they are still
// there while boxes are being freed. Pointers are cleared as they go, so later steps can test
// them.
void jpatcher_free(Patcher *x) {
  interface_jpatcher_workspace_remove(&x->ob);
  x->freed = 1;
  jpatcher_freebang(&x->ob);
  x->closing = 1;
  loadbang_deleteobject(&x->ob);
  if (x->assoc && zgetfn(x->assoc, ps_pclose)) object_method(x->assoc, ps_pclose, x);
  if (x->tab) freeobject(x->tab);
  x->tab = nullptr;
  jpatcher_patchernotify(&x->ob, ps_free);
  if (x->filewatcher) freeobject(x->filewatcher);
  x->filewatcher = nullptr;
  if (x->creatorpatcher) object_detach_byptr(x, x->creatorpatcher);
  x->creatorpatcher = nullptr;
  object_detach_byptr(x, x);
  jpatcher_defaults_detach(&x->ob);
  // Also frees the deletion watcher on the holding box.
  setHoldingBox(x, nullptr);

  if (x->views) linklist_chuck(x->views);
  x->views = nullptr;
  freeContents(x);
  // Every entry left with its patcher: nothing points into the list now.
  if (x->tabs) linklist_chuck(x->tabs);
  x->tabs = nullptr;

  if (x->controller) freeobject(x->controller);
  x->controller = nullptr;
  // Gives back the count taken in applyPrototype or in the "collective" setter.
  if (x->collective) xpcoll_dereference(x->collective);
  x->collective = nullptr;
  if (x->boxlisteners) linklist_chuck(x->boxlisteners);
  x->boxlisteners = nullptr;
  for (t_linklist **list : {&x->toolbaradditions, &x->toolbarexclusions}) {
    if (*list) linklist_chuck(*list);
    *list = nullptr;
  }
  if (x->dspchain && zgetfn(x->dspchain, ps_derefpatcher)) object_method(x->dspchain, ps_derefpatcher, x);
  // The element was made with x as its argument, so it has to go before the record does.
  if (x->redrawqueue) qelem_free(static_cast<t_qelem *>(x->redrawqueue));
  x->redrawqueue = nullptr;
  if (x->mixerownerqueue) qelem_free(static_cast<t_qelem *>(x->mixerownerqueue));
  x->mixerownerqueue = nullptr;
  // Creation leaves "#P" bound to the patcher. It is emptied only if no other patcher has been
  // bound since.
  if (ps_pound_P->s_thing == &x->ob) ps_pound_P->s_thing = nullptr;
  sysmem_freeptr(x->loadrecord);
  x->loadrecord = nullptr;

  forgetNames(x);
  if (x->pendinginvocations) freeobject(reinterpret_cast<t_object *>(x->pendinginvocations));
  x->pendinginvocations = nullptr;
  clearObtrusiveErrors(x);
  if (x->newobjectlog) linklist_chuck(x->newobjectlog);
  x->newobjectlog = nullptr;
  interface_jpatcher_cleardependencies(&x->ob);
  interface_jpatcher_cleardependencylist(&x->ob);
  if (x->snippetinfo) freeobject(reinterpret_cast<t_object *>(x->snippetinfo));
  x->snippetinfo = nullptr;
  sysmem_freeptr(x->argv);
  x->argv = nullptr;
  --g_instances;
  publishCounts(-1);
  jpatcher_free_snapshotlist(&x->ob);
}

// The entries are matched by position, so their order has to follow the struct. The loader keeps a
// pointer to this table, hence static storage. The small function fills the two arguments the
// loader has no value for with null.
const zel::files::loader::PatcherServices kServices = {
    jpatcher_getnamedbox,
    jbox_get_object,
    jpatcher_traverse_flags,
    jpatcher_loadbang_parameter,
    [](t_object *patcher, const char *text, const char *button, t_symbol *key) {
      jpatcher_error_obtrusive(patcher, nullptr, text, button, nullptr, key);
    },
    jpatcher_setnextobexprototype,
    jpatcher_dictionary_modernui,
    class_buildprototype,
};

void jpatcher_quittask() {
  if (g_names) {
    object_unregister(g_names);
    freeobject(reinterpret_cast<t_object *>(g_names));
  }
  // forgetNames and setGlobalname test for null, so a patcher freed after this task does not touch
  // the dead table.
  g_names = nullptr;
}

// Without the table global names are off: setGlobalname then answers with an error. The quit task
// is installed only when there is a table to free.
void makeNameTable() {
  g_names = hashtab_new(kTableSlots);
  if (!g_names) return;
  hashtab_flags(g_names, ownflag_reference);
  object_register(ps_nobox, ps___pattr_marker_tab, g_names);
  quittask_install(asMethod(jpatcher_quittask), nullptr);
}

// Steps 2 to 7 of the class set-up.
t_class *makeClass() {
  t_class *c = class_new("jpatcher", asMethod(jpatcher_new), asMethod(jpatcher_free), sizeof(Patcher), nullptr,
                         atomtype_gimme, 0);
  if (!c) return nullptr;
  class_obexoffset_set(c, offsetof(Patcher, obex));
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  addAttributes(c);
  jpatcher_class_style_init(c);
  for (const char *n : {"locked_bgcolor", "editing_bgcolor"})
    class_attr_addattr_format(c, n, "selfsave", ps_long, 0, "l", (t_atom_long)1);
  // Methods added from here to class_sticky_clear carry the "undocumented" mark. addAttributes ran
  // before, so its two methods do not.
  class_sticky(c, ps_sticky_method, ps_undocumented, attribute_new_parse("undocumented", ps_long, 0, "1"));
  addQueryMethods(c);
  addWalkMethods(c);
  addNotifyMethods(c);
  addEditMethods(c);
  addAllowmodMethods(c);
  addLoadMethods(c);
  addWriteMethods(c);
  addTreeMethods(c);
  jpatcher_registerinternals(c);
  class_sticky_clear(c, ps_sticky_method, nullptr);
  run_class_registration(c);
  class_register(ps_nobox, c);
  return c;
}

}  // namespace

t_class *patcherClass() { return detail::g_patcherClass; }

// Null before jpatcher_initclass and after the quit task, so callers have to test it.
t_hashtab *globalNames() { return g_names; }
t_hashtab *idTable() { return g_ids; }

bool runtimeMode() { return (zel_target_flags_get() & ZEL_TARGET_RUNTIME) != 0; }
bool dontShowSubpatchers() { return g_dontshowsubpatchers; }
long instanceCount() { return g_instances; }

// Null for a missing or dead object, for one that does not answer "subpatcher", and for an answer
// that is no patcher.
t_object *subpatcherOf(t_object *object, long index) {
  if (!object || object_isnogood(object) || !zgetfn(object, ps_subpatcher)) return nullptr;
  auto *sub = static_cast<t_object *>(object_subpatcher(object, &index, nullptr));
  return asPatcher(sub) ? sub : nullptr;
}

// The holding box decides first, then the associated object's answer, then the creator. A patcher
// in a box gets that box's patcher even if this is null.
t_object *parentOf(Patcher *x) {
  if (!x) return nullptr;
  if (Box *b = asBox(x->box)) return b->patcher;
  if (x->assoc && !object_isnogood(x->assoc) && zgetfn(x->assoc, ps_parentpatcher)) {
    auto *p = static_cast<t_object *>(object_method(x->assoc, ps_parentpatcher));
    if (asPatcher(p)) return p;
  }
  return x->creatorpatcher;
}

// A patcher without a parent is its own top. With a inside b inside c, the walk goes a, b, c and
// gives c. If a and b hold each other, starting at a stops at b, because the next step would be a
// again.
t_object *topOf(Patcher *x) {
  t_object *top = &x->ob;
  // A chain that loops (a patcher inside itself) ends at the depth limit.
  for (int depth = 0; depth < 4096; ++depth) {
    t_object *up = parentOf(asPatcher(top));
    if (!up || up == &x->ob) break;
    top = up;
  }
  return top;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_initclass(void) {
  if (detail::g_patcherClass) return;
  // First, so that the classes registered below get their prototypes.
  zel::files::loader::setPatcherServices(&kServices);
  // Only the starting value; jpatcher_set_dontshowsubpatcher can change it later.
  g_dontshowsubpatchers = (zel_target_flags_get() & ZEL_TARGET_HOSTEDITION) != 0;
  jcolor_initclass();
  jcolorlistener_initclass();
  style_initclass();
  initBoxClasses();
  t_class *c = makeClass();
  if (!c) return;
  makeNameTable();
  jpatcher_syms_init();
  g_ids = hashtab_new(kTableSlots);
  hashtab_flags(g_ids, ownflag_reference);
  // Set after the tables exist, so code that sees the class can also use them.
  detail::g_patcherClass = c;
  initNotifierClass();
  initClassFactory();
}

char jpatcher_get_dontshowsubpatcher(void) { return g_dontshowsubpatchers ? 1 : 0; }

void jpatcher_set_dontshowsubpatcher(void *, char flag) { g_dontshowsubpatchers = flag != 0; }

}  // extern "C"
