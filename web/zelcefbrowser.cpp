/*
 * Wraps a browser in an object whose methods a host calls by name to load pages and pass on size
 * changes, focus, keys and mouse events. Each instance holds a render handler and a client, made
 * together and let go together when it is freed. Input looks up the engine's browser host anew on
 * every call, so events that arrive while there is none are dropped. Cursor changes travel the
 * other way, to a method of the embedding host. The class has to be registered before an instance
 * can be made or the accessors at the end can answer with anything but null.
 */
#include "web/zelcefbrowser.h"

#include <cmath>
#include <limits>

#include "web/ZelCefClient.h"
#include "web/ZelCefRenderHandler.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

// ob has to stay the first member, because pointers to this struct and to t_object are cast into
// each other. host is borrowed and never released here; the other two pointers are released in
// zelcefbrowser_free.
struct t_zelcefbrowser {
  t_object ob;
  t_object *host;
  ZelCefRenderHandler *renderHandler;
  ZelCefClient *client;
};

// Stays null until registration is complete. The accessors compare against it to recognise an
// instance.
t_class *s_zelcefbrowser_class = nullptr;

// Translates the host's modifier bits one by one, as the two sets number them differently. 18 (2 +
// 16) gives shift and the left button; bits above 256 are ignored.
uint32_t flagsOf(long bits) {
  uint32_t f = 0;
  if (bits & 1) f |= EVENTFLAG_COMMAND_DOWN;
  if (bits & 2) f |= EVENTFLAG_SHIFT_DOWN;
  if (bits & 4) f |= EVENTFLAG_CONTROL_DOWN;
  if (bits & 8) f |= EVENTFLAG_ALT_DOWN;
  if (bits & 16) f |= EVENTFLAG_LEFT_MOUSE_BUTTON;
  if (bits & 32) f |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
  if (bits & 64) f |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
  if (bits & 128) f |= EVENTFLAG_ALT_DOWN;
  if (bits & 256) f |= EVENTFLAG_CAPS_LOCK_ON;
  return f;
}

// Casting a double that int cannot hold is undefined, so the limits are applied first: 12.9 gives
// 12, 1e12 gives the largest int. Only NaN differs from itself, and it gives 0.
int truncated(double d) {
  if (!(d == d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

// Null for a missing client as well as a missing browser host, so callers need just one test. The
// result is not kept between calls.
CefBrowserHost *hostOf(t_zelcefbrowser *x) { return x && x->client ? zel::web::browserHost(x->client) : nullptr; }

CefMouseEvent mouseEvent(t_pt pt, long modifiers) {
  CefMouseEvent m;
  m.x = truncated(pt.x);
  m.y = truncated(pt.y);
  m.modifiers = flagsOf(modifiers);
  return m;
}

void *zelcefbrowser_new(t_object *host) {
  auto *x = static_cast<t_zelcefbrowser *>(object_alloc(s_zelcefbrowser_class));
  if (!x) return nullptr;
  x->host = host;
  // The handler's context word is this instance, so a host with several
  // browsers can tell them apart.
  x->renderHandler = new ZelCefRenderHandler(x, host);
  // The client reports to this instance as its owner. The reference taken next is the one
  // zelcefbrowser_free gives back.
  x->client = new ZelCefClient(x->renderHandler, reinterpret_cast<t_object *>(x));
  x->client->AddRef();
  return x;
}

// The browser is closed while the client still has its owner, then the link is cut and the
// reference dropped. The render handler goes last because the client was built on it. Both tests
// allow for an instance that never got that far.
void zelcefbrowser_free(t_zelcefbrowser *x) {
  if (x->client) {
    x->client->CloseBrowser();
    // Its notices must not reach this instance any more.
    x->client->setOwner(nullptr);
    x->client->Release();
    x->client = nullptr;
  }
  if (x->renderHandler) {
    x->renderHandler->clearOwner();
    x->renderHandler->Release();
    x->renderHandler = nullptr;
  }
}

void *zelcefbrowser_loadurl(t_zelcefbrowser *x, t_symbol *url) {
  const t_symbol *s = url ? url : ps_;
  if (x->client) x->client->LoadUrl(s->s_name);
  return nullptr;
}

void zelcefbrowser_resized(t_zelcefbrowser *x) {
  if (CefBrowserHost *h = hostOf(x)) h->WasResized();
}
void zelcefbrowser_focusgained(t_zelcefbrowser *x) {
  if (CefBrowserHost *h = hostOf(x)) h->SetFocus(true);
}
void zelcefbrowser_focuslost(t_zelcefbrowser *x) {
  if (CefBrowserHost *h = hostOf(x)) h->SetFocus(false);
}

// Shared by key down, character and key up, which differ only in type. The key code travels as the
// native code and the unmodified character, and the Windows code stays 0.
void sendKey(t_zelcefbrowser *x, CefKeyEventType type, long keycode, long modifiers, long textcharacter) {
  CefBrowserHost *h = hostOf(x);
  if (!h) return;
  CefKeyEvent e;
  e.type = type;
  e.modifiers = flagsOf(modifiers);
  e.windows_key_code = 0;
  e.native_key_code = static_cast<int>(keycode);
  e.is_system_key = 0;
  e.character = static_cast<uint16_t>(textcharacter);
  e.unmodified_character = static_cast<uint16_t>(keycode);
  e.focus_on_editable_field = 0;
  h->SendKeyEvent(e);
}

// The engine takes a key press and its text as separate events: the key down alone types nothing,
// and the character event has to follow it.
void zelcefbrowser_key(t_zelcefbrowser *x, t_object *, long keycode, long modifiers, long textcharacter) {
  sendKey(x, KEYEVENT_KEYDOWN, keycode, modifiers, textcharacter);
  sendKey(x, KEYEVENT_CHAR, keycode, modifiers, textcharacter);
}
void zelcefbrowser_keyup(t_zelcefbrowser *x, t_object *, long keycode, long modifiers, long textcharacter) {
  sendKey(x, KEYEVENT_KEYUP, keycode, modifiers, textcharacter);
}

void zelcefbrowser_mousemove(t_zelcefbrowser *x, t_object *, t_pt pt, long modifiers) {
  if (CefBrowserHost *h = hostOf(x)) h->SendMouseMoveEvent(mouseEvent(pt, modifiers), false);
}
// The true marks the move as the pointer leaving the view, so the page can end its hover state.
void zelcefbrowser_mouseleave(t_zelcefbrowser *x, t_object *, t_pt pt, long modifiers) {
  if (CefBrowserHost *h = hostOf(x)) h->SendMouseMoveEvent(mouseEvent(pt, modifiers), true);
}

// The button comes from the modifier bits, so the host has to pass its bit on release as well as
// on press. Without one nothing is sent; 48 (16 + 32) sends a left and then a right click. The
// click count is always 1.
void clicks(t_zelcefbrowser *x, t_pt pt, long modifiers, bool up) {
  CefBrowserHost *h = hostOf(x);
  if (!h) return;
  const CefMouseEvent m = mouseEvent(pt, modifiers);
  if (modifiers & 16) h->SendMouseClickEvent(m, MBT_LEFT, up, 1);
  if (modifiers & 32) h->SendMouseClickEvent(m, MBT_RIGHT, up, 1);
  if (modifiers & 64) h->SendMouseClickEvent(m, MBT_MIDDLE, up, 1);
}
void zelcefbrowser_mousedown(t_zelcefbrowser *x, t_object *, t_pt pt, long modifiers) { clicks(x, pt, modifiers, false); }
void zelcefbrowser_mouseup(t_zelcefbrowser *x, t_object *, t_pt pt, long modifiers) { clicks(x, pt, modifiers, true); }

void zelcefbrowser_mousewheel(t_zelcefbrowser *x, t_object *, t_pt pt, long modifiers, double xinc, double yinc) {
  CefBrowserHost *h = hostOf(x);
  if (!h) return;
  // Fractions are cut before scaling, so 2.7 gives 20, not 27, and 0.9 gives 0.
  const int dx = truncated(std::trunc(xinc) * 10.0), dy = truncated(std::trunc(yinc) * 10.0);
  h->SendMouseWheelEvent(mouseEvent(pt, modifiers), dx, dy);
}

// Passes this instance along with the cursor, so a host with several browsers knows which one
// changed. A host without such a method is skipped, and the answer is null.
void *zelcefbrowser_oncursorchange(t_zelcefbrowser *x, void *cursor) {
  if (!x->host) return nullptr;
  method m = zgetfn(x->host, ps_oncursorchange);
  if (!m) return nullptr;
  return zel::invoke(m, x->host, x, cursor);
}

}  // namespace

// The static is set only after class_register, so a failed class_new leaves it null and a later
// call tries again.
extern "C" void zelcefbrowser_initclass(void) {
  if (s_zelcefbrowser_class) return;
  t_class *c = class_new("zelcefbrowser", zel::asMethod(zelcefbrowser_new), zel::asMethod(zelcefbrowser_free),
                         sizeof(t_zelcefbrowser), nullptr, atomtype_cant, 0);
  if (!c) return;
  const auto add = [c](auto fn, const char *name) { class_addmethod(c, zel::asMethod(fn), name, atomtype_cant, 0); };
  add(zelcefbrowser_loadurl, "loadurl");
  add(zelcefbrowser_resized, "resized");
  add(zelcefbrowser_focusgained, "focusgained");
  add(zelcefbrowser_focuslost, "focuslost");
  add(zelcefbrowser_key, "key");
  add(zelcefbrowser_keyup, "keyup");
  // Entering, moving and dragging share one handler; a drag differs only by the button bits in its
  // modifiers.
  add(zelcefbrowser_mousemove, "mouseenter");
  add(zelcefbrowser_mousemove, "mousemove");
  add(zelcefbrowser_mousemove, "mousedrag");
  add(zelcefbrowser_mouseleave, "mouseleave");
  add(zelcefbrowser_mousedown, "mousedown");
  add(zelcefbrowser_mouseup, "mouseup");
  add(zelcefbrowser_mousewheel, "mousewheel");
  add(zelcefbrowser_oncursorchange, "oncursorchange");
  class_register(ps_nobox, c);
  s_zelcefbrowser_class = c;
}

namespace zel::web {

// The class is compared before the cast, since another object's memory has no such fields. No
// reference is added for the caller, and the instance drops its own when freed.
CefRenderHandler *zelcefbrowserRenderHandler(t_object *instance) {
  if (!instance || !s_zelcefbrowser_class || object_class(instance) != s_zelcefbrowser_class) return nullptr;
  return reinterpret_cast<t_zelcefbrowser *>(instance)->renderHandler;
}

ZelCefClient *zelcefbrowserClient(t_object *instance) {
  if (!instance || !s_zelcefbrowser_class || object_class(instance) != s_zelcefbrowser_class) return nullptr;
  return reinterpret_cast<t_zelcefbrowser *>(instance)->client;
}

}  // namespace zel::web
