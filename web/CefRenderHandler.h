// What a browser's renderer answers and what a browser's host takes: the
// geometry questions and frames of an off-screen browser, and the input
// sent to it. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "web/common/engine_table.h"

class ZelCefClient;

struct CefRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct CefScreenInfo {
  float device_scale_factor = 1.0f;
  int depth = 24;
  int depth_per_component = 8;
  int is_monochrome = 0;
  CefRect rect;
  CefRect available_rect;
};

enum PaintElementType { PET_VIEW = 0, PET_POPUP = 1 };

enum CefEventFlags {
  EVENTFLAG_NONE = 0,
  EVENTFLAG_CAPS_LOCK_ON = 1,
  EVENTFLAG_SHIFT_DOWN = 2,
  EVENTFLAG_CONTROL_DOWN = 4,
  EVENTFLAG_ALT_DOWN = 8,
  EVENTFLAG_LEFT_MOUSE_BUTTON = 16,
  EVENTFLAG_MIDDLE_MOUSE_BUTTON = 32,
  EVENTFLAG_RIGHT_MOUSE_BUTTON = 64,
  EVENTFLAG_COMMAND_DOWN = 128,
};

enum CefMouseButtonType { MBT_LEFT = 0, MBT_MIDDLE = 1, MBT_RIGHT = 2 };

enum CefKeyEventType { KEYEVENT_RAWKEYDOWN = 0, KEYEVENT_KEYDOWN = 1, KEYEVENT_KEYUP = 2, KEYEVENT_CHAR = 3 };

struct CefMouseEvent {
  int x = 0, y = 0;
  uint32_t modifiers = 0;
};

struct CefKeyEvent {
  CefKeyEventType type = KEYEVENT_KEYDOWN;
  uint32_t modifiers = 0;
  int windows_key_code = 0;
  int native_key_code = 0;
  int is_system_key = 0;
  uint16_t character = 0;
  uint16_t unmodified_character = 0;
  int focus_on_editable_field = 0;
};

// The render handler of an off-screen browser. Counted; deletes itself at 0.
class CefRenderHandler {
 public:
  void AddRef() { refs_.fetch_add(1); }
  void Release() {
    if (refs_.fetch_sub(1) == 1) delete this;
  }
  int refCount() const { return refs_.load(); }

  // The browser is the engine module's view handle (may be null).
  virtual bool GetRootScreenRect(void *browser, CefRect &rect) {
    (void)browser;
    (void)rect;
    return false;
  }
  virtual void GetViewRect(void *browser, CefRect &rect) = 0;
  virtual bool GetScreenPoint(void *browser, int viewX, int viewY, int &screenX, int &screenY) {
    (void)browser, (void)viewX, (void)viewY, (void)screenX, (void)screenY;
    return false;
  }
  virtual bool GetScreenInfo(void *browser, CefScreenInfo &info) {
    (void)browser;
    (void)info;
    return false;
  }
  virtual void OnPopupShow(void *browser, bool show) {
    (void)browser;
    (void)show;
  }
  virtual void OnPopupSize(void *browser, const CefRect &rect) {
    (void)browser;
    (void)rect;
  }
  // buffer: width x height pixels of 4 bytes, premultiplied BGRA, rows of
  // width x 4 bytes, top row first.
  virtual void OnPaint(void *browser, PaintElementType type, const std::vector<CefRect> &dirtyRects,
                       const void *buffer, int width, int height) = 0;
  // A list of choices the page opened at rect (view units): the chosen
  // index, or -1 when dismissed or not shown.
  virtual int ChooseFromList(void *browser, const CefRect &rect, const std::vector<std::string> &items,
                             int selected) {
    (void)browser, (void)rect, (void)items, (void)selected;
    return -1;
  }

 protected:
  virtual ~CefRenderHandler() = default;

 private:
  // The creator's reference.
  std::atomic<int32_t> refs_{1};
};

// The input side of one browser.
class CefBrowserHost {
 public:
  virtual ~CefBrowserHost() = default;
  virtual void SendMouseMoveEvent(const CefMouseEvent &event, bool mouseLeave) = 0;
  virtual void SendMouseClickEvent(const CefMouseEvent &event, CefMouseButtonType button, bool mouseUp,
                                   int clickCount) = 0;
  virtual void SendMouseWheelEvent(const CefMouseEvent &event, int deltaX, int deltaY) = 0;
  virtual void SendKeyEvent(const CefKeyEvent &event) = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual void WasResized() = 0;
  virtual void Invalidate(PaintElementType type) = 0;
};

namespace zel::web {

// The host of the client's browser, or null while it has none. The one
// returned stays valid until the next call.
CefBrowserHost *browserHost(ZelCefClient *client);
// Fills the host table's off-screen slots.
void fillRenderHost(ZelWebHost &host);

}  // namespace zel::web
