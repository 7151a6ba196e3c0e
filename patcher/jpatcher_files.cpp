// The files a patcher depends on: one entry per external class and per
// abstraction file, listed ("listfiles") or copied into one folder with
// the files its objects report through their file-usage messages
// ("collectfiles").

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/binbuf.h"
#include "zel/defer.h"
#include "zel/locatefile.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"
#include "zel/fileformat.h"
#include "zel/fileusage.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::patcher {
namespace {

// Walks a patcher's boxes and nested subpatchers to gather the files they rest on, then either
// prints the list into a text window or copies the files to a destination folder. Both paths start
// from uniqueList, which fills a vector of Entry; listing sorts and formats it, while collecting
// hands each entry to collectObject. Collecting then makes a second walk that builds a binbuf of
// file-usage messages and evaluates it with a temporary collector object as receiver, with the
// destination passed through a file-level variable. A separate part refreshes file paths, first
// for the patcher's own file and otherwise box by box.
constexpr int kMaxDepth = 256;
// File names from file-usage messages: as long as the path layer takes.
constexpr size_t kMaxUsageName = 256;

// The object pointer is borrowed: entries are built, used and dropped within one call, and must
// not be kept past the life of the patcher they came from. The name is the key for duplicates and
// sorting; for a patcher it can differ from what listName shows.
struct Entry {
  t_object *object;
  bool patcher;
  std::string name;  // the patcher's name, or the class name
};

// Null and empty symbols both come out as an empty string, so callers need a single empty() test.
std::string text(t_symbol *s) { return s && s->s_name[0] ? s->s_name : ""; }

// A patcher's name in the list: its file name, else its title, else the
// file it was loaded from.
std::string listName(Patcher *x) {
  std::string n = text(x->filename);
  if (n.empty()) n = text(x->title);
  if (n.empty()) n = text(x->sourcefilename);
  return n;
}

// A patcher without a path or a name gets no entry, but uniqueList still descends into it, so
// files used inside an embedded subpatcher are found. Two instances of one abstraction share a
// name and give one entry.
void addPatcher(Patcher *p, std::vector<Entry> &out) {
  if (!p || !p->path || text(p->name).empty()) return;
  for (const Entry &e : out)
    if (e.patcher && e.name == text(p->name)) return;
  out.push_back({&p->ob, true, text(p->name)});
}

void uniqueList(Patcher *x, std::vector<Entry> &out, int depth) {
  // The depth limit ends the recursion if patchers nest without end. Depths 0 to 256 are walked,
  // and anything deeper is silently left out.
  if (!x || depth > kMaxDepth) return;
  for (t_object *box : boxObjects(x)) {
    t_object *o = jbox_get_object(box);
    if (!o || object_isnogood(o)) continue;
    if (Patcher *p = asPatcher(o)) {
      // Patchers and externals are compared only with their own kind, so an abstraction and an
      // external of the same name both stay in the list.
      addPatcher(p, out);
    } else if (class_getpath(object_class(o))) {
      // Reached only for a class with a nonzero path; other classes get no entry. The first object
      // met of a class stands for it.
      const std::string cls = object_classname(o)->s_name;
      bool seen = false;
      for (const Entry &e : out) seen = seen || (!e.patcher && e.name == cls);
      if (!seen) out.push_back({o, false, cls});
    }
    eachSubpatcherOf(o, [&](t_object *sub) -> long {
      // An object that is itself a patcher may come back as its own subpatcher. It was already
      // offered to addPatcher above, so only the descent into its boxes is wanted here.
      if (sub != o) addPatcher(asPatcher(sub), out);
      uniqueList(asPatcher(sub), out, depth + 1);
      return 0;
    });
  }
}

// Patchers first, then externals, each by name in byte order.
void sortEntries(std::vector<Entry> &entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    if (a.patcher != b.patcher) return a.patcher;
    // The comparison uses the stored name, not the one displayed, and byte order puts "Zoo" before
    // "apple".
    return a.name < b.name;
  });
}

// Measures what line prints between the label and the padding; the two must build the name alike
// or the path column goes out of line.
std::string firstColumnName(const Entry &e) {
  return e.patcher ? listName(asPatcher(e.object)) : e.name + ".zlo";
}

const char *kindLabel(t_object *o) {
  // The 64-bit method is looked up first, so a class that has both is labelled Tov64. Each label
  // is 15 characters long, spaces included, and line counts on that for its columns.
  if (zgetfn(o, ps_dsp64)) return "Tov64 Object   ";
  if (zgetfn(o, ps_dsp)) return "Tov32 Object   ";
  return "Zel Object     ";
}

std::string line(const Entry &e, size_t width) {
  std::string first, second;
  char where[MAX_PATH_CHARS] = "";
  if (e.patcher) {
    Patcher *p = asPatcher(e.object);
    first = std::string("Abstraction    ") + listName(p);
    if (path_topathname(p->path, text(p->filename).c_str(), where) == 0) second = where;
  } else {
    first = std::string(symbol_tr(gensym(kindLabel(e.object)))->s_name) + e.name + ".zlo";
    if (path_topathname(class_getpath(object_class(e.object)), "", where) == 0) second = where;
  }
  // The label takes 15 characters and 4 more make the gap. With width 10 the path starts at column
  // 29: "foo.zlo" with its label is 22 long and gets 7 spaces. A translated label that already
  // runs past the column is not cut. When no path name can be made, the line ends after the
  // padding.
  if (first.size() < width + 19) first.append(width + 19 - first.size(), ' ');
  return first + second + "\n";
}

std::vector<Entry> entriesOf(Patcher *x) {
  std::vector<Entry> entries;
  uniqueList(x, entries, 0);
  sortEntries(entries);
  return entries;
}

// ---- collecting ----

t_class *g_collectorClass = nullptr;
// The "addfile" message carries no destination, so the handler reads it from here. It holds a
// meaningful value only while jpatcher_collectfiles_to evaluates its list.
short g_destination = 0;

bool safeName(const char *name) {
  // A name from an object may not climb out of the destination folder.
  if (!name || !*name || std::strlen(name) > kMaxUsageName) return false;
  // Two dots in a row are refused wherever they stand, so "take..2.wav" fails while "take.2.wav"
  // passes.
  return !std::strchr(name, '/') && !std::strstr(name, "..");
}

// Runs once for each "addfile" message in the evaluated list. The file type is asked for only to
// learn whether the file can be read; a failure is posted and skips that one file, and the
// placeholder name ps_bracket_none is skipped without a message.
void collectorAddfile(t_object *, t_atom_long, t_symbol *name, t_atom_long path) {
  if (!name) return;
  if (!safeName(name->s_name)) {
    if (name != ps_bracket_none) error("can't open %s to include", name->s_name);
    return;
  }
  t_fourcc type = 0;
  if (!fileformat_filetype(name->s_name, (short)path, &type, nullptr, 0, 1)) {
    if (name != ps_bracket_none) error("can't open %s to include", name->s_name);
    return;
  }
  path_copyfile((short)path, name->s_name, g_destination, name->s_name);
}

// Receives the usage messages that collecting accepts but does not act on; only "addfile" copies
// anything.
void collectorNothing(t_object *) {}

void initCollector() {
  // The class is made once and kept. If class_new fails the pointer stays null, so the next
  // collection tries again and the current one copies only the entries.
  if (g_collectorClass) return;
  g_collectorClass = class_new("collector", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  if (!g_collectorClass) return;
  class_addmethod(g_collectorClass, zel::asMethod(collectorAddfile), "addfile", atomtype_long, atomtype_sym,
                  atomtype_long, 0);
  class_addmethod(g_collectorClass, zel::asMethod(collectorNothing), "addfilename", atomtype_long, atomtype_sym, 0);
  class_addmethod(g_collectorClass, zel::asMethod(collectorNothing), "addpathname", atomtype_long, atomtype_sym, 0);
  class_addmethod(g_collectorClass, zel::asMethod(collectorNothing), "copyfolder", atomtype_sym, atomtype_long, 0);
  class_addmethod(g_collectorClass, zel::asMethod(collectorNothing), "makefolder", atomtype_sym, 0);
  class_register(ps_nobox, g_collectorClass);
}

void collectObject(const Entry &e, short destination) {
  if (!e.patcher) {
    const std::string file = e.name + ".zlo";
    const short from = class_getpath(object_class(e.object));
    if (!from) return;
    // A bundle is a folder: copied whole.
    short bundle = 0;
    // The name resolves to a folder id of its own only when it is a folder; otherwise the external
    // is a plain file and is copied as one.
    if (path_getpath(from, file.c_str(), &bundle) == 0 && bundle) {
      short made = 0;
      path_copyfolder(bundle, destination, file.c_str(), 1, &made);
    } else {
      path_copyfile(from, file.c_str(), destination, file.c_str());
    }
    return;
  }
  Patcher *p = asPatcher(e.object);
  const std::string name = listName(p);
  if (name.empty()) {
    object_error(e.object, "%s", symbol_tr(gensym("Could not collect a patcher (it might be unsaved)"))->s_name);
    return;
  }
  path_copyfile(p->path, name.c_str(), destination, name.c_str());
}

// Follows the same route as uniqueList but keeps no record of what it has seen: an abstraction
// used three times has its contents asked three times.
void fileUsageOf(Patcher *x, t_binbuf *list, int depth) {
  if (!x || depth > kMaxDepth) return;
  for (t_object *box : boxObjects(x)) {
    t_object *o = jbox_get_object(box);
    if (!o || object_isnogood(o)) continue;
    fileutils_fileusage(list, o, box, nullptr);
    eachSubpatcherOf(o, [&](t_object *sub) -> long {
      fileUsageOf(asPatcher(sub), list, depth + 1);
      return 0;
    });
  }
}

// ---- paths after the search path changed ----

void fileChanged(t_object *patcher, t_symbol *, short, t_atom *) {
  // Looked up when the deferred call runs, so a patcher without the method is left alone.
  if (zgetfn(patcher, ps_filechanged)) object_method(patcher, ps_filechanged);
}

bool callsUpdatepath(t_object *o) {
  method m = o && !object_isnogood(o) ? zgetfn(o, ps_updatepath) : nullptr;
  // A class may answer the name with method_false, which counts as having no method, so the
  // fallbacks in updateBoxPath still get their turn.
  return m && m != zel::asMethod(method_false);
}

long updateBoxPath(Box *b, void *) {
  // A box that is its own object leaves o null, so it is not told twice.
  t_object *o = b->object && b->object != &b->ob ? b->object : nullptr;
  bool updated = false;
  if (callsUpdatepath(&b->ob)) {
    object_method(&b->ob, ps_updatepath);
    updated = true;
  } else if (callsUpdatepath(o)) {
    object_method(o, ps_updatepath);
    updated = true;
  }
  // Sent in addition to either "updatepath" call, not instead of it. The attribute fallback runs
  // only when none of the three methods was there.
  if (zgetfn(&b->ob, ps_box_updatepath)) {
    object_method(&b->ob, ps_box_updatepath);
  } else if (!updated) {
    // A class that names its file attribute resolves the file again when
    // the attribute is set to what it holds.
    t_object *target = o ? o : &b->ob;
    auto *attr = static_cast<t_symbol *>(class_extra_lookup(object_class(target), ps_file));
    if (attr && attr->s_name[0]) {
      long ac = 0;
      t_atom *av = nullptr;
      if (object_attr_getvalueof(target, attr, &ac, &av) == KERR_NONE && ac > 0)
        object_attr_setvalueof(target, attr, ac, av);
      // The getter allocates the atoms because it was handed a null pointer. They are freed
      // outside the success test, so an empty or failed read that still allocated does not leak.
      if (av) sysmem_freeptr(av);
    }
  }
  return 0;
}

}  // namespace
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_listfiles(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  char name[kPatcherNameBytes];
  jpatcher_namestring(patcher, name);
  const char *shown = text(x->name).empty() ? name : x->name->s_name;
  std::string title = symbol_tr(gensym("File List (%s)"))->s_name;
  std::string head = symbol_tr(gensym("Externals and subpatcher files for %s:\n"))->s_name;
  char buffer[MAX_PATH_CHARS + 64];
  std::snprintf(buffer, sizeof buffer, title.c_str(), shown);
  // The text editor is above the patcher library: it is made by class name.
  auto *window = static_cast<t_object *>(object_new(ps_nobox, ps_jed, (void *)nullptr, (void *)0));
  if (!window) return;
  object_attr_setsym(window, ps_title, gensym(buffer));
  std::snprintf(buffer, sizeof buffer, head.c_str(), shown);
  // This local hides the text() helper for the rest of the function, so symbols must be read
  // through the helper before this point.
  std::string text = buffer;
  const std::vector<Entry> entries = entriesOf(x);
  size_t width = 0;
  // All names are measured before the first line is written, because the padding depends on the
  // longest one.
  for (const Entry &e : entries) width = std::max(width, firstColumnName(e).size());
  for (const Entry &e : entries) text += line(e, width);
  object_method(window, ps_inserttext, (void *)text.c_str(), ps_utf_8);
  // Cleared after the insertion, which would otherwise leave the new window marked as edited.
  object_attr_setchar(window, ps_dirty, 0);
}

long jpatcher_is_kel_patcher(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x && x->assoc && !object_isnogood(x->assoc) && object_classname(x->assoc) == ps_kel_patcher;
}

long jpatcher_is_quox_patcher(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x && x->assoc && !object_isnogood(x->assoc) && object_classname(x->assoc) == ps_quoxpatcher;
}

long jpatcher_is_inside_quox_patcher(t_object *patcher) {
  // parentOf reads the creator only while it lives (it is held weakly).
  Patcher *x = asPatcher(patcher);
  t_symbol *quox = ps_quox;
  // The patcher itself is tested before its parents. The cap of 4096 steps ends the walk if the
  // parent chain ever loops.
  for (int depth = 0; x && depth < 4096; ++depth) {
    if (x->classnamespace == quox) return 1;
    x = asPatcher(parentOf(x));
  }
  return 0;
}

long jpatcher_updateobjectpaths(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return 0;
  if (x->path && !text(x->filename).empty()) {
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", x->filename->s_name);
    short path = 0;
    t_fourcc type = 0;
    // Read before jpatcher_filename stores the newly found path, as the comparison below needs the
    // old one.
    const short was = x->path;
    if (locatefile_extended(name, &path, &type, nullptr, 0) == 0) {
      jpatcher_filename(patcher, name, path);
      if (path != 0x7fff && path != was) {
        // A moved file is handled for the whole patcher: going from path 12 to 15 queues the
        // notice, returns 1 and skips the boxes. If the file is found at 12 again, the boxes are
        // walked instead and the answer is 0.
        defer_low(patcher, zel::asMethod(fileChanged), nullptr, 0, nullptr);
        return 1;
      }
    }
  }
  eachBox(x, updateBoxPath, nullptr);
  return 0;
}

void jpatcher_collectfiles_to(t_object *patcher, short destination) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  // Collection covers the whole document, even when the request comes from a nested subpatcher.
  Patcher *top = asPatcher(jpatcher_get_toppatcher(patcher));
  if (!top) top = x;
  std::vector<Entry> entries;
  uniqueList(top, entries, 0);
  // The top patcher itself, saved or not (unsaved posts an error).
  entries.push_back({&top->ob, true, text(top->name)});
  for (const Entry &e : entries) collectObject(e, destination);
  initCollector();
  t_binbuf *list = binbuf_new();
  t_object *collector = g_collectorClass ? static_cast<t_object *>(object_alloc(g_collectorClass)) : nullptr;
  if (list && collector) {
    // The list is complete before any of it is evaluated, so no file is copied during the walk.
    fileUsageOf(top, list, 0);
    t_symbol *cx = ps_pound_CX;
    // The symbol's binding and the destination are saved and put back around the evaluation, so an
    // outer collection or another owner of the symbol finds its own values again. The binding must
    // be restored before the collector is freed, or the symbol would point at a dead object.
    t_object *was = cx->s_thing;
    const short wasDestination = g_destination;
    cx->s_thing = collector;
    g_destination = destination;
    binbuf_eval(list, 0, nullptr, nullptr);
    g_destination = wasDestination;
    cx->s_thing = was;
  }
  if (collector) freeobject(collector);
  if (list) freeobject(reinterpret_cast<t_object *>(list));
  post("%s", symbol_tr(gensym("Collect Externals and Subpatchers complete"))->s_name);
}

}  // extern "C"
