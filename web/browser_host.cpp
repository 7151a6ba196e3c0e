// The engine module's side of a browser's host and the frames and size
// questions of its off-screen views, routed to the client's renderer.
#include <cmath>

#include "web/CefRenderHandler.h"
#include "web/ZelCefClient.h"
#include "web/cef_startup.h"
#include "web/webengine_testing.h"

namespace {

// Passes input, focus and size events on to the engine's table for one view. Its only state is
// that view, which browserHost sets before handing the object out.
class EngineBrowserHost : public CefBrowserHost {
 public:
  void *view = nullptr;

  void SendMouseMoveEvent(const CefMouseEvent &e, bool leave) override {
    zel::web::engine().send_mouse(view, leave ? ZEL_WEB_MOUSE_LEAVE : ZEL_WEB_MOUSE_MOVE, e.x, e.y, 0, 0, e.modifiers);
  }
  void SendMouseClickEvent(const CefMouseEvent &e, CefMouseButtonType button, bool up, int clicks) override {
    zel::web::engine().send_mouse(view, up ? ZEL_WEB_MOUSE_RELEASE : ZEL_WEB_MOUSE_PRESS, e.x, e.y,
                                  static_cast<int>(button), clicks, e.modifiers);
  }
  void SendMouseWheelEvent(const CefMouseEvent &e, int dx, int dy) override {
    zel::web::engine().send_wheel(view, e.x, e.y, dx, dy, e.modifiers);
  }
  void SendKeyEvent(const CefKeyEvent &e) override {
    // The press carries the text; the character event adds nothing on GTK.
    if (e.type == KEYEVENT_CHAR) return;
    // The composed character comes first; the unmodified one is used only when that is 0.
    const unsigned int character = e.character ? e.character : e.unmodified_character;
    zel::web::engine().send_key(view, e.type == KEYEVENT_KEYUP ? 0 : 1, e.native_key_code, character, e.modifiers);
  }
  void SetFocus(bool focus) override { zel::web::engine().set_focus(view, focus ? 1 : 0); }
  void WasResized() override { zel::web::engine().was_resized(view); }
  void Invalidate(PaintElementType) override { zel::web::engine().invalidate(view); }
};

// When set, this answers browserHost in place of the shared engine host.
CefBrowserHost *(*g_hostFor)(ZelCefClient *) = nullptr;

// The view's renderer, with a reference for the call.
struct Renderer {
  void *view;
  CefRenderHandler *handler = nullptr;
  explicit Renderer(void *v) : view(v) {
    // The handler stays null for a view without a client, which is why each function below tests
    // it first. The destructor gives back the one reference obtained here, so a Renderer must not
    // be copied.
    if (ZelCefClient *c = zel::web::clientForView(v)) handler = c->GetRenderHandler();
  }
  ~Renderer() {
    if (handler) handler->Release();
  }
};

int hostRect(void *view, int *width, int *height) {
  Renderer r(view);
  if (!r.handler || !width || !height) return 0;
  CefRect rect;
  r.handler->GetViewRect(view, rect);
  // An empty rectangle counts as no answer, and the caller's width and height stay untouched.
  if (rect.width <= 0 || rect.height <= 0) return 0;
  *width = rect.width;
  *height = rect.height;
  return 1;
}

void hostPaint(void *view, int type, const int *rects, int count, const void *pixels, int width, int height) {
  Renderer r(view);
  if (!r.handler || !pixels) return;
  std::vector<CefRect> dirty;
  dirty.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  // Four integers make one rectangle, in the order x, y, width, height: the second one is read
  // from rects[4] to rects[7].
  for (int i = 0; i < count; ++i) dirty.push_back(CefRect{rects[i * 4], rects[i * 4 + 1], rects[i * 4 + 2], rects[i * 4 + 3]});
  r.handler->OnPaint(view, type == ZEL_WEB_PAINT_POPUP ? PET_POPUP : PET_VIEW, dirty, pixels, width, height);
}

double hostScale(void *view) {
  Renderer r(view);
  CefScreenInfo info;
  if (!r.handler || !r.handler->GetScreenInfo(view, info)) return 1.0;
  // A scale below 1 is raised to 1: 0.5 answers 1.0, while 1.5 is passed on as it is.
  return info.device_scale_factor >= 1.0f ? info.device_scale_factor : 1.0;
}

int hostChoose(void *view, int x, int y, int width, int height, const char *const *items, int count, int selected) {
  Renderer r(view);
  // Without a renderer or items the answer is -1 and no list is shown.
  if (!r.handler || !items || count <= 0) return -1;
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.emplace_back(items[i] ? items[i] : "");
  return r.handler->ChooseFromList(view, CefRect{x, y, width, height}, texts, selected);
}

}  // namespace

namespace zel::web {

CefBrowserHost *browserHost(ZelCefClient *client) {
  if (g_hostFor) return g_hostFor(client);
  // One host serves all clients. Use the returned pointer at once and do not keep it: the next
  // call for another client points this same object at that client's view.
  static EngineBrowserHost host;
  if (!client || !client->browser()) return nullptr;
  host.view = client->browser();
  return &host;
}

void setBrowserHostForTests(CefBrowserHost *(*hostFor)(ZelCefClient *)) { g_hostFor = hostFor; }

void fillRenderHost(ZelWebHost &host) {
  host.view_rect = hostRect;
  host.view_paint = hostPaint;
  host.view_scale = hostScale;
  host.view_choose = hostChoose;
}

}  // namespace zel::web
