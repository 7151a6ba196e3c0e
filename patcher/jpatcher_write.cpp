// Writing a patcher: the "patcher" dictionary in its fixed key order, the
// "boxes" and "lines" arrays, the canonical sort, the JSON text and the
// file. Nothing is written under the runtime flags (without the host bit):
// the text is empty there, and an empty text never reaches a file. Files
// are written beside their target and renamed into place, so a failed save
// leaves the old document whole.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zel/host/dictionary.h"
#include "parameters/mapping/parameter_map.h"
#include "zel/host/files.h"
#include "patcher/jpatcher_internal.h"
#include "zel/host/symbols.h"
#include "zel/parameter.h"
#include "zel/style.h"
#include "zel/jpatcher_document.h"
#include "patcher/jpatcher_load_internal.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/atomarray.h"
#include "zel/collective.h"
#include "zel/dictionary_access.h"
#include "zel/eventcontext.h"
#include "zel/fileformat.h"
#include "zel/interface.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/jpatchline.h"
#include "zel/linklist.h"
#include "zel/jsonwriter.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/oldstyle.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/searchpath.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/zel_core.h"
#include "zel/zelpatcher_interface.h"
#include "zel/snapshot.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Only jpatcher_dosavetohandle reads this flag, between building the dictionary and writing the
// text, so a caller that uses jpatcher_appendtodictionary directly gets the unsorted order.
bool g_sortOnSave = false;        // "sortpatcherdictonsave", off at start-up
// Set by the outermost jpatcher_appendtodictionary and reset to null on both of its later ways
// out. A call made while another is running finds it set and leaves it alone. If it stayed set,
// the next save would take its own top patcher for an embedded one.
t_object *g_saveTop = nullptr;    // the first patcher written in this save

// Checks the object's state and its class name before the cast, so a null, a dead object or an
// object of another class comes back as null.
t_dictionary *asDict(t_object *o) {
  return o && !object_isnogood(o) && object_classname(o) == ps_dictionary ? reinterpret_cast<t_dictionary *>(o)
                                                                               : nullptr;
}

// The value under the key must itself be a dictionary. A null d, a missing key and a value of
// another class give the same null, so callers need a single test.
t_dictionary *subDict(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  if (!d || dictionary_getdictionary(d, sym(key), &o) != KERR_NONE) return nullptr;
  return asDict(o);
}

// A key from an attribute; nothing when the attribute is missing or empty.
void appendAttr(t_dictionary *d, Patcher *x, const char *key, const char *attr = nullptr) {
  // The fourth argument is for a file key that differs from the attribute's name:
  // "default_fontsize" is filled from "fontsize".
  dictionary_appendattribute(d, sym(key), sym(attr ? attr : key), &x->ob);
}

// Off is told by the key's absence. Flags whose zero must appear in the file, such as
// "assistshowspatchername", go through dictionary_appendlong directly instead.
void appendWhenSet(t_dictionary *d, const char *key, char value) {
  if (value) dictionary_appendlong(d, sym(key), value);
}

// Null and the empty symbol both count as no text and leave the key out.
void appendWhenText(t_dictionary *d, const char *key, t_symbol *value) {
  if (value && value != empty()) dictionary_appendsym(d, sym(key), value);
}

t_object *firstView(Patcher *x) { return x->views ? static_cast<t_object *>(linklist_getindex(x->views, 0)) : nullptr; }

// The attribute is looked up before it is read, so a view whose class lacks it counts as not
// visible.
bool viewVisible(t_object *view) {
  return view && object_attr_get(view, ps_visible) && object_attr_getlong(view, ps_visible);
}

// Step 2 of the writer: the saving view's visibility, else the root view's.
bool patcherVisible(Patcher *x) {
  // The saving view serves for one write only: it is set back to null here, so a later write that
  // names no view falls through to the search for the root view.
  if (x->savingview) {
    const bool v = viewVisible(x->savingview) || view_ownswindow(x->savingview);
    x->savingview = nullptr;
    return v;
  }
  // A null list ends the loop before the first pass, and the first null item ends it after the
  // last view.
  for (long i = 0; x->views; ++i) {
    auto *v = static_cast<t_object *>(linklist_getindex(x->views, i));
    if (!v) break;
    // A view is the root view when it returns itself on being asked for its root view. Views
    // without that method are passed over.
    if (zgetfn(v, ps_rootpatcherview) && object_method(v, ps_rootpatcherview) == v)
      return viewVisible(v) || view_ownswindow(v);
  }
  return false;
}

// The window rectangle: the first windowed view's save rectangle, else "defrect".
void windowRect(Patcher *x, double r[4]) {
  // The default goes in first, so r is filled even when the loop finds no view with its own window
  // and a save rectangle.
  std::memcpy(r, x->defrect, sizeof x->defrect);
  for (long i = 0; x->views; ++i) {
    auto *v = static_cast<t_object *>(linklist_getindex(x->views, i));
    if (!v) break;
    if (!view_ownswindow(v) || !zgetfn(v, ps_getsaverect)) continue;
    object_method(v, ps_getsaverect, r);
    return;
  }
}

// "rect" is left out only when "openrect" is complete. With openrect 100 50 640 480 just
// "openrect" is written; with 0 0 640 480 the origin counts as missing, so both keys are written;
// with four zeros just "rect" is. One zero coordinate is enough to make its pair incomplete.
void appendRects(t_dictionary *d, Patcher *x) {
  const double *o = x->openrect;
  const bool origin = o[0] != 0 && o[1] != 0, size = o[2] != 0 && o[3] != 0;
  if (!origin || !size) {
    double r[4];
    windowRect(x, r);
    t_atom a[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
    dictionary_appendatoms(d, ps_rect, 4, a);
  }
  // One value that is not zero is enough to write all four.
  if (o[0] != 0 || o[1] != 0 || o[2] != 0 || o[3] != 0) {
    t_atom a[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, o[i]);
    dictionary_appendatoms(d, ps_openrect, 4, a);
  }
}

// False for the patcher that heads this save, even when a box holds it, because the file then
// begins at that patcher. A holder that answers the displaycontainingview query with a nonzero
// value also makes it false.
bool isShownInBox(Patcher *x) {
  Box *holder = asBox(x->box);
  if (!holder || g_saveTop == &x->ob) return false;
  if (zgetfn(&holder->ob, ps_displaycontainingview) && object_method(&holder->ob, ps_displaycontainingview))
    return false;
  return true;
}

// The order of these calls is the key order of the saved text, so moving one changes the files
// that are written even though no value changes.
void appendSettings(t_dictionary *d, Patcher *x, bool visible) {
  dictionary_appendlong(d, ps_fileversion, 1);
  jpatcher_appendappversiontodictionary(d);
  jpatcher_appendclassnamespacetodictionary(&x->ob, d);
  appendRects(d, x);
  appendAttr(d, x, "bglocked");
  appendAttr(d, x, "openinpresentation");
  appendAttr(d, x, "default_fontsize", "fontsize");
  appendAttr(d, x, "default_fontface", "fontface");
  appendAttr(d, x, "default_fontname", "fontname");
  // On is stored as 2 and off as 1, never as 0 or as the field's own value. "gridsnaponopen" below
  // uses the same pair.
  dictionary_appendlong(d, ps_gridonopen, x->gridonopen ? 2 : 1);
  appendAttr(d, x, "gridsize");
  dictionary_appendlong(d, ps_gridsnaponopen, x->gridsnaponopen ? 2 : 1);
  for (const char *k : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                        "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned"})
    appendAttr(d, x, k);
  // This has to come before the next loop, which writes "toolbars_unpinned_last_save"; called
  // later, whatever the view updates would miss this save.
  if (t_object *v = firstView(x))
    if (zgetfn(v, ps_update_jpatcher_toolbars_unpinned_last_save_attr))
      object_method(v, ps_update_jpatcher_toolbars_unpinned_last_save_attr);
  for (const char *k : {"toolbars_unpinned_last_save", "tallnewobj", "boxanimatetime"}) appendAttr(d, x, k);
  if (object_attr_get(&x->ob, ps_imprint)) appendAttr(d, x, "imprint");
  for (const char *k : {"enablehscroll", "enablevscroll", "devicewidth", "description", "digest", "tags", "style",
                        "subpatcher_template"})
    appendAttr(d, x, k);
  // Written only when the setting is off, so a missing key stands for on.
  if (!x->showrootpatcherontab) dictionary_appendlong(d, ps_showrootpatcherontab, 0);
  // The tab hook's attribute reads the entry's mode (1 parent, 2 top level);
  // an entry heading the patcher's own tab list is its root tab, shown on
  // no other window, so nothing is written for it.
  const bool rootTab = x->tab && x->tabs && linklist_objptr2index(x->tabs, x->tab) >= 0;
  // A mode of 0 is not written, so the key is present only with a positive value.
  if (x->tab && !rootTab)
    if (const t_atom_long mode = object_attr_getlong(&x->ob, ps_showontab); mode > 0)
      dictionary_appendlong(d, ps_showontab, mode);
  appendWhenSet(d, "helpsidebarclosed", x->helpsidebarclosed);
  appendWhenSet(d, "workspacedisabled", x->workspacedisabled);
  appendWhenSet(d, "isolateaudio", x->isolateaudio);
  dictionary_appendlong(d, ps_assistshowspatchername, x->assistshowspatchername);
  appendWhenSet(d, "enabletransparentbgwithtitlebar", x->enabletransparentbgwithtitlebar);
  appendWhenSet(d, "integercoordinates", x->integercoordinates);
  interface_jpatcher_savedependencies(&x->ob, reinterpret_cast<t_object *>(d));
  appendWhenText(d, "globalpatchername", x->globalpatchername);
  appendWhenText(d, "defaultfocusbox", x->defaultfocusbox);
  appendWhenText(d, "title", x->title);
  // The patcher that heads the save never gets this key, since isShownInBox is false for it.
  if (visible && isShownInBox(x)) dictionary_appendlong(d, ps_visible, 1);
}

// Step 4 of the writer: the snippet information and its database's callback.
void appendSnippet(t_dictionary *d, Patcher *x) {
  // Called directly: its arguments (view, dictionary, count, boxes) are
  // given as nulls, never left to chance.
  if (zgetfn(&x->ob, ps_getsnippetinfo))
    object_method(&x->ob, ps_getsnippetinfo, nullptr, nullptr, nullptr, nullptr);
  // Tested after the call above, so information which that call puts in place is still written.
  if (!x->snippetinfo) return;
  // The patcher's own text wins over the snippet's. An entry held as a string is kept whatever it
  // contains, and one held as a symbol is kept if it isn't empty. When "description" is the empty
  // symbol and the snippet says "soft pad", the empty entry is deleted and "soft pad" is appended.
  for (const char *k : {"tags", "description"}) {
    if (dictionary_hasentry(d, sym(k)) && dictionary_entryisstring(d, sym(k))) continue;
    t_symbol *have = nullptr;
    if (dictionary_getsym(d, sym(k), &have) == KERR_NONE && have && have != empty()) continue;
    t_symbol *value = nullptr;
    if (dictionary_getsym(x->snippetinfo, sym(k), &value) != KERR_NONE || !value) continue;
    dictionary_deleteentry(d, sym(k));
    dictionary_appendsym(d, sym(k), value);
  }
  // The document gets a copy, so freeing its dictionary after the save leaves the patcher's
  // snippetinfo alone.
  if (t_dictionary *copy = dictionary_clone(x->snippetinfo))
    dictionary_appenddictionary(d, ps_snippetinfo, reinterpret_cast<t_object *>(copy));
  t_object *callback = ps_hashsnippet_callback->s_thing;
  if (!callback || object_isnogood(callback)) return;
  // The callback receives a second copy, separate from the one in the document, and it is freed as
  // soon as the call returns. A callback that needs the data later has to copy it.
  t_dictionary *note = dictionary_clone(x->snippetinfo);
  if (!note) return;
  object_method(callback, ps_snippet_callback, ps_snippet_edited, note);
  freeobject(reinterpret_cast<t_object *>(note));
}

// Runs after the boxes and lines are in the dictionary, so these keys end up behind both arrays. A
// missing object or method drops its own part and the rest goes on.
void appendLater(t_dictionary *d, Patcher *x) {
  t_object *definer = nullptr;
  object_obex_lookup(&x->ob, ps_hashattributedefiner, &definer);
  if (definer && zgetfn(definer, ps_saveattributes)) object_method(definer, ps_saveattributes, x, d);
  // A project that the patcher uses but does not own is not written here.
  if (x->project && x->ownsproject && zgetfn(x->project, ps_serialize)) {
    if (t_dictionary *p = dictionary_new()) {
      object_method(x->project, ps_serialize, p);
      dictionary_appenddictionary(d, ps_project, reinterpret_cast<t_object *>(p));
    }
  }
  appendSnippet(d, x);
  // The hub holder writes the names and orders of the tree's parameters.
  if (jpatcher_get_hubholder(&x->ob) == &x->ob)
    if (t_object *hub = parameter_get_hub_for_patcher(&x->ob, 0)) object_method(hub, ps_appendtodictionary, d);
  ::parameter_map_appendtodictionary(&x->ob, d);
  jpatcher_snapshot_appendtodictionary(&x->ob, d);
  zelpatcher_jboxgroup_appendtodictionary(&x->ob, reinterpret_cast<t_object *>(d));
  jpatcher_boxstyles_appendtodictionary(&x->ob, d);
  interface_jpatcher_toolbarmods_appendtodictionary(&x->ob, reinterpret_cast<t_object *>(d));
  jpatcher_stylecolors_appendtodictionary(&x->ob, d);
  object_append_saved_attr_attributes(&x->ob, d);
}

// The values of a list in order, in one pass.
std::vector<t_object *> items(t_linklist *list) {
  // The vector holds plain pointers and owns nothing, so it is good only while the listed objects
  // live. A null list gives an empty vector, which the callers handle like an empty list.
  std::vector<t_object *> out;
  if (!list) return out;
  out.reserve((size_t)linklist_getsize(list));
  linklist_funall(list, asMethod(+[](void *v, void *arg) -> long {
                    static_cast<std::vector<t_object *> *>(arg)->push_back(static_cast<t_object *>(v));
                    return 0;
                  }),
                  &out);
  return out;
}

// ---- the array accumulator ----
struct Accumulator {
  // jpatcher_maybeappendboxtoatomarray asks this patcher whether a box belongs in the array.
  Patcher *patcher;
  // The key that wraps each object's dictionary inside its array element: ps_box for boxes,
  // ps_patchline for cords.
  t_symbol *key;
  // Atoms filled so far. It can end below capacity, because an object that writes nothing takes no
  // slot.
  long count;
  // Room in atoms, fixed before the first append. It must be 0 whenever atoms is null, which is
  // what keeps jpatcher_appendobjtoatomarray from writing through a null pointer.
  long capacity;
  // Allocated by the function that sets up the accumulator and released by appendArray.
  t_atom *atoms;
};

// Ends the accumulator's life: the atoms are freed whether or not the append succeeded, and the
// pointer is cleared. The call is made for a count of 0 too.
t_zel_err appendArray(t_dictionary *d, const char *key, Accumulator &acc) {
  t_zel_err err = dictionary_appendatoms(d, sym(key), acc.count, acc.atoms);
  sysmem_freeptr(acc.atoms);
  acc.atoms = nullptr;
  return err;
}

// ---- sorting ----

// The smaller x of a cord's two end points.
double leftmostEnd(t_object *cord) {
  // The direction of the cord plays no part: one from (120, 40) to (35, 90) gives 35, and so does
  // the reverse.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  jpatchline_getstartpoint(cord, &x1, &y1);
  jpatchline_getendpoint(cord, &x2, &y2);
  return x1 < x2 ? x1 : x2;
}

// Answers 1 when a may stand before b: "box" against "boxes" gives 1, the reverse 0. Equal texts
// give 1 from either side, which suits these list sorts but breaks the strict ordering std::sort
// demands. Bytes are compared as signed, so a byte above 127, as in UTF-8 accented letters, sorts
// ahead of ASCII.
long textBefore(const char *a, const char *b) {
  for (;; ++a, ++b) {
    const signed char ca = (signed char)*a, cb = (signed char)*b;
    if (!ca) return 1;  // a is a prefix of b, or equal
    if (!cb) return 0;
    if (ca != cb) return ca < cb ? 1 : 0;
  }
}

// Reads one end of a cord entry: a box id as a symbol, then a number. It fails for fewer than two
// atoms or a first atom that is no symbol, and then leaves id and n as they were.
bool endOf(t_dictionary *d, const char *key, t_symbol **id, t_atom_long *n) {
  long count = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, sym(key), &count, &av) != KERR_NONE || count < 2 || av[0].a_type != atomtype_sym)
    return false;
  *id = atom_getsym(av);
  *n = atom_getlong(av + 1);
  return true;
}

// Maps an array's name to the key inside its elements. Null for another name is what makes
// sortNamed refuse it.
t_symbol *entryKey(t_symbol *name) {
  if (name == ps_boxes) return ps_box;
  if (name == ps_lines) return ps_patchline;
  return nullptr;
}

// The sort reaches into d->order directly and not through a dictionary call, so the lock has to be
// held until it is done.
void sortKeys(t_dictionary *d) {
  zel::dictionary::Lock lock(d);
  linklist_sort(d->order, reinterpret_cast<t_cmpfn>(jpatcher_sortdictionary_bykeys_cmpfn));
}

// Declared ahead because sortPatcherIn and sortNamed call each other, one level deeper each time.
t_zel_err sortNamed(t_dictionary *d, t_symbol *name, int depth);

t_zel_err sortPatcherIn(t_dictionary *entry, int depth) {
  // An entry without a subpatcher is no error. The depth limit bounds the recursion: subpatchers
  // nested beyond it keep the order they were written in, and the result is still KERR_NONE.
  if (!subDict(entry, "patcher") || depth > 256) return KERR_NONE;
  return sortNamed(entry, ps_boxes, depth + 1) | sortNamed(entry, ps_lines, depth + 1);
}

// Here d is the dictionary that holds "patcher", not the patcher itself; a whole document and a
// box entry both have that shape. For boxes only the keys within each entry are sorted and the
// boxes keep their order. For lines the entries themselves are put in order as well.
t_zel_err sortNamed(t_dictionary *d, t_symbol *name, int depth) {
  t_symbol *key = entryKey(name);
  if (!key) return KERR_GENERIC;
  t_dictionary *patcher = subDict(d, "patcher");
  if (!patcher) return KERR_GENERIC;
  t_object *array = nullptr;
  t_zel_err err = dictionary_getatomarray(patcher, name, &array);
  // A lookup that succeeds but gives no array is turned into an error too.
  if (err != KERR_NONE || !array) return err != KERR_NONE ? err : (t_zel_err)KERR_GENERIC;
  long n = 0;
  t_atom *elements = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, &elements);
  // These two run in parallel: holders[i] is the array element and entries[i] the dictionary
  // inside it. Both are pushed together, after elements of another shape have been skipped, so the
  // indexes keep matching.
  std::vector<t_dictionary *> holders, entries;
  for (long i = 0; i < n; ++i) {
    t_dictionary *holder = elements[i].a_type == atomtype_obj ? asDict(static_cast<t_object *>(atom_getobj(elements + i))) : nullptr;
    t_dictionary *entry = subDict(holder, key->s_name);
    if (!entry) continue;
    // The result is dropped on purpose of the loop: a subpatcher that has no lines array, for
    // example, does not stop the sorting of its siblings.
    sortPatcherIn(entry, depth);
    sortKeys(entry);
    holders.push_back(holder);
    entries.push_back(entry);
  }
  // Boxes are finished at this point, and fewer than two lines have no order to change.
  if (name != ps_lines || entries.size() < 2) return KERR_NONE;
  t_linklist *order = linklist_new();
  if (!order) return KERR_GENERIC;
  // The list refers to the entries without owning them, so freeing it at the end leaves them alive
  // in the document.
  linklist_flags(order, ownflag_reference);
  for (t_dictionary *e : entries) linklist_append(order, e);
  linklist_sort(order, reinterpret_cast<t_cmpfn>(jpatcher_dictionary_cmpfn_line));
  // The array elements stay where they are and only their contents move. Each entry is taken out
  // without being freed, and all holders are emptied before the first is refilled, so no entry
  // sits in two holders at once. If holders 0 and 1 held B and A, they end up with A and B.
  for (t_dictionary *h : holders) dictionary_chuckentry(h, key);
  for (size_t i = 0; i < holders.size(); ++i)
    dictionary_appenddictionary(holders[i], key, static_cast<t_object *>(linklist_getindex(order, (long)i)));
  freeobject(reinterpret_cast<t_object *>(order));
  return KERR_NONE;
}

// ---- the file ----
bool sameFile(Patcher *x, const char *name, short path) {
  // Folder and name must both match, and the name is compared exactly, upper and lower case
  // included. A patcher without a file name matches nothing.
  return x->filename && x->filename != empty() && path == x->path && !std::strcmp(x->filename->s_name, name);
}

void tellWatcher(Patcher *x, const char *message) {
  if (x->filewatcher && zgetfn(x->filewatcher, sym(message))) object_method(x->filewatcher, sym(message));
}

// Packs four characters with the first in the highest byte: "tzdv" becomes 0x747A6476. The text
// must have at least four characters. The casts to unsigned char stop a byte above 127 from
// spreading its sign into the higher bytes.
t_fourcc fourcc(const char *t) {
  return ((t_fourcc)(unsigned char)t[0] << 24) | ((t_fourcc)(unsigned char)t[1] << 16) |
         ((t_fourcc)(unsigned char)t[2] << 8) | (t_fourcc)(unsigned char)t[3];
}

// No project, no type attribute and an unknown type all end in "audio".
const char *deviceKind(t_object *project) {
  t_symbol *type = project && object_attr_get(project, ps_tzdvtype) ? object_attr_getsym(project, ps_tzdvtype)
                                                                        : nullptr;
  const char *t = type ? type->s_name : "";
  if (!std::strcmp(t, "iiii")) return "instrument";
  if (!std::strcmp(t, "mmmm")) return "midi";
  if (!std::strcmp(t, "nagg")) return "notealgorithm_generator";
  if (!std::strcmp(t, "natt")) return "notealgorithm_transformation";
  return "audio";
}

// Step 4 of a save: the document text, or the device builder's bytes.
t_zel_err documentText(Patcher *x, bool device, t_handle *h) {
  // The stored value is read as a symbol, and only its being there counts. It starts as null, so a
  // failed lookup means not frozen.
  t_symbol *frozen = nullptr;
  object_obex_lookup(&x->ob, ps_frozen, reinterpret_cast<t_object **>(&frozen));
  if (device && frozen) {
    post("freezing device...");
    if (!x->project || !zgetfn(x->project, ps_buildtohandle)) {
      object_error(&x->ob, "jpatcher_saveto: no project to build the device");
      return KERR_GENERIC;
    }
    // The method's result comes back in pointer form and is narrowed to an error code before the
    // test.
    auto err = (t_zel_err)(t_ptr_int)object_method(x->project, ps_buildtohandle, h, (void *)1, (void *)0);
    if (err != KERR_NONE) return err;
    post("freeze complete");
    return KERR_NONE;
  }
  // A device that isn't frozen takes this way too and gets the same JSON text as a plain patcher.
  return jpatcher_savetohandle(&x->ob, h);
}

// 0, or the failure's code with the system's error number (0 when the
// failure was not the system's) in systemError.
short writeFile(const char *name, short path, t_handle h, bool raw, int *systemError) {
  zel::files::Replacement file;
  // Cleared first, so a value found after a failure dates from this write and not from an older
  // call. It is read before the Replacement's destructor runs, which could change it.
  errno = 0;
  short failed = file.open(name, path);
  if (!failed) {
    t_ptr_size n = (t_ptr_size)sysmem_handlesize(h);
    // Raw output goes out byte for byte with its size in n. The text call converts line breaks to
    // the platform's own, which would damage a device's binary data.
    t_zel_err err = raw ? sysfile_write(file.file(), &n, *h) : sysfile_writetextfile(file.file(), h, TEXT_LB_NATIVE);
    // The commit is reached only after a successful write, and its own failure is returned the
    // same way.
    failed = err != KERR_NONE ? (short)err : file.commit();
  }
  *systemError = failed ? errno : 0;
  return failed;
}

long savesingletonsOn() {
  t_object *app = ps_zel->s_thing;
  return app && !object_isnogood(app) && object_attr_get(app, ps_savesingletons)
             ? (long)object_attr_getlong(app, ps_savesingletons)
             : 0;
}

void addToSearchPath(Patcher *x, const char *name, short path) {
  char file[MAX_PATH_CHARS];
  // Nothing is added or said when the folder is already in the search path or the full path can't
  // be built.
  if (path_insearchpath(path) || path_topathname(path, name, file) != 0) return;
  if (path_addfile(file) != 0) return;
  short settings = 0;
  // The file has been added by now; only the message is held back when its folder lies inside the
  // preferences folder.
  if (preferences_path(nullptr, 0, &settings) == 0 && settings && path_inpath(path, settings)) return;
  // Room for the longest name plus the fixed words of the message; snprintf would cut the text and
  // not overrun.
  char text[MAX_PATH_CHARS + 64];
  std::snprintf(text, sizeof text, "%s added to the search path.", name);
  jpatcher_error_obtrusive(&x->ob, nullptr, text, "Click to modify this setting", ps_zel_savesingletonspref,
                           ps_savesingletons_noshow);
}

// The file now holds the patcher and its embedded subpatchers as they are:
// each takes its controller's top serial number as the saved one, so that
// it reads clean until the next edit, and its views hear "dirty".
long markSaved(t_object *patcher, void *root) {
  Patcher *p = asPatcher(patcher);
  if (p && p->controller && zgetfn(p->controller, ps_marksaved)) object_method(p->controller, ps_marksaved);
  // The root is left out here because markTreeSaved updates it afterwards through
  // jpatcher_updatedirty.
  if (patcher != root) jpatcher_patchernotify(patcher, ps_dirty);
  return 0;
}
void markTreeSaved(Patcher *x) {
  jpatcher_traverse_flags(&x->ob, markSaved, &x->ob, nullptr, 1);
  jpatcher_updatedirty(&x->ob);
}

// ---- the steps of a save (jpatcher_saveto) ----
// For a save of the file that holds the patcher: the nearest patcher above
// an embedded one that has a file, or null.
Patcher *fileHolder(Patcher *x) {
  // Climbs from box to containing patcher until one has a path. If file F holds A and A holds B,
  // the answer for B is F. It is null when x has a path of its own, when x sits in no box, or when
  // nothing above has a file.
  for (Patcher *p = x; p && !p->path && asBox(p->box);) {
    Patcher *up = asPatcher(asBox(p->box)->patcher);
    if (up && up->path) return up;
    p = up;
  }
  return nullptr;
}

// True when the patcher's saver took the text and saved it itself.
bool savedBySaver(Patcher *x) {
  if (!x->saver || !zgetfn(x->saver, ps_goandsave)) return false;
  t_handle h = nullptr;
  long done = 0;
  // The error code is not looked at, so the saver can be handed a null handle.
  jpatcher_dosavetohandle(&x->ob, &h);
  object_method(x->saver, ps_goandsave, &x->ob, h, &done);
  // The text is freed right after the call, so the saver must have finished with it or copied it.
  // If done is still 0, the ordinary save builds the text afresh.
  if (h) sysmem_freehandle(h);
  return done != 0;
}

// The text the file gets, in *h. A failure (an empty text too: the runtime
// flags, a failed writer; it never replaces a file) is reported, frees the
// text and ends the save.
t_zel_err textToSave(Patcher *x, bool device, const char *name, t_handle *h) {
  // The caller must pass *h as null, for it is tested and perhaps freed below even when nothing
  // was written to it.
  t_zel_err err = documentText(x, device, h);
  x->savingview = nullptr;
  // Success without text becomes an error here. Under the runtime flags, for example,
  // jpatcher_savetohandle returns KERR_NONE and leaves the handle null.
  if (err == KERR_NONE && (!*h || sysmem_handlesize(*h) == 0)) err = (t_zel_err)KERR_GENERIC;
  if (err == KERR_NONE) return KERR_NONE;
  if (*h) sysmem_freehandle(*h);
  *h = nullptr;
  object_error(&x->ob, "jpatcher_saveto: error %d writing %s", (int)err, name);
  // jpatcher_saveto returns at once on this error and never reaches its own reset of savepath.
  x->savepath = 0;
  return err;
}

// Says where and why: the full path and the system's own words.
void reportWriteFailure(Patcher *x, const char *name, short path, short written, int systemError) {
  char where[MAX_PATH_CHARS];
  // When no full path can be built, the bare name is reported instead.
  if (path_topathname(path, name, where) != 0) strncpy_zero(where, name, sizeof where);
  if (systemError)
    object_error(&x->ob, "jpatcher_saveto: error writing %s: %s", where, std::strerror(systemError));
  else
    object_error(&x->ob, "jpatcher_saveto: error %d writing %s", (int)written, where);
}

// After the file is written: the search path learns a file saved as a
// singleton, and "zel" hears of a written device.
void announceWritten(Patcher *x, const char *name, short path, bool device) {
  // Snippets and patchers with a project are left out of the search path.
  if (savesingletonsOn() && jpatcher_filetype(&x->ob) != fourcc("mSnp") && !x->project) addToSearchPath(x, name, path);
  if (!device) return;
  t_object *app = ps_zel->s_thing;
  if (!app || object_isnogood(app)) return;
  t_atom a[4];
  // Three atoms are always sent: the kind, the file name and the folder. A browser text that is
  // not empty becomes the fourth, which fills the array.
  long n = 3;
  atom_setsym(a, sym(deviceKind(x->project)));
  atom_setsym(a + 1, gensym(name));
  atom_setlong(a + 2, path);
  t_symbol *browser =
      x->project && object_attr_get(x->project, ps_browsertext) ? object_attr_getsym(x->project, ps_browsertext) : nullptr;
  if (browser && browser != empty()) atom_setsym(a + n++, browser);
  object_method_typed(app, ps_maketzdv, n, a, nullptr);
}

// The patcher now belongs to the written file: its name, its clean state
// (and its subpatchers'), its snapshots' origin or the watcher's other
// clients, and its own project's folder.
void takeSavedFile(Patcher *x, bool own, const char *name, short path) {
  x->imported = 0;
  // An embedded patcher saved to its own file keeps its name and gets no "clean" message, unless
  // it is an edited abstraction. Saving under another name, or saving a patcher without a parent,
  // passes the test.
  if (!(own && parentOf(x) && !x->editedabstraction)) {
    object_method(&x->ob, ps_filename, gensym(name), (void *)(t_ptr_int)path, (void *)0);
    object_method(&x->ob, ps_clean);
  }
  markTreeSaved(x);
  if (own) {
    // The snapshots take the patcher's name as their origin, or its title when the name is empty.
    snapshotlist_rewriteorigin(x->snapshots, x->name != empty() ? x->name : x->title);
  } else {
    tellWatcher(x, "notifyotherclients");
  }
  x->sourcefilename = empty();
  if (x->project && x->ownsproject) {
    object_attr_setlong(x->project, ps_pluginvol, path);
    // The folder number itself is stored in the pointer slot, so whoever reads "vol" back must
    // treat it as a number and never as an object.
    object_obex_store(&x->ob, ps_vol, reinterpret_cast<t_object *>((t_ptr_int)path));
    // Sent last, so the project finds the new folder already in both places.
    if (zgetfn(x->project, ps_parentpatcher_changed)) object_method(x->project, ps_parentpatcher_changed);
  }
}

}  // namespace

void addWriteMethods(t_class *c) {
  class_addmethod(c, asMethod(jpatcher_appendtodictionary), "appendtodictionary", atomtype_cant, 0);
  class_addmethod(c, asMethod(jpatcher_savetohandle), "savetohandle", atomtype_cant, 0);
  // jpatcher_dowrite, which sends "saveto", makes the same runtime test before it does so.
  if (!runtimeMode()) class_addmethod(c, asMethod(jpatcher_saveto), "saveto", atomtype_cant, 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_set_sortpatcherdictonsave(long on) { g_sortOnSave = on != 0; }
long jpatcher_get_sortpatcherdictonsave(void) { return g_sortOnSave ? 1 : 0; }

// Adds a single key to d, ps_patcher, whose dictionary holds settings, boxes, lines and the later
// parts, in that order.
t_zel_err jpatcher_appendtodictionary(t_object *patcher, t_dictionary *d) {
  Patcher *x = asPatcher(patcher);
  if (!d) return KERR_GENERIC;
  if (!x) return KERR_GENERIC;
  const bool top = !g_saveTop;
  if (top) g_saveTop = patcher;
  const bool visible = patcherVisible(x);
  t_dictionary *p = dictionary_new();
  if (!p) {
    if (top) g_saveTop = nullptr;
    return KERR_GENERIC;
  }
  // The new dictionary is attached while still empty and filled through p, so from here on it
  // belongs to d and is not freed separately.
  dictionary_appenddictionary(d, ps_patcher, reinterpret_cast<t_object *>(p));
  appendSettings(p, x, visible);
  jpatcher_doappendboxestodictionary(patcher, p, 0);
  // From the last cord to the first, as for boxes: the reader links each
  // cord at the front, so loading rebuilds the same list and the same order
  // of connections (which decides between receivers at the same place).
  const std::vector<t_object *> cords = items(x->lines);
  Accumulator lines{x, ps_patchline, 0, (long)cords.size(), nullptr};
  lines.atoms = lines.capacity > 0 ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * lines.capacity)) : nullptr;
  // After a failed allocation the capacity drops to 0, so each append is refused instead of
  // writing through the null pointer.
  if (!lines.atoms) lines.capacity = 0;
  for (auto it = cords.rbegin(); it != cords.rend(); ++it) jpatcher_appendobjtoatomarray(*it, &lines);
  appendArray(p, "lines", lines);
  appendLater(p, x);
  if (top) g_saveTop = nullptr;
  return KERR_NONE;
}

// With onlymarked set, the first pass counts the boxes that pass jpatcher_box_checktemp, and the
// second applies the same test through jpatcher_maybeappendboxtoatomarray. The two tests must stay
// alike, or the capacity no longer fits what is appended.
t_zel_err jpatcher_doappendboxestodictionary(t_object *patcher, t_dictionary *d, long onlymarked) {
  Patcher *x = asPatcher(patcher);
  if (!x || !d) return KERR_GENERIC;
  Accumulator acc{x, ps_box, 0, 0, nullptr};
  // One pass copies the list, so the walk from its end costs O(1) a box.
  std::vector<t_object *> boxes = items(x->boxes);
  for (t_object *box : boxes)
    if (!onlymarked || jpatcher_box_checktemp(patcher, box)) ++acc.capacity;
  acc.atoms = acc.capacity > 0 ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * acc.capacity)) : nullptr;
  if (!acc.atoms) acc.capacity = 0;
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    if (onlymarked)
      jpatcher_maybeappendboxtoatomarray(*it, &acc);
    else
      jpatcher_appendobjtoatomarray(*it, &acc);
  }
  return appendArray(d, "boxes", acc);
}

// The object writes itself into a dictionary of its own, which is then wrapped under the
// accumulator's key, so an array element has the shape box: {...}. Until that wrapping, every
// early return has to free the object's dictionary.
void jpatcher_appendobjtoatomarray(t_object *object, void *accumulator) {
  auto *acc = static_cast<Accumulator *>(accumulator);
  if (!object || !acc) return;
  t_dictionary *own = dictionary_new();
  if (!own) return;
  dictionary_readonly(own, 1);
  object_method(object, ps_appendtodictionary, own);
  // An object that wrote nothing gets no array element, which is how it stays out of the file.
  if (dictionary_getentrycount(own) == 0) {
    freeobject(reinterpret_cast<t_object *>(own));
    return;
  }
  if (acc->count >= acc->capacity) {
    bug("jpatcher_appendobjtoatomarray: overflow");
    freeobject(reinterpret_cast<t_object *>(own));
    return;
  }
  t_dictionary *entry = dictionary_new();
  if (!entry) {
    freeobject(reinterpret_cast<t_object *>(own));
    return;
  }
  dictionary_readonly(entry, 1);
  dictionary_appenddictionary(entry, acc->key, reinterpret_cast<t_object *>(own));
  // The count moves only once an entry is complete, so the filled atoms have no gaps.
  atom_setobj(acc->atoms + acc->count++, entry);
}

void jpatcher_maybeappendboxtoatomarray(t_object *box, void *accumulator) {
  auto *acc = static_cast<Accumulator *>(accumulator);
  if (acc && jpatcher_box_checktemp(&acc->patcher->ob, box)) jpatcher_appendobjtoatomarray(box, accumulator);
}

void jpatcher_maybeappendlinetoatomarray(t_object *cord, void *accumulator) {
  // The mark is only as fresh as the last jpatcher_appendlinestodictionary, which sets it.
  Patchline *l = asPatchline(cord);
  if (l && l->mark) jpatcher_appendobjtoatomarray(cord, accumulator);
}

// Writes just the cords named by the monikers, in four passes: clear the marks, set them, count
// them, append. As the mark is a flag, a cord named twice is written once.
t_zel_err jpatcher_appendlinestodictionary(t_object *patcher, t_dictionary *d, long count, t_atom *monikers) {
  Patcher *x = asPatcher(patcher);
  if (!x || !d) return KERR_GENERIC;
  const std::vector<t_object *> cords = items(x->lines);
  // Marks are not cleared after use, so without this pass the cords of an earlier call would be
  // written again.
  for (t_object *c : cords)
    if (Patchline *l = asPatchline(c)) l->mark = 0;
  for (long i = 0; i < count && monikers; ++i) {
    if (monikers[i].a_type != atomtype_obj) continue;
    // A moniker that leads to something other than a cord gives null and is passed over.
    Patchline *cord =
        asPatchline(jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(monikers + i))));
    if (cord) cord->mark = 1;
  }
  Accumulator acc{x, ps_patchline, 0, 0, nullptr};
  for (t_object *c : cords)
    if (Patchline *l = asPatchline(c); l && l->mark) ++acc.capacity;
  acc.atoms = acc.capacity > 0 ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * acc.capacity)) : nullptr;
  if (!acc.atoms) acc.capacity = 0;
  // Goes from first to last, where the whole-patcher write goes from last to first.
  for (t_object *c : cords) jpatcher_maybeappendlinetoatomarray(c, &acc);
  return appendArray(d, "lines", acc);
}

t_zel_err jpatcher_appendclassnamespacetodictionary(t_object *patcher, t_dictionary *d) {
  Patcher *x = asPatcher(patcher);
  if (!x || !d) return KERR_GENERIC;
  // A patcher without a namespace is written as ps_box, so the key is never missing for that
  // reason.
  return dictionary_appendsym(d, ps_classnamespace, x->classnamespace ? x->classnamespace : ps_box);
}

t_zel_err jpatcher_appendappversiontodictionary(t_dictionary *d) {
  t_dictionary *v = d ? dictionary_new() : nullptr;
  if (!v) return KERR_GENERIC;
  // Each part takes four bits of the version word, so it ranges from 0 to 15. A word of 0x0123
  // gives major 1, minor 2 and revision 3.
  const long word = zelversion();
  dictionary_appendlong(v, ps_major, (word >> 8) & 0xf);
  dictionary_appendlong(v, ps_minor, (word >> 4) & 0xf);
  dictionary_appendlong(v, ps_revision, word & 0xf);
  dictionary_appendsym(v, ps_architecture, ps_x64);
  dictionary_appendlong(v, ps_modernui, 1);
  dictionary_appenddictionary(d, ps_appversion, reinterpret_cast<t_object *>(v));
  return KERR_NONE;
}

// Null is treated as an empty text and so stands before everything else.
long jpatcher_string_cmpfn(const char *a, const char *b) { return textBefore(a ? a : "", b ? b : ""); }

long jpatcher_sortdictionary_bykeys_cmpfn(void *a, void *b) {
  auto *ea = static_cast<t_dictionary_entry *>(a), *eb = static_cast<t_dictionary_entry *>(b);
  return jpatcher_string_cmpfn(ea->key->s_name, eb->key->s_name);
}

// If either entry lacks an id, the answer is 0 from both sides and the pair has no order.
long jpatcher_dictionary_cmpfn_id(void *a, void *b) {
  t_symbol *ia = nullptr, *ib = nullptr;
  if (dictionary_getsym(static_cast<t_dictionary *>(a), ps_id, &ia) != KERR_NONE || !ia ||
      dictionary_getsym(static_cast<t_dictionary *>(b), ps_id, &ib) != KERR_NONE || !ib)
    return 0;
  return jpatcher_string_cmpfn(ia->s_name, ib->s_name);
}

// Compares the source ids first, then the destination ids, and the numbers only when both ends
// match. There the larger number answers 1: between the same two boxes, source number 2 against 0
// gives 1, so numbers run against the direction of the ids. An entry with an unreadable end
// answers 0.
long jpatcher_dictionary_cmpfn_line(void *a, void *b) {
  auto *da = static_cast<t_dictionary *>(a), *db = static_cast<t_dictionary *>(b);
  t_symbol *sa = nullptr, *sb = nullptr, *ta = nullptr, *tb = nullptr;
  t_atom_long oa = 0, ob = 0, ia = 0, ib = 0;
  if (!endOf(da, "source", &sa, &oa) || !endOf(db, "source", &sb, &ob) || !endOf(da, "destination", &ta, &ia) ||
      !endOf(db, "destination", &tb, &ib))
    return 0;
  // Symbols are unique for each text, so comparing pointers is enough to find equal ids.
  if (sa == sb && ta == tb) return oa != ob ? (oa > ob ? 1 : 0) : (ia >= ib ? 1 : 0);
  if (sa == sb) return jpatcher_string_cmpfn(ta->s_name, tb->s_name);
  return jpatcher_string_cmpfn(sa->s_name, sb->s_name);
}

// Two cords with the same left end answer 0 both ways, unlike the text comparison.
long jpatcher_sortlines_cmpfun(void *a, void *b) {
  return leftmostEnd(static_cast<t_object *>(a)) < leftmostEnd(static_cast<t_object *>(b)) ? 1 : 0;
}

t_zel_err jpatcher_sortlines(t_object *, long count, t_atom *atoms) {
  if (count <= 0 || !atoms) return KERR_NONE;
  t_linklist *list = linklist_new();
  if (!list) return KERR_OUTOFMEM;
  for (long i = 0; i < count; ++i)
    if (auto *cord = static_cast<t_object *>(atom_getobj(atoms + i))) linklist_append(list, cord);
  linklist_sort(list, reinterpret_cast<t_cmpfn>(jpatcher_sortlines_cmpfun));
  for (long i = 0, n = (long)linklist_getsize(list); i < n; ++i)
    atom_setobj(atoms + i, linklist_getindex(list, i));
  // Releases the list but not the cords, which belong to the patcher.
  linklist_chuck(list);
  return KERR_NONE;
}

t_zel_err jpatcher_sortnameddictionary(t_dictionary *d, t_symbol *name) { return sortNamed(d, name, 0); }

t_zel_err jpatcher_sortdictionary(t_dictionary *d) {
  // The single bar makes both sorts run even when the first fails. The result is nonzero if either
  // failed, but with two different errors it may match neither code.
  return jpatcher_sortnameddictionary(d, ps_boxes) | jpatcher_sortnameddictionary(d, ps_lines);
}

t_zel_err jpatcher_dosavetohandle(t_object *patcher, t_handle *out) {
  const uint32_t flags = zel_target_flags_get();
  // Reports success without touching *out, so the caller must set the handle to null beforehand
  // and test it afterwards.
  if ((flags & ZEL_TARGET_RUNTIME) && !(flags & ZEL_TARGET_HOSTEDITION)) return KERR_NONE;
  Patcher *x = asPatcher(patcher);
  if (!x || !out) return KERR_GENERIC;
  // From here on there is a single way out at the bottom. Failures travel in err, so the event
  // context is closed and both objects are freed in each case.
  eventcontext_begin(EVENTCONTEXT_CLASS_SAVE, 0, 0, patcher);
  // Every subpatcher deepest first, then the patcher's own boxes.
  jpatcher_traverse_flags(patcher, jpatcher_savebang_traversefn, nullptr, nullptr, 2);
  t_jsonwriter *writer = jsonwriter_new();
  t_dictionary *d = dictionary_new();
  t_zel_err err = writer && d ? (t_zel_err)KERR_NONE : (t_zel_err)KERR_OUTOFMEM;
  if (err == KERR_NONE) err = jpatcher_appendtodictionary(patcher, d);
  if (err == KERR_NONE && g_sortOnSave) {
    // The results are ignored: a sort that fails leaves an order that can still be written.
    jpatcher_sortnameddictionary(d, ps_boxes);
    jpatcher_sortnameddictionary(d, ps_lines);
  }
  if (err == KERR_NONE) err = jsonwriter_writedictionary(writer, d);
  if (err == KERR_NONE) {
    // The order matters: fetch the handle, detach it from the writer, then free the writer.
    // Without the detach, freeing the writer would take the caller's text with it.
    jsonwriter_getoutput(writer, out);
    jsonwriter_detachoutput(writer, 1);
  }
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  if (writer) freeobject(reinterpret_cast<t_object *>(writer));
  eventcontext_end();
  return err;
}

t_zel_err jpatcher_savetohandle(t_object *patcher, t_handle *out) {
  const uint32_t flags = zel_target_flags_get();
  if ((flags & ZEL_TARGET_RUNTIME) && !(flags & ZEL_TARGET_HOSTEDITION)) return KERR_NONE;
  return jpatcher_dosavetohandle(patcher, out);
}

// A failure returns before takeSavedFile, so the patcher keeps its old name and its unsaved state.
// The error code is a text error from textToSave or the write's own code.
t_zel_err jpatcher_saveto(t_object *patcher, t_object *view, const char *name, short path, long flags) {
  Patcher *x = asPatcher(patcher);
  if (!x || !name || !*name) return KERR_GENERIC;
  x->savingview = nullptr;
  if (flags & 1) {
    // The holder's file contains this patcher, so the holder is saved in its place. Bit 1 is
    // cleared for that call, which therefore can't redirect again.
    if (Patcher *file = fileHolder(x)) return jpatcher_saveto(&file->ob, nullptr, name, path, flags & ~1L);
  } else {
    x->savingview = view;
  }
  if (savedBySaver(x)) return KERR_NONE;
  // Must be worked out before takeSavedFile, which gives the patcher the new file name and would
  // make the comparison true.
  const bool own = sameFile(x, name, path);
  // Holds the target folder while the text is made and written; 0 means no save is going on.
  x->savepath = path;
  const bool device = jpatcher_filetype(patcher) == fourcc("tzdv");
  t_handle h = nullptr;
  const t_zel_err err = textToSave(x, device, name, &h);
  if (err != KERR_NONE) return err;
  if (own) tellWatcher(x, "stop");
  int systemError = 0;
  const short written = writeFile(name, path, h, device, &systemError);
  if (written)
    reportWriteFailure(x, name, path, written, systemError);
  else
    announceWritten(x, name, path, device);
  if (!own) tellWatcher(x, "start");
  sysmem_freehandle(h);
  x->savepath = 0;
  if (written) return written;
  takeSavedFile(x, own, name, path);
  return KERR_NONE;
}

// The tests go from special to general and the first match decides: device, snippet, plain
// patcher, the type given by the associated object, and last a type built from the namespace's
// name.
t_symbol *jpatcher_getfiletype(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return empty();
  t_object *tzdv = nullptr;
  if (x->project && object_obex_lookup(patcher, ps_hashtzdv, &tzdv) == 0 && tzdv) return ps_tzdv;
  if (x->snippetinfo) return ps_mSnp;
  t_symbol *space = x->classnamespace ? x->classnamespace : empty();
  // A missing, empty or ps_box namespace is an ordinary patcher.
  if (space == empty() || space == ps_box) return ps_JSON;
  t_object *owner = x->assoc;
  if (owner && !object_isnogood(owner) && zgetfn(owner, ps_getpatcherfiletype)) {
    t_fourcc code = 0;
    object_method(owner, ps_getpatcherfiletype, &code);
    // An associated object that answers 0 settles it: the type is empty and no code is made from
    // the name.
    if (!code) return empty();
    t_symbol *s = nullptr;
    fileformat_filetypetosym(code, &s);
    return s ? s : empty();
  }
  const char *n = space->s_name;
  // The code uses the fifth character, so shorter names have no type.
  if (std::strlen(n) <= 4) return empty();
  // The fifth character comes first and keeps its case, followed by the first three in capitals:
  // "synth" gives "hSYN".
  char type[5] = {n[4], (char)std::toupper((unsigned char)n[0]), (char)std::toupper((unsigned char)n[1]),
                  (char)std::toupper((unsigned char)n[2]), 0};
  return gensym(type);
}

// Returns 0 when the patcher has no type, which matches none of the codes that the save steps
// compare it with.
t_fourcc jpatcher_filetype(t_object *patcher) {
  t_fourcc type = 0;
  t_symbol *s = jpatcher_getfiletype(patcher);
  if (s && s != empty()) fileformat_symtofiletype(s, &type);
  return type;
}

t_symbol *jpatcher_getfilepath(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return empty();
  std::string out;
  char full[MAX_PATH_CHARS];
  const char *file = x->filename ? x->filename->s_name : "";
  // A negative path is used directly as a folder. A positive one is resolved through the host's
  // device or, failing that, the top patcher's collective. With 0 only the file name is left.
  if (x->path < 0) {
    if (path_topathname(x->path, file, full) == 0) out = full;
  } else if (x->path > 0) {
    t_object *device = nullptr;
    object_obex_lookup(patcher, ps_hashplugdevice, &device);
    t_atom answer;
    // Preset to the empty symbol, so a device that answers without setting a value leads to the
    // bare file name below.
    atom_setsym(&answer, empty());
    if ((zel_target_flags_get() & ZEL_TARGET_HOSTEDITION) && device && !object_isnogood(device) &&
        object_method_typed(device, ps_getpath, 0, nullptr, &answer) == KERR_NONE &&
        answer.a_type == atomtype_sym) {
      out = atom_getsym(&answer)->s_name;
    } else {
      Patcher *top = asPatcher(topOf(x));
      if (top && top->collective && path_topathname(xpcoll_getpath(top->collective), file, full) == 0) out = full;
    }
  }
  if (out.empty() && *file) out = file;
  // At most 2047 bytes, which leaves room for the closing zero in a buffer of 2048.
  if (out.size() >= 2048) out.resize(2047);
  return gensym(out.c_str());
}

// Gives the folder alone, by asking for the path of an empty file name. Unlike
// jpatcher_getfilepath it does not ask the host's device, and a patcher without a path gives the
// empty symbol.
t_symbol *jpatcher_getpathname(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x || x->path == 0) return empty();
  short path = x->path;
  if (path > 0) {
    Patcher *top = asPatcher(topOf(x));
    if (!top || !top->collective) return empty();
    path = xpcoll_getpath(top->collective);
  }
  char full[MAX_PATH_CHARS];
  return path_topathname(path, "", full) == 0 ? gensym(full) : empty();
}

void jpatcher_dowrite(t_object *patcher) {
  if (runtimeMode()) return;
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  // A patcher with a view leaves the whole save to that view; the rest of the function is for
  // patchers without one.
  if (t_object *v = firstView(x)) {
    object_method(v, ps_rawwindsave);
    return;
  }
  t_symbol *filepath = jpatcher_getfilepath(patcher);
  // A patcher that has no file yet is not written, and nothing is reported.
  if (!filepath || filepath == empty()) return;
  short path = 0;
  char name[MAX_PATH_CHARS] = "";
  if (path_frompathname(filepath->s_name, &path, name) != 0 || !name[0]) return;
  // Sent without a view and with flags 0, so this patcher itself is saved and not the one that
  // holds it.
  object_method(patcher, ps_saveto, nullptr, name, (void *)(t_ptr_int)path, (void *)0);
}

void jpatcher_dowriteas(t_object *patcher) {
  if (runtimeMode()) return;
  Patcher *x = asPatcher(patcher);
  // Without a view there is nothing to ask for a new name, so the call does nothing.
  if (t_object *v = x ? firstView(x) : nullptr) object_method(v, ps_rawwindsaveas);
}

}  // extern "C"
