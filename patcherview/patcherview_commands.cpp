// The view's commands: the dispatch that lets the owner handle a command
// first and then runs the class's handler, the enabling through the owner
// and the class's enable rules, the Edit menu's commands and their rules,
// undo, redo and lock, and the messages that steer a box's text editing.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "zel/host/jpatcher.h"
#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/TextfieldComponent.h"
#include "patcherview/patcherview_commands.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/jmenu.h"
#include "zel/host/method.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/eventcontext.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_names.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systemclip.h"
#include "zel/typedmess.h"
#include "patcherview/patcherview_links_internal.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "zel/external.h"
#include "zel/obex.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::patcherview {
namespace {

using zel::asMethod;
namespace nb = neighbours;

// Gives null for a null view or one without a patcher, so callers test the result before they use
// it.
t_object *controllerOf(t_patcherview *x) { return x && x->patcher ? jpatcher_get_controller(x->patcher) : nullptr; }

// Commands that belong to the window's main view.
bool forMainView(t_symbol *command) { return command == ps_showmappings || command == ps_showsidebarsearch; }

// Gives the view that owner and class handlers act on. A main-view command goes to the root
// patcher view, and to x itself when that root is no view, so the result is non-null whenever x
// is.
t_patcherview *targetFor(t_patcherview *x, t_symbol *command) {
  if (!forMainView(command)) return x;
  t_patcherview *main = asView(rootPatcherView(x));
  return main ? main : x;
}

// The owner's "activeview" for the length of one call.
class ActiveView {
 public:
  // An owner without the attribute is forgotten at once by nulling owner_, which makes the
  // destructor do nothing as well.
  ActiveView(t_object *owner, t_object *view) : owner_(owner) {
    if (object_attr_get(owner_, ps_activeview)) object_attr_setobj(owner_, ps_activeview, view);
    else owner_ = nullptr;
  }
  // The attribute goes back to null, not to a value it may have held before the call.
  ~ActiveView() {
    if (owner_) object_attr_setobj(owner_, ps_activeview, nullptr);
  }
  // A copy would clear the attribute when it died, while the first guard's call was still running.
  ActiveView(const ActiveView &) = delete;
  ActiveView &operator=(const ActiveView &) = delete;

 private:
  t_object *owner_;
};

// The controller's view is this view while the operation runs.
class OnBehalf {
 public:
  // A view without a controller is accepted: both ends then do nothing and the operation runs
  // without a view set.
  explicit OnBehalf(t_patcherview *x) : controller_(controllerOf(x)) {
    if (controller_) jpatchercontroller_setpatcherview(controller_, &x->ob);
  }
  ~OnBehalf() {
    if (controller_) jpatchercontroller_setpatcherview(controller_, nullptr);
  }
  OnBehalf(const OnBehalf &) = delete;
  OnBehalf &operator=(const OnBehalf &) = delete;

 private:
  t_object *controller_;
};

// Runs a command in three steps: the owner is asked first, the class's handler runs if the owner
// did not take it, and the menu state is updated for the target either way. The result is
// KERR_NONE on each path, so a caller cannot tell a dropped command from one that ran.
t_zel_err dispatch(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  if (!x || !s) return KERR_NONE;
  // A command that arrives while the controller is inside a transaction is dropped without a
  // trace, before the owner hears of it.
  if (t_object *controller = controllerOf(x); controller && jpatchercontroller_insidetransaction(controller))
    return KERR_NONE;
  t_patcherview *target = targetFor(x, s);
  t_atom result;
  // Preset to 0 so that an owner that returns without writing a result counts as not having
  // handled the command.
  atom_setlong(&result, 0);
  bool handled = false;
  if (target->owner && zgetfn(target->owner, s)) {
    // The guard lives only inside this block, so "activeview" is already null again when the
    // class's own handler runs below.
    ActiveView active(target->owner, &target->ob);
    const t_zel_err err = object_method_typed(target->owner, s, argc, argv, &result);
    // The owner must both succeed and answer non-zero. An owner that returns KERR_NONE with a
    // result of 0 has merely looked at the command, and the class's handler still runs.
    handled = err == KERR_NONE && atom_getlong(&result) != 0;
  }
  if (!handled) object_handlecommand(&target->ob, s, argc, argv, &result);
  commandUpdate(target);
  return KERR_NONE;
}

// "command" names the command in its first atom.
t_zel_err commandMessage(t_patcherview *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  // The remaining atoms move down by one: "command paste contextualpaste" reaches dispatch as
  // paste with one argument, which pasteCommand then reads as a contextual paste. A message
  // without a leading symbol is ignored.
  if (argc < 1 || argv->a_type != atomtype_sym) return KERR_NONE;
  return dispatch(x, atom_getsym(argv), argc - 1, argv + 1, rv);
}

// The enabling counterpart of dispatch, with the same choice of target and the same owner-first
// order. The owner's answer counts only if it sets the handled flag, since an answer of 0 alone
// could mean either "disabled" or "not mine". Otherwise the class's enable rule decides.
long updatecommand(t_patcherview *x, t_symbol *command, t_atom_long *) {
  if (!x || !command) return 0;
  t_patcherview *target = targetFor(x, command);
  if (target->owner && zgetfn(target->owner, ps_updatecommand)) {
    ActiveView active(target->owner, &target->ob);
    t_atom_long handledFlag = 0;
    const long answer = (long)(intptr_t)object_method(target->owner, ps_updatecommand, command, &handledFlag);
    if (handledFlag) return answer;
  }
  return object_commandenabled(&target->ob, command);
}

// ---- the shared rules

PatcherComponent *outer(t_patcherview *x) { return x->canvas ? outermostCanvas(x) : nullptr; }
// Asks the outermost canvas rather than the view's own, and gives null when the view has no
// canvas.
BoxComponent *editedBox(t_patcherview *x) {
  PatcherComponent *o = outer(x);
  return o ? o->getCurrentEditBox() : nullptr;
}

// Tells whether the Edit commands may act on this view given the keyboard focus. The search for a
// TextfieldComponent has to come before the TextEditor test: an editor inside such a component
// passes, while a TextEditor elsewhere keeps the focus to itself and the commands go off.
bool focusGatePasses(t_patcherview *x) {
  if (juce::Component *f = juce::Component::getCurrentlyFocusedComponent()) {
    for (juce::Component *p = f; p; p = p->getParentComponent())
      if (dynamic_cast<TextfieldComponent *>(p)) return true;
    if (dynamic_cast<juce::TextEditor *>(f)) return false;
  }
  // Reached with the focus nowhere or on something that is not text. A view without a canvas
  // passes here, so callers check the canvas themselves.
  return !(x->canvas && x->canvas->isCurrentlyBlockedByAnotherModalComponent());
}

// The canvas fills in an array that this function must free. Only the count is kept, and it is 0
// without a canvas.
long selectedCount(t_patcherview *x, bool lines) {
  if (!x->canvas) return 0;
  long n = 0;
  t_atom *atoms = nullptr;
  if (lines)
    x->canvas->getSelectedLines(&n, &atoms);
  else
    x->canvas->getSelectedBoxes(&n, &atoms);
  sysmem_freeptr(atoms);
  return n;
}

// Shared by cut, copy, their variants and dup. The order matters: a box in text editing decides
// first, then a box with the focus, and only then the selection. The last step returns the count
// itself, so three selected boxes give 3, not 1, and copyattributesEnable relies on that.
long copyRule(t_patcherview *x, t_symbol *command) {
  if (!x->canvas || !focusGatePasses(x)) return 0;
  if (BoxComponent *b = editedBox(x)) return b->canCutOrCopyTextEditing() ? 1 : 0;
  // Commands other than copy and cut pass a null message, to which a focused box that decides
  // answers 0.
  t_symbol *message = command == ps_copy ? ps_bcopy : command == ps_cut ? ps_bcut : nullptr;
  long decided = 0;
  const long answer = patcherview_focusedbox_menu_enable(&x->ob, message, &decided);
  if (decided) return answer;
  return selectedCount(x, false);
}

// The types are read between the begin and end calls for this patcher, so the two must stay paired
// around the read.
long clipboardTypes(t_patcherview *x) {
  systemclip_beginpatchercontext(x->patcher);
  const long types = (long)(intptr_t)jclipboard_datatypes();
  systemclip_endpatchercontext(x->patcher);
  return types;
}

// ---- the selection summary, read once per event context

void refreshSelinfo(t_patcherview *x) {
  // Within one event context the first reading is reused, so several menu items asked in a row do
  // not walk the selection again. A change of selection inside that same context is not seen.
  // Without a context the id is 0 and the selection is read afresh on each call.
  t_eventcontext *ec = eventcontext_get();
  const t_atom_long id = ec ? ec->ec_id : 0;
  if (ec && id == x->selinfocontext) return;
  x->selinfocontext = id;
  // Reset before the canvas test, so a view without a canvas reports an empty selection instead of
  // the last one.
  x->selinfo = _pvselinfo{};
  if (!x->canvas) return;
  long n = 0;
  t_atom *boxes = nullptr;
  x->canvas->getSelectedBoxes(&n, &boxes);
  x->selinfo.boxes = n;
  t_class *first = nullptr;
  // Starts at 1 only if there are boxes and falls to 0 at the first class that differs from box 0:
  // classes A, A, B give 0 at the third box. A box without an object counts as class null.
  long same = n > 0 ? 1 : 0;
  for (long i = 0; i < n; ++i) {
    auto *o = jbox_get_object(static_cast<t_object *>(atom_getobj(boxes + i)));
    t_class *c = o ? object_class(o) : nullptr;
    if (i == 0) first = c;
    else if (c != first) same = 0;
  }
  sysmem_freeptr(boxes);
  x->selinfo.lines = selectedCount(x, true);
  // A selection of lines alone counts as one class: 0 boxes and 2 lines give 1, while nothing
  // selected gives 0.
  x->selinfo.sameclass = n == 0 && x->selinfo.lines > 0 ? 1 : same;
}

// ---- the handlers

t_zel_err cutCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!x->canvas) return KERR_NONE;
  OnBehalf behalf(x);
  x->canvas->menu_cut();
  return KERR_NONE;
}

// Serves both copy and copycompressed; the command's symbol tells them apart.
t_zel_err copyCommand(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *) {
  if (!x->canvas) return KERR_NONE;
  OnBehalf behalf(x);
  x->canvas->menu_copy(s == ps_copycompressed);
  return KERR_NONE;
}

// A contextual paste can be asked for by the command's own symbol or by a first argument with that
// symbol.
t_zel_err pasteCommand(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  if (!x->canvas) return KERR_NONE;
  const bool contextual =
      s == ps_contextualpaste || (argc > 0 && argv[0].a_type == atomtype_sym && atom_getsym(argv) == ps_contextualpaste);
  x->canvas->menu_paste(contextual);
  return KERR_NONE;
}

t_zel_err clearCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->canvas) x->canvas->menu_clear();
  return KERR_NONE;
}

t_zel_err dupCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!x->canvas) return KERR_NONE;
  OnBehalf behalf(x);
  x->canvas->menu_dup();
  return KERR_NONE;
}

// The handler of transform_object, whose work lies in its enable rule; running the command changes
// nothing.
t_zel_err nothingCommand(t_patcherview *, t_symbol *, long, t_atom *, t_atom *) { return KERR_NONE; }

// The lessons sidebar lives in the browser, which binds its opener here.
t_zel_err lessonbrowserCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (void *fn = gensym("##lessonbrowser_showsidebar##")->s_thing)
    reinterpret_cast<void (*)(t_object *)>(fn)(&x->ob);
  return KERR_NONE;
}

// Enabled only while a function is bound to the symbol, the same test the command makes before it
// calls.
long lessonbrowserEnable(t_patcherview *, t_symbol *) { return gensym("##lessonbrowser_showsidebar##")->s_thing ? 1 : 0; }

// Puts the class name and attribute values of the one selected object on the clipboard as a
// dictionary. Nothing happens unless exactly one box is selected, or while mapping is enabled.
t_zel_err copyattributesCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!x->canvas || x->ismappingenabled) return KERR_NONE;
  long n = 0;
  t_atom *boxes = nullptr;
  x->canvas->getSelectedBoxes(&n, &boxes);
  // The box pointer is taken out before the array that carried it is freed.
  t_object *box = n == 1 ? static_cast<t_object *>(atom_getobj(boxes)) : nullptr;
  sysmem_freeptr(boxes);
  t_object *o = box ? jbox_get_object(box) : nullptr;
  if (!o) return KERR_NONE;
  t_linklist *names = nullptr;
  object_getattrlist(o, class_is_ui(object_class(o)) ? 0 : 1, &names);
  if (!names) return KERR_NONE;
  t_dictionary *d = dictionary_new();
  if (d) {
    dictionary_appendsym(d, ps_classname, object_classname(o));
    // The loop has no count; it ends when the index runs past the list and the lookup gives null.
    for (long i = 0; auto *name = static_cast<t_symbol *>(linklist_getindex(names, i)); ++i) {
      long ac = 0;
      t_atom *av = nullptr;
      // Attributes that fail to read or hold no atoms are left out. A single value is stored as a
      // plain atom and longer ones as an atom array.
      if (object_attr_getvalueof(o, name, &ac, &av) == KERR_NONE && ac > 0) {
        if (ac == 1)
          dictionary_appendatom(d, name, av);
        else
          dictionary_appendatoms(d, name, ac, av);
      }
      // Freed on each round, also when the value was not used; av starts at null every time, so no
      // pointer from an earlier round is freed twice.
      sysmem_freeptr(av);
    }
    if (auto *clip = static_cast<t_object *>(object_new(ps_nobox, ps_clipboard))) {
      object_method(clip, ps_fromdictionary, d);
      freeobject(clip);
    }
    freeobject(reinterpret_cast<t_object *>(d));
  }
  freeobject(reinterpret_cast<t_object *>(names));
  return KERR_NONE;
}

// Handles both undo and redo. The guard keeps this view set on the controller for the whole step
// and clears it on return.
t_zel_err undoCommand(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *) {
  t_object *controller = controllerOf(x);
  if (!controller) return KERR_NONE;
  OnBehalf behalf(x);
  if (s == ps_redo)
    jpatchercontroller_redo(controller);
  else
    jpatchercontroller_undo(controller);
  return KERR_NONE;
}

// The noedit attribute overrides the rest. An abstraction is editable only once it is marked as
// edited: abstraction 1 with editedabstraction 0 gives false, and both at 1 give true.
bool patcherEditable(t_patcherview *x) {
  if (!x->patcher) return false;
  if (object_attr_getlong(x->patcher, ps_noedit)) return false;
  return !(object_attr_getlong(x->patcher, ps_abstraction) && !object_attr_getlong(x->patcher, ps_editedabstraction));
}

// Toggles from the view's own locked state but writes the patcher's attribute. Locking also
// empties the box and line selections; unlocking leaves them as they are.
t_zel_err lockCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!patcherEditable(x)) return KERR_NONE;
  const long lock = x->locked ? 0 : 1;
  object_attr_setlong(x->patcher, ps_locked, lock);
  if (lock && x->canvas) {
    x->canvas->getSelectedBoxSet().deselectAll();
    x->canvas->getSelectedLineSet().deselectAll();
  }
  return KERR_NONE;
}

// ---- the enable rules

long cutEnable(t_patcherview *x, t_symbol *s) { return pvlinks::debugger_holding_execution() ? 0 : copyRule(x, s); }
long copyEnable(t_patcherview *x, t_symbol *s) { return copyRule(x, s); }
// Only an answer of exactly 1 will do, because copyRule returns the number of selected boxes: two
// boxes give 2 and disable the item, in step with a command that needs a single box.
long copyattributesEnable(t_patcherview *x, t_symbol *s) { return copyRule(x, s) == 1 ? 1 : 0; }

// The clipboard's type bits are judged differently by context. While a box's text is edited, bit 1
// must be set and bit 4 clear; otherwise bit 2 or bit 4 is enough. Types of 5 thus disable paste
// in text editing but enable it for the patcher, and types of 1 do the reverse.
long pasteEnable(t_patcherview *x, t_symbol *) {
  if (!x->canvas || !focusGatePasses(x)) return 0;
  const long types = clipboardTypes(x);
  if (editedBox(x)) return (types & 1) && !(types & 4) ? 1 : 0;
  long decided = 0;
  const long answer = patcherview_focusedbox_menu_enable(&x->ob, ps_bpaste, &decided);
  if (decided) return answer;
  return (types & (2 | 4)) ? 1 : 0;
}

// Unlike the copy rule this one skips the focus gate, and selected lines without any box are
// enough to enable it.
long clearEnable(t_patcherview *x, t_symbol *) {
  if (!x->canvas || pvlinks::debugger_holding_execution()) return 0;
  if (editedBox(x)) return 1;
  long decided = 0;
  const long answer = patcherview_focusedbox_menu_enable(&x->ob, ps_bclear, &decided);
  if (decided) return answer;
  return selectedCount(x, false) > 0 || selectedCount(x, true) > 0 ? 1 : 0;
}

// Enabled throughout text editing, whatever the text selection; otherwise it follows the copy
// rule.
long dupEnable(t_patcherview *x, t_symbol *s) { return editedBox(x) ? 1 : copyRule(x, s); }

// The box count is tested as well as sameclass, because a selection of lines alone also sets
// sameclass. When the rule fails, the enumerated items of the command are cleared.
long transformEnable(t_patcherview *x, t_symbol *s) {
  if (!x->canvas) return 0;
  refreshSelinfo(x);
  if (x->selinfo.boxes > 0 && x->selinfo.sameclass) {
    jmenu_command_invalidate(s, nullptr, &x->ob);
    return 1;
  }
  jmenu_clearenums(nullptr, jcommand_lookup(s));
  return 0;
}

// The item reads the command's label, a blank and the top step's name.
long undoEnable(t_patcherview *x, t_symbol *s) {
  t_object *controller = controllerOf(x);
  const bool redo = s == ps_redo;
  const long can = controller ? (redo ? jpatchercontroller_canredo(controller) : jpatchercontroller_canundo(controller))
                              : 0;
  // The text is set again even when there is nothing to undo, so the name of an earlier step does
  // not linger. A label "Undo" with a top step "Move" reads "Undo Move", and without a step just
  // "Undo".
  if (_jcommand *c = jcommand_lookup(s)) {
    std::string text = c->label ? c->label->s_name : "";
    if (can) {
      const char *name = redo ? jpatchercontroller_topredoname(controller) : jpatchercontroller_topundoname(controller);
      if (name && *name) text += std::string(" ") + name;
    }
    jmenu_command_settext(s, text.c_str());
  }
  return can ? 1 : 0;
}

// The check mark follows the view's locked state, while the enabling follows the patcher, so a
// locked patcher that cannot be edited shows a checked, disabled item.
long lockEnable(t_patcherview *x, t_symbol *s) {
  jmenu_command_setstate(s, x->locked ? 1 : 0);
  return patcherEditable(x) ? 1 : 0;
}

// The sidebar-tab rule: enabled when the main view's window can grow (the
// sidebar widens it); checked while the sidebar shows that tab.
long sidebartabEnable(t_patcherview *x, t_symbol *command, t_symbol *tab, bool needsSelection, bool *tabOpen,
                      bool setCheck, bool editingOnly) {
  // The mappings command is passed only because it is a main-view command; this finds the main
  // view for whichever tab is asked about.
  t_patcherview *main = targetFor(x, ps_showmappings);
  if (!main->frame) return 0;
  t_object *window = main->window;
  t_object *wind = window ? (zgetfn(window, ps_getwind) ? static_cast<t_object *>(object_method(window, ps_getwind))
                                                        : nullptr)
                          : &main->ob;
  // Only a window that has the grow attribute and holds 0 there is refused; one without the
  // attribute counts as able to grow. A view without a window stands in for it.
  if (!wind || (object_attr_get(wind, ps_hasgrow) && object_attr_getlong(wind, ps_hasgrow) == 0)) return 0;
  t_symbol *open = main->frame->isDrawerOpen() && main->drawercontroller
                       ? object_attr_getsym(main->drawercontroller, ps_activeviewname)
                       : nullptr;
  // With needsSelection this is the number of selected boxes, so an empty selection disables the
  // item unless its tab is already open.
  const long state = needsSelection ? selectedCount(x, false) : 1;
  if (editingOnly && ((x->patcher && object_attr_getlong(x->patcher, ps_noedit)) || !window ||
                      object_classname(window) != ps_jwind))
    return 0;
  if (!open || open != tab) {
    if (setCheck) jmenu_command_setstate(command, 0);
    return state;
  }
  // For the open tab the check follows state, but the answer is 1 regardless, so the command can
  // still close the sidebar when nothing is selected.
  if (setCheck) jmenu_command_setstate(command, state);
  if (tabOpen) *tabOpen = true;
  return 1;
}

// Tabs are compared as symbols of the translated text. Equal text gives the same symbol, so
// comparing pointers is enough.
t_symbol *trSym(const char *text) { return gensym(str_tr(text)); }

// Needs a parameter hub registered with the patcher's hub holder. If any link of that chain is
// absent, the item is unchecked and disabled before the tab rule is consulted.
long showmappingsEnable(t_patcherview *x, t_symbol *s) {
  t_object *holder = x->patcher ? jpatcher_get_hubholder(x->patcher) : nullptr;
  t_object *hub = nullptr;
  if (!holder || object_obex_lookup(holder, gensym("_parameter_hub"), &hub) != KERR_NONE || !hub) {
    jmenu_command_setstate(s, 0);
    return 0;
  }
  return sidebartabEnable(x, s, trSym("Mappings"), false, nullptr, true, false);
}

long showsidebarsearchEnable(t_patcherview *x, t_symbol *s) {
  return sidebartabEnable(x, s, trSym("Search"), false, nullptr, true, false);
}

// The tab's command closes the sidebar while it shows that tab, else opens it.
bool sidebarShows(t_patcherview *main, t_symbol *tab) {
  return main->frame && main->frame->isDrawerOpen() && main->drawercontroller &&
         object_attr_getsym(main->drawercontroller, ps_activeviewname) == tab;
}

// Works on x directly, because dispatch has already exchanged it for the main view, which has the
// drawer.
t_zel_err showmappingsCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (sidebarShows(x, trSym("Mappings")))
    patcherview_closedrawer(x);
  else
    pvlinks::drawercontroller_mappings(x->drawercontroller);
  return KERR_NONE;
}

t_zel_err showsidebarsearchCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (sidebarShows(x, trSym("Search")))
    patcherview_closedrawer(x);
  else
    pvlinks::drawercontroller_search(x->drawercontroller);
  return KERR_NONE;
}

// ---- text editing of a box

void begineditbox(t_patcherview *x, t_symbol *, long argc, t_atom *argv) {
  // The box must have a component in this view's canvas, as a box of the patcher need not be shown
  // here. The null text sets this apart from insertboxtext, which hands its text to the same call.
  if (argc < 1 || !x->canvas || !x->patcher) return;
  t_object *box = jpatcher_boxfromatom(x->patcher, argv);
  if (!box || !x->canvas->boxComponentFromBox(box)) return;
  x->canvas->beginEditBox(box, nullptr);
}

void insertboxtext(t_patcherview *x, t_object *box, const char *text) {
  if (!box || !x->canvas || !x->canvas->boxComponentFromBox(box)) return;
  x->canvas->beginEditBox(box, text);
}

// Returns the box whose editing ended, or null when none was being edited.
void *endeditbox(t_patcherview *x, t_symbol *, long, t_atom *) {
  if (!x->canvas) return nullptr;
  BoxComponent *ended = x->canvas->endEditBox();
  return ended ? ended->getObject() : nullptr;
}

void seteditboxhighlightedregion(t_patcherview *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !x->canvas) return;
  BoxComponent *b = editedBox(x);
  if (!b) return;
  const int start = (int)atom_getlong(argv), end = (int)atom_getlong(argv + 1);
  // The message gives a start and an end, but the box wants a start and a length: 2 and 5 become
  // start 2, length 3. Any negative end is passed on as -1.
  b->setTextHighlightedRegion(start, end < 0 ? -1 : end - start);
}

void seteditboxcaretposition(t_patcherview *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !x->canvas) return;
  if (BoxComponent *b = editedBox(x)) b->setTextCaretPosition((int)atom_getlong(argv));
}

// ---- toolbar visibility

// Patchers of the code-export name space, and of the other code-generation
// name spaces.
bool isQuox(t_object *p) { return object_attr_getsym(p, ps_classnamespace) == ps_quox; }
// The box and quox name spaces are excluded, and so is an empty name, so a patcher is never both
// this and isQuox.
bool isKel(t_object *p) {
  t_symbol *space = object_attr_getsym(p, ps_classnamespace);
  return space && space != ps_box && space != ps_quox && *space->s_name;
}

bool inGroup(const char *group, t_symbol *command) {
  return jcommandgroup_contains(gensym(group), command) != 0;
}

// Only the exact name "toolbaradditions" selects the additions; any other name reads the
// exclusions.
bool inList(t_object *patcher, const char *list, t_symbol *command) {
  return jpatcher_toolbarmods_contains(patcher, std::strcmp(list, "toolbaradditions") == 0, command) != 0;
}

// Decides in layers: an owner with its own method has the last word, then command groups hide a
// command, narrower groups bring it back, and the patcher's own lists adjust the outcome if
// uselists is set.
long toolbarcommandvisible(t_patcherview *x, t_symbol *c, long uselists) {
  if (!c) return 0;
  if (x->owner && zgetfn(x->owner, ps_toolbarcommandvisible))
    return (long)(intptr_t)object_method(x->owner, ps_toolbarcommandvisible, c, (void *)(intptr_t)uselists);
  t_object *p = x->patcher;
  const bool readonly =
      p && object_attr_getlong(p, ps_abstraction) && !object_attr_getlong(p, ps_editedabstraction);
  const bool kel = p && isKel(p), quox = p && isQuox(p);
  bool hidden = inGroup("patchereditor_hidden", c) || (readonly && inGroup("readonlypatcher_hidden", c)) ||
                (kel && inGroup("keleditor_hidden", c)) || (quox && inGroup("quoxpatcher_hidden", c));
  if (hidden && readonly && inGroup("readonlypatcher", c)) hidden = false;
  // The attribute must both exist and hold an object before the project group can bring a command
  // back.
  if (hidden && p && object_attr_get(p, ps_project) && object_attr_getobj(p, ps_project) &&
      inGroup("projecteditor", c))
    hidden = false;
  if (hidden) {
    if (p && jpatcher_is_in_trelo(p) && inGroup("treloeditor", c)) {
      hidden = false;
    } else if (kel) {
      t_symbol *space = object_attr_getsym(p, ps_classnamespace);
      // The group name is built from the name space: a space called "abc" looks in
      // "keleditor_abc".
      if (inGroup((std::string("keleditor_") + (space ? space->s_name : "")).c_str(), c)) hidden = false;
    } else if (quox && inGroup("quoxpatcher", c)) {
      hidden = false;
    }
  }
  if (!uselists) return hidden ? 0 : 1;
  // Applies to plain patchers only and only with uselists. Such a command is visible with uselists
  // 0, but with uselists 1 it needs an entry in the additions.
  if (!kel && !quox && !hidden && inGroup("default_excluded", c)) hidden = true;
  // From here the lists can reverse the verdict in either direction. Without a patcher there are
  // no lists, so hidden stays 0 and visible stays 1.
  if (hidden) return p && inList(p, "toolbaradditions", c) ? 1 : 0;
  return p && inList(p, "toolbarexclusions", c) ? 0 : 1;
}

// ---- what the processing of pasted boxes selects through

void selectbox(t_patcherview *x, t_object *box) {
  if (!x->canvas || !box) return;
  t_atom a;
  atom_setobj(&a, box);
  x->canvas->addBoxesToSelection(1, &a);
}

// Adds to the selection without clearing it first. A cord with no component in this canvas is
// ignored.
void selectline(t_patcherview *x, t_object *cord) {
  if (!x->canvas || !cord) return;
  if (PatchlineComponent *c = x->canvas->lineComponentFromLine(cord)) x->canvas->getSelectedLineSet().addToSelection(c);
}

struct Command {
  const char *name;
  method handler;
  method enabler;
};

}  // namespace

// Each table row registers a handler and an enable rule under one name, with dispatch as the entry
// point that puts the owner first. Rows that share a function, such as undo and redo, rely on the
// command's symbol to tell them apart.
void addCommandMethods(t_class *c) {
  const Command commands[] = {
      {"cut", asMethod(cutCommand), asMethod(cutEnable)},
      {"copy", asMethod(copyCommand), asMethod(copyEnable)},
      {"copycompressed", asMethod(copyCommand), asMethod(copyEnable)},
      {"copyattributes", asMethod(copyattributesCommand), asMethod(copyattributesEnable)},
      {"paste", asMethod(pasteCommand), asMethod(pasteEnable)},
      {"clr", asMethod(clearCommand), asMethod(clearEnable)},
      {"dup", asMethod(dupCommand), asMethod(dupEnable)},
      {"transform_object", asMethod(nothingCommand), asMethod(transformEnable)},
      {"undo", asMethod(undoCommand), asMethod(undoEnable)},
      {"redo", asMethod(undoCommand), asMethod(undoEnable)},
      {"lock", asMethod(lockCommand), asMethod(lockEnable)},
      {"newmessagebox", asMethod(newmessageboxCommand), asMethod(newmessageboxEnable)},
      {"objectpalette", asMethod(objectpaletteCommand), asMethod(objectpaletteEnable)},
      {"find", asMethod(findCommand), asMethod(findEnable)},
      {"findnext", asMethod(findnextCommand), asMethod(findstepEnable)},
      {"findprev", asMethod(findprevCommand), asMethod(findstepEnable)},
      {"showmappings", asMethod(showmappingsCommand), asMethod(showmappingsEnable)},
      {"showsidebarsearch", asMethod(showsidebarsearchCommand), asMethod(showsidebarsearchEnable)},
      {"lessonbrowser", asMethod(lessonbrowserCommand), asMethod(lessonbrowserEnable)},
  };
  for (const Command &k : commands) class_addcommand(c, k.handler, k.enabler, asMethod(dispatch), k.name);
  class_addmethod(c, asMethod(commandMessage), "command", atomtype_gimmeback, 0);
  // Messages without a method of their own arrive here with their name as the symbol and are
  // treated as commands.
  class_addmethod(c, asMethod(dispatch), "anything", atomtype_gimmeback, 0);
  addPrivateMethod(c, updatecommand, "updatecommand");
  addPrivateMethod(c, toolbarcommandvisible, "toolbarcommandvisible");
  addPrivateMethod(c, insertboxtext, "insertboxtext");
  addPrivateMethod(c, selectbox, "selectbox");
  addPrivateMethod(c, selectline, "selectline");
  class_addmethod(c, asMethod(begineditbox), "begineditbox", atomtype_gimme, 0);
  class_addmethod(c, asMethod(endeditbox), "endeditbox", atomtype_gimme, 0);
  class_addmethod(c, asMethod(seteditboxhighlightedregion), "seteditboxhighlightedregion", atomtype_gimme, 0);
  class_addmethod(c, asMethod(seteditboxcaretposition), "seteditboxcaretposition", atomtype_gimme, 0);
}

}  // namespace zel::patcherview

using namespace zel::patcherview;

// The help names of a box for a class name space (least form until the
// help files: the object's class name, and no display name).
namespace {
// Both strings are overwritten on each call; a null box or one without an object leaves both
// empty.
void boxHelpNames(t_object *box, std::string &name, std::string &display) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  t_symbol *c = o ? object_classname(o) : nullptr;
  name = c ? c->s_name : "";
  display.clear();
}
}  // namespace

// Sets the item's text for the selection and says whether it is enabled. A single selected box
// gets a text naming its class; without a canvas, the item shows the bare label and is disabled.
extern "C" long patcherview_referenceitem_enable(t_object *view, t_symbol *command, const char *label) {
  t_patcherview *x = asView(view);
  const std::string text = label ? label : "";
  if (!x || !x->canvas) {
    if (command) jmenu_command_settext(command, text.c_str());
    return 0;
  }
  refreshSelinfo(x);
  if (x->selinfo.boxes == 1) {
    long n = 0;
    t_atom *boxes = nullptr;
    x->canvas->getSelectedBoxes(&n, &boxes);
    t_object *box = n == 1 ? static_cast<t_object *>(atom_getobj(boxes)) : nullptr;
    sysmem_freeptr(boxes);
    std::string name, display;
    boxHelpNames(box, name, display);
    t_symbol *space = x->patcher ? object_attr_getsym(x->patcher, ps_classnamespace) : nullptr;
    // In a patcher of another name space only the reference command stays available; the other
    // items fall back to their label and are disabled.
    if (space && space != ps_box && command != ps_reference) {
      jmenu_command_settext(command, text.c_str());
      return 0;
    }
    // The display name wins if there is one. For a class "button" and a label "Help" the
    // untranslated text is "Open button Help"; with no name at all the general wording is used.
    // Text beyond the buffer is cut off.
    const std::string shown = display.empty() ? name : display;
    char line[1024];
    if (shown.empty())
      std::snprintf(line, sizeof line, symbol_tr(gensym("%s for Selected Object"))->s_name, text.c_str());
    else
      std::snprintf(line, sizeof line, "%s %s %s", symbol_tr(ps_Open)->s_name, shown.c_str(), text.c_str());
    jmenu_command_settext(command, line);
    return 1;
  }
  if (editedBox(x)) {
    jmenu_command_settext(command, text.c_str());
    return 0;
  }
  // With no box or several boxes selected and no text editing, the item is enabled and its text is
  // left as it was.
  return 1;
}

// Lets the box that holds the keyboard focus answer for a menu command. The return value means
// something only when decided comes back as 1; at 0 the caller goes on to its own rule, such as
// the selection count.
extern "C" long patcherview_focusedbox_menu_enable(t_object *view, t_symbol *command, long *decided) {
  if (decided) *decided = 0;
  t_patcherview *x = asView(view);
  if (!x) return 0;
  for (juce::Component *f = juce::Component::getCurrentlyFocusedComponent(); f; f = f->getParentComponent()) {
    auto *b = dynamic_cast<BoxComponent *>(f);
    if (!b) continue;
    // The innermost box around the focus settles the search. If it belongs to another canvas,
    // outer boxes are not tried.
    if (&b->getCanvas() != x->canvas) break;
    t_object *o = jbox_get_object(b->getObject());
    if (!o) break;
    // In an unlocked view a focused box counts only if its object asks for continuous focus;
    // otherwise the command is left to the selection.
    if (!x->locked && !(zgetfn(o, ps_unlockedinteraction_continuousfocus) &&
                        object_method(o, ps_unlockedinteraction_continuousfocus)))
      break;
    if (decided) *decided = 1;
    if (!command) return 0;
    // The object's own rule comes first. Without one, merely having a method named like the
    // command enables the item.
    if (zgetfn(o, ps_menuitem_enable)) return (long)(intptr_t)object_method(o, ps_menuitem_enable, command);
    return zgetfn(o, command) ? 1 : 0;
  }
  // A locked view decides even without a focused box, and the answer is 0, so copy and paste are
  // disabled there without looking at the selection or the clipboard.
  if (decided) *decided = x->locked ? 1 : 0;
  return 0;
}
