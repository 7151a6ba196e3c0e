// A browser host that records what the components would send.
#pragma once

#include <string>
#include <vector>

#include "web/CefRenderHandler.h"
#include "web/webengine_testing.h"

namespace zel::test::web {

// One flat record for every kind of call. Fields that a kind does not use keep their defaults, so
// a button of -1 means the record is not a click.
struct Sent {
  std::string kind;  // move, leave, click, wheel, key, focus, resized, invalidate
  int x = 0, y = 0;
  uint32_t flags = 0;
  int button = -1;
  bool up = false;
  int clicks = 0;
  int dx = 0, dy = 0;
  CefKeyEvent key;
  bool focus = false;
};

class RecordingHost : public CefBrowserHost {
 public:
  // In the order of the calls, so tests can check sequence as well as content.
  std::vector<Sent> sent;

  void SendMouseMoveEvent(const CefMouseEvent &e, bool leave) override {
    Sent s;
    s.kind = leave ? "leave" : "move";
    s.x = e.x, s.y = e.y, s.flags = e.modifiers;
    sent.push_back(s);
  }
  void SendMouseClickEvent(const CefMouseEvent &e, CefMouseButtonType b, bool up, int clicks) override {
    Sent s;
    s.kind = "click";
    s.x = e.x, s.y = e.y, s.flags = e.modifiers, s.button = b, s.up = up, s.clicks = clicks;
    sent.push_back(s);
  }
  void SendMouseWheelEvent(const CefMouseEvent &e, int dx, int dy) override {
    Sent s;
    s.kind = "wheel";
    s.x = e.x, s.y = e.y, s.flags = e.modifiers, s.dx = dx, s.dy = dy;
    sent.push_back(s);
  }
  void SendKeyEvent(const CefKeyEvent &e) override {
    Sent s;
    s.kind = "key";
    s.key = e;
    // Copied out of the key event too, so modifiers are read from the same field for keys and
    // mouse.
    s.flags = e.modifiers;
    sent.push_back(s);
  }
  void SetFocus(bool f) override {
    Sent s;
    s.kind = "focus";
    s.focus = f;
    sent.push_back(s);
  }
  void WasResized() override { sent.push_back(Sent{"resized"}); }
  void Invalidate(PaintElementType) override { sent.push_back(Sent{"invalidate"}); }

  // While alive, every client's browser host is this one.
  static RecordingHost *&current() {
    static RecordingHost *h = nullptr;
    return h;
  }
  static CefBrowserHost *hostFor(ZelCefClient *) { return current(); }
  // The pointer is set before the hook, so the first lookup already finds this host. Keep one
  // alive at a time: a second would take over, and its end would clear the hook for both.
  RecordingHost() {
    current() = this;
    zel::web::setBrowserHostForTests(hostFor);
  }
  ~RecordingHost() override {
    current() = nullptr;
    zel::web::setBrowserHostForTests(nullptr);
  }
};

}  // namespace zel::test::web
