// The dict editor window: double-click (or "edit") shows the dictionary as
// JSON in a "jed" text editor; saving the text to a file or closing the
// window parses it back, and text that is not JSON is refused with an alert
// and never reaches the dictionary. Invariant: the record's editor field is
// the open editor or null; the editor is made, shown and closed on the main
// thread only.

#include "objects/data/dictobj_editor.h"

#include <string>

#include "objects/data/dictobj_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jsonwriter.h"

using namespace zel::data;

namespace {

constexpr const char *kTitle = "Dictionary Editor";
constexpr const char *kParseTitle = "Cannot Parse JSON: Please Fix The Errors";
constexpr const char *kFixButton = "Stop and Fix Problem";
constexpr const char *kDiscardButton = "Discard Changes and Continue";
constexpr const char *kRefused = "unable to parse dictionary from the editor window";
// Room for the JSON reader's message (it asks for at least 256 bytes).
constexpr size_t kErrorBytes = 1024;
// Answers of "okclose" (the window's close protocol).
constexpr short kAskAsUsual = 0, kCloseNow = 3, kKeepOpen = 4;

// The dictionary as indented JSON text; empty when it cannot be written.
std::string jsonText(t_dictionary *d) {
  std::string out;
  t_jsonwriter *writer = jsonwriter_new();
  if (!writer) return out;
  t_handle h = nullptr;
  if (d) jsonwriter_writedictionary(writer, d);
  if (jsonwriter_getoutput(writer, &h) == KERR_NONE && h && *h) out = *h;
  freeobject(reinterpret_cast<t_object *>(writer));
  return out;
}

void dictobj_dblclick(t_dictobj *x) {
  if (!x->dict) return;
  // A second double-click shows the window as it is: edits in progress are
  // never overwritten by the dictionary's current contents.
  if (x->editor) {
    object_attr_setlong(x->editor, ps_visible, 1);
    return;
  }
  const std::string text = jsonText(x->dict);
  auto *editor = static_cast<t_object *>(object_new(ps_nobox, ps_jed, &x->ob, (void *)1));
  if (!editor) {
    object_error(&x->ob, "could not make the editor window");
    return;
  }
  x->editor = editor;
  object_attr_setsym(editor, ps_title, gensym(kTitle));
  object_attr_setchar(editor, ps_scratch, 1);
  object_method(editor, ps_settext, (void *)text.c_str(), ps_utf_8);
  if (x->filePathId && x->fileName && x->fileName->s_name[0])
    object_method(editor, ps_filename, (void *)x->fileName->s_name, (void *)(t_ptr_int)x->filePathId);
  object_method(editor, ps_openwindow);
}

void dictEdit(t_dictobj *x) { defer(x, asMethod(dictobj_dblclick), nullptr, 0, nullptr); }

void closeEditor(t_dictobj *x) {
  if (x->editor) object_method(x->editor, ps_wclose);
}

void dictWclose(t_dictobj *x) { defer(x, asMethod(closeEditor), nullptr, 0, nullptr); }

// The JSON text as a new dictionary, or null with the reader's message.
t_dictionary *parse(const std::string &text, std::string *error) {
  char message[kErrorBytes] = "";
  t_dictionary *d = nullptr;
  if (dictobj_dictionaryfromstring(&d, text.c_str(), 1, message) != KERR_NONE || !d) {
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    *error = message[0] ? message : "the text is not a JSON object";
    return nullptr;
  }
  return d;
}

// The parsed dictionary replaces the object's, and every object of the name
// hears of it.
void take(t_dictobj *x, t_dictionary *d) {
  if (x->dict) {
    Transaction hold(x->dict);
    dictionary_clone_to_existing(d, x->dict);
  }
  freeobject(reinterpret_cast<t_object *>(d));
  dictobj_modify(&x->ob, nullptr);
}

t_object *editorWindow(t_dictobj *x) {
  t_object *w = nullptr;
  if (x->editor) object_method(x->editor, ps_getwind, &w);
  return w;
}

long dictEdcansave(t_dictobj *x, char **h, long length, const char *, short) {
  if (!h || !*h || length <= 0) return 0;
  std::string error;
  if (t_dictionary *d = parse(std::string(*h, (size_t)length), &error)) {
    take(x, d);
    return 1;
  }
  const short answer =
      interface_wind_advise_explain(editorWindow(x), symbol_tr(gensym(kParseTitle))->s_name, error.c_str(),
                                    symbol_tr(gensym(kFixButton))->s_name, nullptr, nullptr);
  if (answer != 1) object_error(&x->ob, "%s", kRefused);
  return 0;
}

void dictEddidsave(t_dictobj *x, const char *name, short path) {
  if (!name) return;
  dictobj_cache_filepath(&x->ob, path, name);
  dictobj_watch_begin(&x->ob, path, name);
}

// The editor's text in a block freed on every way out.
struct EditorText {
  char *text = nullptr;
  explicit EditorText(t_object *editor) {
    if (editor) object_method(editor, ps_gettext, &text);
  }
  ~EditorText() { sysmem_freeptr(text); }
  EditorText(const EditorText &) = delete;
  EditorText &operator=(const EditorText &) = delete;
};

void dictOkclose(t_dictobj *x, char *, short *answer) {
  EditorText edited(x->editor);
  // Empty text is no dictionary: the window asks its usual save question
  // rather than dropping the edits unasked.
  if (!edited.text || !edited.text[0]) {
    if (answer) *answer = kAskAsUsual;
    return;
  }
  std::string error;
  if (t_dictionary *d = parse(edited.text, &error)) {
    if (answer) *answer = kCloseNow;
    take(x, d);
    return;
  }
  const short chosen = interface_wind_advise_explain(editorWindow(x), symbol_tr(gensym(kParseTitle))->s_name,
                                                     error.c_str(), symbol_tr(gensym(kFixButton))->s_name,
                                                     symbol_tr(gensym(kDiscardButton))->s_name, nullptr);
  if (chosen == 1) {
    if (answer) *answer = kKeepOpen;
    return;
  }
  object_error(&x->ob, "%s", kRefused);
  if (answer) *answer = kCloseNow;
}

void dictEdclose(t_dictobj *x, char **, long, t_object *editor) {
  // The object clears its field before it frees an editor itself.
  if (!x->editor || (editor && editor != x->editor)) return;
  const bool dirty = object_attr_getlong(x->editor, ps_dirty) != 0;
  x->editor = nullptr;
  object_notify(&x->ob, ps_editor_closed, x->name);
  if (dirty) dictobj_modify(&x->ob, nullptr);
}

void dictGetsyntax(t_dictobj *, t_symbol **out) {
  if (out) *out = ps_dot_js;
}

void label(t_class *c, const char *name, const char *text) {
  t_object *m = class_getmethod_object(c, gensym(name));
  t_object *attr = m ? attribute_new_sym("label", ps_symbol, 0, gensym(text)) : nullptr;
  if (attr && object_addattr(m, attr) != KERR_NONE) freeobject(attr);
}

}  // namespace

extern "C" void dictobj_register_editor(t_class *c) {
  if (!c) return;
  class_addmethod(c, asMethod(dictEdit), "edit", 0);
  class_addmethod(c, asMethod(dictWclose), "wclose", 0);
  class_addmethod(c, asMethod(dictobj_dblclick), "dblclick", atomtype_cant, 0);
  label(c, "dblclick", "Edit");
  class_addmethod(c, asMethod(dictEdclose), "edclose", atomtype_cant, 0);
  class_addmethod(c, asMethod(dictEdcansave), "edcansave", atomtype_cant, 0);
  class_addmethod(c, asMethod(dictEddidsave), "eddidsave", atomtype_cant, 0);
  class_addmethod(c, asMethod(dictOkclose), "okclose", atomtype_cant, 0);
  class_addmethod(c, asMethod(dictGetsyntax), "getsyntax", atomtype_cant, 0);
}
