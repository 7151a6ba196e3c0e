// Text entry edits. The start of an in-box edit records, in two pending
// commands that are never pushed, how to rebuild the box as it was and how
// to restore its text and rectangles; the commit copies the one that fits
// (the box was rebuilt, or only its text changed) into the open command.

#include <string>

#include "zel/host/patcher_access.h"
#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/jpatchercontroller_text.h"
#include "zel/atombuf.h"
#include "zel/eventcontext.h"
#include "zel/host/symbols.h"
#include "zel/zelstring.h"

namespace zel::patcheredit {
namespace {

// The kernel event context of a committed text entry.
constexpr t_atom_long kTextEntryContextKind = 2;
constexpr t_atom_long kTextEntryContextCode = 769;

// A symbol gives its name and a string object its characters; a null atom or one of another type
// gives an empty string. That result cannot tell empty text from no text, so callers ask hasText
// first.
std::string textOf(t_atom *a) {
  if (!a) return "";
  if (a->a_type == atomtype_sym) return atom_getsym(a)->s_name;
  if (a->a_type == atomtype_obj && atom_getobj(a) && object_classname(static_cast<t_object *>(atom_getobj(a))) == ps_string) {
    const char *s = string_getptr(static_cast<t_string *>(atom_getobj(a)));
    return s ? s : "";
  }
  return "";
}

// Accepts exactly the atoms textOf can read, and stays true when the text is empty, so a box can
// be set to empty text.
bool hasText(t_atom *a) {
  return a && (a->a_type == atomtype_sym ||
               (a->a_type == atomtype_obj && atom_getobj(a) &&
                object_classname(static_cast<t_object *>(atom_getobj(a))) == ps_string));
}

t_object *textfieldOf(t_object *box) {
  t_jbox *b = zel::patcher::asBox(box);
  return b ? b->textfield : nullptr;
}

const char *fieldText(t_object *box) {
  t_object *tf = textfieldOf(box);
  return tf ? static_cast<const char *>(object_method(tf, ps_getptr)) : nullptr;
}

Command *newCommand(const char *name) { return asCommand(undoable_command_new(name)); }

// Takes the pointer by reference and nulls it, so the later tests on the pending commands never
// see a freed one.
void freeCommand(Command *&c) {
  if (c) freeobject(&c->ob);
  c = nullptr;
}

// Copies of the list's invocations in front of the open command's undo list,
// keeping their order.
void copyToUndoFront(Controller *x, t_linklist *from) {
  t_linklist *to = undoList(x);
  if (!from || !to) return;
  const long n = (long)linklist_getsize(from);
  // Walks backwards because each copy goes in at index 0: A, B in front of U gives first B, U and
  // then A, B, U. The copies are clones, so the pending command keeps its own invocations.
  for (long i = n - 1; i >= 0; --i)
    if (auto *inv = static_cast<t_object *>(linklist_getindex(from, i)))
      if (t_object *copy = invocation_clone(inv)) linklist_insertindex(to, copy, 0);
}

void saveRectsInto(Controller *x, t_linklist *list, t_object *box) {
  t_atom a;
  atom_setobj(&a, box);
  jpatchercontroller_dosaveboxrects(&x->ob, list, ps_patching_rect, 1, &a);
  jpatchercontroller_dosaveboxrects(&x->ob, list, ps_presentation_rect, 1, &a);
}

// Commits an edit: sets the text if given, sends the box "enter", then records by what happened to
// the box. Arguments are the box, the fix-width flag and optional text.
long methodEntertext(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return -1;
  t_object *box = resolve(x, argv);
  if (!box) return -1;
  const bool rec = recording(x);
  const long fixwidth = (long)atom_getlong(argv + 1);
  const bool withText = argc > 2 && hasText(argv + 2);
  const std::string text = withText ? textOf(argv + 2) : "";
  // A log that already holds objects counts as open and is left open at the end.
  const bool logWasOpen = jpatcher_getnewobjectssize(x->patcher) > 0;
  if (rec) jpatcher_beginlognewobjects(x->patcher);
  // Counted before the text is set and "enter" is sent, so a higher count afterwards means the box
  // was rebuilt: 3 before and 4 after takes the rebuilt branch.
  const long madeBefore = jpatcher_getnewobjectssize(x->patcher);
  if (withText) object_method(box, ps_settext, gensym(text.c_str()));
  bool own = false;
  if (rec && !x->opencommand) {
    jpatchercontroller_begintransaction_localized(&x->ob, ps_typing);
    own = true;
  }
  // The moniker must be taken before "enter", which can replace the box and leave this pointer
  // stale. The lookup afterwards finds the box that now answers to it, or null, in which case
  // nothing is recorded.
  t_object *moniker = monikerFor(x, box);
  object_method(box, ps_enter);
  box = moniker ? jpatcher_objectformoniker(x->patcher, moniker) : nullptr;
  if (moniker) freeobject(moniker);
  if (box && fixwidth) jpatchercontroller_dofixwidth(box, x->view);
  if (!rec) return 0;
  if (box && x->opencommand) {
    t_atom a;
    atom_setobj(&a, box);
    // Rebuilt: redo removes the box and creates it again from the state saved here, while undo
    // removes the new box and brings back the one saved at the start of the edit.
    if (jpatcher_getnewobjectssize(x->patcher) > madeBefore) {
      record(x, true, createRemoveobjectsInvocation(x, -1, 1, &a));
      saveBoxes(x, x->opencommand, doList(x), 0x10, 1, &a, true);
      // A commit without a prepared start records the rebuilt box alone.
      if (x->pendingboxcommand) {
        copyToUndoFront(x, x->pendingboxcommand->undo_invocations);
        record(x, false, createRemoveobjectsInvocation(x, -1, 1, &a));
      }
    } else {
      // Only the text changed: redo replays an "entertext", and undo takes the text and rectangles
      // held in the pending text command.
      jpatchercontroller_savetext(&x->ob, doList(x), box, 1, 0);
      saveRectsInto(x, doList(x), box);
      if (x->pendingtextcommand) copyToUndoFront(x, x->pendingtextcommand->undo_invocations);
    }
    dropJson(x->opencommand);
  }
  // Only the call that began the transaction ends it; inside another one, the edit joins that undo
  // step.
  if (own) jpatchercontroller_endtransaction(&x->ob);
  if (!logWasOpen) jpatcher_endlognewobjects(x->patcher);
  return 0;
}

// Arguments are the box, a flag to save rectangles, the text and an optional store flag. Without
// text nothing changes and the answer is still 0.
long methodSettext(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return -1;
  t_object *box = resolve(x, argv);
  if (!box) return -1;
  const bool rects = atom_getlong(argv + 1) != 0;
  if (argc < 3 || !hasText(argv + 2)) return 0;
  const std::string text = textOf(argv + 2);
  const long store = argc > 3 ? (long)atom_getlong(argv + 3) : 0;
  const bool rec = recording(x);
  // A recording change needs a command to record into.
  const bool own = rec && !x->opencommand;
  if (own) jpatchercontroller_begintransaction_localized(&x->ob, ps_typing);
  // The undo side must be saved before the change and the do side after it, because
  // jpatchercontroller_savetext reads whatever the text field holds at that moment.
  if (rec) {
    if (rects) saveRectsInto(x, undoList(x), box);
    jpatchercontroller_savetext(&x->ob, undoList(x), box, 0, store);
  }
  object_method(box, ps_settext, gensym(text.c_str()));
  jpatchercontroller_dofixwidth(box, nullptr);
  // With the store flag the box's text atoms are parsed again from the new text, not just the
  // field.
  if (store) {
    t_jbox *b = zel::patcher::asBox(box);
    if (b && b->textatoms) {
      char *chars = const_cast<char *>(text.c_str());
      atombuf_text(&b->textatoms, &chars, (t_atom_long)text.size());
    }
  }
  if (rec) {
    jpatchercontroller_savetext(&x->ob, doList(x), box, 0, store);
    if (rects) saveRectsInto(x, doList(x), box);
  }
  if (own) jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

}  // namespace

void addTextEdits(t_class *c) {
  class_addmethod(c, asMethod(methodEntertext), "entertext", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodSettext), "settext", atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// Drops what an earlier start left before resolving the box, so a start that fails leaves no
// pending command for the next commit to copy.
long jpatchercontroller_beginentertext(t_object *controller, t_atom *box) {
  Controller *x = asController(controller);
  if (!x || !box) return -1;
  freeCommand(x->pendingboxcommand);
  freeCommand(x->pendingtextcommand);
  t_object *b = resolve(x, box);
  if (!b) return -1;
  t_atom a;
  atom_setobj(&a, b);
  Command *open = x->opencommand;
  x->pendingboxcommand = newCommand("savebox");
  // The open command is swapped for each pending one while it is filled, so helpers that look at
  // x->opencommand work on the right command.
  x->opencommand = x->pendingboxcommand;
  if (x->pendingboxcommand) saveBoxes(x, x->pendingboxcommand, x->pendingboxcommand->undo_invocations, 0x10, 1, &a, true);
  x->pendingtextcommand = newCommand("savetext");
  x->opencommand = x->pendingtextcommand;
  if (x->pendingtextcommand) {
    jpatchercontroller_savetext(&x->ob, x->pendingtextcommand->undo_invocations, b, 1, 0);
    saveRectsInto(x, x->pendingtextcommand->undo_invocations, b);
  }
  // Puts back the caller's open command, which may be null.
  x->opencommand = open;
  return -1;
}

long jpatchercontroller_entertext(t_object *controller, t_atom *box, long fixwidth, const char *text) {
  Controller *x = asController(controller);
  if (!x || !box) return -1;
  t_atom args[3];
  args[0] = *box;
  atom_setlong(args + 1, fixwidth);
  // Null text leaves two arguments, so methodEntertext skips "settext" and commits what the field
  // already holds.
  long n = 2;
  if (text) atom_setsym(args + n++, gensym(text));
  eventcontext_begin(kTextEntryContextKind, kTextEntryContextCode, 0, x->patcher);
  const long r = methodEntertext(x, ps_entertext, n, args);
  eventcontext_end();
  return r;
}

long jpatchercontroller_savetext(t_object *controller, t_linklist *list, t_object *box, long enter, long storeflag) {
  Controller *x = asController(controller);
  if (!x || !list || !box) return -1;
  const char *text = fieldText(box);
  if (!textfieldOf(box)) return -1;
  t_object *moniker = monikerFor(x, box);
  t_string *s = string_new(text ? text : "");
  if (!moniker || !s) {
    if (moniker) freeobject(moniker);
    if (s) freeobject(reinterpret_cast<t_object *>(s));
    return -1;
  }
  // Laid out for both messages: box, a zero flag, text and store flag. The zero means a replay
  // neither fixes the width nor saves rectangles; those are recorded separately. "entertext" does
  // not read the fourth argument.
  t_atom args[4];
  atom_setobj(args, moniker);
  atom_setlong(args + 1, 0);
  atom_setobj(args + 2, s);
  long n = 3;
  if (storeflag) atom_setlong(args + n++, 1);
  t_object *inv = invocationOf(x, enter ? "entertext" : "settext", n, args);
  if (!inv) return -1;
  // For changes A to B to C the do list reads B, C and the undo list B, A, so each ends on the
  // right text when read from its head.
  if (x->opencommand && list == x->opencommand->do_invocations)
    linklist_append(list, inv);
  else
    linklist_insertindex(list, inv, 0);
  return 0;
}

}  // extern "C"
