// The operator owners of the code-generation feature (the classes of
// "dsp.kel" and "rvx.kel"), the code-export owner (the classes of "quox")
// and the owners of three packages' clippings and objects.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "browser/categories/class_owners.h"
#include "browser/categories/owner_helpers.h"
#include "browser/learning/refpage.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zeldb.h"

namespace zel::categories {

// Answers the category-owner messages for three families: operators, code export and package
// contents. Operator and code-export owners read no database rows: finalize gathers class names,
// query stores the search text and category and returns null, then "results" fills the row list
// that "nthresult" reads by index. Package owners go through the database: one base pass gathers
// folder or tag names, finalize sorts them into tabs, and query and filter produce the rows. Each
// owner keeps its data in a ClassOwnerState, made here on first use. In every family a tab number
// is an index into a stored name list, so the list must keep the order of the tabs.
ClassOwnerState &classState(t_fileowner *x) {
  if (!x->st->classes) x->st->classes = new ClassOwnerState;
  return *x->st->classes;
}

namespace {

// These double as the "already initialised" marks of the init functions below. The creators read
// them when an owner is made, so they must be set before the first lookup.
t_class *s_keldsp = nullptr, *s_kelrvx = nullptr, *s_quox = nullptr;
t_class *s_modra = nullptr, *s_glimmo = nullptr, *s_zelfortrelo = nullptr;

// Label of tab 0. The code-export owner also uses this very symbol as a category value, compared
// by pointer.
t_symbol *all() { return gensym("All"); }

// The object bound to the symbol when it is a dictionary.
t_dictionary *boundDictionary(const char *name) {
  // A symbol can be bound to an object of some other class, so the class name is checked before
  // the cast.
  t_object *o = gensym(name)->s_thing;
  if (!o || object_classname(o) != gensym("dictionary")) return nullptr;
  return reinterpret_cast<t_dictionary *>(o);
}

// A name space's class names but "newobj" (its first one: the last name
// takes its place), sorted.
std::vector<t_symbol *> classNames(t_symbol *space) {
  std::vector<t_symbol *> out;
  long count = 0;
  t_symbol **names = nullptr;
  // A failed call or a null array gives an empty list, which the callers treat as a name space
  // without classes.
  if (class_namespace_getclassnames(space, &count, &names) != KERR_NONE || !names) return out;
  out.assign(names, names + count);
  // Just the array is released here; the symbols it pointed to stay valid in the copy.
  sysmem_freeptr(names);
  auto it = std::find(out.begin(), out.end(), gensym("newobj"));
  // Removal without shifting: from a, newobj, c, d the last name overwrites the second, giving a,
  // d, c, and the sort below restores the order. If "newobj" is itself last, it is assigned to
  // itself and popped.
  if (it != out.end()) {
    *it = out.back();
    out.pop_back();
  }
  if (!out.empty()) symbolarray_sort(static_cast<long>(out.size()), out.data());
  return out;
}

// Copies the keys out so that the key array can be released at once with the same count. The
// dictionary's own order is kept, and a null dictionary gives an empty list.
std::vector<t_symbol *> orderedKeys(t_dictionary *d) {
  std::vector<t_symbol *> out;
  long count = 0;
  t_symbol **keys = nullptr;
  if (!d || dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE || !keys) return out;
  out.assign(keys, keys + count);
  dictionary_freekeys(d, count, keys);
  return out;
}

// Never returns null: missing options, a missing entry and a null symbol all become ps_, so
// callers can read s_name without a test.
t_symbol *optionCategory(t_dictionary *options) {
  t_symbol *c = nullptr;
  if (!options || dictionary_getsym(options, ps_category, &c) != KERR_NONE || !c) return ps_;
  return c;
}

// The text handed out points into the owner's own buffer and mustfree is 0, so the caller must not
// free it. It stays valid until the next call that writes the same buffer.
void setText(std::string &buffer, const std::string &text, char **out, char *mustfree) {
  buffer = text;
  *out = const_cast<char *>(buffer.c_str());
  if (mustfree) *mustfree = 0;
}

// Fills what all owners of this document's class and package families have in common. Null means
// the allocation failed, and the creators test for it before they touch the class state.
t_fileowner *newOwner(t_class *c, OwnerKind kind, t_symbol *category, t_symbol *subkey, long detailsheight,
                      const char *label, const char *description, const char *omnistring) {
  t_fileowner *x = fileowner_alloc(c, kind, category, subkey);
  if (!x) return nullptr;
  x->rowheight = 20;
  x->detailsheight = detailsheight;
  x->label = gensym(label);
  x->description = gensym(description);
  x->omnistring = gensym(omnistring);
  return x;
}

// A null selection at pass 0 ends the base cycle at once; the class names are gathered in finalize
// instead.
void nullBasequery(t_fileowner *, long, Selection **out) { *out = nullptr; }
// Keeps the search for the later "results" message and returns no selection. A null text is stored
// as ps_, so a query without text replaces an earlier search rather than leaving it in force.
void nullQueryRemember(t_fileowner *x, t_symbol *text, t_dictionary *options, Selection **out) {
  ClassOwnerState &s = classState(x);
  s.search = text ? text : ps_;
  s.category = optionCategory(options);
  *out = nullptr;
}

// Reads the rows of the last "results". A bad index leaves the caller's array untouched, and one
// field is written, in step with the field count of 1 that matchRows reports. The string belongs
// to the symbol, so nothing is allocated.
void nthresult(t_fileowner *x, long index, char **row) {
  const auto &rows = classState(x).rows;
  if (!row || index < 0 || index >= static_cast<long>(rows.size())) return;
  row[0] = const_cast<char *>(rows[index]->s_name);
}

// Appends to s.rows and reports its whole size, so callers must clear the rows first or earlier
// matches would be counted again. Rows keep the order of the candidates.
void matchRows(ClassOwnerState &s, const std::vector<t_symbol *> &candidates, long *rows, long *fields) {
  const char *search = s.search ? s.search->s_name : "";
  for (t_symbol *name : candidates)
    if (categoryowner_matches(search, name->s_name)) s.rows.push_back(name);
  *rows = static_cast<long>(s.rows.size());
  *fields = 1;
}

// ---- operators

const char *operatorOwnerName(t_fileowner *x) { return x->st->kind == OwnerKind::OperatorDsp ? "kelop_dsp" : "kelop_rvx"; }

// The name space's symbol is also the name the operator dictionary is bound to, for instance
// "dsp.kel". It is looked up afresh on each call, so a dictionary bound later is found without a
// rebuild.
t_dictionary *operatorDictionary(t_fileowner *x) { return boundDictionary(classState(x).space->s_name); }

void operatorError(t_fileowner *x) { object_error(&x->ob, "%s can't get operator dictionary", operatorOwnerName(x)); }

// Flag 0 is ignored, so the class list is built at the first flag 1 and kept for the owner's life.
// The code-export owner differs: its flag 0 throws the list away.
void operatorFinalize(t_fileowner *x, long flag) {
  ClassOwnerState &s = classState(x);
  if (flag != 1 || s.built) return;
  s.classes = classNames(s.space);
  s.built = 1;
}

void operatorFiltertab(t_fileowner *x, t_dictionary **out) {
  ClassOwnerState &s = classState(x);
  TabsBuilder tabs;
  tabs.add(all());
  // The keys must mirror the tabs after "All"; leftovers from an earlier call would shift every
  // index that operatorOuc uses.
  s.categoryKeys.clear();
  if (t_dictionary *d = operatorDictionary(x)) {
    for (t_symbol *key : orderedKeys(d)) {
      // Checked before adding, so at most 99 keys are stored, which makes 100 tabs with "All".
      // Stopping both lists together keeps tab n equal to key n - 1.
      if (static_cast<long>(s.categoryKeys.size()) >= kMostOperatorCategories) break;
      s.categoryKeys.push_back(key);
      tabs.add(key);
    }
  } else {
    // Without the dictionary the user still gets the "All" tab, and the problem goes to the error
    // output.
    operatorError(x);
  }
  *out = tabs.finish();
}

// Tab 3 stands for categoryKeys[2]. Tab 0 and numbers past the end give an empty dictionary, which
// the query then remembers as "no category".
void operatorOuc(t_fileowner *x, long tab, long, t_dictionary **out) {
  const auto &keys = classState(x).categoryKeys;
  *out = tab >= 1 && tab <= static_cast<long>(keys.size()) ? categoryOptions(keys[tab - 1]) : dictionary_new();
}

void operatorResults(t_fileowner *x, long *rows, long *fields) {
  ClassOwnerState &s = classState(x);
  // Rows and counts are reset before anything can fail, so each early return below reports zero
  // rows with one field.
  s.rows.clear();
  *rows = 0;
  *fields = 1;
  t_dictionary *d = operatorDictionary(x);
  if (!d) {
    operatorError(x);
    return;
  }
  // A category the dictionary knows narrows the rows to its keys, in dictionary order. An unknown
  // or missing one falls through to the sorted list of all classes.
  if (s.category && dictionary_hasentry(d, s.category)) {
    t_object *inner = nullptr;
    // An entry that exists but is not a dictionary ends with zero rows rather than with the full
    // list.
    if (dictionary_getdictionary(d, s.category, &inner) != KERR_NONE || !inner) return;
    matchRows(s, orderedKeys(reinterpret_cast<t_dictionary *>(inner)), rows, fields);
    return;
  }
  matchRows(s, s.classes, rows, fields);
}

// The row comes from nthresult and so has the name in field 0. The shown name lives in the owner's
// display string, which the next filtered row overwrites.
void operatorFilter(t_fileowner *x, long, long count, char **row, t_dictionary *, char **displayname, char *,
                    t_dictionary **metadata, t_symbol **kind) {
  x->st->display = categoryowner_stripext(field(row, count, 0));
  *displayname = const_cast<char *>(x->st->display.c_str());
  *kind = ps_object;
  *metadata = dictionary_new();
}

void operatorMakedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  setText(x->st->details, result ? "<b>" + resultText(result, "filename") + "</b><br />" : "", text, mustfree);
}

// ---- code export

void quoxDrop(ClassOwnerState &s) {
  // The owner holds the built tab dictionary itself, so it is freed here. Setting the pointer to
  // null keeps a second drop from freeing it again.
  if (s.tabs) object_free(s.tabs);
  s.tabs = nullptr;
  s.categories.clear();
  s.categoryTable.clear();
  s.hasCategoryTable = false;
  s.classes.clear();
  s.built = 0;
}

// Flag 0 discards everything, and the next call with another flag rebuilds it. The build inverts
// the reference dictionary: from class -> category it makes category -> classes, then derives the
// sorted categories and the tabs.
void quoxFinalize(t_fileowner *x, long flag) {
  ClassOwnerState &s = classState(x);
  if (flag == 0) {
    quoxDrop(s);
    return;
  }
  // Repeated calls without a flag 0 between them keep the existing lists.
  if (s.built) return;
  s.classes = classNames(ps_quox);
  s.categoryTable.clear();
  // Set even when the reference dictionary is missing. The table is then empty and "All" is the
  // one tab offered.
  s.hasCategoryTable = true;
  if (t_dictionary *ref = boundDictionary("##quox_refdict##")) {
    for (t_symbol *name : s.classes) {
      t_object *entry = nullptr;
      t_symbol *category = nullptr;
      // Classes without an entry or without a category are left out of the table, but they stay in
      // s.classes and so still appear under "All".
      if (dictionary_getdictionary(ref, name, &entry) != KERR_NONE || !entry) continue;
      if (dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), ps_category, &category) != KERR_NONE ||
          !category || !*category->s_name)
        continue;
      s.categoryTable[category].push_back(name);
    }
  }
  s.categories.clear();
  // The table is ordered by symbol address, not by spelling, so the names are copied out and
  // sorted before they become tabs.
  for (const auto &entry : s.categoryTable) s.categories.push_back(entry.first);
  if (!s.categories.empty()) symbolarray_sort(static_cast<long>(s.categories.size()), s.categories.data());
  TabsBuilder tabs;
  tabs.add(all());
  // Tabs are added in the order of s.categories; quoxOuc depends on this to turn tab n into
  // category n - 1.
  for (t_symbol *c : s.categories) tabs.add(quotedLabel(c));
  if (s.tabs) object_free(s.tabs);
  s.tabs = tabs.finish();
  s.built = 1;
}

// Hands out a copy, since the built dictionary is kept for later requests and freed by quoxDrop.
// Before the first build the answer is null.
void quoxFiltertab(t_fileowner *x, t_dictionary **out) {
  ClassOwnerState &s = classState(x);
  *out = s.tabs ? dictionary_clone(s.tabs) : nullptr;
}

void quoxOuc(t_fileowner *x, long tab, long, t_dictionary **out) {
  const auto &c = classState(x).categories;
  // Tab 0 sends "All" explicitly, unlike the operators' empty dictionary: quoxResults shows the
  // full list for this symbol, while a missing category arrives as ps_ and is looked up in the
  // table.
  if (tab == 0)
    *out = categoryOptions(all());
  else
    *out = tab >= 1 && tab <= static_cast<long>(c.size()) ? categoryOptions(c[tab - 1]) : dictionary_new();
}

void quoxResults(t_fileowner *x, long *rows, long *fields) {
  ClassOwnerState &s = classState(x);
  s.rows.clear();
  // A category that the table lacks gives no rows here, where the operators would fall back to all
  // classes.
  if (s.hasCategoryTable && s.category && s.category != all()) {
    std::vector<t_symbol *> candidates;
    auto it = s.categoryTable.find(s.category);
    if (it != s.categoryTable.end()) candidates = it->second;
    // Sorts a copy, so the table's own list is not changed by a query.
    if (!candidates.empty()) symbolarray_sort(static_cast<long>(candidates.size()), candidates.data());
    matchRows(s, candidates, rows, fields);
    return;
  }
  matchRows(s, s.classes, rows, fields);
}

void quoxFilter(t_fileowner *x, long, long count, char **row, t_dictionary *, char **displayname, char *,
                t_dictionary **metadata, t_symbol **kind) {
  const char *name = field(row, count, 0);
  // The name is shown whole, unlike the operators' names, which lose the part from their last dot.
  x->st->display = name ? name : "";
  *displayname = const_cast<char *>(x->st->display.c_str());
  *kind = ps_object;
  *metadata = dictionary_new();
}

void quoxMakedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  ClassOwnerState &s = classState(x);
  std::string out;
  if (result && dictionary_hasentry(result, ps_filename)) {
    const std::string name = resultText(result, "filename");
    // Remembered as a symbol, because the dictionary below is keyed by symbols.
    s.lastClass = gensym(name.c_str());
    const char *digest = "";
    t_object *entry = nullptr;
    t_symbol *d = nullptr;
    // The digest stays an empty string unless the bound dictionary, the class's entry and its
    // digest are all there; the line then ends after the dash.
    if (t_dictionary *quox = boundDictionary("quox"))
      if (dictionary_getdictionary(quox, s.lastClass, &entry) == KERR_NONE && entry &&
          dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), ps_digest, &d) == KERR_NONE && d)
        digest = d->s_name;
    out = "<b>" + categoryowner_escape(name.c_str()) + "</b> - " + digest;
  }
  setText(x->st->details, out, text, mustfree);
}

// ---- packages

const char *packageName(t_fileowner *x) {
  // These spellings are bound against the _package column, so they must match the stored names
  // exactly.
  switch (x->st->kind) {
    case OwnerKind::Modra: return "Modra";
    case OwnerKind::Glimmo: return "glimmo";
    default: return "Zel for Trelo";
  }
}

void packageFinalize(t_fileowner *x, long flag) {
  ClassOwnerState &s = classState(x);
  // Clearing built lets packageBasequery hand out its selection again, and emptying the set first
  // keeps folders that have since vanished from coming back as tabs.
  if (flag == 0) {
    s.tabSet.clear();
    s.tabNames.clear();
    s.built = 0;
    return;
  }
  if (flag != 1) return;
  s.tabNames.clear();
  // The set has already merged duplicates, so each folder or tag becomes one tab however many
  // files it holds.
  for (const std::string &name : s.tabSet) s.tabNames.push_back(gensym(name.c_str()));
  if (!s.tabNames.empty()) symbolarray_sort(static_cast<long>(s.tabNames.size()), s.tabNames.data());
  s.built = 1;
}

void packageBasequery(t_fileowner *x, long pass, Selection **out) {
  *out = nullptr;
  // One pass is enough, and none is made while the tabs are still valid.
  if (classState(x).built || pass != 0) return;
  Selection *s = nullptr;
  switch (x->st->kind) {
    case OwnerKind::Modra:
      s = newSelection("_path");
      s->add(" AND _kind = ").bind("clipping").add(" AND _package = ").bind("Modra");
      s->add(" AND _filename LIKE ").bind("mr.%");
      break;
    case OwnerKind::Glimmo:
      s = newSelection("_path");
      s->add(" AND _kind = ").bind("clipping").add(" AND _package = ").bind("glimmo");
      break;
    default:
      // The column order is a contract with packageBaseresult, which reads kind, path and tags as
      // fields 0, 1 and 2. The other two packages select the path alone, as field 0.
      s = newSelection("_kind, _path, _tags");
      s->add(" AND _package = ").bind("Zel for Trelo");
      s->add(" AND _kind IN (").bind("clipping").add(", ").bind("object").add(")");
      break;
  }
  *out = s;
}

void addFolderOf(ClassOwnerState &s, const char *path) {
  if (!path) return;
  // Takes the last part of the path: "pkg/clippings/filters" adds "filters". A path without a
  // slash adds nothing.
  const char *slash = std::strrchr(path, '/');
  if (!slash) return;
  s.tabSet.insert(slash + 1);
}

void packageBaseresult(t_fileowner *x, long, long, long count, char **row) {
  ClassOwnerState &s = classState(x);
  if (x->st->kind != OwnerKind::Zelfortrelo) {
    addFolderOf(s, field(row, count, 0));
    return;
  }
  const char *kind = field(row, count, 0);
  // Clippings are grouped by folder, while rows of the other selected kind, objects, are grouped
  // by their tags.
  if (kind && !std::strcmp(kind, "clipping")) {
    addFolderOf(s, field(row, count, 1));
    return;
  }
  // The file database's tag reader (it reads none in this system).
  t_object *tags = zeldb_tags_new();
  if (!tags) return;
  const char *text = field(row, count, 2);
  zeldb_tags_fromstring(tags, text ? text : "");
  // The reader's result is used as a dictionary only after its class name confirms that it is one.
  if (object_classname(tags) == gensym("dictionary")) {
    static const char *const kSkipped[] = {"Trelo", "QV", "Zel", "Tov", "Z4T"};
    for (t_symbol *key : orderedKeys(reinterpret_cast<t_dictionary *>(tags))) {
      t_symbol *value = nullptr;
      if (dictionary_getsym(reinterpret_cast<t_dictionary *>(tags), key, &value) != KERR_NONE || !value ||
          !*value->s_name)
        continue;
      // Compares the tag's value, not its key, exactly and with case, so these general names never
      // become tabs of their own.
      bool skip = false;
      for (const char *k : kSkipped) skip = skip || !std::strcmp(value->s_name, k);
      if (!skip) s.tabSet.insert(value->s_name);
    }
  }
  // Runs after the loop because the values are read from this object; the set holds its own string
  // copies by then.
  zeldb_tags_free(tags);
}

void pathCondition(Selection &s, const std::string &c) {
  // Escaping makes "%" and "_" in a folder name count as plain characters. The parentheses in the
  // next step keep the OR from loosening the conditions joined around it.
  const std::string v = zel::search::escape_forlike(c.c_str());
  s.add("(_path LIKE ").bind(v + "%").add(" ESCAPE '\\' OR _path LIKE ").bind("%" + v + "%").add(" ESCAPE '\\')");
}

void packageQuery(t_fileowner *x, t_symbol *text, t_dictionary *options, Selection **out) {
  t_symbol *category = optionCategory(options);
  const bool byCategory = category && *category->s_name;
  Selection *s = nullptr;
  if (x->st->kind != OwnerKind::Zelfortrelo) {
    // packageFilter reads these columns by position: name then text here, but name, kind, text for
    // the third package below.
    s = newSelection("_filename, _text");
    s->add(" AND _kind = ").bind("clipping").add(" AND _package = ").bind(packageName(x));
    categoryowner_textcondition(*s, "_filename", text);
    if (byCategory) {
      s->add(" AND ");
      pathCondition(*s, category->s_name);
    }
    s->add(x->st->kind == OwnerKind::Modra ? " ORDER BY _filename ASC" : " ORDER BY _filename");
  } else {
    s = newSelection("_name, _kind, _text");
    s->add(" AND _kind IN (").bind("clipping").add(", ").bind("object").add(")");
    s->add(" AND _package = ").bind(packageName(x));
    categoryowner_textcondition(*s, "_name", text);
    if (byCategory) {
      const std::string c = category->s_name;
      const std::string v = zel::search::escape_forlike(c.c_str());
      // The category is matched against the path for clippings and against the tag list for
      // objects. In "synth,filter,lfo" the pattern with a leading comma finds "filter" and "lfo",
      // the one with a trailing comma finds "synth", and the equality covers a single tag. The
      // equality takes the unescaped name, since it has no wildcards.
      s->add(" AND ((_kind = ").bind("clipping").add(" AND ");
      pathCondition(*s, c);
      s->add(") OR (_kind = ").bind("object").add(" AND (_tags LIKE ").bind("%," + v + "%");
      s->add(" ESCAPE '\\' OR _tags LIKE ").bind("%" + v + ",%").add(" ESCAPE '\\' OR _tags = ").bind(c);
      // Closes the tag alternatives, the object branch and the outer OR, in that order.
      s->add(")))");
    }
    s->add(" ORDER BY _name");
  }
  *out = s;
}

// The name cut before ".zelpat".
std::string beforeSuffix(const std::string &name) {
  // Cuts at the first occurrence, so "vco.zelpat" becomes "vco" and anything after the suffix goes
  // too. A name without it is returned unchanged.
  const size_t at = name.find(".zelpat");
  return at == std::string::npos ? name : name.substr(0, at);
}

void packageFilter(t_fileowner *x, long, long count, char **row, t_dictionary *, char **displayname, char *skip,
                   t_dictionary **metadata, t_symbol **kind) {
  const char *name = field(row, count, 0);
  const std::string file = name ? name : "";
  std::string shown;
  const char *describe = field(row, count, 1);
  switch (x->st->kind) {
    case OwnerKind::Modra: {
      // The name after its "mr." prefix; a file without one never shows.
      const size_t at = file.find("mr.");
      if (at == std::string::npos) {
        *skip = 1;
        // Leaves before the display name, kind and metadata are written; a skipped row must not be
        // read for them.
        return;
      }
      // For "mr.vco.zelpat" the prefix is at 0, the rest from 3 is "vco.zelpat", and the suffix
      // cut leaves "vco".
      shown = beforeSuffix(file.substr(at + 3));
      *kind = ps_clipping;
      break;
    }
    case OwnerKind::Glimmo:
      shown = beforeSuffix(file);
      *kind = ps_clipping;
      break;
    default: {
      shown = beforeSuffix(file);
      const char *k = field(row, count, 1);
      *kind = gensym(k ? k : "");
      // Field 1 is the kind in this selection, so the text that may hold a description is taken
      // from field 2.
      describe = field(row, count, 2);
      break;
    }
  }
  x->st->display = shown;
  *displayname = const_cast<char *>(x->st->display.c_str());
  t_dictionary *meta = dictionary_new();
  // Adds a description when the text carries one. packageMakedetails later tests for the entry
  // itself, to tell "no description" from an empty one.
  categoryowner_append_description(describe, meta);
  *metadata = meta;
}

std::string metaDescription(t_dictionary *result) {
  t_dictionary *meta = metadataOf(result);
  const char *d = nullptr;
  if (!meta || dictionary_getstring(meta, ps_description, &d) != KERR_NONE || !d) return "";
  return d;
}

void packageMakedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  std::string out;
  if (result) {
    const std::string file = resultText(result, "filename");
    const std::string description = metaDescription(result);
    const bool hasDescription = metadataOf(result) && dictionary_hasentry(metadataOf(result), ps_description);
    t_symbol *rowKind = nullptr;
    // Stays null when the row has no kind; the third package then treats the row as an object.
    dictionary_getsym(result, ps_kind, &rowKind);
    if (x->st->kind == OwnerKind::Modra) {
      // A description replaces the file name here, while the other branches show the name and add
      // to it.
      out = hasDescription ? description : "<b>" + file + "</b><br />";
    } else if (x->st->kind == OwnerKind::Glimmo || rowKind == ps_clipping) {
      // fileformat_stripsuffix edits its argument in place, so it works on a bounded copy and
      // leaves the string alone.
      char name[MAX_PATH_CHARS];
      std::snprintf(name, sizeof name, "%s", file.c_str());
      const t_fourcc json = zel::files::fourcc("JSON");
      fileformat_stripsuffix(name, &json, 1);
      out = std::string("<b>") + name + "</b>";
      if (hasDescription) out += " - " + description;
    } else {
      // An object's digest from its class information (none here).
      out = "<b>" + file + "</b>";
      t_object *info = object_refpage_get_class_info_fromclassname_ex(ps_box, gensym(file.c_str()));
      t_symbol *digest = nullptr;
      if (info && dictionary_getsym(reinterpret_cast<t_dictionary *>(info), ps_digest, &digest) == KERR_NONE &&
          digest && *digest->s_name)
        out += std::string(" - ") + digest->s_name;
    }
  }
  setText(x->st->details, out, text, mustfree);
}

// Tab n after "All" is tabNames[n - 1], the same rule packageOuc applies, so both must read the
// one list.
void packageFiltertab(t_fileowner *x, t_dictionary **out) {
  TabsBuilder tabs;
  tabs.add(all());
  for (t_symbol *name : classState(x).tabNames) tabs.add(name);
  *out = tabs.finish();
}

void packageOuc(t_fileowner *x, long tab, long, t_dictionary **out) {
  const auto &names = classState(x).tabNames;
  *out = tab >= 1 && tab <= static_cast<long>(names.size()) ? categoryOptions(names[tab - 1]) : dictionary_new();
}

// Protocol handlers are passed by position: finalize, basequery, baseresult, query, filter,
// makedetails, filtertab, ouc_dictionary. "results" and "nthresult" are added because the query
// returns no selection to read rows from.
t_class *operatorClass(const char *name) {
  t_class *c = fileowner_class(name, true, false);
  fileowner_addprotocol(c, asMethod(operatorFinalize), asMethod(nullBasequery), asMethod(fileowner_nobaseresult),
              asMethod(nullQueryRemember), asMethod(operatorFilter), asMethod(operatorMakedetails),
              asMethod(operatorFiltertab), asMethod(operatorOuc));
  class_addmethod(c, asMethod(operatorResults), "results", atomtype_cant, 0);
  class_addmethod(c, asMethod(nthresult), "nthresult", atomtype_cant, 0);
  class_register(ps_nobox, c);
  return c;
}

// No "results" or "nthresult" here: the rows of a package come from the selection packageQuery
// returns.
t_class *packageClass(const char *name) {
  t_class *c = fileowner_class(name, true, false);
  fileowner_addprotocol(c, asMethod(packageFinalize), asMethod(packageBasequery), asMethod(packageBaseresult),
              asMethod(packageQuery), asMethod(packageFilter), asMethod(packageMakedetails),
              asMethod(packageFiltertab), asMethod(packageOuc));
  class_register(ps_nobox, c);
  return c;
}

}  // namespace

void kelop_categoryowner_initclass() {
  if (s_keldsp) return;
  s_keldsp = operatorClass("kelop_dsp_categoryowner");
  s_kelrvx = operatorClass("kelop_rvx_categoryowner");
  categoryowner_register(gensym("browsekelop_dsp"), [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = newOwner(s_keldsp, OwnerKind::OperatorDsp, cat, key, 40, "Operators", "Kel DSP Operators", "");
    if (!x) return nullptr;
    // Set before the owner is handed out, because finalize, the tabs and the results all
    // dereference the name space.
    classState(x).space = gensym("dsp.kel");
    return &x->ob;
  });
  categoryowner_register(gensym("browsekelop_rvx"), [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = newOwner(s_kelrvx, OwnerKind::OperatorRvx, cat, key, 40, "Operators", "Kel Ruvex Operators", "");
    if (!x) return nullptr;
    classState(x).space = gensym("rvx.kel");
    return &x->ob;
  });
}

void quox_categoryowner_initclass() {
  // The class pointer is stored after the class is complete, and this test keeps a second call
  // from registering again.
  if (s_quox) return;
  t_class *c = fileowner_class("quox_categoryowner", true, false);
  fileowner_addprotocol(c, asMethod(quoxFinalize), asMethod(nullBasequery), asMethod(fileowner_nobaseresult), asMethod(nullQueryRemember),
              asMethod(quoxFilter), asMethod(quoxMakedetails), asMethod(quoxFiltertab), asMethod(quoxOuc));
  class_addmethod(c, asMethod(quoxResults), "results", atomtype_cant, 0);
  class_addmethod(c, asMethod(nthresult), "nthresult", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_quox = c;
  categoryowner_register(gensym("browsequox"), [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = newOwner(s_quox, OwnerKind::Quox, cat, key, 40, "Objects", "Quox Objects", "");
    if (!x) return nullptr;
    classState(x).space = ps_quox;
    return &x->ob;
  });
}

void package_categoryowner_initclass() {
  // One pointer is tested for all three, as they are set together just below.
  if (s_modra) return;
  s_modra = packageClass("modra_categoryowner");
  s_glimmo = packageClass("glimmo_categoryowner");
  s_zelfortrelo = packageClass("zelfortrelo_categoryowner");
  categoryowner_register(gensym("browsemodra"), [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = newOwner(s_modra, OwnerKind::Modra, cat, key, 60, "Modra", "Modra files", "package:modra");
    if (!x) return nullptr;
    x->prefix = gensym(".mr");
    x->kind = ps_patcher;
    x->multiselect = 1;
    return &x->ob;
  });
  categoryowner_register(gensym("browseglimmo"), [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = newOwner(s_glimmo, OwnerKind::Glimmo, cat, key, 60, "Glimmo", "glimmo", "package:glimmo");
    if (!x) return nullptr;
    x->kind = ps_patcher;
    x->multiselect = 1;
    return &x->ob;
  });
  categoryowner_register(gensym("browsezelfortrelo"), [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = newOwner(s_zelfortrelo, OwnerKind::Zelfortrelo, cat, key, 60, "Zel for Trelo", "zelfortrelo",
                              "package:Zel for Trelo");
    if (!x) return nullptr;
    x->kind = ps_patcher;
    x->multiselect = 1;
    return &x->ob;
  });
}

}  // namespace zel::categories
