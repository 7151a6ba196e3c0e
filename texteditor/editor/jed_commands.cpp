// The text editor's class: its registration, the menu commands and their
// dispatch through the owner, find, errors, selection by message, and the
// editor-font preferences.
#include <cstring>

#include "texteditor/editor/JedFrameComponent.h"
#include "texteditor/editor/jed_internal.h"
#include "texteditor/editor/jed_syntax.h"
#include "zel/host/owner_methods.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/alert.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::jed {
namespace {

using Position = juce::CodeDocument::Position;

using zel::asMethod;

// Null while the text has no editor component. Callers test the result, so a message that arrives
// without an editor does nothing.
JedCodeEditorComponent *codeOf(t_jed *x) { return x->editor ? &x->editor->getCodeEditor() : nullptr; }
bool hasSelection(t_jed *x) {
  JedCodeEditorComponent *c = codeOf(x);
  return c && !c->getHighlightedRegion().isEmpty();
}

// ---- commands ----

t_zel_err cutCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (auto *c = codeOf(x)) c->cutToClipboard();
  return KERR_NONE;
}
t_zel_err copyCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (auto *c = codeOf(x)) c->copyToClipboard();
  return KERR_NONE;
}
t_zel_err pasteCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (auto *c = codeOf(x)) c->handlePaste();
  return KERR_NONE;
}
t_zel_err selectallCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  // The range is half open: 0 up to the character count takes in the whole text, and an empty text
  // gives an empty range.
  if (auto *c = codeOf(x)) c->setHighlightedRegion({0, x->editor->getDocument().getNumCharacters()});
  return KERR_NONE;
}
t_zel_err showinfinderCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->wind) object_method(x->wind, ps_showinfinder);
  return KERR_NONE;
}
t_zel_err openexternaleditorCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  // Unsaved changes would be lost with the editor: the save question comes
  // first, and a cancelled one keeps the editor.
  if (x->dirty && x->wind) {
    char prompt[1024];
    std::snprintf(prompt, sizeof prompt, symbol_tr(gensym("Save changes to %s before closing?"))->s_name,
                  x->filename && x->filename->s_name[0] ? x->filename->s_name : x->title->s_name);
    // The finished prompt goes in as an argument to "%s", so a percent sign in a file name is
    // shown as it is and not read as a format.
    const short answer = wind_advise(x->wind, "%s", prompt);
    // Answer 1 saves first. A nonzero return, or a text still dirty afterwards, means the changes
    // are not on disk, so the editor stays. Answer 2 goes on without saving, and any other answer
    // stops here.
    if (answer == 1) {
      if (object_method(x->wind, ps_save) || x->dirty) return KERR_NONE;
    } else if (answer != 2) {
      return KERR_NONE;
    }
  }
  handToExternalEditor(x);
  return KERR_NONE;
}
t_zel_err windsaveCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  // Saving goes through the window and not straight to saveto; without a window the command does
  // nothing and still reports success.
  if (x->wind) object_method(x->wind, ps_save);
  return KERR_NONE;
}
t_zel_err windsaveasCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->wind) object_method(x->wind, ps_saveas);
  return KERR_NONE;
}
t_zel_err undoCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->editor) x->editor->getDocument().undo();
  return KERR_NONE;
}
t_zel_err redoCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->editor) x->editor->getDocument().redo();
  return KERR_NONE;
}
t_zel_err findCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->frame) x->frame->setFindVisible(true);
  return KERR_NONE;
}
t_zel_err findnextCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  findnext(x);
  return KERR_NONE;
}
t_zel_err findprevCommand(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  findprev(x);
  return KERR_NONE;
}

long selectionEnabled(t_jed *x, t_symbol *) { return hasSelection(x) ? 1 : 0; }
long pasteEnabled(t_jed *, t_symbol *) {
  const auto bits = (t_atom_long)(intptr_t)jclipboard_datatypes();
  // One of the two bits is enough: a value of 6 enables paste through the 4 in it, while 2 alone
  // leaves it disabled.
  return (bits & 1) || (bits & 4) ? 1 : 0;
}
long alwaysEnabled(t_jed *, t_symbol *) { return 1; }
long externalEnabled(t_jed *x, t_symbol *) {
  return x->wind && object_method(x->wind, ps_externaleditor_enabled) ? 1 : 0;
}
// Besides answering, this rewrites the menu item's text, so the item names the current file each
// time the menu asks. A missing or empty file name gives the general wording, and the text is set
// even when the answer is 0.
long openexternalEnabled(t_jed *x, t_symbol *s) {
  char text[2048];
  if (x->filename && x->filename->s_name[0])
    std::snprintf(text, sizeof text, symbol_tr(gensym("Open %s with External Editor"))->s_name,
                  x->filename->s_name);
  else
    std::snprintf(text, sizeof text, "%s", symbol_tr(gensym("Open with External Editor"))->s_name);
  jmenu_command_settext(s, text);
  return externalEnabled(x, s);
}
long undoEnabled(t_jed *x, t_symbol *) {
  return x->editor && x->editor->getDocument().getUndoManager().canUndo() ? 1 : 0;
}
long redoEnabled(t_jed *x, t_symbol *) {
  return x->editor && x->editor->getDocument().getUndoManager().canRedo() ? 1 : 0;
}

// The owner's patcher, for the event context of a command.
t_object *ownerPatcher(t_jed *x) {
  t_object *p = nullptr;
  // No owner and a failed lookup both end in null, which CommandContext takes as "open no
  // context".
  if (!x->owner || object_obex_lookup(x->owner, ps_pound_P, &p) != KERR_NONE) return nullptr;
  return p;
}

// Holds an event context on the owner's patcher for as long as the object lives. The destructor
// ends it on each return path of command and updatecommand, so neither has to do so by hand.
struct CommandContext {
  // Set only after eventcontext_begin, so that a begin and an end stay paired when the owner has
  // no patcher.
  bool open = false;
  explicit CommandContext(t_jed *x) {
    if (t_object *p = ownerPatcher(x)) {
      t_object *top = jpatcher_gettoppatcher(p);
      // The top patcher is preferred; the owner's own patcher stands in when none is found.
      eventcontext_begin(0, 0, 0, top ? top : p);
      open = true;
    }
  }
  ~CommandContext() {
    if (open) eventcontext_end();
  }
};

// Every command: the owner's method first; it has handled the command when
// it succeeds and sets the result.
t_zel_err command(t_jed *x, t_symbol *s, long argc, t_atom *argv, t_atom *result) {
  // Declared before anything is called, so the context covers the owner's method as well as the
  // editor's own handler.
  CommandContext context(x);
  if (ownerHas(x, s->s_name)) {
    t_atom r;
    // Preset to 0, so an owner method that succeeds but leaves the result alone counts as not
    // having handled the command.
    atom_setlong(&r, 0);
    if (object_method_typed(x->owner, s, argc, argv, &r) == KERR_NONE && atom_getlong(&r) != 0) {
      if (result) *result = r;
      return KERR_NONE;
    }
  }
  // The owner declined or has no such method: the handler registered for this name in
  // jed_initclass runs instead.
  return object_handlecommand(x, s, argc, argv, result);
}

// Tells whether a menu command is enabled, with the owner asked first. The owner answers in two
// parts, the return value and the handled flag, so it can disable a command (return 0, handled
// set) as well as leave the question to the enablers registered in jed_initclass (handled still
// 0).
long updatecommand(t_jed *x, t_symbol *s, t_atom_long *) {
  CommandContext context(x);
  if (ownerHas(x, "updatecommand")) {
    t_atom_long handled = 0;
    const long r = (long)(intptr_t)object_method(x->owner, ps_updatecommand, s, &handled);
    if (handled) return r;
  }
  return object_commandenabled(x, s);
}

// ---- find ----

juce::String findText(t_jed *x) {
  // Without a frame there is no find field. The empty text then makes findnext and findprev return
  // -1 before they search.
  return x->frame ? x->frame->getFindComponent().getFindText() : juce::String();
}

// Uses the code editor without a null test, so callers must have checked codeOf first. The match
// becomes the selection, and the next findnext or findprev takes its starting point from there.
void selectMatch(t_jed *x, int start, int length) {
  JedCodeEditorComponent *c = codeOf(x);
  c->setHighlightedRegion({start, start + length});
  c->grabKeyboardFocus();
}

// ---- selection by message ----

void scroll(t_jed *x, t_atom_long start, t_atom_long end) {
  JedCodeEditorComponent *c = codeOf(x);
  if (!c) return;
  // A reversed range collapses to its start: 50 to 20 becomes an empty selection at 50, not the
  // range 20 to 50.
  if (end < start) end = start;
  juce::CodeDocument &d = x->editor->getDocument();
  const int n = d.getNumCharacters();
  // The limits are applied in t_atom_long before the cast, so a very large argument cannot wrap in
  // int. With 100 characters, 90 to 500 selects 90 to 100, and a start of -5 becomes 0.
  const int from = (int)juce::jlimit<t_atom_long>(0, n, start), to = (int)juce::jlimit<t_atom_long>(0, n, end);
  c->setHighlightedRegion({from, to});
  c->scrollToKeepCaretOnScreen();
}

void selectline(t_jed *x, t_atom_long line) {
  JedCodeEditorComponent *c = codeOf(x);
  if (!c) return;
  juce::CodeDocument &d = x->editor->getDocument();
  // The floor of 0 keeps the limits in order for a document that reports no lines.
  const int last = juce::jmax(0, d.getNumLines() - 1);
  const int index = (int)juce::jlimit<t_atom_long>(0, last, (line < 1 ? 1 : line) - 1);
  // The first move places the caret and drops the old selection; the second extends from there, so
  // the two cannot change places. Column 1000 is cut back to the end of a shorter line, before its
  // line break.
  c->moveCaretTo(Position(d, index, 0), false);
  c->moveCaretTo(Position(d, index, 1000), true);
  c->scrollToKeepCaretOnScreen();
}

// ---- errors ----

void seterror(t_jed *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  // Takes one argument, an object that is a dictionary; anything else is ignored without a
  // message.
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj) return;
  auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(argv));
  if (!d || object_classname(d) != ps_dictionary) return;
  // The sender keeps its dictionary. The clone belongs to the error list, which frees it when it
  // is cleared.
  t_dictionary *copy = dictionary_clone(d);
  if (!copy) return;
  // Shown at once when an editor exists. If not, the list still keeps the error, and
  // rebuildAnnotations can show it later.
  if (x->editor) annotation_component_add_annotation_to_editor(&x->editor->getAnnotationComponent(), copy);
  linklist_append(x->errors, copy);
}

void clearerrors(t_jed *x, t_symbol *, long, t_atom *, t_atom *) {
  // The annotations were made from the dictionaries in the list, so they go first, before
  // clearErrorList frees those dictionaries.
  if (x->editor) x->editor->getAnnotationComponent().clearAnnotations();
  clearErrorList(x);
}

// ---- messages with plain arguments ----

void visMessage(t_jed *x) { vis(x); }
void invisMessage(t_jed *x) { invis(x); }
void fontinfochangedMessage(t_jed *x) { fontinfochanged(x); }
void openwindowMessage(t_jed *x) { openwindow(x); }
long savetoMessage(t_jed *x, const char *name, short path) { return saveto(x, name, path); }
void inserttextMessage(t_jed *x, const char *text, t_symbol *encoding) { inserttext(x, text, encoding); }
// Drops the match position that findnext returns; the same holds for findprevMessage.
void findnextMessage(t_jed *x) { findnext(x); }
void findprevMessage(t_jed *x) { findprev(x); }
// Closes the find view and hands the keyboard back to the code, so typing goes on in the text.
void finddoneMessage(t_jed *x) {
  if (x->frame) x->frame->setFindVisible(false);
  if (auto *c = codeOf(x)) c->grabKeyboardFocus();
}
// Gives messages that need no action a method to reach; jed_initclass registers it under several
// names.
void nothingMessage(t_jed *) {}

// ---- preferences ----

t_zel_err fontnamePrefGet(t_object *, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  // The value is written through *argv only after the allocation has succeeded.
  if (atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*argv, defaultFontName());
  *argc = 1;
  return KERR_NONE;
}
t_zel_err fontnamePrefSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  t_symbol *name = atom_getsym(argv);
  // Sends the name with a size of 0, just as fontsizePrefSet sends a size with a null name. The
  // name first passes through the fixed-width check, and an empty one changes nothing.
  if (name && name->s_name[0]) setDefaultFont(zel::font::fontpanel_enforce_fixedwidth(name), 0);
  return KERR_NONE;
}
t_zel_err fontsizePrefGet(t_object *, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setfloat(*argv, defaultFontSize());
  *argc = 1;
  return KERR_NONE;
}
t_zel_err fontsizePrefSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc >= 1 && argv) setDefaultFont(nullptr, atom_getfloat(argv));
  return KERR_NONE;
}

}  // namespace

// Searches forward without regard to case and wraps once. In "ab ab" with the first "ab" selected,
// the search for "ab" starts at 2 and finds 3; the next call starts at 5, finds nothing and wraps
// to 0.
int findnext(t_jed *x) {
  JedCodeEditorComponent *c = codeOf(x);
  const juce::String what = findText(x);
  if (!c || what.isEmpty()) return -1;
  const juce::String text = textOf(x);
  const auto sel = c->getHighlightedRegion();
  // Starting at the selection's end steps past the match that was just selected; starting at its
  // beginning would find the same one again.
  const int from = sel.isEmpty() ? c->getCaretPos().getPosition() : sel.getEnd();
  int found = text.indexOfIgnoreCase(juce::jmin(from, text.length()), what);
  if (found < 0) found = text.indexOfIgnoreCase(what);
  if (found < 0) return -1;
  selectMatch(x, found, what.length());
  return found;
}

// The backward twin of findnext. In "ab ab" with the second "ab" selected, it looks in the first 3
// characters and finds 0; the next call has nothing before it and wraps to the last match, at 3.
int findprev(t_jed *x) {
  JedCodeEditorComponent *c = codeOf(x);
  const juce::String what = findText(x);
  if (!c || what.isEmpty()) return -1;
  const juce::String text = textOf(x);
  const auto sel = c->getHighlightedRegion();
  const int before = sel.isEmpty() ? c->getCaretPos().getPosition() : sel.getStart();
  // Cutting the text at the selection's start means a match must lie wholly before it, so matches
  // that overlap the selection are passed over.
  int found = text.substring(0, before).lastIndexOfIgnoreCase(what);
  if (found < 0) found = text.lastIndexOfIgnoreCase(what);
  if (found < 0) return -1;
  selectMatch(x, found, what.length());
  return found;
}

// Empties the list but keeps it, so seterror can go on appending. Annotations on screen are not
// touched here.
void clearErrorList(t_jed *x) {
  if (!x->errors) return;
  // The list owns its error dictionaries: clearing it frees them.
  linklist_clear(x->errors);
}

// Fills an editor from the errors collected so far, in the order they came. It adds without
// clearing, so annotations already there remain.
void rebuildAnnotations(t_jed *x) {
  if (!x->editor || !x->errors) return;
  const long n = (long)linklist_getsize(x->errors);
  for (long i = 0; i < n; ++i)
    annotation_component_add_annotation_to_editor(
        &x->editor->getAnnotationComponent(), static_cast<t_dictionary *>(linklist_getindex(x->errors, i)));
}

}  // namespace zel::jed

using namespace zel::jed;

extern "C" void jed_initclass(void) {
  // A second call returns at once. If class_new fails, g_jedclass stays null and a later call
  // tries again from the start.
  if (g_jedclass) return;
  t_class *c = class_new("jed", asMethod(jedNew), asMethod(jedFree), sizeof(t_jed), nullptr, atomtype_cant, 0);
  if (!c) return;
  class_obexoffset_set(c, (t_atom_long)offsetof(t_jed, obex));
  // Registers a method that takes raw C arguments, such as getwind with its t_object pointer. The
  // function's signature has to match what the sender passes; scroll and selectline are registered
  // with integer arguments instead.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(filenameMessage, "filename");
  cant(getfiletypelist, "getfiletypelist");
  cant(gettypelist, "gettypelist");
  cant(getdefext, "getdefext");
  cant(getdeftype, "getdeftype");
  cant(getwind, "getwind");
  cant(getcomponent, "getcomponent");
  cant(visMessage, "vis");
  cant(invisMessage, "invis");
  cant(normalizeMessage, "normalize");
  cant(settextMessage, "settext");
  cant(settextwithlengthMessage, "settextwithlength");
  cant(gettextMessage, "gettext");
  cant(getpath, "getpath");
  cant(inserttextMessage, "inserttext");
  cant(okclose, "okclose");
  cant(closeMessage, "close");
  cant(wclose, "wclose");
  cant(savetoMessage, "saveto");
  zel::class_addupdatecommand(c, updatecommand);
  cant(fontinfochangedMessage, "fontinfochanged");
  cant(errorstatuschanged, "errorstatuschanged");
  cant(geterrorstatus, "geterrorstatus");
  cant(openwindowMessage, "openwindow");
  cant(notify, "notify");
  class_addmethod(c, asMethod(scroll), "scroll", atomtype_long, atomtype_long, 0);
  class_addmethod(c, asMethod(selectline), "selectline", atomtype_long, 0);
  // The find button and the return key in the find field lead to the same forward search.
  cant(findnextMessage, "findnextclicked");
  cant(findnextMessage, "findreturnkeypressed");
  cant(findprevMessage, "findprevclicked");
  cant(finddoneMessage, "finddoneclicked");
  for (const char *name : {"findselectallclicked", "findtextchanged", "findresults1clicked", "findresults2clicked"})
    cant(nothingMessage, name);
  class_addmethod(c, asMethod(clearerrors), "clearerrors", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(seterror), "seterror", atomtype_gimmeback, 0);

  // One row of the command table: the name sent by the menu, the function that carries it out and
  // the one that says whether it is enabled.
  struct Command {
    const char *name;
    t_zel_err (*handler)(t_jed *, t_symbol *, long, t_atom *, t_atom *);
    long (*enabler)(t_jed *, t_symbol *);
  };
  const Command commands[] = {
      {"cut", cutCommand, selectionEnabled},
      {"copy", copyCommand, selectionEnabled},
      {"paste", pasteCommand, pasteEnabled},
      {"clr", cutCommand, selectionEnabled},
      {"selectall", selectallCommand, alwaysEnabled},
      {"showinfinder", showinfinderCommand, externalEnabled},
      {"openexternaleditor", openexternaleditorCommand, openexternalEnabled},
      {"windsave", windsaveCommand, alwaysEnabled},
      {"windsaveas", windsaveasCommand, alwaysEnabled},
      {"undo", undoCommand, undoEnabled},
      {"redo", redoCommand, redoEnabled},
      {"find", findCommand, alwaysEnabled},
      {"findnext", findnextCommand, alwaysEnabled},
      {"findprev", findprevCommand, alwaysEnabled},
  };
  // Each row is registered with command as its dispatcher, which is what gives the owner the first
  // chance at it.
  for (const Command &k : commands)
    class_addcommand(c, asMethod(k.handler), asMethod(k.enabler), asMethod(command), k.name);

  class_addattr(c, attr_offset_new("dirty", ps_char, 0, nullptr, nullptr, (long)offsetof(t_jed, dirty)));
  class_addattr(c,
                attr_offset_new("visible", ps_char, 0, nullptr, asMethod(visibleSet), (long)offsetof(t_jed, visible)));
  class_addattr(
      c, attr_offset_new("filename", ps_symbol, 0, nullptr, asMethod(filenameSet), (long)offsetof(t_jed, filename)));
  class_addattr(c,
                attr_offset_new("syntax", ps_symbol, 0, asMethod(syntaxGet), nullptr, (long)offsetof(t_jed, syntax)));
  class_addattr(c, attr_offset_new("title", ps_symbol, 0, nullptr, asMethod(titleSet), (long)offsetof(t_jed, title)));
  class_addattr(c, attr_offset_new("listwindow", ps_char, 0, nullptr, nullptr, (long)offsetof(t_jed, visible)));
  class_addattr(c, attr_offset_new("wind", ps_object, 0x202, nullptr, nullptr, (long)offsetof(t_jed, wind)));
  class_addattr(c, attr_offset_new("scratch", ps_char, 0, nullptr, nullptr, (long)offsetof(t_jed, scratch)));
  // This attribute has no field of its own: filepathGet works the value out, and with no setter
  // given it is not written through here.
  class_addattr(c, attribute_new("filepath", ps_symbol, 0x202, asMethod(filepathGet), nullptr));
  class_addattr(c, attribute_new("rect", ps_float64, 0, asMethod(rectGet), asMethod(rectSet)));
  class_addattr(c, attribute_new("windowrect", ps_float64, 0, asMethod(windowrectGet), asMethod(windowrectSet)));
  class_addattr(c, attr_offset_array_new("dummycolor", ps_float64, 4, 0, nullptr, asMethod(dummycolorSet), 0,
                                         (long)offsetof(t_jed, dummycolor)));
  class_attr_addattr_parse(c, "dummycolor", "paint", ps_long, 0, "1");
  zel::font::fontpanel_clientwindow_initclass(c, (long)offsetof(t_jed, font));
  class_register(ps_nobox, c);
  // Set after registration, so a non-null g_jedclass stands for a class that is complete.
  g_jedclass = c;

  preferences_define("jed_fontname", "symbol", "Text Editor Font", "font", "Font", 0, asMethod(fontnamePrefGet),
                     asMethod(fontnamePrefSet), PREFERENCES_HIDDEN);
  preferences_define("jed_fontsize", "float64", "Text Editor Font Size", nullptr, "Font", 0, asMethod(fontsizePrefGet),
                     asMethod(fontsizePrefSet), PREFERENCES_HIDDEN);
  // Until this has run, jed_syntaxforfilename gives the empty symbol for any file name.
  jed_initsyntax();
  codebox_initclasses();
}
