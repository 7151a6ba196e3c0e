// The objects owner: every object class the file database knows, arranged
// by package and tag in a data tree beside the results, with a check box
// for the operator and math classes.

#include <cstring>
#include <map>

#include "browser/categories/class_owners.h"
#include "browser/categories/owner_helpers.h"
#include "browser/learning/refpage.h"
#include "patcheredit/jbox_assist.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::categories {

// Both layout methods call this before they create boxes in the patcher. deleteBox later relies on
// the patcher kept in the owner state.
void fileowner_usepatcher(t_fileowner *x, t_object *patcher);
// A true result ends objectsNotify early, so the check box branch is not reached for that message.
bool fileowner_patchergone(t_fileowner *x, t_symbol *msg, t_object *sender);

namespace {

t_class *s_objects = nullptr;

// The package names base pass 0 gathers, until the tabs are built.
std::vector<t_symbol *> *s_objects_categoryowner_temp_packages = nullptr;
// Package name -> 1 while its row is open in the data tree, 0 once closed.
std::map<t_symbol *, long> &openTabs() {
  // One map serves all owners of this class and outlives each of them, so a package opened in one
  // tree is also opened when another tree is filled. objectsNotify writes it and fillTree reads
  // it.
  static std::map<t_symbol *, long> s_objects_categoryowner_opentab;
  return s_objects_categoryowner_opentab;
}

constexpr size_t kMostTagChars = 255;

t_symbol *all() { return gensym("All"); }

// The object rows: kind 'object', type null or 'iLaX'.
void objectRow(Selection &s) {
  // The parentheses keep the OR inside this condition. Callers append further AND clauses, which
  // would otherwise bind to the second alternative only.
  s.add(" AND _kind = ").bind("object").add(" AND (_type IS NULL OR _type = ").bind("iLaX").add(")");
}

// Returns the state to its condition before the first pass. Clearing built matters as much as
// freeing the tabs, because objectsBasequery yields no query and objectsFinalize builds nothing
// while it is set.
void dropPackages(ClassOwnerState &s) {
  s.packages.clear();
  if (s.tabs) object_free(s.tabs);
  s.tabs = nullptr;
  s.built = 0;
}

// Flag 0 discards the collected packages; flag 1 turns them into the tab dictionary, once. Other
// flags do nothing.
void objectsFinalize(t_fileowner *x, long flag) {
  ClassOwnerState &s = classState(x);
  if (flag == 0) {
    dropPackages(s);
    return;
  }
  if (flag != 1 || s.built) return;
  TabsBuilder tabs;
  // "All" takes tab index 0, which shifts the packages by one: tab 1 is s.packages[0]. objectsOuc
  // and objectsSubmenucount depend on this offset.
  tabs.add(all());
  for (ObjectPackage &p : s.packages) {
    p.sorted.clear();
    for (const auto &entry : p.subcategories) p.sorted.push_back(gensym(entry.first.c_str()));
    // The map is already in byte order; this sort puts the names in the order of symbolarray_sort
    // instead. The sorted vector is what subtab numbers index later, so it must match the order
    // stored in the dictionary.
    if (!p.sorted.empty()) symbolarray_sort(static_cast<long>(p.sorted.size()), p.sorted.data());
    t_dictionary *tab = tabs.add(quotedLabel(p.name));
    // One slot more than the names, for the leading "All". With sorted names A and B the array is
    // All, A, B, so subtab 1 means sorted[0].
    std::vector<t_atom> subs(p.sorted.size() + 1);
    atom_setsym(&subs[0], all());
    for (size_t i = 0; i < p.sorted.size(); ++i) atom_setsym(&subs[i + 1], p.sorted[i]);
    dictionary_appendatoms(tab, gensym("subcategories"), static_cast<long>(subs.size()), subs.data());
  }
  s.tabs = tabs.finish();
  // The gathered names are shared by all owners of the class and are only needed during the
  // passes. Resetting the pointer makes packagesFound return 0 and lets the next pass 0 start a
  // new list.
  delete s_objects_categoryowner_temp_packages;
  s_objects_categoryowner_temp_packages = nullptr;
  s.built = 1;
}

long packagesFound() {
  return s_objects_categoryowner_temp_packages ? static_cast<long>(s_objects_categoryowner_temp_packages->size()) : 0;
}

// Pass 0 asks for the package names, and pass n asks for the tags of the nth package gathered.
// With three packages, passes 1 to 3 produce queries and pass 4 leaves out null, as does every
// pass once the tabs are built.
void objectsBasequery(t_fileowner *x, long pass, Selection **out) {
  *out = nullptr;
  if (classState(x).built) return;
  if (pass == 0) {
    Selection *s = newSelection("DISTINCT _package");
    objectRow(*s);
    s->add(" GROUP BY LOWER(_package)");
    *out = s;
    return;
  }
  if (pass < 1 || pass > packagesFound()) return;
  Selection *s = newSelection("_tags");
  objectRow(*s);
  s->add(" AND _package = ").bind((*s_objects_categoryowner_temp_packages)[pass - 1]->s_name);
  *out = s;
}

// The tags of a field: each runs to the next comma (its spaces kept);
// after a comma, commas and white space are skipped. Each is cut at 255
// characters.
std::vector<std::string> splitTags(const char *text) {
  std::vector<std::string> out;
  if (!text) return out;
  const char *p = text;
  while (*p) {
    const char *end = std::strchr(p, ',');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    out.emplace_back(p, std::min(length, kMostTagChars));
    if (!end) break;
    p = end;
    while (*p == ',' || *p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  }
  return out;
}

// Changes only ASCII a to z, so a name starting with a digit, a symbol or a multibyte character
// stays as it is.
void upperFirst(std::string &s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
}

// Receives the rows of the passes set up by objectsBasequery: a package name in pass 0, the tag
// field of one class in later passes.
void objectsBaseresult(t_fileowner *x, long pass, long, long count, char **row) {
  ClassOwnerState &s = classState(x);
  const char *value = field(row, count, 0);
  if (pass == 0) {
    // Packages dropped here get no pass of their own and therefore no tab, because later passes
    // are counted from this list.
    if (!value || !*value || !std::strcmp(value, "testpackage")) return;
    if (!s_objects_categoryowner_temp_packages) s_objects_categoryowner_temp_packages = new std::vector<t_symbol *>;
    s_objects_categoryowner_temp_packages->push_back(gensym(value));
    return;
  }
  // The first row after pass 0 copies the gathered names in their order, so that pass - 1 indexes
  // the same package here as in objectsBasequery. Later rows find the vector filled and skip this.
  if (s.packages.empty() && s_objects_categoryowner_temp_packages)
    for (t_symbol *name : *s_objects_categoryowner_temp_packages) s.packages.push_back(ObjectPackage{name, {}, {}});
  if (pass < 1 || pass > static_cast<long>(s.packages.size())) return;
  ObjectPackage &p = s.packages[pass - 1];
  const std::string package = p.name->s_name;
  for (std::string tag : splitTags(value)) {
    std::string sub;
    // A tag that begins with its package name is shown without it: in package "Foo", the tag "Foo
    // filters" becomes the subcategory "Filters". The comparison is case sensitive, and a tag
    // shorter than the package name never matches.
    if (tag.compare(0, package.size(), package) == 0) {
      size_t at = package.size();
      while (at < tag.size() && tag[at] == ' ') ++at;
      sub = tag.substr(at);
    } else {
      sub = tag;
    }
    upperFirst(sub);
    upperFirst(tag);
    // emplace keeps the first entry for a repeated subcategory, so a tag shared by many classes
    // yields one row.
    p.subcategories.emplace(sub, tag);
  }
}

// "_" and "%" count as three characters each.
size_t searchLength(const char *text) {
  size_t n = 0;
  for (const char *p = text; *p; ++p) n += (*p == '_' || *p == '%') ? 3 : 1;
  return n;
}

// Accepts a null row and returns null for it, which lets callers pass the result of a getparent or
// getselected call unchecked.
t_symbol *rowName(t_object *row) { return row ? static_cast<t_symbol *>(object_method(row, ps_getname)) : nullptr; }

// Combines the typed text, the selected tree row and the operator setting into one query. It also
// records the selection in the state, from which fillTree restores it when the tree is filled
// again.
void objectsQuery(t_fileowner *x, t_symbol *text, t_dictionary *, Selection **out) {
  ClassOwnerState &s = classState(x);
  *out = nullptr;
  // Without a tree there is no selection to read, so no query is made.
  if (!s.dataTree) return;
  Selection *q = newSelection("DISTINCT _name");
  objectRow(*q);
  if (text && *text->s_name) {
    const std::string v = zel::search::escape_forlike(text->s_name);
    q->add(" AND (_name LIKE ").bind(v + "%").add(" ESCAPE '\\' OR _name LIKE ");
    // Short text matches only at the start of a name or after a dot; from a length of three it
    // matches anywhere. So "ab" finds "abs" and "foo.abs" but not "table", while "abl" does find
    // "table". A single "_" already counts as three and gets the wide pattern.
    q->bind(searchLength(text->s_name) >= 3 ? "%" + v + "%" : "%." + v + "%").add(" ESCAPE '\\')");
  }
  if (t_object *row = static_cast<t_object *>(object_method(s.dataTree, ps_getselected))) {
    t_symbol *name = rowName(row);
    // This test must come before the getassoc test: the "All" row carries a dictionary too and
    // would otherwise be searched as a package named "All".
    if (!name || name == all()) {
      s.selectedPackage = all();
      s.selectedSubcategory = ps_;
    } else if (object_method(row, ps_getassoc)) {
      q->add(" AND _package = ").bind(name->s_name);
      s.selectedPackage = name;
      s.selectedSubcategory = ps_;
    } else {
      // Only package rows are added with associated data, so a row without it is a subcategory and
      // its parent supplies the package.
      t_symbol *package = rowName(static_cast<t_object *>(object_method(row, gensym("getparent"))));
      if (!package) package = ps_;
      const std::string v = zel::search::escape_forlike(name->s_name);
      q->add(" AND _package = ").bind(package->s_name);
      q->add(" AND (_tags LIKE ").bind(v + "%").add(" ESCAPE '\\' OR _tags LIKE ").bind("%," + v + "%");
      q->add(" ESCAPE '\\')");
      s.selectedPackage = package;
      s.selectedSubcategory = name;
    }
  }
  // Classes without tags are no operators.
  if (!x->operators)
    q->add(" AND (_tags IS NULL OR (_tags NOT LIKE 'Operator%' AND _tags NOT LIKE '%,Operator%' AND ")
        .add("_tags NOT LIKE 'Math%' AND _tags NOT LIKE '%,Math%'))");
  q->add(" ORDER BY _name");
  *out = q;
}

void objectsFilter(t_fileowner *x, long, long count, char **row, t_dictionary *, char **displayname, char *,
                   t_dictionary **metadata, t_symbol **kind) {
  const char *name = field(row, count, 0);
  // The caller gets a pointer into this string, so the text must live in the owner state. The next
  // call overwrites it.
  x->st->display = name ? name : "";
  *displayname = const_cast<char *>(x->st->display.c_str());
  *kind = ps_object;
  *metadata = nullptr;
}

void objectsMakedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  ClassOwnerState &s = classState(x);
  x->st->details.clear();
  if (result && dictionary_hasentry(result, ps_filename)) {
    const std::string name = resultText(result, "filename");
    // Remembered for objectsHelp and objectsRef, which act on the class whose details were last
    // made. A call without a usable result clears the text but leaves this as it was.
    s.lastClass = gensym(name.c_str());
    t_symbol *digest = nullptr;
    t_object *info = object_refpage_get_class_info_fromclassname_ex(ps_box, s.lastClass);
    // The order of the tests matters: the dictionary is read only if there is one, and digest is
    // checked last because the lookup fills it. Each failure ends in the empty symbol, so the text
    // below can use digest->s_name.
    if (!info || dictionary_getsym(reinterpret_cast<t_dictionary *>(info), ps_digest, &digest) != KERR_NONE || !digest)
      digest = ps_;
    x->st->details = "<b>" + categoryowner_escape(name.c_str()) + "</b> - " + digest->s_name;
  }
  *text = const_cast<char *>(x->st->details.c_str());
  *mustfree = 0;
}

void objectsFiltertab(t_fileowner *x, t_dictionary **out) {
  ClassOwnerState &s = classState(x);
  *out = s.tabs ? dictionary_clone(s.tabs) : nullptr;
}

// A label without the quotes that a blank in it brought.
t_symbol *unquoted(const char *label) {
  const size_t n = label ? std::strlen(label) : 0;
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (n >= 2 && label[0] == '"' && label[n - 1] == '"') return gensym(std::string(label + 1, n - 2).c_str());
  return gensym(label ? label : "");
}

std::string quotedWhenNeeded(t_symbol *s) { return quotedLabel(s)->s_name; }

void objectsOuc(t_fileowner *x, long tab, long subtab, t_dictionary **out) {
  ClassOwnerState &s = classState(x);
  // Tab 0 is "All", and an index out of range is treated the same way: a category without a
  // subcategory.
  if (tab <= 0 || tab > static_cast<long>(s.packages.size())) {
    *out = dictionary_sprintf("@category %s", all()->s_name);
    return;
  }
  const ObjectPackage &p = s.packages[tab - 1];
  // Subtab 0 is the "All" entry in front of the sorted names, so it and any number past the end
  // fall back to "All".
  t_symbol *sub = subtab >= 1 && subtab <= static_cast<long>(p.sorted.size()) ? p.sorted[subtab - 1] : all();
  *out = dictionary_sprintf("@category %s @subcategory %s", quotedWhenNeeded(p.name).c_str(),
                            quotedWhenNeeded(sub).c_str());
}

void objectsSubmenucount(t_fileowner *x, long tab, long *count) {
  const auto &packages = classState(x).packages;
  // The count leaves out the leading "All" entry, and is 0 for the "All" tab and for an index out
  // of range.
  if (!count) return;
  *count = tab >= 1 && tab <= static_cast<long>(packages.size()) ? static_cast<long>(packages[tab - 1].sorted.size()) : 0;
}

void objectsHelp(t_fileowner *x, t_symbol *, long, t_atom *) {
  if (t_symbol *c = classState(x).lastClass) classname_openhelp(c->s_name);
}

void objectsRef(t_fileowner *x, t_symbol *, long, t_atom *) {
  if (t_symbol *c = classState(x).lastClass) classname_openrefpage(c->s_name);
}

void objectsAnimationended(t_fileowner *x) {
  if (t_object *tree = classState(x).dataTree) object_method(tree, gensym("ensureselecteditemisvisible"));
}

// The data argument marks the kind of row: a tab dictionary for a package, null for a subcategory.
// objectsQuery tells them apart by it.
t_object *addRow(t_object *tree, t_object *parent, t_symbol *name, void *data) {
  return static_cast<t_object *>(object_method(tree, ps_add, parent, name, data));
}

// The package rows and their subcategories, with the remembered selection
// and open rows.
void fillTree(t_fileowner *x) {
  ClassOwnerState &s = classState(x);
  if (!s.dataTree || !s.tabs) return;
  long n = 0;
  t_atom *tabs = nullptr;
  if (dictionary_getatoms(s.tabs, ps_tabs, &n, &tabs) != KERR_NONE) return;
  for (long i = 0; i < n; ++i) {
    auto *tab = static_cast<t_dictionary *>(atom_getobj(tabs + i));
    t_symbol *label = nullptr;
    if (!tab || dictionary_getsym(tab, ps_label, &label) != KERR_NONE || !label) continue;
    // The label was quoted for the tab dictionary, but the tree name goes into the query as
    // _package and is compared with selectedPackage, so it must be the bare name.
    t_symbol *package = unquoted(label->s_name);
    t_object *row = addRow(s.dataTree, nullptr, package, tab);
    if (!row) return;  // no view yet: "vis" comes later
    long m = 0;
    t_atom *subs = nullptr;
    if (dictionary_getatoms(tab, gensym("subcategories"), &m, &subs) == KERR_NONE)
      for (long j = 0; j < m; ++j) {
        t_symbol *name = atom_getsym(subs + j);
        // "All" is skipped because selecting the package row itself already covers the whole
        // package.
        if (!name || name == all()) continue;
        t_object *sub = addRow(s.dataTree, row, name, nullptr);
        // Symbols from gensym are unique per string, so comparing pointers compares names. The
        // package is compared as well, since two packages can have a subcategory of the same name.
        if (sub && package == s.selectedPackage && name == s.selectedSubcategory) object_method(sub, ps_select);
      }
    // The package row is selected only when no subcategory is remembered; otherwise the matching
    // child row has been selected above.
    if (package == s.selectedPackage && (!s.selectedSubcategory || !*s.selectedSubcategory->s_name))
      object_method(row, ps_select);
    auto open = openTabs().find(package);
    if (open != openTabs().end() && open->second) object_method(row, gensym("setopen"), reinterpret_cast<void *>(1));
  }
}

// The first call with a patcher and a rectangle creates the tree, and later calls only move it.
// The panel is stored even without a rectangle, because objectsNotify sends its query there.
void objectsFiltertabLayout(t_fileowner *x, t_object *panel, t_object *patcher, t_object *, t_rect *r) {
  ClassOwnerState &s = classState(x);
  s.panel = panel;
  x->st->panel = panel;
  if (!r) return;
  if (s.dataTree) {
    t_atom a[4];
    atom_setfloat(a, r->x);
    atom_setfloat(a + 1, r->y);
    atom_setfloat(a + 2, r->width);
    atom_setfloat(a + 3, r->height);
    object_attr_setvalueof(s.dataTree, ps_patching_rect, 4, a);
    return;
  }
  if (!patcher) return;
  fileowner_usepatcher(x, patcher);
  s.dataTree = newobject_sprintf(patcher, "@zelclass jdtquery @patching_rect %.2f %.2f %.2f %.2f", r->x, r->y,
                                 r->width, r->height);
  if (!s.dataTree) return;
  // Attaching makes the tree's messages arrive in objectsNotify, which fills the rows on "vis" and
  // queries on "selected".
  object_attach_byptr_register(x, s.dataTree, ps_box);
  // A view that was there already made its root before we listened.
  fillTree(x);
}

void objectsOptionLayout(t_fileowner *x, t_object *panel, t_object *patcher, t_object *view, t_rect *r) {
  OwnerState *st = x->st;
  st->panel = panel;
  ClassOwnerState &s = classState(x);
  // The owner follows one view at a time: it detaches from the former one before attaching to the
  // new one. objectsNotify clears the pointer when the view is freed.
  if (view && view != s.panelView) {
    if (s.panelView) object_detach_byptr(x, s.panelView);
    s.panelView = view;
    object_attach_byptr_register(x, view, ps_nobox);
  }
  t_atom a;
  atom_setlong(&a, x->operators);
  // An existing check box is only brought in line with the operators setting; it is neither moved
  // nor created twice.
  if (st->checkbox) {
    object_method_typed(jbox_get_object(st->checkbox), ps_set, 1, &a, nullptr);
    return;
  }
  if (!patcher || !r) return;
  fileowner_usepatcher(x, patcher);
  st->checkbox = newobject_sprintf(
      patcher, "@zelclass radiogroup @itemtype 1 @size 1 @patching_rect %.2f %.2f %.2f %.2f @bgcolor 0 0 0 0",
      r->x + 5, r->y + 2, 24.0, 24.0);
  if (st->checkbox) {
    t_object *box = jbox_get_object(st->checkbox);
    jcolor_linkcolor(box, ps_toolbar_enabled_off, ps_activecolor);
    // The value is set before the owner attaches to the box, so this first change does not come
    // back through objectsNotify and start a query.
    object_method_typed(box, ps_set, 1, &a, nullptr);
    object_attach_byptr_register(x, box, ps_nobox);
  }
  st->checklabel = newobject_sprintf(
      patcher, "@zelclass comment @patching_rect %.2f %.2f %.2f %.2f @fontsize 11 @fontname %s @text %s", r->x + 23,
      r->y + 2, 115.0, 24.0, systemfontname(), "\"Show Math Operators\"");
  if (st->checklabel) jcolor_linkcolor(jbox_get_object(st->checklabel), ps_toolbar_enabled_off, ps_textcolor);
}

// The pointer is taken by reference and cleared in any case, so a second close finds nothing to
// delete. Without a patcher the box is only forgotten.
void deleteBox(OwnerState *st, t_object *&box) {
  if (box && st->patcher) jpatcher_deleteobj(st->patcher, box);
  box = nullptr;
}

void objectsClose(t_fileowner *x) {
  ClassOwnerState &s = classState(x);
  // Detaching comes first, so that deleting the box does not send its messages to this owner.
  if (s.dataTree) object_detach_byptr(x, s.dataTree);
  deleteBox(x->st, s.dataTree);
  deleteBox(x->st, x->st->checkbox);
  deleteBox(x->st, x->st->checklabel);
}

void sendquery(t_object *panel) {
  if (panel) object_method(panel, ps_sendquery);
}

void objectsNotify(t_fileowner *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  ClassOwnerState &s = classState(x);
  if (!sender) return;
  // The tree goes with its patcher, so the pointer is dropped here. There is no return, because
  // fileowner_patchergone still has to see the message.
  if (msg == ps_free && sender == x->st->patcher) s.dataTree = nullptr;
  if (msg == ps_free && sender == s.panelView) {
    s.panelView = nullptr;
    return;
  }
  if (sender == s.dataTree) {
    if (msg == ps_vis) {
      fillTree(x);
    } else if (msg == ps_selected) {
      sendquery(s.panel);
    } else if (msg == gensym("itemopened") || msg == gensym("itemclosed")) {
      // The data of these messages is the row. The map stores 1 for opened and 0 for closed, and
      // fillTree reopens only rows with a nonzero entry.
      if (t_symbol *name = rowName(static_cast<t_object *>(data))) openTabs()[name] = msg == gensym("itemopened");
    } else if (msg == ps_free) {
      s.dataTree = nullptr;
    }
    return;
  }
  if (fileowner_patchergone(x, msg, sender)) return;
  if (msg == ps_modified && x->st->checkbox && sender == jbox_get_object(x->st->checkbox)) {
    long n = 0;
    t_atom *atoms = nullptr;
    long value = 0;
    if (object_getvalueof(sender, &n, &atoms) == KERR_NONE && n > 0) value = static_cast<long>(atom_getlong(atoms));
    // object_getvalueof allocates the atoms when it is given a null pointer, and the caller has to
    // free them, even if the call failed or returned no values.
    if (atoms) sysmem_freeptr(atoms);
    // Stored before the query is sent, because objectsQuery reads this field to decide whether
    // operators are left out.
    x->operators = value != 0;
    sendquery(x->st->panel);
  }
}

void objectsFree(t_fileowner *x) {
  cpost("objects_categoryowner_free\n");
  if (x->st) {
    // dropPackages comes before the delete, since it frees the tab dictionary held by this state.
    // The state is tested directly because an owner may be freed before it was fully set up.
    if (x->st->classes) dropPackages(*x->st->classes);
    delete x->st->classes;
    delete x->st;
  }
  x->st = nullptr;
}

void noBasequeryPreview(t_fileowner *, t_object *, void **out) {
  if (out) *out = nullptr;
}

}  // namespace

void objects_categoryowner_initclass() {
  // Makes repeated calls harmless: the class is built and the category registered once.
  if (s_objects) return;
  t_class *c = fileowner_class("objects_categoryowner", true, false, false);
  c->destructor = asMethod(objectsFree);
  class_addattr(c, attr_offset_new("rolename", ps_symbol, 0, nullptr, nullptr, offsetof(t_fileowner, rolename)));
  class_addattr(c, attr_offset_new("operators", ps_char, 0, nullptr, nullptr, offsetof(t_fileowner, operators)));
  class_attr_addattr_parse(c, "operators", "label", ps_symbol, 0, "\"Show Math Operators\"");
  // These methods take C pointers rather than atoms, and atomtype_cant keeps them from being
  // called by ordinary typed messages. "help" and "ref" below are open to such messages.
  auto cant = [c](method m, const char *name) { class_addmethod(c, m, name, atomtype_cant, 0); };
  cant(asMethod(objectsFinalize), "finalize");
  cant(asMethod(objectsBasequery), "basequery");
  cant(asMethod(objectsBaseresult), "baseresult");
  cant(asMethod(objectsQuery), "query");
  cant(asMethod(objectsFilter), "filter");
  cant(asMethod(objectsMakedetails), "makedetails");
  cant(asMethod(objectsFiltertab), "filtertab");
  cant(asMethod(objectsOuc), "ouc_dictionary");
  cant(asMethod(noBasequeryPreview), "createpreviewcomponent");
  cant(asMethod(objectsFiltertabLayout), "filtertab_layout");
  cant(asMethod(objectsSubmenucount), "submenucount");
  cant(asMethod(objectsOptionLayout), "option_layout");
  cant(asMethod(objectsNotify), "notify");
  cant(asMethod(objectsClose), "close");
  cant(asMethod(objectsAnimationended), "animationended");
  class_addmethod(c, asMethod(objectsHelp), "help", atomtype_gimme, 0);
  class_addmethod(c, asMethod(objectsRef), "ref", atomtype_gimme, 0);
  class_register(ps_nobox, c);
  s_objects = c;
  categoryowner_register(gensym("browser_objects"), [](t_symbol *cat, t_symbol *key) -> t_object * {
    t_fileowner *x = fileowner_alloc(s_objects, OwnerKind::Objects, cat, key);
    if (!x) return nullptr;
    x->rowheight = 22;
    x->detailsheight = 60;
    x->label = gensym("Objects");
    x->description = gensym("objects");
    x->omnistring = gensym("kind:object factory:true");
    x->kind = ps_object;
    x->rolename = ps_object;
    // Operators start hidden, matching the unchecked box that objectsOptionLayout sets from this
    // field.
    x->operators = 0;
    ClassOwnerState &s = classState(x);
    // With "All" and an empty subcategory, the first fillTree selects the "All" row.
    s.selectedPackage = gensym("All");
    s.selectedSubcategory = ps_;
    return &x->ob;
  });
}

}  // namespace zel::categories
