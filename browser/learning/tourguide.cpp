// See tourguide.h. The guide owns the stop it shows: the loaded patcher, the
// stop's view (whose holder owns the overlay) and the mask and button data.
// The overlay is a child of the tour window's frame and only ever passes a
// click on to a control of that same frame.
#include "browser/learning/tourguide.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/atom.h"
#include "browser/learning/uibox_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jgraphics.h"
#include "zel/jmouse.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_bulk.h"
#include "zel/jpatchline.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/patcherview.h"
#include "zel/post.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

class TourHolderComponent;

namespace {

// One entry of the tour file's "stops" list. The defaults stand for keys the file leaves out, and
// guideDblclick also relies on them when it builds a stop by hand.
struct Stop {
  t_symbol *id = nullptr, *patcher = nullptr, *subpatcher = nullptr;
  long locked = 1, transparent = 1, lockedit = 0;
};

}  // namespace

// State of one running tour. The containers are held by pointer: guideNew creates them, guideFree
// deletes them, and the methods in between use them without a null check. "ob" stays first so that
// a t_object pointer to a guide can be cast to this type once isGuide has checked the class.
struct t_tourguide {
  t_object ob;
  t_symbol *file;
  std::vector<Stop> *stops;
  // Maps a stop's id to its index in "stops". Stops without an id are missing here and can be
  // reached only by stepping with prev and next, or as the first stop.
  std::map<t_symbol *, long> *ids;
  std::set<t_symbol *> *maskcmds;
  std::set<t_symbol *> *buttoncmds;
  long current;
  long width, height;
  t_symbol *title;
  long locked;
  // "window" and "view" last for the whole tour, while "stopview" and "stoppatcher" are replaced
  // at each stop. "stoppatcher" may be a subpatcher inside "loaded", so it is never freed itself.
  t_object *window, *view, *stopview, *stoppatcher;
  // Top left corner of the stop's canvas inside the full-size overlay. canvasMaskRect adds it to
  // turn canvas positions into overlay positions.
  double originx, originy;
  // Runs parallel to "maskboxes": entry i of one belongs to entry i of the other. setupMasks
  // pushes to both or to neither, and updateMasks rewrites rectangles in place without removing
  // any.
  std::vector<juce::Rectangle<double>> *maskrects;
  std::vector<t_object *> *maskboxes;
  t_object *holder;
  // Set at the start of guideFree. holderInvis reads it to hide the overlay at once instead of
  // sliding it out.
  char freeing;
  // "direction" is the previous index minus the new one, so going forward is negative and going
  // back is positive. Only its sign and whether it is zero matter, and they choose the side the
  // overlay slides from.
  long direction, previous;
  t_jrgba overlay, bgcolor;
  std::vector<t_object *> *listeners;
  // The patcher as loaded from the stop's file, owned by the guide and freed in unloadStop after
  // the stop's view.
  t_object *loaded;
};

struct t_tourpatcher {
  t_object ob;
  t_object *thispatcher;  // owned; made in the tour window
};

struct t_tourlistener {
  t_object ob;
  // Null when the listener was made outside loadStop, and reset by unloadStop if the listener is
  // still there once the stop's patcher has been freed.
  t_tourguide *guide;
  void *outlet;
};

struct t_tourholder {
  t_object ob;
  // Set while holderVis runs, so that a nested call returns at once.
  char invis;
  t_object *view;
  // Owned: holderNew creates it and holderFree deletes it.
  TourHolderComponent *component;
  t_object *ownerview, *assoc;
};

struct t_tourmask {
  t_jbox box;
  // The toolbar command whose item this mask uncovers. When it is null or ps_, the mask uncovers
  // its own rectangle on the stop's canvas instead.
  t_symbol *command;
  char clickenabled;
};

struct t_tourbutton {
  t_jbox box;
  t_symbol *identifier;
  char unlockedclick;
  t_object *listening;  // the patcher it listens to while "unlockedclick" is on
};

namespace {

using zel::asMethod;

const t_jrgba s_tourguide_defaultoverlay{0, 0, 0, 0.4};
const t_jrgba s_tourguide_defaultbgcolor{0.33, 0.33, 0.31, 1};

// Null until tourguide_initclass has run. The class checks in isGuide and holderComponent test for
// that first, so they answer no before registration.
t_class *g_guide = nullptr, *g_holder = nullptr, *g_mask = nullptr, *g_button = nullptr, *g_listener = nullptr,
        *g_tourpatcher = nullptr;

// This symbol is used in two ways: its s_thing points to the guide while loadStop is loading a
// patcher, and it is the key under which the stop patcher keeps its guide afterwards.
t_symbol *sGuideKey() { return gensym("__tourguide__"); }

bool isGuide(t_object *o) { return o && g_guide && object_class(o) == g_guide; }

// Turns 0 to 1 channels into bytes. A value that is not finite counts as 0 and the rest are
// clamped before scaling, so 0.4 gives 102, 2.0 gives 255 and NaN gives 0. This is where colours
// from the tour file are brought into range, as readColour takes them as they come.
juce::Colour colourOf(const t_jrgba &c) {
  auto ch = [](double v) { return (juce::uint8)std::lround(std::fmin(std::fmax(std::isfinite(v) ? v : 0, 0.0), 1.0) * 255); };
  return juce::Colour(ch(c.red), ch(c.green), ch(c.blue), ch(c.alpha));
}

// Leaves "out" as it was when the key is missing or holds fewer than four values, so the defaults
// set in guideNew survive. Values after the fourth are ignored.
bool readColour(t_dictionary *d, const char *key, t_jrgba &out) {
  long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &av) != KERR_NONE || n < 4 || !av) return false;
  out = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  return true;
}

// Finds a file by name through the search path; a name longer than the
// limit is refused before it reaches any buffer.
bool locate(t_symbol *name, char (&buf)[MAX_PATH_CHARS], short &path) {
  if (!name || !name->s_name[0] || std::strlen(name->s_name) > zel::learning::kTourNameMax) return false;
  std::snprintf(buf, sizeof buf, "%s", name->s_name);
  t_fourcc type = 0;
  path = 0;
  return locatefile_extended(buf, &path, &type, nullptr, 0) == 0;
}

// Reads the tour file over the defaults that guideNew has already set. If the file can't be found
// or read, the guide keeps those defaults and has no stops, and guideBang then does nothing.
void tourguide_read(t_tourguide *x) {
  char buf[MAX_PATH_CHARS];
  short path = 0;
  if (!locate(x->file, buf, path)) return;
  t_dictionary *d = nullptr;
  if (dictionary_read(buf, path, &d) != KERR_NONE || !d) return;
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, gensym("title"), &s) == KERR_NONE && s) x->title = s;
  t_atom_long v = 0;
  if (dictionary_getlong(d, ps_locked, &v) == KERR_NONE) x->locked = v ? 1 : 0;
  readColour(d, "overlaycolor", x->overlay);
  readColour(d, "bgcolor", x->bgcolor);
  long n = 0;
  t_atom *av = nullptr;
  // The size counts only as a pair of positive numbers. With 1024 and 0, both are dropped and the
  // window stays 800 by 600.
  if (dictionary_getatoms(d, gensym("size"), &n, &av) == KERR_NONE && n == 2 && av) {
    const t_atom_long w = atom_getlong(av), h = atom_getlong(av + 1);
    if (w > 0 && h > 0) {
      x->width = (long)w;
      x->height = (long)h;
    }
  }
  if (dictionary_getatoms(d, gensym("stops"), &n, &av) == KERR_NONE && av) {
    for (long i = 0; i < n; ++i) {
      auto *sd = reinterpret_cast<t_dictionary *>(object_dictionaryarg(1, av + i));
      // An entry that is not a dictionary is skipped and takes no index, so the indices count only
      // the stops that were kept.
      if (!sd) continue;
      Stop st;
      dictionary_getsym(sd, gensym("id"), &st.id);
      dictionary_getsym(sd, gensym("patcher"), &st.patcher);
      if (dictionary_getsym(sd, gensym("subpatcher"), &st.subpatcher) != KERR_NONE || !st.subpatcher)
        st.subpatcher = ps_;
      if (dictionary_getlong(sd, ps_locked, &v) == KERR_NONE) st.locked = v ? 1 : 0;
      if (dictionary_getlong(sd, gensym("lockedit"), &v) == KERR_NONE) st.lockedit = v ? 1 : 0;
      // The file says "opaque" but the field means the reverse: a nonzero value gives transparent
      // 0. Without the key the stop stays transparent.
      if (dictionary_getlong(sd, gensym("opaque"), &v) == KERR_NONE) st.transparent = v ? 0 : 1;
      // The index is the list's size before the stop is added. When an id occurs twice, the first
      // one keeps it: ids a, b, a give a = 0 and b = 1, and the third stop can be reached only by
      // stepping.
      if (st.id && !x->ids->count(st.id)) (*x->ids)[st.id] = (long)x->stops->size();
      x->stops->push_back(st);
    }
  }
  object_free(d);
}

void updateMasks(t_tourguide *x);

}  // namespace

// ---- the overlay

class TourHolderComponent : public juce::Component, private juce::ComponentListener {
 public:
  explicit TourHolderComponent(t_object *stopview) : view(stopview) {
    setOpaque(false);
    setWantsKeyboardFocus(false);
    PatcherComponent *c = nullptr;
    if (view) object_method(view, ps_patchercomponent, &c);
    canvas = c;
    if (canvas) {
      patcherRect = canvas->getBounds();
      addAndMakeVisible(canvas);
    }
  }
  // The listener has to be removed while the frame still exists, and the SafePointer tells whether
  // it does. The canvas belongs to the stop's view, so it is only taken out of this component and
  // not deleted.
  ~TourHolderComponent() override {
    if (frame) frame->removeComponentListener(this);
    if (canvas && canvas->getParentComponent() == this) removeChildComponent(canvas);
  }

  t_tourguide *guide = nullptr;

  // Moves the overlay into the frame of "owner". It is added hidden, then sized, then shown,
  // because animateVisible takes the current bounds as the end position of its slide.
  void setOwnerView(t_object *owner) {
    ownerView = owner;
    juce::Component *f = nullptr;
    if (owner) object_method(owner, ps_getframecomponent, &f);
    if (frame) frame->removeComponentListener(this);
    frame = f;
    if (!frame) return;
    frame->addChildComponent(this);
    frame->addComponentListener(this);
    updateOwnerRect();
    animateVisible();
  }

  juce::Component *getFrame() const { return frame; }

  // Fits the overlay to the frame, less an open drawer on the right. In an 800 by 600 frame with a
  // 200 wide drawer it becomes 600 by 600, and a 400 by 300 canvas gets the patcherRect 100, 150,
  // 400, 300. The left and top edges stay at 0, so at full size overlay and frame coordinates are
  // the same, which the mask rectangles depend on.
  void updateOwnerRect() {
    if (!frame) return;
    juce::Rectangle<int> b = frame->getLocalBounds();
    if (auto *pf = dynamic_cast<PatcherFrameComponent *>(frame.getComponent()))
      if (pf->isDrawerOpen())
        if (juce::Component *drawer = reinterpret_cast<juce::Component *>(pf->getDrawer()))
          b.removeFromRight(drawer->getWidth());
    setBounds(b);
    // Where the stop patcher sits once the overlay is full size.
    if (canvas) patcherRect = canvas->getBounds().withCentre(b.withZeroOrigin().getCentre());
    toFront(false);
    repaint();
  }

  // Slides the overlay in from a one pixel strip. Going from stop 1 to stop 2, direction is 1 - 2
  // = -1, so the strip lies on the right edge and grows to the left; going back it starts on the
  // left. Direction 0, as for the first stop, shows it at once.
  void animateVisible() {
    auto &animator = juce::Desktop::getInstance().getAnimator();
    const juce::Rectangle<int> full = getBounds();
    const long direction = guide ? guide->direction : 0;
    if (direction == 0 || full.isEmpty()) {
      setVisible(true);
      return;
    }
    const juce::Rectangle<int> strip = direction > 0 ? full.withWidth(1) : full.withLeft(full.getRight() - 1);
    setBounds(strip);
    setVisible(true);
    animator.animateComponent(this, full, 1.0f, 600, false, 3.0, 0.0);
  }

  // The counterpart of animateVisible: going forward, the old overlay shrinks towards the left
  // edge while the new one comes in from the right. gotoIndex sets the direction before it unloads
  // the old stop, so both slides agree.
  void hide(bool now) {
    if (now || !isVisible() || !getParentComponent()) {
      setVisible(false);
      return;
    }
    const juce::Rectangle<int> b = getBounds();
    const long direction = guide ? guide->direction : 0;
    const juce::Rectangle<int> strip = direction > 0 ? b.withLeft(b.getRight() - 1) : b.withWidth(1);
    // The "true" asks for a proxy, so a snapshot is animated in place of this component. That lets
    // unloadStop delete the overlay while the slide is still running.
    juce::Desktop::getInstance().getAnimator().animateComponent(this, strip, 1.0f, 600, true, 3.0, 0.0);
    setVisible(false);
  }

  juce::Rectangle<int> getPatcherRect() const { return patcherRect; }

  void resized() override {
    // Keeps the canvas centred at each step of a slide. Its real position therefore changes during
    // the animation, while patcherRect keeps the final one.
    if (canvas) canvas->setCentrePosition(getLocalBounds().getCentre());
  }

  void paint(juce::Graphics &g) override {
    if (guide && guide->maskrects)
      for (const auto &r : *guide->maskrects) g.excludeClipRegion(r.getSmallestIntegerContainer());
    g.fillAll(colourOf(guide ? guide->overlay : s_tourguide_defaultoverlay));
  }

  // Handles a press inside a hole. If a toolbar control lies under it, the control gets the press
  // and the search ends. Otherwise the mask's box is told, which makes it send its command, and
  // the loop goes on to other masks that overlap at this point. A press outside the holes is
  // swallowed.
  void mouseDown(const juce::MouseEvent &e) override {
    pressed = nullptr;
    if (!guide || !guide->maskrects || !frame) return;
    const juce::Point<float> p = e.position;
    for (size_t i = 0; i < guide->maskrects->size(); ++i) {
      const auto &r = (*guide->maskrects)[i];
      // Right and bottom edges are excluded, so a point on the border between two adjoining masks
      // belongs to only one of them.
      if (!(r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom())) continue;
      // The event is converted to the control's own coordinates, and the control is remembered so
      // that the drag and release of the same gesture reach it wherever the mouse goes.
      if (juce::Component *c = controlAt(frame->getLocalPoint(this, p))) {
        pressed = c;
        c->mouseDown(e.getEventRelativeTo(c));
        return;
      }
      if (i < guide->maskboxes->size()) object_method((*guide->maskboxes)[i], gensym("toolbarmousedown"));
    }
  }
  void mouseDrag(const juce::MouseEvent &e) override {
    if (juce::Component *c = pressed.getComponent()) c->mouseDrag(e.getEventRelativeTo(c));
  }
  void mouseUp(const juce::MouseEvent &e) override {
    juce::Component *c = pressed.getComponent();
    // Cleared before the call, and no member is read after it, since the release is what sets off
    // the control's action.
    pressed = nullptr;
    if (!c) return;
    c->mouseUp(e.getEventRelativeTo(c));
  }

  // The deepest visible control under a point of the tour window's own
  // frame; never a component of another window.
  juce::Component *controlAt(juce::Point<float> framePoint) const {
    if (!frame) return nullptr;
    // Counts down because JUCE keeps the frontmost child last. The overlay covers the frame
    // itself, so it has to be left out or it would find itself.
    for (int i = frame->getNumChildComponents(); --i >= 0;) {
      juce::Component *child = frame->getChildComponent(i);
      if (child == this || !child->isVisible()) continue;
      const auto local = child->getLocalPoint(frame, framePoint);
      if (!child->getLocalBounds().toFloat().contains(local)) continue;
      juce::Component *c = child->getComponentAt(local.toInt());
      // getComponentAt returns the deepest component, which may be a label or an icon inside a
      // button. The walk goes up until it meets a toolbar control, and stops at the frame. If it
      // meets none, the next child further back is tried.
      for (; c && c != frame.getComponent(); c = c->getParentComponent())
        if (isToolbarControl(c)) return c;
    }
    return nullptr;
  }

  // A component that is neither a JUCE button nor a toolbar item can still take part by carrying
  // the "zel_toolbaritem" property.
  static bool isToolbarControl(juce::Component *c) {
    return dynamic_cast<juce::Button *>(c) || dynamic_cast<juce::ToolbarItemComponent *>(c) ||
           c->getProperties().contains("zel_toolbaritem");
  }

 private:
  // The holes follow the toolbar items and the stop patcher they name.
  void componentMovedOrResized(juce::Component &, bool, bool wasResized) override {
    // A plain move changes nothing, because the overlay's bounds and the holes are relative to the
    // frame. After a resize the order matters: updateMasks asks the holder for the patcherRect
    // that updateOwnerRect has just computed.
    if (!wasResized) return;
    updateOwnerRect();
    if (guide) updateMasks(guide);
  }

  t_object *view = nullptr, *ownerView = nullptr;
  // The stop view's canvas and the tour window's frame may be deleted first.
  juce::Component::SafePointer<juce::Component> canvas;
  juce::Component::SafePointer<juce::Component> frame;
  // The control may be deleted between press and release; the pointer then reads as null and the
  // rest of the gesture is dropped.
  juce::Component::SafePointer<juce::Component> pressed;
  // Where the canvas sits when the overlay has its full size, not where it is during a slide.
  juce::Rectangle<int> patcherRect;
};

namespace {

// ---- the holder class

void *holderNew(t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj || !atom_getobj(argv)) return nullptr;
  auto *x = static_cast<t_tourholder *>(object_alloc(g_holder));
  if (!x) return nullptr;
  x->view = static_cast<t_object *>(atom_getobj(argv));
  x->component = new TourHolderComponent(x->view);
  if (t_object *patcher = static_cast<t_object *>(object_attr_getobj(x->view, ps_patcher)))
  {
    t_object *g = nullptr;
    // The guide is found through the patcher's own storage. loadStop puts it there before it
    // creates the view, which is why it is already available here.
    if (object_obex_lookup(patcher, sGuideKey(), &g) == KERR_NONE && isGuide(g))
      x->component->guide = reinterpret_cast<t_tourguide *>(g);
  }
  // Searches from the end, so the last dictionary among the arguments is the one used.
  for (long i = argc - 1; i >= 1; --i)
    if (t_object *d = object_dictionaryarg(1, argv + i)) {
      attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(d));
      break;
    }
  return x;
}

void holderFree(t_tourholder *x) {
  delete x->component;
  x->component = nullptr;
}

// Only an owner that is set moves the overlay. Clearing it resets the field but leaves the
// component in the frame it had.
t_zel_err holderSetOwnerview(t_tourholder *x, t_object *, long ac, t_atom *av) {
  x->ownerview = ac > 0 && av && atom_gettype(av) == atomtype_obj ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  if (x->component && x->ownerview) x->component->setOwnerView(x->ownerview);
  return KERR_NONE;
}

// Brings the owner's window forward, then refits the overlay before sliding it in, as
// animateVisible needs the full bounds to start from.
void holderVis(t_tourholder *x) {
  if (x->invis || !x->component) return;
  x->invis = 1;
  if (x->ownerview) object_method(x->ownerview, gensym("makefrontmost"));
  x->component->updateOwnerRect();
  x->component->animateVisible();
  x->invis = 0;
}

void holderInvis(t_tourholder *x) {
  if (x->component) x->component->hide(x->component->guide && x->component->guide->freeing);
}

void holderGetrect(t_tourholder *x, t_rect *r) {
  if (!r || !x->component) return;
  const auto b = x->component->getBounds();
  *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

// Reports the full-size position of the canvas, so it gives the right answer even while the
// overlay is sliding. Without a component the rectangle is left untouched, which is why callers
// set it to zero first.
void holderGetpatcherrect(t_tourholder *x, t_rect *r) {
  if (!r || !x->component) return;
  const auto b = x->component->getPatcherRect();
  *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

void holderNothing(t_tourholder *) {}
void holderFocus(t_tourholder *, juce::Component **out) {
  if (out) *out = nullptr;
}
void holderPeer(t_tourholder *x, juce::ComponentPeer **out) {
  if (out) *out = x->component ? x->component->getPeer() : nullptr;
}
long holderYes(t_tourholder *) { return 1; }
void holderHelpok(t_tourholder *, long *out) {
  if (out) *out = 0;
}
long holderNotify(t_tourholder *, t_symbol *, t_symbol *, void *, void *) { return 0; }
void holderSetguide(t_tourholder *x, t_object *guide) {
  if (x->component) x->component->guide = isGuide(guide) ? reinterpret_cast<t_tourguide *>(guide) : nullptr;
}

// Checks the class before the cast, so a null holder or one of another class gives null. Callers
// test the result and simply skip the repaint or resize.
TourHolderComponent *holderComponent(t_object *holder) {
  return holder && g_holder && object_class(holder) == g_holder ? reinterpret_cast<t_tourholder *>(holder)->component
                                                                : nullptr;
}

// ---- the guide

void unloadStop(t_tourguide *x) {
  if (x->stopview) {
    object_detach_byptr(x, x->stopview);
    t_object *v = x->stopview;
    x->stopview = nullptr;
    x->holder = nullptr;
    object_free(v);
  }
  for (t_object *b : *x->maskboxes) object_detach_byptr(x, b);
  x->maskboxes->clear();
  x->maskrects->clear();
  x->maskcmds->clear();
  x->buttoncmds->clear();
  x->stoppatcher = nullptr;
  if (x->loaded) {
    t_object *p = x->loaded;
    x->loaded = nullptr;
    object_free(p);
  }
  // Listeners leave with their patcher; none outlives it.
  for (t_object *l : *x->listeners) reinterpret_cast<t_tourlistener *>(l)->guide = nullptr;
  x->listeners->clear();
}

// Finds the toolbar item for a command, relative to the frame. An item at 510, 340 on the screen
// in a frame at 500, 300 gives 10, 40. It returns false and leaves "out" alone if the item is
// missing or not showing.
bool commandRect(t_tourguide *x, t_symbol *command, juce::Rectangle<double> &out) {
  juce::Component *f = nullptr;
  if (x->view) object_method(x->view, ps_getframecomponent, &f);
  auto *frame = dynamic_cast<PatcherFrameComponent *>(f);
  if (!frame) return false;
  juce::Component *item = frame->getToolbarItemForCommand(command);
  if (!item || !item->isShowing()) return false;
  const auto r = item->getScreenBounds() - frame->getScreenPosition();
  out = r.toDouble();
  return true;
}

// A mask at 10, 20 on a canvas whose origin is 200, 150 gives a hole at 210, 170. This needs
// "stopview" and the origin to be set already.
juce::Rectangle<double> canvasMaskRect(t_tourguide *x, t_tourmask *m) {
  const t_rect br = zel::learning::uibox::rectIn(&m->box.ob, x->stopview);
  return {br.x + x->originx, br.y + x->originy, br.width, br.height};
}

// After the window changed size: command masks whose item still shows move
// with it, the others with the stop patcher the overlay centres.
void updateMasks(t_tourguide *x) {
  if (!x->maskrects || !x->maskboxes) return;
  if (x->holder) {
    t_rect r{0, 0, 0, 0};
    object_method(x->holder, gensym("getpatcherrect"), &r);
    x->originx = r.x;
    x->originy = r.y;
  }
  for (size_t i = 0; i < x->maskboxes->size() && i < x->maskrects->size(); ++i) {
    auto *m = reinterpret_cast<t_tourmask *>((*x->maskboxes)[i]);
    juce::Rectangle<double> r;
    if (m->command && m->command != ps_) {
      // If the item is hidden now, the old rectangle stays. Removing it would break the pairing
      // with "maskboxes".
      if (commandRect(x, m->command, r)) (*x->maskrects)[i] = r;
    } else if (x->stopview) {
      (*x->maskrects)[i] = canvasMaskRect(x, m);
    }
  }
  if (TourHolderComponent *c = holderComponent(x->holder)) c->repaint();
}

// Collects the masks at the top level of the stop patcher. A command mask whose toolbar item is
// not showing is left out altogether: it gets no hole, and its command is not added to the set
// that guideUpdatecommand checks.
void setupMasks(t_tourguide *x) {
  x->maskboxes->clear();
  x->maskrects->clear();
  x->maskcmds->clear();
  if (!x->stoppatcher) return;
  for (t_object *b = jpatcher_get_firstobject(x->stoppatcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (!o || object_class(o) != g_mask) continue;
    auto *m = reinterpret_cast<t_tourmask *>(o);
    juce::Rectangle<double> r;
    if (m->command && m->command != ps_) {
      if (!commandRect(x, m->command, r)) continue;
      x->maskcmds->insert(m->command);
    } else {
      r = canvasMaskRect(x, m);
    }
    x->maskrects->push_back(r);
    x->maskboxes->push_back(o);
    // Attaching makes the guide receive the mask's "tourmask_mousedown" notification. unloadStop
    // undoes it through "maskboxes".
    object_attach_byptr(x, o);
  }
}

// Attaches to each button so that its clicks reach guideNotify. A button named pv_presentation
// also adds "presentation" to "buttoncmds", since pvCommand will send that command to the view.
void addButtons(t_tourguide *x) {
  if (!x->stoppatcher) return;
  for (t_object *b = jpatcher_get_firstobject(x->stoppatcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (!o || object_class(o) != g_button) continue;
    object_attach_byptr(x, o);
    t_symbol *id = reinterpret_cast<t_tourbutton *>(o)->identifier;
    if (id && !std::strncmp(id->s_name, "pv_", 3)) x->buttoncmds->insert(gensym(id->s_name + 3));
  }
}

// Sets both the locked and the editing colour, so the window looks the same in either state.
void setBackground(t_object *patcher, const double (&c)[4]) {
  object_attr_setdouble_array(patcher, ps_locked_bgcolor, 4, c);
  object_attr_setdouble_array(patcher, ps_editing_bgcolor, 4, c);
}

// Loads one stop and lays it over the tour window. If the file can't be found or loaded, it
// returns with no stop shown, and the tour window stays open. It expects unloadStop to have run
// first, because it overwrites the pointers without freeing what they held.
void loadStop(t_tourguide *x, const Stop &st) {
  char buf[MAX_PATH_CHARS];
  short path = 0;
  if (!locate(st.patcher, buf, path)) return;
  // Listeners and tourpatcher objects look up their guide here while the file loads. The earlier
  // value is put back before the result is checked, so a failed load restores it too.
  t_object *previous = sGuideKey()->s_thing;
  sGuideKey()->s_thing = &x->ob;
  t_object *p = jpatcher_load(buf, path, 0, nullptr);
  sGuideKey()->s_thing = previous;
  if (!p) return;
  x->loaded = p;
  x->stoppatcher = p;
  // Looks only at the boxes on the top level of the loaded patcher and takes the first whose name
  // or title matches. Symbols are compared by pointer. If none matches, the whole patcher is
  // shown.
  if (st.subpatcher && st.subpatcher != ps_)
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      t_object *o = jbox_get_object(b);
      t_object *sub = o && zgetfn(o, gensym("subpatcher")) ? static_cast<t_object *>(object_method(o, gensym("subpatcher"), (void *)0, nullptr)) : nullptr;
      if (!sub) continue;
      if (object_attr_getsym(sub, ps_name) == st.subpatcher || object_attr_getsym(sub, ps_title) == st.subpatcher) {
        x->stoppatcher = sub;
        break;
      }
    }
  t_object *sp = x->stoppatcher;
  // For a transparent stop, the tour window takes over the stop's colour and the stop's own
  // becomes fully clear, so the colour fills the window behind the shade. The colour has to be
  // read before it is cleared. An opaque stop keeps its own colour, and the window gets the
  // guide's.
  if (st.transparent) {
    double c[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(sp, ps_locked_bgcolor, 4, c) == 4) setBackground(x->window, c);
    const double clear[4] = {0, 0, 0, 0};
    object_attr_setdouble_array(sp, ps_locked_bgcolor, 4, clear);
  } else {
    const double c[4] = {x->bgcolor.red, x->bgcolor.green, x->bgcolor.blue, x->bgcolor.alpha};
    setBackground(x->window, c);
  }
  // Held, not owned: the stop patcher goes before the guide.
  object_obex_storeflags(sp, sGuideKey(), &x->ob, 2);
  t_dictionary *opts = dictionary_new();
  dictionary_appendobject(opts, gensym("ownerview"), x->view);
  t_atom a[3];
  atom_setobj(a, sp);
  atom_setsym(a + 1, gensym("tourholder"));
  atom_setobj(a + 2, opts);
  x->stopview = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 3, a));
  // The dictionary would free the tour view with itself.
  dictionary_chuckentry(opts, gensym("ownerview"));
  object_free(opts);
  if (!x->stopview) return;
  object_attr_setobj(x->stopview, ps_owner, &x->ob);
  object_attr_setlong(sp, ps_noedit, st.lockedit);
  object_attr_setlong(x->view, gensym("overridelockedcommandenable"), 1);
  x->holder = static_cast<t_object *>(object_method(x->stopview, ps_getholder));
  t_rect r{0, 0, 0, 0};
  if (x->holder) object_method(x->holder, gensym("getpatcherrect"), &r);
  // The origin comes before setupMasks, because canvasMaskRect adds it to each mask that has no
  // command.
  x->originx = r.x;
  x->originy = r.y;
  setupMasks(x);
  addButtons(x);
  object_attach_byptr(x, x->stopview);
  if (TourHolderComponent *c = holderComponent(x->holder)) c->repaint();
}

// Switches to a stop by index. An index out of range, or a tour whose window is gone, changes
// nothing, not even "current".
void gotoIndex(t_tourguide *x, long index) {
  if (index < 0 || index >= (long)x->stops->size() || !x->window) return;
  const Stop st = (*x->stops)[(size_t)index];
  x->current = index;
  // Worked out before unloadStop and loadStop, because the outgoing and the incoming overlay both
  // read it. From stop 2 to stop 5 it is 2 - 5 = -3, a forward slide. At the start "previous" and
  // the index are both 0, so the first stop appears without one.
  x->direction = x->previous - index;
  x->previous = index;
  object_attr_setlong(x->window, ps_locked, st.locked);
  object_attr_setlong(x->window, ps_noedit, st.locked);
  unloadStop(x);
  loadStop(x, st);
  // Set after loading, since before that the stop patcher does not exist. It can still be null
  // here if the load failed.
  if (x->stoppatcher) object_attr_setlong(x->stoppatcher, ps_locked, st.locked);
  if (x->view) object_attr_setlong(x->view, ps_locked, st.locked);
}

// Creates the tour window and fetches its view. The dictionary is freed whether or not the window
// was made. If it was not, "window" stays null, and guideBang and zel_showtour take that to mean
// the tour did not start.
void makePatcher(t_tourguide *x) {
  t_dictionary *d = dictionary_new();
  t_atom r[4];
  atom_setfloat(r, 0);
  atom_setfloat(r + 1, 0);
  atom_setfloat(r + 2, (double)x->width);
  atom_setfloat(r + 3, (double)x->height);
  dictionary_appendatoms(d, ps_defrect, 4, r);
  // The title is one value whatever it holds.
  dictionary_appendsym(d, ps_title, x->title);
  dictionary_appendlong(d, ps_presentation, 0);
  t_atom a;
  atom_setobj(&a, d);
  x->window = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  object_free(d);
  if (!x->window) return;
  object_attr_setlong(x->window, ps_locked, x->locked);
  // From here on the guide hears of the window's "free", which is how closing the window ends the
  // tour.
  object_attach_byptr_register(x, x->window, ps_nobox);
  object_method(x->window, gensym("vis"));
  // The window cannot be resized.
  t_atom w[2];
  atom_setsym(w, ps_flags);
  atom_setsym(w + 1, gensym("nogrow"));
  typedmess(x->window, ps_window, 2, w);
  atom_setsym(w, ps_exec);
  typedmess(x->window, ps_window, 1, w);
  // Applying the flags remakes the window; show the new one.
  if (!jpatcher_get_firstview(x->window)) object_method(x->window, gensym("vis"));
  // Fetched only now, because the view that existed before the flags were applied may have been
  // replaced.
  x->view = jpatcher_get_firstview(x->window);
  if (x->view) {
    object_method(x->view, ps_vis);
    object_attr_setobj(x->view, ps_owner, &x->ob);
    // The overlay leaves the drawer's width uncovered; a drag would move it.
    object_attr_setlong(x->view, gensym("drawer_cantresize"), 1);
    object_attach_byptr(x, x->view);
  }
}

// Starts the tour once. Without stops, or with a window already open, nothing happens. The startup
// preference is switched off only when a window was really made.
void guideBang(t_tourguide *x) {
  if (x->stops->empty() || x->window) return;
  makePatcher(x);
  if (!x->window) return;
  gotoIndex(x, 0);
  preferences_setlong("startuptour", 0);
}

// A view command; a command that is an on/off attribute of the view (as
// "presentation") is toggled, since the message alone would set nothing.
void pvCommand(t_tourguide *x, t_symbol *s) {
  if (!x->view || !s || s == ps_) return;
  // The method wins when the view has both a method and an attribute of this name. A name that is
  // neither is sent as a message too.
  if (zgetfn(x->view, s) || !object_attr_get(x->view, s))
    typedmess(x->view, s, 0, nullptr);
  else
    object_attr_setlong(x->view, s, object_attr_getlong(x->view, s) ? 0 : 1);
}

// Clears the view's owner, then frees the window. The free comes back through guideNotify, which
// sets x->window to null and schedules the guide's own free, so the pointer is copied first and
// the guide is not used afterwards.
void endTour(t_tourguide *x) {
  if (!x->window) return;
  if (x->view) object_attr_setobj(x->view, ps_owner, nullptr);
  t_object *w = x->window;
  object_free(w);  // its "free" notification frees the guide
}

// Carries out a button's identifier. The fixed words and the "pv_" prefix are tested first and
// everything else is taken as a stop id, so a stop whose id is "next" or "end" can't be reached by
// a button. prev on the first stop and next on the last do nothing.
void doSelector(t_tourguide *x, t_symbol *s) {
  if (!s) return;
  const char *n = s->s_name;
  if (!std::strcmp(n, "prev")) {
    if (x->current > 0) gotoIndex(x, x->current - 1);
  } else if (!std::strcmp(n, "next")) {
    if (x->current + 1 < (long)x->stops->size()) gotoIndex(x, x->current + 1);
  } else if (!std::strcmp(n, "end")) {
    endTour(x);
  } else if (!std::strcmp(n, "unlock") || !std::strcmp(n, "lock")) {
    // One test serves both words: the first letter is l only for "lock".
    if (x->view) object_attr_setlong(x->view, ps_locked, n[0] == 'l' ? 1 : 0);
  } else if (!std::strcmp(n, "presentation") || !std::strcmp(n, "patching")) {
    // Both words start with p, so the second letter decides: "presentation" has r and gives 1,
    // "patching" has a and gives 0.
    if (x->view) object_attr_setlong(x->view, ps_presentation, n[0] == 'p' && n[1] == 'r' ? 1 : 0);
  } else if (!std::strcmp(n, "meta_lessons")) {
    t_atom a;
    atom_setsym(&a, ps_);
    if (auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, &a))) {
      object_method(p, ps_vis);
      if (t_object *v = jpatcher_get_firstview(p)) typedmess(v, gensym("lessonbrowser"), 0, nullptr);
    }
  } else if (!std::strcmp(n, "meta_docs")) {
    if (t_object *app = gensym("zel")->s_thing) typedmess(app, gensym("showunibrowser"), 0, nullptr);
  } else if (!std::strncmp(n, "pv_", 3)) {
    pvCommand(x, gensym(n + 3));
  } else {
    zel::learning::tourguide_gotostop(&x->ob, s);
  }
}

void deferredSelector(t_tourguide *x, t_symbol *s, long, t_atom *) { doSelector(x, s); }

void freeGuideLater(t_tourguide *x, t_symbol *, long, t_atom *) { object_free(x); }

// Receives the notifications of the objects the guide is attached to: clicks from buttons and
// masks, the freeing of window and view, changes of patch cords, and changes of the view's
// attributes.
t_zel_err guideNotify(t_tourguide *x, t_symbol *s, t_symbol *msg, t_object *sender, void *data) {
  (void)s;
  if (msg == gensym("tour_mouseup")) {
    // Deferred because the action may go to another stop, which frees the patcher holding the very
    // button that is still sending this message.
    defer_low(x, asMethod(deferredSelector), static_cast<t_symbol *>(data), 0, nullptr);
  } else if (msg == gensym("tourmask_mousedown")) {
    pvCommand(x, static_cast<t_symbol *>(data));
  } else if (msg == ps_free && sender == x->window) {
    // The view goes with its window, so both pointers are dropped. The guide is freed later and
    // not here, as the window is still in the middle of its own free.
    x->window = nullptr;
    x->view = nullptr;
    defer_low(x, asMethod(freeGuideLater), nullptr, 0, nullptr);
  } else if (msg == ps_free && sender == x->view) {
    x->view = nullptr;
  } else if ((msg == ps_lineconnected || msg == ps_linedisconnected) && data) {
    t_object *cord = static_cast<t_object *>(data);
    t_object *b1 = jpatchline_get_box1(cord), *b2 = jpatchline_get_box2(cord);
    if (b1 && b2) {
      // Walks a copy, so a listener that joins or leaves during the calls does not disturb the
      // loop.
      const std::vector<t_object *> now = *x->listeners;
      for (t_object *l : now) object_method(l, msg, b1, b2);
    }
  } else if (msg == ps_attr_modified && sender == x->view && x->view) {
    auto *attr = static_cast<t_object *>(data);
    t_symbol *name = attr ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
    if (name == ps_rect) {
      // A change of the view's rectangle refits the overlay first and then moves the holes, which
      // depend on the new patcherRect.
      if (TourHolderComponent *c = holderComponent(x->holder)) c->updateOwnerRect();
      updateMasks(x);
    } else if (name == ps_locked && x->stoppatcher) {
      // Keeps the stop in step with the tour window, so the "lock" and "unlock" buttons, which set
      // only the view, affect the stop as well.
      object_attr_setlong(x->stoppatcher, ps_locked, object_attr_getlong(x->view, ps_locked));
    }
  }
  return KERR_NONE;
}

// Answers 0 for a command that the current stop names through a mask or a "pv_" button, and 1 for
// every other command.
void guideUpdatecommand(t_tourguide *x, t_symbol *cmd, long *handled) {
  long h = 1;
  if (x->buttoncmds->count(cmd))
    h = 0;
  else if (!x->maskcmds->empty() && x->maskcmds->count(cmd))
    h = 0;
  if (handled) *handled = h;
}

// Shows a fixed test patcher as a locked, transparent stop. "current" does not change, so prev and
// next go on from the stop that was there before.
void guideDblclick(t_tourguide *x) {
  Stop st;
  st.patcher = gensym("tourtester.zelpat");
  if (!x->window) return;
  unloadStop(x);
  loadStop(x, st);
}

void *guideNew(t_symbol *name) {
  auto *x = static_cast<t_tourguide *>(object_alloc(g_guide));
  if (!x) return nullptr;
  x->file = name ? name : ps_;
  x->stops = new std::vector<Stop>;
  x->ids = new std::map<t_symbol *, long>;
  x->maskcmds = new std::set<t_symbol *>;
  x->buttoncmds = new std::set<t_symbol *>;
  x->maskrects = new std::vector<juce::Rectangle<double>>;
  x->maskboxes = new std::vector<t_object *>;
  x->listeners = new std::vector<t_object *>;
  // No stop has been shown yet. The first gotoIndex replaces it.
  x->current = -1;
  x->previous = 0;
  x->width = 800;
  x->height = 600;
  x->title = symbol_tr(gensym("Welcome"));
  if (!x->title) x->title = gensym("Welcome");
  x->locked = 1;
  x->overlay = s_tourguide_defaultoverlay;
  x->bgcolor = s_tourguide_defaultbgcolor;
  // Comes last, so that the file's values override the defaults and the containers it fills
  // already exist.
  tourguide_read(x);
  return x;
}

// The flag comes first because unloading the stop hides its overlay, which must not start a slide
// now. unloadStop still uses the containers, so they are deleted at the end.
void guideFree(t_tourguide *x) {
  x->freeing = 1;
  unloadStop(x);
  if (x->window) {
    // Detached before it is freed; otherwise the window's "free" notification would schedule a
    // second free of this guide.
    object_detach_byptr(x, x->window);
    t_object *w = x->window;
    x->window = nullptr;
    object_free(w);
  }
  delete x->stops;
  delete x->ids;
  delete x->maskcmds;
  delete x->buttoncmds;
  delete x->maskrects;
  delete x->maskboxes;
  delete x->listeners;
}

// ---- mask and button boxes

void *maskNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = zel::learning::uibox::make<t_tourmask>(g_mask, argc, argv);
  if (x && !x->command) x->command = ps_;
  return x;
}
void maskFree(t_tourmask *x) { jbox_free(&x->box.ob); }

// Draws a dashed frame with an optional centred text. The half pixel offset puts the one pixel
// line on pixel centres: in a 50 by 50 box it runs from 0.5 to 49.5. A text 20 wide and 12 high
// starts at x 15 with its baseline at y 29. The font is chosen before measuring, since the size
// depends on it.
void outline(t_object *view, t_jbox *box, double dash, t_symbol *text) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = zel::learning::uibox::rectIn(&box->ob, view);
  const double dashes[2] = {dash, dash};
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_set_line_width(g, 1);
  jgraphics_set_dash(g, dashes, 2, 0);
  jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
  jgraphics_stroke(g);
  if (text && text != ps_ && text->s_name[0]) {
    jgraphics_select_font_face(g, systemfontname(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 11);
    double w = 0, h = 0;
    jgraphics_text_measure(g, text->s_name, &w, &h);
    jgraphics_move_to(g, (r.width - w) / 2, (r.height + h) / 2 - 2);
    jgraphics_show_text(g, text->s_name);
  }
}

bool viewLocked(t_object *view) { return view && object_attr_getlong(view, ps_locked); }

void maskPaint(t_tourmask *x, t_object *view) {
  // The outline shows only in an unlocked view, so a locked tour shows just the hole.
  if (!viewLocked(view)) outline(view, &x->box, 4, x->command);
}
t_atom_long maskMousedown(t_object *self, t_object *, long, double, double) {
  auto *x = reinterpret_cast<t_tourmask *>(self);
  // "clickenabled" governs only clicks on the box itself. maskToolbarmousedown, reached from the
  // overlay, sends the command whatever its value.
  if (x->clickenabled) object_notify(x, gensym("tourmask_mousedown"), x->command);
  return 1;
}
void maskToolbarmousedown(t_tourmask *x) { object_notify(x, gensym("tourmask_mousedown"), x->command); }

void *buttonNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = zel::learning::uibox::make<t_tourbutton>(g_button, argc, argv);
  if (x && !x->identifier) x->identifier = ps_;
  return x;
}
// Takes back the previous registration first, so repeated calls never leave the button registered
// twice. A button that is not in a patcher ends up not listening.
void buttonListen(t_tourbutton *x, bool on) {
  if (x->listening) {
    jpatcher_removeboxlistener(x->listening, &x->box.ob);
    x->listening = nullptr;
  }
  if (!on) return;
  t_object *p = nullptr;
  object_obex_lookup(x, ps_pound_P, &p);
  if (p) {
    jpatcher_addboxlistener(p, &x->box.ob);
    x->listening = p;
  }
}
void buttonFree(t_tourbutton *x) {
  // Done before jbox_free, so the patcher's list of box listeners does not keep a pointer to a
  // freed button.
  buttonListen(x, false);
  jbox_free(&x->box.ob);
}
void buttonPaint(t_tourbutton *x, t_object *view) {
  if (!viewLocked(view) && !x->unlockedclick) outline(view, &x->box, 2, x->identifier);
}
t_atom_long buttonMousedown(t_object *self, t_object *, long, double, double) {
  auto *x = reinterpret_cast<t_tourbutton *>(self);
  // guideNotify has no branch for this message; the guide acts on the release.
  object_notify(x, gensym("tour_mousedown"), x->identifier);
  return 1;
}
t_atom_long buttonMouseup(t_object *self, t_object *, long, double, double) {
  auto *x = reinterpret_cast<t_tourbutton *>(self);
  object_notify(x, gensym("tour_mouseup"), x->identifier);
  return 1;
}
t_atom_long buttonEnter(t_object *self, t_object *view, long, double, double) {
  jmouse_setcursor(view, self, JMOUSE_CURSOR_POINTINGHAND);
  return 0;
}
t_atom_long buttonLeave(t_object *self, t_object *view, long, double, double) {
  jmouse_setcursor(view, self, JMOUSE_CURSOR_ARROW);
  return 0;
}
void buttonBoxmouse(t_tourbutton *x, t_symbol *msg, t_object *box) {
  // The listener is registered with the whole patcher, so events of other boxes arrive here too,
  // and only those of this button count.
  if (x->unlockedclick && box == &x->box.ob) object_notify(x, msg, x->identifier);
}
void buttonBoxmousedown(t_tourbutton *x, t_object *box) { buttonBoxmouse(x, gensym("tour_mousedown"), box); }
void buttonBoxmouseup(t_tourbutton *x, t_object *box) { buttonBoxmouse(x, gensym("tour_mouseup"), box); }
t_zel_err buttonSetUnlockedclick(t_tourbutton *x, t_object *, long ac, t_atom *av) {
  x->unlockedclick = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  buttonListen(x, x->unlockedclick != 0);
  jbox_redraw(&x->box.ob);
  return KERR_NONE;
}

// ---- the tour window's scripting object

void *tourpatcherNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_tourpatcher *>(object_alloc(g_tourpatcher));
  if (!x) return nullptr;
  t_object *g = nullptr;
  if (t_object *loading = ps_pound_P->s_thing) object_obex_lookup(loading, sGuideKey(), &g);
  // While loadStop is loading the file, the guide is not yet stored in the patcher, so the
  // symbol's s_thing supplies it. The lookup above serves boxes made later.
  if (!isGuide(g)) g = sGuideKey()->s_thing;
  if (!isGuide(g) || !reinterpret_cast<t_tourguide *>(g)->window) return x;
  // Made as though in the tour window, so that it scripts that patcher.
  t_object *was = ps_pound_P->s_thing;
  ps_pound_P->s_thing = reinterpret_cast<t_tourguide *>(g)->window;
  x->thispatcher = static_cast<t_object *>(object_new(ps_box, gensym("thispatcher")));
  // Put back at once, so that boxes created after this one belong to the patcher that is really
  // loading.
  ps_pound_P->s_thing = was;
  return x;
}

void tourpatcherFree(t_tourpatcher *x) {
  if (x->thispatcher) object_free(x->thispatcher);
  x->thispatcher = nullptr;
}

void tourpatcherAnything(t_tourpatcher *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->thispatcher) typedmess(x->thispatcher, s, (short)argc, argv);
}

// ---- the listener

t_symbol *nameOf(t_object *box) {
  t_symbol *v = object_attr_getsym(box, ps_varname);
  if (v && v != ps_ && v->s_name[0]) return v;
  t_object *o = jbox_get_object(box);
  return o ? object_classname(o) : ps_;
}

void *listenerNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_tourlistener *>(object_alloc(g_listener));
  if (!x) return nullptr;
  x->outlet = outlet_new(x, nullptr);
  // Set only while loadStop is loading a patcher. A listener created at another time joins no
  // guide and gets no cord messages from one.
  t_object *g = sGuideKey()->s_thing;
  if (isGuide(g)) {
    x->guide = reinterpret_cast<t_tourguide *>(g);
    x->guide->listeners->push_back(&x->ob);
  }
  return x;
}

void listenerFree(t_tourlistener *x) {
  if (!x->guide) return;
  auto &v = *x->guide->listeners;
  v.erase(std::remove(v.begin(), v.end(), &x->ob), v.end());
}

void listenerOutput(t_tourlistener *x, t_symbol *s, long argc, t_atom *argv) {
  outlet_anything(x->outlet, s, (short)argc, argv);
}

// The names are looked up now and the output is deferred, because by the time it runs the boxes
// may have been deleted. The result is a message such as "lineconnected" followed by the two
// names.
void listenerCord(t_tourlistener *x, t_symbol *msg, t_object *b1, t_object *b2) {
  t_atom a[2];
  atom_setsym(a, nameOf(b1));
  atom_setsym(a + 1, nameOf(b2));
  defer_low(x, asMethod(listenerOutput), msg, 2, a);
}
void listenerConnected(t_tourlistener *x, t_object *b1, t_object *b2) { listenerCord(x, ps_lineconnected, b1, b2); }
void listenerDisconnected(t_tourlistener *x, t_object *b1, t_object *b2) {
  listenerCord(x, ps_linedisconnected, b1, b2);
}

// Adds an attribute that is stored directly in the object at "offset", is saved with the patcher
// and repaints the box when it changes. "set" may be null when plain storage is enough.
void addSaved(t_class *c, const char *name, t_symbol *type, long offset, method set, const char *style,
              const char *label) {
  class_addattr(c, attr_offset_new(name, type, 0, nullptr, set, offset));
  class_attr_addattr_parse(c, name, "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
  if (style) class_attr_addattr_parse(c, name, "style", ps_symbol, 0, style);
  if (label) class_attr_addattr_parse(c, name, "label", ps_symbol, 0, label);
}

}  // namespace

namespace zel::learning {

// Copies a snapshot for the caller. The object pointers in it still belong to the tour and go
// stale when the stop changes or the window closes. For anything but a guide it returns false and
// leaves "out" alone.
bool tourguide_state(t_object *guide, TourState &out) {
  if (!isGuide(guide)) return false;
  auto *x = reinterpret_cast<t_tourguide *>(guide);
  out.stops = (long)x->stops->size();
  out.current = x->current;
  out.width = x->width;
  out.height = x->height;
  out.locked = x->locked;
  out.title = x->title;
  out.window = x->window;
  out.view = x->view;
  out.stoppatcher = x->stoppatcher;
  out.holder = x->holder;
  out.masks = (long)x->maskrects->size();
  return true;
}

void *tourguide_overlay(t_object *guide) {
  if (!isGuide(guide)) return nullptr;
  // Cast to juce::Component before it becomes a void pointer, because the class has two bases and
  // the caller can only cast back to the type that was put in.
  return static_cast<juce::Component *>(holderComponent(reinterpret_cast<t_tourguide *>(guide)->holder));
}

void tourguide_gotostop(t_object *guide, t_symbol *id) {
  if (!isGuide(guide)) return;
  auto *x = reinterpret_cast<t_tourguide *>(guide);
  // A null id is treated like an unknown one: an error is posted and the current stop stays.
  auto it = id ? x->ids->find(id) : x->ids->end();
  if (it == x->ids->end()) {
    object_error(guide, "no tour stop %s", id ? id->s_name : "");
    return;
  }
  gotoIndex(x, it->second);
}

void tourguide_doselector(t_object *guide, t_symbol *identifier) {
  // Runs at once, without the deferral that guideNotify uses for clicks, so it must not be called
  // from inside a button's own handler.
  if (isGuide(guide)) doSelector(reinterpret_cast<t_tourguide *>(guide), identifier);
}

}  // namespace zel::learning

extern "C" {

// Registers all classes once; later calls return at the first line. The class pointers have to be
// set before a tour loads, because setupMasks and addButtons recognise boxes by comparing with
// them.
void tourguide_initclass(void) {
  if (g_guide) return;
  t_class *c = class_new("tourguide", asMethod(guideNew), asMethod(guideFree), sizeof(t_tourguide), nullptr,
                         atomtype_defsym, 0);
  if (!c) return;
  class_addmethod(c, asMethod(guideDblclick), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(guideNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(guideBang), "bang", 0);
  class_addmethod(c, asMethod(guideUpdatecommand), "updatecommand", atomtype_cant, 0);
  class_register(ps_box, c);
  g_guide = c;

  t_class *h = class_new("tourholder", asMethod(holderNew), asMethod(holderFree), sizeof(t_tourholder), nullptr,
                         atomtype_gimme, 0);
  class_addattr(h, attr_offset_new("ownerview", ps_object, 0, nullptr, asMethod(holderSetOwnerview),
                                   (long)offsetof(t_tourholder, ownerview)));
  class_addattr(h, attr_offset_new("assoc", ps_object, 0, nullptr, nullptr, (long)offsetof(t_tourholder, assoc)));
  struct Row {
    const char *name;
    method fn;
  };
  // The holder's methods are called directly with C arguments. "setrect" is accepted but does
  // nothing, because the overlay takes its size from the frame.
  const Row rows[] = {
      {"notify", asMethod(holderNotify)},
      {"vis", asMethod(holderVis)},
      {"invis", asMethod(holderInvis)},
      {"getrect", asMethod(holderGetrect)},
      {"getpatcherrect", asMethod(holderGetpatcherrect)},
      {"setrect", asMethod(holderNothing)},
      {"getdefaultfocuscomponent", asMethod(holderFocus)},
      {"getcomponentpeer", asMethod(holderPeer)},
      {"paintsbackground", asMethod(holderYes)},
      {"helpok", asMethod(holderHelpok)},
      {"setguide", asMethod(holderSetguide)},
  };
  for (const Row &r : rows) class_addmethod(h, r.fn, r.name, atomtype_cant, 0);
  class_register(ps_nobox, h);
  g_holder = h;

  t_class *m = class_new("tourmask", asMethod(maskNew), asMethod(maskFree), sizeof(t_tourmask), nullptr,
                         atomtype_gimme, 0);
  m->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(m, 0);
  addSaved(m, "command", ps_symbol, (long)offsetof(t_tourmask, command), nullptr, nullptr, nullptr);
  addSaved(m, "clickenabled", ps_char, (long)offsetof(t_tourmask, clickenabled), nullptr, "onoff", nullptr);
  class_addmethod(m, asMethod(maskPaint), "paint", atomtype_cant, 0);
  class_addmethod(m, asMethod(maskMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(m, asMethod(maskToolbarmousedown), "toolbarmousedown", atomtype_cant, 0);
  class_addmethod(m, asMethod(jbox_notify), "notify", atomtype_cant, 0);
  class_attr_addattr_parse(m, "patching_rect", "default", ps_float64, 0, "0. 0. 50. 50.");
  class_register(ps_box, m);
  g_mask = m;

  t_class *b = class_new("tourbutton", asMethod(buttonNew), asMethod(buttonFree), sizeof(t_tourbutton), nullptr,
                         atomtype_gimme, 0);
  b->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(b, 0);
  addSaved(b, "identifier", ps_symbol, (long)offsetof(t_tourbutton, identifier), nullptr, nullptr, nullptr);
  addSaved(b, "unlockedclick", ps_char, (long)offsetof(t_tourbutton, unlockedclick),
           asMethod(buttonSetUnlockedclick), "onoff", "Unlocked Click");
  const Row brows[] = {
      {"paint", asMethod(buttonPaint)},           {"mousedown", asMethod(buttonMousedown)},
      {"mouseup", asMethod(buttonMouseup)},       {"mouseenter", asMethod(buttonEnter)},
      {"mouseleave", asMethod(buttonLeave)},      {"boxmousedown", asMethod(buttonBoxmousedown)},
      {"boxmouseup", asMethod(buttonBoxmouseup)}, {"notify", asMethod(jbox_notify)},
  };
  for (const Row &r : brows) class_addmethod(b, r.fn, r.name, atomtype_cant, 0);
  class_attr_addattr_parse(b, "patching_rect", "default", ps_float64, 0, "0. 0. 50. 50.");
  class_register(ps_box, b);
  g_button = b;

  t_class *l = class_new("tourlistener", asMethod(listenerNew), asMethod(listenerFree), sizeof(t_tourlistener),
                         nullptr, atomtype_gimme, 0);
  class_addmethod(l, asMethod(listenerConnected), "lineconnected", atomtype_cant, 0);
  class_addmethod(l, asMethod(listenerDisconnected), "linedisconnected", atomtype_cant, 0);
  class_register(ps_box, l);
  g_listener = l;

  t_class *tp = class_new("tourpatcher", asMethod(tourpatcherNew), asMethod(tourpatcherFree), sizeof(t_tourpatcher),
                          nullptr, atomtype_gimme, 0);
  class_addmethod(tp, asMethod(tourpatcherAnything), "anything", atomtype_gimme, 0);
  class_register(ps_box, tp);
  g_tourpatcher = tp;

  for (const char *s : {"tour_mousedown", "tour_mouseup", "tourmask", "tourbutton", "prev", "end",
                        "tourmask_mousedown", "lockedit"})
    gensym(s);
}

// Starts a tour and returns its guide, or null if no window came up. The caller does not own a
// returned guide: when the window closes, the guide frees itself, and the pointer is no longer
// valid.
t_object *zel_showtour(const char *name) {
  tourguide_initclass();
  t_atom a;
  atom_setsym(&a, gensym(name ? name : ""));
  auto *g = static_cast<t_object *>(object_new_typed(ps_box, gensym("tourguide"), 1, &a));
  if (!g) return nullptr;
  object_method(g, ps_bang);
  if (!reinterpret_cast<t_tourguide *>(g)->window) {
    // A tour that did not start has nothing to free it later.
    object_free(g);
    return nullptr;
  }
  return g;
}

}  // extern "C"
