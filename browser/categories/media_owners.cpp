// The image, movie and snippet owners: files of one kind, filter tabs of
// the collections that hold such files, the option check box for built-in
// content (images, movies), and the reaction to collection changes.

#include <cstring>

#include "browser/categories/owner_helpers.h"
#include "zel/zelcache.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::categories {

namespace {

// Serves images, movies and snippets with one set of handlers that branch on the owner's kind.
// Base passes collect the names of collections holding matching files, finalize sorts them into
// filter tabs, and query and filter then produce the rows. Images and movies keep two lists,
// without and with built-in content; the check box's flag chooses between them and shapes the
// query. A collection change drops the lists of a closed owner at once, but only marks an open one
// stale until its close message. Constant records describe each kind, and makeMedia turns one into
// an owner.
t_class *s_image_class = nullptr;
t_class *s_video_class = nullptr;
t_class *s_snippet_class = nullptr;

// Snippets have no built-in switch, so they use userColls alone, and makeMedia gives them no
// second list.
bool twoLists(const OwnerState *st) { return st->kind != OwnerKind::Snippet; }

// Empties the lists but keeps them allocated. Clearing built is what makes basequery hand out
// selections again.
void dropLists(OwnerState *st) {
  if (st->userColls) linklist_clear(st->userColls);
  if (st->allColls) linklist_clear(st->allColls);
  st->built = 0;
}

// The row's file exists at path "/" name.
bool fileExists(const char *path, const char *name, short *folder = nullptr, std::string *leaf = nullptr) {
  if (!path || !name) return false;
  std::string full = path;
  // Adds the separator only when it is missing, so "a/b" and "a/b/" both lead to "a/b/name".
  if (full.empty() || full.back() != '/') full += "/";
  full += name;
  short f = 0;
  char found[MAX_PATH_CHARS] = "";
  // The length is tested first, so an overlong name is never passed on. A non-zero result from the
  // lookup means there is no such file.
  if (full.size() >= MAX_PATH_CHARS || path_frompathname(full.c_str(), &f, found) != 0) return false;
  // Both outputs are written only on success; on failure they keep the caller's values.
  if (folder) *folder = f;
  if (leaf) *leaf = found;
  return true;
}

// ---- selections

Selection *imageSelection(bool query, bool excludeBuiltin, t_symbol *text) {
  // The base pass needs names alone, so a file found in several folders counts once. The query
  // adds the path, and since DISTINCT covers both columns, the same name in two folders gives two
  // rows.
  Selection *s = newSelection(query ? "DISTINCT _filename, _path" : "DISTINCT _filename");
  s->add(" AND _filename IS NOT NULL AND _kind NOT IN (").bind("folder").add(", ").bind("application").add(")");
  s->add(" AND _kind IN (").bind("imagefile").add(", ").bind("vectorimagefile").add(")");
  if (query) categoryowner_textcondition(*s, "_filename", text);
  if (excludeBuiltin) categoryowner_excludebuiltin(*s);
  // Sorting matters just for rows that are shown; the base pass feeds lists that finalize sorts
  // itself.
  if (query) s->add(" ORDER BY _filename");
  return s;
}

Selection *videoSelection(bool query, bool excludeBuiltin, t_symbol *text) {
  Selection *s = newSelection(query ? "DISTINCT _filename, _path" : "DISTINCT _filename");
  s->add(" AND _kind = ").bind("moviefile");
  if (query) categoryowner_textcondition(*s, "_filename", text);
  if (excludeBuiltin) categoryowner_excludebuiltin(*s);
  // The NULL test is needed: in SQL a NULL path compared with NOT LIKE is neither true nor false,
  // and the row would be dropped.
  s->add(" AND (_path IS NULL OR _path NOT LIKE ").bind("%lesson%").add(")");
  if (query) s->add(" ORDER BY _filename");
  return s;
}

Selection *snippetSelection(const OwnerState *st, bool query, t_symbol *text) {
  // Field 2 is the description in a query and the text in a base pass, so filter and baseresult
  // must not share positions beyond the path.
  Selection *s = newSelection(query ? "_filename, _path, _desc, _text" : "_filename, _path, _text");
  s->add(" AND _kind = ").bind("snippetfile");
  if (query) categoryowner_textcondition(*s, "_filename", text);
  s->add(" AND (_path IS NULL OR _path NOT LIKE ").bind("TRV:/snippets/%").add(")");
  // An owner without a pattern lists snippets that have no metadata; one made for a
  // code-generation name space lists those whose metadata contains its pattern. The groups
  // therefore don't overlap.
  if (st->metaPattern.empty())
    s->add(" AND _meta IS NULL");
  else
    s->add(" AND _meta LIKE ").bind(st->metaPattern);
  if (query) s->add(" ORDER BY _filename");
  return s;
}

// ---- protocol

void finalize(t_fileowner *x, long flag) {
  OwnerState *st = x->st;
  // Flag 0 comes before the base passes. Dropping built lists here forces a fresh collection,
  // because basequery answers null while built is set.
  if (flag == 0) {
    if (st->built) dropLists(st);
    return;
  }
  st->built = 1;
  // Marks the owner as in use, so notify postpones dropping the lists instead of pulling them from
  // under visible tabs.
  st->closed = 0;
  // Tab numbers are positions in these lists, so they are sorted before the first tab is offered.
  if (st->userColls) linklist_sort(st->userColls, categoryowner_symsort);
  if (st->allColls) linklist_sort(st->allColls, categoryowner_symsort);
}

void basequery(t_fileowner *x, long pass, Selection **out) {
  *out = nullptr;
  OwnerState *st = x->st;
  if (st->built) return;
  // Pass 0 leaves built-in content out and pass 1 takes it in; baseresult relies on this to choose
  // the list. Pass 2 returns null and ends the cycle.
  if (st->kind == OwnerKind::Image && pass < 2) *out = imageSelection(false, pass == 0, nullptr);
  if (st->kind == OwnerKind::Video && pass < 2) *out = videoSelection(false, pass == 0, nullptr);
  // Snippets fill a single list and need no second pass.
  if (st->kind == OwnerKind::Snippet && pass == 0) *out = snippetSelection(st, false, nullptr);
}

void baseresult(t_fileowner *x, long pass, long, long count, char **row) {
  OwnerState *st = x->st;
  const char *name = field(row, count, 0);
  if (!name) return;
  if (st->kind == OwnerKind::Snippet) {
    // A snippet whose file is gone must not bring its collection in as a tab. Images and movies
    // are not checked on disk in this pass.
    if (fileExists(field(row, count, 1), name)) categoryowner_memberwalk(gensym(name), st->userColls);
    return;
  }
  // The second pass covers built-in files as well as the user's, so allColls is filled
  // independently of userColls.
  categoryowner_memberwalk(gensym(name), pass == 0 ? st->userColls : st->allColls);
}

void query(t_fileowner *x, t_symbol *text, t_dictionary *, Selection **out) {
  OwnerState *st = x->st;
  // The flag says "include", the selections ask "exclude". Snippets ignore it.
  const bool exclude = !st->builtin;
  if (st->kind == OwnerKind::Image) *out = imageSelection(true, exclude, text);
  else if (st->kind == OwnerKind::Video) *out = videoSelection(true, exclude, text);
  else *out = snippetSelection(st, true, text);
}

void filter(t_fileowner *x, long, long count, char **row, t_dictionary *options, char **displayname, char *skip,
            t_dictionary **metadata, t_symbol **kind) {
  OwnerState *st = x->st;
  const char *name = field(row, count, 0);
  const char *path = field(row, count, 1);
  if (!name) {
    *skip = 1;
    return;
  }
  // Images are judged by a format flag of the file name, without touching the disk; movies below
  // are looked up on disk instead.
  if (st->kind == OwnerKind::Image && !(fileformat_getflags(name) & 2)) {
    *skip = 1;
    return;
  }
  if (st->kind == OwnerKind::Video && !fileExists(path, name)) {
    *skip = 1;
    return;
  }
  // Applies the chosen tab. Without a category option each name passes, which is how tab 0 shows
  // everything.
  if (!categoryowner_collectioncheck(options, name)) {
    *skip = 1;
    return;
  }
  // Kept in the owner because displayname is a bare pointer into it; the next accepted row
  // overwrites the text.
  st->display = categoryowner_stripext(name);
  *displayname = const_cast<char *>(st->display.c_str());
  *kind = gensym(st->kind == OwnerKind::Image ? "imagefile" : st->kind == OwnerKind::Video ? "moviefile" : "snippetfile");
  t_dictionary *meta = dictionary_new();
  // The path travels with the row, as makedetails, the drag name and the snippet menu all read it
  // back from the metadata.
  dictionary_appendstring(meta, ps_path, path ? path : "");
  if (st->kind == OwnerKind::Snippet) {
    const char *desc = field(row, count, 2);
    dictionary_appendstring(meta, ps_description, desc ? desc : "");
  }
  *metadata = meta;
}

void makedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  OwnerState *st = x->st;
  *mustfree = 0;
  st->details.clear();
  if (result) {
    st->details = "<b>" + resultText(result, "filename") + "</b> ";
    t_dictionary *meta = metadataOf(result);
    long n = 0;
    t_atom *dims = nullptr;
    // Needs two values at least; a missing or shorter entry leaves the size out. Movies never show
    // it here.
    if (st->kind != OwnerKind::Video && meta && dictionary_getatoms(meta, ps_dimensions, &n, &dims) == KERR_NONE &&
        n >= 2) {
      // Room for the longest case: two 64-bit numbers of up to 20 characters, five characters of
      // "( x )" and the closing zero make 46.
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "(%lld x %lld)", static_cast<long long>(atom_getlong(dims)),
                    static_cast<long long>(atom_getlong(dims + 1)));
      st->details += buffer;
    }
    const char *path = nullptr;
    if (meta && dictionary_getstring(meta, ps_path, &path) == KERR_NONE && path)
      st->details += std::string("<br />") + path;
  }
  *text = const_cast<char *>(st->details.c_str());
}

// Decides which list the tabs and their numbers refer to. filtertab and oucDictionary both go
// through it, so a changed flag must be followed by new tabs, or a number would point into the
// other list.
t_linklist *shownList(const OwnerState *st) {
  if (!twoLists(st)) return st->userColls;
  return st->builtin ? st->allColls : st->userColls;
}

// Tab 0 is "All" and tab n is list entry n - 1. A null list leaves "All" alone.
void filtertab(t_fileowner *x, t_dictionary **out) {
  TabsBuilder tabs;
  tabs.add(gensym("All"));
  t_linklist *list = shownList(x->st);
  for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
    tabs.add(quotedLabel(static_cast<t_symbol *>(linklist_getindex(list, static_cast<long>(i)))));
  *out = tabs.finish();
}

void oucDictionary(t_fileowner *x, long tab, long, t_dictionary **out) {
  t_linklist *list = shownList(x->st);
  // "All", a null list and numbers past the end all give an empty dictionary, which means no
  // collection filter.
  if (tab <= 0 || !list || tab > linklist_getsize(list)) {
    *out = dictionary_new();
    return;
  }
  *out = categoryOptions(static_cast<t_symbol *>(linklist_getindex(list, tab - 1)));
}

void createpreviewcomponent(t_fileowner *, t_object *, void **out) {
  if (out) *out = nullptr;
}

void viewcontrol(t_fileowner *x, t_symbol **grid, t_symbol **list) {
  *grid = gensym(x->st->kind == OwnerKind::Image ? "View by Image" : "View by Preview");
  *list = gensym("View by Name");
}

void freeBox(OwnerState *st, t_object *&box) {
  // The box can be deleted only through a patcher that still exists. The pointer is cleared in
  // either case, so a later call does nothing.
  if (box && st->patcher) jpatcher_deleteobj(st->patcher, box);
  box = nullptr;
}

}  // namespace

void fileowner_usepatcher(t_fileowner *x, t_object *patcher) {
  OwnerState *st = x->st;
  // Attaching once per patcher is enough; repeated layout calls with the same one return here.
  // When it changes, the old one is detached first so that its notices no longer arrive.
  if (st->patcher == patcher) return;
  if (st->patcher) object_detach_byptr(x, st->patcher);
  st->patcher = patcher;
  object_attach_byptr_register(x, patcher, ps_nobox);
}

bool fileowner_patchergone(t_fileowner *x, t_symbol *msg, t_object *sender) {
  OwnerState *st = x->st;
  // Only "free" notices count. The result tells notify whether the message was dealt with here.
  if (msg != ps_free || !sender) return false;
  if (sender == st->patcher) {
    // The patcher frees its boxes: the controls are gone with it.
    st->patcher = nullptr;
    st->checkbox = st->checklabel = st->slider = nullptr;
    for (t_object *&label : st->sliderLabels) label = nullptr;
    return true;
  }
  // A control deleted by other hands.
  bool known = false;
  // Notices come from the object inside the box, so the comparison is with jbox_get_object and not
  // with the box pointer. Clearing the match keeps layout and freeBox from using a deleted box.
  for (t_object **box : {&st->checkbox, &st->checklabel, &st->slider})
    if (*box && jbox_get_object(*box) == sender) *box = nullptr, known = true;
  return known;
}

// The check box for built-in content and its label, shared with the audio
// owner.
void fileowner_checkbox_layout(t_fileowner *x, t_object *panel, t_object *patcher, t_rect *r) {
  OwnerState *st = x->st;
  st->panel = panel;
  // An existing check box is only brought up to date with the flag, so repeated layouts don't pile
  // up controls.
  if (st->checkbox) {
    t_atom a;
    atom_setlong(&a, st->builtin);
    object_method_typed(jbox_get_object(st->checkbox), ps_set, 1, &a, nullptr);
    return;
  }
  if (!patcher || !r) return;
  // Done before the controls are made, so the owner already hears of the patcher's end when it
  // starts holding pointers into it.
  fileowner_usepatcher(x, patcher);
  st->checkbox = newobject_sprintf(
      patcher, "@zelclass radiogroup @itemtype 1 @size 1 @patching_rect %.2f %.2f %.2f %.2f @bgcolor 0 0 0 0",
      r->x + 3, r->y + 4, 24.0, 20.0);
  if (st->checkbox) {
    t_object *box = jbox_get_object(st->checkbox);
    jcolor_linkcolor(box, ps_toolbar_enabled_off, ps_activecolor);
    t_atom a;
    atom_setlong(&a, st->builtin);
    object_method_typed(box, ps_set, 1, &a, nullptr);
    // Without this the owner would get no "modified" notice, and a click on the box would change
    // nothing.
    object_attach_byptr_register(x, box, ps_nobox);
  }
  const char *label = "\"Include Built-in Content\"";
  st->checklabel = newobject_sprintf(
      patcher, "@zelclass comment @patching_rect %.2f %.2f %.2f %.2f @fontsize 11 @fontname %s @text %s", r->x + 22,
      r->y + 4, 115.0, 20.0, systemfontname(), label);
  if (st->checklabel) jcolor_linkcolor(jbox_get_object(st->checklabel), ps_toolbar_enabled_off, ps_textcolor);
}

void fileowner_freecheckbox(t_fileowner *x) {
  freeBox(x->st, x->st->checkbox);
  freeBox(x->st, x->st->checklabel);
}

// The check box's value as the built-in flag; true when it came from it.
bool fileowner_checkbox_changed(t_fileowner *x, t_object *sender) {
  OwnerState *st = x->st;
  // Other senders are turned away before their value is read.
  if (!st->checkbox || sender != jbox_get_object(st->checkbox)) return false;
  long n = 0;
  t_atom *atoms = nullptr;
  long value = 0;
  // If no value can be read, the box counts as unchecked.
  if (object_getvalueof(sender, &n, &atoms) == KERR_NONE && n > 0) value = static_cast<long>(atom_getlong(atoms));
  // The value query allocates the atom array, so it is released here, even when it came back
  // empty.
  if (atoms) sysmem_freeptr(atoms);
  st->builtin = value != 0;
  // Writes through to the shared setting as well, from which makeMedia starts the next owner of
  // this kind.
  if (st->builtinFlag) *st->builtinFlag = st->builtin;
  return true;
}

namespace {

void optionLayout(t_fileowner *x, t_object *panel, t_object *patcher, t_object *, t_rect *r) {
  fileowner_checkbox_layout(x, panel, patcher, r);
}

void closeOwner(t_fileowner *x) {
  OwnerState *st = x->st;
  if (st->kind == OwnerKind::Video) videopreview_close(x);
  st->closed = 1;
  // Carries out the drop that notify put off while the owner was open; the next use then collects
  // the lists anew.
  if (st->stale) {
    if (st->built) dropLists(st);
    st->stale = 0;
  }
  // Stores the current result view under the kind's preference name, where makeMedia finds it
  // again.
  if (st->prefName)
    dictionary_appendsym(simpleprefs_dictionary(), gensym(st->prefName), x->results_classname);
  fileowner_freecheckbox(x);
}

// Order matters: the movie preview gets first look, then vanished controls are cleared, and only
// then are the check box pointers compared. Whatever is left counts only if the collection manager
// sent it.
void notify(t_fileowner *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  OwnerState *st = x->st;
  if (st->kind == OwnerKind::Video && videopreview_notify(x, msg, sender, data)) return;
  if (fileowner_patchergone(x, msg, sender)) return;
  if (msg == ps_modified && sender && fileowner_checkbox_changed(x, sender)) {
    if (st->panel) {
      // The flag switches the list behind the tabs, so tabs are refreshed before the query is sent
      // again. Otherwise the old tab numbers would be read against the new list.
      if (st->kind != OwnerKind::Snippet) object_method(st->panel, ps_updatefiltertabs);
      object_method(st->panel, ps_sendquery);
    }
    return;
  }
  if (sender != ps_hashcollectionmanager->s_thing) return;
  if (msg != ps_modified && msg != ps_delete) return;
  auto *name = static_cast<t_symbol *>(data);
  cpost("collections_categoryowner_notify: collection %s: %s\n", name ? name->s_name : "", msg->s_name);
  // The membership tests are shared by the owners and are rebuilt at once, even if this owner's
  // lists wait, since filter uses collectioncheck for the next row.
  categoryowner_dropcollections();
  categoryowner_setupcollections();
  // While open, the lists stay as they are so that the visible tabs keep their meaning; closed,
  // they can go right away.
  if (!st->closed)
    st->stale = 1;
  else if (st->built)
    dropLists(st);
}

void addCommon(t_class *c, bool media) {
  class_addmethod(c, asMethod(finalize), "finalize", atomtype_cant, 0);
  class_addmethod(c, asMethod(basequery), "basequery", atomtype_cant, 0);
  class_addmethod(c, asMethod(baseresult), "baseresult", atomtype_cant, 0);
  class_addmethod(c, asMethod(query), "query", atomtype_cant, 0);
  class_addmethod(c, asMethod(filter), "filter", atomtype_cant, 0);
  class_addmethod(c, asMethod(makedetails), "makedetails", atomtype_cant, 0);
  class_addmethod(c, asMethod(filtertab), "filtertab", atomtype_cant, 0);
  class_addmethod(c, asMethod(oucDictionary), "ouc_dictionary", atomtype_cant, 0);
  class_addmethod(c, asMethod(createpreviewcomponent), "createpreviewcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewcontrol), "viewcontrol", atomtype_cant, 0);
  class_addmethod(c, asMethod(closeOwner), "close", atomtype_cant, 0);
  class_addmethod(c, asMethod(notify), "notify", atomtype_cant, 0);
  // Only classes with the built-in switch get an option area; snippets pass false.
  if (media) class_addmethod(c, asMethod(optionLayout), "option_layout", atomtype_cant, 0);
}

// Everything in which the three kinds differ at creation. A null builtinFlag means there is no
// shared setting, and built-in content is then included.
struct MediaInfo {
  OwnerKind kind;
  const char *label, *description, *omnistring, *kindName, *prefName;
  char multiselect;
  char *builtinFlag;
};

t_object *makeMedia(t_class *c, const MediaInfo &info, t_symbol *category, t_symbol *subkey) {
  t_fileowner *x = fileowner_alloc(c, info.kind, category, subkey);
  if (!x) return nullptr;
  OwnerState *st = x->st;
  x->rowheight = 20;
  x->detailsheight = 60;
  x->label = gensym(info.label);
  x->description = gensym(info.description);
  x->omnistring = gensym(info.omnistring);
  x->kind = gensym(info.kindName);
  x->multiselect = info.multiselect;
  st->prefName = info.prefName;
  t_symbol *view = nullptr;
  // Uses the view saved by an earlier close, or the photo grid when nothing is saved.
  x->results_classname = dictionary_getsym(simpleprefs_dictionary(), gensym(info.prefName), &view) == KERR_NONE && view
                             ? view
                             : ps_photogrid;
  st->builtinFlag = info.builtinFlag;
  st->builtin = info.builtinFlag ? *info.builtinFlag : 1;
  st->userColls = symbolList();
  // The second list exists for images and movies alone, matching twoLists.
  if (info.kind != OwnerKind::Snippet) st->allColls = symbolList();
  if (info.kind == OwnerKind::Snippet) {
    const std::string ns = subkey ? subkey->s_name : "";
    // The name space picks the text that a snippet's metadata must contain: for "quox" it is a
    // colon, a space and the quoted word. Any other name space leaves the pattern empty, which
    // selects snippets without metadata.
    if (ns == "dsp.kel") st->metaPattern = "%: \"kelaudio\"%";
    else if (ns == "rvx.kel") st->metaPattern = "%: \"kelruvex\"%";
    else if (ns == "quox") st->metaPattern = "%: \"quox\"%";
  }
  if (info.kind == OwnerKind::Video) st->cacheFolder = zelcache_getpath();
  // Comes last, so a collection notice finds the lists already in place.
  categoryowner_attachmanager(&x->ob);
  return &x->ob;
}

const MediaInfo kImage{OwnerKind::Image, "Images", "image files", "kind:image factory:true", "imagefile",
                       "image_categoryowner_resultsclass", 0, &s_imagesbrowser_factorycontent};
const MediaInfo kVideo{OwnerKind::Video, "Videos", "videos", "kind:video factory:true", "videofile",
                       "video_categoryowner_resultsclass", 1, &s_videobrowser_factorycontent};
// Has no built-in setting, hence the null flag.
const MediaInfo kSnippet{OwnerKind::Snippet, "Snippets", "snippets", "kind:snippet factory:true", "snippetfile",
                         "snippet_categoryowner_resultsclass", 0, nullptr};

// ---- snippets' drag name and context menu

t_dictionary *panelRow(t_object *panel, long index) {
  // Asks the panel for its row dictionary; the index is passed in a pointer-sized argument.
  // Without a panel the result is null, which the callers hand straight to metadataOf.
  return panel ? static_cast<t_dictionary *>(object_method(panel, ps_getnthresult, reinterpret_cast<void *>(index)))
               : nullptr;
}

void snippetGetname(t_fileowner *, t_object *panel, long index, t_symbol *defaultname, t_symbol **name) {
  *name = defaultname;
  // The default name is already set, so a row without a path keeps it. Otherwise path "a/b" and
  // file "c" give the full name "a/b/c".
  t_dictionary *row = panelRow(panel, index);
  t_dictionary *meta = metadataOf(row);
  const char *path = nullptr;
  if (meta && dictionary_getstring(meta, ps_path, &path) == KERR_NONE && path)
    *name = gensym((std::string(path) + "/" + resultText(row, "filename")).c_str());
}

// The snippet's file when it lies in the user's own snippets folder.
bool removableSnippet(t_dictionary *row, short *folder, std::string *leaf) {
  t_dictionary *meta = metadataOf(row);
  const char *path = nullptr;
  if (!meta || dictionary_getstring(meta, ps_path, &path) != KERR_NONE || !path) return false;
  // Must run before the read-only test, since it fills in the folder that the test examines.
  if (!fileExists(path, resultText(row, "filename").c_str(), folder, leaf)) return false;
  return snippet_pathisreadonly(*folder) == 0;
}

void snippetGetcontextmenu(t_fileowner *, t_object *panel, long index, long *count, t_symbol ***items) {
  *count = 0;
  *items = nullptr;
  t_dictionary *row = panelRow(panel, index);
  short folder = 0;
  std::string leaf;
  const std::string display = resultText(row, "displayname");
  // The file is checked when the menu is built, and the prefix records the outcome: plain for a
  // removable file, with an opening bracket for the rest.
  const std::string item = (removableSnippet(row, &folder, &leaf) ? "Remove " : "(Remove ") + display;
  *items = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *)));
  // The count is still 0 at this point, so a failed allocation reads as an empty menu.
  if (!*items) return;
  (*items)[0] = gensym(item.c_str());
  *count = 1;
}

void snippetContextmenu(t_fileowner *, t_object *panel, long index, t_symbol *) {
  t_dictionary *row = panelRow(panel, index);
  short folder = 0;
  std::string leaf;
  // Checks again rather than relying on the menu, as the file may have gone or the row changed
  // since it was opened. The chosen item is ignored because the menu has just one.
  if (removableSnippet(row, &folder, &leaf)) path_deletefile(leaf.c_str(), folder);
}

void snippetCustomize(t_fileowner *, t_object *view) {
  if (!view) return;
  object_attr_setlong(view, ps_itemsize, 120);
  object_attr_setlong(view, ps_centeringmode, 0);
  object_attr_setlong(view, ps_scalingmode, 1);
  const double white[4] = {1, 1, 1, 1};
  object_attr_setdouble_array(view, ps_imagebgcolor, 4, white);
}

// Null means there is no extra text for a row.
void snippetGetresultinfo(t_fileowner *, long, t_dictionary *, char **text) { *text = nullptr; }

}  // namespace

void image_categoryowner_initclass() {
  if (s_image_class) return;
  // Ties the stored option to the variable that kImage points to; each new image owner reads its
  // starting flag from there.
  preferences_defineoption("imagesbrowser_factorycontent", "Images Browser Built-in Content", "interface",
                           &s_imagesbrowser_factorycontent, nullptr, 0);
  s_image_class = fileowner_class("image_categoryowner", true, true);
  addCommon(s_image_class, true);
  class_register(ps_nobox, s_image_class);
  categoryowner_register(ps_browser_images,
                         [](t_symbol *c, t_symbol *k) { return makeMedia(s_image_class, kImage, c, k); });
}

void video_categoryowner_initclass() {
  if (s_video_class) return;
  preferences_defineoption("videobrowser_factorycontent", "Video Browser Built-in Content", "interface",
                           &s_videobrowser_factorycontent, nullptr, 0);
  s_video_class = fileowner_class("video_categoryowner", true, true);
  addCommon(s_video_class, true);
  // These four messages exist for movies alone and go to the preview code, which notify and
  // closeOwner also call for this kind.
  class_addmethod(s_video_class, asMethod(videopreview_customize), "results_customize", atomtype_cant, 0);
  class_addmethod(s_video_class, asMethod(videopreview_supplyimage), "supplyimage", atomtype_cant, 0);
  class_addmethod(s_video_class, asMethod(videopreview_play), "playpreview", atomtype_cant, 0);
  class_addmethod(s_video_class, asMethod(videopreview_imagedimensions), "imagedimensions", atomtype_cant, 0);
  class_register(ps_nobox, s_video_class);
  categoryowner_register(ps_browser_video,
                         [](t_symbol *c, t_symbol *k) { return makeMedia(s_video_class, kVideo, c, k); });
}

void snippet_categoryowner_initclass() {
  if (s_snippet_class) return;
  s_snippet_class = fileowner_class("snippet_categoryowner", true, true);
  // Passing false leaves out the option area, and no preference is defined, as snippets have no
  // built-in switch.
  addCommon(s_snippet_class, false);
  class_addmethod(s_snippet_class, asMethod(snippetGetname), "getname", atomtype_cant, 0);
  class_addmethod(s_snippet_class, asMethod(snippetGetcontextmenu), "getcontextmenu", atomtype_cant, 0);
  class_addmethod(s_snippet_class, asMethod(snippetContextmenu), "contextmenu", atomtype_cant, 0);
  class_addmethod(s_snippet_class, asMethod(snippetCustomize), "results_customize", atomtype_cant, 0);
  class_addmethod(s_snippet_class, asMethod(snippetGetresultinfo), "getresultinfo", atomtype_cant, 0);
  class_register(ps_nobox, s_snippet_class);
  categoryowner_register(ps_browser_snippet,
                         [](t_symbol *c, t_symbol *k) { return makeMedia(s_snippet_class, kSnippet, c, k); });
}

}  // namespace zel::categories
