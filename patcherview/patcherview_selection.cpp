// Selection services of a view for the controller's edits and the hit test,
// the per-box drawing layers, and inserting a new box with its text editor
// open. Nothing is stored in the view: every call reads the canvas, and a
// view without one answers as if it showed nothing. Main thread only.
#include <vector>

#include "patcheredit/jpatcher_geometry.h"
#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "patcherview/TingeComponent.h"
#include "patcherview/patcherview_commands.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jkeyboard.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/object_attr.h"
#include "zel/jpatchercontroller.h"
#include "zel/object.h"
#include "zel/patcherview.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

namespace zel::patcherview {
namespace {

// New-object flags of an inserted box: front, fix width, select, into the
// visible canvas, remember the class; 0x400 also connects it to the
// selection taken before it is made.
constexpr long kInsertFlags = 0x859;
constexpr long kConnectFlag = 0x400;
// Shift in the kernel's modifier bits.
constexpr long kShiftBit = 2;
// How far inside the visible canvas a box from a menu lands when the mouse
// is elsewhere, in screen pixels.
constexpr int kMenuInsertInset = 30;
// How long a box from a menu waits for the keyboard to come back to its
// window: kFocusWaits looks kFocusWaitMs apart (a second in all).
constexpr int kFocusWaitMs = 20;
constexpr int kFocusWaits = 50;

PatcherComponent *canvas(t_object *view) { return canvasOf(view); }

BoxComponent *boxView(t_object *view, t_object *box) {
  PatcherComponent *c = canvas(view);
  return c && box ? c->boxComponentFromBox(box) : nullptr;
}

// ---- box layers

t_object *getboxlayer(t_patcherview *x, t_object *box, t_symbol *name) {
  BoxComponent *v = boxView(&x->ob, box);
  return v ? v->getLayer(name, true) : nullptr;
}

long invalidateboxlayer(t_patcherview *x, t_object *box, t_symbol *name) {
  BoxComponent *v = boxView(&x->ob, box);
  return v ? v->invalidateLayer(name) : -1;
}

long removeboxlayer(t_patcherview *x, t_object *box, t_symbol *name) {
  BoxComponent *v = boxView(&x->ob, box);
  return v ? v->removeLayer(name) : -1;
}

long invalidateallboxlayers(t_patcherview *x, t_object *box) {
  BoxComponent *v = boxView(&x->ob, box);
  if (!v) return -1;
  v->invalidateAllLayers();
  return 0;
}

// ---- tinges

t_object *tingeMessage(t_patcherview *x, long count, t_atom *boxes, t_atom *actions, long scroll, long animate,
                       long keep) {
  return patcherview_showboxes(&x->ob, count, boxes, actions, scroll != 0, animate != 0, 1, keep != 0);
}

void fadetinge(t_patcherview *x, t_object *tinge, long mode) {
  if (x->canvas) x->canvas->fadeTingeAndDelete(reinterpret_cast<TingeComponent *>(tinge), mode < 0 ? -1 : 0);
}

// For the box hit test, which sits below the view.
void *isboxselected(t_patcherview *x, t_object *box) {
  return (void *)(t_ptr_int)patcherview_isboxselected(&x->ob, box);
}

// Answered for outside objects; nothing in the view reacts to it.
void atbclick(t_patcherview *, long, long) {}

void showtarget(t_patcherview *x, long flag, long px, long py) {
  if (!x->canvas) return;
  if (flag)
    x->canvas->showTarget((int)px, (int)py);
  else
    x->canvas->hideTarget();
}

// The first box of the patcher's new-object log, or null.
t_object *firstNewBox(t_object *patcher) {
  long count = 0;
  t_atom *boxes = nullptr;
  t_object *box = nullptr;
  if (jpatcher_getnewobjects(patcher, &count, &boxes) == 0 && count > 0 && boxes)
    box = static_cast<t_object *>(atom_getobj(boxes));
  sysmem_freeptr(boxes);
  return box;
}

// Opens the new box's editor with the text, after clearing the selection.
void editNewBox(PatcherComponent *c, t_object *box, t_symbol *text, long completion) {
  BoxComponent *v = c ? c->boxComponentFromBox(box) : nullptr;
  if (!v) return;
  juce::Component::SafePointer<BoxComponent> alive(v);
  if (!pvlinks::debugger_holding_execution()) {
    c->getSelectedBoxSet().deselectAll();
    c->clearGroupIndividualSelection();
    c->getSelectedLineSet().deselectAll();
    v->beginEdit(nullptr);
    if (alive) v->insertText(text->s_name);
  }
  if (completion && alive) v->showAutocompletion();
}

// A box of the class the first atom names (the others its attribute
// arguments) at the canvas point with its editor open, holding the text.
t_object *insertBox(t_object *view, long count, t_atom *atoms, t_pt point, t_symbol *text, long completion) {
  t_patcherview *x = asView(view);
  t_object *controller = x ? jpatcher_get_controller(x->patcher) : nullptr;
  if (!controller || count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return nullptr;
  if (x->canvas) x->canvas->endEditBox();
  t_dictionary *d = dictionary_sprintf("@patching_position %.2f %.2f @zelclass %s @orderfront 1", point.x,
                                       point.y, atom_getsym(atoms)->s_name);
  if (!d) return nullptr;
  if (count > 1) attr_args_dictionary(d, count - 1, atoms + 1);
  jpatchercontroller_setkeepnewobjects(controller, 1);
  patcherview_doinsert(view, d);
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *box = firstNewBox(x->patcher);
  if (box) editNewBox(x->canvas, box, text ? text : ps_, completion);
  jpatchercontroller_setkeepnewobjects(controller, 0);
  jpatcher_endlognewobjects(x->patcher);
  return box;
}

// The key command "insertobj": that box at the point, opened for typing.
void insertobjKey(t_patcherview *x, long count, t_atom *atoms, double px, double py) {
  insertBox(&x->ob, count, atoms, t_pt{px, py}, ps_, 0);
}

// The point a new box from a menu goes to: under the mouse when it is over
// the visible canvas, else near the visible canvas's top left corner.
t_pt menuInsertPoint(PatcherComponent *c) {
  juce::Point<int> at = juce::Desktop::getMousePosition();
  juce::Component *visible = c->getViewport() ? static_cast<juce::Component *>(c->getViewport()) : c;
  const juce::Rectangle<int> area = visible->getScreenBounds();
  if (!area.contains(at)) at = area.getTopLeft() + juce::Point<int>(kMenuInsertInset, kMenuInsertInset);
  t_pt p{0, 0};
  c->screenToCanvas(at.x, at.y, p.x, p.y);
  return p;
}

// "insertincenter": an object box holding the text at the centre of the
// visible canvas, inserted as one undoable edit (the object palette's icons).
void insertincenterMessage(t_patcherview *x, t_symbol *text) {
  if (!x || !x->canvas || !x->patcher || !text || !text->s_name[0]) return;
  PatcherComponent *c = x->canvas;
  juce::Component *visible = c->getViewport() ? static_cast<juce::Component *>(c->getViewport()) : c;
  const juce::Point<int> centre = visible->getScreenBounds().getCentre();
  t_pt p{0, 0};
  c->screenToCanvas(centre.x, centre.y, p.x, p.y);
  t_dictionary *d = dictionary_sprintf("@patching_position %.2f %.2f @zelclass newobj", p.x, p.y);
  if (!d) return;
  // The box's whole text, class name and arguments, as its one symbol.
  dictionary_appendsym(d, ps_text, text);
  patcherview_doinsert(&x->ob, d);
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace

// A new message box with its editor, once the window has the keyboard
// again: a menu that closes hands it back only later, and an editor opened
// before would lose it. A view gone by then makes none.
void insertMessageBoxWhenFocused(juce::Component::SafePointer<PatcherComponent> alive, t_object *view, t_pt at,
                                 int tries) {
  if (!alive) return;
  juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
  const bool back = focused && alive->getTopLevelComponent()->isParentOf(focused);
  if (!back && tries > 0) {
    juce::Timer::callAfterDelay(kFocusWaitMs, [alive, view, at, tries] {
      insertMessageBoxWhenFocused(alive, view, at, tries - 1);
    });
    return;
  }
  t_atom cls;
  atom_setsym(&cls, ps_message);
  insertBox(view, 1, &cls, at, ps_, 0);
}

t_zel_err newmessageboxCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (!x->canvas || x->locked) return KERR_NONE;
  insertMessageBoxWhenFocused(x->canvas, &x->ob, menuInsertPoint(x->canvas), kFocusWaits);
  return KERR_NONE;
}

t_zel_err objectpaletteCommand(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *) {
  using Show = long (*)(t_object *, t_symbol *);
  auto show = reinterpret_cast<Show>(gensym("palettepopup_show")->s_thing);
  if (show && x->canvas) show(&x->ob, s ? s : gensym("objectpalette"));
  return KERR_NONE;
}

long objectpaletteEnable(t_patcherview *x, t_symbol *) {
  return x->canvas && gensym("palettepopup_show")->s_thing ? 1 : 0;
}

long newmessageboxEnable(t_patcherview *x, t_symbol *) { return x->canvas && x->patcher && !x->locked ? 1 : 0; }

void addSelectionMethods(t_class *c) {
  addPrivateMethod(c, insertobjKey, "insertobj");
  addPrivateMethod(c, insertincenterMessage, "insertincenter");
  addPrivateMethod(c, getboxlayer, "getboxlayer");
  addPrivateMethod(c, invalidateboxlayer, "invalidateboxlayer");
  addPrivateMethod(c, removeboxlayer, "removeboxlayer");
  addPrivateMethod(c, invalidateallboxlayers, "invalidateallboxlayers");
  addPrivateMethod(c, atbclick, "atbclick");
  addPrivateMethod(c, showtarget, "showtarget");
  addPrivateMethod(c, tingeMessage, "tinge");
  addPrivateMethod(c, fadetinge, "fadetinge");
  addPrivateMethod(c, isboxselected, "isboxselected");
}

}  // namespace zel::patcherview

using namespace zel::patcherview;

extern "C" {

long patcherview_isboxselected(t_object *view, t_object *box) {
  PatcherComponent *c = canvasOf(view);
  BoxComponent *v = c && box ? c->boxComponentFromBox(box) : nullptr;
  return v && c->getSelectedBoxSet().isSelected(v) ? 1 : 0;
}

void patcherview_addboxestoselection(t_object *view, long count, t_atom *boxes) {
  if (PatcherComponent *c = canvasOf(view)) c->addBoxesToSelection(count, boxes);
}

void patcherview_addlinestoselection(t_object *view, long count, t_atom *cords) {
  PatcherComponent *c = canvasOf(view);
  if (!c || !cords) return;
  for (long i = 0; i < count; ++i) {
    t_atom *a = cords + i;
    t_object *cord = atom_gettype(a) == atomtype_obj ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
    if (PatchlineComponent *v = cord ? c->lineComponentFromLine(cord) : nullptr)
      c->getSelectedLineSet().addToSelection(v);
  }
}

void patcherview_deselectall(t_object *view) {
  PatcherComponent *c = canvasOf(view);
  if (!c) return;
  c->getSelectedBoxSet().deselectAll();
  c->clearGroupIndividualSelection();
  c->getSelectedLineSet().deselectAll();
}

t_object *patcherview_showboxes(t_object *view, long count, t_atom *boxes, t_atom *actions, long scroll,
                                long animate, long tinge, long keep) {
  t_patcherview *x = asView(view);
  PatcherComponent *c = x ? x->canvas : nullptr;
  if (!c || count <= 0 || !boxes) return nullptr;
  std::vector<t_atom> collected;
  collected.reserve((size_t)count);
  for (long i = 0; i < count; ++i) {
    t_object *box = pvlinks::jpatcher_boxfromatom(x->patcher, boxes + i);
    if (!box) continue;
    if (tinge) {
      t_object *shown = nullptr;
      if (zgetfn(box, ps_tingeaction))
        object_method(box, ps_tingeaction, actions ? actions + i : nullptr, &shown);
      if (shown) continue;
    }
    t_object *self = nullptr;
    if (object_obex_lookup(box, ps_pound_B, &self) != KERR_NONE || !self) continue;
    t_atom a;
    atom_setobj(&a, self);
    collected.push_back(a);
  }
  if (collected.empty()) return nullptr;
  t_rect span{0, 0, 0, 0};
  jpatcher_boxspan(x->patcher, view, (long)collected.size(), collected.data(), &span);
  if (span.width <= 0 || span.height <= 0) return nullptr;
  PatcherViewport *vp = c->getViewport();
  const bool canScroll = scroll && vp && vp->isVerticalScrollBarShown() && vp->isHorizontalScrollBarShown();
  if (canScroll) c->scrollViewportToShow(&span, animate != 0);
  if (!tinge) return nullptr;
  TingeComponent *t = c->tinge(span, false, false, false, keep != 0);
  return keep ? reinterpret_cast<t_object *>(t) : nullptr;
}

void patcherview_doinsert(t_object *view, t_dictionary *box) {
  t_patcherview *x = asView(view);
  t_object *controller = x && box ? jpatcher_get_controller(x->patcher) : nullptr;
  if (!controller) return;
  long flags = kInsertFlags;
  if (preferences_getlong("patchingmechanics") && !patcherview_get_presentation(view) &&
      (jkeyboard_getcurrentmodifiers() & kShiftBit))
    flags |= kConnectFlag;
  t_dictionary *entry = dictionary_new();
  if (!entry) return;
  // By reference: the caller keeps and frees the box dictionary.
  dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(box));
  t_atom a;
  atom_setobj(&a, entry);
  jpatchercontroller_setautoeditnextbox(controller);
  jpatchercontroller_setpatcherview(controller, view);
  jpatchercontroller_newobjects(controller, flags, 1, &a);
  jpatchercontroller_setpatcherview(controller, nullptr);
  dictionary_chuckentry(entry, ps_box);
  freeobject(reinterpret_cast<t_object *>(entry));
}

t_object *patcherview_inserttextobj_autocomplete(t_object *view, long count, t_atom *atoms, t_pt point,
                                                 long completion) {
  t_symbol *text = count > 0 && atoms && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : ps_;
  t_atom cls;
  atom_setsym(&cls, ps_newobj);
  return insertBox(view, 1, &cls, point, text, completion);
}


}  // extern "C"
