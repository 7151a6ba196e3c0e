// The code boxes "codebox" and "codebox~": a block of code inside a
// patcher, one editor per patcher view, the code saved under "code", and
// "compile" handed to a client object (attached from outside).
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "dataview/uiboxes.h"
#include "texteditor/editor/CodeBoxComponent.h"
#include "texteditor/editor/codebox.h"
#include "texteditor/editor/jed_internal.h"
#include "tools/console/consoleview.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::jed {
namespace {

// Both are set by codebox_initclasses(). The functions at the end compare an object's class with
// them before they treat it as a t_codebox.
t_class *g_codebox = nullptr;
t_class *g_codeboxtilde = nullptr;

using zel::asMethod;

using Views = std::vector<std::pair<t_object *, CodeBoxComponent *>>;
// The vector hangs off the C struct as an untyped pointer: codeboxNew() makes it and codeboxFree()
// deletes it. It pairs each patcher view with its component in the order the views were opened,
// and deletes neither.
Views &views(t_codebox *x) { return *static_cast<Views *>(x->views); }

CodeBoxComponent *componentFor(t_codebox *x, t_object *view) {
  for (auto &v : views(x))
    if (v.first == view) return v.second;
  return nullptr;
}
// The front entry is the oldest view still open. Commands that name no view, the font and the text
// to be saved all go through it, and they do nothing while no view is open.
CodeBoxComponent *first(t_codebox *x) { return views(x).empty() ? nullptr : views(x).front().second; }
JedCodeEditorComponent *firstCode(t_codebox *x) {
  CodeBoxComponent *c = first(x);
  return c ? &c->getCodeEditor() : nullptr;
}

juce::Component *containedIn(t_codebox *x, t_object *view) {
  juce::Component *held = nullptr;
  // A view without this method leaves held at null, which callers have to expect.
  if (hasMethod(view, "getcontainedcomponent")) object_method(view, ps_getcontainedcomponent, x, &held);
  return held;
}

// Replaces the box's own copy of the text. The old copy is freed first, so text must not point
// into x->code. Null leaves no code at all, while "" stores a single zero byte; if the allocation
// fails, x->code stays null.
void setCode(t_codebox *x, const char *text) {
  sysmem_freeptr(x->code);
  x->code = nullptr;
  if (!text) return;
  const size_t n = std::strlen(text);
  x->code = static_cast<char *>(sysmem_newptr((t_ptr_size)n + 1));
  if (x->code) std::memcpy(x->code, text, n + 1);
}

void loadInto(CodeBoxComponent *c, const char *text) {
  c->getEditor().getDocument().replaceAllContent(juce::String::fromUTF8(text ? text : ""));
  juce::CodeDocument &d = c->getEditor().getDocument();
  // Done after the replacement, so that undo cannot go back to the text from before the load and
  // the document counts as unchanged.
  d.clearUndoHistory();
  d.setSavePoint();
  c->getCodeEditor().moveCaretTo(juce::CodeDocument::Position(d, 0), false);
}

void applyFont(t_codebox *x) {
  JedCodeEditorComponent *c = firstCode(x);
  if (!c) return;
  t_symbol *name = jbox_get_fontname(&x->box.ob);
  const double size = jbox_get_fontsize(&x->box.ob);
  const t_atom_long face = object_attr_getlong(x, ps_fontface);
  // Face 1 is bold, 2 italic and 3 both; 0 and other values give the plain style.
  const int style = (face == 1 || face == 3 ? juce::Font::bold : 0) | (face == 2 || face == 3 ? juce::Font::italic : 0);
  juce::Font font(juce::String::fromUTF8(name ? name->s_name : ""), 1.0f, style);
  font.setHeight((float)size);
  c->setFont(font);
}

// The side bar always makes the text read-only. Otherwise a locked patcher does, except in drawer
// mode, where the code can still be edited.
bool readOnlyIn(t_codebox *x, t_object *view) {
  return x->insidebar || (object_attr_getlong(view, ps_locked) != 0 && !x->drawermode);
}

// ---- views ----

void newpatcherview(t_codebox *x, t_object *view) {
  // Attached so that changes of the view's "locked" and "rect" reach notify(); freepatcherview()
  // detaches it again.
  object_attach_byptr(x, view);
  juce::Component *parent = nullptr;
  object_method(view, ps_getcomponent, &parent);
  auto *c = new CodeBoxComponent(&x->box.ob, x->drawicon != 0);
  // The pair is entered before the view is handed the component, because the check after that call
  // looks for it again. If the entry has gone by then, c is not touched any more.
  views(x).emplace_back(view, c);
  c->setVisible(true);
  c->setMargin(x->margin);
  c->setInsidebar(x->insidebar != 0);
  c->getCodeEditor().setReadOnly(x->insidebar || object_attr_getlong(view, ps_locked) != 0);
  zel::console::view::setcontainedcomponent(view, &x->box.ob, c);
  if (!componentFor(x, view)) return;  // nobody took it
  applyFont(x);
  // x->code is the text as last stored by codeboxNew(), setcode() or updatecode().
  if (x->code) loadInto(c, x->code);
  // Errors reported before this view was opened are shown in it as well.
  const long n = (long)linklist_getsize(x->errors);
  for (long i = 0; i < n; ++i)
    annotation_component_add_annotation_to_editor(&c->getEditor().getAnnotationComponent(),
                                                  static_cast<t_dictionary *>(linklist_getindex(x->errors, i)));
}

void updatecode(t_codebox *x) {
  // Without a view the stored copy is left alone, as it is then the only one. The temporary string
  // lives until the end of the whole expression, and setCode() has copied its bytes by then.
  if (CodeBoxComponent *c = first(x)) setCode(x, c->getEditor().getDocument().getAllContent().toRawUTF8());
}

void freepatcherview(t_codebox *x, t_object *view) {
  CodeBoxComponent *c = componentFor(x, view);
  if (!c) return;
  Views &v = views(x);
  // The last view's text is kept before it goes: nothing else holds it.
  if (v.size() == 1) updatecode(x);
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == view) {
      // Erasing invalidates the iterator, so the loop must end here.
      v.erase(it);
      break;
    }
  object_detach_byptr(x, view);
  // With views left, this stores the text of the first of them; after the last view it does
  // nothing, and the copy taken above stays.
  updatecode(x);
}

void nothing(t_codebox *, t_object *) {}

// The sender decides what a change means: "locked" and "rect" count when they come from one of the
// box's views, the text colour and font attributes when they come from the box itself. Everything
// except the end of the client is passed on to jbox_notify() as well.
t_zel_err notify(t_codebox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // The pointer has to be dropped here, or compile() would go on sending to a client that is gone.
  if (msg == ps_free && sender && sender == x->client) {
    object_detach_byptr(x, x->client);
    x->client = nullptr;
    return KERR_NONE;
  }
  if (msg == ps_attr_modified && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    auto *view = static_cast<t_object *>(sender);
    if (name == ps_locked && sender != x) {
      if (CodeBoxComponent *c = componentFor(x, view))
        c->getCodeEditor().setReadOnly(readOnlyIn(x, view));
    } else if (name == ps_rect && sender != x && x->drawermode && componentFor(x, view)) {
      double r[4] = {0, 0, 0, 0};
      long n = object_attr_getdouble_array(view, ps_rect, 4, r);
      if (n >= 4) {
        // In drawer mode the box fills its view: a view rectangle of 40, 30, 500, 300 gives the
        // box 0, 0, 500, 300.
        const t_rect full{0, 0, r[2], r[3]};
        jbox_set_rect_for_view(&x->box.ob, view, &full);
      }
    } else if (name == ps_textcolor && sender == x) {
      if (JedCodeEditorComponent *c = firstCode(x)) {
        // Turns a component from 0..1 into a byte: 0.5 gives 127.5, rounded to 128. Without the
        // limit 1.2 would give 306, which wraps to 50 in a byte.
        auto b = [](double v) { return (juce::uint8)std::lround(juce::jlimit(0.0, 1.0, v) * 255.0); };
        c->setColour(juce::CodeEditorComponent::defaultTextColourId,
                     juce::Colour(b(x->textcolor.red), b(x->textcolor.green), b(x->textcolor.blue),
                                  b(x->textcolor.alpha)));
      }
    } else if ((name == ps_fontname || name == ps_fontsize || name == ps_fontface) && sender == x) {
      applyFont(x);
    }
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

void mousewheeldirect(t_codebox *x, t_object *view, const juce::MouseEvent *e, const juce::MouseWheelDetails *w) {
  // Should the editor's handling of the wheel lead back to this method, the guard makes the inner
  // call return at once, so the two cannot call each other endlessly.
  if (x->wheelguard || !e || !w) return;
  x->wheelguard = 1;
  // The cast gives null both when the view holds nothing for this box and when it holds a
  // component of another type.
  if (auto *c = dynamic_cast<CodeBoxComponent *>(containedIn(x, view)))
    c->getCodeEditor().mouseWheelMove(e->getEventRelativeTo(&c->getCodeEditor()), *w);
  x->wheelguard = 0;
}

void cancopyForView(t_codebox *x, t_object *view, long *flag) {
  CodeBoxComponent *c = componentFor(x, view);
  // The flag is 1 only when this view has a selection; a view that is not the box's own gives 0.
  if (flag) *flag = c && !c->getCodeEditor().getHighlightedRegion().isEmpty() ? 1 : 0;
}
void copyForView(t_codebox *x, t_object *view) {
  if (CodeBoxComponent *c = componentFor(x, view)) c->getCodeEditor().copyToClipboard();
}
void selectallForView(t_codebox *x, t_object *view) {
  if (CodeBoxComponent *c = componentFor(x, view)) c->getCodeEditor().selectAll();
}

// Only a component of one of the box's own views pastes; anything else in
// the atom goes to the first view.
void paste(t_codebox *x, t_symbol *, long argc, t_atom *argv) {
  if (argc >= 1 && argv && atom_gettype(argv) == atomtype_obj) {
    // The pointer is only compared with the editors' addresses and never followed, so any kind of
    // object may stand in the atom.
    void *given = atom_getobj(argv);
    for (auto &v : views(x))
      if (given == &v.second->getCodeEditor()) {
        v.second->getCodeEditor().handlePaste();
        return;
      }
  }
  if (JedCodeEditorComponent *c = firstCode(x)) c->handlePaste();
}

void jsave(t_codebox *x, t_dictionary *d) {
  // An open editor can be ahead of the stored copy, so its text is fetched first. With no view
  // open, the stored copy is what gets saved.
  updatecode(x);
  if (x->code && d) dictionary_appendstring(d, ps_code, x->code);
}

t_atom_long wantsunlockedinteraction(t_codebox *x, t_object *view, long, double px, double py) {
  t_rect r{0, 0, 0, 0};
  if (jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) return 0;
  // Strips of 16 at the top and bottom and of the margin at the sides are left out of the text's
  // area. For a box of 200 by 200 with margin 4, py has to be at least 16 and below 184, and px
  // strictly between 4 and 196.
  return py >= 16 && py < r.height - 16 && px > x->margin && px < r.width - x->margin ? 1 : 0;
}
t_atom_long continuousfocus(t_codebox *) { return 1; }

void compile(t_codebox *x) {
  // A box without a client ignores the message.
  if (x->client && !object_isnogood(x->client)) object_method(x->client, ps_compile);
}

void setcode(t_codebox *x, t_object *s) {
  const char *text = s ? string_getptr(reinterpret_cast<t_string *>(s)) : nullptr;
  // A missing string becomes "", so it empties the code rather than leaving the old text. The
  // views are then loaded one by one, and each loses its undo history and selection.
  setCode(x, text ? text : "");
  for (auto &v : views(x)) loadInto(v.second, x->code);
}

void bcut(t_codebox *x) {
  if (auto *c = firstCode(x)) c->cutToClipboard();
}
void bcopy(t_codebox *x) {
  if (auto *c = firstCode(x)) c->copyToClipboard();
}
void bpaste(t_codebox *x) {
  if (auto *c = firstCode(x)) c->pasteFromClipboard();
}
void selectall(t_codebox *x) {
  if (auto *c = firstCode(x)) c->selectAll();
}
void bclear(t_codebox *x) {
  // Removes the selection, or the character after the caret when nothing is selected;
  // menuitemEnable() offers the command only with a selection.
  if (auto *c = firstCode(x)) c->deleteForwards(false);
}
void bundo(t_codebox *x) {
  if (auto *c = firstCode(x)) c->getDocument().undo();
}
void bredo(t_codebox *x) {
  if (auto *c = firstCode(x)) c->getDocument().redo();
}

// Answers for the first view, the one the commands above act on. An unknown command, or a box
// without views, gives 0.
long menuitemEnable(t_codebox *x, t_symbol *command) {
  JedCodeEditorComponent *c = firstCode(x);
  if (!c || !command) return 0;
  juce::CodeDocument &d = c->getDocument();
  const std::string s = command->s_name;
  if (s == "bundo") return d.getUndoManager().canUndo() ? 1 : 0;
  if (s == "bredo") return d.getUndoManager().canRedo() ? 1 : 0;
  if (s == "bpaste") return ((t_atom_long)(intptr_t)jclipboard_datatypes() & 1) ? 1 : 0;
  if (s == "bcopy" || s == "bcut" || s == "bclear") return c->getHighlightedRegion().isEmpty() ? 0 : 1;
  if (s == "selectall") return d.getNumCharacters() > 0 ? 1 : 0;
  return 0;
}

void clearerrors(t_codebox *x, t_symbol *, long, t_atom *, t_atom *) {
  // The views were given the same dictionaries the list holds, so their annotations go before
  // those are freed.
  for (auto &v : views(x)) v.second->getEditor().getAnnotationComponent().clearAnnotations();
  // The list owns its error dictionaries: clearing it frees them.
  linklist_clear(x->errors);
}

void seterror(t_codebox *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj) return;
  auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(argv));
  if (!d || object_classname(d) != ps_dictionary) return;
  // The sender keeps its own dictionary. One clone is shared by all open views and then owned by
  // the list, which also lets views opened later show the error; with no view open it is still
  // recorded.
  t_dictionary *copy = dictionary_clone(d);
  if (!copy) return;
  for (auto &v : views(x)) annotation_component_add_annotation_to_editor(&v.second->getEditor().getAnnotationComponent(), copy);
  linklist_append(x->errors, copy);
}

void highlightRange(t_codebox *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  JedCodeEditorComponent *c = firstCode(x);
  if (argc != 4 || !argv || !c) return;
  juce::CodeDocument &d = c->getDocument();
  // Positions from a message are clamped by the document, never indexes.
  auto at = [&d](t_atom *line, t_atom *column) {
    // Lines count from 0: in a document of 10 lines, 42 becomes 9 and -3 becomes 0. The limit is
    // applied to the wide integer, before the cast to int.
    const int l = (int)juce::jlimit<t_atom_long>(0, juce::jmax(0, d.getNumLines() - 1), atom_getlong(line));
    const int k = (int)juce::jmax<t_atom_long>(0, atom_getlong(column));
    return juce::CodeDocument::Position(d, l, k).getPosition();
  };
  const int start = at(argv, argv + 1);
  // An end before the start collapses to an empty range: 30 and 12 give 30 to 30.
  const int end = juce::jmax(start, at(argv + 2, argv + 3));
  c->setHighlightedRegion({start, end});
}

void repaintViews(t_codebox *x) {
  for (auto &v : views(x)) v.second->repaint();
}

void clearHighlights(t_codebox *x) {
  // The empty range at 0 drops the selection and also takes the caret to the start of the text.
  for (auto &v : views(x)) v.second->getCodeEditor().setHighlightedRegion({0, 0});
}

void getcaption(t_codebox *x, t_symbol **out) {
  if (out) *out = gensym(object_class(x) == g_codeboxtilde ? "CodeBox~" : "CodeBox");
}

// Open views are told at once, while those opened later read x->margin in newpatcherview(). A call
// without a value changes nothing and still reports success.
t_zel_err marginSet(t_codebox *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  const auto v = (int32_t)atom_getlong(argv);
  if (v == x->margin) return KERR_NONE;
  x->margin = v;
  for (auto &e : views(x)) e.second->setMargin(v);
  return KERR_NONE;
}

t_zel_err insidebarSet(t_codebox *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  // Reduced to 0 or 1 before the comparison, so that 5 on a box already in the side bar counts as
  // no change.
  const t_atom_long v = atom_getlong(argv) ? 1 : 0;
  if (v == x->insidebar) return KERR_NONE;
  x->insidebar = v;
  for (auto &e : views(x)) e.second->setInsidebar(v != 0);
  return KERR_NONE;
}

void *codeboxNew(t_symbol *name, long argc, t_atom *argv) {
  // The box is built from its dictionary alone; without one, no object is made.
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  t_class *c = name == ps_codebox_tilde ? g_codeboxtilde : g_codebox;
  auto *x = static_cast<t_codebox *>(object_alloc(c));
  if (!x) return nullptr;
  // Needed before the attributes are processed, because marginSet() and insidebarSet() walk the
  // vector, even when it is empty.
  x->views = new Views();
  // Code and errors are nulled before jbox_new() can fail, so that codeboxFree() finds nothing
  // stale in a half-made box.
  x->code = nullptr;
  x->errors = nullptr;
  double size = defaultFontSize();
  if (dictionary_hasentry(d, ps_fontsize)) {
    dictionary_getfloat(d, ps_fontsize, &size);
    // Sizes from 1 to 256 are kept; 300 or 0.5 is replaced in the dictionary itself, so the steps
    // below that work from it see the default.
    if (size > 256 || size < 1) dictionary_appendfloat(d, ps_fontsize, defaultFontSize());
  }
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  const char *code = nullptr;
  if (dictionary_getstring(d, ps_code, &code) == KERR_NONE && code) setCode(x, code);
  // Defaults go in ahead of attr_dictionary_process(), which then overwrites those that have a
  // saved value. Set after it, they would wipe out what was saved.
  x->fontpanel_isfixedwidth = 1;
  x->drawicon = 1;
  x->client = nullptr;
  x->syntax = ps_dot_js;
  x->margin = 4;
  x->insidebar = 0;
  jbox_set_fontname(&x->box.ob, defaultFontName());
  if (!dictionary_hasentry(d, ps_fontsize)) jbox_set_fontsize(&x->box.ob, defaultFontSize());
  attr_dictionary_process(x, d);
  // "dirty" is an attribute too and could come in with the dictionary; a new box starts with 0
  // regardless.
  x->dirty = 0;
  x->wheelguard = 0;
  jbox_ready(&x->box.ob);
  x->errors = linklist_new();
  return x;
}

void codeboxFree(t_codebox *x) {
  sysmem_freeptr(x->code);
  x->code = nullptr;
  delete static_cast<Views *>(x->views);
  x->views = nullptr;
  jbox_free(&x->box.ob);
  if (x->errors) object_free(x->errors);  // with the error dictionaries it owns
  x->errors = nullptr;
}

// Hangs the inspector's data on a colour attribute by name, so class_addattr() must have added
// that attribute first. A null legacy leaves the old default out, as for "textcolor".
void describe(t_class *c, const char *name, const char *label, const char *preview, const char *legacy) {
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
  class_attr_addattr_format(c, name, "preview", ps_symbol, 0, "s", gensym(preview));
  class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", ps_rgba);
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
  class_attr_addattr_parse(c, name, "save", ps_long, 0, "1");
  class_attr_addattr_format(c, name, "category", ps_symbol, 0, "s", gensym_tr("Color"));
  if (legacy) class_attr_addattr_parse(c, name, "legacydefault", ps_atom, 0, legacy);
  class_attr_setstyle(c, name);
}

// Both classes get the same methods, attributes and struct; only the name differs, and
// codeboxNew() picks the class by it. Returns null when the class cannot be made.
t_class *codebox_init(const char *name) {
  t_class *c =
      class_new(name, asMethod(codeboxNew), asMethod(codeboxFree), sizeof(t_codebox), nullptr, atomtype_gimme, 0);
  if (!c) return nullptr;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0x40000);
  // The two helpers differ in the arguments a method must take. Those added with cant have
  // signatures of their own, known to their callers; those added with back take a symbol, a count,
  // atoms and an atom for the result. A changed signature has to go with the matching helper.
  auto cant = [c](auto f, const char *n) { class_addmethod(c, asMethod(f), n, atomtype_cant, 0); };
  auto back = [c](auto f, const char *n) { class_addmethod(c, asMethod(f), n, atomtype_gimmeback, 0); };
  cant(notify, "notify");
  cant(mousewheeldirect, "mousewheeldirect");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  cant(cancopyForView, "cancopy_forview");
  cant(copyForView, "copy_forview");
  cant(selectallForView, "selectall_forview");
  // What is added between this call and the clearing below is marked undocumented, which here is
  // "paste" alone.
  class_sticky(c, ps_sticky_method, ps_undocumented, attribute_new_parse("undocumented", ps_long, 0, "1"));
  class_addmethod(c, asMethod(paste), "paste", atomtype_gimme, 0);
  class_sticky_clear(c, ps_sticky_method, ps_undocumented);
  cant(updatecode, "updatecode");
  cant(jsave, "jsave");
  cant(wantsunlockedinteraction, "wantsunlockedinteraction");
  cant(continuousfocus, "unlockedinteraction_continuousfocus");
  cant(compile, "compile");
  cant(setcode, "setcode");
  cant(bcut, "bcut");
  cant(bcopy, "bcopy");
  cant(bpaste, "bpaste");
  cant(selectall, "selectall");
  cant(bclear, "bclear");
  cant(bundo, "bundo");
  cant(bredo, "bredo");
  cant(menuitemEnable, "menuitem_enable");
  back(clearerrors, "clearerrors");
  back(seterror, "seterror");
  back(highlightRange, "highlight_range");
  cant(repaintViews, "repaint");
  cant(clearHighlights, "clear_highlights");
  cant(getcaption, "getcaption");

  uibox_setdefaultsize(c, 200, 200);
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 200. 200.");
  // Attributes made by offset read and write the struct's field directly, so the type named here
  // must fit the field. Where a setter is given, it has to store the value itself, as marginSet()
  // does.
  class_addattr(c, attr_offset_new("syntax", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_codebox, syntax)));
  class_attr_addattr_parse(c, "syntax", "default", ps_atom, 0, ".js");
  class_addattr(
      c, attr_offset_new("margin", ps_int32, 0, nullptr, asMethod(marginSet), (long)offsetof(t_codebox, margin)));
  class_attr_addattr_parse(c, "margin", "default", ps_atom, 0, "4");
  class_addattr(c, attr_offset_new("dirty", ps_char, 0, nullptr, nullptr, (long)offsetof(t_codebox, dirty)));
  class_addattr(c, attr_offset_new("insidebar", ps_long, 0, nullptr, asMethod(insidebarSet),
                                   (long)offsetof(t_codebox, insidebar)));
  class_attr_addattr_parse(c, "insidebar", "default", ps_atom, 0, "0");
  class_addattr(c, attr_offset_new("drawermode", ps_char, 0, nullptr, nullptr, (long)offsetof(t_codebox, drawermode)));
  class_attr_addattr_parse(c, "drawermode", "invisible", ps_long, 0, "1");
  class_addattr(c, attr_offset_array_new("textcolor", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         (long)offsetof(t_codebox, textcolor)));
  describe(c, "textcolor", "Text Color", "text_letter", nullptr);
  class_addattr(c, attr_offset_array_new("bgcolor", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         (long)offsetof(t_codebox, bgcolor)));
  describe(c, "bgcolor", "Background Color", "rect_fill",
           "0.49019607843137 0.49803921568627 0.51764705882353 1.");
  class_addattr(c, attr_offset_new("fontpanel_isfixedwidth", ps_char, 0, nullptr, nullptr,
                                   (long)offsetof(t_codebox, fontpanel_isfixedwidth)));
  class_attr_addattr_parse(c, "fontpanel_isfixedwidth", "invisible", ps_long, 0, "1");
  class_addattr(c, attr_offset_new("drawicon", ps_char, 0, nullptr, nullptr, (long)offsetof(t_codebox, drawicon)));
  class_attr_addattr_parse(c, "drawicon", "default", ps_atom, 0, "1");
  class_attr_addattr_parse(c, "drawicon", "invisible", ps_long, 0, "1");
  class_register(ps_box, c);
  return c;
}

}  // namespace

void codebox_initclasses() {
  // A repeated call returns here, so the classes are registered once.
  if (g_codebox) return;
  g_codebox = codebox_init("codebox");
  g_codeboxtilde = codebox_init("codebox~");
}

}  // namespace zel::jed

extern "C" {

void codebox_setclient(t_object *box, t_object *client) {
  auto *x = reinterpret_cast<t_codebox *>(box);
  if (!x || (object_class(box) != zel::jed::g_codebox && object_class(box) != zel::jed::g_codeboxtilde)) return;
  // The former client is let go before its pointer is overwritten. A null client just detaches; a
  // new one is attached so that notify() hears when it is freed.
  if (x->client) object_detach_byptr(x, x->client);
  x->client = client;
  if (client) object_attach_byptr_register(x, client, ps_nobox);
}

}  // extern "C"

namespace zel::jed {

CodeBoxComponent *codebox_component(t_object *box, t_object *view) {
  // The class is checked before the cast, as any object may be passed in. Null also comes back
  // when the box has no component in that view.
  if (!box || (object_class(box) != g_codebox && object_class(box) != g_codeboxtilde)) return nullptr;
  return componentFor(reinterpret_cast<t_codebox *>(box), view);
}

CodeBoxComponent *codebox_firstcomponent(t_object *box) {
  if (!box || (object_class(box) != g_codebox && object_class(box) != g_codeboxtilde)) return nullptr;
  return first(reinterpret_cast<t_codebox *>(box));
}

const char *codebox_storedcode(t_object *box) {
  if (!box || (object_class(box) != g_codebox && object_class(box) != g_codeboxtilde)) return nullptr;
  // The pointer stays the box's own and holds only until the code is next stored or the box is
  // freed. Edits in an open view are not in it before updatecode() has run.
  return reinterpret_cast<t_codebox *>(box)->code;
}

}  // namespace zel::jed
