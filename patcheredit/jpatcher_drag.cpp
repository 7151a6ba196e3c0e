// The patcher as a drop target: which roles a patcher accepts (by lock
// state and class name space), the tables of drop actions it offers for
// them, and the drop itself. While a drop runs the drag is kept under
// "dropitem" in the patcher's extension store; a drop inside a drop puts
// the outer drag back, and the key is gone once the outermost one ends.
#include "patcheredit/jpatcher_drag.h"

#include <cstring>
#include <set>

#include "patcheredit/patcheredit_links_internal.h"
#include "uikit/platformlinks.h"
#include "zel/host/patcher_access.h"
#include "zel/host/jdrag.h"
#include "zel/host/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/keystate.h"
#include "zel/outlet.h"
#include "zel/patcherview.h"
#include "zel/snippet.h"
#include "zel/host/graphics_links.h"

namespace zel::patcheredit::drag {
namespace {

// ---- the tables

const DropActionRow kAttribute[] = {
    {"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
    {"drag_attr_dollarargs", "Create a message box with this attribute", nullptr},
    {"drag_attr_values", "Create a message box with this attribute's current values", nullptr},
    {}};
const DropActionRow kQuoxAttribute[] = {{"drag_quox_attrset", "Create a set object with this attribute", nullptr},
                                        {}};
// Used when the dragged attribute editor has no ps_getformat method. With no format to ask for,
// the second row makes a message box from the bare name instead of adding arguments or values.
const DropActionRow kDocumentedAttribute[] = {
    {"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
    {"drag_attr_noargs", "Create a message box with this attribute name", nullptr},
    {}};
const DropActionRow kMessage[] = {{"drag_message", "Create a message box with this message name", nullptr}, {}};
const DropActionRow kPatcher[] = {
    {"drag_patcher_abstraction", "Create an instance of %s as an abstraction", nullptr},
    {"drag_patcher_subpatcher", "Create a subpatcher with the contents of %s", nullptr},
    {"drag_patcher_insert", "Insert the contents of %s into the patcher", nullptr},
    {"drag_patcher_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
    {"drag_patcher_open", "Open %s in a new window", nullptr},
    {}};
const DropActionRow kPatcherDictionary[] = {
    {"drag_patcher_dictionary", "Insert the contents into the patcher", nullptr}, {}};
const DropActionRow kObject[] = {{"drag_object_new", "Create a new instance of %s", nullptr}, {}};
const DropActionRow kPrototype[] = {{"drag_prototype", "Create a new instance of the %s prototype", nullptr}, {}};
const DropActionRow kClipping[] = {{"drag_clipping_patcher", "Insert the contents of %s into the patcher", nullptr},
                                   {}};
const DropActionRow kSnippet[] = {{"drag_snippet", "Insert the contents of %s into the patcher", nullptr}, {}};
// The third field is more than label wording. It reaches the action as its extra word, and
// fileMessage uses it as the message name, so the last row here makes "read" followed by the path.
// Without that word fileMessage makes nothing.
const DropActionRow kImageFile[] = {{"drag_image_fpic", "Create an fpic object that loads %s", nullptr},
                                    {"drag_image_embedded", "Create an embedded image from %s", nullptr},
                                    {"drag_file_message", "Create a message box with 'read %s'", "read"},
                                    {}};
const DropActionRow kAudioFile[] = {{"drag_audiofile_sound", "Create a playlist~ object with %s", nullptr},
                                    {"drag_audiofile_sfplay", "Create an sfplay~ object with %s", nullptr},
                                    {"drag_audiofile_buffer", "Create a buffer~ object with %s", nullptr},
                                    {"drag_file_message", "Create a message box with 'open %s'", "open"},
                                    {}};
const DropActionRow kQuoxAudioFile[] = {
    {"drag_quox_audiofile_buffer", "Create a buffer~ object with %s", nullptr}, {}};
const DropActionRow kSpectralPatcher[] = {{"drag_patcher_pfft", "Create a pspecta~ object with %s", nullptr}, {}};
const DropActionRow kVoicePatcher[] = {{"drag_patcher_poly", "Create a poly~ object with %s", nullptr}, {}};
const DropActionRow kAudioPlugin[] = {{"drag_audioplugin_vst", "Create a vst~ object with %s", nullptr},
                                      {"drag_file_message", "Create a message box with 'plug %s'", "plug"},
                                      {}};
const DropActionRow kMovieFile[] = {{"drag_movie_playlist", "Create a rvx.playlist object with %s", nullptr},
                                    {"drag_movie_qtmovie", "Create an rvx.movie object that loads %s", nullptr},
                                    {"drag_movie_imovie", "Create an imovie object with %s", nullptr},
                                    {"drag_file_message", "Create a message box with 'read %s'", "read"},
                                    {}};
const DropActionRow kDictionary[] = {{"drag_dict_playlist", "Create a playlist object with %s", nullptr}, {}};
const DropActionRow kScript[] = {{"drag_javascript_jsui", "Create a jsui object that loads %s", nullptr},
                                 {"drag_javascript_js", "Create a js object that loads %s", nullptr},
                                 {}};
const DropActionRow kTextFile[] = {{"drag_text_text", "Create a text object that loads %s", nullptr},
                                   {"drag_file_message", "Create a message box with 'read %s'", "read"},
                                   {}};
const DropActionRow kShader[] = {{"drag_shader_slab", "Create a rvx.gl.slab object that loads %s", nullptr},
                                 {"drag_shader_shader", "Create a rvx.gl.shader object that loads %s", nullptr},
                                 {}};
const DropActionRow kPass[] = {{"drag_pass", "Create a rvx.gl.pass object that loads %s", nullptr}, {}};
const DropActionRow kModel[] = {{"drag_model", "Create a rvx.gl.model object that loads %s", nullptr}, {}};
const DropActionRow kMaterial[] = {{"drag_material", "Create a rvx.gl.material object that loads %s", nullptr},
                                   {}};
const DropActionRow kSignalCode[] = {{"drag_keldsp", "Create a kel~ object with %s", nullptr}, {}};
const DropActionRow kMatrixCode[] = {{"drag_kelrvx", "Create a rvx.kel object with %s", nullptr},
                                     {"drag_rvxglpix", "Create a rvx.gl.pix object with %s", nullptr},
                                     {}};
const DropActionRow kQuoxPatcher[] = {{"drag_quox", "Create a quox~ object with %s", nullptr}, {}};
const DropActionRow kDevice[] = {{"drag_zelfortrelo", "Create an tzdv~ object with %s", nullptr}, {}};
const DropActionRow kWebPage[] = {{"drag_webpage_jweb", "Create a web browser object that loads %s", nullptr},
                                  {}};
const DropActionRow kFolder[] = {
    {"drag_folder_umenu", "Create a umenu object populated with the contents of %s", nullptr},
    {"drag_folder_folder", "Create a folder object that loads %s", nullptr},
    {}};
const DropActionRow kFile[] = {{"drag_file_message", "Create a message box with 'read %s'", "read"}, {}};
const DropActionRow kColour[] = {{"drag_color_bg", "Set the background color", nullptr},
                                 {"drag_color_editingbg", "Set the editing background color", nullptr},
                                 {}};
const DropActionRow kUrl[] = {{"drag_url", "Do something with this URL", nullptr}, {}};
// This table and the next are offered only in the locked branch of acceptsdrag; the unlocked
// branches do not test for the module roles.
const DropActionRow kModule[] = {{"drag_module", "Insert the contents of %s in module mode", nullptr}, {}};
const DropActionRow kPatcherModule[] = {{"drag_patchermodule", "Create a bpatcher with %s in module mode", nullptr},
                                        {}};

// Roles that add one table with the item string, in the order tried.
struct RoleTable {
  const char *role;
  const DropActionRow *table;
};
// The first match ends the search, so order decides for a drag with several roles: one that is
// both "javascript" and "textfile" gets kScript. acceptBoxSpace skips this list for a
// "snippetfile" drag.
const RoleTable kFileRoles[] = {
    {"imagefile", kImageFile},    {"vectorimagefile", kImageFile}, {"audiofile", kAudioFile},
    {"pfft_patcher", kSpectralPatcher}, {"poly_patcher", kVoicePatcher}, {"audioplugin", kAudioPlugin},
    {"moviefile", kMovieFile},    {"javascript", kScript},         {"textfile", kTextFile},
    {"shader", kShader},          {"pass", kPass},                 {"model", kModel},
    {"material", kMaterial},      {"keldsp", kSignalCode},         {"kelrvx", kMatrixCode},
    {"quoxpat", kQuoxPatcher},    {"zelfortrelo", kDevice},        {"webpage", kWebPage}};

// Patchers whose drag query runs (one "couldacceptdrag" call each).
std::set<t_object *> &queryingPatchers() {
  // Built on first use. There is no lock, which relies on drags running on the main thread.
  static std::set<t_object *> set;
  return set;
}

// Roles are compared as symbols, so the name is interned first.
bool isRole(_jdrag *drag, const char *role) { return jdrag_matchdragrole(drag, gensym(role), 0) != 0; }

// A missing or empty name space counts as ps_box. Callers can then compare the result by pointer
// and need no null test.
t_symbol *nameSpace(t_object *patcher) {
  t_symbol *space = zel::patcher::classNamespaceOf(patcher);
  return space && space->s_name[0] ? space : ps_box;
}

// The view's own lock state wins when there is a view. couldacceptdrag passes none, so its query
// reads the patcher's flag, which it has just cleared.
bool lockedFor(t_object *patcher, t_object *view) {
  if (view) return zel::graphics::links::view_locked(view) != 0;
  return zel::patcher::lockedFlag(patcher);
}

// Accepts with the table and the item string as label argument.
long offer(t_object *patcher, _jdrag *drag, const DropActionRow *table) {
  // The label shows the first item even when several are dragged. The answer is 1 even if addRows
  // held the rows back, and this is what lets a drag query learn the outcome without adding
  // actions.
  jpatcher_dragadd(patcher, drag, table, itemText(drag, 0).c_str());
  return 1;
}

// The patcher is asked only if it has the method. Any non-null answer counts as yes.
bool snippetWanted(t_object *patcher, _jdrag *drag) {
  return zgetfn(patcher, ps_wantsdrag_snippet) && object_method(patcher, ps_wantsdrag_snippet, drag) != nullptr;
}

// The buffer just gives the call somewhere to write; the text is dropped here, and the "drag_url"
// action works from the drag and the item index again.
bool urlWanted(t_object *patcher, _jdrag *drag) {
  char url[kItemBytes] = "";
  return jpatcher_wantsdrag_url(patcher, reinterpret_cast<t_object *>(drag), 0, url) != 0;
}

// The item string from its second character names a registered dictionary.
bool namesDictionary(_jdrag *drag, std::string &name) {
  const std::string text = itemText(drag, 0);
  // At least one character must follow the first, and the name must fit kItemBytes with its
  // terminator. An item "xabc" gives the name "abc"; a lone "x" is refused before substr.
  if (text.size() < 2 || text.size() - 1 >= kItemBytes) return false;
  name = text.substr(1);
  t_object *o = static_cast<t_object *>(object_findregistered(ps_dictionary, gensym(name.c_str())));
  // The class is checked as well, so a registered object of another class does not count as a
  // dictionary.
  return o && object_classname(o) == ps_dictionary;
}

// A chain of tests in which the first match answers, so the special roles must stay ahead of the
// general "folder" and "file" ones. Moving "file" up would hide the richer tables from drags that
// carry both roles.
long acceptBoxSpace(t_object *p, _jdrag *drag) {
  if (isRole(drag, "attribute")) {
    t_object *item = jdrag_getobject(drag, 0);
    const bool formatted = item && zgetfn(item, ps_getformat);
    // Neither attribute table has a "%s" in its labels, so an empty argument is enough.
    jpatcher_dragadd(p, drag, formatted ? kAttribute : kDocumentedAttribute, "");
    return 1;
  }
  if (isRole(drag, "message")) {
    jpatcher_dragadd(p, drag, kMessage, "");
    return 1;
  }
  if (isRole(drag, "patcher") || isRole(drag, "helpfile")) return offer(p, drag, kPatcher);
  if (isRole(drag, "patcherdictionary")) return offer(p, drag, kPatcherDictionary);
  if (isRole(drag, "object")) return offer(p, drag, kObject);
  if (isRole(drag, "prototype")) return offer(p, drag, kPrototype);
  if (isRole(drag, "clipping")) return offer(p, drag, kClipping);
  // A snippet the snippet service does not want falls through to the
  // dictionary, folder, file, colour and URL tests.
  if (isRole(drag, "snippetfile") && snippetWanted(p, drag)) return offer(p, drag, kSnippet);
  // A snippet that was turned down above must not be offered as, say, a text file, so the whole
  // role list is skipped for it.
  if (!isRole(drag, "snippetfile"))
    for (const RoleTable &r : kFileRoles)
      if (isRole(drag, r.role)) return offer(p, drag, r.table);
  std::string name;
  if (namesDictionary(drag, name)) {
    // The label gets the name without the item's first character, unlike the tables added through
    // offer, which show the item text as it is.
    jpatcher_dragadd(p, drag, kDictionary, name.c_str());
    return 1;
  }
  if (isRole(drag, "folder")) return offer(p, drag, kFolder);
  if (isRole(drag, "file")) return offer(p, drag, kFile);
  if (isRole(drag, "color")) return offer(p, drag, kColour);
  // The role alone is not enough: the URL must also be wanted by jpatcher_wantsdrag_url, else the
  // drag is refused.
  if (isRole(drag, "url") && urlWanted(p, drag)) return offer(p, drag, kUrl);
  return 0;
}

// The first word of the item string (at most 256 characters) names a class
// of the patcher's name space.
bool namesClass(t_object *p, _jdrag *drag) {
  const std::string text = itemText(drag, 0);
  // Without a blank, find answers npos and substr takes the whole text. "abc 1 2" gives "abc",
  // while a text that starts with a blank gives an empty word and is refused.
  const std::string word = text.substr(0, text.find(' '));
  if (word.empty() || word.size() > 256) return false;
  return class_findbyname(nameSpace(p), gensym(word.c_str())) != nullptr;
}

// The first four roles are settled for any name space other than ps_box, and each one ends the
// search, even with a refusal. What follows depends on the name space and accepts just the code,
// patcher, attribute or audio roles that fit it.
long acceptOtherSpace(t_object *p, _jdrag *drag) {
  if (isRole(drag, "object")) return namesClass(p, drag) ? offer(p, drag, kObject) : 0;
  if (isRole(drag, "clipping")) return offer(p, drag, kClipping);
  if (isRole(drag, "snippetfile")) return snippetWanted(p, drag) ? offer(p, drag, kSnippet) : 0;
  if (isRole(drag, "url")) return urlWanted(p, drag) ? offer(p, drag, kUrl) : 0;
  t_symbol *space = nameSpace(p);
  if (space == ps_dsp_kel) return isRole(drag, "keldsp") ? offer(p, drag, kSignalCode) : 0;
  if (space == ps_rvx_kel) return isRole(drag, "kelrvx") ? offer(p, drag, kMatrixCode) : 0;
  if (space != ps_quox) return 0;
  if (isRole(drag, "quoxpat")) return offer(p, drag, kQuoxPatcher);
  if (isRole(drag, "attribute") || isRole(drag, "option")) {
    jpatcher_dragadd(p, drag, kQuoxAttribute, "");
    return 1;
  }
  if (isRole(drag, "audiofile")) {
    // Added with iterate 0, because quoxAudioBuffer walks over the dragged items itself. As an
    // iterated action it would go through the full list again for each item.
    jpatcher_dragadd_doiterate(p, drag, kQuoxAudioFile, "", 0);
    return 1;
  }
  return 0;
}

// ---- the patcher's drag methods

void *answer(long v) { return reinterpret_cast<void *>((t_atom_long)v); }

// Answers 1 when a table was offered and 0 otherwise. The rows are added to the drag as a side
// effect, unless the patcher's drag query is running.
long acceptsdrag(t_object *p, _jdrag *drag, t_object *view) {
  if (!p || !drag) return 0;
  if (lockedFor(p, view)) {
    if (isRole(drag, "module")) return offer(p, drag, kModule);
    if (isRole(drag, "patchermodule")) return offer(p, drag, kPatcherModule);
    return 0;
  }
  return nameSpace(p) == ps_box ? acceptBoxSpace(p, drag) : acceptOtherSpace(p, drag);
}

// The method table needs a pointer-sized result. couldacceptdrag and insertdrag call the plain
// version above directly.
void *acceptsdragMethod(t_object *p, _jdrag *drag, t_object *view) { return answer(acceptsdrag(p, drag, view)); }

// The box the patcher lies in shows it inside itself.
bool shownInBox(t_object *p) {
  t_object *box = jpatcher_get_box(p);
  // Fallback for a patcher without a box from jpatcher_get_box: the box may still be found under
  // ps_pound_B in its extension store. The variable stays null if the lookup finds nothing.
  if (!box) object_obex_lookup(p, ps_pound_B, &box);
  // The attribute's presence is tested before its value, so a box class without it counts as not
  // showing the patcher.
  return box && object_attr_get(box, ps_viewvisibility) && object_attr_getlong(box, ps_viewvisibility);
}

// Answers whether a locked patcher would take the drag if it were unlocked. A patcher that is
// already unlocked gets 0, as do one that may not be edited, an abstraction and one shown inside
// its box.
void *couldacceptdrag(t_object *p, _jdrag *drag) {
  if (!zel::patcher::isPatcher(p) || !drag || zel::patcher::noEditFlag(p) || zel::patcher::isAbstraction(p) ||
      shownInBox(p) || !zel::patcher::lockedFlag(p))
    return answer(0);
  // The flag has to be cleared before the query, or acceptsdrag would take its locked branch and
  // test just the module roles. While it is clear, a nested query for the same patcher is turned
  // away by the lock test above.
  zel::patcher::setLockedFlag(p, false);
  // While the patcher is in this set addRows adds nothing, so the query leaves the drag's actions
  // as they were.
  queryingPatchers().insert(p);
  const long accepted = acceptsdrag(p, drag, nullptr);
  // Both changes are undone here. A new early return between the insert and this point would leave
  // the patcher unlocked and its rows held back for later drags.
  queryingPatchers().erase(p);
  zel::patcher::setLockedFlag(p, true);
  return answer(accepted);
}

// Accepts a null view, and passes over a view that has no such method.
void tellActive(t_object *view, long on) {
  if (view && zgetfn(view, ps_dragactive)) object_method(view, ps_dragactive, answer(on));
}

void *dragenter(t_object *, _jdrag *drag, t_object *view) {
  // The view is marked active only if some action has been added to the drag by now.
  tellActive(view, jdrag_actioncount(drag) > 0);
  return nullptr;
}

void *dragmove(t_object *, _jdrag *drag, t_object *view, t_object *, void *, void *, long *again) {
  // Acts only on a drag that has no action yet, over a locked view, with the key held. Once the
  // view is unlocked the third test stops the branch from running again on the next move.
  if (!drag || !view || jdrag_actioncount(drag) > 0 || !zel::graphics::links::view_locked(view) || !zel::uikit::links::optionKeyDown())
    return nullptr;
  // The Alt drag that unlocks a locked view; the target asks again.
  patcherview_set_locked(view, 0);
  tellActive(view, 1);
  // The out pointer is optional. Setting it makes the caller repeat its query, which now finds the
  // view unlocked and can add the ordinary rows.
  if (again) *again = 1;
  return nullptr;
}

void *dragexit(t_object *, _jdrag *, t_object *view) {
  tellActive(view, 0);
  return nullptr;
}

void *dragfail(t_object *) { return nullptr; }

// "dropitem" for the length of one drop, the outer drop's drag put back.
class DropItemScope {
 public:
  // The watcher is made before anything else so that a patcher freed during the drop can be
  // noticed.
  DropItemScope(t_object *p, _jdrag *drag) : patcher_(p), watcher_(objectdeletionwatcher_new(p)) {
    // The old entry must be read before the next line overwrites it. hadOuter_ records that there
    // was one, so the destructor knows whether to restore or remove.
    hadOuter_ = object_obex_lookup(p, ps_dropitem, &outer_) == KERR_NONE;
    object_obex_storeflags(p, ps_dropitem, reinterpret_cast<t_object *>(drag), 2);
  }
  ~DropItemScope() {
    // Asked before the watcher is freed, since the watcher holds the answer.
    const bool gone = watcher_ && objectdeletionwatcher_wasobjectdeleted(watcher_);
    if (watcher_) freeobject(watcher_);
    // An action can delete the patcher. Its store is gone then, and patcher_ must not be used.
    if (gone) return;
    if (hadOuter_)
      object_obex_storeflags(patcher_, ps_dropitem, outer_, 2);
    else
      object_obex_chuck(patcher_, ps_dropitem);
  }
  // A copy would free the same watcher a second time and restore the entry twice.
  DropItemScope(const DropItemScope &) = delete;
  DropItemScope &operator=(const DropItemScope &) = delete;

 private:
  t_object *patcher_;
  t_object *watcher_;
  // The drag of the enclosing drop, held here only to be put back; the scope does not free it.
  t_object *outer_ = nullptr;
  bool hadOuter_ = false;
};

void *dragdrop(t_object *p, _jdrag *drag, t_object *view, void *context, void *x, void *y) {
  if (!p || !drag) return nullptr;
  // The drop can also close the view, so it gets a watcher of its own, made before the drop
  // starts.
  t_object *viewWatcher = view ? objectdeletionwatcher_new(view) : nullptr;
  {
    // The inner block ends the scope before the view is told, so "dropitem" is already restored or
    // removed when ps_dragactive runs.
    DropItemScope scope(p, drag);
    // The coordinates arrive as integers carried in pointer arguments and are turned back into
    // numbers here.
    jdrag_process_drop(drag, p, view, ps_dropaction, context, (double)(t_atom_long)x, (double)(t_atom_long)y);
  }
  const bool viewGone = viewWatcher && objectdeletionwatcher_wasobjectdeleted(viewWatcher);
  if (viewWatcher) freeobject(viewWatcher);
  // A deleted view must not be called. A null view has no watcher, gets this far and is ignored by
  // tellActive.
  if (!viewGone) tellActive(view, 0);
  return nullptr;
}

// Drops without a mouse position: it collects the actions itself and uses the middle of the view.
// A locked view is refused, so the module tables are not reached from here.
void *insertdrag(t_object *p, _jdrag *drag, t_object *view) {
  if (!p || !drag || !view || zel::graphics::links::view_locked(view)) return nullptr;
  // Rows left from an earlier query would otherwise stay in the drag beside the ones acceptsdrag
  // adds next.
  zel::uikit::drag::clearActions(drag);
  acceptsdrag(p, drag, view);
  t_rect r = {0, 0, 0, 0};
  patcherview_get_rect(view, &r);
  DropItemScope scope(p, drag);
  // Half the view's size, so a view of 800 by 600 gives the point 400, 300.
  jdrag_process_drop(drag, p, view, ps_dropaction, nullptr, r.width * 0.5, r.height * 0.5);
  return nullptr;
}

// A drop counts as running only if the entry exists and is not null. The out pointer is optional,
// and is set to null outside a drop so the caller does not keep an old value.
void *isindrop(t_object *p, _jdrag **out) {
  t_object *drag = nullptr;
  const bool in = p && object_obex_lookup(p, ps_dropitem, &drag) == KERR_NONE && drag;
  if (out) *out = in ? reinterpret_cast<_jdrag *>(drag) : nullptr;
  return answer(in ? 1 : 0);
}

void addRows(t_object *patcher, _jdrag *drag, const DropActionRow *table, const char *arg, long iterate) {
  // This test is what makes couldacceptdrag free of side effects on the drag. An empty table, with
  // its end row first, also adds nothing.
  if (!drag || !table || !table->selector || querying(patcher)) return;
  // The empty last row stops the loop. A table without it would be read past its end.
  for (const DropActionRow *row = table; row->selector; ++row) {
    // The template is translated first and filled in afterwards, so the lookup uses the fixed text
    // and not one with a file name in it.
    const std::string label = formatLabel(str_tr(row->label), arg ? arg : "", kLabelBytes);
    // Interned here, because the actions receive the extra word as a symbol.
    void *extra = row->extra ? gensym(row->extra) : nullptr;
    if (iterate)
      jdrag_add_iterated(drag, patcher, gensym(row->selector), label.c_str(), extra);
    else
      jdrag_add(drag, patcher, gensym(row->selector), label.c_str(), extra);
  }
}

}  // namespace

bool querying(t_object *patcher) { return queryingPatchers().count(patcher) != 0; }

std::string itemText(_jdrag *drag, long index) {
  // The name is copied into a string of the caller's own, so it can be cut or changed without
  // touching the symbol.
  return zel::uikit::drag::itemName(jdrag_getobject(drag, index))->s_name;
}

std::string quoteWord(const std::string &text) {
  // An empty text would vanish from the box text, and a numeric one such as "440" would be read
  // back as a number, so both are quoted.
  bool plain = !text.empty() && !text_is_numeric(text.c_str());
  // The range 9 to 13 covers tab to carriage return. Bytes of multi-byte characters match none of
  // these tests and need no quotes.
  for (unsigned char c : text)
    if (c == ' ' || (c >= 9 && c <= 13) || c == '"' || c == '\\' || c == '$' || c == ',' || c == ';')
      plain = false;
  if (plain) return text;
  std::string out = "\"";
  for (char c : text) {
    // Quotes and backslashes get a backslash; blanks, dollars, commas and semicolons rely on the
    // surrounding quotes. The text a "b" becomes "a \"b\"".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool quotedItem(_jdrag *drag, long index, std::string &out) {
  out = quoteWord(itemText(drag, index));
  // The limit is tested after quoting, since quotes and escapes add bytes. A plain name of 2047
  // bytes fits; one of 2046 bytes with a blank grows to 2048 and is refused.
  if (out.size() < kItemBytes) return true;
  object_error(nullptr, "drop: a file name of %ld bytes is too long", (long)out.size());
  // Leaves nothing in the output that a caller could take for a usable name.
  out.clear();
  return false;
}

std::string formatLabel(const char *format, const char *arg, size_t size) {
  std::string out;
  bool used = false;
  for (const char *f = format ? format : ""; *f; ++f) {
    // Tested before "%s", so "%%s" becomes a literal "%s" and does not take the argument.
    if (f[0] == '%' && f[1] == '%') {
      out += '%';
      ++f;
    } else if (f[0] == '%' && f[1] == 's' && !used) {
      // The argument is added to the output and not scanned again, so a percent sign in a file
      // name stays as it is: "Open %s" with "50%s" gives "Open 50%s". A later "%s" in the format
      // is copied unchanged.
      out += arg ? arg : "";
      used = true;
      ++f;
    } else {
      out += *f;
    }
  }
  // Must come before the subtraction below, which would wrap around for a size of 0.
  if (size == 0) return std::string();
  if (out.size() > size - 1) {
    // n is the first byte to be cut off. While it is a UTF-8 continuation byte the cut moves back
    // to the start of that character. With size 4, "ab" plus a two-byte character has 4 bytes: n
    // goes from 3 to 2 and "ab" remains.
    size_t n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  return out;
}

}  // namespace zel::patcheredit::drag

using namespace zel::patcheredit::drag;

extern "C" {

// The usual form, with iterated actions. The label and argument are the same for all items; the
// action gets the item index to tell them apart.
void jpatcher_dragadd(t_object *patcher, _jdrag *drag, const DropActionRow *table, const char *arg) {
  addRows(patcher, drag, table, arg, 1);
}

void jpatcher_dragadd_doiterate(t_object *patcher, _jdrag *drag, const DropActionRow *table, const char *arg,
                                long iterate) {
  addRows(patcher, drag, table, arg, iterate);
}

void jpatcher_register_drag(t_class *c) {
  if (!c) return;
  // These methods take raw C arguments, so they are registered as atomtype_cant, which keeps them
  // from being called by messages in a patch.
  class_addmethod(c, zel::asMethod(acceptsdragMethod), "acceptsdrag", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(couldacceptdrag), "couldacceptdrag", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(dragenter), "dragenter", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(dragmove), "dragmove", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(dragexit), "dragexit", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(dragdrop), "dragdrop", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(dragfail), "dragfail", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(insertdrag), "insertdrag", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(isindrop), "isindrop", atomtype_cant, 0);
  // The selectors named in the table rows are methods of the same class, so they are added along
  // with the drag methods.
  addDropActions(c);
}

}  // extern "C"
