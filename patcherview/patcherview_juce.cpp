// The JUCE side of the user interface: start-up and shut-down, the listener
// that brackets every dispatched JUCE event in a kernel event context, and
// the mouse listeners through which objects follow the mouse over a canvas.
#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/host/jsvg.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/lookandfeels.h"
#include "uikit/sysmenu.h"
#include "zel/class.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jfont.h"
#include "zel/keycodes.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/post.h"
#include "zel/symbol.h"

// Turns JUCE's event notifications into kernel event contexts of the user
// interface class.
class PatcherviewEventContextListener : public juce::EventContextListener {
 public:
  // The parameter is cast to t_object without a check, so whoever opens a context must pass a
  // kernel object's pointer and no other kind.
  void eventContextBegin(EventContextType type, void *parameter, int) override {
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, codeFor(type), 0, static_cast<t_object *>(parameter));
  }
  // Nothing tells which context ends, so the begin and end calls have to come in properly nested
  // pairs.
  void eventContextEnd(int) override { eventcontext_end(); }

  // A type without a case still opens a context, with the code for none, so that the end call that
  // follows has something to close.
  static t_atom_long codeFor(EventContextType type) {
    switch (type) {
      case mouseContext: return EVENTCONTEXT_CODE_MOUSE;
      case keyboardContext: return EVENTCONTEXT_CODE_KEYBOARD;
      case commandContext: return EVENTCONTEXT_CODE_COMMAND;
      case paintContext: return EVENTCONTEXT_CODE_PAINT;
      case windowContext: return EVENTCONTEXT_CODE_WINDOW;
      default: return EVENTCONTEXT_CODE_NONE;
    }
  }
};

// Hands the mouse events of a canvas and its children to a client object,
// in canvas coordinates.
class PatcherviewMouseListener : public juce::MouseListener {
 public:
  // Only counts itself here. The caller registers it with the canvas, while the destructor takes
  // the registration back.
  PatcherviewMouseListener(t_patcherview *view, t_object *client) : view_(view), client_(client) { ++s_live; }
  // Reads the canvas through the view, so the view must be alive, and its canvas field either
  // valid or null, whenever a listener is deleted.
  ~PatcherviewMouseListener() override {
    if (view_ && view_->canvas) view_->canvas->removeMouseListener(this);
    --s_live;
  }
  static inline int s_live = 0;

  void mouseMove(const juce::MouseEvent &e) override { send(ps_mousemove, e); }
  void mouseEnter(const juce::MouseEvent &e) override { send(ps_mouseenter, e); }
  void mouseExit(const juce::MouseEvent &e) override { send(ps_mouseleave, e); }
  void mouseDown(const juce::MouseEvent &e) override { send(ps_mousedown, e); }
  void mouseDrag(const juce::MouseEvent &e) override { send(ps_mousedrag, e); }
  void mouseUp(const juce::MouseEvent &e) override { send(ps_mouseup, e); }
  void mouseDoubleClick(const juce::MouseEvent &e) override { send(ps_mousedoubleclick, e); }
  // Repeats the steps of send because the wheel method takes two more arguments, the deltas
  // widened from float to double.
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override {
    if (!client_) return;
    t_pt p;
    long mods = 0;
    if (!getMouseCoordinatesAndModifiers(e, p, mods)) return;
    t_symbol *s = ps_mousewheel;
    if (method m = object_method_direct_getmethod(client_, s)) {
      // The method is called on the object this look-up answers for the message, which need not be
      // the client itself.
      auto *target = static_cast<t_object *>(object_method_direct_getobject(client_, s));
      zel::invoke<void>(m, target, &view_->ob, p, mods, (double)wheel.deltaX, (double)wheel.deltaY);
    }
  }

  t_object *getClient() const { return client_; }

  // The event's point in canvas coordinates and the program's modifier bits.
  bool getMouseCoordinatesAndModifiers(const juce::MouseEvent &e, t_pt &p, long &mods) const {
    // Without a canvas there is no coordinate system to answer in, so the callers drop the event.
    PatcherComponent *canvas = view_ ? view_->canvas : nullptr;
    if (!canvas) return false;
    // Events of child components arrive with positions relative to the child, so they are first
    // brought into the canvas's own space.
    const auto rel = e.getEventRelativeTo(canvas);
    const auto &zoom = canvas->getZoomController();
    // The offset is in zoomed pixels and must go before the zoom is undone. With a content point
    // of 250, an offset of 50 and an inverse transform that halves, the result is (250 - 50) / 2 =
    // 100; the other order would give 75.
    const auto local = zoom.getContentComponent().getLocalPoint(canvas, rel.getPosition()) - zoom.getOriginOffset();
    // Converted to float before the transform, which changes both in place, so that fractions
    // survive: 201 halved is 100.5.
    float x = (float)local.x, y = (float)local.y;
    zoom.getInverseTransform().transformPoint(x, y);
    p = {x, y};
    mods = zel_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
    return true;
  }

 private:
  void send(t_symbol *s, const juce::MouseEvent &e) {
    if (!client_) return;
    t_pt p;
    long mods = 0;
    if (!getMouseCoordinatesAndModifiers(e, p, mods)) return;
    // A client without the method gets the kernel's do-nothing function.
    if (method m = object_method_direct_getmethod(client_, s)) {
      auto *target = static_cast<t_object *>(object_method_direct_getobject(client_, s));
      zel::invoke<void>(m, target, &view_->ob, p, mods);
    }
  }

  // Neither pointer is owned. A client has to be removed with removemouselistener before it is
  // freed, because events go to it through this raw pointer.
  t_patcherview *view_;
  t_object *client_;
};

namespace zel::patcherview {
namespace {

using zel::asMethod;

// Owned here: JUCE's desktop keeps only a pointer to the default look and feel, so it has to be
// unset there before it is deleted.
juce::LookAndFeel *g_lookAndFeel = nullptr;
PatcherviewEventContextListener *g_eventListener = nullptr;
juce::TooltipWindow *g_tooltipWindow = nullptr;
bool g_fontFallback = true;
// Read when a canvas is made, so a change reaches patchers opened after it.
bool g_bufferCordsToImage = false;
bool g_guiStarted = false;

// Answers 0, or -1 when nothing was added. A client that is already listening is not looked for:
// adding it twice makes two listeners, and it then hears each event twice until
// removemouselistener deletes both.
long addmouselistener(t_patcherview *x, t_object *client) {
  if (!x || !client || !x->canvas) return -1;
  auto *listener = new PatcherviewMouseListener(x, client);
  // The true asks for the events of all nested children too, not just those on the bare canvas.
  x->canvas->addMouseListener(listener, true);
  if (!x->mouselisteners) x->mouselisteners = linklist_new();
  if (!x->mouselisteners) {
    // The destructor also takes the listener off the canvas, so no separate undo is needed.
    delete listener;
    return -1;
  }
  // The items are C++ objects, not kernel objects, so the list may only refer to them;
  // removemouselistener and freeMouseListeners delete them.
  linklist_flags(x->mouselisteners, ownflag_reference);
  linklist_append(x->mouselisteners, listener);
  return 0;
}

long removemouselistener(t_patcherview *x, t_object *client) {
  if (!x || !client || !x->mouselisteners) return -1;
  // Matches are gathered before any is removed. Taking out item 0 during the walk would move item
  // 1 into its place, and the walk, going on at 1, would miss it.
  std::vector<PatcherviewMouseListener *> gone;
  for (long i = 0; auto *l = static_cast<PatcherviewMouseListener *>(linklist_getindex(x->mouselisteners, i)); ++i)
    if (l->getClient() == client) gone.push_back(l);
  for (auto *l : gone) {
    // Chucking unlinks the item without freeing it, which leaves the one delete to the next line.
    linklist_chuckobject(x->mouselisteners, l);
    delete l;
  }
  return gone.empty() ? -1 : 0;
}

}  // namespace

void addMouseListenerMethods(t_class *c) {
  class_addmethod(c, asMethod(addmouselistener), "addmouselistener", atomtype_cant, 0);
  class_addmethod(c, asMethod(removemouselistener), "removemouselistener", atomtype_cant, 0);
}

// Must run while the canvas still exists, since each listener's destructor unregisters from it.
// The pointers are copied out first because the list is gone, and the view's field null, by the
// time the listeners are deleted.
void freeMouseListeners(t_patcherview *x) {
  if (!x->mouselisteners) return;
  std::vector<PatcherviewMouseListener *> all;
  for (long i = 0; auto *l = static_cast<PatcherviewMouseListener *>(linklist_getindex(x->mouselisteners, i)); ++i)
    all.push_back(l);
  linklist_chuck(x->mouselisteners);
  x->mouselisteners = nullptr;
  for (auto *l : all) delete l;
}

int liveMouseListeners() { return PatcherviewMouseListener::s_live; }

int maxDeferredPaintRects() { return neighbours::max_deferred_paint_rects(); }

}  // namespace zel::patcherview

using namespace zel::patcherview;

extern "C" {

// Calls after the first do nothing until patcherview_uninitjuce has run. JUCE has to be up before
// the desktop, the message manager and the tooltip window are used.
void patcherview_initjuce(void) {
  if (g_guiStarted) return;
  g_guiStarted = true;
  juce::initialiseJuce_GUI();
  jfont_copy_juce_platform_fontname(nullptr, 0);
  if (!g_lookAndFeel) {
    g_lookAndFeel = zel::uikit::newApplicationLookAndFeel();
    juce::Desktop::getInstance().setDefaultLookAndFeel(g_lookAndFeel);
  }
  if (!g_eventListener) {
    g_eventListener = new PatcherviewEventContextListener();
    juce::MessageManager::getInstance()->addEventContextListener(g_eventListener);
  }
  // With no parent the tooltip window lives on the desktop and serves all windows; tips appear
  // after 700 milliseconds.
  if (!g_tooltipWindow) g_tooltipWindow = new juce::TooltipWindow(nullptr, 700);
}

void patcherview_uninitjuce(void) {
  // Windows still open here (a quit without questions leaves the patchers,
  // and so their crash-recovery logs, as they are) leave the desktop while
  // the toolkit is there: no native window outlives it.
  if (g_guiStarted) {
    auto &desktop = juce::Desktop::getInstance();
    // Counts down because removeFromDesktop shortens the desktop's list; counting up would skip
    // the component that moves into the freed place.
    for (int i = desktop.getNumComponents(); --i >= 0;)
      if (juce::Component *c = desktop.getComponent(i)) c->removeFromDesktop();
  }
  delete g_tooltipWindow;
  g_tooltipWindow = nullptr;
  if (g_eventListener) {
    // Asks without creating, so that shutting down never makes a new message manager. The listener
    // is unregistered before it is deleted, or JUCE would call a dead object.
    if (auto *mm = juce::MessageManager::getInstanceWithoutCreating()) mm->removeEventContextListener(g_eventListener);
    delete g_eventListener;
    g_eventListener = nullptr;
  }
  // Both shutdowns run before JUCE's own, and also when the start-up never ran.
  jgraphics_shutdown();
  sysmenu_shutdown();
  if (g_lookAndFeel) {
    // Resets the default only if it is still this one, so a look and feel set by someone else
    // stays. Null brings back JUCE's built-in default.
    if (&juce::Desktop::getInstance().getDefaultLookAndFeel() == g_lookAndFeel)
      juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
    delete g_lookAndFeel;
    g_lookAndFeel = nullptr;
  }
  // Only a start-up that ran is undone.
  if (g_guiStarted) juce::shutdownJuce_GUI();
  // Cleared last, so a later patcherview_initjuce starts everything afresh.
  g_guiStarted = false;
}

// The limit is narrowed to int when it is stored, while the posted text shows the long as given.
void zel_set_maxdeferredpaintrects(long n) {
  post("Max of %ld paint rectangles will be deferred", n);
  neighbours::set_max_deferred_paint_rects((int)n);
}

void zel_set_enablefontfallback(long flag) { g_fontFallback = flag != 0; }

long zel_get_enablefontfallback(void) { return g_fontFallback ? 1 : 0; }

// Any nonzero flag counts as on and reads back as 1: setting 5 answers 1.
void zel_set_buffercordstoimage(long flag) { g_bufferCordsToImage = flag != 0; }

long zel_get_buffercordstoimage(void) { return g_bufferCordsToImage ? 1 : 0; }

}  // extern "C"
