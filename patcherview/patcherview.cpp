// The view object's life: registration of its messages, creation in its
// five forms, freeing, and the notifications it hands to the canvas.
#include "patcherview/patcherview_internal.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "parameters/mapping/parameter_map.h"
#include "zel/host/param_api.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/BoxGroupComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_commands.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/eventcontext.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jboxgroup.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/jmenu.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/zeldebug.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::patcherview {
namespace {

using zel::asMethod;
namespace nb = neighbours;

// Set at the end of patcherview_initclass. Until then asView answers null for every object.
t_class *g_class = nullptr;
long g_instances = 0;

void patchercomponent(t_patcherview *x, PatcherComponent **out) {
  if (out) *out = x->canvas;
}

// Components a box shows inside its box view: placed through the canvas's
// zoom, or in plain pixels.
BoxComponent *boxViewOf(t_patcherview *x, t_object *box) {
  // Null for a missing canvas or box, and every caller below checks for it. The
  // contained-component messages therefore do nothing for a box this view does not show.
  return x->canvas && box ? x->canvas->boxComponentFromBox(box) : nullptr;
}

void setcontainedcomponent(t_patcherview *x, t_object *box, juce::Component *component) {
  // The flag chooses the placement: true follows the canvas's zoom, false uses plain pixels. The
  // "notransform" variant below differs in nothing else.
  if (BoxComponent *b = boxViewOf(x, box)) b->setContainedComponentOwned(component, true);
}

void setcontainedcomponentnotransform(t_patcherview *x, t_object *box, juce::Component *component) {
  if (BoxComponent *b = boxViewOf(x, box)) b->setContainedComponentOwned(component, false);
}

void getcontainedcomponent(t_patcherview *x, t_object *box, juce::Component **out) {
  if (!out) return;
  BoxComponent *b = boxViewOf(x, box);
  *out = b ? b->getContainedComponent() : nullptr;
}

void forgetcontainedcomponent(t_patcherview *x, t_object *box) {
  if (BoxComponent *b = boxViewOf(x, box)) b->forgetContainedComponent();
}

void patchercontentcomponent(t_patcherview *x, juce::Component **out) {
  if (out) *out = x->canvas ? x->canvas->getContentComponent() : nullptr;
}

// What a window shows of the view: the owner's answer, else the frame,
// else the canvas.
void getcomponent(t_patcherview *x, juce::Component **out) {
  if (!out) return;
  // The owner is asked first, and only if it has the method. In that case its answer stands, and
  // the frame and canvas are not tried.
  if (x->owner && zgetfn(x->owner, ps_getcomponent))
    object_method(x->owner, ps_getcomponent, out);
  else if (x->frame)
    *out = x->frame;
  else
    *out = x->canvas;
}

void getframecomponent(t_patcherview *x, juce::Component **out) {
  if (!out) return;
  // A view without a frame of its own, such as one inside another view's window, reports the frame
  // of the root view. The cast relies on rootPatcherView returning this view or an object whose
  // class name is patcherview.
  auto *root = reinterpret_cast<t_patcherview *>(rootPatcherView(x));
  *out = x->frame ? x->frame : (root ? root->frame : nullptr);
}

void getframecomponent_nosearch(t_patcherview *x, juce::Component **out) {
  // Own frame only: null here tells the caller that the view has none, where getframecomponent
  // would have gone on to the root view.
  if (out) *out = x->frame;
}

void *getholder(t_patcherview *x) { return x->window; }
void *rootpatcherview(t_patcherview *x) { return rootPatcherView(x); }

void commandupdateMessage(t_patcherview *x) { commandUpdate(x); }

// Messages not built yet that answer an object or a text: null until then.
const char *const kObjectsLater[] = {
    "getimage", "getzoomedimage", "getboximage", "boxcomponent", "mappingoverlaycomponent", "nativewindow",
    "currenttabpatcherview", "window", "getsyswind", "extension", "getassoc", "reference",
    "listprototypes", "listtransforms", "listgeneralhelp"};

// The other messages not built yet: -1 until then.
const char *const kDirectLater[] = {
    "gettoolbaritemcanvasboundsandbar", "gettoolbaritemscreenboundsandbar", "gettoolbaritemcanvasbounds",
    "gettoolbaritemscreenbounds", "invalidatetoolbar", "toolbarclick", "notify", "screentocanvas", "canvastoscreen",
    "quantizetozoom", "saveboxprototype", "listboxprototype", "applyboxprototype", "listboxtransform",
    "listboxgeneralhelp", "listboxcontextitems", "boxcontextitems", "refreshscrollbarmode", "getdevicescalefactor",
    "startprogress", "stopprogress", "getvisiblecanvasrect", "dragactive", "scrollto",
    "scrollviewtoshow", "scrollselectedobjectsintoview", "resizenotify", "visiblecanvasrectnotify", "fullscreen",
    "topmost", "savewindow", "ownerdrawsresizer", "getsaverect", "seteventcontextparam", "updateoffset",
    "updatevisibletoolbarcommands", "refreshtoolbars", "reference_enable"};

// ---- parameter mapping modes
// Bit 0 of "ismappingenabled" is MIDI mapping, bit 1 key mapping; only the
// parameter map's "mappingenabled" writes them.

namespace pp = zel::parameters;

constexpr char kMidiBit = 1;
constexpr char kKeyBit = 2;

bool mappable(t_patcherview *x, t_object *box) {
  // The null and validity checks come first because the box may be a stored pointer, as in
  // contextBox, and the parameter code must not be handed a dead one.
  return box && !object_isnogood(box) && pp::parameter_api_objectismappable(x->patcher, box, 1) != 0;
}

// The learning focus: a box view of the canvas, or none.
void setLearningFocus(t_patcherview *x, t_object *box) {
  // Outside a mapping mode there is no focus to set. Inside one, a null box or a box without a
  // view here clears the focus.
  if (!x->canvas || !x->ismappingenabled) return;
  BoxComponent *v = box ? boxViewOf(x, box) : nullptr;
  x->canvas->setLearningFocusBox(v, v != nullptr);
}

// Turns the box's parameter on or off as one undoable edit, then starts
// mapping it (enable) or lets the focus go.
void enableForMapping(t_patcherview *x, t_object *box, t_symbol *kind, long enable) {
  // The parameter belongs to the object inside the box, so that is what gets edited. A box that
  // cannot be mapped ends the call with nothing changed.
  t_object *o = mappable(x, box) ? jbox_get_object(box) : nullptr;
  if (!o) return;
  // Both sides are reduced to true or false before comparing. If the parameter is already in the
  // wanted state no edit is made, and so no empty undo step is left behind.
  if ((object_attr_getlong(o, ps_parameter_enable) != 0) != (enable != 0)) {
    if (t_object *controller = jpatcher_get_controller(x->patcher)) {
      // The edit must stay between begin and end, which mark it as one mapping action on this
      // patcher.
      eventcontext_begin(EVENTCONTEXT_CLASS_MAPPING, EVENTCONTEXT_CODE_VIEWMAPPING, 0, x->patcher);
      // The attribute is the object's, not the box's.
      t_atom b, v;
      atom_setobj(&b, o);
      atom_setlong(&v, enable ? 1 : 0);
      jpatchercontroller_setattr(controller, 1, &b, ps_parameter_enable, -1, 1, &v);
      eventcontext_end();
    }
  }
  if (enable) {
    // Has to come before the focus is set: setLearningFocus does nothing while ismappingenabled is
    // 0, and this call is what leads to its bit being set.
    parameter_map_mappingenabled(x->patcher, kind, 1);
    setLearningFocus(x, box);
  } else {
    // Disabling drops the focus but leaves the patcher in its mapping mode, so other boxes can
    // still be mapped.
    setLearningFocus(x, nullptr);
  }
}

t_object *singleSelectedBox(t_patcherview *x) {
  if (!x->canvas) return nullptr;
  long n = 0;
  t_atom *boxes = nullptr;
  x->canvas->getSelectedBoxes(&n, &boxes);
  // Mapping acts on one box, so none or several selected both give null. boxes starts as null and
  // is freed on either path, since the array is the caller's.
  t_object *box = n == 1 ? static_cast<t_object *>(atom_getobj(boxes)) : nullptr;
  sysmem_freeptr(boxes);
  return box;
}

t_symbol *kindOfEnableCommand(t_symbol *s) { return s == ps_enablekeymapping ? ps_key : ps_midi; }

t_zel_err enablemappingCommand(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *) {
  // The selection is tested again here although the enabler did so, since a command can be run
  // without its menu item having been refreshed.
  if (t_object *box = singleSelectedBox(x); box && mappable(x, box))
    enableForMapping(x, box, kindOfEnableCommand(s), 1);
  return KERR_NONE;
}

long enablemappingEnable(t_patcherview *x, t_symbol *) { return mappable(x, singleSelectedBox(x)) ? 1 : 0; }

char bitOfModeCommand(t_symbol *s) { return s == ps_keymap ? kKeyBit : kMidiBit; }

t_zel_err mapCommand(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *) {
  const char bit = bitOfModeCommand(s);
  // Asks the parameter map to switch the mode and does not touch the bits itself; they change when
  // "mappingenabled" comes back. With MIDI mapping on (bits 1), "keymap" tests 1 & 2 = 0 and so
  // asks for key mapping on, while "midimap" tests 1 & 1 = 1 and asks for MIDI mapping off.
  parameter_map_mappingenabled(x->patcher, bit == kKeyBit ? ps_key : ps_midi, (x->ismappingenabled & bit) ? 0 : 1);
  return KERR_NONE;
}

long mapEnable(t_patcherview *x, t_symbol *s) {
  // The enabler also refreshes the check mark. It answers 1 in every case, as a mode can be
  // entered or left at any time.
  jmenu_command_setstate(s, (x->ismappingenabled & bitOfModeCommand(s)) ? 1 : 0);
  return 1;
}

// The context box when the patcher is in a mapping mode and the box can be
// mapped, with the mode's kind.
t_object *contextBox(t_patcherview *x, t_symbol **kind) {
  t_symbol *k = nullptr;
  // kind is written only once a mode is known, but it is written even if the box then turns out
  // not to be mappable. Callers must look at the returned box, not at kind, to know whether there
  // is something to act on.
  if (!parameter_map_ismapping(x->patcher, &k) || !k) return nullptr;
  if (kind) *kind = k;
  return mappable(x, x->mapping_ctx_box) ? x->mapping_ctx_box : nullptr;
}

t_zel_err enableformappingCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  t_symbol *kind = nullptr;
  t_object *box = x->canvas ? contextBox(x, &kind) : nullptr;
  // State 3 is the one shown as "Disable for Mapping", so it turns the parameter off and any other
  // state turns it on. The enabler must use the same test, or the menu text and the action would
  // disagree.
  if (box) enableForMapping(x, box, kind, pp::parameter_api_getparameterenablestate(x->patcher, box) != 3);
  return KERR_NONE;
}

long enableformappingEnable(t_patcherview *x, t_symbol *s) {
  t_object *box = contextBox(x, nullptr);
  const long state = box ? pp::parameter_api_getparameterenablestate(x->patcher, box) : 0;
  // The text is set even when there is no box; state is then 0, which gives a disabled "Enable for
  // Mapping" item.
  jmenu_command_settext(s, str_tr(state == 3 ? "Disable for Mapping" : "Enable for Mapping"));
  // States 2 and 3 are the ones that can be switched; any other leaves the item disabled.
  return state == 2 || state == 3 ? 1 : 0;
}

t_symbol *contextParamName(t_patcherview *x, t_symbol **kind) {
  t_object *box = contextBox(x, kind);
  t_symbol *name = box ? pp::parameter_api_getparamname(x->patcher, box) : nullptr;
  // A parameter with an empty name cannot be looked up in the map, so it is treated like no
  // parameter at all.
  return name && name->s_name[0] ? name : nullptr;
}

t_zel_err deletemappingCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  t_symbol *kind = nullptr;
  if (t_symbol *name = contextParamName(x, &kind)) parameter_map_deletemap_forsource(x->patcher, kind, name);
  return KERR_NONE;
}

long deletemappingEnable(t_patcherview *x, t_symbol *) {
  t_symbol *kind = nullptr;
  t_symbol *name = contextParamName(x, &kind);
  // Offers the command only when this parameter has a mapping of the current kind; a MIDI mapping
  // does not count while in key mapping.
  return name && parameter_map_ismapped(x->patcher, kind, name) ? 1 : 0;
}

// Receives the mapping state from the parameter map. It clears the bits, tells the canvas, sets at
// most one bit, then updates the menu marks and tells listeners. colour is four floats in RGBA
// order, or null for red.
void mappingenabled(t_patcherview *x, long on, t_symbol *kind, double *colour) {
  x->ismappingenabled = 0;
  // Without a canvas the bits stay 0 and nobody is notified.
  if (!x->canvas) return;
  const juce::Colour c = colour ? juce::Colour::fromFloatRGBA((float)colour[0], (float)colour[1], (float)colour[2],
                                                              (float)colour[3])
                                : juce::Colours::red;
  // The bits are still 0 during this call, so code reached from the canvas here sees no mapping
  // mode, and getlearningfocusbox answers null to it.
  x->canvas->patcherviewnotify_mappingenabled(on != 0, on ? kind : ps_, c);
  if (on && kind == ps_midi) x->ismappingenabled = kMidiBit;
  if (on && kind == ps_key) x->ismappingenabled = kKeyBit;
  // Both marks are written each time, so switching from MIDI to key mapping also clears the MIDI
  // mark.
  jmenu_command_setstate(ps_midimap, (x->ismappingenabled & kMidiBit) ? 1 : 0);
  jmenu_command_setstate(ps_keymap, (x->ismappingenabled & kKeyBit) ? 1 : 0);
  // Sent after the bits are final, because listeners may read the attribute back at once.
  notifyAttr(x, ps_ismappingenabled);
  commandUpdate(x);
}

t_object *getlearningfocusbox(t_patcherview *x) {
  if (!x->canvas || !x->ismappingenabled) return nullptr;
  BoxComponent *v = x->canvas->getLearningFocusBox();
  t_object *box = v ? v->getObject() : nullptr;
  // The focus counts only if the canvas still shows the box through this same box view. If the box
  // has been given another view, or none, the answer is null.
  return box && boxViewOf(x, box) == v ? box : nullptr;
}

void setlearningfocusbox(t_patcherview *x, t_object *box) { setLearningFocus(x, box); }

void repaintlearningfocusbox(t_patcherview *x) {
  if (!x->canvas) return;
  // A focus whose box view went is none.
  if (x->ismappingenabled && !getlearningfocusbox(x)) x->canvas->setLearningFocusBox(nullptr, false);
  else if (auto *vp = x->canvas->getViewport()) vp->getMappingOverlay().repaint();
}

void addMappingMethods(t_class *c) {
  const struct {
    const char *name;
    method command, enabler;
  } commands[] = {
      {"enablemidimapping", asMethod(enablemappingCommand), asMethod(enablemappingEnable)},
      {"enablekeymapping", asMethod(enablemappingCommand), asMethod(enablemappingEnable)},
      {"midimap", asMethod(mapCommand), asMethod(mapEnable)},
      {"keymap", asMethod(mapCommand), asMethod(mapEnable)},
      {"enableformapping", asMethod(enableformappingCommand), asMethod(enableformappingEnable)},
      {"deletemapping", asMethod(deletemappingCommand), asMethod(deletemappingEnable)},
  };
  // One function serves two commands in the first four rows. It tells them apart by the command
  // symbol it is passed, so renaming a row must go along with kindOfEnableCommand or
  // bitOfModeCommand, which fall back to MIDI for a name they do not know.
  for (const auto &k : commands) class_addcommand(c, k.command, k.enabler, nullptr, k.name);
  class_addmethod(c, asMethod(mappingenabled), "mappingenabled", atomtype_cant, 0);
  addPrivateMethod(c, getlearningfocusbox, "getlearningfocusbox");
  addPrivateMethod(c, setlearningfocusbox, "setlearningfocusbox");
  addPrivateMethod(c, repaintlearningfocusbox, "repaintlearningfocusbox");
}

void *patcherviewNew(t_symbol *, long argc, t_atom *argv);
void patcherviewFree(t_patcherview *x);

}  // namespace

void *notBuiltObject(t_patcherview *) { return nullptr; }
long notBuiltCode(t_patcherview *) { return -1; }

// Finds the view that a shared window belongs to. A window's associate counts only if it is
// another object of class patcherview; otherwise the view is its own root, so a non-null x never
// gives null.
t_object *rootPatcherView(t_patcherview *x) {
  if (!x) return nullptr;
  if (x->window && zgetfn(x->window, ps_getassoc))
    if (auto *assoc = static_cast<t_object *>(object_method(x->window, ps_getassoc)))
      if (assoc != &x->ob && object_classname(assoc) == ps_patcherview) return assoc;
  return &x->ob;
}

void notifyAttr(t_patcherview *x, t_symbol *name) {
  // Sends the attribute object as the data, which is how receivers such as magnifier_notify get
  // the name of what changed.
  if (t_object *attr = object_attr_get(&x->ob, name)) object_notify(&x->ob, ps_attr_modified, attr);
}

void commandUpdate(t_patcherview *x) {
  // The counter moves even when there is no queue element, which is the case before the
  // constructor makes it and after patcherviewFree has cleared it.
  ++x->commandupdates;
  if (x->commandupdate) sysqelem_set(x->commandupdate);
}

PatcherComponent *outermostCanvas(t_patcherview *x) {
  PatcherComponent *outer = x ? x->canvas : nullptr;
  // Walks all the way up instead of stopping at the first parent canvas, so a view nested two deep
  // yields the outermost of the three.
  for (juce::Component *c = outer; c; c = c->getParentComponent())
    if (auto *p = dynamic_cast<PatcherComponent *>(c)) outer = p;
  return outer;
}

namespace {

// Live views, published on the debug channel.
std::atomic<long long> g_viewCount{0};

void *patcherviewNew(t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj || !atom_getobj(argv)) return nullptr;
  auto *patcher = static_cast<t_object *>(atom_getobj(argv));
  // The default is a view with its own "jwind" window. An object as second argument is an owner
  // and keeps that default; a symbol names another window class.
  t_symbol *windowClass = ps_jwind;
  long windowArgc = 1;
  t_object *owner = nullptr;
  if (argc >= 2) {
    if (atom_gettype(argv + 1) == atomtype_obj) {
      owner = static_cast<t_object *>(atom_getobj(argv + 1));
    } else if (atom_gettype(argv + 1) == atomtype_sym) {
      windowClass = atom_getsym(argv + 1);
      // Counts the view plus everything after the class name. With argc 4 (patcher, class, a, b)
      // this is 3: the loop further down copies argv[2] and argv[3] to slots 1 and 2, and slot 0
      // is kept for the view.
      windowArgc = argc - 1;
    }
  }
  auto *windowArgv = static_cast<t_atom *>(sysmem_newptrclear(windowArgc * (long)sizeof(t_atom)));
  auto *x = static_cast<t_patcherview *>(object_alloc(g_class));
  if (!x) {
    sysmem_freeptr(windowArgv);
    return nullptr;
  }
  object_register(ps_nobox, symbol_unique(), x);
  // The view listens to the patcher and also to itself. Both attachments must be undone in
  // patcherviewFree.
  object_attach_byptr(patcher, x);
  object_attach_byptr(x, x);
  x->patcher = patcher;
  object_obex_store(x, ps_pound_P, patcher);
  x->owner = owner;

  // The patcher's settings are copied once as the starting state, reduced to 0 or 1 because the
  // fields are flags.
  x->locked = jpatcher_get_locked(patcher) ? 1 : 0;
  x->operateselected = 1;
  x->listwindow = 1;
  x->presentation = jpatcher_get_presentation(patcher) ? 1 : 0;
  x->enablehscroll = object_attr_getlong(patcher, ps_enablehscroll) ? 1 : 0;
  x->enablevscroll = object_attr_getlong(patcher, ps_enablevscroll) ? 1 : 0;
  x->grid = object_attr_getlong(patcher, ps_gridonopen) ? 1 : 0;
  x->gridsnap = object_attr_getlong(patcher, ps_gridsnaponopen) ? 1 : 0;
  x->snaptoobjects = object_attr_getlong(patcher, ps_objectsnaponopen) ? 1 : 0;
  x->toolbarvisible = object_attr_getlong(patcher, ps_toolbarvisible) ? 1 : 0;
  x->toolbarid = object_attr_getsym(patcher, ps_toolbarid);
  x->findindex = -1;

  // Made after the flags above are filled in, since the canvas gets the view and may read them.
  x->canvas = new PatcherComponent(patcher, &x->ob);
  if (auto *vp = x->canvas->getViewport()) vp->setScrollBarsShown(x->enablevscroll, x->enablehscroll, false, false);

  x->findqelem = qelem_new(x, asMethod(patcherview_find_search));
  x->commandupdate = sysqelem_new(x, asMethod(+[](t_patcherview *, t_sysqelem *) {}), nullptr, nullptr);

  // The patcher's associate can lock a view that starts unlocked; it is not asked about one
  // already locked, so it cannot unlock it here.
  if (!x->locked) {
    if (t_object *assoc = pvlinks::jpatcher_getassoc(patcher))
      if (zgetfn(assoc, ps_adjustlocked) && object_method(assoc, ps_adjustlocked, nullptr, nullptr)) x->locked = 1;
  }
  x->autolockunselected = pvlinks::simplepref_long("autolockunselected", 0) ? 1 : 0;

  double r[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(patcher, r);
  if (object_attr_getlong(patcher, ps_ishelpfile)) {
    // Caps a help file's position at 100 on each axis and leaves its size alone: a stored position
    // of (300, 50) opens at (100, 50).
    r[0] = std::min(r[0], 100.0);
    r[1] = std::min(r[1], 100.0);
  }
  const juce::Rectangle<int> canvasBounds((int)std::lround(r[0]), (int)std::lround(r[1]), (int)std::lround(r[2]),
                                          (int)std::lround(r[3]));
  // The canvas gets its place before the window exists, because a window class may need it while
  // it is being built, as the popup holder does when the view has no rectangle yet.
  x->canvas->setBounds(canvasBounds);

  // A frame is made for a "jwind" window of the view's own and for ps_trelowind. A "jwind" with
  // further arguments is a borrowed window and gets none, and neither do other classes.
  if ((windowClass == ps_jwind && windowArgc < 2) || windowClass == ps_trelowind) {
    x->frame = pvlinks::frame_new(&x->ob, x->canvas);
    if (x->frame) {
      auto fb = x->frame->getBoundsForPatcherComponentBounds(canvasBounds);
      // A canvas at the origin puts its frame at the origin too, whatever offset the frame worked
      // out for its borders. Only the position is changed; the computed size stays.
      if (canvasBounds.getPosition().isOrigin()) fb.setPosition(0, 0);
      x->frame->setBounds(fb);
    }
  }

  // Window classes expect the view as their first argument; holderNew in jpopupholder.cpp refuses
  // to build without it.
  atom_setobj(windowArgv, x);
  for (long i = 1; i < windowArgc; ++i) windowArgv[i] = argv[i + 1];
  // "jwind" with more arguments means an existing window is used. windowArgc of at least 2 implies
  // argc of at least 3, so argv[2] can be read. If it is not an object, the view is left without a
  // window.
  if (windowClass == ps_jwind && windowArgc >= 2) {
    patcherview_borrowwindow(x, atom_gettype(argv + 2) == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv + 2))
                                                                          : nullptr);
  } else if (windowClass != ps_) {
    // x->window is still null while this runs, so the window's constructor cannot be reached
    // through the view yet. If it fails, the view lives on without a window.
    auto *w = static_cast<t_object *>(object_new_typed(ps_nobox, windowClass, windowArgc, windowArgv));
    if (w) {
      x->window = w;
      x->ownswindow = 1;
      if (jpatcher_get_parentpatcher(patcher)) object_method(w, ps_retain);
      object_obex_store(w, ps_pound_P, patcher);
      juce::ComponentPeer *peer = nullptr;
      // Not every window class has a peer to give, so the method is looked up first and peer stays
      // null without it.
      if (zgetfn(w, ps_getcomponentpeer)) object_method(w, ps_getcomponentpeer, &peer);
      if (peer) peer->eventContextParam = w;
    }
  }
  sysmem_freeptr(windowArgv);

  // Done once the canvas, frame and window are in place, so that whoever finds the view through
  // the patcher meets a complete one.
  jpatcher_linkview(patcher, &x->ob);
  patcherview_init(x);
  x->canvas->resized();
  x->canvas->updateVisibilityOfContent(false);
  if (x->frame) pvlinks::frame_updateTabs(x->frame);
  // A window with a frame has a sidebar, and so a drawer controller.
  if (x->frame) x->drawercontroller = pvlinks::drawercontroller_new(&x->ob);
  jboxgroup_attach_patcherview(&x->ob);
  ++g_instances;
  zeldebug_setformat(ps_patcherview_instances, "x", ++g_viewCount);
  return x;
}

}  // namespace

void patcherview_borrowwindow(t_patcherview *x, t_object *window) {
  x->window = window;
  x->ownswindow = 0;
  // Attaching lets the view hear of changes to a window it does not own. patcherviewFree relies on
  // ownswindow being 0 to detach from it instead of freeing it.
  if (window) object_attach_byptr_register(x, window, ps_nobox);
}

namespace {

void patcherviewFree(t_patcherview *x) {
  zeldebug_setformat(ps_patcherview_instances, "x", --g_viewCount);
  // Set before anything is taken down, so code reached from the steps below can tell that the view
  // is going.
  x->closing = 1;
  patcherview_doinvis(x);
  if (x->drawercontroller) object_free(x->drawercontroller);
  x->drawercontroller = nullptr;
  // The queue elements were created with this view as their target, so they go before the canvas
  // and the other parts their functions could use.
  if (x->findqelem) qelem_free(x->findqelem);
  x->findqelem = nullptr;
  if (x->commandupdate) object_free(reinterpret_cast<t_object *>(x->commandupdate));
  x->commandupdate = nullptr;
  sysmem_freeptr(x->findboxes);
  sysmem_freeptr(x->findsubboxes);
  x->findboxes = x->findsubboxes = nullptr;
  x->findcount = x->findsubcount = 0;
  // The listeners point at the canvas and the view: they go first.
  freeMouseListeners(x);
  // The canvas sits inside the frame but is owned by the view. It is taken out first, so each of
  // the two is deleted once, by the lines below.
  if (x->frame && x->canvas) x->frame->removeChildComponent(x->canvas);
  delete x->canvas;
  x->canvas = nullptr;
  delete x->frame;
  x->frame = nullptr;
  // The patcher drops the view from its list and then the notification link, both while the
  // pointer to the patcher is still valid.
  if (x->patcher) jpatcher_unlinkview(x->patcher, &x->ob);
  if (x->patcher) object_detach_byptr(x->patcher, x);
  object_detach_byptr(x, x);
  // An owned window is freed; a borrowed one is merely detached from and lives on.
  if (x->window && x->ownswindow) object_free(x->window);
  else if (x->window) object_detach_byptr(x, x->window);
  x->window = nullptr;
  // Frees the list itself but not the windows in it.
  if (x->tempwindows) linklist_chuck(x->tempwindows);
  x->tempwindows = nullptr;
  --g_instances;
  object_unregister(x);
}

}  // namespace

void patcherview_initclass() {
  if (g_class) return;
  t_class *c = class_new("patcherview", asMethod(patcherviewNew), asMethod(patcherviewFree), sizeof(t_patcherview),
                         nullptr, atomtype_gimme, 0);
  // Tells the class where in the record the obex pointer lies; the constructor's object_obex_store
  // needs that storage.
  class_obexoffset_set(c, offsetof(t_patcherview, obex));
  addAttributes(c);
  // The placeholders must be registered before the real methods. A name that appears in both is
  // replaced by the later registration, so moving these loops down would put a stub over a working
  // method.
  for (const char *name : kObjectsLater) addPrivateMethod(c, notBuiltObject, name);
  for (const char *name : kDirectLater) addPrivateMethod(c, notBuiltCode, name);
  // Those with bodies here replace the placeholders.
  addMappingMethods(c);
  class_addmethod(c, asMethod(patchercomponent), "patchercomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(setcontainedcomponent), "setcontainedcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(setcontainedcomponentnotransform), "setcontainedcomponentnotransform", atomtype_cant,
                  0);
  class_addmethod(c, asMethod(getcontainedcomponent), "getcontainedcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(forgetcontainedcomponent), "forgetcontainedcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(patchercontentcomponent), "patchercontentcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(getcomponent), "getcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(getframecomponent), "getframecomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(getframecomponent_nosearch), "getframecomponent_nosearch", atomtype_cant, 0);
  class_addmethod(c, asMethod(getholder), "getholder", atomtype_cant, 0);
  class_addmethod(c, asMethod(rootpatcherview), "rootpatcherview", atomtype_cant, 0);
  class_addmethod(c, asMethod(commandupdateMessage), "commandupdate", 0);
  addShowMethods(c);
  addCloseMethods(c);
  addCommandMethods(c);
  addMouseListenerMethods(c);
  addServiceMethods(c);
  addDocumentMethods(c);
  addNotifyMethods(c);
  addCoordinateMethods(c);
  addGeometryMethods(c);
  addToolbarMethods(c);
  addDrawerMethods(c);
  addTabMenuMethods(c);
  addFindMethods(c);
  BoxGroupComponent::installFrameHooks();
  addSelectionMethods(c);
  addEditBoxMethods(c);
  // The tool windows add their commands to the view through hooks: the
  // view's folder cannot reach them.
  run_class_registration(c);
  class_register(ps_nobox, c);
  // Set last, so g_class never refers to a class that is still missing methods.
  g_class = c;
}

// Makes a view with no window and no frame: passing ps_ as the window class skips both branches of
// the constructor that would create them. The caller gets a bare canvas to place itself.
t_patcherview *patcherview_new(t_object *patcher) {
  patcherview_initclass();
  t_atom a[2];
  atom_setobj(a, patcher);
  atom_setsym(a + 1, ps_);
  return static_cast<t_patcherview *>(object_new_typed(ps_nobox, ps_patcherview, 2, a));
}

// Checked way from an object to the view's record. The validity test comes before the class is
// read, and anything that is not a patcherview gives null, so callers need no check of their own
// beforehand.
t_patcherview *asView(t_object *view) {
  return view && g_class && !object_isnogood(view) && object_class(view) == g_class
             ? reinterpret_cast<t_patcherview *>(view)
             : nullptr;
}

}  // namespace zel::patcherview

extern "C" {

// Only a view's own record holds a context: any other object answers none.
t_jgraphics *patcherview_get_jgraphics(t_object *view) {
  if (t_patcherview *x = zel::patcherview::asView(view)) return x->jgraphics;
  // Another kind of view (a box's stand-in view, an off-screen one) hands
  // out its context as its "jgraphics" attribute, as it answers "locked"
  // and "zoomfactor" through its own attributes.
  return view && !object_isnogood(view) && object_attr_get(view, ps_jgraphics)
             ? reinterpret_cast<t_jgraphics *>(object_attr_getobj(view, ps_jgraphics))
             : nullptr;
}

// Narrower than the getter: only a real view's record can be written, and any other kind of object
// is refused with KERR_GENERIC even if it has a "jgraphics" attribute.
t_zel_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g) {
  t_patcherview *x = zel::patcherview::asView(view);
  if (!x) return KERR_GENERIC;
  // Only the pointer is stored, with no copy and no release of the previous one. The context stays
  // the caller's, who must replace or clear it here before it goes away.
  x->jgraphics = g;
  return KERR_NONE;
}

}  // extern "C"
