// The render handler of a browser shown by an object that draws its own
// window: every geometry question and every frame goes to the owner object
// by message, after a context word. The owner is not counted; its free
// clears it under the mutex, after which every answer is the default.
#pragma once

#include <vector>

#include "web/CefRenderHandler.h"
#include "zel/zel.h"

// Holds a kernel mutex for a scope.
class MyAutoLock {
 public:
  explicit MyAutoLock(t_systhread_mutex m) : m_(m) {
    if (m_) systhread_mutex_lock(m_);
  }
  ~MyAutoLock() {
    if (m_) systhread_mutex_unlock(m_);
  }
  MyAutoLock(const MyAutoLock &) = delete;
  MyAutoLock &operator=(const MyAutoLock &) = delete;

 private:
  t_systhread_mutex m_;
};

class ZelCefRenderHandler : public CefRenderHandler {
 public:
  ZelCefRenderHandler(void *context, t_object *owner);

  bool GetRootScreenRect(void *browser, CefRect &rect) override;
  void GetViewRect(void *browser, CefRect &rect) override;
  bool GetScreenPoint(void *browser, int viewX, int viewY, int &screenX, int &screenY) override;
  void OnPopupShow(void *browser, bool show) override;
  void OnPopupSize(void *browser, const CefRect &rect) override;
  void OnPaint(void *browser, PaintElementType type, const std::vector<CefRect> &dirtyRects, const void *buffer,
               int width, int height) override;

  // The owner's free: under the mutex, so no callback is half way.
  void clearOwner();
  t_object *owner();
  t_systhread_mutex mutex() const { return mutex_; }

 protected:
  ~ZelCefRenderHandler() override;

 private:
  bool ensureBlock(size_t doubles);

  t_systhread_mutex mutex_ = nullptr;
  void *context_;
  t_object *owner_;
  // The rectangle block handed to "onpaint", kept between frames.
  double *block_ = nullptr;
  size_t blockDoubles_ = 0;
};
