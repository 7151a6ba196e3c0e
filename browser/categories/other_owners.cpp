// The plug-in owner (tabs of type descriptions), the two code-generation
// file owners, and the collections owner, whose rows are the members of the
// chosen collection rather than a selection.

#include <algorithm>
#include <cstring>

#include "browser/categories/owner_helpers.h"
#include "zel/collection.h"
#include "zel/host/method.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"

namespace zel::categories {

namespace {

// Serves four browser categories by filling the slots of one owner protocol; each initclass
// function builds a class and registers a factory that makes its owner. The plug-in and
// code-generation owners answer a query with a database selection, and their filter functions then
// shape each row. The collections owner hands back no selection: its finalize loads the
// collections, its ouc function turns a tab into a category option, its query turns that option
// into stored rows, and results, nthresult and filter read those rows. Text is mostly handed out
// as pointers into the owner's OwnerState, so it holds only until the next call that rewrites the
// buffer.
t_class *s_plugin_class = nullptr;
t_class *s_keldsp_class = nullptr;
t_class *s_kelrvx_class = nullptr;
t_class *s_collections_class = nullptr;

void noBasequery(t_fileowner *, long, Selection **out) { *out = nullptr; }
void noFinalize(t_fileowner *, long) {}

// Null when the allocation fails, which the factories pass on. The details height of 40 replaces
// the 0 that fileowner_alloc sets.
t_fileowner *makeOwner(t_class *c, OwnerKind kind, t_symbol *category, t_symbol *subkey, const char *label,
                       const char *description, const char *omnistring) {
  t_fileowner *x = fileowner_alloc(c, kind, category, subkey);
  if (!x) return nullptr;
  x->rowheight = 20;
  x->detailsheight = 40;
  x->label = gensym(label);
  x->description = gensym(description);
  x->omnistring = gensym(omnistring);
  return x;
}

// ---- plug-ins

bool isPluginVolume(const std::string &path) {
  // Compares the whole path, so a folder below one of these volumes, such as "TRV_VST:/x", does
  // not count as a volume.
  return path == "TRV_VST:/" || path == "TRV_VST3:/" || path == "TRV_AU:/";
}

// Flag 0 forgets the gathered types, so that the next basequery scans again. Another flag turns
// the table that pluginBaseresult filled into the sorted tab list and sets built, which stops
// further scans.
void pluginFinalize(t_fileowner *x, long flag) {
  OwnerState *st = x->st;
  if (flag == 0) {
    if (st->types) hashtab_clear(st->types);
    st->typeTabs.clear();
    st->built = 0;
    return;
  }
  st->typeTabs.clear();
  long count = 0;
  t_symbol **keys = nullptr;
  // With no table or no keys the tab list stays empty, and the category then shows just its "All"
  // tab.
  if (st->types && hashtab_getkeys(st->types, &count, &keys) == KERR_NONE && keys) {
    symbolarray_sort(count, keys);
    // Copies the symbol pointers, so the key array can be freed straight after while the tabs stay
    // valid.
    st->typeTabs.assign(keys, keys + count);
    sysmem_freeptr(keys);
  }
  st->built = 1;
}

void pluginBasequery(t_fileowner *x, long pass, Selection **out) {
  *out = nullptr;
  // Only pass 0 of an unbuilt owner yields a selection; otherwise out stays null and no base rows
  // are asked for.
  if (x->st->built || pass != 0) return;
  // The column order is a contract with pluginBaseresult, which reads the type from field 2 and
  // its description from field 3.
  Selection *s = newSelection("_filename, _kind, _type, _typedesc");
  s->add(" AND _kind IN (").bind("audioplugin").add(", ").bind("zelfortrelo").add(")");
  *out = s;
}

// Gathers the distinct type descriptions, one row at a time. Rows without a description are
// ignored, since they could not label a tab.
void pluginBaseresult(t_fileowner *x, long, long, long count, char **row) {
  const char *desc = field(row, count, 3);
  if (!desc) return;
  OwnerState *st = x->st;
  if (!st->types) {
    st->types = hashtab_new(0);
    // The values are symbols, which are shared across the process, so the table is flagged to hold
    // plain data and not objects to free.
    hashtab_flags(st->types, ownflag_data);
  }
  t_object *known = nullptr;
  // The first row with a description wins: with 40 plug-ins of one description, the table gets one
  // entry, holding the type of the first.
  if (hashtab_lookup(st->types, gensym(desc), &known) == KERR_NONE) return;
  const char *type = field(row, count, 2);
  hashtab_storesym(st->types, gensym(desc), gensym(type ? type : ""));
}

// The column order here is what pluginFilter reads by index, so the two must change together.
void pluginQuery(t_fileowner *, t_symbol *text, t_dictionary *options, Selection **out) {
  Selection *s = newSelection("_name, _path, _kind, _typedesc, _filename");
  s->add(" AND _kind IN (").bind("audioplugin").add(", ").bind("zelfortrelo").add(")");
  categoryowner_textcondition(*s, "_filename", text);
  t_symbol *category = nullptr;
  // The "All" tab comes with an empty dictionary from pluginOuc, so this condition is left out and
  // every type is listed.
  if (options && dictionary_getsym(options, ps_category, &category) == KERR_NONE && category && *category->s_name)
    s->add(" AND _typedesc = ").bind(category->s_name);
  s->add(" ORDER BY _name");
  *out = s;
}

// Shapes one row of pluginQuery: the display name is the plug-in's name, the description goes into
// the metadata as the category, and field 0 is replaced by a full path.
void pluginFilter(t_fileowner *x, long, long count, char **row, t_dictionary *, char **displayname, char *,
                  t_dictionary **metadata, t_symbol **kind) {
  OwnerState *st = x->st;
  const char *name = field(row, count, 0), *path = field(row, count, 1), *rowKind = field(row, count, 2);
  const char *desc = field(row, count, 3), *file = field(row, count, 4);
  // Copied into the owner's state because displayname is handed out as a pointer and has to
  // outlive this function.
  st->display = name ? name : "";
  *displayname = const_cast<char *>(st->display.c_str());
  *kind = gensym(rowKind ? rowKind : "");
  t_dictionary *meta = dictionary_new();
  dictionary_appendstring(meta, ps_category, desc ? desc : "");
  *metadata = meta;
  // The result's file name is the full path: plug-in volumes list by name.
  const std::string folder = path ? path : "";
  st->field0 = folder;
  // Tests for empty first, because back() on an empty string is undefined. A volume such as
  // "TRV_AU:/" already ends in a slash and gets no second one.
  if (st->field0.empty() || st->field0.back() != '/') st->field0 += "/";
  // For path "TRV_VST3:/" and name "Echo" this gives "TRV_VST3:/Echo"; for path "C:/plugs" and
  // file "echo.dll" it gives "C:/plugs/echo.dll".
  st->field0 += isPluginVolume(folder) ? (name ? name : "") : (file ? file : "");
  // Overwrites the caller's row in place. name still points to the old text, which is harmless as
  // both buffers were filled before this.
  if (count > 0 && row) row[0] = const_cast<char *>(st->field0.c_str());
}

// Builds the details from the name and the category that pluginFilter put in the metadata.
// mustfree is 0 because the text belongs to the owner's state; a null result gives an empty text.
void pluginMakedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  OwnerState *st = x->st;
  *mustfree = 0;
  st->details.clear();
  if (result) {
    t_dictionary *meta = metadataOf(result);
    const char *category = nullptr;
    if (meta) dictionary_getstring(meta, ps_category, &category);
    st->details = "<b>" + categoryowner_escape(resultText(result, "displayname").c_str()) + "</b><br />" +
                  categoryowner_escape(category ? category : "");
  }
  *text = const_cast<char *>(st->details.c_str());
}

void pluginFiltertab(t_fileowner *x, t_dictionary **out) {
  TabsBuilder tabs;
  tabs.add(gensym("All"));
  // Places the descriptions after "All", so tab 1 is typeTabs[0]. pluginOuc undoes this shift.
  for (t_symbol *desc : x->st->typeTabs) tabs.add(desc);
  *out = tabs.finish();
}

// Tab 0 and tabs out of range give an empty dictionary, meaning no type condition. With 3
// descriptions, tab 3 maps to typeTabs[2] and tab 4 to the empty dictionary.
void pluginOuc(t_fileowner *x, long tab, long, t_dictionary **out) {
  const auto &tabs = x->st->typeTabs;
  *out = tab >= 1 && tab <= static_cast<long>(tabs.size()) ? categoryOptions(tabs[tab - 1]) : dictionary_new();
}

// ---- code-generation files

Selection *kelSelection(const char *kind, t_symbol *text) {
  // One column is enough: kelFilter reads just field 0 and derives the kind from the owner, not
  // from the row.
  Selection *s = newSelection("_filename");
  s->add(" AND _kind = ").bind(kind);
  categoryowner_textcondition(*s, "_filename", text);
  s->add(" ORDER BY _filename");
  return s;
}

void keldspQuery(t_fileowner *, t_symbol *text, t_dictionary *, Selection **out) { *out = kelSelection("keldsp", text); }
void kelrvxQuery(t_fileowner *, t_symbol *text, t_dictionary *, Selection **out) { *out = kelSelection("kelrvx", text); }

// Shared by both code-generation owners. A row without a file name is skipped before any output is
// set; for the others the name without its extension is displayed.
void kelFilter(t_fileowner *x, long, long count, char **row, t_dictionary *, char **displayname, char *skip,
               t_dictionary **metadata, t_symbol **kind) {
  const char *name = field(row, count, 0);
  if (!name) {
    *skip = 1;
    return;
  }
  x->st->display = categoryowner_stripext(name);
  *displayname = const_cast<char *>(x->st->display.c_str());
  *kind = gensym(x->st->kind == OwnerKind::KelDsp ? "keldsp" : "kelrvx");
  *metadata = dictionary_new();
}

void kelMakedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  *mustfree = 0;
  x->st->details = result ? "<b>" + resultText(result, "filename") + "</b><br />" : "";
  *text = const_cast<char *>(x->st->details.c_str());
}

void allOnlyFiltertab(t_fileowner *, t_dictionary **out) {
  TabsBuilder tabs;
  tabs.add(gensym("All"));
  *out = tabs.finish();
}

void emptyOuc(t_fileowner *, long, long, t_dictionary **out) { *out = dictionary_new(); }

// ---- collections

void dropCollections(OwnerState *st) {
  // The owner holds these objects, so they are freed before the list is cleared. Resetting built
  // lets the next finalize load them afresh.
  for (t_object *c : st->collections) object_free(c);
  st->collections.clear();
  st->built = 0;
}

// Asks the collection itself for its name. The result is a symbol, unique for its text, so callers
// may compare it by pointer.
t_symbol *collectionName(t_object *c) { return c ? static_cast<t_symbol *>(object_method(c, ps_getname)) : nullptr; }

// Here flag 0 frees the collections, and another flag loads them once; while built is set, a
// repeated call changes nothing.
void collectionsFinalize(t_fileowner *x, long flag) {
  OwnerState *st = x->st;
  if (flag == 0) {
    if (st->built) dropCollections(st);
    return;
  }
  if (st->built) return;
  const long flags = COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES;
  // Names arrive in text order, and this order becomes the tab order. A name that no longer
  // resolves to a collection is passed over, so tab indexes follow the stored list and not the
  // names.
  for (t_symbol *name : sortedCollectionNames(flags))
    if (t_object *c = collection_findnamed(name, flags)) st->collections.push_back(c);
  st->built = 1;
}

// Looks up the kind of one file by name. A failed search or an unknown file gives the empty
// symbol, and of several kinds the first returned is taken.
t_symbol *kindOf(const char *file) {
  Selection s;
  s.add("SELECT DISTINCT _kind FROM _things WHERE _filename = ").bind(file);
  t_db_result *result = nullptr;
  t_symbol *kind = ps_;
  if (zel::search::unibrowser_search_run(s, &result) == 0 && result) {
    // The text belongs to the result, so it is made a symbol before the result is freed.
    if (db_result_numrecords(result) > 0)
      if (const char *k = db_result_string(result, 0, 0)) kind = gensym(k);
    object_free(result);
  }
  return kind;
}

// A text of at most 511 characters, in lower case.
std::string lowered(const char *text) {
  std::string s(text ? text : "");
  if (s.size() > 511) s.resize(511);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be in a plain char.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Fills the row lists in place of a selection, so out stays null. Collects candidates from the
// chosen collection first, then keeps those whose file name matches the text.
void collectionsQuery(t_fileowner *x, t_symbol *text, t_dictionary *options, Selection **out) {
  *out = nullptr;
  OwnerState *st = x->st;
  // Cleared before any early return, so that a missing or unknown category shows no rows instead
  // of those of the last query. The three lists share one index and must stay equally long.
  st->rowFiles.clear();
  st->rowPaths.clear();
  st->rowKinds.clear();
  t_symbol *category = nullptr;
  if (!options || dictionary_getsym(options, ps_category, &category) != KERR_NONE || !category) return;
  t_object *chosen = nullptr;
  for (t_object *c : st->collections)
    if (collectionName(c) == category) {
      chosen = c;
      break;
    }
  if (!chosen) return;
  auto *type = static_cast<t_symbol *>(object_method(chosen, ps_gettype));
  auto *contents = static_cast<t_atomarray *>(object_method(chosen, ps_getcontents));
  long n = 0;
  t_atom *atoms = nullptr;
  if (contents) atomarray_getatoms(contents, &n, &atoms);
  struct Candidate {
    std::string file, path;
    t_symbol *kind;
  };
  std::vector<Candidate> candidates;
  // A file list names its files directly, as symbols or string objects; other atoms and empty
  // names are dropped. Its candidates carry no path, which collectionsGetname later relies on, and
  // each costs one search in kindOf.
  if (type == ps_filelist) {
    for (long i = 0; i < n; ++i) {
      const char *file = nullptr;
      if (atom_gettype(&atoms[i]) == atomtype_sym) file = atom_getsym(&atoms[i])->s_name;
      else if (atom_gettype(&atoms[i]) == atomtype_obj && object_classname_compare(atom_getobj(&atoms[i]), ps_string))
        file = string_getptr(static_cast<t_string *>(atom_getobj(&atoms[i])));
      if (file && *file) candidates.push_back({file, "", kindOf(file)});
    }
  } else if (type == ps_query && n > 0) {
    long size = 0;
    char *search = nullptr;
    // A query collection stores its search as atoms. They are joined into one text, which is run
    // anew on each query, so the rows follow the present database.
    if (atom_gettext(n, atoms, &size, &search, atomtext_rawsymbols) == KERR_NONE && search) {
      t_dictionary *found = dictionary_new();
      if (unibrowser_search_dosearch(search, found) == 0) {
        long rows = 0;
        t_atom *records = nullptr;
        dictionary_getatoms(found, ps_sqlresult, &rows, &records);
        for (long i = 0; i < rows; ++i) {
          if (atom_gettype(&records[i]) != atomtype_obj) continue;
          auto *d = static_cast<t_dictionary *>(atom_getobj(&records[i]));
          const std::string file = resultText(d, "_filename"), path = resultText(d, "_path");
          t_symbol *kind = nullptr;
          // A record without a kind counts as a plain file, while a record without a file name is
          // left out below.
          if (dictionary_getsym(d, ps__kind, &kind) != KERR_NONE || !kind) kind = ps_file;
          if (!file.empty()) candidates.push_back({file, path, kind});
        }
      }
      // The candidates hold their own copies of file and path, so freeing the records here leaves
      // them intact.
      object_free(found);
      sysmem_freeptr(search);
    }
  }
  if (contents) object_free(contents);
  // Both sides go through lowered, so matching ignores ASCII case and compares at most 511 bytes
  // of each.
  const std::string needle = lowered(text ? text->s_name : "");
  for (const Candidate &c : candidates) {
    if (!categoryowner_matches(needle.c_str(), lowered(c.file.c_str()).c_str())) continue;
    st->rowFiles.push_back(c.file);
    st->rowPaths.push_back(c.path);
    st->rowKinds.push_back(c.kind);
  }
}

void collectionsResults(t_fileowner *x, long *rows, long *fields) {
  *rows = static_cast<long>(x->st->rowFiles.size());
  *fields = 2;
}

// An index out of range leaves the row untouched. The pointers lead into the stored rows and stay
// valid until the next collectionsQuery clears them.
void collectionsNthresult(t_fileowner *x, long index, char **row) {
  OwnerState *st = x->st;
  if (index < 0 || index >= static_cast<long>(st->rowFiles.size())) return;
  row[0] = const_cast<char *>(st->rowFiles[index].c_str());
  row[1] = const_cast<char *>(st->rowPaths[index].c_str());
}

// The kind comes from the owner's lists by index, as the row has just file and path. The path goes
// into the metadata, where collectionsGetname finds it.
void collectionsFilter(t_fileowner *x, long index, long count, char **row, t_dictionary *, char **displayname, char *,
                       t_dictionary **metadata, t_symbol **kind) {
  OwnerState *st = x->st;
  *displayname = field(row, count, 0);
  *kind = index >= 0 && index < static_cast<long>(st->rowKinds.size()) ? st->rowKinds[index] : ps_;
  t_dictionary *meta = dictionary_new();
  const char *path = field(row, count, 1);
  dictionary_appendstring(meta, ps_path, path ? path : "");
  *metadata = meta;
}

void collectionsMakedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  *mustfree = 0;
  OwnerState *st = x->st;
  st->details.clear();
  if (result) {
    const std::string file = resultText(result, "filename");
    t_symbol *kind = nullptr;
    filekind_getname_fromfilename(file.c_str(), zel::files::fourcc("TEXT"), &kind);
    if (!kind) kind = ps_;
    // Also sets the owner's kind attribute, which therefore changes with the result whose details
    // were made last.
    x->kind = kind;
    st->details = "<b>" + file + "</b><br />" + kind->s_name;
  }
  *text = const_cast<char *>(st->details.c_str());
}

void collectionsFiltertab(t_fileowner *x, t_dictionary **out) {
  TabsBuilder tabs;
  for (t_object *c : x->st->collections) {
    t_symbol *name = collectionName(c);
    t_dictionary *tab = tabs.add(ps_);
    // Writes the label again under the same key, this time as a string and not a symbol.
    dictionary_appendstring(tab, ps_label, name ? name->s_name : "");
  }
  *out = tabs.finish();
}

// Unlike the plug-in tabs there is no "All" tab, so tab 0 is the first collection. An index out of
// range, or a collection without a name, gives null.
void collectionsOuc(t_fileowner *x, long tab, long, t_dictionary **out) {
  const auto &list = x->st->collections;
  t_symbol *name = tab >= 0 && tab < static_cast<long>(list.size()) ? collectionName(list[tab]) : nullptr;
  *out = name ? categoryOptions(name) : nullptr;
}

// Uses the row's file name only when its metadata holds a path, as rows of a query collection can.
// Rows of a file list have an empty path and keep the default name.
void collectionsGetname(t_fileowner *, t_object *panel, long index, t_symbol *defaultname, t_symbol **name) {
  *name = defaultname;
  auto *row = panel
                  ? static_cast<t_dictionary *>(object_method(panel, ps_getnthresult, reinterpret_cast<void *>(index)))
                  : nullptr;
  t_dictionary *meta = metadataOf(row);
  const char *path = nullptr;
  if (meta && dictionary_getstring(meta, ps_path, &path) == KERR_NONE && path && *path)
    *name = gensym(resultText(row, "filename").c_str());
}

void collectionsClose(t_fileowner *x) {
  OwnerState *st = x->st;
  st->closed = 1;
  // Carries out the drop that collectionsNotify put off, after which the next finalize reloads the
  // list.
  if (st->stale) {
    if (st->built) dropCollections(st);
    st->stale = 0;
  }
}

// Reacts only to the collection manager being modified or deleted. Before close the collections
// may still be in use by tabs and queries, so the change is just marked as stale; after close they
// are dropped at once.
void collectionsNotify(t_fileowner *x, t_symbol *, t_symbol *msg, t_object *sender, void *) {
  OwnerState *st = x->st;
  if (sender != ps_hashcollectionmanager->s_thing) return;
  if (msg != ps_modified && msg != ps_delete) return;
  if (!st->closed)
    st->stale = 1;
  else if (st->built)
    dropCollections(st);
}

}  // namespace

// A second call returns early, so class and factory are registered once. The static class is set
// before the factory is registered, because the factory reads it when it makes an owner.
void plugin_categoryowner_initclass() {
  if (s_plugin_class) return;
  t_class *c = fileowner_class("plugin_categoryowner", true, false);
  fileowner_addprotocol(c, asMethod(pluginFinalize), asMethod(pluginBasequery), asMethod(pluginBaseresult), asMethod(pluginQuery),
            asMethod(pluginFilter), asMethod(pluginMakedetails), asMethod(pluginFiltertab), asMethod(pluginOuc));
  class_register(ps_nobox, c);
  s_plugin_class = c;
  categoryowner_register(ps_browser_plugin, [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = makeOwner(s_plugin_class, OwnerKind::Plugin, cat, key, "Plug-ins", "Plug-in files", "kind:audioplugin");
    return x ? &x->ob : nullptr;
  });
}

void keldsp_categoryowner_initclass() {
  if (s_keldsp_class) return;
  t_class *c = fileowner_class("keldsp_categoryowner", true, false);
  fileowner_addprotocol(c, asMethod(noFinalize), asMethod(noBasequery), asMethod(fileowner_nobaseresult), asMethod(keldspQuery),
            asMethod(kelFilter), asMethod(kelMakedetails), asMethod(allOnlyFiltertab), asMethod(emptyOuc));
  class_register(ps_nobox, c);
  s_keldsp_class = c;
  categoryowner_register(ps_browsekeldsp, [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = makeOwner(s_keldsp_class, OwnerKind::KelDsp, cat, key, "Kel DSP", "Kel DSP files", "kind:keldsp");
    return x ? &x->ob : nullptr;
  });
}

void kelrvx_categoryowner_initclass() {
  if (s_kelrvx_class) return;
  t_class *c = fileowner_class("kelrvx_categoryowner", true, false);
  fileowner_addprotocol(c, asMethod(noFinalize), asMethod(noBasequery), asMethod(fileowner_nobaseresult), asMethod(kelrvxQuery),
            asMethod(kelFilter), asMethod(kelMakedetails), asMethod(allOnlyFiltertab), asMethod(emptyOuc));
  class_register(ps_nobox, c);
  s_kelrvx_class = c;
  categoryowner_register(ps_browsekelrvx, [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x =
        makeOwner(s_kelrvx_class, OwnerKind::KelRvx, cat, key, "Kel Ruvex", "Kel Ruvex files", "kind:kelrvx");
    return x ? &x->ob : nullptr;
  });
}

void collections_categoryowner_initclass() {
  if (s_collections_class) return;
  t_class *c = fileowner_class("collections_categoryowner", true, false);
  fileowner_addprotocol(c, asMethod(collectionsFinalize), asMethod(noBasequery), asMethod(fileowner_nobaseresult), asMethod(collectionsQuery),
            asMethod(collectionsFilter), asMethod(collectionsMakedetails), asMethod(collectionsFiltertab),
            asMethod(collectionsOuc));
  // These methods go beyond the shared protocol: results and nthresult supply the rows that the
  // other owners get from a selection.
  class_addmethod(c, asMethod(collectionsResults), "results", atomtype_cant, 0);
  class_addmethod(c, asMethod(collectionsNthresult), "nthresult", atomtype_cant, 0);
  class_addmethod(c, asMethod(collectionsGetname), "getname", atomtype_cant, 0);
  class_addmethod(c, asMethod(collectionsClose), "close", atomtype_cant, 0);
  class_addmethod(c, asMethod(collectionsNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_collections_class = c;
  categoryowner_register(ps_browsecollections, [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = makeOwner(s_collections_class, OwnerKind::Collections, cat, key, "Collections", "collections", "");
    if (!x) return nullptr;
    // Done on the new owner before it is handed out; collectionsNotify then handles what the
    // collection manager sends.
    categoryowner_attachmanager(&x->ob);
    return &x->ob;
  });
}

}  // namespace zel::categories
