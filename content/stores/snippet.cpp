// Snippets: metadata of a selection, the drag test and drop on a patcher,
// look-ups through the file database (which is absent, so nothing is
// located), the read-only test and operator names made safe for files.

#include "zel/host/content_links.h"
#include "zel/snippet.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/stores/stores_internal.h"
#include "content/stores/storetables_testing.h"
#include "zel/b64.h"
#include "zel/class_registration.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jdrag.h"
#include "zel/jpatcher.h"
#include "zel/zel.h"
#include "zel/zeldb.h"

namespace zel::stores {
namespace {

// The shared drag object, or null for anything else.
_jdrag *sharedDrag(t_object *drag) {
  // The pointer is turned into its text form and looked up again, and what comes back from the
  // look-up is used instead of the pointer passed in.
  return drag ? jdrag_fromstring(jdrag_tostring(reinterpret_cast<_jdrag *>(drag))) : nullptr;
}

// The shared drag object's item text (null for anything else).
const char *dragItemText(t_object *drag, long index) {
  _jdrag *d = sharedDrag(drag);
  return d ? jdrag_getitemstring(d, index, 0, 0) : nullptr;
}

// The shared drag object's drop point; (0, 0) for anything else.
void dragLocation(t_object *drag, long index, t_pt *out) {
  *out = t_pt{0, 0};
  if (_jdrag *d = sharedDrag(drag)) jdrag_getlocation(d, index, &out->x, &out->y);
}

// An empty s matches no prefix but the empty one, so a missing type or name can be passed as "".
bool startsWith(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// The drag test's memory: the answer for one patcher and item text.
struct LastDrag {
  t_object *patcher = nullptr;
  // Holds up to 511 characters of the item; a longer one is cut.
  char text[512] = "";
  long answer = 0;
  bool valid = false;
};
LastDrag g_last;
// Counts the files suits tries to read, so that a test can tell a remembered answer from a fresh
// one. snippetForgetForTests does not reset it.
long g_reads = 0;

// Leaves an entry that is already there, so text supplied by the caller wins over text worked out
// here.
void setTextWhenMissing(t_dictionary *d, const char *key, const std::string &value) {
  if (dictionary_hasentry(d, gensym(key))) return;
  dictionary_appendsym(d, gensym(key), gensym(value.c_str()));
}

// Takes the top patcher's file name, then its name, then "untitled patcher". A subpatcher inside
// "synth" saved as "synth.json" gives "Untitled Snippet (from synth.json)". The text is cut at 511
// characters.
std::string snippetName(t_object *patcher) {
  t_object *top = jpatcher_get_toppatcher(patcher);
  if (!top) top = patcher;
  t_symbol *from = jpatcher_get_filename(top);
  if (!from || !from->s_name[0]) from = jpatcher_get_name(top);
  char text[512];
  std::snprintf(text, sizeof text, "Untitled Snippet (from %s)",
                from && from->s_name[0] ? from->s_name : "untitled patcher");
  return text;
}

// An ordinary box patcher has no "type" entry, so an old one is removed. An unknown name space is
// reported and leaves the entry as it was, because the delete further down comes after that test.
void setType(t_object *patcher, t_dictionary *d, t_symbol *space) {
  if (!space || !space->s_name[0] || space == ps_box) {
    dictionary_deleteentry(d, ps_type);
    return;
  }
  const char *type = nullptr;
  if (space == ps_dsp_kel)
    type = "kelaudio";
  else if (space == ps_rvx_kel)
    type = "kelruvex";
  else if (space == ps_quox)
    type = "quox";
  if (!type) {
    object_error(patcher, "unknown class name space %s", space->s_name);
    return;
  }
  dictionary_deleteentry(d, ps_type);
  dictionary_appendsym(d, ps_type, gensym(type));
}

// A path text (conformed to an absolute one) or a file name on the search
// path: its folder and name (name holds MAX_PATH_CHARS bytes).
bool locate(const char *text, char *name, short *path) {
  short full = 0;
  if (path_namehasseparators(text, &full)) {
    char conformed[MAX_PATH_CHARS];
    if (path_nameconform(text, conformed, PATH_STYLE_ZEL, PATH_TYPE_ABSOLUTE) != 0) return false;
    // A path that ends in a folder splits into an empty name and is refused, since there is no
    // file to read.
    return path_frompathname(conformed, path, name) == 0 && name[0];
  }
  std::snprintf(name, MAX_PATH_CHARS, "%s", text);
  t_fourcc type = 0;
  // A bare name is looked up among these two file types; a full path is not tested for its type
  // here.
  const t_fourcc types[] = {fourcc("mSnp"), fourcc("JSON")};
  return locatefile_extended(name, path, &type, types, 2) == 0;
}

// The snippet's "type" from its file, read once per patcher and item.
long suits(t_object *patcher, const char *item) {
  // Answers 1 or 0 when the file could be judged and -1 when it could not: not located, not
  // readable, or without a "patcher" dictionary that holds a snippet info dictionary. The caller
  // must keep -1 apart from 0, since a -1 is not remembered.
  char name[MAX_PATH_CHARS];
  short path = 0;
  if (!locate(item, name, &path)) return -1;
  t_dictionary *d = nullptr;
  ++g_reads;
  if (dictionary_read(name, path, &d) != KERR_NONE || !d) return -1;
  t_object *p = nullptr, *info = nullptr;
  long answer = -1;
  if (dictionary_getdictionary(d, ps_patcher, &p) == KERR_NONE && p &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(p), ps_snippetinfo, &info) == KERR_NONE && info) {
    t_symbol *snippet = nullptr;
    dictionary_getsym(reinterpret_cast<t_dictionary *>(info), ps_type, &snippet);
    // A snippet without a type counts as "", which suits an ordinary patcher and neither of the
    // two kel name spaces. "kelaudio" suits the dsp patcher alone, while "quox" passes in an
    // ordinary one because it does not start with "kel".
    const char *t = snippet ? snippet->s_name : "";
    t_symbol *space = object_attr_getsym(patcher, ps_classnamespace);
    if (space == ps_dsp_kel)
      answer = std::strcmp(t, "kelaudio") == 0;
    else if (space == ps_rvx_kel)
      answer = std::strcmp(t, "kelruvex") == 0;
    else answer = !startsWith(t, "kel");
  }
  // p and info belong to d, so they are used before this line and not freed on their own.
  object_free(d);
  return answer;
}

// A file that reads as a patcher document: a dictionary with "patcher".
bool isPatcherDocument(const char *name, short path) {
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) != KERR_NONE || !d) return false;
  const bool ok = dictionary_entryisdictionary(d, ps_patcher);
  object_free(d);
  return ok;
}

// The boxes as the view renders them, a PNG file in base64 text; the empty
// text without a view, a box or an image.
std::string previewOf(t_object *view, const std::vector<t_object *> &boxes) {
  if (!view || boxes.empty()) return "";
  std::vector<t_atom> atoms(boxes.size());
  // The view takes its boxes as an atom list, so the pointers are wrapped in the order given.
  for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&atoms[i], boxes[i]);
  size_t size = 0;
  void *png = zel::content::links::patcherview_exportimage_png(view, (long)atoms.size(), atoms.data(), &size);
  char *text = nullptr;
  int32_t length = 0;
  std::string out;
  if (png && size > 0 && b64_encode_nonl(png, (int32_t)size, &text, &length) == KERR_NONE && text)
    out = text;  // length counts the closing zero
  sysmem_freeptr(text);
  sysmem_freeptr(png);
  return out;
}

// The class method and the exported function give the same result, because this one just passes
// its arguments on.
long snippetGetinfo(t_object *patcher, t_object *view, t_dictionary *d, long count, t_object **boxes) {
  return jpatcher_getsnippetinfo(patcher, view, d, count, boxes);
}

}  // namespace

long snippetReadsForTests() { return g_reads; }
void snippetForgetForTests() { g_last = LastDrag(); }

}  // namespace zel::stores

using namespace zel::stores;

namespace {
// Runs at program load, before main, and leaves a hook under the name "jpatcher". The methods are
// added when that hook is called with the class, so this unit needs no class pointer of its own.
const bool g_hooked = [] {
  register_class_registration_hook("jpatcher", jpatcher_register_snippet);
  return true;
}();
}  // namespace

extern "C" {

// Empty because the hook above does the registering; callers may still call it at start-up.
void snippet_init(void) {}

// The arguments reach these methods as plain C values, so a changed signature here must be matched
// by the code that sends the message.
void jpatcher_register_snippet(t_class *c) {
  class_addmethod(c, zel::asMethod(snippetGetinfo), "getsnippetinfo", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpatcher_wantsdrag_snippet), "wantsdrag_snippet", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpatcher_snippet_drop), "snippet_drop", atomtype_cant, 0);
}

long jpatcher_getsnippetinfo(t_object *patcher, t_object *view, t_dictionary *d, long count, t_object **boxes) {
  // Returns 0 here as it does after the work is done, so the return value does not tell whether
  // the dictionary was filled.
  if (!patcher || !d) return 0;
  std::vector<t_object *> all;
  // A zero count or a null list means the whole patcher, not an empty selection.
  if (!count || !boxes) {
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) all.push_back(b);
  } else {
    all.assign(boxes, boxes + count);
  }
  // The test is made out here as well, so that the name is not worked out when the dictionary
  // already has one.
  if (!dictionary_hasentry(d, ps_name)) setTextWhenMissing(d, "name", snippetName(patcher));
  t_symbol *space = object_attr_getsym(patcher, ps_classnamespace);
  setType(patcher, d, space);

  // The order of these values must match tagNames, and it is also the order of the words in the
  // "tags" text. kCount stays last, as it sizes both arrays.
  enum { kMidi, kJs, kJava, kAudio, kVideo, kOpengl, kZ4t, kKel, kCount };
  const char *tagNames[kCount] = {"midi", "javascript", "java", "audio", "video", "opengl", "z4t", "kel"};
  bool tags[kCount] = {};
  std::vector<t_symbol *> classes;
  double left = 0, top = 0, right = 0, bottom = 0;
  long counted = 0;
  for (t_object *b : all) {
    t_object *o = jbox_get_object(b);
    t_symbol *cls = o ? object_classname(o) : nullptr;
    // A box without an object or a class name adds no class, no tag and no area to the rectangle.
    if (!o || !cls || !cls->s_name[0]) continue;
    const char *n = cls->s_name;
    bool seen = false;
    for (t_symbol *s : classes) seen = seen || s == cls;
    if (!seen) classes.push_back(cls);
    // An object counts as MIDI if it answers either port message, whatever its name, or if its
    // name contains "midi" anywhere.
    if (zgetfn(o, ps_inportdeleted) || zgetfn(o, ps_outportdeleted) || std::strstr(n, "midi")) tags[kMidi] = true;
    if (startsWith(n, "js")) tags[kJs] = true;
    if (startsWith(n, "zlj")) tags[kJava] = true;
    if (std::strchr(n, '~')) tags[kAudio] = true;
    // The longer prefix is tested first, because "rvx.gl." names also begin with "rvx.". A class
    // "rvx.gl.mesh" gets "opengl" and not "video".
    if (startsWith(n, "rvx.gl.")) tags[kOpengl] = true;
    else if (startsWith(n, "rvx.")) tags[kVideo] = true;
    if (startsWith(n, "trelo.")) tags[kZ4t] = true;
    t_symbol *kel = object_attr_getsym(o, ps_kel);
    if (kel && kel->s_name[0]) tags[kKel] = true;
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    // The first box sets the rectangle; starting from zeros would pull the origin into it. Boxes
    // at x 100, width 50, and x 200, width 60, give left 100 and right 260, so a width of 160.
    if (!counted) {
      left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
    } else {
      left = std::min(left, r.x), top = std::min(top, r.y);
      right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
    }
    ++counted;
  }
  std::string objects;
  for (t_symbol *s : classes) objects += (objects.empty() ? "" : ", ") + std::string(s->s_name);
  // "objects" and "image" describe the present selection and are replaced on each call, while
  // name, tags and description are kept if present.
  dictionary_deleteentry(d, ps_objects);
  dictionary_appendsym(d, ps_objects, gensym(objects.c_str()));

  std::string tagText;
  auto addTag = [&](const char *t) { tagText += (tagText.empty() ? "" : ", ") + std::string(t); };
  // Tags from the boxes come first, then the patcher's name space: a MIDI and a "~" object in a
  // dsp patcher give "midi, audio, kelaudio".
  for (int i = 0; i < kCount; ++i)
    if (tags[i]) addTag(tagNames[i]);
  if (space == ps_dsp_kel)
    addTag("kelaudio");
  else if (space == ps_rvx_kel)
    addTag("kelruvex");
  if (space == ps_quox) addTag("quox");
  setTextWhenMissing(d, "tags", tagText);

  // Counts the boxes taken in, including those the loop passed over. Two boxes over 160 by 90 give
  // "160 x 90, containing 2 objects"; fractions of a size are cut off, not rounded.
  const long n = (long)all.size();
  char description[256];
  std::snprintf(description, sizeof description, "%d x %d, containing %ld %s", (int)(right - left),
                (int)(bottom - top), n, n == 1 ? "object" : "objects");
  setTextWhenMissing(d, "description", description);

  dictionary_deleteentry(d, ps_image);
  dictionary_appendstring(d, ps_image, previewOf(view, all).c_str());
  return 0;
}

long jpatcher_wantsdrag_snippet(t_object *patcher, t_object *drag) {
  const char *item = dragItemText(drag, 0);
  if (!patcher || !item || !item[0]) return 0;
  // The comparison stops at 511 characters, the length that was stored, so a longer item still
  // matches its own cut copy. A match answers without opening the file, so the answer stands until
  // another question replaces it.
  if (g_last.valid && g_last.patcher == patcher && std::strncmp(g_last.text, item, sizeof g_last.text - 1) == 0)
    return g_last.answer;
  const long answer = suits(patcher, item);
  // A file that could not be judged counts as "no" for now, but the memory is emptied so that the
  // next question reads it again.
  if (answer < 0) {
    g_last = LastDrag();
    return 0;
  }
  g_last.valid = true;
  g_last.patcher = patcher;
  std::snprintf(g_last.text, sizeof g_last.text, "%s", item);
  g_last.answer = answer;
  return answer;
}

void jpatcher_snippet_drop(t_object *patcher, t_object *drag, long index, t_object *view, const char *path) {
  if (!patcher || !path) return;
  t_pt at{};
  dragLocation(drag, index, &at);
  // The paste point lies 10 units left of and above the drop point. If drag is not the shared drag
  // object the drop point is (0, 0), so the paste goes to (-10, -10).
  at.x -= 10;
  at.y -= 10;
  short full = 0;
  // A bare file name is refused, though locate could search for it; a drop has to name the file by
  // its path.
  if (!path_namehasseparators(path, &full)) return;
  // The path may come from another program: only a patcher document pastes.
  char name[MAX_PATH_CHARS];
  short folder = 0;
  if (!locate(path, name, &folder) || !isPatcherDocument(name, folder)) return;
  char platform[MAX_PATH_CHARS];
  // The controller is given the platform's form of the path, rebuilt from the folder and name that
  // were just checked rather than taken from the caller's text.
  if (path_toabsoluteplatformpath(folder, name, platform, 0) != 0) return;
  t_object *controller = jpatcher_get_controller(patcher);
  if (!controller) return;
  // The view is set for the length of the paste and taken away after it, so the controller does
  // not keep a pointer to a view that may close.
  zel::content::links::jpatchercontroller_setpatcherview(controller, view);
  zel::content::links::jpatchercontroller_pastefileat(controller, platform, at.x, at.y);
  zel::content::links::jpatchercontroller_setpatcherview(controller, nullptr);
}

long jpatcher_wantsdrag_url(t_object *patcher, t_object *drag, long index, char *out) {
  (void)drag;
  (void)index;
  // The remembered URL is never set, so only a null patcher copies it out.
  if (!patcher && out) out[0] = 0;
  return 0;
}

void jpatcher_drag_url(t_object *, t_object *, long) {}

// Looks for a row by id if the query has one other than 0, otherwise by name, and takes the first
// row. filename must have room for 512 bytes. filename and path are written only on success, and
// either may be null.
long snippet_locate(t_dictionary *query, char *filename, short *path) {
  if (!query) return -1;
  t_atom_long id = 0;
  dictionary_getlong(query, ps_id, &id);
  // The values fill the question marks in order: the kind first, then the id or the name. Since
  // the name is bound and not pasted into the statement, a quote in it cannot change the query.
  t_atomarray *values = atomarray_new(0, nullptr);
  t_atom a;
  atom_setsym(&a, ps_snippetfile);
  atomarray_appendatom(values, &a);
  const char *selection;
  if (id) {
    atom_setlong(&a, id);
    selection = "SELECT _filename, _path FROM _things WHERE _kind = ? AND _status = '' AND _id = ?";
  } else {
    t_symbol *name = nullptr;
    dictionary_getsym(query, ps_name, &name);
    atom_setsym(&a, name ? name : ps_);
    selection = "SELECT _filename, _path FROM _things WHERE _kind = ? AND _status = '' AND _name = ?";
  }
  atomarray_appendatom(values, &a);
  t_db_result *result = nullptr;
  const long err = zeldb_query_direct(&result, selection, values);
  object_free(values);
  // A query that reports no error but gives no result is still a failure, so it is turned into -1
  // rather than 0.
  if (err != 0 || !result) return err ? err : -1;
  long answer = -1;
  if (db_result_numrecords(result) > 0) {
    const char *file = db_result_string(result, 0, 0);
    const char *folder = db_result_string(result, 0, 1);
    short id2 = 0;
    char name[MAX_FILENAME_CHARS];
    // The stored folder is text and is turned into a folder number here; a row whose folder no
    // longer resolves counts as not found.
    if (file && folder && path_frompathname(folder, &id2, name) == 0) {
      if (filename) std::snprintf(filename, 512, "%s", file);
      if (path) *path = id2;
      answer = 0;
    }
  }
  object_free(result);
  return answer;
}

// Asks for a snippet with " Example" after the object's name, so "metro" looks for "metro
// Example". The query carries no id, which makes snippet_locate search by name.
long snippet_exists_forobjectname(const char *name) {
  if (!name) return 0;
  char text[512];
  std::snprintf(text, sizeof text, "%s Example", name);
  t_dictionary *q = dictionary_new();
  dictionary_appendsym(q, ps_name, gensym(text));
  char file[512];
  short path = 0;
  const long found = snippet_locate(q, file, &path);
  object_free(q);
  return found == 0;
}

void *snippet_file_to_dbid(const char *, short) { return nullptr; }

long patcherview_savesnippetwithname(t_object *, t_symbol *, t_atom_long *) { return -1; }

void snippet_showbrowserforname(const char *name) {
  // Nothing opens unless an object is bound to this symbol.
  if (!name || !ps_hashvelkary_file->s_thing) return;
  char address[MAX_PATH_CHARS];
  std::snprintf(address, sizeof address, "#browse/false/kind/snippet/%s", name);
  object_new(ps_nobox, ps_unibrowser, gensym(address), ps_file);
}

void snippet_showbrowserforid(t_atom_long id) {
  t_atomarray *values = atomarray_new(0, nullptr);
  t_atom a;
  atom_setlong(&a, id);
  atomarray_appendatom(values, &a);
  t_db_result *result = nullptr;
  const long err = zeldb_query_direct(&result, "SELECT _filename FROM _things WHERE _id = ?", values);
  object_free(values);
  if (err != 0 || !result) return;
  // The name is text held by the result, so the browser is opened before the result is freed.
  if (db_result_numrecords(result) > 0)
    if (const char *name = db_result_string(result, 0, 0)) snippet_showbrowserforname(name);
  object_free(result);
}

// Just the user's "snippets" folder and what lies in it can be written. If that folder cannot be
// found the answer is 1, so a failed look-up counts as read-only.
long snippet_pathisreadonly(short path) {
  const short user = path_userzelfolder();
  short snippets = 0;
  if (!user || path_getpath(user, "snippets", &snippets) != 0 || !snippets) return 1;
  return path_inpath(path, snippets) ? 0 : 1;
}

// The whole name must match: "+" becomes "plus" and "<=" becomes "lte", while "+~" comes back
// unchanged. Characters such as "/", "*" and "<" cannot stand in file names on some platforms.
t_symbol *map_objectname_to_filename(t_symbol *name) {
  static const char *const kNames[][2] = {{"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"},
                                          {"%", "mod"},  {">", "gt"},    {"<", "lt"},    {"==", "eq"},
                                          {"!=", "noteq"}, {"<=", "lte"}, {">=", "gte"}};
  if (!name) return name;
  for (const auto &pair : kNames)
    if (std::strcmp(name->s_name, pair[0]) == 0) return gensym(pair[1]);
  return name;
}

}  // extern "C"
